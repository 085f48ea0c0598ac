/*
 * Runs the worksheet grid of a service order line: numbers new rows, reacts to edits of quantity,
 * reserved quantity, code and unit cost, and shows the sum of the rows' costs. AttachDynamicEvents
 * must run on the master dataset first, since it hooks the field handlers and creates the two
 * aggregates that the row numbering and the total look up by name. The quantity and cost rules are
 * in srvsublines; the handlers pass it the dataset and report what it throws. Opening, posting,
 * deleting and a change of CostAmount all end in UpdateAggControls, which rewrites the total box.
 */
#include "service/orders/uEdSrvLineWorksheet.h"

#include "service/orders/SrvSubLines.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

// The total box is read-only and out of the tab order because UpdateAggControls alone fills it
// here. The handlers named in the layout's "on" lines are also listed in the table after it.
CORVAN_DIALOG(TfEdSrvLineWorksheet, "the worksheet of a line: the service order card's line menu opens it", R"~(
set self Caption="Детайли на ред от сервизна поръчка"
object lblTotalValue: TLabel in pMainHolder Align=alLeft Width=70 Caption="Общо сума"
object edtTotalValue: TEdit in pMainHolder Align=alLeft Width=110 ReadOnly=true TabStop=false
on cdsMaster.AfterInsert cdsMasterAfterInsert
on cdsMaster.AfterPost cdsMasterAfterPost
)~",
              {SCREEN_HANDLER(TfEdSrvLineWorksheet, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfEdSrvLineWorksheet, cdsMasterAfterPost),
               SCREEN_HANDLER(TfEdSrvLineWorksheet, cdsMasterAfterOpen),
               SCREEN_HANDLER(TfEdSrvLineWorksheet, acDeleteRecordExecute)});

namespace {

// An Exception carries its own text in Message; any other standard exception has its what() read
// as UTF-8.
QString errorOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

}   // namespace

TfEdSrvLineWorksheet::~TfEdSrvLineWorksheet() = default;

// Fields are looked up by name, so a dataset without one of them simply goes without that handler.
// Datasets other than cdsMaster get the base step only.
void TfEdSrvLineWorksheet::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    try {
        if (DS != cdsMaster.get()) return;
        auto bind = [DS](const char *Name, TFieldNotifyEvent Handler) {
            if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->OnChange = Handler;
        };
        bind("Quantity", TFieldNotifyEvent(this, &TfEdSrvLineWorksheet::QuantityOnChange));
        bind("ReservedQuantity", TFieldNotifyEvent(this, &TfEdSrvLineWorksheet::ReservedQuantityOnChange));
        bind("Code", TFieldNotifyEvent(this, &TfEdSrvLineWorksheet::CodeOnChange));
        bind("UnitCost", TFieldNotifyEvent(this, &TfEdSrvLineWorksheet::UnitCostOnChange));
        bind("CostAmount", TFieldNotifyEvent(this, &TfEdSrvLineWorksheet::CostAmountOnChange));
        // The rows' greatest line number and their cost total.
        if (DS->FindField(QStringLiteral("Line_No")) && !cdsMaster->Aggregates().Find(QStringLiteral("Agg_Line_No")))
            CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
        // Looked up before it is created, so attaching again does not add a second aggregate of
        // the same name.
        if (DS->FindField(QStringLiteral("CostAmount")) &&
            !cdsMaster->Aggregates().Find(QStringLiteral("Agg_CostAmount")))
            CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_CostAmount"), QStringLiteral("SUM(CostAmount)"));
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdSrvLineWorksheet.AttachDynamicEvents"));
    }
}

void TfEdSrvLineWorksheet::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGrid::cdsMasterAfterOpen(DataSet);
    UpdateAggControls();
}

void TfEdSrvLineWorksheet::acDeleteRecordExecute(TObject *Sender)
{
    // The base step deletes first; the total is read afterwards so that it no longer counts the
    // removed row.
    TfBaseEditGrid::acDeleteRecordExecute(Sender);
    UpdateAggControls();
}

void TfEdSrvLineWorksheet::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        TAggregate *highest = cdsMaster->Aggregates().Find(QStringLiteral("Agg_Line_No"));
        TField *no = DataSet ? DataSet->FindField(QStringLiteral("Line_No")) : nullptr;
        if (!highest || !no) return;
        const Variant v = highest->Value();
        // One above the highest number, so gaps are not refilled: rows 1, 2 and 5 give 6. With no
        // highest number yet, the row gets 1.
        no->SetAsInteger(VarIsNull(v) ? 1 : int(SafeFloatDef(v, 0)) + 1);
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdSrvLineWorksheet.cdsMasterAfterInsert"));
    }
}

void TfEdSrvLineWorksheet::cdsMasterAfterPost(TDataSet *)
{
    UpdateAggControls();
}

void TfEdSrvLineWorksheet::QuantityOnChange(TField *)
{
    try {
        srvsublines::QuantityChanged(cdsMaster.get());
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdSrvLineWorksheet.QuantityOnChange"));
    }
}

void TfEdSrvLineWorksheet::ReservedQuantityOnChange(TField *)
{
    try {
        srvsublines::ReservedQuantityChanged(cdsMaster.get());
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdSrvLineWorksheet.ReservedQuantityOnChange"));
    }
}

void TfEdSrvLineWorksheet::UnitCostOnChange(TField *)
{
    try {
        srvsublines::UnitCostChanged(cdsMaster.get());
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdSrvLineWorksheet.UnitCostOnChange"));
    }
}

void TfEdSrvLineWorksheet::CostAmountOnChange(TField *)
{
    UpdateAggControls();
}

// A new code first has its quantity checked, unless the fields are being filled by code. The
// result is not used: the quantity and reserved quantity rules run for the new item either way.
void TfEdSrvLineWorksheet::CodeOnChange(TField *)
{
    try {
        if (!pblInFieldChange) CheckItemQty();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdSrvLineWorksheet.CodeOnChange"));
    }
    QuantityOnChange(nullptr);
    ReservedQuantityOnChange(nullptr);
}

// True means nothing stands in the way, so a check that fails with an error is reported and does
// not hold up the caller. EAbort is passed on instead of being reported here.
bool TfEdSrvLineWorksheet::CheckItemQty()
{
    if (pblInFieldChange) return true;
    try {
        return srvsublines::CheckItemQty(this, cdsMaster.get(), true);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdSrvLineWorksheet.CheckItemQty"));
        return true;
    }
}

// Does nothing until the box, the dataset and the aggregate exist. A closed or empty dataset shows
// 0.00, and so does a null sum; a sum of 12.5 shows as 12.50.
void TfEdSrvLineWorksheet::UpdateAggControls()
{
    try {
        if (!edtTotalValue || !cdsMaster) return;
        TAggregate *total = cdsMaster->Aggregates().Find(QStringLiteral("Agg_CostAmount"));
        if (!total) return;
        QString shown = QStringLiteral("0.00");
        if (cdsMaster->Active() && !cdsMaster->IsEmpty()) {
            // The aggregate is switched on before its value is read, and only once there are rows
            // to sum.
            if (!total->Active()) total->SetActive(true);
            const Variant v = total->Value();
            if (!VarIsNull(v)) shown = FormatFloat(QStringLiteral("0.00"), SafeFloatDef(v, 0));
        }
        edtTotalValue->SetText(shown);
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdSrvLineWorksheet.UpdateAggControls"));
    }
}

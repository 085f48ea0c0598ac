/*
 * Shows and edits the detail rows of one service order line in a grid with a tab for each value of
 * the Type field. InitTabs builds the tabs from the field's description and applies the first one.
 * Opening the dataset creates sum aggregates, which the footer method reads again after a post, a
 * delete, a tab change or a cost amount change. AttachDynamicEvents connects the field handlers,
 * and most of these pass the row's dataset to the srvsublines functions, where the dependent
 * values are worked out. Errors in the handlers are logged here instead of being shown.
 */
#include "service/orders/uBrSrvLineDetails.h"

#include "service/orders/SrvSubLines.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"

// The text connects AfterPost and AfterDelete of the master dataset, so the footer totals follow
// each saved or removed row.
CORVAN_DIALOG(TfBrSrvLineDetails, "the details of a posted line: the posted service order card's line menu opens it",
              R"~(
set self Caption="Детайли на ред от сервизна поръчка"
on cdsMaster.AfterPost cdsMasterAfterPost
on cdsMaster.AfterDelete cdsMasterAfterDelete
)~",
              {SCREEN_HANDLER(TfBrSrvLineDetails, cdsMasterAfterPost),
               SCREEN_HANDLER(TfBrSrvLineDetails, cdsMasterAfterDelete),
               SCREEN_HANDLER(TfBrSrvLineDetails, cdsMasterAfterOpen),
               SCREEN_HANDLER(TfBrSrvLineDetails, dbgMasterUpdateFooter),
               SCREEN_HANDLER(TfBrSrvLineDetails, officeTabsetFilterChange)});

namespace {

// The fields whose totals the footer shows, each followed by a blank.
const QString kSummedFields = QStringLiteral("Quantity RowPrice ");

// An Exception carries its text as a QString in Message, which is preferred. Other exceptions have
// just what(), read as UTF-8.
QString errorOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

}   // namespace

TfBrSrvLineDetails::~TfBrSrvLineDetails() = default;

// Connects the change handlers of the master's fields. Other datasets get the base's treatment
// alone.
void TfBrSrvLineDetails::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditTabGrid::AttachDynamicEvents(DS);
    try {
        if (DS != cdsMaster.get()) return;
        auto bind = [DS](const char *Name, TFieldNotifyEvent Handler) {
            // A field that the dataset lacks is passed over, so one missing column does not keep
            // the remaining handlers from being connected.
            if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->OnChange = Handler;
        };
        bind("Quantity", TFieldNotifyEvent(this, &TfBrSrvLineDetails::QuantityOnChange));
        bind("ReservedQuantity", TFieldNotifyEvent(this, &TfBrSrvLineDetails::ReservedQuantityOnChange));
        bind("Code", TFieldNotifyEvent(this, &TfBrSrvLineDetails::CodeOnChange));
        bind("UnitCost", TFieldNotifyEvent(this, &TfBrSrvLineDetails::UnitCostOnChange));
        bind("CostAmount", TFieldNotifyEvent(this, &TfBrSrvLineDetails::CostAmountOnChange));
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrSrvLineDetails.AttachDynamicEvents"));
    }
}

// Turns the comma list in the description of Type into tabs. pblTabValues is cleared first, so if
// this fails the tabs have no values left over from an earlier run.
void TfBrSrvLineDetails::InitTabs()
{
    try {
        TfBaseEditTabGrid::InitTabs();
        pblTabValues = Variant::Null();
        pblTabFieldName = QStringLiteral("Type");
        if (!officeTabsetFilter) return;
        // The captions of the Type field's values, from its description in the master's entry.
        QString items;
        bool described = false;
        if (!pblUsedCDS.isEmpty() && VarIsArray(pblUsedCDS[0].vFieldsDescr)) {
            const Variant &rows = pblUsedCDS[0].vFieldsDescr;
            for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows) && !described; ++i) {
                const Variant &row = rows[i];
                // The captions sit at offset 15 from the low bound, so a row needs at least 16
                // values. Bounds 0 to 15 give a difference of 15 and pass; 0 to 14 are skipped.
                if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 15) continue;
                if (VarToStr(row[VarArrayLowBound(row)]).compare(QStringLiteral("Type"), Qt::CaseInsensitive) != 0)
                    continue;
                described = true;
                items = VarToStr(row[VarArrayLowBound(row) + 15]);
            }
        }
        // The exception is caught at the end of this same method, so a missing description is
        // logged and the dialog stays without these tabs.
        if (!described || items.isEmpty())
            throw Exception(MessageTextOr(QStringLiteral("err_ErrorGetFieldTabValues"),
                                          QStringLiteral("Грешка при извличане на стойностите на полетата!")));
        const QStringList captions = items.split(QLatin1Char(','));
        officeTabsetFilter->Tabs()->Clear();
        TVariantArray values;
        // Runs backwards, so the last caption becomes the first tab, while i stays the value of
        // Type. The list "A,B,,C" gives the tabs C, B, A with the values 3, 1, 0. The blank
        // caption gets neither tab nor value, which keeps both lists in step.
        for (int i = captions.size() - 1; i >= 0; --i) {
            if (captions[i].isEmpty()) continue;
            values.push_back(Variant(i));
            officeTabsetFilter->Tabs()->Add(captions[i]);
        }
        if (values.isEmpty()) return;
        pblTabValues = VarArrayOf(values);
        // The index is set before the handler is called directly, so that the first tab's filter
        // and the footer are in place from the start.
        officeTabsetFilter->SetTabIndex(0);
        officeTabsetFilterChange(officeTabsetFilter);
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrSrvLineDetails.InitTabs"));
    }
}

void TfBrSrvLineDetails::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditTabGrid::cdsMasterAfterOpen(DataSet);
    try {
        if (!cdsMaster) return;
        for (int i = 0; i < cdsMaster->FieldCount(); ++i) {
            const QString name = cdsMaster->Fields()[i]->FieldName();
            // The added blank keeps a shorter name such as Quant from matching Quantity. A field
            // added to the list needs its own blank behind it, or it will not be found.
            if (!kSummedFields.contains(name + QLatin1Char(' '), Qt::CaseInsensitive)) continue;
            const QString agg = QStringLiteral("agg") + name;
            // The dataset can be opened more than once, so an aggregate of the same name is
            // removed before the new one is made. For Quantity that is aggQuantity with
            // SUM(Quantity).
            if (TAggregate *old = cdsMaster->Aggregates().Find(agg)) cdsMaster->Aggregates().Remove(old);
            CreateDynamicAggregate(cdsMaster, agg, QStringLiteral("SUM(") + name + QLatin1Char(')'));
        }
        dbgMasterUpdateFooter(dbgMaster);
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrSrvLineDetails.cdsMasterAfterOpen"));
    }
}

// Finds the column by taking "agg" out of the aggregate's name, so aggRowPrice fills the footer of
// RowPrice. This relies on the naming used in cdsMasterAfterOpen. Aggregates that lead to no field
// are skipped.
void TfBrSrvLineDetails::dbgMasterUpdateFooter(TObject *Sender)
{
    TfBaseEditTabGrid::dbgMasterUpdateFooter(Sender);
    try {
        if (!cdsMaster || !dbgMaster) return;
        TAggregates &aggs = cdsMaster->Aggregates();
        for (int i = 0; i < aggs.Count(); ++i) {
            TAggregate *a = aggs[i];
            QString column = a->AggregateName();
            column.remove(QStringLiteral("agg"), Qt::CaseSensitive);
            if (!cdsMaster->FindField(column)) continue;
            const Variant v = a->Active() ? a->Value() : Variant::Null();
            // An inactive aggregate or a null sum shows as |-|, which sets it apart from a real
            // total of 0.
            dbgMaster->SetFooterValue(column, VarIsNull(v) ? QStringLiteral("|-|") : VarToStr(v));
            dbgMaster->SetShowFooter(true);
        }
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrSrvLineDetails.dbgMasterUpdateFooter"));
    }
}

void TfBrSrvLineDetails::officeTabsetFilterChange(TObject *Sender)
{
    TfBaseEditTabGrid::officeTabsetFilterChange(Sender);
    // The base applies the tab's filter first; the totals are then read again for the rows that
    // the tab shows.
    dbgMasterUpdateFooter(dbgMaster);
}

void TfBrSrvLineDetails::cdsMasterAfterPost(TDataSet *)
{
    dbgMasterUpdateFooter(dbgMaster);
}

void TfBrSrvLineDetails::cdsMasterAfterDelete(TDataSet *)
{
    dbgMasterUpdateFooter(dbgMaster);
}

void TfBrSrvLineDetails::QuantityOnChange(TField *Sender)
{
    try {
        // The dataset comes from the changed field. Without a sender, the master dataset stands in
        // for it.
        srvsublines::QuantityChanged(Sender ? Sender->DataSet() : cdsMaster.get());
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrSrvLineDetails.QuantityOnChange"));
    }
}

void TfBrSrvLineDetails::ReservedQuantityOnChange(TField *Sender)
{
    try {
        srvsublines::ReservedQuantityChanged(Sender ? Sender->DataSet() : cdsMaster.get());
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrSrvLineDetails.ReservedQuantityOnChange"));
    }
}

void TfBrSrvLineDetails::UnitCostOnChange(TField *Sender)
{
    try {
        srvsublines::UnitCostChanged(Sender ? Sender->DataSet() : cdsMaster.get());
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrSrvLineDetails.UnitCostOnChange"));
    }
}

void TfBrSrvLineDetails::CostAmountOnChange(TField *)
{
    dbgMasterUpdateFooter(dbgMaster);
}

// A new code counts as a change of both quantities, so their handlers run here for any Type, even
// after an error in the stock check was logged. The check itself is limited to rows of Type 0.
void TfBrSrvLineDetails::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : cdsMaster.get();
    try {
        // pblInFieldChange marks a change made from within another field change, and the check is
        // not started again for those.
        if (!pblInFieldChange && line && line->FindField(QStringLiteral("Type")) &&
            line->FieldByName(QStringLiteral("Type"))->AsInteger() == 0)
            CheckItemQty();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrSrvLineDetails.CodeOnChange"));
    }
    QuantityOnChange(Sender);
    ReservedQuantityOnChange(Sender);
}

// True lets the caller go on. It is also the answer during a nested field change and after a
// logged error, so a check that fails to run does not block the row. An abort is passed on to the
// caller.
bool TfBrSrvLineDetails::CheckItemQty()
{
    if (pblInFieldChange) return true;
    try {
        return srvsublines::CheckItemQty(this, cdsMaster.get(), false);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrSrvLineDetails.CheckItemQty"));
        return true;
    }
}

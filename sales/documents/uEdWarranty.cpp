/*
 * Fills, numbers and saves a warranty card on top of the inherited document card. Each overridden
 * handler runs the inherited one first, except the save, which settles the number before handing
 * over. AttachDynamicEvents prepares a running maximum of the line numbers, and
 * cdsDetailAfterInsert reads it, so the aggregate must exist before a line is added. CompanySeries
 * serves both a new card and a save without a series, and NumberTaken judges typed and drawn
 * numbers alike. Failures while filling defaults or drawing a number are logged and do not stop
 * the user.
 */
#include "sales/documents/uEdWarranty.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

CORVAN_SCREEN(TfEdWarranty, R"~(
set miAttachFile Visible=false
dataset cdsMaster
tab pcMaster tsMainData "Гаранционна карта"
field DocumentNo "Номер" edit
field N_Contragent_Code "Код на контрагент" selector
field N_Contragent_Name "Име на контрагент" edit Width=320
field D_SaleInvoiceHeader_DocNo "Документ за продажба" selector
field D_SaleInvoiceHeader_DocDate "/" date Beside=1
field N_Contragent_Bulstat "БУЛСТАТ" edit
field DocumentDate "Дата" date
field Receiver "Получател" edit Width=320
field User_Id "Издал" edit
field PhoneNo "Телефон" edit
field Comment "Забележка" memo
tab pcMaster tsMore "Допълнително"
field Series_Id "Серия" edit
field C_BusinessGroup_Id "Обект" edit
field C_User_Id "Потребител" edit
field C_DateTime "Последна промяна" edit
)~");

namespace {

// Draws at most this many numbers in a row past the ones the company holds.
constexpr int kMaxDraws = 1000;

// Takes the text from Message when the error is the platform's Exception, else reads what() as
// UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A missing dataset, a missing field and a Null all give an empty text. Blanks are trimmed, so a
// number typed as spaces counts as no number when the card is saved.
QString fieldText(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Goes down through nested arrays to their first element: an answer [[5]] gives 5, a plain 5 stays
// as it is, and an empty array at any depth gives Null instead of an index error.
Variant firstValue(const Variant &answer)
{
    Variant v = answer;
    while (VarIsArray(v)) {
        if (VarArrayHighBound(v) < VarArrayLowBound(v)) return Variant::Null();
        v = v[VarArrayLowBound(v)];
    }
    return v;
}

// A card being inserted or edited is left in its state; only a browsed one is opened for writing.
void edit(TDataSet *DataSet)
{
    if (DataSet->State() == dsBrowse) DataSet->Edit();
}

}   // namespace

TfEdWarranty::~TfEdWarranty() = default;

QString TfEdWarranty::CompanySeries()
{
    if (!DM || !DM->GetServerMethods()) return QString();
    Variant value;
    // A result of 0 or below counts as no series, and the callers then leave Series_Id as it is.
    if (DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("C_SalesSetup"), QStringLiteral("Warranty_Series_Id"),
            FilterRows().Where(QStringLiteral("C_SalesSetup.Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
            value, false) <= 0)
        return QString();
    return VarToStr(firstValue(value)).trimmed();
}

// OwnId is left out of the search so that saving a card again does not collide with its own
// number. Without a number or a server connection the answer is false, and the save is not held
// up.
bool TfEdWarranty::NumberTaken(const QString &DocumentNo, const QString &OwnId)
{
    if (DocumentNo.isEmpty() || !DM || !DM->GetServerMethods()) return false;
    Variant found;
    return DM->GetServerMethods()->RequestValue(
               0, QStringLiteral("D_WarrantyHeader"), QStringLiteral("Id"),
               FilterRows()
                   .Where(QStringLiteral("D_WarrantyHeader.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                   .And(QStringLiteral("D_WarrantyHeader.DocumentNo"), QStringLiteral("="), Variant(DocumentNo))
                   .And(QStringLiteral("D_WarrantyHeader.Id"), QStringLiteral("<>"), Variant(OwnId)),
               found, false) > 0;
}

void TfEdWarranty::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsMasterAfterInsert(DataSet);
    try {
        // Only Null fields are filled, so values the inherited insert has set are kept.
        if (TField *series = DataSet->FindField(QStringLiteral("Series_Id")); series && series->IsNull()) {
            const QString own = CompanySeries();
            if (!own.isEmpty()) series->SetAsString(own);
        }
        if (TField *user = DataSet->FindField(QStringLiteral("User_Id")); user && user->IsNull())
            user->SetAsString(LocalData.UserId);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdWarranty.cdsMasterAfterInsert");
    }
}

void TfEdWarranty::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocument::AttachDynamicEvents(DS);
    // The highest line number of the card, from which a new line is numbered.
    if (DS == cdsDetail && DS->FindField(QStringLiteral("Line_No")) &&
        !cdsDetail->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
        // The Find above keeps a second attachment from adding the same aggregate twice.
        // Aggregates must be active for cdsDetailAfterInsert to read the maximum.
        CreateDynamicAggregate(cdsDetail, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
        cdsDetail->SetAggregatesActive(true);
    }
}

void TfEdWarranty::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterInsert(DataSet);
    try {
        if (TAggregate *highest = cdsDetail->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
            const Variant v = highest->Value();
            // A highest number of 7 gives 8; a card with no lines has no maximum and starts at 1.
            DataSet->FieldByName(QStringLiteral("Line_No"))
                ->SetAsInteger(v.IsNull() || v.IsEmpty() ? 1 : int(VarToStr(v).toDouble()) + 1);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdWarranty.cdsDetailAfterInsert");
    }
}

void TfEdWarranty::acSaveExecute(TObject *Sender)
{
    if (!cdsMaster->Active()) return;
    const QString id = fieldText(cdsMaster, "Id");
    const QString typed = fieldText(cdsMaster, "DocumentNo");
    if (!typed.isEmpty()) {
        // A number another card of the company holds: said, and the card stays as typed.
        if (NumberTaken(typed, id)) {
            MessageDlgEx(MessageTextOr(QStringLiteral("err_WarrantyNoTaken"),
                                       QStringLiteral("Гаранционна карта с този номер вече има във фирмата: въведете "
                                                      "друг номер или го оставете празен.")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
    } else if (DM && DM->GetServerMethods()) {
        try {
            QString series = fieldText(cdsMaster, "Series_Id");
            // A card without a series takes the company's and keeps it, so the number and the
            // series it was drawn from are stored together.
            if (series.isEmpty()) {
                series = CompanySeries();
                if (!series.isEmpty()) {
                    edit(cdsMaster);
                    cdsMaster->FieldByName(QStringLiteral("Series_Id"))->SetAsString(series);
                }
            }
            // Another business group draws the same series: a number the company holds already is passed over.
            QString no;
            // Draws until a number is free. A refused draw, a blank number or reaching kMaxDraws
            // ends the loop with DocumentNo still empty, and the inherited save goes on. If 15 is
            // held by another card and 16 is not, 15 is skipped and 16 is written.
            for (int i = 0; i < kMaxDraws && !series.isEmpty(); ++i) {
                if (DM->GetServerMethods()->GetNextSerieNo(series, LocalData.BGId, no) != 0 || no.trimmed().isEmpty())
                    break;
                if (!NumberTaken(no.trimmed(), id)) {
                    edit(cdsMaster);
                    cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->SetAsString(no.trimmed());
                    break;
                }
            }
        } catch (const std::exception &e) {
            // No number drawn: the save goes on and the server decides.
            TELException(errorText(e), "TfEdWarranty.acSaveExecute");
        }
    }
    // Reached with an accepted typed number, a drawn one or none; a typed duplicate has returned
    // above.
    TfBaseEditDocument::acSaveExecute(Sender);
}

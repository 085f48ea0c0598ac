/*
 * Runs the fixed-asset card: numbers a new asset on save, fills defaults on insert, recalculates
 * depreciation terms in the detail rows, and prepares a depreciation line for a journal. The
 * detail handlers form a chain: a change of months or start date writes the end date and the
 * years, and the change of years writes the rate. The depreciation command reads those terms from
 * the current cdsDetail row, asks for the posting day, gets the amount from FADepreciation, opens
 * one of two journals and passes it pblPreparedLine.
 */
#include "fixedasset/assets/uEdFixedAsset.h"

#include "fixedasset/assets/FADepreciation.h"
#include "fixedasset/assets/uCalcAmortization.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

// The handler name after acDepreciation.OnExecute has to match the method listed in SCREEN_HANDLER
// below the script. The menu item carries no caption or handler of its own: it takes both from its
// action. The records command filters form 2420 by the Id of the current asset, hence
// needs=record.
CORVAN_DIALOG(TfEdFixedAsset, "the fixed asset card: the fixed-asset list (2410) opens it", R"~(
dataset cdsMaster
tab pcMaster tsMainData "Дълготраен актив"
field Id "Kod FA" edit
field Description "Descripton" edit Width=360
field SerialNo "Serial No" edit
field FixedAssetClass_Id "ClassFA" edit
field ContactPerson "Person" edit
field BusinessGroup_Id "BusinessGroup_id" edit
field FirstOrLastDay "Аморт.към" combo
field FA_PostGroup_Id "FAPostGroup" selector
field GenProdPostGroup_Id "GenProdGroup" edit
field VATProdPostGroup_Id "VATGroup" edit
field DateOfUnsubscribe "DateOfUnsubscribe" date
field Blocked "Блокиран" check
field Inactive "Неактивен" check
tab pcMaster tsIntrastat "Интрастат"
field IntrastatCode "IntrastatCode" edit
field Weight "Weight" edit
field Volume "Volume" edit
field CountryofOrigin "CountryofOrigin" edit
field FreeFromIntrastat "Без интрастат" check
object pmFA: TPopupMenu
object btnFA: TAdvGlowButton in pMainHolder Caption="ДА" Align=alRight Width=90 PopupMenu=pmFA
command acRecords "Записи ДА" handler=miRecordsClick form=2420 in=pmFA options=so_Normal needs=record \
    filter="G_LFAEntry.FA_Id,=,<#Field(Id)#>,"
object acDepreciation: TAction in AcListBase Caption="Начисли амортизация"
object miDepreciation: TMenuItem in pmFA Action=acDepreciation
on acDepreciation.OnExecute acDepreciationExecute
)~",
              {SCREEN_HANDLER(TfEdFixedAsset, acDepreciationExecute)});

TfEdFixedAsset::~TfEdFixedAsset() = default;

namespace {

// Tells whether field values can be assigned now; callers use it to call Edit only when the
// dataset is not already in edit or insert state.
bool writing(TDataSet *ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

// A missing dataset or field reads as an empty string, the same as a blank value, so callers
// cannot tell the two apart.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// Returns an invalid QDate for a missing or null field; callers must test isValid before
// calculating with it.
QDate dateOf(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    if (!f || f->IsNull()) return QDate();
    return DateTimeToQDate(f->AsDateTime());
}

// The fallback text is used as it stands when there is no data module; otherwise the data module
// gets both the key and the fallback.
QString message(const char *key, const QString &fallback)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(key), fallback) : fallback;
}

void error(const char *key, const QString &fallback)
{
    MessageDlgEx(message(key, fallback), mtError, MsgButtons({mbOK}), 0);
}

// One value of a table's row for the company, Null when not exactly one row is found.
Variant lookup(const QString &table, const QString &field, const FilterRows &filter, bool *one = nullptr)
{
    Variant v;
    // DM must exist here. Two matching rows count as a failure just like none: the result is Null
    // and *one is false. The flag lets a caller tell a missing row from a single row whose value
    // is null.
    const int n = DM->GetServerMethods()->RequestValue(0, table, field, filter, v, false);
    if (one) *one = n == 1;
    return n == 1 ? v : Variant::Null();
}

}   // namespace

void TfEdFixedAsset::acSaveExecute(TObject *Sender)
{
    try {
        TField *id = cdsMaster->FindField(QStringLiteral("Id"));
        // Only a blank Id draws a number from the series, so a code typed by the user, or one
        // already stored, is kept.
        if (id && id->AsString().trimmed().isEmpty() && DM && DM->GetServerMethods()) {
            QString no;
            const QString series = text(cdsMaster, "Series_Id");
            if (DM->GetServerMethods()->GetNextSerieNo(series, LocalData.BGId, no) == 0) {
                // The field's handler is taken off while the number is written, so the automatic
                // value does not set off what a user's change would, and is put back afterwards.
                const TFieldNotifyEvent handler = id->OnChange;
                id->OnChange = TFieldNotifyEvent();
                if (!writing(cdsMaster)) cdsMaster->Edit();
                id->SetAsString(no);
                id->OnChange = handler;
            }
        }
    } catch (const std::exception &e) {
        // A failure in numbering is reported but does not stop the save: the inherited call below
        // still runs, with Id as it then stands.
        TELException(QString::fromUtf8(e.what()), "TfEdFixedAsset.acSaveExecute");
    }
    TfBaseEditMasterDetail::acSaveExecute(Sender);
}

void TfEdFixedAsset::cdsMasterAfterInsert(TDataSet *DataSet)
{
    // The base class goes first, so the defaults below are applied on top of whatever it has put
    // in the new row.
    TfBaseEditMasterDetail::cdsMasterAfterInsert(DataSet);
    try {
        const Variant v =
            lookup(QStringLiteral("C_FASetup"), QStringLiteral("FirstOrLastDay"),
                   FilterRows().Where(QStringLiteral("id"), QStringLiteral("="), Variant(LocalData.CompanyID)));
        if (!writing(cdsMaster)) cdsMaster->Edit();
        bool ok = false;
        const int day = VarToStr(v).toInt(&ok);
        // The company's setting is used if it reads as a whole number; an empty, missing or
        // non-numeric one gives 1. A setting of 0 is a valid number and stays 0.
        if (TField *f = cdsMaster->FindField(QStringLiteral("FirstOrLastDay"))) f->SetAsInteger(ok ? day : 1);
        // The company's series of asset codes.
        if (TField *s = cdsMaster->FindField(QStringLiteral("Series_Id")); s && s->IsNull()) {
            const Variant series =
                lookup(QStringLiteral("C_FASetup"), QStringLiteral("FA_Series_Id"),
                       FilterRows().Where(QStringLiteral("id"), QStringLiteral("="), Variant(LocalData.CompanyID)));
            if (!VarIsNull(series)) s->SetAsString(VarToStr(series));
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdFixedAsset.cdsMasterAfterInsert");
    }
}

void TfEdFixedAsset::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditMasterDetail::AttachDynamicEvents(DS);
        // The base class sees every dataset, but the recalculation handlers belong to the detail
        // rows alone.
        if (DS != cdsDetail) return;
        if (TField *f = DS->FindField(QStringLiteral("DeprYears")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdFixedAsset::DeprYearsOnChange);
        // Months and start date share one handler because the end date depends on both.
        for (const char *name : {"DeprMonths", "StartDate"})
            if (TField *f = DS->FindField(QString::fromLatin1(name)))
                f->OnChange = TFieldNotifyEvent(this, &TfEdFixedAsset::DeprMonthsOnChange);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdFixedAsset.AttachDynamicEvents");
    }
}

void TfEdFixedAsset::DeprYearsOnChange(TField *Sender)
{
    // Clearing the years leaves the existing rate in place.
    if (Sender->IsNull()) return;
    const double years = Sender->AsFloat();
    // The test is on whole years: 0.5 truncates to 0 and leaves the rate alone, while 1.5 passes
    // and goes to Rate with its fraction.
    if (int(years) > 0)
        cdsDetail->FieldByName(QStringLiteral("StraightLine_Rate"))->SetAsFloat(FADepreciation::Rate(years));
}

void TfEdFixedAsset::DeprMonthsOnChange(TField *)
{
    // Blocks re-entry: if a write below leads to another change of months or start date, the
    // nested call returns at once instead of recalculating in a loop.
    if (m_inMonths) return;
    m_inMonths = true;
    try {
        const QDate start = dateOf(cdsDetail, "StartDate");
        if (!start.isValid()) {
            error("err_NoStartDeprDate", QStringLiteral("Не е въведена начална дата на амортизацията!"));
        } else {
            const int months = cdsDetail->FieldByName(QStringLiteral("DeprMonths"))->AsInteger();
            // Zero or negative months do not touch the end date; the years are then worked out
            // from the end date already in the row.
            if (months > 0)
                cdsDetail->FieldByName(QStringLiteral("EndDate"))
                    ->SetAsDateTime(QDateToDateTime(FADepreciation::EndDate(start, months)));
            // Read back from the field, so it covers both the date just written and an older one.
            // Writing the years fires DeprYearsOnChange, which updates the rate.
            const QDate end = dateOf(cdsDetail, "EndDate");
            if (end.isValid())
                cdsDetail->FieldByName(QStringLiteral("DeprYears"))->SetAsFloat(FADepreciation::Years(start, end));
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdFixedAsset.DeprMonthsOnChange");
    }
    // Reached after a caught exception too; otherwise one failed calculation would switch the
    // handler off for the life of the card.
    m_inMonths = false;
}

void TfEdFixedAsset::acDepreciationExecute(TObject *)
{
    // Cleared before any check, so a run that is refused or cancelled does not leave the line of
    // an earlier run behind.
    pblPreparedLine.clear();
    // The pointer frees the dialog on every way out, including the early returns and exceptions.
    // Without it, each run would leave a dialog alive until the card, its owner, is destroyed.
    std::unique_ptr<TfCalcAmortization> dialog;
    try {
        if (text(cdsMaster, "Blocked") == QLatin1String("1") || text(cdsMaster, "Inactive") == QLatin1String("1")) {
            error("err_BlockedFixedAsset", QStringLiteral("Дълготрайният актив е блокиран или неактивен!"));
            return;
        }
        if (!cdsDetail->Active() || cdsDetail->IsEmpty()) {
            error("err_DeprDookNotReplete", QStringLiteral("Амортизационната книга не е попълнена!"));
            return;
        }
        const QString company = LocalData.CompanyID, asset = text(cdsMaster, "Id");
        // The book is the one in the current detail row, so with several books the user's position
        // in the detail decides which is depreciated.
        const QString book = text(cdsDetail, "DeprBook_Id");
        // This flag picks the journal further down. It is true only for a value of "1"; if the
        // book is not found exactly once, the lookup gives Null and the other journal is used.
        const bool accounting =
            VarToStr(lookup(QStringLiteral("N_DepreciationBook"), QStringLiteral("G_LIntegr_Depr"),
                            FilterRows()
                                .Where(QStringLiteral("Id"), QStringLiteral("="), Variant(book))
                                .And(QStringLiteral("Comp_Id"), QStringLiteral("="), Variant(company)))) ==
            QLatin1String("1");
        const QDate start = dateOf(cdsDetail, "StartDate"), end = dateOf(cdsDetail, "EndDate");
        // The day of the last depreciation in the book, bound by the server's own quoting.
        const auto quoted = [](const QString &s) {
            return QLatin1Char('\'') + QString(s).replace(QStringLiteral("'"), QStringLiteral("''")) +
                QLatin1Char('\'');
        };
        Variant last;
        const int got = DM->GetServerMethods()->RequestValue(
            -1,
            QStringLiteral("exec usp_GetLastAmortizDate ") + quoted(company) + QStringLiteral(", ") +
                quoted(LocalData.BGId) + QStringLiteral(" ,") + quoted(asset) + QStringLiteral(" ,") + quoted(book),
            QString(), Variant::Null(), last, false);
        // Only a negative result is an error. An empty answer is normal for an asset not yet
        // depreciated in this book and leaves lastDay invalid.
        if (got < 0)
            throw Exception(message("err_GetLastAmortizDate",
                                    QStringLiteral("Грешка при извличане на датата на последната амортизация!")));
        QDate lastDay;
        if (!VarIsNull(last) && !VarToStr(last).trimmed().isEmpty()) {
            const QString s = VarToStr(last).trimmed();
            // The first eight characters are tried as yyyyMMdd, so "20240131" gives 31 January
            // 2024. A form such as "2024-01-31" is cut to "2024-01-", does not parse, and goes
            // through the variant's own date conversion.
            lastDay = QDate::fromString(s.left(8), QStringLiteral("yyyyMMdd"));
            if (!lastDay.isValid()) lastDay = DateTimeToQDate(last.ToDateTime());
        }

        dialog.reset(new TfCalcAmortization(this));
        dialog->edFixedAsset->SetText(asset);
        dialog->edBook->SetText(book);
        dialog->edLastDateAmortiz->SetText(lastDay.isValid() ? lastDay.toString(QStringLiteral("dd.MM.yyyy"))
                                                             : QString());
        dialog->edPostDate->SetDate(Date());
        const int answer = dialog->ShowModal();
        // Anything but Ok ends the command before a journal is opened.
        if (answer != mrOk) return;
        const QDate posting = DateTimeToQDate(dialog->edPostDate->Date());
        if (!posting.isValid()) {
            error("err_InvalidPostDate", QStringLiteral("Невалидна дата на осчетоводяване!"));
            throw Exception(message("err_InvalidPostDate", QStringLiteral("Невалидна дата на осчетоводяване!")));
        }
        // The end day itself is still accepted: with an end of 31.12.2024, a posting on that day
        // passes and one on 01.01.2025 is refused. A book without an end date has no upper limit.
        if (end.isValid() && posting > end) {
            error("err_GreatPostDate", QStringLiteral("Датата на осчетоводяване е след края на периода!"));
            return;
        }
        // The period counts on from the last depreciation; only an asset with none in this book
        // counts from its start date.
        const QDate reference = lastDay.isValid() ? lastDay : start;
        const FADepreciation::TSpan span = FADepreciation::Span(reference, posting);
        // No line is prepared for a period without days. The user sees the message first, then the
        // exception carries the same text to the handler at the end.
        if (span.days <= 0) {
            error("err_AmortizationPeriod", QStringLiteral("Некоректен амортизационен период!"));
            throw Exception(message("err_AmortizationPeriod", QStringLiteral("Некоректен амортизационен период!")));
        }
        bool one = false;
        const Variant basis =
            lookup(QStringLiteral("G_LFAEntry_1"), QStringLiteral("sAcquisitionCost"),
                   FilterRows()
                       .Where(QStringLiteral("sLevel"), QStringLiteral("="), Variant(1))
                       .And(QStringLiteral("fComp_Id"), QStringLiteral("="), Variant(company))
                       .And(QStringLiteral("fFA_Id"), QStringLiteral("="), Variant(asset))
                       .And(QStringLiteral("fDepreciationBook_Id"), QStringLiteral("="), Variant(book)),
                   &one);
        // Both tests are needed: one is false when the row is missing or not unique, while a
        // single row may still hold a null cost.
        if (!one || VarIsNull(basis)) {
            // No acquisition in the book: said, not passed over in silence.
            MessageDlgEx(message("err_NoAcquisitionEntry",
                                 QStringLiteral("Дълготраен актив \"%1\" няма стойност на придобиване в книга "
                                                "\"%2\": няма какво да се амортизира."))
                             .replace(QStringLiteral("%1"), asset)
                             .replace(QStringLiteral("%2"), book),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        }
        const double base = basis.ToDouble();
        // Both the posting and the document date of the line take this text, for example
        // "05.03.2024" for 5 March 2024.
        const QString day = posting.toString(QStringLiteral("dd.MM.yyyy"));
        const QString group = text(cdsMaster, "FA_PostGroup_Id");
        if (accounting) {
            const int months = cdsDetail->FieldByName(QStringLiteral("DeprMonths"))->AsInteger();
            // Checked ahead of RequestForm, so a book without a number of months stops the command
            // before a journal opens.
            if (months == 0)
                throw Exception(message("err_NoAmortizationBasis", QStringLiteral("Няма амортизационна база!")));
            // This branch works in months: the book's total months and the months in the span. The
            // other branch works from the yearly rate and the days.
            const double amount = FADepreciation::AccountingAmount(base, months, span.months);
            RequestForm(2780, TShowOption{so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                        this, this);
            const Variant account = lookup(QStringLiteral("G_FAPostingGroup"), QStringLiteral("DepreciationAccount_Id"),
                                           FilterRows()
                                               .Where(QStringLiteral("Id"), QStringLiteral("="), Variant(group))
                                               .And(QStringLiteral("Comp_Id"), QStringLiteral("="), Variant(company)),
                                           &one);
            // The flag is reused from the cost lookup and now speaks for the posting group:
            // without exactly one group row there is no balancing account for the line.
            if (!one) throw Exception(QStringLiteral("Greshka v izvli4ane na s4et. s-ka za amortizacii!"));
            // The same amount goes into Amount, DebitAmount and Amount_LCY, so a change to its
            // calculation reaches all three.
            pblPreparedLine = {
                {QStringLiteral("AccountType"), Variant(4)},     {QStringLiteral("Account_Id"), Variant(asset)},
                {QStringLiteral("Amount"), Variant(amount)},     {QStringLiteral("DeprBook_Id"), Variant(book)},
                {QStringLiteral("Bal_AccountType"), Variant(2)}, {QStringLiteral("FA_PostingType"), Variant(2)},
                {QStringLiteral("PostingDate"), Variant(day)},   {QStringLiteral("PostingGroup_Id"), Variant(group)},
                {QStringLiteral("Bal_Account_Id"), account},     {QStringLiteral("DebitAmount"), Variant(amount)},
                {QStringLiteral("Amount_LCY"), Variant(amount)}, {QStringLiteral("DocumentDate"), Variant(day)}};
        } else {
            const double rate = cdsDetail->FieldByName(QStringLiteral("StraightLine_Rate"))->AsFloat();
            const double amount = FADepreciation::JournalAmount(base, rate, posting, span.days);
            RequestForm(2460, TShowOption{so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                        this, this);
            // This journal gets no balancing account or debit amount, but it does get the number
            // of days the amount was calculated for.
            pblPreparedLine = {
                {QStringLiteral("Account_Id"), Variant(asset)},   {QStringLiteral("Amount"), Variant(amount)},
                {QStringLiteral("DeprBook_Id"), Variant(book)},   {QStringLiteral("FA_PostingType"), Variant(2)},
                {QStringLiteral("PostingDate"), Variant(day)},    {QStringLiteral("FA_PostGroup_Id"), Variant(group)},
                {QStringLiteral("DeprDays"), Variant(span.days)}, {QStringLiteral("DocumentDate"), Variant(day)}};
        }
        // The journal this card opened takes the line: among the main window's children (every open screen where
        // there is no main window).
        QList<TCustomForm *> open;
        if (TCustomForm *main = Application()->MainForm())
            for (int i = 0; i < main->MDIChildCount(); ++i) open << main->MDIChildren(i);
        else
            for (int i = 0; i < Screen()->FormCount(); ++i) open << Screen()->Forms(i);
        for (TCustomForm *child : open) {
            auto *intf = dynamic_cast<IBaseIntf *>(child);
            // Screens that do not implement IBaseIntf are skipped, and so are journals opened from
            // elsewhere, even from another asset's card: the caller must be this very card.
            if (!intf || intf->GetFormCaller() != this) continue;
            intf->SetCdsValues(pblPreparedLine, true, true, false);
            // Once filled, the journal is released from this card. Otherwise the next run could
            // find this window first and put its line here instead of in the newly opened journal.
            intf->SetFormCaller(nullptr);
            child->BringToFront();
            intf->UpdateActionState();
            // Only the first match is filled, so the line is not entered twice.
            break;
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdFixedAsset.acDepreciationExecute");
    }
}

/*
 * Enters, fills and posts the lines of a payment journal, where each line has an account and a
 * balancing account side. The form number drives the behaviour: 830 and 1040 take entries, 960 and
 * 1100 are their read-only posted counterparts. Field change handlers keep amount, local amount,
 * currency factor and debit/credit in step, and the shared flag pblInCalcField stops them from
 * setting one another off in a loop. Lines can also come from open entries or from a saved
 * template. Posting runs in a fixed order: checks and questions first, then the server call, and
 * only after it the cash dialog, fiscal receipts and printing.
 */
#include "base/office/uPaymentJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/CashDialogs.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsCashier.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/forms/TemplateValues.h"

#include <QtCore/QSet>

#include <cmath>
#include <memory>

// The "on" rows name their handlers as text, and the same names stand in the handler list under
// the layout. A handler that is renamed or added has to be changed in both places.
CORVAN_SCREEN(
    TfPaymentJournal, R"~(
set self Caption="Журнал плащания" Width=1000 Height=580
set pTabHolder Height=92
object acSetCurrencyFactor: TAction in AcListBase Caption="Промяна вал. курс" Hint="Промяна валутен курс"
object acGenPayment: TAction in AcListBase Caption="Генерира плащания" ShortCut=Ctrl+G
object acApplEntries: TAction in AcListBase Caption="Приложи записи"
object pupFunctions: TPopupMenu
object miSetCurrencyFactor: TMenuItem in pupFunctions Action=acSetCurrencyFactor
object miGenPayment: TMenuItem in pupFunctions Action=acGenPayment
object miApplEntries: TMenuItem in pupFunctions Action=acApplEntries
object miTemplateSeparator: TMenuItem in pupFunctions Caption="-"
object miLoadOperationTemplate: TMenuItem in pupFunctions Action=acLoadOperationTemplate
object miSaveOperationTemplate: TMenuItem in pupFunctions Action=acSaveOperationTemplate
object pupAccount: TPopupMenu
object miAccountCard: TMenuItem in pupAccount Caption="Карта"
object miAccountEntries: TMenuItem in pupAccount Caption="Записи"
set btnArticle Visible=false
object btnAccount: TAdvGlowButton in pMainHolder Caption="Сметка" Align=alLeft Width=100 PopupMenu=pupAccount
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pupFunctions
object miPostAndPrint: TMenuItem in pupPost Action=acPostAndPrintDocument
object gbTotal: TGroupBox in TabSheet1 Left=316 Top=2 Width=220 Height=48 Caption="Общо сума (LCY)"
object edtTotalValue: TEdit in gbTotal Left=8 Top=18 Width=200 Height=23 ReadOnly=True Text="0.00"
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
on cdsMaster.AfterPost cdsMasterAfterPost
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
on acGenPayment.OnExecute acGenPaymentExecute
on acApplEntries.OnExecute acApplEntriesExecute
)~",
    {SCREEN_HANDLER(TfPaymentJournal, FormCreate), SCREEN_HANDLER(TfPaymentJournal, FormShow),
     SCREEN_HANDLER(TfPaymentJournal, cdsMasterAfterInsert), SCREEN_HANDLER(TfPaymentJournal, cdsMasterAfterOpen),
     SCREEN_HANDLER(TfPaymentJournal, cdsMasterAfterPost), SCREEN_HANDLER(TfPaymentJournal, acDeleteRecordExecute),
     SCREEN_HANDLER(TfPaymentJournal, acPostDocumentExecute),
     SCREEN_HANDLER(TfPaymentJournal, acPostAndPrintDocumentExecute),
     SCREEN_HANDLER(TfPaymentJournal, dbcbBatchNameDropDown),
     SCREEN_HANDLER(TfPaymentJournal, acSetCurrencyFactorExecute),
     SCREEN_HANDLER(TfPaymentJournal, acGenPaymentExecute), SCREEN_HANDLER(TfPaymentJournal, acApplEntriesExecute)});

namespace {

using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

// Gives null when there is no data module. GetPrintDocument tests for that and then leaves its
// result null.
TrdmCorvanClient *server()
{
    return DM ? DM->GetServerMethods() : nullptr;
}

// The controls of a dataset off while a scan walks it, on again after it.
struct TNoControls {
    TDataSet *ds;
    // Needs a dataset that is not null and that outlives the guard, since the destructor uses the
    // same pointer.
    explicit TNoControls(TDataSet *d) : ds(d) { ds->DisableControls(); }
    // Runs on an early return and on an exception too, so a scan that postBatch leaves after a
    // "no" still turns the controls on again.
    ~TNoControls() { ds->EnableControls(); }
};

// Kinds 0 and 1 are the contragent ones. Other numbers, such as 2, give false.
bool contragentKind(const Variant &v)
{
    // Null and blank are sorted out before the conversion, because toInt gives 0 for an empty text
    // and an unset kind would then count as a contragent.
    if (VarIsNull(v) || VarToStr(v).trimmed().isEmpty()) return false;
    const int k = VarToStr(v).trimmed().toInt();
    return k == 0 || k == 1;
}

// Refuses a kind that puts a contragent on both sides of the line (the other side's field given).
void refuseContragentPair(TField *changed, const QString &otherName)
{
    // The pair is judged only when both kinds are set. While a new line has one side filled, or
    // when the other field is missing, the change is let through.
    TDataSet *ds = changed->DataSet();
    TField *other = ds ? ds->FindField(otherName) : nullptr;
    if (!other || other->IsNull() || changed->IsNull()) return;
    // With 0 on one side and 1 on the other the change is refused by the exception; with 0 and 2
    // it passes. The exception is not caught in this unit's validators, so it reaches whoever is
    // setting the field.
    if (contragentKind(changed->Value()) && contragentKind(other->Value()))
        throw Exception(messageText(
            "err_AccountAndBanAccountNotContr",
            QStringLiteral(
                "Вид с-ка или вид кореспондираща с-ка тряба да бъдат счетоводна с-ка или парични средства ")));
}

}   // namespace

// ---- creation, settings, show, batch ----------------------------------------------------------------------------

void TfPaymentJournal::FormCreate(TObject *Sender)
{
    // The base's creation comes first, so the button and line setup below works on a form the base
    // has already prepared.
    TfBaseEditLinesJournal::FormCreate(Sender);
    // "Функции" and "Сметка" open their menus on a click, as the journal base's buttons do.
    for (TAdvGlowButton *button : {btnFunctions.get(), btnAccount.get()})
        if (button) button->OnClick = TNotifyEvent(static_cast<TfBase *>(this), &TfBase::PopUpButtonClick);
    // The two lists have the same six positions and differ only in the fourth, Bal_AccountNo
    // against Bal_Account_Id. Keep them in the same order when a field is added.
    SetUpJournalLines(QStringLiteral("AccountType,Account_Id,Bal_AccountType,Bal_AccountNo,Post_Series_Id,Series_Id"),
                      QStringLiteral("AccountType,Account_Id,Bal_AccountType,Bal_Account_Id,Post_Series_Id,Series_Id"));
}

// An entry form and its posted form share a type: 830 and 960 give 1, 1040 and 1100 give 0. A form
// number outside these four gives -1.
int TfPaymentJournal::ScreenJournalType() const
{
    return pblForm_Id == 830 || pblForm_Id == 960 ? 1 : pblForm_Id == 1040 || pblForm_Id == 1100 ? 0 : -1;
}

void TfPaymentJournal::FormShow(TObject *Sender)
{
    TfBaseEditLinesJournal::FormShow(Sender);
    // The posted form that belongs to the entry form: 1040 goes with 1100 and 830 with 960, the
    // same pairs as in ScreenJournalType. For other form numbers the value is left as it was.
    if (pblForm_Id == 1040) pblPostForm_id = 1100;
    if (pblForm_Id == 830) pblPostForm_id = 960;
    // Colour 0 counts as "none chosen", so the form then keeps the colour it has.
    if (DM && DM->gl_Color != 0) SetColor(TColor(DM->gl_Color));
}

void TfPaymentJournal::dbcbBatchNameDropDown(TObject *)
{
    try {
        // The batches offered follow the journal's type. A failure is reported here and does not
        // leave the event handler.
        DropDownBatches(JournalType());
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPaymentJournal.dbcbBatchNameDropDown");
    }
}

// The arguments play no part: the answer hangs on the form number alone, and is false for the two
// posted forms, 960 and 1100.
bool TfPaymentJournal::CheckDataModification(bool, bool, bool)
{
    return pblForm_Id != 960 && pblForm_Id != 1100;
}

// ---- lines ----------------------------------------------------------------------------------------------------------

void TfPaymentJournal::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditLinesJournal::AttachDynamicEvents(DS);
        // Datasets other than the journal's lines get the base's bindings only.
        if (!DS || DS != cdsMaster) return;
        BindLineField(DS, "PostingDate", &TfPaymentJournal::FieldPostDateOnChange);
        BindLineField(DS, "VATAmount_LCY", &TfPaymentJournal::FieldVatAmountLCYOnChange);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPaymentJournal.AttachDynamicEvents");
    }
}

// Derives debit and credit from the sign of Amount, so it has to run after Amount has its final
// value. Both amount handlers call it last among their field changes, while pblInCalcField is
// still raised.
void TfPaymentJournal::splitAmount(TDataSet *ds)
{
    TField *debit = ds->FindField(QStringLiteral("DebitAmount")),
           *credit = ds->FindField(QStringLiteral("CreditAmount"));
    if (!debit || !credit) return;
    const double amount = LineNumber(ds, "Amount");
    TField *bal = ds->FindField(QStringLiteral("Bal_AccountType")), *acc = ds->FindField(QStringLiteral("AccountType"));
    // The balancing side is looked at first and wins when both conditions hold. With kind 1 there,
    // an amount of 100 gives credit 100 and debit 0, and -100 gives debit 100 and credit 0.
    if (bal && !bal->IsNull() && bal->AsInteger() == 1) {
        debit->SetValue(Variant(amount <= 0 ? std::abs(amount) : 0.0));
        credit->SetValue(Variant(amount > 0 ? std::abs(amount) : 0.0));
    } else if (acc && !acc->IsNull() && acc->AsInteger() == 0) {
        // With kind 0 on the account side the columns are the other way round: 100 goes to debit,
        // -100 becomes credit 100. When neither condition holds, both columns keep their old
        // values.
        credit->SetValue(Variant(amount <= 0 ? std::abs(amount) : 0.0));
        debit->SetValue(Variant(amount > 0 ? amount : 0.0));
    }
}

void TfPaymentJournal::FieldAmountOnChange(TField *Sender)
{
    // Leaves at once when the change comes from another calculation. Without this test, setting
    // Amount_LCY below could call FieldAmountLCYOnChange, which sets Amount, which would come back
    // here.
    if (pblInCalcField) return;
    TFlagScope calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    // Local amount is amount times factor: 100 at a factor of 1.95 gives 195, brought to the
    // company's amount precision.
    if (TField *lcy = ds->FindField(QStringLiteral("Amount_LCY")))
        lcy->SetValue(
            Variant(RoundUp(LineNumber(ds, "Amount") * LineNumber(ds, "CurrencyFactor"), LocalData.PrecisionAmount)));
    splitAmount(ds);
    UpdateAggControls();
}

// The reverse of FieldAmountOnChange: the local amount was typed and Amount follows from it, under
// the same flag.
void TfPaymentJournal::FieldAmountLCYOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlagScope calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    const double factor = LineNumber(ds, "CurrencyFactor");
    // 195 at a factor of 1.95 gives 100. A factor of 0 gives an amount of 0 instead of a division
    // by zero.
    if (TField *amount = ds->FindField(QStringLiteral("Amount")))
        amount->SetValue(
            Variant(factor != 0 ? RoundUp(LineNumber(ds, "Amount_LCY") / factor, LocalData.PrecisionAmount) : 0.0));
    // Comes after Amount is set, because the split reads Amount and not the local amount.
    splitAmount(ds);
}

// A change of currency keeps the line's local value and converts Amount. From factor 2 to factor 4
// an amount of 100 becomes 50, and the local amount stays 200.
void TfPaymentJournal::CurrencyOnChange(TField *Sender)
{
    try {
        TDataSet *ds = Sender->DataSet();
        TField *factorField = ds->FindField(QStringLiteral("CurrencyFactor"));
        if (!factorField) return;
        // The old factor has to be read before the new one is written over it. An empty factor
        // counts as 1, that is, the amount was in local currency.
        const double previous = factorField->IsNull() ? 1.0 : factorField->AsFloat();
        const double factor = LineCurrencyRate(Sender);
        // Written before Amount, because FieldAmountOnChange reads the factor from the line when a
        // change of Amount calls it.
        factorField->SetValue(Variant(factor));
        // A new factor of 0 makes the ratio 0, so Amount and the local amount both become 0.
        const double ratio = factor != 0 ? previous / factor : 0.0;
        if (TField *amount = ds->FindField(QStringLiteral("Amount"))) {
            // pblInCalcField is not raised here, so where Amount has its change handler attached,
            // setting it also refreshes the debit/credit split and the totals.
            amount->SetValue(Variant(RoundUp(LineNumber(ds, "Amount") * ratio, LocalData.PrecisionAmount)));
            if (TField *lcy = ds->FindField(QStringLiteral("Amount_LCY")))
                lcy->SetValue(Variant(RoundUp(LineNumber(ds, "Amount") * factor, LocalData.PrecisionAmount)));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPaymentJournal.CurrencyOnChange");
    }
}

void TfPaymentJournal::FieldPostDateOnChange(TField *Sender)
{
    // The document date follows each change of the posting date, so a document date entered
    // earlier is overwritten.
    if (TField *doc = Sender->DataSet()->FindField(QStringLiteral("DocumentDate"))) doc->SetValue(Sender->Value());
}

// This validator and the next one are mirror images, each comparing its own side with the other.
// That way the order in which the user fills the two kinds does not matter.
void TfPaymentJournal::FieldAccountTypeOnValidate(TField *Sender)
{
    refuseContragentPair(Sender, QStringLiteral("Bal_AccountType"));
}

void TfPaymentJournal::FieldBalAccountTypeOnValidate(TField *Sender)
{
    refuseContragentPair(Sender, QStringLiteral("AccountType"));
}

void TfPaymentJournal::acSetCurrencyFactorExecute(TObject *)
{
    // A line is needed: a saved one or the one being entered.
    if (!cdsMaster || !cdsMaster->Active() || (cdsMaster->IsEmpty() && !editing(cdsMaster->State()))) return;
    try {
        double rate = LineNumber(cdsMaster, "CurrencyFactor");
        TField *currency = cdsMaster->FindField(QStringLiteral("Currency_Id"));
        // A line with no factor yet gets a proposal from the data module: the rate on the document
        // date, or today's when the line has no date.
        if (rate == 0 && currency && DM) {
            TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate"));
            rate = DM->GetCurrencyRate(currency->AsString(), date && !date->IsNull() ? date->AsDateTime() : Date(), 1);
        }
        // Made through New<> so that its controls are built (AfterConstruction); freed in every case.
        auto *dialog = New<TfChangeCurrencyRate>(this);
        // The deleter calls Free, so the dialog goes away on cancel, on bad input and on an
        // exception alike.
        const std::unique_ptr<TfChangeCurrencyRate, void (*)(TfChangeCurrencyRate *)> owned(
            dialog, [](TfChangeCurrencyRate *d) { d->Free(); });
        dialog->eCurrency->SetText(currency ? currency->AsString() : QString());
        dialog->eFixing->SetText(FloatToStr(rate));
        if (dialog->ShowModal() != mrOk) return;
        const QString entered = dialog->eFixing->Text();
        bool ok = false;
        // Both decimal signs are accepted: "1,95" becomes "1.95" before the conversion, which
        // expects a point.
        const double typed = QString(entered).trimmed().replace(u',', u'.').toDouble(&ok);
        if (!ok || !(typed > 0) || !std::isfinite(typed)) {
            // Bad input is told and changes nothing on the line.
            MessageDlgEx(
                messageText("err_WrongCurrencyRate", QStringLiteral("Курсът \"%s\" не е число, по-голямо от нула."))
                    .replace(QStringLiteral("%s"), entered.trimmed()),
                mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        // A line being entered or changed stays in its state; only a line at rest is put into
        // edit. The change is not saved here.
        if (!editing(cdsMaster->State())) cdsMaster->Edit();
        cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->SetValue(Variant(typed));
        // Raised so that setting the local amount does not recalculate Amount. Here Amount stays
        // and the local value moves: 100 with a typed rate of 1.95 gives 195, unlike
        // CurrencyOnChange, which holds the local value.
        TFlagScope calc(pblInCalcField);
        cdsMaster->FieldByName(QStringLiteral("Amount_LCY"))
            ->SetValue(Variant(RoundUp(LineNumber(cdsMaster, "Amount") * typed, LocalData.PrecisionAmount)));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPaymentJournal.acSetCurrencyFactorExecute");
    }
}

// ---- filling lines from the open entries ------------------------------------------------------------------------------

void TfPaymentJournal::acApplEntriesExecute(TObject *)
{
    // The entries are limited to the line's contragent, the current company and the business
    // group. When the lines have no such field, or there are no lines, the condition is given a
    // null contragent.
    TField *contragent = cdsMaster ? cdsMaster->FindField(QStringLiteral("Contragent_Id")) : nullptr;
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("G_ContragentEntry.Contragent_Id"), QStringLiteral("="),
                   contragent ? contragent->Value() : Variant::Null())
            .Where(QStringLiteral("G_ContragentEntry.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
            .Where(QStringLiteral("G_ContragentEntry.Businessgroup_Id"), QStringLiteral("="), Variant(LocalData.BGId))
            .Where(QStringLiteral("G_ContragentEntry.Gen_PostingType"), QStringLiteral("="),
                   Variant(pblForm_Id == 830 ? 1 : 0));
    RequestForm(1170, TShowOption{so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr, {}, this, this);
}

void TfPaymentJournal::acGenPaymentExecute(TObject *)
{
    try {
        if (!cdsMaster) return;
        if (!editing(cdsMaster->State())) cdsMaster->Edit();
        // The contragent sits on a different side in each journal: the balancing side on form 830,
        // the account side on form 1040. Another form has no such field and ends with kind -1
        // below.
        const char *kindField = pblForm_Id == 830 ? "Bal_AccountType" : pblForm_Id == 1040 ? "AccountType" : nullptr;
        TField *kindF = kindField ? cdsMaster->FindField(QString::fromLatin1(kindField)) : nullptr;
        const int kind = kindF && !kindF->IsNull() ? kindF->AsInteger() : -1;
        // Only the two contragent kinds have open entries to choose from; a missing or empty kind,
        // read as -1, stops here.
        if (kind != 0 && kind != 1) return;
        TField *contragent = cdsMaster->FindField(QStringLiteral("Contragent_ID"));
        // An empty contragent is passed on as an empty text. A result other than 1 needs nothing
        // more here.
        const int taken = SelectOpenPayments(
            kind, contragent && !contragent->IsNull() ? contragent->AsString().trimmed() : QString(), false, QString());
        // One open entry is taken at once, as the view has it: as the list's choice does, a purchase entry is paid by
        // its remainder with the sign turned (what is left of a purchase is below 0) and the line is of its side
        // (1 purchase, 2 sale).
        if (taken == 1) {
            // Tested again because the selection ran in between, and the fields below can be set
            // only while the line is being edited.
            if (!editing(cdsMaster->State())) cdsMaster->Edit();
            // For kind 0 a remainder of -120 becomes a payment of 120. For kind 1 the amount is
            // left as it was taken.
            if (TField *amount = cdsMaster->FindField(QStringLiteral("Amount_LCY"));
                kind == 0 && amount && !amount->IsNull())
                amount->SetValue(Variant(-amount->AsFloat()));
            if (TField *side = cdsMaster->FindField(QStringLiteral("Gen_PostingType")))
                side->SetValue(Variant(kind == 0 ? 1 : 2));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPaymentJournal.acGenPaymentExecute");
    }
}

bool TfPaymentJournal::ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption)
{
    // The current line's values are lent to the new lines as defaults for this one call. Its count
    // is kept so that the loop after the catch removes just the borrowed ones, also after a
    // failure: with 3 defaults before and 20 added, 3 remain.
    const int before = int(prvDefaultValues.size());
    bool result = false;
    try {
        // Fields that belong to one line or to the document it pays, and so must not be copied to
        // the new lines. The comparison is made in upper case, so a name added here has to be in
        // upper case too.
        static const QStringList skipped{QStringLiteral("DOCUMENT_ID"),
                                         QStringLiteral("DOCUMENT_NO"),
                                         QStringLiteral("REMAINING"),
                                         QStringLiteral("APPLIESTODOC_TYPE"),
                                         QStringLiteral("ID"),
                                         QStringLiteral("C_BUSINESSGROUP_ID"),
                                         QStringLiteral("C_USER_ID"),
                                         QStringLiteral("C_DATETIME"),
                                         QStringLiteral("COMP_ID"),
                                         QStringLiteral("JOURNALBATCH_ID"),
                                         QStringLiteral("CONTRAGENT_ID"),
                                         QStringLiteral("POSTINGGROUP_ID")};
        // Without a current line there is nothing to lend, and the records are processed with the
        // defaults already there.
        if (cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty())
            for (TField *f : cdsMaster->Fields()) {
                if (skipped.contains(f->FieldName().toUpper())) continue;
                TDefaultValue dv;
                dv.FieldName = f->FieldName();
                dv.Value = f->Value();
                prvDefaultValues.append(dv);
            }
        result = ProcessSelectedRecords(Records, ShowOption, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPaymentJournal.ProcessMarkedRecords");
    }
    while (prvDefaultValues.size() > before) prvDefaultValues.removeLast();
    return result;
}

bool TfPaymentJournal::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                              bool inSelectorWithoutClose)
{
    // A failure in the base is reported here and turned into false, so ProcessMarkedRecords gets a
    // plain result and goes on to its clean-up.
    try {
        return TfBaseEditLinesJournal::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPaymentJournal.ProcessSelectedRecords");
        return false;
    }
}

// ---- operation templates ------------------------------------------------------------------------------------------

namespace {
// One line of a template: the values it gives the journal's fields, and the document it pays.
struct TTemplateLine {
    int no = 0;
    // The field pointers belong to the journal's dataset, so a template line can be used only
    // while that dataset keeps its fields.
    QList<QPair<TField *, Variant>> values;
    // Also present among the values; kept apart so that the check for documents already paid need
    // not search them. Empty when the line pays no document.
    QString document;
};
}   // namespace

void TfPaymentJournal::LoadOperationTemplateDataSets(const QString &TemplateId)
{
    if (!cdsMaster || !cdsMaster->Active() || !DM) return;
    TIncClientDataSet *rows =
        DM->CreateCDS(277,
                      FilterRows()
                          .Where(QStringLiteral("Master_Id"), QStringLiteral("="), Variant(TemplateId))
                          .And(QStringLiteral("DsIndex"), QStringLiteral("="), Variant(0)),
                      Variant::Null(), true, -1);
    // Abort raises the silent exception, so the caller's remaining steps are dropped as well.
    if (!rows) Abort();
    CreatedCDS.append(rows);
    // The template's lines in its order; the batch and the line's number are the journal's, never the template's.
    QList<TTemplateLine> lines;
    TField *lineField = rows->FieldByName(QStringLiteral("Line_No"));
    TField *nameField = rows->FieldByName(QStringLiteral("FldName"));
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Each row holds one field's value, and a change of Line_No starts a new line. Rows
        // numbered 1, 1, 2 make two lines, so the rows of one line have to stand together.
        if (lines.isEmpty() || lines.last().no != lineField->AsInteger()) {
            lines.append(TTemplateLine());
            lines.last().no = lineField->AsInteger();
        }
        TField *target = cdsMaster->FindField(nameField->AsString());
        if (!target) continue;   // a field the screen no longer has
        const QString name = target->FieldName().toUpper();
        if (name == QLatin1String("LINE_NO") || name == QLatin1String("JOURNALBATCH_ID") || name == QLatin1String("ID"))
            continue;
        // The value's column depends on the type of the journal's field. A type without a column
        // is passed over, and the field is not set from the template.
        const QString column = TemplateValueColumn(target->DataType());
        if (column.isEmpty()) continue;
        const Variant value = rows->FieldByName(column)->Value();
        lines.last().values.append({target, value});
        if (name == QLatin1String("APPLIESTODOC_ID")) lines.last().document = VarToStr(value).trimmed();
    }
    // An empty template ends here, before a line in edit would be saved.
    if (lines.isEmpty()) return;
    // A line being changed is kept as it is; a new line being entered takes the first line loaded.
    if (cdsMaster->State() == dsEdit) cdsMaster->Post();
    // Read after the save above, so it is true only for a new line still being entered.
    bool intoCurrent = cdsMaster->State() == dsInsert;
    // The documents the saved lines of the batch pay.
    QSet<QString> paid;
    // Where the journal lacks the field, the set starts empty and only repeats within the template
    // itself are caught.
    if (cdsMaster->FindField(QStringLiteral("AppliesToDoc_Id"))) {
        // A cursor of its own: the journal's current line and state stay as they are.
        TClientDataSet saved(nullptr);
        saved.CloneCursor(cdsMaster, true);
        TField *doc = saved.FieldByName(QStringLiteral("AppliesToDoc_Id"));
        for (saved.First(); !saved.Eof(); saved.Next())
            if (!doc->AsString().trimmed().isEmpty()) paid.insert(doc->AsString().trimmed());
        saved.Close();
    }
    // The values go in as stored: the fields' change handlers are off meanwhile.
    QStringList skipped;
    {
        // The guard lives until the end of this block, so the handlers are back before the totals
        // are refreshed and the message is shown.
        const TDetachedChangeHandlers quiet(cdsMaster);
        for (const TTemplateLine &line : lines) {
            // The set grows as lines go in, so a document that stands twice in the template is
            // added once and its second line is skipped.
            if (!line.document.isEmpty() && paid.contains(line.document)) {
                skipped << line.document;
                continue;
            }
            if (!intoCurrent) cdsMaster->Append();
            // Cleared only when a line is really used: if the first template line is skipped, the
            // new line being entered waits for the next one.
            intoCurrent = false;
            for (const auto &v : line.values) v.first->SetValue(v.second);
            cdsMaster->Post();
            if (!line.document.isEmpty()) paid.insert(line.document);
        }
    }
    UpdateAggControls();
    // A document skipped on several lines is named once in the message.
    skipped.removeDuplicates();
    if (!skipped.isEmpty())
        MessageDlgEx(messageText("inf_TemplateDocumentsPaid",
                                 QStringLiteral("Редовете на шаблона за %s не са добавени: журналът вече плаща тези "
                                                "документи."))
                         .replace(QStringLiteral("%s"), skipped.join(QStringLiteral(", "))),
                     mtInformation, MsgButtons({mbOK}), HelpContext());
}

// ---- posting ----------------------------------------------------------------------------------------------------------

void TfPaymentJournal::GetGeneratedPayments(Variant &Payments)
{
    // Collects the payments per document into an array whose elements are document, sum paid, open
    // amount without sign, external number and document type. postBatch reads them by these
    // positions.
    if (!cdsMaster || !cdsMaster->Active()) return;
    TNoControls off(cdsMaster);
    try {
        TField *applies = cdsMaster->FindField(QStringLiteral("AppliesToDoc_Id"));
        if (!applies) return;
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            const QString doc = applies->AsString();
            // Lines that pay no document have nothing to be compared with and are left out.
            if (applies->IsNull() || doc.isEmpty()) continue;
            TField *type = cdsMaster->FindField(QStringLiteral("AppliesToDoc_Type"));
            const int docType = type && !type->IsNull() ? type->AsInteger() : 0;
            // Documents of type 3 count with the sign turned, so an amount of -50 adds 50 to the
            // sum.
            const double amount = docType == 3 ? -LineNumber(cdsMaster, "Amount") : LineNumber(cdsMaster, "Amount");
            TField *ext = cdsMaster->FindField(QStringLiteral("ExternalDocumentNo"));
            int found = -1;
            if (Payments.IsArray())
                for (int i = Payments.LowBound(); i <= Payments.HighBound(); ++i) {
                    const Variant first = Payments[i][0];
                    if ((VarIsNull(first) ? QStringLiteral("NULL") : VarToStr(first)) == doc) {
                        found = i;
                        break;
                    }
                }
            // Two lines of 60 and 50 for one document add up to 110. With an open amount of 100,
            // that is what makes postBatch ask.
            const double sum = found < 0 ? amount : Payments[found][1].ToDouble() + amount;
            const Variant element =
                VarArrayOf({Variant(doc), Variant(sum), Variant(std::abs(LineNumber(cdsMaster, "Remaining"))),
                            ext ? ext->Value() : Variant::Null(), Variant(docType)});
            if (found >= 0) {
                // The elements are taken out, changed and assigned back as a whole, both for a
                // document already found and for a new one.
                TVariantArray items = Payments.Elements();
                items[found] = element;
                Payments = Variant(items);
            } else {
                TVariantArray items = Payments.IsArray() ? Payments.Elements() : TVariantArray{};
                items.append(element);
                Payments = Variant(items);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPaymentJournal.GetGeneratedPayments");
    }
}

// False means that nothing was posted: a check failed, the user said no, or the server call did
// not succeed. After the server has posted, the result is true whatever comes of the receipts.
bool TfPaymentJournal::postBatch(bool Print)
{
    TWaitScope wait;
    // The cashier rule.
    if (!CheckJournal(cdsMaster)) return false;
    // Lines without amount, and the cash of the lines settled at once.
    double cash = 0;
    {
        TNoControls off(cdsMaster);
        // FieldByName raises when the field is missing, so posting then stops before the server is
        // reached.
        TField *direct = cdsMaster->FieldByName(QStringLiteral("DirectPay"));
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            if (LineNumber(cdsMaster, "Amount") == 0) {
                // Asked at the first line with amount zero and not again for later ones. A "no"
                // leaves before anything is sent.
                if (MessageDlgEx(messageText("que_PaymentJurnalNoAmount",
                                             QStringLiteral("Има записи със сума нула.\r\nЖелаете ли да продължите?")),
                                 mtWarning, MsgButtons({mbYes, mbNo}), 0) != mrYes)
                    return false;
                break;
            }
            if (!direct->IsNull() && direct->AsInteger() == 1) cash += LineNumber(cdsMaster, "Amount_LCY");
        }
    }
    // Documents paid above their open amount.
    Variant payments = Variant::Null();
    // Has to run before the posting, while the lines still show what they pay and what is open.
    GetGeneratedPayments(payments);
    if (payments.IsArray())
        for (int i = payments.LowBound(); i <= payments.HighBound(); ++i) {
            const Variant p = payments[i];
            // Both numbers are brought to two decimals before they are compared. A payment equal
            // to the open amount passes: 100 against 100 asks nothing, 110 against 100 does.
            if (RoundUp(p[1].ToDouble(), 2) <= RoundUp(p[2].ToDouble(), 2)) continue;
            const QString no = VarIsNull(p[3]) ? QStringLiteral("n/a") : VarToStr(p[3]);
            QString text = messageText("que_DocumentOverPayed",
                                       QStringLiteral("ВНИМАНИЕ !\r\nСумата на плащанията по документ No : \"%s\", е "
                                                      "по-голяма от остатъчната му стойност!\r\nЖелаете ли да "
                                                      "продължите?"));
            text.replace(QStringLiteral("%s"), no);
            if (MessageDlgEx(text, mtWarning, MsgButtons({mbYes, mbNo}), 0) != mrYes) return false;
            // One "yes" is enough to go on: the remaining documents are not asked about.
            break;
        }
    // The server posts the batch.
    TrdmCorvanClient *s = server();
    Variant created = Variant::Null();
    // Fills the list of created documents, which the receipts and the printing below work from.
    if (!PostBatchOnServer(created)) return false;
    // The cash dialog.
    if (LocalData.ChangeCalculation && cash != 0 && CashDialogs().ShowChange)
        CashDialogs().ShowChange(this, pblForm_Id == 830 ? cash : -cash);
    // The fiscal receipts of cash receipts.
    if (pblForm_Id == 830 && created.IsArray()) {
        QString printed;
        int answer = 0;   // not asked yet
        // Null when the first configured printer does not offer this interface; the loop below
        // then skips each document.
        auto *driver = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
        for (int i = created.LowBound(); i < created.HighBound(); ++i) {
            const Variant c = created[i];
            // A receipt needs a driver and an entry with at least six values whose fifth is true,
            // because the positions up to 5 are read below.
            if (!c.IsArray() || c.Count() < 6 || !c[4].ToBool() || !driver) continue;
            // Mode 1 prints without asking, mode 2 prints after a "yes", and other values, an
            // empty one read as 0 included, print nothing. The question is put once, and its
            // answer holds for the rest of the batch.
            const int mode = VarIsNull(c[3]) ? 0 : c[3].ToInt();
            if (mode == 2 && answer == 0)
                answer = MessageDlgEx(
                    messageText("que_PrintFiscalCheck", QStringLiteral("Желаете ли да отпечатате фискален бон? ")),
                    mtConfirmation, MsgButtons({mbYes, mbNo}), 0);
            if (!(mode == 1 || (mode == 2 && answer == mrYes))) continue;
            Variant lines;
            // A negative result means there are no lines to print, and the document is passed
            // over.
            if (s->RequestFiscalPrinterData(QString(), c[2].ToDouble(), lines) < 0) continue;
            const Variant header = VarArrayOf({c[1], c[2], c[0], c[5]});
            // Only a receipt the driver did not refuse is noted. The numbers are gathered in
            // quotes, each with a comma after it, as in 'A1','A2',
            if (driver->PrintFiscalCheck(header, lines, 1) >= 0)
                printed += QLatin1Char('\'') + VarToStr(c[0]) + QStringLiteral("',");
        }
        if (!printed.isEmpty()) {
            // Takes off the last comma, so the server gets 'A1','A2' in a single call.
            printed.chop(1);
            s->FiscalCheckPrinted(printed);
        }
    }
    if (Print) PrintPostedBatch(created);
    return true;
}

void TfPaymentJournal::acPostDocumentExecute(TObject *Sender)
{
    // The base's part of the command runs first and stands outside the try block, so its
    // exceptions are not reported by the handler below.
    TfBaseEditLinesJournal::acPostDocumentExecute(Sender);
    try {
        // The lines are read again only after a posting that went through; after a refusal the
        // journal stays as the user left it.
        if (postBatch(false)) acRefresh->Execute();
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfPaymentJournal.acPostDocumentExecute"));
    }
    // Stands after the catch, so the total is refreshed after a refusal or a reported failure as
    // well.
    UpdateAggControls();
}

void TfPaymentJournal::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseEditLinesJournal::acPostAndPrintDocumentExecute(Sender);
    try {
        if (postBatch(true)) acRefresh->Execute();
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfPaymentJournal.acPostAndPrintDocumentExecute"));
    }
    // Emptied after success and failure alike, so that the documents of one run do not stay behind
    // for the next.
    prtPostedDocuments = Variant::Null();
    UpdateAggControls();
}

void TfPaymentJournal::GetPrintDocument(Variant &Doc)
{
    // Null is the answer for "no print form". It stays so on other forms, without a server, and
    // when the request finds no rows.
    Doc = Variant::Null();
    if (pblForm_Id != 830 && pblForm_Id != 1040) return;
    Variant rows;
    if (TrdmCorvanClient *s = server())
        if (s->RequestValue(0, QStringLiteral("S_PrintDocuments"),
                            QStringLiteral("PF_Id, Form_id, Copies, PF_Type, Doc_Type"),
                            FilterRows()
                                .Where(QStringLiteral("S_PrintDocuments.SaleOrPurchase"), QStringLiteral("="),
                                       Variant(pblForm_Id == 830 ? 0 : 1))
                                .Where(QStringLiteral("S_PrintDocuments.Doc_Type"), QStringLiteral("="), Variant(6))
                                .Where(QStringLiteral("S_PrintDocuments.Comp_Id"), QStringLiteral("="),
                                       Variant(LocalData.CompanyID)),
                            rows, true) > 0)
            Doc = rows;
}

TEdit *TfPaymentJournal::BatchTotalEdit() const
{
    return edtTotalValue.get();
}

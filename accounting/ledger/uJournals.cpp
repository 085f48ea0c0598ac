/*
 * Runs the accounting journal, where the user enters, generates and posts ledger lines, and the
 * currency revaluation journal derived from it. Field handlers keep amount, local amount, rate and
 * the debit and credit columns consistent, using pblInCalcField to stop them from calling each
 * other. Menu functions open suggestion screens whose chosen rows become lines through paired
 * lists of source and target fields. Posting runs the checks, posts the batch on the server and
 * then refreshes the lines. Footer formulas are kept in slAggregates, which the lines grid and the
 * totals grid share by means of a key prefix.
 */
#include "accounting/ledger/uJournals.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsCashier.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>
#include <memory>

// "Функции" beside the posting button; "Сметка" opens the journal base's card-and-records menu with the operation
// templates; the details panel with the totals grid under the lines.
CORVAN_SCREEN(TfAccountingJournal, R"~(
set self Caption="Счетоводен журнал" Width=1000 Height=580
object miPostAndPrint: TMenuItem in pupPost Action=acPostAndPrintDocument
object acSetCurrencyFactor: TAction in AcListBase Caption="Промяна вал. курс" Hint="Промяна валутен курс"
object acGenerateSalePayment: TAction in AcListBase Caption="Генериране на плащане продажби"
object acGeneratePurchPayment: TAction in AcListBase Caption="Генериране на плащане доставки"
object acGenerateCurrencyDiff: TAction in AcListBase Caption="Корекция на валутни разлики"
object acCurrencyCorrection: TAction in AcListBase Caption="Корекция на валутни разлики(задължения)"
object acMonthlyPostingOperations: TAction in AcListBase Caption="Месечни"
object acYearlyPostingOperations: TAction in AcListBase Caption="Годишни"
object pupFunction: TPopupMenu
object miSetCurrencyFactor: TMenuItem in pupFunction Action=acSetCurrencyFactor
object miFunctionSeparator: TMenuItem in pupFunction Caption="-"
object miGenerateSalePayment: TMenuItem in pupFunction Action=acGenerateSalePayment
object miGeneratePurchPayment: TMenuItem in pupFunction Action=acGeneratePurchPayment
object miDepreciate: TMenuItem in pupFunction Caption="Генериране на амортизации"
object miGenerateCurrencyDiff: TMenuItem in pupFunction Action=acGenerateCurrencyDiff
object miCurrencyCorrection: TMenuItem in pupFunction Action=acCurrencyCorrection
object miPostingOperations: TMenuItem in pupFunction Caption="Приключващи операции"
object miMonthlyPostingOperations: TMenuItem in miPostingOperations Action=acMonthlyPostingOperations
object miYearlyPostingOperations: TMenuItem in miPostingOperations Action=acYearlyPostingOperations
object btnAccount: TAdvGlowButton in pMainHolder Caption="Сметка" Align=alLeft Width=100 PopupMenu=pupArticle
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pupFunction
object miTemplateSeparator: TMenuItem in pupArticle Caption="-"
object miLoadOperationTemplate: TMenuItem in pupArticle Action=acLoadOperationTemplate
object miSaveOperationTemplate: TMenuItem in pupArticle Action=acSaveOperationTemplate
object pDetails: TAdvPanel in tsMaster Align=alBottom Height=95 Caption="Детайли"
object spDetails: TSplitter in tsMaster Align=alBottom Height=5 Visible=false
object cdsTotals: TIncClientDataSet
object dsTotals: TDataSource DataSet=cdsTotals
object dbgTotals: TwwDBGrid in pDetails Align=alClient DataSource=dsTotals ReadOnly=true
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
on cdsTotals.AfterOpen cdsTotalsAfterOpen
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
on acGenerateSalePayment.OnExecute acGenerateSalePaymentExecute
on acGeneratePurchPayment.OnExecute acGeneratePurchPaymentExecute
on miDepreciate.OnClick miDepreciateClick
on acGenerateCurrencyDiff.OnExecute acGenerateCurrencyDiffExecute
on acCurrencyCorrection.OnExecute acCurrencyCorrectionExecute
on acMonthlyPostingOperations.OnExecute acMonthlyPostingOperationsExecute
on acYearlyPostingOperations.OnExecute acYearlyPostingOperationsExecute
)~",
              {SCREEN_HANDLER(TfAccountingJournal, FormCreate),
               SCREEN_HANDLER(TfAccountingJournal, FormShow),
               SCREEN_HANDLER(TfAccountingJournal, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfAccountingJournal, cdsMasterAfterOpen),
               SCREEN_HANDLER(TfAccountingJournal, cdsTotalsAfterOpen),
               SCREEN_HANDLER(TfAccountingJournal, acPostDocumentExecute),
               SCREEN_HANDLER(TfAccountingJournal, acPostAndPrintDocumentExecute),
               SCREEN_HANDLER(TfAccountingJournal, dbcbBatchNameDropDown),
               SCREEN_HANDLER(TfAccountingJournal, acSetCurrencyFactorExecute),
               SCREEN_HANDLER(TfAccountingJournal, acGenerateSalePaymentExecute),
               SCREEN_HANDLER(TfAccountingJournal, acGeneratePurchPaymentExecute),
               SCREEN_HANDLER(TfAccountingJournal, miDepreciateClick),
               SCREEN_HANDLER(TfAccountingJournal, acGenerateCurrencyDiffExecute),
               SCREEN_HANDLER(TfAccountingJournal, acCurrencyCorrectionExecute),
               SCREEN_HANDLER(TfAccountingJournal, acMonthlyPostingOperationsExecute),
               SCREEN_HANDLER(TfAccountingJournal, acYearlyPostingOperationsExecute),
               SCREEN_HANDLER(TfAccountingJournal, acSaveExecute),
               SCREEN_HANDLER(TfAccountingJournal, acAggFunctionExecute),
               SCREEN_HANDLER(TfAccountingJournal, acRemoveFuncExecute),
               SCREEN_HANDLER(TfAccountingJournal, acRemoveAllFuncExecute),
               SCREEN_HANDLER(TfAccountingJournal, dbgMasterUpdateFooter)});

// The revaluation journal keeps its lines' total under the grid and has no details panel; its functions button and
// the account button are hidden, its functions menu offers only the rate and the generations of payments and
// depreciation.
CORVAN_SCREEN(TfCurrRevaluationJournal, R"~(
set self Caption="Журнал валутна преоценка"
object gbxBottomInfo: TGroupBox in TabSheet1 Left=600 Top=2 Width=220 Height=48 Caption="Общо сума (LCY)"
object edtTotalValue: TEdit in gbxBottomInfo Left=8 Top=18 Width=200 Height=23 ReadOnly=True Text="0.00"
on cdsMaster.AfterPost cdsMasterAfterPost
)~",
              {SCREEN_HANDLER(TfCurrRevaluationJournal, FormCreate), SCREEN_HANDLER(TfCurrRevaluationJournal, FormShow),
               SCREEN_HANDLER(TfCurrRevaluationJournal, cdsMasterAfterOpen),
               SCREEN_HANDLER(TfCurrRevaluationJournal, cdsMasterAfterPost),
               SCREEN_HANDLER(TfCurrRevaluationJournal, acDeleteRecordExecute),
               SCREEN_HANDLER(TfCurrRevaluationJournal, acPostDocumentExecute),
               SCREEN_HANDLER(TfCurrRevaluationJournal, acPostAndPrintDocumentExecute),
               SCREEN_HANDLER(TfCurrRevaluationJournal, acSetCurrencyFactorExecute),
               SCREEN_HANDLER(TfCurrRevaluationJournal, miDepreciateClick)});

namespace {

bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Before the data module exists the built-in default text is used, so messages can be shown
// without a connection.
QString messageText(const char *key, const QString &def)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(key), def) : def;
}

// The same number is used for the screen's own journal type and for the batches offered in the
// drop-down list; the two have to agree.
constexpr int kAccountingJournalType = 4;

// Null means that there is no data module. Callers test the result and leave without changing the
// line.
TrdmCorvanClient *server()
{
    return DM ? DM->GetServerMethods() : nullptr;
}

// An integer field, 0 for Null or no field.
int kind(TDataSet *ds, const char *name)
{
    // Zero is also a real kind, used for the vendor side, so an empty field and kind 0 look the
    // same here. Where the difference matters, callers ask blank() as well.
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return !f || f->IsNull() || f->AsString().trimmed().isEmpty() ? 0 : f->AsInteger();
}

// A field the dataset lacks is passed over. The write goes through the field, so its change
// handler runs; handlers that write other fields raise pblInCalcField first.
void setNumber(TDataSet *ds, const char *name, double v)
{
    if (TField *f = ds->FindField(QString::fromLatin1(name))) f->SetValue(Variant(v));
}

// The calculated amounts of a line are rounded in one place, to the precision in LocalData, so
// that the change handlers agree with one another.
double rounded(double v)
{
    return RoundUp(v, LocalData.PrecisionAmount);
}

// Kinds 0 and 1 are the vendor and the customer. Null and blank text also count as 0, which makes
// an unset side behave as a contragent in the checks that do not test for Null first.
bool contragentKind(const Variant &v)
{
    const int k = VarIsNull(v) || VarToStr(v).trimmed().isEmpty() ? 0 : VarToStr(v).trimmed().toInt();
    return k == 0 || k == 1;
}

// The exception thrown from a field's validation keeps the refused value out of the field.
[[noreturn]] void refuseContragentPair()
{
    throw Exception(messageText(
        "err_AccountAndBanAccountNotContr",
        QStringLiteral("Вид с-ка или вид кореспондираща с-ка тряба да бъдат счетоводна с-ка или парични средства ")));
}

// A field's text, empty for Null or no field.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return !f || f->IsNull() ? QString() : f->AsString().trimmed();
}

bool blank(TDataSet *ds, const char *name)
{
    return text(ds, name).isEmpty();
}

// A field missing from the dataset is shown by its database name, so a message still says which
// one is meant.
QString label(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->DisplayLabel() : QString::fromLatin1(name);
}

// A message text with its "%s" places filled in order; a value without a place goes after the text.
QString formatted(QString text, const QStringList &values)
{
    // For a text ending in "поле %s!" and the values "Вид с-ка" and "Клиент", the first value
    // fills the place and the second is appended, giving "поле Вид с-ка! (Клиент)". The
    // wrong-value messages of GeneratePayment rely on this to show the expected kind.
    for (const QString &v : values) {
        const int at = int(text.indexOf(QLatin1String("%s")));
        if (at < 0)
            text += QStringLiteral(" (") + v + QLatin1Char(')');
        else
            text.replace(at, 2, v);
    }
    return text;
}

// The rate typed in the rate dialog: a number above zero (a decimal comma allowed), else a message and false.
bool typedRate(const QString &Typed, double &Rate)
{
    bool ok = false;
    // The text "1,95583" becomes 1.95583. Rate is written even when the text is refused, so the
    // caller must look at the returned value first.
    Rate = QString(Typed).trimmed().replace(u',', u'.').toDouble(&ok);
    if (ok && Rate > 0 && std::isfinite(Rate)) return true;
    MessageDlgEx(
        formatted(messageText("err_WrongCurrencyRate", QStringLiteral("Курсът \"%s\" не е число, по-голямо от нула.")),
                  {Typed.trimmed()}),
        mtError, MsgButtons({mbOK}), 0);
    return false;
}

// Shows the rate dialog for the currency with the proposed rate; true and the typed rate on OK with a valid rate.
bool askRate(TComponent *Owner, const QString &Currency, double Proposed, double &Rate)
{
    // The deleter calls Free, the way these components are released, so the dialog goes away on
    // each path out, including a refused rate or an exception.
    auto *dialog = New<TfChangeCurrencyRate>(Owner);
    const std::unique_ptr<TfChangeCurrencyRate, void (*)(TfChangeCurrencyRate *)> owned(
        dialog, [](TfChangeCurrencyRate *d) { d->Free(); });
    dialog->eCurrency->SetText(Currency);
    dialog->eFixing->SetText(FloatToStr(Proposed));
    if (dialog->ShowModal() != mrOk) return false;
    return typedRate(dialog->eFixing->Text(), Rate);
}

// The current line in edit (a new line when the journal is empty).
void editLine(TDataSet *ds)
{
    // A line already in edit or insert is left as it is, so callers may use this without looking
    // at the state first.
    if (!ds || editing(ds->State())) return;
    if (ds->IsEmpty())
        ds->Append();
    else
        ds->Edit();
}

// Keys in slAggregates come in two forms: a bare field name belongs to the lines grid, and a name
// behind this prefix belongs to the totals grid. "Amount" and "dbgTotals_Amount" are thus two
// separate footers. The prefix has to match the grid's component name plus an underscore.
const QString kTotalsPrefix = QStringLiteral("dbgTotals_");
// Shown in the footer when a formula exists but its aggregate is absent or has no value.
const QString kNullFooter = QStringLiteral("|-|");

// The loop removes each aggregate with this name, not just the first, so that creating it again
// cannot leave two.
void dropAggregate(TClientDataSet *ds, const QString &name)
{
    if (!ds) return;
    while (TAggregate *a = ds->Aggregates().Find(name)) ds->Aggregates().Remove(a);
}

TClientDataSet *gridDataSet(TwwDBGrid *grid)
{
    return grid ? dynamic_cast<TClientDataSet *>(grid->DataSet()) : nullptr;
}

// The payment generators' refusal: the line's problems and its empty fields told in one warning; true when there was
// something to tell.
bool toldGeneratePaymentProblems(QStringList problems, const QStringList &missing, int HelpContext)
{
    // One empty field is named inside the message, while several are joined with commas. With two
    // fields X and Y, the default text has no place for a value, so formatted() appends " (X, Y)"
    // to it.
    if (missing.size() == 1)
        problems << formatted(messageText("err_NoFieldValue", QStringLiteral("Няма стойност в поле %s!")),
                              {missing.first()});
    else if (missing.size() > 1)
        problems << formatted(
            messageText("err_NoFieldValues", QStringLiteral("Не са въведени стойности в задължителните полета!")),
            {missing.join(QStringLiteral(", "))});
    if (problems.isEmpty()) return false;
    // The heading is added only after the test for an empty list, since otherwise the list would
    // never be empty and a good line would be refused.
    problems.prepend(messageText("err_GeneratePaymentError", QStringLiteral("Не могат да бъдат генерирани плащания:")));
    MessageDlgEx(problems.join(QStringLiteral("\r\n")), mtWarning, MsgButtons({mbOK}), HelpContext);
    return true;
}

// The side of a generated payment: 1 sale (a customer on the balancing side), 0 purchase (a vendor on the line's
// side), -1 neither.
int paymentSide(TDataSet *line)
{
    // The customer test comes first, so it wins if a line were to match both. An empty AccountType
    // reads as 0 and would count as a purchase; the callers refuse empty kinds before asking.
    if (kind(line, "Bal_AccountType") == 1) return 1;
    if (kind(line, "AccountType") == 0) return 0;
    return -1;
}

}   // namespace

// ---- creation, show, batch ------------------------------------------------------------------------------------------

void TfAccountingJournal::FormCreate(TObject *Sender)
{
    // The base creates the journal's own setup first, and the steps after it add what belongs to
    // this screen. Controls are tested for null before use, and the derived revaluation journal
    // runs this same method before hiding parts of it.
    TfBaseEditLinesJournal::FormCreate(Sender);
    SetUpJournalLines(QStringLiteral("Bal_AccountType,Bal_AccountNo,AccountType,Account_Id,Post_Series_Id,Series_Id"),
                      QStringLiteral("Bal_AccountType,Bal_Account_Id,AccountType,Account_Id,Post_Series_Id,Series_Id"));
    // "Функции" and "Сметка" open their menus on a click, as the journal base's buttons do.
    for (TAdvGlowButton *button : {btnFunctions.get(), btnAccount.get()})
        if (button) button->OnClick = TNotifyEvent(static_cast<TfBase *>(this), &TfBase::PopUpButtonClick);
    // The payment summary and the footers see every line of the batch: one packet.
    if (cdsMaster) cdsMaster->SetPacketRecords(-1);
    // The totals are also fetched in one packet, because an aggregate can count only the rows that
    // have been loaded.
    if (cdsTotals) cdsTotals->SetPacketRecords(-1);
    // Typing in the totals grid must not put its dataset into edit, since the totals are only
    // read.
    if (dsTotals) dsTotals->SetAutoEdit(false);
    if (dbgTotals) dbgTotals->SetShowFooter(true);
    if (pDetails) {
        pDetails->SetCollapsable(true);
        pDetails->CaptionFont()->SetStyle(fsBold);
        pDetails->OnCaptionClick = TNotifyEvent(this, &TfAccountingJournal::pDetailsCaptionClick);
        pDetails->OnMinimize = TNotifyEvent(this, &TfAccountingJournal::pDetailsMinimize);
        pDetails->OnMaximize = TNotifyEvent(this, &TfAccountingJournal::pDetailsMaximize);
        // The panel is collapsed last, after the handlers are attached, so that the change is
        // reported to pDetailsMinimize and the splitter is hidden with it.
        pDetails->SetCollapsed(true);
    }
}

int TfAccountingJournal::ScreenJournalType() const
{
    return kAccountingJournalType;
}

void TfAccountingJournal::FormShow(TObject *Sender)
{
    TfBaseEditLinesJournal::FormShow(Sender);
    pblPostForm_id = 2100;
    // Raises the flag that makes the next acGetDetailsExecute set up the totals grid's fields
    // once; that method lowers it again.
    bLoadDetailGridProperties = true;
}

void TfAccountingJournal::dbcbBatchNameDropDown(TObject *)
{
    // The panel is closed before another batch can be picked, so totals of the old batch do not
    // stay in view. Opening it again reloads them.
    collapseDetails();
    try {
        DropDownBatches(kAccountingJournalType);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.dbcbBatchNameDropDown");
    }
}

// ---- lines ----------------------------------------------------------------------------------------------------------

void TfAccountingJournal::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditLinesJournal::AttachDynamicEvents(DS);
        // The base has already handled the dataset; the extra handlers go to the lines alone, so
        // the totals dataset has to be kept out.
        if (!DS || DS != cdsMaster) return;
        BindLineField(DS, "DebitAmount", &TfAccountingJournal::FieldDebitAmountOnChange);
        BindLineField(DS, "CreditAmount", &TfAccountingJournal::FieldCreditAmountOnChange);
        BindLineField(DS, "FA_PostingType", &TfAccountingJournal::FieldFAPostingTypeOnChange);
        BindLineField(DS, "Account_Id", &TfAccountingJournal::FieldAccountIdOnChange);
        BindLineField(DS, "Bal_Account_Id", &TfAccountingJournal::FieldBalAccountIdOnChange);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.AttachDynamicEvents");
    }
}

// Amount leads here and the other three fields follow. With Amount -50 and a factor of 2,
// Amount_LCY becomes -100, DebitAmount 0 and CreditAmount 50. The flag is held until the method
// ends, because each write would otherwise start the handler of the field written.
void TfAccountingJournal::FieldAmountOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlagScope calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    const double amount = LineNumber(ds, "Amount"), factor = LineNumber(ds, "CurrencyFactor");
    // When both amount and factor are zero, the local amount is left as it stands. With an amount
    // of 0 and a real factor it is set to 0.
    if (amount != 0 || factor != 0) setNumber(ds, "Amount_LCY", rounded(amount * factor));
    setNumber(ds, "DebitAmount", amount < 0 ? 0.0 : amount);
    setNumber(ds, "CreditAmount", amount < 0 ? std::abs(amount) : 0.0);
}

// The local amount leads: 200 at a factor of 2 gives an Amount of 100. Without a factor nothing
// can be converted, so a local amount other than zero sets Amount to 0. Debit and credit are then
// chosen from the kinds of the two accounts, not from the sign alone as in FieldAmountOnChange.
void TfAccountingJournal::FieldAmountLCYOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlagScope calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    const double factor = LineNumber(ds, "CurrencyFactor"), lcy = LineNumber(ds, "Amount_LCY");
    if (factor != 0)
        setNumber(ds, "Amount", rounded(lcy / factor));
    else if (lcy != 0)
        setNumber(ds, "Amount", 0.0);
    const double amount = LineNumber(ds, "Amount");
    const int account = kind(ds, "AccountType"), balance = kind(ds, "Bal_AccountType");
    // Which column the amount goes to: true debit, false credit (for a positive amount).
    int debitWhenPositive = -1;
    // The line's own side is asked first and the balancing side only when that is neither 0 nor 1.
    // A kind gives opposite columns on the two sides: 1 means credit on the account side and debit
    // on the balancing side, and 0 the reverse.
    if (account == 1)
        debitWhenPositive = 0;
    else if (account == 0)
        debitWhenPositive = 1;
    else if (balance == 1)
        debitWhenPositive = 1;
    else if (balance == 0)
        debitWhenPositive = 0;
    // With no vendor or customer on either side the two columns keep their values; Amount has
    // already been updated.
    if (debitWhenPositive < 0) return;
    // The column flips with the sign. For AccountType 1 an amount of 30 goes to credit, while -30
    // gives false == false, so debit gets 30. An amount of 0 writes 0 to both columns.
    const bool debit = (amount > 0) == (debitWhenPositive == 1);
    setNumber(ds, "DebitAmount", debit ? std::abs(amount) : 0.0);
    setNumber(ds, "CreditAmount", debit ? 0.0 : std::abs(amount));
}

// A debit clears the credit and becomes a positive Amount, so a line holds one of the two. Amount
// has to be written before the local amount, which is calculated from it; without a factor the
// local amount is not touched.
void TfAccountingJournal::FieldDebitAmountOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlagScope calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    setNumber(ds, "Amount", LineNumber(ds, "DebitAmount"));
    setNumber(ds, "CreditAmount", 0.0);
    const double factor = LineNumber(ds, "CurrencyFactor");
    if (factor != 0) setNumber(ds, "Amount_LCY", rounded(LineNumber(ds, "Amount") * factor));
}

// A credit is kept as a negative Amount: 80 at a factor of 2 gives Amount -80 and Amount_LCY -160,
// with DebitAmount set to 0.
void TfAccountingJournal::FieldCreditAmountOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlagScope calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    setNumber(ds, "Amount", -LineNumber(ds, "CreditAmount"));
    setNumber(ds, "DebitAmount", 0.0);
    const double factor = LineNumber(ds, "CurrencyFactor");
    if (factor != 0) setNumber(ds, "Amount_LCY", rounded(LineNumber(ds, "Amount") * factor));
}

void TfAccountingJournal::CurrencyOnChange(TField *Sender)
{
    try {
        TDataSet *ds = Sender->DataSet();
        TField *factorField = ds->FindField(QStringLiteral("CurrencyFactor"));
        if (!factorField) return;
        // The old rate has to be read before the new one is written over it, because the ratio
        // needs both.
        const double previous = LineNumber(ds, "CurrencyFactor");
        const double factor = LineCurrencyRate(Sender);
        factorField->SetValue(Variant(factor));
        // The value in local currency is kept while the currency changes. An amount of 100 at rate
        // 2, moved to a currency at rate 4, has a ratio of 0.5: Amount becomes 50 and Amount_LCY
        // stays 200. If the old or the new rate is 0 the ratio is 0 and both amounts become 0.
        const double ratio = factor != 0 ? previous / factor : 0.0;
        // No flag is raised in this method, so change handlers bound to the amounts run in full.
        // The local amount is written afterwards, from the Amount already rounded.
        setNumber(ds, "Amount", rounded(LineNumber(ds, "Amount") * ratio));
        setNumber(ds, "Amount_LCY", rounded(factor * LineNumber(ds, "Amount")));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.CurrencyOnChange");
    }
}

// One side at most may be a vendor or a customer. An empty or absent balancing kind counts as 0
// here, so kind 0 or 1 is accepted only once the other side holds something else, such as 3.
// Clearing the field is always allowed.
void TfAccountingJournal::FieldAccountTypeOnValidate(TField *Sender)
{
    TField *other = Sender->DataSet()->FindField(QStringLiteral("Bal_AccountType"));
    if (!Sender->IsNull() && contragentKind(Sender->Value()) && contragentKind(other ? other->Value() : Variant()))
        refuseContragentPair();
}

void TfAccountingJournal::FieldBalAccountTypeOnValidate(TField *Sender)
{
    TField *other = Sender->DataSet()->FindField(QStringLiteral("AccountType"));
    // Here an empty AccountType lets the value pass, unlike the check in
    // FieldAccountTypeOnValidate. The pair is then tested when AccountType is filled in.
    if (!other || other->IsNull() || Sender->IsNull()) return;
    if (contragentKind(Sender->Value()) && contragentKind(other->Value())) refuseContragentPair();
}

// ---- fixed assets -----------------------------------------------------------------------------------------------------

void TfAccountingJournal::FieldAccountIdOnChange(TField *Sender)
{
    if (pblInFieldChange) return;
    TDataSet *ds = Sender->DataSet();
    // The lookup is meant for fixed assets, kind 4. AccountType therefore has to be set before
    // Account_Id, or the depreciation book is not filled.
    if (kind(ds, "AccountType") != 4) return;
    TField *book = ds->FindField(QStringLiteral("DeprBook_Id"));
    TrdmCorvanClient *s = server();
    if (!book || !s) return;
    Variant answer = Variant::Null();
    // Looks for the book line of this asset, in the line's own company, that is marked as default.
    // Sender->AsString() is the Account_Id just entered.
    const int found = s->RequestValue(
        0, QStringLiteral("N_FADeprBookLine"), QStringLiteral("DeprBook_Id"),
        FilterRows()
            .Where(QStringLiteral("N_FADeprBookLine.Comp_Id"), QStringLiteral("="), Variant(text(ds, "Comp_Id")))
            .Where(QStringLiteral("N_FADeprBookLine.Master_Id"), QStringLiteral("="), Variant(Sender->AsString()))
            .Where(QStringLiteral("N_FADeprBookLine.DefaultBook"), QStringLiteral("="), Variant(1)),
        answer, false);
    // The answer may be a single value or an array; from an array the first element is taken. An
    // empty array falls through as it is.
    const Variant value = answer.IsArray() && answer.Count() > 0 ? answer[answer.LowBound()] : answer;
    // Without a default book the user is told and DeprBook_Id keeps its value, so a book entered
    // by hand is not lost.
    if (found < 1 || VarIsNull(value) || VarToStr(value).trimmed().isEmpty()) {
        MessageDlgEx(messageText("inf_EmptyDeprBook",
                                 QStringLiteral("Дълготрайният актив няма амортизационна книга по подразбиране.")),
                     mtInformation, MsgButtons({mbOK}), HelpContext());
        return;
    }
    book->SetValue(value);
}

// Chooses the balancing account from the posting group of the asset, according to the kind of
// operation. Messages appear only for lines of kind 4; an operation outside 1 to 5, a missing
// server or an incomplete answer leaves the line alone.
void TfAccountingJournal::FieldFAPostingTypeOnChange(TField *Sender)
{
    TDataSet *ds = Sender->DataSet();
    if (kind(ds, "AccountType") != 4) return;
    // Either the asset or the book is enough to go on; the message appears when both are empty.
    if (blank(ds, "Account_Id") && blank(ds, "DeprBook_Id")) {
        MessageDlgEx(
            messageText("err_EnterAssetOrBook", QStringLiteral("Въведете дълготраен актив или амортизационна книга.")),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    const int postingType = kind(ds, "FA_PostingType");
    if (postingType == 0) {
        MessageDlgEx(
            messageText("err_ChooseFaPostType", QStringLiteral("Изберете вид на операцията с дълготрайния актив.")),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    if (postingType < 1 || postingType > 5) return;
    TrdmCorvanClient *s = server();
    if (!s) return;
    Variant accounts = Variant::Null();
    // The five columns are read back by position, so their order in this list is tied to the
    // indexes used in the switch below.
    if (s->RequestValue(
            0, QStringLiteral("G_FAPostingGroup"),
            QStringLiteral("DepreciationAccount_Id, AcquisBalAccount_Id, IncreaseAccount_Id,"
                           "WriteDownAccountRealized_Id, GainAccount_Id"),
            FilterRows()
                .Where(QStringLiteral("G_FAPostingGroup.Comp_Id"), QStringLiteral("="), Variant(text(ds, "Comp_Id")))
                .Where(QStringLiteral("G_FAPostingGroup.Id"), QStringLiteral("="),
                       Variant(text(ds, "PostingGroup_Id"))),
            accounts, false) < 1 ||
        !accounts.IsArray() || accounts.Count() < 5)
        return;
    // Counts from the array's own low bound: 0 is the depreciation account, 1 the acquisition
    // balancing account, 2 the increase account, 3 the realized write-down account and 4 the gain
    // account.
    auto account = [&](int i) { return accounts[accounts.LowBound() + i]; };
    auto set = [&](const char *name, const Variant &v) {
        if (TField *f = ds->FindField(QString::fromLatin1(name))) f->SetValue(v);
    };
    // The operation number is not the column index. Operation 1 takes account(1), but 2 takes
    // account(0), 3 takes account(3) and 4 takes account(2).
    switch (postingType) {
    case 1:
        set("Bal_Account_Id", account(1));
        break;
    case 2:
        set("Bal_Account_Id", account(0));
        break;
    case 3:
        set("Bal_Account_Id", account(3));
        break;
    case 4:
        set("Bal_Account_Id", account(2));
        break;
    // The order of the writes matters. The asset is copied first because Account_Id is overwritten
    // at the end. AccountType changes to 2 before Account_Id is written, so FieldAccountIdOnChange
    // no longer sees kind 4 and does not search a depreciation book for the gain account.
    case 5: {
        // The asset moves to the balancing side, its gain account takes the account side.
        const Variant asset = ds->FieldByName(QStringLiteral("Account_Id"))->Value();
        set("Bal_AccountType", Variant(4));
        set("Bal_Account_Id", asset);
        set("AccountType", Variant(2));
        set("Account_Id", account(4));
        break;
    }
    }
}

// ---- functions --------------------------------------------------------------------------------------------------------

void TfAccountingJournal::acSetCurrencyFactorExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    try {
        const QString currency = text(cdsMaster, "Currency_Id");
        double rate = LineNumber(cdsMaster, "CurrencyFactor");
        // A line without a rate proposes the one valid on its document date, or today's when the
        // date is empty. A rate already on the line is proposed unchanged.
        if (rate == 0 && DM) {
            TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate"));
            rate = DM->GetCurrencyRate(currency, date && !date->IsNull() ? date->AsDateTime() : Date(), 1);
        }
        double typed = 0;
        // The line is put into edit only after a valid rate has been confirmed, so a cancelled
        // dialog leaves it untouched.
        if (!askRate(this, currency, rate, typed)) return;
        editLine(cdsMaster);
        TField *factor = cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"));
        // The rate is written before the local amount because FieldAmountLCYOnChange divides by
        // it. With Amount 100 and a typed rate of 2, the local amount 200 leads back to 100; with
        // an old rate of 4 still in place, Amount would turn into 50.
        factor->SetValue(Variant(typed));
        // The local amount follows the new rate; its own rule then sets the debit or credit side.
        cdsMaster->FieldByName(QStringLiteral("Amount_LCY"))
            ->SetValue(Variant(rounded(typed * LineNumber(cdsMaster, "Amount"))));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.acSetCurrencyFactorExecute");
    }
}

void TfAccountingJournal::acGenerateSalePaymentExecute(TObject *)
{
    GeneratePayment(ptSale);
}

void TfAccountingJournal::acGeneratePurchPaymentExecute(TObject *)
{
    GeneratePayment(ptPurch);
}

// Checks that the line fits the kind of payment, gathers what is wrong into one warning, and then
// lets the user choose open documents of the line's contragent. The revaluation journal replaces
// this method with stricter checks and its own selector call.
void TfAccountingJournal::GeneratePayment(TPaymentType PaymentType)
{
    try {
        if (!cdsMaster || !cdsMaster->Active()) return;
        editLine(cdsMaster);
        QStringList problems, missing;
        // Empty kinds need their own test: kind() reads them as 0, so an empty AccountType would
        // otherwise pass as a vendor in the purchase check below.
        for (const char *f : {"AccountType", "Bal_AccountType"})
            if (blank(cdsMaster, f)) missing << label(cdsMaster, f);
        const QString wrong = messageText("err_WrongFieldValue", QStringLiteral("Грешна стойност на поле %s!"));
        if (PaymentType == ptSale && kind(cdsMaster, "Bal_AccountType") != 1)
            problems << formatted(
                wrong, {label(cdsMaster, "Bal_AccountType"), messageText("str_Client", QStringLiteral("Клиент"))});
        if (PaymentType == ptPurch && kind(cdsMaster, "AccountType") != 0)
            problems << formatted(
                wrong, {label(cdsMaster, "AccountType"), messageText("str_Supplier", QStringLiteral("Доставчик"))});
        if (toldGeneratePaymentProblems(problems, missing, HelpContext())) return;
        const int side = paymentSide(cdsMaster);
        if (side < 0) return;
        SelectOpenPayments(side, text(cdsMaster, "Contragent_Id"), true, QStringLiteral("<#NoField#>"));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.GeneratePayment");
    }
}

// Opens a selector whose marked rows fill fields of the journal: the names in Source are paired by
// position with those in Target. InEdit says that the current line may take a chosen row, and
// NewLine that the rows go into new lines. Where is the name written to the log when something
// fails.
void TfAccountingJournal::suggestionSelector(int FormId, const QString &Source, const QString &Target, bool InEdit,
                                             bool NewLine, const char *Where)
{
    try {
        if (!cdsMaster || !cdsMaster->Active()) return;
        // A journal without lines gets the chosen rows as new lines: a blank line made for them would stay behind
        // (and be offered for saving) when the user closes the suggestion without choosing.
        const bool noLine = cdsMaster->IsEmpty() && !editing(cdsMaster->State());
        // The current line is put into edit for the chosen rows; closed without a choice, the edit this made is
        // taken back, so that the journal is as it was and its close asks nothing.
        const bool madeEdit = InEdit && !noLine && !editing(cdsMaster->State());
        if (InEdit && !noLine) editLine(cdsMaster);
        TShowOption options{so_SelectMulty, so_AllowEdit};
        // An empty journal has no line that could take the first row, so new lines are asked for
        // there even if the caller did not want them.
        if (NewLine || (InEdit && noLine)) options.Include(so_InsertInNewLine);
        bool inSelector = false;
        try {
            GetSelector(FormId, Source, Target, cdsMaster, Variant::Null(), Variant::Null(), false, inSelector, true,
                        options, TDefaultValues(), this, QStringLiteral("<#NoField#>"));
        } catch (...) {
            // The edit is taken back on failure under the same conditions as after a normal close:
            // this method started it, the line is still in edit, and nothing was changed. A line
            // that the user was already editing is never cancelled.
            if (madeEdit && cdsMaster->State() == dsEdit && !cdsMaster->Modified()) cdsMaster->Cancel();
            throw;
        }
        if (madeEdit && cdsMaster->Active() && cdsMaster->State() == dsEdit && !cdsMaster->Modified())
            cdsMaster->Cancel();
    } catch (const std::exception &e) {
        TELException(errorText(e), Where);
    }
}

namespace {
// Read together with the target list below, name by name: TotalPrice goes to Amount, and Id to
// Account_Id. PostingDate appears twice, as sixth and as twelfth name, because it fills both
// PostingDate and DocumentDate. A name added to one list needs a partner at the same position in
// the other.
const QString kDepreciationSource =
    QStringLiteral("Bal_AccountType,FA_PostingType,AccountType,DeprBook_Id,TotalPrice,PostingDate,Id,Description,"
                   "DepreciationAccount_Id,BalAccount_Descr,FA_PostGroup_Id,PostingDate");
const QString kDepreciationTarget =
    QStringLiteral("Bal_AccountType,FA_PostingType,AccountType,DeprBook_Id,Amount,PostingDate,Account_Id,Description,"
                   "Bal_Account_Id,Description_BalAccount,PostingGroup_Id,DocumentDate");
// Seventeen names paired by position with the target list below. Most keep their name;
// BalAccount_Id goes to Bal_Account_Id and DocumentNo to ExternalDocumentNo. The closing
// PostingDate pair fills DocumentDate and PostingDate. Both currency suggestions use these lists.
const QString kCurrencySource =
    QStringLiteral("AccountType,BalAccountType,ApplToDocType,AppliesToDoc_Id,Contragent_Id,Account_Id,Description,"
                   "BalAccount_Id,Description_BalAccount,PostingGroup_Id,Currency_Id,CurrencyFactor,Amount,"
                   "Amount_LCY,DocumentNo,PostingDate,PostingDate");
const QString kCurrencyTarget =
    QStringLiteral("AccountType,Bal_AccountType,AppliesToDoc_Type,AppliesToDoc_Id,Contragent_Id,Account_Id,"
                   "Description,Bal_Account_Id,Description_BalAccount,PostingGroup_Id,Currency_Id,CurrencyFactor,"
                   "Amount,Amount_LCY,ExternalDocumentNo,DocumentDate,PostingDate");
}   // namespace

void TfAccountingJournal::miDepreciateClick(TObject *)
{
    // The business group is added to both lists at the end, which keeps the pairs aligned. The
    // rows always become new lines, so the current line is not put into edit.
    suggestionSelector(3610, kDepreciationSource + QStringLiteral(",JournalBG_Id"),
                       kDepreciationTarget + QStringLiteral(",BusinessGroup_Id"), false, true,
                       "TfAccountingJournal.miDepreciateClick");
}

void TfAccountingJournal::acGenerateCurrencyDiffExecute(TObject *)
{
    // The current line may take a chosen row; new lines are requested only when the journal is
    // empty.
    suggestionSelector(4140, kCurrencySource, kCurrencyTarget, true, false,
                       "TfAccountingJournal.acGenerateCurrencyDiffExecute");
}

void TfAccountingJournal::acCurrencyCorrectionExecute(TObject *)
{
    // Uses the same field pairs as the currency differences, but asks for new lines even when the
    // journal already has some.
    suggestionSelector(4270, kCurrencySource, kCurrencyTarget, true, true,
                       "TfAccountingJournal.acCurrencyCorrectionExecute");
}

// Opens the closing suggestion for monthly (1) or yearly (2) operations. Unlike the other
// suggestions it uses RequestForm, with the field pairs passed as a selection list and the kind
// passed as the named text parameter PostingType.
void TfAccountingJournal::closingOperations(int PostingType)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    // Where the suggestion's chosen values go: one record of field pairs (a line field the journal lacks is left out).
    static const char *const pairs[][2] = {
        {"Account_id", "Account_Id"},
        {"Description", "Description"},
        {"AccountDimension_id", "AccountDimension_Id"},
        {"Bal_Account_id", "Bal_Account_Id"},
        {"Description_BalAccount", "Description_BalAccount"},
        {"Bal_AccountDimension_id", "BalAccountDimension_Id"},
        {"Amount", "Amount"},
        {"DocumentDate", "DocumentDate"},
        {"DocumentDate", "PostingDate"},
    };
    TRecordLine line;
    for (const auto &pair : pairs) {
        TFieldSet fs;
        // The dataset's Tag is its index among the screen's datasets, the same number that
        // ReloadTotals uses to find the entry in pblUsedCDS.
        fs.CDSIndex = int(cdsMaster->Tag());
        fs.FieldName = QString::fromLatin1(pair[0]);
        fs.cdsField = cdsMaster->FindField(QString::fromUtf8(pair[1]));
        if (fs.cdsField) line.append(fs);
    }
    TSelectionList selected{line};
    const Variant params =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("PostingType")), Variant(QString::number(PostingType))})});
    RequestForm(4260, TShowOption{so_SelectMulty, so_InsertInNewLine}, Variant::Null(), Variant::Null(), params,
                &selected, TDefaultValues(), this, this);
}

void TfAccountingJournal::acMonthlyPostingOperationsExecute(TObject *)
{
    closingOperations(1);
}

void TfAccountingJournal::acYearlyPostingOperationsExecute(TObject *)
{
    closingOperations(2);
}

// Adds the filled fields of the current line to the default values while the base processes the
// marked rows, and removes them afterwards. The new lines can thus take over what the user had
// entered, such as kinds and dates, without typing it again.
bool TfAccountingJournal::ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption)
{
    // Remembers how many defaults the screen had of its own. If there were 2 and 15 are added,
    // both ways out cut the list back to 2, so the borrowed values do not reach lines made later.
    const int before = int(prvDefaultValues.size());
    bool result = false;
    try {
        // These fields identify one particular line, its document or its origin, and must not be
        // copied to others. The names are in capitals because the field name is converted before
        // the comparison.
        static const QStringList skipped{QStringLiteral("DOCUMENT_ID"), QStringLiteral("DOCUMENT_NO"),
                                         QStringLiteral("REMAINING"),   QStringLiteral("APPLIESTODOC_TYPE"),
                                         QStringLiteral("ID"),          QStringLiteral("C_BUSINESSGROUP_ID"),
                                         QStringLiteral("C_USER_ID"),   QStringLiteral("C_DATETIME"),
                                         QStringLiteral("COMP_ID"),     QStringLiteral("JOURNALBATCH_ID")};
        if (cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty())
            for (TField *f : cdsMaster->Fields()) {
                if (skipped.contains(f->FieldName().toUpper()) || f->IsNull()) continue;
                TDefaultValue dv;
                dv.FieldName = f->FieldName();
                dv.Value = f->Value();
                prvDefaultValues.append(dv);
            }
        result = TfBaseEditLinesJournal::ProcessSelectedRecords(Records, ShowOption, false);
    } catch (...) {
        while (prvDefaultValues.size() > before) prvDefaultValues.removeLast();
        throw;
    }
    while (prvDefaultValues.size() > before) prvDefaultValues.removeLast();
    return result;
}

// ---- posting --------------------------------------------------------------------------------------------------------

Variant TfAccountingJournal::PaymentSummary()
{
    // Adds up the payments of the batch by the document they apply to. A row holds the document,
    // the sum, the remaining value without sign, the external number and the document type;
    // ConfirmOverpayments reads them by these positions. Null is returned when there is nothing to
    // compare.
    TVariantArray rows;
    if (!cdsMaster || !cdsMaster->Active() || !cdsMaster->FindField(QStringLiteral("AppliesToDoc_Id")))
        return Variant::Null();
    // The loop moves through the dataset's rows, so the visible controls are cut off meanwhile.
    // They are connected again after the catch block, which is reached after an error too.
    cdsMaster->DisableControls();
    try {
        // Maps a document to the index of its row, so the rows stay in the order in which the
        // documents first appear.
        QHash<QString, int> at;
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            const QString doc = text(cdsMaster, "AppliesToDoc_Id");
            if (doc.isEmpty()) continue;
            const int account = kind(cdsMaster, "AccountType"), balance = kind(cdsMaster, "Bal_AccountType");
            // A line counts as a payment when one side is kind 0 or 1 and the other is kind 3, in
            // either direction. Other lines are left out of the sums even if they name a document.
            if (!((account == 0 || account == 1) && balance == 3) && !((balance == 0 || balance == 1) && account == 3))
                continue;
            TField *ext = cdsMaster->FindField(QStringLiteral("ExternalDocumentNo"));
            // Two lines of 60 and 50 for the same document end as one row with 110. The row is
            // built anew for each line, so the remaining value and the number come from the last
            // line read.
            const double sum = (at.contains(doc) ? rows[at[doc]][1].ToDouble() : 0.0) + LineNumber(cdsMaster, "Amount");
            const Variant row =
                VarArrayOf({Variant(doc), Variant(sum), Variant(std::abs(LineNumber(cdsMaster, "Remaining"))),
                            ext ? ext->Value() : Variant::Null(), Variant(kind(cdsMaster, "AppliesToDoc_Type"))});
            if (at.contains(doc)) {
                rows[at[doc]] = row;
            } else {
                at.insert(doc, int(rows.size()));
                rows.append(row);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.PaymentSummary");
    }
    cdsMaster->EnableControls();
    return rows.isEmpty() ? Variant::Null() : Variant(rows);
}

// Returns true when posting may go on: there is no summary, no document is overpaid, or the user
// agrees.
bool TfAccountingJournal::ConfirmOverpayments()
{
    const Variant summary = PaymentSummary();
    if (!summary.IsArray()) return true;
    for (int i = summary.LowBound(); i <= summary.HighBound(); ++i) {
        const Variant row = summary[i];
        // Both numbers are rounded to two places first, so that tiny differences from adding do
        // not count as an overpayment. A remaining value of 100 against payments of 110 raises the
        // question; 100 against 100 does not.
        if (RoundUp(std::abs(row[2].ToDouble()), 2) >= RoundUp(row[1].ToDouble(), 2)) continue;
        const QString no = VarIsNull(row[3]) ? QStringLiteral("n/a") : VarToStr(row[3]);
        const QString question = formatted(
            messageText("que_DocumentOverPayed",
                        QStringLiteral("ВНИМАНИЕ !\r\nСумата на плащанията по документ No : \"%s\", е по-голяма от "
                                       "остатъчната му стойност!\r\nЖелаете ли да продължите?")),
            {no});
        // The answer for the first overpaid document found decides for the whole batch.
        return MessageDlgEx(question, mtWarning, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
    }
    return true;
}

// Shared by the posting commands of both journals. The checks come first, then the server posts
// the batch and reports the created documents, which are what the printing needs. False means that
// nothing further should be done; exceptions are left to the callers.
bool TfAccountingJournal::postBatch(bool Print)
{
    TWaitScope wait;
    if (!CheckJournal(cdsMaster)) return false;
    Variant created = Variant::Null();
    if (!PostBatchOnServer(created)) return false;
    if (Print) PrintPostedBatch(created);
    return true;
}

void TfAccountingJournal::acPostDocumentExecute(TObject *Sender)
{
    if (!ConfirmOverpayments()) return;
    // Lines whose GL account requires an account dimension they do not name: listed, nothing posted.
    QString batch = cdsMaster && cdsMaster->Active() ? text(cdsMaster, "JournalBatch_Id") : QString();
    // An empty journal or a line without a batch gives no id, so the batch chosen on the screen is
    // used.
    if (batch.isEmpty()) batch = VarToStr(BatchId()).trimmed();
    if (!CheckForAccountDimension(batch, 2, 0)) return;
    TfBaseEditLinesJournal::acPostDocumentExecute(Sender);
    try {
        // The lines are refreshed only after a successful posting; after a failed check the user
        // keeps the journal as it was.
        if (postBatch(false)) {
            acRefresh->Execute();
            LinesChanged();
        }
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfAccountingJournal.acPostDocumentExecute"));
    }
}

void TfAccountingJournal::acPostAndPrintDocumentExecute(TObject *Sender)
{
    if (!ConfirmOverpayments()) return;
    TfBaseEditLinesJournal::acPostAndPrintDocumentExecute(Sender);
    try {
        postBatch(true);
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfAccountingJournal.acPostAndPrintDocumentExecute"));
    }
    // Runs after a failure as well. The list of posted documents is emptied so that the next
    // printing starts without the old ones, and the lines are read again because the batch may
    // have been posted before the printing failed.
    prtPostedDocuments = Variant::Null();
    acRefresh->Execute();
    LinesChanged();
}

// ---- the details panel and the footers -------------------------------------------------------------------------------

bool TfAccountingJournal::DetailsShown() const
{
    return pDetails && pDetails->Visible() && !pDetails->Collapsed();
}

void TfAccountingJournal::collapseDetails()
{
    if (pDetails) pDetails->SetCollapsed(true);
}

void TfAccountingJournal::pDetailsCaptionClick(TObject *)
{
    // SetCollapsed reports the change through OnMinimize / OnMaximize.
    if (pDetails) pDetails->SetCollapsed(!pDetails->Collapsed());
}

void TfAccountingJournal::pDetailsMaximize(TObject *)
{
    // The totals are loaded before the details are requested, because acGetDetailsExecute sets up
    // the fields and the footer of a dataset that is already open. The panel must count as
    // expanded by now, or ReloadTotals would return at once.
    ReloadTotals();
    acGetDetailsExecute(this);
    // The splitter follows the state of the panel, and acSaveExecute uses its visibility to tell
    // whether the totals need reloading.
    if (spDetails) spDetails->SetVisible(true);
}

void TfAccountingJournal::pDetailsMinimize(TObject *)
{
    if (spDetails) spDetails->SetVisible(false);
}

void TfAccountingJournal::ReloadTotals()
{
    // A collapsed panel costs no request.
    if (!DetailsShown() || !cdsTotals || pblUsedCDS.size() < 2 || !DM || !DM->ServerCalls()) return;
    try {
        // The entry is a reference, so the new descriptions below are stored in the screen's own
        // options and are in place when the dataset opens.
        TCDSOptions &e = pblUsedCDS[int(cdsTotals->Tag())];
        Variant descr = Variant::Null();
        // The filter is the one the lines use, so that totals and lines cover the same rows. If
        // the server refuses, the totals already shown are kept.
        if (DM->ServerCalls()->RequestData(pblForm_Id, 10, e.ProviderName, GetAllFilter(pblFilter, pblRestrictFilter),
                                           QString(), Variant::Null(), descr, 1) != 0)
            return;
        // The dataset is closed and opened again to read fresh rows. The descriptions are replaced
        // and TagsFetched is cleared in between, since the opening, with its AfterOpen handler,
        // depends on them.
        if (cdsTotals->Active()) cdsTotals->Close();
        e.vFieldsDescr = descr;
        e.TagsFetched = false;
        cdsTotals->Open();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.ReloadTotals");
    }
}

void TfAccountingJournal::acGetDetailsExecute(TObject *Sender)
{
    TfBaseEditLinesJournal::acGetDetailsExecute(Sender);
    // The field properties are set the first time the totals are open, and the flag then keeps
    // later calls from doing it again. The footer is refreshed on each call.
    if (bLoadDetailGridProperties && cdsTotals && cdsTotals->Active()) {
        SetSelectorFieldsProp(dbgTotals);
        bLoadDetailGridProperties = false;
    }
    UpdateFooter(dbgTotals);
}

void TfAccountingJournal::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditLinesJournal::cdsMasterAfterOpen(DataSet);
    // New lines make the loaded totals out of date, so the panel closes and is filled again when
    // the user opens it.
    collapseDetails();
}

void TfAccountingJournal::cdsTotalsAfterOpen(TDataSet *)
{
    if (!cdsTotals) return;
    cdsTotals->SetAggregatesActive(true);
    // The stored formulas are turned into aggregates again after each opening. The entry
    // dbgTotals_Amount=SUM(Amount) becomes an aggregate named aggdbgTotals_Amount; keys without
    // the prefix belong to the lines and are skipped.
    if (slAggregates)
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString key = slAggregates->Names(i);
            if (!key.startsWith(kTotalsPrefix)) continue;
            dropAggregate(cdsTotals, QStringLiteral("agg") + key);
            // The try block sits inside the loop so that one formula that cannot be created is
            // logged and the others are still set up.
            try {
                CreateDynamicAggregate(cdsTotals, QStringLiteral("agg") + key, slAggregates->ValueFromIndex(i));
            } catch (const std::exception &e) {
                TELException(errorText(e), "TfAccountingJournal.cdsTotalsAfterOpen");
            }
        }
    if (dbgTotals) {
        DoLoadGridView(dbgTotals);
        // The column titles follow the captions the descriptions gave the fields as the dataset opened.
        dbgTotals->DataChanged(true);
    }
    UpdateFooter(dbgTotals);
}

void TfAccountingJournal::SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter)
{
    TfBaseEditLinesJournal::SetPblFilter(Filter, varParams, doGetAllFilter);
    // Has to follow the base call, which takes over the new filter that the totals request then
    // reads.
    ReloadTotals();
}

void TfAccountingJournal::acSaveExecute(TObject *Sender)
{
    TfBaseEditLinesJournal::acSaveExecute(Sender);
    // Saved changes may alter the totals, so they are read again, but only while the panel is
    // open.
    if (spDetails && spDetails->Visible() && cdsTotals && cdsTotals->Active()) ReloadTotals();
}

void TfAccountingJournal::dbgMasterUpdateFooter(TObject *)
{
    UpdateFooter(dbgMaster);
}

// Sets the argument only if a grid, or an editor inside one, has the focus. Callers put the lines
// grid into it beforehand, which makes that the default.
void TfAccountingJournal::GetActiveGrid(TwwDBGrid *&dbgAggregate)
{
    TWinControl *active = ActiveControl();
    if (auto *grid = dynamic_cast<TwwDBGrid *>(active)) {
        dbgAggregate = grid;
        return;
    }
    // An editor inside a grid stands for its grid.
    if (active &&
        (dynamic_cast<TSelectorEdit *>(active) || dynamic_cast<TwwDBComboBox *>(active) ||
         active->ClassName().contains(QLatin1String("DateTimePicker"))))
        if (auto *grid = dynamic_cast<TwwDBGrid *>(active->Parent())) dbgAggregate = grid;
}

// Writes the value of each stored formula that belongs to the given grid under its column. A
// closed dataset or a missing grid is ignored.
void TfAccountingJournal::UpdateFooter(TwwDBGrid *dbgAggregate)
{
    try {
        TClientDataSet *ds = gridDataSet(dbgAggregate);
        if (!ds || !slAggregates || !ds->Active()) return;
        const bool lines = dbgAggregate == static_cast<TwwDBGrid *>(dbgMaster.get());
        const QString prefix = dbgAggregate->Name() + QLatin1Char('_');
        // The key dbgTotals_Amount_LCY loses its prefix of 10 characters and names the column
        // Amount_LCY. The aggregate is still looked up under the full key, as it was created.
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString key = slAggregates->Names(i);
            QString column;
            if (lines && !key.startsWith(kTotalsPrefix))
                column = key;
            else if (!lines && key.startsWith(prefix))
                column = key.mid(prefix.size());   // the rest of the key: a field name may hold "_"
            else
                continue;
            TAggregate *agg = ds->Aggregates().Find(QStringLiteral("agg") + key);
            const Variant value = agg ? agg->Value() : Variant::Null();
            dbgAggregate->SetFooterValue(column, VarIsNull(value) ? kNullFooter : VarToStr(value));
            dbgAggregate->SetShowFooter(true);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.UpdateFooter");
    }
}

void TfAccountingJournal::acAggFunctionExecute(TObject *)
{
    TwwDBGrid *grid = dbgMaster;
    GetActiveGrid(grid);
    TClientDataSet *ds = gridDataSet(grid);
    if (!ds || !slAggregates) return;
    const bool lines = grid == static_cast<TwwDBGrid *>(dbgMaster.get());
    TField *selected = grid->SelectedField();
    const QString selectedName = selected ? selected->FieldName() : QString();
    const QString formula = slAggregates->Values(grid->Name() + QLatin1Char('_') + selectedName);
    auto *dialog = New<TfAggregateFormula>(this);
    const std::unique_ptr<TfAggregateFormula, void (*)(TfAggregateFormula *)> owned(
        dialog, [](TfAggregateFormula *d) { d->Free(); });
    dialog->SelectDataSet(ds);
    dialog->edFormula->SetText(formula);
    if (selected) dialog->cbFields->SetItemIndex(dialog->cbFields->Items()->IndexOfObject(selected));
    // The text before the bracket selects the function in the dialog: SUM(Amount) gives SUM. With
    // no bracket, or nothing before it, the dialog's own choice stays.
    const int open = int(formula.indexOf(QLatin1Char('(')));
    if (open > 0) dialog->cbFx->SetItemIndex(dialog->cbFx->Items()->IndexOf(formula.left(open).trimmed()));
    if (!dialog->Execute()) return;
    const QString expression = dialog->edFormula->Text();
    // Takes the field name from between the brackets. In SUM(Amount_LCY) they stand at 3 and 14,
    // so ten characters from position 4 are read, giving Amount_LCY. Missing or reversed brackets
    // give an empty name, which is refused below.
    const int from = int(expression.indexOf(QLatin1Char('(')));
    const int to = int(expression.indexOf(QLatin1Char(')')));
    const QString field = from >= 0 && to > from ? expression.mid(from + 1, to - from - 1).trimmed() : QString();
    if (field.isEmpty() || !ds->FindField(field)) {
        MessageDlgEx(QStringLiteral("Няма такова поле: ") + QuotedStr(field), mtError, MsgButtons({mbOK}),
                     HelpContext());
        return;
    }
    // The key comes from the field in the formula, not from the selected column, so the result
    // appears under the field that is counted.
    const QString key = lines ? field : grid->Name() + QLatin1Char('_') + field;
    // An earlier aggregate for the same field is removed first, so a field has one footer formula
    // at a time and the new one replaces it.
    dropAggregate(ds, QStringLiteral("agg") + key);
    ds->SetAggregatesActive(true);
    CreateDynamicAggregate(ds, QStringLiteral("agg") + key, expression);
    slAggregates->SetValues(key, expression);
    if (!ds->ProviderName().isEmpty() && !editing(ds->State())) ds->GetNextPacket();
    UpdateFooter(grid);
}

void TfAccountingJournal::acRemoveFuncExecute(TObject *)
{
    TwwDBGrid *grid = dbgMaster;
    GetActiveGrid(grid);
    TField *selected = grid ? grid->SelectedField() : nullptr;
    if (!selected || !slAggregates) return;
    const bool lines = grid == static_cast<TwwDBGrid *>(dbgMaster.get());
    const QString key = lines ? selected->FieldName() : grid->Name() + QLatin1Char('_') + selected->FieldName();
    const int i = slAggregates->IndexOfName(key);
    // A column without a stored formula has nothing to remove.
    if (i < 0) return;
    grid->SetFooterValue(selected->FieldName(), QString());
    dropAggregate(gridDataSet(grid), QStringLiteral("agg") + key);
    // The stored formula has to go together with the aggregate. If it stayed, the next
    // UpdateFooter would find the key and write the empty mark into the footer again.
    slAggregates->Delete(i);
}

void TfAccountingJournal::acRemoveAllFuncExecute(TObject *)
{
    TwwDBGrid *grid = dbgMaster;
    GetActiveGrid(grid);
    if (!grid || !slAggregates) return;
    const bool lines = grid == static_cast<TwwDBGrid *>(dbgMaster.get());
    // Runs backwards because Delete moves the later entries down; going forwards would skip the
    // one after each deletion.
    for (int i = slAggregates->Count() - 1; i >= 0; --i) {
        const QString key = slAggregates->Names(i);
        // Keeps the formulas of the other grid: for the lines grid the keys with the prefix are
        // passed over, and for the totals grid those without it.
        if (key.startsWith(kTotalsPrefix) == lines) continue;
        grid->SetFooterValue(lines ? key : key.mid(kTotalsPrefix.size()), QString());
        dropAggregate(gridDataSet(grid), QStringLiteral("agg") + key);
        slAggregates->Delete(i);
    }
}

// ---- the currency revaluation journal -------------------------------------------------------------------------------

void TfCurrRevaluationJournal::FormCreate(TObject *Sender)
{
    // The full journal is set up first and the parts not used here are hidden afterwards. They
    // still exist, so inherited methods can work with them without special cases.
    TfAccountingJournal::FormCreate(Sender);
    if (pDetails) pDetails->SetVisible(false);
    if (spDetails) spDetails->SetVisible(false);
    if (btnAccount) btnAccount->SetVisible(false);
    if (btnFunctions) btnFunctions->SetVisible(false);
    for (TMenuItem *item : {miGenerateCurrencyDiff.get(), miCurrencyCorrection.get(), miPostingOperations.get()})
        if (item) item->SetVisible(false);
}

void TfCurrRevaluationJournal::FormShow(TObject *Sender)
{
    // Calls the journal base directly, passing over the accounting journal's show, so the posting
    // form number and the flag for the totals grid are not set from here.
    TfBaseEditLinesJournal::FormShow(Sender);
}

void TfCurrRevaluationJournal::acSetCurrencyFactorExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    try {
        const QString currency = text(cdsMaster, "Currency_Id");
        double rate = LineNumber(cdsMaster, "CurrencyFactor");
        if (rate == 0 && DM) {
            TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate"));
            rate = DM->GetCurrencyRate(currency, date && !date->IsNull() ? date->AsDateTime() : Date(), 1);
        }
        double typed = 0;
        // Cancelling the dialog skips only this block. The step after it still runs if the line
        // was already in edit.
        if (askRate(this, currency, rate, typed)) {
            editLine(cdsMaster);
            cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->SetValue(Variant(typed));
        }
        // A revaluation line carries no rate, whatever was typed.
        if (editing(cdsMaster->State()))
            cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->SetValue(Variant(0.0));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfCurrRevaluationJournal.acSetCurrencyFactorExecute");
    }
}

void TfCurrRevaluationJournal::GeneratePayment(TPaymentType PaymentType)
{
    try {
        if (!cdsMaster || !cdsMaster->Active()) return;
        editLine(cdsMaster);
        const QString wrong = messageText("err_WrongFieldValue", QStringLiteral("Грешна стойност на поле %s!"));
        const QString cash = QStringLiteral("\"Парично средство\""), customer = QStringLiteral("\"Клиент\""),
                      vendor = QStringLiteral("\"Доставчик\"");
        QStringList problems, missing;
        const bool sale = PaymentType == ptSale;
        // A sale needs kind 3 on the account side and 1 on the balancing side; a purchase needs 0
        // and 3. The accounting journal tests one side only, while here both sides and both
        // account numbers have to be given.
        if (kind(cdsMaster, "AccountType") != (sale ? 3 : 0))
            problems << formatted(wrong, {label(cdsMaster, "AccountType"), sale ? cash : vendor});
        if (kind(cdsMaster, "Bal_AccountType") != (sale ? 1 : 3))
            problems << formatted(wrong, {label(cdsMaster, "Bal_AccountType"), sale ? customer : cash});
        for (const char *f : {"AccountType", "Account_Id", "Bal_AccountType", "Bal_Account_Id"})
            if (blank(cdsMaster, f)) missing << label(cdsMaster, f);
        if (toldGeneratePaymentProblems(problems, missing, HelpContext())) return;
        const int side = paymentSide(cdsMaster);
        if (side < 0) return;
        // From here the side decides everything: 1 reads the sale view through selector 980, and 0
        // the purchase view through selector 982.
        const QString view = side == 0 ? QStringLiteral("dv_PurchPayments") : QStringLiteral("dv_SalePayments");
        // Offers only documents of the line's own contragent, of the matching posting type, that
        // are still open.
        const Variant restrict =
            FilterRows()
                .Where(view + QStringLiteral(".Contragent_ID"), QStringLiteral("="),
                       Variant(text(cdsMaster, "Contragent_Id")))
                .Where(view + QStringLiteral(".Gen_PostingType"), QStringLiteral("="), Variant(side))
                .Where(view + QStringLiteral(".Opened"), QStringLiteral("="), Variant(1));
        const QString source =
            QStringLiteral("Document_Id,Remaining,DocumentNo,PaymentMethod_Id,DocumentType,Gen_PostingType,"
                           "N_Contragent_Name,Contragent_Id,N_Contragent_Code,CntrPostingGroup_Id,"
                           "N_Contragent_PaymentTermsCode");
        // Both lists pair with the source by position, eleven names each. They differ at the
        // seventh and ninth: the contragent's name and code go to the account side for a purchase
        // and to the balancing side for a sale. Remaining becomes the proposed Amount.
        const QString target = side == 0
            ? QStringLiteral("AppliesToDoc_Id,Amount,ExternalDocumentNo,PaymentMethod_Id,AppliesToDoc_Type,"
                             "Gen_PostingType,Description,Contragent_Id,Account_Id,PostingGroup_Id,PaymentTerms_Id")
            : QStringLiteral("AppliesToDoc_Id,Amount,ExternalDocumentNo,PaymentMethod_Id,AppliesToDoc_Type,"
                             "Gen_PostingType,Description_BalAccount,Contragent_Id,Bal_Account_Id,PostingGroup_Id,"
                             "PaymentTerms_Id");
        bool inSelector = false;
        GetSelector(side == 0 ? 982 : 980, source, target, cdsMaster, Variant::Null(), restrict, false, inSelector,
                    true, TShowOption{so_SelectMulty, so_AllowEdit}, TDefaultValues(), this,
                    QStringLiteral("<#NoField#>"));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfCurrRevaluationJournal.GeneratePayment");
    }
}

void TfCurrRevaluationJournal::miDepreciateClick(TObject *)
{
    // Unlike the accounting journal, the current line takes a chosen row, and the business group
    // is not carried over.
    suggestionSelector(3610, kDepreciationSource, kDepreciationTarget, true, false,
                       "TfCurrRevaluationJournal.miDepreciateClick");
}

// No overpayment or dimension check: the journal's lines carry differences in local currency only.
void TfCurrRevaluationJournal::acPostDocumentExecute(TObject *Sender)
{
    // Calls the journal base rather than the accounting journal, whose own method would post the
    // batch itself, and postBatch below would then run a second time.
    TfBaseEditLinesJournal::acPostDocumentExecute(Sender);
    try {
        if (postBatch(false)) {
            acRefresh->Execute();
            // The total box under the grid has to follow the lines, which have changed after the
            // refresh.
            UpdateAggControls();
        }
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfCurrRevaluationJournal.acPostDocumentExecute"));
    }
}

void TfCurrRevaluationJournal::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseEditLinesJournal::acPostAndPrintDocumentExecute(Sender);
    try {
        postBatch(true);
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfCurrRevaluationJournal.acPostAndPrintDocumentExecute"));
    }
    // Reached after success and failure alike, so the document list is emptied and the lines and
    // their total are brought up to date in both cases.
    prtPostedDocuments = Variant::Null();
    acRefresh->Execute();
    UpdateAggControls();
}

Variant TfCurrRevaluationJournal::BuildTabFilter(Variant &)
{
    // The restriction is cleared first so that the one for an earlier batch does not stay in
    // force. With a batch chosen, it is joined with the security filter of the user's rights. The
    // result is left in pblRestrictFilter, and the returned filter is Null.
    pblRestrictFilter = Variant::Null();
    const Variant batch = BatchId();
    if (!VarIsNull(batch) && !VarToStr(batch).trimmed().isEmpty())
        pblRestrictFilter = GetAllFilter(pblFormRights.SecurityFilter,
                                         FilterRows().Where(QStringLiteral("G_LJournalLine.JournalBatch_Id"),
                                                            QStringLiteral("="), Variant(VarToStr(batch).trimmed())));
    return Variant::Null();
}

void TfCurrRevaluationJournal::AttachDynamicEvents(TDataSet *DS)
{
    TfAccountingJournal::AttachDynamicEvents(DS);
}

void TfCurrRevaluationJournal::FieldAmountOnChange(TField *Sender)
{
    // Writing Amount starts this handler again; the flag ends that second call at once. The inner
    // block releases the flag before the total is updated.
    if (pblInCalcField) return;
    {
        TFlagScope calc(pblInCalcField);
        setNumber(Sender->DataSet(), "Amount", 0.0);
    }
    UpdateAggControls();
}

void TfCurrRevaluationJournal::FieldAmountLCYOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlagScope calc(pblInCalcField);
    // The local amount stays as typed, and Amount is forced to 0 instead of being calculated from
    // a rate as in the accounting journal.
    setNumber(Sender->DataSet(), "Amount", 0.0);
}

// Choosing a currency brings no rate and no conversion: rate and amount are both set to 0, while
// the local amount is left alone.
void TfCurrRevaluationJournal::CurrencyOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlagScope calc(pblInCalcField);
    setNumber(Sender->DataSet(), "CurrencyFactor", 0.0);
    setNumber(Sender->DataSet(), "Amount", 0.0);
}

TEdit *TfCurrRevaluationJournal::BatchTotalEdit() const
{
    // The pointer is lent, not handed over: the screen goes on owning the box.
    return edtTotalValue.get();
}

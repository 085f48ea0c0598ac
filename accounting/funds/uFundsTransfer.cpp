/*
 * Runs the cards, lists and receipt dialog by which money moves from one business group to
 * another. The editable card recalculates local-currency amounts as fields change, then posts a
 * transfer in steps: shipping by the sender, receipt by the receiver, or return of the unreceived
 * remainder. Each step reads the shipped and received flags from cdsMaster, compares its groups
 * with LocalData.BGId and ends in the server's PostFundsTransfer. The step is kept in
 * prvTransOption (0 ship, 1 receive, 2 return), which later selects the print form. A receipt
 * first passes through SelectTransferAccounts, which hands back account, amount and date only when
 * all are accepted.
 */
#include "accounting/funds/uFundsTransfer.h"

#include "accounting/ledger/LedgerRules.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "accounting/ledger/ControlClasses.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QSet>

namespace {

// Keys are plain ASCII while the default texts are Cyrillic, so the two literals are converted
// differently; reading a default as Latin-1 would garble it.
QString text(const char *Key, const char *Default)
{
    return MessageTextOr(QString::fromLatin1(Key), QString::fromUtf8(Default));
}

void errorBox(const char *Key, const char *Default)
{
    MessageDlgEx(text(Key, Default), mtError, MsgButtons({mbOK}), 0);
}

// Only an explicit Yes counts as consent; any other way of ending the box returns false.
bool confirmed(const char *Key, const char *Default)
{
    return MessageDlgEx(text(Key, Default), mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
}

// Resets the hourglass however the handler ends.
struct TCursorGuard {
    TCursorGuard() { Screen()->SetCursor(crHourGlass); }
    // Sets crDefault rather than the cursor found at construction, so the end of an inner guard
    // would also end the hourglass of an outer one.
    ~TCursorGuard() { Screen()->SetCursor(crDefault); }
};

}   // namespace

namespace {
// The constructor of the namespace-scope constant makes the registration run during static
// initialisation, with no call from the screens below.
struct TControlClasses {
    TControlClasses() { ledger::RegisterControlClasses(); }
} const controlClasses;
}   // namespace

// ---- the receipt dialog -----------------------------------------------------------------------------------------

CORVAN_DIALOG(TfSelectTransferAccounts, "the receipt dialog of a funds transfer, made by the transfer card", R"~(
set self Caption="Избор на парично средство" KeyPreview=true Width=440 Height=240
set tsBaseSheet Caption="Избор на парично средство"
object lBankAccount: TLabel in tsBaseSheet Caption="Парична сметка" Left=12 Top=14 Width=110 Height=20
object cbxBankAccount: TComboBox in tsBaseSheet Left=130 Top=10 Width=260 Height=24
object lDate: TLabel in tsBaseSheet Caption="Дата" Left=12 Top=46 Width=110 Height=20
object dtpDate: TDateTimePicker in tsBaseSheet Left=130 Top=42 Width=130 Height=24
object lAmount: TLabel in tsBaseSheet Caption="Сума " Left=12 Top=78 Width=110 Height=20
object edtAmount: TEdit in tsBaseSheet Left=130 Top=74 Width=130 Height=24 Text=0.00
set btnHelp Visible=false
on edtAmount.OnKeyPress edtAmountKeyPress
)~",
              {SCREEN_HANDLER(TfSelectTransferAccounts, edtAmountKeyPress)});

TfSelectTransferAccounts::~TfSelectTransferAccounts() = default;

// Fills the combo from rows whose first column is the account's id and second its name, the column
// order of the query in SelectTransferAccounts. Returns false when nothing could be listed, which
// the caller treats as having no account to receive into.
bool TfSelectTransferAccounts::FillAccounts(const Variant &Rows, int Count)
{
    // A drop-down list takes no typed text, so the choice is one of the listed items and
    // ChosenAccount can find its id by index.
    cbxBankAccount->SetStyle(csDropDownList);
    cbxBankAccount->Items()->Clear();
    if (Count <= 0 || !VarIsArray(Rows)) return false;
    // The rows come one per payment method of the business group: several methods paying into one account name it
    // once.
    QSet<QString> listed;
    for (int i = VarArrayLowBound(Rows); i <= VarArrayHighBound(Rows); ++i) {
        const Variant &row = Rows[i];
        // Columns are addressed from the row's own lower bound, so the code does not depend on
        // arrays starting at 0.
        const int lo = VarArrayLowBound(row);
        const QString id = VarToStr(row[lo]);
        // Ids are compared without regard to case and empty ones are dropped. Rows (a1, Cash),
        // (A1, Cash), (b2, Bank) give two items, Cash and Bank.
        if (id.isEmpty() || listed.contains(id.toUpper())) continue;
        listed.insert(id.toUpper());
        // The name is what the user sees; the id travels as the item's object, since names need
        // not be unique.
        cbxBankAccount->Items()->AddObject(VarToStr(row[lo + 1]), TIdStore::CreateNew(id));
    }
    cbxBankAccount->SetItemIndex(0);
    return cbxBankAccount->Items()->Count() > 0;
}

// Returns the id that FillAccounts attached to the selected item, or an empty string when nothing
// is selected or the item carries no TIdStore.
QString TfSelectTransferAccounts::ChosenAccount() const
{
    const int i = cbxBankAccount->ItemIndex();
    auto *store = i >= 0 ? dynamic_cast<TIdStore *>(cbxBankAccount->Items()->Objects(i)) : nullptr;
    return store ? store->id : QString();
}

// Lets through digits, the point, and the control characters backspace (8), Enter (13) and Escape
// (27). Any other key, a comma or a minus sign included, is replaced by the null character and so
// never reaches the edit.
void TfSelectTransferAccounts::edtAmountKeyPress(TObject *, QChar &Key)
{
    const ushort k = Key.unicode();
    if ((k >= '0' && k <= '9') || k == '.' || k == 8 || k == 13 || k == 27) return;
    Key = QChar(0);
}

// Asks for the receiving account, the amount and the date. On entry Amount is both the proposed
// value and the limit handed to the entry check, and Date is the proposed day. The three
// references are written only after every check has passed, so on false the caller's values are
// unchanged.
bool SelectTransferAccounts(QString &BankAccount_Id, double &Amount, TDateTime &Date, TForm *Form)
{
    auto *dialog = New<TfSelectTransferAccounts>(Form);
    bool chosen = false;
    // Each refusal shows its own message and then throws, so all paths meet at the single Free
    // below and chosen stays false.
    try {
        dialog->SetCaption(text("c_FundsTransferAccounts", "Избор на парично средство"));
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        Variant rows;
        // Looks up the accounts tied to the current company and business group. Without a server
        // the count is 0, which ends in the same message as an empty result.
        const int n = server
            ? server->RequestValue(0,
                                   QStringLiteral("N_CashBankOperation INNER JOIN N_BankAccount WITH(NOLOCK) on "
                                                  "(N_CashBankOperation.BankAccount_Id = N_BankAccount .Id) and "
                                                  "(N_CashBankOperation.Comp_Id = N_BankAccount .Comp_Id)"),
                                   QStringLiteral("N_CashBankOperation.BankAccount_Id, N_BankAccount.Name"),
                                   FilterRows()
                                       .Where(QStringLiteral("N_CashBankOperation.Comp_Id"), QStringLiteral("="),
                                              Variant(LocalData.CompanyID))
                                       .And(QStringLiteral("N_CashBankOperation.BusinessGroup_Id"), QStringLiteral("="),
                                            Variant(LocalData.BGId)),
                                   rows, true)
            : 0;
        if (!dialog->FillAccounts(rows, n)) {
            errorBox("err_GetFundsTransferAccounts", "Няма парични сметки за текущия обект!");
            throw Exception(QStringLiteral("no cash or bank account"));
        }
        dialog->edtAmount->SetText(FormatFloat(QStringLiteral("0.00"), Amount));
        dialog->dtpDate->SetDate(Date);
        if (dialog->ShowModal() != mrOk) {
            errorBox("err_StopReceivingTransfer", "Получаването на трансфера е прекратено.");
            throw Exception(QStringLiteral("cancelled"));
        }
        double entered = 0;
        // The amount is checked as text against the original Amount; entered receives the parsed
        // number and is used only when the refusal is empty.
        const QString refusal =
            ledger::CheckReceiptEntry(dialog->ChosenAccount(), dialog->edtAmount->Text(), Amount, entered);
        if (!refusal.isEmpty()) {
            // The refusal code doubles as the message key and as its fallback text, so an unknown
            // code is still shown to the user.
            MessageDlgEx(MessageTextOr(refusal, refusal), mtError, MsgButtons({mbOK}), 0);
            throw Exception(refusal);
        }
        BankAccount_Id = dialog->ChosenAccount();
        Amount = entered;
        Date = dialog->dtpDate->Date();
        chosen = true;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("SelectTransferAccounts"));
    }
    dialog->Free();
    return chosen;
}

// ---- the transfer card ------------------------------------------------------------------------------------------

CORVAN_DIALOG(TfEdFundsTransfer,
              "the card of a funds transfer, opened from the transfers' list (940) by Enter, a "
              "double click or Ins",
              R"~(
set self Caption="Трансфер на парични средства"
object popPost: TPopupMenu
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alLeft Width=100 PopupMenu=popPost
object miPost: TMenuItem in popPost Action=acPostDocument
object miPostAndPrint: TMenuItem in popPost Action=acPostAndPrintDocument
object miReturn: TMenuItem in popPost Caption="Връщане"
object acSetCurrencyFactor: TAction in AcListBase Caption="$"
object btnCurrencyFactor: TAdvGlowButton in pMainHolder Action=acSetCurrencyFactor Align=alLeft Width=40
on btnPost.OnClick btnPostClick
on popPost.OnPopup popPostPopup
on miReturn.OnClick miReturnClick
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
dataset cdsMaster
tab pcMaster tsMainData "Трансфер"
section "Документ"
field DocumentNo "Документ No" edit
field DocumentDate "Дата документ" date
field PostingDate "Дата осчет." date
field BusinessGroup_Id "Обект изпращач" edit
field SenderBG_Name "Изпращач" edit ReadOnly=true Width=240
field ReceiverBG_Id "Обект получател" edit
field ReceiverBG_Name "Получател" edit ReadOnly=true Width=240
field SenderBankAccount_Id "Парична сметка изпращач" edit
field ReceiverBankAccount_Id "Парична сметка получател" edit ReadOnly=true
section "Суми"
field Currency_Id "Валута" edit
field CurrencyFactor "Курс" number
field TotalValue "Сума" number
field TotalValue_LCY "Сума (лв.)" number ReadOnly=true
field ShipmentValue "Изпратено" number ReadOnly=true
field ReceivedValue "Получено" number ReadOnly=true
field ReturnedValue "Върнато" number ReadOnly=true
field ShipmentDate "Дата изпращане" date ReadOnly=true
field ReceivedDate "Дата получаване" date ReadOnly=true
field Comment "Коментар" memo Width=320
)~",
              {SCREEN_HANDLER(TfEdFundsTransfer, btnPostClick), SCREEN_HANDLER(TfEdFundsTransfer, popPostPopup),
               SCREEN_HANDLER(TfEdFundsTransfer, miReturnClick),
               SCREEN_HANDLER(TfEdFundsTransfer, acPostDocumentExecute),
               SCREEN_HANDLER(TfEdFundsTransfer, acPostAndPrintDocumentExecute),
               SCREEN_HANDLER(TfEdFundsTransfer, acSetCurrencyFactorExecute)});

TfEdFundsTransfer::~TfEdFundsTransfer() = default;

// Hooks the card's rules onto the fields of cdsMaster; other datasets get only the base's
// treatment. The handlers belong to the field objects, so this has to run before the user edits
// for the checks and recalculations to work.
void TfEdFundsTransfer::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditMaster::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    pblStopValidate = false;
    // These fields are left without the closed-document check. The names are held in upper case
    // because the loop compares them with the upper-cased field name.
    static const QStringList skipped{QStringLiteral("C_BUSINESSGROUP_ID"), QStringLiteral("C_USER_ID"),
                                     QStringLiteral("C_DATETIME"), QStringLiteral("COMP_ID")};
    for (int i = 0; i < DS->FieldCount(); ++i) {
        TField *f = DS->Fields()[i];
        if (f->Visible() && !skipped.contains(f->FieldName().toUpper()))
            f->OnValidate = TFieldNotifyEvent(this, &TfEdFundsTransfer::FieldOnValidate);
    }
    // A field absent from the dataset is skipped, so the card also works with a narrower field
    // set.
    auto bind = [&](const char *name, void (TfEdFundsTransfer::*handler)(TField *)) {
        if (TField *f = DS->FindField(QString::fromLatin1(name))) f->OnChange = TFieldNotifyEvent(this, handler);
    };
    bind("ReceiverBG_Id", &TfEdFundsTransfer::ReceiverBGOnChange);
    bind("BusinessGroup_Id", &TfEdFundsTransfer::BusinessGroupOnChange);
    bind("Currency_Id", &TfEdFundsTransfer::CurrencyOnChange);
    bind("TotalValue", &TfEdFundsTransfer::TotalValueOnChange);
}

// Refuses a change to a closed document, one whose DocStatus is above 0, by throwing a message
// with the field's label in place of %s. A null value passes, as does any value when the dataset
// has no DocStatus. Setting pblStopValidate turns the check off.
void TfEdFundsTransfer::FieldOnValidate(TField *Sender)
{
    if (pblStopValidate) return;
    TField *status = cdsMaster->FindField(QStringLiteral("DocStatus"));
    if (status && status->AsInteger() > 0 && !Sender->Value().IsNull())
        throw Exception(
            text("err_ClosedDocumentEditField", "Документът е приключен. Полето \"%s\" не може да се променя!")
                .replace(QStringLiteral("%s"), Sender->DisplayLabel()));
}

// Warns when sender and receiver are the same group. It does not throw, so the value stays in the
// field and the user corrects it; miReturnClick repeats the test before it posts.
void TfEdFundsTransfer::BusinessGroupOnChange(TField *)
{
    if (pblInFieldChange) return;
    if (!CheckForRepeatedBG())
        errorBox("err_DifSenderAndReceiver", "Обектът получател трябва да е различен от обекта изпращач!");
}

void TfEdFundsTransfer::ReceiverBGOnChange(TField *Sender)
{
    BusinessGroupOnChange(Sender);
}

// Returns true when the two groups differ, so true is the good case despite the name. The
// comparison is case-sensitive, and two empty groups count as equal.
bool TfEdFundsTransfer::CheckForRepeatedBG()
{
    return cdsMaster->FieldByName(QStringLiteral("ReceiverBG_Id"))->AsString() !=
        cdsMaster->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString();
}

// Recomputes the local-currency twin of each of four amounts from the factor now in cdsMaster, so
// a new factor must be stored before the call. FromFactor picks the rule: true multiplies always,
// false leaves the decision to ledger::TransferLocalAmount, which is also told whether a currency
// is set. With true, 100 at factor 2 gives 200, and at factor 0 gives 0.
void TfEdFundsTransfer::setLocalAmounts(bool FromFactor)
{
    const bool hasCurrency = !cdsMaster->FieldByName(QStringLiteral("Currency_Id"))->AsString().isEmpty();
    const double factor = cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat();
    for (const char *name : {"TotalValue", "ShipmentValue", "ReceivedValue", "ReturnedValue"}) {
        TField *value = cdsMaster->FindField(QString::fromLatin1(name));
        TField *local = cdsMaster->FindField(QString::fromLatin1(name) + QStringLiteral("_LCY"));
        // An amount without its _LCY field, or the reverse, is passed over, so the dataset need
        // not hold all four pairs.
        if (!value || !local) continue;
        // The currency rule multiplies even by a factor of 0; the total's rule copies when there is none.
        const double v = FromFactor
            ? RoundUp(static_cast<long double>(value->AsFloat()) * factor, LocalData.PrecisionPrice)
            : ledger::TransferLocalAmount(value->AsFloat(), hasCurrency, factor, LocalData.PrecisionPrice);
        local->SetAsFloat(v);
    }
}

// Takes the rate of the chosen currency on the document's date, stores it and recalculates the
// amounts. An empty currency means factor 1, so the local amounts equal the originals apart from
// rounding.
void TfEdFundsTransfer::CurrencyOnChange(TField *)
{
    if (pblInCalcField) return;
    // While the flag is up, this handler and TotalValueOnChange return at once, so writes made
    // here cannot start another calculation. The catch below swallows failures, so the flag is
    // lowered on every path.
    pblInCalcField = true;
    try {
        const QString currency = cdsMaster->FieldByName(QStringLiteral("Currency_Id"))->AsString();
        const double factor = currency.isEmpty() || !DM
            ? 1
            : DM->GetCurrencyRate(currency, cdsMaster->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime(), 1);
        cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(factor);
        setLocalAmounts(true);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdFundsTransfer.CurrencyOnChange"));
    }
    pblInCalcField = false;
}

// Uses the total's rule, not the currency's: the factor is read as it stands and no rate is looked
// up, so a factor typed by hand survives a change of the amount.
void TfEdFundsTransfer::TotalValueOnChange(TField *)
{
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        setLocalAmounts(false);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdFundsTransfer.TotalValueOnChange"));
    }
    pblInCalcField = false;
}

// Lets the user set the rate by hand. The dialog opens with the stored factor, or with the rate
// for the document's date when that factor is 0. Cancelling leaves the dataset untouched.
void TfEdFundsTransfer::acSetCurrencyFactorExecute(TObject *)
{
    try {
        const QString currency = cdsMaster->FieldByName(QStringLiteral("Currency_Id"))->AsString();
        double rate = cdsMaster->FieldByName(QStringLiteral("CURRENCYFACTOR"))->AsFloat();
        if (rate == 0 && DM)
            rate =
                DM->GetCurrencyRate(currency, cdsMaster->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime(), 1);
        auto *dialog = New<TfChangeCurrencyRate>(this);
        dialog->eCurrency->SetText(currency);
        dialog->eFixing->SetText(FloatToStr(rate));
        const bool ok = dialog->ShowModal() == mrOk;
        // The text has to be copied before Free destroys the dialog and its edit.
        const QString entered = dialog->eFixing->Text();
        dialog->Free();
        if (!ok) return;
        // A dataset in browse state takes no field writes, so it is put into edit first; one
        // already in edit or insert is left as it is.
        if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
        // The factor goes in before setLocalAmounts, which reads it back from the dataset. Text
        // that is not a number makes StrToFloat throw, and the catch then leaves the old factor in
        // place.
        cdsMaster->FieldByName(QStringLiteral("CURRENCYFACTOR"))->SetAsFloat(StrToFloat(entered));
        pblInCalcField = true;
        setLocalAmounts(false);
        pblInCalcField = false;
    } catch (const std::exception &e) {
        // The exception may come from inside the guarded recalculation; a flag left up would
        // silence the currency and total handlers for the rest of the card's life.
        pblInCalcField = false;
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdFundsTransfer.acSetCurrencyFactorExecute"));
    }
}

// Refuses a zero total, then brings the total of a completely shipped transfer down to what was
// shipped before the base saves. With total 1000 and 600 shipped, 600 is saved as the total.
void TfEdFundsTransfer::acSaveExecute(TObject *Sender)
{
    if (cdsMaster->FieldByName(QStringLiteral("TotalValue"))->AsFloat() == 0) {
        errorBox("err_DocWithZeroValue", "Документ с нулева стойност не може да бъде записан!");
        return;
    }
    const double shipped = cdsMaster->FieldByName(QStringLiteral("ShipmentValue"))->AsFloat();
    if (cdsMaster->FieldByName(QStringLiteral("CompletelyShiped"))->AsInteger() != 0 &&
        shipped <= cdsMaster->FieldByName(QStringLiteral("TotalValue"))->AsFloat()) {
        if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
        // This write sets off TotalValueOnChange, so the local amount follows the new total before
        // the save.
        cdsMaster->FieldByName(QStringLiteral("TotalValue"))->SetAsFloat(shipped);
    }
    TfBaseEditMaster::acSaveExecute(Sender);
}

// The card may open for editing or inserting in any state, since FieldOnValidate guards the fields
// of closed documents. Deletion overrides that answer: it needs an open dataset with
// CompletelyShiped null or 0.
bool TfEdFundsTransfer::CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert)
{
    bool answer = ForEdit || ForInsert;
    if (ForDelete) {
        TField *shipped = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("CompletelyShiped")) : nullptr;
        answer = shipped && (shipped->Value().IsNull() || shipped->AsInteger() == 0);
        // A refused deletion also locks the dataset against changes; nothing in this method lifts
        // the lock again.
        if (!answer && cdsMaster->Active()) cdsMaster->SetReadOnly(true);
    }
    return answer;
}

// Opens the posting menu from an ordinary click on the button. The captions and enabled states are
// brought up to date first, then the menu is placed 70 pixels above the button's top-left corner.
void TfEdFundsTransfer::btnPostClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    if (!button) return;
    const TPoint at = button->ClientToScreen(TPoint{0, 0});
    popPostPopup(popPost);
    popPost->Popup(at.X, at.Y - 70);
}

// Names the menu items after the step the current group can take. The sender of an unshipped
// transfer sees the shipping captions, the receiver of a shipped one the receiving captions, and
// other cases the general posting captions. For the receiver, shipped 1 and received 0 leave the
// commands enabled, while received 1 keeps the captions but disables them.
void TfEdFundsTransfer::popPostPopup(TObject *)
{
    if (!cdsMaster->Active()) return;
    const QString group = LocalData.BGId;
    const int shipped = cdsMaster->FieldByName(QStringLiteral("CompletelyShiped"))->AsInteger();
    const int received = cdsMaster->FieldByName(QStringLiteral("CompletelyReceived"))->AsInteger();
    // A return makes sense only between the two steps: the money has left the sender and has not
    // been received in full.
    miReturn->SetEnabled(shipped == 1 && received == 0);
    if (group == cdsMaster->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString() && shipped == 0) {
        miPost->SetCaption(text("str_Shipment", "Изпращане"));
        miPostAndPrint->SetCaption(text("strShipAndPrint", "Изпращане и печат"));
        return;
    }
    const bool open = shipped == 1 && received == 0;
    if (group != cdsMaster->FieldByName(QStringLiteral("ReceiverBG_Id"))->AsString() || shipped != 1) {
        miPost->SetCaption(text("strPost", "Осчетоводяване"));
        miPostAndPrint->SetCaption(text("strPostAndPrint", "Осчетоводяване и печат"));
    } else {
        miPost->SetCaption(text("str_Receive", "Получаване"));
        miPostAndPrint->SetCaption(text("strReceiveAndPrint", "Получаване и печат"));
    }
    acPostDocument->SetEnabled(open);
    acPostAndPrintDocument->SetEnabled(open);
}

// True when a dataset used by the card is in edit or insert state or has logged changes. Both
// tests are needed, because a row still being edited may not have reached the change log. Entries
// without a dataset are skipped.
bool TfEdFundsTransfer::pendingChanges()
{
    for (const TCDSOptions &o : pblUsedCDS)
        if (o.CDS && (o.CDS->State() == dsEdit || o.CDS->State() == dsInsert || o.CDS->ChangeCount() > 0)) return true;
    return false;
}

// Carries out the shipping or the receipt, whichever the current group is entitled to, and returns
// true only when the server accepted it. Refusals and cancelled questions return false; exceptions
// pass to the callers, which report them. It judges by the fields, not by the menu's state.
bool TfEdFundsTransfer::post()
{
    // Refreshing first makes the flags and amounts below those the refresh leaves in the dataset,
    // not those from when the card was opened.
    acRefreshExecute(this);
    prvTransOption = -1;
    TDataSet *m = cdsMaster;
    // The amount offered for a receipt is what was shipped and not yet received: 600 shipped and
    // 200 received propose 400.
    double amount = m->FieldByName(QStringLiteral("ShipmentValue"))->AsFloat() -
        m->FieldByName(QStringLiteral("ReceivedValue"))->AsFloat();
    TDateTime date = m->FieldByName(QStringLiteral("PostingDate"))->AsDateTime();
    QString account;
    if (pendingChanges()) {
        errorBox("err_SaveBeforePost",
                 "Има незаписани промени. \r\nМоля, запишете или откажете промените преди осчетоводяване.");
        return false;
    }
    // From here on each return, early or not, restores the cursor through the guard.
    TCursorGuard cursor;
    const QString group = LocalData.BGId;
    const int shipped = m->FieldByName(QStringLiteral("CompletelyShiped"))->AsInteger();
    const int received = m->FieldByName(QStringLiteral("CompletelyReceived"))->AsInteger();
    // The sender's case is tested first and needs an unshipped transfer; the receiver's needs a
    // shipped one. A group that fits neither is turned away before anything reaches the server.
    if (group == m->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString() && shipped == 0) {
        if (!confirmed("que_DispatchTransferDocument", "Желаете ли да изпратите паричните средства?")) return false;
        prvTransOption = 0;
    } else if (group == m->FieldByName(QStringLiteral("ReceiverBG_Id"))->AsString() && shipped == 1) {
        if (!confirmed("que_ReceiveTransferDocument", "Желаете ли да получите паричните средства?")) return false;
        prvTransOption = 1;
    } else {
        errorBox("err_PostTransferWrongBGroup", "Текущият обект не може да осчетоводи този трансфер!");
        return false;
    }
    if (prvTransOption == 0 && shipped == 1) {
        errorBox("err_TransferShipped", "Трансферът вече е изпратен!");
        return false;
    }
    if (prvTransOption == 1 && received == 1) {
        errorBox("err_TransferReceived", "Трансферът вече е получен!");
        return false;
    }
    const QString id = m->FieldByName(QStringLiteral("Id"))->AsString();
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return false;
    if (prvTransOption == 1) {
        // SelectAccounts, when set, takes the place of the dialog and fills the same three
        // variables.
        const bool chosen = SelectAccounts ? SelectAccounts(account, amount, date)
                                           : SelectTransferAccounts(account, amount, date, this);
        if (!chosen) return false;
        // Caps the receipt at the part of the total still outstanding, whichever selector supplied
        // the amount. With total 1000 and 200 received, an entry of 300 stays 300, while 900
        // becomes 800.
        amount = std::min(amount,
                          m->FieldByName(QStringLiteral("TotalValue"))->AsFloat() -
                              m->FieldByName(QStringLiteral("ReceivedValue"))->AsFloat());
        // The whole part of a TDateTime counts days and the fraction is the time of day, so taking
        // the floor compares days only. 45000.75 and 45000.0 are the same day and cause no update.
        if (std::floor(double(date)) !=
            std::floor(double(m->FieldByName(QStringLiteral("PostingDate"))->AsDateTime()))) {
            const QString day = QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), date));
            // A changed day is written to both the posting and the document date, ahead of the
            // posting call below. The yyyymmdd form is read by SQL Server the same way under any
            // language setting.
            server->ExecuteSQLScript(QStringLiteral("UPDATE D_FundsTransfer SET PostingDate = ") + day +
                                     QStringLiteral(", DocumentDate = ") + day + QStringLiteral(" WHERE Id = ") +
                                     QuotedStr(id) + QStringLiteral("AND Comp_Id = ") + QuotedStr(LocalData.CompanyID));
        }
    } else {
        // Shipping takes the whole total from the sender's own account, so the remainder worked
        // out at the top is replaced here.
        account = m->FieldByName(QStringLiteral("SenderBankAccount_Id"))->AsString();
        amount = m->FieldByName(QStringLiteral("TotalValue"))->AsFloat();
    }
    // A negative result means failure; zero and above count as posted.
    if (server->PostFundsTransfer(id, qint16(prvTransOption), account, amount) < 0) {
        MessageDlgEx(QStringLiteral("Документът не е осчетоводен."), mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    ReportCommandDone(this, QStringLiteral("Документът е осчетоводен."));
    return true;
}

// Refreshes the card and then the window that opened it, but only after a successful post. A
// caller that does not implement IBaseIntf is left alone.
void TfEdFundsTransfer::acPostDocumentExecute(TObject *)
{
    try {
        if (!post()) return;
        acRefreshExecute(this);
        if (auto *caller = dynamic_cast<IBaseIntf *>(Caller)) caller->Refresh();
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfEdFundsTransfer.acPostDocumentExecute"));
    }
}

void TfEdFundsTransfer::acPostAndPrintDocumentExecute(TObject *)
{
    try {
        if (!post()) return;
        // Printing comes before the refresh and only after a successful post, while prvTransOption
        // still holds the step just carried out.
        PrintPostedDocument(
            VarArrayOf({Variant(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()), Variant(QString())}),
            QStringLiteral("3710"));
        acRefreshExecute(this);
        if (auto *caller = dynamic_cast<IBaseIntf *>(Caller)) caller->Refresh();
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfEdFundsTransfer.acPostAndPrintDocumentExecute"));
    }
}

// Sends the unreceived part back to the sender's account. The receiving group may not do this, and
// the groups must differ, nothing may be unsaved and the transfer must not be fully received.
void TfEdFundsTransfer::miReturnClick(TObject *)
{
    try {
        TDataSet *m = cdsMaster;
        if (LocalData.BGId == m->FieldByName(QStringLiteral("ReceiverBG_Id"))->AsString()) {
            errorBox("err_NotAllowReturnFromReceiver", "Обектът получател не може да връща трансфер!");
            return;
        }
        if (!confirmed("que_ReturnNotReceivedAmount", "Желаете ли да върнете неполучената сума?")) return;
        if (!CheckForRepeatedBG()) {
            errorBox("err_DIfferentSenderAndReceiver", "Обектът получател трябва да е различен от обекта изпращач!");
            return;
        }
        if (pendingChanges()) {
            errorBox("err_SaveBeforePost",
                     "Има незаписани промени. \r\nМоля, запишете или откажете промените преди осчетоводяване.");
            return;
        }
        TCursorGuard cursor;
        // Recorded before the last check, so GetPrintDocument takes the 3710 branch after a
        // return, as it does after shipping.
        prvTransOption = 2;
        if (m->FieldByName(QStringLiteral("CompletelyReceived"))->AsInteger() == 1) {
            errorBox("err_TransferReceived", "Трансферът вече е получен!");
            return;
        }
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        // The amount is the total less what was received: 1000 with 600 received returns 400. A
        // negative result skips the card's refresh, while the caller is refreshed either way.
        if (server &&
            server->PostFundsTransfer(m->FieldByName(QStringLiteral("Id"))->AsString(), 2,
                                      m->FieldByName(QStringLiteral("SenderBankAccount_Id"))->AsString(),
                                      m->FieldByName(QStringLiteral("TotalValue"))->AsFloat() -
                                          m->FieldByName(QStringLiteral("ReceivedValue"))->AsFloat()) >= 0)
            acRefreshExecute(this);
        if (auto *caller = dynamic_cast<IBaseIntf *>(Caller)) caller->Refresh();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdFundsTransfer.miReturnClick"));
    }
}

// Replaces the base's document with the company's default print forms for the last step: 3720
// after a receipt, 3710 in all other cases. Without a server, or when no row matches, what the
// base put into Doc stays.
void TfEdFundsTransfer::GetPrintDocument(Variant &Doc)
{
    TfBaseEditMaster::GetPrintDocument(Doc);
    const QString key = prvTransOption == 1 ? QStringLiteral("3720") : QStringLiteral("3710");
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    Variant rows;
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("S_AppPrintForms.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
            .And(QStringLiteral("S_AppPrintForms.DefaultPF"), QStringLiteral("="), Variant(1))
            .And(QStringLiteral("S_AppPrintForms.PF_Type"), QStringLiteral("="), Variant(0))
            .And(QStringLiteral("S_AppPrintForms.Form_Id"), QStringLiteral("="), Variant(key));
    if (server->RequestValue(0, QStringLiteral("S_AppPrintForms"),
                             QStringLiteral("PrintForm_Id, Form_id, 1 Column1, PF_Type, 11 Column2"), filter, rows,
                             true) > 0)
        Doc = rows;
}

// ---- the lists and the posted card -----------------------------------------------------------------------------

CORVAN_SCREEN(TfBrFundsTransfer, R"~(
set self Caption="Трансфер на парични средства"
set btnCard Caption="Трансфер"
)~");

// Stricter than the card: here editing needs an unshipped transfer too, not just deletion. When
// edit or delete is asked about, the shipped flag alone decides, even if insertion is asked about
// as well; a closed dataset gives false.
bool TfBrFundsTransfer::CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert)
{
    bool answer = ForInsert;
    if (ForEdit || ForDelete) {
        TField *shipped = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("CompletelyShiped")) : nullptr;
        answer = shipped && (shipped->Value().IsNull() || shipped->AsInteger() == 0);
    }
    return answer;
}

CORVAN_SCREEN(TfBrPostFundsTransfer, R"~(
set self Caption="Осчетоводени трансфери"
set btnCard Caption="Трансфер"
)~");

CORVAN_SCREEN(TfEdPostFundsTransfer, R"~(
set self Caption="Осчетоводен трансфер"
object acSetCurrencyFactor: TAction in AcListBase Caption="$"
object btnCurrencyFactor: TAdvGlowButton in pMainHolder Action=acSetCurrencyFactor Align=alLeft Width=40
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
dataset cdsMaster
tab pcMaster tsMainData "Трансфер"
section "Документ"
field DocumentNo "Документ No" edit ReadOnly=true
field DocumentDate "Дата документ" date ReadOnly=true
field PostingDate "Дата осчет." date ReadOnly=true
field SenderBG_Name "Изпращач" edit ReadOnly=true Width=240
field ReceiverBG_Name "Получател" edit ReadOnly=true Width=240
field SenderBankAccount_Id "Парична сметка изпращач" edit ReadOnly=true
field ReceiverBankAccount_Id "Парична сметка получател" edit ReadOnly=true
field DocStatus "Статус" combo ReadOnly=true
section "Суми"
field Currency_Id "Валута" edit Enabled=false
field CurrencyFactor "Курс" number ReadOnly=true
field TotalValue "Сума" number ReadOnly=true
field ShipmentValue "Изпратено" number ReadOnly=true
field ReceivedValue "Получено" number ReadOnly=true
field ReturnedValue "Върнато" number ReadOnly=true
field Comment "Коментар" memo ReadOnly=true Width=320
)~",
              {SCREEN_HANDLER(TfEdPostFundsTransfer, acSetCurrencyFactorExecute)});

// Shows the rate of a posted transfer for information: the dialog's result and text are ignored
// and nothing is written back. A stored rate of 0 is replaced on display by the one for the
// document's date.
void TfEdPostFundsTransfer::acSetCurrencyFactorExecute(TObject *)
{
    try {
        const QString currency = cdsMaster->FieldByName(QStringLiteral("Currency_Id"))->AsString();
        double rate = cdsMaster->FieldByName(QStringLiteral("CURRENCYFACTOR"))->AsFloat();
        if (rate == 0 && DM)
            rate =
                DM->GetCurrencyRate(currency, cdsMaster->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime(), 1);
        auto *dialog = New<TfChangeCurrencyRate>(this);
        dialog->eCurrency->SetText(currency);
        dialog->eFixing->SetText(FloatToStr(rate));
        dialog->ShowModal();
        dialog->Free();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdPostFundsTransfer.acSetCurrencyFactorExecute"));
    }
}

/*
 * Shows the chart of accounts as a card and as a list, shows the ledger entries, and turns account
 * balances into lines of a new accounting journal. Card and list share SuggestAccountTransfers: it
 * asks the server for accounts with a balance, opens the journal screen, finds that screen through
 * its form caller and fills it with the values built by TransferLines. The card passes its own
 * account, the list asks for all accounts, and FromCard also decides which side of the line the
 * account takes. The menus and fields are described in the text declarations.
 */
#include "accounting/ledger/uGLAccounts.h"

#include "accounting/ledger/ScrolledPages.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

// Both commands use the current record's Id twice: as a restriction on the rows of the opened
// screen and as the default Account_Id there. Change the two together, or a record added in the
// opened screen would fall outside its own restriction.
CORVAN_SCREEN(TfGLAccounts, R"~(
set self Caption="Счетоводна сметка"
object pAccount: TPopupMenu
object btnAccount: TAdvGlowButton in pMainHolder Caption="Сметка" Align=alLeft Width=100 PopupMenu=pAccount
on btnAccount.OnClick btnAccountClick
dataset cdsMaster
command acAccountEntry "Записи" handler=miAccountEntryClick form=370 options=so_Normal in=pAccount needs=record \
    restrict="Account_Id,=,<#Field(Id)#>," defaults="Account_Id=<#Field(Id)#>"
command acAccountDimension "Нива на аналитичност" handler=miAccountDimensionClick form=3190 options=so_Normal \
    in=pAccount needs=record restrict="Account_Id,=,<#Field(Id)#>," \
    defaults="Account_Id=<#Field(Id)#>;G_LAccount_Name=<#Field(Name)#>"
object miComments: TMenuItem in pAccount Caption="Коментари" Enabled=false
object miSeparator: TMenuItem in pAccount Caption="-"
object acGenerateAccTransfer: TAction in AcListBase Caption="Предложение за трансф. м/у сметки"
object miGenerateAccTransfer: TMenuItem in pAccount Action=acGenerateAccTransfer
on acGenerateAccTransfer.OnExecute acGenerateAccTransferExecute
tab pcMaster tsMainData "Счет. сметка"
section "Счет. сметка"
field Id "Код" edit
field Name "Име" edit Width=320
field Name2 "Име 2" edit Width=320
field No2 "Код 2" edit
field Income_Balance "Операц./Коресп." combo
field Debit_Credit "Дебит/Кредит" combo
field AccountType "Вид сметка" combo
field Totaling "Сумиране" edit Width=320
field Balance "Салдо" number
field LastDateModified "Дата последна промяна" date
field Currency_Id "Currency_Id" edit
field ReconciliationAccount "Съпоставяне с-ка" check
field DirectPosting "Пряко осчет." check
field Blocked "Блокиран" check
field RequireAccountDimension "Въвеждане на счет. с-ка" check
tab pcMaster tsPosting "Осчетоводяване"
section "Счет. групи"
field Gen_PostingType "Общ тип осчетоводяване" combo
field Gen_Bus_PostingGroup "Обща бизнес група" edit
field Gen_Prod_PostingGroup "Обща група артикули" edit
field VATBus_PostingGroup "ДДС бизнес група" edit
field VATProd_PostingGroup "ДДС група артикули" edit
field BalanceType "Тип балансова с-ка" combo
)~",
              {SCREEN_HANDLER(TfGLAccounts, btnAccountClick),
               SCREEN_HANDLER(TfGLAccounts, acGenerateAccTransferExecute)});

CORVAN_SCREEN(TfBrGLAccounts, R"~(
set self Caption="Сметкоплан"
set btnCard Caption="Сметка  >"
dataset cdsMaster
command acAccountDimension "Нива на аналитичност" handler=miAccountDimensionClick form=3190 options=so_Normal \
    in=pmCard needs=record restrict="Account_Id,=,<#Field(Id)#>," \
    defaults="Account_Id=<#Field(Id)#>;G_LAccount_Name=<#Field(Name)#>"
object acCheckSumsAccountEnd: TAction in AcListBase Caption="Проверка сметки сумиране край"
object miCheckSumsAccountEnd: TMenuItem in pmCard Action=acCheckSumsAccountEnd
object miTransferSeparator: TMenuItem in pmCard Caption="-"
object acGenerateAccTransfer: TAction in AcListBase Caption="Предложение за трансф. м/у сметки"
object miGenerateAccTransfer: TMenuItem in pmCard Action=acGenerateAccTransfer
on acCheckSumsAccountEnd.OnExecute acCheckSumsAccountEndExecute
on acGenerateAccTransfer.OnExecute acGenerateAccTransferExecute
on dbgMaster.OnCalcCellColors dbgMasterDrawDataCell
)~",
              {SCREEN_HANDLER(TfBrGLAccounts, acCheckSumsAccountEndExecute),
               SCREEN_HANDLER(TfBrGLAccounts, acGenerateAccTransferExecute),
               SCREEN_HANDLER(TfBrGLAccounts, dbgMasterDrawDataCell)});

CORVAN_SCREEN(TfBrGLEntry, R"~(
set self Caption="Счетоводни записи"
)~");

// An entry's text is read in a column 50 characters wide, whatever width the default columns (strings capped) or a
// saved layout gave it.
void TfBrGLEntry::DoLoadGridView(TwwDBGrid *Grid)
{
    // The base has to lay out the grid first, since it gives the widths that are measured below.
    // Other grids, a closed dataset and a missing or hidden Description field are left as the base
    // made them.
    TfBaseBrowse::DoLoadGridView(Grid);
    if (Grid != dbgMaster || !cdsMaster || !cdsMaster->Active()) return;
    TField *f = cdsMaster->FindField(QStringLiteral("Description"));
    if (!f || !f->Visible()) return;
    // The field's own width is the starting value, and the grid column's width replaces it when
    // such a column exists. A field of 80 with a column of 30 gives 30 and is widened to 50; a
    // column of 60 is kept.
    int shown = f->DisplayWidth();
    for (const TDBGridColumn &c : Grid->Columns())
        if (c.FieldName.compare(f->FieldName(), Qt::CaseInsensitive) == 0) shown = c.DisplayWidth;
    if (shown >= 50) return;
    // Field and column are set together so that both hold the same width.
    f->SetDisplayWidth(50);
    Grid->SetColumnWidth(f->FieldName(), 50);
}

// A row holds account, balancing account and balance, in the order of the fields requested by
// SuggestAccountTransfers. For the row (A, B, 120) the card yields Account_Id A, Bal_Account_Id B
// and Amount 120, while the list yields Account_Id B and Bal_Account_Id A with the same amount.
TDefaultValues TransferLines(const Variant &Rows, int Count, bool FromCard)
{
    TDefaultValues values;
    if (!VarIsArray(Rows)) return values;
    const int lo = VarArrayLowBound(Rows);
    // The loop stops at the array's end even if Count is larger: with a low bound of 0, Count 5
    // and a high bound of 2, three rows are read. An answer that is no array gives an empty list.
    for (int i = lo; i < lo + Count && i <= VarArrayHighBound(Rows); ++i) {
        const Variant &row = Rows[i];
        const int r = VarArrayLowBound(row);
        const Variant id = row[r], balAccount = row[r + 1], balance = row[r + 2];
        values.append({QStringLiteral("Account_Id"), FromCard ? id : balAccount, 0, false});
        values.append({QStringLiteral("Bal_Account_Id"), FromCard ? balAccount : id, 0, true});
        values.append({QStringLiteral("Amount"), balance, 0, true});
    }
    return values;
}

// Nothing is requested until the user answers yes. From there on exceptions end in the error log
// under the name of the calling screen's handler, which is why the procedure name is chosen by
// FromCard.
void SuggestAccountTransfers(TfBase *Screen, const QString &AccountId, bool FromCard)
{
    if (MessageDlgEx(MessageTextOr(QStringLiteral("queGetAccForAccTransfer"),
                                   QStringLiteral("Желаете ли предложение за трансфер между сметки?")),
                     mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes)
        return;
    const QString procedure = FromCard ? QStringLiteral("TfGLAccounts.acGenerateAccTransferExecute")
                                       : QStringLiteral("TfBrGLAccounts.acGenerateAccTransferExecute");
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        // The function call is sent as text in place of a table name, so its text arguments go
        // through QuotedStr. The list passes a bare Null as the account, which asks for the
        // accounts without naming one.
        const QString table = QStringLiteral("fn_GetAccForAccTransfer(") + QuotedStr(LocalData.CompanyID) +
            (FromCard ? QStringLiteral(",") + QuotedStr(AccountId) + QStringLiteral(")") : QStringLiteral(", Null)"));
        Variant rows;
        const int n =
            server->RequestValue(0, table, QStringLiteral("Id,BalAccount_Id,Balance"), Variant::Null(), rows, true);
        // No rows is an ordinary outcome: the user gets a message and no journal is opened.
        if (n == 0 && (VarIsArray(rows) || rows.IsNull() || rows.IsEmpty())) {
            MessageDlgEx(MessageTextOr(QStringLiteral("errGetAccForAccTransfer"),
                                       QStringLiteral("Няма сметки със салдо за трансфер.")),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        }
        TDefaultValues defaults{{QStringLiteral("JournalType"), Variant(2), 0, false},
                                {QStringLiteral("Bal_AccountType"), Variant(2), 0, false}};
        RequestForm(2040, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, Screen,
                    Screen);
        // Pending messages are processed before the open forms are searched, so that the journal
        // requested just above can be among them.
        Application()->ProcessMessages();
        IBaseIntf *journal = nullptr;
        // RequestForm gives no pointer to the new screen here, so it is recognised by its form
        // caller, which was passed as this screen. If none is found, nothing is filled in.
        for (int i = 0; i < ::Screen()->FormCount() && !journal; ++i) {
            auto *intf = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i));
            if (intf && intf->GetFormCaller() == Screen) journal = intf;
        }
        if (!journal) return;
        journal->SetCdsValues(TransferLines(rows, n, FromCard), false, true, !FromCard);
        // The link to the caller is cut once the lines are in. Otherwise the search above could
        // stop at this journal when the same screen asks for another suggestion.
        journal->SetFormCaller(nullptr);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), procedure);
    }
}

TfGLAccounts::~TfGLAccounts() = default;

namespace {
// The values are swapped on purpose, so the box is ticked when the field's text is False. A box
// that is not on the screen is skipped, and calling this again does no harm.
void invertTextCheckBoxes(TComponent *Screen)
{
    for (const char *name : {"edBlocked", "edRequireAccountDimension"})
        if (auto *box = dynamic_cast<TDBCheckBox *>(Screen->FindComponent(QString::fromLatin1(name)))) {
            box->SetValueChecked(QStringLiteral("False"));
            box->SetValueUnchecked(QStringLiteral("True"));
        }
}
}   // namespace

void TfGLAccounts::AfterConstruction()
{
    // The boxes exist only after the base has finished construction, so the swap follows it. The
    // test for sbtsMainData keeps pages that already have that component from being passed to
    // ScrollPages.
    TfBaseEditMaster::AfterConstruction();
    invertTextCheckBoxes(this);
    // The card's sixteen fields scroll on their page: the buttons stay in view on a small screen.
    if (!FindComponent(QStringLiteral("sbtsMainData"))) ledger::ScrollPages(this, pcMaster);
}

// The swap has to come after the base call, which resets the checked and unchecked values of the
// boxes. The base's result is passed on unchanged.
int TfGLAccounts::SetSelectorFieldsProp(TComponent *Component)
{
    const int result = TfBaseEditMaster::SetSelectorFieldsProp(Component);
    invertTextCheckBoxes(this);
    return result;
}

// The menu opens at the button's top right corner, or at the screen's origin if the sender is no
// control.
void TfGLAccounts::btnAccountClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    const TPoint at = button ? button->ClientToScreen(TPoint{button->Width(), 0}) : TPoint{0, 0};
    pAccount->Popup(at.X, at.Y);
}

void TfGLAccounts::acGenerateAccTransferExecute(TObject *)
{
    SuggestAccountTransfers(this, cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), true);
}

TfBrGLAccounts::~TfBrGLAccounts() = default;

// Without a server connection the result is -1, which shows the same message as a failed
// procedure. The list is refreshed in either case.
void TfBrGLAccounts::acCheckSumsAccountEndExecute(TObject *)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    const int result =
        server ? server->ExecuteStoredProcedure(QStringLiteral("sp_SetAccountSums"), Variant(LocalData.CompanyID)) : -1;
    if (result == 0)
        MessageDlgEx(MessageTextOr(QStringLiteral("msg_OperSuccess"), QStringLiteral("Операцията завърши успешно.")),
                     mtInformation, MsgButtons({mbOK}), 0);
    else
        MessageDlgEx(
            MessageTextOr(QStringLiteral("msg_OperNotCompleted"), QStringLiteral("Операцията не беше завършена!")),
            mtInformation, MsgButtons({mbOK}), 0);
    acRefreshExecute(this);
}

void TfBrGLAccounts::acGenerateAccTransferExecute(TObject *)
{
    SuggestAccountTransfers(this, QString(), false);
}

void TfBrGLAccounts::dbgMasterDrawDataCell(TObject *Sender, TField *Field, TGridDrawState State, bool Highlight,
                                           TFont *AFont, TBrush *ABrush)
{
    DBG_CalcCellColors(Sender, Field, State, Highlight, AFont, ABrush);
    TField *type = cdsMaster->FindField(QStringLiteral("AccountType"));
    // Bold is added to the style that the base has just set, so italics or other marks survive. A
    // missing AccountType field leaves the font alone.
    if (AFont && type && type->AsInteger() != 0) AFont->SetStyle(AFont->Style() | fsBold);
}

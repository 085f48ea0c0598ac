/*
 * Provides the cards for editing sale credit and debit memos and the posting of credit memos. A
 * new memo takes its document type, sub-type and series from documentType and memoSubTypes, and
 * the same sub-types fill the combo when the card is shown. Both credit memo posting actions go
 * through postMemo, which guards the Id, runs the base action, makes its checks, asks about
 * applying and calls CrMemoPosting::Post before refreshing the card and its caller. The debit memo
 * card builds on the credit memo card, hides the lines it does not use, and sends its posting to
 * TfEdSale, so postMemo plays no part there.
 */
#include "sales/memos/uEdSaleMemo.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uWMSUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "sales/documents/SalePosting.h"
#include "sales/documents/uSaleCallculations.h"
#include "sales/memos/CrMemoPostingClient.h"

#include <algorithm>
#include <memory>

// The menu item miItemChargeDistribute is hidden and miItemChargeAssign stands in for it, leading
// through its action to acItemChargeDistributeExecute, for which the debit memo card has its own
// version.
CORVAN_SCREEN(TfEdSaleCrMemo, R"~(
set self Caption="Кредитно известие за продажба"
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=90 PopupMenu=pmPost
on btnPost.OnClick PopUpButtonClick
object btnReasonNotCalcVAT: TButton in tsMore Action=acChooseReasonsNotCalcVAT Caption="..." Left=2000 Top=0 \
    Width=24 Height=22 Hint="Осн. неначисляване ДДС" ShowHint=true
object acItemChargeAssigment: TAction in AcListBase Caption="Разпределение на доп. разходи за артикул"
object miItemChargeAssign: TMenuItem in pmLine Action=acItemChargeAssigment \
    Caption="Разпределение на доп. разходи за артикул"
set miItemChargeDistribute Visible=false
set dbgDetail PopupMenu=pmLine
on acItemChargeAssigment.OnExecute acItemChargeDistributeExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Контрагент и фактура"
field N_Contragent_Bulstat "ЕИК" edit
field N_Contragent_VATRegistrationNo "ДДС номер" edit
field Receiver "Получател" edit Width=320
field PostingDate "Дата на осчетоводяване" date
field ToInvoiceNo "Към фактура" edit
field InvoiceDate "/ Дата на фактурата" date
tab pcMaster tsFinancialdata "Финансови данни"
section "Плащане"
field DueDate "Падеж" date
field PayTerm_Id "Условие за плащане" edit
field VatValue "ДДС" number
field VATValue_LCY "ДДС (лв.)" number
section "Осчетоводяване"
field GenBusPostGroup_Id "Бизнес група за осчетоводяване" edit
field BankAccount_Id "Банкова сметка" edit
tab pcMaster tsOtherData "Други данни"
section "Други данни"
field AbsoluteNo "Абсолютен номер" edit
field BusinessGroup_Id "Бизнес група" edit
field SalesPerson_Id "Търговец" edit
field DeliveryAddress_ID "Адрес за доставка" edit
tab pcMaster tsForeignTrade "Външна търговия"
section "Външна търговия"
field ThirdSideOfDeal "Тристранна сделка" check
field DealKind "Вид сделка" edit
field StatProcedure "Статистическа процедура" edit
field TermsOfDelivery "Условия на доставка" edit
field TransportType "Вид транспорт" edit
field TransportCountry "Държава на транспорта" edit
dataset cdsMaster
)~",
              {SCREEN_HANDLER(TfEdSaleCrMemo, acItemChargeDistributeExecute)});

CORVAN_SCREEN(TfEdSaleCrMemoDoc, R"~(
set self Caption="Кредитно известие (документ)"
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field PostingNo "PostingNo" edit
tab pcMaster tsPosting "Осчетоводяване"
section "Осчетоводяване"
field VATBusPostGroup_Id "ДДС бизнес група" edit
field CntrPostingGroup_Id "Счетоводна група на контрагента" edit
field PurchType163a "Доставка по чл. 163а" combo Hint="Tип контрагент"
)~");

// Only captions are changed here. The action and the menu item are created by the credit memo
// screen, so their names must match in both texts.
CORVAN_SCREEN(TfEdSaleDebitMemo, R"~(
set self Caption="Дебитно известие за продажба"
set acItemChargeAssigment Caption="Разпределение доп. разходи за артикул"
set miItemChargeAssign Caption="Разпределение доп. разходи за артикул"
)~");

namespace {

// The list id selects the form a posted memo is printed with; the two card ids go to
// pblPostForm_id, one for each kind of memo.
constexpr int kPostedCrMemoListFormId = 10140;
constexpr int kPostedCrMemoCardFormId = 10141;
constexpr int kPostedSaleCardFormId = 10121;

// Unlike a direct field read, this accepts a null dataset as well as a missing column and gives an
// empty string for both.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}

// A null dataset, a missing column and a null value all read as 0.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Insert counts as editing too, so postMemo does not call Edit on a row that is already open for
// changes.
bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

}   // namespace

TfEdSaleCrMemo::~TfEdSaleCrMemo() = default;

// The base must run first, because the field line looked up here has to exist already.
void TfEdSaleCrMemo::FormCreate(TObject *Sender)
{
    TfEdSale::FormCreate(Sender);
    // "..." stands right of the reason for not charging VAT, which it chooses (declared aside, clear of the lines).
    auto *dots = dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnReasonNotCalcVAT")));
    const TFieldLine *line = FieldLine(QStringLiteral("ReasonNotCalcVAT"));
    auto *editor = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
    // If either control is missing, the button stays at its declared place, far to the right.
    if (!dots || !editor) return;
    // The parent is changed before the bounds, since the editor's coordinates are relative to its
    // parent. With an editor at Left 150 and Width 200 the button lands at 354, level with the
    // editor and as high.
    dots->SetParent(editor->Parent());
    dots->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
}

// Returns one list per sub-type holding Id, Code, Name and Series_Id in that order, sorted by
// code. Callers pick the values by position, so the order of the requested columns must not
// change. Without a server connection, or when the request yields nothing, the list is empty.
QList<QStringList> TfEdSaleCrMemo::memoSubTypes()
{
    QList<QStringList> types;
    if (!DM || !DM->GetServerMethods()) return types;
    try {
        Variant rows;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("N_SubDocument.SaleOrPurchase"), QStringLiteral("="), 0)
                .And(QStringLiteral("N_SubDocument.DocumentType"), QStringLiteral("="), subDocumentKind());
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_SubDocument"),
                                                 QStringLiteral("Id, Code, Name, Series_Id"), filter, rows,
                                                 true) <= 0 ||
            !VarIsArray(rows))
            return types;
        for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
            const Variant &row = rows[i];
            // The difference of the bounds is one less than the number of values: bounds 0 to 3
            // give 3 and pass, 0 to 2 give 2 and the row is skipped.
            if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 3) continue;
            QStringList values;
            // Values are trimmed, so a series of blanks counts as no series when the defaults are
            // set.
            for (int j = VarArrayLowBound(row); j <= VarArrayLowBound(row) + 3; ++j)
                values << VarToStr(row[j]).trimmed();
            types << values;
        }
        // The order matters beyond display, because a new memo takes the first entry as its
        // default. Codes compare as text, so "10" comes before "9".
        std::sort(types.begin(), types.end(),
                  [](const QStringList &a, const QStringList &b) { return a.value(1) < b.value(1); });
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSaleCrMemo.memoSubTypes");
    }
    return types;
}

// Runs after the base has set its own defaults, so the type, sub-type and series written here
// replace those of an ordinary sale document.
void TfEdSaleCrMemo::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdSale::cdsMasterAfterInsert(DataSet);
    // The earlier value is kept and put back rather than set to false, so an insert made while the
    // flag was already raised leaves it raised. Standard exceptions are caught below, which lets
    // control reach the restoring line.
    const bool filling = pblInFieldChange;
    pblInFieldChange = true;
    try {
        if (TField *kind = DataSet->FindField(QStringLiteral("DocumentType"))) kind->SetAsInteger(documentType());
        const QList<QStringList> types = memoSubTypes();
        if (TField *subType = DataSet->FindField(QStringLiteral("DocSubType_Id")); subType && !types.isEmpty()) {
            subType->SetAsString(types.first().value(0));
            // The series is replaced only when the sub-type names one; otherwise the one already
            // in the row stays.
            if (TField *series = DataSet->FindField(QStringLiteral("Series_Id"));
                series && !types.first().value(3).isEmpty())
                series->SetAsString(types.first().value(3));
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSaleCrMemo.cdsMasterAfterInsert");
    }
    pblInFieldChange = filling;
}

void TfEdSaleCrMemo::FormShow(TObject *Sender)
{
    TfEdSale::FormShow(Sender);
    pblPostForm_id = kPostedCrMemoCardFormId;
    // The memo kind's sub-types in place of the sale documents'.
    if (const TFieldLine *subType = FieldLine(QStringLiteral("DocSubType_Id")))
        if (auto *combo = dynamic_cast<TDBComboBox *>(subType->Editor)) {
            // The old entries go first, so showing the card again does not double them. Each entry
            // is code, name and, after a tab, the Id, for example "01 - Return" followed by a tab
            // and 57. If no sub-types are returned the combo is left empty.
            combo->Items()->Clear();
            for (const QStringList &t : memoSubTypes())
                combo->Items()->Add(t.value(1) + QStringLiteral(" - ") + t.value(2) + QLatin1Char('\t') + t.value(0));
        }
}

void TfEdSaleCrMemo::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(1)});
}

// Gives null for a missing column or after a reported exception; postMemo tests for that and
// refuses to post.
TField *TfEdSaleCrMemo::GetCheckSaleField(TCHSaleDocFN Kind)
{
    try {
        if (Kind == chfnDoNotIncInVatLedger)
            return cdsMaster ? cdsMaster->FindField(QStringLiteral("DoNotIncInVATLedger")) : nullptr;
        return TfEdSale::GetCheckSaleField(Kind);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSaleCrMemo.GetCheckSaleField");
    }
    return nullptr;
}

QString TfEdSaleCrMemo::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

// Opens form 10600 on the charge assignments of the current detail line, with the values it needs
// from the memo passed as defaults. TableName and Restrict are where the credit and debit memo
// cards differ.
void TfEdSaleCrMemo::openItemCharges(const QString &TableName, bool Restrict)
{
    try {
        // Only a line of type 4 is accepted. The checks run in this order so that the type is not
        // read from a closed or empty detail set.
        if (!cdsDetail->Active() || cdsDetail->IsEmpty() || int(number(cdsDetail, "Type")) != 4) {
            MessageDlgEx(MessageTextOr(QStringLiteral("inf_SelectItemCharge"),
                                       QStringLiteral("Изберете ред от вид допълнителен разход за артикул.")),
                         mtInformation, MsgButtons({mbOK}), HelpContext());
            return;
        }
        const QString doc = text(cdsMaster, "Id");
        const QString line = text(cdsDetail, "Id");
        // Company, document and line must all match, so assignments belonging to other lines of
        // the same memo are left out.
        const Variant condition =
            FilterRows()
                .Where(QStringLiteral("D_ItemChargeAssignment.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_ItemChargeAssignment.Document_ID"), QStringLiteral("="), doc)
                .And(QStringLiteral("D_ItemChargeAssignment.DocumentLine_Id"), QStringLiteral("="), line);
        TDefaultValues defaults;
        defaults.append({QStringLiteral("TableName"), Variant(TableName)});
        defaults.append({QStringLiteral("Document_Id"), Variant(doc)});
        // Two similar names carry different values: the default AppliesToDoc_Id is this memo's own
        // Id, while Doc_Id further down takes the memo's AppliesToDoc_Id field, the document it
        // corrects.
        defaults.append({QStringLiteral("AppliesToDoc_Id"), Variant(doc)});
        defaults.append(
            {QStringLiteral("AppliesToDocType"), cdsMaster->FieldByName(QStringLiteral("DocumentType"))->Value()});
        defaults.append({QStringLiteral("UnitCost"), Variant(number(cdsDetail, "TotalValue_LCY"))});
        defaults.append(
            {QStringLiteral("Contragent_Id"), cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->Value()});
        defaults.append({QStringLiteral("EntryType"), Variant(1)});
        defaults.append({QStringLiteral("ItemCharge_Id"), cdsDetail->FieldByName(QStringLiteral("Code"))->Value()});
        defaults.append({QStringLiteral("Quantity"), Variant(number(cdsDetail, "Quantity"))});
        defaults.append({QStringLiteral("DocumentLine_Id"), Variant(line)});
        // A memo without that column passes Null instead of failing.
        TField *invoice = cdsMaster->FindField(QStringLiteral("AppliesToDoc_Id"));
        defaults.append({QStringLiteral("Doc_Id"), invoice ? invoice->Value() : Variant::Null()});
        // The same condition is passed either way; Restrict only decides which of two neighbouring
        // arguments carries it, so the positions of the Nulls matter.
        if (Restrict)
            RequestForm(10600, {so_Normal}, Variant::Null(), condition, Variant::Null(), nullptr, defaults, this, this);
        else
            RequestForm(10600, {so_Normal}, condition, Variant::Null(), Variant::Null(), nullptr, defaults, this, this);
    } catch (const EAbort &) {
        // An abort is passed on to the caller and not reported as an error, which is why it is
        // caught ahead of the general handler.
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSaleCrMemo.acItemChargeDistributeExecute");
    }
}

void TfEdSaleCrMemo::acItemChargeDistributeExecute(TObject *)
{
    // A credit memo's lines are not offered: the shares go to the entries of the corrected invoice.
    openItemCharges(QString(), false);
}

void TfEdSaleCrMemo::acPostDocumentExecute(TObject *Sender)
{
    postMemo(false, Sender);
}

void TfEdSaleCrMemo::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postMemo(true, Sender);
}

// Posts the one memo on the card. Each check returns before anything is sent to the server, but a
// date changed on the way has by then been saved.
void TfEdSaleCrMemo::postMemo(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfEdSaleCrMemo.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfEdSaleCrMemo.acPostDocumentExecute");
    const QString docId = text(cdsMaster, "Id");
    // Held until the method returns, so it also covers printing, the change dialog and both
    // refreshes.
    SalePosting::TPostGuard guard(docId);
    // An empty Id is let through without a held guard, which leaves a memo that has no Id yet to
    // the base action below.
    if (!docId.isEmpty() && !guard.Held()) return;
    // Calls TfEdBaseSaleDocument by name and so steps over TfEdSale's own posting actions, which
    // the debit memo card uses instead.
    if (AndPrint)
        TfEdBaseSaleDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfEdBaseSaleDocument::acPostDocumentExecute(Sender);
    // Nothing is posted after a save that failed.
    if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    if (!DocumentCheckIsDone(cdsMaster)) return;
    // A memo of an annulled invoice is refused here, before the server is asked.
    if (CrMemoPosting::InvoiceAnnulled(text(cdsMaster, "AppliesToDoc_Id"))) {
        CrMemoPosting::TellInvoiceAnnulled(text(cdsMaster, "ToInvoiceNo"));
        return;
    }
    TField *bulstat = GetCheckSaleField(chfnBulStat);
    TField *ledger = GetCheckSaleField(chfnDoNotIncInVatLedger);
    if (!bulstat || !ledger) {
        // Only one field is named: with both missing, the message is about the identifier, because
        // bulstat decides the texts.
        MessageDlgEx(
            Format(MessageTextOr(QStringLiteral("err_FieldNotDefined"),
                                 QStringLiteral("Не е дефинирано поле %s%s в документа!")),
                   {Variant(bulstat ? QStringLiteral("Не вкл. ДДС") : QStringLiteral("Идент. No")),
                    Variant(bulstat ? QStringLiteral("DoNotIncInVatLedger") : QStringLiteral("N_Contragent_Bulstat"))}),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    if (TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate")); LocalData.CheckDocumentDate && date &&
        !date->IsNull() && int(date->AsDateTime()) != int(Date()) &&
        MessageDlgEx(MessageTextOr(QStringLiteral("que_SetCurrentDate"),
                                   QStringLiteral("Датата на документа е различна от текущата.")),
                     mtInformation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes) {
        // The base action may have left the row in edit or insert state, and Edit is needed only
        // when it has not.
        if (!editing(cdsMaster->State())) cdsMaster->Edit();
        // While the handler is detached, setting the date does not trigger it; the payment term
        // routine and PostingDate are then handled explicitly. The catch restores the handler
        // before passing the exception on.
        const TFieldNotifyEvent dateChange = date->OnChange;
        date->OnChange = TFieldNotifyEvent();
        try {
            date->SetAsDateTime(Date());
            if (cdsMaster->FindField(QStringLiteral("DueDate"))) SalePayTermOnChange(cdsMaster);
            if (TField *posting = cdsMaster->FindField(QStringLiteral("PostingDate"))) posting->SetAsDateTime(Date());
        } catch (...) {
            date->OnChange = dateChange;
            throw;
        }
        date->OnChange = dateChange;
        // The new date has to be stored before posting; if the save fails, the method stops here
        // with nothing posted.
        if (!SaveDocument()) return;
    }
    if (!CheckCanPostDocument(text(cdsMaster, "PayMethod_Id"), bulstat->AsString(),
                              ledger->IsNull() ? 0 : ledger->AsInteger(), 2))
        return;
    // Asked after all the checks, so the user does not have to choose for a memo that would be
    // refused anyway. A negative answer cancels, and 1 means apply.
    const int apply = CrMemoPosting::AskApplyOption(this);
    if (apply < 0) return;
    // Read before posting, so the change dialog does not depend on what the dataset holds
    // afterwards. A memo with a zero total is not treated as cash.
    const bool cash = number(cdsMaster, "DirectPay") == 1 && number(cdsMaster, "TotalVat") != 0;
    const double back = number(cdsMaster, "TotalVat_LCY");
    ::Screen()->SetCursor(crHourGlass);
    try {
        Variant result;
        // When posting is refused, printing, the change dialog and AfterPostDocument are skipped,
        // but the refreshes below still run.
        if (CrMemoPosting::Post(cdsMaster, apply == 1, result, proc)) {
            if (AndPrint) {
                PrintPostedDocument(result, QString::number(kPostedCrMemoListFormId));
                // Element 0 of the posting result identifies the header row whose printed copies
                // are recorded.
                if (DM)
                    DM->SetDocCopiesPrinted(QStringLiteral("D_SaleCrMemoHeader"),
                                            VarToStr(SalePosting::ResultElement(result, 0)),
                                            QStringLiteral("CopiesPrinted"));
            }
            if (LocalData.ChangeCalculation && cash && LocalData.ShowChangeForm) {
                ::Screen()->SetCursor(crDefault);
                std::unique_ptr<TfChangeCalculation> dialog(new TfChangeCalculation(this));
                // The sign is turned for display, so a stored -50 appears as 50 in both boxes.
                dialog->edTotal->SetValue(-back);
                dialog->edCash->SetValue(-back);
                dialog->ShowModal();
            }
            AfterPostDocument(result, AndPrint);
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
    ::Screen()->SetCursor(crDefault);
    // Reached after success, refusal or a caught exception alike, so the actions and data on
    // screen are brought up to date in each case.
    UpdateActionState();
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
    // The form that opened this card is refreshed as well, provided there is one and it supports
    // IBaseIntf.
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
}

// The credit memo's FormCreate must come first: it moves the "..." button next to its editor, and
// the closing up below relies on both sharing a parent.
void TfEdSaleDebitMemo::FormCreate(TObject *Sender)
{
    TfEdSaleCrMemo::FormCreate(Sender);
    // A debit memo gives no receiver, VAT number, reason for not charging VAT ("..." goes with it), bank account,
    // delivery address or business posting group: their lines go, the lines under each close up.
    auto *dots = dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnReasonNotCalcVAT")));
    for (const char *name : {"Receiver", "N_Contragent_VATRegistrationNo", "ReasonNotCalcVAT", "GenBusPostGroup_Id",
                             "BankAccount_Id", "DeliveryAddress_ID"}) {
        const TFieldLine *line = FieldLine(QString::fromLatin1(name));
        auto *editor = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
        // A line the card does not have is skipped, so the list of names may hold more than a
        // given layout shows.
        if (!editor || !editor->Parent()) continue;
        auto *label = dynamic_cast<TControl *>(line->Label);
        TControl *beside = qstrcmp(name, "ReasonNotCalcVAT") == 0 ? dots : nullptr;
        // The gap is the editor's height plus 4. With Top 100 and Height 22 it is 26, so a control
        // at 126 moves up to 100. Positions are read anew for each name, so lines already moved by
        // an earlier pass are measured where they now stand.
        const int top = editor->Top(), gap = editor->Height() + 4;
        TWinControl *parent = editor->Parent();
        for (TControl *c : {editor, label, beside})
            if (c) c->SetVisible(false);
        // Only controls strictly below the hidden line move; others at the same height keep their
        // place.
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (TControl *c = parent->Controls(i); c && c != editor && c != label && c != beside && c->Top() > top)
                c->SetTop(c->Top() - gap);
        // A group box shrinks by the same gap; any other kind of parent keeps its height.
        if (dynamic_cast<TGroupBox *>(parent)) parent->SetHeight(parent->Height() - gap);
    }
}

void TfEdSaleDebitMemo::FormShow(TObject *Sender)
{
    TfEdSaleCrMemo::FormShow(Sender);
    // Must follow the inherited FormShow, which sets the credit memo card's id.
    pblPostForm_id = kPostedSaleCardFormId;
}

// Goes past the credit memo class to TfEdSale, so neither the question about applying nor
// CrMemoPosting::Post in postMemo is reached.
void TfEdSaleDebitMemo::acPostDocumentExecute(TObject *Sender)
{
    TfEdSale::acPostDocumentExecute(Sender);
}

// Steps over postMemo in the same way as posting without printing.
void TfEdSaleDebitMemo::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfEdSale::acPostAndPrintDocumentExecute(Sender);
}

// Names the D_SaleLine table and sets Restrict, where the credit memo card passes no table and
// leaves it off.
void TfEdSaleDebitMemo::acItemChargeDistributeExecute(TObject *)
{
    openItemCharges(QStringLiteral("D_SaleLine"), true);
}

void TfEdSaleDebitMemo::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(1)});
}

// Keeps the credit memo card's "2" from being returned for debit memos.
QString TfEdSaleDebitMemo::GetPrintDocumentType(const QString &)
{
    return QString();
}

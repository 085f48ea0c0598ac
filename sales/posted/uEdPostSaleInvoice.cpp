/*
 * Builds the card of one posted sale invoice and runs its two annulment commands. The screen text
 * declares the pages, and the first showing moves their controls into columns. Both commands take
 * a date and a reason from the same dialog, ask for confirmation, may ask about the payment
 * journal, call the server and refresh the card. Annul-and-reissue has the server create an
 * editable copy in D_SaleHeader before annulling, deletes that copy if the annulment fails and
 * otherwise opens it in another form. Small helpers read the current row of cdsMaster and tolerate
 * a closed dataset or an absent field.
 */
#include "sales/posted/uEdPostSaleInvoice.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "sales/documents/SaleScreenCommands.h"

#include <algorithm>
#include <memory>

// Names in this text are used by the code below: FormShow finds the four pages, the two rate
// buttons and the ledger label by name, so a rename here must be made there too. The handlers on
// the "on" lines also stand in the SCREEN_HANDLER list at the end. The Left and Top given to the
// rate buttons and the ledger controls are starting positions that FormShow replaces.
CORVAN_SCREEN(TfEdPostSaleInvoice, R"~(
object acAnnulAndNew: TAction in AcListBase Caption="Анулиране и преиздаване"
object acShowCurrencyFactor: TAction in AcListBase Caption="$"
object N2: TMenuItem in pmDocument Action=acAnnulDocument
object miAnnulAndNew: TMenuItem in pmDocument Action=acAnnulAndNew
set miSaveOperationTemplate Enabled=false Visible=false
on acAnnulAndNew.OnExecute acAnnulAndNewExecute
on acAnnulAndNew.OnUpdate acAnnulAndNewUpdate
on acShowCurrencyFactor.OnExecute acShowCurrencyFactorExecute
object cdseDocData: TIncClientDataSet
object dseDocData: TDataSource DataSet=cdseDocData
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field DocumentNo "DocumentNo" edit
field N_SubDocument_Code "N_SubDocument_Code" edit
field N_SubDocument_Name "N_SubDocument_Name" edit Beside=1
field N_Contragent_Code "N_Contragent_Code" edit
field N_Contragent_Name "N_Contagent_Name" edit Width=320
field PriceIncludingVAT "Цени с ДДС" check
field DocumentDate "DocumentDate" date
field PostingDate "PostingDate" date
field PayMethod_Id "PayMethod_Id" edit
field TotalValue "TotalValue" number
field TotalVAT "TotalVAT" number
field Currency_Id "Currency_Id" edit
object btnCurrRate: TButton in tsMainData Action=acShowCurrencyFactor Left=530 Top=10 Width=28 Height=24
field N_Contragent_Bulstat "Bulstat" edit
field Annul "Анулиран" check
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field Receiver "Receiver" edit
field ToContragentOrdeDate "ToContragentOrdeDate" date
field ToContragentOrdeNo "ToContragentOrdeNo" edit
field BillOfLading "billOfLading" edit
field CourierWasRequested "Заявен куриер" check
tab pcMaster tsFinancialdata "Финансови данни"
field TotalValue "TotalValue" number
field VATValue "VATValue" number
field TotalVAT "TotalVAT" number
field Currency_Id "Currency_Id" edit
object btnCurrRate2: TButton in tsFinancialdata Action=acShowCurrencyFactor Left=530 Top=10 Width=28 Height=24
field PayTerm_Id "PayTerm_Id" edit
field DueDate "DueDate" date
field TotalValue_LCY "TotalValue_LCY" number
field VATValue_LCY "VATValue_LCY" number
field TotalVAT_LCY "TotalVAT_LCY" number
section "Допълнителна валута"
field Remaining_ACY "Value rest" number
field Remaining "Value Rest" number
field BankAccount_Id "BankAccount_Id" edit
field GenBusPostGroup_Id "GenBusPostGroup_Id" edit
field VATBusPostGroup_Id "VATBusPostGroup_Id" edit
field CntrPostingGroup_Id "CntrPostingGroup_Id" edit
field PurchType163a "Доставка по чл. 163а" combo Hint="Tип контрагент"
tab pcMaster tsOtherData "Други данни"
field Absolute_No "Absolute_No" edit
field SalesPerson_Id "SalesPerson_Id" edit
field BusinessGroup_Id "BusinessGroup_Id" edit
field ShippingNo "ShippingNo" edit
field Comment "Коментар" edit Width=320
field User_Id "Create User" edit
field PostingUser_Id "Finish User" edit
field AnnulDate "AnnulDate" date
field AnnulDescription "AnnulDescription" edit Width=320
field CopiesPrinted "CopiesPrinted" number
field ContragentOrderNo "ContragentOrderNo" edit
field SourceDocumentNo "Връзка с док. No" edit
field GlobalInvoiceNo "Връзка с док. No" edit
field IsGlobalInvoice "IsGlobalInvoice" check
field AnnulUser_Id "Анулирал" edit
field ReasonNotCalcVAT "Осн. за неначисляване ДДС" edit
field DeliveryAddress_Id "Адрес за доставка" edit
field InputStockNumber "InputStockNumber" edit
field DateOfInputStockNumber "DateOfInputStockNumber" date
object lblLedgerSubjectType: TLabel in tsOtherData Caption="Описание ДДС дневник" Left=530 Top=14 Width=160
object cbxLedgerSubjectType: TComboBox in tsOtherData Left=530 Top=34 Width=160 Height=24 \
    Hint="Описание ДДС дневник" ShowHint=true
tab pcMaster tsForeignTrade "Външна търговия"
field ThirdSideOfDeal "ThirdSideOfDeal" check
field DealKind "DealKind" edit
field StatProcedure "StatProcedure" edit
field TermsOfDelivery "TermsOfDelivery" edit
field TransportType "TransportType" edit
field TransportCountry "TransportCountry" edit
)~",
              {SCREEN_HANDLER(TfEdPostSaleInvoice, PopUpButtonClick),
               SCREEN_HANDLER(TfEdPostSaleInvoice, acAnnulAndNewExecute),
               SCREEN_HANDLER(TfEdPostSaleInvoice, acAnnulAndNewUpdate),
               SCREEN_HANDLER(TfEdPostSaleInvoice, acShowCurrencyFactorExecute)});

namespace {

QString msg(const char *Key, const QString &Default)
{
    return MessageTextOr(QString::fromLatin1(Key), Default);
}

// A closed or empty dataset and an absent field give an empty string, so a caller cannot tell a
// missing field from a blank one.
QString text(TDataSet *Ds, const char *Field)
{
    TField *f = Ds && Ds->Active() && !Ds->IsEmpty() ? Ds->FindField(QString::fromLatin1(Field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// The whole-number value of a header field; Missing when the field is absent or Null.
int number(TDataSet *Ds, const char *Field, int Missing = 0)
{
    TField *f = Ds && Ds->Active() && !Ds->IsEmpty() ? Ds->FindField(QString::fromLatin1(Field)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : Missing;
}

// Absent and Null amounts read as 0.0, so the "!= 0" tests of the callers treat them as nothing to
// pay back.
double amount(TDataSet *Ds, const char *Field)
{
    TField *f = Ds && Ds->Active() && !Ds->IsEmpty() ? Ds->FindField(QString::fromLatin1(Field)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// A numeric value of the server; 0 for Null or text that is no number.
double money(const Variant &V)
{
    if (VarIsNull(V)) return 0.0;
    // A value that cannot be converted directly gets a second try as text, and text that is no
    // number then ends as 0.
    try {
        return V.ToDouble();
    } catch (const std::exception &) {
        return StrToFloatDef(VarToStr(V), 0.0);
    }
}

// The first row of a one-row answer of RequestValue, as a list of values.
QList<Variant> firstRow(const Variant &Answer)
{
    // A plain value becomes a list of one, so callers can use value(0) whether the server answered
    // a scalar or an array.
    if (!VarIsArray(Answer)) return {Answer};
    QList<Variant> out;
    for (int i = VarArrayLowBound(Answer, 1); i <= VarArrayHighBound(Answer, 1); ++i) out.append(Answer[i]);
    // A single nested array is unwrapped, however deep: [[5, 7]] gives [5, 7]. With two or more
    // elements the outer list is returned as it is.
    if (out.size() == 1 && VarIsArray(out.first())) return firstRow(out.first());
    return out;
}

// The header pages hold more lines than a window is tall: a page's lines are laid out in as many columns (three at
// most) as fit in Room pixels, each column with a label column as wide as its longest label, so that the page and
// the lines grid under it are seen together. A label cut to fit before its editor reads whole again. A row is the
// controls that start on one line (a label, its editor and what stands beside it); a group box moves as one row.
void layOutInColumns(TWinControl *Page, int Room)
{
    constexpr int labelLeft = 8, rowTop = 8, labelGap = 6, columnGap = 16;
    // A label counts as a line's label while it starts within the first 40 pixels. One further
    // right stands beside an editor and is moved as an editor is.
    auto isLabel = [](TControl *c) { return dynamic_cast<TLabel *>(c) && c->Left() < 40; };
    auto wholeCaption = [](TLabel *l) {
        // The full wording of a shortened caption is taken from its hint before measuring, so the
        // label column becomes wide enough for the whole text.
        if (l->Caption().endsWith(QStringLiteral("...")) && !l->Hint().isEmpty()) l->SetCaption(l->Hint());
        return UIService()->TextWidth(l->Caption(), *l->Font());
    };
    // Top is the row's position before the move, Pitch its distance to the next row, LabelWidth
    // the widest caption and Extent the space needed to the right of the label column.
    struct TRow {
        int Top = 0, Pitch = 0, LabelWidth = 0, Extent = 0;
        QList<TControl *> Controls;
    };
    // Controls with an alignment are left out, since their place is set by the alignment and not
    // by their bounds.
    QList<TControl *> items;
    for (int i = 0; i < Page->ControlCount(); ++i)
        if (TControl *c = Page->Controls(i); c && c->Align() == alNone) items.append(c);
    if (items.isEmpty()) return;
    // The grouping into rows below compares a control with the last row alone, so it depends on
    // this order from top to bottom.
    std::stable_sort(items.begin(), items.end(), [](TControl *a, TControl *b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
    // The editors' column as declared: the leftmost control that is no label.
    int editorLeft = 0;
    // Zero means "none found yet" here. Group boxes are skipped because they start at the page's
    // edge rather than in the editors' column.
    for (TControl *c : std::as_const(items))
        if (!isLabel(c) && !dynamic_cast<TGroupBox *>(c))
            editorLeft = editorLeft ? qMin(editorLeft, c->Left()) : c->Left();
    QList<TRow> rows;
    for (TControl *c : std::as_const(items)) {
        // The distance is measured from the row's first control: with a first top of 10, controls
        // at 13 and 15 join the row and one at 16 starts the next.
        if (rows.isEmpty() || c->Top() >= rows.last().Top + 6) rows.append(TRow{c->Top()});
        TRow &row = rows.last();
        row.Controls.append(c);
        if (auto *box = dynamic_cast<TGroupBox *>(c)) {
            // A group box: its own labels and editors share the column's label width.
            int inner = 0;
            for (int i = 0; i < box->ControlCount(); ++i)
                if (TControl *x = box->Controls(i); x && !isLabel(x))
                    inner = inner ? qMin(inner, x->Left()) : x->Left();
            // Extent is measured from the box's own leftmost editor and includes 16 pixels of
            // margin. An editor that starts there and is 100 wide gives 116.
            for (int i = 0; i < box->ControlCount(); ++i) {
                TControl *x = box->Controls(i);
                if (auto *l = dynamic_cast<TLabel *>(x); l && isLabel(x))
                    row.LabelWidth = qMax(row.LabelWidth, wholeCaption(l));
                else if (x)
                    row.Extent = qMax(row.Extent, x->Left() - inner + x->Width() + labelLeft * 2);
            }
        } else if (auto *l = dynamic_cast<TLabel *>(c); l && isLabel(c)) {
            row.LabelWidth = qMax(row.LabelWidth, wholeCaption(l));
        } else {
            // Whatever stands beside the editor widens the row: with editors at 150, a button at
            // 280 that is 28 wide gives an extent of 158.
            row.Extent = qMax(row.Extent, c->Left() - editorLeft + c->Width());
        }
    }
    // The declared spacing is kept by taking the distance to the next row's top. The last row has
    // no successor and uses its own height plus 5, so a top of 200 and a bottom of 221 give 26.
    for (int i = 0; i < rows.size(); ++i) {
        int bottom = rows[i].Top;
        for (TControl *c : std::as_const(rows[i].Controls)) bottom = qMax(bottom, c->Top() + c->Height());
        rows[i].Pitch = i + 1 < rows.size() ? rows[i + 1].Top - rows[i].Top : bottom - rows[i].Top + 5;
    }
    int total = 0;
    for (const TRow &r : std::as_const(rows)) total += r.Pitch;
    // The columns: the rows split in order into Count runs of about equal height.
    auto split = [&](int count) {
        QList<QList<int>> columns{{}};
        int height = 0;
        // Rounded up, so that the target heights together cover the total: 500 in three columns
        // gives 167.
        const int target = (total + count - 1) / count;
        for (int i = 0; i < rows.size(); ++i) {
            // A row moves to the next column when more than half of it would pass the target.
            // Twenty rows of 25 with target 167 split into 7, 7 and 6: at height 150 the test is
            // 162 and the seventh row stays, at 175 it is 187 and a column starts. The last
            // permitted column takes whatever remains.
            if (!columns.last().isEmpty() && height + rows[i].Pitch / 2 > target && columns.size() < count) {
                columns.append(QList<int>());
                height = 0;
            }
            columns.last().append(i);
            height += rows[i].Pitch;
        }
        return columns;
    };
    // Width of a column from its left edge to the end of its widest row. The label width is handed
    // back too, because the placing below needs it for the editors' position.
    auto widthOf = [&](const QList<int> &column, int *labelWidth) {
        int lw = 0, extent = 0;
        for (int i : column) lw = qMax(lw, rows[i].LabelWidth), extent = qMax(extent, rows[i].Extent);
        if (labelWidth) *labelWidth = lw;
        return labelLeft + lw + labelGap + extent;
    };
    QList<QList<int>> columns;
    // Three columns are tried first, then two. A single column is accepted even when it is wider
    // than Room, so the loop always leaves a usable split.
    for (int count = 3; count >= 1; --count) {
        columns = split(count);
        // Starting at minus one gap cancels the gap added after the last column. Three columns of
        // 330 need 1022 and fit in 1040, while three of 340 need 1052 and fall back to two.
        int width = -columnGap;
        for (const QList<int> &column : std::as_const(columns)) width += widthOf(column, nullptr) + columnGap;
        if (width <= Room) break;
    }
    int x = 0;
    for (const QList<int> &column : std::as_const(columns)) {
        int lw = 0;
        const int width = widthOf(column, &lw);
        // Editors of a column share one left edge: in the first column, with labels 120 wide, it
        // is 0 + 8 + 120 + 6 = 134.
        const int editors = x + labelLeft + lw + labelGap;
        int y = rowTop;
        for (int i : column) {
            // One shift for the whole row keeps the small differences in height between a label,
            // its editor and a button beside it.
            const int shift = y - rows[i].Top;
            for (TControl *c : std::as_const(rows[i].Controls)) {
                if (auto *box = dynamic_cast<TGroupBox *>(c)) {
                    // The leftmost inner editor has to be found before the controls in the box
                    // move, as the new positions are offsets from it.
                    int inner = 0;
                    for (int k = 0; k < box->ControlCount(); ++k)
                        if (TControl *e = box->Controls(k); e && !isLabel(e))
                            inner = inner ? qMin(inner, e->Left()) : e->Left();
                    // Positions in a box are relative to the box, which itself starts 8 pixels
                    // into the column. Its editors therefore stand 8 pixels to the right of the
                    // column's other editors.
                    const int innerEditors = labelLeft + lw + labelGap;
                    for (int k = 0; k < box->ControlCount(); ++k) {
                        TControl *e = box->Controls(k);
                        if (!e) continue;
                        if (isLabel(e))
                            e->SetBounds(labelLeft, e->Top(), lw, e->Height());
                        else
                            e->SetLeft(innerEditors + e->Left() - inner);
                    }
                    box->SetBounds(x + labelLeft, box->Top() + shift, qMax(box->Width(), width - labelLeft),
                                   box->Height());
                } else if (isLabel(c)) {
                    // The label takes the full width of the label column, which is at least the
                    // width of its own caption.
                    c->SetBounds(x + labelLeft, c->Top() + shift, lw, c->Height());
                } else {
                    // The offset from the declared editors' column is kept, so a button declared
                    // 130 pixels to the right of it stays 130 pixels from the new one.
                    c->SetBounds(editors + c->Left() - editorLeft, c->Top() + shift, c->Width(), c->Height());
                }
            }
            y += rows[i].Pitch;
        }
        x += width + columnGap;
    }
}
}   // namespace

void TfEdPostSaleInvoice::FormCreate(TObject *Sender)
{
    TfBaseEditPostedDocument::FormCreate(Sender);
    prvAttachDocumentType = 5;
    // Id of the form that acAnnulAndNewExecute opens on the new copy.
    lcAnnulAndNewFormId = 10111;
    // The procedure's name can be replaced through the message texts, and a blank entry falls back
    // to the built-in name. The name is put directly after "dbo.", so an entry must hold it
    // without a schema.
    sAnnulAndNewInvoice = MessageTextOr(QStringLiteral("proc_AnnulAndNewInvoice"), QString()).trimmed();
    if (sAnnulAndNewInvoice.isEmpty()) sAnnulAndNewInvoice = QStringLiteral("usp_AnnulAndNewInvoice");
}

void TfEdPostSaleInvoice::FormShow(TObject *Sender)
{
    TfBaseEditPostedDocument::FormShow(Sender);
    // Runs at each showing, unlike the layout below, which is done once.
    SaleScreenCommands::FillLedgerSubjectTypes(cbxLedgerSubjectType, cdsMaster);
    // The layout must not run twice on the same controls: labels moved to a second or third column
    // start beyond 40 pixels and would no longer be recognised as labels.
    if (FColumnsLaid) return;
    FColumnsLaid = true;
    // The buttons placed by hand go with their lines: the rate beside the currency, the ledger description last.
    auto *currency = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edCurrency_Id")));
    // Currency_Id is declared on two pages, and the editor on the financial page is looked up by
    // the name ending in 2.
    auto *currency2 = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edCurrency_Id2")));
    // Giving the button the editor's top puts both in one row for layOutInColumns, so they move
    // together. The parent test keeps a button from being placed by the coordinates of another
    // page.
    for (auto [button, beside] :
         {std::pair{dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnCurrRate"))), currency},
          std::pair{dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnCurrRate2"))), currency2}})
        if (button && beside && button->Parent() == beside->Parent())
            button->SetBounds(beside->Left() + beside->Width() + 6, beside->Top(), button->Width(), beside->Height());
    auto *ledgerLabel = dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblLedgerSubjectType")));
    if (ledgerLabel && cbxLedgerSubjectType && ledgerLabel->Parent() == cbxLedgerSubjectType->Parent()) {
        // The ledger line goes under the lowest control of its page. With a bottom at 400 the list
        // starts at 405 and its label at 408, less than 6 pixels apart, so both form one row, and
        // at Left 8 the label counts as that row's label.
        TWinControl *page = cbxLedgerSubjectType->Parent();
        int bottom = 0, editorLeft = 0;
        for (int i = 0; i < page->ControlCount(); ++i)
            if (TControl *c = page->Controls(i); c && c != ledgerLabel && c != cbxLedgerSubjectType.get()) {
                bottom = qMax(bottom, c->Top() + c->Height());
                if (!dynamic_cast<TLabel *>(c)) editorLeft = editorLeft ? qMin(editorLeft, c->Left()) : c->Left();
            }
        cbxLedgerSubjectType->SetBounds(editorLeft, bottom + 5, 200, 21);
        ledgerLabel->SetBounds(8, bottom + 8, ledgerLabel->Width(), ledgerLabel->Height());
    }
    // Comes after the placing above, because the rows are built from the positions the controls
    // have at this moment. A page that is not found is passed over.
    for (const char *page : {"tsMainData", "tsFinancialdata", "tsOtherData", "tsForeignTrade"})
        if (auto *sheet = dynamic_cast<TWinControl *>(FindComponent(QString::fromLatin1(page))))
            layOutInColumns(sheet, 1040);
}

void TfEdPostSaleInvoice::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(0)});
}

QString TfEdPostSaleInvoice::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

// Sets the reissue action together with the base's actions, so its state follows the same refresh
// as theirs.
void TfEdPostSaleInvoice::CustomUpdateActionState()
{
    TfBaseEditPostedDocument::CustomUpdateActionState();
    acAnnulAndNewUpdate(this);
}

// An absent Annul or IsGlobalInvoice field reads as 0 and does not disable the action.
void TfEdPostSaleInvoice::acAnnulAndNewUpdate(TObject *)
{
    // An invoice to annul and issue again: one shown, not annulled yet, not a global invoice.
    if (acAnnulAndNew)
        acAnnulAndNew->SetEnabled(cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() &&
                                  number(cdsMaster, "Annul") != 1 && number(cdsMaster, "IsGlobalInvoice") != 1);
}

// Shows the invoice's currency and its rate with six decimals, for example "EUR: 1.955830". An
// absent or Null rate is shown as 0.000000.
void TfEdPostSaleInvoice::acShowCurrencyFactorExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    MessageDlgEx(
        QStringLiteral("%1: %2").arg(text(cdsMaster, "Currency_Id"),
                                     FormatFloat(QStringLiteral("0.000000"), amount(cdsMaster, "CURRENCYFACTOR"))),
        mtInformation, MsgButtons({mbOK}), HelpContext());
}

// The applications of the invoice's one contragent entry (its detail rows of EntryType 2, the payments applied to
// it) tell whether payments were made against it.
int TfEdPostSaleInvoice::PaymentJournalQuestion(const QString &Id)
{
    // The answer is 1 when the user agrees to annul the payment journal too and 0 otherwise. It is
    // 0 without a question unless exactly one entry belongs to the invoice.
    Variant entry;
    if (DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("G_ContragentEntry"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("G_ContragentEntry.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("G_ContragentEntry.Document_Id"), QStringLiteral("="), Id),
            entry, false) != 1)
        return 0;
    const QString entryId = VarToStr(firstRow(entry).value(0));
    // SUM over no rows is Null, which below means no payments. ABS makes the sign irrelevant:
    // applied amounts of -30 and -20 give 50 and lead to the question, while 50 and -50 cancel out
    // and do not.
    Variant sum;
    if (DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("G_ContragentEntryDetail"), QStringLiteral("ABS(SUM(Amount)) as Amount"),
            FilterRows()
                .Where(QStringLiteral("G_ContragentEntryDetail.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("G_ContragentEntryDetail.ContragentEntry_Id"), QStringLiteral("="), entryId)
                .And(QStringLiteral("G_ContragentEntryDetail.EntryType"), QStringLiteral("="), Variant(2)),
            sum, false) < 1)
        return 0;
    const Variant value = firstRow(sum).value(0);
    if (VarIsNull(value) || money(value) <= 0) return 0;
    return MessageDlgEx(msg("que_ToAnnulPaymentJurnal", QStringLiteral("Желаете ли да анулирате платежния журнал?")),
                        mtConfirmation, MsgButtons({mbYes, mbNo}), 1) == mrYes
        ? 1
        : 0;
}

void TfEdPostSaleInvoice::ShowChangeDialog(double Amount)
{
    std::unique_ptr<TfChangeCalculation> dialog(new TfChangeCalculation(this));
    dialog->edTotal->SetValue(Amount);
    dialog->edCash->SetValue(Amount);
    dialog->ShowModal();
}

void TfEdPostSaleInvoice::acAnnulDocumentExecute(TObject *Sender)
{
    // Without the annulment right the base raises its message; that reaches the user as it is.
    TfBaseEditPostedDocument::acAnnulDocumentExecute(Sender);
    // An absent Annul field counts as annulled here (Missing is 1), so nothing is sent when the
    // state is unknown. This return comes before atEnd exists and leaves the card open.
    if (!cdsMaster->Active() || cdsMaster->IsEmpty() || number(cdsMaster, "Annul", 1) != 0) return;
    // The card can be destroyed while a modal dialog runs its own message loop, so the closing
    // step checks this weak reference before touching it.
    TWeak<TCustomForm> self(this);
    try {
        std::unique_ptr<TfEdAnnulDocument> dialog(new TfEdAnnulDocument(this));
        dialog->eAnnulDate->SetDate(cdsMaster->FieldByName(QStringLiteral("PostingDate"))->AsDateTime());
        dialog->eAnnulReason->SetText(QString());
        // From here on the card closes on each way out: cancel, a No, a server refusal, success or
        // an exception. Being a local of the try block, atEnd is destroyed before a catch block
        // runs.
        struct TAtEnd {
            TfEdPostSaleInvoice *Card;
            TWeak<TCustomForm> Alive;
            ~TAtEnd()
            {
                ::Screen()->SetCursor(crDefault);
                if (Alive) Card->Close();
            }
        } atEnd{this, self};
        if (dialog->ShowModal() != mrOk) return;
        if (MessageDlgEx(msg("que_AnnulDocument", QStringLiteral("Желаете ли да анулирате документа?")), mtConfirmation,
                         MsgButtons({mbYes, mbNo, mbCancel}), HelpContext()) != mrYes)
            return;
        ::Screen()->SetCursor(crHourGlass);
        const QString id = text(cdsMaster, "Id");
        const QString reason = dialog->eAnnulReason->Text();
        const TDateTime date = dialog->eAnnulDate->Date();
        const bool directPay = number(cdsMaster, "DirectPay") != 0;
        // A directly paid invoice sends Null and asks nothing; otherwise the server gets the 1 or
        // 0 of the user's answer.
        const Variant defParam = directPay ? Variant::Null() : Variant(PaymentJournalQuestion(id));
        const int global = number(cdsMaster, "IsGlobalInvoice");
        // A value other than 0 or 1 matches neither branch, so no request is sent and the card
        // just closes.
        if (global == 0) {
            Variant journal;
            // A negative result ends the command without a message or refresh. On success journal
            // carries the amount used for the change dialog.
            if (DM->GetServerMethods()->AnnulDocument(id, 1, reason, date, defParam, journal) < 0) return;
            if (LocalData.ChangeCalculation && !VarIsNull(journal) && money(journal) != 0 && LocalData.ShowChangeForm)
                ShowChangeDialog(-money(journal));
            AfterAnnulDocument(id, false);
            acRefresh->Execute();
        } else if (global == 1) {
            if (DM->GetServerMethods()->AnnulGlobalDoc(id, 2, reason, date) < 0) return;
            // This call returns no journal amount, so the figures come from the header and must be
            // read before the refresh.
            if (LocalData.ChangeCalculation && number(cdsMaster, "DirectPay") == 1 &&
                amount(cdsMaster, "TotalVat") != 0 && LocalData.ShowChangeForm)
                ShowChangeDialog(-amount(cdsMaster, "TotalVat_LCY"));
            acRefresh->Execute();
        }
    } catch (const EAbort &) {
        // EAbort is the silent exception and passes on unreported; other exceptions are handed to
        // TELException with the method's name.
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdPostSaleInvoice.acAnnulDocumentExecute");
    }
}

// A blank id returns before any SQL is sent. The row is matched by company and Id together, and a
// negative script result counts as failure.
bool TfEdPostSaleInvoice::deleteRecreated(const QString &NewId)
{
    if (NewId.isEmpty()) return false;
    return DM->GetServerMethods()->ExecuteSQLScript(QStringLiteral("DELETE D_SaleHeader WHERE Comp_id = ") +
                                                    QuotedStr(LocalData.CompanyID) + QStringLiteral(" AND Id = ") +
                                                    QuotedStr(NewId)) >= 0;
}

void TfEdPostSaleInvoice::acAnnulAndNewExecute(TObject *)
{
    // This command does not go through the base's annulment handler, so it checks the right
    // itself, and does so before a dialog is shown.
    if (!pblFormRights.AnnulRight) {
        QString text = msg("err_AnnullNotAllowed",
                           QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип за "
                                          "форма с код : %s"));
        text.replace(QLatin1String("%s"), QString::number(pblForm_Id));
        throw Exception(text + QStringLiteral("\r\n") +
                        msg("inf_CallSystemAdministrator",
                            QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на "
                                           "проблема!")));
    }
    // Repeats the test on the current row, since the handler may run when the action's enabled
    // state is out of date.
    if (!cdsMaster->Active() || cdsMaster->IsEmpty() || number(cdsMaster, "Annul") == 1) return;
    std::unique_ptr<TfEdAnnulDocument> dialog(new TfEdAnnulDocument(this));
    dialog->eAnnulDate->SetDate(cdsMaster->FieldByName(QStringLiteral("PostingDate"))->AsDateTime());
    dialog->eAnnulReason->SetText(QString());
    if (dialog->ShowModal() != mrOk) return;
    if (MessageDlgEx(msg("que_AnnulAndNew",
                         QStringLiteral("Документът ще бъде анулиран и преиздаден като нова "
                                        "фактура. Желаете ли да продължите?")),
                     mtInformation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
        return;
    // Resets the cursor on each return and on exceptions. The error paths also reset it by hand
    // first, so that the message box does not appear under the hourglass. Unlike the plain
    // annulment, nothing here closes the card.
    struct TCursorBack {
        ~TCursorBack() { ::Screen()->SetCursor(crDefault); }
    } cursorBack;
    ::Screen()->SetCursor(crHourGlass);
    // Kept in a local because the id is needed by several server calls after the copy has been
    // made.
    const QString id = text(cdsMaster, "Id");
    const QString annulError = msg("err_AnnulDocument", QStringLiteral("Грешка при анулиране на документ!"));

    // The new editable invoice: the procedure answers one row [result, new D_SaleHeader Id].
    Variant reply;
    // The copy is created while the invoice is still valid, so a failure at this point leaves the
    // invoice as it was.
    const int rows =
        DM->GetServerMethods()->RequestValue(-1,
                                             QStringLiteral("exec dbo.") + sAnnulAndNewInvoice + QStringLiteral(" ") +
                                                 QuotedStr(LocalData.CompanyID) + QStringLiteral(", ") + QuotedStr(id),
                                             QString(), Variant::Null(), reply, false);
    // A reply such as [0, 57] gives the new id "57". Without a row newId stays empty and
    // deleteRecreated does nothing.
    const QList<Variant> row = rows > 0 ? firstRow(reply) : QList<Variant>{};
    const QString newId = row.size() > 1 ? VarToStr(row[1]).trimmed() : QString();
    if (rows != 1) {
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(annulError, mtError, MsgButtons({mbOK}), HelpContext());
        deleteRecreated(newId);
        return;
    }
    // Compared as text, so -1 is recognised whether the procedure returns it as a number or as a
    // string.
    if (VarToStr(row.value(0)).trimmed() == QLatin1String("-1")) {
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(annulError, mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }

    // Asked after the copy exists, so the user is not bothered with it when the procedure has
    // failed.
    const Variant defParam =
        number(cdsMaster, "DirectPay") == 0 ? Variant(PaymentJournalQuestion(id)) : Variant::Null();
    // A refusal, answered or raised, takes the copy away again: no orphan is left.
    Variant journal;
    // Stays -1 if the call throws, so an exception with a blank message is still treated as a
    // failure below.
    int annulled = -1;
    QString why;
    try {
        annulled = DM->GetServerMethods()->AnnulDocument(id, 1, dialog->eAnnulReason->Text(),
                                                         dialog->eAnnulDate->Date(), defParam, journal);
    } catch (const EAbort &) {
        // The copy has to go before the rethrow, because the clean-up after the catch blocks is
        // not reached on this path.
        deleteRecreated(newId);
        throw;
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what()).trimmed();
    }
    if (annulled < 0 || !why.isEmpty()) {
        deleteRecreated(newId);
        ::Screen()->SetCursor(crDefault);
        // The server's own reason, when there is one, follows the general message on a second
        // line.
        MessageDlgEx(why.isEmpty() ? annulError : annulError + QLatin1Char('\n') + why, mtError, MsgButtons({mbOK}),
                     HelpContext());
        return;
    }
    AfterAnnulDocument(id, true);
    // Reloads the card, which stays open and now shows the invoice as annulled.
    acRefresh->Execute();
    // The filter limits the new form to the copy by company and Id. The last argument makes this
    // card its caller, which is how it is found again below.
    RequestForm(lcAnnulAndNewFormId, {so_Normal}, Variant::Null(),
                FilterRows()
                    .Where(QStringLiteral("D_SaleHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                    .And(QStringLiteral("D_SaleHeader.Id"), QStringLiteral("="), newId),
                Variant::Null(), nullptr, {}, nullptr, this);
    auto callerIsThis = [this](TCustomForm *form) {
        auto *b = dynamic_cast<IBaseIntf *>(form);
        return b && b->GetFormCaller() == this;
    };
    // The opened form is searched for among the main window's child windows, and the first one
    // whose caller is this card is taken. If none matches, opened stays null and the last step is
    // skipped.
    TCustomForm *opened = nullptr;
    if (TCustomForm *main = Application()->MainForm())
        for (int i = 0; i < main->MDIChildCount() && !opened; ++i)
            if (callerIsThis(main->MDIChildren(i))) opened = main->MDIChildren(i);
    if (auto *intf = dynamic_cast<IBaseIntf *>(opened)) {
        // The link served to find the form. Clearing it leaves the new screen without this card as
        // its caller, so the two windows go on separately.
        intf->SetFormCaller(nullptr);
        opened->BringToFront();
    }
}

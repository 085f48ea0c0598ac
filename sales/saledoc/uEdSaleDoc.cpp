/*
 * Turns the inherited sale card into the card for sale documents that are still to be posted. A
 * screen description adds fields and the posting button, then FormCreate and FormShow rearrange
 * the controls in code, finding them by field name and skipping what is absent. New headers are
 * stamped with a FormID, and AttachDynamicEvents ties field changes to handlers: posting groups
 * chosen on the header are copied down to the lines, and edits of a line's VAT, VAT base or
 * discount permission lead into the sale calculations. The line handlers share pblInCalcField,
 * which marks a calculation in progress.
 */
#include "sales/saledoc/uEdSaleDoc.h"
#include "platform/ui/InspectorBar.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "sales/documents/uSaleCallculations.h"
#include "sales/saledoc/SaleDocVat.h"

// The order and place of the fields here are not final: layOutPages moves some of them, together
// with fields inherited from the sale card. The layout code looks fields and buttons up by these
// names as strings, so a name changed only here makes its layout step skip silently. The handler
// named in the "on" line must also stand in the SCREEN_HANDLER list at the end.
CORVAN_SCREEN(TfEdSaleDoc, R"~(
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводяване"
object miPostPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
object btnReasonNotCalcVAT: TButton in pMainHolder Action=acChooseReasonsNotCalcVAT Caption="..." Width=24 \
    Height=22 Hint="Осн. неначисляване ДДС" ShowHint=true
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Контрагент"
field N_Contragent_BulStat "ЕИК" edit
field N_Contragent_VATRegistrationNo "ДДС номер" edit
field Receiver "Получател" edit Width=320
section "Осчетоводяване"
field PostingDate "Дата на осчетоводяване" date
field PostingNo "Номер при осчетоводяване" edit
field TotalValue "Стойност" number
field TotalVat "Стойност с ДДС" number
tab pcMaster tsFinancialdata "Финансови данни"
section "Плащане"
field DueDate "Падеж" date
field PayTerm_Id "Условие за плащане" edit
field VatValue "ДДС" number
field VATValue_LCY "ДДС (лв.)" number
section "Осчетоводяване"
field GenBusPostGroup_Id "Бизнес група за осчетоводяване" edit
field VATBusPostGroup_Id "ДДС група бизнес" edit
field CntrPostingGroup_Id "Счетоводна група на контрагента" edit
field BankAccount_Id "Банкова сметка" edit
field PurchType163a "Доставка по чл. 163а" combo
tab pcMaster tsOtherData "Други данни"
section "Други данни"
field AbsoluteNo "Абсолютен номер" edit
field BusinessGroup_Id "Бизнес група" edit
field User_Id "Код потербител" edit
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
)~",
              {SCREEN_HANDLER(TfEdSaleDoc, btnPostClick)});

namespace {

// The posted sale invoice card and the posted vehicle sale card: their print right governs posting with printing.
constexpr int kPostedInvoiceCardFormId = 10141;
constexpr int kVehicleSaleFormId = 11531;
constexpr int kPostedVehicleSaleFormId = 11241;
// The card's own FormID, the mark of its documents when it is opened under no FormID.
constexpr int kSaleDocFormId = 10441;

// True while the record is being edited or inserted. The line handlers use it to ignore changes
// that arrive in other states, and headerToLines uses it to decide whether Edit is still needed.
bool writing(TDataSet *DataSet)
{
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

}   // namespace

TfEdSaleDoc::~TfEdSaleDoc() = default;

// The base runs first, so the values set here replace whatever it gave the same members. The
// layout made here works with the captions known at this point; FormShow aligns the main page
// again later.
void TfEdSaleDoc::FormCreate(TObject *Sender)
{
    TfEdSale::FormCreate(Sender);
    prvAttachDocumentType = 0;
    pblPrintForm_id = QStringLiteral("10440");
    layOutPages();
    // The customer's fifth item, the advance payments, is named in full on this card.
    if (ibFloat && ibFloat->PanelCount() > 0)
        if (TInspectorPanel *customer = ibFloat->Panels(0); customer && customer->ItemCount() > 4)
            customer->Items(4)->SetCaption(QStringLiteral("Аван. плащания (без ДДС)"));
}

// Works in a fixed order: fields are moved between boxes first, then columns are aligned, then
// boxes are closed up using their new heights, and last the small buttons are put beside editors
// that have reached their final place.
void TfEdSaleDoc::layOutPages()
{
    // The sale card's page "Допълнително" is not this card's: what this card shows of it goes onto its financial
    // page (the VAT ledger switch under the totals) and onto "Други данни" (in this card's order); the series and
    // the cash switch stay with the page, which is hidden. The local totals go from the main page to the financial
    // page, and the main page's sections close up.
    const auto section = [this](const char *field) -> TGroupBox * {
        // A section's box is found through one of its fields, as the parent of that field's
        // editor. The answer therefore depends on when it is asked: once a field has been moved,
        // its name leads to the new box. It is null when the field has no line or its editor does
        // not sit directly in a group box.
        const TFieldLine *line = FieldLine(QString::fromLatin1(field));
        auto *editor = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
        return editor ? dynamic_cast<TGroupBox *>(editor->Parent()) : nullptr;
    };
    // The lines of `fields` one under the other in `box`, from the top of its first line; the box takes their height.
    const auto stack = [this](TGroupBox *box, const QStringList &fields) {
        if (!box) return;
        // The first field found supplies the starting height and both columns, and the others
        // follow it whatever box they came from. A field without an editor is skipped and leaves
        // no gap.
        int top = -1, editorLeft = 0, labelLeft = 0, labelWidth = 0, right = box->Width();
        for (const QString &field : fields) {
            const TFieldLine *line = FieldLine(field);
            auto *editor = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
            if (!editor) continue;
            auto *label = dynamic_cast<TControl *>(line->Label);
            if (top < 0) {
                top = editor->Top();
                editorLeft = editor->Left();
                labelLeft = label ? label->Left() : 8;
                // Without a label on the first line, the label column starts at 8 and ends 6 short
                // of the editors: editors at 120 give a width of 120 - 8 - 6 = 106 for the labels
                // of later lines.
                labelWidth = label ? label->Width() : editorLeft - labelLeft - 6;
            }
            // The parent is changed before the bounds are set because the bounds are relative to
            // the parent. Moving a control this way also takes it off its former page.
            editor->SetParent(box);
            editor->SetBounds(editorLeft, top, editor->Width(), editor->Height());
            if (label) {
                label->SetParent(box);
                label->SetBounds(labelLeft, top + 3, labelWidth, label->Height());
            }
            right = qMax(right, editorLeft + editor->Width() + 8);
            // Three editors 22 high starting at 20 land at 20, 47 and 74; top ends at 101 and the
            // box becomes 109 high.
            top += editor->Height() + 5;
        }
        // None of the fields was found, so the box keeps its size.
        if (top < 0) return;
        box->SetWidth(right);
        box->SetHeight(top + 8);
    };
    // The box is looked up through DueDate, which is also first in the list, so the stack starts
    // where that field already stands. The same holds for the two calls below.
    stack(section("DueDate"),
          {QStringLiteral("DueDate"), QStringLiteral("PayTerm_Id"), QStringLiteral("VatValue"),
           QStringLiteral("TotalValue_LCY"), QStringLiteral("VATValue_LCY"), QStringLiteral("TotalVAT_LCY"),
           QStringLiteral("DoNotIncInVATLedger")});
    stack(section("AbsoluteNo"),
          {QStringLiteral("AbsoluteNo"), QStringLiteral("BusinessGroup_Id"), QStringLiteral("User_Id"),
           QStringLiteral("C_Datetime"), QStringLiteral("SalesPerson_Id"), QStringLiteral("Comment"),
           QStringLiteral("ReasonNotCalcVAT"), QStringLiteral("LedgerSubjectType"),
           QStringLiteral("DeliveryAddress_ID")});
    stack(section("PayMethod_Id"),
          {QStringLiteral("PayMethod_Id"), QStringLiteral("Currency_Id"), QStringLiteral("PriceIncludingVAT")});
    // Each page's sections one under the other, in the order they were declared.
    const auto closeUp = [&section](std::initializer_list<const char *> fields) {
        // The first box found stays where it is and each later one is placed 8 under the one
        // before: a box at 10 with height 109 puts the next at 127. A missing section is passed
        // over, and two fields of the same box do not push it below itself.
        TGroupBox *above = nullptr;
        for (const char *field : fields) {
            TGroupBox *box = section(field);
            if (!box) continue;
            if (above && box != above) box->SetTop(above->Top() + above->Height() + 8);
            above = box;
        }
    };
    // Called after the stacking, so that the local totals, now on the financial page, no longer
    // count when the main page's label column is measured.
    alignMainPage();
    closeUp({"PayMethod_Id", "N_Contragent_BulStat", "PostingDate"});
    closeUp({"DueDate", "GenBusPostGroup_Id"});
    // "$" beside the local totals; "..." beside the reason without VAT, which it chooses.
    for (const auto &[button, beside] :
         {std::pair{"btnCurrRate2", "TotalValue_LCY"}, std::pair{"btnReasonNotCalcVAT", "ReasonNotCalcVAT"}})
        if (auto *b = dynamic_cast<TControl *>(FindComponent(QString::fromLatin1(button))))
            if (const TFieldLine *line = FieldLine(QString::fromLatin1(beside)))
                if (auto *editor = dynamic_cast<TControl *>(line->Editor)) {
                    // The button joins the editor's box so that both use the same coordinates.
                    // With an editor at 120 and 100 wide, the button starts at 224 and ends at
                    // 248, and the box is widened to at least 256.
                    b->SetParent(editor->Parent());
                    b->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
                    if (auto *box = dynamic_cast<TGroupBox *>(editor->Parent()))
                        box->SetWidth(qMax(box->Width(), b->Left() + b->Width() + 8));
                }
    if (auto *more = dynamic_cast<TTabSheet *>(FindComponent(QStringLiteral("tsMore")))) more->SetTabVisible(false);
}

// The posting target is set after the base has run, so this choice stands. A card opened under
// 11531 posts to 11241; under another FormID it posts to 10141.
void TfEdSaleDoc::FormShow(TObject *Sender)
{
    TfEdSale::FormShow(Sender);
    pblPostForm_id = pblForm_Id == kVehicleSaleFormId ? kPostedVehicleSaleFormId : kPostedInvoiceCardFormId;
    // The descriptions' captions are the labels' now.
    alignMainPage();
}

// Needs two passes, because the common column is known only after every label has been measured.
// It runs from layOutPages and again from FormShow; since the editors' present position is the
// starting minimum, a repeated run can move the column right but not back left.
void TfEdSaleDoc::alignMainPage()
{
    // The main page's editors in one column, right of its longest label (the captions the field descriptions give).
    QList<TGroupBox *> boxes;
    // One field stands for each section of the main page. Lines whose editor lies in another box
    // are left alone by both passes.
    for (const char *field : {"DocumentNo", "PayMethod_Id", "N_Contragent_BulStat", "PostingDate"})
        if (const TFieldLine *line = FieldLine(QString::fromLatin1(field)))
            if (auto *editor = dynamic_cast<TControl *>(line->Editor))
                if (auto *box = dynamic_cast<TGroupBox *>(editor->Parent())) boxes << box;
    // The text to measure and show: the field's display label, with " *" added when the field is
    // required. While the dataset is closed or lacks the field, the label's present caption is
    // kept.
    const auto caption = [this](const TFieldLine &line, const TLabel *label) {
        const TField *f = cdsMaster ? cdsMaster->FindField(line.Field) : nullptr;
        if (!f || !cdsMaster->Active()) return label->Caption();
        return f->DisplayLabel() + (f->Required() ? QStringLiteral(" *") : QString());
    };
    int editorLeft = 0;
    for (const TFieldLine &line : FieldLines()) {
        auto *editor = dynamic_cast<TControl *>(line.Editor);
        if (!editor || !boxes.contains(dynamic_cast<TGroupBox *>(editor->Parent()))) continue;
        // A label at 8 with text 130 wide asks for editors at 8 + 130 + 6 = 144. If the furthest
        // editor was at 120, all of them go to 144.
        editorLeft = qMax(editorLeft, editor->Left());
        if (auto *label = dynamic_cast<TLabel *>(line.Label))
            editorLeft =
                qMax(editorLeft, label->Left() + UIService()->TextWidth(caption(line, label), *label->Font()) + 6);
    }
    for (const TFieldLine &line : FieldLines()) {
        auto *editor = dynamic_cast<TControl *>(line.Editor);
        auto *box = editor ? dynamic_cast<TGroupBox *>(editor->Parent()) : nullptr;
        if (!box || !boxes.contains(box)) continue;
        editor->SetBounds(editorLeft, editor->Top(), editor->Width(), editor->Height());
        if (auto *label = dynamic_cast<TLabel *>(line.Label)) {
            // The label is stretched to 6 short of the editors before it gets its caption, so the
            // text measured in the first pass fits: 144 - 8 - 6 = 130.
            label->SetBounds(label->Left(), label->Top(), editorLeft - label->Left() - 6, label->Height());
            label->SetCaption(caption(line, label));
        }
        box->SetWidth(qMax(box->Width(), editorLeft + editor->Width() + 8));
    }
    // The button beside the currency has no field line of its own, so the passes above do not move
    // it; it has to follow its editor after each alignment.
    if (auto *dollar = dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnCurrRate"))))
        if (const TFieldLine *line = FieldLine(QStringLiteral("Currency_Id")))
            if (auto *editor = dynamic_cast<TControl *>(line->Editor)) {
                dollar->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
                if (auto *box = dynamic_cast<TGroupBox *>(editor->Parent()))
                    box->SetWidth(qMax(box->Width(), dollar->Left() + dollar->Width() + 8));
            }
}

// The click itself posts nothing. Posting hangs on the actions of the items in pmPost, the
// button's menu.
void TfEdSaleDoc::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Marks a new header with the FormID the card was opened under, for example 11531, or with 10441
// when that is zero or negative. It is written after the base handler, so it overrides a value set
// there.
void TfEdSaleDoc::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdSale::cdsMasterAfterInsert(DataSet);
    if (DataSet != cdsMaster) return;
    if (TField *form = DataSet->FindField(QStringLiteral("DocForm_Id")))
        form->SetAsInteger(pblForm_Id > 0 ? pblForm_Id : kSaleDocFormId);
}

// The base attaches its handlers first; the assignments here then replace any it made for the same
// fields. A field the dataset lacks is skipped, and datasets other than the header and the lines
// get nothing more.
void TfEdSaleDoc::AttachDynamicEvents(TDataSet *DS)
{
    TfEdSale::AttachDynamicEvents(DS);
    if (DS == cdsMaster) {
        if (TField *f = DS->FindField(QStringLiteral("GenBusPostGroup_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::GenBusPostGroupMasterOnChange);
        if (TField *f = DS->FindField(QStringLiteral("VATBusPostGroup_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::VATBusPostGroupMasterOnChange);
        return;
    }
    if (DS != cdsDetail) return;
    if (TField *f = DS->FindField(QStringLiteral("VATValue")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::VATValueOnChange);
    if (TField *f = DS->FindField(QStringLiteral("VATBaseAmount")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::VATBaseAmountOnChange);
    if (TField *f = DS->FindField(QStringLiteral("AllowInvoiceDisc")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::AllowInvoiceDiscOnChange);
}

// A VAT amount typed by hand changes the line's base: 40.00 typed on a line with 192.00 makes the
// base 200.00. Sender serves only to check that its dataset is being written; the calculation
// works on the current line of cdsDetail.
void TfEdSaleDoc::VATValueOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!line || !writing(line)) return;
    SaleVATValueOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

// The counterpart for a base typed by hand. Unlike the VAT handler it also passes on
// pblInFieldChange.
void TfEdSaleDoc::VATBaseAmountOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!line || !writing(line)) return;
    SaleVATBaseAmountOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
}

// Acts only when the permission is taken away: the discount amount is cleared and the line and
// totals are recalculated. Granting it leaves the amounts as they are.
void TfEdSaleDoc::AllowInvoiceDiscOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // Leaving here when a calculation is already running also protects that calculation's flag,
    // which the end of this method would otherwise lower.
    if (!line || !writing(line) || pblInCalcField) return;
    pblInCalcField = true;
    try {
        if (line->FieldByName(QStringLiteral("AllowInvoiceDisc"))->AsInteger() == 0) {
            line->FieldByName(QStringLiteral("InvDiscAmount"))->SetAsFloat(0);
            // The flag covers only the clearing of the discount. It is lowered before the
            // recalculation because both functions receive it, and the discount must already be
            // zero when they run.
            pblInCalcField = false;
            UpdateSaleUnitCost(cdsMaster, cdsDetail, pblInCalcField);
            CalcSaleTotalAmounts(cdsMaster, cdsDetail, pblInCalcField);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdSaleDoc.AllowInvoiceDiscOnChange"));
    }
    // Reached after a caught exception as well, so a failed calculation does not leave the
    // handlers blocked.
    pblInCalcField = false;
}

// For a line of Type 5, the default depreciation book of the entered code is fetched before the
// base handler runs. An error in the lookup is logged and does not keep the base handler from
// running.
void TfEdSaleDoc::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (line && writing(line) && line->FindField(QStringLiteral("DeprBook_Id")) &&
        line->FieldByName(QStringLiteral("Type"))->AsInteger() == 5) {
        try {
            Variant book = Variant::Null();
            if (DM && DM->GetServerMethods()) {
                // The line's Code is matched against Master_Id within the line's own company, and
                // only the row marked as default qualifies.
                const Variant filter =
                    FilterRows()
                        .Where(QStringLiteral("N_FADeprBookLine.Comp_Id"), QStringLiteral("="),
                               line->FieldByName(QStringLiteral("Comp_Id"))->AsString())
                        .And(QStringLiteral("N_FADeprBookLine.Master_Id"), QStringLiteral("="),
                             line->FieldByName(QStringLiteral("Code"))->AsString())
                        .And(QStringLiteral("N_FADeprBookLine.DefaultBook"), QStringLiteral("="), Variant(1));
                // A result other than 1 counts as no book, whatever was left in the variable.
                if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_FADeprBookLine"),
                                                         QStringLiteral("DeprBook_Id"), filter, book, false) != 1)
                    book = Variant::Null();
            }
            // The value may come back as an array, of which the first element is taken. A null or
            // blank book clears the field, so the book of a previously entered code does not
            // remain.
            if (book.IsArray()) book = book[book.LowBound()];
            if (book.IsNull() || VarToStr(book).trimmed().isEmpty())
                line->FieldByName(QStringLiteral("DeprBook_Id"))->Clear();
            else
                line->FieldByName(QStringLiteral("DeprBook_Id"))->SetAsString(VarToStr(book).trimmed());
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdSaleDoc.CodeOnChange"));
        }
    }
    TfEdSale::CodeOnChange(Sender);
}

void TfEdSaleDoc::GenBusPostGroupMasterOnChange(TField *)
{
    headerToLines(QStringLiteral("GenBusPostGroup_Id"));
}

void TfEdSaleDoc::VATBusPostGroupMasterOnChange(TField *)
{
    headerToLines(QStringLiteral("VATBusPostGroup_Id"));
}

// Writes the header's value into every line, replacing what a line had; an empty header value
// empties the lines too. Nothing happens while the lines are closed or lack the field.
void TfEdSaleDoc::headerToLines(const QString &Field)
{
    if (!cdsDetail->Active() || !cdsDetail->FindField(Field)) return;
    // Keeps the grid from following the walk through the lines. Exceptions are caught below so
    // that the cursor and the controls are restored after an error too.
    cdsDetail->DisableControls();
    Screen()->SetCursor(crHourGlass);
    try {
        const QString value = cdsMaster->FieldByName(Field)->AsString();
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            // A line already being edited or inserted is written to as it stands; otherwise it
            // must be put into edit before the field can be set. Each line is posted before moving
            // on.
            if (!writing(cdsDetail)) cdsDetail->Edit();
            cdsDetail->FieldByName(Field)->SetAsString(value);
            cdsDetail->Post();
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdSaleDoc.headerToLines"));
    }
    Screen()->SetCursor(crDefault);
    cdsDetail->EnableControls();
}

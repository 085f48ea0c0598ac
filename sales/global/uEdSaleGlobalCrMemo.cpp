/*
 * Turns the global sale invoice card into the card of a global sale credit memo, mostly by
 * rearranging what the base class builds. The screen block declares three extra header fields, and
 * SourceColumns replaces the base's list of source line columns. FormCreate lets the base lay out
 * the card, then hides the invoice fields and finally puts the memo's own fields under what
 * remains. The hiding must come before the placing, because the free space is measured from the
 * shifted controls.
 */
#include "sales/global/uEdSaleGlobalCrMemo.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

#include <climits>

CORVAN_SCREEN(TfEdSaleGlobalCrMemo, R"~(
set self Caption="Глобално кредитно известие за продажба"
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field ToInvoiceNo "Към фактура №" edit
field ToInvoiceDate "Дата на фактурата" date Beside=1
field GlobalCrMemoNo "Номер на известието" edit
)~");

QStringList TfEdSaleGlobalCrMemo::SourceColumns() const
{
    // SrcLine_Id closes the list, the place the base's line template gives to the source line's
    // Id.
    return {QStringLiteral("Type"),
            QStringLiteral("Description"),
            QStringLiteral("Measure_Id"),
            QStringLiteral("PriceIncludingVat"),
            QStringLiteral("Quantity"),
            QStringLiteral("UnitPrice"),
            QStringLiteral("UnitCost_ACY"),
            QStringLiteral("UnitCost_LCY"),
            QStringLiteral("LineDiscount"),
            QStringLiteral("Code"),
            QStringLiteral("VATPercent"),
            QStringLiteral("Description2"),
            QStringLiteral("QtyPerUnit"),
            QStringLiteral("Quantity_Base"),
            QStringLiteral("InventoryPostGroup_Id"),
            QStringLiteral("GenProdPostGroup_Id"),
            QStringLiteral("VATProdPostGroup_Id"),
            QStringLiteral("SrcLine_Id")};
}

// The memo's own lines of the first page go under the lines it shares with the invoice card, in their order.
void TfEdSaleGlobalCrMemo::FormCreate(TObject *Sender)
{
    // The base goes first: the steps below read and shift the positions it leaves.
    TfEdGlobalSaleInvoice::FormCreate(Sender);
    // The invoice's lines a credit memo has no column for are hidden, the lines under each closing up.
    for (const char *name :
         {"GlobalInvoiceNo", "CntrPostingGroup_Id", "BankAccount_Id", "SalesPerson_Id", "ToContragentOrdeDate",
          "ToContragentOrdeNo", "InputStockNumber", "DateOfInputStockNumber", "DeliveryAddress_Id", "VATValue_LCY",
          "TotalVat_LCY", "GenBusPostGroup_Id", "VATBusPostGroup_Id"}) {
        const TFieldLine *line = FieldLine(QString::fromLatin1(name));
        auto *editor = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
        // A field without a line, a control for an editor or a parent is passed over, so the list
        // may name fields the screen lacks.
        if (!editor || !editor->Parent()) continue;
        auto *label = dynamic_cast<TControl *>(line->Label);
        // With an editor at 100 and 21 high the gap is 25, so a control at 125 rises to 100.
        // Controls level with the editor stay, as only a greater Top moves.
        const int top = editor->Top(), gap = editor->Height() + 4;
        editor->SetVisible(false);
        if (label) label->SetVisible(false);
        TWinControl *parent = editor->Parent();
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (TControl *c = parent->Controls(i); c && c != editor && c != label && c->Top() > top)
                c->SetTop(c->Top() - gap);
        // A titled group (the last of its page here) closes up too.
        if (dynamic_cast<TGroupBox *>(parent)) parent->SetHeight(parent->Height() - gap);
    }
    const QStringList own = {QStringLiteral("ToInvoiceNo"), QStringLiteral("ToInvoiceDate"),
                             QStringLiteral("GlobalCrMemoNo")};
    const TFieldLine *first = FieldLine(own.first());
    auto *page = first ? dynamic_cast<TControl *>(first->Editor) : nullptr;
    TWinControl *parent = page ? page->Parent() : nullptr;
    // Without an editor for ToInvoiceNo there is no parent to measure, and the other two fields
    // stay put as well.
    if (!parent) return;
    QList<TControl *> moved;
    for (const QString &field : own)
        if (const TFieldLine *line = FieldLine(field))
            for (TComponent *c : {line->Label, line->Editor})
                if (auto *control = dynamic_cast<TControl *>(c)) moved << control;
    // The lowest edge among the parent's other controls; those at Left 1000 or beyond don't count.
    int bottom = 0;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (TControl *c = parent->Controls(i); c && !moved.contains(c) && c->Left() < 1000)
            bottom = qMax(bottom, c->Top() + c->Height());
    // The lines keep their distances to one another.
    int top = INT_MAX;
    for (TControl *c : moved) top = qMin(top, c->Top());
    // Tops of 300 and 325 with a bottom of 200 become 208 and 233.
    for (TControl *c : moved) c->SetTop(c->Top() - top + bottom + 8);
}

void TfEdSaleGlobalCrMemo::FormShow(TObject *Sender)
{
    TfEdGlobalSaleInvoice::FormShow(Sender);
    // Assigned after the base's FormShow, so this number stands whatever the base sets there.
    pblPostForm_id = 10821;
}

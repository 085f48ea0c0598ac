/*
 * Works out, for each order line in the list, the quantity that a shipment, return, rejection or
 * invoice would take, and hands the marked lines to the owning screen. An action picks a mode,
 * CalculateQTY walks cdsMaster and asks Proposed for each row's quantity, and writing it to
 * CalculatedQTY sets the Marked column through the field's change handler. That handler is
 * attached in AttachDynamicEvents, so it must be in place before a calculation runs. Quantities
 * typed by the user take the same path, and acSelectExecute then collects the rows through
 * FillSelectedRecords.
 */
#include "sales/orders/uBrSelectSaleOrder.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <algorithm>

// The layout names its handlers as text, so each name after an "on" line needs its SCREEN_HANDLER
// entry in the list below. The two buttons own separate menus: btnFunctions opens the calculations
// in miFunction, btnFunc the marking actions in mFunction2.
CORVAN_DIALOG(
    TfBrSelectSaleOrder, "the order lines chosen into a buffer: the buffer card opens it from its document menu", R"~(
set self Caption="Избор на редове от поръчки" Width=1240 Height=600
object acShipQTY: TAction in AcListBase Caption="Количество за експедиране"
object acReturnQTY: TAction in AcListBase Caption="Количество за връщане"
object acRejectQTY: TAction in AcListBase Caption="Количество за отказване"
object acInvoiceQTY: TAction in AcListBase Caption="Количество за фактуриране"
object acMarkAll: TAction in AcListBase Caption="Маркирай всички"
object acUnMarkAll: TAction in AcListBase Caption="Отмаркирай всички"
object acInverseMark: TAction in AcListBase Caption="Маркирай инверсно"
on acShipQTY.OnExecute acShipQTYExecute
on acReturnQTY.OnExecute acReturnQTYExecute
on acRejectQTY.OnExecute acRejectQTYExecute
on acInvoiceQTY.OnExecute acInvoiceQTYExecute
on acMarkAll.OnExecute acMarkAllExecute
on acUnMarkAll.OnExecute acUnMarkAllExecute
on acInverseMark.OnExecute acInverseMarkExecute
object miFunction: TPopupMenu
object miShip: TMenuItem in miFunction Action=acShipQTY
object miReturn: TMenuItem in miFunction Action=acReturnQTY
object miReject: TMenuItem in miFunction Action=acRejectQTY
object miInvoice: TMenuItem in miFunction Action=acInvoiceQTY
object mFunction2: TPopupMenu
object miMarkAll: TMenuItem in mFunction2 Action=acMarkAll
object miUnMarkAll: TMenuItem in mFunction2 Action=acUnMarkAll
object miInverseMark: TMenuItem in mFunction2 Action=acInverseMark
object btnFunctions: TAdvGlowButton in pButtons Caption="Изчисли" Align=alLeft Width=100 PopupMenu=miFunction
object btnFunc: TAdvGlowButton in pButtons Caption="Функции" Align=alLeft Width=100 PopupMenu=mFunction2
on btnFunctions.OnClick btnFunctionsClick
on btnFunc.OnClick btnFuncClick
on dbgMaster.OnMouseDown dbgMasterMouseDown
)~",
    {SCREEN_HANDLER(TfBrSelectSaleOrder, acShipQTYExecute), SCREEN_HANDLER(TfBrSelectSaleOrder, acReturnQTYExecute),
     SCREEN_HANDLER(TfBrSelectSaleOrder, acRejectQTYExecute), SCREEN_HANDLER(TfBrSelectSaleOrder, acInvoiceQTYExecute),
     SCREEN_HANDLER(TfBrSelectSaleOrder, acMarkAllExecute), SCREEN_HANDLER(TfBrSelectSaleOrder, acUnMarkAllExecute),
     SCREEN_HANDLER(TfBrSelectSaleOrder, acInverseMarkExecute), SCREEN_HANDLER(TfBrSelectSaleOrder, btnFunctionsClick),
     SCREEN_HANDLER(TfBrSelectSaleOrder, btnFuncClick), SCREEN_HANDLER(TfBrSelectSaleOrder, dbgMasterMouseDown)});

namespace {

const QString kMarked = QStringLiteral("Marked");
const QString kCalculated = QStringLiteral("CalculatedQTY");

// The built-in text for the key, when there is one, takes the place of the caller's fallback; the
// result is in turn what MessageTextOr falls back on.
QString message(const char *key, const QString &fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? fallback : builtIn);
}

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A missing column and an empty value both read as 0, so the arithmetic below needs no null
// checks.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// What is left of an item after the rows above: free (A) and in stock (B).
struct TAvailability {
    // The trimmed, upper-case item code, which is the key that rows of one item share.
    QString Code;
    double Free = 0, Stock = 0;
};

}   // namespace

TfBrSelectSaleOrder::~TfBrSelectSaleOrder() = default;

double TfBrSelectSaleOrder::Proposed(int Mode, const TLine &Line, double Free, double Stock)
{
    // Only lines of Type 1 can be shipped or returned; for other types those modes give 0, and the
    // calculation then drops the row.
    const bool item = Line.Type == 1;
    // With 10 ordered, 4 shipped and 1 rejected, 5 are still open.
    const double open = Line.Quantity - Line.Shipped - Line.Rejected;
    switch (Mode) {
    case cmShipAll:
        return item ? std::max(open, 0.0) : 0.0;
    case cmReturn:
        // Only goods shipped and not yet invoiced can come back: 4 shipped and 1 invoiced give 3.
        return item ? std::max(Line.Shipped - Line.Invoiced, 0.0) : 0.0;
    case cmInvoice:
        // An item is invoiced up to what was shipped. Other lines have no shipment to wait for, so
        // they count from the ordered quantity: 10 ordered, 2 invoiced and 1 rejected give 7.
        return item ? std::max(Line.Shipped - Line.Invoiced, 0.0)
                    : std::max(Line.Quantity - Line.Invoiced - Line.Rejected, 0.0);
    case cmShipStock:
        // The open quantity is capped by what the rows above left in stock: 5 open with 3 left
        // give 3.
        return item ? std::min(open, Stock) : 0.0;
    case cmShipFree:
        return item ? std::min(open, Free) : 0.0;
    default:   // a rejection, and any mode this list does not know
        return std::max(open, 0.0);
    }
}

void TfBrSelectSaleOrder::FormCreate(TObject *Sender)
{
    TfBrSelectDocument::FormCreate(Sender);
    // Every row at once: a calculation walks them all.
    if (cdsMaster) {
        // A packet size of -1 asks for all records at once. With part of the rows missing, stock
        // would be shared out among the loaded ones only.
        cdsMaster->SetPacketRecords(-1);
        cdsMaster->SetFetchOnDemand(false);
    }
}

void TfBrSelectSaleOrder::FormShow(TObject *Sender)
{
    TfBrSelectDocument::FormShow(Sender);
    // The quantities and the marks are typed in the grid.
    if (dbgMaster) dbgMaster->SetReadOnly(false);
    if (dsMaster) dsMaster->SetAutoEdit(true);
    // The short columns kept narrow (characters), so that the quantities fit beside the description.
    if (dbgMaster)
        for (const auto &[field, width] : {std::pair{"Marked", 4}, std::pair{"DocumentNo", 11}, std::pair{"Line_No", 3},
                                           std::pair{"Code", 8}, std::pair{"Measure_Id", 5}})
            dbgMaster->SetColumnWidth(QString::fromLatin1(field), width);
}

void TfBrSelectSaleOrder::dbgMasterDblClick(TObject *)
{
    // A double click edits a cell here; it does not hand the list over.
}

// Hooks the change handler that keeps Marked in step with CalculatedQTY; other datasets of the
// form are left to the inherited code.
void TfBrSelectSaleOrder::AttachDynamicEvents(TDataSet *DS)
{
    TfBrSelectDocument::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(kCalculated))
        f->OnChange = TFieldNotifyEvent(this, &TfBrSelectSaleOrder::CalculatedQTYOnChange);
}

bool TfBrSelectSaleOrder::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    TfBrSelectDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
    // Rows are corrected and marked in place, never added or removed by the user.
    return CheckEdit;
}

void TfBrSelectSaleOrder::CalculatedQTYOnChange(TField *Sender)
{
    TDataSet *ds = Sender ? Sender->DataSet() : nullptr;
    // Without a current row there is nothing to mark; a row being inserted into an empty list is
    // the exception.
    if (!ds || (ds->IsEmpty() && ds->State() != dsInsert)) return;
    // Any quantity other than zero sets the mark, and zero or an emptied cell clears it, for typed
    // and calculated values alike.
    if (TField *marked = ds->FindField(kMarked))
        marked->SetAsInteger(!Sender->IsNull() && Sender->AsFloat() != 0 ? 1 : 0);
}

// Dropped rows leave the dataset, so a second calculation sees only the rows that the first one
// kept.
void TfBrSelectSaleOrder::CalculateQTY(int Mode)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    QList<TAvailability> table;
    ::Screen()->SetCursor(crHourGlass);
    cdsMaster->DisableControls();
    try {
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            // The row number is kept to recognise the end after a deletion: deleting row 5 of 5
            // puts the cursor on row 4, which has been handled already.
            const int at = cdsMaster->RecNo();
            const QString code = cdsMaster->FieldByName(QStringLiteral("Code"))->AsString().trimmed().toUpper();
            auto entry =
                std::find_if(table.begin(), table.end(), [&](const TAvailability &a) { return a.Code == code; });
            if (entry == table.end()) {
                // The first row of an item sets the amounts for all its rows; the figures on later
                // rows are not read. Free is the row's QtyToShip plus FreeQty, so 2 and 3 give 5,
                // and negative sums start at 0.
                table.append({code, std::max(number(cdsMaster, "QtyToShip") + number(cdsMaster, "FreeQty"), 0.0),
                              std::max(number(cdsMaster, "sQuantity"), 0.0)});
                // Appending may move the list's storage, so the iterator is taken anew.
                entry = table.end() - 1;
            }
            TLine line;
            line.Type = int(number(cdsMaster, "Type"));
            line.Quantity = number(cdsMaster, "Quantity");
            line.Shipped = number(cdsMaster, "ShippedQty");
            line.Rejected = number(cdsMaster, "RejectedQty");
            line.Invoiced = number(cdsMaster, "InvoicedQty");
            const double q = Proposed(Mode, line, entry->Free, entry->Stock);
            cdsMaster->Edit();
            // Setting the value fires CalculatedQTYOnChange, which marks the row within the same
            // edit, before the Post.
            cdsMaster->FieldByName(kCalculated)->SetAsFloat(q);
            cdsMaster->Post();
            // What this row takes is gone for the next row of the item. With 10 in stock and open
            // quantities of 6, 7 and 2, the rows get 6, 4 and 0, and the third is dropped.
            entry->Free -= q;
            entry->Stock -= q;
            if (q != 0) {
                cdsMaster->Next();
                continue;
            }
            // Deleting moves the cursor to the following row by itself, so a Next here would skip
            // one.
            cdsMaster->Delete();
            // The last row gone: the cursor fell back onto an earlier one.
            if (cdsMaster->IsEmpty() || cdsMaster->RecNo() < at) break;
        }
        cdsMaster->First();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrSelectSaleOrder.CalculateQTY"));
    }
    // Reached after a failure too, since the handler above logs and does not rethrow.
    cdsMaster->EnableControls();
    ::Screen()->SetCursor(crDefault);
}

void TfBrSelectSaleOrder::acShipQTYExecute(TObject *)
{
    const int option = DoShowSelectOptionsForm(
        this,
        message("str_ShipOptions", QStringLiteral("Свободни количества,Налични количества,Количества по поръчка")), 0,
        message("str_Shipment", QStringLiteral("Експедиране")));
    // The order of the comma-separated choices fixes the meaning: 0 is the free quantity, 1 the
    // stock, and any other answer the full open quantity of the order.
    CalculateQTY(option == 0 ? cmShipFree : option == 1 ? cmShipStock : cmShipAll);
}

void TfBrSelectSaleOrder::acReturnQTYExecute(TObject *)
{
    CalculateQTY(cmReturn);
}

void TfBrSelectSaleOrder::acRejectQTYExecute(TObject *)
{
    CalculateQTY(cmReject);
}

void TfBrSelectSaleOrder::acInvoiceQTYExecute(TObject *)
{
    CalculateQTY(cmInvoice);
}

// MarkRecords gets 0 here, 1 for unmarking and 2 for inverting. These actions address the Marked
// column and not CalculatedQTY, so a marked row may still have no quantity.
void TfBrSelectSaleOrder::acMarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 0, kMarked);
}

void TfBrSelectSaleOrder::acUnMarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 1, kMarked);
}

void TfBrSelectSaleOrder::acInverseMarkExecute(TObject *)
{
    MarkRecords(cdsMaster, 2, kMarked);
}

void TfBrSelectSaleOrder::btnFunctionsClick(TObject *)
{
    // The point below the button's left edge, turned into screen coordinates as Popup needs them.
    const TPoint p = btnFunctions->ClientToScreen(TPoint{0, btnFunctions->Height()});
    miFunction->Popup(p.X, p.Y);
}

void TfBrSelectSaleOrder::btnFuncClick(TObject *)
{
    const TPoint p = btnFunc->ClientToScreen(TPoint{0, btnFunc->Height()});
    mFunction2->Popup(p.X, p.Y);
}

void TfBrSelectSaleOrder::dbgMasterMouseDown(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    try {
        auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
        if (!grid || Button != mbLeft || !grid->PressOnRow()) return;
        TField *field = grid->SelectedField();
        if (!field || !field->DataSet()) return;
        // Asks the virtual check first, so a descendant that forbids editing also stops the
        // toggling by mouse.
        if (!CheckDataModification(true, false, false)) return;
        // A checkbox column flagged as read-only is not toggled either.
        if ((field->Tag() & ftbReadOnly) || !(field->Tag() & ftbCheckBox)) return;
        TDataSet *ds = field->DataSet();
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        field->SetAsInteger(!field->IsNull() && field->AsInteger() == 1 ? 0 : 1);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrSelectSaleOrder.dbgMasterMouseDown"));
    }
}

bool TfBrSelectSaleOrder::FillSelectedRecords()
{
    if (!cdsMaster || !cdsMaster->Active()) return false;
    // Posts a quantity or mark still being typed, so that the walk sees it.
    if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
    cdsMaster->First();
    if (pblSelectedRecords.isEmpty()) return false;
    // The template is copied before the list is cleared, because the same list then receives the
    // answer.
    const TRecordLine pattern = pblSelectedRecords.first();
    pblSelectedRecords.clear();
    cdsMaster->DisableControls();
    for (; !cdsMaster->Eof(); cdsMaster->Next()) {
        // Both conditions are needed: the mark actions can mark a row of quantity 0, and the user
        // can unmark a row that has one.
        if (number(cdsMaster, "Marked") <= 0 || number(cdsMaster, "CalculatedQTY") <= 0) continue;
        TRecordLine line = pattern;
        // Values are matched by field name, so the template alone decides which fields travel and
        // in what order. Each of its names has to exist in cdsMaster, or FieldByName raises an
        // exception.
        for (TFieldSet &fs : line) fs.FieldValue = cdsMaster->FieldByName(fs.FieldName)->Value();
        pblSelectedRecords.append(line);
    }
    cdsMaster->First();
    cdsMaster->EnableControls();
    // True says that the walk was made; the list can still be empty when no row met both
    // conditions.
    return true;
}

void TfBrSelectSaleOrder::acSelectExecute(TObject *)
{
    try {
        FillSelectedRecords();
        // Only an owner with IBaseIntf receives the lines.
        if (auto *owner = dynamic_cast<IBaseIntf *>(Owner()))
            owner->ProcessSelectedRecords(pblSelectedRecords, pblShowOption, pblSelectWithoutClose);
        if (!pblSelectWithoutClose) {
            SetModalResult(mrOk);
            if (!Modal()) Close();
        }
    } catch (const std::exception &e) {
        // The error is logged and also shown, and the screen stays open because the closing steps
        // were skipped.
        TELException(errorText(e), QStringLiteral("TfBrSelectSaleOrder.acSelectExecute"));
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
    }
}

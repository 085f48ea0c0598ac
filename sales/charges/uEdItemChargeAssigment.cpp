/*
 * Keeps the rows over which an item charge is spread, and writes each row's share and amount. Rows
 * come from the opener's document lines when the form is shown, or from the entries the user ticks
 * in a list opened by acDocumentLineAccessExecute and returned through ProcessMarkedRecords. Field
 * handlers keep the weights and the amounts in step with typed quantities, while
 * ItemChargeDistribution computes the whole spread at once and silences the amount handler through
 * m_spreading. What the opener wants is read from pblDefaultValues by position, so the order and
 * the number of those entries matter throughout.
 */
#include "sales/charges/uEdItemChargeAssigment.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"
#include "sales/charges/ItemChargeSpread.h"

#include <cmath>
#include <limits>

CORVAN_SCREEN(TfEdItemChargeAssigment, R"~(
set self Caption="Разпределение на допълнителни разходи за артикул" Width=900 Height=480
object pupFunc: TPopupMenu
object acDocumentLineAccess: TAction in AcListBase Caption="Достъп до редове складов документ"
on acDocumentLineAccess.OnExecute acDocumentLineAccessExecute
object miShipmentLines: TMenuItem in pupFunc Action=acDocumentLineAccess
object miDistribute: TMenuItem in pupFunc Caption="Начин на разпределение на доп. р-ди"
on miDistribute.OnClick miDistributeClick
object btnFunc: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pupFunc
on btnFunc.OnClick btnFuncClick
)~",
              {SCREEN_HANDLER(TfEdItemChargeAssigment, btnFuncClick),
               SCREEN_HANDLER(TfEdItemChargeAssigment, miDistributeClick),
               SCREEN_HANDLER(TfEdItemChargeAssigment, acDocumentLineAccessExecute)});

namespace {

// A field the dataset lacks and a null field both count as 0, so a row without an amount, quantity
// or weight adds nothing to the basis of a spread.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The shares are amounts of money, stored and posted in the company's amount precision: rounded finer (to the price
// precision), shares that add up to the charge would not add up once stored, and the posting refuses them.
int digits()
{
    // A precision of 0 or less falls back to 2 decimals, which makes the scale in
    // ItemChargeDistribution 100.
    return LocalData.PrecisionAmount > 0 ? LocalData.PrecisionAmount : 2;
}

}   // namespace

TfEdItemChargeAssigment::~TfEdItemChargeAssigment() = default;

// Reads the opener's values by position: 0 is the line table, 1 its Master_Id, 3 the kind of
// document, 6 the entry type, 8 the charge quantity, 9 the charge line, 10 the corrected document.
// A position outside the list gives Null, so callers can ask without checking the size; writing to
// an entry still needs that check.
Variant TfEdItemChargeAssigment::defaultValue(int Position) const
{
    return Position >= 0 && Position < pblDefaultValues.size() ? pblDefaultValues[Position].Value : Variant::Null();
}

void TfEdItemChargeAssigment::FormCreate(TObject *Sender)
{
    TfBaseEditGrid::FormCreate(Sender);
    // Asks for as many rows per packet as an int can express, because the lookup of existing rows
    // in FormShow and the walk in ItemChargeDistribution must see the complete list, not just a
    // first packet.
    if (cdsMaster) cdsMaster->SetPacketRecords(std::numeric_limits<int>::max());
}

void TfEdItemChargeAssigment::CustomUpdateActionState()
{
    TfBaseEditGrid::CustomUpdateActionState();
    // A new row needs the charge line it is a share of: opened from the menu, no line is given.
    if (acDocumentLineAccess)
        acDocumentLineAccess->SetEnabled(pblDefaultValues.size() > 9 &&
                                         !VarToStr(defaultValue(9)).trimmed().isEmpty() && cdsMaster &&
                                         cdsMaster->Active());
}

void TfEdItemChargeAssigment::btnFuncClick(TObject *)
{
    const TPoint p = btnFunc->ClientToScreen(TPoint{0, btnFunc->Height()});
    pupFunc->Popup(p.X, p.Y);
}

// Only the fields of cdsMaster get the handlers; other datasets keep what the base attaches. Both
// fields are optional, and one that is absent simply goes without its recalculation.
void TfEdItemChargeAssigment::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("QtyToAssign")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdItemChargeAssigment::FieldQtyToAssignOnChange);
    if (TField *f = DS->FindField(QStringLiteral("Quantity")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdItemChargeAssigment::QuantityOnChange);
}

// Completes the grid from the opener's document: the lines of Type 1 under its Master_Id that no
// row refers to yet are appended with their item, description, amount and quantity. Without a
// table name, as when opened from the menu, the stored rows are left as they are.
void TfEdItemChargeAssigment::FormShow(TObject *Sender)
{
    TfBaseEditGrid::FormShow(Sender);
    // The document's item lines not yet assigned, one row each.
    const QString table = VarToStr(defaultValue(0)).trimmed();
    if (table.isEmpty() || !DM || !DM->GetServerMethods() || !cdsMaster->Active()) return;
    try {
        Variant rows;
        const Variant filter =
            FilterRows()
                .Where(table + QStringLiteral(".Master_Id"), QStringLiteral("="), VarToStr(defaultValue(1)))
                .And(table + QStringLiteral(".Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(table + QStringLiteral(".Type"), QStringLiteral("="), 1);
        const int n = DM->GetServerMethods()->RequestValue(
            0, table, QStringLiteral("Id,Code,Description,TotalValue_LCY,Quantity"), filter, rows, true);
        // A negative count is the server call's failure and is raised as an error, while 0 only
        // means the document has no such lines.
        if (n < 0) throw Exception(QStringLiteral("Error"));
        if (n == 0 || !VarIsArray(rows)) return;
        for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
            const Variant row = rows[i];
            if (!VarIsArray(row)) continue;
            // The columns follow the requested list from the array's own lower bound: Id at lo,
            // Code at lo + 1, Description at lo + 2, TotalValue_LCY at lo + 3 and Quantity at lo +
            // 4.
            const int lo = VarArrayLowBound(row);
            const QString lineId = VarToStr(row[lo]);
            // The document line's id is the key that prevents duplicates: a line already assigned,
            // or added by an earlier show, is passed over.
            if (cdsMaster->Locate(QStringLiteral("AppliesToDocLine_Id"), Variant(lineId), {})) continue;
            cdsMaster->Append();
            // Item_Id has to be set before Quantity, because setting Quantity runs
            // QuantityOnChange, which looks up the weight by the row's Item_Id.
            cdsMaster->FieldByName(QStringLiteral("Item_Id"))->SetAsString(VarToStr(row[lo + 1]));
            cdsMaster->FieldByName(QStringLiteral("Description"))->SetAsString(VarToStr(row[lo + 2]));
            cdsMaster->FieldByName(QStringLiteral("AppliesToDocLine_Id"))->SetAsString(lineId);
            cdsMaster->FieldByName(QStringLiteral("Amount"))->SetAsString(VarToStr(row[lo + 3]));
            // A line without a quantity counts as one piece, so it still has a weight and a part
            // in a spread by quantity.
            const QString qty = VarIsNull(row[lo + 4]) ? QStringLiteral("1") : VarToStr(row[lo + 4]);
            cdsMaster->FieldByName(QStringLiteral("Quantity"))->SetAsString(qty);
            cdsMaster->Post();
        }
        cdsMaster->First();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdItemChargeAssigment.FormShow"));
    }
}

// Refreshes the unit weight from the item's record and multiplies it by the quantity: 2.5 a piece
// and 4 pieces give a TotalWeight of 10, the figure a spread by weight uses. The server is asked
// at each change of the quantity, and the row's Item_Id must already be filled in.
void TfEdItemChargeAssigment::QuantityOnChange(TField *Sender)
{
    try {
        TDataSet *ds = Sender->DataSet();
        double weight = 0;
        if (DM && DM->GetServerMethods()) {
            Variant value;
            const Variant filter = FilterRows()
                                       .Where(QStringLiteral("N_Item.Id"), QStringLiteral("="),
                                              ds->FieldByName(QStringLiteral("Item_Id"))->AsString())
                                       .And(QStringLiteral("N_Item.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
            // Only an answer of exactly one item is used; otherwise the weight stays 0 and
            // overwrites what the row held.
            if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Weight"), filter,
                                                     value, false) == 1) {
                bool ok = false;
                weight = VarToStr(VarIsArray(value) ? value[VarArrayLowBound(value)] : value).toDouble(&ok);
                if (!ok) weight = 0;
            }
        }
        if (TField *w = ds->FindField(QStringLiteral("Weight"))) w->SetAsFloat(weight);
        if (TField *t = ds->FindField(QStringLiteral("TotalWeight")))
            t->SetAsFloat(weight * (Sender->IsNull() ? 0.0 : Sender->AsFloat()));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdItemChargeAssigment.QuantityOnChange"));
    }
}

// Turns a typed share into money: a UnitCost of 10.00 and a quantity of 0.25 give 2.50, rounded to
// the precision of digits(). A cleared quantity gives an amount of 0.
void TfEdItemChargeAssigment::FieldQtyToAssignOnChange(TField *Sender)
{
    // During a spread the amounts come from ItemChargeSpread, which puts the rounding rest on one
    // row; a product taken row by row cannot know of that rest.
    if (m_spreading) return;
    TDataSet *ds = Sender->DataSet();
    if (TField *a = ds->FindField(QStringLiteral("AmountToAssign")))
        a->SetAsFloat(
            RoundUp((long double)number(ds, "UnitCost") * (Sender->IsNull() ? 0.0 : Sender->AsFloat()), digits()));
}

// Spreads the charge in two passes: the first collects the figures and a bookmark of each
// receiving row, the second writes the results back through those bookmarks. Nothing is written
// until the spread has succeeded. Returns 0 when done or when there is no row to spread over, and
// -1 when the basis is refused or an exception is caught.
int TfEdItemChargeAssigment::ItemChargeDistribution(int Method)
{
    try {
        QList<ItemChargeSpread::TRow> rows;
        QList<TBookmark> marks;
        double charge = 0;
        // Opened by a document, the grid holds the shares of its one charge line. Opened from the menu it lists the
        // shares of every charge line of the company: the charge spread is the current row's, over its line's rows.
        const bool ofLine = !VarToStr(defaultValue(9)).trimmed().isEmpty();
        const auto text = [this](const char *name) {
            TField *f = cdsMaster->FindField(QString::fromLatin1(name));
            return f ? f->AsString().trimmed() : QString();
        };
        // The current row's document and line are read before First moves the cursor, since they
        // decide which rows belong to the spread.
        const QString document = ofLine ? QString() : text("Document_Id");
        const QString line = ofLine ? QString() : text("DocumentLine_Id");
        // An empty grid has no row to bookmark, which is why each later return to this bookmark
        // checks IsEmpty first.
        const TBookmark current = cdsMaster->IsEmpty() ? TBookmark() : cdsMaster->GetBookmark();
        if (!ofLine && !cdsMaster->IsEmpty()) charge = number(cdsMaster, "UnitCost");
        cdsMaster->First();
        bool first = true;
        while (!cdsMaster->Eof()) {
            if (ofLine ||
                (text("Document_Id").compare(document, Qt::CaseInsensitive) == 0 &&
                 text("DocumentLine_Id").compare(line, Qt::CaseInsensitive) == 0)) {
                // The charge is taken once, from the UnitCost of the first row, and the UnitCost
                // of later rows is not consulted.
                if (first && ofLine) charge = number(cdsMaster, "UnitCost");
                first = false;
                rows.append(
                    {number(cdsMaster, "Amount"), number(cdsMaster, "Quantity"), number(cdsMaster, "TotalWeight")});
                // Kept in step with rows: the bookmark at index i belongs to the share and the
                // amount at index i of the result.
                marks << cdsMaster->GetBookmark();
            }
            cdsMaster->Next();
        }
        if (!cdsMaster->IsEmpty()) cdsMaster->GotoBookmark(current);
        const int d = digits();
        const double scale = std::pow(10.0, d);
        // The charge line's quantity, which equal shares divide: the opener's; from the menu, the line's as its shares
        // hold it (one when they hold none yet).
        double chargeQty = VarToStr(defaultValue(8)).toDouble();
        if (!ofLine) {
            chargeQty = 0;
            // Going through the bookmarks limits the sum to this line's rows: shares of 0.2, 0.3
            // and 0.5 give a charge quantity of 1.
            for (const TBookmark &m : marks) {
                cdsMaster->GotoBookmark(m);
                chargeQty += number(cdsMaster, "QtyToAssign");
            }
            if (chargeQty <= 0) chargeQty = 1;
            if (!cdsMaster->IsEmpty()) cdsMaster->GotoBookmark(current);
        }
        // The charge goes over as a whole number of the smallest units, so the parts can add up
        // exactly. It is rounded, not cut, because a double product can fall short: 0.29 times 100
        // is 28.999999999999996 and must become 29.
        const ItemChargeSpread::TResult r =
            ItemChargeSpread::Spread(Method, qRound64(charge * scale), chargeQty, rows, d);
        if (!r.error.isEmpty()) {
            MessageDlgEx(rows.isEmpty() ? MessageTextOr(QStringLiteral("inf_SelectLinesForAssign"), r.error) : r.error,
                         mtInformation, MsgButtons({mbOK}), 0);
            // Having no rows is only a notice to the user, so it returns 0; a refused basis, such
            // as weights that total 0, returns -1, which miDistributeClick reports as an error.
            return rows.isEmpty() ? 0 : -1;
        }
        // Raised before the first Edit, so that no write of QtyToAssign below starts the
        // recalculation of the amount.
        m_spreading = true;
        for (int i = 0; i < marks.size(); ++i) {
            cdsMaster->GotoBookmark(marks[i]);
            cdsMaster->Edit();
            cdsMaster->FieldByName(QStringLiteral("QtyToAssign"))->SetAsFloat(r.shares[i]);
            // Back from the smallest units to money: with 2 decimals, 334 is stored as 3.34.
            cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->SetAsFloat(double(r.amounts[i]) / scale);
            cdsMaster->Post();
        }
        m_spreading = false;
        if (!cdsMaster->IsEmpty()) cdsMaster->GotoBookmark(current);
        UpdateActionState();
        return 0;
    } catch (const std::exception &e) {
        // Cleared on the failure path too; left set, it would stop amounts from following
        // quantities typed later.
        m_spreading = false;
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdItemChargeAssigment.ItemChargeDistribution"));
    }
    return -1;
}

void TfEdItemChargeAssigment::miDistributeClick(TObject *)
{
    // The index of the chosen option is used unchanged as the method number, so the options, in
    // the stored message text as well as in this default, must stand in the order of
    // ItemChargeSpread's methods.
    const int method =
        DoShowSelectOptionsForm(this,
                                MessageTextOr(QStringLiteral("str_ItemChargeAssigment"),
                                              QStringLiteral("По стойност,Равномерно,По тегло,По количество")),
                                0, QStringLiteral("Разпределяне на доп. р-д"));
    // A negative answer means no way was chosen, and the shares stay untouched.
    if (method < 0) return;
    if (ItemChargeDistribution(method) < 0)
        TELException(QStringLiteral("Error ItemChargeDistribution"),
                     QStringLiteral("TfEdItemChargeAssigment.miDistributeClick"));
}

bool TfEdItemChargeAssigment::ProcessSelectedRecords(const TSelectionList &Records, const TShowOption &ShowOption,
                                                     bool SelectWithoutClose)
{
    // An empty choice would leave a blank row behind.
    if (Records.isEmpty()) return true;
    // The row is appended before the base takes over, so the records meet a new row and not the
    // one the user was on.
    cdsMaster->Append();
    return TfBaseEditGrid::ProcessSelectedRecords(Records, ShowOption, SelectWithoutClose);
}

// Takes the ticked entries from the list and afterwards cuts pblDefaultValues back to its former
// length, also when an exception passes through. Entries left at the end would disturb the reads
// by position and the checks of the size, such as the one that looks for Doc_Id at position 10.
bool TfEdItemChargeAssigment::ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption)
{
    const auto count = pblDefaultValues.size();
    bool result = false;
    try {
        result = ProcessSelectedRecords(Records, ShowOption, false);
    } catch (...) {
        while (pblDefaultValues.size() > count) pblDefaultValues.removeLast();
        throw;
    }
    while (pblDefaultValues.size() > count) pblDefaultValues.removeLast();
    return result;
}

// Opens the list of item entries to choose from. Two conditions shape it: restrict keeps to the
// company and the fitting entry types, while filter narrows it to one document only when the
// opener's kind is 3 or 4 and position 10 holds a non-null Doc_Id.
void TfEdItemChargeAssigment::acDocumentLineAccessExecute(TObject *)
{
    try {
        // Position 9 must exist; this also makes the direct write to position 3 below stay within
        // the list.
        if (pblDefaultValues.size() < 10) return;
        const QString entryType = VarToStr(defaultValue(6)).trimmed();
        const bool sale = !entryType.isEmpty() && entryType != QLatin1String("0");
        // An entry type of 1 gives "(1)" and reads the sales amount; an empty one or 0 gives "(0,
        // 2)" and reads the purchase amount.
        const QString kinds = sale ? QStringLiteral("(") + entryType + QStringLiteral(")") : QStringLiteral("(0, 2)");
        const Variant restrict =
            FilterRows()
                .Where(QStringLiteral("G_LItemEntry.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("G_LItemEntry.EntryType"), QStringLiteral("IN"), kinds);
        Variant filter = Variant::Null();
        // The opener's kind of document: the first access sets the default to 0 for the rows it adds, and a second
        // one must still keep to the corrected invoice.
        if (!m_openerDocType) m_openerDocType = VarToStr(defaultValue(3)).trimmed().toInt();
        const int docType = *m_openerDocType;
        if ((docType == 3 || docType == 4) && pblDefaultValues.size() > 10 &&
            pblDefaultValues[10].FieldName.compare(QLatin1String("Doc_Id"), Qt::CaseInsensitive) == 0 &&
            !VarIsNull(defaultValue(10)))
            filter = FilterRows().Where(QStringLiteral("G_ItemValueEntry.Document_Id"), QStringLiteral("="),
                                        VarToStr(defaultValue(10)));
        if (sale) pblDefaultValues[3].Value = Variant(0);
        const QString amount = sale ? QStringLiteral("SalesAmount_Actual") : QStringLiteral("PurchAmount_Actual");
        bool inSelector = false;
        TShowOption options;
        options.Include(so_SelectMulty);
        options.Include(so_AllowEdit);
        // The two field lists pair up by position: Id fills ValueEntry_Id, ItemEntry_Id fills
        // AppliesToItemEntry_Id, and so on to Quantity. The chosen amount column stands seventh,
        // opposite Amount, so a field added to one list needs its partner at the same place in the
        // other.
        GetSelector(10610,
                    QStringLiteral("Id,ItemEntry_Id,Item_Id,Description,Document_Id,DocDetail_Id,") + amount +
                        QStringLiteral(",Quantity"),
                    QStringLiteral("ValueEntry_Id,AppliesToItemEntry_Id,Item_Id,Description,AppliesToDoc_Id,"
                                   "AppliesToDocLine_Id,Amount,Quantity"),
                    cdsMaster, filter, restrict, false, inSelector, false, options, TDefaultValues(), this,
                    QStringLiteral("<#NoField#>"));
        UpdateActionState();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()),
                     QStringLiteral("TfEdItemChargeAssigment.acDocumentLineAccessExecute"));
    }
}

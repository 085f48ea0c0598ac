/*
 * Fills the quick-links panel with counts for one contragent and turns a click on a count into a
 * filtered grid query. FormShow or ProcessSelectedRecords sets the contragent members, then
 * FillCounts writes the counts by position into the items FormCreate built. A click passes the
 * item's index to KindFilter and on to ReloadQuery, so one number ties together caption, count,
 * filter and query. When the grid data opens, it is sorted by document and FieldGetText blanks the
 * repeated number and date, using a cached set of row keys that is reset on each open and close.
 */
#include "sales/history/uBrSalesHistory.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/StdCtrls.h"

// The contragent above the grid; the counts on the quick-links panel (FormCreate).
CORVAN_SCREEN(TfBrSalesHistory, R"~(
set self Caption="История на продажбите"
set tsMaster Caption="Документи"
object lbContragent: TLabel in TabSheet1 Left=8 Top=12 Width=80 Height=15 Caption="Контрагент"
object cbContragentId: TwwDBComboBox in TabSheet1 Left=92 Top=8 Width=320 Height=23
on cbContragentId.OnDropDown cbContragentIdDropDown
)~",
              {SCREEN_HANDLER(TfBrSalesHistory, FormCreate), SCREEN_HANDLER(TfBrSalesHistory, FormShow),
               SCREEN_HANDLER(TfBrSalesHistory, cbContragentIdDropDown)});

namespace {

// The position in this array is the kind. FillCounts matches the server's counts to it, KindFilter
// chooses the filter by it and ibFloatItemClick derives the query number from it, so a caption
// that is inserted or moved shifts all three.
const char *const kKindCaptions[TfBrSalesHistory::KindCount] = {
    "Оферти продажба",    "Оферти доставка",   "Поръчки продажба", "Поръчки доставка",
    "Продажби",           "Доставки",          "КИ продажба",      "КИ Доставка",
    "Осч. Продажби",      "Осч. Доставки",     "Осч. КИ Продажба", "Осч. КИ Доставкаа",
    "Изписване на стоки", "Складова разписка", "Сервизни поръчки", "Осч. Сервизни поръчки"};

// Screen number of the contragent lookup that the combo's drop-down opens.
const int kContragentLookupFormId = 410;
const char *const kGroupIndex = "Idx";

// One filter row: field, operator, value and the word that joins it to the next row. The last row
// of a filter passes an empty join.
Variant row(const QString &Field, const Variant &Value, const char *Join)
{
    return VarArrayOf({Variant(Field), Variant(QStringLiteral("=")), Value, Variant(QString::fromLatin1(Join))});
}

// Null when there is no bar or it has no panel yet, so FillCounts must test the result before
// writing counts.
TInspectorPanel *countsPanel(TInspectorBar *Bar)
{
    return Bar && Bar->PanelCount() > 0 ? Bar->Panels(0) : nullptr;
}

// The name as the text of the contragent box, which has no items: its drop-down opens the lookup and no list of
// its own drops over it.
void showText(TwwDBComboBox *Combo, const QString &Text)
{
    Combo->Items()->Clear();
    Combo->SetText(Text);
}

// Adds a hidden row count under the given name. A name already present is left alone, so the
// repeated calls from cdsMasterAfterClose do not pile up duplicates.
void addAggregate(TClientDataSet *Data, const char *Name)
{
    if (!Data || Data->Aggregates().Find(QString::fromLatin1(Name))) return;
    TAggregate *a = Data->Aggregates().Add();
    a->SetAggregateName(QString::fromLatin1(Name));
    a->SetExpression(QStringLiteral("COUNT(*)"));
    a->SetVisible(false);
    a->SetActive(true);
}
}   // namespace

TfBrSalesHistory::~TfBrSalesHistory() = default;

void TfBrSalesHistory::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilterMultyQuery::FormCreate(Sender);
    try {
        // Not typed into: the name shows as the box's text, the contragent is chosen in the lookup.
        cbContragentId->SetStyle(csDropDown);
        cbContragentId->SetReadOnly(true);
        // After the clear, the contragent box is the only entry in the list of filter controls.
        prFilterControls.clear();
        FilterControlInfo info;
        info.fControl = cbContragentId;
        info.fField = QStringLiteral("Id");
        info.fDisplayField = QStringLiteral("Name");
        prFilterControls.append(info);
        if (ibFloat) {
            // With the old panels gone, the one added next has index 0, which countsPanel and
            // ibFloatItemClick both rely on.
            ibFloat->ClearPanels();
            TInspectorPanel *panel = ibFloat->AddPanel(QStringLiteral("Документи"));
            for (const char *caption : kKindCaptions) {
                TInspectorItem *item = panel->AddItem(QString::fromUtf8(caption), ptInteger);
                item->SetReadOnly(true);
                // Each kind shows 0 until FillCounts receives an answer.
                item->SetIntValue(0);
            }
            ibFloat->OnItemClick = TInspectorItemEvent(this, &TfBrSalesHistory::ibFloatItemClick);
        }
        addAggregate(cdsMaster, "TotalData");
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSalesHistory.FormCreate");
    }
}

// Takes over the contragent handed in by the opener, if there is one, and requests its counts.
// Without default values no request is made and the box shows whatever name is already held.
void TfBrSalesHistory::FormShow(TObject *Sender)
{
    TfBaseEditGridFilterMultyQuery::FormShow(Sender);
    try {
        if (dbgMaster) dbgMaster->SetTitleButtons(false);
        if (ibFloat && pFloat) {
            // The panel as wide as its captions and a count need, its scroll bar included: it never scrolls sideways
            // and its counts stay whole. The frame around the bar: 4 pixels.
            const int width = ibFloat->FitCaptions(QStringLiteral("99999")) + 4;
            // The panel is only widened: one that is already wider keeps its width.
            if (pFloat->FullWidth() < width) pFloat->SetFullWidth(width);
        }
        // The test for empty makes position 0 valid; the code and the name are checked separately
        // because an opener may pass fewer values.
        if (!pblDefaultValues.isEmpty()) {
            // Read by position: the callers give the id, the code and the name.
            const TDefaultValues values = pblDefaultValues;
            PblConId = VarToStr(values[0].Value);
            if (values.size() > 1) PblConNo = VarToStr(values[1].Value);
            if (values.size() > 2) pblConName = VarToStr(values[2].Value);
            // Cleared once used, so that showing the form again does not put the opener's
            // contragent back over one chosen since.
            pblDefaultValues.clear();
            FillCounts();
        }
        showName();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSalesHistory.FormShow");
    }
}

void TfBrSalesHistory::showName()
{
    showText(cbContragentId, pblConName);
}

// Copies the returned array into the panel items by position. A missing server, a nonzero result
// or an answer that is not an array returns before any item is touched.
void TfBrSalesHistory::FillCounts()
{
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        Variant values;
        const int result = server->GetCountOfDocsSalesHystory(PblConId, 0, 0, values);
        TInspectorPanel *panel = countsPanel(ibFloat);
        if (result != 0 || values.IsNull() || !VarIsArray(values) || !panel) return;
        // The array need not start at 0. With bounds 1 to 16, low is 1 and i runs from 0 to 15,
        // reading values[1] to values[16].
        const int low = VarArrayLowBound(values, 1);
        // Stops at the shorter of the array and the panel; items beyond a short array keep their
        // number. Text that is not a whole number counts as 0.
        for (int i = 0; i <= VarArrayHighBound(values, 1) - low && i < panel->ItemCount(); ++i)
            panel->Items(i)->SetIntValue(StrToIntDef(VarToStr(values[low + i]).trimmed(), 0));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSalesHistory.FillCounts");
    }
}

// Builds the filter that goes with the query of the same kind. A kind outside 0 to 15 gives Null,
// on which ibFloatItemClick stops.
Variant TfBrSalesHistory::KindFilter(int Kind) const
{
    const Variant id(PblConId);
    const QString contragent = QStringLiteral("Contragent_Id");
    if (Kind >= 0 && Kind < 8) {
        // The documents being written, sale (even) and purchase (odd) headers by their document type (0 offer,
        // 1 order, 2 invoice, 3 credit memo), as the server counts them.
        const QString type =
            Kind % 2 == 0 ? QStringLiteral("D_SaleHeader.DocumentType") : QStringLiteral("D_PurchHeader.DocumentType");
        // Kind 5 is odd and 5 / 2 is 2, so its rows read Contragent_Id = id AND
        // D_PurchHeader.DocumentType = 2.
        return VarArrayOf({row(contragent, id, "AND"), row(type, Variant(Kind / 2), "")});
    }
    // These six kinds share one filter on the contragent alone; only the query number tells them
    // apart.
    if (Kind >= 8 && Kind < 14) return VarArrayOf({row(contragent, id, "")});
    // The two service order kinds hold the contragent in a different column.
    if (Kind == 14 || Kind == 15) return VarArrayOf({row(QStringLiteral("InvToContragent_Id"), id, "")});
    return Variant::Null();
}

void TfBrSalesHistory::ibFloatItemClick(TObject *, TInspectorPanel *Panel, TInspectorItem *Item)
{
    try {
        if (!Item || !Panel || Panel->Index() != 0) return;
        const int kind = Item->Index();
        const Variant filter = KindFilter(kind);
        if (filter.IsNull()) return;
        // The first two query numbers are not kinds, hence the shift by 2: item 0 runs query 2 and
        // item 15 runs query 17.
        ReloadQuery(SalesHistoryFormId, filter, kind + 2);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSalesHistory.ibFloatItemClick");
    }
}

void TfBrSalesHistory::cbContragentIdDropDown(TObject *)
{
    try {
        // The order of the asked fields is a contract with ProcessSelectedRecords, which reads
        // them back at positions 1, 2 and 3.
        DoExecuteControlSelector(kContragentLookupFormId, QStringLiteral("Id,Name,Code"), cbContragentId,
                                 Variant::Null(), Variant::Null(), TDefaultValues(), QString());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSalesHistory.cbContragentIdDropDown");
    }
}

// Tells its own lookup's answer from others by the control in the first entry, and leaves the rest
// to the base class. True means the choice was taken; an exception is logged and gives false.
bool TfBrSalesHistory::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                              bool inSelectorWithoutClose)
{
    try {
        const bool hasRow = !inSelectedRecords.isEmpty() && !inSelectedRecords.first().isEmpty();
        // hasRow is tested first, since first() may not be called on an empty list.
        if (!hasRow || inSelectedRecords.first().first().cdsControl != cbContragentId.get())
            return TfBaseEditGridFilterMultyQuery::ProcessSelectedRecords(inSelectedRecords, inShowOption,
                                                                          inSelectorWithoutClose);
        // After the control's own entry come the asked fields in order: id, name, code.
        const TRecordLine &chosen = inSelectedRecords.first();
        // A line shorter than expected yields Null for the absent field instead of reading past
        // its end.
        auto at = [&chosen](int i) { return i < chosen.size() ? chosen[i].FieldValue : Variant::Null(); };
        PblConId = VarToStr(at(1));
        pblConName = VarToStr(at(2));
        PblConNo = VarToStr(at(3));
        FillCounts();
        // The open lines belong to the previous contragent, so they are closed; the grid fills
        // again when a kind is clicked.
        if (!pblUsedCDS.isEmpty() && pblUsedCDS[0].CDS) pblUsedCDS[0].CDS->Close();
        showName();
        ClearPanelItemsFormat();
        return true;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSalesHistory.ProcessSelectedRecords");
    }
    return false;
}

// Sorts the opened lines by document, hooks FieldGetText to the two document fields and moves
// their columns to the front. Data without both fields is left as it opened.
void TfBrSalesHistory::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGridFilterMultyQuery::cdsMasterAfterOpen(DataSet);
    try {
        auto *data = dynamic_cast<TClientDataSet *>(DataSet);
        TField *number = data ? data->FindField(QStringLiteral("DocumentNo")) : nullptr;
        TField *date = data ? data->FindField(QStringLiteral("DocumentDate")) : nullptr;
        FGroupStarts.clear();
        // No row count equals -1, so the first cell drawn makes FieldGetText rebuild the set.
        FGroupRows = -1;
        if (!number || !date) return;
        // The definition is added once and found again on later opens.
        if (!data->IndexDefs().Find(QString::fromLatin1(kGroupIndex))) {
            TIndexDef &index =
                data->IndexDefs().Add(QString::fromLatin1(kGroupIndex), QStringLiteral("DocumentNo;DocumentDate"));
            index.GroupingLevel = 1;
        }
        // The sort brings lines of one document next to each other, which findGroupStarts needs
        // because it compares a row only with the one before.
        data->SetIndexName(QString::fromLatin1(kGroupIndex));
        number->OnGetText = TFieldGetTextEvent(this, &TfBrSalesHistory::FieldGetText);
        date->OnGetText = TFieldGetTextEvent(this, &TfBrSalesHistory::FieldGetText);
        number->SetIndex(0);
        date->SetIndex(1);
        if (dbgMaster) {
            QStringList columns = dbgMaster->Selected();
            if (!columns.isEmpty()) {
                // A stored layout lists its columns: the number and the date go first there too.
                auto named = [&columns](const QString &field) {
                    for (int i = 0; i < columns.size(); ++i)
                        if (columns[i].section(QLatin1Char('\t'), 0, 0).compare(field, Qt::CaseInsensitive) == 0)
                            return i;
                    return -1;
                };
                // The date moves first and the number second, so the number ends up in front:
                // Code, DocumentNo, DocumentDate becomes DocumentDate, Code, DocumentNo and then
                // DocumentNo, DocumentDate, Code. The second search runs on the list as already
                // changed.
                int i = named(QStringLiteral("DocumentDate"));
                if (i >= 0) columns.move(i, 0);
                i = named(QStringLiteral("DocumentNo"));
                if (i >= 0) columns.move(i, 0);
                dbgMaster->SetSelected(columns);
            }
            dbgMaster->NotifyChanged(pcData);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSalesHistory.cdsMasterAfterOpen");
    }
}

void TfBrSalesHistory::cdsMasterAfterClose(TDataSet *DataSet)
{
    TfBaseEditGridFilterMultyQuery::cdsMasterAfterClose(DataSet);
    try {
        FGroupStarts.clear();
        FGroupRows = -1;
        // The next query may lack the document fields, so the index is deselected here and
        // cdsMasterAfterOpen selects it again only when both exist.
        if (auto *data = dynamic_cast<TClientDataSet *>(DataSet)) data->SetIndexName(QString());
        addAggregate(cdsMaster, "TotalPopulation");
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSalesHistory.cdsMasterAfterClose");
    }
}

// Walks the rows in display order and keeps the key of each one that starts a new document. For
// rows 12, 12, 13 of the same date it keeps the keys of the first and the third.
void TfBrSalesHistory::findGroupStarts()
{
    FGroupStarts.clear();
    auto *data = cdsMaster.get();
    const int n = data ? data->DisplayRecordCount() : 0;
    // Stored before the fields are checked, so that a search that finds no fields is not repeated
    // for every cell.
    FGroupRows = n;
    TField *key = data ? data->FindField(QStringLiteral("Id")) : nullptr;
    TField *number = data ? data->FindField(QStringLiteral("DocumentNo")) : nullptr;
    TField *date = data ? data->FindField(QStringLiteral("DocumentDate")) : nullptr;
    if (!key || !number || !date) return;
    const int k = data->Fields().indexOf(key), nn = data->Fields().indexOf(number), d = data->Fields().indexOf(date);
    QString lastNo, lastDate;
    for (int r = 0; r < n; ++r) {
        const QString no = VarToStr(data->DisplayValue(r, nn)), day = VarToStr(data->DisplayValue(r, d));
        // The first row needs its own test: with an empty number and date it would equal the
        // initial empty strings and be missed.
        if (r == 0 || no != lastNo || day != lastDate) FGroupStarts.insert(VarToStr(data->DisplayValue(r, k)));
        lastNo = no;
        lastDate = day;
    }
}

// Produces the field's normal text, then empties it unless the current row starts a document.
// Without an Id field the text stays on every row.
void TfBrSalesHistory::FieldGetText(TField *Sender, QString &Text, bool DisplayText)
{
    try {
        if (!Sender) return;
        TDataSet *data = Sender->DataSet();
        {
            // The field's own text (its display format) without this handler.
            const TFieldGetTextEvent own = Sender->OnGetText;
            // The handler is taken off while the field formats itself, otherwise asking for the
            // text would call this method again without end.
            Sender->OnGetText = TFieldGetTextEvent();
            try {
                Text = DisplayText ? Sender->DisplayText() : Sender->Text();
            } catch (...) {
                // Put back on failure too, or the field would lose its handler for all later
                // cells.
                Sender->OnGetText = own;
                throw;
            }
            Sender->OnGetText = own;
        }
        TField *key = data ? data->FindField(QStringLiteral("Id")) : nullptr;
        if (!key) return;
        // The row count marks what the cached set was built for, so the rows are walked once and
        // not for every cell.
        if (FGroupRows != data->DisplayRecordCount()) {
            // Reading the rows must not run this handler again: the key and the grouped fields are read as values.
            findGroupStarts();
        }
        if (!FGroupStarts.contains(key->AsString())) Text.clear();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSalesHistory.FieldGetText");
        throw;
    }
}

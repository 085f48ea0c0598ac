/*
 * Keeps the state behind a grid bound to a TDataSet: which columns are shown, which records are
 * marked, and how keys, clicks and column changes act on the data. The column list is not stored
 * but built on demand from the Selected list, the settings kept per field and the open dataset's
 * fields; setters change the first two and then call Changed. A data link feeds dataset
 * notifications into DataChanged, which drops state that no longer applies before announcing the
 * change. Marks and the range anchor are bookmarks rather than row numbers. Since event handlers
 * and reads can end the grid, code that goes on after them tests a weak pointer first.
 */
#include "platform/ui/DBGrids.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/RecordStore.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ImgList.h"

#include <QtCore/QHash>

namespace {
// Opening, closing and layout changes pass true, so the columns are announced as changed too;
// changes of records or values pass false and announce only data. The raw grid pointer relies on
// the link living inside that grid's own Impl.
class TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TwwDBGrid *grid) : m_grid(grid) {}

protected:
    void ActiveChanged() override { m_grid->DataChanged(true); }
    void LayoutChanged() override { m_grid->DataChanged(true); }
    void DataSetChanged() override { m_grid->DataChanged(false); }
    void RecordChanged(TField *) override { m_grid->DataChanged(false); }

private:
    TwwDBGrid *m_grid;
};
}   // namespace

// Marks are held twice, in a list for order and in a hash for lookup. Both must change together,
// so the code goes through mark, unmark and clear rather than touching either one alone.
struct TwwDBGrid::Impl {
    explicit Impl(TwwDBGrid *g) : link(g) {}
    TGridDataLink link;
    // Marked records in marking order, and by record id (with the generation of the record marked there).
    QList<TBookmark> marked;
    QHash<uint32_t, uint32_t> markedGen;
    TBookmark anchor;   // where a range selection starts
    TWeak<TImageList> titleImages;
    // The values of the line the grid added (Ins, Down in an empty grid) as its new-record handlers left them: the
    // line is still empty while its values are these. Known only for a line the grid added itself.
    QList<Variant> newRow;
    bool newRowKnown = false;

    // Only stored and internally calculated fields count. A difference in another kind of field
    // does not make a new line look written to.
    static QList<Variant> valuesOf(const TDataSet *ds)
    {
        QList<Variant> v;
        for (const TField *f : ds->Fields())
            if (f && (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc)) v << f->Value();
        return v;
    }
    // Call this right after Insert or Append, when the new-record handlers have run but the user
    // has typed nothing. If the dataset did not end up in dsInsert, the snapshot is emptied
    // instead.
    void noteNewRow(const TDataSet *ds)
    {
        newRowKnown = ds->State() == dsInsert;
        newRow = newRowKnown ? valuesOf(ds) : QList<Variant>();
    }
    // A new line nobody wrote to since it was added.
    bool newRowEmpty(const TDataSet *ds) const
    {
        if (ds->State() != dsInsert) return false;
        // Without a snapshot, as for a line the program inserted itself, the dataset's Modified
        // flag has to decide.
        if (!newRowKnown) return !ds->Modified();
        // Values are compared instead of asking Modified, so defaults filled in by handlers still
        // count as empty, and so does a text that was typed and then put back.
        return valuesOf(ds) == newRow;
    }

    // The id alone is not enough: a mark made for id 7, generation 1 does not match a bookmark
    // with id 7, generation 2.
    bool isMarked(const TBookmark &b) const
    {
        auto it = markedGen.constFind(b.Id);
        return it != markedGen.constEnd() && *it == b.Gen;
    }
    // Empty bookmarks and repeated marks are ignored, so each id is in the list at most once and
    // SelectedCount counts distinct records.
    void mark(const TBookmark &b)
    {
        if (b.IsEmpty() || isMarked(b)) return;
        unmark(b.Id);   // a mark of a former record in the same place
        marked.append(b);
        markedGen.insert(b.Id, b.Gen);
    }
    // Removes by id whatever the generation is. The hash is asked first, so the list is scanned
    // only when there is something to remove.
    void unmark(uint32_t id)
    {
        if (!markedGen.remove(id)) return;
        marked.removeIf([id](const TBookmark &m) { return m.Id == id; });
    }
    void clear()
    {
        marked.clear();
        markedGen.clear();
    }
};

namespace {
// Two empty bookmarks are not the same record, because an empty one names none.
bool sameRecord(const TBookmark &a, const TBookmark &b)
{
    return !a.IsEmpty() && a == b;
}

// A column line of the Selected list: field, width, title, read-only flag.
QString columnLine(const TDBGridColumn &c)
{
    // The order must match what SetSelected reads back, for example NAME, 20, Full name and F with
    // tabs between them.
    return QStringList{c.FieldName, QString::number(c.DisplayWidth), c.Title,
                       c.ReadOnly ? QStringLiteral("T") : QStringLiteral("F")}
        .join(QLatin1Char('\t'));
}
}   // namespace

TwwDBGrid::TwwDBGrid(TComponent *AOwner) : TCustomControl(AOwner), d(new Impl(this)), m_titleFont(this)
{
    SetTabStop(true);
    SetColor(clWindow);
}

TwwDBGrid::~TwwDBGrid() = default;

TDataSource *TwwDBGrid::DataSource() const
{
    return d->link.DataSource();
}
void TwwDBGrid::SetDataSource(TDataSource *ds)
{
    // The link is switched first, then the marks go, because they name records of the former
    // dataset. DataChanged would clear them only if the new dataset is absent or closed.
    d->link.SetDataSource(ds);
    d->clear();
    DataChanged(true);
}
TDataSet *TwwDBGrid::DataSet() const
{
    return d->link.DataSet();
}

// Merges each line into the settings of its field. Parts a line leaves out keep their earlier
// setting, so NAME, tab, 20 changes only the width, and fields no longer listed keep their
// settings for later.
void TwwDBGrid::SetSelected(const QStringList &list)
{
    m_selected = list;
    for (const QString &line : list) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        TDBGridColumn *c = find(parts.value(0));
        if (!c) {
            m_settings.append(TDBGridColumn());
            m_settings.last().FieldName = parts.value(0);
            // The pointer is taken after the append, since appending may move the list's elements.
            c = &m_settings.last();
        }
        bool ok = false;
        int w = parts.value(1).toInt(&ok);
        // A width that is missing or not a number leaves the present one alone; without the check
        // it would become 0.
        if (ok) c->DisplayWidth = w;
        if (parts.size() > 2) c->Title = parts.value(2);
        if (parts.size() > 3) c->ReadOnly = parts.value(3).compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0;
    }
    Changed(pcColumns);
}

// Field names match without regard to case. The pointer is into m_settings, so it must not be used
// after another entry is appended; null means the field has no settings yet.
TDBGridColumn *TwwDBGrid::find(const QString &fieldName)
{
    for (TDBGridColumn &c : m_settings)
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const TDBGridColumn *TwwDBGrid::find(const QString &fieldName) const
{
    // The cast only shares the lookup, which changes nothing.
    return const_cast<TwwDBGrid *>(this)->find(fieldName);
}

// Column indexes elsewhere in the grid, m_selectedIndex among them, are positions in this filtered
// list. Hiding column 1 of four therefore turns the former column 2 into column 1.
QList<TDBGridColumn> TwwDBGrid::Columns() const
{
    QList<TDBGridColumn> out = AllColumns();
    out.removeIf([](const TDBGridColumn &c) { return !c.Visible; });
    return out;
}

void TwwDBGrid::SetColumnVisible(const QString &fieldName, bool visible)
{
    TDBGridColumn *c = find(fieldName);
    if (!c) {
        // A field without settings is visible already, so showing it needs no entry.
        if (visible) return;
        m_settings.append(TDBGridColumn());
        m_settings.last().FieldName = fieldName;
        c = &m_settings.last();
        // A new entry must take over the field's own width: AllColumns uses the field's width only
        // while no entry exists, so the column would otherwise jump to the default width.
        if (TDataSet *ds = DataSet(); ds && ds->Active())
            if (TField *f = ds->FindField(fieldName)) c->DisplayWidth = f->DisplayWidth();
    }
    if (c->Visible == visible) return;
    c->Visible = visible;
    Changed(pcColumns);
}

bool TwwDBGrid::ColumnVisible(const QString &fieldName) const
{
    const TDBGridColumn *c = find(fieldName);
    return !c || c->Visible;
}

// The Selected list, when not empty, decides the columns and their order; otherwise the dataset's
// visible fields do. With the dataset closed, listed columns still appear from their settings
// alone, while without a list the result is empty.
QList<TDBGridColumn> TwwDBGrid::AllColumns() const
{
    QList<TDBGridColumn> out;
    TDataSet *ds = DataSet();
    auto make = [&](const QString &name, TField *f) {
        TDBGridColumn c;
        if (const TDBGridColumn *s = find(name)) c = *s;
        c.FieldName = f ? f->FieldName() : name;
        // The field supplies only what the settings leave open: the label for an empty title, the
        // width where there is no entry.
        if (c.Title.isEmpty() && f) c.Title = f->DisplayLabel();
        if (!find(name) && f) c.DisplayWidth = f->DisplayWidth();
        // The field can make a column read-only but cannot lift a read-only setting.
        if (f && f->ReadOnly()) c.ReadOnly = true;
        out.append(c);
    };
    if (!m_selected.isEmpty()) {
        for (const QString &line : m_selected) {
            QString name = line.section(QLatin1Char('\t'), 0, 0);
            TField *f = ds && ds->Active() ? ds->FindField(name) : nullptr;
            if (ds && ds->Active() && !f) continue;   // a listed field the dataset lacks is not shown
            make(name, f);
        }
    } else if (ds && ds->Active()) {
        for (TField *f : ds->Fields())
            if (f->Visible()) make(f->FieldName(), f);
    }
    return out;
}

// Gives the position among the shown columns, or -1 for a hidden or unknown field.
int TwwDBGrid::ColumnIndex(const QString &fieldName) const
{
    const QList<TDBGridColumn> cols = Columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TwwDBGrid::HasColumn(const QString &fieldName) const
{
    TDataSet *ds = DataSet();
    const bool active = ds && ds->Active();
    TField *f = active ? ds->FindField(fieldName) : nullptr;
    if (m_selected.isEmpty()) return f && f->Visible();
    if (active && !f) return false;   // a listed field the dataset lacks is not shown
    if (!ColumnVisible(fieldName)) return false;
    // The name is the text before the first tab, or the whole line when it has no tab. A string
    // view is compared so that no line is copied.
    for (const QString &line : m_selected)
        if (QStringView(line)
                .left(int(line.indexOf(QLatin1Char('\t')) < 0 ? line.size() : line.indexOf(QLatin1Char('\t'))))
                .compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Each use defines one setter that finds or creates the field's settings, stores the value and
// reports the given kind of change. A new entry first takes the field's display width, because
// AllColumns trusts the stored width as soon as an entry exists.
#define CORVAN_GRID_SETTING(Setter, member, type, change)                                                              \
    void TwwDBGrid::Setter(const QString &fieldName, type value)                                                       \
    {                                                                                                                  \
        TDBGridColumn *c = find(fieldName);                                                                            \
        if (!c) {                                                                                                      \
            m_settings.append(TDBGridColumn());                                                                        \
            m_settings.last().FieldName = fieldName;                                                                   \
            c = &m_settings.last();                                                                                    \
            if (TDataSet *ds = DataSet(); ds && ds->Active())                                                          \
                if (TField *f = ds->FindField(fieldName)) c->DisplayWidth = f->DisplayWidth();                         \
        }                                                                                                              \
        c->member = value;                                                                                             \
        Changed(change);                                                                                               \
    }
CORVAN_GRID_SETTING(SetColumnWidth, DisplayWidth, int, pcColumns)
CORVAN_GRID_SETTING(SetColumnReadOnly, ReadOnly, bool, pcColumns)
CORVAN_GRID_SETTING(SetFooterValue, FooterValue, const QString &, pcLayout)
CORVAN_GRID_SETTING(SetColumnEditor, Editor, TWinControl *, pcColumns)
CORVAN_GRID_SETTING(SetControlType, ControlType, const QString &, pcColumns)
CORVAN_GRID_SETTING(SetColumnColor, Color, TColor, pcColumns)
#undef CORVAN_GRID_SETTING

void TwwDBGrid::SetColumnAlignment(const QString &fieldName, TAlignment alignment)
{
    if (!find(fieldName)) SetColumnColor(fieldName, clDefault);   // the column's settings, as the setters make them
    TDBGridColumn *c = find(fieldName);
    c->Alignment = alignment;
    // From here on ColumnAlignment returns the stored value instead of deriving one from the
    // field's type.
    c->DefaultAlignment = false;
    Changed(pcColumns);
}

TColor TwwDBGrid::ColumnColor(const QString &fieldName) const
{
    const TDBGridColumn *c = find(fieldName);
    // clDefault means the column has no colour of its own and follows the grid's.
    return c && c->Color != clDefault ? c->Color : Color();
}

TAlignment TwwDBGrid::ColumnAlignment(const QString &fieldName) const
{
    const TDBGridColumn *c = find(fieldName);
    if (c && !c->DefaultAlignment) return c->Alignment;
    TDataSet *ds = DataSet();
    TField *f = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    // Without an explicit setting, numbers go right and everything else goes left, including
    // unknown fields and those of a closed dataset.
    return f && f->IsNumericType() ? taRightJustify : taLeftJustify;
}

bool TwwDBGrid::ColumnReadOnly(const QString &fieldName) const
{
    // The column's flag already includes the field's own ReadOnly, added by AllColumns. A field
    // that is not among the shown columns gets the grid's flag alone.
    for (const TDBGridColumn &c : Columns())
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c.ReadOnly || m_readOnly;
    return m_readOnly;
}

// Finds the next stop in one direction without wrapping round; -1 means there is none. With
// columns 0 to 3 where only 1 and 3 can be typed in, forward from 1 gives 3 and forward from 3
// gives -1. If no column can be typed in, each one is a stop, so forward from 1 gives 2.
int TwwDBGrid::TabColumn(int from, bool forward) const
{
    const QList<TDBGridColumn> cols = Columns();
    TDataSet *ds = DataSet();
    const bool active = ds && ds->Active();
    // The grid's own read-only flag changes as columns are entered (a list edits its selector columns only):
    // only the columns' and the fields' own rules decide.
    auto typed = [&](int i) {
        TField *f = active ? ds->FindField(cols[i].FieldName) : nullptr;
        return !cols[i].ReadOnly && f && f->CanModify();
    };
    bool any = false;
    for (int i = 0; i < cols.size() && !any; ++i) any = typed(i);
    const int step = forward ? 1 : -1;
    for (int i = from + step; i >= 0 && i < cols.size(); i += step)
        if (!any || typed(i)) return i;
    return -1;
}

namespace {
// A number's text without what groups its digits: spaces of any kind and the run-time's thousands separator
// (never the decimal separator). A typed text keeps a comma or a point, which may be its decimal separator.
QString ungrouped(const QString &text, bool typed)
{
    QString out;
    out.reserve(text.size());
    const QChar thousands = FormatSettings.ThousandSeparator;
    // With a comma for thousands and a point for decimals, the field text "1,234.5" becomes
    // "1234.5", while the same text typed keeps its comma for CellInputText to judge. Nothing is
    // dropped when both separators are the same character.
    const bool dropThousands = !thousands.isNull() && thousands != FormatSettings.DecimalSeparator &&
        !(typed && (thousands == QLatin1Char(',') || thousands == QLatin1Char('.')));
    for (const QChar c : text)
        if (!c.isSpace() && !(dropThousands && c == thousands)) out += c;
    return out;
}
}   // namespace

// Prepares typed text for a numeric field; text for other kinds, or without a field, passes
// unchanged. Integer fields only lose their grouping, so a typed comma or point stays in the text.
QString TwwDBGrid::CellInputText(const TField *field, const QString &text)
{
    const TColKind kind = field ? ColKindOf(field->DataType()) : TColKind::Str;
    if (kind != TColKind::Float && kind != TColKind::Bcd && kind != TColKind::Int) return text;
    QString out = ungrouped(text, true);
    if (kind == TColKind::Int) return out;
    // One separator, comma or point: the decimal one. With both, the last one is; the others group the digits.
    const qsizetype commas = out.count(QLatin1Char(',')), points = out.count(QLatin1Char('.'));
    if (commas + points == 0) return out;
    const qsizetype last = qMax(out.lastIndexOf(QLatin1Char(',')), out.lastIndexOf(QLatin1Char('.')));
    if (commas && points) {
        // In "1.234,5" the comma comes last, so the points are removed. The second pass then sees
        // "1234,5" with one separator and makes it the decimal one; only one kind is left, so it
        // cannot recurse again.
        const QChar grouping = out[last] == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        out.remove(grouping);
        return CellInputText(field, out);
    }
    // Several separators of one kind, as in "1,234,567", give no decimal position, so the text is
    // returned with them in place.
    if (commas + points != 1) return out;
    // A single separator is decimal even where it could group digits: "1,234" becomes "1.234" when
    // the decimal separator is a point.
    out[last] = FormatSettings.DecimalSeparator;
    return out;
}

QString TwwDBGrid::CellEditText(const TField *field)
{
    if (!field) return QString();
    const QString text = field->Text();
    const TColKind kind = ColKindOf(field->DataType());
    // Text made by an OnGetText handler need not be a plain number, so its spaces and separators
    // are left alone.
    if (field->OnGetText || (kind != TColKind::Float && kind != TColKind::Bcd && kind != TColKind::Int)) return text;
    return ungrouped(text, false);
}

bool TwwDBGrid::CellsReadOnly(const QString &fieldName) const
{
    TDataSet *ds = DataSet();
    TField *f = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    // One reason is enough: the column's or grid's flag, an image column, no such field (also when
    // the dataset is closed), or a field that refuses changes.
    return ColumnReadOnly(fieldName) || IsImageColumnType(ControlType(fieldName)) || !f || !f->CanModify();
}

bool TwwDBGrid::EffectiveReadOnly() const
{
    const TDataSet *ds = DataSet();
    // Without a dataset there is nothing to write to, which counts as read-only.
    return m_readOnly || !ds || !ds->CanModify();
}

QString TwwDBGrid::FooterValue(const QString &fieldName) const
{
    const TDBGridColumn *c = find(fieldName);
    return c ? c->FooterValue : QString();
}

TWinControl *TwwDBGrid::ColumnEditor(const QString &fieldName) const
{
    const TDBGridColumn *c = find(fieldName);
    return c ? c->Editor : nullptr;
}

QString TwwDBGrid::ControlType(const QString &fieldName) const
{
    const TDBGridColumn *c = find(fieldName);
    return c ? c->ControlType : QString();
}

// Recognises a control type such as "CheckBox;Y;N", where Y is the ticked value and N the unticked
// one. Both pointers may be null, and they are left untouched when the answer is false.
bool TwwDBGrid::IsCheckBoxColumn(const QString &fieldName, QString *ticked, QString *unticked) const
{
    const QStringList parts = ControlType(fieldName).split(QLatin1Char(';'));
    if (parts.size() < 3 || parts[0].compare(QLatin1String("CheckBox"), Qt::CaseInsensitive) != 0) return false;
    if (ticked) *ticked = parts[1];
    if (unticked) *unticked = parts[2];
    return true;
}

bool TwwDBGrid::ToggleCheckBox(const QString &fieldName)
{
    QString ticked, unticked;
    TDataSet *ds = DataSet();
    TField *f = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    if (!f || !IsCheckBoxColumn(fieldName, &ticked, &unticked) || CellsReadOnly(fieldName)) return false;
    // An empty dataset has no record to edit, unless a new line is open.
    if (ds->IsEmpty() && ds->State() != dsInsert) return false;
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    // Only the exact ticked value unticks; null and other values tick. With "CheckBox;Y;N", Y
    // becomes N while N and null become Y. The record is left in edit state, not posted.
    f->SetAsString(!f->IsNull() && f->AsString() == ticked ? unticked : ticked);
    return true;
}

TField *TwwDBGrid::SelectedField() const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) return nullptr;
    const QList<TDBGridColumn> cols = Columns();
    if (m_selectedIndex < 0 || m_selectedIndex >= cols.size()) return nullptr;
    return ds->FindField(cols[m_selectedIndex].FieldName);
}

// The index is stored unchecked, and SelectedField answers null for one outside the shown columns.
// EnterColumn is the way that checks the range and raises the column events.
void TwwDBGrid::SetSelectedIndex(int i)
{
    m_selectedIndex = i;
    Changed(pcSelection);
}

void TwwDBGrid::SelectRecord()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->RecordCount() == 0) return;
    d->mark(ds->GetBookmark());
    Changed(pcSelection);
}

void TwwDBGrid::UnselectRecord()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) return;
    const TBookmark b = ds->GetBookmark();
    // unmark goes by id alone, so this check keeps a mark that belongs to another record with the
    // same id.
    if (d->isMarked(b)) d->unmark(b.Id);
    Changed(pcSelection);
}

bool TwwDBGrid::IsSelectedRecord() const
{
    TDataSet *ds = DataSet();
    // The test for no marks comes first so that a bookmark is not fetched needlessly.
    return ds && ds->Active() && !d->marked.isEmpty() && d->isMarked(ds->GetBookmark());
}

int TwwDBGrid::SelectedCount() const
{
    return int(d->marked.size());
}

TBookmark TwwDBGrid::SelectedBookmark(int index) const
{
    if (index < 0 || index >= d->marked.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return d->marked[index];
}

void TwwDBGrid::UnselectAll()
{
    d->clear();
    Changed(pcSelection);
}

// Adds to the marks already there. The records are walked with the dataset's own cursor, so the
// position is saved first and restored if its bookmark is still valid.
void TwwDBGrid::SelectAll()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) return;
    TBookmark here = ds->GetBookmark();
    // Bound controls stay quiet during the walk. Each DisableControls needs its EnableControls,
    // hence the catch that calls it before passing the exception on.
    ds->DisableControls();
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) d->mark(ds->GetBookmark());
        if (ds->BookmarkValid(here)) ds->GotoBookmark(here);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    Changed(pcSelection);
}

TBookmark TwwDBGrid::Anchor() const
{
    return d->anchor;
}

// Marks the rows between the anchor and toRow, both included: anchor at row 5 and toRow 2 mark
// rows 2 to 5. It never removes marks, so going out to row 8 and back to 6 leaves 7 and 8 marked.
void TwwDBGrid::SelectRange(int toRow)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) return;
    const int rows = RowCount();
    if (toRow < 0 || toRow >= rows) return;
    int from = -1;
    // The anchor is a bookmark, so its present row has to be searched for; records may have moved
    // since it was set.
    if (!d->anchor.IsEmpty())
        for (int r = 0; r < rows && from < 0; ++r)
            if (sameRecord(d->anchor, ds->DisplayBookmark(r))) from = r;
    // When the anchor is not among the displayed rows, the current row becomes the new one.
    // Without a current row, only toRow is marked.
    if (from < 0) {
        from = CurrentRow();
        d->anchor = from >= 0 ? ds->DisplayBookmark(from) : TBookmark();
        if (from < 0) from = toRow;
    }
    for (int r = qMin(from, toRow); r <= qMax(from, toRow); ++r) d->mark(ds->DisplayBookmark(r));
    Changed(pcSelection);
}

void TwwDBGrid::GotoRow(int row, TShiftState shift)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || row < 0 || row >= RowCount()) return;
    TDispatchGuard g(this);
    // Cancel, Post and GotoBookmark can run handlers that end the grid, so self is tested after
    // them before members are used.
    TWeak<TwwDBGrid> self(this);
    if (ds->State() == dsInsert) {
        // Another row chosen while a new line is open: the line is left as a grid leaves it, dropped when nothing
        // was written to it since it was added, else posted (a refused post keeps it open, with its reason
        // shown), and the chosen row becomes the current one.
        // A marking click (Shift, Ctrl) moves nothing while the line is open.
        if (row == CurrentRow() || (m_multiSelect && (shift & (ssShift | ssCtrl)))) return;
        // The bookmark is taken before the new line closes, because the row numbers may shift once
        // it is dropped or moves to its place.
        const TBookmark b = ds->DisplayBookmark(row);
        if (b.IsEmpty()) return;
        if (d->newRowEmpty(ds))
            ds->Cancel();
        else
            ds->Post();
        // Still being in dsInsert means the line stayed open, so the move is given up. The chosen
        // record may also have gone meanwhile.
        if (!self || ds->State() == dsInsert || !ds->BookmarkValid(b)) return;
        ds->GotoBookmark(b);
        if (self) d->anchor = ds->GetBookmark();
        return;
    }
    // Shift wins when both Shift and Ctrl are held; without multi-selection neither has an effect.
    const bool range = m_multiSelect && (shift & ssShift);
    const bool toggle = m_multiSelect && !range && (shift & ssCtrl);
    // This must come before the move below, after which the current row is already the clicked
    // one. With row 2 current and no anchor, Shift and a click on row 6 mark rows 2 to 6.
    if (range && CurrentRow() >= 0 && (d->anchor.IsEmpty() || !ds->BookmarkValid(d->anchor)))
        d->anchor = ds->DisplayBookmark(CurrentRow());   // no anchor shown: the range starts here
    if (row != CurrentRow()) {
        const TBookmark b = ds->DisplayBookmark(row);
        if (b.IsEmpty()) return;
        ds->GotoBookmark(b);
        if (!self) return;
    }
    if (range) {
        // The row is asked for again because the move may have changed the numbering.
        SelectRange(CurrentRow());
        return;
    }
    // A plain or Ctrl click sets the start for the next Shift range. A plain click leaves existing
    // marks as they are.
    d->anchor = ds->GetBookmark();
    if (toggle) {
        if (IsSelectedRecord())
            UnselectRecord();
        else
            SelectRecord();
    }
}

void TwwDBGrid::KeyDown(Word &key, TShiftState shift)
{
    // The inherited handling runs first and may set key to 0, in which case none of the branches
    // below act.
    TCustomControl::KeyDown(key, shift);
    if (key == VK_INSERT && shift == 0) {
        // Ins adds a record before the current one, as the classic data grid does, where records may be added.
        TDataSet *ds = DataSet();
        // Only from browse state, so an edit in progress is not disturbed by the key.
        if (ds && ds->Active() && ds->State() == dsBrowse && ds->CanModify() && !EffectiveReadOnly()) {
            key = 0;
            ds->Insert();
            // The snapshot follows Insert at once, so that it holds just what the new-record
            // handlers wrote. GotoRow uses it to choose between dropping and posting the line.
            d->noteNewRow(ds);
        }
        return;
    }
    if (key == VK_DOWN && shift == 0) {
        // Down in a grid without records starts the first one, as Down past the last record does in the classic
        // data grid, where records may be added.
        TDataSet *ds = DataSet();
        if (ds && ds->Active() && ds->State() == dsBrowse && ds->IsEmpty() && ds->CanModify() && !EffectiveReadOnly()) {
            key = 0;
            ds->Append();
            d->noteNewRow(ds);
        }
        return;
    }
    if (!key || !m_multiSelect || !(shift & ssShift) || (shift & ssAlt)) return;
    const bool homeEnd = key == VK_HOME || key == VK_END;
    // Ctrl may be held only with Home and End (Ctrl+Shift+Home marks up to the first record as Shift+Home does).
    if ((shift & ssCtrl) && !homeEnd) return;
    if (!homeEnd && key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT) return;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->State() == dsInsert || ds->IsEmpty()) return;
    TWeak<TwwDBGrid> self(this);
    // The anchor is fixed before the cursor moves, so the range includes the record the user
    // started from.
    if (d->anchor.IsEmpty() || !ds->BookmarkValid(d->anchor)) d->anchor = ds->GetBookmark();
    // key is a reference, and 0 tells the caller it was used; the pressed key is kept aside for
    // the switch.
    const Word pressed = key;
    key = 0;
    switch (pressed) {
    case VK_UP:
        ds->Prior();
        break;
    case VK_DOWN:
        ds->Next();
        break;
    case VK_PRIOR:
        ds->MoveBy(-PageRows());
        break;
    case VK_NEXT:
        ds->MoveBy(PageRows());
        break;
    case VK_HOME:
        ds->First();
        break;
    default: {
        // The records not read yet come in steps with the program alive; when the user stops the read, the marks
        // reach the last record that arrived.
        auto *cds = dynamic_cast<TClientDataSet *>(ds);
        // ReadRestOfList also answers false outside browse state, so while a record is being
        // edited End goes only to the last record already read.
        const bool whole = !cds || cds->AllFetched() || ReadRestOfList();
        if (!self || DataSet() != ds || !ds->Active()) return;
        const bool onDemand = cds && cds->FetchOnDemand();
        // Fetching on demand is switched off for Last alone, so that it reads nothing more, and
        // the former setting comes back on the normal path and after an exception.
        if (cds && !whole) cds->SetFetchOnDemand(false);
        try {
            ds->Last();
        } catch (...) {
            if (cds) cds->SetFetchOnDemand(onDemand);
            throw;
        }
        if (cds) cds->SetFetchOnDemand(onDemand);
        // The rows read now are the view's too.
        if (cds && self) DataChanged(false);
        break;
    }
    }
    // The range reaches wherever the move ended. At the first record Up moves nothing, so the
    // range stays as it was.
    if (self) SelectRange(CurrentRow());
}

int TwwDBGrid::PageRows() const
{
    if (m_pageRows > 0) return m_pageRows;
    // A title row and rows of the font's height and a margin.
    const int rowHeight = qMax(8, -const_cast<TwwDBGrid *>(this)->Font()->Height() + 8);
    return qMax(1, Height() / rowHeight - 1);
}

int TwwDBGrid::CharWidth() const
{
    return m_charWidth;
}

void TwwDBGrid::SetCharWidth(int pixels)
{
    // At least 1, because CharsOfPixels divides by it.
    m_charWidth = qMax(1, pixels);
}

int TwwDBGrid::CharsOfPixels(int pixels) const
{
    const int cw = CharWidth();
    // Takes off 10 pixels and rounds to the nearest character: 80 pixels at 7 per character give
    // (70 + 3) / 7 = 10. Narrow widths still give 1.
    return qMax(1, (pixels - 10 + cw / 2) / cw);
}

int TwwDBGrid::ColumnPixelWidth(const QString &fieldName) const
{
    const int i = ColumnIndex(fieldName);
    return i < 0 ? 0 : PixelsOfChars(Columns()[i].DisplayWidth);
}

void TwwDBGrid::SetColumnPixelWidth(const QString &fieldName, int pixels)
{
    SetColumnWidth(fieldName, CharsOfPixels(pixels));
}

TImageList *TwwDBGrid::TitleImageList() const
{
    return d->titleImages.get();
}

void TwwDBGrid::SetTitleImageList(TImageList *list)
{
    // Held weakly: the grid does not own the list, and the getter returns null once it is gone.
    d->titleImages = TWeak<TImageList>(list);
    Changed(pcLayout);
}

int TwwDBGrid::SortedColumn() const
{
    auto *cds = dynamic_cast<TClientDataSet *>(DataSet());
    if (!cds || !cds->Active()) return -1;
    // Only the first field of the index counts, so "NAME;CITY" gives the position of NAME. Other
    // kinds of dataset, no index fields and a column not shown all give -1.
    const QString first = cds->IndexFieldNames().section(QLatin1Char(';'), 0, 0).trimmed();
    return first.isEmpty() ? -1 : ColumnIndex(first);
}

// The width is in characters, not pixels. An index outside the shown columns or a width below 1 is
// ignored and raises no event.
void TwwDBGrid::ResizeColumn(int index, int width)
{
    const QList<TDBGridColumn> cols = Columns();
    if (index < 0 || index >= cols.size() || width < 1) return;
    TDispatchGuard g(this);
    SetColumnWidth(cols[index].FieldName, width);
    // The column list, when there is one, keeps the new width too.
    for (QString &line : m_selected)
        if (line.section(QLatin1Char('\t'), 0, 0).compare(cols[index].FieldName, Qt::CaseInsensitive) == 0) {
            QStringList parts = line.split(QLatin1Char('\t'));
            while (parts.size() < 2) parts.append(QString());
            // A line holding only a name has been padded to two parts by now, so the index exists.
            // Title and read-only parts further on are kept.
            parts[1] = QString::number(width);
            line = parts.join(QLatin1Char('\t'));
        }
    OnColWidthChanged(this, index);
}

void TwwDBGrid::MoveColumn(int fromIndex, int toIndex)
{
    QList<TDBGridColumn> cols = Columns();
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= cols.size() || toIndex >= cols.size())
        return;
    TDispatchGuard g(this);
    cols.move(fromIndex, toIndex);
    // The shown columns in their new order, each with its own line; listed fields the dataset lacks stay listed.
    QStringList lines;
    // Without a Selected list each line comes from columnLine, so the first move creates a list,
    // and the columns no longer follow the dataset's visible fields by themselves.
    QStringList rest = m_selected;
    for (const TDBGridColumn &c : cols) {
        QString line = columnLine(c);
        for (int i = 0; i < rest.size(); ++i)
            if (rest[i].section(QLatin1Char('\t'), 0, 0).compare(c.FieldName, Qt::CaseInsensitive) == 0) {
                // The line is taken out of rest, so what remains at the end are lines no shown
                // column claimed, hidden columns included; these go to the end of the list.
                line = rest.takeAt(i);
                break;
            }
        lines << line;
    }
    lines << rest;
    m_selected = lines;
    // The selection stays with its column, not its position. With column 2 selected, moving 0 to 3
    // makes it 1, and moving 3 to 1 makes it 3.
    if (m_selectedIndex == fromIndex)
        m_selectedIndex = toIndex;
    else if (fromIndex < m_selectedIndex && m_selectedIndex <= toIndex)
        --m_selectedIndex;
    else if (toIndex <= m_selectedIndex && m_selectedIndex < fromIndex)
        ++m_selectedIndex;
    Changed(pcColumns);
    OnColumnMoved(this, fromIndex, toIndex);
}

namespace {

// One hook shared by all grids. As a local static it exists at its first use, whatever the order
// in which other globals are set up.
TWholeListRead &wholeListRead()
{
    static TWholeListRead read = nullptr;
    return read;
}

}   // namespace

// Null removes the hook: GoToLastRecord then relies on Last, and ReadRestOfList on FetchAll.
void SetWholeListRead(TWholeListRead read)
{
    wholeListRead() = read;
}

// Acts only in browse state, so an open edit or new line is left alone. The hook is used only for
// a client dataset with records still to come; otherwise a plain Last is enough.
void TwwDBGrid::GoToLastRecord()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->State() != dsBrowse) return;
    auto *cds = dynamic_cast<TClientDataSet *>(ds);
    const TWholeListRead read = wholeListRead();
    if (!cds || !read || cds->AllFetched()) {
        ds->Last();
        return;
    }
    TWeak<TwwDBGrid> self(this);
    TWeak<TClientDataSet> data(cds);
    const bool whole = read(cds);
    // The event loop turned while the rows came: the grid, its list or the list's state may have changed.
    if (!self || !data || !data->Active() || DataSet() != data.get() || data->State() != dsBrowse) return;
    if (whole) {
        data->Last();
        // Reported only after a complete read, and last of all, since the handler may end the
        // grid.
        NotifyDataComplete();
        return;
    }
    // Stopped: the last of the rows that arrived, nothing more read.
    const bool onDemand = data->FetchOnDemand();
    data->SetFetchOnDemand(false);
    try {
        data->Last();
    } catch (...) {
        data->SetFetchOnDemand(onDemand);
        throw;
    }
    data->SetFetchOnDemand(onDemand);
}

// True means no records remain to be read, which is also the answer for a dataset that is not a
// client dataset. False covers a stopped read, a wrong state, and a grid or list that changed
// during the read; callers must test their own weak pointer before going on.
bool TwwDBGrid::ReadRestOfList()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->State() != dsBrowse) return false;
    auto *cds = dynamic_cast<TClientDataSet *>(ds);
    if (!cds || cds->AllFetched()) return true;
    const TWholeListRead read = wholeListRead();
    TWeak<TwwDBGrid> self(this);
    TWeak<TClientDataSet> data(cds);
    if (!read) {
        cds->FetchAll();
    } else if (!read(cds)) {
        return false;
    }
    // The event loop turned while the rows came: the grid, its list or the list's state may have changed.
    if (!self || !data || !data->Active() || DataSet() != data.get()) return false;
    NotifyDataComplete();
    return true;
}

void TwwDBGrid::NotifyDataComplete()
{
    if (!OnDataComplete) return;
    TDispatchGuard g(this);
    TWeak<TwwDBGrid> self(this);
    OnDataComplete(this);
    if (self) Changed(pcLayout);   // the footers are drawn again
}

TGridHintInfo TwwDBGrid::CellHint(TField *field, const TRect &rect)
{
    TGridHintInfo h;
    if (!OnCreateHintWindow) return h;
    TDispatchGuard g(this);
    // The handler changes the fields of h through references; without a handler the caller gets
    // the structure's defaults.
    OnCreateHintWindow(this, nullptr, field, rect, h.WordWrap, h.MaxWidth, h.MaxHeight, h.DoDefault);
    return h;
}

int TwwDBGrid::TitleImage(TField *field)
{
    // -1 stays unless the handler chooses an image.
    int image = -1;
    if (!OnCalcTitleImage) return image;
    TDispatchGuard g(this);
    OnCalcTitleImage(this, field, image);
    return image;
}

int TwwDBGrid::RowCount() const
{
    TDataSet *ds = DataSet();
    return ds ? ds->DisplayRecordCount() : 0;
}

int TwwDBGrid::CurrentRow() const
{
    TDataSet *ds = DataSet();
    return ds ? ds->DisplayCurrentRow() : -1;
}

QString TwwDBGrid::CellText(int row, int column) const
{
    TDataSet *ds = DataSet();
    // A closed dataset gives an empty text before the column is checked; with an open one, a
    // column out of range throws.
    if (!ds || !ds->Active()) return QString();
    const QList<TDBGridColumn> cols = Columns();
    if (column < 0 || column >= cols.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(column));
    TField *f = ds->FindField(cols[column].FieldName);
    return f ? ds->DisplayText(row, f) : QString();
}

bool TwwDBGrid::IsSelectedRow(int row) const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || d->marked.isEmpty()) return false;
    const TBookmark b = ds->DisplayBookmark(row);
    // A row without a bookmark is never shown as marked.
    return !b.IsEmpty() && d->isMarked(b);
}

void TwwDBGrid::CalcRowCellColors(int row, TField *field, TGridDrawState state, bool highlight, TFont *font,
                                  TBrush *brush)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) return;
    // The scope has to last until the handler returns, so that fields it reads belong to the row
    // being coloured rather than the current record.
    TDataSet::TDisplayRowScope scope(ds, row);
    CalcCellColors(field, state, highlight, font, brush);
}

void TwwDBGrid::TitleClick(const QString &fieldName)
{
    if (!Enabled()) return;
    TDispatchGuard g(this);
    OnTitleButtonClick(this, fieldName);
}

// Raises two events in order, OnTitleClick with the column index and then OnTitleButtonClick with
// the field name. The first handler may end the grid, hence the test in between.
void TDBGrid::TitleClick(const QString &fieldName)
{
    if (!Enabled()) return;
    TWeak<TDBGrid> self(this);
    ColumnTitleClick(fieldName);
    if (self) TwwDBGrid::TitleClick(fieldName);
}

void TDBGrid::ColumnTitleClick(const QString &fieldName)
{
    if (!Enabled()) return;
    const int column = ColumnIndex(fieldName);
    // The index counts shown columns only, so a field that is not shown raises no event.
    if (OnTitleClick && column >= 0) {
        TDispatchGuard g(this);
        OnTitleClick(this, column);
    }
}

void TwwDBGrid::EnterColumn(int index)
{
    // Entering the present column again raises no events.
    if (index == m_selectedIndex || index < 0 || index >= ColumnCount()) return;
    TDispatchGuard g(this);
    TWeak<TwwDBGrid> self(this);
    OnColExit(this);
    if (!self) return;
    // The index changes between the two events: OnColExit still sees the old column, OnColEnter
    // sees the new one.
    SetSelectedIndex(index);
    OnColEnter(this);
}

void TwwDBGrid::CalcCellColors(TField *field, TGridDrawState state, bool highlight, TFont *font, TBrush *brush)
{
    // One guard covers the whole paint instead of one per cell.
    if (m_painting > 0) {
        OnCalcCellColors(this, field, state, highlight, font, brush);   // under the paint scope's guard
        return;
    }
    TDispatchGuard g(this);
    OnCalcCellColors(this, field, state, highlight, font, brush);
}

TwwDBGrid::TPaintScope::TPaintScope(TwwDBGrid *grid) : m_grid(grid)
{
    if (!grid) return;
    m_guard = std::make_unique<TDispatchGuard>(grid);
    // A counter rather than a flag, so that paint scopes can nest.
    ++grid->m_painting;
}

TwwDBGrid::TPaintScope::~TPaintScope()
{
    // The weak pointer skips the counter if the grid is gone. The count goes down before the guard
    // is released, because that release may free the grid.
    if (TwwDBGrid *g = m_grid.get()) --g->m_painting;
    m_guard.reset();   // a free asked for during the paint happens now
}

// Stale state is dropped before Changed is called, so whoever reacts does not see it. A layout
// change announces the columns first and then, like other changes, the data.
void TwwDBGrid::DataChanged(bool layout)
{
    // The line the grid added is posted or dropped: a later new line is another one.
    if (d->newRowKnown && (!DataSet() || DataSet()->State() != dsInsert)) {
        d->newRowKnown = false;
        d->newRow.clear();
    }
    if (layout) {
        // Marks name records of the old data: they do not survive a reopen.
        TDataSet *ds = DataSet();
        if (!ds || !ds->Active()) {
            d->clear();
            // The anchor goes with the marks; it is a bookmark into the same old records.
            d->anchor = TBookmark();
        }
        Changed(pcColumns);
    }
    Changed(pcData);
}

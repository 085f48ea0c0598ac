/*
 * Carries the column layout of fixed-width export files between its XML text and editable grids,
 * one grid per file. LoadLayout splits the text with ReadByType and hands list i to grid i, which
 * shows field names as captions; Columns turns the captions back into names and Write makes the
 * text again. The field lists must be in place before a layout is loaded, because a column is
 * matched against them and dropped when its field is not found. Cell edits, drop-down choices and
 * row actions meet in changed(), which raises OnChanged.
 */
#include "accounting/vat/ColumnLayoutGrids.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIService.h"

#include <QtXml/QDomDocument>

#include <algorithm>

namespace layout {

// Only FieldType decides where a row goes; the group it stands in and the tag names of group and
// row are not looked at. With Count 2, a row of FieldType 1 inside the first group still lands in
// list 1. This differs from vat::LayoutColumns, which goes by the position of the group.
QList<QList<vat::TLedgerColumn>> ReadByType(const QString &Xml, int Count)
{
    QList<QList<vat::TLedgerColumn>> out(Count);
    if (Xml.trimmed().isEmpty()) return out;
    // Checked before the parser gets the text, so a problem found here is raised instead of a
    // parse error.
    if (const QString problem = XmlInputProblem(Xml); !problem.isEmpty())
        throw Exception(QStringLiteral("ExportColSettings: ") + problem);
    QDomDocument doc;
    QString error;
    int errorLine = 0;
    if (!doc.setContent(Xml, &error, &errorLine))
        throw Exception(QStringLiteral("ExportColSettings: %1 (ред %2)").arg(error).arg(errorLine));
    for (QDomElement group = doc.documentElement().firstChildElement(); !group.isNull();
         group = group.nextSiblingElement())
        for (QDomElement row = group.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
            bool ok = false;
            const int type = row.firstChildElement(QStringLiteral("FieldType")).text().trimmed().toInt(&ok);
            // A missing FieldType reads as an empty text, for which toInt returns 0; without the
            // test of ok such a row would slip into list 0.
            if (!ok || type < 0 || type >= Count) continue;
            out[type].append({row.firstChildElement(QStringLiteral("FieldName")).text(),
                              row.firstChildElement(QStringLiteral("FieldSize")).text(),
                              row.firstChildElement(QStringLiteral("FieldPosition")).text()});
        }
    return out;
}

QString Write(const QList<QList<vat::TLedgerColumn>> &Lists)
{
    bool any = false;
    for (const auto &l : Lists) any = any || !l.isEmpty();
    if (!any) return QString();
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("VATLedgerExport"));
    doc.appendChild(root);
    // A group is written for an empty list too, so that the position of a group equals its list
    // index. A reader that counts groups, as vat::LayoutColumns does, depends on this, while
    // ReadByType uses the FieldType written below.
    for (int kind = 0; kind < Lists.size(); ++kind) {
        QDomElement group = doc.createElement(QStringLiteral("DsIndex"));
        root.appendChild(group);
        for (const vat::TLedgerColumn &c : Lists[kind]) {
            QDomElement row = doc.createElement(QStringLiteral("LedgerRow"));
            group.appendChild(row);
            const std::pair<const char *, QString> parts[] = {{"FieldName", c.FieldName},
                                                              {"FieldSize", c.FieldSize},
                                                              {"FieldPosition", c.FieldPosition},
                                                              {"FieldType", QString::number(kind)}};
            for (const auto &[name, text] : parts) {
                QDomElement e = doc.createElement(QString::fromLatin1(name));
                e.appendChild(doc.createTextNode(text));
                row.appendChild(e);
            }
        }
    }
    // Indent -1 adds no line breaks or blanks between the elements.
    return doc.toString(-1);
}

}   // namespace layout

// ---- one grid ---------------------------------------------------------------------------------------------------------

TColumnLayoutGrid::TColumnLayoutGrid(TComponent *AOwner) : TColorOptionsGrid(AOwner)
{
    OnGetEditorType = TColorGridEditorTypeEvent(this, &TColumnLayoutGrid::editorType);
    OnSelectCell = TSelectCellEvent(this, &TColumnLayoutGrid::selectCell);
    OnComboChange = TColorGridComboChangeEvent(this, &TColumnLayoutGrid::comboChange);
    OnCellsChanged = TColorGridCellEvent(this, &TColumnLayoutGrid::cellsChanged);
}

void TColumnLayoutGrid::Setup(const QStringList &Titles, int FieldWidth)
{
    SetAlign(alClient);
    SetColCount(3);
    SetRowCount(2);
    SetFixedRows(1);
    SetFixedCols(0);
    SetOptions(Options() | goRowMoving | goEditing | goTabs);
    for (int c = 0; c < 3; ++c) SetCells(c, 0, Titles.value(c));
    // Each column at least as wide as its title.
    const int widths[] = {FieldWidth, 80, 80};
    // The 16 leaves room around the title: a title 90 wide in a column of 80 makes the column 106,
    // a title of 40 leaves it at 80.
    for (int c = 0; c < 3; ++c)
        SetColWidths(c, std::max(widths[c], UIService()->TextWidth(Titles.value(c), *Font()) + 16));
    SelectCell(0, 1);
}

QStringList TColumnLayoutGrid::ItemsOf(int col) const
{
    if (col == 2) return m_positions;
    if (col != 0) return {};
    QStringList captions;
    for (const layout::TLayoutField &f : m_fields) captions << f.Caption;
    return captions;
}

// The width column takes free text and nothing here checks it; a width that is no number is
// refused only when vat::LedgerFileBytes builds the file.
void TColumnLayoutGrid::editorType(TObject *, int ACol, int, TColorGridEditor &AEditor)
{
    AEditor = ACol == 1 ? TColorGridEditor::edNormal : TColorGridEditor::edComboList;
}

// The grid has one item list for its drop-down, so it is refilled for the column being selected.
// The last parameter stays untouched: no cell is refused.
void TColumnLayoutGrid::selectCell(TObject *, int ACol, int, bool &)
{
    ComboItems() = ItemsOf(ACol);
}

void TColumnLayoutGrid::comboChange(TObject *, int, int, int, const QString &)
{
    changed();
}

void TColumnLayoutGrid::cellsChanged(TObject *, int, int)
{
    changed();
}

void TColumnLayoutGrid::changed()
{
    OnChanged(this);
}

// Starts from one blank data row, so rows of an earlier layout do not remain. It does not call
// changed() itself, since loading is no edit by the user.
void TColumnLayoutGrid::LoadColumns(const QList<vat::TLedgerColumn> &Columns)
{
    SetRowCount(2);
    SetRows(1, {QString(), QString(), QString()});
    for (const vat::TLedgerColumn &c : Columns) {
        const layout::TLayoutField *field = nullptr;
        // The search stops at the first field of that name, so one column gives at most one row
        // even if the list names the field twice.
        for (const layout::TLayoutField &f : m_fields)
            if (f.FieldName == c.FieldName) {
                field = &f;
                break;
            }
        if (!field) continue;
        // The first column fills the blank row 1; later ones find a caption there and append. Two
        // known columns thus give rows 1 and 2, with no blank row left over.
        if (!Cells(0, 1).isEmpty()) AppendRow();
        const int row = RowCount() - 1;
        SetRows(row, {field->CaptionNull ? c.FieldName : field->Caption, c.FieldSize, c.FieldPosition});
    }
    SelectCell(0, 1);
}

QList<vat::TLedgerColumn> TColumnLayoutGrid::Columns() const
{
    QList<vat::TLedgerColumn> out;
    for (int row = 1; row < RowCount(); ++row) {
        const QString caption = Cells(0, row);
        // A blank row ends the layout: with rows 1 and 3 filled and row 2 blank, only row 1 is
        // returned. An empty row added at the end by the Down key therefore never becomes a
        // column.
        if (caption.isEmpty()) break;
        // A field without a caption is shown by its name, and so found again (else its column would be lost).
        for (const layout::TLayoutField &f : m_fields)
            if (f.CaptionNull ? f.FieldName == caption : f.Caption == caption)
                out.append({f.FieldName.isEmpty() ? caption : f.FieldName, Cells(1, row), Cells(2, row)});
    }
    return out;
}

// The blanks are written explicitly, so the row does not depend on what SetRowCount leaves in it.
// Selection and the change notice are left to the caller.
void TColumnLayoutGrid::AppendRow()
{
    SetRowCount(RowCount() + 1);
    SetRows(RowCount() - 1, {QString(), QString(), QString()});
}

void TColumnLayoutGrid::MoveCurrentRow(int By)
{
    const int from = Row(), to = Row() + By;
    // Row 0 is the header and must stay in place. With RowCount 4 the data rows are 1 to 3, so
    // moving row 1 up (to 0) or row 3 down (to 4) does nothing and reports no change.
    if (from < 1 || to < 1 || to >= RowCount()) return;
    MoveRow(from, to);
    SelectCell(Col(), to);
    changed();
}

void TColumnLayoutGrid::DeleteCurrentRow()
{
    const int row = Row();
    if (row < 1 || row >= RowCount()) return;
    if (RowCount() > 2) {
        // The rows below are copied up by one and the surplus last row is cut off. With RowCount 4
        // and row 2 deleted, row 3 is copied to 2 and the count becomes 3.
        for (int r = row; r + 1 < RowCount(); ++r) SetRows(r, Rows(r + 1));
        SetRowCount(RowCount() - 1);
        // The selection stays at the same number, now the following row, unless the last row went:
        // deleting row 3 of RowCount 4 selects row 2.
        SelectCell(Col(), std::min(row, RowCount() - 1));
    } else {
        SetRows(1, {QString(), QString(), QString()});
    }
    changed();
}

void TColumnLayoutGrid::KeyDown(Word &key, TShiftState shift)
{
    TColorOptionsGrid::KeyDown(key, shift);
    // The base class goes first; a key it has set to 0 counts as used up. Combinations with a
    // shift state are left to it alone.
    if (key == 0 || shift != 0) return;
    switch (key) {
    case VK_RETURN:
        // The key is cleared before the hook runs, so it is already used up whatever the hook does
        // with the screen.
        key = 0;
        OnEnterKey(this);
        break;
    case VK_ESCAPE:
        key = 0;
        OnEscapeKey(this);
        break;
    case VK_DOWN:
        // The key is not cleared here, and the change is reported even when no row is added.
        if (Row() == RowCount() - 1) AppendRow();
        changed();
        break;
    case VK_DELETE:
        key = 0;
        // With a single data row the key does nothing, whereas a direct call of DeleteCurrentRow
        // empties that row. The change notice comes from DeleteCurrentRow.
        if (RowCount() > 2) DeleteCurrentRow();
        break;
    default:
        break;
    }
}

// ---- the grids of a screen ------------------------------------------------------------------------------------------

TColumnLayoutGrids::TColumnLayoutGrids(TCustomForm *Screen, const QList<TWinControl *> &Pages,
                                       const QStringList &Titles, int FieldWidth)
    : m_screen(Screen)
{
    for (TWinControl *page : Pages) {
        // Screen is the owner and the page only the parent; this class keeps plain pointers and
        // deletes none of them. The order of Pages fixes the grid index, which is also the
        // FieldType in the layout.
        auto *grid = new TColumnLayoutGrid(Screen);
        grid->SetParent(page);
        grid->Setup(Titles, FieldWidth);
        m_grids.append(grid);
    }
}

TColumnLayoutGrid *TColumnLayoutGrids::FocusedGrid() const
{
    for (TColumnLayoutGrid *g : m_grids)
        if (g->Focused()) return g;
    return nullptr;
}

bool TColumnLayoutGrids::LoadFieldLists(int FormId, const QList<int> &DsIndexes)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    for (int i = 0; i < m_grids.size(); ++i) {
        // A grid without an entry in DsIndexes uses its own number: with {5} and two grids, grid 0
        // asks for ds_index 5 and grid 1 for 1.
        const QString sql = QStringLiteral("SELECT FieldName, Caption FROM S_FieldList INNER JOIN S_QueryList ON "
                                           "S_QueryList.Id = S_FieldList.SQL_ID WHERE ds_index = %1 AND Visible = 1 "
                                           "AND Form_id = %2")
                                .arg(DsIndexes.value(i, i))
                                .arg(FormId);
        Variant rows;
        const int n = server ? server->RequestValue(-1, sql, QString(), Variant::Null(), rows, true) : 0;
        // Without a server connection n is 0 and the result is false too. Grids handled before the
        // failing one keep their new lists.
        if (n <= 0 || !VarIsArray(rows)) return false;
        QList<layout::TLayoutField> fields;
        for (int r = rows.LowBound(); r <= rows.HighBound(); ++r) {
            const Variant row = rows[r];
            if (!VarIsArray(row)) continue;
            // Null is remembered apart from an empty text, because only a Null caption makes the
            // grid show the field name instead.
            const Variant caption = row[row.LowBound() + 1];
            fields.append({VarToStr(row[row.LowBound()]), VarIsNull(caption) ? QString() : VarToStr(caption),
                           VarIsNull(caption)});
        }
        m_grids[i]->SetFields(fields);
    }
    return true;
}

void TColumnLayoutGrids::SetPositions(const QStringList &Positions)
{
    for (TColumnLayoutGrid *g : m_grids) g->SetPositions(Positions);
}

void TColumnLayoutGrids::LoadLayout(const QString &Xml)
{
    // All grids are emptied before the text is parsed, so a text that raises leaves blank grids
    // and not the rows of the previous layout.
    for (TColumnLayoutGrid *g : m_grids) g->LoadColumns({});
    const QList<QList<vat::TLedgerColumn>> lists = layout::ReadByType(Xml, int(m_grids.size()));
    for (int i = 0; i < m_grids.size(); ++i) m_grids[i]->LoadColumns(lists.value(i));
}

QList<QList<vat::TLedgerColumn>> TColumnLayoutGrids::Columns() const
{
    QList<QList<vat::TLedgerColumn>> out;
    for (TColumnLayoutGrid *g : m_grids) out.append(g->Columns());
    return out;
}

// Replaces the hook each grid had. The grids all exist once the constructor is done, so the hooks
// can be set at any time after it.
void TColumnLayoutGrids::SetOnChanged(const TNotifyEvent &E)
{
    for (TColumnLayoutGrid *g : m_grids) g->OnChanged = E;
}

void TColumnLayoutGrids::SetOnEnterKey(const TNotifyEvent &E)
{
    for (TColumnLayoutGrid *g : m_grids) g->OnEnterKey = E;
}

void TColumnLayoutGrids::SetOnEscapeKey(const TNotifyEvent &E)
{
    for (TColumnLayoutGrid *g : m_grids) g->OnEscapeKey = E;
}

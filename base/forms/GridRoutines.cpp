/*
 * Keeps grid layouts in an XML document, checks and edits the rows of criteria grids, moves string
 * grids to and from XML text, and runs a dialog that composes an aggregate expression such as
 * SUM(Amount). Saving and loading a layout meet only through node names built from FormId and
 * TagId, so both sides must pass the same numbers. The row checks share one helper for field and
 * operator and hand the found description index back to the caller. The dialog needs its lists
 * filled by SelectDataSet before it is shown, and leaves its result in edFormula.
 */
#include "base/forms/GridRoutines.h"

#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <QtXml/QDomDocument>

namespace {
using base_helpers::errorText;
using base_helpers::messageText;

// FormId 12 gives Form_Id12. There is no TagId in the name, so the grids of one screen share this
// node and the fixed column count in it.
QString screenNode(int FormId)
{
    return QStringLiteral("Form_Id%1").arg(FormId);
}
// FormId 12 with TagId 3 gives Form_Id12Tag_Id3, one node for each grid of a screen.
QString gridNode(int FormId, int TagId)
{
    return QStringLiteral("Form_Id%1Tag_Id%2").arg(FormId).arg(TagId);
}
// The index of the last description row whose caption is Caption, or -1.
int findDescription(const Variant &FieldDescr, const QString &Caption)
{
    // The result is an index into the array itself, not an offset from its low bound, so it can be
    // used directly as FieldDescr[index]. Rows that are no array or have no element 1 are passed
    // over.
    if (!VarIsArray(FieldDescr)) return -1;
    for (int i = VarArrayHighBound(FieldDescr); i >= VarArrayLowBound(FieldDescr); --i) {
        const Variant &row = FieldDescr[i];
        if (VarIsArray(row) && VarArrayHighBound(row) >= 1 && row[1].ToString() == Caption) return i;
    }
    return -1;
}
// The width of the field's column as the grid shows it: the grid's own column setting when it keeps one (a
// footer, an editor or a width set on the column), else the field's display width.
int shownWidth(TwwDBGrid *Grid, TField *f)
{
    for (const TDBGridColumn &c : Grid->Columns())
        if (c.FieldName.compare(f->FieldName(), Qt::CaseInsensitive) == 0) return c.DisplayWidth;
    return f->DisplayWidth();
}
// Gives the field and its column the width; a column setting the grid keeps would otherwise hide the field's.
void applyWidth(TwwDBGrid *Grid, TField *f, int width)
{
    f->SetDisplayWidth(width);
    // The column is touched only if it still shows another width. If the column keeps 30 and the
    // field is set to 10, shownWidth still answers 30, so the column is set to 10 as well.
    if (shownWidth(Grid, f) != width) Grid->SetColumnWidth(f->FieldName(), width);
}
// Field and operator of a criteria row: the reason of the failure, or empty.
QString checkFieldAndOperator(TStringGrid *Grid, const Variant &FieldDescr, int Row, int &FieldIndex,
                              const QString &likeText)
{
    // FieldIndex is written on every call, also when the check fails, and is -1 for an unknown
    // caption.
    FieldIndex = findDescription(FieldDescr, Grid->Cells(0, Row));
    // An empty operator is filled in as "=" in the grid itself, so the user sees the default and
    // later readers of the cell find it.
    if (Grid->Cells(1, Row).isEmpty()) Grid->SetCells(1, Row, QStringLiteral("="));
    static const QStringList ops = {">", "<", ">=", "<=", "<>", "=", "%"};
    const QString op = Grid->Cells(1, Row);
    QString reason;
    if (!ops.contains(op) && op != likeText)
        reason = messageText("err_TblFilterOperator", QStringLiteral("Не валиден оператор"));
    // Tested last so that an unknown field replaces the operator's message; only one reason is
    // reported.
    if (FieldIndex == -1) reason = messageText("err_TblFilterField", QStringLiteral("Невалидно поле!"));
    return reason;
}
}   // namespace

void SaveGridView(QDomDocument *Doc, int FormId, int TagId, TwwDBGrid *Grid)
{
    try {
        TStringList lines;
        // The lines follow the column order, and LoadGridView uses a line's position as the
        // field's index, so this order is what restores the arrangement.
        for (const TDBGridColumn &c : Grid->Columns()) lines.Add(c.FieldName + "=" + QString::number(c.DisplayWidth));
        SaveNodeToXml(Doc, gridNode(FormId, TagId), lines, true);
        TStringList screen;
        screen.Add(QStringLiteral("FixedColls=%1").arg(Grid->FixedCols()));
        SaveNodeToXml(Doc, screenNode(FormId), screen, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), "SaveGridView");
    }
}

bool LoadGridView(QDomDocument *Doc, int FormId, int TagId, TwwDBGrid *Grid, bool ShowUnnamed)
{
    // The grid is made visible while the layout is applied; both the normal and the failure path
    // put the earlier state back.
    const bool wasVisible = Grid->Visible();
    Grid->SetVisible(true);
    try {
        TStringList screen;
        GetNodeFromXml(Doc, screenNode(FormId), screen);
        const QString fixed = screen.Values(QStringLiteral("FixedColls"));
        if (!fixed.isEmpty()) Grid->SetFixedCols(fixed.toInt());
        TDataSet *ds = Grid->DataSet();
        // The fixed columns have been applied by now and stay so, although the call then returns
        // false.
        if (!ds) throw Exception(QStringLiteral("The grid shows no dataset"));
        TStringList lines;
        GetNodeFromXml(Doc, gridNode(FormId, TagId), lines);
        // Stored lines decide which fields show, how wide and where; with none stored, the fields'
        // tags and types decide.
        if (lines.Count() > 0) {
            QList<TField *> named;
            for (int i = 0; i < lines.Count(); ++i) {
                TField *f = nullptr;
                // The name must match exactly, including case. The lookup runs afresh for each
                // line because SetIndex below reorders the fields.
                for (int k = ds->Fields().size() - 1; k >= 0 && !f; --k)
                    if (ds->Fields()[k]->FieldName() == lines.Names(i)) f = ds->Fields()[k];
                // A stored line whose field is no longer in the dataset is passed over without an
                // error.
                if (!f) continue;
                f->SetVisible(true);
                bool ok = false;
                const int width = lines.ValueFromIndex(i).toInt(&ok);
                // A width that is no whole number leaves the field's width alone; the field is
                // still shown and placed.
                if (ok) applyWidth(Grid, f, width);
                f->SetIndex(qMin(i, int(ds->Fields().size()) - 1));
                named << f;
            }
            // Fields without a stored line, such as those added after the layout was saved, follow
            // ShowUnnamed.
            for (TField *f : ds->Fields())
                if (!named.contains(f)) f->SetVisible(ShowUnnamed);
        } else {
            for (TField *f : ds->Fields()) {
                // A default column (Tag bit 16) is shown only when its description shows the field (bit 8): a
                // field described as hidden stays hidden whatever its default-column flag says.
                f->SetVisible((f->Tag() & 16) && (f->Tag() & 8));
                if (!f->Visible()) continue;
                // Zero means no limit, so types not listed below, ftCurrency among them, keep
                // their width.
                int cap = 0;
                switch (f->DataType()) {
                case TFieldType::ftString:
                case TFieldType::ftMemo:
                case TFieldType::ftWideString:
                case TFieldType::ftWideMemo:
                    cap = 25;
                    break;
                case TFieldType::ftSmallint:
                case TFieldType::ftBoolean:
                    // Bit 512 wins over bit 64 when both are set; with neither, the width is not
                    // limited.
                    cap = (f->Tag() & 512) ? 5 : (f->Tag() & 64) ? 25 : 0;
                    break;
                case TFieldType::ftInteger:
                case TFieldType::ftWord:
                case TFieldType::ftFloat:
                case TFieldType::ftBCD:
                case TFieldType::ftDate:
                case TFieldType::ftTime:
                case TFieldType::ftDateTime:
                    cap = 10;
                    break;
                default:
                    break;
                }
                // The cap only applies when the field or its column is wider than it: a text field
                // of width 80 goes to 25, one of width 12 shown at 12 stays. Taking the larger of
                // the two widths catches a column setting that is wider than its field.
                if (cap && qMax(f->DisplayWidth(), shownWidth(Grid, f)) > cap) applyWidth(Grid, f, cap);
            }
        }
        // Sent once, after the whole batch of visibility, width and order changes.
        Grid->NotifyChanged(pcColumns);
        Grid->SetVisible(wasVisible);
        return true;
    } catch (const std::exception &e) {
        // Changes made before the failure are not undone; only the visibility is restored.
        Grid->SetVisible(wasVisible);
        TELException(errorText(e), " GridRoutines.LoadGridView");
        return false;
    }
}

// A string grid has no field names, so widths are stored by position: Column0=120, Column1=80. No
// screen node is written here.
void SaveGridView(QDomDocument *Doc, int FormId, int TagId, TStringGrid *Grid)
{
    try {
        TStringList lines;
        for (int i = 0; i < Grid->ColCount(); ++i)
            lines.Add(QStringLiteral("Column%1=%2").arg(i).arg(Grid->ColWidths(i)));
        SaveNodeToXml(Doc, gridNode(FormId, TagId), lines, true);
    } catch (const std::exception &e) {
        TELException(errorText(e), "SaveGridView");
    }
}

bool LoadGridView(QDomDocument *Doc, int FormId, int TagId, TStringGrid *Grid, bool)
{
    const bool wasVisible = Grid->Visible();
    Grid->SetVisible(true);
    try {
        TStringList lines;
        GetNodeFromXml(Doc, gridNode(FormId, TagId), lines);
        // Lines are matched by position and the names before "=" are not read. Surplus lines or
        // columns are ignored, and with nothing stored the grid stays unchanged and the result is
        // still true.
        for (int i = 0; i < lines.Count() && i < Grid->ColCount(); ++i) {
            bool ok = false;
            const int width = lines.ValueFromIndex(i).toInt(&ok);
            // An unreadable width becomes 100 here, whereas the dataset version keeps the existing
            // width.
            Grid->SetColWidths(i, ok ? width : 100);
        }
        Grid->SetVisible(wasVisible);
        return true;
    } catch (const std::exception &e) {
        Grid->SetVisible(wasVisible);
        TELException(errorText(e), "LoadGridView");
        return false;
    }
}

// Later checks overwrite the reason of earlier ones, so the user gets one message: a missing value
// before a bad joiner, and that before a field or operator error. FieldIndex is set for the caller
// even if the row is refused.
bool ValidateFilterRow(TStringGrid *Grid, const Variant &FieldDescr, int Row, int &FieldIndex)
{
    try {
        QString reason =
            checkFieldAndOperator(Grid, FieldDescr, Row, FieldIndex, messageText("c_Like", QStringLiteral("Съдържа")));
        const QString joiner = Grid->Cells(3, Row);
        // The joiner matters only when the next row has field, operator and value filled in. The
        // last row, or one followed by an incomplete row, passes with whatever its joiner cell
        // holds.
        if (joiner != messageText("c_BulAnd", QStringLiteral("И")) &&
            joiner != messageText("c_BulOr", QStringLiteral("ИЛИ")) && Row + 1 < Grid->RowCount() &&
            !Grid->Cells(0, Row + 1).isEmpty() && !Grid->Cells(1, Row + 1).isEmpty() &&
            !Grid->Cells(2, Row + 1).isEmpty())
            reason = messageText("err_TblFilterUnion", QStringLiteral("Невалиден съюз"));
        // An empty value is accepted unless element 2 of the description is 8 or 9 and element 3
        // is not zero. The index test comes first because FieldDescr cannot be read at -1.
        if (FieldIndex != -1 && Grid->Cells(2, Row).isEmpty()) {
            const Variant &d = FieldDescr[FieldIndex];
            // A description too short to hold element 2 counts as type 0, which skips the value
            // check.
            const int type = VarArrayHighBound(d) >= 2 ? d[2].ToInt() : 0;
            if ((type == 8 || type == 9) && VarArrayHighBound(d) >= 3 && d[3].ToInt() != 0)
                reason = messageText("err_TblFilterMissingValueForExpression",
                                     QStringLiteral("Няма въведена стойност за логическото условие"));
        }
        if (reason.isEmpty()) return true;
        MessageDlgEx(Grid->Cells(0, Row) + " - " + reason, mtError, MsgButtons({mbOK}), 0);
        return false;
    } catch (const std::exception &e) {
        TELException(errorText(e), "ValidateFilterRow");
        // A row whose check raised an exception counts as refused; the reason goes to the log and
        // not to a message box.
        return false;
    }
}

// Checks only field and operator; the value and joiner cells are not looked at. As in the filter
// check, an empty operator cell is filled with "=".
bool ValidateColorRow(TStringGrid *Grid, const Variant &FieldDescr, int Row, int &FieldIndex)
{
    try {
        const QString reason = checkFieldAndOperator(Grid, FieldDescr, Row, FieldIndex, QStringLiteral("Съдържа"));
        if (reason.isEmpty()) return true;
        MessageDlgEx(reason, mtError, MsgButtons({mbOK}), 0);
        return false;
    } catch (const std::exception &e) {
        TELException(errorText(e), "ValidateColorRow");
        return false;
    }
}

void DeleteGridRoll(TStringGrid *Grid, int Row)
{
    // Row 0 is the heading and cannot be deleted; an index outside the grid is ignored as well.
    if (Row <= 0 || Row >= Grid->RowCount()) return;
    // The only data row is emptied instead of removed, so the grid keeps its heading and one row
    // to type in.
    if (Row == 1 && Grid->RowCount() == 2) {
        for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, 1, QString());
        return;
    }
    // Rows move up from the top down, so that each is copied before it is overwritten. Deleting
    // row 2 of 5 copies 3 to 2 and 4 to 3, then cuts the count to 4.
    for (int r = Row; r < Grid->RowCount() - 1; ++r)
        for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, r, Grid->Cells(c, r + 1));
    Grid->SetRowCount(Grid->RowCount() - 1);
}

QString SaveGridToXML(TStringGrid *Grid, const QString &RootName, const QString &RowName, const QString &CellName)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(RootName);
    doc.appendChild(root);
    // Starts at 1 to leave out the heading. RowNo therefore begins at 1 while ColNo begins at 0.
    for (int r = 1; r < Grid->RowCount(); ++r) {
        QDomElement row = doc.createElement(RowName);
        root.appendChild(row);
        for (int c = 0; c < Grid->ColCount(); ++c) {
            QDomElement cell = doc.createElement(CellName);
            row.appendChild(cell);
            const std::pair<const char *, QString> parts[] = {
                {"RowNo", QString::number(r)}, {"ColNo", QString::number(c)}, {"Value", Grid->Cells(c, r)}};
            for (const auto &[name, text] : parts) {
                QDomElement e = doc.createElement(QString::fromLatin1(name));
                // As a text node the cell's content is escaped on output, so characters such as <
                // or & survive the round trip.
                e.appendChild(doc.createTextNode(text));
                cell.appendChild(e);
            }
        }
    }
    // An indent of -1 writes the XML without line breaks or added spaces.
    return doc.toString(-1);
}

// The element names passed in are not used: rows and cells are taken by their order, and the
// stored RowNo and ColNo are not read. Invalid XML raises an exception to the caller, unlike the
// layout loaders, which log and return false.
void LoadGridFromXML(TStringGrid *Grid, const QString &Xml, const QString &, const QString &, const QString &)
{
    // An empty text gives a heading and one blank data row; the heading's cells are left alone.
    if (Xml.isEmpty()) {
        Grid->SetRowCount(2);
        Grid->SetFixedRows(1);
        for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, 1, QString());
        return;
    }
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!doc.setContent(Xml, &error, &line, &column))
        throw Exception(QStringLiteral("Съдържанието на таблицата не е валиден XML (ред %1, колона %2): %3")
                            .arg(line)
                            .arg(column)
                            .arg(error));
    const QDomElement root = doc.documentElement();
    int rows = 0;
    // Rows are counted first so that the grid has its full size before cells are written: 3 row
    // elements give 4 grid rows, and the first of them fills row 1.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) ++rows;
    Grid->SetFixedRows(1);
    Grid->SetRowCount(rows + 1);
    int i = 0;
    for (QDomElement row = root.firstChildElement(); !row.isNull(); row = row.nextSiblingElement(), ++i) {
        int j = 0;
        for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement(), ++j)
            if (j < Grid->ColCount()) Grid->SetCells(j, i + 1, cell.firstChildElement("Value").text());
    }
}

// ---------------------------------------------------------------------------------------------------------------

static const TScreenDeclaration AggregateDeclaration(typeid(TfAggregateFormula), R"~(
set self Caption="Функция"
object lblFields: TLabel Caption="Полета" Left=8 Top=10 Width=60 Height=15
object cbFields: TComboBox Left=80 Top=8 Width=200 Height=21
object lblFx: TLabel Caption="Функции" Left=8 Top=36 Width=60 Height=15
object cbFx: TComboBox Left=80 Top=34 Width=200 Height=21
object lblFormula: TLabel Caption="Формула" Left=8 Top=62 Width=60 Height=15
object edFormula: TEdit Left=80 Top=60 Width=200 Height=21
object bntOk: TButton Caption="OK" Default=true ModalResult=1 Left=112 Top=92 Width=80 Height=24
object bntCancel: TButton Caption="Cancel" Cancel=true ModalResult=2 Left=200 Top=92 Width=80 Height=24
on cbFields.OnChange OnChange
on cbFx.OnChange OnChange
on bntCancel.OnClick bntCancelClick
on self.OnShow FormShow
)~",
                                                     {SCREEN_HANDLER(TfAggregateFormula, OnChange),
                                                      SCREEN_HANDLER(TfAggregateFormula, bntCancelClick),
                                                      SCREEN_HANDLER(TfAggregateFormula, FormShow)});

TfAggregateFormula::TfAggregateFormula(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poMainFormCenter);
    // The declared controls reach 280 across (200 + 80) and 116 down (92 + 24), so they fit within
    // 300 by 150. Changes to the declaration must keep to this size.
    SetBounds(0, 0, 300, 150);
}

void TfAggregateFormula::AfterConstruction()
{
    // Has to run first: it sets up the declared controls that the next lines use.
    ApplyScreenDeclarations(this);
    // The fields and the functions are chosen from their lists, never typed.
    cbFields->SetStyle(csDropDownList);
    cbFx->SetStyle(csDropDownList);
    TForm::AfterConstruction();
}

void TfAggregateFormula::SelectDataSet(TDataSet *ds)
{
    // Without a dataset the lists keep what an earlier call put there.
    if (!ds) return;
    DataSet = ds;
    cbFields->Items()->Clear();
    for (TField *f : ds->Fields()) {
        switch (f->DataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
            // The list shows the label, while the field pointer stored beside it gives OnChange
            // the real field name. The pointer is not owned, so the dataset's fields must live as
            // long as the list is in use.
            cbFields->Items()->AddObject(f->DisplayLabel(), f);
            break;
        default:
            break;
        }
    }
    cbFx->Items()->Clear();
    for (const char *fx : {"SUM", "AVG", "MIN", "MAX", "COUNT"}) cbFx->Items()->Add(QString::fromLatin1(fx));
}

void TfAggregateFormula::OnChange(TObject *)
{
    const int fi = cbFields->ItemIndex();
    // With no field chosen the index is negative and no object is read. SUM with the field Amount
    // gives SUM(Amount); SUM alone gives SUM() until a field is picked.
    auto *field = fi >= 0 ? static_cast<TField *>(cbFields->Items()->Objects(fi)) : nullptr;
    edFormula->SetText(cbFx->Text() + "(" + (field ? field->FieldName() : QString()) + ")");
}

void TfAggregateFormula::bntCancelClick(TObject *)
{
    Close();
}

void TfAggregateFormula::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
}

bool TfAggregateFormula::Execute()
{
    // True comes from bntOk, declared with ModalResult 1. Nothing checks the formula here, so it
    // may still lack its field or function.
    return ShowModal() == mrOk;
}

bool TfAggregateFormula::Execute(TDataSet *ds)
{
    // For a null dataset the dialog still opens, with the lists it already has.
    SelectDataSet(ds);
    return Execute();
}

QString AggregateExprsToText(const TStringList &List)
{
    // Works on a copy because the delimiter settings below would otherwise stay on the caller's
    // list. SUM(A) and AVG(B) give SUM(A);AVG(B).
    TStringList copy;
    copy.Assign(List);
    copy.SetDelimiter(QLatin1Char(';'));
    copy.SetQuoteChar(QLatin1Char('"'));
    copy.SetStrictDelimiter(false);
    return copy.DelimitedText();
}

void AggregateExprsFromText(TStringList &List, const QString &Text)
{
    // The settings must match those in AggregateExprsToText and be in place before the text is
    // assigned, since the split depends on them. They remain set on the caller's list.
    List.SetDelimiter(QLatin1Char(';'));
    List.SetQuoteChar(QLatin1Char('"'));
    List.SetStrictDelimiter(false);
    List.SetDelimitedText(Text);
    // Runs backwards so that a deletion does not shift the items still to be visited.
    // SUM(A);;AVG(B) ends as two items.
    for (int i = List.Count() - 1; i >= 0; --i)
        if (List.Strings(i).trimmed().isEmpty()) List.Delete(i);
}

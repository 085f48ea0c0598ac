/*
 * Edits insert, update and delete marks for a list of sub-details and keeps them as XML in the
 * master's DataSubDetails field. FormCreate loads the yes and no texts, FormShow lays out the grid
 * and calls LoadGridData, which builds rows from the CDSRows default value and then lays the
 * stored marks over them. Typing in the grid only puts the master into edit state; the marks stay
 * in the grid until acSaveExecute writes them back through StoreDataToXML. XML elements and grid
 * rows are matched by position, so the order of CDSRows matters.
 */
#include "nomenclatures/rights/uEdUserRightsSubDetails.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

CORVAN_DIALOG(TfEdUserRightsSubDetails, "the sub-detail rights the rights of a group open from their functions menu",
              R"~(
set self Caption="Права - поддетайли" Width=620 Height=420
dataset cdsMaster
tab pcMaster tsMainData "Основни"
field Object_Id "FormId" edit
field ObjectDescription "FormName" edit Width=320
object gbSettings: TGroupBox in tsMainData Caption="Настройки" Left=8 Top=80 Width=580 Height=220
object advgridSubDetailOptions: TStringGrid in gbSettings Align=alClient
)~");

TfEdUserRightsSubDetails::~TfEdUserRightsSubDetails() = default;

namespace {
// The headings, the widths and the row lists follow this order. The three right columns must stay
// adjacent, because loading and storing address them as colInsert + k.
enum { colDescription, colInsert, colUpdate, colDelete, colDsIndex, colCount };
}

void TfEdUserRightsSubDetails::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    // Besides being shown, these texts are the cell values StoreDataToXML compares with, so they
    // have to be set before the grid is filled.
    m_yes = DM->GetMessageText(QStringLiteral("c_Yes"), QStringLiteral("Да"));
    m_no = DM->GetMessageText(QStringLiteral("c_No"), QStringLiteral("Не"));
    advgridSubDetailOptions->OnGetCellEditor = [this](TObject *s, int c, int r, TCellEditor &e) {
        gridGetEditor(s, c, r, e);
    };
    advgridSubDetailOptions->OnSetEditText = [this](TObject *s, int c, int r, const QString &v) {
        gridSetEditText(s, c, r, v);
    };
}

void TfEdUserRightsSubDetails::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    TStringGrid *g = advgridSubDetailOptions;
    g->SetFixedCols(0);
    g->SetColCount(colCount);
    // The row count goes first: a grid needs at least one row beyond its fixed ones.
    g->SetRowCount(2);
    g->SetFixedRows(1);
    const char *headings[] = {"Оиисание", "Добавяне", "Редактиране", "Изтриване", "ds index"};
    // Width 0 keeps the ds index column out of sight while its values remain in the cells.
    const int widths[] = {280, 80, 80, 80, 0};
    for (int c = 0; c < colCount; ++c) {
        g->SetCells(c, 0, QString::fromUtf8(headings[c]));
        g->SetColWidths(c, widths[c]);
    }
    g->SetOptions(g->Options() | goEditing | goTabs | goRowMoving);
    LoadGridData();
}

void TfEdUserRightsSubDetails::LoadGridData()
{
    // Keeps gridSetEditText from putting the master into edit state while the cells are filled by
    // code; it is cleared after the catch, so an exception does not leave it set.
    m_loading = true;
    try {
        TStringGrid *g = advgridSubDetailOptions;
        QList<QStringList> rows;
        for (const TDefaultValue &d : pblDefaultValues) {
            if (d.FieldName.compare(QLatin1String("CDSRows"), Qt::CaseInsensitive) != 0 || !VarIsArray(d.Value))
                continue;
            for (int i = VarArrayLowBound(d.Value); i <= VarArrayHighBound(d.Value); ++i) {
                const Variant row = d.Value[i];
                // Gives element k counted from the row's lower bound, or "n/a" if the row is no
                // array, is too short or holds null there. A row of two elements yields its second
                // as the description and "n/a" as the ds index.
                auto element = [&](int k) {
                    if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < k)
                        return QStringLiteral("n/a");
                    const Variant v = row[VarArrayLowBound(row) + k];
                    return v.IsNull() ? QStringLiteral("n/a") : VarToStr(v);
                };
                rows.append({element(1), m_no, m_no, m_no, element(2)});
            }
        }
        // One row for the headings plus the data, but never below 2: three rows give 4, none gives
        // 2 with a blank line under the headings.
        g->SetRowCount(qMax(2, int(rows.size()) + 1));
        for (int r = 0; r < rows.size(); ++r) g->SetRows(r + 1, rows[r]);
        if (rows.isEmpty()) g->SetRows(1, QStringList(colCount, QString()));
        TField *xmlField =
            cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("DataSubDetails")) : nullptr;
        if (xmlField && !xmlField->IsNull() && !rows.isEmpty()) {
            QXmlStreamReader xml(xmlField->AsString());
            if (xml.readNextStartElement()) {
                int n = 0;
                // Each child of the root stands for one grid row, whatever its name. Its marks
                // start as no, so a missing mark stays no, and elements with other names are
                // skipped.
                while (xml.readNextStartElement()) {
                    QString values[3] = {m_no, m_no, m_no};
                    while (xml.readNextStartElement()) {
                        const QString name = xml.name().toString();
                        // readElementText also consumes the end of the element, which lets the
                        // loop go on with its sibling. Only the text 1 means yes.
                        const bool on = xml.readElementText().trimmed() == QLatin1String("1");
                        const int k = name == QLatin1String("Insert") ? 0
                            : name == QLatin1String("Update")         ? 1
                            : name == QLatin1String("Delete")         ? 2
                                                                      : -1;
                        if (k >= 0) values[k] = on ? m_yes : m_no;
                    }
                    // Surplus elements are counted but not shown: with two rows, the third element
                    // is ignored.
                    if (n + 1 < g->RowCount() && n < rows.size())
                        for (int k = 0; k < 3; ++k) g->SetCells(colInsert + k, n + 1, values[k]);
                    ++n;
                }
            }
            // Marks read before the faulty place stay in the grid; the error is only logged.
            if (xml.hasError())
                TELException(QStringLiteral("Правата за поддетайли не са XML: %1").arg(xml.errorString()),
                             QStringLiteral("TfEdUserRightsSubDetails.LoadGridData"));
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdUserRightsSubDetails.LoadGridData"));
    }
    m_loading = false;
}

QString TfEdUserRightsSubDetails::StoreDataToXML() const
{
    TStringGrid *g = advgridSubDetailOptions;
    bool any = false;
    // Without a described row the result is an empty string rather than an empty root element, and
    // acSaveExecute then clears the field.
    for (int r = 1; r < g->RowCount(); ++r) any = any || !g->Cells(colDescription, r).isEmpty();
    if (!any) return QString();
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("Root"));
    for (int r = 1; r < g->RowCount(); ++r) {
        // Leaves out the blank line LoadGridData adds when there are no rows.
        if (g->Cells(colDescription, r).isEmpty()) continue;
        w.writeStartElement(QStringLiteral("dsIndex"));
        const char *names[] = {"Insert", "Update", "Delete"};
        // Any text other than m_yes is written as 0. A row with yes, no, no becomes a dsIndex
        // element holding Insert 1, Update 0 and Delete 0.
        for (int k = 0; k < 3; ++k)
            w.writeTextElement(QString::fromLatin1(names[k]),
                               g->Cells(colInsert + k, r) == m_yes ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeEndElement();
    }
    w.writeEndElement();
    return out;
}

void TfEdUserRightsSubDetails::gridGetEditor(TObject *, int ACol, int ARow, TCellEditor &Editor)
{
    // ListOnly limits these cells to the two exact texts, which the comparison in StoreDataToXML
    // relies on.
    if (ARow >= 1 && ACol >= colInsert && ACol <= colDelete) {
        Editor.Kind = TCellEditorKind::PickList;
        Editor.Items = {m_yes, m_no};
        Editor.ListOnly = true;
    } else {
        Editor.Kind = TCellEditorKind::Text;
    }
}

void TfEdUserRightsSubDetails::gridSetEditText(TObject *, int, int, const QString &)
{
    if (m_loading || !cdsMaster || !cdsMaster->Active()) return;
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
}

void TfEdUserRightsSubDetails::acSaveExecute(TObject *Sender)
{
    try {
        // The field can only be written in edit or insert state, and the user may save without
        // having touched a cell.
        if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
        const QString xml = StoreDataToXML();
        TField *f = cdsMaster->FieldByName(QStringLiteral("DataSubDetails"));
        if (xml.isEmpty())
            f->Clear();
        else
            f->SetAsString(xml);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdUserRightsSubDetails.StoreDataToXML"));
        // If the marks could not be stored, the inherited save is not run.
        return;
    }
    TfBaseEditMaster::acSaveExecute(Sender);
}

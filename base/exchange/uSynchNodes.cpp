/*
 * Converts filter grids to XML text, back into a grid and into filter rows, and runs the card on
 * which a synchronisation node is edited. When the master record opens or scrolls, LoadFields
 * refills both check lists and ticks the names stored in the record; the filter grid and the
 * read-only state of the SQL memos follow. Ticks and grid cells live only in the controls, so
 * acSaveExecute copies them into the record just before the base class saves it. The id objects
 * behind the list items belong to the card, which deletes them before each refill and when it is
 * destroyed.
 */
#include "base/exchange/uSynchNodes.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

#include <QtXml/QDomDocument>

namespace {

// The screen texts name these control classes as plain text, so each class has to be registered
// before a screen can create it by name. The static object does this at program start and skips a
// class that is already registered.
struct TSynchClasses {
    TSynchClasses()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TCheckListBox)))) RegisterComponentClass<TCheckListBox>();
        if (!GetClass(TComponent::ClassNameOf(typeid(TStringGrid)))) RegisterComponentClass<TStringGrid>();
        if (!GetClass(TComponent::ClassNameOf(typeid(TTreeView)))) RegisterComponentClass<TTreeView>();
    }
} const synchClasses;

// The order is the column order of the grid: GridXmlToFilter reads column 0 as field, 1 as
// operator, 2 as value and 3 as conjunction.
const QStringList kFilterHeadings = {QStringLiteral("Поле"), QStringLiteral("Оператор"), QStringLiteral("Стойност"),
                                     QStringLiteral("Съюз")};

// A missing dataset, a missing field and a Null value all come back as empty text, so callers need
// only one test.
QString text(TDataSet *d, const char *name)
{
    TField *f = d ? d->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Only direct children are searched, and the first match wins whatever the case of its tag. A
// missing tag reads as empty text, so an incomplete Col gives an empty cell.
QString childText(const QDomElement &e, const QString &name)
{
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.tagName().compare(name, Qt::CaseInsensitive) == 0) return c.text();
    return QString();
}

void initFilterGrid(TStringGrid *g)
{
    // The row count is set before the fixed rows because a grid must have more rows than fixed
    // ones. Going back to two rows also drops the rows of a filter shown earlier, and the loop
    // blanks the one data row that is left.
    g->SetColCount(4);
    g->SetRowCount(2);
    g->SetFixedRows(1);
    for (int c = 0; c < 4; ++c) {
        g->SetCells(c, 0, kFilterHeadings[c]);
        g->SetCells(c, 1, QString());
    }
}

QString messageOr(const char *key, const QString &text)
{
    return MessageTextOr(QString::fromLatin1(key), text);
}

}   // namespace

// ---- filter grids ----------------------------------------------------------------------------------------------

QString FilterGridToXml(const TStringGrid *Grid)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("GridData"));
    doc.appendChild(root);
    for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
        QDomElement row = doc.createElement(QStringLiteral("Row"));
        root.appendChild(row);
        for (int c = 0; c < Grid->ColCount(); ++c) {
            QDomElement col = doc.createElement(QStringLiteral("Col"));
            auto add = [&](const char *name, const QString &value) {
                QDomElement e = doc.createElement(QString::fromLatin1(name));
                e.appendChild(doc.createTextNode(value));
                col.appendChild(e);
            };
            add("RowNo", QString::number(r));
            add("ColNo", QString::number(c));
            add("Value", Grid->Cells(c, r));
            row.appendChild(col);
        }
    }
    // With an indent of -1 Qt adds no line breaks or blanks between the elements.
    return doc.toString(-1);
}

void FilterGridFromXml(TStringGrid *Grid, const QString &Xml)
{
    // The reset comes before the text is checked, so an empty or unreadable text leaves a blank
    // grid and not the previous filter.
    initFilterGrid(Grid);
    QDomDocument doc;
    if (Xml.trimmed().isEmpty() || !doc.setContent(Xml)) return;
    // Cells are placed by their order in the document; RowNo and ColNo are not read back. Cols
    // beyond the grid's column count are ignored.
    int r = Grid->FixedRows();
    for (QDomElement row = doc.documentElement().firstChildElement(); !row.isNull();
         row = row.nextSiblingElement(), ++r) {
        // The grid starts with one data row and grows as needed: the second Row element arrives
        // with r = 2 and raises the row count to 3.
        if (r >= Grid->RowCount()) Grid->SetRowCount(r + 1);
        int c = 0;
        for (QDomElement col = row.firstChildElement(); !col.isNull() && c < Grid->ColCount();
             col = col.nextSiblingElement(), ++c)
            Grid->SetCells(c, r, childText(col, QStringLiteral("Value")));
    }
}

Variant GridXmlToFilter(const QString &Xml, QString *Failure)
{
    if (Xml.isEmpty()) return Variant::Null();
    QDomDocument doc;
    QString why;
    if (!doc.setContent(Xml, &why)) {
        if (Failure) *Failure = why + QStringLiteral("\r\n at XML : \r\n") + Xml;
        return Variant::Null();
    }
    const QDomElement root = doc.documentElement();
    if (root.isNull()) return Variant::Null();
    TVariantArray rows;
    for (QDomElement row = root.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        QList<QDomElement> cells;
        for (QDomElement c = row.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) cells << c;
        // Column 3 is read below, so a row needs at least four cells. A shorter row is kept as
        // Null, which leaves the following rows at their positions.
        if (cells.size() <= 3) {
            rows.append(Variant::Null());
            continue;
        }
        auto value = [&](int i) { return childText(cells[i], QStringLiteral("Value")); };
        const QString op = value(1);
        // An empty operator means equality: the cells Price, empty, 5, AND become the array Price,
        // =, 5, AND.
        rows.append(Variant(TVariantArray{Variant(value(0)), Variant(op.isEmpty() ? QStringLiteral("=") : op),
                                          Variant(value(2)), Variant(value(3))}));
    }
    return Variant(rows);
}

bool FilterGridKey(TStringGrid *Grid, Word Key)
{
    // The index of the last row, taken before any change; the heading is row 0, so with two data
    // rows it is 2.
    const int last = Grid->RowCount() - 1;
    switch (Key) {
    case VK_RIGHT:
        if (Grid->Col() == Grid->ColCount() - 1 && Grid->Row() < last)
            Grid->SelectCell(0, Grid->Row() + 1);
        else if (Grid->Col() < Grid->ColCount() - 1)
            Grid->SelectCell(Grid->Col() + 1, Grid->Row());
        // Moving to another cell changes no content, so the result stays false even when the
        // selection moved.
        return false;
    case VK_DOWN:
        if (Grid->Row() == last) {
            Grid->SetRowCount(Grid->RowCount() + 1);
            // The cells are blanked explicitly, so the new row starts empty whatever the grid kept
            // from a row that was there before.
            for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, last + 1, QString());
            return true;
        }
        return false;
    case VK_DELETE:
        // Two rows are the heading and the one data row that has to remain.
        if (Grid->RowCount() > 2) {
            const int row = Grid->Row();
            // Each row below moves up by one and the surplus last row is cut off. With rows 0 to 3
            // and the current row 2, row 3 is copied into row 2 and the count drops from 4 to 3.
            for (int r = row; r < last; ++r)
                for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, r, Grid->Cells(c, r + 1));
            Grid->SetRowCount(last);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ---- node cards ------------------------------------------------------------------------------------------------

static const TScreenDeclaration SynchNodesDeclaration(typeid(TfBaseEditSynchNodes), R"~(
set self Width=860 Height=560
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field Name "Име" edit Width=260
field Description "Описание" edit Width=360
object pcFields: TPageControl in tsMainData Left=8 Top=80 Width=560 Height=300
object tsInsertFields: TTabSheet in pcFields Caption="Полета при добавяне"
object chbInsertFields: TCheckListBox in tsInsertFields Align=alClient
object tsUpdateFields: TTabSheet in pcFields Caption="Полета при обновяване"
object chbUpdateFields: TCheckListBox in tsUpdateFields Align=alClient
object tsFilters: TTabSheet in pcFields Caption="Основни филтри"
object advGridFilters: TStringGrid in tsFilters Align=alClient
tab pcMaster tsSQL "SQL Заявки"
field UseCustomInsertSQL "CustomInsert SQL" check
object memoInsertSQL: TMemo in tsSQL Left=8 Top=40 Width=540 Height=110
field UseCustomUpdateSQL "CustomUpdate SQL" check
object memoUpdateSQL: TMemo in tsSQL Left=8 Top=190 Width=540 Height=110
on cdsMaster.AfterOpen cdsMasterAfterOpen
on cdsMaster.AfterScroll cdsMasterAfterScroll
)~",
                                                      {SCREEN_HANDLER(TfBaseEditSynchNodes, cdsMasterAfterOpen),
                                                       SCREEN_HANDLER(TfBaseEditSynchNodes, cdsMasterAfterScroll),
                                                       SCREEN_HANDLER(TfBaseEditSynchNodes, FormShow),
                                                       SCREEN_HANDLER(TfBaseEditSynchNodes, acSaveExecute)});

// Adds the query number to the card. A change of it runs FieldSqlIdOnChange, which loads the
// fields of the new query.
CORVAN_SCREEN(TfEdQueryNodes, R"~(
set self Caption="Възли по заявки"
tab pcMaster tsQuery "Заявка"
field SQL_ID "Заявка No" edit
)~");
CORVAN_SCREEN(TfEdSQLNodes, R"~(
set self Caption="SQL възли"
)~");

TfBaseEditSynchNodes::~TfBaseEditSynchNodes()
{
    // The field lists keep an id object per item: they go with the screen.
    for (TCheckListBox *l : {chbInsertFields.get(), chbUpdateFields.get()}) {
        // The destructor may run on a card whose controls were never created.
        if (!l) continue;
        for (int i = 0; i < l->Items()->Count(); ++i) delete l->Items()->Objects(i);
        l->Items()->Clear();
    }
}
TfEdQueryNodes::~TfEdQueryNodes() = default;
TfEdSQLNodes::~TfEdSQLNodes() = default;

// The base class goes first, since the controls must exist before events are hung on them. Both
// check lists share one handler, because a tick in either does no more than put the record into
// edit.
void TfBaseEditSynchNodes::AfterConstruction()
{
    TfBaseEditMaster::AfterConstruction();
    chbInsertFields->OnClickCheck = TNotifyEvent(this, &TfBaseEditSynchNodes::chbInsertFieldsClickCheck);
    chbUpdateFields->OnClickCheck = TNotifyEvent(this, &TfBaseEditSynchNodes::chbInsertFieldsClickCheck);
    advGridFilters->OnKeyDown = TKeyEvent(this, &TfBaseEditSynchNodes::advGridFiltersKeyDown);
    initFilterGrid(advGridFilters);
}

void TfBaseEditSynchNodes::SetCdsState()
{
    // A record already being edited or inserted is left as it is, and a closed dataset is not in
    // dsBrowse, so the call can be repeated freely.
    if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
}

// Callers use a position in the result as the item's index in the list. That holds only while each
// item carries a TIdStore, as LoadFields sees to; an item without one would shift all names after
// it.
QStringList TfBaseEditSynchNodes::FieldNamesOf(TCheckListBox *List) const
{
    QStringList out;
    for (int i = 0; i < List->Items()->Count(); ++i)
        if (auto *id = dynamic_cast<TIdStore *>(List->Items()->Objects(i))) out << id->Code;
    return out;
}

// Refills both check lists for the current node and sets the ticks. True with empty lists means
// there is no node; false means that the node has no query number although its type needs one, or
// that an error was caught and logged. The exceptions thrown inside end in the handler below and
// do not reach the caller.
bool TfBaseEditSynchNodes::LoadFields()
{
    Screen()->SetCursor(crHourGlass);
    auto done = [] { Screen()->SetCursor(crDefault); };
    try {
        for (TCheckListBox *l : {chbInsertFields.get(), chbUpdateFields.get()}) {
            // Clearing the items does not free the objects attached to them, so they are deleted
            // first.
            for (int i = 0; i < l->Items()->Count(); ++i) delete l->Items()->Objects(i);
            l->Items()->Clear();
        }
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) {
            done();
            return true;   // no node: nothing to offer
        }
        const QString sqlId = text(cdsMaster, "SQL_ID");
        TField *typeField = cdsMaster->FindField(QStringLiteral("SQLType"));
        // A missing or Null type becomes -1, which matches neither 0 nor 1 and ends in the error
        // branch if a query number is present.
        const int type = typeField && !typeField->IsNull() ? typeField->AsInteger() : -1;
        if (sqlId.isEmpty() && type != 0) {
            done();
            return false;
        }
        QString sql;
        if (type == 1) {
            // The query number goes into the text as an integer; a text that is not a number
            // becomes 0.
            sql = QStringLiteral("SELECT FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, "
                                 "ReadOnly, \r\n       CopyField, CaptionML, DisplayFormat, Origin, FieldIndex, "
                                 "FieldFilter, DefaultValue, OptionCaption, SelectorDesc, \r\n       OptionCaptionML, "
                                 "FlowFieldDescr \r\nFROM S_FieldList WHERE SQL_ID = %1 AND Updatable = 1")
                      .arg(StrToIntDef(sqlId, 0));
        } else if (type == 0) {
            sql = QStringLiteral("SELECT 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 ");
        } else {
            MessageDlgEx(
                messageOr("err_ExtractingNodeFields", QStringLiteral("Грешка при извличане на полетата на възела!")),
                mtError, MsgButtons({mbOK}), 0);
            throw Exception(messageOr("err_QueryBuildError", QStringLiteral("Грешка при построяване на заявката!")));
        }
        prvAvailFields = Variant();
        if (!DM || !DM->GetServerMethods() ||
            DM->GetServerMethods()->RequestValue(-1, sql, QString(), Variant::Null(), prvAvailFields, true) < 1) {
            const QString msg =
                messageOr("err_ExtractingNodeFields", QStringLiteral("Грешка при извличане на полетата на възела!"));
            MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
            throw Exception(msg);
        }
        for (const Variant &row : prvAvailFields.Elements()) {
            const QString caption = VarToStr(row[1]);
            // The caption is what the user sees, so a field without one is not offered.
            if (caption.isEmpty()) continue;
            for (TCheckListBox *l : {chbInsertFields.get(), chbUpdateFields.get()}) {
                // Each list gets its own id object, because each list deletes its objects itself;
                // a shared one would be deleted twice.
                auto *id = new TIdStore(caption, VarToStr(row[0]));
                l->Items()->AddObject(caption, id);
            }
        }
        // The ticks are set by item, so this has to wait until both lists are filled.
        CheckFields(text(cdsMaster, "InsertFields"), chbInsertFields);
        CheckFields(text(cdsMaster, "UpdateFields"), chbUpdateFields);
        done();
        return true;
    } catch (const std::exception &e) {
        done();
        TELException(QString::fromUtf8(e.what()), "TfBaseEditSynchNodes.LoadFields");
        return false;
    }
}

// Each item is set, ticked or not, so no old tick remains. Blanks around the names are ignored but
// case counts: "Name, Price" against the items Name, Code, Price ticks the first and the third.
void TfBaseEditSynchNodes::CheckFields(const QString &AFields, TCheckListBox *AObject)
{
    try {
        QStringList names;
        for (const QString &f : AFields.split(QLatin1Char(','))) names << f.trimmed();
        const QStringList fields = FieldNamesOf(AObject);
        for (int i = 0; i < fields.size(); ++i) AObject->SetChecked(i, names.contains(fields[i].trimmed()));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()),
                     QStringLiteral("TfBaseEditSynchNodes.CheckFields\r\nFields : ") + AFields);
    }
}

// The counterpart of CheckFields. Names come out in list order and without blanks, so a stored
// "Price, Name" can return as "Name,Price".
QString TfBaseEditSynchNodes::GetCheckedFields(TCheckListBox *AObject)
{
    try {
        QStringList out;
        const QStringList fields = FieldNamesOf(AObject);
        for (int i = 0; i < fields.size(); ++i)
            if (AObject->Checked(i)) out << fields[i];
        return out.join(QLatin1Char(','));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fBaseEditSynchNodes.GetCheckedFields");
        return QString();
    }
}

void TfBaseEditSynchNodes::LoadMainFilter()
{
    prvLoadGridData = true;
    FilterGridFromXml(advGridFilters, text(cdsMaster, "MainFilter"));
    prvLoadGridData = false;
}

// OnChange does not fire for values that merely arrive with a record, so the handler is called by
// hand for both flags.
void TfBaseEditSynchNodes::InitData()
{
    if (!cdsMaster->Active()) return;
    for (const char *name : {"UseCustomInsertSQL", "UseCustomUpdateSQL"})
        if (TField *f = cdsMaster->FindField(QString::fromLatin1(name))) UseCustomSQLFieldOnChange(f);
}

void TfBaseEditSynchNodes::UseCustomSQLFieldOnChange(TField *Field)
{
    // Only the value 1 opens the memo for typing; Null counts as off.
    const bool on = !Field->IsNull() && Field->AsInteger() == 1;
    if (Field->FieldName().compare(QLatin1String("UseCustomInsertSQL"), Qt::CaseInsensitive) == 0)
        memoInsertSQL->SetReadOnly(!on);
    else if (Field->FieldName().compare(QLatin1String("UseCustomUpdateSQL"), Qt::CaseInsensitive) == 0)
        memoUpdateSQL->SetReadOnly(!on);
}

void TfBaseEditSynchNodes::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditMaster::AttachDynamicEvents(DS);
    // The flags belong to the master record; the fields of another dataset are left alone.
    if (DS != cdsMaster) return;
    for (const char *name : {"UseCustomInsertSQL", "UseCustomUpdateSQL"})
        if (TField *f = DS->FindField(QString::fromLatin1(name)))
            f->OnChange = TFieldNotifyEvent(this, &TfBaseEditSynchNodes::UseCustomSQLFieldOnChange);
}

// The order is field lists, filter, memo state. If the lists fail, the exception goes to the
// handler below and the other two steps are skipped.
void TfBaseEditSynchNodes::cdsMasterAfterOpen(TDataSet *)
{
    try {
        if (!LoadFields())
            throw Exception(messageOr("err_LoadingFields", QStringLiteral("Грешка при зареждане на полетата!")));
        LoadMainFilter();
        InitData();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fBaseEditSynchNodes.cdsMasterAfterOpen");
    }
}

void TfBaseEditSynchNodes::cdsMasterAfterScroll(TDataSet *)
{
    try {
        // An empty dataset has no record to show; clearing the lists in that case is left to the
        // AfterOpen path, where LoadFields does it.
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        if (!LoadFields())
            throw Exception(messageOr("err_LoadingFields", QStringLiteral("Грешка при зареждане на полетата!")));
        LoadMainFilter();
        InitData();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fBaseEditSynchNodes.cdsMasterAfterScroll");
    }
}

void TfBaseEditSynchNodes::chbInsertFieldsClickCheck(TObject *)
{
    SetCdsState();
}

void TfBaseEditSynchNodes::advGridFiltersKeyDown(TObject *, Word &Key, TShiftState)
{
    const Word key = Key;
    if (FilterGridKey(advGridFilters, key) || key == VK_DOWN || key == VK_DELETE) {
        if (key == VK_DOWN || key == VK_DELETE) SetCdsState();
    }
    // FilterGridKey has already moved the cell for Right; with the key left in place the grid
    // would move it once more.
    if (key == VK_RIGHT || key == VK_DOWN || key == VK_DELETE) Key = 0;
}

// The dataset must be in edit or insert state before its fields can be written, and the fields
// must be filled before the base class saves the record.
void TfBaseEditSynchNodes::acSaveExecute(TObject *Sender)
{
    SetCdsState();
    cdsMaster->FieldByName(QStringLiteral("UpdateFields"))->SetAsString(GetCheckedFields(chbUpdateFields));
    cdsMaster->FieldByName(QStringLiteral("InsertFields"))->SetAsString(GetCheckedFields(chbInsertFields));
    cdsMaster->FieldByName(QStringLiteral("MainFilter"))->SetAsString(FilterGridToXml(advGridFilters));
    TfBaseEditMaster::acSaveExecute(Sender);
}

void TfBaseEditSynchNodes::FormShow(TObject *Sender)
{
    try {
        TfBaseEditMaster::FormShow(Sender);
        pcMaster->SetActivePage(tsMainData);
        pblShowOption.Exclude(so_SingleRecordView);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdQueryNodes.FormShow");
    }
}

// Adds the handler for the query number to those of the base card, which is why the base method
// runs first.
void TfEdQueryNodes::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditSynchNodes::AttachDynamicEvents(DS);
        if (DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("SQL_ID")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdQueryNodes::FieldSqlIdOnChange);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdQueryNodes.AttachDynamicEvents");
    }
}

// OnChange comes after the new value has reached the record, so LoadFields already reads the new
// number from cdsMaster. An emptied number leaves the lists as they were. On failure the exception
// is passed on to whoever changed the field.
void TfEdQueryNodes::FieldSqlIdOnChange(TField *Field)
{
    if (Field->IsNull() || Field->AsString().isEmpty()) return;
    if (!LoadFields()) {
        const QString msg = messageOr("err_LoadingFields", QStringLiteral("Грешка при зареждане на полетата!"));
        TELException(msg, "fEdQueryNodes.FieldSqlIdOnChange");
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
        throw Exception(msg);
    }
}

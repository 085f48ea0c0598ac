// The base screen's grid behaviour: the catalogue's line-colour rules and the colours of changed and read-only
// data, the grid keys (range selection, Enter between the editable cells), the layout stored when a column moves,
// the last-record notice, cell hints and numbered page captions; on a data module over scripted services.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/uColumnsProps.h"
#include "base/forms/WholeRead.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/SessionState.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "testkit/Print.h"
#include "testkit/ScreenServices.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenModuleFixture.h"
#include "platform/qt/QtConvert.h"
#include "platform/report/RvProject.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"

#include <QtCore/QBuffer>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableView>
#include <QtXml/QDomDocument>
#include <algorithm>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtBaseGridTestUnit {

// A list of stock lines: a grid over the master.
class TfTestStock : public TfBase {
public:
    using TfBase::TfBase;
    bool ApplyDataModificationColors() override { return modificationColours; }
    bool ApplyReadOnlyColors() override { return readOnlyColours; }
    TwwDBGrid *grid() const { return static_cast<TwwDBGrid *>(FindComponent("grdMaster")); }
    virtual void grdMasterDataComplete(TObject *) { ++completes; }
    bool modificationColours = true, readOnlyColours = true;
    int completes = 0;
};
static const TScreenDeclaration TestStockDecl(typeid(TfTestStock), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster MultiSelect=true
on grdMaster.OnDataComplete grdMasterDataComplete
)~",
                                              {SCREEN_HANDLER(TfTestStock, grdMasterDataComplete)});

// The same list with a plain grid whose title click the screen declares.
class TfTestStockPlain : public TfTestStock {
public:
    using TfTestStock::TfTestStock;
    TDBGrid *plain() const { return static_cast<TDBGrid *>(FindComponent("dbgLines")); }
};
static const TScreenDeclaration TestStockPlainDecl(typeid(TfTestStockPlain), R"~(
object dbgLines: TDBGrid in pnlClient Align=alBottom DataSource=dsMaster
on dbgLines.OnTitleClick DBGridTitleClick
)~");

namespace {
Variant describe(const char *name, const char *caption, const char *readOnly)
{
    return FieldDescription(name, caption, "0", "1", readOnly);
}

// Rows: Name, Qty, Limit (Null where not given), Code.
TScreenTable stock(int rows = 4, bool allFetched = true)
{
    TScreenTable t;
    auto field = [](const char *name, TFieldType type, int size = 0) {
        TPacketField f;
        f.Name = QString::fromLatin1(name);
        f.DataType = type;
        f.Size = size;
        return f;
    };
    t.Data.Fields = {field("ID", TFieldType::ftInteger), field("Name", TFieldType::ftWideString, 40),
                     field("Qty", TFieldType::ftFloat), field("Limit", TFieldType::ftFloat),
                     field("Code", TFieldType::ftWideString, 10)};
    const struct {
        const char *name;
        double qty;
        double limit;   // -1: Null
    } base[] = {{"XABY", 20, -1}, {"Z", 7, 5}, {"abc", 2.004, 2}, {nullptr, 2.005, 1}};
    for (int i = 0; i < rows; ++i) {
        const auto &b = base[i % 4];
        t.Data.Rows.append({Variant(i + 1), b.name ? Variant(QString::fromUtf8(b.name)) : Variant::Null(),
                            Variant(b.qty), b.limit < 0 ? Variant::Null() : Variant(b.limit),
                            Variant(QStringLiteral("C%1").arg(i + 1))});
    }
    t.Data.AllFetched = allFetched;
    t.Descriptions =
        VarArrayOf({describe("Name", "Име", "0"), describe("Qty", "Количество", "0"), describe("Limit", "Лимит", "0"),
                    describe("Code", "Код", "1"), describe("ID", "Ид", "1")});
    return t;
}

// One rule of the catalogue's line colours.
struct Rule {
    const char *field, *op, *value;
    int type;   // 0 background, 1 text
    TColor color;
};

QString lineColours(const QList<Rule> &rules, bool secondDataSetOnly = false)
{
    QString rows;
    for (const Rule &r : rules)
        rows += QStringLiteral("<OptionsRow><FieldName>%1</FieldName><Operator>%2</Operator><Value>%3</Value>"
                               "<Type_Ind>%4</Type_Ind><Color>%5</Color></OptionsRow>")
                    .arg(QString::fromUtf8(r.field), QString::fromUtf8(r.op).toHtmlEscaped(),
                         QString::fromUtf8(r.value).toHtmlEscaped())
                    .arg(r.type)
                    .arg(r.color);
    return secondDataSetOnly ? "<ColorOptions><DsIndex/><DsIndex>" + rows + "</DsIndex></ColorOptions>"
                             : "<ColorOptions><DsIndex>" + rows + "</DsIndex></ColorOptions>";
}

class BaseGridTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TfTestStock>(QStringLiteral("sysadmin"));
        IniOptions = TIniOptions();
        IniOptions.ApplyColorSettings = true;
    }
    void TearDown() override
    {
        FreeScreens();
        module.reset();
        IniOptions = TIniOptions();
        ScreenModuleTest::TearDown();
    }
    TfTestStock *open(const QString &colours = QString(), bool singleColour = false, TScreenTable table = stock())
    {
        module.reset();   // the old data module goes first: it takes the global one with it
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5200, table}});
        AddFormData("5200",
                    TFormData("Наличности", "TfTestStock", "", 52, "", "N_Stock", 0, "", "", colours, singleColour));
        RequestForm(5200, {so_Normal});
        return FindScreen<TfTestStock>();
    }
    // The colours a cell of the Name column gets on the record with that ID (drawn not selected).
    QPair<TColor, TColor> cell(TfTestStock *f, int id, const char *field = "Name", TGridDrawState state = 0)
    {
        EXPECT_TRUE(f->cdsMaster->Locate("ID", Variant(id), {}));
        TFont font;
        font.SetColor(clWindowText);
        TBrush brush;
        f->DBG_CalcCellColors(f->grid(), f->cdsMaster->FieldByName(field), state, false, &font, &brush);
        return {brush.Color, font.Color()};
    }
};
}   // namespace

TEST_F(BaseGridTest, ALineColourRuleNamingAFieldTheDataLacksIsLoggedOnceAndColoursNothing)
{
    const TColor red = 0x0000FF;
    TfTestStock *f = open(lineColours({{"Gone", "=", "1", 0, red}, {"Qty", ">", "<#Field(Missing)#>", 0, red}}));
    ASSERT_NE(f, nullptr);
    logged.clear();
    for (int id : {1, 2, 1}) EXPECT_NE(cell(f, id).first, red);
    const QStringList gone = logged.filter("\"Gone\""), missing = logged.filter("\"Missing\"");
    EXPECT_EQ(gone.size(), 1) << logged.join('\n').toStdString();
    EXPECT_EQ(missing.size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(gone.value(0).contains("5200")) << gone.value(0).toStdString();
}

TEST_F(BaseGridTest, LineColourRulesColourTheCellsOfTheRecordsTheyMatch)
{
    const TColor red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, yellow = 0x00FFFF;
    const QList<Rule> ordered = {
        {"Qty", ">", "10", 0, red}, {"Qty", ">", "5", 0, green}, {"Name", "LIKE", "ab", 1, blue}};
    struct Case {
        const char *what;
        QList<Rule> rules;
        bool single;
        int id;
        TColor brush, font;
    } cases[] = {
        {"the first background and the first text rule in order", ordered, false, 1, red, blue},
        {"a later background rule when the first does not match", ordered, false, 2, green, clWindowText},
        {"LIKE in any case; the background stays the window's", ordered, false, 3, clWindow, blue},
        {"a Null field never matches", ordered, false, 4, clWindow, clBlack},
        {"first match only: the background, not the later text rule", ordered, true, 1, red, clWindowText},
        {"floats compared after rounding to two decimals",
         {{"Qty", "=", "2", 0, yellow}},
         false,
         3,
         yellow,
         clWindowText},
        {"a half rounds away from zero", {{"Qty", "=", "2.01", 0, yellow}}, false, 4, yellow, clWindowText},
        {"a value naming another field of the record",
         {{"Qty", ">", "<#Field(Limit)#>", 0, yellow}},
         false,
         2,
         yellow,
         clWindowText},
        {"another field that is Null skips the rule",
         {{"Qty", ">", "<#Field(Limit)#>", 0, yellow}},
         false,
         1,
         clWindow,
         clBlack},
        {"a field equal to the other field",
         {{"Qty", "<=", "<#Field(Limit)#>", 0, yellow}},
         false,
         3,
         yellow,
         clWindowText},
        {"<> on texts", {{"Name", "<>", "Z", 1, blue}}, false, 1, clWindow, blue},
        {"<> on texts, equal", {{"Name", "<>", "Z", 1, blue}}, false, 2, clWindow, clBlack},
        {"an operator the rules do not know", {{"Qty", "~", "20", 0, yellow}}, false, 1, clWindow, clBlack},
        {"a field the dataset lacks", {{"Price", "=", "20", 0, yellow}}, false, 1, clWindow, clBlack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TfTestStock *f = open(lineColours(c.rules), c.single);
        ASSERT_NE(f, nullptr) << logged.join("\n").toStdString();
        EXPECT_EQ(cell(f, c.id), qMakePair(c.brush, c.font));
        FreeComponentNow(f);
    }
}

TEST_F(BaseGridTest, RulesApplyOnlyWithTheUsersOptionAndOnlyToTheirDataSet)
{
    const QList<Rule> rules = {{"Qty", ">", "10", 0, clRed}};
    TfTestStock *f = open(lineColours(rules));
    IniOptions.ApplyColorSettings = false;
    EXPECT_EQ(cell(f, 1), qMakePair(TColor(clWindow), TColor(clBlack)));
    IniOptions.ApplyColorSettings = true;
    EXPECT_EQ(cell(f, 1), qMakePair(TColor(clRed), TColor(clWindowText)));
    FreeComponentNow(f);
    // Rules of the second dataset do not colour the master's cells.
    f = open(lineColours(rules, true));
    EXPECT_EQ(cell(f, 1), qMakePair(TColor(clWindow), TColor(clBlack)));
}

TEST_F(BaseGridTest, ChangedRecordsTakeTheirColoursUnlessARuleOrTheSelectionHasThem)
{
    TfTestStock *f = open(lineColours({{"Qty", ">", "10", 0, clRed}}));
    const TColor modified = 12648447, inserted = 13434828;
    for (int id : {1, 2}) {
        f->cdsMaster->Locate("ID", Variant(id), {});
        f->cdsMaster->Edit();
        f->cdsMaster->FieldByName("Code")->SetAsString("M");
        f->cdsMaster->Post();
    }
    f->cdsMaster->Append();
    f->cdsMaster->FieldByName("ID")->SetAsInteger(9);
    f->cdsMaster->FieldByName("Qty")->SetAsFloat(1);
    f->cdsMaster->Post();
    EXPECT_EQ(cell(f, 2), qMakePair(modified, TColor(clBlack)));
    EXPECT_EQ(cell(f, 1), qMakePair(TColor(clRed), TColor(clBlack)));   // the rule's background wins, the text black
    EXPECT_EQ(cell(f, 9), qMakePair(inserted, TColor(clBlack)));
    EXPECT_EQ(cell(f, 3), qMakePair(TColor(clWindow), TColor(clBlack)));
    // The selected state exactly keeps the selection's colours; selected and focused does not.
    EXPECT_EQ(cell(f, 2, "Name", gdSelected).first, TColor(clWindow));
    EXPECT_EQ(cell(f, 2, "Name", gdSelected | gdFocused).first, modified);
    // Switched off by the screen's options or by a descendant.
    f->pblUseGridModifiedColor = false;
    EXPECT_EQ(cell(f, 2).first, TColor(clWindow));
    f->pblUseGridInsertedColor = false;
    EXPECT_EQ(cell(f, 9).first, TColor(clWindow));
    f->pblUseGridModifiedColor = f->pblUseGridInsertedColor = true;
    f->modificationColours = false;
    EXPECT_EQ(cell(f, 2), qMakePair(TColor(clWindow), TColor(clWindowText)));
}

TEST_F(BaseGridTest, ReadOnlyFieldsAreGreyAndTheirColumnsReadOnly)
{
    TfTestStock *f = open();
    TwwDBGrid *g = f->grid();
    EXPECT_FALSE(g->ColumnReadOnly("Code"));
    EXPECT_EQ(cell(f, 1, "Code").second, TColor(clGray));
    EXPECT_TRUE(g->ColumnReadOnly("Code"));
    EXPECT_EQ(cell(f, 1, "Name").second, TColor(clBlack));
    EXPECT_FALSE(g->ColumnReadOnly("Name"));
    f->readOnlyColours = false;
    EXPECT_EQ(cell(f, 1, "ID").second, TColor(clBlack));
    EXPECT_FALSE(g->ColumnReadOnly("ID"));
}

TEST_F(BaseGridTest, TheScreensGridsGetTheHandlersThePopUpMenuAndTitleButtons)
{
    TfTestStock *f = open();
    TwwDBGrid *g = f->grid();
    EXPECT_TRUE(g->OnCalcCellColors == TCalcCellColorsEvent(f, &TfBase::DBG_CalcCellColors));
    EXPECT_TRUE(g->OnKeyDown == TKeyEvent(f, &TfBase::DBGridKeyDown));
    EXPECT_TRUE(bool(g->OnColumnMoved) && bool(g->OnColWidthChanged) && bool(g->OnCreateHintWindow));
    EXPECT_EQ(g->PopupMenu(), f->pupGrid);
    EXPECT_TRUE(g->TitleButtons());
    // A handler a screen set itself stays.
    int own = 0;
    g->OnColEnter = [&](TObject *) { ++own; };
    f->HookGridEvents(g);
    g->EnterColumn(1);
    EXPECT_EQ(own, 1);
}

TEST_F(BaseGridTest, APlainGridsTitleClickOrdersTheFetchedRecordsByTheColumn)
{
    // More records on the server than the first packet: the click orders those fetched and fetches no more.
    TfTestStock *f = open(QString(), false, stock(150, false));
    ASSERT_FALSE(f->cdsMaster->AllFetched());
    const int fetched = f->cdsMaster->RecordCount();
    const int packets = f->cdsMaster->PacketRecords();
    auto *plain = new TDBGrid(f);
    plain->SetParent(f);
    plain->SetDataSource(f->dsMaster);
    plain->SetSelected({"Name\t20", "Qty\t8", "Code\t6"});
    f->HookGridEvents(plain);
    EXPECT_TRUE(plain->OnTitleClick == TDBGridTitleClickEvent(f, &TfBase::DBGridTitleClick));
    EXPECT_FALSE(bool(plain->OnTitleButtonClick)) << "no footer work for a plain grid";
    // The rows as the grid shows them, read without moving the cursor (a move past the last would fetch).
    auto qtys = [&] {
        QList<double> out;
        for (int r = 0; r < plain->RowCount(); ++r) out << plain->CellText(r, 1).replace(',', '.').toDouble();
        return out;
    };
    f->cdsMaster->Next();
    plain->TitleClick("Qty");
    EXPECT_EQ(f->cdsMaster->FieldByName("ID")->AsInteger(), 3) << "the first record (the smallest Qty) is current";
    EXPECT_EQ(plain->SelectedIndex(), 1);
    EXPECT_EQ(f->cdsMaster->PacketRecords(), packets);
    EXPECT_EQ(f->cdsMaster->IndexFieldNames(), "Qty");
    EXPECT_EQ(f->cdsMaster->RecordCount(), fetched);
    EXPECT_FALSE(f->cdsMaster->AllFetched());
    const QList<double> ordered = qtys();
    EXPECT_EQ(ordered.size(), fetched);
    EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end())) << ::testing::PrintToString(ordered);

    // A column of a field that is not a data field keeps the order, still going to the first record.
    auto *calc = f->cdsMaster->FindField("Name");
    ASSERT_NE(calc, nullptr);
    f->cdsMaster->SetIndexFieldNames("Code");
    f->cdsMaster->Next();
    calc->SetFieldKind(fkCalculated);
    plain->TitleClick("Name");
    calc->SetFieldKind(fkData);
    EXPECT_EQ(f->cdsMaster->IndexFieldNames(), "Code");
    EXPECT_EQ(f->cdsMaster->FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(plain->SelectedIndex(), 0);

    // While a record is inserted nothing happens.
    f->cdsMaster->Append();
    plain->TitleClick("Qty");
    EXPECT_EQ(f->cdsMaster->State(), dsInsert);
    EXPECT_EQ(f->cdsMaster->IndexFieldNames(), "Code");
    EXPECT_EQ(plain->SelectedIndex(), 0);
    f->cdsMaster->Cancel();
    EXPECT_TRUE(logged.isEmpty()) << logged.join("\n").toStdString();
}

TEST_F(BaseGridTest, AScreenDeclaresThePlainGridsTitleClick)
{
    RegisterFormClass<TfTestStockPlain>();
    module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5201, stock()}});
    AddFormData("5201", TFormData("Наличности", "TfTestStockPlain", "", 52, "", "N_Stock", 0, "", "", "", false));
    RequestForm(5201, {so_Normal});
    TfTestStockPlain *f = FindScreen<TfTestStockPlain>();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->plain(), nullptr);
    EXPECT_TRUE(f->plain()->OnTitleClick == TDBGridTitleClickEvent(f, &TfBase::DBGridTitleClick));
    f->plain()->TitleClick("Qty");
    EXPECT_EQ(f->cdsMaster->IndexFieldNames(), "Qty");
    EXPECT_EQ(f->cdsMaster->FieldByName("ID")->AsInteger(), 3);
}

TEST_F(BaseGridTest, ShiftWithAnArrowSelectsTheRecordsPassedAndAPlainArrowClearsThem)
{
    TfTestStock *f = open();
    TwwDBGrid *g = f->grid();
    EXPECT_TRUE(g->MultiSelect());   // declared so
    f->SetActiveControl(g);
    f->cdsMaster->First();
    g->PressKey(VK_DOWN, ssShift);
    g->PressKey(VK_DOWN, ssShift);
    EXPECT_EQ(f->cdsMaster->FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(g->SelectedCount(), 3);
    // Shift with a sideways arrow selects nothing and leaves no range pending.
    g->PressKey(VK_RIGHT, ssShift);
    f->cdsMaster->Next();
    EXPECT_EQ(g->SelectedCount(), 3);
    g->PressKey(VK_RIGHT);
    EXPECT_EQ(g->SelectedCount(), 0);
    // A single-select grid marks nothing.
    g->SetMultiSelect(false);
    f->cdsMaster->First();
    g->PressKey(VK_DOWN, ssShift);
    f->cdsMaster->Next();
    EXPECT_EQ(g->SelectedCount(), 0);
    // Ctrl+Delete deletes nothing.
    g->PressKey(VK_DELETE, ssCtrl);
    EXPECT_EQ(f->cdsMaster->RecordCount(), 4);
}

TEST_F(BaseGridTest, ShiftWithEndMarksUpToTheLastRecordFetchingTheRest)
{
    TfTestStock *f = open(QString(), false, stock(150, false));
    TwwDBGrid *g = f->grid();
    ASSERT_FALSE(f->cdsMaster->AllFetched());
    f->SetActiveControl(g);
    g->GotoRow(2);   // the anchor: ID 3
    g->SetPageRows(10);
    g->PressKey(VK_NEXT, ssShift);
    EXPECT_EQ(f->cdsMaster->FieldByName("ID")->AsInteger(), 13);
    EXPECT_EQ(g->SelectedCount(), 11);
    g->PressKey(VK_END, ssShift);
    EXPECT_TRUE(f->cdsMaster->AllFetched());
    EXPECT_EQ(f->cdsMaster->FieldByName("ID")->AsInteger(), 150);
    EXPECT_EQ(g->SelectedCount(), 148);
    // A plain arrow clears the marks (the screen's key handler).
    g->PressKey(VK_UP);
    EXPECT_EQ(g->SelectedCount(), 0);
}

TEST_F(BaseGridTest, EnterMovesBetweenTheEditableCellsAndAppendsAtTheEnd)
{
    TfTestStock *f = open();
    // A lines grid over a dataset of its own while the master is edited.
    TClientDataSet lines;
    lines.AddFieldDef("Item", TFieldType::ftWideString, 20);
    lines.AddFieldDef("Price", TFieldType::ftFloat);
    lines.AddFieldDef("Qty", TFieldType::ftFloat);
    lines.CreateDataSet();
    for (int i = 0; i < 2; ++i) {
        lines.Append();
        lines.FieldByName("Item")->SetAsString(QStringLiteral("А%1").arg(i));
        lines.Post();
    }
    lines.FieldByName("Price")->SetTag(ftbReadOnly);
    TDataSource src;
    src.SetDataSet(&lines);
    auto *g = new TwwDBGrid(f);
    g->SetParent(f);
    g->SetDataSource(&src);
    f->HookGridEvents(g);
    f->cdsMaster->Edit();
    lines.First();
    lines.Edit();
    g->SetSelectedIndex(0);
    auto enter = [&](TShiftState shift = 0) {
        Word key = VK_RETURN;
        f->DBGridKeyDown(g, key, shift);
        EXPECT_EQ(key, 0);
    };
    enter();   // over the read-only Price
    EXPECT_EQ(g->SelectedIndex(), 2);
    enter();   // past the last column: the next record, its first editable column
    EXPECT_EQ(lines.RecNo(), 2);
    EXPECT_EQ(g->SelectedIndex(), 0);
    enter(ssShift);   // before the first column: the previous record, its last editable column
    EXPECT_EQ(lines.RecNo(), 1);
    EXPECT_EQ(g->SelectedIndex(), 2);
    lines.Last();
    lines.Edit();
    g->SetSelectedIndex(2);
    enter();   // the last cell of the last record: a new record
    EXPECT_EQ(lines.State(), dsInsert);
    EXPECT_EQ(lines.RecordCount(), 2);
    EXPECT_EQ(g->SelectedIndex(), 0);
    lines.Cancel();
    // Not while the master is browsed, nor in a read-only grid.
    f->cdsMaster->Cancel();
    lines.Last();
    g->SetSelectedIndex(2);
    enter();
    EXPECT_NE(lines.State(), dsInsert);
    // Ctrl+Enter is left alone.
    Word key = VK_RETURN;
    f->DBGridKeyDown(g, key, ssCtrl);
    EXPECT_EQ(key, VK_RETURN);
}

TEST_F(BaseGridTest, EnterInASelectionScreenMovesOnlyWhileEditing)
{
    TfTestStock *f = open();
    TwwDBGrid *g = f->grid();
    f->pblShowOption = TShowOption{so_SelectSingle};
    g->SetSelectedIndex(0);
    Word key = VK_RETURN;
    f->DBGridKeyDown(g, key, 0);
    EXPECT_EQ(key, VK_RETURN);
    EXPECT_EQ(g->SelectedIndex(), 0);
    f->cdsMaster->Edit();
    f->DBGridKeyDown(g, key, 0);
    EXPECT_EQ(g->SelectedIndex(), 1);
}

TEST_F(BaseGridTest, EnteringAReadOnlyColumnMarksItInTheColumnList)
{
    TfTestStock *f = open();
    TwwDBGrid *g = f->grid();
    g->SetSelected({"Name\t20\tИме\tF", "Code\t8"});
    f->cdsMaster->FieldByName("Code")->SetReadOnly(true);
    g->EnterColumn(1);
    EXPECT_EQ(g->Selected(), (QStringList{"Name\t20\tИме\tF", "Code\t8\t\tT"}));
    // A column the list does not name is added with width 10 and the field's label.
    g->SetSelected({"Name\t20"});
    g->SetSelectedIndex(0);
    f->cdsMaster->FieldByName("Name")->SetReadOnly(true);
    f->DBG_ColEnter(g);
    EXPECT_EQ(g->Selected(), (QStringList{"Name\t20\t\tT"}));
}

TEST_F(BaseGridTest, MovingOrResizingAColumnStoresTheLayoutWithTheGridPropertiesOption)
{
    TfTestStock *f = open();
    TwwDBGrid *g = f->grid();
    auto settings = std::make_shared<QDomDocument>();
    DM->Session().xmlSettings = settings;
    // What the stored layout gives a second grid of the same tag.
    auto stored = [&] {
        TwwDBGrid other(f);
        other.SetDataSource(f->dsMaster);
        other.SetTag(g->Tag());
        f->DoLoadGridView(&other);
        QStringList names;
        for (const TDBGridColumn &c : other.Columns()) names << c.FieldName + ":" + QString::number(c.DisplayWidth);
        return names;
    };
    g->MoveColumn(0, 1);
    EXPECT_TRUE(settings->toString().trimmed().isEmpty());   // the option is off: nothing stored
    IniOptions.GridProperties = true;
    g->MoveColumn(0, 1);
    g->ResizeColumn(0, 33);
    QStringList shown;
    for (const TDBGridColumn &c : g->Columns()) shown << c.FieldName + ":" + QString::number(c.DisplayWidth);
    EXPECT_EQ(shown.value(0), "Name:33");
    EXPECT_EQ(stored().mid(0, 3), shown.mid(0, 3));
}

TEST_F(BaseGridTest, TheColumnDialogOpensForTheActiveGridAndItsOkStoresTheLayout)
{
    TfTestStock *f = open();
    TwwDBGrid *g = f->grid();
    auto settings = std::make_shared<QDomDocument>();
    DM->Session().xmlSettings = settings;
    IniOptions.GridProperties = true;
    // No grid active: nothing opens.
    f->SetActiveControl(nullptr);
    f->miColumnPropsClick(f->miColumnProps);
    f->SetActiveControl(g);
    // Cancelled: the layout stays unstored.
    ui.ExpectModal(
        [&](TCustomForm *dlg) {
            auto *props = dynamic_cast<TfColumnsProps *>(dlg);
            ASSERT_NE(props, nullptr);
            EXPECT_EQ(props->pblGrid, g);
            EXPECT_EQ(props->Form_Id, 5200);
            EXPECT_EQ(dlg->Owner(), f);
            dlg->SetModalResult(mrCancel);
        },
        "TfColumnsProps");
    f->miColumnPropsClick(f->miColumnProps);
    EXPECT_TRUE(settings->toString().trimmed().isEmpty());
    ui.ExpectModal([](TCustomForm *dlg) { dlg->SetModalResult(mrOk); }, "TfColumnsProps");
    f->miColumnPropsClick(f->miColumnProps);
    EXPECT_FALSE(settings->toString().trimmed().isEmpty());
}

TEST_F(BaseGridTest, TheLastRecordCommandTellsTheMastersGridsOnceAllRecordsAreFetched)
{
    TfTestStock *f = open(QString(), false, stock(150, false));
    TwwDBGrid *g = f->grid();
    int notices = 0;
    g->OnDataComplete = [&](TObject *Sender) {
        ++notices;
        EXPECT_EQ(Sender, g);
    };
    ASSERT_FALSE(f->cdsMaster->AllFetched());
    f->LastRecord();
    EXPECT_EQ(f->cdsMaster->RecordCount(), 150);
    EXPECT_EQ(notices, 1);
    f->LastRecord();   // everything is here already: no notice
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(f->completes, 0);   // the declared handler was replaced by the test's
}

// The last record of a long list: the rows come in steps with the screen alive between them; a window counts them
// and its Stop button ends the read on the last row that arrived.
TEST_F(BaseGridTest, TheLastRecordReadsInStepsWithTheScreenAliveAndStopsOnRequest)
{
    const int rows = 2 * TfWholeRead::kStepRows + 500;
    for (const bool stop : {false, true}) {
        TfTestStock *f = open(QString(), false, stock(rows, false));
        ASSERT_FALSE(f->cdsMaster->AllFetched());
        int seen = -1;
        QString caption;
        // What runs when the read first turns the event loop: the window is there, counting, and the grid has the
        // rows of the first step.
        Application()->Queue([&] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *w = dynamic_cast<TfWholeRead *>(Screen()->Forms(i))) {
                    caption = w->lblRows->Caption();
                    seen = f->cdsMaster->RecordCount();
                    if (stop) w->btnStop->Click();
                }
        });
        f->LastRecord();
        EXPECT_GE(seen, TfWholeRead::kStepRows);
        EXPECT_LT(seen, rows);
        EXPECT_EQ(caption, QStringLiteral("Заредени записи: %1").arg(seen));
        if (stop) {
            EXPECT_FALSE(f->cdsMaster->AllFetched());
            EXPECT_EQ(f->cdsMaster->RecordCount(), seen);
            EXPECT_EQ(f->cdsMaster->RecNo(), seen);
        } else {
            EXPECT_TRUE(f->cdsMaster->AllFetched());
            EXPECT_EQ(f->cdsMaster->RecordCount(), rows);
            EXPECT_EQ(f->cdsMaster->FieldByName("ID")->AsInteger(), rows);
        }
        for (int i = 0; i < Screen()->FormCount(); ++i)
            EXPECT_EQ(dynamic_cast<TfWholeRead *>(Screen()->Forms(i)), nullptr);
        FreeScreens();
    }
}

// A print form over the screen's list: its data are connected before the print, and a list not read whole comes in
// steps with the screen alive first (the report would read the rest at once); stopped, nothing is printed.
TEST_F(BaseGridTest, APrintOfTheListReadsItInStepsWithTheScreenAliveAndStopsOnRequest)
{
    const QByteArray form = R"({"format": "corvan-print-form", "version": 1, "name": "List",
      "reports": [{"name": "List", "description": "dscMaster;cdsMaster",
        "bands": [{"kind": "detail", "view": "dscMaster", "height": 6, "elements": [
          {"kind": "data", "x": 0, "y": 0, "width": 80, "height": 6, "field": "Name"}]}]}]})";
    const int rows = 2 * TfWholeRead::kStepRows + 500;
    for (const bool stop : {false, true}) {
        TfTestStock *f = open(QString(), false, stock(rows, false));
        ASSERT_FALSE(f->cdsMaster->AllFetched());
        TRvProject *project = DM->RvProject();
        QBuffer blob;
        blob.setData(form);
        ASSERT_TRUE(project->LoadRaveBlob(blob)) << project->LastError().toStdString();
        ASSERT_TRUE(project->Open());
        ASSERT_TRUE(project->SelectReport(0));
        int seen = -1;
        Application()->Queue([&] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *w = dynamic_cast<TfWholeRead *>(Screen()->Forms(i))) {
                    seen = f->cdsMaster->RecordCount();
                    if (stop) w->btnStop->Click();
                }
        });
        const int connected = f->ConnectPFDataSets(0, QString());
        EXPECT_GE(seen, TfWholeRead::kStepRows);
        EXPECT_LT(seen, rows);
        if (stop) {
            EXPECT_EQ(connected, -1);   // nothing is printed
            EXPECT_FALSE(f->cdsMaster->AllFetched());
            EXPECT_EQ(f->cdsMaster->RecordCount(), seen);
        } else {
            EXPECT_EQ(connected, 0);
            EXPECT_TRUE(f->cdsMaster->AllFetched());
            EXPECT_EQ(f->cdsMaster->RecordCount(), rows);
            EXPECT_EQ(project->FindConnection(QStringLiteral("dscMaster"))->DataSet(), f->cdsMaster);
        }
        for (int i = 0; i < Screen()->FormCount(); ++i)
            EXPECT_EQ(dynamic_cast<TfWholeRead *>(Screen()->Forms(i)), nullptr);
        project->Close();
        FreeScreens();
    }
}

TEST_F(BaseGridTest, AScreenDeclaresTheHandlerOfTheDataCompleteNotice)
{
    TfTestStock *f = open(QString(), false, stock(100, false));
    f->LastRecord();
    EXPECT_EQ(f->completes, 1);
}

TEST_F(BaseGridTest, HintsAreAsHighAsTheScreenAndBlobHintsLimited)
{
    TfTestStock *f = open();
    f->SetHeight(480);
    TClientDataSet memo;
    memo.AddFieldDef("Note", TFieldType::ftMemo);
    memo.CreateDataSet();
    const TGridHintInfo text = f->grid()->CellHint(f->cdsMaster->FieldByName("Name"), TRect());
    EXPECT_TRUE(text.WordWrap && text.DoDefault);
    EXPECT_EQ(text.MaxWidth, 480);
    EXPECT_EQ(text.MaxHeight, 0);
    EXPECT_EQ(f->grid()->CellHint(memo.FieldByName("Note"), TRect()).MaxHeight, 100);
}

TEST_F(BaseGridTest, VisiblePagesAreNumberedForAltKeys)
{
    TfTestStock *f = open();
    auto *pager = new TPageControl(f);
    pager->SetParent(f);
    const char *captions[] = {"Общи", "Адрес [&7]", "Банка", "Бележки"};
    QList<TTabSheet *> pages;
    for (const char *c : captions) {
        auto *p = new TTabSheet(f);
        p->SetPageControl(pager);
        p->SetCaption(QString::fromUtf8(c));
        pages << p;
    }
    pages[2]->SetTabVisible(false);
    f->SetPageControlCaptions(pager);
    f->SetPageControlCaptions(pager);   // again: the numbers are replaced, not added
    QStringList out;
    for (TTabSheet *p : pages) out << p->Caption();
    EXPECT_EQ(out, (QStringList{"Общи [&1]", "Адрес [&2]", "Банка", "Бележки [&3]"}));
}

namespace {
// A menu that keeps where it was asked to open.
class TRecordingMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    void Popup(int x, int y) override
    {
        at = TPoint{x, y};
        ++opened;
    }
    TPoint at;
    int opened = 0;
};
}   // namespace

TEST_F(BaseGridTest, AButtonWithAPopUpMenuDropsItFromTheButton)
{
    TfTestStock *f = open();
    f->SetBounds(100, 50, 600, 400);
    auto *menu = new TRecordingMenu(f);
    auto *button = new TButton(f);
    button->SetParent(f);
    button->SetBounds(10, 20, 80, 24);
    button->SetPopupMenu(menu);
    f->PopUpButtonClick(button);
    // At the button's bottom-left corner, the button the menu's component (the renderer puts the menu over the button
    // where the screen has no room under it).
    const TPoint expected = f->ClientToScreen(TPoint{10, 44});
    EXPECT_EQ(menu->opened, 1);
    EXPECT_EQ(menu->at.X, expected.X);
    EXPECT_EQ(menu->at.Y, expected.Y);
    EXPECT_EQ(menu->PopupComponent(), button);
    // A control that is no button, or a button without a menu: nothing opens.
    f->PopUpButtonClick(f->grid());
    button->SetPopupMenu(nullptr);
    f->PopUpButtonClick(button);
    EXPECT_EQ(menu->opened, 1);
}

// The same screen drawn by the Qt renderer: the rules, a modified record and a read-only column on screen.
namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class BaseGridQtTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        InitFormClassList();
        classesBefore = FormClassCount();
        RegisterFormClass<TfTestStock>();
        LocalData = TLocalData();
        LocalData.UserId = QStringLiteral("sysadmin");
        IniOptions = TIniOptions();
        IniOptions.ApplyColorSettings = true;
    }
    void TearDown() override
    {
        FreeScreens();
        settle();
        module.reset();
        LocalData = TLocalData();
        IniOptions = TIniOptions();
        DropFormClassesFrom(classesBefore);   // the test's own classes; the package's stay
        QtTest::TearDown();
    }
    int classesBefore = 0;
    std::unique_ptr<TScreenDataModule> module;
};
}   // namespace

TEST_F(BaseGridQtTest, TheRulesAndTheChangedRecordsAreDrawn)
{
    module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5200, stock(8)}});
    const TColor pink = 0x00C0C0FF, blue = 0x00FFEEDD, navy = 0x00800000;
    AddFormData(
        "5200",
        TFormData(
            "Наличности", "TfTestStock", "", 52, "", "N_Stock", 0, "", "",
            lineColours({{"Qty", ">", "10", 0, pink}, {"Qty", ">", "5", 0, blue}, {"Name", "LIKE", "ab", 1, navy}}),
            false));
    RequestForm(5200, {so_Normal});
    TfTestStock *f = FindScreen<TfTestStock>();
    ASSERT_NE(f, nullptr);
    f->SetBounds(40, 40, 560, 300);
    f->cdsMaster->Locate("ID", Variant(7), {});
    f->cdsMaster->Edit();
    f->cdsMaster->FieldByName("Code")->SetAsString(QStringLiteral("Нов"));
    f->cdsMaster->Post();
    f->cdsMaster->First();
    settle();
    TQtDataGridModel *m = DataGridModelOf(f->grid());
    ASSERT_NE(m, nullptr);
    auto background = [&](int row) { return m->index(row, 0).data(Qt::BackgroundRole).value<QColor>(); };
    auto text = [&](int row) { return m->index(row, 0).data(Qt::ForegroundRole).value<QColor>(); };
    // Rows in server order: IDs 1..8; the first row is the current one and keeps the selection's colours.
    EXPECT_EQ(background(1), qtconv::ToQColor(blue));                                               // Qty 7
    EXPECT_EQ(background(4), qtconv::ToQColor(pink));                                               // Qty 20
    EXPECT_EQ(text(4), qtconv::ToQColor(navy));                                                     // XABY
    EXPECT_EQ(background(6), qtconv::ToQColor(12648447));                                           // modified, no rule
    EXPECT_EQ(m->index(2, 3).data(Qt::ForegroundRole).value<QColor>(), qtconv::ToQColor(clGray));   // read-only Code
    save(TQtUIService::Grab(f), QStringLiteral("base_grid_line_colours"));
}

TEST_F(BaseGridQtTest, ATitleClickOrdersTheRowsAndTheTitleShowsTheArrow)
{
    module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5200, stock(8)}});
    AddFormData("5200", TFormData("Наличности", "TfTestStock", "", 52, "", "N_Stock", 0, "", "", "", false));
    RequestForm(5200, {so_Normal});
    TfTestStock *f = FindScreen<TfTestStock>();
    ASSERT_NE(f, nullptr);
    f->SetBounds(40, 40, 560, 300);
    settle();
    QTableView *view = DataGridViewOf(f->grid());
    ASSERT_NE(view, nullptr);
    QHeaderView *titles = view->horizontalHeader();
    EXPECT_FALSE(titles->isSortIndicatorShown());
    const int qty = f->grid()->ColumnIndex("Qty");
    ASSERT_GE(qty, 0);
    // A press and a release on the title.
    const QPointF at(titles->sectionViewportPosition(qty) + 5, 5);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, titles->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(titles->viewport(), &e);
    }
    settle();
    EXPECT_EQ(f->cdsMaster->IndexFieldNames(), "Qty");
    EXPECT_TRUE(titles->isSortIndicatorShown());
    EXPECT_EQ(titles->sortIndicatorSection(), qty);
    TQtDataGridModel *m = DataGridModelOf(f->grid());
    QList<double> shown;
    for (int r = 0; r < m->rowCount(); ++r) shown << m->index(r, qty).data().toString().replace(',', '.').toDouble();
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << ::testing::PrintToString(shown);
    save(TQtUIService::Grab(f), QStringLiteral("base_grid_title_sorted"));
}

// Ctrl+End pressed in the grid of a long list reads the rest as the last-record command does: in steps with the
// screen alive, a window counting the rows with Stop; stopped, the grid stands on the last row that arrived.
TEST_F(BaseGridQtTest, CtrlEndInTheGridReadsInStepsWithTheScreenAliveAndStopsOnRequest)
{
    const int rows = 2 * TfWholeRead::kStepRows + 500;
    for (const bool stop : {false, true}) {
        module.reset();   // the old data module goes first: it takes the global one with it
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5200, stock(rows, false)}});
        AddFormData("5200", TFormData("Наличности", "TfTestStock", "", 52, "", "N_Stock", 0, "", "", "", false));
        RequestForm(5200, {so_Normal});
        TfTestStock *f = FindScreen<TfTestStock>();
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(f->cdsMaster->AllFetched());
        f->SetBounds(40, 40, 560, 300);
        settle();
        QTableView *grid = DataGridViewOf(f->grid());
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        settle();
        int seen = -1;
        bool painted = false;
        Application()->Queue([&] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *w = dynamic_cast<TfWholeRead *>(Screen()->Forms(i))) {
                    seen = f->cdsMaster->RecordCount();
                    // The grid's model has the rows that arrived: the view shows them while the rest comes.
                    painted = grid->model() && grid->model()->rowCount() >= TfWholeRead::kStepRows;
                    if (stop) w->btnStop->Click();
                }
        });
        ASSERT_TRUE(realevents::PressKey(f, Qt::Key_End, Qt::ControlModifier));
        realevents::ProcessPending();
        EXPECT_GE(seen, TfWholeRead::kStepRows);
        EXPECT_LT(seen, rows);
        EXPECT_TRUE(painted);
        if (stop) {
            EXPECT_FALSE(f->cdsMaster->AllFetched());
            EXPECT_EQ(f->cdsMaster->RecordCount(), seen);
            EXPECT_EQ(f->cdsMaster->RecNo(), seen);
            EXPECT_EQ(f->completes, 0);
        } else {
            EXPECT_TRUE(f->cdsMaster->AllFetched());
            EXPECT_EQ(f->cdsMaster->RecordCount(), rows);
            EXPECT_EQ(f->cdsMaster->FieldByName("ID")->AsInteger(), rows);
            EXPECT_EQ(f->completes, 1);   // the footers are brought up to date over all rows
        }
        // The grid's view stands on the dataset's record.
        EXPECT_EQ(grid->currentIndex().row(), f->cdsMaster->RecNo() - 1);
        for (int i = 0; i < Screen()->FormCount(); ++i)
            EXPECT_EQ(dynamic_cast<TfWholeRead *>(Screen()->Forms(i)), nullptr);
        FreeScreens();
        settle();
    }
}

TEST_F(BaseGridQtTest, ACheckBoxColumnShowsItsBoxesAtItsDisplayWidth)
{
    TScreenTable t = stock(4);
    t.Data.Fields.append(TPacketField{"Active", TFieldType::ftWideString, 1});
    for (int i = 0; i < t.Data.Rows.size(); ++i) t.Data.Rows[i].append(Variant(i % 2 ? "0" : "1"));
    TVariantArray descriptions = t.Descriptions.Elements();
    descriptions.append(FieldDescription("Active", "Активен", "4"));
    t.Descriptions = VarArrayOf(descriptions);
    module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5200, t}});
    AddFormData("5200", TFormData("Наличности", "TfTestStock", "", 52, "", "N_Stock", 0, "", "", "", false));
    RequestForm(5200, {so_Normal});
    TfTestStock *f = FindScreen<TfTestStock>();
    ASSERT_NE(f, nullptr);
    f->SetBounds(40, 40, 640, 300);
    settle();
    TField *active = f->cdsMaster->FieldByName("Active");
    ASSERT_TRUE(active->Tag() & ftbCheckBox);
    QTableView *view = DataGridViewOf(f->grid());
    TQtDataGridModel *m = DataGridModelOf(f->grid());
    ASSERT_NE(view, nullptr);
    const int column = f->grid()->ColumnIndex("Active");
    ASSERT_GE(column, 0);
    // The cells are boxes, ticked for "1", without the text.
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(m->index(row, column).data(Qt::CheckStateRole).toInt(), row % 2 ? Qt::Unchecked : Qt::Checked) << row;
        EXPECT_TRUE(m->index(row, column).data(Qt::DisplayRole).toString().isEmpty()) << row;
    }
    // The column is as wide as its field's display width or its title, whichever is wider, and the box fits in
    // it; dressing the screen again keeps it so.
    const int indicator = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(f->grid()->Columns()[column].DisplayWidth, active->DisplayWidth());
        const int title = QFontMetrics(view->horizontalHeader()->font()).horizontalAdvance(QStringLiteral("Активен"));
        EXPECT_GE(view->columnWidth(column), qMax(24, f->grid()->PixelsOfChars(active->DisplayWidth())));
        EXPECT_GT(view->columnWidth(column), title) << "the title is not clipped";
        EXPECT_LE(view->columnWidth(column), qMax(f->grid()->PixelsOfChars(active->DisplayWidth()), title) + 40);
        EXPECT_GE(view->columnWidth(column), indicator + 4);
        ASSERT_EQ(f->SetSelectorFieldsProp(nullptr), 0);
        settle();
    }
    save(TQtUIService::Grab(f), QStringLiteral("base_grid_check_box_column"));
}
}

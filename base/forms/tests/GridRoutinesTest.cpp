// Grid layouts in the settings document, string grids as XML, row removal and the footer-function dialog.
#include "base/forms/GridRoutines.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/CodePages.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"
#include "testkit/UiFixture.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace GridRoutinesTestUnit {

namespace {
class GridRoutinesTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        owner = new TForm(nullptr);
        cds = new TClientDataSet(owner);
        cds->AddFieldDef("Id", TFieldType::ftInteger);
        cds->AddFieldDef("Name", TFieldType::ftWideString, 100);
        cds->AddFieldDef("Price", TFieldType::ftFloat);
        cds->AddFieldDef("Note", TFieldType::ftWideString, 200);
        cds->CreateDataSet();
        src = new TDataSource(owner, cds);
        grid = new TwwDBGrid(owner);
        grid->SetDataSource(src);
        doc.setContent(QStringLiteral("<Root/>"));
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        UiTest::TearDown();
    }
    QStringList shown() const
    {
        QStringList names;
        for (const TDBGridColumn &c : grid->Columns()) names << c.FieldName + ":" + QString::number(c.DisplayWidth);
        return names;
    }
    TForm *owner = nullptr;
    TClientDataSet *cds = nullptr;
    TDataSource *src = nullptr;
    TwwDBGrid *grid = nullptr;
    QDomDocument doc;
};

// The error log opened in a scratch settings folder for the lifetime of the object.
class ErrorLogInFolder {
public:
    ErrorLogInFolder() : home(MakeTestFolder("gridlog"))
    {
        SetMyDocumentsDirOverride(home->path());
        InitLog();
    }
    ~ErrorLogInFolder()
    {
        CloseLog();
        SetMyDocumentsDirOverride(QString());
    }
    QString text() const
    {
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly) ? Win1251ToString(f.readAll()) : QString();
    }

private:
    std::unique_ptr<QTemporaryDir> home;
};
}   // namespace

TEST_F(GridRoutinesTest, TheFirstOpeningShowsTheDefaultColumnsNarrowed)
{
    cds->FieldByName("Name")->SetTag(8 | 16);
    cds->FieldByName("Price")->SetTag(8 | 16);
    cds->FieldByName("Name")->SetDisplayWidth(100);
    cds->FieldByName("Price")->SetDisplayWidth(30);
    ASSERT_TRUE(LoadGridView(&doc, 410, 0, grid, false));
    EXPECT_EQ(shown(), (QStringList{"Name:25", "Price:10"}));
}

// Without a saved layout a column shows when its description both shows the field (Tag bit 8) and makes it a
// default column (bit 16): the description's hidden flag wins over the default-column flag.
TEST_F(GridRoutinesTest, ADefaultColumnWhoseDescriptionHidesItStaysHidden)
{
    const struct {
        const char *field;
        intptr_t tag;
    } cases[] = {{"Id", 16}, {"Name", 8 | 16}, {"Price", 8}, {"Note", 16 | 2 | 4}};
    for (const auto &c : cases) cds->FieldByName(c.field)->SetTag(c.tag);
    ASSERT_TRUE(LoadGridView(&doc, 412, 0, grid, false));
    QStringList names;
    for (const TDBGridColumn &c : grid->Columns()) names << c.FieldName;
    EXPECT_EQ(names, QStringList{"Name"});
    for (const auto &c : cases) EXPECT_EQ(cds->FieldByName(c.field)->Visible(), c.tag == (8 | 16)) << c.field;
}

TEST_F(GridRoutinesTest, ASavedLayoutComesBackInItsOrderAndHidesTheOthers)
{
    cds->FieldByName("Id")->SetVisible(false);
    cds->FieldByName("Note")->SetVisible(false);
    cds->FieldByName("Price")->SetIndex(0);
    cds->FieldByName("Price")->SetDisplayWidth(12);
    grid->SetFixedCols(1);
    SaveGridView(&doc, 410, 2, grid);
    // Changed afterwards, then loaded back; a line naming a field the grid lacks and a bad width are harmless.
    for (TField *f : cds->Fields()) f->SetVisible(true);
    cds->FieldByName("Name")->SetIndex(0);
    cds->FieldByName("Price")->SetDisplayWidth(40);
    grid->SetFixedCols(0);
    QDomElement node = doc.documentElement().firstChildElement("Form_Id410Tag_Id2");
    ASSERT_FALSE(node.isNull());
    for (const char *extra : {"Gone", "Note"}) {
        QDomElement e = doc.createElement(extra);
        e.appendChild(doc.createTextNode(QStringLiteral("wide")));
        node.appendChild(e);
    }
    ASSERT_TRUE(LoadGridView(&doc, 410, 2, grid, false));
    EXPECT_EQ(grid->FixedCols(), 1);
    const int noteWidth = cds->FieldByName("Note")->DisplayWidth();
    EXPECT_EQ(shown(),
              (QStringList{"Price:12", "Name:" + QString::number(cds->FieldByName("Name")->DisplayWidth()),
                           "Note:" + QString::number(noteWidth)}));
    EXPECT_FALSE(cds->FieldByName("Id")->Visible());
}

TEST_F(GridRoutinesTest, LoadedWidthsReachColumnsTheGridAlreadyKeepsSettingsFor)
{
    // A footer and an editor give the grid its own settings for two columns, taken at the fields' widths then.
    cds->FieldByName("Name")->SetTag(8 | 16);
    cds->FieldByName("Price")->SetTag(8 | 16);
    cds->FieldByName("Name")->SetDisplayWidth(60);
    cds->FieldByName("Price")->SetDisplayWidth(30);
    grid->SetFooterValue("Price", "SUM(Price)");
    grid->SetColumnReadOnly("Name", true);
    ASSERT_TRUE(LoadGridView(&doc, 411, 0, grid, false));
    EXPECT_EQ(shown(), (QStringList{"Name:25", "Price:10"}));
    // A saved layout's widths show as well.
    QDomElement node = doc.documentElement().appendChild(doc.createElement("Form_Id411Tag_Id1")).toElement();
    for (const auto &[name, width] : {std::pair{"Price", "14"}, std::pair{"Name", "33"}}) {
        QDomElement e = doc.createElement(name);
        e.appendChild(doc.createTextNode(width));
        node.appendChild(e);
    }
    ASSERT_TRUE(LoadGridView(&doc, 411, 1, grid, false));
    EXPECT_EQ(shown(), (QStringList{"Price:14", "Name:33"}));
    SaveGridView(&doc, 411, 2, grid);
    TStringList saved;
    GetNodeFromXml(&doc, "Form_Id411Tag_Id2", saved);
    EXPECT_EQ(saved.CommaText(), "Price=14,Name=33");
}

TEST_F(GridRoutinesTest, StringGridsAsXmlAndRowRemoval)
{
    auto *g = new TStringGrid(owner);
    g->SetColCount(2);
    g->SetRowCount(3);
    g->SetCells(0, 1, "Код");
    g->SetCells(1, 1, "=");
    g->SetCells(0, 2, "Име");
    g->SetCells(1, 2, "%");
    const QString xml = SaveGridToXML(g, "GridData", "Row", "Col");
    EXPECT_TRUE(xml.contains("<RowNo>2</RowNo><ColNo>1</ColNo><Value>%</Value>"));
    auto *copy = new TStringGrid(owner);
    copy->SetColCount(2);
    LoadGridFromXML(copy, xml, "GridData", "Col", "Row");
    EXPECT_EQ(copy->RowCount(), 3);
    EXPECT_EQ(copy->Cells(0, 2), "Име");
    DeleteGridRoll(copy, 1);
    EXPECT_EQ(copy->RowCount(), 2);
    EXPECT_EQ(copy->Cells(0, 1), "Име");
    DeleteGridRoll(copy, 1);   // the only data row is cleared, not removed
    EXPECT_EQ(copy->RowCount(), 2);
    EXPECT_EQ(copy->Cells(0, 1), "");
    DeleteGridRoll(copy, 0);
    EXPECT_EQ(copy->RowCount(), 2);
    // A broken text is refused with where it breaks, and the grid keeps what it showed.
    copy->SetCells(0, 1, "Код");
    try {
        LoadGridFromXML(copy, "<GridData><Row>", "GridData", "Col", "Row");
        ADD_FAILURE() << "a broken text was taken";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("XML") && e.Message().contains("ред 1")) << e.Message().toStdString();
    }
    EXPECT_EQ(copy->Cells(0, 1), "Код");
    LoadGridFromXML(copy, "", "GridData", "Col", "Row");
    EXPECT_EQ(copy->RowCount(), 2);
    EXPECT_EQ(copy->Cells(0, 1), "");
    EXPECT_EQ(SaveGridToXML(copy, "GridData", "Row", "Col").count("<Row>"), 1);
}

TEST_F(GridRoutinesTest, TheFooterFunctionIsComposedFromAFunctionAndANumericField)
{
    auto *dlg = new TfAggregateFormula(owner);
    dlg->Construct();
    dlg->SelectDataSet(cds);
    ASSERT_EQ(dlg->cbFields->Items()->Count(), 2);   // Id and Price
    dlg->cbFx->SetItemIndex(0);
    dlg->cbFx->OnChange(dlg->cbFx);
    EXPECT_EQ(dlg->edFormula->Text(), "SUM()");
    dlg->cbFields->SetItemIndex(1);
    dlg->cbFields->OnChange(dlg->cbFields);
    EXPECT_EQ(dlg->edFormula->Text(), "SUM(Price)");
    // Both lists only offer their items: a typed text is not taken.
    dlg->cbFx->TypeText("MEDIAN");
    dlg->cbFields->TypeText("Note");
    EXPECT_EQ(dlg->edFormula->Text(), "SUM(Price)");
    EXPECT_EQ(dlg->cbFx->Text(), "SUM");
    ui.ExpectModal([](TCustomForm *f) { static_cast<TfAggregateFormula *>(f)->bntOk->Click(); }, "TfAggregateFormula");
    EXPECT_TRUE(dlg->Execute());
}

TEST_F(GridRoutinesTest, CriteriaRowsAreCheckedForFieldOperatorJoinerAndRequiredValue)
{
    // Descriptions: [FieldName, Caption, FieldType, Required]; "Дата" is a required report parameter.
    const Variant descr = VarArrayOf({VarArrayOf({"Name", "Име", 0, 0}), VarArrayOf({"Code", "Код", 0, 0}),
                                      VarArrayOf({"Code2", "Код", 0, 0}), VarArrayOf({"D", "Дата", 9, 1})});
    struct Case {
        QStringList row, next;   // field, operator, value, joiner; the row after it (empty: none)
        bool ok;
        int index;
        QString box;   // the error box text, empty when none
    };
    const Case cases[] = {
        {{"Име", "", "a", ""}, {}, true, 0, ""},   // the empty operator becomes "=", the last row needs no joiner
        {{"Код", "Съдържа", "a", ""}, {}, true, 2, ""},
        {{"Код", "like", "a", "И"}, {}, false, 2, "Код - Не валиден оператор"},
        {{"Цена", "=", "1", ""}, {}, false, -1, "Цена - Невалидно поле!"},
        {{"Име", "=", "a", ""}, {"Код", "=", "b", ""}, false, 0, "Име - Невалиден съюз"},
        {{"Име", "=", "a", "ИЛИ"}, {"Код", "=", "b", ""}, true, 0, ""},
        {{"Име", "=", "a", ""}, {"Код", "=", "", ""}, true, 0, ""},
        {{"Дата", ">=", "", ""}, {}, false, 3, "Дата - Няма въведена стойност за логическото условие"},
    };
    for (const Case &c : cases) {
        ui.Clear();
        auto *g = new TStringGrid(owner);
        g->SetColCount(4);
        g->SetRowCount(c.next.isEmpty() ? 2 : 3);
        for (int col = 0; col < 4; ++col) {
            g->SetCells(col, 1, c.row[col]);
            if (!c.next.isEmpty()) g->SetCells(col, 2, c.next[col]);
        }
        if (!c.box.isEmpty()) ui.ExpectMessage(mrOk);
        int index = 99;
        EXPECT_EQ(ValidateFilterRow(g, descr, 1, index), c.ok) << c.row.join("|").toStdString();
        EXPECT_EQ(index, c.index) << c.row.join("|").toStdString();
        EXPECT_FALSE(g->Cells(1, 1).isEmpty());
        const auto shown = ui.Shown();
        const bool boxShown = !shown.isEmpty() && shown.last().Kind == TShownKind::MessageBox;
        EXPECT_EQ(boxShown, !c.box.isEmpty()) << c.row.join("|").toStdString();
        if (boxShown) {
            EXPECT_EQ(shown.last().Box.Text, c.box);
        }
    }
}

TEST_F(GridRoutinesTest, ColourRowsCheckFieldAndOperatorOnly)
{
    const Variant descr = VarArrayOf({VarArrayOf({"Name", "Име", 0, 0})});
    auto *g = new TStringGrid(owner);
    g->SetColCount(3);
    g->SetRowCount(3);
    g->SetCells(0, 1, "Име");
    g->SetCells(1, 1, "Съдържа");
    g->SetCells(0, 2, "Име");
    g->SetCells(1, 2, "between");
    int index = -5;
    EXPECT_TRUE(ValidateColorRow(g, descr, 1, index));
    EXPECT_EQ(index, 0);
    ui.ExpectMessage(mrOk);
    EXPECT_FALSE(ValidateColorRow(g, descr, 2, index));
    ASSERT_FALSE(ui.Shown().isEmpty());
    EXPECT_EQ(ui.Shown().last().Box.Text, "Не валиден оператор");
}

TEST_F(GridRoutinesTest, AnIniLayoutOfADataGridComesBackWithoutTheFieldsNotFlaggedVisible)
{
    const auto dir = MakeTestFolder("gridini");
    const QString file = dir->filePath("client.ini");
    for (const char *name : {"Id", "Name", "Price", "Note"}) cds->FieldByName(name)->SetTag(8);
    cds->FieldByName("Note")->SetVisible(false);
    grid->SetColumnWidth("Price", 14);
    grid->SetSelected({"Price\t14", "Name\t30", "Id\t5"});
    grid->SetFixedCols(2);
    SaveGridView(file, 410, 1, grid);
    EXPECT_EQ(TIniFile(file).ReadString("410", "FixedColls", ""), "2");

    for (bool keepAll : {false, true}) {
        grid->SetSelected({});
        grid->SetFixedCols(0);
        cds->FieldByName("Name")->SetTag(keepAll ? 0 : 8);
        cds->FieldByName("Id")->SetTag(0);   // no longer flagged visible
        cds->FieldByName("Id")->SetVisible(true);
        grid->SetTag(keepAll ? -1 : 0);
        ASSERT_TRUE(LoadGridView(file, 410, 1, grid));
        EXPECT_EQ(grid->FixedCols(), 2);
        if (keepAll) {
            EXPECT_EQ(shown(), (QStringList{"Price:14", "Name:30", "Id:5"}));
            EXPECT_TRUE(cds->FieldByName("Id")->Visible());
        } else {
            EXPECT_EQ(shown(), (QStringList{"Price:14", "Name:30"}));
            EXPECT_FALSE(cds->FieldByName("Id")->Visible());
        }
    }
    // A file without the screen's sections leaves no fixed columns and the fields' own layout.
    grid->SetSelected({});
    grid->SetTag(-1);
    ASSERT_TRUE(LoadGridView(file, 999, 1, grid));
    EXPECT_EQ(grid->FixedCols(), 0);
}

TEST_F(GridRoutinesTest, AnIniLayoutOfAPlainGridMovesAndSizesItsColumns)
{
    const auto dir = MakeTestFolder("gridini");
    const QString file = dir->filePath("client.ini");
    auto *plain = new TDBGrid(owner);
    plain->SetName("dbgLines");
    plain->SetDataSource(src);
    cds->FieldByName("Note")->SetVisible(false);
    // Widths are kept in pixels: characters of the drawn font's average width (8 here) and a 10-pixel margin.
    plain->SetCharWidth(8);
    plain->SetSelected({"Price\t12", "Id\t4", "Name\t20"});
    SaveGridView(file, 410, 3, plain);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("410;3", "dbgLines;0", ""), "Price;106;clWindow;-1;1;");   // a number: right
    EXPECT_EQ(ini.ReadString("410;3", "dbgLines;1", ""), "Id;42;clWindow;-1;1;");
    EXPECT_EQ(ini.ReadString("410;3", "dbgLines;2", ""), "Name;170;clWindow;-1;0;");

    // Lines for another grid, for a field the dataset lacks and for a position past the last column do nothing.
    ini.WriteString("410;3", "dbgOther;0", "Name;50;clWindow;-1;0;");
    ini.WriteString("410;3", "dbgLines;1", "Gone;50;clWindow;-1;0;");
    ini.WriteString("410;3", "dbgLines;7", "Id;50;clWindow;-1;0;");
    ini.UpdateFile();
    plain->SetSelected({"Id\t10", "Name\t10", "Price\t10"});
    ASSERT_TRUE(LoadGridView(file, 410, 3, plain));
    QStringList names;
    for (const TDBGridColumn &c : plain->Columns()) names << c.FieldName + ":" + QString::number(c.DisplayWidth);
    EXPECT_EQ(names, (QStringList{"Price:12", "Id:10", "Name:20"}));
    // Pixels between characters round to the nearest character; a width below one character gives one.
    for (const auto &[pixels, chars] : {std::pair{"75", 8}, std::pair{"78", 9}, std::pair{"3", 1}}) {
        ini.WriteString("413;3", "dbgLines;0", QStringLiteral("Price;%1;clWindow;-1;1;").arg(pixels));
        ini.UpdateFile();
        ASSERT_TRUE(LoadGridView(file, 413, 3, plain));
        EXPECT_EQ(plain->Columns().value(0).DisplayWidth, chars) << pixels;
    }
    plain->SetSelected({"Price\t12", "Id\t10", "Name\t20"});

    // Each column's own colour and alignment are kept: named colours by name, others as "$" and hex digits.
    plain->SetColumnColor("Name", clYellow);
    plain->SetColumnColor("Id", TColor(0x00C0FFEE));
    plain->SetColumnAlignment("Name", taCenter);
    plain->SetColumnAlignment("Price", taLeftJustify);
    SaveGridView(file, 412, 3, plain);
    TIniFile saved(file);
    EXPECT_EQ(saved.ReadString("412;3", "dbgLines;0", ""), "Price;106;clWindow;-1;0;");
    EXPECT_EQ(saved.ReadString("412;3", "dbgLines;1", ""), "Id;90;$00C0FFEE;-1;1;");
    EXPECT_EQ(saved.ReadString("412;3", "dbgLines;2", ""), "Name;170;clYellow;-1;2;");
    TDBGrid other(nullptr);   // a grid of the same name on another screen
    TDBGrid *copy = &other;
    copy->SetName("dbgLines");
    copy->SetDataSource(src);
    copy->SetCharWidth(8);
    ASSERT_TRUE(LoadGridView(file, 412, 3, copy));
    EXPECT_EQ(copy->Columns().value(0).DisplayWidth, 12);
    EXPECT_EQ(copy->Columns().value(2).DisplayWidth, 20);
    EXPECT_EQ(copy->ColumnColor("Name"), clYellow);
    EXPECT_EQ(copy->ColumnColor("Id"), TColor(0x00C0FFEE));
    EXPECT_EQ(copy->ColumnAlignment("Name"), taCenter);
    EXPECT_EQ(copy->ColumnAlignment("Price"), taLeftJustify);
    EXPECT_EQ(copy->ColumnAlignment("Id"), taRightJustify);

    // A closed dataset: nothing is written and the load succeeds at once.
    cds->Close();
    SaveGridView(file, 411, 3, plain);
    EXPECT_FALSE(TIniFile(file).SectionExists("411;3"));
    EXPECT_TRUE(LoadGridView(file, 411, 3, plain));
}

TEST_F(GridRoutinesTest, AnIniLayoutUnderAnIdAndASuffixKeepsAPlainGridsColumns)
{
    const auto dir = MakeTestFolder("gridex");
    const QString file = dir->filePath("client.exe");   // kept as client.ini
    const QString ini = dir->filePath("client.ini");
    auto *plain = new TDBGrid(owner);
    plain->SetName("dbgLines");
    plain->SetDataSource(src);
    plain->SetCharWidth(8);
    plain->SetSelected({"Name\t20", "Price\t12", "Id\t4"});
    cds->Close();   // the dataset need not be open
    {
        TIniFile other(ini);
        other.WriteString("12;Lines", "dbgOld;0", "Id;50;clWindow;-1;0;");   // another grid's key stays
        other.UpdateFile();
    }
    SaveGridViewEx(file, 12, "Lines", plain);
    TStringList keys;
    TIniFile(ini).ReadSection("12;Lines", keys);
    EXPECT_EQ(keys.Text(), "dbgOld;0\r\ndbgLines;0\r\ndbgLines;1\r\ndbgLines;2\r\n");
    EXPECT_EQ(TIniFile(ini).ReadString("12;Lines", "dbgLines;0", ""), "Name;170;clWindow;-1;0;");
    EXPECT_EQ(TIniFile(ini).ReadString("12;Lines", "dbgLines;2", ""),
              "Id;42;clWindow;-1;0;");   // closed: no field to align by

    struct Case {
        const char *what;
        QList<QPair<QString, QString>> lines;   // key, value
        QStringList columns;                    // field:width after the load
    } cases[] = {
        {"the stored order and widths",
         {{"dbgLines;0", "Id;90;clWindow;-1;1;"}, {"dbgLines;1", "Price;58;clWindow;-1;1;"}},
         {"Id:10", "Price:6", "Name:20"}},
        {"a field no column shows is skipped, the next key still read",
         {{"dbgLines;0", "Gone;90;clWindow;-1;0;"}, {"dbgLines;1", "Id;50;clWindow;-1;0;"}},
         {"Name:20", "Id:5", "Price:12"}},
        {"field names are compared exactly",
         {{"dbgLines;0", "price;90;clWindow;-1;0;"}},
         {"Name:20", "Price:12", "Id:4"}},
        {"another grid's layout changes nothing",
         {{"dbgOther;0", "Id;90;clWindow;-1;0;"}},
         {"Name:20", "Price:12", "Id:4"}},
        {"a position past the last column is skipped",
         {{"dbgLines;3", "Id;90;clWindow;-1;0;"}},
         {"Name:20", "Price:12", "Id:4"}},
        {"a position below 0 is skipped", {{"dbgLines;-1", "Id;90;clWindow;-1;0;"}}, {"Name:20", "Price:12", "Id:4"}},
        {"grid names are compared exactly",
         {{"DBGLINES;0", "Id;90;clWindow;-1;0;"}, {"dbglines;0", "Id;90;clWindow;-1;0;"}},
         {"Name:20", "Price:12", "Id:4"}},
        {"keys apply in file order, not by position",
         {{"dbgLines;1", "Id;50;clWindow;-1;0;"}, {"dbgLines;0", "Price;90;clWindow;-1;0;"}},
         {"Price:10", "Name:20", "Id:5"}},
        {"a field moved twice stands where its last key puts it",
         {{"dbgLines;0", "Id;90;clWindow;-1;0;"}, {"dbgLines;2", "Id;58;clWindow;-1;0;"}},
         {"Name:20", "Price:12", "Id:6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        plain->SetSelected({"Name\t20", "Price\t12", "Id\t4"});
        TIniFile w(ini);
        w.EraseSection("7;Sums");
        for (const auto &[k, v] : c.lines) w.WriteString("7;Sums", k, v);
        w.UpdateFile();
        ASSERT_TRUE(LoadGridViewEx(file, 7, "Sums", plain));
        QStringList names;
        for (const TDBGridColumn &col : plain->Columns())
            names << col.FieldName + ":" + QString::number(col.DisplayWidth);
        EXPECT_EQ(names, c.columns);
    }

    // A visibility that is no Boolean text fails the load; what was read before it stays.
    cds->CreateDataSet();
    plain->SetSelected({"Name\t20", "Price\t12", "Id\t4"});
    {
        TIniFile w(ini);
        w.WriteString("8;Bad", "dbgLines;0", "Id;90;clWindow;0;0;");
        w.WriteString("8;Bad", "dbgLines;1", "Price;90;clWindow;maybe;0;");
        w.UpdateFile();
    }
    EXPECT_FALSE(LoadGridViewEx(file, 8, "Bad", plain));
    EXPECT_FALSE(cds->FieldByName("Id")->Visible());
    EXPECT_EQ(plain->AllColumns().value(0).FieldName, "Id");
    cds->FieldByName("Id")->SetVisible(true);
    plain->SetColumnVisible("Id", true);

    // A grid without columns: nothing written, and the load is done at once.
    TDBGrid bare(nullptr);
    bare.SetName("dbgBare");
    SaveGridViewEx(file, 9, "None", &bare);
    EXPECT_FALSE(TIniFile(ini).SectionExists("9;None"));
    EXPECT_TRUE(LoadGridViewEx(file, 8, "Bad", &bare));
}

TEST_F(GridRoutinesTest, AnIniLayoutSetsColourVisibilityAndAlignmentOnTheColumnAtItsPosition)
{
    const auto dir = MakeTestFolder("gridexset");
    const QString file = dir->filePath("client.ini");
    auto *plain = new TDBGrid(owner);
    plain->SetName("dbgLines");
    plain->SetDataSource(src);
    plain->SetCharWidth(8);
    const struct {
        const char *value;   // of the key "dbgLines;0"
        TColor colour;
        bool visible;
        TAlignment alignment;
    } cases[] = {
        {"Id;90;clYellow;-1;0;", clYellow, true, taLeftJustify},
        {"Id;90;$00C0FFEE;0;1;", TColor(0x00C0FFEE), false, taRightJustify},
        {"Id;90;12632256;True;2;", clSilver, true, taCenter},     // a colour as a decimal number
        {"Id;90;clwindow;False;7;", clWindow, false, taCenter},   // any other alignment centres
        {"Id;90;clRed;1;", clRed, true, taCenter},                // no alignment item: centred
        {"Id;90;clBlue;0;left;", clBlue, false, taCenter},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        plain->SetSelected({"Name\t20", "Price\t12", "Id\t4"});
        plain->SetColumnColor("Id", clDefault);
        plain->SetColumnAlignment("Id", taLeftJustify);
        cds->FieldByName("Id")->SetVisible(!c.visible);
        {
            TIniFile w(file);
            w.EraseSection("3;Set");
            w.WriteString("3;Set", "dbgLines;0", c.value);
            w.UpdateFile();
        }
        ASSERT_TRUE(LoadGridViewEx(file, 3, "Set", plain));
        EXPECT_EQ(plain->AllColumns().value(0).FieldName, "Id");
        EXPECT_EQ(plain->AllColumns().value(0).DisplayWidth, 10);
        // A column the layout hides is not shown, though the grid lists its columns.
        EXPECT_EQ(plain->HasColumn("Id"), c.visible);
        EXPECT_EQ(plain->ColumnCount(), c.visible ? 3 : 2);
        EXPECT_EQ(plain->ColumnColor("Id"), c.colour);
        EXPECT_EQ(cds->FieldByName("Id")->Visible(), c.visible);
        EXPECT_EQ(plain->ColumnAlignment("Id"), c.alignment);
        EXPECT_EQ(plain->ColumnAlignment("Name"), taLeftJustify);   // the column that made room keeps its own
    }

    // What is saved comes back on a grid of the same name over the same fields.
    plain->SetSelected({"Price\t12", "Id\t4", "Name\t20"});
    plain->SetColumnColor("Id", clDefault);
    plain->SetColumnAlignment("Id", taRightJustify);
    plain->SetColumnColor("Price", TColor(0x00102030));
    plain->SetColumnAlignment("Name", taCenter);
    cds->FieldByName("Id")->SetVisible(false);
    SaveGridViewEx(file, 4, "Round", plain);
    TIniFile saved(file);
    EXPECT_EQ(saved.ReadString("4;Round", "dbgLines;0", ""), "Price;106;$00102030;-1;1;");
    EXPECT_EQ(saved.ReadString("4;Round", "dbgLines;1", ""), "Id;42;clWindow;0;1;");
    EXPECT_EQ(saved.ReadString("4;Round", "dbgLines;2", ""), "Name;170;clWindow;-1;2;");
    cds->FieldByName("Id")->SetVisible(true);
    TDBGrid copy(nullptr);
    copy.SetName("dbgLines");
    copy.SetDataSource(src);
    copy.SetCharWidth(8);
    copy.SetSelected({"Name\t5", "Id\t5", "Price\t5"});
    ASSERT_TRUE(LoadGridViewEx(file, 4, "Round", &copy));
    QStringList names;
    for (const TDBGridColumn &col : copy.AllColumns()) names << col.FieldName + ":" + QString::number(col.DisplayWidth);
    EXPECT_EQ(names, (QStringList{"Price:12", "Id:4", "Name:20"}));
    EXPECT_EQ(copy.ColumnCount(), 2);
    EXPECT_FALSE(copy.HasColumn("Id"));
    // Saved again, the hidden column keeps its place and its visibility.
    SaveGridViewEx(file, 5, "Again", &copy);
    EXPECT_EQ(TIniFile(file).ReadString("5;Again", "dbgLines;1", ""), "Id;42;clWindow;0;1;");
    EXPECT_EQ(copy.ColumnColor("Price"), TColor(0x00102030));
    EXPECT_FALSE(cds->FieldByName("Id")->Visible());
    EXPECT_EQ(copy.ColumnAlignment("Name"), taCenter);
    cds->FieldByName("Id")->SetVisible(true);
}

TEST_F(GridRoutinesTest, AnIniLayoutThatCannotBeReadStopsTheLoadAndIsLogged)
{
    const auto dir = MakeTestFolder("gridexbad");
    const QString file = dir->filePath("client.exe");
    const QString ini = dir->filePath("client.ini");
    auto *plain = new TDBGrid(owner);
    plain->SetName("dbgLines");
    plain->SetDataSource(src);
    plain->SetCharWidth(8);
    const ErrorLogInFolder log;
    const struct {
        const char *key, *value;
    } values[] = {
        {"dbgLines;2", "Id;wide;clWindow;-1;0;"},           // a width that is no number
        {"dbgLines;2", "Id;90;"},                           // too few items
        {"dbgLines;2", "Id"},                               // the field alone
        {"dbgLines;2", "Id;90;clNoSuchColour;-1;0;"},       // no colour
        {"dbgLines;2", "Id;90;clWindow;maybe;0;"},          // a visibility that is no Boolean text
        {"dbgLines;x", "Id;90;clWindow;-1;0;"},             // a position that is no number
        {"dbgLines;", "Id;90;clWindow;-1;0;"},              // no position
        {"dbgLines;2.0", "Id;90;clWindow;-1;0;"},           // a position with a fraction
        {"dbgLines;1e0", "Id;90;clWindow;-1;0;"},           // a position with an exponent
        {"dbgLines;99999999999", "Id;90;clWindow;-1;0;"},   // a position beyond the integers
    };
    for (const auto &[key, value] : values) {
        SCOPED_TRACE(std::string(key) + " = " + value);
        plain->SetSelected({"Name\t20", "Price\t12", "Id\t4"});
        {
            TIniFile w(ini);
            w.EraseSection("5;Bad");
            w.WriteString("5;Bad", "dbgLines;0", "Price;50;clWindow;-1;0;");   // read before the bad key
            w.WriteString("5;Bad", key, value);
            w.WriteString("5;Bad", "dbgLines;1", "Name;50;clWindow;-1;0;");   // never reached
            w.UpdateFile();
        }
        EXPECT_FALSE(LoadGridViewEx(file, 5, "Bad", plain));
        QStringList names;
        for (const TDBGridColumn &col : plain->Columns())
            names << col.FieldName + ":" + QString::number(col.DisplayWidth);
        EXPECT_EQ(names, (QStringList{"Price:5", "Name:20", "Id:4"}));
    }
    const QString text = log.text();
    EXPECT_EQ(text.count("[Процедура]: LoadGridViewEx\r\n"), int(std::size(values))) << text.toStdString();
    EXPECT_TRUE(text.contains("[Описание]: Read file: " + ini + "\r\n")) << text.toStdString();

    // A file that cannot be written: the save is logged with the ini file's name.
    QFile blocker(dir->filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SaveGridViewEx(dir->filePath("blocked/client.exe"), 6, "Lines", plain);
    EXPECT_TRUE(log.text().contains("[Процедура]: SaveGridViewEx\r\n[Код на грешка]: 0\r\n[Операция]: \r\n"
                                    "[Описание]: Update file: " +
                                    dir->filePath("blocked/client.ini") + "\r\n"))
        << log.text().toStdString();
}

TEST_F(GridRoutinesTest, AnIniLayoutIsForgottenForTheWholeSectionWhileTheDataSetIsOpen)
{
    const auto dir = MakeTestFolder("gridreset");
    const QString file = dir->filePath("layouts.cfg");   // kept as layouts.ini
    auto *plain = new TDBGrid(owner);
    plain->SetName("dbgReset");
    plain->SetDataSource(src);
    plain->SetSelected({"Name\t20", "Price\t8"});
    SaveGridView(file, 12, 5, plain);
    {
        TIniFile ini(dir->filePath("layouts.ini"));
        ini.WriteString("12;5", "dbgOther;0", "Id;5;clWindow;-1;0;");
        ini.WriteString("12;6", "dbgReset;0", "Id;5;clWindow;-1;0;");
        ini.UpdateFile();
    }
    EXPECT_FALSE(QFile::exists(file));
    // A grid over a closed dataset: the file stays.
    TClientDataSet closed;
    TDataSource closedSrc(nullptr, &closed);
    TDBGrid idle(nullptr);
    idle.SetDataSource(&closedSrc);
    auto bytes = [&] {
        QFile f(dir->filePath("layouts.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ResetGridView(file, 12, 5, &idle);
    EXPECT_EQ(bytes(), before);
    ResetGridView(file, 12, 5, plain);
    TIniFile after(dir->filePath("layouts.ini"));
    TStringList keys;
    after.ReadSection("12;5", keys);
    EXPECT_EQ(keys.Count(), 0);   // the other grid's keys went too
    after.ReadSection("12;6", keys);
    EXPECT_EQ(keys.Text(), "dbgReset;0\r\n");
}

TEST_F(GridRoutinesTest, AStringGridsColumnSetIsSavedAndAppendedBack)
{
    const auto dir = MakeTestFolder("stringgrid");
    const QString file = dir->filePath("totals.ini");
    auto *sums = new TStringGrid(owner);
    sums->SetName("sgTotals");
    sums->SetFixedCols(0);
    sums->SetColCount(3);
    const struct {
        const char *cds, *aggr, *field, *caption;
        int width;
        TColor colour;
    } columns[] = {{"cdsLines", "SumQty", "Qty", "Количество", 70, clYellow},
                   {nullptr, nullptr, nullptr, nullptr, 0, 0},
                   {"cdsLines", "SumValue", "Value", "Стойност", 90, TColor(0x00D0E0F0)}};
    for (int c = 0; c < 3; ++c) {
        if (!columns[c].cds) continue;   // a column without an object is not saved
        auto *info = new TStringGridInfo(sums);
        info->CDSName = columns[c].cds;
        info->AggrFieldName = columns[c].aggr;
        info->FieldName = columns[c].field;
        info->Caption = columns[c].caption;
        info->Color = columns[c].colour;
        sums->SetObjects(c, 0, info);
        sums->SetColWidths(c, columns[c].width);
    }
    SaveStringGridView(file, 77, sums);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("77", "sgTotals;0", ""), "cdsLines;SumQty;Qty;Количество;70;clYellow;");
    EXPECT_FALSE(ini.ValueExists("77", "sgTotals;1"));
    EXPECT_EQ(ini.ReadString("77", "sgTotals;2", ""), "cdsLines;SumValue;Value;Стойност;90;$00D0E0F0;");

    // Into a grid of one empty column: that column first, then a new one, the first column fixed.
    auto *copy = new TStringGrid(nullptr);
    copy->SetName("sgTotals");
    copy->SetFixedCols(0);
    copy->SetColCount(1);
    ASSERT_TRUE(LoadStringGridView(file, 77, copy));
    EXPECT_EQ(copy->ColCount(), 2);
    EXPECT_EQ(copy->FixedCols(), 1);
    EXPECT_EQ(copy->Rows(0), (QStringList{"Количество", "Стойност"}));
    EXPECT_EQ(copy->ColWidths(1), 90);
    auto *second = dynamic_cast<TStringGridInfo *>(copy->Objects(1, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->AggrFieldName, "SumValue");
    EXPECT_EQ(second->Color, TColor(0x00D0E0F0));
    // Keys of another grid add nothing, nor those of a name that differs in case only.
    ini.WriteString("77", "sgOther;0", "a;b;c;d;5;clRed;");
    ini.WriteString("77", "SGTOTALS;9", "a;b;c;d;5;clRed;");   // keys compare without case: another number
    ini.UpdateFile();
    ASSERT_TRUE(LoadStringGridView(file, 77, copy));
    EXPECT_EQ(copy->ColCount(), 4);
    copy->Free();

    // Columns come in the order of the keys; the column number stored in a key is not used.
    {
        TIniFile w(file);
        w.WriteString("79", "sgTotals;5", "c1;a1;f1;First;40;clRed;");
        w.WriteString("79", "sgTotals;2", "c2;a2;f2;Second;50;clLime;");
        w.UpdateFile();
    }
    TStringGrid ordered(nullptr);
    ordered.SetName("sgTotals");
    ordered.SetColCount(1);
    ASSERT_TRUE(LoadStringGridView(file, 79, &ordered));
    EXPECT_EQ(ordered.Rows(0), (QStringList{"First", "Second"}));
    EXPECT_EQ(ordered.ColWidths(0), 40);

    // A key whose width or colour cannot be read fails the load and adds no column; the keys before it stay.
    const char *bad[] = {"a;b;c;d;wide;clRed;", "a;b;c;d;5;noColour;", "a;b;c;d;5", "a;b;c;d"};
    for (const char *value : bad) {
        SCOPED_TRACE(value);
        {
            TIniFile w(file);
            w.EraseSection("78");
            w.WriteString("78", "sgTotals;0", "c1;a1;f1;Good;40;clRed;");
            w.WriteString("78", "sgTotals;1", value);
            w.UpdateFile();
        }
        TStringGrid target(nullptr);
        target.SetName("sgTotals");
        target.SetColCount(1);
        EXPECT_FALSE(LoadStringGridView(file, 78, &target));
        EXPECT_EQ(target.ColCount(), 1);
        EXPECT_EQ(target.Cells(0, 0), "Good");
    }
}
}

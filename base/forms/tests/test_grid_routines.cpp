// Grid layouts in the settings document, string grids as XML, row removal and the footer-function dialog.
#include "forms/GridRoutines.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "testkit/Print.h"
#include "testkit/UiFixture.h"
#include "ui/DBGrids.h"
#include "ui/Grids.h"
#include "ui/StdCtrls.h"

#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

namespace {
// Each test starts with an empty dataset of four fields shown in a grid, and a settings document
// that holds only its root element.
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
        // Layouts are stored as children of the document element, so the document needs a root
        // before anything is saved.
        doc.setContent(QStringLiteral("<Root/>"));
    }
    void TearDown() override
    {
        // The dataset, source and grids were created with this owner, so they are not freed one by
        // one.
        FreeComponentNow(owner);
        UiTest::TearDown();
    }
    // The visible layout as text, one entry a column in grid order: a Price column 12 wide gives
    // "Price:12".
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
}

TEST_F(GridRoutinesTest, TheFirstOpeningShowsTheDefaultColumnsNarrowed)
{
    // Only the two fields given this tag are expected as columns; Id and Note keep their tag unset
    // and stay out.
    cds->FieldByName("Name")->SetTag(16);
    cds->FieldByName("Price")->SetTag(16);
    cds->FieldByName("Name")->SetDisplayWidth(100);
    cds->FieldByName("Price")->SetDisplayWidth(30);
    ASSERT_TRUE(LoadGridView(&doc, 410, 0, grid, false));
    // The widths set above, 100 and 30, come back as 25 and 10.
    EXPECT_EQ(shown(), (QStringList{"Name:25", "Price:10"}));
}

TEST_F(GridRoutinesTest, ASavedLayoutComesBackInItsOrderAndHidesTheOthers)
{
    // With Id and Note hidden and Price moved to the front, the saved layout is Price, then Name.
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
    // The node name joins the two numbers passed to SaveGridView, 410 and 2.
    QDomElement node = doc.documentElement().firstChildElement("Form_Id410Tag_Id2");
    ASSERT_FALSE(node.isNull());
    // Gone matches no field and must be skipped. Note was hidden when saved, so its added line
    // makes it the last column, while the text "wide" gives no usable width.
    for (const char *extra : {"Gone", "Note"}) {
        QDomElement e = doc.createElement(extra);
        e.appendChild(doc.createTextNode(QStringLiteral("wide")));
        node.appendChild(e);
    }
    ASSERT_TRUE(LoadGridView(&doc, 410, 2, grid, false));
    EXPECT_EQ(grid->FixedCols(), 1);
    // Read after loading, so the check below proves that Note is shown and in which place, not a
    // particular width.
    const int noteWidth = cds->FieldByName("Note")->DisplayWidth();
    EXPECT_EQ(shown(), (QStringList{"Price:12", "Name:" + QString::number(cds->FieldByName("Name")->DisplayWidth()),
                                    "Note:" + QString::number(noteWidth)}));
    // The loop above made Id visible again; having no line in the layout, it is hidden by the
    // load.
    EXPECT_FALSE(cds->FieldByName("Id")->Visible());
}

TEST_F(GridRoutinesTest, StringGridsAsXmlAndRowRemoval)
{
    auto *g = new TStringGrid(owner);
    g->SetColCount(2);
    g->SetRowCount(3);
    // Cells are addressed by column, then row. Row 0 is the heading row and stays empty here.
    g->SetCells(0, 1, "Код");
    g->SetCells(1, 1, "=");
    g->SetCells(0, 2, "Име");
    g->SetCells(1, 2, "%");
    const QString xml = SaveGridToXML(g, "GridData", "Row", "Col");
    EXPECT_TRUE(xml.contains("<RowNo>2</RowNo><ColNo>1</ColNo><Value>%</Value>"));
    auto *copy = new TStringGrid(owner);
    copy->SetColCount(2);
    // The tag names go in the opposite order to SaveGridToXML: column before row. The row count of
    // the copy is not set beforehand, the load brings it to 3.
    LoadGridFromXML(copy, xml, "GridData", "Col", "Row");
    EXPECT_EQ(copy->RowCount(), 3);
    EXPECT_EQ(copy->Cells(0, 2), "Име");
    DeleteGridRoll(copy, 1);
    EXPECT_EQ(copy->RowCount(), 2);
    EXPECT_EQ(copy->Cells(0, 1), "Име");
    DeleteGridRoll(copy, 1);   // the only data row is cleared, not removed
    EXPECT_EQ(copy->RowCount(), 2);
    EXPECT_EQ(copy->Cells(0, 1), "");
    // Row 0 is refused: the count stays at 2.
    DeleteGridRoll(copy, 0);
    EXPECT_EQ(copy->RowCount(), 2);
    // An empty text leaves the grid as it was.
    LoadGridFromXML(copy, "", "GridData", "Col", "Row");
    EXPECT_EQ(copy->RowCount(), 2);
    EXPECT_EQ(SaveGridToXML(copy, "GridData", "Row", "Col").count("<Row>"), 1);
}

TEST_F(GridRoutinesTest, TheFooterFunctionIsComposedFromAFunctionAndANumericField)
{
    auto *dlg = new TfAggregateFormula(owner);
    // Plain new runs only the constructors, so this step is called by hand before the dialog is
    // filled.
    dlg->AfterConstruction();
    dlg->SelectDataSet(cds);
    ASSERT_EQ(dlg->cbFields()->Items()->Count(), 2);   // Id and Price
    dlg->cbFx()->SetItemIndex(0);
    // The handler is called directly, so the test does not depend on SetItemIndex raising it.
    dlg->cbFx()->OnChange(dlg->cbFx());
    EXPECT_EQ(dlg->edFormula()->Text(), "SUM()");
    dlg->cbFields()->SetItemIndex(1);
    dlg->cbFields()->OnChange(dlg->cbFields());
    EXPECT_EQ(dlg->edFormula()->Text(), "SUM(Price)");
    // Must be set up before Execute, which shows the dialog modally and returns only once the
    // scripted click has closed it.
    ui.ExpectModal([](TCustomForm *f) { static_cast<TButton *>(f->FindComponent("bntOk"))->Click(); },
                   "TfAggregateFormula");
    EXPECT_TRUE(dlg->Execute());
}

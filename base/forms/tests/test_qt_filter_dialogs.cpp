// The field filter, sort, search and column-setup dialogs drawn by the Qt renderer offscreen (pictures in
// <build>/screenshots), each filled as its screen fills it.
#include "forms/uColumnsProps.h"
#include "forms/uFieldFilter.h"
#include "forms/uSearch.h"
#include "forms/uSort.h"

#include "forms/Base.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "qt/QtUIService.h"
#include "testkit/QtFixture.h"
#include "ui/ComCtrls.h"
#include "ui/DBGrids.h"
#include "ui/Grids.h"
#include "ui/StdCtrls.h"

#include <QtGui/QImage>

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Each test gets an owner form and a contact dataset with one record, whose fields carry the
// labels, origins and flags the dialogs read.
class QtFilterDialogsTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetBounds(60, 60, 640, 420);
        owner->SetCaption(QStringLiteral("Контрагенти"));
        cds = new TClientDataSet(owner);
        // Names and labels are matched by position, and the loop below counts to 5: a new field
        // needs an entry in both arrays and a higher bound.
        const char *fields[] = {"Code", "Name", "City_Name", "BULSTAT", "PhoneNo"};
        const char *labels[] = {"Код", "Име", "Град", "Булстат", "Телефон"};
        for (const char *f : fields) cds->AddFieldDef(QString::fromLatin1(f), TFieldType::ftWideString, 60);
        cds->CreateDataSet();
        cds->Append();
        cds->FieldByName("Code")->SetAsString("K-0005");
        cds->FieldByName("Name")->SetAsString("Балкан Логистик ООД");
        cds->FieldByName("City_Name")->SetAsString("София");
        cds->Post();
        for (int i = 0; i < 5; ++i) {
            TField *f = cds->Fields()[i];
            f->SetDisplayLabel(QString::fromUtf8(labels[i]));
            // The sort text handed to PrepareSortForm names fields by this origin, as in
            // "c.City_Name ASC".
            f->SetOrigin("c." + f->FieldName());
            f->SetTag(ftbVisible | ftbFilterable);
            // The first four fields are visible and PhoneNo is not, which gives the column dialog
            // one hidden field to list apart.
            f->SetVisible(i < 4);
        }
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        settle();
        QtTest::TearDown();
    }
    // Shows the dialog without a modal loop, so the test goes on, then grabs its window and saves
    // the picture under the given name. A failed ASSERT here leaves only this helper, not the test
    // that called it.
    void shoot(TCustomForm *dialog, const char *name)
    {
        dialog->Show();
        // Lets the window be laid out and painted before it is grabbed.
        settle(60);
        QWidget *window = TQtUIService::WindowOf(dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        const QImage picture = TQtUIService::Grab(dialog);
        EXPECT_FALSE(picture.isNull());
        save(picture, QString::fromLatin1(name));
    }
    TForm *owner = nullptr;
    TClientDataSet *cds = nullptr;
};
}

TEST_F(QtFilterDialogsTest, TheFourDialogsAreDrawnFilled)
{
    auto *filter = New<TfFilterFields>(owner);
    filter->Fld = cds->FieldByName("Name");
    filter->SetCaption("Име");
    filter->cbxFilterFields->Items()->Assign(QStringList{QString(), "Булстат", "Град", "Име", "Код"});
    // Counted from 0 with the empty entry first, so 3 is "Име", the field set as Fld above.
    filter->cbxFilterFields->SetItemIndex(3);
    filter->cbxFilter->SetText("логистик");
    shoot(filter, "filter_field_filter");
    FreeComponentNow(filter);

    auto *sort = New<TfSort>(owner);
    sort->PrepareSortForm(cds, "c.City_Name ASC, c.Name DESC");
    // One entry for each term of the sort text: City_Name and Name.
    EXPECT_EQ(sort->SortedCount(), 2);
    shoot(sort, "filter_sort");
    FreeComponentNow(sort);

    auto *search = New<TfSearch>(owner);
    search->PrepareSearch(cds, cds->FieldByName("Name"), "логистик");
    search->SetCaption("Tърсене в [Име]");
    shoot(search, "filter_search");
    FreeComponentNow(search);

    auto *ds = new TDataSource(owner);
    ds->SetDataSet(cds);
    auto *grid = new TwwDBGrid(owner);
    grid->SetDataSource(ds);
    auto *columns = New<TfColumnsProps>(owner);
    columns->SetPblGrid(grid);
    shoot(columns, "filter_columns");
    // Visible fields come first in dataset order, then a line holding one space, then the hidden
    // Телефон.
    EXPECT_EQ(columns->lbxColumns->Items()->ToStringList(),
              (QStringList{"Код", "Име", "Град", "Булстат", " ", "Телефон"}));
    FreeComponentNow(columns);
}

TEST_F(QtFilterDialogsTest, TheFieldFilterOfADateFieldIsDrawnWithItsDateButton)
{
    // A dataset of its own, because the shared one has only text fields. It stays without records.
    auto *dates = new TClientDataSet(owner);
    dates->AddFieldDef("DocDate", TFieldType::ftDate);
    dates->CreateDataSet();
    TField *date = dates->FieldByName("DocDate");
    date->SetDisplayLabel("Дата");
    // The description is read by position: entries 0, 1, 2 and 6 are filled, the other thirteen
    // stay empty variants.
    TVariantArray descr(17);
    descr[0] = Variant("DocDate");
    descr[1] = Variant("Дата");
    descr[2] = Variant("7");
    descr[6] = Variant("1");
    auto *filter = New<TfFilterFields>(owner);
    filter->cdsLocal = dates;
    filter->Fld = date;
    filter->FldDescr = Variant(descr);
    // This one is a list of descriptions, so the single description is wrapped in an array of one.
    filter->OleFieldDescr = VarArrayOf({Variant(descr)});
    filter->FldValue = "01.03.2026..31.03.2026";
    filter->SetCaption("Дата");
    filter->cbxFilterFields->SetText("Дата");
    // Called after the dataset, field, descriptions and value are set, since it builds the filter
    // controls from them.
    filter->DoShowFieldFilter();
    // The date button is named "btn_" followed by the field name and sits inside the filter box.
    ASSERT_NE(filter->cbxFilter->FindComponent("btn_DocDate"), nullptr);
    shoot(filter, "filter_field_filter_date");
    FreeComponentNow(filter);
}

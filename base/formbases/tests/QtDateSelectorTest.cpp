// The drop-down calendar of a date field drawn by the Qt renderer and worked through real window events: dropped
// by a click on the field's "▼" button, borderless under the edit; a day chosen by the arrow keys and Enter or by
// a double click goes into the field; Escape, and a click on another window, close it without writing, and no
// calendar window is left (pictures in <build>/screenshots).
#include "base/formbases/uDateSelectorForm.h"

#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtGui/QImage>
#include <QtWidgets/QTableWidget>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtDateSelectorTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

TfDateSelectorForm *openPicker()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<TfDateSelectorForm *>(Screen()->Forms(i)); f && !f->Destroying()) return f;
    return nullptr;
}

class QtDateSelectorTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetBounds(60, 60, 420, 240);
        owner->SetCaption(QStringLiteral("Документ"));
        cds = new TClientDataSet(owner);
        cds->AddFieldDef("DocDate", TFieldType::ftDate);
        cds->CreateDataSet();
        cds->Append();
        cds->FieldByName("DocDate")->SetAsDateTime(EncodeDate(2026, 2, 28));
        cds->Post();
        auto *ds = new TDataSource(owner);
        ds->SetDataSet(cds);
        edit = new TDBEdit(owner);
        edit->SetName(QStringLiteral("edDocDate"));
        edit->SetParent(owner);
        edit->SetBounds(20, 20, 140, 24);
        edit->SetDataSource(ds);
        edit->SetDataField("DocDate");
        other = new TDBEdit(owner);
        other->SetParent(owner);
        other->SetBounds(260, 190, 140, 24);   // beside the calendar, not under it
        button = new TDateSelectorButton(owner, edit, QString(), cds);
        owner->Show();
        EXPECT_TRUE(waitUntil([this] { return realevents::IsWindowShown(owner); }, "the owner shown"));
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        settle();
        QtTest::TearDown();
    }
    TfDateSelectorForm *drop()
    {
        if (!realevents::Click(button)) return nullptr;
        if (!waitUntil([] { return openPicker() && realevents::IsWindowShown(openPicker()); }, "the calendar shown"))
            return nullptr;
        TfDateSelectorForm *p = openPicker();
        waitFocus(TQtUIService::WidgetOf(p->Calendar->sgDays));
        return p;
    }
    QString stored() const { return FormatDateTime("dd.mm.yyyy", cds->FieldByName("DocDate")->AsDateTime()); }
    TForm *owner = nullptr;
    TClientDataSet *cds = nullptr;
    TDBEdit *edit = nullptr;
    TDBEdit *other = nullptr;
    TDateSelectorButton *button = nullptr;
};
}

TEST_F(QtDateSelectorTest, TheArrowKeysAndEnterWriteTheDayIntoTheField)
{
    TfDateSelectorForm *p = drop();
    ASSERT_NE(p, nullptr);
    QWidget *window = TQtUIService::WindowOf(p);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // At its field: the calendar's top left corner is the field's bottom left, on the screen.
    QWidget *field = TQtUIService::WidgetOf(edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(window->frameGeometry().topLeft(), field->mapToGlobal(field->rect().bottomLeft() + QPoint(0, 1)));
    settle(60);
    save(TQtUIService::Grab(p), QStringLiteral("date_selector"));
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Down));   // 28.02 of a year that is not a leap year: 07.03
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Right));
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Return));
    ASSERT_TRUE(waitUntil([] { return openPicker() == nullptr; }, "the calendar closed"));
    EXPECT_EQ(stored(), "08.03.2026");
    EXPECT_EQ(cds->State(), dsEdit);
}

TEST_F(QtDateSelectorTest, ADayAndAMonthChosenByTheMouseGoIntoTheFieldByEnter)
{
    TfDateSelectorForm *p = drop();
    ASSERT_NE(p, nullptr);
    TStringGrid *days = p->Calendar->sgDays;
    int col = 0, row = 0;
    p->Calendar->CellOfDay(11, col, row);
    auto *table = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(days));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(
        realevents::ClickWidget(table->viewport(), table->visualRect(table->model()->index(row, col)).center()));
    settle();
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", p->Calendar->Date()), "11.02.2026");
    // A cell outside the month chooses nothing.
    ASSERT_TRUE(realevents::ClickWidget(table->viewport(), table->visualRect(table->model()->index(1, 0)).center()));
    settle();
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", p->Calendar->Date()), "11.02.2026");
    ASSERT_TRUE(realevents::Click(p->Calendar->btnNextMonth));
    settle();
    EXPECT_EQ(p->Calendar->lblMonth->Caption(), "Март 2026");
    ASSERT_TRUE(waitFocus(table));
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Return));
    ASSERT_TRUE(waitUntil([] { return openPicker() == nullptr; }, "the calendar closed"));
    EXPECT_EQ(stored(), "11.03.2026");
}

TEST_F(QtDateSelectorTest, EscapeAndAClickElsewhereCloseItWithoutWriting)
{
    TfDateSelectorForm *p = drop();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Down));
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([] { return openPicker() == nullptr; }, "closed by Escape"));
    EXPECT_EQ(stored(), "28.02.2026");

    p = drop();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(realevents::Click(other));   // a press on the screen it dropped from
    ASSERT_TRUE(waitUntil([] { return openPicker() == nullptr; }, "closed when it lost the focus"));
    EXPECT_EQ(stored(), "28.02.2026");
    EXPECT_EQ(cds->State(), dsBrowse);
}

}   // namespace QtDateSelectorTestUnit

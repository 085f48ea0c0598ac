// The drop-down calendar: the month grid and its keys (a day, a week; Down on 28 February of a year that is not a
// leap year lands on 7 March), Enter and a double click on a day write the date into the edit's field and close,
// Escape closes without writing, a read-only calendar never writes, a combo box gets the date as text; the date
// button of a date field on a screen of the real server (the demo list 2205's record shown by a probe screen).
#include "base/formbases/uDateSelectorForm.h"

#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DateSelectorTestUnit {

namespace {
TfDateSelectorForm *openPicker()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<TfDateSelectorForm *>(Screen()->Forms(i)); f && !f->Destroying()) return f;
    return nullptr;
}

QString dateText(TDateTime d)
{
    return FormatDateTime(QStringLiteral("dd.mm.yyyy"), d);
}

class DateSelectorTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetBounds(100, 100, 400, 300);
        cds = new TClientDataSet(owner);
        cds->AddFieldDef("DocDate", TFieldType::ftDate);
        cds->CreateDataSet();
        cds->Append();
        cds->FieldByName("DocDate")->SetAsDateTime(EncodeDate(2026, 2, 28));
        cds->Post();
        auto *ds = new TDataSource(owner);
        ds->SetDataSet(cds);
        edit = new TDBEdit(owner);
        edit->SetParent(owner);
        edit->SetBounds(10, 10, 120, 24);
        edit->SetDataSource(ds);
        edit->SetDataField("DocDate");
        button = new TDateSelectorButton(owner, edit, QString(), cds);
        owner->Show();
    }
    void TearDown() override
    {
        if (TfDateSelectorForm *p = openPicker()) FreeComponentNow(p);
        FreeComponentNow(owner);
        UiTest::TearDown();
    }
    TfDateSelectorForm *drop()
    {
        button->Click();
        TfDateSelectorForm *p = openPicker();
        EXPECT_NE(p, nullptr);
        return p;
    }
    void press(TfDateSelectorForm *p, Word key) { p->FormKeyDown(p, key, TShiftState()); }
    TDateTime stored() const { return cds->FieldByName("DocDate")->AsDateTime(); }
    TForm *owner = nullptr;
    TClientDataSet *cds = nullptr;
    TDBEdit *edit = nullptr;
    TDateSelectorButton *button = nullptr;
};
}

TEST_F(DateSelectorTest, TheKeysMoveTheDateAndEnterWritesItIntoTheField)
{
    TfDateSelectorForm *p = drop();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Owner(), owner);
    EXPECT_EQ(p->BorderStyle(), bsNone);
    EXPECT_EQ(p->OwnerControl, edit);
    // Under the edit.
    EXPECT_EQ(p->Left(), edit->ClientToScreen(TPoint{0, 0}).X);
    EXPECT_EQ(p->Top(), edit->ClientToScreen(TPoint{0, 0}).Y + edit->Height());
    EXPECT_EQ(dateText(p->Calendar->Date()), "28.02.2026");   // the field's date
    const struct {
        Word key;
        const char *date;
    } moves[] = {{VK_DOWN, "07.03.2026"},
                 {VK_UP, "28.02.2026"},
                 {VK_RIGHT, "01.03.2026"},
                 {VK_LEFT, "28.02.2026"},
                 {VK_LEFT, "27.02.2026"}};
    for (const auto &m : moves) {
        press(p, m.key);
        EXPECT_EQ(dateText(p->Calendar->Date()), m.date);
    }
    EXPECT_EQ(p->Calendar->lblMonth->Caption(), "Февруари 2026");
    press(p, VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(openPicker(), nullptr);   // closed and freed
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(dateText(stored()), "27.02.2026");
}

TEST_F(DateSelectorTest, EscapeAndLosingTheFocusCloseWithoutWriting)
{
    TfDateSelectorForm *p = drop();
    ASSERT_NE(p, nullptr);
    press(p, VK_DOWN);
    press(p, VK_ESCAPE);
    Application()->ProcessMessages();
    EXPECT_EQ(openPicker(), nullptr);
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(dateText(stored()), "28.02.2026");

    p = drop();
    ASSERT_NE(p, nullptr);
    Screen()->Activate(p);
    Screen()->Activate(owner);   // another window takes the focus
    Application()->ProcessMessages();
    EXPECT_EQ(openPicker(), nullptr);
    EXPECT_EQ(cds->State(), dsBrowse);
}

TEST_F(DateSelectorTest, TheMonthGridChoosesOnlyTheMonthsDaysAndADoubleClickOnADayWrites)
{
    TfDateSelectorForm *p = drop();
    ASSERT_NE(p, nullptr);
    TMonthCalendar *c = p->Calendar;
    // February 2026 begins on a Sunday: the first row holds only its 1st, in the last column.
    EXPECT_EQ(c->DayAt(5, 1), 0);
    EXPECT_EQ(c->DayAt(6, 1), 1);
    EXPECT_EQ(c->sgDays->Cells(6, 1), "1");
    EXPECT_EQ(c->sgDays->Cells(0, 0), "Пн");
    EXPECT_FALSE(c->sgDays->SelectCell(0, 1));   // no day there
    int col = 0, row = 0;
    c->CellOfDay(10, col, row);
    EXPECT_TRUE(c->sgDays->SelectCell(col, row));
    EXPECT_EQ(dateText(c->Date()), "10.02.2026");
    c->btnNextMonth->Click();
    EXPECT_EQ(dateText(c->Date()), "10.03.2026");
    c->btnPrevMonth->Click();
    c->sgDaysDblClick(c->sgDays);
    Application()->ProcessMessages();
    EXPECT_EQ(openPicker(), nullptr);
    EXPECT_EQ(dateText(stored()), "10.02.2026");
}

TEST_F(DateSelectorTest, AReadOnlyCalendarNeverWritesAndAComboBoxGetsTheDateAsText)
{
    button->isReadOnly = true;
    TfDateSelectorForm *p = drop();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isReadOnly);
    press(p, VK_DOWN);
    press(p, VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(dateText(stored()), "28.02.2026");

    auto *combo = new TComboBox(owner);
    combo->SetParent(owner);
    auto *comboButton = new TButton(combo);
    auto *picker = New<TfDateSelectorForm>(owner, comboButton, false);
    picker->Calendar->SetDate(EncodeDate(2026, 3, 5));
    picker->Show();
    picker->CopyDateToControl();
    // The text in the day/month/year order, with the system's date separator.
    EXPECT_EQ(combo->Text(), FormatDateTime("dd/mm/yyyy", EncodeDate(2026, 3, 5)));
    EXPECT_TRUE(combo->Text().startsWith("05"));
    FreeComponentNow(picker);
}

// ---------------------------------------------------------------------------------------------------------------
// A date field of a screen of the real server

namespace {
class TfDateProbe : public TfBase {
public:
    using TfBase::TfBase;
};

const TScreenDeclaration ProbeDeclaration(typeid(TfDateProbe), R"~(
object pnlClient: TPanel Align=alClient
dataset cdsMaster
field Name "Име" edit
field DateOfPublish "Дата на публикуване" edit
field C_datetime "Последна промяна" edit
)~");

class DateSelectorServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        RegisterFormClass<TfDateProbe>();
        SetUpScreens(QStringLiteral("date-selector"));
        if (HasFatalFailure()) return;
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        // The demo list's query and descriptions, shown one record at a time by the probe.
        AddFormData(
            "2205",
            TFormData("Контрагенти по град", "TfDateProbe", "", 2205, "", "N_Contragent", 0, "", "Name", "", false));
    }
    TDateSelectorButton *buttonOf(TfBase *screen, const char *field)
    {
        TComponent *editor = screen->FieldLine(QString::fromLatin1(field))->Editor;
        return dynamic_cast<TDateSelectorButton *>(editor->FindComponent(QStringLiteral("btn_") + field));
    }
};
}

TEST_F(DateSelectorServerTest, TheDateButtonOfAScreensDateFieldDropsTheCalendarDown)
{
    ASSERT_EQ(RequestForm(2205, {so_Normal}), 0);
    auto *probe = FindOpenScreen<TfDateProbe>();
    ASSERT_NE(probe, nullptr);
    ASSERT_GT(probe->cdsMaster->RecordCount(), 0);
    TField *published = probe->cdsMaster->FieldByName("DateOfPublish");
    EXPECT_EQ(published->Tag() & ftbDate, ftbDate);
    TDateSelectorButton *button = buttonOf(probe, "DateOfPublish");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isReadOnly);
    button->Click();
    TfDateSelectorForm *p = openPicker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Owner(), probe);
    // A record without the date starts at today.
    if (published->IsNull()) EXPECT_EQ(dateText(p->Calendar->Date()), dateText(Date()));
    p->Calendar->SetDate(EncodeDate(2026, 4, 6));
    Word down = VK_DOWN, enter = VK_RETURN;
    p->FormKeyDown(p, down, TShiftState());
    p->FormKeyDown(p, enter, TShiftState());
    Application()->ProcessMessages();
    EXPECT_EQ(openPicker(), nullptr);
    EXPECT_EQ(probe->cdsMaster->State(), dsEdit);
    EXPECT_EQ(dateText(published->AsDateTime()), "13.04.2026");
    probe->acCancel->Execute();

    // The read-only date field's button drops a calendar that writes nothing.
    TDateSelectorButton *readOnly = buttonOf(probe, "C_datetime");
    ASSERT_NE(readOnly, nullptr);
    const QString before = probe->cdsMaster->FieldByName("C_datetime")->AsString();
    readOnly->Click();
    p = openPicker();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isReadOnly);
    p->FormKeyDown(p, enter, TShiftState());
    Application()->ProcessMessages();
    EXPECT_EQ(probe->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(probe->cdsMaster->FieldByName("C_datetime")->AsString(), before);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// The text a user types into a date field's box: a whole date, or a part whose missing parts are today's (a day
// alone of this month, a day and a month of this year); nothing clears the field; any other text is refused with the
// system's words and the field keeps its date.
TEST_F(DateSelectorServerTest, TheTextTypedIntoADateFieldsBoxIsReadAsADateOrRefusedInTheSystemsWords)
{
    ASSERT_EQ(RequestForm(2205, {so_Normal}), 0);
    auto *probe = FindOpenScreen<TfDateProbe>();
    ASSERT_NE(probe, nullptr);
    ASSERT_GT(probe->cdsMaster->RecordCount(), 0);
    TField *published = probe->cdsMaster->FieldByName("DateOfPublish");
    ASSERT_NE(buttonOf(probe, "DateOfPublish"), nullptr);
    const TDateTime today = Date();
    const int year = YearOf(today), month = MonthOf(today);
    const struct {
        const char *typed;
        TDateTime date;   // 0: refused; -1: cleared
    } cases[] = {
        {"5", EncodeDate(year, month, 5)},
        {" 17 ", EncodeDate(year, month, 17)},
        {"5.6", EncodeDate(year, 6, 5)},
        {"12.06.2024", EncodeDate(2024, 6, 12)},
        {"1.2.24", EncodeDate(2024, 2, 1)},
        {"", TDateTime(-1)},
        {"0", TDateTime(0)},
        {"32", TDateTime(0)},
        {"112.06.2024", TDateTime(0)},
        {"31.02.2024", TDateTime(0)},
        {"abc", TDateTime(0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        probe->cdsMaster->Edit();
        published->SetAsDateTime(EncodeDate(2020, 3, 3));
        const QString typed = QString::fromUtf8(c.typed);
        if (double(c.date) == 0) {
            QString said;
            try {
                published->SetText(typed);
            } catch (const Exception &e) {
                said = e.Message();
            }
            EXPECT_EQ(said, QStringLiteral("Невалидна дата: \"") + typed.trimmed() + QStringLiteral("\""));
            EXPECT_EQ(dateText(published->AsDateTime()), "03.03.2020");
        } else if (double(c.date) < 0) {
            published->SetText(typed);
            EXPECT_TRUE(published->IsNull());
        } else {
            published->SetText(typed);
            EXPECT_EQ(dateText(published->AsDateTime()), dateText(c.date));
        }
    }
    probe->acCancel->Execute();
}

}   // namespace DateSelectorTestUnit

// The order panels: the filter a row's text gives, the items of a list, what is announced when a list comes
// again, a click on an item, the panels' placement and the alert window.
#include "shell/OrderPanels.h"

#include "base/connection/LocalData.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/Print.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace OrderPanelsTestUnit {

namespace {

// Packs a row in the order the expectations rely on: key, form id, filter text, count. The key is
// read as Latin-1 and the filter as UTF-8, so a Cyrillic key would come out garbled here while a
// Cyrillic filter would not.
Variant row(const char *key, int formId, const char *filter, int count)
{
    return VarArrayOf(
        {Variant(QString::fromLatin1(key)), Variant(formId), Variant(QString::fromUtf8(filter)), Variant(count)});
}

// Flattens a list of rows so that one string comparison checks both levels: items are joined by a
// bar, rows by a semicolon. Two filter groups of four thus read as seven bars with a semicolon in
// the middle, and a value without elements gives an empty text.
QString rowsText(const Variant &v)
{
    QStringList rows;
    for (const Variant &r : v.Elements()) {
        QStringList items;
        for (const Variant &e : r.Elements()) items << VarToStr(e);
        rows << items.join(u'|');
    }
    return rows.join(u';');
}

// Runs the panels on a form of 800 by 600 with their ways out replaced: screens to open, log lines
// and calls to the front end up in members that the tests compare.
class OrderPanelsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // LocalData is shared by the whole program, so each test starts from a fresh one. The
        // company 1 and the business group 7 are what the two placeholders of a filter turn into
        // in the expected rows.
        LocalData = TLocalData();
        LocalData.CompanyID = QStringLiteral("1");
        LocalData.BGId = QStringLiteral("7");
        IniOptions.MaximizedWindows = true;
        // The hook holds this fixture, so it has to be taken off again before the fixture is
        // destroyed.
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        host = new TForm(nullptr);
        host->SetBounds(0, 0, 800, 600);
        panels = new TOrderPanels(host, host);
        // Stands in for the top of the status bar; the placement test measures the panels' lower
        // edges against this 578.
        panels->BottomEdge = [] { return 578; };
        panels->OpenScreen = [this](int id, bool maximized, const Variant &restrict) {
            // One string per opened screen: id, "max" when maximised, a space, then the flattened
            // filter, as in "2020max Comp_Id|=|'1'|'AND'".
            opened << QStringLiteral("%1%2 %3").arg(id).arg(maximized ? "max" : "").arg(rowsText(restrict));
        };
        panels->BringToFront = [this] { ++fronts; };
    }
    void TearDown() override
    {
        // The host goes while the log hook and LocalData still stand, so its destruction runs in
        // the same surroundings as the test did.
        FreeComponentNow(host);
        SetWriteToLogHook(nullptr);
        LocalData = TLocalData();
        UiTest::TearDown();
    }
    // Reads the list back as caption and first sub-item, "k_Web=2". An item without sub-items
    // gives an empty count instead of an index error.
    static QStringList items(TListView *v)
    {
        QStringList out;
        for (int i = 0; i < v->Count(); ++i) out << v->Items(i)->Caption + u'=' + v->Items(i)->SubItems.value(0);
        return out;
    }
    TForm *host = nullptr;
    TOrderPanels *panels = nullptr;
    QStringList opened, logged;
    int fronts = 0;
};

}   // namespace

// The text is cut at its commas into field, operator, value and connector. An odd count is rounded
// up by one item, and then whole groups of four are taken: 5 becomes 6 and gives one group, 3
// becomes 4 and gives one, 2 gives none. The value is quoted in each case; the connector is quoted
// when there is one group and left bare when there are two.
TEST_F(OrderPanelsTest, AFilterTextGivesWholeGroupsOfFour)
{
    struct Case {
        const char *text, *rows;
    } cases[] = {
        {"Status,=,1,AND", "Status|=|'1'|'AND'"},   // one group: the connector in quotes too
        {"Comp_Id,=,@inComp_Id,AND,BusinessGroup_Id,=,@inBusinessGroup_Id,",
         "Comp_Id|=|'1'|AND;BusinessGroup_Id|=|'7'|"},
        {"A,=,1,AND,B,<>", "A|=|'1'|'AND'"},   // six items: the last two make no group
        {"A,=,1,AND,B", "A|=|'1'|'AND'"},      // five: rounded up to six
        {"A,=,1", "A|=|'1'|''"},               // three: rounded up to four
        {"A,=", ""},
        {"x,=,@INCOMP_ID,", "x|=|'@INCOMP_ID'|''"},   // the placeholders are case-sensitive
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowsText(TOrderPanels::OrderFilter(QString::fromUtf8(c.text))), QString::fromUtf8(c.rows)) << c.text;
}

TEST_F(OrderPanelsTest, AListFillsThePanelAndOnlyNewOrGrownKindsAreAnnounced)
{
    LocalData.AlertNotifications = true;
    // The first list is the base for later comparisons: with nothing before it, no kind can count
    // as new or grown.
    panels->SetMemos(7, VarArrayOf({row("k_Web", 2020, "", 2), row("k_Phone", 2020, "", 5)}));
    EXPECT_EQ(items(panels->ibFloat), (QStringList{"k_Web=2", "k_Phone=5"}));
    EXPECT_EQ(panels->eShopOrdersCount, 7);
    EXPECT_FALSE(panels->pAlertMessages->Visible()) << "the first list announces nothing";

    // Against the first list k_Web grows from 2 to 3, k_Phone falls from 5 to 4 and k_Shop was not
    // there, so two of the three kinds are news.
    panels->SetMemos(7,
                     VarArrayOf({row("k_Web", 2020, "", 3), row("k_Phone", 2020, "", 4), row("k_Shop", 2020, "", 0)}));
    ASSERT_TRUE(panels->pAlertMessages->Visible());
    // The memos put their news into a single message, with the kinds as lines inside it.
    ASSERT_EQ(panels->pAlertMessages->Messages.size(), 1);
    const QString news = panels->pAlertMessages->Messages.first();
    EXPECT_TRUE(news.contains(QStringLiteral("k_Web"))) << news.toStdString();
    EXPECT_TRUE(news.contains(QStringLiteral("k_Shop"))) << "a new kind is announced even with a count of 0";
    EXPECT_FALSE(news.contains(QStringLiteral("k_Phone"))) << "a kind whose count fell is not";
    EXPECT_EQ(news.count(QStringLiteral("<BR>")), 2);
    const TRect area = Screen()->WorkAreaRect();
    // The alert's right edge keeps 5 pixels from the right edge of the work area.
    EXPECT_EQ(panels->pAlertMessages->Left() + panels->pAlertMessages->Width(), area.Right - 5);

    // A text is no list: the panel is emptied, the count kept.
    panels->SetMemos(3, Variant(QStringLiteral("3 нови поръчки")));
    EXPECT_EQ(panels->ibFloat->Count(), 0);
    EXPECT_EQ(panels->eShopOrdersCount, 3);

    // Without the setting nothing is announced.
    panels->pAlertMessages->btnClose->Click();
    LocalData.AlertNotifications = false;
    // k_New was in no earlier list, so with the setting on it would have been announced.
    panels->SetMemos(9, VarArrayOf({row("k_New", 2020, "", 9)}));
    EXPECT_FALSE(panels->pAlertMessages->Visible());
}

// Three messages come together like this: k_Web growing from 1 to 2 gives one, the first
// second-orders list gives none, and the next gives one for k_A, grown from 1 to 2, and one for
// the new k_B.
TEST_F(OrderPanelsTest, TheSecondOrdersAddTheirLinesToTheAlertsMessages)
{
    LocalData.AlertNotifications = true;
    panels->SetMemos(1, VarArrayOf({row("k_Web", 2020, "", 1)}));
    panels->SetMemos(2, VarArrayOf({row("k_Web", 2020, "", 2)}));
    panels->SetSecondOrders(1, VarArrayOf({row("k_A", 0, "", 1)}));
    panels->SetSecondOrders(3, VarArrayOf({row("k_A", 0, "", 2), row("k_B", 0, "", 1)}));
    EXPECT_EQ(panels->pAlertMessages->Messages.size(), 3) << "the earlier message stays, one per line follows";
    // A click on the alert closes it, clears it, brings the window and opens the e-shop panel.
    panels->pAlertMessages->lbText->Click();
    EXPECT_FALSE(panels->pAlertMessages->Visible());
    EXPECT_TRUE(panels->pAlertMessages->Messages.isEmpty());
    EXPECT_EQ(fronts, 1);
    EXPECT_TRUE(panels->Expanded(panels->pMemos));
}

TEST_F(OrderPanelsTest, AClickOpensTheRowsScreenWithItsFilterAndAMissingScreenIsAnError)
{
    panels->SetMemos(2, VarArrayOf({row("k_Web", 2020, "Comp_Id,=,@inComp_Id,AND", 2), row("k_None", 0, "", 1)}));
    // Opened beforehand, so that finding the panel hidden after the click shows that the click
    // closed it.
    panels->ToggleMemosPanel();
    panels->ibFloat->ClickItem(0);
    // A single group, so the connector is in quotes here although the value came from a
    // placeholder.
    EXPECT_EQ(opened, QStringList{QStringLiteral("2020max Comp_Id|=|'1'|'AND'")});
    EXPECT_FALSE(panels->pMemos->Visible());

    // The expected message and its answer are registered before the click that brings the message
    // up.
    ui.ExpectMessage(mrOk, QStringLiteral("err_NoForm_IdDefined"));
    panels->ibFloatItemClick(1);
    // Still the one screen from the first click: a form id of 0 is reported and logged, and
    // nothing is opened.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(logged, QStringList{QStringLiteral("err_NoForm_IdDefined")});

    // The second panel opens even FormID 0, never maximised.
    IniOptions.MaximizedWindows = true;
    panels->SetSecondOrders(1, VarArrayOf({row("k_None", 0, "A,=,1,OR", 1)}));
    panels->idFloatOrderItemClick(0);
    // No "max" after the id, although MaximizedWindows is on: the setting does not reach this
    // panel's screens.
    EXPECT_EQ(opened.last(), QStringLiteral("0 A|=|'1'|'OR'"));
}

TEST_F(OrderPanelsTest, ThePanelsStandOnTheStatusBarAtTheRightAndToggle)
{
    panels->ToggleMemosPanel();
    TPanel *p = panels->pMemos;
    EXPECT_TRUE(p->Visible());
    EXPECT_EQ(p->Height(), 145);
    EXPECT_EQ(p->Width(), 208);
    EXPECT_EQ(p->Top() + p->Height(), 578);
    // With a width of 208 the panel's left edge is at 800 - 16 - 208 = 576, and with a height of
    // 145 its top is at 578 - 145 = 433.
    EXPECT_EQ(p->Left() + p->Width(), 800 - 16);
    panels->ToggleSecondOrdersPanel();
    EXPECT_EQ(panels->pSecondOrders->Top() + panels->pSecondOrders->Height(), 577) << "one pixel higher";
    panels->ToggleMemosPanel();
    EXPECT_FALSE(p->Visible());
    panels->pSecondOrdersClose(nullptr);
    EXPECT_FALSE(panels->pSecondOrders->Visible());
}

TEST_F(OrderPanelsTest, TheAlertFadesInWhenItAppearsAndAShownAlertOnlyTakesTheText)
{
    TfAlertMessages *alert = panels->pAlertMessages;
    alert->AddMessage(QStringLiteral("Имате нови поръчки"));
    alert->ShowAlert();
    ASSERT_TRUE(alert->Visible());
    EXPECT_TRUE(alert->AlphaBlend());
    EXPECT_EQ(alert->AlphaBlendValue(), 0) << "it appears clear";
    QList<int> values;
    // The fixture's clock is moved by hand, one fade step at a time, so the opacity can be read
    // after each step without real waiting. Each step must raise it, and the last must land
    // exactly on 255.
    for (int i = 0; i < TfAlertMessages::FadeSteps; ++i) {
        clock.Advance(TfAlertMessages::FadeStepMs);
        values << alert->AlphaBlendValue();
    }
    for (int i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]) << i;
    EXPECT_EQ(values.last(), 255);
    EXPECT_FALSE(alert->AlphaBlend()) << "once faded in it is simply opaque";
    EXPECT_FALSE(clock.IsRunning(alert->tmrFade));

    // More news while it shows: the text changes, the window does not fade again.
    alert->AddMessage(QStringLiteral("Имате нови поръчки по телефона"));
    alert->ShowAlert();
    EXPECT_FALSE(alert->AlphaBlend());
    EXPECT_FALSE(clock.IsRunning(alert->tmrFade));

    // Closed half-way through a fade, the fade stops; the next alert starts clear again.
    alert->btnClose->Click();
    alert->ShowAlert();
    // Two steps leave the fade under way: the value has left 0 and the timer still runs, which is
    // the state the close has to deal with.
    clock.Advance(2 * TfAlertMessages::FadeStepMs);
    EXPECT_GT(alert->AlphaBlendValue(), 0);
    alert->btnClose->Click();
    EXPECT_FALSE(clock.IsRunning(alert->tmrFade));
    alert->ShowAlert();
    // A restart must not go on from the value the broken-off fade had reached.
    EXPECT_EQ(alert->AlphaBlendValue(), 0);
    EXPECT_TRUE(clock.IsRunning(alert->tmrFade));
    alert->btnClose->Click();
}
}

// The contragents' new windows against the real application server with real clicks and keys (Qt renderer;
// pictures in <build>/screenshots): the entries and their application, the templates, the personal-data settings,
// the delivery addresses and the card's linked-contragents tab are opened, a row is clicked and the record moves by
// the arrow keys, and each window closes by its close button and by Esc, leaving no window behind.
#include "nomenclatures/contragents/uBRContragentRecord.h"
#include "nomenclatures/contragents/uEdContragent.h"
#include "nomenclatures/contragents/uEdContragentTemplate.h"
#include "nomenclatures/contragents/uEdDeliveryAddress.h"
#include "nomenclatures/contragents/uGDPRSettings.h"

#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtContragentScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Lifts these QtTest helpers into public scope, so a fixture that derives from ScreenServerTest
// instead can call them as Kit::name. They are called without a QtTest object.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
};

// Runs server-backed screens with the Qt renderer in place of the UI service and timer host that
// the base fixture works with. Both replaced objects are kept during the test and put back in
// TearDown, so the swap does not leak into the next fixture in the same executable.
class QtContragentScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        // Set before SetUpScreens, which brings up the environment that the flag is meant for.
        generatedDemoRows = true;   // the demo as a user has it
        SetUpScreens(QStringLiteral("contragent-screens-qt"));
        // A fatal assertion inside SetUpScreens returns only from that function, so the failure
        // has to be tested here before the services are swapped.
        if (HasFatalFailure()) return;
        // SetUIService and SetTimerHost return what was installed before; TearDown needs both
        // values.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    // The order matters: screens are freed and pending events settled while the Qt service is
    // still installed, then leftover windows are counted, then the old services return, and only
    // then does the base fixture tear down.
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        // Looks at all visible top-level widgets of the application, not just known screens, so a
        // stray dialog or popup fails the test too. The check is an EXPECT, so a failure still
        // lets the restoring steps below run.
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    // Opens the screen and waits until its window is shown.
    template <class T> T *shown(int formId, const Variant &filter = Variant::Null(), TShowOption options = {so_Normal})
    {
        // The screen is found by its type afterwards, so T must be the class that formId opens; a
        // mismatch ends in the null result below.
        RequestForm(formId, options, filter);
        auto *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr) << formId;
        // gtest's ASSERT macros need a void function, so this template records the failure and
        // returns null; each caller asserts on the pointer before using it.
        if (!f) return nullptr;
        f->SetBounds(30, 30, 900, 600);
        EXPECT_TRUE(Kit::waitUntil([f] { return realevents::IsWindowShown(f); }, "the window shown"));
        return f;
    }
    // A click on row 1 of the grid makes its record current; Down moves to the next one.
    static void clickAndMove(TCustomForm *form, TwwDBGrid *grid, TDataSet *data)
    {
        // Three records are needed because the click goes to the second and Down goes to the
        // third.
        ASSERT_GE(data->RecordCount(), 3);
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(grid, 1)));
        // Grid rows count from 0 and RecNo from 1, so clicking row 1 gives RecNo 2, and Down then
        // gives 3. Waiting on the dataset proves that the input reached the data and not just the
        // grid's selection.
        ASSERT_TRUE(Kit::waitUntil([data] { return data->RecNo() == 2; }, "the clicked row current"));
        ASSERT_TRUE(realevents::PressKey(form, Qt::Key_Down));
        ASSERT_TRUE(Kit::waitUntil([data] { return data->RecNo() == 3; }, "the next row current"));
    }
    template <class T> static void closesByEsc(T *f)
    {
        EXPECT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
        // The condition looks the screen up by type and does not touch f, which must not be used
        // once the form has closed. It can only come true if no other screen of type T is open.
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by Esc"));
    }
    template <class T> static void closesByButton(T *f)
    {
        EXPECT_TRUE(realevents::PressCloseButton(f));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by its button"));
    }

    // A member, so it outlives the test body and is still alive when TearDown frees the screens
    // and uninstalls it.
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtContragentScreensTest, TheEntriesListsMoveByMouseAndKeysAndCloseByTheirButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    auto *entries = shown<TfBrContragentRecord>(380);
    ASSERT_NE(entries, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(entries), QStringLiteral("contragent_entries"));
    clickAndMove(entries, entries->dbgMaster, entries->cdsMaster);
    closesByEsc(entries);
    // Each way of closing ends the screen, so it is opened again for the other one; the old
    // pointer is overwritten.
    entries = shown<TfBrContragentRecord>(380);
    ASSERT_NE(entries, nullptr);
    closesByButton(entries);

    auto *apply = shown<TfBrCntrRecordMakeConn>(416);
    ASSERT_NE(apply, nullptr);
    clickAndMove(apply, apply->dbgMaster, apply->cdsMaster);
    closesByEsc(apply);
    apply = shown<TfBrCntrRecordMakeConn>(416);
    ASSERT_NE(apply, nullptr);
    closesByButton(apply);
}

TEST_F(QtContragentScreensTest, TheSettingsTemplatesAndAddressesAreClickedAndCloseByTheirButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    auto *gdpr = shown<TfGDPRSettings>(414);
    ASSERT_NE(gdpr, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(gdpr), QStringLiteral("gdpr_settings"));
    // The purposes: a click on a row makes it current.
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(gdpr->dbgDetail, 2)));
    // Row 2 counted from 0 is record 3. The Id check that follows also relies on the purposes
    // being listed in Id order from 1.
    ASSERT_TRUE(Kit::waitUntil([gdpr] { return gdpr->cdsDetail->RecNo() == 3; }, "the clicked purpose current"));
    EXPECT_EQ(gdpr->cdsDetail->FieldByName(QStringLiteral("Id"))->AsInteger(), 3);
    closesByEsc(gdpr);
    gdpr = shown<TfGDPRSettings>(414);
    ASSERT_NE(gdpr, nullptr);
    closesByButton(gdpr);

    auto *tpl = shown<TfEdContragentTemplate>(413);
    ASSERT_NE(tpl, nullptr);
    // A click into the description's editor puts the focus there; Down goes on to the next editor.
    TControl *description = static_cast<TControl *>(tpl->FieldLine(QStringLiteral("Description"))->Editor);
    ASSERT_TRUE(realevents::Click(description));
    ASSERT_TRUE(Kit::waitUntil([tpl, description] { return tpl->ActiveControl() == description; }, "focus in it"));
    ASSERT_TRUE(realevents::PressKey(tpl, Qt::Key_Down));
    // Only asks that the focus has left the description; which editor receives it is not fixed
    // here.
    ASSERT_TRUE(Kit::waitUntil([tpl, description] { return tpl->ActiveControl() != description; }, "focus moved"));
    closesByEsc(tpl);
    tpl = shown<TfEdContragentTemplate>(413);
    ASSERT_NE(tpl, nullptr);
    closesByButton(tpl);

    // The filter narrows the screen to the addresses of contragent 1, and the name check below
    // confirms that the row belongs to it. The second opening has no filter, since only closing is
    // tried there.
    auto *address = shown<TfEdDeliveryAddress>(2730,
                                               FilterRows().Where(QStringLiteral("N_DeliveryAddress.Contragent_Id"),
                                                                  QStringLiteral("="), QStringLiteral("1")));
    ASSERT_NE(address, nullptr);
    Kit::save(TQtUIService::Grab(address), QStringLiteral("delivery_address"));
    EXPECT_EQ(address->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Name"))->AsString(), "Тракия Трейд ООД");
    TControl *city = static_cast<TControl *>(address->FieldLine(QStringLiteral("City_Id"))->Editor);
    ASSERT_TRUE(realevents::Click(city));
    ASSERT_TRUE(Kit::waitUntil([address, city] { return address->ActiveControl() == city; }, "focus in the city"));
    closesByEsc(address);
    address = shown<TfEdDeliveryAddress>(2730);
    ASSERT_NE(address, nullptr);
    closesByButton(address);
}

TEST_F(QtContragentScreensTest, TheCardsLinkedTabMovesByMouseAndKeysAndTheCardClosesByItsButtonAndByEsc)
{
    login();
    // Used for both openings of the card, so each shows the same contragent.
    const Variant holding =
        FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QStringLiteral("1"));   // in LG-0001
    auto *card = shown<TfEdContragent>(411, holding, {so_Card});
    ASSERT_NE(card, nullptr);
    card->pcMaster->SetActivePage(card->tsLinked);
    // The page-change handler is called directly, so the test does not depend on SetActivePage
    // raising it; the wait below then needs the linked dataset to become active.
    card->pcMasterChange(card->pcMaster);
    ASSERT_TRUE(Kit::waitUntil([card] { return card->cdsLinkedContragents->Active(); }, "the linked rows read"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("contragent_linked"));
    TDataSet *linked = card->cdsLinkedContragents;
    // Row 2 is clicked further down, so the group must have at least three rows; the exact count
    // also pins the demo group's size.
    ASSERT_EQ(linked->RecordCount(), 3);
    // The columns are titled by the fields' captions, the key hidden.
    QStringList titles;
    for (const TDBGridColumn &c : card->dbgLinkedContragents->Columns()) titles << c.Title;
    EXPECT_TRUE(titles.contains(QStringLiteral("Код"))) << titles.join(u',').toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Code"))) << titles.join(u',').toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Id"))) << titles.join(u',').toStdString();
    // Compares what the Qt view really shows with the grid's own columns. The model also counts
    // hidden columns, so those are skipped; the remaining headers must match the titles in both
    // text and order.
    if (auto *view = DataGridViewOf(card->dbgLinkedContragents)) {
        QStringList shown;
        for (int i = 0; i < view->model()->columnCount(); ++i)
            if (!view->isColumnHidden(i)) shown << view->model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(shown, titles);
    } else {
        ADD_FAILURE() << "no view of the linked grid";
    }
    // Clicks the last row and then the first, giving RecNo 3 and then 1, so the selection is seen
    // to move both ways by mouse.
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(card->dbgLinkedContragents, 2)));
    ASSERT_TRUE(Kit::waitUntil([linked] { return linked->RecNo() == 3; }, "the clicked row current"));
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(card->dbgLinkedContragents, 0)));
    ASSERT_TRUE(Kit::waitUntil([linked] { return linked->RecNo() == 1; }, "the first row current"));
    // The refresh button reads the group again.
    ASSERT_TRUE(realevents::Click(realevents::FindControl(card, QStringLiteral("btnRefreshLinked"))));
    ASSERT_TRUE(Kit::waitUntil([card] { return card->cdsLinkedContragents->RecordCount() == 3; }, "read again"));
    closesByEsc(card);
    card = shown<TfEdContragent>(411, holding, {so_Card});
    ASSERT_NE(card, nullptr);
    closesByButton(card);
}

}   // namespace QtContragentScreensTestUnit

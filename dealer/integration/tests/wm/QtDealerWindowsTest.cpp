// The dealer edition's windows under a real window manager (openbox on the virtual display of the label "xvfb"),
// against the real server, worked by mouse and keys through the window-system layer: the settings card (a page
// chosen by a click on its tab, a setting typed, the typing dropped by the cancel button), the key-card window
// (its cancel button, Esc, the close button, and a card the reader simulator writes while the window polls) and the
// criteria list (a row clicked). Each is closed by its close button and by Esc, and nothing of it stays. Pictures
// go to <build>/screenshots.
#include "dealer/integration/uBrQXTCriteria.h"
#include "dealer/integration/uEdVostrelSettings.h"
#include "dealer/integration/uReadKeyData.h"
#include "dealer/integration/uVostrelDMSUtils.h"

#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtXml/QDomDocument>

#include <functional>

namespace QtDealerWindowsTestUnit {

namespace re = realevents;

namespace {

// The initialiser runs while the program's globals are built, so the display environment is
// registered before GoogleTest starts its first test. GoogleTest owns the object from then on and
// deletes it; the pointer exists only to give the call a place to run.
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

// Lends the Qt helpers to tests that derive from ScreenServerTest and so cannot inherit them from
// QtTest as well; they are called as Kit::save, Kit::settle and so on.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::typeText;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

// Counts only top-level widgets that are visible, since Qt also lists hidden ones. Each test takes
// the number after login and compares it at its end, so a window left open shows as a difference.
int visibleTopLevels()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) ++n;
    return n;
}

// Runs the server screens on the real Qt service in place of the scripted one. SetUp swaps the two
// global services and TearDown puts them back; between them the tests act through real windows and
// real timers.
class QtDealerWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("dealer-windows-wm"));
        // A fatal assertion inside SetUpScreens leaves only that function, so the failure has to
        // be asked for here before its results are used.
        if (HasFatalFailure()) return;
        registerProbes<TfEdVostrelSettings, TfBrQXTCriteria>();
        reader = root + QStringLiteral("reader");
        // The folder must exist beforehand: opening a file for writing does not create the
        // directories above it.
        QDir().mkpath(reader);
        writeIni(QStringLiteral("[DMS]\nA2AServerIp=127.0.0.1\nA2AServerPort=7001\nDealer_Id=BG0001\n"
                                "CardReaderXMLPath=%1\n")
                     .arg(reader));
        // Both calls hand back what was installed before, and TearDown needs these pointers to
        // restore it. With the host set to null the key-card timer runs by itself, so the tests
        // wait for its polls and do not step it.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        // The order matters: the screens go while the Qt service that showed them is still
        // installed, pending events are then worked off, and only after that do the former
        // services return. qtUi is a member of this fixture, so the global service must not point
        // to it once the fixture is destroyed.
        FreeScreens();
        Kit::settle();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    static void shot(TCustomForm *form, const char *name)
    {
        // Pending events and a short settling time come first, so the picture shows the finished
        // window and not one half drawn.
        re::ProcessPending();
        Kit::settle(60);
        const QImage img = TQtUIService::Grab(form);
        EXPECT_FALSE(img.isNull());
        Kit::save(img, QString::fromLatin1(name));
    }
    // Clicks the tab at a zero-based index. False means there is no tab bar, the index is past its
    // end or the click failed; true says only that the click was made, so a caller who cares about
    // the page checks ActivePage as well.
    static bool clickTab(TPageControl *pager, int index)
    {
        QWidget *w = TQtUIService::WidgetOf(pager);
        QTabBar *bar = w ? w->findChild<QTabBar *>() : nullptr;
        if (!bar || index >= bar->count()) return false;
        const bool clicked = re::ClickWidget(bar, bar->tabRect(index).center());
        re::ProcessPending();
        return clicked;
    }
    // The control on the form whose action is Action (a toolbar or panel button).
    static TControl *buttonOf(TCustomForm *form, TBasicAction *action)
    {
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto *c = dynamic_cast<TControl *>(form->Components(i)); c && c->Action() == action && c->Visible())
                return c;
        return nullptr;
    }
    // Shows the key-card window modally while `drive` works it once it is on the display; the modal result.
    TModalResult runKeyCard(TfReadKeyData *dialog, const std::function<void()> &drive)
    {
        // The driver has to be queued before ShowModal, which does not return until the window
        // ends. The zero timer fires inside the modal event loop and there waits for the window to
        // be on the display.
        QTimer::singleShot(0, qApp, [dialog, drive] {
            if (!Kit::waitUntil([dialog] { return re::IsWindowShown(dialog); }, "the key-card window shown")) {
                // Ends the modal loop when the window never appears; otherwise ShowModal would
                // block the whole run. The tests expect mrCancel or mrOk, so mrAbort also fails
                // them.
                dialog->SetModalResult(mrAbort);
                return;
            }
            drive();
        });
        return dialog->ShowModal();
    }
    void writeCard(const QByteArray &content) const
    {
        QFile f(reader + QStringLiteral("/readdata.xml"));
        // Truncating replaces whatever the exchange file held, so the polling window finds only
        // this content.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
    }
    bool cardFileExists() const { return QFileInfo::exists(reader + QStringLiteral("/readdata.xml")); }

    QString reader;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtDealerWindowsTest, TheSettingsCardIsWorkedByMouseAndKeysAndClosesByEscAndItsCloseButton)
{
    login();
    // Taken after login, so windows that the login itself leaves open belong to the baseline.
    const int before = visibleTopLevels();
    ASSERT_EQ(RequestForm(860124, TShowOption{so_Normal}), 0);
    auto *card = FindOpenScreen<TfEdVostrelSettings>();
    ASSERT_NE(card, nullptr);
    card->SetBounds(40, 40, 700, 540);
    ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
    shot(card, "dealer_settings_main");

    // Index 2 is the third tab of the screen text, after tsMainData (0) and tsSeries (1); the next
    // check confirms it is tsForeign.
    ASSERT_TRUE(clickTab(card->pcMaster, 2));
    EXPECT_EQ(card->pcMaster->ActivePage(), card->tsForeign);
    EXPECT_EQ(card->edA2AServerIp->Text(), "127.0.0.1");
    ASSERT_TRUE(re::Click(card->edDealerID));
    // The click may put the caret anywhere in the text. End moves it behind BG0001, so typing 7
    // gives BG00017.
    re::PressKey(card, Qt::Key_End);
    Kit::typeText(TQtUIService::WidgetOf(card->edDealerID), QStringLiteral("7"));
    re::ProcessPending();
    EXPECT_EQ(card->edDealerID->Text(), "BG00017");
    // Typing fires edForeignChange, which puts the dataset into edit although the dealer id is no
    // field of it.
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);   // the card counts as changed
    shot(card, "dealer_settings_interfaces");

    // Back on the first page the typed value is gone (read again from the workstation's settings).
    ASSERT_TRUE(clickTab(card->pcMaster, 0));
    // The page change reloads the edits from the INI file, but the dataset stays in edit. That is
    // why the cancel button below still asks about saving.
    EXPECT_EQ(card->edDealerID->Text(), "BG0001");
    // The card's "Отказ" asks whether to save; No closes it with nothing saved.
    bool asked = false;
    // Set up before the click, because the question is a modal box and the lines after the click
    // cannot answer it while it is open.
    Kit::whenShown<QMessageBox>([&asked](QMessageBox *box) {
        asked = true;
        Kit::settle();
        Kit::save(box->grab().toImage(), QStringLiteral("dealer_settings_save_question"));
        // The button is looked up by its object name, built from the number of mbNo, so the test
        // does not depend on the caption's language. If it is not found the box is rejected, which
        // keeps the run from hanging on it.
        QAbstractButton *no = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbNo)));
        EXPECT_NE(no, nullptr);
        if (no)
            re::ClickWidget(no);
        else
            box->reject();
    });
    ASSERT_TRUE(re::Click(static_cast<TAdvGlowButton *>(card->btnCancel)));
    re::ProcessPending();
    // Once this holds, the old card pointer must not be used; it is assigned afresh at the next
    // opening.
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdVostrelSettings>() == nullptr; }, "the card closed"));
    EXPECT_TRUE(asked);

    // Esc closes a card without changes.
    ASSERT_EQ(RequestForm(860124, TShowOption{so_Normal}), 0);
    card = FindOpenScreen<TfEdVostrelSettings>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
    ASSERT_TRUE(re::Click(card->pcMaster));
    re::PressKey(card, Qt::Key_Escape);
    re::ProcessPending();
    ASSERT_TRUE(
        Kit::waitUntil([] { return FindOpenScreen<TfEdVostrelSettings>() == nullptr; }, "the card closed by Esc"));

    ASSERT_EQ(RequestForm(860124, TShowOption{so_Normal}), 0);
    card = FindOpenScreen<TfEdVostrelSettings>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown again"));
    ASSERT_TRUE(re::PressCloseButton(card));
    re::ProcessPending();
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdVostrelSettings>() == nullptr; },
                               "the card closed by its close button"));
    // Waited for and not checked at once, as a closed window may need some further events before
    // it is gone.
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
}

TEST_F(QtDealerWindowsTest, TheKeyCardWindowEndsByItsButtonEscItsCloseButtonAndACardRead)
{
    login();
    const int before = visibleTopLevels();
    // Each case is one way for the user to give up, and all three must end with mrCancel and with
    // the exchange file removed.
    struct TCase {
        const char *how;
        std::function<void(TfReadKeyData *)> drive;
    } cases[] = {
        {"cancel button", [](TfReadKeyData *d) { EXPECT_TRUE(re::Click(d->btnCancel)); }},
        {"Esc", [](TfReadKeyData *d) { EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape)); }},
        {"close button", [](TfReadKeyData *d) { EXPECT_TRUE(re::PressCloseButton(d)); }},
    };
    bool first = true;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.how);
        auto dialog = std::make_unique<TfReadKeyData>(nullptr);
        // The lambda may capture locals by reference because it runs inside ShowModal, while this
        // loop pass is still on the stack.
        const TModalResult r = runKeyCard(dialog.get(), [&] {
            // The window polls: the empty exchange file is there.
            EXPECT_TRUE(Kit::waitUntil([this] { return cardFileExists(); }, "the exchange file made"));
            if (first) shot(dialog.get(), "dealer_keycard_waiting");
            first = false;
            c.drive(dialog.get());
        });
        EXPECT_EQ(r, mrCancel);
        EXPECT_FALSE(cardFileExists());
        EXPECT_TRUE(Kit::waitUntil([dialog = dialog.get()] { return !re::IsWindowShown(dialog); }, "the window gone"));
    }

    // The reader writes a card while the window polls (its interval shortened): the window ends with OK.
    auto dialog = std::make_unique<TfReadKeyData>(nullptr);
    // Must be set before the window is shown. At 150 ms a poll, the two empty polls awaited below
    // take roughly 0.3 seconds.
    dialog->tmrCardRead->SetInterval(150);
    const TModalResult r = runKeyCard(dialog.get(), [&] {
        // The card is written only after two polls found nothing, which proves that an empty file
        // does not end the window.
        EXPECT_TRUE(Kit::waitUntil([&] { return dialog->Attemt >= 2; }, "two empty polls"));
        shot(dialog.get(), "dealer_keycard_polling");
        writeCard(QByteArrayLiteral("<donnees><codelecture>0</codelecture><vin>VF1KESTRA00012345</vin>"
                                    "<immat>CB1234KH</immat></donnees>"));
    });
    EXPECT_EQ(r, mrOk);
    // The values read from the card outlive the modal loop but not the dialog, so they are checked
    // before the reset below.
    EXPECT_EQ(dialog->GetNodeValue(QStringLiteral("immat")), "CB1234KH");
    EXPECT_FALSE(cardFileExists());
    dialog.reset();
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
}

TEST_F(QtDealerWindowsTest, TheCriteriaListShowsTheAnswerAndClosesByEscAndItsCloseButton)
{
    login();
    const int before = visibleTopLevels();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(
        QByteArrayLiteral("<Response><MQ_Response status=\"0000\"><Donnees><TousLesCriteres>"
                          "<Critere codeObjet=\"V01\" codeCritere=\"MARQUE\" libelle=\"Марка\">VOSTREL</Critere>"
                          "<Critere codeObjet=\"V01\" codeCritere=\"MODELE\" libelle=\"Модел\">KESTRA</Critere>"
                          "<Critere codeObjet=\"V02\" codeCritere=\"ENERGIE\" libelle=\"Гориво\">Дизел</Critere>"
                          "</TousLesCriteres></Donnees></MQ_Response></Response>")));
    // Both passes use the same answer, so the second also shows that the list can be opened and
    // filled again after it was closed.
    for (const char *how : {"Esc", "close button"}) {
        SCOPED_TRACE(how);
        vostrel::GetCriteriaInfo(doc, nullptr);
        auto *list = FindOpenScreen<TfBrQXTCriteria>();
        ASSERT_NE(list, nullptr);
        list->SetBounds(60, 60, 640, 320);
        ASSERT_TRUE(Kit::waitUntil([list] { return re::IsWindowShown(list); }, "the list shown"));
        auto *view = TQtUIService::WidgetOf(list->dbgMaster)->findChild<QTableView *>();
        // findChild looks only at descendants, so this covers the case where the grid's widget is
        // itself the table view.
        if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(list->dbgMaster));
        ASSERT_NE(view, nullptr);
        re::ProcessPending();
        // Three Critere elements must give three rows, since FormShow of the list starts one
        // record per criterion.
        ASSERT_TRUE(Kit::waitUntil([view] { return view->model()->rowCount() == 3; }, "three rows drawn"))
            << view->model()->rowCount() << " " << list->cdsMaster->RecordCount();
        const QModelIndex third = view->model()->index(2, 0);
        view->scrollTo(third);
        re::ProcessPending();
        // visualRect is given in viewport coordinates, so the click goes to the viewport. The
        // rectangle is read only after scrolling, when the third row is in view.
        ASSERT_TRUE(re::ClickWidget(view->viewport(), QPoint(40, view->visualRect(third).center().y())))
            << view->visualRect(third).x() << "," << view->visualRect(third).y() << " in " << view->viewport()->width()
            << "x" << view->viewport()->height() << " visible " << view->isVisible();
        re::ProcessPending();
        // Row index 2 is the third criterion, whose value is Дизел; reading it from the dataset
        // proves that the click moved the current record and not just the highlight.
        EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("Critere"))->AsString(), QStringLiteral("Дизел"));
        if (QLatin1String(how) == QLatin1String("Esc")) {
            shot(list, "dealer_criteria_list");
            re::PressKey(list, Qt::Key_Escape);
        } else {
            ASSERT_TRUE(re::PressCloseButton(list));
        }
        re::ProcessPending();
        // The list has to be gone before the next pass, or FindOpenScreen could return the old
        // one.
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrQXTCriteria>() == nullptr; }, "the list closed"));
    }
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
}

}   // namespace QtDealerWindowsTestUnit

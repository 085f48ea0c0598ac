// Through real window events: the weight-barcode template dialog opened from the codes' screen ("Добави" clicked
// twice, OK clicked; Esc cancels), the codes' screen closed by its close button and by Esc; the password dialog
// typed into by keys and closed by "Запази", by Esc and by its close button; the rate dialog closed by Enter, by Esc
// and by its close button; the fetch-all pop-up closed by its panels and by Esc. No window is left behind.
// Pictures go to <build>/screenshots.
#include "DialogsFixture.h"

#include "base/formbases/uBaseCreateTemplate.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/formbases/uShowLightQuery.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace QtDialogsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// Republishes the QtTest helpers under one name, so that free functions and QtDialogsTest, which
// derives from the server fixture and not from QtTest, can call them as Kit::settle() and the
// like.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

// Fails with the titles of the windows still visible, joined by commas, so the message tells which
// one was left open.
void expectNoWindowLeft()
{
    Kit::settle();
    QStringList left;
    // Qt lists hidden top-level widgets here too, so only the visible ones count as left behind.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) left << w->windowTitle();
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

// Sends the text to the form one key at a time. Qt's codes for Latin letters are those of the
// capitals, so "i" goes as Qt::Key_I with the text "i", while "2" keeps its code as Qt::Key_2. The
// text argument carries the case as given; no Shift is sent for a capital.
void typeKeys(TCustomForm *form, const QString &value)
{
    for (QChar c : value) {
        EXPECT_TRUE(re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
        re::ProcessPending();
    }
}

// Runs Act once the form's window is shown and active.
void whenActive(TCustomForm *form, std::function<void()> act)
{
    // Both conditions are needed: a window can be shown before it is the active one, and the
    // actions passed here press keys meant for it. The form is held by pointer and must still
    // exist when the condition is tested.
    Kit::when([form] { return re::IsWindowShown(form) && re::ActiveWindowForm() == form; }, std::move(act),
              "the window active");
}

// Runs the server fixture's screens through the Qt renderer: SetUp swaps in qtUi and keeps the
// replaced service and timer host, TearDown puts both back.
class QtDialogsTest : public DialogsServerTest {
protected:
    void SetUp() override
    {
        DialogsServerTest::SetUp();
        // An ASSERT in the base SetUp only returns from that function, so the failure has to be
        // looked up here before going on.
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        // The order matters: the screens are freed while qtUi still serves them, the windows are
        // counted next, and only then do the earlier service and timer host return for the base
        // TearDown.
        FreeScreens();
        expectNoWindowLeft();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        DialogsServerTest::TearDown();
    }
    // Lives as long as the test object, so it has to be replaced as the current service before the
    // fixture is destroyed.
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

// For dialogs opened without a log-in or a server; QtTest's helpers are inherited, so they need no
// Kit here.
class QtSmallDialogsTest : public QtTest {};
}   // namespace

TEST_F(QtDialogsTest, TheTemplateIsComposedByClicksAndTheCodesScreenClosesByItsButtonAndByEsc)
{
    login("DEMO", "demo");
    TfComplianceItems *screen = complianceItems();
    ASSERT_NE(screen, nullptr);
    screen->SetBounds(30, 30, 700, 400);
    ASSERT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
    TClientDataSet *m = screen->cdsMaster;
    // The dialog's result is checked on this row, so the cursor is put on CI-3 before the menu
    // item is clicked.
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CI-3")), {}));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(screen), QStringLiteral("compliance_items"));

    // Esc in the dialog cancels: nothing stored.
    Kit::when([] { return FindScreen<TfBaseCreatTemplate>() != nullptr; },
              [] {
                  // Two waits in a row: the outer one ends once the dialog exists, this one holds
                  // the key back until its window is active.
                  auto *d = FindScreen<TfBaseCreatTemplate>();
                  whenActive(d, [d] { EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape)); });
              },
              "the template dialog");
    // Clicked only after the handler is registered, because the check below already reads what the
    // dialog left in the row.
    screen->miAddTemplate->Click();
    re::ProcessPending();
    EXPECT_TRUE(m->FieldByName(QStringLiteral("BarCodeTemplate"))->IsNull());

    // "Добави" clicked twice with the first part, then OK clicked: the template is stored.
    Kit::when([] { return FindScreen<TfBaseCreatTemplate>() != nullptr; },
              [] {
                  auto *d = FindScreen<TfBaseCreatTemplate>();
                  whenActive(d, [d] {
                      EXPECT_TRUE(re::Click(d->btnAddTemplate));
                      re::ProcessPending();
                      EXPECT_TRUE(re::Click(d->btnAddTemplate));
                      re::ProcessPending();
                      Kit::settle(40);
                      Kit::save(TQtUIService::Grab(d), QStringLiteral("barcode_template_dialog"));
                      // The field was null before, so the ten letters come from the two clicks
                      // alone, five from each.
                      EXPECT_EQ(d->dbeTemplate->Text(), "WWWWWWWWWW");
                      EXPECT_TRUE(re::Click(d->btnOk));
                  });
              },
              "the template dialog");
    screen->miAddTemplate->Click();
    re::ProcessPending();
    // Located again so that the check does not depend on where the cursor stands after the dialog.
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CI-3")), {}));
    EXPECT_EQ(m->FieldByName(QStringLiteral("BarCodeTemplate"))->AsString(), "WWWWWWWWWW");
    // The dataset above could hold the value only on the client; this SELECT shows that it reached
    // the table.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT BarCodeTemplate FROM N_ComplianceItems WHERE Comp_Id = '1' AND Id = 'CI-3'")),
        "WWWWWWWWWW");
    EXPECT_EQ(CountScreens<TfBaseCreatTemplate>(), 0);

    // Closed by its close button, opened again and closed by Esc.
    ASSERT_TRUE(re::PressCloseButton(screen));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfComplianceItems>() == nullptr; }, "the screen closed"));
    re::ProcessPending();
    screen = complianceItems();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
    EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfComplianceItems>() == 0; }, "the screen closed by Esc"));
}

TEST_F(QtDialogsTest, ThePasswordIsTypedAndSavedAndTheDialogClosesByEscAndByItsCloseButton)
{
    login("SYSADMIN", "admin");
    // One row for each way of closing: what is done in the active dialog and the modal result it
    // must give.
    struct TWay {
        const char *name;
        std::function<void(TfChangePass *)> act;
        int result;
    } ways[] = {
        {"typed and saved",
         [](TfChangePass *d) {
             // Keys go to the focused control, so typing waits for the first box; the second one
             // gets the focus by a click.
             EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->ebxNewPass)));
             typeKeys(d, QStringLiteral("ivan2"));
             EXPECT_TRUE(re::Click(d->ebxConfirmPass));
             re::ProcessPending();
             typeKeys(d, QStringLiteral("ivan2"));
             Kit::settle(40);
             Kit::save(TQtUIService::Grab(d), QStringLiteral("change_password"));
             EXPECT_TRUE(re::Click(d->btnOk));
         },
         mrOk},
        {"Esc", [](TfChangePass *d) { EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape)); }, mrCancel},
        {"the close button", [](TfChangePass *d) { EXPECT_TRUE(re::PressCloseButton(d)); }, mrCancel},
    };
    for (const TWay &w : ways) {
        SCOPED_TRACE(w.name);
        Kit::when([] { return FindScreen<TfChangePass>() != nullptr; },
                  [&w] {
                      auto *d = FindScreen<TfChangePass>();
                      // Holding w by reference is sound: it names an element of ways, which
                      // outlives the modal call made in the same round.
                      whenActive(d, [d, &w] { w.act(d); });
                  },
                  "the password dialog");
        Variant user(QStringLiteral("IVAN"));
        TDialogParams params;
        params.DefValues.append({QStringLiteral("LoginPass"), Variant::Null(), 0, false});
        // Returns only when the dialog has closed, so the handler that closes it must be
        // registered beforehand.
        const int result = RequestForm(10860, {so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(),
                                       nullptr, {}, nullptr, nullptr, &params, &user);
        EXPECT_EQ(result, w.result);
        re::ProcessPending();
        // The next round looks the dialog up by type, so the old one must be gone or it could be
        // found instead.
        EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfChangePass>() == 0; }, "the dialog freed"));
    }
    // Checked after the loop: the two cancelled rounds follow the saving one, so this also shows
    // that they left the new password in place.
    EXPECT_TRUE(logsIn(QStringLiteral("IVAN"), QStringLiteral("ivan2")));
}

TEST_F(QtSmallDialogsTest, TheRateDialogTakesEnterAndEscAndTheFetchAllPopupItsPanelsAndEsc)
{
    auto *owner = New<TForm>(nullptr);
    struct TRateWay {
        const char *name;
        std::function<void(TfChangeCurrencyRate *)> act;
        TModalResult result;
    } rateWays[] = {
        {"Enter after typing a rate",
         [](TfChangeCurrencyRate *d) {
             EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->eFixing)));
             typeKeys(d, QStringLiteral("2"));
             Kit::settle(40);
             Kit::save(TQtUIService::Grab(d), QStringLiteral("change_currency_rate"));
             EXPECT_TRUE(re::PressKey(d, Qt::Key_Return));
         },
         mrOk},
        {"Esc", [](TfChangeCurrencyRate *d) { EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape)); }, mrCancel},
        {"the Cancel button", [](TfChangeCurrencyRate *d) { EXPECT_TRUE(re::Click(d->btnCancel)); }, mrCancel},
        {"the close button", [](TfChangeCurrencyRate *d) { EXPECT_TRUE(re::PressCloseButton(d)); }, mrCancel},
    };
    for (const TRateWay &w : rateWays) {
        SCOPED_TRACE(w.name);
        auto *d = New<TfChangeCurrencyRate>(owner);
        d->eCurrency->SetText(QStringLiteral("EUR"));
        // Registered before ShowModal, which does not return until one of these actions has closed
        // the dialog.
        whenActive(d, [d, &w] { w.act(d); });
        EXPECT_EQ(d->ShowModal(), w.result);
        // The owner would keep each dialog until its own end; freeing it here starts every round
        // with a new one.
        FreeComponentNow(d);
        re::ProcessPending();
    }

    owner->SetBounds(60, 60, 500, 300);
    auto *button = new TButton(owner);
    button->SetParent(owner);
    button->SetBounds(20, 200, 120, 30);
    button->SetCaption(QStringLiteral("Сума"));
    // The rate dialogs did without a visible owner; the pop-up is executed for a button, which has
    // to be on the screen.
    owner->Show();
    ASSERT_TRUE(waitUntil([owner] { return re::IsWindowShown(owner); }, "the owner shown"));
    // The rows share one button, and the row ending in mrOk stands last because it leaves that
    // button hidden.
    struct TPopupWay {
        const char *name;
        std::function<void(TfShowLightQuery *)> act;
        TModalResult result;
    } popupWays[] = {
        {"Затвори", [](TfShowLightQuery *p) { EXPECT_TRUE(re::Click(p->Panel2)); }, mrCancel},
        {"Esc", [](TfShowLightQuery *p) { EXPECT_TRUE(re::PressKey(p, Qt::Key_Escape)); }, mrCancel},
        {"Изтегли всички",
         [](TfShowLightQuery *p) {
             Kit::settle(40);
             Kit::save(TQtUIService::Grab(p), QStringLiteral("show_light_query"));
             EXPECT_TRUE(re::Click(p->pFetchAll));
         },
         mrOk},
    };
    for (const TPopupWay &w : popupWays) {
        SCOPED_TRACE(w.name);
        auto *p = New<TfShowLightQuery>(owner);
        whenActive(p, [p, &w] { w.act(p); });
        EXPECT_EQ(p->Execute(button), w.result);
        // A cancel leaves the button visible, while fetching all (mrOk) hides it.
        EXPECT_EQ(button->Visible(), w.result != mrOk);
        FreeComponentNow(p);
        re::ProcessPending();
    }
    // The owner's own window is still shown, so it is freed before the count; this fixture has no
    // TearDown that makes the check.
    FreeComponentNow(owner);
    expectNoWindowLeft();
}

}   // namespace QtDialogsTestUnit

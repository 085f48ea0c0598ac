// The SMS screens in the running client through real window events, against the real server and the stand-in
// gateway: the fixture of the in-process cases and of those under a window manager (the real UI service and
// timers, the client logged in as DEMO, no window left behind) and the helpers they share.
#pragma once

#include "custom/sms/tests/SmsFixture.h"

#include "custom/sms/uSendSMSCustom.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace smswindows {

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

// The newest shown window of class T (the SMS dialog is no data screen), or nullptr.
template <class T> T *findOpen()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

// The fixture: the gateway, the client logged in as DEMO, the real UI service and timers; no window is left behind.
class SmsWindowsTest : public SmsServerTest {
protected:
    void SetUpWindows(const QString &folder)
    {
        SetUpGateway(folder);
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login("DEMO", "demo");
    }
    void TearDown() override
    {
        FreeScreens<TfSendSMSCustom>();
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        if (scriptedUi) SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        SmsServerTest::TearDown();
    }
    template <class T> T *open(int formId)
    {
        RequestForm(formId, {so_Normal});
        T *screen = findOpen<T>();
        if (!screen) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the window shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the window active"));
        return screen;
    }
    static void typeKeys(TCustomForm *form, const QString &value)
    {
        for (QChar c : value) {
            EXPECT_TRUE(re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
    }
    // The next message box: its text kept and its first button clicked.
    static void acceptBox(QString *seen)
    {
        Kit::whenShown<QMessageBox>([seen](QMessageBox *box) {
            *seen = box->text();
            Kit::settle();
            const QList<QAbstractButton *> buttons = box->findChildren<QAbstractButton *>();
            if (buttons.isEmpty()) {
                box->reject();
                return;
            }
            re::ClickWidget(buttons.first());
        });
    }
    // Chooses the item of the popup menu shown next by mouse.
    static void chooseInMenu(const QString &item, bool *chosen)
    {
        Kit::whenShown<QMenu>([item, chosen](QMenu *menu) {
            Kit::settle();
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == item) {
                    *chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
    }
    template <class T> void closeBothWays(int formId)
    {
        T *w = open<T>(formId);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(re::PressCloseButton(w));
        ASSERT_TRUE(Kit::waitUntil([] { return findOpen<T>() == nullptr; }, "closed by its button"));
        w = open<T>(formId);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(w->ActiveControl())));
        EXPECT_TRUE(re::PressKey(w, Qt::Key_Escape));
        ASSERT_TRUE(Kit::waitUntil([] { return findOpen<T>() == nullptr; }, "closed by Esc"));
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace smswindows

// The accounting screens in the running client, used through real window events: the main window shown, a screen
// opened by a click on its node of the accounting menu, message boxes answered, pop-up menu items clicked and modal
// windows handled as they come, and the server's tables read beside the client.
#pragma once

#include "shell/ClientStartup.h"
#include "shell/uMain.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "testkit/ClientFixture.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/Screens.h"
#include "testkit/TestServer.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>

namespace accountingmenu {

namespace re = realevents;

struct QtHelpers : QtTest {
    using QtTest::save;
    using QtTest::waitUntil;
    using QtTest::when;
    using QtTest::whenShown;
};

class MenuRunTest : public ClientServerTest {
protected:
    void TearDown() override
    {
        peek.reset();
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
    }
    // Runs the client as the demo administrator of the company (1 unless named); body runs once the main window is
    // shown (at 1280x800), and the main window is closed after it. True when body ran.
    bool runClient(const std::function<void()> &body, const char *company = "1")
    {
        bool done = false;
        poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                EXPECT_TRUE(re::WaitWindowSettled(fMain)) << "the main window never came to rest";
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", company, "-b", "1", "-l", "BUL"});
        EXPECT_EQ(code, 0);
        return done;
    }
    // Runs step every 50 ms (at most 30 s) until it answers true; the run of the client goes on meanwhile.
    static void poll(std::function<bool()> step, int tries = 600)
    {
        QTimer::singleShot(50, qApp, [step, tries] {
            if (step()) return;
            if (tries > 0) {
                poll(step, tries - 1);
            } else {
                ADD_FAILURE() << "the main window was never shown";
                QCoreApplication::exit(1);
            }
        });
    }
    // Opens a screen by a click on its node of the accounting tree.
    template <class T> static T *openFromMenu(const QString &node) { return openFromTree<T>(3, node); }
    // Opens a screen by a click on its node of the menu tree treeId (its area shown first).
    template <class T> static T *openFromTree(int treeId, const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == treeId) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(treeId)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // Clicks the item of the next pop-up menu once it is shown (the menu runs a loop of its own while it is open).
    static void whenMenu(const QString &caption, bool *clicked, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [caption, clicked, tries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                if (tries > 0)
                    whenMenu(caption, clicked, tries - 1);
                else
                    ADD_FAILURE() << "no pop-up menu was shown for " << caption.toStdString();
                return;
            }
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&').section(u'\t', 0, 0) == caption) {
                    *clicked = re::ClickWidget(menu, menu->actionGeometry(a).center());
                    return;
                }
            QStringList items;
            for (QAction *a : menu->actions()) items << a->text();
            ADD_FAILURE() << "no menu item " << caption.toStdString() << " in " << items.join(u'|').toStdString();
            menu->close();
        });
    }
    // Runs f with the modal window of the title once it is shown (looks again every 20 ms, for up to 10 s).
    static void whenModal(const QString &title, std::function<void(QWidget *)> f, int tries = 500)
    {
        QTimer::singleShot(20, qApp, [title, f, tries] {
            QWidget *w = QApplication::activeModalWidget();
            if (w && w->windowTitle() == title)
                f(w);
            else if (tries > 0)
                whenModal(title, f, tries - 1);
            else
                ADD_FAILURE() << "no modal window " << title.toStdString();
        });
    }
    // Answers the next message box with the button of the role (else its accepting one), and keeps its text.
    static void answer(QMessageBox::StandardButton which, QString *text)
    {
        QtHelpers::whenShown<QMessageBox>([which, text](QMessageBox *box) {
            if (text) *text = box->text();
            // The button asked for, else one of its own kind: a refusing answer never falls to an accepting button.
            QAbstractButton *b = box->button(which);
            const bool refusing = which == QMessageBox::No || which == QMessageBox::NoToAll ||
                which == QMessageBox::Cancel || which == QMessageBox::Abort || which == QMessageBox::Close;
            const std::initializer_list<QMessageBox::ButtonRole> roles = refusing
                ? std::initializer_list<QMessageBox::ButtonRole>{QMessageBox::NoRole, QMessageBox::RejectRole}
                : std::initializer_list<QMessageBox::ButtonRole>{QMessageBox::YesRole, QMessageBox::AcceptRole};
            for (QMessageBox::ButtonRole role : roles)
                for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                    if (!b && box->buttonRole(x) == role) b = x;
            if (!b || !re::ClickWidget(b)) {
                ADD_FAILURE() << "the message's button was not clicked: " << box->text().toStdString();
                box->reject();
            }
        });
    }
    // Answers the next message boxes, each new one with the next of the buttons (as answer does), keeping their texts
    // in turn; looks every 20 ms for up to 30 s.
    static void answerInTurn(const QList<QMessageBox::StandardButton> &buttons, QStringList *texts)
    {
        auto seen = std::make_shared<QList<QPointer<QMessageBox>>>();
        auto next = std::make_shared<std::function<void(int)>>();
        std::weak_ptr<std::function<void(int)>> self = next;
        *next = [seen, self, buttons, texts, next](int tries) {
            QTimer::singleShot(20, qApp, [seen, self, buttons, texts, tries] {
                auto again = self.lock();
                if (!again) return;
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (box && !seen->contains(QPointer<QMessageBox>(box))) {
                    const QMessageBox::StandardButton which = buttons.value(int(seen->size()), QMessageBox::Ok);
                    seen->append(box);
                    if (texts) *texts << box->text();
                    QAbstractButton *b = box->button(which);
                    const bool refusing = which == QMessageBox::No || which == QMessageBox::Cancel;
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == (refusing ? QMessageBox::NoRole : QMessageBox::YesRole)) b = x;
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == (refusing ? QMessageBox::RejectRole : QMessageBox::AcceptRole))
                            b = x;
                    if (!b || !re::ClickWidget(b)) box->reject();
                }
                // Done once every button was given; the last step lets the function go.
                if (seen->size() >= buttons.size() || tries <= 0) {
                    (*again) = nullptr;
                    return;
                }
                (*again)(tries - 1);
            });
        };
        (*next)(1500);
    }
    // Clicks the control and answers the message boxes it shows, one after the other, with their OK (else accepting)
    // button, keeping their texts; true once `count` boxes were answered.
    static bool clickAndAnswer(TControl *control, int count, QStringList *texts)
    {
        auto shown = std::make_shared<QStringList>();
        auto seen = std::make_shared<QList<QPointer<QMessageBox>>>();
        auto next = std::make_shared<std::function<void(int)>>();
        std::weak_ptr<std::function<void(int)>> self = next;
        *next = [shown, seen, self](int tries) {
            QTimer::singleShot(20, qApp, [shown, seen, self, tries] {
                auto again = self.lock();
                if (!again) return;
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (box && !seen->contains(QPointer<QMessageBox>(box))) {
                    seen->append(box);
                    *shown << box->text();
                    QAbstractButton *b = box->button(QMessageBox::Ok);
                    if (!b)
                        for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                            if (!b && box->buttonRole(x) == QMessageBox::AcceptRole) b = x;
                    if (!b || !re::ClickWidget(b)) box->reject();
                }
                if (tries > 0) (*again)(tries - 1);
            });
        };
        (*next)(1500);
        EXPECT_TRUE(re::Click(control));
        const bool all = QtHelpers::waitUntil([shown, count] { return shown->size() >= count; }, "the messages", 20000);
        // Boxes beyond those awaited would be answered too: give them a moment to show.
        re::RunEventLoop(300);
        next.reset();
        if (texts) *texts = *shown;
        return all;
    }
    // Esc in the screen once its window is the active one, as the user presses it; true once the screen is gone.
    template <class T> static bool closeByEsc(T *screen)
    {
        // A window platform that activates no window once a message box has gone: the user clicks the screen's
        // edge first.
        if (re::FormInFront() != screen) re::ClickWidget(re::WindowOf(screen), QPoint(3, 3));
        if (!QtHelpers::waitUntil([screen] { return re::FormInFront() == screen; }, "the screen in front"))
            return false;
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
        return QtHelpers::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by Esc");
    }
    // The screen's close button; true once the screen is gone.
    template <class T> static bool closeByButton(T *screen)
    {
        EXPECT_TRUE(re::PressCloseButton(screen));
        return QtHelpers::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by its button");
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    void execute(const QString &sql)
    {
        stored(QStringLiteral("SELECT 1"));
        EXPECT_EQ(peek->S().ExecuteSQLScript(sql), 0) << sql.toStdString();
    }
    std::unique_ptr<TTestClient> peek;
};

}   // namespace accountingmenu

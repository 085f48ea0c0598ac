#include "shell/ShellWalk.h"

#include "shell/uMain.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/qt/QtPictures.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// What a screen's list shows: its master dataset's current record.
int currentRecord(TCustomForm *screen)
{
    IBaseIntf *b = screen ? Supports<IBaseIntf>(screen) : nullptr;
    TClientDataSet *cds = b ? b->GetCdsMaster() : nullptr;
    return cds && cds->Active() ? cds->RecNo() : -1;
}

int recordCount(TCustomForm *screen)
{
    IBaseIntf *b = screen ? Supports<IBaseIntf>(screen) : nullptr;
    TClientDataSet *cds = b ? b->GetCdsMaster() : nullptr;
    return cds && cds->Active() ? cds->RecordCount() : 0;
}

QString captionOf(const TCustomForm *form)
{
    return form ? QStringLiteral("\"") + form->Caption() + QStringLiteral("\"") : QStringLiteral("no window");
}

struct TWalk {
    TWeak<TfMain> main;
    QString folder;
    int shot = 0;
    QStringList faults;
    QList<std::function<void()>> steps;
    // The screens the walk opened: two from the tree, the card from the first one's list.
    TWeak<TCustomForm> first, second, card;

    void fault(const QString &text)
    {
        faults << text;
        std::fprintf(stderr, "walk: %s\n", text.toUtf8().constData());
    }
    void picture(const QString &name)
    {
        if (!main) return;
        const QString file =
            QDir(folder).filePath(QStringLiteral("walk-%1-%2.png").arg(++shot, 2, 10, QLatin1Char('0')).arg(name));
        if (!SaveWindowPicture(main.get(), file)) fault(QStringLiteral("no picture of the window for ") + file);
    }
    int screens() const { return main ? int(main->WindowList.size()) : 0; }

    // A click or double click where the user would point, then what it set going.
    bool click(const TQtSpot &spot, const QString &what, bool twice = false)
    {
        const bool done = twice ? qtinput::DoubleClick(spot) : qtinput::Click(spot);
        if (!done) fault(QStringLiteral("nowhere to click for ") + what);
        qtinput::ProcessPending();
        return done;
    }
    // What the user sees after a step: the window in front and one tab per open screen.
    void expectFront(const TCustomForm *expected, const QString &after)
    {
        const TCustomForm *front = qtinput::FormInFront();
        if (front != expected)
            fault(QStringLiteral("after %1 the window in front is %2, not %3")
                      .arg(after, captionOf(front), captionOf(expected)));
    }
    void expectTabs(int count, const QString &after)
    {
        const int shown = main ? qtinput::ShownTabCount(main->advActiveWinTab) : -1;
        if (screens() != count || shown != count)
            fault(QStringLiteral("after %1 there are %2 screen(s) and %3 tab(s), not %4")
                      .arg(after)
                      .arg(screens())
                      .arg(shown)
                      .arg(count));
    }

    // The leaves of the navigation trees whose screen class is registered; a list whose card (the next FormID)
    // is registered too comes first, since the walk opens its card.
    QList<TTreeNode *> openable() const
    {
        QList<TTreeNode *> withCard, others;
        TfMain *m = main.get();
        if (!m || !DM || !DM->Gl_FormData) return others;
        auto registered = [](int formId) {
            const int at = DM->Gl_FormData->IndexOf(QString::number(formId));
            const auto *entry = at >= 0 ? static_cast<TFormData *>(DM->Gl_FormData->Objects(at)) : nullptr;
            return entry && GetRegisterFormClass(entry->FormClass);
        };
        QList<int> seen;
        for (const TNavArea &area : m->Areas) {
            if (!area.Shown || area.TreeId == 0) continue;
            TTreeNodes *items = area.Tree->Items();
            for (int i = 0; i < items->Count(); ++i) {
                TTreeNode *n = items->Item(i);
                auto *data = dynamic_cast<TNodeFormID *>(n->Data());
                if (!data || n->Count() > 0 || seen.contains(data->FormID) || !registered(data->FormID)) continue;
                seen << data->FormID;
                (registered(data->FormID + 1) ? withCard : others) << n;
            }
        }
        // A card's own node is no list of its own.
        for (TTreeNode *n : withCard)
            others.removeIf([n](TTreeNode *o) {
                return static_cast<TNodeFormID *>(o->Data())->FormID ==
                    static_cast<TNodeFormID *>(n->Data())->FormID + 1;
            });
        return withCard + others;
    }
    // Opens the screen of a tree node as the user does: the area's header when its tree is not shown, then a click
    // on the node.
    TCustomForm *open(TTreeNode *node)
    {
        TfMain *m = main.get();
        for (const TNavArea &area : m->Areas)
            if (area.Tree == node->TreeView() && !area.Tree->Visible())
                click(qtinput::SpotOfControl(area.Header), QStringLiteral("the header ") + area.Caption);
        const int before = screens();
        const QString what = QStringLiteral("the node \"") + node->Text() + QLatin1Char('"');
        if (!click(qtinput::SpotOfTreeNode(node), what)) return nullptr;
        if (screens() != before + 1) {
            fault(what + QStringLiteral(" opened no screen"));
            return nullptr;
        }
        TCustomForm *opened = m->WindowList.last();
        expectFront(opened, QStringLiteral("a click on ") + what);
        expectTabs(before + 1, QStringLiteral("a click on ") + what);
        return opened;
    }
    // A click on the tab of an open screen.
    void switchTo(const TWeak<TCustomForm> &screen, const QString &name)
    {
        TfMain *m = main.get();
        const int index = screen ? int(m->WindowList.indexOf(screen.get())) : -1;
        if (index < 0) {
            fault(QStringLiteral("no tab of the ") + name);
            return;
        }
        const QString what = QStringLiteral("a click on the tab of the ") + name;
        click(qtinput::SpotOfTab(m->advActiveWinTab, index), what);
        expectFront(screen.get(), what);
    }
    TToolButton *toolButton(const QString &name) const
    {
        for (TToolBar *bar : main->ToolBars())
            if (auto *b = dynamic_cast<TToolButton *>(bar->FindComponent(name))) return b;
        return nullptr;
    }
    // Closes a screen by a button a user presses (its tab's close button, or its window's close button).
    void close(const TWeak<TCustomForm> &screen, bool byWindow)
    {
        TfMain *m = main.get();
        const int index = screen ? int(m->WindowList.indexOf(screen.get())) : -1;
        if (index < 0) return;
        const int before = screens();
        const QString what = (byWindow ? QStringLiteral("the window's close button of ")
                                       : QStringLiteral("the tab's close button of ")) +
            captionOf(screen.get());
        click(byWindow ? qtinput::SpotOfCloseButton(screen.get())
                       : qtinput::SpotOfTabCloseButton(m->advActiveWinTab, index),
              what);
        if (screen) fault(what + QStringLiteral(" left the screen open"));
        expectTabs(before - 1, what);
        expectFront(m->WindowList.isEmpty() ? static_cast<TCustomForm *>(m) : m->ActiveMDIChild(), what);
    }

    void next()
    {
        if (steps.isEmpty() || !main) {
            finish();
            return;
        }
        auto step = steps.takeFirst();
        try {
            step();
        } catch (const std::exception &e) {
            fault(QStringLiteral("a step raised: ") + ErrorMessageOf(e));
        }
        // The next step after the events of this one (the window drawn, closed screens gone).
        QTimer::singleShot(100, QCoreApplication::instance(), [this] { next(); });
    }
    void finish()
    {
        SetWriteToLogHook(nullptr);
        std::fprintf(stderr, "walk: %d picture(s) in %s, %d fault(s)\n", shot, folder.toUtf8().constData(),
                     int(faults.size()));
        const int code = faults.isEmpty() ? 0 : 1;
        if (TfMain *m = main.get()) {
            m->ConfirmExit = false;
            Application()->SetExitCode(code);
            m->Close();
        }
        QCoreApplication::exit(code);
    }
};

}   // namespace

void StartShellWalkIfAsked(TfMain &Main)
{
    const QString folder = qEnvironmentVariable("CORVAN_WALK_DIR");
    if (folder.isEmpty()) return;
    // One walk per run, kept for the whole run (its steps are queued on the event loop).
    static std::shared_ptr<TWalk> current;
    if (current) return;
    auto walk = std::make_shared<TWalk>();
    current = walk;
    walk->main = TWeak<TfMain>(&Main);
    walk->folder = folder;
    QDir().mkpath(folder);
    TWalk *w = walk.get();
    SetWriteToLogHook([w](const QString &S) { w->fault(QStringLiteral("logged: ") + S); });
    // Every step goes through the window as a user's input: clicks on tree nodes, tabs, tool buttons, a list's row
    // and close buttons; after each the walk checks the window in front and the tabs.
    w->steps = {
        [w] {
            w->expectFront(w->main.get(), QStringLiteral("the start"));
            w->picture(QStringLiteral("main"));
        },
        [w] {
            const QList<TTreeNode *> nodes = w->openable();
            if (nodes.size() < 2) {
                w->fault(QStringLiteral("the navigation trees have fewer than two screens to open"));
                return;
            }
            w->first = w->open(nodes.at(0));
            w->picture(QStringLiteral("first-screen"));
            if (w->first) w->second = w->open(nodes.at(1));
            w->picture(QStringLiteral("second-screen"));
        },
        [w] {
            w->switchTo(w->first, QStringLiteral("first screen"));
            w->picture(QStringLiteral("first-tab"));
        },
        [w] {
            // "Следващ" on the tool bar moves the screen in front, and that one only.
            TToolButton *next = w->toolButton(QStringLiteral("tbNext"));
            if (!next) {
                w->fault(QStringLiteral("the tool bar has no button tbNext"));
                return;
            }
            const int firstAt = currentRecord(w->first.get()), secondAt = currentRecord(w->second.get());
            w->click(qtinput::SpotOfControl(next), QStringLiteral("the tool button \"Следващ\""));
            if (firstAt > 0 && firstAt < recordCount(w->first.get()) && currentRecord(w->first.get()) != firstAt + 1)
                w->fault(QStringLiteral("\"Следващ\" did not move the screen in front to its next record"));
            if (currentRecord(w->second.get()) != secondAt)
                w->fault(QStringLiteral("\"Следващ\" moved a screen that is not in front"));
        },
        [w] {
            // A double click on the list's current row opens its card.
            TCustomForm *list = w->first.get();
            auto *grid = list ? dynamic_cast<TControl *>(list->FindComponent(QStringLiteral("dbgMaster"))) : nullptr;
            if (!grid) {
                w->fault(QStringLiteral("the first screen has no list to open a card from"));
                return;
            }
            const int before = w->screens();
            const QString what = QStringLiteral("a double click on the list's row");
            w->click(qtinput::SpotOfRow(grid), what, true);
            if (w->screens() != before + 1) {
                w->fault(what + QStringLiteral(" opened no card"));
                return;
            }
            w->card = w->main->WindowList.last();
            w->expectFront(w->card.get(), what);
            w->expectTabs(before + 1, what);
            w->picture(QStringLiteral("card"));
        },
        [w] {
            w->switchTo(w->second, QStringLiteral("second screen"));
            w->picture(QStringLiteral("list-by-tab"));
        },
        [w] {
            w->switchTo(w->card, QStringLiteral("card"));
            w->picture(QStringLiteral("card-by-tab"));
        },
        [w] {
            // The card by its window's close button, the others by their tabs' close buttons, the last tab first.
            w->close(w->card, true);
            while (w->main && !w->main->WindowList.isEmpty()) {
                const int before = w->screens();
                w->close(TWeak<TCustomForm>(w->main->WindowList.last()), false);
                if (w->screens() >= before) break;
            }
        },
        [w] {
            w->picture(QStringLiteral("closed"));
            w->expectFront(w->main.get(), QStringLiteral("closing every screen"));
            for (const QString &n : TfMain::DataActionNames())
                if (TAction *a = w->main->Action(n); a && a->Enabled())
                    w->fault(QStringLiteral("the data command %1 is enabled with no screen open").arg(n));
        },
    };
    // The walk starts once the window is shown and its start-up screens had their time.
    QTimer::singleShot(800, QCoreApplication::instance(), [walk] { walk->next(); });
}

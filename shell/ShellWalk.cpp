#include "shell/ShellWalk.h"

#include "shell/uMain.h"

#include "connection/DataModule.h"
#include "forms/FormCatalogue.h"
#include "forms/FormClasses.h"
#include "qt/QtPictures.h"
#include "ui/ActnList.h"
#include "ui/ComCtrls.h"
#include "utils/CommonUtilsMessages.h"
#include "utils/ErrLogUtils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

struct TWalk {
    TWeak<TfMain> main;
    QString folder;
    int shot = 0;
    QStringList faults;
    QList<std::function<void()>> steps;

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
    // The leaves of the first area's tree whose screen class is registered.
    QList<TTreeNode *> openable() const
    {
        QList<TTreeNode *> nodes;
        TfMain *m = main.get();
        if (!m || !DM || !DM->Gl_FormData) return nodes;
        for (const TNavArea &area : m->Areas) {
            if (!area.Shown || area.TreeId == 0) continue;
            TTreeNodes *items = area.Tree->Items();
            for (int i = 0; i < items->Count(); ++i) {
                TTreeNode *n = items->Item(i);
                auto *data = dynamic_cast<TNodeFormID *>(n->Data());
                if (!data || n->Count() > 0) continue;
                const int at = DM->Gl_FormData->IndexOf(QString::number(data->FormID));
                if (at < 0) continue;
                const auto *entry = static_cast<TFormData *>(DM->Gl_FormData->Objects(at));
                if (entry && GetRegisterFormClass(entry->FormClass)) nodes << n;
            }
            if (nodes.size() >= 2) break;
        }
        return nodes;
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
    auto screens = [w] { return w->main ? int(w->main->WindowList.size()) : 0; };
    auto front = [w]() -> TCustomForm * { return w->main ? w->main->ActiveMDIChild() : nullptr; };
    auto open = [w, screens](int index) {
        const QList<TTreeNode *> nodes = w->openable();
        if (index >= nodes.size()) {
            w->fault(QStringLiteral("the navigation trees have fewer than %1 screens to open").arg(index + 1));
            return;
        }
        TTreeNode *node = nodes.at(index);
        TTreeView *tree = node->TreeView();
        for (int i = 0; i < w->main->Areas.size(); ++i)
            if (w->main->Areas[i].Tree == tree) w->main->ShowArea(i);
        const int before = screens();
        tree->SetSelected(node);
        tree->Click();
        if (screens() != before + 1) w->fault(QStringLiteral("the node \"%1\" opened no screen").arg(node->Text()));
    };
    w->steps = {
        [w] { w->picture(QStringLiteral("main")); },
        [open] { open(0); },
        [w] { w->picture(QStringLiteral("first-screen")); },
        [open] { open(1); },
        [w] { w->picture(QStringLiteral("second-screen")); },
        [w, front] {
            // Back to the first screen by its tab: it comes to the front.
            TTabSet *tabs = w->main->advActiveWinTab;
            if (w->main->WindowList.size() < 2) return;
            tabs->SelectTab(0);
            if (front() != w->main->WindowList.at(0))
                w->fault(QStringLiteral("the first tab did not bring its screen to the front"));
        },
        [w] { w->picture(QStringLiteral("first-tab")); },
        [w] {
            // A tool-bar command reaches the screen in front.
            if (TAction *a = w->main->Action(QStringLiteral("acGlobalRefresh")); a && a->Enabled()) a->Execute();
        },
        [w] {
            while (!w->main->WindowList.isEmpty()) {
                const int before = int(w->main->WindowList.size());
                w->main->CloseTab(before - 1);
                Application()->ProcessMessages();
                if (w->main->WindowList.size() >= before) {
                    w->fault(QStringLiteral("a tab's screen did not close"));
                    break;
                }
            }
        },
        [w] {
            w->picture(QStringLiteral("closed"));
            for (const QString &n : TfMain::DataActionNames())
                if (TAction *a = w->main->Action(n); a && a->Enabled())
                    w->fault(QStringLiteral("the data command %1 is enabled with no screen open").arg(n));
        },
    };
    // The walk starts once the window is shown and its start-up screens had their time.
    QTimer::singleShot(800, QCoreApplication::instance(), [walk] { walk->next(); });
}

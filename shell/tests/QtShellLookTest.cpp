// The running client as a user sees it, drawn offscreen and used through real window events: the four tool bars
// with their pictures, the navigation areas with each tree under its own header, the tool-bar switches, and the
// data commands that stay off while no screen is open. Pictures go to <build>/screenshots.
#include "shell/ClientStartup.h"
#include "ShellMenu.h"
#include "shell/uMain.h"

#include "platform/data/ClientDataSet.h"
#include "base/forms/Base.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "platform/qt/QtUIService.h"
#include "testkit/ClientFixture.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtShellLookTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class ShellLookTest : public ClientServerTest {
    TShellTestMenu menu;   // the test's own menu and favourites

protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("shell-look"));
        writeIni();
    }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
    }
    // Runs step with the event loop running, once the main window is on screen; then the client ends.
    int runWithMainWindow(const std::function<void()> &step)
    {
        bool seen = false;
        poll([&] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            seen = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1400, 800);
            settle();
            step();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        const int code = RunClient({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
        EXPECT_TRUE(seen);
        return code;
    }
    static void poll(std::function<bool()> step, int tries = 600)
    {
        QTimer::singleShot(50, qApp, [step, tries] {
            if (step()) return;
            if (tries > 0)
                poll(step, tries - 1);
            else {
                ADD_FAILURE() << "the main window was never shown";
                QCoreApplication::exit(1);
            }
        });
    }
    static void settle()
    {
        Application()->ProcessMessages();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    static QString shot(const char *name)
    {
        settle();
        const QImage img = TQtUIService::Grab(fMain);
        EXPECT_FALSE(img.isNull());
        return Saver::Save(img, QString::fromLatin1(name));
    }
    struct Saver : QtTest {
        static QString Save(const QImage &img, const QString &name) { return save(img, name); }
    };
    static QToolButton *button(const char *name)
    {
        for (TToolBar *bar : fMain->ToolBars())
            if (auto *b = dynamic_cast<TToolButton *>(bar->FindComponent(QString::fromLatin1(name))))
                return qobject_cast<QToolButton *>(TQtUIService::WidgetOf(b));
        return nullptr;
    }
};
}   // namespace

TEST_F(ShellLookTest, TheFourToolBarsShowTheirPicturesAndEachTreeSitsUnderItsOwnHeader)
{
    const int code = runWithMainWindow([] {
        // Four named bars, each shown, every command button with a picture and a tip.
        const QList<TToolBar *> bars = fMain->ToolBars();
        ASSERT_EQ(bars.size(), 4);
        QStringList captions;
        for (TToolBar *bar : bars) {
            captions << bar->Caption();
            QWidget *w = TQtUIService::WidgetOf(bar);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible()) << bar->Name().toStdString();
            int pictures = 0;
            for (int i = 0; i < bar->ButtonCount(); ++i) {
                if (bar->Buttons(i)->Style() == tbsSeparator) continue;
                auto *b = qobject_cast<QToolButton *>(TQtUIService::WidgetOf(bar->Buttons(i)));
                ASSERT_NE(b, nullptr);
                EXPECT_FALSE(b->icon().isNull()) << b->toolTip().toStdString();
                EXPECT_FALSE(b->toolTip().isEmpty());
                ++pictures;
            }
            EXPECT_GE(pictures, 4) << bar->Name().toStdString();
        }
        EXPECT_EQ(captions,
                  (QStringList{QStringLiteral("Печат и редакция"), QStringLiteral("Навигация"),
                               QStringLiteral("Филтриране и подредба"), QStringLiteral("Операции с данни")}));
        // The bars sit side by side, none over another.
        for (int i = 1; i < bars.size(); ++i)
            EXPECT_LE(TQtUIService::WidgetOf(bars.at(i - 1))->geometry().right(),
                      TQtUIService::WidgetOf(bars.at(i))->geometry().left());
        // Save, print and filter open their drop-downs.
        for (const char *name : {"tbGlobalSave", "tbPrint", "tbFind"}) {
            QToolButton *b = button(name);
            ASSERT_NE(b, nullptr) << name;
            ASSERT_NE(b->menu(), nullptr) << name;
            EXPECT_GE(b->menu()->actions().size(), 3) << name;
        }

        // The third area opened by a click on its header: its tree right under that header, the later headers
        // under the tree.
        // The first area after the first shown one that has nodes (the demo user's "Номенклатури").
        int open = -1;
        for (int i = 1; i < fMain->Areas.size() - 1 && open < 0; ++i)
            if (fMain->Areas[i].Shown && fMain->Areas[i].Tree->Items()->Count() > 0) open = i;
        ASSERT_GT(open, 0);
        QWidget *header = TQtUIService::WidgetOf(fMain->Areas[open].Header);
        ASSERT_NE(header, nullptr);
        QTest::mouseClick(header, Qt::LeftButton);
        settle();
        int shownAfter = -1;
        for (int i = open + 1; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].Shown) {
                shownAfter = i;
                break;
            }
        QWidget *tree = TQtUIService::WidgetOf(fMain->Areas[open].Tree);
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->isVisible());
        EXPECT_EQ(tree->geometry().top(), header->geometry().bottom() + 1);
        if (shownAfter > 0) {
            QWidget *next = TQtUIService::WidgetOf(fMain->Areas[shownAfter].Header);
            EXPECT_EQ(next->geometry().top(), tree->geometry().bottom() + 1);
        }
        // Every node shows its picture.
        auto *tw = qobject_cast<QTreeWidget *>(tree);
        ASSERT_NE(tw, nullptr);
        ASSERT_GT(tw->topLevelItemCount(), 0);
        for (QTreeWidgetItemIterator it(tw); *it; ++it)
            EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
        shot("shell_tool_bars_and_navigation");

        // Large pictures and captions under them.
        fMain->Action(QStringLiteral("acChangeIconSize"))->SetChecked(true);
        fMain->Action(QStringLiteral("acChangeIconSize"))->Execute();
        fMain->Action(QStringLiteral("acShowCaption"))->SetChecked(true);
        fMain->Action(QStringLiteral("acShowCaption"))->Execute();
        settle();
        QToolButton *next = button("tbNext");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->iconSize(), QSize(32, 32));
        EXPECT_EQ(next->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_EQ(next->text(), QStringLiteral("Следващ"));
        // The bars wrap into rows: every button lies inside the main window, at its default size and narrowed.
        for (int width : {fMain->Width(), 700}) {
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, width, 600);
            settle();
            QWidget *top = TQtUIService::WindowOf(fMain);
            ASSERT_NE(top, nullptr);
            for (TToolBar *bar : fMain->ToolBars())
                for (int i = 0; i < bar->ButtonCount(); ++i) {
                    QWidget *b = TQtUIService::WidgetOf(bar->Buttons(i));
                    ASSERT_NE(b, nullptr);
                    const QRect at(b->mapTo(top, QPoint(0, 0)), b->size());
                    EXPECT_TRUE(top->rect().contains(at))
                        << width << ": " << bar->Buttons(i)->Name().toStdString() << " at " << at.x() << "," << at.y()
                        << " " << at.width() << "x" << at.height() << " in " << top->width() << "x" << top->height();
                }
        }
        shot("shell_tool_bars_large_with_captions");
        // The shortcuts in the tips.
        fMain->Action(QStringLiteral("acEnableShortCuts"))->SetChecked(true);
        fMain->Action(QStringLiteral("acEnableShortCuts"))->Execute();
        settle();
        EXPECT_EQ(button("tbGlobalSave")->toolTip(), QStringLiteral("Запази (Ctrl+S)"));
        // The pop-up of the top panel hides a bar.
        fMain->pmToolBars->OnPopup(fMain->pmToolBars);
        ASSERT_EQ(fMain->pmToolBars->Items()->Count(), 4);
        EXPECT_TRUE(fMain->pmToolBars->Items()->Items(1)->Checked());
        fMain->pmToolBars->Items()->Items(1)->Click();
        settle();
        EXPECT_FALSE(TQtUIService::WidgetOf(fMain->tbDs)->isVisible());
        fMain->pmToolBars->Items()->Items(1)->Click();
        for (const char *name : {"acChangeIconSize", "acShowCaption", "acEnableShortCuts"})
            fMain->Action(QString::fromLatin1(name))->SetChecked(false);
    });
    EXPECT_EQ(code, 0);
}

TEST_F(ShellLookTest, TheDataCommandsAreOffWhileNoScreenIsOpen)
{
    const int code = runWithMainWindow([] {
        auto dataOff = [] {
            for (const QString &n : TfMain::DataActionNames())
                if (fMain->Action(n)->Enabled()) return false;
            return true;
        };
        EXPECT_TRUE(dataOff());
        QToolButton *save = button("tbGlobalSave");
        ASSERT_NE(save, nullptr);
        EXPECT_FALSE(save->isEnabled());
        // A screen opened by a click on its node.
        fMain->ShowArea(4);
        settle();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        ASSERT_NE(tw, nullptr);
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Контрагенти"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 2);
        tw->scrollToItem(items.at(1));
        QTest::mouseClick(tw->viewport(), Qt::LeftButton, Qt::NoModifier, tw->visualItemRect(items.at(1)).center());
        settle();
        ASSERT_EQ(fMain->WindowList.size(), 1);
        // Closed by its tab's close button: every data command off again.
        auto *tabs = qobject_cast<QTabBar *>(TQtUIService::WidgetOf(fMain->advActiveWinTab));
        ASSERT_NE(tabs, nullptr);
        auto *close = qobject_cast<QAbstractButton *>(tabs->tabButton(0, QTabBar::RightSide));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        settle();
        EXPECT_TRUE(fMain->WindowList.isEmpty());
        EXPECT_TRUE(dataOff());
        EXPECT_FALSE(save->isEnabled());
        // A tool-bar command with no screen open reaches nothing and changes nothing.
        QTest::mouseClick(button("tbNext"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(fMain->WindowList.isEmpty());
    });
    EXPECT_EQ(code, 0);
}

TEST_F(ShellLookTest, TheTabAndWindowMenusHaveAllTheirEntries)
{
    const int code = runWithMainWindow([] {
        QStringList tabEntries;
        for (int i = 0; i < fMain->pmTabs->Items()->Count(); ++i)
            tabEntries << fMain->pmTabs->Items()->Items(i)->Caption();
        EXPECT_EQ(tabEntries,
                  (QStringList{QStringLiteral("Затвори"), QStringLiteral("-"), QStringLiteral("Проекти"),
                               QStringLiteral("Изход")}));
        QStringList windowEntries;
        for (int i = 0; i < fMain->mnuWindow->Count(); ++i) windowEntries << fMain->mnuWindow->Items(i)->Caption();
        EXPECT_EQ(windowEntries,
                  (QStringList{QStringLiteral("Каскадно"), QStringLiteral("Хоризонтално"), QStringLiteral("Вертикално"),
                               QStringLiteral("Минимизирай Всички")}));
        // An open screen is listed in the Window menu and goes from it when it closes.
        TTreeView *tree = fMain->TreeById(4);
        for (int i = 0; i < tree->Items()->Count(); ++i)
            if (tree->Items()->Item(i)->Text() == QStringLiteral("Контрагенти") && tree->Items()->Item(i)->Data())
                tree->SetSelected(tree->Items()->Item(i));
        fMain->acOpenTreeItemExecute(tree);
        settle();
        ASSERT_EQ(fMain->WindowList.size(), 1);
        ASSERT_EQ(fMain->mnuWindow->Count(), 6);
        EXPECT_TRUE(fMain->mnuWindow->Items(5)->Caption().endsWith(fMain->advActiveWinTab->Tabs()->Strings(0)));
        fMain->CloseTab(0);
        settle();
        EXPECT_EQ(fMain->mnuWindow->Count(), 4);
    });
    EXPECT_EQ(code, 0);
}

TEST_F(ShellLookTest, TabsAndTreeNodesBringTheirScreenForwardTheToolBarActsOnItAndATabsCloseButtonClosesIt)
{
    const int code = runWithMainWindow([] {
        using namespace realevents;
        fMain->ShowArea(4);
        ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        ASSERT_NE(tw, nullptr);
        auto clickNode = [tw](const QString &caption) {
            QTreeWidgetItem *leaf = nullptr;
            for (QTreeWidgetItem *it : tw->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive))
                if (it->childCount() == 0) leaf = it;
            if (!leaf) {
                ADD_FAILURE() << "no node " << caption.toStdString();
                return;
            }
            tw->scrollToItem(leaf);
            ClickWidget(tw->viewport(), tw->visualItemRect(leaf).center());
            ProcessPending();
        };
        clickNode(QStringLiteral("Контрагенти"));
        clickNode(QStringLiteral("Артикули"));
        ASSERT_EQ(fMain->WindowList.size(), 2);
        TCustomForm *contragents = fMain->WindowList.at(0), *items = fMain->WindowList.at(1);
        EXPECT_EQ(FormInFront(), items);
        TClientDataSet *cdsC = dynamic_cast<TfBase *>(contragents)->GetCdsMaster();
        TClientDataSet *cdsI = dynamic_cast<TfBase *>(items)->GetCdsMaster();
        ASSERT_NE(cdsC, nullptr);
        ASSERT_NE(cdsI, nullptr);
        ASSERT_GT(cdsC->RecordCount(), 2);
        ASSERT_GT(cdsI->RecordCount(), 2);
        cdsC->First();
        cdsI->First();

        // The first screen's tab: that screen comes to the front, for the window system and the model.
        auto *tabs = qobject_cast<QTabBar *>(TQtUIService::WidgetOf(fMain->advActiveWinTab));
        ASSERT_NE(tabs, nullptr);
        ClickWidget(tabs, tabs->tabRect(0).center());
        ProcessPending();
        EXPECT_EQ(FormInFront(), contragents);
        EXPECT_EQ(fMain->ActiveMDIChild(), contragents);
        // "Следващ" on the tool bar moves the screen in front only.
        QToolButton *next = button("tbNext");
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(next->isEnabled());
        ClickWidget(next);
        ProcessPending();
        EXPECT_EQ(cdsC->RecNo(), 2);
        EXPECT_EQ(cdsI->RecNo(), 1);

        // The item list's node: the open list comes to the front (no second one) and takes the next command.
        clickNode(QStringLiteral("Артикули"));
        EXPECT_EQ(fMain->WindowList.size(), 2);
        EXPECT_EQ(FormInFront(), items);
        EXPECT_EQ(fMain->advActiveWinTab->TabIndex(), 1);
        ClickWidget(next);
        ProcessPending();
        EXPECT_EQ(cdsI->RecNo(), 2);
        EXPECT_EQ(cdsC->RecNo(), 2);
        shot("shell_switched_by_tab_and_tree");

        // The item list's tab close button: the list and its tab are gone at once, the contragents are in front.
        TWeak<TCustomForm> closing(items);
        auto *close = qobject_cast<QAbstractButton *>(tabs->tabButton(1, QTabBar::RightSide));
        ASSERT_NE(close, nullptr);
        ClickWidget(close);
        ProcessPending();
        EXPECT_FALSE(closing && IsWindowShown(closing.get()));
        EXPECT_EQ(fMain->WindowList.size(), 1);
        EXPECT_EQ(tabs->count(), 1);
        EXPECT_EQ(FormInFront(), contragents);
    });
    EXPECT_EQ(code, 0);
}
}

// The user list in the running client under a real window manager, against the server program, opened from the
// main window's nomenclatures tree as the user opens it (pictures in <build>/screenshots): IVAN copied by the main
// window's tool-bar button "Копиране на запис" on the list, the new code typed into the question. The copy shows
// IVAN's employee and resource; "Парола" on the copy not saved yet saves it and sets the password, after which the
// copy logs in with it to IVAN's business groups and holds IVAN's rights groups; a copy saved by OK holds them too and
// logs in with the empty password. A copy the server refuses (a code in use) keeps everything on the card and says
// why the password was not set. On an 800x600 screen the card's buttons lie in the window's view. The windows close
// by Esc and by their close buttons.
#include "nomenclatures/users/uBrUsers.h"
#include "nomenclatures/users/uEdUsers.h"

#include "appserver/db/Database.h"
#include "base/formbases/uChangePass.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

#include <memory>

namespace QtUserMenuTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The menu-run helpers of the test kit, without its in-process server.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

struct Kit : QtTest {
    using QtTest::typeText;
    using QtTest::when;
};

class QtUserMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("user-menu-wm")); }
    // Opens the screen of the node `node` in the folder `folder` of the nomenclatures tree by a click on it.
    template <class T> static T *openNode(const QString &folder, const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 4) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItem *i : tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive))
            if (i->parent() && i->parent()->text(0) == folder) item = i;
        EXPECT_NE(item, nullptr) << node.toStdString();
        if (!item) return nullptr;
        tw->scrollToItem(item);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(item).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // The main window's tool-bar button of the command.
    static QToolButton *toolButton(const QString &action)
    {
        for (TToolBar *bar : fMain->ToolBars())
            for (int i = 0; i < bar->ButtonCount(); ++i)
                if (TToolButton *b = bar->Buttons(i); b && b->Action() && b->Action()->Name() == action)
                    return qobject_cast<QToolButton *>(TQtUIService::WidgetOf(b));
        return nullptr;
    }
    // Clicks the list's row of the user, so that it is the current one.
    static bool clickUser(TfBrUsers *list, const QString &user)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == user) break;
        if (d->Eof()) return false;
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(list->dbgMaster));
        if (!view) view = TQtUIService::WidgetOf(list->dbgMaster)->findChild<QTableView *>();
        if (!view) return false;
        const QModelIndex cell = view->model()->index(row, 0);
        view->scrollTo(cell);
        re::ProcessPending();
        re::ClickWidget(view->viewport(), view->visualRect(cell).center());
        return QtHelpers::waitUntil([d, user] { return d->FieldByName(QStringLiteral("Id"))->AsString() == user; },
                                    "the user's row current");
    }
    // The list's tool-bar copy of its current user, the new code typed into the question and Enter: the card that
    // opens with the copy.
    static TfEdUsers *copyFromToolBar(TfBrUsers *list, const QString &code)
    {
        QToolButton *copy = toolButton(QStringLiteral("acCopyNewRecord"));
        EXPECT_NE(copy, nullptr);
        if (!copy) return nullptr;
        EXPECT_TRUE(copy->isEnabled());
        QtHelpers::whenShown<QInputDialog>([code](QInputDialog *d) {
            if (auto *edit = d->findChild<QLineEdit *>()) {
                Kit::typeText(edit, code);
                re::ClickWidget(edit);
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        EXPECT_TRUE(re::ClickWidget(copy));
        TfEdUsers *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdUsers>()) != nullptr && re::IsWindowShown(card) &&
                    card->cdsMaster->State() == dsInsert;
            },
            "the card with the copy", 15000);
        return card;
    }
    // The texts of the message boxes answered; once `stop` is set, no more are looked for.
    struct TBoxes {
        QStringList texts;
        bool stop = false;
    };
    // Answers the next `count` message boxes with OK (else their accepting button), keeping their texts; looks every
    // 20 ms for a while, until stopped.
    static void answerBoxes(std::shared_ptr<TBoxes> boxes, int count, int tries = 400)
    {
        QTimer::singleShot(20, qApp, [boxes, count, tries] {
            if (boxes->stop) return;
            int left = count;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes->texts << box->text();
                --left;
                QAbstractButton *b = box->button(QMessageBox::Ok);
                if (!b)
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == QMessageBox::AcceptRole) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            if (left > 0 && tries > 0) answerBoxes(boxes, left, tries - 1);
        });
    }
    // Cancels the password dialog when one is shown, setting *seen; looks every 20 ms until `boxes` stops.
    static void cancelPasswordDialog(std::shared_ptr<bool> seen, std::shared_ptr<TBoxes> boxes, int tries = 500)
    {
        QTimer::singleShot(20, qApp, [seen, boxes, tries] {
            if (boxes->stop) return;
            if (auto *d = FindScreen<TfChangePass>(); d && re::IsWindowShown(d)) {
                *seen = true;
                re::Click(d->btnCancel);
                return;
            }
            if (tries > 0) cancelPasswordDialog(seen, boxes, tries - 1);
        });
    }
    QString storedList(const QString &select)
    {
        return stored(QStringLiteral("SELECT group_concat(v, ',') FROM (%1)").arg(select));
    }
    int tryLogIn(const QString &user, const QString &password, const QString &group)
    {
        TTestClient c(server->Port());
        return c.LogIn(user, password, group, QStringLiteral("1"));
    }
};
}   // namespace

TEST_F(QtUserMenuTest, AUserCopiedFromTheListCarriesHisEmployeeResourceAndGroupsAndLogsInWithThePasswordSetOnTheCopy)
{
    const QString ivanGroups = storedList(
        QStringLiteral("SELECT BusinessGroup_Id AS v FROM R_UserBusinessGroups WHERE Comp_Id = '1' AND User_Id = "
                       "'IVAN' ORDER BY 1"));
    const QString ivanRights = storedList(
        QStringLiteral("SELECT UserRights_Id AS v FROM N_UserRightsUser WHERE Comp_Id = '1' AND User_Id = 'IVAN' "
                       "ORDER BY 1"));
    const QString ivanPeople = stored(
        QStringLiteral("SELECT Employee_Id || '/' || Resource_Id FROM N_Users WHERE Comp_Id = '1' AND Id = 'IVAN'"));
    ASSERT_FALSE(ivanGroups.isEmpty());
    ASSERT_FALSE(ivanRights.isEmpty());
    ASSERT_NE(ivanPeople.indexOf(u'/'), 0);
    QString employee, resource, shownEmployee, shownResource;
    TDataSetState afterPassword = dsInactive;
    auto shown = std::make_shared<TBoxes>();
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrUsers>(QStringLiteral("Служители и потребители"), QStringLiteral("Потребители"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(clickUser(list, QStringLiteral("IVAN")));
        TfEdUsers *card = copyFromToolBar(list, QStringLiteral("IVAN2"));
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("IVAN2"));
        re::ProcessPending();
        employee = card->cdsMaster->FieldByName(QStringLiteral("N_Employee_Name"))->AsString();
        resource = card->cdsMaster->FieldByName(QStringLiteral("N_Resource_Description"))->AsString();
        if (auto *e = dynamic_cast<TCustomEdit *>(re::FindControl(card, QStringLiteral("edN_Employee_Name"))))
            shownEmployee = e->Text();
        if (auto *e = dynamic_cast<TCustomEdit *>(re::FindControl(card, QStringLiteral("edN_Resource_Description"))))
            shownResource = e->Text();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("user_copied_from_list"));

        // "Парола" on the copy not saved yet: the password typed twice, OK.
        answerBoxes(shown, 3);
        Kit::when(
            [] {
                auto *d = FindScreen<TfChangePass>();
                return d && re::IsWindowShown(d);
            },
            [] {
                auto *d = FindScreen<TfChangePass>();
                Kit::typeText(TQtUIService::WidgetOf(d->ebxNewPass), QStringLiteral("kopie7"));
                Kit::typeText(TQtUIService::WidgetOf(d->ebxConfirmPass), QStringLiteral("kopie7"));
                re::Click(d->btnOk);
                // Stored, the dialog closes; when it stays (the password refused), it is cancelled.
                Kit::when(
                    [] {
                        auto *p = FindScreen<TfChangePass>();
                        return !p || !re::IsWindowShown(p);
                    },
                    [] {}, "the password stored and the dialog closed",
                    [] {
                        if (auto *p = FindScreen<TfChangePass>()) re::Click(p->btnCancel);
                    },
                    5000);
            },
            "the password dialog");
        ASSERT_TRUE(re::Click(card->btnPass));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [] {
                auto *d = FindScreen<TfChangePass>();
                return !d || !re::IsWindowShown(d);
            },
            "the dialog gone", 15000));
        re::RunEventLoop(300);
        afterPassword = card->cdsMaster->State();
        shown->stop = true;
        if (!Menu::closeByEsc(card)) {
            ADD_FAILURE() << "the card with changes not saved stays on Esc";
            QtHelpers::whenShown<QMessageBox>([](QMessageBox *box) {
                QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbNo)));
                if (!b) b = box->button(QMessageBox::No);
                if (!b || !re::ClickWidget(b)) box->reject();
            });
            EXPECT_TRUE(Menu::closeByButton(card));
        }
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    shown->stop = true;
    EXPECT_TRUE(shown->texts.isEmpty()) << shown->texts.join(u'|').toStdString();
    EXPECT_EQ(afterPassword, dsBrowse);
    // The copy shows IVAN's employee and resource, and holds them.
    EXPECT_EQ(employee,
              stored(QStringLiteral("SELECT e.Name FROM N_Employee e JOIN N_Users u ON u.Comp_Id = e.Comp_Id "
                                    "AND u.Employee_Id = e.Id WHERE u.Comp_Id = '1' AND u.Id = 'IVAN'")));
    EXPECT_FALSE(employee.isEmpty());
    EXPECT_EQ(shownEmployee, employee);
    EXPECT_EQ(resource,
              stored(QStringLiteral("SELECT r.Description FROM N_Resource r JOIN N_Users u ON u.Comp_Id = "
                                    "r.Comp_Id AND u.Resource_Id = r.Id WHERE u.Comp_Id = '1' AND u.Id = "
                                    "'IVAN'")));
    EXPECT_FALSE(resource.isEmpty());
    EXPECT_EQ(shownResource, resource);
    EXPECT_EQ(stored(QStringLiteral(
                  "SELECT Employee_Id || '/' || Resource_Id FROM N_Users WHERE Comp_Id = '1' AND Id = 'IVAN2'")),
              ivanPeople);
    // IVAN's business groups and rights groups; in with the password set on the copy, to his groups only.
    EXPECT_EQ(storedList(QStringLiteral("SELECT BusinessGroup_Id AS v FROM R_UserBusinessGroups WHERE Comp_Id = '1' "
                                        "AND User_Id = 'IVAN2' ORDER BY 1")),
              ivanGroups);
    EXPECT_EQ(storedList(QStringLiteral("SELECT UserRights_Id AS v FROM N_UserRightsUser WHERE Comp_Id = '1' AND "
                                        "User_Id = 'IVAN2' ORDER BY 1")),
              ivanRights);
    for (const QString &g : ivanGroups.split(u','))
        EXPECT_EQ(tryLogIn(QStringLiteral("IVAN2"), QStringLiteral("kopie7"), g), 0) << g.toStdString();
    EXPECT_EQ(tryLogIn(QStringLiteral("IVAN2"), QString(), ivanGroups.section(u',', 0, 0)), -1);
    EXPECT_EQ(tryLogIn(QStringLiteral("IVAN2"), QStringLiteral("kopie7"), QStringLiteral("2")), -4);
}

// The copy saved by the card's OK: IVAN's rights groups and business groups go with it, and it logs in to those
// groups with the empty password until one is set.
TEST_F(QtUserMenuTest, ACopySavedByOkHoldsTheSourcesRightsAndBusinessGroups)
{
    const QString ivanGroups = storedList(
        QStringLiteral("SELECT BusinessGroup_Id AS v FROM R_UserBusinessGroups WHERE Comp_Id = '1' AND User_Id = "
                       "'IVAN' ORDER BY 1"));
    const QString ivanRights = storedList(
        QStringLiteral("SELECT UserRights_Id AS v FROM N_UserRightsUser WHERE Comp_Id = '1' AND User_Id = 'IVAN' "
                       "ORDER BY 1"));
    auto shown = std::make_shared<TBoxes>();
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrUsers>(QStringLiteral("Служители и потребители"), QStringLiteral("Потребители"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(clickUser(list, QStringLiteral("IVAN")));
        TfEdUsers *card = copyFromToolBar(list, QStringLiteral("IVAN3"));
        ASSERT_NE(card, nullptr);
        answerBoxes(shown, 2);
        ASSERT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdUsers>() == nullptr; }, "saved and closed"));
        re::RunEventLoop(300);
        shown->stop = true;
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    shown->stop = true;
    EXPECT_TRUE(shown->texts.isEmpty()) << shown->texts.join(u'|').toStdString();
    EXPECT_EQ(storedList(QStringLiteral("SELECT BusinessGroup_Id AS v FROM R_UserBusinessGroups WHERE Comp_Id = '1' "
                                        "AND User_Id = 'IVAN3' ORDER BY 1")),
              ivanGroups);
    EXPECT_EQ(storedList(QStringLiteral("SELECT UserRights_Id AS v FROM N_UserRightsUser WHERE Comp_Id = '1' AND "
                                        "User_Id = 'IVAN3' ORDER BY 1")),
              ivanRights);
    for (const QString &g : ivanGroups.split(u','))
        EXPECT_EQ(tryLogIn(QStringLiteral("IVAN3"), QString(), g), 0) << g.toStdString();
}

// A copy under a code in use: "Парола" tries the save, which the server refuses; the card says in Bulgarian why the
// password was not set, keeps the copy on the card with everything typed (in edit, not stored), and opens no password
// dialog. The card closes by its button, the question about the changes answered No; nothing was stored.
TEST_F(QtUserMenuTest, APasswordOnACopyTheServerRefusesSaysWhyAndLosesNothing)
{
    const QString users = QStringLiteral("SELECT count(*) FROM N_Users WHERE Comp_Id = '1'");
    const QString before = stored(users);
    auto shown = std::make_shared<TBoxes>();
    bool dialogShown = false;
    TDataSetState after = dsInactive;
    int pending = 0;
    QString codeAfter, employeeAfter;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrUsers>(QStringLiteral("Служители и потребители"), QStringLiteral("Потребители"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(clickUser(list, QStringLiteral("IVAN")));
        TfEdUsers *card = copyFromToolBar(list, QStringLiteral("DEMO"));
        ASSERT_NE(card, nullptr);
        // The server's refusal of the save, then why the password was not set.
        answerBoxes(shown, 2);
        // A password dialog for the copy nobody could store is a fault: noted and cancelled.
        auto dialog = std::make_shared<bool>(false);
        cancelPasswordDialog(dialog, shown);
        ASSERT_TRUE(re::Click(card->btnPass));
        QtHelpers::waitUntil([shown] { return shown->texts.size() >= 2; }, "the refusal said", 10000);
        re::RunEventLoop(800);
        dialogShown = *dialog || FindScreen<TfChangePass>() != nullptr;
        after = card->cdsMaster->State();
        pending = card->cdsMaster->ChangeCount();
        codeAfter = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        employeeAfter = card->cdsMaster->FieldByName(QStringLiteral("Employee_Id"))->AsString();
        shown->stop = true;
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("user_copy_password_refused"));
        // Closing asks whether to save the changes: No.
        QtHelpers::whenShown<QMessageBox>([](QMessageBox *box) {
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbNo)));
            if (!b) b = box->button(QMessageBox::No);
            if (!b || !re::ClickWidget(b)) box->reject();
        });
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dialogShown);
    // The copy stays on the card to be corrected: in edit, not yet stored.
    EXPECT_TRUE(after == dsInsert || after == dsEdit) << int(after);
    EXPECT_EQ(pending, 1);
    EXPECT_EQ(codeAfter, QStringLiteral("DEMO"));
    EXPECT_EQ(employeeAfter,
              stored(QStringLiteral("SELECT Employee_Id FROM N_Users WHERE Comp_Id = '1' AND Id = "
                                    "'IVAN'")));
    shown->stop = true;
    const QStringList boxes = shown->texts;
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Вече има запис"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("Паролата не е зададена"))) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("Вече има запис"))) << boxes[1].toStdString();
    EXPECT_EQ(stored(users), before);
}

// The user card of IVAN, opened from the list by Ctrl+Enter in the main window of an 800x600 screen: its buttons
// "Парола" and "Регистриране на пръстов отпечатък" lie whole in the window's view, without scrolling the card sideways,
// and its rights page shows the rights groups without the rows' keys. Closed by Esc, the list by its button.
TEST_F(QtUserMenuTest, OnASmallScreenTheUserCardsButtonsAreInView)
{
    const bool ran = runClient(
        [&] {
            auto *list = openNode<TfBrUsers>(QStringLiteral("Служители и потребители"), QStringLiteral("Потребители"));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(clickUser(list, QStringLiteral("IVAN")));
            ASSERT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
            TfEdUsers *card = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdUsers>()) != nullptr && re::IsWindowShown(card); },
                "the user's card"));
            re::ProcessPending();
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("user_card_800x600"));
            for (TControl *button :
                 {static_cast<TControl *>(card->btnPass), static_cast<TControl *>(card->btnFingerPrint)}) {
                QWidget *w = TQtUIService::WidgetOf(button);
                ASSERT_NE(w, nullptr);
                // The window's scrolled view: the viewport of the outermost scroll area of the card's window.
                QWidget *view = nullptr;
                for (QWidget *a = w->parentWidget(); a; a = a->parentWidget())
                    if (auto *area = qobject_cast<QScrollArea *>(a->parentWidget()); area && area->viewport() == a)
                        view = a;
                ASSERT_NE(view, nullptr);
                const QRect at(w->mapTo(view, QPoint(0, 0)), w->size());
                EXPECT_TRUE(view->rect().contains(at)) << button->Name().toStdString() << " at " << at.x() << ".."
                                                       << at.right() << " in 0.." << view->rect().right();
            }
            // The rights page lists the user's rights groups, not the rows' keys, company and user.
            auto *view = TQtUIService::WidgetOf(card->dbgDetail)->findChild<QTableView *>();
            if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(card->dbgDetail));
            ASSERT_NE(view, nullptr);
            QStringList titles;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (!view->isColumnHidden(c)) titles << view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_TRUE(titles.contains(QStringLiteral("Група права"))) << titles.join(u',').toStdString();
            for (const QString &key : {QStringLiteral("Код"), QStringLiteral("Фирма"), QStringLiteral("Потребител")})
                EXPECT_FALSE(titles.contains(key)) << titles.join(u',').toStdString();
            EXPECT_TRUE(Menu::closeByEsc(card));
            EXPECT_TRUE(Menu::closeByButton(list));
        },
        QSize(800, 600));
    EXPECT_TRUE(ran);
}

}   // namespace QtUserMenuTestUnit

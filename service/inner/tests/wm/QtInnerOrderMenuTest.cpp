// The inner orders in the running client under a real window manager, against the server program, opened from the
// main window's menu (area "Продажби", folder "Сервиз") as the user opens them (pictures in <build>/screenshots):
// "Вътрешни поръчки" lists company 1's inner order; its row clicked and Enter pressed opens its card with its two
// lines; "Функции" clicked and "Маркирани редове в сер. поръчка" chosen, the question answered Yes and the result
// OK, sends the marked line into the service order, which gets one more part line, and the line is marked sent; Esc
// closes the card and the button the list. The service order then posted, its inner order leaves the inner orders
// and is listed by "Вътрешни поръчки на приключени поръчки": its card, opened by a click and Enter, shows the order's
// customer and vehicle and both lines, read only (Insert in its lines adds none); the button closes it and Esc the
// list. The posted service order's card, from its list in the menu, opens the same inner order's list from its
// "Документ" menu ("Вътрешни поръчки"). Another session's edit lock on the inner order is asked when the card's
// comment is typed into, and Cancel ends the edit; a free lock is taken by the edit and given back by OK.
#include "service/inner/uInnerOrder.h"
#include "service/orders/uPostServiceOrder.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "platform/ui/ActnList.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"
#include "testkit/TestServer.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>

namespace QtInnerOrderMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
};

}   // namespace

class QtInnerOrderMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("inner-order-menu-wm")); }
    QString shownOf(const char *select) { return stored(QString::fromUtf8(select)).trimmed(); }
    // The text its editor shows for the field of the card's declared line.
    static QString shown(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        if (auto *edit = line ? dynamic_cast<TCustomEdit *>(line->Editor) : nullptr) return edit->Text().trimmed();
        if (auto *combo = line ? dynamic_cast<TCustomComboBox *>(line->Editor) : nullptr) return combo->Text();
        ADD_FAILURE() << "no editor of " << field;
        return QString();
    }
};

TEST_F(QtInnerOrderMenuTest, TheMarkedLineIsSentAndTheInnerOrderIsPostedWithItsServiceOrder)
{
    QStringList asked;
    const bool ran = runClient([&asked, this] {
        auto *list = openNode<TfBrInnerOrder>(5, s("Вътрешни поръчки"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->cdsMaster->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("inner_order_list"));
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, 0)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdInnerOrder *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdInnerOrder>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
        // The header names the order's customer and vehicle as the database has them, the priority by its caption.
        ASSERT_TRUE(re::WaitWindowSettled(card));
        for (const auto &[field, expected] : std::initializer_list<std::pair<const char *, QString>>{
                 {"Contragent_Name", shownOf("SELECT Name FROM N_Contragent WHERE Comp_Id = '1' AND Id = '3'")},
                 {"SrvItem_Description",
                  shownOf("SELECT Description FROM N_SrvItem WHERE Comp_Id = '1' AND Id = 'СИ000002'")},
                 {"SrvItem_SerialNo",
                  shownOf("SELECT SerialNo FROM N_SrvItem WHERE Comp_Id = '1' AND Id = 'СИ000002'")},
                 {"SrvItem_RegistrationNo",
                  shownOf("SELECT RegistrationNo FROM N_SrvItem WHERE Comp_Id = '1' AND Id = 'СИ000002'")},
                 {"MakeDescr",
                  shownOf("SELECT mk.MakeDescr FROM N_SrvItem s JOIN N_Make mk ON mk.Comp_Id = s.Comp_Id "
                          "AND mk.Id = s.Make_Id WHERE s.Comp_Id = '1' AND s.Id = 'СИ000002'")},
                 {"ModelDescr",
                  shownOf("SELECT md.ModelDescr FROM N_SrvItem s JOIN N_Model md ON md.Comp_Id = "
                          "s.Comp_Id AND md.Id = s.Model_Id WHERE s.Comp_Id = '1' AND s.Id = 'СИ000002'")},
                 {"Priority", s("Нисък")},
                 {"DocStatus", s("Отворена")}}) {
            EXPECT_FALSE(expected.isEmpty()) << field;
            EXPECT_EQ(shown(card, field), expected) << field;
        }
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("inner_order_card"));

        // The command from the functions' menu; each message box answered with its Yes (else its accepting button).
        QString item = s("Маркирани редове в сер. поръчка");
        QTimer answers;
        QObject::connect(&answers, &QTimer::timeout, [&item, &asked] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && !item.isEmpty()) {
                // Clicked from a timer of its own: the command's message boxes come while it runs, and this timer
                // answers them.
                for (QAction *a : menu->actions())
                    if (a->text().remove(u'&') == item) {
                        item.clear();
                        const QPoint at = menu->actionGeometry(a).center();
                        QTimer::singleShot(0, menu, [menu, at] { re::ClickWidget(menu, at); });
                        return;
                    }
            }
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                asked << box->text();
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
        });
        answers.start(30);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnFunctions"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&asked] { return asked.join(u'|').contains(s("успешно")); },
                                         "the result told", 20000))
            << asked.join(u'|').toStdString();
        answers.stop();
        re::RunEventLoop(200);
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("IOL-1-1-1"))));
        EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("AddToSrvOrder"))->AsInteger(), 1);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("inner_order_sent"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(list));

        // The service order posted on account: its inner order goes with it.
        Variant created;
        ASSERT_GE(DM->GetServerMethods()->PostServiceOrder(QStringLiteral("SO-1-1"), 1, created, Variant::Null()), 0)
            << DM->GetServerMethods()->ReasonOf(QStringLiteral("PostServiceOrder")).toStdString();
        auto *open = openNode<TfBrInnerOrder>(5, s("Вътрешни поръчки"));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->cdsMaster->RecordCount(), 0);
        EXPECT_TRUE(Menu::closeByButton(open));

        auto *posted = openNode<TfBrPostInnerOrder>(5, s("Вътрешни поръчки на приключени поръчки"));
        ASSERT_NE(posted, nullptr);
        ASSERT_EQ(posted->cdsMaster->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(posted), QStringLiteral("posted_inner_order_list"));
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(posted->dbgMaster, 0)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(posted, Qt::Key_Return));
        TfEdPostInnerOrder *view = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&view] { return (view = FindOpenScreen<TfEdPostInnerOrder>()) != nullptr && re::IsWindowShown(view); },
            "the posted card shown"));
        EXPECT_EQ(view->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("IO-1-1"));
        EXPECT_FALSE(view->cdsMaster->FieldByName(QStringLiteral("Contragent_Name"))->AsString().isEmpty());
        EXPECT_FALSE(view->cdsMaster->FieldByName(QStringLiteral("SrvItem_RegistrationNo"))->AsString().isEmpty());
        EXPECT_EQ(view->cdsDetail->RecordCount(), 2);
        for (TAction *a : {view->acInsertRecord.get(), view->acEditRecord.get(), view->acDeleteRecord.get()})
            EXPECT_FALSE(a->Enabled()) << a->Name().toStdString();
        EXPECT_TRUE(view->cdsDetail->ReadOnly());
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(view->dbgDetail, 0)));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(view, Qt::Key_Insert));
        re::RunEventLoop(100);
        EXPECT_EQ(view->cdsDetail->RecordCount(), 2);
        EXPECT_NE(view->cdsDetail->State(), dsInsert);
        QtHelpers::save(TQtUIService::Grab(view), QStringLiteral("posted_inner_order_card"));
        EXPECT_TRUE(Menu::closeByButton(view));
        EXPECT_TRUE(Menu::closeByEsc(posted));

        // The posted service order's "Документ" → "Вътрешни поръчки" lists the same inner order.
        auto *orders = openNode<TfBrPostSrvItemOrder>(5, s("Приключени сервизни поръчки"));
        ASSERT_NE(orders, nullptr);
        // The order posted here among the demo's posted ones (SO-1-P1 to SO-1-P3).
        ASSERT_EQ(orders->cdsMaster->RecordCount(), 4);
        int row = 0;
        for (orders->cdsMaster->First(); !orders->cdsMaster->Eof(); orders->cdsMaster->Next(), ++row)
            if (orders->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() == QStringLiteral("SO-1-1")) break;
        ASSERT_FALSE(orders->cdsMaster->Eof());
        orders->cdsMaster->First();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(orders->dbgMaster, row)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(orders, Qt::Key_Return));
        TfEdPostSrvItemOrder *order = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&order] {
                return (order = FindOpenScreen<TfEdPostSrvItemOrder>()) != nullptr && re::IsWindowShown(order);
            },
            "the posted order shown"));
        QString entry = s("Вътрешни поръчки");
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&entry] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || entry.isEmpty()) return;
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == entry) {
                    entry.clear();
                    const QPoint at = menu->actionGeometry(a).center();
                    QTimer::singleShot(0, menu, [menu, at] { re::ClickWidget(menu, at); });
                    return;
                }
        });
        chooser.start(30);
        EXPECT_TRUE(re::Click(re::FindControl(order, QStringLiteral("btnDocument"))));
        TfBrPostInnerOrder *ofOrder = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&ofOrder] {
                return (ofOrder = FindOpenScreen<TfBrPostInnerOrder>()) != nullptr && re::IsWindowShown(ofOrder);
            },
            "the order's inner orders shown"));
        chooser.stop();
        if (ofOrder) {
            EXPECT_EQ(ofOrder->cdsMaster->RecordCount(), 1);
            EXPECT_EQ(ofOrder->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("IO-1-1"));
            QtHelpers::save(TQtUIService::Grab(ofOrder), QStringLiteral("posted_order_inner_orders"));
            EXPECT_TRUE(Menu::closeByEsc(ofOrder));
        }
        EXPECT_TRUE(Menu::closeByButton(order));
        EXPECT_TRUE(Menu::closeByButton(orders));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(asked.join(u'|').contains(s("сервизната поръчка"))) << asked.join(u'|').toStdString();
    // The order posted with the sent line among its parts.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderLine WHERE Master_Id = 'SO-1-1' AND Code = "
                                    "'A-3001'")),
              QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("SELECT AddToSrvOrder FROM D_InnerOrderLine WHERE Id = 'IOL-1-1-1'")),
              QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_InnerOrderLine WHERE Master_Id = 'IO-1-1'")),
              QStringLiteral("2"));
}

// Another session (DEMO's) holds the inner order's edit lock: a letter typed into the card's comment asks the
// question naming DEMO; Cancel clicked ends the edit and the letter is gone. The lock given back, the comment typed
// again asks nothing and takes the lock for this card, which OK gives back once it has saved the comment.
TEST_F(QtInnerOrderMenuTest, AnotherSessionsLockIsAskedAndCancelEndsTheEditWhileAFreeOneIsTakenAndGivenBack)
{
    TTestClient other(server->Port());
    ASSERT_EQ(other.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    QString holder;
    ASSERT_EQ(other.S().CheckOutDocument(QStringLiteral("IO-1-1"), 0, holder), 0);
    QStringList asked, states;
    int heldWhileEdited = 0, heldAfterOk = 0;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrInnerOrder>(5, s("Вътрешни поръчки"));
        ASSERT_NE(list, nullptr);
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, 0)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdInnerOrder *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdInnerOrder>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_TRUE(re::WaitWindowSettled(card));
        bool tabbed = false;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count() && !tabbed; ++i)
                if (b->tabText(i).remove(u'&') == s("Други данни")) tabbed = re::ClickTab(b, i);
        ASSERT_TRUE(tabbed);
        const TFieldLine *line = card->FieldLine(QStringLiteral("Comment"));
        ASSERT_TRUE(line && line->Editor);
        auto *comment = static_cast<TControl *>(line->Editor);
        // The question answered by a click on its Cancel button.
        QTimer answers;
        QObject::connect(&answers, &QTimer::timeout, [&asked] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                asked << box->text();
                QtHelpers::save(box->grab().toImage(), QStringLiteral("inner_order_lock_question"));
                QAbstractButton *cancel = box->button(QMessageBox::Cancel);
                if (!cancel || !re::ClickWidget(cancel)) box->reject();
            }
        });
        answers.start(30);
        EXPECT_TRUE(re::Click(comment));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(card, Qt::Key_unknown, Qt::NoModifier, s("х")));
        EXPECT_TRUE(QtHelpers::waitUntil([&asked] { return !asked.isEmpty(); }, "the lock asked", 15000));
        re::RunEventLoop(200);
        answers.stop();
        states << QString::number(int(card->cdsMaster->State())) + u'/' +
                card->cdsMaster->FieldByName(QStringLiteral("Comment"))->AsString();
        EXPECT_EQ(other.S().CheckInDocument(QStringLiteral("IO-1-1")), 0);

        // Free: typed again, nothing asked; the lock is this card's until OK saves.
        answers.start(30);
        EXPECT_TRUE(re::Click(comment));
        re::ProcessPending();
        for (const char *letter : {"с", "п", "е", "ш", "н", "о"})
            EXPECT_TRUE(re::PressKey(card, Qt::Key_unknown, Qt::NoModifier, s(letter)));
        re::ProcessPending();
        // The memo's text: it reaches the field when the memo is left.
        auto *memo = dynamic_cast<TCustomEdit *>(comment);
        ASSERT_NE(memo, nullptr);
        states << QString::number(int(card->cdsMaster->State())) + u'/' + memo->Text();
        QString h;
        heldWhileEdited = other.S().CheckOutDocument(QStringLiteral("IO-1-1"), 0, h);
        holder = h;
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("inner_order_comment_typed"));
        ASSERT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdInnerOrder>() == nullptr; }, "closed by OK", 15000));
        answers.stop();
        heldAfterOk = other.S().CheckOutDocument(QStringLiteral("IO-1-1"), 0, h);
        EXPECT_EQ(other.S().CheckInDocument(QStringLiteral("IO-1-1")), 0);
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked.first().contains(QStringLiteral("DEMO"))) << asked.first().toStdString();
    EXPECT_EQ(states,
              QStringList({QString::number(int(dsBrowse)) + u'/', QString::number(int(dsEdit)) + s("/спешно")}));
    EXPECT_EQ(heldWhileEdited, -2);
    EXPECT_EQ(holder, QStringLiteral("SYSADMIN"));
    EXPECT_EQ(heldAfterOk, 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT Comment FROM D_InnerOrderHeader WHERE Id = 'IO-1-1'")), s("спешно"));
}

}   // namespace QtInnerOrderMenuTestUnit

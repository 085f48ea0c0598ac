// The inner orders in the running client under a real window manager, against the server program, opened from the
// main window's menu (area "Продажби", folder "Сервиз") as the user opens them (pictures in <build>/screenshots):
// "Вътрешни поръчки" lists company 1's inner order; its row clicked and Enter pressed opens its card with its two
// lines; "Функции" clicked and "Маркирани редове в сер. поръчка" chosen, the question answered Yes and the result
// OK, sends the marked line into the service order, which gets one more part line, and the line is marked sent; Esc
// closes the card and the button the list.
#include "service/inner/uInnerOrder.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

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
};

TEST_F(QtInnerOrderMenuTest, TheMarkedLineIsSentIntoTheServiceOrderFromTheCard)
{
    QStringList asked;
    const bool ran = runClient([&asked] {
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
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(asked.join(u'|').contains(s("сервизната поръчка"))) << asked.join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderLine WHERE Master_Id = 'SO-1-1' AND Code = "
                                    "'A-3001'")),
              QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("SELECT AddToSrvOrder FROM D_InnerOrderLine WHERE Id = 'IOL-1-1-1'")),
              QStringLiteral("1"));
}

}   // namespace QtInnerOrderMenuTestUnit

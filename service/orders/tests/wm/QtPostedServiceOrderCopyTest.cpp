// The copy of a posted service order into a new order in the running client under a real window manager, against
// the server program: "Приключени сервизни поръчки" of the main window's menu (area "Продажби", folder "Сервиз"),
// its first row clicked, "Функции" clicked and "Копирай в нова сервизна поръчка" chosen, the question answered OK:
// a new open order with the posted order's customer, vehicle and lines is written and its card opens on it; Esc
// closes the card and the button the list. Cancel to the question copies nothing.
#include "service/orders/uEdServiceOrder.h"
#include "service/orders/uPostServiceOrder.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"
#include "testkit/TestServer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace QtPostedServiceOrderCopyTestUnit {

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

class QtPostedServiceOrderCopyTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("posted-service-order-copy-wm")); }
    // The list's first row clicked, "Функции" → "Копирай в нова сервизна поръчка" chosen and the question answered
    // by the button of the role given; the id of the row and the question's text.
    void copyFirst(TfBrPostSrvItemOrder *list, QMessageBox::ButtonRole role, QString &id, QStringList &asked)
    {
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, 0)));
        re::ProcessPending();
        id = list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        QString entry = s("Копирай в нова сервизна поръчка");
        QTimer answers;
        QObject::connect(&answers, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && !entry.isEmpty()) {
                for (QAction *a : menu->actions())
                    if (a->text().remove(u'&').section(u'\t', 0, 0) == entry) {
                        entry.clear();
                        const QPoint at = menu->actionGeometry(a).center();
                        QTimer::singleShot(0, menu, [menu, at] { re::ClickWidget(menu, at); });
                        return;
                    }
            }
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                asked << box->text();
                QAbstractButton *b = nullptr;
                for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                    if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
        });
        answers.start(30);
        EXPECT_TRUE(re::Click(re::FindControl(list, QStringLiteral("btnFuncions"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&asked] { return !asked.isEmpty(); }, "the question asked", 10000));
        re::RunEventLoop(500);
        answers.stop();
    }
};

TEST_F(QtPostedServiceOrderCopyTest, ThePostedOrderIsCopiedIntoANewOrderWhoseCardOpensAndCancelCopiesNothing)
{
    const QString before = stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader"));
    QString cancelledId, copiedId, newId;
    QStringList asked;
    int newLines = -1;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrPostSrvItemOrder>(5, s("Приключени сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->cdsMaster->RecordCount(), 0);
        copyFirst(list, QMessageBox::RejectRole, cancelledId, asked);
        EXPECT_EQ(FindOpenScreen<TfEdServiceOrder>(), nullptr);
        asked.clear();
        copyFirst(list, QMessageBox::AcceptRole, copiedId, asked);
        TfEdServiceOrder *card = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdServiceOrder>()) != nullptr && re::IsWindowShown(card); },
            "the new order's card shown", 15000));
        if (card) {
            ASSERT_TRUE(re::WaitWindowSettled(card));
            newId = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
            newLines = card->cdsDetail->RecordCount();
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("posted_service_order_copied"));
            EXPECT_TRUE(Menu::closeByEsc(card));
        }
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked.first().isEmpty());
    EXPECT_EQ(cancelledId, copiedId);
    // One order more: the new one, open, of the posted order's customer and vehicle, with its part lines.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader")).toInt(), before.toInt() + 1);
    ASSERT_FALSE(newId.isEmpty());
    EXPECT_NE(newId, copiedId);
    EXPECT_EQ(stored(QStringLiteral("SELECT n.Contragent_Id = p.Contragent_Id AND n.SrvItem_Id = p.SrvItem_Id AND "
                                    "n.WorkStatus = 0 FROM D_ServiceOrderHeader n, D_PostServiceOrderHeader p WHERE "
                                    "n.Id = '%1' AND p.Id = '%2'")
                         .arg(newId, copiedId)),
              QStringLiteral("1"));
    const QString parts =
        stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderLine WHERE Master_Id = '%1' AND Type = 1")
                   .arg(copiedId));
    EXPECT_NE(parts, QStringLiteral("0"));
    EXPECT_EQ(QString::number(newLines), parts);
    EXPECT_EQ(
        stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderLine WHERE Master_Id = '%1'").arg(newId)),
        stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderLine WHERE Master_Id = '%1'").arg(copiedId)));
}

}   // namespace QtPostedServiceOrderCopyTestUnit

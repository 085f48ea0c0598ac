// Posting from the service order list in the running client under a real window manager, against the server
// program, the list opened from the main window's menu (area "Продажби", folder "Сервиз"): an order the server
// refuses to post (its lines deleted beside the client, so it has nothing to post) is not posted, and the user is
// told so with the order's number and the server's reason instead of a list that only refreshes.
#include "service/orders/uBrServiceOrder.h"

#include "base/forms/uSelectOptions.h"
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

namespace QtServiceOrderListRefusalTestUnit {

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
};

}   // namespace

class QtServiceOrderListRefusalTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("service-order-list-refusal-wm")); }
};

TEST_F(QtServiceOrderListRefusalTest, AnOrderTheServerRefusesIsNotPostedAndTheUserIsToldWhy)
{
    exec(QStringLiteral("DELETE FROM D_ServiceOrderLine WHERE Comp_Id = '1' AND Master_Id = 'SO-1-1';"));
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("1"));
    QStringList told;
    bool kindChosen = false;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->cdsMaster->RecordCount(), 1);
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, 0)));
        re::ProcessPending();
        // The entry "Осчетоводи" of the button's menu clicked; each message box answered with Yes (else its
        // accepting button) and its text kept; the kinds' dialog answered with "по сметка на клиента" (Down, Enter).
        QString entry = s("Осчетоводи");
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
                if (told.isEmpty() || told.last() != box->text()) {
                    told << box->text();
                    QtHelpers::save(box->grab().toImage(),
                                    QStringLiteral("service_order_list_box_%1").arg(told.size()));
                }
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
                return;
            }
            for (int i = 0; i < Screen()->FormCount() && !kindChosen; ++i)
                if (auto *kinds = dynamic_cast<TfSelectOption *>(Screen()->Forms(i));
                    kinds && re::IsWindowShown(kinds)) {
                    kindChosen = true;
                    re::PressKey(kinds, Qt::Key_Down);
                    re::PressKey(kinds, Qt::Key_Return);
                }
        });
        answers.start(30);
        auto *button = re::FindControl(list, QStringLiteral("btnPost"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(re::Click(button));
        EXPECT_TRUE(QtHelpers::waitUntil([&told] { return told.join(u'|').contains(s("няма редове")); },
                                         "the refusal told", 30000))
            << told.join(u'|').toStdString();
        re::RunEventLoop(300);
        answers.stop();
        // The order stays in the list, open.
        EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("service_order_list_refused"));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(kindChosen);
    // The last box is the refusal: the order's number, the posting's failure and the server's reason.
    ASSERT_FALSE(told.isEmpty());
    const QString refusal = told.last();
    EXPECT_TRUE(refusal.startsWith(s("СП00000001: "))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(s("няма какво да се приключи"))) << refusal.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("0"));
}

}   // namespace QtServiceOrderListRefusalTestUnit

// The vehicle model grid and the choice of a transfer's objects in the running client under a real window manager,
// against the server program: "Модели автомобили" of the main window's menu (area "Продажби", folder "Сервиз") lists
// company 1's models under Bulgarian column headers, its "Функции" button opens its menu at the button with the
// hidden options entry not offered, and Esc closes the grid. The service order's card, opened from its list by a
// click and Enter, asks the objects of a free-quantity transfer from its "Документ" menu: the dialog offers the
// company's business groups but the user's own in both lists, names its first list "Обект получател", and Cancel
// closes it with no transfer card opened.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"
#include "service/transfers/uSelectObjectsForTransfer.h"
#include "service/vehicles/uBrVehicleModel.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"
#include "testkit/TestServer.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

namespace QtVehicleModelMenuTestUnit {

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

QStringList itemsOf(TComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->Items()->Count(); ++i) out << box->Items()->Strings(i);
    return out;
}

// The objects' dialog while it is open.
TfSelectObjectsForTransfer *objectsDialog()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *d = dynamic_cast<TfSelectObjectsForTransfer *>(Screen()->Forms(i))) return d;
    return nullptr;
}

}   // namespace

class QtVehicleModelMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("vehicle-model-menu-wm")); }
};

TEST_F(QtVehicleModelMenuTest, TheModelGridListsTheCompanysModelsAndItsFunctionsMenuOffersNoHiddenEntry)
{
    const QString expected = stored(QStringLiteral("SELECT count(*) FROM N_Model WHERE Comp_Id = '1'"));
    QStringList headers, offered;
    bool menuShown = false;
    const bool ran = runClient([&] {
        auto *grid = openNode<TfBrVehicleModel>(5, s("Модели автомобили"));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(grid));
        EXPECT_EQ(QString::number(grid->cdsMaster->RecordCount()), expected);
        QWidget *w = TQtUIService::WidgetOf(grid->dbgMaster);
        auto *view = qobject_cast<QTableView *>(w);
        if (!view && w) view = w->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->horizontalHeader()->isSectionHidden(c))
                headers << view->model()->headerData(c, Qt::Horizontal).toString();
        QtHelpers::save(TQtUIService::Grab(grid), QStringLiteral("vehicle_model_grid"));
        // The functions' menu as it opens at its button: what it offers, then closed by Esc.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || menuShown) return;
            menuShown = true;
            for (QAction *a : menu->actions())
                if (a->isVisible()) offered << a->text();
            menu->close();
        });
        watch.start(30);
        EXPECT_TRUE(re::Click(re::FindControl(grid, QStringLiteral("btnFunctions"))));
        QtHelpers::waitUntil([&menuShown] { return menuShown; }, "the functions' menu shown", 3000);
        watch.stop();
        re::ProcessPending();
        EXPECT_TRUE(Menu::closeByEsc(grid));
    });
    EXPECT_TRUE(ran);
    EXPECT_NE(expected, QStringLiteral("0"));
    ASSERT_FALSE(headers.isEmpty());
    for (const QString &h : headers) {
        EXPECT_FALSE(h.isEmpty());
        EXPECT_FALSE(h.contains(u'_')) << h.toStdString();
        EXPECT_TRUE(h.contains(QRegularExpression(QStringLiteral("[А-Яа-я]")))) << h.toStdString();
    }
    EXPECT_FALSE(offered.contains(s("Опции"))) << offered.join(u'|').toStdString();
}

TEST_F(QtVehicleModelMenuTest, TheFreeQuantityTransferAsksItsObjectsAndCancelOpensNothing)
{
    QStringList told, sources, transits;
    QString label;
    bool asked = false, cancelled = false;
    int screensBefore = -1, screensAfter = -1;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, 0)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdServiceOrder *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdServiceOrder>()) != nullptr && re::IsWindowShown(card); },
            "the order's card shown"));
        ASSERT_TRUE(re::WaitWindowSettled(card));
        screensBefore = Screen()->FormCount();
        QString entry = s("Трансфер на свободни количества");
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
                told << box->text();
                box->reject();
                return;
            }
            if (auto *dialog = objectsDialog(); dialog && re::IsWindowShown(dialog) && !asked) {
                asked = true;
                sources = itemsOf(dialog->cboxSourceObject);
                transits = itemsOf(dialog->cboxTranzitObject);
                label = dialog->lSourceObject->Caption();
                QtHelpers::save(TQtUIService::Grab(dialog), QStringLiteral("transfer_objects_dialog"));
                QTimer::singleShot(0, qApp, [dialog, &cancelled] {
                    if (TControl *c = re::FindControl(dialog, QStringLiteral("btnCancel"))) cancelled = re::Click(c);
                });
            }
        });
        answers.start(30);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnDocument"))));
        EXPECT_TRUE(
            QtHelpers::waitUntil([&] { return (asked && cancelled) || !told.isEmpty(); }, "the objects asked", 15000))
            << told.join(u'|').toStdString();
        QtHelpers::waitUntil([] { return objectsDialog() == nullptr; }, "the dialog closed", 5000);
        re::RunEventLoop(200);
        answers.stop();
        screensAfter = Screen()->FormCount();
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    ASSERT_TRUE(asked) << told.join(u'|').toStdString();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(label, s("Обект получател"));
    // The company's business groups but the logged-in user's own (business group 1).
    QStringList others;
    for (const QStringList &r :
         rows(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id <> '1' ORDER BY Name")))
        others << r.value(0);
    ASSERT_FALSE(others.isEmpty());
    QStringList shown = sources;
    shown.sort();
    EXPECT_EQ(shown, others);
    EXPECT_EQ(sources, transits);
    EXPECT_FALSE(sources.contains(stored(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND "
                                                        "Id = '1'"))));
    // Cancel opened no transfer card.
    EXPECT_EQ(screensAfter, screensBefore);
}

}   // namespace QtVehicleModelMenuTestUnit

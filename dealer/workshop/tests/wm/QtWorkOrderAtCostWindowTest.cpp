// A work order whose type sells at unit cost posted in the running client under a real window manager (openbox on
// the virtual display of the label "xvfb"), against the server program: the card opened from the main window's
// "Дилърска версия" menu (folder "Сервиз", "Работни карти") by the demo user of company 2, F6 pressed, every question
// answered Yes. The order is posted without invoice and without the kinds' dialog: its part lines get their items as
// sub-lines at cost, the posted order is of the third kind with no invoice, the parts leave the workshop's store at
// their items' cost, and the books have no fault. Pictures go to <build>/screenshots.
#include "dealer/workshop/uBrServiceOrderVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/forms/uSelectOptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <memory>

namespace QtWorkOrderAtCostWindowTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::poll;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// While it lives: every message box read once and answered Yes (else its first button); a kinds' dialog shown is
// noted and cancelled.
struct TAnswerer {
    struct TState {
        QStringList Texts;
        bool KindsAsked = false;
        bool Live = true;
    };
    std::shared_ptr<TState> State;
    TAnswerer() : State(std::make_shared<TState>()) { watch(State); }
    ~TAnswerer() { State->Live = false; }
    static void watch(const std::shared_ptr<TState> &state)
    {
        QTimer::singleShot(40, qApp, [state] {
            if (!state->Live) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                if (box->property("read").isNull()) {
                    box->setProperty("read", true);
                    state->Texts << box->text();
                }
                QAbstractButton *b = box->button(QMessageBox::Yes);
                if (!b) b = box->buttons().value(0);
                if (b) re::ClickWidget(b);
            }
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *kinds = dynamic_cast<TfSelectOption *>(Screen()->Forms(i));
                    kinds && re::IsWindowShown(kinds)) {
                    state->KindsAsked = true;
                    re::PressKey(kinds, Qt::Key_Escape);
                }
            watch(state);
        });
    }
};

}   // namespace

class QtWorkOrderAtCostWindowTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-work-order-at-cost-wm")); }
    bool runInCompany2(const std::function<void()> &body)
    {
        bool done = false;
        Menu::poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
            re::ProcessPending();
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"}), 0);
        return done;
    }
    // The work order list from the menu and the order Id opened by a click on its row and Enter.
    static TfEdServiceOrderVostrel *openOrder(const QString &id, TfBrServiceOrderVostrel *&list)
    {
        if (!fMain->AdvTPMainMenu->RolledOut()) {
            QWidget *strip = TQtUIService::WidgetOf(fMain->AdvTPTMainMenu);
            if (!strip) return nullptr;
            re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20));
            QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out");
        }
        list = openNode<TfBrServiceOrderVostrel>(6, s("Работни карти"));
        if (!list) return nullptr;
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        if (d->Eof()) return nullptr;
        d->First();
        re::ProcessPending();
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return nullptr;
        re::ProcessPending();
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        TfEdServiceOrderVostrel *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdServiceOrderVostrel>()) != nullptr && re::IsWindowShown(card);
            },
            "the card shown", 15000);
        return card;
    }
};

// ПР00000001-02 (SO-2-3) of the type ВЪТР: its two parts (4 cans of C-00008 and 4 plugs C-00006, received into the
// workshop's store 2) and its labour line. Posted by F6: no kinds' dialog, no refusal; the parts out of store 2 at
// their items' cost. The demo user's group holds the rights of the work order screens and of the workshop's order
// screens; with the workshop's taken away, the rights of the work order screens post it alike.
struct TRightsCase {
    const char *Name;
    bool WorkshopScreens;   // the group keeps its rights of the workshop's order list and card (10480, 10481)
};

class QtWorkOrderAtCostRightsTest : public QtWorkOrderAtCostWindowTest,
                                    public ::testing::WithParamInterface<TRightsCase> {};

INSTANTIATE_TEST_SUITE_P(Rights, QtWorkOrderAtCostRightsTest,
                         ::testing::Values(TRightsCase{"BothScreens", true},
                                           TRightsCase{"WorkOrderScreensOnly", false}),
                         [](const ::testing::TestParamInfo<TRightsCase> &i) { return std::string(i.param.Name); });

TEST_P(QtWorkOrderAtCostRightsTest, AWorkOrderOfATypeAtUnitCostIsPostedAtCost)
{
    const TRightsCase c = GetParam();
    exec(s("UPDATE D_ServiceOrderHeader SET ServiceOrderType_Id = 'ВЪТР' WHERE Comp_Id = '2' AND Id = 'SO-2-3'"));
    if (!c.WorkshopScreens)
        exec(QStringLiteral("DELETE FROM N_UserRightsDetail WHERE Comp_Id = '2' AND Master_Id = 'SALES' AND Object_Id "
                            "IN (10480, 10481)"));
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM v_UserFormRights WHERE Comp_Id = '2' AND User_Id = 'DEMO' "
                                    "AND Form_Id IN (10480, 10481) AND EditRight = 1 AND FinishRight = 1")),
              c.WorkshopScreens ? QStringLiteral("2") : QStringLiteral("0"));
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM v_UserFormRights WHERE Comp_Id = '2' AND User_Id = 'DEMO' "
                                    "AND Form_Id IN (860050, 860051) AND EditRight = 1 AND FinishRight = 1")),
              QStringLiteral("2"));
    ASSERT_EQ(stored(s("SELECT SaleWithUnitCost FROM N_ServiceOrderType WHERE Comp_Id = '2' AND Id = 'ВЪТР'")),
              QStringLiteral("1"));
    // The parts as the store should give them: item, base quantity, cost amount at the item's cost.
    const QList<QStringList> parts = rows(QStringLiteral(
        "SELECT l.Code, printf('%.3f', l.Quantity_Base), printf('%.2f', round(l.Quantity_Base * i.UnitCost, 2)) FROM "
        "D_ServiceOrderLine l JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code WHERE l.Comp_Id = '2' AND "
        "l.Master_Id = 'SO-2-3' AND l.Type = 1 ORDER BY l.Code"));
    ASSERT_EQ(parts.size(), 2);
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    QStringList said;
    bool kindsAsked = true, closed = false;
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-3"), list);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->SellsAtUnitCost());
        QtHelpers::save(TQtUIService::Grab(card),
                        QStringLiteral("dealer_work_order_at_cost_%1").arg(QString::fromLatin1(c.Name)));
        {
            TAnswerer yes;
            EXPECT_TRUE(re::PressKey(card, Qt::Key_F6));
            // Posted, or a refusal said (the last box read).
            EXPECT_TRUE(QtHelpers::waitUntil(
                [this, &yes] {
                    return stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Comp_Id = '2' "
                                                 "AND Id = 'SO-2-3'")) == QStringLiteral("1") ||
                        !yes.State->Texts.filter(s("не могат да бъдат прехвърлени")).isEmpty() ||
                        !yes.State->Texts.filter(s("Грешка")).isEmpty();
                },
                "the order posted", 30000));
            closed = QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrderVostrel>() == nullptr; },
                                          "the card closed after the posting", 15000);
            re::RunEventLoop(500);
            said = yes.State->Texts;
            kindsAsked = yes.State->KindsAsked;
        }
        if (list) {
            QtHelpers::save(TQtUIService::Grab(list),
                            QStringLiteral("dealer_work_order_at_cost_posted_%1").arg(QString::fromLatin1(c.Name)));
            list->Close();
        }
        re::ProcessPending();
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(kindsAsked);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(said.filter(s("не могат да бъдат прехвърлени")).isEmpty()) << said.join(u'|').toStdString();
    EXPECT_TRUE(said.filter(s("Грешка")).isEmpty()) << said.join(u'|').toStdString();
    // Posted without invoice (the third kind) under its reception, the open order gone.
    EXPECT_EQ(stored(QStringLiteral("SELECT PostKind || ':' || (Invoice_Id IS NULL) || ':' || ServiceMaster_Id FROM "
                                    "D_PostServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-3'")),
              QStringLiteral("2:1:MSO-2-1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-3'")),
              QStringLiteral("0"));
    // Each part line's item as its sub-line at the item's cost, written by the session's user.
    EXPECT_EQ(
        rows(QStringLiteral(
            "SELECT d.Code, d.Type, printf('%.3f', d.Quantity_Base), printf('%.2f', d.CostAmount), d.C_User_Id "
            "FROM D_ServiceOrderLineSubDetail d WHERE d.Comp_Id = '2' AND d.Master_Id = 'SO-2-3' ORDER BY "
            "d.Code")),
        (QList<QStringList>{{parts[0][0], QStringLiteral("0"), parts[0][1], parts[0][2], QStringLiteral("DEMO")},
                            {parts[1][0], QStringLiteral("0"), parts[1][1], parts[1][2], QStringLiteral("DEMO")}}));
    // The parts out of the workshop's store (2) at their items' cost.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT e.Item_Id, e.BusinessGroup_Id, printf('%.3f', -e.Quantity), printf('%.2f', -v.CostAmount) "
                  "FROM G_LItemEntry e JOIN G_ValueEntry v ON v.Comp_Id = e.Comp_Id AND v.ItemEntry_Id = e.Id WHERE "
                  "e.Comp_Id = '2' AND e.Document_Id = 'SO-2-3' ORDER BY e.Item_Id")),
              (QList<QStringList>{{parts[0][0], QStringLiteral("2"), parts[0][1], parts[0][2]},
                                  {parts[1][0], QStringLiteral("2"), parts[1][1], parts[1][2]}}));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace QtWorkOrderAtCostWindowTestUnit

// The work order card's transfer of its needed parts and its close, and the workstation's settings it reads, in the
// running client under a real window manager (openbox on the virtual display of the label "xvfb"), against the
// server program: the list opened from the main window's "Дилърска версия" menu (folder "Сервиз", "Работни карти")
// by the demo user of company 2, the card by a click on its row and Enter.
// - The needed parts moved by "Генериране на трансфер от склад" for a user whose role holds the rights of the work
//   order screens and none of the workshop's order screens: the transfer is written by the server and opens. Closed by its button, the card leaves the transfer open, in front and without
//   caller, and the list is not brought before it; a card closed without a transfer brings its list back.
// - Section "DMS" of the client ini read by the work order and the offer cards when they are shown.
// Pictures go to <build>/screenshots.
#include "dealer/workshop/uBrServiceOrderVostrel.h"
#include "dealer/workshop/uEdServiceOrderOfferVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/formbases/BaseBrowseCard.h"
#include "base/forms/Base.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <memory>

namespace QtWorkOrderHandOnWindowTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

// While it lives: every message box read once and answered Yes (else its first button).
struct TAnswerer {
    struct TState {
        QStringList Texts;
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
            watch(state);
        });
    }
};

// The transfer card (10411) open, the newest first.
TfBase *transferCard()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->CheckQueryFormID(10411) && !f->Closed())
            return f;
    return nullptr;
}

}   // namespace

class QtWorkOrderHandOnWindowTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-work-order-hand-on-wm")); }
    // Lines added to the client's ini before the client runs.
    void appendToIni(const QString &text)
    {
        QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(text.toUtf8());
    }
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
    static void rollOutMenu()
    {
        if (fMain->AdvTPMainMenu->RolledOut()) return;
        QWidget *strip = TQtUIService::WidgetOf(fMain->AdvTPTMainMenu);
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20)));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out"));
    }
    // The list's row of the id clicked and Enter pressed: the card of type T shown.
    template <class T, class L> static T *openRow(L *list, const QString &id)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        if (d->Eof()) {
            ADD_FAILURE() << "no row " << id.toStdString();
            return nullptr;
        }
        d->First();
        re::ProcessPending();
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return nullptr;
        re::ProcessPending();
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        T *card = nullptr;
        QtHelpers::waitUntil([&card] { return (card = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(card); },
                             "the card shown", 15000);
        return card;
    }
    static bool documentCommand(TfEdServiceOrderVostrel *card, const QString &caption)
    {
        bool clicked = false;
        Menu::whenMenu(caption, &clicked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        return QtHelpers::waitUntil([&clicked] { return clicked; }, "the menu command clicked");
    }
};

// SO-2-1's part line SOL-2-1-1 raised to 3: 3 to move from the workshop store (1) through the transit (3).
struct TCloseCase {
    const char *Name;
    bool Transfer;   // the needed parts are moved before the card is closed
};

class QtWorkOrderCloseTest : public QtWorkOrderHandOnWindowTest, public ::testing::WithParamInterface<TCloseCase> {};

INSTANTIATE_TEST_SUITE_P(Close, QtWorkOrderCloseTest,
                         ::testing::Values(TCloseCase{"AfterTheNeededPartsTransfer", true},
                                           TCloseCase{"WithoutTransfer", false}),
                         [](const ::testing::TestParamInfo<TCloseCase> &i) { return std::string(i.param.Name); });

TEST_P(QtWorkOrderCloseTest, TheWorkOrderScreensRightsMoveThePartsAndTheCardLeavesTheTransferInFront)
{
    const TCloseCase c = GetParam();
    // The demo role keeps the work order screens' rights and loses the workshop's order screens'.
    exec(QStringLiteral("DELETE FROM N_UserRightsDetail WHERE Comp_Id = '2' AND Master_Id = 'SALES' AND Object_Id IN "
                        "(10480, 10481);"
                        "UPDATE D_ServiceOrderLine SET Quantity = 3, Quantity_Base = 3 WHERE Comp_Id = '2' AND Id = "
                        "'SOL-2-1-1';"));
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM v_UserFormRights WHERE Comp_Id = '2' AND User_Id = 'DEMO' "
                                    "AND Form_Id IN (10480, 10481) AND (EditRight = 1 OR ReadRight = 1)")),
              QStringLiteral("0"));
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM v_UserFormRights WHERE Comp_Id = '2' AND User_Id = 'DEMO' "
                                    "AND Form_Id IN (860050, 860051) AND EditRight = 1")),
              QStringLiteral("2"));
    const QString item =
        stored(QStringLiteral("SELECT Code FROM D_ServiceOrderLine WHERE Comp_Id = '2' AND Id = 'SOL-2-1-1'"));
    QStringList said;
    bool transferOpened = false, transferLeftOpen = false, transferHasNoCaller = false, transferInFront = false,
         listInFront = false, cardGone = false;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        auto *card = openRow<TfEdServiceOrderVostrel>(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        TAnswerer yes;
        TfBase *transfer = nullptr;
        if (c.Transfer) {
            ASSERT_TRUE(documentCommand(card, QStringLiteral("Генериране на трансфер от склад")));
            transferOpened = QtHelpers::waitUntil(
                [&transfer] { return (transfer = transferCard()) != nullptr && re::IsWindowShown(transfer); },
                "the needed parts' transfer opened", 20000);
            ASSERT_TRUE(transferOpened) << yes.State->Texts.join(u'|').toStdString();
            ASSERT_TRUE(re::WaitWindowSettled(transfer));
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("dealer_work_order_hand_on_transfer"));
            // Back to the card, as a user does by a click on its frame, and closed by its button.
            if (re::FormInFront() != card) re::ClickWidget(re::WindowOf(card), QPoint(3, 3));
            ASSERT_TRUE(QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the card in front"));
        }
        EXPECT_TRUE(re::PressCloseButton(card));
        cardGone = QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrderVostrel>() == nullptr; },
                                        "the card closed", 15000);
        re::RunEventLoop(500);
        QtHelpers::save(TQtUIService::Grab(fMain),
                        QStringLiteral("dealer_work_order_hand_on_closed_%1").arg(QString::fromLatin1(c.Name)));
        listInFront = re::FormInFront() == list;
        if (transfer) {
            transferLeftOpen = transferCard() == transfer && re::IsWindowShown(transfer);
            transferHasNoCaller = transfer->GetFormCaller() == nullptr;
            transferInFront = re::FormInFront() == transfer;
            EXPECT_TRUE(re::PressCloseButton(transfer));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return transferCard() == nullptr; }, "the transfer closed"));
        }
        said = yes.State->Texts;
        re::ProcessPending();
        if (FindOpenScreen<TfBrServiceOrderVostrel>()) EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(cardGone);
    EXPECT_TRUE(said.filter(QStringLiteral("Грешка")).isEmpty()) << said.join(u'|').toStdString();
    EXPECT_TRUE(said.filter(QStringLiteral("няма права")).isEmpty()) << said.join(u'|').toStdString();
    if (c.Transfer) {
        EXPECT_TRUE(transferOpened);
        EXPECT_TRUE(transferLeftOpen);
        EXPECT_TRUE(transferHasNoCaller);
        EXPECT_TRUE(transferInFront);
        EXPECT_FALSE(listInFront);
        // The transfer written by the session's user: the 3 of the line from the store into the workshop.
        EXPECT_EQ(stored(QStringLiteral("SELECT h.C_User_Id || '|' || h.Businessgroup_Id || '|' || h.RecvBGroup_Id || "
                                        "'|' || group_concat(l.Item_Id || ':' || l.Quantity, ' ') FROM "
                                        "D_TransferHeader h JOIN D_TransferLine l ON l.Comp_Id = h.Comp_Id AND "
                                        "l.Master_Id = h.Id WHERE h.Comp_Id = '2' AND h.ServiceOrder_Id = 'SO-2-1' "
                                        "AND l.Item_Id = '%1'")
                             .arg(item)),
                  QStringLiteral("DEMO|1|2|%1:3").arg(item));
        EXPECT_EQ(stored(QStringLiteral("SELECT _QtyAddToTransfer FROM D_ServiceOrderLine WHERE Comp_Id = '2' AND Id = "
                                        "'SOL-2-1-1'")),
                  QStringLiteral("3"));
    } else {
        EXPECT_TRUE(listInFront);
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '2' AND "
                                        "ServiceOrder_Id = 'SO-2-1'")),
                  QStringLiteral("0"));
    }
}

// Section "DMS" as the workstation's settings card writes it (with blanks around a value), or none at all: the work
// order card and the offer card read it when shown; without it every setting is empty.
struct TDmsCase {
    const char *Name;
    const char *Ini;
    const char *Ip, *Port, *Dealer, *Partikon;
};

class QtWorkOrderDmsTest : public QtWorkOrderHandOnWindowTest, public ::testing::WithParamInterface<TDmsCase> {};

INSTANTIATE_TEST_SUITE_P(
    Dms, QtWorkOrderDmsTest,
    ::testing::Values(TDmsCase{"SectionWritten",
                               "[DMS]\nCardReaderPath=/opt/reader\nA2AServerIp= 10.1.2.3 \nA2AServerPort=7001\n"
                               "Dealer_Id=BG0042\nPartikonExePath=/opt/partikon\n",
                               "10.1.2.3", "7001", "BG0042", "/opt/partikon"},
                      TDmsCase{"NoSection", "", "", "", "", ""}),
    [](const ::testing::TestParamInfo<TDmsCase> &i) { return std::string(i.param.Name); });

TEST_P(QtWorkOrderDmsTest, TheCardsReadTheWorkstationsDmsSettingsWhenShown)
{
    const TDmsCase c = GetParam();
    appendToIni(QString::fromUtf8(c.Ini));
    QStringList order, offer;
    bool orderList = false, offerList = false;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        auto *card = openRow<TfEdServiceOrderVostrel>(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        orderList = card->DmsSettingsList() != nullptr;
        const workshopdms::TSettings s = card->DmsSettings();
        order = {s.A2AServerIp, s.A2AServerPort, s.DealerId, s.PartikonExePath};
        QtHelpers::save(TQtUIService::Grab(card),
                        QStringLiteral("dealer_work_order_dms_%1").arg(QString::fromLatin1(c.Name)));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
        re::RunEventLoop(200);
        rollOutMenu();
        auto *offers = openNode<TfBaseBrowseCard>(6, QStringLiteral("Сервизни оферти"));
        ASSERT_NE(offers, nullptr);
        auto *offerCard = openRow<TfEdServiceOrderOfferVostrel>(offers, QStringLiteral("SQ-2-1"));
        ASSERT_NE(offerCard, nullptr);
        offerList = offerCard->DmsSettingsList() != nullptr;
        const workshopdms::TSettings o = offerCard->DmsSettings();
        offer = {o.A2AServerIp, o.A2AServerPort, o.DealerId, o.PartikonExePath};
        EXPECT_TRUE(Menu::closeByButton(offerCard));
        EXPECT_TRUE(Menu::closeByButton(offers));
    });
    EXPECT_TRUE(ran);
    const QStringList expected{QString::fromUtf8(c.Ip), QString::fromUtf8(c.Port), QString::fromUtf8(c.Dealer),
                               QString::fromUtf8(c.Partikon)};
    EXPECT_TRUE(orderList);
    EXPECT_TRUE(offerList);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(offer, expected);
}

}   // namespace QtWorkOrderHandOnWindowTestUnit

// The work order card and the service offer card in the running client under a real window manager (openbox on the
// virtual display of the label "xvfb"), against the server program, opened from the main window's "Дилърска версия"
// menu (folder "Сервиз") by the demo user of company 2: a typed customer code that opens its lookup, the object
// choice of a transfer taking its first Ok, and the cards' texts. Pictures go to <build>/screenshots.
#include "dealer/workshop/uBrServiceOrderVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/formbases/BaseBrowse.h"

#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtWorkOrderCardWindowTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

// A text a user reads that holds a word in Latin letters (two or more).
bool latin(const QString &t)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return word.match(t).hasMatch();
}

}   // namespace

class QtWorkOrderCardWindowTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-work-order-card-wm")); }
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
    static TfEdServiceOrderVostrel *openRow(TfBrServiceOrderVostrel *list, const QString &id)
    {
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
            "the card shown");
        return card;
    }
    // The captions of the next pop-up menu, read and the menu closed by Esc.
    static void readMenu(QStringList *items, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [items, tries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                if (tries > 0) readMenu(items, tries - 1);
                return;
            }
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isVisible()) *items << a->text().remove(u'&').section(u'\t', 0, 0);
            menu->close();
        });
    }
};

// A customer code that no customer has, typed into the card's "Код на контрагент" and left by Tab: the field's
// lookup opens the customer card (411) for a new customer with the typed code, in front, and the program goes on (the
// two edits of the customer never hand the focus to each other without end); closed by its button without keeping it, the
// work order card is in front again and keeps the code typed.
TEST_F(QtWorkOrderCardWindowTest, ATypedCustomerCodeThatNoCustomerHasOpensItsLookupAndTheCardGoesOn)
{
    bool shown = false, back = false;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        const TFieldLine *line = card->FieldLine(QStringLiteral("N_Contragent_Code"));
        ASSERT_NE(line, nullptr);
        auto *editor = dynamic_cast<TControl *>(line->Editor);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(re::Click(editor));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
        // The program's clock runs on while the key is handled: a timer set now fires only when the event loop
        // turns again, which a focus handed back and forth without end never lets it do.
        bool turned = false;
        QTimer::singleShot(500, qApp, [&turned] { turned = true; });
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        TfBase *lookup = nullptr;
        shown = QtHelpers::waitUntil(
            [&lookup, card] {
                lookup = dynamic_cast<TfBase *>(re::FormInFront());
                return lookup && lookup != card && lookup->pblForm_Id == 411 && re::IsWindowShown(lookup);
            },
            "the customer card in front", 15000);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(QtHelpers::waitUntil([&turned] { return turned; }, "the event loop turning"));
        ASSERT_TRUE(re::WaitWindowSettled(lookup));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("dealer_work_order_typed_customer_lookup"));
        EXPECT_EQ(lookup->cdsMaster->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("1"));
        static QString question;
        Menu::answer(QMessageBox::No, &question);
        EXPECT_TRUE(re::PressCloseButton(lookup));
        back =
            QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the work order card in front", 15000);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Code"))->AsString(), QStringLiteral("1"));
        static QString leave;
        Menu::answer(QMessageBox::No, &leave);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(back);
}

// Every text the user reads on the work order card and on the offer card, opened from their lists: the captions of
// the fields, pages, buttons and grid columns on every page, the hints, the items of the "Документ" and "Ред" menus and
// the side panel's captions are Bulgarian. Names of outside programs and sites and the house's "Ok" button stand as
// they are.
struct TCardCase {
    const char *Node;
    const char *Id;
    const char *Picture;
};

class QtWorkOrderCardTextsTest : public QtWorkOrderCardWindowTest, public ::testing::WithParamInterface<TCardCase> {};

INSTANTIATE_TEST_SUITE_P(Cards, QtWorkOrderCardTextsTest,
                         ::testing::Values(TCardCase{"Работни карти", "SO-2-1", "dealer_work_order_texts"},
                                           TCardCase{"Сервизни оферти", "SQ-2-1", "dealer_service_offer_texts"}));

TEST_P(QtWorkOrderCardTextsTest, TheCardAndItsMenusSpeakBulgarian)
{
    const TCardCase cases[] = {GetParam()};
    // Words that are names, not English: the outside programs and sites (the vehicle check, the parts catalogue, the
    // damage valuation, the dealer network's site) and the dialogs' "Ok" of every screen of the house.
    static const QRegularExpression allowed(QStringLiteral("\\b(ORZ|Partikon|VIN|WEQ Web|DAT|Ok)\\b"));
    for (const TCardCase &c : cases) {
        QStringList english;
        const bool ran = runInCompany2([&] {
            rollOutMenu();
            auto *list = openNode<TfBaseBrowse>(6, QString::fromUtf8(c.Node));
            ASSERT_NE(list, nullptr) << c.Node;
            TDataSet *d = list->cdsMaster;
            int row = 0;
            for (d->First(); !d->Eof(); d->Next(), ++row)
                if (d->FieldByName(QStringLiteral("Id"))->AsString() == QLatin1String(c.Id)) break;
            ASSERT_FALSE(d->Eof()) << c.Id;
            d->First();
            re::ProcessPending();
            ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
            re::ProcessPending();
            ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
            TfBaseEditDocumentPanel *card = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card, list] {
                    card = dynamic_cast<TfBaseEditDocumentPanel *>(re::FormInFront());
                    return card && card != static_cast<TCustomForm *>(list) && re::IsWindowShown(card);
                },
                "the card shown", 15000));
            card->SetWindowState(wsMaximized);
            ASSERT_TRUE(re::WaitWindowSettled(card));
            QWidget *window = TQtUIService::WindowOf(card);
            QWidget *bar = TQtUIService::WidgetOf(card->ibFloat);
            QStringList texts;
            const auto read = [&] {
                for (QWidget *w : window->findChildren<QWidget *>()) {
                    // The side panel's rows show the order's data beside their captions: the captions are read
                    // from the panel below.
                    if (!w->isVisibleTo(window) || (bar && bar->isAncestorOf(w))) continue;
                    if (auto *l = qobject_cast<QLabel *>(w)) texts << l->text();
                    if (auto *b = qobject_cast<QAbstractButton *>(w)) texts << b->text();
                    if (auto *t = qobject_cast<QTabBar *>(w))
                        for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
                    if (auto *v = qobject_cast<QTableView *>(w))
                        for (int col = 0; v->model() && col < v->model()->columnCount(); ++col)
                            if (!v->isColumnHidden(col))
                                texts << v->model()->headerData(col, Qt::Horizontal).toString();
                    if (!w->toolTip().isEmpty()) texts << w->toolTip();
                }
            };
            QList<QPair<QTabBar *, int>> tabs;
            for (QTabBar *b : window->findChildren<QTabBar *>())
                for (int i = 0; i < b->count(); ++i) tabs << qMakePair(b, i);
            for (const auto &[tabBar, index] : tabs) {
                if (!tabBar->isVisible()) continue;
                EXPECT_TRUE(re::ClickTab(tabBar, index));
                re::RunEventLoop(100);
                read();
            }
            QtHelpers::save(TQtUIService::Grab(card), QString::fromUtf8(c.Picture));
            TAdvGlowButton *buttons[] = {card->btnDocument, card->btnLine};
            for (TAdvGlowButton *button : buttons) {
                QStringList items;
                readMenu(&items);
                EXPECT_TRUE(re::Click(button));
                EXPECT_TRUE(QtHelpers::waitUntil([&items] { return !items.isEmpty(); }, "the menu read"));
                texts << items;
            }
            for (int p = 0; p < card->ibFloat->PanelCount(); ++p) {
                texts << card->ibFloat->Panels(p)->Caption();
                for (int i = 0; i < card->ibFloat->Panels(p)->ItemCount(); ++i)
                    texts << card->ibFloat->Panels(p)->Items(i)->Caption()
                          << card->ibFloat->Panels(p)->Items(i)->Hint();
            }
            texts << window->windowTitle();
            for (QString t : texts) {
                t.remove(u'&');
                if (latin(QString(t).remove(allowed))) english << t;
            }
            english.removeDuplicates();
            // Nothing was changed: the card closes without a question (an answer waiting for none would take a
            // message of a later case).
            EXPECT_TRUE(Menu::closeByButton(card));
            EXPECT_TRUE(Menu::closeByButton(list));
        });
        EXPECT_TRUE(ran) << c.Node;
        EXPECT_EQ(english.join(u'|'), QString()) << c.Node;
    }
}

// The free quantities' transfer from the card's "Документ" menu, in a company whose inventory setup names a transit
// object: the choice of the objects (10760) shows the other object of the company in both lists, and one click on its
// Ok takes it off the screen at once, before the transfer of the free quantities is made (it stayed painted over the
// card for seconds, as if the click had not been taken), and opens the new transfer card (10411) to that object, in
// front; the card closed without keeping it.
TEST_F(QtWorkOrderCardWindowTest, TheObjectsChoiceOfAFreeQuantityTransferTakesItsFirstOk)
{
    exec(QStringLiteral("UPDATE C_InventorySetup SET DefaultTransitBG = '1' WHERE Id = '2'"));
    bool shown = false, clickedOnce = false, goneBeforeTransfer = false;
    QString received;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Трансфер на свободни количества"), &clicked);
        // The dialog runs its own loop: it is found, pictured and its Ok clicked from a timer.
        std::function<void(int)> onDialog = [&](int tries) {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->windowTitle() != QStringLiteral("Избор на обекти")) {
                if (tries > 0) QTimer::singleShot(50, qApp, [&onDialog, tries] { onDialog(tries - 1); });
                return;
            }
            shown = true;
            QTimer::singleShot(300, qApp, [&, dialog] {
                QtHelpers::save(dialog->grab().toImage(), QStringLiteral("dealer_work_order_transfer_objects"));
                QAbstractButton *ok = nullptr;
                for (auto *b : dialog->findChildren<QAbstractButton *>())
                    if (b->text().remove(u'&') == QStringLiteral("Ok")) ok = b;
                ASSERT_NE(ok, nullptr);
                // The first moment the program turns its events after the dialog is off the screen: the transfer is
                // not made yet (the closed dialog is not left painted over the card while it is made).
                QPointer<QWidget> shownDialog = dialog;
                auto *watch = new QTimer(qApp);
                watch->setInterval(0);
                QObject::connect(watch, &QTimer::timeout, qApp, [&goneBeforeTransfer, watch, shownDialog] {
                    if (shownDialog && shownDialog->isVisible()) return;
                    bool made = false;
                    for (int i = 0; i < Screen()->FormCount(); ++i)
                        if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->CheckQueryFormID(10411))
                            made = true;
                    goneBeforeTransfer = !made;
                    watch->stop();
                    watch->deleteLater();
                });
                watch->start();
                EXPECT_TRUE(re::ClickWidget(ok));
                // One click only: the dialog's loop ends by it or the case fails below.
                clickedOnce = true;
            });
        };
        QTimer::singleShot(50, qApp, [&onDialog] { onDialog(200); });
        EXPECT_TRUE(re::Click(card->btnDocument));
        TfBase *transfer = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&transfer, card] {
                transfer = dynamic_cast<TfBase *>(re::FormInFront());
                return transfer && transfer != card && transfer->CheckQueryFormID(10411) && re::IsWindowShown(transfer);
            },
            "the transfer card in front", 15000));
        if (transfer) {
            received = transfer->cdsMaster->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString();
            static QString drop;
            Menu::answer(QMessageBox::No, &drop);
            EXPECT_TRUE(re::PressCloseButton(transfer));
            EXPECT_TRUE(QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the card in front"));
        }
        // The order was not changed: the card closes without a question.
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(clickedOnce);
    EXPECT_TRUE(goneBeforeTransfer);
    EXPECT_EQ(received, QStringLiteral("1"));
}

}   // namespace QtWorkOrderCardWindowTestUnit

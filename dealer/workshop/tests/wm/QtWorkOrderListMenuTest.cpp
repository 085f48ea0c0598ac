// The dealer edition's work order list in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program, opened from the main window's "Дилърска версия" menu
// (folder "Сервиз") by the demo user of company 2: it lists the company's work orders, each with its reception's
// number, and no order of the workshop's own (one without a reception); it closes by Esc at 1280x800 and by its
// close button at 800x600. The work order card: its row clicked and Enter pressed in the list opens it; a save of an
// order whose driver is not checked is refused with nothing written; the contact person typed checks the driver; the
// save (Ctrl+S) stores it with its number and check list kept; it closes by its button, and opened again by Esc.
// Posting (F6): after the ORZ reminder a work order whose reception has no certificate is refused and not touched;
// with its certificate it is posted with its invoice and payment (the first kind in the kinds' dialog, in one server
// transaction), its contact person stored on its vehicle, and the books have no fault.
// Pictures go to <build>/screenshots.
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

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>

namespace QtWorkOrderListMenuTestUnit {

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
};

}   // namespace

class QtWorkOrderListMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-work-orders-wm")); }
    // The client as the demo user of company 2 (its workshop's business group), body once the main window shows.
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
    // The main window's menu rolled out (this user's is rolled in at the left edge: its caption tab clicked).
    static void rollOutMenu()
    {
        if (fMain->AdvTPMainMenu->RolledOut()) return;
        QWidget *strip = TQtUIService::WidgetOf(fMain->AdvTPTMainMenu);
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20)));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out"));
    }
    // While the list given is held elsewhere: each message box answered with Yes (else its accepting button), its
    // text kept; the kinds' dialog answered with the option one below the first (Down, Enter).
    static void answerAll(std::shared_ptr<QStringList> texts, int downs, int tries = 1500)
    {
        QTimer::singleShot(20, qApp, [texts, downs, tries] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible() &&
                (texts->isEmpty() || texts->last() != box->text() + u'#' + QString::number(quintptr(box)))) {
                *texts << box->text() + u'#' + QString::number(quintptr(box));
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *kinds = dynamic_cast<TfSelectOption *>(Screen()->Forms(i));
                    kinds && re::IsWindowShown(kinds) && !texts->contains(QStringLiteral("kinds"))) {
                    *texts << QStringLiteral("kinds");
                    QtHelpers::save(TQtUIService::Grab(kinds), QStringLiteral("dealer_work_order_post_kinds"));
                    // The option chosen by the arrows (Down, Up for the first: a choice made, not the one given).
                    re::PressKey(kinds, Qt::Key_Down);
                    if (downs == 0) re::PressKey(kinds, Qt::Key_Up);
                    for (int d = 1; d < downs; ++d) re::PressKey(kinds, Qt::Key_Down);
                    re::PressKey(kinds, Qt::Key_Return);
                }
            if (tries > 0 && texts.use_count() > 1) answerAll(texts, downs, tries - 1);
        });
    }
    // F6 pressed on the card, every question answered as answerAll does until `done` holds; the texts asked.
    static QStringList postByF6(TfEdServiceOrderVostrel *card, int downs, const std::function<bool(int)> &done)
    {
        auto answers = std::make_shared<QStringList>();
        answerAll(answers, downs);
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F6));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&answers, done] { return QApplication::activeModalWidget() == nullptr && done(int(answers->size())); },
            "the posting's end", 30000))
            << answers->join(u'|').toStdString() << " / "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "")
            << " "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->windowTitle().toStdString()
                                                  : std::string());
        re::RunEventLoop(300);
        QStringList asked;
        for (const QString &t : *answers) asked << t.section(u'#', 0, 0);
        answers.reset();
        re::RunEventLoop(100);
        return asked;
    }
    // The row of the list clicked and Enter pressed: the work order card shown.
    static TfEdServiceOrderVostrel *openRow(TfBrServiceOrderVostrel *list, const QString &id)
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
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) {
            ADD_FAILURE() << "the row of " << id.toStdString() << " not clicked";
            return nullptr;
        }
        re::ProcessPending();
        EXPECT_EQ(d->FieldByName(QStringLiteral("Id"))->AsString(), id);
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        TfEdServiceOrderVostrel *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdServiceOrderVostrel>()) != nullptr && re::IsWindowShown(card);
            },
            "the card shown");
        return card;
    }
};

TEST_F(QtWorkOrderListMenuTest, TheListFromTheMenuShowsTheReceptionsWorkOrdersAndCloses)
{
    // What the database holds: company 2's work orders (those of a reception) with their receptions' numbers.
    const QList<QStringList> expected =
        rows(QStringLiteral("SELECT h.Id, m.DocumentNo FROM D_ServiceOrderHeader h JOIN D_MainServiceOrder m ON "
                            "m.Comp_Id = h.Comp_Id AND m.Id = h.ServiceMaster_Id WHERE h.Comp_Id = '2' ORDER BY "
                            "h.DocumentDate, h.DocumentNo"));
    ASSERT_FALSE(expected.isEmpty());
    const bool ran = runInCompany2([&] {
        for (const QSize &size : {QSize(1280, 800), QSize(800, 600)}) {
            const QString s = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            SCOPED_TRACE(s.toStdString());
            fMain->SetBounds(0, 0, size.width(), size.height());
            re::ProcessPending();
            re::RunEventLoop(200);
            rollOutMenu();
            auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
            ASSERT_NE(list, nullptr);
            TDataSet *d = list->cdsMaster;
            QList<QStringList> shown;
            for (d->First(); !d->Eof(); d->Next())
                shown << QStringList{d->FieldByName(QStringLiteral("Id"))->AsString(),
                                     d->FieldByName(QStringLiteral("MainDocument_No"))->AsString()};
            EXPECT_EQ(shown, expected);
            d->First();
            re::RunEventLoop(100);
            QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_work_orders_%1").arg(s));
            if (size.width() == 1280)
                EXPECT_TRUE(Menu::closeByEsc(list));
            else
                EXPECT_TRUE(Menu::closeByButton(list));
        }
    });
    EXPECT_TRUE(ran);
}

TEST_F(QtWorkOrderListMenuTest, TheCardOpensByEnterChecksTheDriverAndSavesWithItsNumber)
{
    // The order of the first reception, its driver not yet checked.
    exec(QStringLiteral("UPDATE D_ServiceOrderHeader SET _DriverChecked = 0, _Contact_Id = NULL WHERE Comp_Id = '2' "
                        "AND Id = 'SO-2-1';"));
    const QString checkList =
        stored(QStringLiteral("SELECT CheckData FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    ASSERT_FALSE(checkList.isEmpty());
    const QString stamp =
        stored(QStringLiteral("SELECT C_Datetime FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    QString refused;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("MainDocument_No"))->AsString(),
                  QStringLiteral("ПР00000001"));
        EXPECT_EQ(card->cdsDetail->RecordCount(), 4);
        // Parts are priced for the invoiced customer, whom the sale check reads too.
        EXPECT_EQ(card->GetCheckSaleField(chfnContrId),
                  card->cdsMaster->FindField(QStringLiteral("InvToContragent_Id")));

        // The reception's page: its tab clicked.
        QTabBar *bar = nullptr;
        int page = -1;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == QStringLiteral("Приемане")) {
                    bar = b;
                    page = i;
                }
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(page).center()));
        auto type = [card](const char *field, const QString &value) {
            TControl *editor = re::FindControl(card, QStringLiteral("ed") + QString::fromLatin1(field));
            ASSERT_NE(editor, nullptr) << field;
            ASSERT_TRUE(QtHelpers::waitUntil([editor] { return TQtUIService::WidgetOf(editor)->isVisible(); },
                                             "the editor shown"));
            EXPECT_TRUE(re::Click(editor));
            if (auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(editor))) line->selectAll();
            for (const QChar ch : value) EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::NoModifier, QString(ch)));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
            re::ProcessPending();
        };

        // The driver's name typed and saved with the driver not checked: refused, said, nothing written.
        type("DriverName", QStringLiteral("Иван Петров"));
        Menu::answer(QMessageBox::Ok, &refused);
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([&refused] { return !refused.isEmpty(); }, "the refusal"));
        re::ProcessPending();
        EXPECT_EQ(stored(QStringLiteral("SELECT C_Datetime FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = "
                                        "'SO-2-1'")),
                  stamp);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DriverName"))->AsString(),
                  QStringLiteral("Иван Петров"));

        // The contact person typed checks the driver.
        type("_Contact_Id", QStringLiteral("Петър Колев"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("_DriverChecked"))->AsInteger(), 1);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_card"));

        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved"));
        EXPECT_TRUE(card->pblSuccessSave);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString(), QStringLiteral("СП00000001"));
        EXPECT_TRUE(Menu::closeByButton(card));

        // Opened again: what was saved is read back; Esc closes it.
        card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("_Contact_Id"))->AsString(),
                  QStringLiteral("Петър Колев"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_TRUE(refused.contains(QStringLiteral("шофьора"))) << refused.toStdString();
    // One save reached the server: its number, the contact and the checked driver; the check list the workshop's
    // card wrote is kept.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT DocumentNo, _Contact_Id, DriverName, _DriverChecked, CheckData = '%1', "
                            "C_Datetime <> '%2' "
                            "FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'")
                 .arg(checkList, stamp)),
        (QList<QStringList>{{QStringLiteral("СП00000001"), QStringLiteral("Петър Колев"), QStringLiteral("Иван Петров"),
                             QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}}));
}

TEST_F(QtWorkOrderListMenuTest, PostingRefusesAWorkOrderWithoutCertificateAndPostsWithPayment)
{
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    // The reception's certificate taken away for the first try; a contact person with a quote in it.
    exec(QStringLiteral("UPDATE D_CarInspectionVostrel SET SrvOrder_Id = 'MSO-2-X' WHERE Comp_Id = '2' AND Id = "
                        "'CI-2-1'; UPDATE D_ServiceOrderHeader SET _Contact_Id = 'Д''Арсо Колев', _DriverChecked = 1 "
                        "WHERE Comp_Id = '2' AND Id = 'SO-2-1';"));
    const QString stamp =
        stored(QStringLiteral("SELECT C_Datetime FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    const QString vehicle =
        stored(QStringLiteral("SELECT SrvItem_Id FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    ASSERT_FALSE(vehicle.isEmpty());
    QStringList refusal, posting;
    QString afterRefusal;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        // Two boxes: the reminder, then the refusal.
        refusal = postByF6(card, 0, [](int asked) { return asked >= 2; });
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return re::IsWindowShown(card); }, "the card back"));
        afterRefusal =
            stored(QStringLiteral("SELECT C_Datetime FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));

        // The certificate back: posted with its invoice and payment.
        exec(QStringLiteral("UPDATE D_CarInspectionVostrel SET SrvOrder_Id = 'MSO-2-1' WHERE Comp_Id = '2' AND Id = "
                            "'CI-2-1';"));
        posting = postByF6(card, 0, [this](int) {
            return stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Comp_Id = '2' AND Id = "
                                         "'SO-2-1'")) == QStringLiteral("1");
        });
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_posted"));
        EXPECT_TRUE(card->cdsMaster->IsEmpty());
        EXPECT_TRUE(Menu::closeByEsc(card));
        // The list read again: the posted order is not among the open ones.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [list] { return !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1")), {}); },
            "the list without the posted order"));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    ASSERT_GE(refusal.size(), 2) << refusal.join(u'|').toStdString();
    EXPECT_TRUE(refusal[0].contains(QStringLiteral("ORZ"))) << refusal[0].toStdString();
    EXPECT_TRUE(refusal[1].contains(QStringLiteral("свидетелство"))) << refusal[1].toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("kinds")));
    EXPECT_EQ(afterRefusal, stamp);
    EXPECT_TRUE(posting.contains(QStringLiteral("kinds"))) << posting.join(u'|').toStdString();
    EXPECT_TRUE(posting.value(0).contains(QStringLiteral("ORZ"))) << posting.join(u'|').toStdString();
    // The user is told the document the order became.
    const QString invoiceNo = stored(QStringLiteral("SELECT i.DocumentNo FROM D_SaleInvoiceHeader i JOIN "
                                                    "D_PostServiceOrderHeader p ON p.Comp_Id = i.Comp_Id AND "
                                                    "p.Invoice_Id = i.Id WHERE p.Comp_Id = '2' AND p.Id = 'SO-2-1'"));
    ASSERT_FALSE(invoiceNo.isEmpty());
    EXPECT_TRUE(posting.last().contains(invoiceNo)) << posting.join(u'|').toStdString();
    // Posted by the first kind (an invoice and its payment), the edition's columns with it; the vehicle
    // has the order's contact person, quote and all.
    EXPECT_EQ(stored(QStringLiteral("SELECT PostKind || ':' || (Invoice_Id IS NOT NULL) || ':' || ServiceMaster_Id || "
                                    "':' || IsStayVehicle || ':' || WorkStatus FROM D_PostServiceOrderHeader WHERE "
                                    "Comp_Id = '2' AND Id = 'SO-2-1'")),
              QStringLiteral("0:1:MSO-2-1:0:3"));
    EXPECT_EQ(
        stored(QStringLiteral("SELECT _Contact_id FROM N_SrvItem WHERE Comp_Id = '2' AND Id = '%1'").arg(vehicle)),
        QStringLiteral("Д'Арсо Колев"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace QtWorkOrderListMenuTestUnit

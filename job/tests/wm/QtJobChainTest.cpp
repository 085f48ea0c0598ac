// A job's stage carried to an invoiced entry in the running client under a real window manager, against the server
// program, as the user does it from the main window's sales tree: the stage reassigned and set to done on its card and
// saved, its notices received by a local SMTP server (STARTTLS, login); the stage's hours charged through the job
// journal its card makes ("Документ" > "Генериране на журнал към проект") and posted; the job's item shipment posted;
// the hours' entry loaded into the customer's sale document ("Документ" > "Зареди запис от проект", 2640), ticked
// and chosen, the document saved and posted from the list, and the entry marked invoiced. The books are checked after
// each posting (pictures in <build>/screenshots).
#include "job/journal/uJobJournal.h"
#include "job/shipments/uEdItemJobShip.h"
#include "job/stages/uJobStages.h"
#include "sales/documents/uBrSale.h"
#include "sales/documents/uEdSale.h"
#include "sales/orders/uBrSelectJobEntry.h"

#include "appserver/db/Database.h"
#include "base/office/tests/OfficeTestServers.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsNet.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtWidgets/QTableView>

#include <memory>

namespace QtJobChainTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The SMTP server is started with this account and password, and mailAt stores the same pair in
// the client's mail settings. The two have to agree for the login to succeed.
const char *const kAccount = "corvan@demotrade.bg";
const char *const kPassword = "DemoMail#2026";

// Brings the named helpers of MenuRunTest into a struct, where they are public, so that postBy and
// the test body can call them from outside that class.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::whenMenu;
};

// Waits until a screen of type T exists and its window is really visible, since clicks and keys
// need a shown window. It returns null when no such screen was found in time, so callers check the
// pointer before using it.
template <class T> T *shown(const char *what)
{
    T *screen = nullptr;
    QtHelpers::waitUntil([&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
                         what);
    return screen;
}

// Answers every message box while it lives (a question with Yes, any other with OK) and keeps their texts.
class TAnswering {
public:
    // The texts and the alive flag are shared with the timer's function, so they outlast this
    // object if a timer is still pending when it goes.
    TAnswering() : m_texts(std::make_shared<QStringList>()), m_alive(std::make_shared<bool>(true)) { next(); }
    // A timer that fires later sees the flag and returns before it touches any member of the
    // destroyed object.
    ~TAnswering() { *m_alive = false; }
    QStringList Texts() const { return *m_texts; }

private:
    void next()
    {
        // A one-shot timer that arms itself again, looking for a modal box about every 30 ms.
        // Polling is needed because the code that shows a box waits for its answer and cannot
        // answer it itself.
        QTimer::singleShot(30, qApp, [this, texts = m_texts, alive = m_alive] {
            if (!*alive) return;
            // Each box is handled once, even if it is still on screen at the next tick. The
            // QPointer entries turn null when a box is deleted, so a later box at the same address
            // is not taken for one already answered.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                box && !m_seen.contains(box)) {
                m_seen << box;
                *texts << box->text();
                // The standard Yes button is preferred, then a button with the Yes role, then one
                // with the accept role, which is where OK belongs. This also covers boxes whose
                // buttons were added with their own captions.
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                // A box without a suitable button, or one whose click failed, is rejected so that
                // it cannot block the run.
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            next();
        });
    }
    std::shared_ptr<QStringList> m_texts;
    std::shared_ptr<bool> m_alive;
    QList<QPointer<QMessageBox>> m_seen;
};

// The button's menu item, every message answered; true once done holds.
bool postBy(TControl *button, const QString &item, const std::function<bool()> &done, QStringList *said)
{
    // Created before the click, so that boxes raised by the posting find someone to answer them.
    TAnswering answers;
    bool picked = false;
    // Armed before the click, because the menu appears as a result of it and has to be answered
    // while it is open.
    Menu::whenMenu(item, &picked);
    EXPECT_TRUE(re::Click(button));
    // The end of a posting is judged by the caller's condition, which in this test reads the
    // database, and not by a message on screen. It has up to 30 seconds.
    const bool posted = QtHelpers::waitUntil(done, "posted", 30000);
    // Gives messages that appear just after the posting time to be shown and answered before
    // answers is destroyed.
    re::RunEventLoop(300);
    if (said) *said = answers.Texts();
    // Both parts count: a condition that held without the menu item being picked does not pass as
    // a posting.
    return picked && posted;
}

// Prepares a client that can send real mail to a local server: its own certificate authority, a
// spool folder for received mails and known users, accounts and notification rules. The port is
// filled in later by mailAt, once the server runs.
class QtJobChainTest : public ServerMenuRunTest {
protected:
    void SetUp() override
    {
        SetUpMenuRun(QStringLiteral("job-chain-wm"));
        // A fatal failure inside SetUpMenuRun leaves that function but not this one, so it is
        // checked before the temporary folder is used.
        if (HasFatalFailure()) return;
        office_test::MakeAuthority(tmp->path() + QStringLiteral("/pki"), QStringLiteral("trusted"));
        // Kept so that TearDown can put the settings back; SetTransferSettings is not tied to this
        // fixture, and a later test would otherwise run with this certificate file.
        old = TransferSettings();
        TTransferSettings s = old;
        // The SMTP server's certificate comes from the same folder as this authority file, which
        // lets the client verify it during STARTTLS.
        s.CAFile = tmp->path() + QStringLiteral("/pki/trusted-ca.pem");
        SetTransferSettings(s);
        spool = tmp->path() + QStringLiteral("/spool");
        QDir().mkpath(spool);
        // The users of resource 1 (IVAN, two mail accounts) and of resource 2 (DEMO, one); the setup notifies on
        // every save of a stage set to done.
        exec(QStringLiteral(
            "UPDATE N_Users SET Resource_Id = '1' WHERE Comp_Id = '1' AND Id = 'IVAN';"
            "UPDATE N_Users SET Resource_Id = '2' WHERE Comp_Id = '1' AND Id = 'DEMO';"
            "DELETE FROM N_EMailAccount WHERE Comp_Id = '1' AND User_Id IN ('IVAN', 'DEMO');"
            "INSERT INTO N_EMailAccount (Id, Comp_Id, User_Id, Host, Port, Account_Id, Description) VALUES "
            "('EA-T-1', '1', 'IVAN', 'x', 25, 'ivan@demotrade.bg', 'Служебен'), "
            "('EA-T-2', '1', 'IVAN', 'x', 25, 'ivan.petrov@demotrade.bg', 'Личен'), "
            "('EA-T-3', '1', 'DEMO', 'x', 25, 'demo@demotrade.bg', NULL);"
            "UPDATE C_JobSetup SET ResourceNotifyCondition = 1, ResourceNotifyStatus = 4 WHERE Id = '1';"));
    }
    void TearDown() override
    {
        SetTransferSettings(old);
        ServerMenuRunTest::TearDown();
    }
    void mailAt(int port)
    {
        // The password is stored encoded with the same number that SendMailTo uses to decode it.
        // Quotes are doubled because it stands in an SQL literal. Account and password are put in
        // by one arg call, so a percent sign in the encoded text is not taken for a marker.
        exec(QStringLiteral("UPDATE S_Quillaset SET MailHost = '127.0.0.1', SMTPPort = %1, MailFrom = '%2', "
                            "MailFromPassword = '%3';")
                 .arg(port)
                 .arg(QLatin1String(kAccount), StrEncode(QString::fromLatin1(kPassword), 21845).replace(u'\'', "''")));
    }
    // The recipients of the mails the SMTP server received, one text a mail.
    QStringList mails()
    {
        QStringList out;
        // The server's files are numbered from 1, and the first missing or empty one ends the
        // count. With mail1.env and mail2.env present the list has two entries, in the order of
        // their numbers.
        for (int n = 1;; ++n) {
            const QByteArray env = office_test::ReadBytes(spool + QStringLiteral("/mail%1.env").arg(n));
            if (env.isEmpty()) break;
            // The first line is the sender and the rest are recipients, so a file of three lines
            // gives one text with two addresses joined by a comma.
            QStringList to = QString::fromUtf8(env).split(u'\n', Qt::SkipEmptyParts);
            to.removeFirst();   // the sender
            out << to.join(u',');
        }
        return out;
    }
    TTransferSettings old;
    QString spool;
};
}   // namespace

TEST_F(QtJobChainTest, AStageIsNotifiedItsHoursChargedItemsShippedAndTheEntryInvoiced)
{
    // Lives to the end of the test, so it is there for each mail the client sends. It writes to
    // the spool that mails() reads.
    office_test::TServerProcess smtp(office_test::TransferServers(),
                                     {"smtp", spool, tmp->path() + "/pki/trusted-server.pem",
                                      tmp->path() + "/pki/trusted-server.key", kAccount, kPassword});
    ASSERT_GT(smtp.port, 0) << smtp.Errors().toStdString();
    // Possible only now, since the port is known once the server has started.
    mailAt(smtp.port);
    // A second connection to the database of the run, on which the ledger is checked after each
    // posting.
    Database db;
    db.Open(databasePath(), QString());
    TLedgerCheck ledger(db);
    // Declared outside the client run: the journal posting fills it, the invoice steps search by
    // it, and the checks after the run use it again.
    QString entry;
    QStringList said;
    // An ASSERT inside this function leaves only the function, not the test. The steps after it
    // are skipped, and the code below the run is still reached.
    const bool ran = runClient([&] {
        // The stage reassigned to resource 2 and done: saved, then both resources' users notified.
        auto *stages = ServerMenuRunTest::openNode<TfBrJobStage>(5, QStringLiteral("Етапи на проекти"));
        ASSERT_NE(stages, nullptr);
        ASSERT_TRUE(stages->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("JS-1-2")), {}));
        EXPECT_TRUE(re::Click(stages->dbgMaster));
        // Located again because the click that gives the grid the focus can also move to the row
        // under the pointer. Ctrl+Enter must open JS-1-2.
        ASSERT_TRUE(stages->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("JS-1-2")), {}));
        EXPECT_TRUE(re::PressKey(stages, Qt::Key_Return, Qt::ControlModifier));
        auto *stage = shown<TfEdJobStage>("the stage's card shown");
        ASSERT_NE(stage, nullptr);
        TClientDataSet *s = stage->cdsMaster;
        // The values are set on the card's dataset and not typed. Setting Status to 4 still fires
        // the field's change event, so the end date is filled as it would be for a user.
        s->Edit();
        s->FieldByName(QStringLiteral("AssignedToResource_Id"))->SetAsString(QStringLiteral("2"));
        s->FieldByName(QStringLiteral("Status"))->SetAsInteger(4);
        {
            // Limited to this block, so that it is gone before the menu steps below, where postBy
            // brings its own.
            TAnswering answers;
            EXPECT_TRUE(re::PressKey(stage, Qt::Key_S, Qt::ControlModifier));
            // Two mails are expected because the stage changes hands: one to the previous assignee
            // and one to the current resources. On failure the answered messages and the mails
            // found so far are printed.
            EXPECT_TRUE(QtHelpers::waitUntil([this] { return mails().size() == 2; }, "the notices sent", 20000))
                << answers.Texts().join(u'|').toStdString() << mails().join(u'|').toStdString();
        }
        EXPECT_EQ(stored(QStringLiteral("SELECT AssignedToResource_Id || ' ' || Status FROM N_JobStages WHERE Id = "
                                        "'JS-1-2'")),
                  "2 4");
        // The order matters. Resource 1, which loses the stage, is told first, in one mail to both
        // of its accounts; resource 2 follows. A separate mail for each account would make three
        // entries and fail.
        EXPECT_EQ(mails(),
                  (QStringList{QStringLiteral("ivan@demotrade.bg,ivan.petrov@demotrade.bg"),
                               QStringLiteral("demo@demotrade.bg")}));

        // Its hours through the job journal the card makes: 3 hours, chargeable, posted.
        bool picked = false;
        Menu::whenMenu(QStringLiteral("Генериране на журнал към проект"), &picked);
        // The button is fetched by its component name, the one given in the card's screen text.
        auto *stageButton = dynamic_cast<TControl *>(stage->FindComponent(QStringLiteral("btnStage")));
        ASSERT_NE(stageButton, nullptr);
        EXPECT_TRUE(re::Click(stageButton));
        auto *journal = shown<TfJobJournal>("the job journal shown");
        ASSERT_NE(journal, nullptr);
        TClientDataSet *l = journal->cdsMaster;
        // The journal line made by the copy may still be open for editing, so Edit is called only
        // when the dataset is browsing.
        if (l->State() == dsBrowse) l->Edit();
        // Three hours is the figure followed through the chain: the posted entry is searched by
        // it, and the sale line is expected to carry the same 3.
        l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(3);
        l->FieldByName(QStringLiteral("Chargeable"))->SetAsInteger(1);
        // Puts the line into the client's dataset; Ctrl+S below sends it to the server, which must
        // happen before the posting.
        l->Post();
        const QString line = l->FieldByName(QStringLiteral("Id"))->AsString();
        QtHelpers::save(TQtUIService::Grab(journal), QStringLiteral("job_chain_journal"));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(postBy(
            journal->btnPosting, QStringLiteral("Осчетоводи"),
            [this, &entry] {
                // The Id stays empty until an entry for this stage with 3 hours is both posted and
                // chargeable. The first one found ends the wait and is kept for the sale document.
                entry =
                    stored(QStringLiteral("SELECT Id FROM G_LJobEntry WHERE JobStage_Id = 'JS-1-2' AND Quantity = 3 "
                                          "AND Posted = 1 AND Chargeable = 1"));
                return !entry.isEmpty();
            },
            &said))
            << said.join(u'|').toStdString() << " line " << line.toStdString();
        // An empty list means that the ledger check found nothing to object to after this posting;
        // the same check follows the shipment and the invoice.
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_TRUE(Menu::closeByEsc(journal));
        // Screens are closed from the last opened back to the first: journal, then card, then
        // list.
        EXPECT_TRUE(Menu::closeByButton(stage));
        EXPECT_TRUE(Menu::closeByEsc(stages));

        // The job's cement shipped: its line posted, its entry out of the store at the server's cost.
        auto *ship = ServerMenuRunTest::openNode<TfEdItemJobShip>(5, QStringLiteral("Изписване на стоки към проекти"));
        ASSERT_NE(ship, nullptr);
        EXPECT_TRUE(postBy(
            ship->btnPost, QStringLiteral("Осчетоводи"),
            [this] {
                // Counting to exactly 1 means that a shipment line posted twice would not satisfy
                // the condition.
                return stored(QStringLiteral("SELECT count(*) FROM G_LJobEntry WHERE SourceLine_Id = 'SHIP-1-1' AND "
                                             "Posted = 1")) == "1";
            },
            &said))
            << said.join(u'|').toStdString();
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_TRUE(Menu::closeByButton(ship));

        // The hours' entry into the customer's sale document, ticked on its mark and chosen.
        auto *list = ServerMenuRunTest::openNode<TfBrSale>(5, QStringLiteral("Списък на документите за продажба"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        auto *sale = shown<TfEdSale>("the sale document shown");
        ASSERT_NE(sale, nullptr);
        Menu::whenMenu(QStringLiteral("Зареди запис от проект"), &picked);
        EXPECT_TRUE(re::Click(sale->btnDocument));
        auto *entries = shown<TfBrSelectJobEntry>("the job entries shown");
        ASSERT_NE(entries, nullptr);
        // The entry posted above has to be offered for this document; if it is absent, the chain
        // stops here and not at a later, less clear step.
        ASSERT_TRUE(entries->cdsMaster->Locate(QStringLiteral("Id"), Variant(entry), {}));
        QTableView *view = DataGridViewOf(entries->dbgMaster);
        ASSERT_NE(view, nullptr);
        // The mark column is searched by its caption, so the test does not depend on the order of
        // columns. If it stays at -1, the assertion below ends the run before an invalid cell is
        // clicked.
        int mark = -1;
        for (int col = 0; col < view->model()->columnCount(); ++col)
            if (view->model()->headerData(col, Qt::Horizontal).toString() == QStringLiteral("Маркиран")) mark = col;
        ASSERT_GE(mark, 0);
        // RecNo counts from 1 and the view's rows from 0, so record 4 is row 3.
        const int row = entries->cdsMaster->RecNo() - 1;
        // visualRect gives coordinates within the viewport, so the viewport is the widget to
        // click, at the middle of the mark cell.
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(row, mark)).center()));
        // The choice is confirmed only after the tick has reached the dataset, since the click is
        // first handled by the view.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [entries] { return entries->cdsMaster->FieldByName(QStringLiteral("marked"))->AsInteger() == 1; },
            "the entry ticked"));
        QtHelpers::save(TQtUIService::Grab(entries), QStringLiteral("job_chain_entries"));
        EXPECT_TRUE(re::Click(entries->btnOK));
        EXPECT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfBrSelectJobEntry>() == nullptr; }, "the choice made"));
        // The chosen entry must have become a line of the document that refers back to it, with
        // the hours from the journal.
        EXPECT_TRUE(sale->cdsDetail->Locate(QStringLiteral("JobEntry_Id"), Variant(entry), {}));
        EXPECT_DOUBLE_EQ(sale->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 3);
        QtHelpers::save(TQtUIService::Grab(sale), QStringLiteral("job_chain_sale"));
        EXPECT_TRUE(re::PressKey(sale, Qt::Key_S, Qt::ControlModifier));
        // Checked in the database because the posting below starts from the list and works on the
        // stored document, not on the open card.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this, &entry] {
                return stored(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0001' AND "
                                             "JobEntry_Id = '%1'")
                                  .arg(entry)) == "1";
            },
            "the document saved"));
        EXPECT_TRUE(Menu::closeByEsc(sale));

        // Posted from the list: the entry invoiced.
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
        EXPECT_TRUE(postBy(
            list->btnPost, QStringLiteral("Осчетоводи"),
            [this, &entry] {
                // The flag on the job entry is awaited, not one on the document, because it shows
                // that the invoice reached back to the hours.
                return stored(QStringLiteral("SELECT Invoiced FROM G_LJobEntry WHERE Id = '%1'").arg(entry)) == "1";
            },
            &said))
            << said.join(u'|').toStdString();
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    // Fails the test if the client run itself did not succeed; the checks below rely on what it
    // stored.
    ASSERT_TRUE(ran);
    // The invoice that took the entry, once.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceLine WHERE JobEntry_Id = '%1'").arg(entry)),
              "1");
    // The link is checked from both sides: one invoice line names the entry, and the entry names
    // its invoice.
    EXPECT_FALSE(stored(QStringLiteral("SELECT SaleInvoice_Id FROM G_LJobEntry WHERE Id = '%1'").arg(entry)).isEmpty());
}

}   // namespace QtJobChainTestUnit

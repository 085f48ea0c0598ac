// The job screens in the running client under a real window manager, against the server program, opened from the
// main window's sales tree as the user opens them (pictures in <build>/screenshots): the job list and, by Ctrl+Enter,
// the card of a job; the job entry list and the card of a waiting entry, posted by its button "Осчетов..." and the
// menu item, the question answered Yes; the windows close by their close buttons and by Esc.
// (The card's notice that the entry is posted stays over it a while: the card closes by its button.)
// The item shipments, posted and printed by "Осчетоводяване и печат": the line the server takes is printed through
// the print form's choice, the refused one is shown with its reason and printed never; the grid is read again.
// The job card's menu "Проект" opens the job's entries and its comments; the start and finish times typed into the
// entry card's pickers give the hours the entry is posted with. A stage saved on its card by a seller notifies, after the save
// went through, every mail account of the users of its resources at a local SMTP server (STARTTLS, login, the
// server's certificate trusted through the transfer settings); a save refused because another user changed the stage
// meanwhile notifies nobody; the card's "Документ" opens the stage's attached files. A journal line takes the rate of
// the VAT product group typed into it, and its amounts follow at that rate.
#include "job/entries/uBrJobEntry.h"
#include "job/entries/uEdJobEntry.h"
#include "job/jobs/uBrJobs.h"
#include "job/jobs/uEdJob.h"
#include "job/journal/uJobJournal.h"
#include "job/shipments/uEdItemJobShip.h"
#include "job/stages/uJobStages.h"

#include "appserver/db/Database.h"
#include "base/office/tests/OfficeTestServers.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsNet.h"
#include "platform/qt/QtDataGrid.h"
#include "testkit/LedgerCheck.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtWidgets/QTableView>

namespace QtJobMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The menu-run helpers of the test kit, without its in-process server.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
    using MenuRunTest::whenModal;
};

// Answers the next message box whose text is not `other` (the one just answered, while it closes) by its OK button,
// keeping its text.
void answerNext(const QString &other, QString *text, int tries = 1000)
{
    QTimer::singleShot(20, qApp, [other, text, tries] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QAbstractButton *ok = box ? box->button(QMessageBox::Ok) : nullptr;
        if (box && !ok)
            for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                if (box->buttonRole(x) == QMessageBox::AcceptRole) ok = x;
        if (box && box->isVisible() && box->text() != other && ok && re::ClickWidget(ok)) {
            *text = box->text();
        } else if (tries > 0) {
            answerNext(other, text, tries - 1);
        } else {
            ADD_FAILURE() << "no message after " << other.toStdString();
        }
    });
}

// Text typed by its keys into the widget in focus.
void type(TCustomForm *form, const QString &text)
{
    for (QChar ch : text) {
        const ushort u = ch.toUpper().unicode();
        re::PressKey(form, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(ch));
    }
    re::ProcessPending();
}

// The cell of the grid's row under the column of the caption.
QModelIndex cellOf(QTableView *view, int row, const QString &caption)
{
    QAbstractItemModel *m = view->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption) return m->index(row, c);
    return {};
}

// Cyrillic text as Windows-1251 bytes (the letters А-я; the rest as Latin-1).
QByteArray cp1251(const QString &text)
{
    QByteArray out;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        out.append(char(u >= 0x410 && u <= 0x44F ? u - 0x350 : u));
    }
    return out;
}

// A quoted-printable text decoded (soft line breaks dropped, =XX as its byte, anything else as it stands).
QByteArray unquoted(const QByteArray &text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && text.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else if (text[i] == '=' && text.mid(i + 1, 1) == "\n") {
            i += 1;
        } else if (bool ok = false; text[i] == '=' && (text.mid(i + 1, 2).toInt(&ok, 16), ok)) {
            out.append(char(text.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

// The printer the print jobs go to: each job's document is written as a PDF and its text kept.
class TPdfPrinters : public IReportPrinters {
public:
    explicit TPdfPrinters(QString file) : pdf(std::move(file)) {}
    QStringList Printers() override { return {QStringLiteral("Склад")}; }
    QString DefaultPrinter() override { return QStringLiteral("Склад"); }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &Doc, const TReportPrintJob &, QString &Error) override
    {
        if (!WriteReportFile(Doc, pdf, Error)) return false;
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(20000);
        jobs << QString::fromUtf8(p.readAllStandardOutput());
        return true;
    }
    bool SetupDialog(const QString &) override { return false; }
    QString pdf;
    QStringList jobs;
};

class QtJobMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("job-menu-wm")); }
    // Opens a screen by a click on its node of the sales tree.
    template <class T> static T *openNode(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // Ctrl+Enter on the list's current row opens its card.
    template <class C, class L> static C *openCard(L *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        C *card = nullptr;
        QtHelpers::waitUntil([&card] { return (card = FindOpenScreen<C>()) != nullptr && re::IsWindowShown(card); },
                             "the card shown");
        return card;
    }
};
}   // namespace

TEST_F(QtJobMenuTest, AJobIsOpenedAndAWaitingEntryIsPostedFromItsCard)
{
    QString question;
    const bool ran = runClient([&] {
        auto *jobs = openNode<TfBrJobs>(QStringLiteral("Списък на проектите"));
        ASSERT_NE(jobs, nullptr);
        auto *job = openCard<TfEdJob>(jobs, QStringLiteral("ПР000001"));
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "ПР000001");
        EXPECT_EQ(job->cdsDetail->RecordCount(), 3);   // its stages
        QtHelpers::save(TQtUIService::Grab(job), QStringLiteral("job_card"));
        // "Проект" drops down the job's entries and comments; "Записи" lists the entries of this job only.
        bool records = false;
        Menu::whenMenu(QStringLiteral("Записи"), &records);
        EXPECT_TRUE(re::Click(re::FindControl(job, QStringLiteral("btnProject"))));
        TfBrJobEntry *ofJob = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&ofJob] { return (ofJob = FindOpenScreen<TfBrJobEntry>()) != nullptr && re::IsWindowShown(ofJob); },
            "the job's entries shown"));
        EXPECT_TRUE(records);
        if (ofJob) {
            QStringList jobs;
            for (ofJob->cdsMaster->First(); !ofJob->cdsMaster->Eof(); ofJob->cdsMaster->Next())
                jobs << ofJob->cdsMaster->FieldByName(QStringLiteral("Job_Id"))->AsString();
            jobs.removeDuplicates();
            EXPECT_EQ(jobs, QStringList{QStringLiteral("ПР000001")});
            EXPECT_EQ(QString::number(ofJob->cdsMaster->RecordCount()),
                      stored(QStringLiteral("SELECT count(*) FROM G_LJobEntry WHERE Comp_Id = '1' AND Job_Id = "
                                            "'ПР000001'")));
            EXPECT_TRUE(Menu::closeByEsc(ofJob));
        }
        // "Проект" → "Коментар": the job's comments.
        bool comments = false;
        Menu::whenMenu(QStringLiteral("Коментар"), &comments);
        EXPECT_TRUE(re::Click(re::FindControl(job, QStringLiteral("btnProject"))));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [job] {
                return re::FormInFront() && re::FormInFront() != job &&
                    re::FormInFront()->Caption().contains(QStringLiteral("Коментари"));
            },
            "the job's comments shown"));
        EXPECT_TRUE(comments);
        if (TCustomForm *list = re::FormInFront(); list && list != job) {
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Escape));
            EXPECT_TRUE(QtHelpers::waitUntil([job] { return re::FormInFront() == job; }, "back at the job"));
        }
        EXPECT_TRUE(Menu::closeByButton(job));
        EXPECT_TRUE(Menu::closeByEsc(jobs));

        auto *entries = openNode<TfBrJobEntry>(QStringLiteral("Записи за проекти"));
        ASSERT_NE(entries, nullptr);
        auto *card = openCard<TfEdJobEntry>(entries, QStringLiteral("JE-1-3"));
        ASSERT_NE(card, nullptr);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("job_entry_card"));
        // The start and finish times typed into their pickers: the hours worked in quarter steps, 08:00 to 10:46 is
        // 3 hours at 30.00 (the entry's own times were 08:00 to 15:30).
        for (const auto &[picker, time] : {std::pair{"dtpStartTime", "08:00"}, std::pair{"dtpFinishTime", "10:46"}}) {
            TControl *c = re::FindControl(card, QString::fromLatin1(picker));
            ASSERT_NE(c, nullptr) << picker;
            QWidget *w = TQtUIService::WidgetOf(c);
            ASSERT_TRUE(w && w->isVisible() && w->height() >= 16) << picker;
            EXPECT_TRUE(re::ClickWidget(w, QPoint(6, w->height() / 2)));
            type(card, QString::fromLatin1(time));
            re::PressKey(card, Qt::Key_Tab);
            re::ProcessPending();
        }
        EXPECT_DOUBLE_EQ(card->cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 3);
        EXPECT_DOUBLE_EQ(card->cdsMaster->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 90);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("job_entry_hours"));
        EXPECT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdJobEntry>() == nullptr; }, "saved and closed"));
        card = openCard<TfEdJobEntry>(entries, QStringLiteral("JE-1-3"));
        ASSERT_NE(card, nullptr);
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        Menu::answer(QMessageBox::Yes, &question);
        EXPECT_TRUE(re::Click(card->btnPost));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] { return stored(QStringLiteral("SELECT Posted FROM G_LJobEntry WHERE Id = 'JE-1-3'")) == "1"; },
            "the entry posted"));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("Posted"))->AsInteger() == 1; },
            "the card read again"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("job_entry_posted"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(entries));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(question.contains(QStringLiteral("осчетоводите"))) << question.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo || ' ' || Quantity || ' ' || printf('%.2f', TotalValue) FROM "
                                    "G_LJobEntry WHERE Id = 'JE-1-3'")),
              "ЗП00000003 3 90.00");
}

TEST_F(QtJobMenuTest, ShipmentsArePostedThenWhatPostedIsPrintedAndARefusalPrintsNothing)
{
    // A second line of the warehouse job asks more cement than the store holds.
    exec(QStringLiteral(
        "INSERT INTO G_LJobJournalLine (Id, Comp_Id, Line_No, Job_Id, Type, Code, Description, Resource_Id, "
        "DocumentDate, PostingDate, Measure_Id, Quantity, QtyPerUnit, Quantity_Base, Chargeable, EntryType, "
        "GenBusPostGroup_Id, VATBusPostGroup_Id, BusinessGroup_Id) VALUES ('SHIP-1-2', '1', 2, 'ПР000001', 1, "
        "'A-1002', 'Цимент', '1', '20240522', '20240522', 'бр.', 1000000, 1, 1000000, 0, 0, 'ВЪТР', 'ВЪТР', '1');"));
    TPdfPrinters printers(databasePath() + QStringLiteral(".shipments.pdf"));
    QStringList messages;
    int printChoices = 0;
    // Post and print from the button's menu: the question answered Yes, the refusal read and closed, the print form
    // chosen with its OK button (when the choice comes).
    auto postAndPrint = [&](TfEdItemJobShip *ship) {
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводяване и печат"), &clicked);
        QString question, refusal;
        Menu::answer(QMessageBox::Yes, &question);
        answerNext(QStringLiteral("Желаете ли да осчетоводите данните?"), &refusal);
        const int before = int(messages.size());
        EXPECT_TRUE(re::Click(ship->btnPost));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return !refusal.isEmpty(); }, "the refusal shown", 20000));
        messages << question << refusal;
        EXPECT_EQ(messages.size(), before + 2);
        EXPECT_TRUE(clicked);
    };
    const bool ran = runClient([&] {
        IReportPrinters *system = InstalledReportPrinters();
        SetReportPrinters(&printers);
        auto *ship = openNode<TfEdItemJobShip>(QStringLiteral("Изписване на стоки към проекти"));
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(ship->cdsMaster->RecordCount(), 2);
        Menu::whenModal(
            QStringLiteral("Избор на печатна форма"),
            [&printChoices](QWidget *dialog) {
                ++printChoices;
                for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                    if (b->text().remove(u'&') == QStringLiteral("Ok")) re::ClickWidget(b);
            },
            3000);
        postAndPrint(ship);
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return printers.jobs.size() == 1; }, "the print", 20000));
        EXPECT_TRUE(
            QtHelpers::waitUntil([ship] { return ship->cdsMaster->RecordCount() == 1; }, "the grid read again"));
        QtHelpers::save(TQtUIService::Grab(ship), QStringLiteral("job_shipments_posted"));
        EXPECT_TRUE(Menu::closeByButton(ship));

        // Only the refused line is left: its refusal is shown and nothing is printed.
        ship = openNode<TfEdItemJobShip>(QStringLiteral("Изписване на стоки към проекти"));
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(ship->cdsMaster->RecordCount(), 1);
        postAndPrint(ship);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(Menu::closeByEsc(ship));
        SetReportPrinters(system);
    });
    EXPECT_TRUE(ran);
    ASSERT_EQ(messages.size(), 4) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("осчетоводите")));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("A-1002"))) << messages[1].toStdString();
    EXPECT_TRUE(messages[3].contains(QStringLiteral("A-1002"))) << messages[3].toStdString();
    EXPECT_EQ(printChoices, 1);
    ASSERT_EQ(printers.jobs.size(), 1);
    const QString printed = printers.jobs.first();
    const QString cost =
        stored(QStringLiteral("SELECT printf('%.2f', TotalCost) FROM G_LJobEntry WHERE SourceLine_Id = 'SHIP-1-1'"));
    EXPECT_FALSE(cost.isEmpty());
    for (const QString &part : {QStringLiteral("ИЗПИСВАНЕ НА СТОКИ КЪМ ПРОЕКТИ"), QStringLiteral("ПР000001"),
                                QStringLiteral("A-1001"), QStringLiteral("10.000"), cost})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("A-1002"))) << printed.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id) FROM G_LJobJournalLine WHERE Comp_Id = '1' AND Type = 1 "
                                    "AND Batch_Id IS NULL")),
              "SHIP-1-2");
}

}   // namespace QtJobMenuTestUnit

namespace QtJobMenuTestUnit {

TEST_F(QtJobMenuTest, AStageSavedOnItsCardNotifiesEveryAccountOnlyWhenTheSaveWentThrough)
{
    const char *const account = "corvan@demotrade.bg";
    const char *const password = "DemoMail#2026";
    const QString spool = tmp->path() + QStringLiteral("/spool");
    QDir().mkpath(spool);
    office_test::MakeAuthority(tmp->path() + QStringLiteral("/pki"), QStringLiteral("trusted"));
    const TTransferSettings old = TransferSettings();
    TTransferSettings trusted = old;
    trusted.CAFile = tmp->path() + QStringLiteral("/pki/trusted-ca.pem");
    SetTransferSettings(trusted);
    office_test::TServerProcess smtp(office_test::TransferServers(),
                                     {"smtp", spool, tmp->path() + "/pki/trusted-server.pem",
                                      tmp->path() + "/pki/trusted-server.key", account, password});
    ASSERT_GT(smtp.port, 0) << smtp.Errors().toStdString();
    // The stage waits for resource 2 (DEMO, one account) and is assigned to resource 1 (IVAN, two accounts); the
    // company's setup notifies resources without asking at the stage's status (1).
    exec(QStringLiteral(
             "UPDATE N_Users SET Resource_Id = '1' WHERE Comp_Id = '1' AND Id = 'IVAN';"
             "UPDATE N_Users SET Resource_Id = '2' WHERE Comp_Id = '1' AND Id = 'DEMO';"
             "DELETE FROM N_EMailAccount WHERE Comp_Id = '1' AND User_Id IN ('IVAN', 'DEMO');"
             "INSERT INTO N_EMailAccount (Id, Comp_Id, User_Id, Host, Port, Account_Id, Description) VALUES "
             "('EA-T-1', '1', 'IVAN', 'x', 25, 'ivan@demotrade.bg', 'Служебен'), "
             "('EA-T-2', '1', 'IVAN', 'x', 25, 'ivan.petrov@demotrade.bg', 'Личен'), "
             "('EA-T-3', '1', 'DEMO', 'x', 25, 'demo@demotrade.bg', NULL);"
             "UPDATE S_Quillaset SET MailHost = '127.0.0.1', SMTPPort = %1, MailFrom = '%2', MailFromPassword = '%3';")
             .arg(smtp.port)
             .arg(QLatin1String(account), StrEncode(QString::fromLatin1(password), 21845).replace(u'\'', "''")));
    // "recipients|subject" of each mail the SMTP server took, in order; the last one's text.
    QByteArray last;
    const auto mails = [&spool, &last] {
        QStringList out;
        for (int n = 1;; ++n) {
            const QByteArray env = office_test::ReadBytes(spool + QStringLiteral("/mail%1.env").arg(n));
            if (env.isEmpty()) break;
            last = office_test::ReadBytes(spool + QStringLiteral("/mail%1.eml").arg(n));
            // The subject header with its folded lines.
            QString subject;
            bool inSubject = false;
            for (const QByteArray &line : last.split('\n')) {
                if (line.startsWith("Subject:")) {
                    subject = QString::fromLatin1(line.mid(8).trimmed());
                    inSubject = true;
                } else if (inSubject && (line.startsWith(' ') || line.startsWith('\t'))) {
                    subject += u' ' + QString::fromLatin1(line.trimmed());
                } else {
                    inSubject = false;
                }
            }
            QStringList to = QString::fromUtf8(env).split(u'\n', Qt::SkipEmptyParts);
            to.removeFirst();   // the sender
            out << to.join(u',') + u'|' + subject;
        }
        return out;
    };
    // The comment typed at the end of the card's comment field.
    const auto typeComment = [](TfEdJobStage *card, const QString &text) {
        EXPECT_TRUE(re::Click(static_cast<TControl *>(card->FieldLine(QStringLiteral("Comment"))->Editor)));
        re::PressKey(card, Qt::Key_End);
        type(card, text);
    };
    QString refusal;
    QStringList sentAfterRefusal;
    const bool ran = runClientAs("DEMO", "demo", [&] {
        auto *stages = openNode<TfBrJobStage>(QStringLiteral("Етапи на проекти"));
        ASSERT_NE(stages, nullptr);
        auto *card = openCard<TfEdJobStage>(stages, QStringLiteral("JS-1-2"));
        ASSERT_NE(card, nullptr);

        // "Документ" → "Прикачени файлове": the stage's attached files.
        bool attached = false;
        Menu::whenMenu(QStringLiteral("Прикачени файлове"), &attached);
        EXPECT_TRUE(re::Click(card->btnStage));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return re::FormInFront() && re::FormInFront() != card &&
                    re::FormInFront()->Caption().contains(QStringLiteral("Прикачени файлове"));
            },
            "the attached files shown"));
        EXPECT_TRUE(attached);
        if (TCustomForm *files = re::FormInFront(); files && files != card) {
            EXPECT_TRUE(re::PressKey(files, Qt::Key_Escape));
            EXPECT_TRUE(QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "back at the card"));
        }

        // Another user changes the stage meanwhile: the save is refused, the record read again, nobody notified.
        exec(QStringLiteral("UPDATE N_JobStages SET Comment = 'Монтаж на стелажи, склад 2' WHERE Id = 'JS-1-2'"));
        typeComment(card, QStringLiteral(", втора смяна"));
        Menu::answer(QMessageBox::Yes, &refusal);
        EXPECT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([&refusal] { return !refusal.isEmpty(); }, "the refusal shown"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsMaster->State() == dsBrowse &&
                    card->cdsMaster->FieldByName(QStringLiteral("Comment"))->AsString() ==
                    QStringLiteral("Монтаж на стелажи, склад 2");
            },
            "the stage read again"));
        sentAfterRefusal = mails();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("job_stage_refused"));

        // Saved now: the notice goes out, and the card closes.
        typeComment(card, QStringLiteral(", втора смяна"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("job_stage_typed"));
        EXPECT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdJobStage>() == nullptr; }, "the card closed"));

        card = openCard<TfEdJobStage>(stages, QStringLiteral("JS-1-2"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(stages));
    });
    SetTransferSettings(old);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(refusal.contains(QStringLiteral("друг потребител"))) << refusal.toStdString();
    EXPECT_TRUE(sentAfterRefusal.isEmpty()) << sentAfterRefusal.join(u'\n').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Comment FROM N_JobStages WHERE Id = 'JS-1-2'")),
              "Монтаж на стелажи, склад 2, втора смяна");
    // One notice: to the resource waited for, then to each account of the assignee's user.
    const QStringList got = mails();
    ASSERT_EQ(got.size(), 1) << got.join(u'\n').toStdString();
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("demo@demotrade.bg,ivan@demotrade.bg,ivan.petrov@demotrade.bg|=?")))
        << got[0].toStdString();
    // The subject names the stage's status by its caption, the body the stage, both in Windows-1251.
    const QStringList words = got[0].section(u'|', 1).split(u' ', Qt::SkipEmptyParts);
    QByteArray subject;
    for (const QString &w : words) {
        const QStringList part = w.split(u'?');
        ASSERT_EQ(part.size(), 5) << w.toStdString();
        EXPECT_EQ(part[1].toLower(), "windows-1251");
        EXPECT_EQ(part[2].toUpper(), "B");
        subject += QByteArray::fromBase64(part[3].toLatin1());
    }
    EXPECT_EQ(subject, cp1251(QStringLiteral("Етап на проект: В изпълнение")));
    EXPECT_TRUE(unquoted(last).contains(cp1251(QStringLiteral("Монтаж на стелажи, склад 2, втора смяна"))))
        << last.toStdString();
}

TEST_F(QtJobMenuTest, AJournalLineTakesTheRateOfTheVATGroupTypedIntoItAndPostsAtIt)
{
    // The clicked cell of the journal's current line, the text typed, Enter.
    const auto typeCell = [](TfJobJournal *journal, const char *field, const QString &text) {
        QTableView *view = DataGridViewOf(journal->dbgMaster);
        ASSERT_NE(view, nullptr);
        const QModelIndex at =
            cellOf(view, 0, journal->cdsMaster->FieldByName(QString::fromLatin1(field))->DisplayLabel());
        ASSERT_TRUE(at.isValid()) << field;
        // The line's first cell clicked, then the arrow keys to the field's column.
        const QModelIndex first = view->indexAt(QPoint(5, 5));
        ASSERT_TRUE(first.isValid());
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(first).center()));
        re::ProcessPending();
        for (int i = 0; i < 80 && view->currentIndex().column() != at.column(); ++i) {
            re::PressKey(journal, view->currentIndex().column() < at.column() ? Qt::Key_Right : Qt::Key_Left);
            re::ProcessPending();
        }
        ASSERT_EQ(view->currentIndex().column(), at.column()) << field;
        type(journal, text);
        re::PressKey(journal, Qt::Key_Return);
        re::ProcessPending();
    };
    Database db;
    db.Open(databasePath(), QString());
    TLedgerCheck ledger(db);
    QString question;
    const bool ran = runClient([&] {
        auto *journal = openNode<TfJobJournal>(QStringLiteral("Дневник проекти"));
        ASSERT_NE(journal, nullptr);
        journal->SetWindowState(wsMaximized);
        re::ProcessPending();
        TClientDataSet *l = journal->cdsMaster;
        ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("JJL-1-1")), {}));
        EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("VATPercent"))->AsFloat(), 20);
        // The 9 % group: the rate follows at once, the amounts with the next quantity.
        typeCell(journal, "VATProdPostGroup_Id", QStringLiteral("ДДС9"));
        EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("VATPercent"))->AsFloat(), 9);
        typeCell(journal, "Quantity", QStringLiteral("8"));
        EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 240);
        EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("VATValue"))->AsFloat(), 21.6);
        EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("TotalVAT"))->AsFloat(), 261.6);
        QtHelpers::save(TQtUIService::Grab(journal), QStringLiteral("job_journal_vat_group"));
        // "Осчетов..." → "Осчетоводи": the line saved, the question answered Yes, the batch posted.
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        Menu::answer(QMessageBox::Yes, &question);
        EXPECT_TRUE(re::Click(re::FindControl(journal, QStringLiteral("btnPosting"))));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->RecordCount() == 0; },
                                         "the batch posted and read again"));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(Menu::closeByEsc(journal));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(question.contains(QStringLiteral("осчетоводите"))) << question.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT VATProdPostGroup_Id || ' ' || VATPercent || ' ' || Quantity || ' ' || "
                                    "printf('%.2f %.2f %.2f', TotalValue, VATValue, TotalVAT) FROM G_LJobEntry WHERE "
                                    "SourceLine_Id = 'JJL-1-1' AND Posted = 1")),
              "ДДС9 9 8 240.00 21.60 261.60");
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace QtJobMenuTestUnit

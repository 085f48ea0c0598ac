// The job screens in the running client under a real window manager, against the server program, opened from the
// main window's sales tree as the user opens them (pictures in <build>/screenshots): the job list and, by Ctrl+Enter,
// the card of a job; the job entry list and the card of a waiting entry, posted by its button "Осчетов..." and the
// menu item, the question answered Yes; the windows close by their close buttons and by Esc.
// (The card's notice that the entry is posted stays over it a while: the card closes by its button.)
// The item shipments, posted and printed by "Осчетоводяване и печат": the line the server takes is printed through
// the print form's choice, the refused one is shown with its reason and printed never; the grid is read again.
#include "job/entries/uBrJobEntry.h"
#include "job/entries/uEdJobEntry.h"
#include "job/jobs/uBrJobs.h"
#include "job/jobs/uEdJob.h"
#include "job/shipments/uEdItemJobShip.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QProcess>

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
        EXPECT_TRUE(Menu::closeByButton(job));
        EXPECT_TRUE(Menu::closeByEsc(jobs));

        auto *entries = openNode<TfBrJobEntry>(QStringLiteral("Записи за проекти"));
        ASSERT_NE(entries, nullptr);
        auto *card = openCard<TfEdJobEntry>(entries, QStringLiteral("JE-1-3"));
        ASSERT_NE(card, nullptr);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("job_entry_card"));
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
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo FROM G_LJobEntry WHERE Id = 'JE-1-3'")), "ЗП00000003");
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

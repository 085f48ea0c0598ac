// A production plan line carried to its posted protocol in the running client under a real window manager, against
// the server program, as the user does it from the main window's stock tree: the plan's "Функции" moves the line's
// cement from the Plovdiv store ("Генериране на трансфер") and makes the line's protocol ("Генериране на протокол за
// производство"), a scale's weight label is scanned into the protocol's components (the scanner's keys from the X
// server, no delay between them), the protocol is saved and posted with printing ("Осчетоводяване и печат"), and the
// books are checked after the posting (pictures in <build>/screenshots).
#include "production/plan/uEdProductionPlan.h"
#include "production/plan/uEdProductionPlanTransfer.h"
#include "production/protocol/uEdProductionProtocol.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/uMessageForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportPrinters.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace QtProductionChainTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::whenMenu;
};

bool xdotool(const QStringList &args)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), args);
    return x.waitForFinished(30000) && x.exitStatus() == QProcess::NormalExit && x.exitCode() == 0;
}

// A click of the X server's pointer in the middle of a control: the window manager gives its window the keyboard.
bool xclick(const TControl *control)
{
    QWidget *w = TQtUIService::WidgetOf(control);
    if (!w) return false;
    const QPoint at = w->mapToGlobal(w->rect().center());
    const bool clicked = xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                  QStringLiteral("click"), QStringLiteral("1")});
    re::ProcessPending();
    return clicked;
}

// The printer the print jobs go to: each job's document written as a PDF and its text kept.
class TPdfPrinters : public IReportPrinters {
public:
    explicit TPdfPrinters(QString file) : pdf(std::move(file)) {}
    QStringList Printers() override { return {QStringLiteral("Цех")}; }
    QString DefaultPrinter() override { return QStringLiteral("Цех"); }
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

// Answers every message box while it lives (a question with Yes, any other with OK) and keeps their texts.
class TAnswering {
public:
    TAnswering() : m_texts(std::make_shared<QStringList>()), m_alive(std::make_shared<bool>(true)) { next(); }
    ~TAnswering() { *m_alive = false; }
    QStringList Texts() const { return *m_texts; }

private:
    void next()
    {
        QTimer::singleShot(30, qApp, [this, texts = m_texts, alive = m_alive] {
            if (!*alive) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                box && !m_seen.contains(box)) {
                m_seen << box;
                *texts << box->text();
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            next();
        });
    }
    std::shared_ptr<QStringList> m_texts;
    std::shared_ptr<bool> m_alive;
    QList<QPointer<QMessageBox>> m_seen;
};

template <class T> T *waitForScreen(const char *what)
{
    T *screen = nullptr;
    QtHelpers::waitUntil([&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
                         what);
    return screen;
}

class QtProductionChainTest : public ServerMenuRunTest {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_FAIL() << "xdotool is not installed (scripts/install-deps.sh)";
        SetUpMenuRun(QStringLiteral("production-chain-wm"));
        if (HasFatalFailure()) return;
        // The scale's labels begin with 28: the client's device settings say so.
        QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[Devices]\nMesureBarcode=28\n");
    }
};
}   // namespace

TEST_F(QtProductionChainTest, APlanLineIsTransferredMadeIntoAProtocolScannedIntoPostedAndPrinted)
{
    // Cement in the Plovdiv store for the transfer to take.
    exec(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, Quantity, "
                        "BusinessGroup_Id, EntryType) VALUES ('1', 'OPENING-2', 'НС', '20240101', 'A-1001', 12, '2', "
                        "2);"));
    Database db;
    db.Open(databasePath(), QString());
    TLedgerCheck ledger(db);
    TPdfPrinters printers(databasePath() + QStringLiteral(".chain.pdf"));
    QString protocolId, postedId;
    QStringList asked;
    const bool ran = runClient([&] {
        auto *plan = ServerMenuRunTest::openNode<TfEdProductionPlan>(2, QStringLiteral("Производствен план"));
        ASSERT_NE(plan, nullptr);
        ASSERT_EQ(plan->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "PPL-1-0001");
        auto *functions = dynamic_cast<TButton *>(plan->FindComponent(QStringLiteral("btnFunctions")));
        ASSERT_NE(functions, nullptr);

        // The line's components from the other store: two bags of cement into the central one.
        bool picked = false;
        Menu::whenMenu(QStringLiteral("Генериране на трансфер"), &picked);
        EXPECT_TRUE(re::Click(functions));
        auto *transfer = waitForScreen<TfEdProductionPlanTransfer>("the transfer shown");
        ASSERT_NE(transfer, nullptr);
        EXPECT_TRUE(picked);
        // The cement (the line's first component) held in the Plovdiv store only.
        ASSERT_EQ(transfer->cdsDetail->RecordCount(), 2);
        ASSERT_EQ(transfer->cdsDetailRelation->RecordCount(), 1);
        EXPECT_EQ(transfer->cdsDetailRelation->FieldByName(QStringLiteral("BusinessGroup_id"))->AsString(), "2");
        transfer->cdsDetailRelation->Edit();
        transfer->cdsDetailRelation->FieldByName(QStringLiteral("QtyToTransfer"))->SetAsFloat(2);
        transfer->cdsDetailRelation->Post();
        auto transferAnswers = std::make_unique<TAnswering>();
        EXPECT_TRUE(re::Click(transfer->btnGenTransfer));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM D_TransferLine l JOIN D_TransferHeader h ON h.Id = "
                                             "l.Master_Id WHERE h.Businessgroup_Id = '2' AND h.RecvBGroup_Id = '1' "
                                             "AND l.Item_Id = 'A-1001' AND l.Quantity = 2")) == "1";
            },
            "the transfer written"))
            << transferAnswers->Texts().join(u'|').toStdString();
        transferAnswers.reset();
        if (fMessageForm && fMessageForm->Visible()) EXPECT_TRUE(re::PressCloseButton(fMessageForm));
        EXPECT_TRUE(Menu::closeByEsc(transfer));

        // The line's protocol, opened in its card.
        Menu::whenMenu(QStringLiteral("Генериране на протокол за производство"), &picked);
        EXPECT_TRUE(re::Click(functions));
        auto *card = waitForScreen<TfEdProductionProtocol>("the protocol's card shown");
        ASSERT_NE(card, nullptr);
        protocolId = stored(QStringLiteral("SELECT Protocol_Id FROM N_ProductionPlan WHERE Id = 'PPL-1-0001'"));
        ASSERT_FALSE(protocolId.isEmpty());
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), protocolId);
        ASSERT_EQ(card->cdsDetail->RecordCount(), 1);
        EXPECT_EQ(card->cdsProdLineDetails->RecordCount(), 2);

        // The scale's label of 1.250 of cement of part 42 into the components: a component of its own part.
        EXPECT_TRUE(xclick(card->dbgProdLineDetails));
        EXPECT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"),
                             QStringLiteral("^2810003012500042\r")}));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsProdLineDetails->RecordCount() == 3 &&
                    card->cdsProdLineDetails->Locate(QStringLiteral("PartNo"), Variant(QStringLiteral("42")), {});
            },
            "the label's component"));
        EXPECT_EQ(card->cdsProdLineDetails->FieldByName(QStringLiteral("Item_Id"))->AsString(), "A-1001");
        EXPECT_DOUBLE_EQ(card->cdsProdLineDetails->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 1.25);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("production_chain_scanned"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this, &protocolId] {
                return stored(QStringLiteral("SELECT count(*) FROM D_ProductionProtLineDetail WHERE Master_Id = '%1' "
                                             "AND PartNo = '42' AND Quantity_Base = 1.25")
                                  .arg(protocolId)) == "1";
            },
            "the protocol saved"));

        // Posted with printing: the posted protocol printed by the company's default form.
        IReportPrinters *system = InstalledReportPrinters();
        SetReportPrinters(&printers);
        TAnswering answers;
        Menu::whenMenu(QStringLiteral("Осчетоводяване и печат"), &picked);
        EXPECT_TRUE(re::Click(card->btnPost));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this, &protocolId, &postedId] {
                postedId = stored(QStringLiteral("SELECT Id FROM D_PostProductionProtHeader WHERE Protocol_Id = '%1'")
                                      .arg(protocolId));
                return !postedId.isEmpty();
            },
            "the protocol posted"));
        EXPECT_TRUE(
            QtHelpers::waitUntil([&printers] { return printers.jobs.size() == 1; }, "the posted protocol printed"));
        asked = answers.Texts();
        SetReportPrinters(system);
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->RecordCount() == 0; }, "the card emptied"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(plan));
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked.value(0).contains(QStringLiteral("осчетоводите"))) << asked.join(u'|').toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The posted components: the recipe's share of 20 bags and the weighed 1.250 of part 42; the stock out of the
    // central store and the 20 bags into it.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Item_Id || ':' || ifnull(PartNo, '') || "
                                    "':' || printf('%.3f', Quantity_Base) AS x FROM D_PostProductionProtLineDetail "
                                    "WHERE Master_Id = '%1' ORDER BY Item_Id, Quantity_Base)")
                         .arg(postedId)),
              "A-1001:42:1.250 A-1001::8.000 A-1003::4.000");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Item_Id || ':' || BusinessGroup_Id || "
                                    "':' || printf('%.3f', sum(Quantity)) AS x FROM G_LItemEntry WHERE Document_Id = "
                                    "'%1' GROUP BY Item_Id, BusinessGroup_Id ORDER BY Item_Id)")
                         .arg(postedId)),
              "A-1001:1:-9.250 A-1003:1:-4.000 P-1001:1:20.000");
    // The product in at its components' value to the cent, each at its item's cost.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT printf('%.2f', h.TotalCost) = printf('%.2f', (SELECT sum(round(d.Quantity_Base "
                              "* i.UnitCost + 0.0000001, 2)) FROM D_PostProductionProtLineDetail d JOIN N_Item i ON "
                              "i.Comp_Id = d.Comp_Id AND i.Id = d.Item_Id WHERE d.Master_Id = h.Id)) FROM "
                              "D_PostProductionProtHeader h WHERE h.Id = '%1'")
                   .arg(postedId)),
        "1");
    ASSERT_EQ(printers.jobs.size(), 1);
    const QString printed = printers.jobs.first();
    const QString number =
        stored(QStringLiteral("SELECT DocumentNo FROM D_PostProductionProtHeader WHERE Id = '%1'").arg(postedId));
    for (const QString &part : {QStringLiteral("ПРОТОКОЛ ЗА ПРОИЗВОДСТВО"), number, QStringLiteral("P-1001")})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

}   // namespace QtProductionChainTestUnit

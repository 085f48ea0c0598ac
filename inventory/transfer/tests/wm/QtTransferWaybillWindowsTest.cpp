// The courier waybills of a posted transfer shipment in the running client under a real window manager (label
// "xvfb"), against the real server program and two local couriers: the SOAP stand-in of Speedy (spyne, validating
// every envelope) and an HTTP peer in Econt's place. The shipment the sender posted carries a Speedy waybill (as the
// courier's request screen leaves it); its card, opened from the shipments' list, prints the waybill (the courier's
// PDF in a file of the user's own, gone once the window closes) and annuls it in the books and at the courier. With
// an Econt waybill the Speedy commands are off; Econt's error without a message keeps the waybill in the books, its
// acceptance annuls it, the login sent escaped; Speedy's refusal of a waybill keeps it in the books. The card closes by its close button, the list by Esc; the books have
// no fault. Pictures go to <build>/screenshots.
#include "inventory/transfer/uTransferPosted.h"

#include "base/forms/BaseUtils.h"
#include "nomenclatures/web/uSpeedyWebBrowser.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/LocalHttpService.h"
#include "testkit/QtMenuRun.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QUrlQuery>

namespace QtTransferWaybillWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

// The courier's SOAP stand-in, started for the test and stopped with it; its standard error names each annulment.
class TSpeedyStandIn {
public:
    TSpeedyStandIn()
    {
        m_process.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(CORVAN_SOURCE_DIR "/base/exchange/tests/b2b_standin.py"), QStringLiteral("speedy")});
        if (!m_process.waitForStarted(10000)) return;
        for (int i = 0; i < 200 && !m_process.canReadLine(); ++i) m_process.waitForReadyRead(100);
        m_port = QString::fromLatin1(m_process.readLine()).trimmed().toUShort();
    }
    ~TSpeedyStandIn()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    quint16 Port() const { return m_port; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    QString Errors() { return m_errors += QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_errors;
};

class QtTransferWaybillWindowsTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("transfer-waybill-wm"));
        if (HasFatalFailure()) return;
        writeIni();
    }
    template <class T> static T *openFromStoreMenu(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 2) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(2)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        QList<QTreeWidgetItem *> items;
        for (QTreeWidgetItem *i : tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive))
            if (i->childCount() == 0) items << i;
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
    // The card of the list's shipment, opened by Ctrl+Enter.
    static TfEdTransferShipment *openCard(TfBrTransferShipment *list)
    {
        list->acRefresh->Execute();
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(QStringLiteral("ЕТ00000003")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdTransferShipment *card = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdTransferShipment>()) != nullptr && re::IsWindowShown(card); },
            "the shipment's card"));
        return card;
    }
    // Clicks Command of the sub-menu Courier of the next pop-up menu: the courier's item opens its sub-menu, whose
    // command is then clicked.
    static void whenSubMenu(const QString &courier, const QString &command, bool *clicked, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [courier, command, clicked, tries] {
            auto again = [&] {
                if (tries > 0)
                    whenSubMenu(courier, command, clicked, tries - 1);
                else
                    ADD_FAILURE() << "no sub-menu " << courier.toStdString() << " / " << command.toStdString();
            };
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) return again();
            for (QMenu *m : {menu, qobject_cast<QMenu *>(menu->parentWidget())}) {
                if (!m) continue;
                for (QAction *a : m->actions()) {
                    if (a->text().remove(u'&') != courier || !a->menu()) continue;
                    QMenu *sub = a->menu();
                    if (!sub->isVisible()) {
                        re::ClickWidget(m, m->actionGeometry(a).center());
                        return again();
                    }
                    for (QAction *c : sub->actions())
                        if (c->text().remove(u'&').section(u'\t', 0, 0) == command) {
                            *clicked = re::ClickWidget(sub, sub->actionGeometry(c).center());
                            return;
                        }
                }
            }
            again();
        });
    }
    // Picks courier / command of the card's "Документ" menu.
    static void pick(TfEdTransferShipment *card, const QString &courier, const QString &command)
    {
        bool clicked = false;
        whenSubMenu(courier, command, &clicked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([&clicked] { return clicked; }, "the courier's command"));
    }
    // Answers the message boxes that come, one after the other, with the buttons given (else their accepting one),
    // keeping their texts in *Texts.
    static void answerInTurn(QList<QMessageBox::StandardButton> Buttons, std::shared_ptr<QStringList> Texts,
                             QPointer<QMessageBox> Previous = {}, int tries = 500)
    {
        QTimer::singleShot(20, qApp, [Buttons, Texts, Previous, tries]() mutable {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == Previous.data() || !box->isVisible()) {
                if (tries > 0)
                    answerInTurn(Buttons, Texts, Previous, tries - 1);
                else
                    ADD_FAILURE() << "no message box after " << Texts->join(u'|').toStdString();
                return;
            }
            Texts->append(box->text());
            QAbstractButton *b = box->button(Buttons.first());
            for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                if (!b && box->buttonRole(x) == QMessageBox::AcceptRole) b = x;
            Buttons.removeFirst();
            if (!Buttons.isEmpty()) answerInTurn(Buttons, Texts, QPointer<QMessageBox>(box));
            if (!b || !re::ClickWidget(b)) {
                ADD_FAILURE() << "the message's button was not clicked: " << box->text().toStdString();
                box->reject();
            }
        });
    }
    // Runs the courier's command and answers the boxes it shows; their texts.
    static QStringList runAnswering(TfEdTransferShipment *card, const QString &courier, const QString &command,
                                    const QList<QMessageBox::StandardButton> &Buttons)
    {
        auto texts = std::make_shared<QStringList>();
        answerInTurn(Buttons, texts);
        pick(card, courier, command);
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return texts->size() == Buttons.size(); }, "the boxes answered"));
        return *texts;
    }
    QString waybillOf()
    {
        return stored(QStringLiteral("SELECT ifnull(BillOfLading, '-') || '/' || BillOfLadingType "
                                     "FROM D_TransferShipmentHeader WHERE DocumentNo = 'ЕТ00000003'"));
    }
};
}   // namespace

TEST_F(QtTransferWaybillWindowsTest, AShipmentsWaybillIsPrintedAndAnnulledAtTheCouriers)
{
    TSpeedyStandIn speedy;
    ASSERT_NE(speedy.Port(), 0) << speedy.Errors().toStdString();
    TLocalHttpService econt;
    ASSERT_TRUE(econt.IsListening());
    {
        // The sender's shipment of the demo transfer, posted on the server; the courier's request screen then left
        // its Speedy waybill on it. The couriers' setups of the sender's group point at the local couriers.
        Database db;
        db.Open(server->DbPath(), QString());
        db.CallProcedure(QStringLiteral("srv_PostTransfer"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("MARIA")),
                          Variant(QStringLiteral("S-1")), Variant(QStringLiteral("TRF-1-0001")), Variant(0)});
        db.Query(QStringLiteral("UPDATE D_TransferShipmentHeader SET BillOfLading = '300012345678', "
                                "BillOfLadingType = 0, CourierWasRequested = 1 WHERE DocumentNo = 'ЕТ00000003'"));
        db.Query(
            QStringLiteral("UPDATE C_SpeedySetup SET URLAddress = ?1 WHERE Comp_Id = '1' AND BusinessGroup_Id = '1'"),
            {Variant(speedy.Url())});
        db.Query(QStringLiteral("UPDATE C_EcontSetup SET URLAddress = ?1, UserName = 'demo<1>', Password = 'p&\"x' "
                                "WHERE Comp_Id = '1' AND BusinessGroup_Id = '1'"),
                 {Variant(econt.Url(QStringLiteral("/econt")))});
    }
    std::unique_ptr<Database> books;
    std::unique_ptr<TLedgerCheck> ledger;
    QMap<QString, qint64> before;
    const bool ran = runClient([&] {
        books = std::make_unique<Database>();
        books->Open(server->DbPath(), QString());
        ledger = std::make_unique<TLedgerCheck>(*books);
        before = ledger->Balances();

        auto *list = openFromStoreMenu<TfBrTransferShipment>(QStringLiteral("Експедирани трансфери"));
        ASSERT_NE(list, nullptr);
        TfEdTransferShipment *card = openCard(list);
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        // A Speedy waybill: its print, label, trace and annulment; no request and no Econt command.
        EXPECT_TRUE(card->acPrintBillOfLading->Enabled());
        EXPECT_TRUE(card->acAnnulBillOfLading->Enabled());
        EXPECT_FALSE(card->acSpeedyRequest->Enabled());
        EXPECT_FALSE(card->acAnnulEcontBillOfLading->Enabled());
        // Nothing can be typed on the posted shipment: no field is marked as required (red, with " *").
        QStringList marked;
        for (int i = 0; i < card->ComponentCount(); ++i)
            if (auto *label = dynamic_cast<TLabel *>(card->Components(i));
                label && label->Visible() && (label->Font()->Color() == clRed || label->Caption().endsWith(u'*')))
                marked << label->Caption();
        EXPECT_EQ(marked, QStringList());
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("transfer_shipment_waybill_wm"));

        // The waybill's print: the courier's PDF shown from a file only this user may read, gone with the window.
        QString shownFile, shownText;
        QFile::Permissions rights;
        bool closed = false;
        poll([&] {
            auto *w = dynamic_cast<TfSpeedyWebBrowser *>(re::ActiveWindowForm());
            if (!w || !re::IsWindowShown(w)) return false;
            shownFile = w->FileName();
            rights = QFile::permissions(shownFile);
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {shownFile, QStringLiteral("-")});
            text.waitForFinished(30000);
            shownText = QString::fromUtf8(text.readAllStandardOutput()).simplified();
            QtHelpers::save(TQtUIService::Grab(w), QStringLiteral("transfer_shipment_waybill_pdf_wm"));
            closed = re::PressKey(w, Qt::Key_Escape);
            return true;
        });
        pick(card, QStringLiteral("Speedy"), QStringLiteral("Разпечатай товарителница"));
        EXPECT_TRUE(QtHelpers::waitUntil([&closed] { return closed; }, "the waybill shown and closed"));
        EXPECT_EQ(shownText, QStringLiteral("WAYBILL 300012345678"));
        EXPECT_TRUE(shownFile.startsWith(QDir(GetMyDocumentsCorvanDir()).absolutePath())) << shownFile.toStdString();
        EXPECT_NE(QFileInfo(shownFile).fileName(), QStringLiteral("Temp.pdf"));
        EXPECT_EQ(rights & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
        EXPECT_TRUE(QtHelpers::waitUntil([&shownFile] { return !QFile::exists(shownFile); }, "the file removed"));
        // The label: the courier's parcels of the waybill, each on the labels' PDF.
        closed = false;
        poll([&] {
            auto *w = dynamic_cast<TfSpeedyWebBrowser *>(re::ActiveWindowForm());
            if (!w || !re::IsWindowShown(w)) return false;
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {w->FileName(), QStringLiteral("-")});
            text.waitForFinished(30000);
            shownText = QString::fromUtf8(text.readAllStandardOutput()).simplified();
            closed = re::PressKey(w, Qt::Key_Escape);
            return true;
        });
        pick(card, QStringLiteral("Speedy"), QStringLiteral("Разпечатай етикет на товарителница"));
        EXPECT_TRUE(QtHelpers::waitUntil([&closed] { return closed; }, "the label shown and closed"));
        EXPECT_EQ(shownText, QStringLiteral("LABELS 300012345678 300012345679"));

        // The annulment: asked, done in the books and at the courier, said; the card shows the shipment without it.
        const QStringList said =
            runAnswering(card, QStringLiteral("Speedy"), QStringLiteral("Анулиране на товарителница"),
                         {QMessageBox::Yes, QMessageBox::Ok});
        EXPECT_EQ(said.value(1), QStringLiteral("Операцията завърши успешно.")) << said.join(u'|').toStdString();
        EXPECT_EQ(waybillOf(), QStringLiteral("-/0"));
        EXPECT_TRUE(QtHelpers::waitUntil([&speedy] { return speedy.Errors().contains(u"annulled 300012345678"); },
                                         "the courier's annulment"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("BillOfLading"))->AsString().isEmpty(); },
            "the card refreshed"));
        EXPECT_TRUE(card->acSpeedyRequest->Enabled());
        EXPECT_FALSE(card->acAnnulBillOfLading->Enabled());
        EXPECT_TRUE(closeByButton(card));

        // An Econt waybill (left by Econt's request screen): the Speedy commands are off.
        books->Query(QStringLiteral("UPDATE D_TransferShipmentHeader SET BillOfLading = '1051234567890', "
                                    "BillOfLadingType = 1 WHERE DocumentNo = 'ЕТ00000003'"));
        card = openCard(list);
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->acAnnulBillOfLading->Enabled());
        EXPECT_FALSE(card->acPrintBillOfLading->Enabled());
        EXPECT_FALSE(card->acEcontRequest->Enabled());
        EXPECT_TRUE(card->acAnnulEcontBillOfLading->Enabled());
        // Econt answers an error without its message: not taken as done, the books keep the waybill.
        econt.SetAnswer("/econt",
                        {200,
                         "OK",
                         {{"Content-Type", "text/xml"}},
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><error><message></message>"
                         "</error></response>"});
        const QStringList refused =
            runAnswering(card, QStringLiteral("Econt"), QStringLiteral("Анулиране на товарителница"),
                         {QMessageBox::Yes, QMessageBox::Ok});
        EXPECT_EQ(refused.value(1),
                  QStringLiteral("Econt отказа анулирането на товарителницата, без да посочи причина."));
        EXPECT_EQ(waybillOf(), QStringLiteral("1051234567890/1"));
        ASSERT_EQ(econt.Requests().size(), 1);
        const QString sent = QUrlQuery(QString::fromLatin1(econt.Requests().first().Body))
                                 .queryItemValue(QStringLiteral("xml"), QUrl::FullyDecoded);
        EXPECT_EQ(sent,
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><request><client><username>demo&lt;1"
                                 "&gt;</username><password>p&amp;&quot;x</password></client><request_type>"
                                 "cancel_shipments</request_type><cancel_shipments><num>1051234567890</num>"
                                 "</cancel_shipments></request>"));
        // Its acceptance annuls it.
        econt.SetAnswer("/econt",
                        {200,
                         "OK",
                         {{"Content-Type", "text/xml"}},
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><cancel_shipments><e><num>"
                         "1051234567890</num><success>1</success></e></cancel_shipments></response>"});
        const QStringList done =
            runAnswering(card, QStringLiteral("Econt"), QStringLiteral("Анулиране на товарителница"),
                         {QMessageBox::Yes, QMessageBox::Ok});
        EXPECT_EQ(done.value(1), QStringLiteral("Операцията завърши успешно."));
        EXPECT_EQ(waybillOf(), QStringLiteral("-/0"));
        EXPECT_TRUE(closeByButton(card));

        // A Speedy waybill the courier does not know: its refusal rolls the books' annulment back, and says why.
        books->Query(QStringLiteral("UPDATE D_TransferShipmentHeader SET BillOfLading = '300099999999', "
                                    "BillOfLadingType = 0 WHERE DocumentNo = 'ЕТ00000003'"));
        card = openCard(list);
        ASSERT_NE(card, nullptr);
        const QStringList kept =
            runAnswering(card, QStringLiteral("Speedy"), QStringLiteral("Анулиране на товарителница"),
                         {QMessageBox::Yes, QMessageBox::Ok});
        EXPECT_EQ(kept.value(1),
                  QStringLiteral("Товарителницата не беше анулирана!\nТоварителница 300099999999 не може "
                                 "да бъде анулирана"));
        EXPECT_EQ(waybillOf(), QStringLiteral("300099999999/0"));
        EXPECT_TRUE(closeByButton(card));
        EXPECT_TRUE(closeByEsc(list));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->OpenScreens().isEmpty(); }, "no screen open"));
    });
    EXPECT_TRUE(ran);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(ledger->Restored(before), QStringList());
}

}   // namespace QtTransferWaybillWindowsTestUnit

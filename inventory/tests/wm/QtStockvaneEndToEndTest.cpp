// The inventory's day from end to end in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the real server program and the courier's SOAP stand-in, every screen opened
// from the main window's menus: the demo's stock of store 1 shipped by the transfer card into transit; the shipment's
// Speedy waybill annulled at the courier from the shipment's card; the goods received by the receiver's store; a
// physical inventory journal counted by a scanner (no delay between its keys) and posted; a revision scanned and
// posted; the write-off protocol posted; then a purchase invoice sent for the warehouse check from its list, its
// check scanned with serial numbers and shelves in the check card, finished, and the invoice posted. After every
// posting and annulment the books have no fault, the company's totals move only as the step moves them, and a
// transfer's quantity and value go sender -> transit -> receiver, read from the database. Pictures go to
// <build>/screenshots.
#include "inventory/journals/uPhysInventoryJournal.h"
#include "inventory/transfer/uEdTransfer.h"
#include "inventory/transfer/uTransferPosted.h"
#include "inventory/warehousecheck/uBrDocumentForCheck.h"
#include "inventory/warehousecheck/uEdDocumentForCheck.h"
#include "inventory/warehousecheck/uEdRevisionCheck.h"
#include "inventory/warehousecheck/uSerialShelfDialogs.h"
#include "inventory/writeoff/uEdCondemnProtocol.h"
#include "purchase/documents/uBrPurchase.h"

#include "base/connection/DataModule.h"
#include "base/connection/uMessageForm.h"
#include "base/formbases/BaseBrowse.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtWidgets/QTableView>

namespace QtStockvaneEndToEndTestUnit {

namespace {

// Registered while the program's statics are initialised, so the display is set up before the
// first test runs. The test framework owns the environment object and deletes it; the pointer kept
// here is for the registration alone.
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

// The literals of this source are UTF-8, so the Cyrillic captions have to pass through here before
// they are compared with texts of the screens.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Types the text with the keyboard of the X server, as a scanner does (no delay between the keys).
bool typeByX(const QString &text)
{
    QProcess xdotool;
    // The text is one argument of its own and no shell reads it, so blanks and quotes in it need
    // no escaping.
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text});
    // Waiting here does not run the client's event loop. True means that the keys were sent, not
    // that the client has handled them, so callers wait for the effect of a scan afterwards. A
    // program that cannot be started gives false as well.
    return xdotool.waitForFinished(30000) && xdotool.exitCode() == 0;
}

// A scanner's code: the barcode start symbol, the code, Enter.
bool scan(const QString &code)
{
    // The start symbol is read from the running client's data module, so a scan is possible only
    // once the client has created DM.
    return typeByX(QString(DM->gl_BarcodeStartSymbol) + code + QStringLiteral("\r"));
}

// Finds the first visible form of the class, or null. Hidden forms are passed over because a form
// can still be in the screen's list after it was closed. The caller does not own the result.
template <class T> T *openDialog()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

// Once the chooser of the FormID is shown: f with it (looks again every 20 ms, for up to 20 s).
void whenList(int formId, std::function<void(TfBaseBrowse *)> f, int tries = 1000)
{
    // Looks from a timer and not in a loop, so it can be armed before the keystroke that opens the
    // chooser and still run inside the chooser's own modal loop. Once the list is found the
    // function returns without arming another timer, so f runs at most once.
    QTimer::singleShot(20, qApp, [formId, f, tries] {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *b = dynamic_cast<TfBaseBrowse *>(Screen()->Forms(i)))
                if (b->pblForm_Id == formId && re::IsWindowShown(b)) return f(b);
        if (tries > 0)
            whenList(formId, f, tries - 1);
        else
            ADD_FAILURE() << "no list " << formId;
    });
}

// Answers every message box that comes while it lives with its Yes (else accepting) button, keeping the texts.
class TAnswerAll {
public:
    // The timers hold the list through the shared pointer, so a shot that comes after this object
    // is gone still finds it valid. 3000 tries at 20 ms keep it answering for about a minute.
    TAnswerAll() : m_texts(std::make_shared<QStringList>()) { next(m_texts, 3000); }
    // Goes on answering until no modal window has been up for half a second (a box may follow another).
    ~TAnswerAll()
    {
        // Counts quiet rounds of 50 ms: ten in a row make the half second, and a modal window sets
        // the count back to 0. 300 rounds, about 15 s, are the limit, so a window that stays open
        // cannot hold the test here for ever.
        int quiet = 0;
        for (int i = 0; i < 300 && quiet < 10; ++i) {
            re::RunEventLoop(50);
            quiet = QApplication::activeModalWidget() ? 0 : quiet + 1;
        }
        // The mark ends the timer chain at its next shot. It has to be added after the waiting
        // above, because from then on no box is answered.
        m_texts->append(QStringLiteral("#end"));
    }
    QStringList Texts() const { return *m_texts; }
    QString Joined() const { return m_texts->join(u'|'); }

private:
    // One step of the polling: handles the box on top, if there is one, and arms the next step. It
    // is static and works on the shared list alone, so it does not depend on the object's
    // lifetime.
    static void next(std::shared_ptr<QStringList> texts, int tries)
    {
        QTimer::singleShot(20, qApp, [texts, tries] {
            if (!texts->isEmpty() && texts->last() == QLatin1String("#end")) return;
            // Other modal dialogs give null here and are left to the code that expects them.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A clicked box can still be visible at the next shot. The property keeps it from
            // being clicked and recorded twice, so the number of texts is the number of boxes,
            // which the annulment step relies on.
            if (box && box->isVisible() && !box->property("e2e-answered").toBool()) {
                box->setProperty("e2e-answered", true);
                texts->append(box->text());
                QAbstractButton *b = box->button(QMessageBox::Yes);
                // Tried in this order when the box has no standard Yes button: a button with the
                // Yes role, then an accepting one such as OK. The first match is kept because b is
                // no longer null.
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                // A box without such a button, or one whose click fails, is rejected; left open it
                // would block the client in its modal loop.
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            if (tries > 0) next(texts, tries - 1);
        });
    }
    std::shared_ptr<QStringList> m_texts;
};

// Runs the client on a database of its own and adds what the steps share: reading a store's stock,
// opening screens from the menu tree, comparing balances and posting a journal. The readers go to
// the database and not to the screens, so a screen that shows a wrong figure cannot confirm
// itself.
class QtStockvaneEndToEndTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("stockvane-e2e-wm"));
        // A fatal failure inside SetUpClient leaves that function only, so it has to be asked for
        // here before the set-up goes on.
        if (HasFatalFailure()) return;
        // The client's timers run on the real event loop here, as in the program.
        SetTimerHost(nullptr);
        writeIni();
    }
    // A store's quantity and cost of an item: "quantity/cost".
    QString store(const char *group, const char *item)
    {
        // For 25 units that cost 312.5 the text is "25/312.50". A sum over no rows is null, and
        // ifnull makes it 0, so an item the store has not had gives "0/0.00". The cost is the sum
        // of the value entries of those item entries, not a price times the quantity. The company
        // is fixed as 1.
        return stored(QStringLiteral("SELECT printf('%g/%.2f', ifnull((SELECT sum(Quantity) FROM G_LItemEntry WHERE "
                                     "Comp_Id = '1' AND BusinessGroup_Id = '%1' AND Item_Id = '%2'), 0), "
                                     "ifnull((SELECT sum(CostAmount) FROM G_ValueEntry v JOIN G_LItemEntry e ON e.Id = "
                                     "v.ItemEntry_Id WHERE e.Comp_Id = '1' AND e.BusinessGroup_Id = '%1' AND "
                                     "e.Item_Id = '%2'), 0))")
                          .arg(QLatin1String(group), QLatin1String(item)));
    }
    // Opens a screen by a click on its node of the menu tree (a leaf: a folder may carry the same name).
    template <class T> static T *openLeaf(int treeId, const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == treeId) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(treeId)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        // An item in a closed folder has no rectangle to click, so the whole tree is opened first.
        tw->expandAll();
        QList<QTreeWidgetItem *> items;
        for (QTreeWidgetItem *i : tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive))
            if (i->childCount() == 0) items << i;
        // Two leaves of the same name would make the click ambiguous and are reported, though the
        // first one is still used.
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        // The click needs the item's place in the viewport. That place is right only after the
        // scrolling has been carried out, hence the pending events before the rectangle is read.
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        // The pointer is set by the condition itself. When no screen of the class opens within 15
        // s the result is null, which the callers assert on.
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown", 15000);
        return screen;
    }
    // Takes the part before the slash: "25/312.50" gives 25.
    static double qty(const QString &storeText) { return storeText.section(u'/', 0, 0).toDouble(); }
    // Takes the part after the slash: "25/312.50" gives 312.5, already rounded to two decimals.
    static double cost(const QString &storeText) { return storeText.section(u'/', 1, 1).toDouble(); }
    // The balances that moved since before, less those whose names start with one of the prefixes.
    static QStringList movedBut(TLedgerCheck &ledger, const QMap<QString, qint64> &before, const QStringList &allowed)
    {
        // An empty result is the good one: whatever moved had an allowed name. The names carry the
        // company first, so "STORE 1/" lets the balances of all stores of company 1 move, while
        // its totals under "STOCK 1/" and "COST 1/" are still reported.
        QStringList out;
        for (const QString &m : ledger.Restored(before)) {
            bool ok = false;
            for (const QString &p : allowed) ok = ok || m.startsWith(p);
            if (!ok) out << m;
        }
        return out;
    }
    // "Осчетов..." of a journal: "Осчетоводи", the question's Yes; true once the batch left the journal and the
    // server's message window, naming the documents, was closed by its button.
    bool postJournal(TfBaseEditGridJournal *j, const QString &batch)
    {
        // The answer and the menu choice are armed before the click, because the click opens the
        // menu and the question in loops of their own.
        answer(QMessageBox::Yes, nullptr);
        bool picked = false;
        whenMenu(s("Осчетоводи"), &picked, 750);
        EXPECT_TRUE(re::Click(j->btnPosting));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked", 15000));
        // Posting takes the open lines out of G_ItemJournalLine, so a count of 0 for the batch is
        // the sign that it went through. A timeout returns false, and the caller's expectation
        // reports it.
        if (!QtHelpers::waitUntil(
                [this, batch] {
                    return stored(QStringLiteral("SELECT count(*) FROM G_ItemJournalLine WHERE Batch_Id = '%1'")
                                      .arg(batch)) == "0";
                },
                "the batch posted", 30000))
            return false;
        if (!QtHelpers::waitUntil([] { return fMessageForm && re::IsWindowShown(fMessageForm); },
                                  "the posted documents shown", 15000))
            return false;
        EXPECT_TRUE(re::Click(fMessageForm->btnClose));
        return QtHelpers::waitUntil([] { return !re::IsWindowShown(fMessageForm); }, "the message window closed",
                                    15000);
    }
};

// The courier's SOAP stand-in, started for the test and stopped with it; its standard error names each annulment.
class TSpeedyStandIn {
public:
    // A constructor cannot report a failed start, so the port stays 0 and the test asserts on it
    // before using the address.
    TSpeedyStandIn()
    {
        m_process.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(CORVAN_SOURCE_DIR "/base/exchange/tests/b2b_standin.py"), QStringLiteral("speedy")});
        if (!m_process.waitForStarted(10000)) return;
        // The script's first output line is its port. Up to 200 waits of 100 ms, about 20 s, are
        // given to it; a line that is no number turns into 0, the same as no start.
        for (int i = 0; i < 200 && !m_process.canReadLine(); ++i) m_process.waitForReadyRead(100);
        m_port = QString::fromLatin1(m_process.readLine()).trimmed().toUShort();
    }
    ~TSpeedyStandIn()
    {
        // Closes the script's input and gives it 5 s to end by itself. After that it is killed, so
        // no process is left over from the test.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    quint16 Port() const { return m_port; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // Reading empties the process's buffer, so the text is gathered in m_errors; a repeated look
    // still finds an annulment that an earlier call already read.
    QString Errors() { return m_errors += QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_errors;
};

// Clicks Command of the sub-menu Courier of the next pop-up menu.
void whenSubMenu(const QString &courier, const QString &command, bool *clicked, int tries = 750)
{
    // Polls every 20 ms, so 750 tries give about 15 s. The result goes through the pointer, so the
    // caller's variable has to live until the click or the failure.
    QTimer::singleShot(20, qApp, [courier, command, clicked, tries] {
        auto again = [&] {
            if (tries > 0)
                whenSubMenu(courier, command, clicked, tries - 1);
            else
                ADD_FAILURE() << "no sub-menu " << courier.toStdString() << " / " << command.toStdString();
        };
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) return again();
        // Once the sub-menu is open it is itself the active pop-up, and the entry that opened it
        // belongs to its parent. Both are searched, so the function finds its way in either state.
        for (QMenu *m : {menu, qobject_cast<QMenu *>(menu->parentWidget())}) {
            if (!m) continue;
            for (QAction *a : m->actions()) {
                // The ampersand marks the access key in a menu text and is taken out before
                // comparing.
                if (a->text().remove(u'&') != courier || !a->menu()) continue;
                QMenu *sub = a->menu();
                // Works in two rounds: a closed sub-menu is clicked open here, and a later poll,
                // finding it visible, clicks the command in it.
                if (!sub->isVisible()) {
                    re::ClickWidget(m, m->actionGeometry(a).center());
                    return again();
                }
                // The part of the text after a tab is the shortcut, so it is cut off before the
                // comparison.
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

// The row of the list's grid showing the record of the id, clicked with the modifiers.
bool clickRow(TfBaseBrowse *list, const QString &id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The service may give the table view itself or a widget that contains it, so both are tried.
    auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(list->dbgMaster));
    if (!view) view = TQtUIService::WidgetOf(list->dbgMaster)->findChild<QTableView *>();
    // Locate makes the record current as well, and the row to click is then the grid's current
    // row. An unknown id returns false before anything is clicked.
    if (!view || !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {})) return false;
    const int row = list->dbgMaster->CurrentRow();
    const QModelIndex at = view->model()->index(row, 0);
    view->scrollTo(at);
    re::ProcessPending();
    // A row the view does not show has an invalid rectangle; the function then returns false and
    // does not click at a meaningless place.
    return view->visualRect(at).isValid() &&
        re::ClickWidget(view->viewport(), view->visualRect(at).center(), modifiers);
}

}   // namespace

// The seven steps share one database and build on each other: the shipment made in step 1 is
// annulled in step 2 and received in step 3, and step 5 sets the stock that step 7 adds to. A step
// cannot be moved or left out without changing the numbers of later ones. Balances are taken
// afresh before the moves that are compared, so a difference belongs to the action just done.
TEST_F(QtStockvaneEndToEndTest, GoodsMoveAreCountedWrittenOffAndAPurchaseIsCheckedThenPosted)
{
    TSpeedyStandIn speedy;
    ASSERT_NE(speedy.Port(), 0) << speedy.Errors().toStdString();
    // Points the courier setup of store 1 at the local script before the client starts, so the
    // annulment in step 2 reaches the script.
    execute(QStringLiteral("UPDATE C_SpeedySetup SET URLAddress = '%1' WHERE Comp_Id = '1' AND BusinessGroup_Id = '1'")
                .arg(speedy.Url()));
    // Both live outside the client's run because the last check reads the books after the client
    // has ended. They have a connection of their own to the server's database file.
    std::unique_ptr<Database> books;
    std::unique_ptr<TLedgerCheck> ledger;
    const bool ran = runClient([&] {
        books = std::make_unique<Database>();
        books->Open(server->DbPath(), QString());
        ledger = std::make_unique<TLedgerCheck>(*books);
        // The books have to be without fault at the start; otherwise a later check would blame a
        // posting for an old fault.
        ASSERT_EQ(ledger->Faults(), QStringList());

        // 1. The demo transfer (10 x A-1001, 2 x A-2001 from store 1 to store 3) shipped by its card into transit 2.
        const QString sender1001 = store("1", "A-1001"), transit1001 = store("2", "A-1001"),
                      receiver1001 = store("3", "A-1001"), sender2001 = store("1", "A-2001");
        auto before = ledger->Balances();
        auto *transfers = openLeaf<TfBrTransfer>(2, s("Трансфери"));
        ASSERT_NE(transfers, nullptr);
        EXPECT_TRUE(clickRow(transfers, QStringLiteral("TRF-1-0001")));
        EXPECT_TRUE(re::PressKey(transfers, Qt::Key_Return, Qt::ControlModifier));
        TfEdTransfer *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdTransfer>()) != nullptr && re::IsWindowShown(card); },
            "the transfer's card", 15000));
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        {
            // The block ends the answering object before the picture is taken, and its destructor
            // waits until no box is left.
            TAnswerAll boxes;
            bool picked = false;
            whenMenu(s("Изпращане"), &picked, 750);
            EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnPost"))));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the shipment chosen", 15000));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [this] {
                    // One query for both facts, so the wait ends when the transfer is marked as
                    // wholly shipped and carries its shipment number. Step 2 looks the shipment up
                    // by this number.
                    return stored(QStringLiteral("SELECT CompletelyShiped || ' ' || ifnull(LastShipmentNo, '-') FROM "
                                                 "D_TransferHeader WHERE Id = 'TRF-1-0001'")) == s("1 ЕТ00000003");
                },
                "the transfer shipped", 30000))
                << boxes.Joined().toStdString();
        }
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("e2e_transfer_shipped_wm"));
        EXPECT_EQ(ledger->Faults(), QStringList());
        // Sender -> transit, quantity and value alike; the company's stock and cost as they were.
        const QString shippedOut = store("1", "A-1001"), inTransit = store("2", "A-1001");
        EXPECT_EQ(qty(sender1001) - qty(shippedOut), 10.0);
        EXPECT_EQ(qty(inTransit) - qty(transit1001), 10.0);
        // Both costs are rounded to hundredths, so a tolerance of 0.005 absorbs the error of the
        // floating subtraction but still fails on a difference of one hundredth.
        EXPECT_NEAR(cost(sender1001) - cost(shippedOut), cost(inTransit) - cost(transit1001), 0.005);
        // Without this the comparison above would also hold for a shipment that moved no value at
        // all, 0 against 0.
        EXPECT_GT(cost(inTransit) - cost(transit1001), 0.0);
        EXPECT_EQ(qty(sender2001) - qty(store("1", "A-2001")), 2.0);
        EXPECT_EQ(movedBut(*ledger, before, {QStringLiteral("STORE 1/")}), QStringList());
        EXPECT_TRUE(closeByButton(card));
        // The list is looked up again because it may have been closed meanwhile; the old pointer
        // is not used for that question.
        transfers = FindOpenScreen<TfBrTransfer>();
        if (transfers) EXPECT_TRUE(closeByEsc(transfers));

        // 2. The shipment's Speedy waybill (as the courier's request left it) annulled at the courier from its card.
        books->Query(QStringLiteral("UPDATE D_TransferShipmentHeader SET BillOfLading = '300012345678', "
                                    "BillOfLadingType = 0, CourierWasRequested = 1 WHERE DocumentNo = 'ЕТ00000003'"));
        // Taken after the waybill was written into the shipment, so the comparison below covers
        // the annulment alone.
        before = ledger->Balances();
        auto *shipments = openLeaf<TfBrTransferShipment>(2, s("Експедирани трансфери"));
        ASSERT_NE(shipments, nullptr);
        ASSERT_TRUE(shipments->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(s("ЕТ00000003")), {}));
        EXPECT_TRUE(re::Click(shipments->dbgMaster));
        // The click gives the grid the keyboard but can also move the current record to the row
        // under the pointer. The shipment is therefore located a second time before Ctrl+Enter
        // opens the card of the current record.
        ASSERT_TRUE(shipments->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(s("ЕТ00000003")), {}));
        EXPECT_TRUE(re::PressKey(shipments, Qt::Key_Return, Qt::ControlModifier));
        TfEdTransferShipment *shipment = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&shipment] {
                return (shipment = FindOpenScreen<TfEdTransferShipment>()) != nullptr && re::IsWindowShown(shipment);
            },
            "the shipment's card", 15000));
        EXPECT_TRUE(shipment->acAnnulBillOfLading->Enabled());
        {
            TAnswerAll boxes;
            bool clicked = false;
            whenSubMenu(QStringLiteral("Speedy"), s("Анулиране на товарителница"), &clicked);
            EXPECT_TRUE(re::Click(shipment->btnDocument));
            EXPECT_TRUE(QtHelpers::waitUntil([&clicked] { return clicked; }, "the annulment chosen", 15000));
            // Two boxes are expected, the question and then the outcome, so the outcome is the
            // text with index 1.
            EXPECT_TRUE(QtHelpers::waitUntil([&boxes] { return boxes.Texts().size() >= 2; }, "asked and said", 30000));
            EXPECT_EQ(boxes.Texts().value(1), s("Операцията завърши успешно.")) << boxes.Joined().toStdString();
        }
        // The client's own message is not enough: the script's error output shows that the request
        // arrived with this waybill number.
        EXPECT_TRUE(QtHelpers::waitUntil([&speedy] { return speedy.Errors().contains(u"annulled 300012345678"); },
                                         "the courier's annulment", 15000));
        // The dash stands for null, so an empty string left in the field would fail here.
        EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(BillOfLading, '-') FROM D_TransferShipmentHeader WHERE "
                                        "DocumentNo = 'ЕТ00000003'")),
                  "-");
        EXPECT_EQ(ledger->Faults(), QStringList());
        // No allowance is given: an annulled waybill may not move a single balance.
        EXPECT_EQ(ledger->Restored(before), QStringList());
        EXPECT_TRUE(closeByButton(shipment));
        EXPECT_TRUE(closeByEsc(shipments));

        // 3. Received by the receiver's store (its keeper's session on his own workstation): transit -> receiver.
        before = ledger->Balances();
        // Calls the server's procedure directly, not through a screen, with store 3 as the
        // receiving side and the transfer of step 1. The first row of the answer is kept; its
        // first column is the result, expected to be 0.
        const QList<Variant> received =
            books
                ->CallProcedure(QStringLiteral("srv_PostTransfer"),
                                {Variant(QStringLiteral("1")), Variant(QStringLiteral("3")),
                                 Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-3")),
                                 Variant(QStringLiteral("TRF-1-0001")), Variant(1)})
                .rows.value(0);
        EXPECT_EQ(received.value(0).ToInt(), 0);
        EXPECT_EQ(ledger->Faults(), QStringList());
        // Compares the whole text, so quantity and cost in transit are both back to what they were
        // before the shipment.
        EXPECT_EQ(store("2", "A-1001"), transit1001);
        EXPECT_EQ(qty(store("3", "A-1001")) - qty(receiver1001), 10.0);
        // The value that arrives is measured against what the transit store had gained, read in
        // step 1 before the goods left it.
        EXPECT_NEAR(cost(store("3", "A-1001")) - cost(receiver1001), cost(inTransit) - cost(transit1001), 0.005);
        EXPECT_EQ(movedBut(*ledger, before, {QStringLiteral("STORE 1/")}), QStringList());

        // 4. The physical inventory journal: A-3001 counted by two scans (summed), the batch posted; the store then
        // holds what was counted.
        auto *count = openLeaf<TfPhysInventoryJournal>(2, s("Журнал физическа инвентаризация"));
        ASSERT_NE(count, nullptr);
        count->SetWindowState(wsMaximized);
        re::ProcessPending();
        EXPECT_TRUE(re::Click(count->dbgMaster));
        // The expected count equals the pass number: 1 after the first scan, 2 after the second.
        // Waiting for it keeps the second scan from starting while the first is still being
        // handled.
        for (int n = 1; n <= 2; ++n) {
            EXPECT_TRUE(scan(QStringLiteral("A-3001")));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [count, n] {
                    TDataSet *d = count->cdsMaster;
                    return d->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-3001")), {}) &&
                        d->FieldByName(QStringLiteral("Qty_Phys_Inventory"))->AsFloat() == n;
                },
                "the scan counted", 15000));
            // Puts the keyboard back into the grid, where the next scan has to begin.
            EXPECT_TRUE(re::Click(count->dbgMaster));
        }
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("e2e_physical_journal_wm"));
        EXPECT_TRUE(postJournal(count, QStringLiteral("IJB-1-04")));
        EXPECT_EQ(ledger->Faults(), QStringList());
        // An absolute figure and not a difference: the posted adjustment brings the stock to the
        // counted 2, whatever the book quantity was.
        EXPECT_EQ(qty(store("1", "A-3001")), 2.0);
        EXPECT_TRUE(closeByEsc(count));

        // 5. A revision: A-1001 scanned twice and A-2001 once, generated as a physical journal and posted.
        auto *revisions = openLeaf<TfBrRevisionCheck>(2, s("Ревизии"));
        ASSERT_NE(revisions, nullptr);
        EXPECT_TRUE(re::Click(revisions->dbgMaster));
        EXPECT_TRUE(re::PressKey(revisions, Qt::Key_N, Qt::ControlModifier));
        TfEdRevisionCheck *revision = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&revision] {
                return (revision = FindOpenScreen<TfEdRevisionCheck>()) != nullptr && re::IsWindowShown(revision);
            },
            "the new revision's card", 15000));
        // Sums the revision's lines by item, giving for example "A-1001:2;A-2001:1". It therefore
        // does not matter whether a second scan raises a line or adds one. The order by item makes
        // the text comparable.
        auto revisionLines = [this, &revision] {
            const QString id =
                revision ? revision->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() : QString();
            return stored(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%g', q), ';') FROM (SELECT "
                                         "Item_Id, sum(Quantity) AS q FROM D_RevisionCheckLine WHERE Master_Id = "
                                         "'%1' GROUP BY Item_Id ORDER BY Item_Id)")
                              .arg(id));
        };
        // Beside each code stands the whole expected state after it, so a scan that also changed
        // another item would be noticed.
        for (const auto &[code, lines] : {std::pair{"A-1001", "A-1001:1"}, std::pair{"A-2001", "A-1001:1;A-2001:1"},
                                          std::pair{"A-1001", "A-1001:2;A-2001:1"}}) {
            // The keys come without delay and go to whatever has the focus, so the scan waits
            // until the item code field has it again.
            EXPECT_TRUE(QtHelpers::waitUntil([revision] { return revision->edArticleId->Focused(); },
                                             "the item code focused", 15000));
            EXPECT_TRUE(scan(QString::fromLatin1(code)));
            EXPECT_TRUE(QtHelpers::waitUntil([&] { return revisionLines() == QLatin1String(lines); },
                                             "the scan counted", 15000))
                << revisionLines().toStdString();
        }
        // Kept now because the card closes itself after the posting, and the state is then read
        // from the database by this id.
        const QString revisionId = revision->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        revision->SetWindowState(wsMaximized);
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("e2e_revision_wm"));
        before = ledger->Balances();
        {
            QString question;
            answer(QMessageBox::Yes, &question);
            bool kindChosen = false, postChosen = false;
            // Both dialogs have the same caption. The second handler is therefore armed inside the
            // first one, after its Enter; armed together, both would meet the first dialog.
            whenModal(s("Генериране на физ. журнал"), [&kindChosen, &postChosen](QWidget *) {
                auto *kind = openDialog<TfRevisionType>();
                ASSERT_NE(kind, nullptr);
                // Enter goes to the active window, so the dialog has to be in front before the key
                // is sent.
                QtHelpers::waitUntil([kind] { return re::FormInFront() == kind; }, "the kind in front", 15000);
                kindChosen = re::PressKey(kind, Qt::Key_Return);
                whenModal(s("Генериране на физ. журнал"), [&postChosen](QWidget *) {
                    auto *post = openDialog<TfPostJurnals>();
                    if (!post) {
                        ADD_FAILURE() << "no posting choice";
                        return;
                    }
                    EXPECT_TRUE(re::Click(post->rbTypeItem1));
                    // Enter accepts whatever is chosen at that moment, so the radio button is
                    // checked first to have taken the click.
                    EXPECT_TRUE(
                        QtHelpers::waitUntil([post] { return post->rbTypeItem1->Checked(); }, "posting chosen", 15000));
                    postChosen = re::PressKey(post, Qt::Key_Return);
                });
            });
            bool picked = false;
            whenMenu(s("Генериране на физ. журнал"), &picked, 750);
            EXPECT_TRUE(re::Click(revision->btnFunctions));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the command chosen", 15000));
            EXPECT_TRUE(QtHelpers::waitUntil([&postChosen] { return postChosen; }, "both dialogs answered", 30000));
            EXPECT_TRUE(kindChosen);
            EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdRevisionCheck>() == nullptr; },
                                             "the card closed after posting", 30000));
        }
        EXPECT_EQ(stored(QStringLiteral("SELECT State FROM D_RevisionCheck WHERE Id = '%1'").arg(revisionId)), "2");
        EXPECT_EQ(ledger->Faults(), QStringList());
        EXPECT_EQ(qty(store("1", "A-1001")), 2.0);
        EXPECT_EQ(qty(store("1", "A-2001")), 1.0);
        // Names the two counted items in store 1, their company totals and the general ledger. A
        // movement of another item, or of another store, is reported.
        EXPECT_EQ(movedBut(*ledger, before,
                           {QStringLiteral("STORE 1/1/A-1001"), QStringLiteral("STORE 1/1/A-2001"),
                            QStringLiteral("STOCK 1/A-1001"), QStringLiteral("STOCK 1/A-2001"),
                            QStringLiteral("COST 1/A-1001"), QStringLiteral("COST 1/A-2001"), QStringLiteral("GL 1/")}),
                  QStringList());
        revisions = FindOpenScreen<TfBrRevisionCheck>();
        if (revisions) EXPECT_TRUE(closeByButton(revisions));

        // 6. The write-off protocol: 5 x A-4001 out of store 1 at the lines' values, its VAT charged.
        const double stock4001 = qty(store("1", "A-4001"));
        auto *protocols = openLeaf<TfBaseBrowseCardDocument>(2, s("Протоколи за брак"));
        ASSERT_NE(protocols, nullptr);
        EXPECT_TRUE(clickRow(protocols, QStringLiteral("WOP-1-0001")));
        EXPECT_TRUE(re::PressKey(protocols, Qt::Key_Return, Qt::ControlModifier));
        TfEdCondemnProtocol *protocol = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&protocol] {
                return (protocol = FindOpenScreen<TfEdCondemnProtocol>()) != nullptr && re::IsWindowShown(protocol);
            },
            "the protocol's card", 15000));
        {
            TAnswerAll boxes;
            bool picked = false;
            whenMenu(s("Осчетоводи"), &picked, 750);
            EXPECT_TRUE(re::Click(protocol->btnPost));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the posting chosen", 15000));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [this] {
                    return stored(QStringLiteral("SELECT count(*) FROM D_PostCondemnProtocolHeader WHERE Protocol_Id = "
                                                 "'WOP-1-0001'")) == "1";
                },
                "the protocol posted", 30000))
                << boxes.Joined().toStdString();
        }
        EXPECT_EQ(ledger->Faults(), QStringList());
        EXPECT_EQ(stock4001 - qty(store("1", "A-4001")), 5.0);
        // The card may close itself after the posting. The pending events are handled first, and
        // the old pointer is used only if a card of the class is still open.
        re::ProcessPending();
        if (FindOpenScreen<TfEdCondemnProtocol>()) EXPECT_TRUE(closeByEsc(protocol));
        protocols = FindOpenScreen<TfBaseBrowseCardDocument>();
        if (protocols) EXPECT_TRUE(closeByEsc(protocols));

        // 7. A purchase checked in the warehouse: store 1 keeps its stock by shelves now, and A-2001 by serial number.
        execute(QStringLiteral(
            "INSERT INTO N_Shelf (Id, Comp_Id, BusinessGroup_Id, Code, Description) VALUES ('SH-1-E01', '1', '1', "
            "'E-01', 'Rack E'); UPDATE N_BusinessGroup SET UseShelfs = 1, DefaultShelf_Id = 'SH-1-E01', "
            "DefaultShelf_Code = 'E-01' WHERE Comp_Id = '1' AND Id = '1'; UPDATE N_Item SET ItemTracking = 1 WHERE "
            "Comp_Id = '1' AND Id = 'A-2001'"));
        // The shelf and serial number settings were changed in the database just before, ahead of
        // opening the purchase and check screens that depend on them.
        auto *purchases = openLeaf<TfBrPurchase>(1, s("Фактури за покупка"));
        ASSERT_NE(purchases, nullptr);
        // The invoice marked by a Ctrl+click on its row, then "Изпрати за проверка" of the card menu.
        EXPECT_TRUE(clickRow(purchases, QStringLiteral("PD-1-0001"), Qt::ControlModifier));
        // The command works on marked rows, so the mark has to be there before the menu is opened.
        EXPECT_TRUE(QtHelpers::waitUntil([purchases] { return purchases->dbgMaster->SelectedCount() == 1; },
                                         "the invoice marked", 15000));
        {
            TAnswerAll boxes;
            bool picked = false;
            whenMenu(s("Изпрати за проверка"), &picked, 750);
            EXPECT_TRUE(re::Click(purchases->btnCard));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "sent for the check", 15000));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [this] {
                    return stored(QStringLiteral("SELECT CheckStatus FROM D_PurchHeader WHERE Id = 'PD-1-0001'")) ==
                        "1";
                },
                "the invoice in the check", 30000))
                << boxes.Joined().toStdString();
        }
        // Sending the invoice created this check document. Its id is needed to open the check from
        // its list and to read its lines, so an empty one ends the run.
        const QString checkId = stored(
            QStringLiteral("SELECT Id FROM D_DocumentForCheck WHERE Document_Id = 'PD-1-0001' AND DocumentType = 3"));
        ASSERT_FALSE(checkId.isEmpty());
        // In the check it is not posted: the gate says why, nothing is written.
        {
            TAnswerAll boxes;
            bool picked = false;
            // Removes the mark left by the Ctrl+click, so the plain click below alone decides
            // which invoice the posting takes.
            purchases->dbgMaster->UnselectAll();
            EXPECT_TRUE(clickRow(purchases, QStringLiteral("PD-1-0001")));
            whenMenu(s("Осчетоводи"), &picked, 750);
            EXPECT_TRUE(re::Click(purchases->btnPost));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the posting chosen", 15000));
            EXPECT_TRUE(QtHelpers::waitUntil([&boxes] { return boxes.Joined().contains(s("проверка")); },
                                             "the posting refused", 30000))
                << boxes.Joined().toStdString();
            // The message alone would not prove the refusal; no posted header with this source
            // document may exist either.
            EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = "
                                            "'PD-1-0001'")),
                      "0");
        }
        // The server's message window names the refusal too; its close button closes it.
        if (fMessageForm && re::IsWindowShown(fMessageForm)) {
            QtHelpers::save(TQtUIService::Grab(fMessageForm), QStringLiteral("e2e_purchase_in_check_refused_wm"));
            EXPECT_TRUE(re::Click(fMessageForm->btnClose));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return !re::IsWindowShown(fMessageForm); },
                                             "the message window closed", 15000));
        }
        EXPECT_TRUE(closeByEsc(purchases));

        // The check from its list: the tracked paint scanned twice (a serial number and the shelf each time), the
        // cement once (its shelf), then finished.
        auto *checks = openLeaf<TfBrDocumentForCheck>(2, s("Документи за проверка"));
        ASSERT_NE(checks, nullptr);
        EXPECT_TRUE(clickRow(checks, checkId));
        EXPECT_TRUE(re::PressKey(checks, Qt::Key_Return, Qt::ControlModifier));
        TfEdDocumentForCheck *check = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&check] {
                return (check = FindOpenScreen<TfEdDocumentForCheck>()) != nullptr && re::IsWindowShown(check);
            },
            "the check's card", 15000));
        check->SetWindowState(wsMaximized);
        re::ProcessPending();
        // The card has to have read the store's new shelf setting; the dialog steps below wait for
        // the shelf field and would time out without it.
        ASSERT_EQ(check->pblUseShelfs, 1);
        // Scans one unit into the check and fills the dialog that follows. The handler is armed
        // before the scan because the dialog runs its own loop. An empty serial is for an item not
        // tracked by number: the dialog then goes straight to the shelf.
        auto scanInto = [&](const QString &item, const QString &serial) {
            bool done = false;
            whenModal(s("Добавяне на серийни номера"), [&done, serial](QWidget *w) {
                auto *d = openDialog<TfAddRevisionSerials>();
                if (!d) {
                    ADD_FAILURE() << "no serial-and-shelf dialog";
                    return;
                }
                QtHelpers::waitUntil([d] { return re::FormInFront() == d; }, "the dialog in front", 15000);
                if (!serial.isEmpty()) {
                    EXPECT_TRUE(
                        QtHelpers::waitUntil([d] { return d->edtBarcode->Focused(); }, "the serial's edit", 15000));
                    EXPECT_TRUE(typeByX(serial + QStringLiteral("\r")));
                }
                EXPECT_TRUE(
                    QtHelpers::waitUntil([d] { return d->edtShelfCode->Focused(); }, "the shelf's edit", 15000));
                QtHelpers::save(w->grab().toImage(), QStringLiteral("e2e_check_serial_shelf_wm"));
                // The shelf's code and Enter: the shelves' chooser, its one shelf taken by its button.
                whenList(11810, [](TfBaseBrowse *b) {
                    EXPECT_TRUE(b->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SH-1-E01")), {}));
                    re::Click(b->btnOK);
                });
                // The chooser opens on this Enter, which is why its handler was armed just before.
                EXPECT_TRUE(typeByX(QStringLiteral("E-01\r")));
                done = true;
            });
            EXPECT_TRUE(re::Click(check->dbgDetail));
            EXPECT_TRUE(scan(item));
            EXPECT_TRUE(QtHelpers::waitUntil([&done] { return done; }, "the dialog filled", 30000));
            // Sending the keys and closing the dialog are two events; the next scan may begin only
            // after the second, or its keys would land in the old dialog.
            EXPECT_TRUE(QtHelpers::waitUntil([] { return openDialog<TfAddRevisionSerials>() == nullptr; },
                                             "the dialog closed", 30000));
        };
        auto lineOf = [this, &checkId](const char *item) {
            // Gives the quantity and the units, for example
            // "2/SN-E2E-1@SH-1-E01,SN-E2E-2@SH-1-E01". The inner order by serial number fixes the
            // sequence, and a dash shows a unit without a shelf.
            return stored(
                QStringLiteral("SELECT printf('%g', l.Quantity) || '/' || ifnull((SELECT group_concat(s.SerialNo "
                               "|| '@' || ifnull(s.Shelf_Id, '-'), ',') FROM (SELECT * FROM N_ItemSerialsNo "
                               "WHERE Master_id = l.Id ORDER BY SerialNo) s), '') FROM D_DocumentForCheckLine "
                               "l WHERE l.Master_Id = '%1' AND l.Item_Id = '%2'")
                    .arg(checkId, QLatin1String(item)));
        };
        scanInto(QStringLiteral("A-2001"), QStringLiteral("SN-E2E-1"));
        EXPECT_TRUE(
            QtHelpers::waitUntil([&] { return lineOf("A-2001") == "1/SN-E2E-1@SH-1-E01"; }, "the first unit", 15000))
            << lineOf("A-2001").toStdString();
        scanInto(QStringLiteral("A-2001"), QStringLiteral("SN-E2E-2"));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return lineOf("A-2001") == "2/SN-E2E-1@SH-1-E01,SN-E2E-2@SH-1-E01"; },
                                         "the second unit", 15000))
            << lineOf("A-2001").toStdString();
        scanInto(QStringLiteral("A-1001"), QString());
        // Only the quantity is compared, since this item is scanned without a serial number.
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return lineOf("A-1001").startsWith(u"1/"); }, "the cement", 15000))
            << lineOf("A-1001").toStdString();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("e2e_check_card_wm"));
        {
            TAnswerAll boxes;
            bool picked = false;
            // The last dialog gone, no window is active: the user clicks the card's edge first.
            if (re::FormInFront() != check) re::ClickWidget(re::WindowOf(check), QPoint(3, 3));
            EXPECT_TRUE(
                QtHelpers::waitUntil([check] { return re::FormInFront() == check; }, "the card in front", 15000));
            whenMenu(s("Приключи документа"), &picked, 750);
            EXPECT_TRUE(re::Click(check->btnCheck));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the finish chosen", 15000));
            // The card closes when the finish succeeds, so its disappearance is the signal waited
            // for.
            EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdDocumentForCheck>() == nullptr; },
                                             "the check finished and closed", 30000))
                << boxes.Joined().toStdString();
        }
        // The status went from 1, in the check, to 2, which lets the posting below go through.
        EXPECT_EQ(stored(QStringLiteral("SELECT CheckStatus FROM D_PurchHeader WHERE Id = 'PD-1-0001'")), "2");
        checks = FindOpenScreen<TfBrDocumentForCheck>();
        if (checks) EXPECT_TRUE(closeByEsc(checks));

        // The checked invoice posted from its list: 100 x A-1001 and 6 x A-2001 come into store 1.
        const double stock1001 = qty(store("1", "A-1001")), stock2001 = qty(store("1", "A-2001"));
        before = ledger->Balances();
        purchases = openLeaf<TfBrPurchase>(1, s("Фактури за покупка"));
        ASSERT_NE(purchases, nullptr);
        EXPECT_TRUE(clickRow(purchases, QStringLiteral("PD-1-0001")));
        {
            TAnswerAll boxes;
            bool picked = false;
            whenMenu(s("Осчетоводи"), &picked, 750);
            EXPECT_TRUE(re::Click(purchases->btnPost));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the posting chosen", 15000));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [this] {
                    return stored(QStringLiteral(
                               "SELECT count(*) FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = 'PD-1-0001'")) == "1";
                },
                "the invoice posted", 30000))
                << boxes.Joined().toStdString();
        }
        EXPECT_EQ(ledger->Faults(), QStringList());
        // The invoice's quantities come in, not the scanned ones: the check counted 1 and 2 units,
        // the posting adds 100 and 6.
        EXPECT_EQ(qty(store("1", "A-1001")) - stock1001, 100.0);
        EXPECT_EQ(qty(store("1", "A-2001")) - stock2001, 6.0);
        // A purchase has to change the balances, so here an empty list of differences is the
        // failure.
        EXPECT_FALSE(ledger->Restored(before).isEmpty());
        QtHelpers::waitUntil(
            [purchases] {
                return !purchases->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {});
            },
            "the invoice gone from the list", 15000);
        EXPECT_TRUE(closeByEsc(purchases));
        // A screen left open by one of the steps is caught here, at the end of the run.
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->OpenScreens().isEmpty(); }, "no screen open", 15000));
    });
    EXPECT_TRUE(ran);
    // An assertion that fails inside the run leaves the lambda only, so execution can get here
    // without a ledger.
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->Faults(), QStringList());
}

}   // namespace QtStockvaneEndToEndTestUnit

// The transfer card in the running client under a real window manager (openbox on the virtual display of the label
// "xvfb"), against the real server program, opened from the main window's store menu and worked by mouse and keys:
// the list opened by a click on its node, the demo transfer's card by Ctrl+Enter, shipped and received in one step
// by the post button's "Експедиране и получаване" (the user holds the right to ship and receive) once a line's
// quantity typed is what it ships and more than it holds refused, and today's posting date taken; the goods are then
// in the receiver's store, the books have no fault and the company's stock and cost are what they were; the closed
// transfer is finished ("Приключи") and gone. The card
// closes by its close button, the list by Esc. The stock by store, opened from its node of the store menu, shows the
// receiver's new stock of the item; Esc closes it. The posted receipts' list opens the serial-number check of the
// receipt with its lines. Pictures go to <build>/screenshots.
#include "inventory/stock/uBrStockByStore.h"
#include "inventory/transfer/uEdTransfer.h"
#include "inventory/transfer/uTransferPosted.h"
#include "inventory/warehousecheck/uEdCheckSerialNo.h"

#include "base/formbases/BaseBrowse.h"
#include "base/formbases/uItemInfo.h"
#include "base/forms/uCopyDocument.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/report/RvSystem.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QTableView>

#include <cmath>

namespace QtTransferWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

class QtTransferWindowsTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("transfer-windows-wm"));
        if (HasFatalFailure()) return;
        // The client's timers run on the real event loop, as in the program (the side panel's delay).
        SetTimerHost(nullptr);
        writeIni();
        // The demo administrator ships and receives in one step.
        Database db;
        db.Open(server->DbPath(), QString());
        db.Query(QStringLiteral("UPDATE N_Users SET TrShipRecRights = 1 WHERE Id = 'SYSADMIN'"));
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
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(grid));
        return view ? view : TQtUIService::WidgetOf(grid)->findChild<QTableView *>();
    }
    // Clicks the cell of the line grid's current row in the field's column and types the text with Enter (over
    // the cell's text when Over: its editor opened by a key, then emptied by Backspace).
    static void typeCell(TfEdTransfer *card, const char *field, const QString &text, bool Over = false)
    {
        QTableView *view = tableOf(card->dbgDetail);
        ASSERT_NE(view, nullptr);
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (card->cdsDetail->FieldByName(QString::fromLatin1(field))->DisplayLabel() ==
                view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                column = c;
        ASSERT_GE(column, 0) << field;
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        const QModelIndex at = view->model()->index(row, column);
        view->scrollTo(at);
        re::ProcessPending();
        ASSERT_TRUE(view->visualRect(at).isValid()) << field;
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(at).center()));
        ASSERT_TRUE(QtHelpers::waitUntil([view, at] { return view->currentIndex() == at; }, "the cell current", 15000));
        if (Over) {
            re::PressKey(card, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            const int typed = card->cdsDetail->FieldByName(QString::fromLatin1(field))->AsString().size() + 1;
            for (int i = 0; i < typed; ++i) re::PressKey(card, Qt::Key_Backspace);
        }
        for (QChar ch : text) {
            const ushort u = ch.toUpper().unicode();
            re::PressKey(card, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(ch));
        }
        re::PressKey(card, Qt::Key_Return);
        re::ProcessPending();
    }
    // The labels of the screen marked as required (red, with " *"): none where nothing can be typed.
    static QStringList requiredMarks(TCustomForm *screen)
    {
        QStringList marked;
        for (int i = 0; i < screen->ComponentCount(); ++i)
            if (auto *label = dynamic_cast<TLabel *>(screen->Components(i));
                label && label->Visible() && (label->Font()->Color() == clRed || label->Caption().endsWith(u'*')))
                marked << label->Caption();
        return marked;
    }
    QString stockOf(const char *store)
    {
        return stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                     "BusinessGroup_Id = '%1' AND Item_Id = 'A-1001'")
                          .arg(QLatin1String(store)));
    }
};
}   // namespace

TEST_F(QtTransferWindowsTest, TheDemoTransferIsShippedAndReceivedInOneStepAndItsReturnRefused)
{
    std::unique_ptr<Database> books;
    std::unique_ptr<TLedgerCheck> ledger;
    QMap<QString, qint64> before;
    QString receiverBefore;
    const bool ran = runClient([&] {
        books = std::make_unique<Database>();
        books->Open(server->DbPath(), QString());
        ledger = std::make_unique<TLedgerCheck>(*books);
        before = ledger->Balances();
        receiverBefore = stockOf("3");

        auto *list = openFromStoreMenu<TfBrTransfer>(QStringLiteral("Трансфери"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("TRF-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdTransfer *card = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdTransfer>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        QSize size;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card, &size] {
                QWidget *w = TQtUIService::WidgetOf(card->dbgDetail);
                const bool settled = w && w->isVisible() && w->size() == size;
                if (w) size = w->size();
                return settled;
            },
            "the card's size settled", 15000));
        // The side panel follows the current line: the item's free quantity at the sender and at the receiver (stock
        // less what open checks block).
        auto freeAt = [this](const char *store) {
            return stockOf(store).toDouble() -
                stored(QStringLiteral("SELECT ifnull(sum(BlockedQty), 0) FROM dv_BlockedQty WHERE Comp_Id = '1' AND "
                                      "BusinessGroup_Id = '%1' AND Item_Id = 'A-1001'")
                           .arg(QLatin1String(store)))
                    .toDouble();
        };
        const double senderFree = freeAt("1"), receiverFree = freeAt("3");
        // The cursor moved to the second line and back by clicks: the panel fills once it rests.
        QTableView *lines = tableOf(card->dbgDetail);
        ASSERT_NE(lines, nullptr);
        for (int row : {1, 0}) {
            const QModelIndex at = lines->model()->index(row, 1);
            ASSERT_TRUE(re::ClickWidget(lines->viewport(), lines->visualRect(at).center()));
            EXPECT_TRUE(QtHelpers::waitUntil([card, row] { return card->cdsDetail->RecNo() == row + 1; },
                                             "the line current", 15000));
        }
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card, senderFree, receiverFree] {
                TInspectorPanel *panel = card->ibFloat->PanelCount() ? card->ibFloat->Panels(0) : nullptr;
                return panel && panel->Items(2)->TextValue().toDouble() == senderFree &&
                    panel->Items(3)->TextValue().toDouble() == receiverFree && senderFree != 0;
            },
            "the side panel's free quantities", 15000))
            << card->ibFloat->Panels(0)->Items(2)->TextValue().toStdString() << " / "
            << card->ibFloat->Panels(0)->Items(3)->TextValue().toStdString() << " for " << senderFree << " / "
            << receiverFree;
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("transfer_card_wm"));

        // The line's quantity is what it ships; more than the line holds is refused with the reason, the quantity to
        // ship staying as it was.
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-1001")), {}));
        auto line = [card](const char *field) {
            return card->cdsDetail->FieldByName(QString::fromLatin1(field))->AsFloat();
        };
        // More than the sender's stock: the item information window warns with the sender's figures; OK closes it
        // and the quantity stays as typed.
        // The window's watcher owns what it saw: a timer still pending after a failed step touches no freed state.
        struct TWarning {
            bool shown = false;
            QString item, store, caption;
            double stock = -1, wanted = 0, free = 0, others = 0;
            static void watch(std::shared_ptr<TWarning> w, int tries)
            {
                QTimer::singleShot(20, qApp, [w, tries] {
                    auto *info = dynamic_cast<TfItemInfo *>(re::ActiveWindowForm());
                    if (!info || !re::IsWindowShown(info)) {
                        if (tries > 0) watch(w, tries - 1);
                        return;
                    }
                    w->shown = true;
                    w->item = info->dbeItem->Text();
                    w->store = info->dbeBGroup->Text();
                    w->caption = info->lbTopInfo->Caption();
                    w->stock = TfItemInfo::FloatValue(info->dbeStore);
                    w->wanted = TfItemInfo::FloatValue(info->dbeCurrent);
                    w->free = TfItemInfo::FloatValue(info->dbeDivide);
                    w->others = TfItemInfo::FloatValue(info->dbeBlocked) + TfItemInfo::FloatValue(info->edtSale);
                    QtHelpers::save(TQtUIService::Grab(info), QStringLiteral("transfer_stock_warning_wm"));
                    EXPECT_TRUE(re::Click(info->btnOk));
                });
            }
        };
        auto seen = std::make_shared<TWarning>();
        TWarning::watch(seen, 750);
        typeCell(card, "Quantity", QStringLiteral("1000"));
        EXPECT_TRUE(QtHelpers::waitUntil([seen] { return seen->shown; }, "the stock warning", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return dynamic_cast<TfItemInfo *>(re::ActiveWindowForm()) == nullptr; },
                                         "the warning closed", 15000));
        EXPECT_EQ(seen->item, "A-1001");
        EXPECT_EQ(seen->store, "1");
        EXPECT_FALSE(seen->caption.isEmpty());
        EXPECT_EQ(seen->stock, stockOf("1").toDouble());
        EXPECT_EQ(seen->wanted, 1000.0);
        EXPECT_LT(seen->free, 1000.0);
        EXPECT_DOUBLE_EQ(seen->free + seen->others, seen->stock);
        EXPECT_TRUE(QtHelpers::waitUntil([&line] { return line("Quantity") == 1000.0 && line("QtyToShip") == 1000.0; },
                                         "the quantity kept as typed", 15000));
        // Within the stock nothing is said (a window left open would stop the steps below).
        typeCell(card, "Quantity", QStringLiteral("8"));
        EXPECT_EQ(dynamic_cast<TfItemInfo *>(re::ActiveWindowForm()), nullptr);
        EXPECT_TRUE(QtHelpers::waitUntil([&line] { return line("QtyToShip") == 8.0 && line("Quantity_Base") == 8.0; },
                                         "the quantity to ship following", 15000));
        typeCell(card, "Quantity", QStringLiteral("10"));
        EXPECT_TRUE(
            QtHelpers::waitUntil([&line] { return line("QtyToShip") == 10.0; }, "the quantity to ship back", 15000));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT QtyToShip FROM D_TransferLine WHERE Id = 'TRL-1-0001'"))
                           .toDouble() == 10.0;
            },
            "the line saved", 15000));
        // The save keeps the line the user was on.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsDetail->FieldByName(QStringLiteral("Item_Id"))->AsString() == QLatin1String("A-1001");
            },
            "the line kept current", 15000));
        QStringList refused;
        answerInTurn({QMessageBox::Ok}, &refused);
        typeCell(card, "QtyToShip", QStringLiteral("11"));
        EXPECT_TRUE(QtHelpers::waitUntil([&refused] { return !refused.isEmpty(); }, "the refusal", 15000));
        if (!refused.isEmpty())
            EXPECT_TRUE(refused[0].contains(QStringLiteral("количеството за експедиране"))) << refused[0].toStdString();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("transfer_card_refused_wm"));
        // The line keeps what it had; the save (Ctrl+S) leaves nothing to save.
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&line, card] { return line("QtyToShip") == 10.0 && card->cdsDetail->State() == dsBrowse; },
            "the quantity kept", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsMaster->State() == dsBrowse && card->cdsMaster->ChangeCount() == 0 &&
                    card->cdsDetail->ChangeCount() == 0;
            },
            "nothing left to save", 15000));

        // The posting date (not today's) offered: Yes saves the transfer dated today, then it posts.
        QStringList dated;
        answerInTurn({QMessageBox::Yes}, &dated);
        bool picked = false;
        whenMenu(QStringLiteral("Експедиране и получаване"), &picked);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnPost"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked"));
        EXPECT_TRUE(QtHelpers::waitUntil([&dated] { return !dated.isEmpty(); }, "the date asked", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(
                           QStringLiteral("SELECT CompletelyShiped || CompletelyReceived || ' ' || LastShipmentNo || "
                                          "' ' || LastReceiptNo FROM D_TransferHeader WHERE Id = 'TRF-1-0001'")) ==
                    "11 ЕТ00000003 ПТ00000002";
            },
            "the transfer shipped and received"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(stockOf("2"), "0");
        EXPECT_EQ(stockOf("3").toDouble() - receiverBefore.toDouble(), 10.0);
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("CompletelyReceived"))->AsInteger() == 1; },
            "the card refreshed"));
        EXPECT_EQ(stored(QStringLiteral("SELECT replace(PostingDate, '-', '') = strftime('%Y%m%d', 'now', "
                                        "'localtime') FROM D_TransferShipmentHeader WHERE DocumentNo = 'ЕТ00000003'")),
                  "1");
        // Received whole, the transfer is closed and "Приключи" removes it.
        EXPECT_EQ(stored(QStringLiteral("SELECT DocStatus FROM D_TransferHeader WHERE Id = 'TRF-1-0001'")), "1");
        bool finished = false;
        whenMenu(QStringLiteral("Приключи"), &finished);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnPost"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&finished] { return finished; }, "finish clicked", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT (SELECT count(*) FROM D_TransferHeader WHERE Id = 'TRF-1-0001') "
                                             "+ (SELECT count(*) FROM D_TransferLine WHERE Master_Id = "
                                             "'TRF-1-0001')")) == "0";
            },
            "the transfer finished", 15000));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        EXPECT_TRUE(closeByButton(card));
        list = FindOpenScreen<TfBrTransfer>();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(closeByEsc(list));

        // The stock by store: a row per item and store, the receiver's the stock the server's books give.
        auto *stock = openFromStoreMenu<TfBrStockByStore>(QStringLiteral("Наличност по обекти"));
        ASSERT_NE(stock, nullptr);
        ASSERT_TRUE(stock->cdsMaster->Active());
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("stock_by_store_wm"));
        bool found = false;
        for (stock->cdsMaster->First(); !stock->cdsMaster->Eof(); stock->cdsMaster->Next()) {
            if (stock->cdsMaster->FieldByName(QStringLiteral("SLevel"))->AsInteger() != 3 ||
                stock->cdsMaster->FieldByName(QStringLiteral("fItem_Id"))->AsString() != QLatin1String("A-1001") ||
                stock->cdsMaster->FieldByName(QStringLiteral("fBusinessGroup_Id"))->AsString() != QLatin1String("3"))
                continue;
            found = true;
            EXPECT_EQ(stock->cdsMaster->FieldByName(QStringLiteral("sQuantity"))->AsFloat(), stockOf("3").toDouble());
            EXPECT_FALSE(stock->cdsMaster->FieldByName(QStringLiteral("BG_Name"))->AsString().isEmpty());
        }
        EXPECT_TRUE(found);
        EXPECT_TRUE(closeByEsc(stock));

        // The posted receipt's goods checked: "Проверка на стока" of the receipts' list opens the serial-number
        // check of the receipt (kind 3) with the receipt's lines laid out.
        auto *receipts = openFromStoreMenu<TfBrTransferReceipt>(QStringLiteral("Получени трансфери"));
        ASSERT_NE(receipts, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([receipts] { return receipts->cdsMaster->RecordCount() >= 1; }, "a receipt"));
        ASSERT_TRUE(
            receipts->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(QStringLiteral("ПТ00000002")), {}));
        EXPECT_TRUE(re::Click(receipts->dbgMaster));
        bool chosen = false;
        whenMenu(QStringLiteral("Проверка на стока"), &chosen);
        EXPECT_TRUE(re::Click(receipts->btnCard));
        EXPECT_TRUE(QtHelpers::waitUntil([&chosen] { return chosen; }, "the check chosen"));
        TfEdCheckSerialNo *check = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&check] { return (check = FindOpenScreen<TfEdCheckSerialNo>()) != nullptr && re::IsWindowShown(check); },
            "the check shown"));
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->DocumentType(), 3);
        EXPECT_TRUE(QtHelpers::waitUntil(
            [check] {
                return check->cdsMaster->Active() &&
                    check->cdsMaster->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-1001")), {}) &&
                    check->cdsMaster->FieldByName(QStringLiteral("DocumentQuantity"))->AsFloat() == 10.0;
            },
            "the receipt's line"));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("transfer_receipt_check_wm"));
        EXPECT_TRUE(closeByEsc(check));

        // The receipt's card, opened from the list by Ctrl+Enter, prints its form: the receipt's number and lines.
        ASSERT_TRUE(
            receipts->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(QStringLiteral("ПТ00000002")), {}));
        const QString receiptId = receipts->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        EXPECT_TRUE(re::Click(receipts->dbgMaster));
        EXPECT_TRUE(re::PressKey(receipts, Qt::Key_Return, Qt::ControlModifier));
        TfEdTransferReceipt *receipt = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&receipt] {
                return (receipt = FindOpenScreen<TfEdTransferReceipt>()) != nullptr && re::IsWindowShown(receipt);
            },
            "the receipt's card"));
        ASSERT_NE(receipt, nullptr);
        // Nothing can be typed on the posted receipt: no field is marked as required.
        EXPECT_TRUE(QtHelpers::waitUntil([receipt] { return receipt->cdsMaster->Active(); }, "the receipt read"));
        EXPECT_EQ(requiredMarks(receipt), QStringList());
        const QString pdf =
            QDir(QString::fromLocal8Bit(qgetenv("CORVAN_TEST_TMP"))).filePath(QStringLiteral("transfer-receipt.pdf"));
        QFile::remove(pdf);
        DM->RvSystem->DefaultDest = rdFile;
        DM->RvSystem->OutputFileName = pdf;
        receipt->SetRaveProject(QStringLiteral("10430"), 10431, QString(), 1, receiptId);
        ASSERT_TRUE(QFile::exists(pdf));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const char *part : {"ПОЛУЧАВАНЕ ПО ТРАНСФЕР", "ПТ00000002", "A-1001", "10"})
            EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
        EXPECT_TRUE(closeByButton(receipt));
        EXPECT_TRUE(closeByEsc(receipts));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->OpenScreens().isEmpty(); }, "no screen open"));
    });
    EXPECT_TRUE(ran);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->Faults(), QStringList());
    for (const QString &moved : ledger->Restored(before))
        EXPECT_TRUE(moved.startsWith(QLatin1String("STORE 1/"))) << moved.toStdString();
}

// A new transfer filled by "Копиране на документ" of its "Документ" menu with the demo's copy template and the demo
// transfer (each chosen in its chooser): the copied lines carry their numbers before any save. An item typed over
// a copied line's item runs the line's rules again for the new item: its cost follows the quantity, and the sender
// short of it is warned of by the item information window (OK closes it). Closed unsaved by its button (No keeps
// nothing), the list by Esc.
TEST_F(QtTransferWindowsTest, ACopiedTransferNumbersItsLinesAndAnItemTypedOverAQuantityIsCheckedAgain)
{
    // The item typed: none of it in the sender's store.
    const QString newItem = stored(QStringLiteral(
        "SELECT i.Id FROM N_Item i WHERE i.Comp_Id = '1' AND i.Blocked = 0 AND i.ItemTracking = 0 AND i.UnitCost > 0 "
        "AND i.Id NOT IN ('A-1001', 'A-2001') AND (SELECT ifnull(sum(e.Quantity), 0) FROM G_LItemEntry e WHERE "
        "e.Comp_Id = '1' AND e.BusinessGroup_Id = '1' AND e.Item_Id = i.Id) <= 0 AND (SELECT count(*) FROM N_Item o "
        "WHERE o.Comp_Id = '1' AND o.Id LIKE i.Id || '%') = 1 ORDER BY i.Id LIMIT 1"));
    ASSERT_FALSE(newItem.isEmpty());
    const double newCost =
        stored(QStringLiteral("SELECT UnitCost FROM N_Item WHERE Comp_Id = '1' AND Id = '%1'").arg(newItem)).toDouble();
    const QString transfersBefore = stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader"));
    // A chooser of the FormID shown, other than the screen given.
    auto chooser = [](int formId, TCustomForm *other) -> TfBase * {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *b = dynamic_cast<TfBase *>(Screen()->Forms(i)))
                if (b != other && b->pblForm_Id == formId && re::IsWindowShown(b) && b->cdsMaster->Active()) return b;
        return nullptr;
    };
    // Opens the combo's chooser (Alt+Down) and chooses the row of the key by Enter.
    auto choose = [&chooser](TfCopyDocument *dialog, TComboBox *combo, int formId, TCustomForm *other, const char *key,
                             const QString &value) {
        EXPECT_TRUE(re::Click(combo));
        EXPECT_TRUE(QtHelpers::waitUntil([combo] { return combo->Focused(); }, "the box focused", 15000));
        EXPECT_TRUE(re::PressKey(dialog, Qt::Key_Down, Qt::AltModifier));
        TfBase *list = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&] { return (list = chooser(formId, other)) != nullptr && re::FormInFront() == list; }, "the chooser",
            15000));
        if (!list) return;
        EXPECT_TRUE(list->cdsMaster->Locate(QString::fromLatin1(key), Variant(value), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return chooser(formId, other) == nullptr; }, "chosen", 15000));
    };
    QString numbers;
    const bool ran = runClient([&] {
        auto *list = openFromStoreMenu<TfBrTransfer>(QStringLiteral("Трансфери"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(re::Click(list->dbgMaster));
        // "Нов" (Ctrl+N) of the main window.
        EXPECT_TRUE(re::PressKey(list, Qt::Key_N, Qt::ControlModifier));
        TfEdTransfer *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdTransfer>()) != nullptr && re::IsWindowShown(card); },
            "the new transfer's card", 15000));
        EXPECT_EQ(card->cdsMaster->State(), dsInsert);
        card->SetWindowState(wsMaximized);
        ASSERT_TRUE(re::WaitWindowSettled(fMain));

        bool picked = false;
        whenMenu(QStringLiteral("Копиране на документ"), &picked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the copy chosen", 15000));
        TfCopyDocument *dialog = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&dialog] {
                for (int i = 0; i < Screen()->FormCount() && !dialog; ++i)
                    if (auto *d = dynamic_cast<TfCopyDocument *>(Screen()->Forms(i)); d && re::IsWindowShown(d))
                        dialog = d;
                return dialog != nullptr;
            },
            "the copy dialog", 15000));
        choose(dialog, dialog->cbCopyTemplate, 2110, nullptr, "Id", QStringLiteral("CT-10411-10411-1"));
        EXPECT_TRUE(QtHelpers::waitUntil([dialog] { return !dialog->cbCopyTemplate->Text().isEmpty(); },
                                         "the template shown", 15000));
        choose(dialog, dialog->cbDocument, 10410, list, "Id", QStringLiteral("TRF-1-0001"));
        EXPECT_TRUE(
            QtHelpers::waitUntil([dialog] { return dialog->cbDocument->Text() == QString::fromUtf8("ТР00000001"); },
                                 "the transfer shown", 15000));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("transfer_copy_dialog_wm"));
        EXPECT_TRUE(re::Click(dialog->btnOK));
        ASSERT_TRUE(
            QtHelpers::waitUntil([card] { return card->cdsDetail->RecordCount() == 2; }, "the lines copied", 15000));
        QStringList no;
        for (card->cdsDetail->First(); !card->cdsDetail->Eof(); card->cdsDetail->Next())
            no << card->cdsDetail->FieldByName(QStringLiteral("Item_Id"))->AsString() + QLatin1Char('#') +
                    card->cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsString();
        numbers = no.join(u';');
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString(), "3");
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-1001")), {}));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("transfer_copied_wm"));

        // Another item typed over the line's: its cost for the line's quantity, and the warning of the sender's
        // stock, which OK closes.
        auto line = [card](const char *field) {
            return card->cdsDetail->FieldByName(QString::fromLatin1(field))->AsString();
        };
        const QString quantity = line("Quantity");
        // The window's watcher owns what it saw: a timer still pending after a failed step touches no freed state.
        struct TWatch {
            static void run(std::shared_ptr<QStringList> warned, int tries)
            {
                QTimer::singleShot(20, qApp, [warned, tries] {
                    auto *info = dynamic_cast<TfItemInfo *>(re::ActiveWindowForm());
                    if (!info || !re::IsWindowShown(info)) {
                        if (tries > 0) run(warned, tries - 1);
                        return;
                    }
                    *warned << info->dbeItem->Text() << info->dbeBGroup->Text()
                            << QString::number(TfItemInfo::FloatValue(info->dbeCurrent));
                    QtHelpers::save(TQtUIService::Grab(info), QStringLiteral("transfer_item_warning_wm"));
                    EXPECT_TRUE(re::Click(info->btnOk));
                });
            }
        };
        auto warned = std::make_shared<QStringList>();
        TWatch::run(warned, 750);
        typeCell(card, "Item_Id", newItem, true);
        EXPECT_TRUE(QtHelpers::waitUntil([warned] { return !warned->isEmpty(); }, "the stock warning", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return dynamic_cast<TfItemInfo *>(re::ActiveWindowForm()) == nullptr; },
                                         "the warning closed", 15000));
        EXPECT_EQ(warned->join(u'|'), newItem + QStringLiteral("|1|") + QString::number(quantity.toDouble()));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return line("Item_Id") == newItem; }, "the item on the line", 15000));
        EXPECT_EQ(line("Quantity"), quantity);
        EXPECT_EQ(line("QtyToShip").toDouble(), quantity.toDouble());
        EXPECT_NEAR(line("TotalCost").toDouble(), std::round(quantity.toDouble() * newCost * 100) / 100, 0.005);
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("transfer_item_changed_wm"));

        answer(QMessageBox::No, nullptr);
        EXPECT_TRUE(closeByButton(card));
        EXPECT_TRUE(closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(numbers, "A-1001#1;A-2001#2");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader")), transfersBefore);
}

}   // namespace QtTransferWindowsTestUnit

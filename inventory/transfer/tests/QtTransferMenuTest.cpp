// The transfers in the running client against the server program, used through real window events: the transfer
// list opened by a click on its node of the store menu, the demo transfer's card opened from it by Enter, shipped by
// the post button's menu and the question's Yes from the sender's business group; the goods are then in the transit
// store and the books have no fault. The card is closed by its window's close button, the list by Esc; the posted
// shipment is then in the shipments' list and its card opens from there. Pictures go to <build>/screenshots.
#include "inventory/transfer/uEdTransfer.h"
#include "inventory/transfer/uTransferPosted.h"

#include "base/forms/FormCatalogue.h"
#include "base/utils/uCorvanIntf.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"

#include <QtWidgets/QTableView>

namespace QtTransferMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

class QtTransferMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("transfer-menu-qt"));
        writeIni();
    }
    // Opens a screen by a click on its node of the store tree.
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
    static void shot(TCustomForm *form, const char *name)
    {
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(form), QString::fromLatin1(name));
    }
};
}   // namespace

TEST_F(QtTransferMenuTest, TheSenderShipsTheDemoTransferFromItsCardOpenedFromTheList)
{
    std::unique_ptr<Database> books;
    std::unique_ptr<TLedgerCheck> ledger;
    QMap<QString, qint64> before;
    const bool ran = runClient([&] {
        // The ledger checker over the server's database, once the login has made it.
        books = std::make_unique<Database>();
        books->Open(server->DbPath(), QString());
        ledger = std::make_unique<TLedgerCheck>(*books);
        before = ledger->Balances();

        auto *list = openFromStoreMenu<TfBrTransfer>(QStringLiteral("Трансфери"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("TRF-1-0001")), {}));
        EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("recvBG_Name"))->AsString(), "Магазин Варна");
        // Each business group's name stands right of its code.
        for (const auto &[code, name] :
             {std::pair{"Businessgroup_Id", "bg_Name"}, std::pair{"InTransitBGroup_Id", "inTransitBG_Name"},
              std::pair{"RecvBGroup_Id", "recvBG_Name"}})
            EXPECT_EQ(list->cdsMaster->FieldByName(QString::fromLatin1(name))->Index(),
                      list->cdsMaster->FieldByName(QString::fromLatin1(code))->Index() + 1)
                << name;
        shot(fMain, "transfer_list");
        EXPECT_TRUE(re::Click(list->dbgMaster));
        list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("TRF-1-0001")), {});
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdTransfer *card = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdTransfer>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "TRF-1-0001");
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
        card->SetWindowState(wsMaximized);
        shot(fMain, "transfer_card");

        // The session's group is the sender's: the post button's menu offers the shipment ("Изпращане", the text the
        // funds transfers share); it and the question's
        // Yes ship the transfer.
        // The transfer's posting date is not today's: No posts it with its own.
        QStringList asked;
        bool picked = false;
        whenMenu(QStringLiteral("Изпращане"), &picked);
        answerInTurn({QMessageBox::Yes, QMessageBox::No}, &asked);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnPost"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT CompletelyShiped || ' ' || LastShipmentNo FROM D_TransferHeader "
                                             "WHERE Id = 'TRF-1-0001'")) == "1 ЕТ00000003";
            },
            "the transfer shipped"));
        ASSERT_EQ(asked.size(), 2);
        EXPECT_TRUE(asked[1].contains(QStringLiteral("текущата"))) << asked[1].toStdString();
        EXPECT_EQ(stored(QStringLiteral(
                             "SELECT replace(PostingDate, '-', '') FROM D_TransferShipmentHeader WHERE DocumentNo = "
                             "'ЕТ00000003'"))
                      .left(8),
                  "20240617");
        EXPECT_EQ(stored(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                        "BusinessGroup_Id = '2' AND Item_Id = 'A-1001'")),
                  "10");
        // The card shows what the server wrote.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("CompletelyShiped"))->AsInteger() == 1; },
            "the card refreshed"));
        shot(fMain, "transfer_card_shipped");
        EXPECT_TRUE(closeByButton(card));
        list = FindOpenScreen<TfBrTransfer>();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(closeByEsc(list));

        // The shipment among the posted shipments, its card opened from there by Enter, closed by Esc.
        auto *posted = openFromStoreMenu<TfBrTransferShipment>(QStringLiteral("Експедирани трансфери"));
        ASSERT_NE(posted, nullptr);
        // Beside the demo's two posted shipments (ЕТ00000001 of 20.06.2024 above it, ЕТ00000002 of 12.06.2024 below).
        EXPECT_EQ(posted->cdsMaster->RecordCount(), 3);
        ASSERT_TRUE(posted->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(QStringLiteral("ЕТ00000003")), {}));
        EXPECT_EQ(posted->cdsMaster->FieldByName(QStringLiteral("shipToBg_Name"))->AsString(), "Магазин Варна");
        auto *rows = qobject_cast<QTableView *>(TQtUIService::WidgetOf(posted->dbgMaster));
        if (!rows) rows = TQtUIService::WidgetOf(posted->dbgMaster)->findChild<QTableView *>();
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->currentIndex().row(), 1);
        EXPECT_TRUE(re::ClickCell(rows, rows->model()->index(1, 0)));
        EXPECT_TRUE(re::PressKey(posted, Qt::Key_Return));
        TfEdTransferShipment *shipment = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&shipment] {
                return (shipment = FindOpenScreen<TfEdTransferShipment>()) != nullptr && re::IsWindowShown(shipment);
            },
            "the shipment's card shown"));
        ASSERT_NE(shipment, nullptr);
        EXPECT_EQ(shipment->cdsDetail->RecordCount(), 2);
        EXPECT_EQ(shipment->cdsMaster->FieldByName(QStringLiteral("SourceDocumentNo"))->AsString(), "ТР00000001");
        shot(fMain, "transfer_shipment_card");
        EXPECT_TRUE(closeByEsc(shipment));
        EXPECT_TRUE(closeByButton(posted));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->OpenScreens().isEmpty(); }, "no screen open"));
        for (TCustomForm *f : fMain->OpenScreens()) ADD_FAILURE() << f->ClassName().toStdString() << " stays open";
    });
    EXPECT_TRUE(ran);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->Faults(), QStringList());
    // Only the stores moved: the company's stock and cost are what they were.
    for (const QString &moved : ledger->Restored(before))
        EXPECT_TRUE(moved.startsWith(QLatin1String("STORE 1/"))) << moved.toStdString();
}

// Locked from the card's "Документ" menu ("Заключи", Yes) and saved, the transfer keeps its lines: a line's quantity
// typed is refused with the field's caption and the line keeps its own; the menu item now reads "Отключи", and unlocks.
TEST_F(QtTransferMenuTest, ALockedTransferRefusesALinesQuantityAndIsUnlockedFromItsMenu)
{
    const bool ran = runClient([&] {
        auto *list = openFromStoreMenu<TfBrTransfer>(QStringLiteral("Трансфери"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(re::Click(list->dbgMaster));
        list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("TRF-1-0001")), {});
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdTransfer *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdTransfer>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        card->SetWindowState(wsMaximized);
        re::ProcessPending();

        QString asked;
        bool picked = false;
        whenMenu(QStringLiteral("Заключи"), &picked);
        answer(QMessageBox::Yes, &asked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        ASSERT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the lock clicked", 15000));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("Locked"))->AsInteger() == 1; }, "locked",
            15000));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT Locked || LockedByBG FROM D_TransferHeader WHERE Id = "
                                             "'TRF-1-0001'")) == "11";
            },
            "the lock saved", 15000));

        // A line's quantity typed on the locked transfer: refused, named by its caption.
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(card->dbgDetail));
        if (!view) view = TQtUIService::WidgetOf(card->dbgDetail)->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() ==
                card->cdsDetail->FieldByName(QStringLiteral("Quantity"))->DisplayLabel())
                column = c;
        ASSERT_GE(column, 0);
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-1001")), {}));
        const QModelIndex at =
            view->model()->index(view->currentIndex().isValid() ? view->currentIndex().row() : 0, column);
        view->scrollTo(at);
        re::ProcessPending();
        QStringList refused;
        answerInTurn({QMessageBox::Ok}, &refused);
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(at).center()));
        re::ProcessPending();
        re::PressKey(card, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        re::PressKey(card, Qt::Key_Return);
        EXPECT_TRUE(QtHelpers::waitUntil([&refused] { return !refused.isEmpty(); }, "the refusal", 15000));
        if (!refused.isEmpty())
            EXPECT_TRUE(refused[0].contains(QStringLiteral("\"Количество\""))) << refused[0].toStdString();
        shot(fMain, "transfer_card_locked");
        EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 10.0);

        // Unlocked from the same menu item, which now reads "Отключи".
        picked = false;
        whenMenu(QStringLiteral("Отключи"), &picked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        ASSERT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the unlock clicked", 15000));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT Locked || ifnull(LockedByBG, '') FROM D_TransferHeader WHERE "
                                             "Id = 'TRF-1-0001'")) == "0";
            },
            "the unlock saved", 15000));
        EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM D_TransferLine WHERE Id = 'TRL-1-0001'")).toDouble(),
                  10.0);
        EXPECT_TRUE(closeByButton(card));
        list = FindOpenScreen<TfBrTransfer>();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(closeByEsc(list));
    });
    EXPECT_TRUE(ran);
}

// A transfer copied into the card by a copy template (the copy window's way, through the screen's copy operation): on
// a card opened with default values (as the service order and the price list open it) the copied lines of quantity 0
// are dropped and the first line is current; a card opened without them keeps every copied line.
TEST_F(QtTransferMenuTest, ACopyIntoACardOpenedWithDefaultsDropsTheLinesOfNoQuantity)
{
    {
        Database db;
        db.Open(server->DbPath(), QString());
        db.Query(QStringLiteral("UPDATE D_TransferLine SET Quantity = 0, QtyToShip = 0 WHERE Id = 'TRL-1-0002'"));
        db.Query(QStringLiteral("INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, "
                                "TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES ('CT-TRF', '1', 'Трансфер', "
                                "10411, 10411, NULL, 0)"));
        int n = 0;
        for (const auto &[ds, field] : std::initializer_list<std::pair<int, const char *>>{{0, "Businessgroup_Id"},
                                                                                           {0, "RecvBGroup_Id"},
                                                                                           {0, "InTransitBGroup_Id"},
                                                                                           {1, "Item_Id"},
                                                                                           {1, "Description"},
                                                                                           {1, "Measure_Id"},
                                                                                           {1, "Quantity"},
                                                                                           {1, "QtyPerUnit"},
                                                                                           {1, "UnitPrice"},
                                                                                           {1, "UnitCost"}})
            db.Query(QStringLiteral("INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, "
                                    "TrgDsInd, SrcFldName, TrgFldName) VALUES ('CT-TRF-%1', '1', 'CT-TRF', %1, %2, "
                                    "%2, '%3', '%3')")
                         .arg(++n)
                         .arg(ds)
                         .arg(QLatin1String(field)));
    }
    const bool ran = runClient([&] {
        auto *list = openFromStoreMenu<TfBrTransfer>(QStringLiteral("Трансфери"));
        ASSERT_NE(list, nullptr);
        const struct {
            bool defaults;
            QStringList items;
        } cases[] = {{true, {QStringLiteral("A-1001")}}, {false, {QStringLiteral("A-1001"), QString()}}};
        for (const auto &k : cases) {
            const TDefaultValues header = k.defaults
                ? TDefaultValues{{QStringLiteral("Comment"), Variant(QStringLiteral("Копие")), 0, false}}
                : TDefaultValues{};
            RequestForm(10411, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, header, list,
                        list);
            TfEdTransfer *card = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdTransfer>()) != nullptr && re::IsWindowShown(card); },
                "the card shown"));
            card->acInsertRecord->Execute();
            ASSERT_TRUE(static_cast<IBaseIntf *>(card)->ProcessCopyData(
                QStringLiteral("TRF-1-0001"), QStringLiteral("CT-TRF"), 10411, false, false, nullptr));
            QStringList items;
            for (card->cdsDetail->First(); !card->cdsDetail->Eof(); card->cdsDetail->Next())
                items << (card->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat() != 0
                              ? card->cdsDetail->FieldByName(QStringLiteral("Item_Id"))->AsString()
                              : QString());
            if (k.defaults) {
                EXPECT_EQ(items, k.items);
            } else {
                ASSERT_EQ(items.size(), 2);
                EXPECT_EQ(items.count(QString()), 1);
            }
            card->cdsDetail->First();
            EXPECT_EQ(card->cdsDetail->RecNo(), 1);
            EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString(), "3");
            if (k.defaults) EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Comment"))->AsString(), "Копие");
            shot(fMain, k.defaults ? "transfer_copy_defaults" : "transfer_copy");
            // Closed unsaved: the question's No keeps nothing.
            answer(QMessageBox::No, nullptr);
            EXPECT_TRUE(closeByButton(card));
            ASSERT_TRUE(
                QtHelpers::waitUntil([] { return FindOpenScreen<TfEdTransfer>() == nullptr; }, "card closed", 15000));
        }
        EXPECT_TRUE(closeByEsc(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtTransferMenuTestUnit

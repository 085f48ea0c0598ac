// The transfer's postings through the real server's method PostTransfer, as the card calls it: two sessions of the
// sender shipping the demo transfer at once ship it once, the other is refused; then the receiver's session receives
// it. The ledger checker over the server's database after each step.
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"

#include "platform/net/NetErrors.h"
#include "platform/rtl/Classes.h"

#include <atomic>
#include <thread>

namespace TransferServerTestUnit {

class TransferServerTest : public AppServerTest {};

TEST_F(TransferServerTest, TwoSendersShippingAtOnceShipOnceAndTheReceiverReceives)
{
    LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));   // the server's database is made at the first login
    Database books;
    books.Open(DbPath(), QString());
    TLedgerCheck ledger(books);
    const auto before = ledger.Balances();

    const quint16 port = Server->Port();
    std::atomic<int> shipped{0}, refused{0}, other{0}, ready{0};
    auto worker = [&] {
        TTestClient client(port);   // a client lives on the thread that uses it
        if (client.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"), QStringLiteral("1")) != 0) {
            ++other;
            return;
        }
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        Variant created;
        try {
            if (client.S().PostTransfer(QStringLiteral("TRF-1-0001"), created, 0) == 0)
                ++shipped;
            else
                ++other;
        } catch (const EServerError &e) {
            if (QString::fromUtf8(e.what()).contains(QStringLiteral("вече е изпратен")))
                ++refused;
            else
                ++other;
        }
    };
    std::thread t1(worker);
    std::thread t2(worker);
    t1.join();
    t2.join();
    EXPECT_EQ(shipped.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(ledger.Faults(), QStringList());
    auto sender = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    EXPECT_EQ(VarToStr(sender->Value(QStringLiteral("SELECT count(*) || ' ' || sum(TotalCost) FROM "
                                                    "D_TransferShipmentHeader WHERE Transfer_Id = 'TRF-1-0001'"))),
              VarToStr(sender->Value(QStringLiteral("SELECT '1 ' || TotalCost FROM D_TransferHeader WHERE Id = "
                                                    "'TRF-1-0001'"))));
    EXPECT_EQ(
        VarToStr(sender->Value(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                              "BusinessGroup_Id = '2' AND EntryType = 4 AND Item_Id = 'A-1001'"))),
        QStringLiteral("10"));

    // The receipt: refused to the sender's session, taken by the receiver's.
    Variant created;
    EXPECT_THROW(sender->S().PostTransfer(QStringLiteral("TRF-1-0001"), created, 1), EServerError);
    TTestClient receiver(port);
    ASSERT_EQ(receiver.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"), QStringLiteral("3")), 0);
    EXPECT_EQ(receiver.S().PostTransfer(QStringLiteral("TRF-1-0001"), created, 1), 0);
    ASSERT_TRUE(created.IsArray());
    EXPECT_EQ(VarToStr(created.Elements().value(1)), QStringLiteral("ПТ00000002"));
    EXPECT_EQ(ledger.Faults(), QStringList());
    for (const QString &moved : ledger.Restored(before))
        EXPECT_TRUE(moved.startsWith(QLatin1String("STORE 1/"))) << moved.toStdString();
    EXPECT_EQ(VarToStr(receiver.Value(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                                     "BusinessGroup_Id = '2' AND Item_Id = 'A-1001'"))),
              QStringLiteral("0"));
}

}   // namespace TransferServerTestUnit

namespace TransferServerTestUnit {

// Each transfer screen of the catalogue names a class this package registers, and the store menu has a node of it.
TEST_F(TransferServerTest, TheCatalogueRowsOfTheTransferScreensNameRegisteredClasses)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    const QStringList rows =
        VarToStr(c->Value(QStringLiteral("SELECT group_concat(Id || ':' || FormClass, ' ') FROM (SELECT Id, FormClass "
                                         "FROM S_FormList WHERE Id IN (10410, 10411, 10420, 10421, 10430, 10431) "
                                         "ORDER BY Id)")))
            .split(u' ');
    EXPECT_EQ(rows,
              QStringList({"10410:TfBrTransfer", "10411:TfEdTransfer", "10420:TfBrTransferShipment",
                           "10421:TfEdTransferShipment", "10430:TfBrTransferReceipt", "10431:TfEdTransferReceipt"}));
    for (const QString &row : rows) EXPECT_NE(GetClass(row.section(u':', 1)), nullptr) << row.toStdString();
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT group_concat(FormID, ' ') FROM (SELECT FormID FROM S_TreeView "
                                               "WHERE FormID BETWEEN 10410 AND 10431 ORDER BY FormID)"))),
              QStringLiteral("10410 10411 10420 10421 10430 10431"));
}

// Every screen of the package in the catalogue (the journals, the transfers, the stock by store and the write-off
// protocols) names a class that is registered once the package is loaded, and the store menu has a node of it.
TEST_F(TransferServerTest, EveryInventoryScreenOfTheCatalogueNamesARegisteredClassAndHasAMenuNode)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    const QString ids = QStringLiteral("790, 810, 880, 630, 631, 632, 633, 10410, 10411, 10420, 10421, 10430, 10431");
    const QStringList rows =
        VarToStr(c->Value(QStringLiteral("SELECT group_concat(Id || ':' || FormClass, ' ') FROM (SELECT Id, FormClass "
                                         "FROM S_FormList WHERE Id IN (%1) ORDER BY Id)")
                              .arg(ids)))
            .split(u' ');
    EXPECT_EQ(rows.size(), 13);
    for (const QString &row : rows) EXPECT_NE(GetClass(row.section(u':', 1)), nullptr) << row.toStdString();
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT count(DISTINCT FormID) FROM S_TreeView WHERE TreeId = 2 AND "
                                               "FormID IN (%1)")
                                    .arg(ids))),
              QStringLiteral("13"));
}

}   // namespace TransferServerTestUnit

// The data module's price, rate and printed-copies services against a scripted server (the answers' meanings, the
// requests' element orders, the statement sent) and against the real server (a demo item's prices, the company's
// own currency).
#include "base/connection/DataModule.h"

#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/net/CborVariant.h"
#include "platform/net/ScriptedServer.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/Clock.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace ItemPricesTestUnit {

namespace {
// Stands in an answer's output list at the position of a parameter the server only reads, so the
// real outputs keep their places. The line's array is parameter 0, hence the single one in front
// of each price answer.
const QCborValue kUndefined(QCborSimpleType::Undefined);

// The line's 17 values: what to fetch, the side, then the line; the currency factor (element 13) as given.
Variant line(int what, int side, double factor = 2, int count = 17)
{
    // The text of an element is its own index, so element 9 is "e9" and a request's order can be
    // read back from what was sent. The checks on count allow arrays that are too short: count 16
    // gives elements 0 to 15 and still sets the factor.
    TVariantArray v;
    for (int i = 0; i < count; ++i) v.append(Variant(QStringLiteral("e%1").arg(i)));
    if (count > 0) v[0] = Variant(what);
    if (count > 1) v[1] = Variant(side);
    if (count > 13) v[13] = Variant(factor);
    return Variant(v);
}

// What the scripted server answers: result and outputs of each of the four calls.
struct TAnswers {
    // The int fields, except allow, are the results of the calls; allow and the doubles are
    // outputs. Zero defaults mean that a case sets only what it needs.
    int salePrice = 0;
    double price = 0;
    int allow = 0;
    int saleDiscount = 0;
    double discount = 0, unitCost = 0, maxDiscount = 0;
    int purchPrice = 0;
    double purchasePrice = 0;
    int purchDiscount = 0;
    double purchaseDiscount = 0;
};

class ItemPricesScriptedTest : public ::testing::Test {
protected:
    // The order matters: the ini file has to hold the scripted server's port, and the methods have
    // to be published and answered, before the data module connects at the end.
    void SetUp() override
    {
        tmp = MakeTestFolder(QStringLiteral("item-prices"));
        root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        QDir().mkpath(root + QStringLiteral("bin"));
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        // The hook captures this fixture, so TearDown has to remove it before the fixture goes.
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        previousUI = SetUIService(&ui);
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        // LocalData is global and would otherwise carry values over from an earlier test. The
        // company "1" set here is the one expected as Comp_Id in the copies counter's statement.
        LocalData = TLocalData();
        LocalData.CompanyID = QStringLiteral("1");
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(server.Port()).toUtf8());
        f.close();
        for (const char *m : {"GetSessionId", "GetSaleLinePrice", "GetSaleLineDiscount", "GetPurchLinePrice",
                              "GetPurchLineDiscount", "GetCurrencyRate", "ExecuteSQLScript"})
            server.Publish(ServerMethod(ServerMethodIndex(m)));
        // A call connection asks for its session id first, so SetUpRemoteCon depends on this
        // answer.
        server.On(QStringLiteral("GetSessionId"),
                  [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, QStringLiteral("S1")); });
        server.On(QStringLiteral("GetSaleLinePrice"), [this](const TScriptedServer::TCall &) {
            // The test changes the answers between requests, so the handlers read them under the
            // mutex.
            std::lock_guard lock(mu);
            return TScriptedServer::Answer({kUndefined, answers.price, answers.allow}, answers.salePrice);
        });
        server.On(QStringLiteral("GetSaleLineDiscount"), [this](const TScriptedServer::TCall &) {
            std::lock_guard lock(mu);
            return TScriptedServer::Answer({kUndefined, answers.discount, answers.unitCost, answers.maxDiscount},
                                           answers.saleDiscount);
        });
        server.On(QStringLiteral("GetPurchLinePrice"), [this](const TScriptedServer::TCall &) {
            std::lock_guard lock(mu);
            return TScriptedServer::Answer({kUndefined, answers.purchasePrice}, answers.purchPrice);
        });
        server.On(QStringLiteral("GetPurchLineDiscount"), [this](const TScriptedServer::TCall &) {
            std::lock_guard lock(mu);
            return TScriptedServer::Answer({kUndefined, answers.purchaseDiscount}, answers.purchDiscount);
        });
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
    }
    void TearDown() override
    {
        // The data module goes first, while the server, the UI service and the log hook it may
        // still use are in place.
        dm.reset();
        SetUIService(previousUI);
        SetWriteToLogHook(nullptr);
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        LocalData = TLocalData();
    }
    // Counts since the server started, not since the last case; a loop over cases has to compare
    // with a count taken beforehand.
    int calls(const char *method) const { return int(server.Calls(QString::fromLatin1(method)).size()); }

    std::unique_ptr<QTemporaryDir> tmp;
    QString root;
    QStringList logged;
    TScriptedUIService ui;
    TUIService *previousUI = nullptr;
    TScriptedServer server;
    std::mutex mu;
    TAnswers answers;
    std::unique_ptr<TDM> dm;
};
}   // namespace

TEST_F(ItemPricesScriptedTest, TheAnswersSetTheLinesPriceAndDiscountAsTheirMeaningsSay)
{
    struct TCase {
        const char *name;
        Variant input;
        TAnswers answers;
        int result;
        double price, discount, maxDiscount;
        int allow;          // AllowDiscount after the call (the caller set 7)
        QList<int> calls;   // sale price, sale discount, purchase price, purchase discount
    };
    TAnswers noDiscountAllowed;
    // With allow 0 the price request is the only one sent: the discount is not asked for.
    noDiscountAllowed.price = 12.5, noDiscountAllowed.allow = 0;
    // Result 1 of the discount call selects the cost price: unit cost 10 divided by the line's
    // factor 2 gives price 5, and the discount 4 comes out as -4.
    TAnswers costPrice;
    costPrice.price = 12.5, costPrice.allow = 1, costPrice.saleDiscount = 1, costPrice.discount = 4;
    costPrice.unitCost = 10, costPrice.maxDiscount = 20;
    TAnswers plainDiscount = costPrice;
    // Result 0 keeps the sale price 12.5 and takes the discount 4 with its own sign.
    plainDiscount.saleDiscount = 0;
    TAnswers refused = costPrice;
    // With a negative result the discount outputs 4 and 20 are ignored and the price 12.5 stays.
    refused.saleDiscount = -1;
    TAnswers priceMissing;
    // The outputs are filled on purpose: with result -1 neither the price 99 nor allow 1 may reach
    // the caller, and no discount is asked for.
    priceMissing.salePrice = -1, priceMissing.price = 99, priceMissing.allow = 1;
    TAnswers purchase;
    purchase.purchasePrice = 8, purchase.purchDiscount = 1, purchase.purchaseDiscount = 3;
    TAnswers purchaseNone = purchase;
    // The purchase calls read their results differently: price 8 is dropped because of -1, while
    // discount 3 is dropped already at 0, since it counts at 1. A missing price does not stop the
    // discount request.
    purchaseNone.purchDiscount = 0, purchaseNone.purchPrice = -1;
    // The same answers as for the cost price; the difference is factor 0 in the line. Price 12.5,
    // discount -4 and maximum 20 are already set when the cost cannot be divided, so they remain
    // although the result is -1.
    TAnswers zeroFactor = costPrice;
    // Asking for the discount only also sets the price to 10 / 2 = 5, even at result 0, and leaves
    // the maximum at 0. An unknown kind, an unknown side or a value that is no array counts as
    // nothing to do and returns 0, whereas an array of 16 elements is an error, found before any
    // request.
    for (const TCase &c : {
             TCase{"sale without discount allowed", line(0, 1), noDiscountAllowed, 0, 12.5, 0, 0, 0, {1, 0, 0, 0}},
             TCase{"sale discount above 0: the cost price", line(0, 1), costPrice, 0, 5, -4, 20, 1, {1, 1, 0, 0}},
             TCase{"sale discount 0", line(0, 1), plainDiscount, 0, 12.5, 4, 20, 1, {1, 1, 0, 0}},
             TCase{"sale discount refused", line(0, 1), refused, 0, 12.5, 0, 0, 1, {1, 1, 0, 0}},
             TCase{"sale price missing", line(0, 1), priceMissing, 0, 0, 0, 0, 7, {1, 0, 0, 0}},
             TCase{"sale price only", line(1, 1), costPrice, 0, 12.5, 0, 0, 1, {1, 0, 0, 0}},
             TCase{"sale discount only", line(2, 1), costPrice, 0, 5, -4, 0, 7, {0, 1, 0, 0}},
             TCase{"sale discount only, 0", line(2, 1), plainDiscount, 0, 5, 0, 0, 7, {0, 1, 0, 0}},
             TCase{"purchase", line(0, 0), purchase, 0, 8, 3, 0, 7, {0, 0, 1, 1}},
             TCase{"purchase without answers", line(0, 0), purchaseNone, 0, 0, 0, 0, 7, {0, 0, 1, 1}},
             TCase{"purchase price only", line(1, 0), purchase, 0, 8, 0, 0, 7, {0, 0, 1, 0}},
             TCase{"purchase discount only", line(2, 0), purchase, 0, 0, 3, 0, 7, {0, 0, 0, 1}},
             TCase{"an unknown kind", line(3, 1), costPrice, 0, 0, 0, 0, 7, {0, 0, 0, 0}},
             TCase{"an unknown side", line(0, 2), costPrice, 0, 0, 0, 0, 7, {0, 0, 0, 0}},
             TCase{"no array", Variant(5), costPrice, 0, 0, 0, 0, 7, {0, 0, 0, 0}},
             TCase{"16 elements", line(0, 1, 2, 16), costPrice, -1, 0, 0, 0, 7, {0, 0, 0, 0}},
             TCase{"currency factor 0", line(0, 1, 0), zeroFactor, -1, 12.5, -4, 20, 1, {1, 1, 0, 0}},
         }) {
        SCOPED_TRACE(c.name);
        {
            // The lock ends with this block, before the request: the handler takes the same mutex
            // to build its answer.
            std::lock_guard lock(mu);
            answers = c.answers;
        }
        const int before[4] = {calls("GetSaleLinePrice"), calls("GetSaleLineDiscount"), calls("GetPurchLinePrice"),
                               calls("GetPurchLineDiscount")};
        logged.clear();
        TItemParams p;
        // Values no case expects: an expected 0 then proves that the call reset the field, and a 7
        // left in AllowDiscount that it did not touch it.
        p.Price = p.Discount = p.MaxDiscount = 55;
        p.AllowDiscount = 7;
        EXPECT_EQ(dm->GetItemPriceAndDiscount(c.input, p), c.result);
        EXPECT_DOUBLE_EQ(p.Price, c.price);
        EXPECT_DOUBLE_EQ(p.Discount, c.discount);
        EXPECT_DOUBLE_EQ(p.MaxDiscount, c.maxDiscount);
        EXPECT_EQ(p.AllowDiscount, c.allow);
        EXPECT_EQ((QList<int>{calls("GetSaleLinePrice") - before[0], calls("GetSaleLineDiscount") - before[1],
                              calls("GetPurchLinePrice") - before[2], calls("GetPurchLineDiscount") - before[3]}),
                  c.calls);
        // A failure has to leave something in the log, and a result of 0 nothing, even when the
        // server had no price.
        EXPECT_EQ(logged.isEmpty(), c.result == 0) << logged.join('\n').toStdString();
    }
}

TEST_F(ItemPricesScriptedTest, EachRequestCarriesTheLinesElementsInItsOrder)
{
    // Without this the sale request would stop after the price, and there would be no discount
    // request to look at.
    answers.allow = 1;
    TItemParams p;
    ASSERT_EQ(dm->GetItemPriceAndDiscount(line(0, 1), p), 0);
    ASSERT_EQ(dm->GetItemPriceAndDiscount(line(0, 0), p), 0);
    auto sent = [this](const char *method) {
        const QList<TScriptedServer::TCall> all = server.Calls(QString::fromLatin1(method));
        QStringList out;
        // A method that was not called gives an empty list, so the comparison below fails instead
        // of reading a call that does not exist.
        if (all.isEmpty()) return out;
        const Variant v = CborToVariant(all.last().Params.at(0));
        for (int i = VarArrayLowBound(v); i <= VarArrayHighBound(v); ++i) out << VarToStr(v[i]);
        return out;
    };
    auto elements = [](std::initializer_list<int> list) {
        QStringList out;
        // Element 13 is the numeric factor 2 and not a marker text, so it reads back as "2".
        for (int i : list) out << (i == 13 ? QStringLiteral("2") : QStringLiteral("e%1").arg(i));
        return out;
    };
    // The what and side elements choose the calls and are not sent on; element 5 is in none of the
    // requests. The purchase price takes the sale price's order without 15, the purchase discount
    // the sale discount's without 7 and 6. In the sale discount 7 comes before 6, in the prices
    // after it.
    EXPECT_EQ(sent("GetSaleLinePrice"), elements({2, 3, 4, 9, 10, 11, 6, 12, 7, 13, 14, 15, 16}));
    EXPECT_EQ(sent("GetSaleLineDiscount"), elements({2, 3, 4, 9, 8, 10, 11, 7, 6, 14, 16}));
    EXPECT_EQ(sent("GetPurchLinePrice"), elements({2, 3, 4, 9, 10, 11, 6, 12, 7, 13, 14, 16}));
    EXPECT_EQ(sent("GetPurchLineDiscount"), elements({2, 3, 4, 9, 8, 10, 11, 14, 16}));
}

TEST_F(ItemPricesScriptedTest, TheCopiesCounterStatementNamesOnlyPlainIdentifiersAndQuotesItsValues)
{
    // Atomic because the handler reads it while the test sets it anew for each case.
    std::atomic<int> answer{0};
    server.On(QStringLiteral("ExecuteSQLScript"),
              [&](const TScriptedServer::TCall &) { return TScriptedServer::Answer({kUndefined}, answer.load()); });
    struct TCase {
        const char *name;
        QString table, id, field;
        int answer;
        bool result;
        QString sql;   // empty: nothing sent
    };
    // Doubling each quote keeps an id one literal: the four quotes in 7' OR '1'='1 become eight,
    // and the text stays inside the outer pair. Names of tables and fields cannot be quoted this
    // way, so anything but a plain identifier, the empty name included, is refused before sending.
    for (const TCase &c : {
             TCase{"a sale invoice", "D_SaleHeader", "INV-7", "CopiesPrinted", 0, true,
                   "UPDATE D_SaleHeader SET CopiesPrinted = CopiesPrinted + 1 WHERE ID = 'INV-7' AND Comp_Id = '1'"},
             TCase{"a quote in the id", "D_SaleHeader", "7' OR '1'='1", "CopiesPrinted", 0, true,
                   "UPDATE D_SaleHeader SET CopiesPrinted = CopiesPrinted + 1 WHERE ID = '7'' OR ''1''=''1' AND "
                   "Comp_Id = '1'"},
             TCase{"the server refuses", "D_SaleHeader", "1", "CopiesPrinted", -1, false,
                   "UPDATE D_SaleHeader SET CopiesPrinted = CopiesPrinted + 1 WHERE ID = '1' AND Comp_Id = '1'"},
             TCase{"a statement in the table", "D_SaleHeader; DELETE FROM N_Item", "1", "CopiesPrinted", 0, false, ""},
             TCase{"an expression as the field", "D_SaleHeader", "1", "CopiesPrinted = 0 --", 0, false, ""},
             TCase{"an empty table", "", "1", "CopiesPrinted", 0, false, ""},
         }) {
        SCOPED_TRACE(c.name);
        answer = c.answer;
        const int before = calls("ExecuteSQLScript");
        logged.clear();
        EXPECT_EQ(dm->SetDocCopiesPrinted(c.table, c.id, c.field), c.result);
        const QList<TScriptedServer::TCall> sent = server.Calls(QStringLiteral("ExecuteSQLScript"));
        if (c.sql.isEmpty()) {
            EXPECT_EQ(sent.size(), before);
            // Asserted, not expected, because the next line reads the first entry.
            ASSERT_EQ(logged.size(), 1);
            EXPECT_TRUE(logged[0].contains("Refused")) << logged[0].toStdString();
        } else {
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.last().Params.at(0).toString(), c.sql);
        }
    }
}

TEST_F(ItemPricesScriptedTest, TheRateOfDateZeroIsAskedForTodayAndAnyOtherAnswerThanZeroGivesNoRate)
{
    // The time of 10:30 is there to show that it is dropped: the date sent for zero has to be 15
    // March 2024 without a time part.
    TFixedClock clock(EncodeDate(2024, 3, 15) + EncodeTime(10, 30, 0, 0));
    std::atomic<int> answer{0};
    server.On(QStringLiteral("GetCurrencyRate"), [&](const TScriptedServer::TCall &) {
        // The rate is the fourth output, after the three parameters passed in.
        return TScriptedServer::Answer({kUndefined, kUndefined, kUndefined, 1.9558}, answer.load());
    });
    EXPECT_DOUBLE_EQ(dm->GetCurrencyRate(QStringLiteral("EUR"), TDateTime(0), 1), 1.9558);
    const QList<TScriptedServer::TCall> sent = server.Calls(QStringLiteral("GetCurrencyRate"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Params.at(0).toString(), "EUR");
    EXPECT_DOUBLE_EQ(CborToVariant(sent[0].Params.at(1)).ToDateTime().Value, EncodeDate(2024, 3, 15).Value);
    // The handler still sends 1.9558 along with -1, so the 0 below comes from the result and not
    // from a missing output.
    answer = -1;
    EXPECT_DOUBLE_EQ(dm->GetCurrencyRate(QStringLiteral("XYZ"), EncodeDate(2024, 1, 2), 1), 0);
    EXPECT_DOUBLE_EQ(
        CborToVariant(server.Calls(QStringLiteral("GetCurrencyRate")).last().Params.at(1)).ToDateTime().Value,
        EncodeDate(2024, 1, 2).Value);
    // A currency without a rate is an ordinary outcome and is not logged.
    EXPECT_TRUE(logged.isEmpty());
}

// Against the real server: a demo item's card prices and the company's own currency.
class ItemPricesServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("item-prices-server"));
        // A failed assertion inside SetUpScreens ends only that function, so without this check
        // the login would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        connectAs();
    }
};

TEST_F(ItemPricesServerTest, ADemoItemGetsItsCardPricesAndTheOwnCurrencyItsRate)
{
    Variant rows;
    // An item without a discount group: no discount row of the demo applies to it.
    ASSERT_GE(dm->GetServerMethods()->RequestValue(0,
                                                   QStringLiteral("N_Item WHERE Comp_Id = '1' AND UnitPrice > 0 AND "
                                                                  "ItemDisc_Group IS NULL"),
                                                   QStringLiteral("Id,UnitPrice,LastDirectCost"), Variant::Null(), rows,
                                                   true),
              1);
    ASSERT_TRUE(VarIsArray(rows));
    const QString item = VarToStr(rows[0][0]);
    const double unitPrice = rows[0][1].ToDouble(), lastCost = rows[0][2].ToDouble();
    TVariantArray v;
    // Empty texts for what the line leaves open; only the kind, the side, the item in element 3
    // and the factor in element 13 are given.
    for (int i = 0; i < 17; ++i) v.append(Variant(QString()));
    // Factor 1 leaves the price undivided, so it can be compared with the card's UnitPrice
    // directly.
    v[0] = Variant(0), v[1] = Variant(1), v[3] = Variant(item), v[13] = Variant(1.0);
    TItemParams sale;
    ASSERT_EQ(dm->GetItemPriceAndDiscount(Variant(v), sale), 0);
    EXPECT_DOUBLE_EQ(sale.Price, unitPrice);
    EXPECT_EQ(sale.AllowDiscount, 1);
    EXPECT_DOUBLE_EQ(sale.Discount, 0);
    // Factor 2 halves the last direct cost, so a cost of 10 gives 5. The server does this
    // division: in the scripted cases the data module hands on a purchase price of 8 unchanged at
    // the same factor.
    v[1] = Variant(0), v[13] = Variant(2.0);
    TItemParams purchase;
    ASSERT_EQ(dm->GetItemPriceAndDiscount(Variant(v), purchase), 0);
    EXPECT_DOUBLE_EQ(purchase.Price, lastCost / 2);
    // An item the company does not have: nothing is set, which is no failure of the request.
    v[3] = Variant(QStringLiteral("NO-SUCH-ITEM"));
    TItemParams none;
    EXPECT_EQ(dm->GetItemPriceAndDiscount(Variant(v), none), 0);
    EXPECT_DOUBLE_EQ(none.Price, 0);

    Variant currency;
    ASSERT_GE(dm->GetServerMethods()->RequestValue(0, QStringLiteral("C_CompanySetup WHERE Id = '1'"),
                                                   QStringLiteral("Currency_LCY"), Variant::Null(), currency, true),
              1);
    // The company's own currency is read from its setup instead of being fixed here, and its rate
    // to itself is 1. An unknown currency gives 0, which a caller has to tell from a rate before
    // dividing by it.
    EXPECT_DOUBLE_EQ(dm->GetCurrencyRate(VarToStr(currency[0][0]), TDateTime(0), 1), 1);
    EXPECT_DOUBLE_EQ(dm->GetCurrencyRate(QStringLiteral("XYZ"), TDateTime(0), 1), 0);
}

}   // namespace ItemPricesTestUnit

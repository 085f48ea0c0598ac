// The posting of production protocols (srv_PostProduction) on the demo database: the components leave the protocol's
// store at their items' cost to the cent and the products come in at the sum of their components' values; the posted
// protocol takes the open one's place under the posted series; a second posting and each refusal leave the books as
// they were. The ledger checker of the test kit after each.
#include "testkit/LedgerCheck.h"
#include "testkit/OracleRun.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace ProductionPostingTestUnit {

// Runs the server's posting and plan routines against a test database and reads the outcome back
// with SQL as formatted text. The tests take a protocol from the demo data, insert one with
// protocol() or generate one from a plan line, then send it through post(). After a success they
// follow the returned id into the stock, value and posted protocol tables. Around a refusal they
// compare books() before and after, and look for a fragment of the reason. The helpers and the
// ledger checker share the fixture's db, so what a test changes in setup or item costs holds for
// its later postings.
class ProductionPostingTest : public RoutineDbTest {
protected:
    // This runs before each test, and the tests rely on it: PRD-1-0001 is posted in the first test
    // and has to be open again in the one about refusals.
    void SetUp() override { OpenWith(BuiltPackages()); }
    // Gives the first row of the answer: 1 in the first value on success, and in the second an
    // array whose first element is the posted protocol's id. A thrown refusal becomes an empty
    // list, with the exception's text in why. An answer without rows is empty too but leaves why
    // alone, so the refusal tests check both the empty list and the text.
    QList<Variant> post(const QString &doc, QString *why = nullptr, const QString &company = QStringLiteral("1"))
    {
        try {
            return db
                .CallProcedure(QStringLiteral("srv_PostProduction"),
                               {Variant(company), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
                                Variant(QStringLiteral("S-1")), Variant(doc)})
                .rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    // First column of the first row as text. Amounts are compared as strings, so the queries fix
    // the decimals with printf; otherwise 58.8 and 58.80 would differ.
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    // What a posting may write, counted: stock, value and ledger entries, open and posted protocols and their lines.
    QString books()
    {
        // One string of counts joined by slashes, ending in the last numbers of the PRDP series. A
        // refusal that used up a number would therefore show even if it left no row behind. The
        // ifnull is needed because joining a NULL with || makes the whole result NULL. The counts
        // cover both companies, and a row changed in place does not alter them.
        return value(QStringLiteral(
            "SELECT (SELECT count(*) FROM G_LItemEntry) || '/' || (SELECT count(*) FROM G_ValueEntry) || '/' || "
            "(SELECT count(*) FROM G_LEntry) || '/' || (SELECT count(*) FROM D_ProductionProtHeader) || '/' || "
            "(SELECT count(*) FROM D_ProductionProtLine) || '/' || (SELECT count(*) FROM D_ProductionProtLineDetail) "
            "|| '/' || (SELECT count(*) FROM D_PostProductionProtHeader) || '/' || (SELECT count(*) FROM "
            "D_PostProductionProtLineDetail) || '/' || (SELECT ifnull(group_concat(LastNo), '') FROM N_SeriesNo "
            "WHERE Serie_Id = 'PRDP')"));
    }
    // The balance is the sum of signed entries in company 1, receipts positive and issues
    // negative. An item without entries gives 0.000 rather than an empty text.
    QString stock(const QString &item, const QString &store = QStringLiteral("1"))
    {
        return value(QStringLiteral("SELECT printf('%.3f', ifnull(sum(Quantity), 0)) FROM G_LItemEntry WHERE "
                                    "Comp_Id = '1' AND Item_Id = '%1' AND BusinessGroup_Id = '%2'")
                         .arg(item, store));
    }
    // A protocol of company 1 in store 1: one produced line of item with components (item, base quantity).
    void protocol(const QString &id, const QString &item, const QString &qty,
                  const QList<QPair<QString, QString>> &components)
    {
        // The id doubles as the document number: arg replaces every %1 at once. Several protocols
        // can stand in one test's database, so callers give each a different id.
        db.Execute(QStringLiteral("INSERT INTO D_ProductionProtHeader (Id, Comp_Id, DocumentNo, DocumentDate, "
                                  "PostingDate, Businessgroup_Id) VALUES ('%1', '1', '%1', '20240621', '20240621', "
                                  "'1')")
                       .arg(id));
        // The line's id is the protocol's id with -L, which the components below refer to. The
        // quantity goes into the SQL unquoted, so qty must be a number written with a decimal
        // point. One unit of measure holds one base unit here, which keeps Quantity and
        // Quantity_Base equal.
        db.Execute(QStringLiteral("INSERT INTO D_ProductionProtLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, "
                                  "Quantity, QtyPerUnitOfMeasure, Quantity_Base) VALUES ('%1-L', '1', '%1', 1, '%2', "
                                  "%3, 1, %3)")
                       .arg(id, item, qty));
        // Numbers the components from 1, both in Line_No and in their ids: the second one of RND-1
        // is RND-1-C2. With an empty list nothing is inserted, which is how the NOCOMP case gets a
        // protocol without components.
        int n = 0;
        for (const auto &c : components)
            db.Execute(QStringLiteral("INSERT INTO D_ProductionProtLineDetail (Id, Comp_Id, Master_Id, MasterLine_Id, "
                                      "Line_No, Item_Id, Quantity, QtyPerUnitOfMeasure, Quantity_Base) VALUES "
                                      "('%1-C%2', '1', '%1', '%1-L', %2, '%3', %4, 1, %4)")
                           .arg(id)
                           .arg(++n)
                           .arg(c.first, c.second));
    }
};

TEST_F(ProductionPostingTest, TheComponentsLeaveAtCostAndTheProductComesInAtTheirValueOnce)
{
    TLedgerCheck ledger(db);
    // Read before the posting, because the demo store already holds these items and only the
    // difference can be foretold.
    const QString cement = stock(QStringLiteral("A-1001")), glue = stock(QStringLiteral("A-1003"));
    const QList<Variant> answer = post(QStringLiteral("PRD-1-0001"));
    ASSERT_EQ(answer.value(0).ToInt(), 1);
    // Fatal, since the next line indexes into the array.
    ASSERT_TRUE(VarIsArray(answer.value(1)));
    const QString posted = VarToStr(answer.value(1)[0]);
    // 8 x 7.35 = 58.80 and 4 x 11.00 = 44.00: the 20 bags come in at 102.80.
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentNo || ' ' || ProtocolNo || ' ' || printf('%.2f', TotalCost) || ' ' "
                                   "|| PostingDate || ' ' || Businessgroup_Id FROM D_PostProductionProtHeader "
                                   "WHERE Id = '%1'")
                        .arg(posted)),
              QStringLiteral("ОП00000001 ПП00000001 102.80 20240620 1"));
    // The inner ORDER BY puts the entries in the order they were written, so this also fixes that
    // the components go out before the product comes in. Both directions carry the same entry
    // type, 5, and differ by the sign of the quantity.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%.3f', Quantity) || ':' || EntryType "
                                   "|| ':' || BusinessGroup_Id, ' ') FROM (SELECT * FROM G_LItemEntry WHERE "
                                   "Document_Id = '%1' ORDER BY Id)")
                        .arg(posted)),
              QStringLiteral("A-1001:-8.000:5:1 A-1003:-4.000:5:1 P-1001:20.000:5:1"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%.2f', CostAmount), ' ') FROM "
                                   "(SELECT * FROM G_ValueEntry WHERE Document_Id = '%1' ORDER BY Id)")
                        .arg(posted)),
              QStringLiteral("A-1001:-58.80 A-1003:-44.00 P-1001:102.80"));
    // Production only moves value between items: -58.80 - 44.00 + 102.80 = 0.00. A cent lost in
    // rounding would show here.
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', sum(CostAmount)) FROM G_ValueEntry WHERE Document_Id = '%1'")
                        .arg(posted)),
              "0.00");
    // As the value stays within the stock, the posting is expected to write nothing to G_LEntry
    // under this document.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LEntry WHERE Document_Id = '%1'").arg(posted)), "0");
    // The posted protocol's own lines keep the costs positive, unlike the value entries, where an
    // issue is negative.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%.2f', TotalCost), ' ') FROM (SELECT "
                                   "* FROM D_PostProductionProtLineDetail WHERE Master_Id = '%1' ORDER BY Line_No)")
                        .arg(posted)),
              QStringLiteral("A-1001:58.80 A-1003:44.00"));
    EXPECT_EQ(stock(QStringLiteral("A-1001")), QString::number(cement.toDouble() - 8, 'f', 3));
    EXPECT_EQ(stock(QStringLiteral("A-1003")), QString::number(glue.toDouble() - 4, 'f', 3));
    // An absolute figure, unlike the two above: it holds only while the demo data has no stock of
    // the product in store 1.
    EXPECT_EQ(stock(QStringLiteral("P-1001")), "20.000");
    // The open protocol is gone once posted, header and components alike. The refusal of a second
    // posting, checked below, therefore has to find the posted number somewhere other than in
    // these rows.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_ProductionProtHeader WHERE Id = 'PRD-1-0001'")), "0");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_ProductionProtLineDetail WHERE Master_Id = 'PRD-1-0001'")),
              "0");
    EXPECT_EQ(ledger.Faults(), QStringList());

    // Posted twice: refused naming the posted number, nothing more written.
    const QString once = books();
    QString why;
    EXPECT_TRUE(post(QStringLiteral("PRD-1-0001"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("ОП00000001"))) << qPrintable(why);
    EXPECT_EQ(books(), once);
}

TEST_F(ProductionPostingTest, EachComponentIsRoundedToTheCentBeforeTheProductSumsThem)
{
    // Half away from zero per component: 1.333 x 7.35 = 9.79755 -> 9.80, 0.335 x 11.00 = 3.685 -> 3.69,
    // 0.001 x 4.00 = 0.004 -> 0.00; the product 13.49 (not 13.48655 rounded once).
    struct TCase {
        // The quantities are text so that they reach the SQL exactly as written here.
        const char *id, *comp1, *qty1, *comp2, *qty2;
        // The components' values are signed and listed in the order of their entries; the
        // product's value is positive.
        const char *values, *product;
    };
    // In RND-2 the component worth 0.00 must still have its value entry, and its zero must print
    // without a minus. In RND-3 the product is 105.25 + 2.90 = 108.15.
    const TCase cases[] = {
        {"RND-1", "A-1001", "1.333", "A-1003", "0.335", "A-1001:-9.80 A-1003:-3.69", "13.49"},
        {"RND-2", "A-3001", "0.001", "A-1003", "1", "A-3001:0.00 A-1003:-11.00", "11.00"},
        {"RND-3", "A-2001", "2.5", "A-2002", "0.125", "A-2001:-105.25 A-2002:-2.90", "108.15"},
    };
    for (const TCase &c : cases) {
        TLedgerCheck ledger(db);
        // Three pieces are produced in each case, yet the expected value is the plain sum of the
        // components: the produced quantity has no part in it.
        protocol(QString::fromUtf8(c.id), QStringLiteral("P-1001"), QStringLiteral("3"),
                 {{QString::fromUtf8(c.comp1), QString::fromUtf8(c.qty1)},
                  {QString::fromUtf8(c.comp2), QString::fromUtf8(c.qty2)}});
        const QList<Variant> answer = post(QString::fromUtf8(c.id));
        ASSERT_EQ(answer.value(0).ToInt(), 1) << c.id;
        const QString posted = VarToStr(answer.value(1)[0]);
        // The negative quantity picks out the components and leaves the product's entry for the
        // next check. The filter by document matters because the earlier cases' entries stay in
        // the same database.
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%.2f', CostAmount), ' ') FROM "
                                       "(SELECT * FROM G_ValueEntry WHERE Document_Id = '%1' AND Quantity < 0 ORDER BY "
                                       "Id)")
                            .arg(posted)),
                  QString::fromUtf8(c.values))
            << c.id;
        EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', CostAmount) FROM G_ValueEntry WHERE Document_Id = '%1' "
                                       "AND Item_Id = 'P-1001'")
                            .arg(posted)),
                  QString::fromUtf8(c.product))
            << c.id;
        EXPECT_EQ(ledger.Faults(), QStringList()) << c.id;
    }
}

TEST_F(ProductionPostingTest, ARefusedPostingSaysWhyAndWritesNothing)
{
    // Needed for TOOMUCH: only with negative stock forbidden must an issue of 100000 be refused.
    db.Execute(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 0 WHERE Id = '1'"));
    // Each protocol from here on departs from a valid one in a single point, so the reason in the
    // answer can be tied to it.
    protocol(QStringLiteral("NOCOMP"), QStringLiteral("P-1001"), QStringLiteral("1"), {});
    protocol(QStringLiteral("NOQTY"), QStringLiteral("P-1001"), QStringLiteral("1"),
             {{QStringLiteral("A-1001"), QStringLiteral("0")}});
    protocol(QStringLiteral("ZEROOUT"), QStringLiteral("P-1001"), QStringLiteral("0"),
             {{QStringLiteral("A-1001"), QStringLiteral("1")}});
    protocol(QStringLiteral("BADITEM"), QStringLiteral("P-1001"), QStringLiteral("1"),
             {{QStringLiteral("NO-SUCH"), QStringLiteral("1")}});
    protocol(QStringLiteral("BADPROD"), QStringLiteral("NO-SUCH"), QStringLiteral("1"),
             {{QStringLiteral("A-1001"), QStringLiteral("1")}});
    protocol(QStringLiteral("TOOMUCH"), QStringLiteral("P-1001"), QStringLiteral("1"),
             {{QStringLiteral("A-1001"), QStringLiteral("100000")}});
    // Inserted by hand, because protocol() always adds a produced line and this case needs a
    // header without one.
    db.Execute(QStringLiteral("INSERT INTO D_ProductionProtHeader (Id, Comp_Id, DocumentNo, Businessgroup_Id) VALUES "
                              "('EMPTY', '1', 'EMPTY', '1')"));
    // The last field is only a fragment of the expected message; for TOOMUCH it is the item's
    // number. The final case asks for a protocol of company 1 on behalf of company 2, and must get
    // the same answer as a document that does not exist.
    const struct {
        const char *doc, *company, *says;
    } cases[] = {
        {"NOCOMP", "1", "няма съставки"},
        {"NOQTY", "1", "няма количество"},
        {"ZEROOUT", "1", "няма количество"},
        {"BADITEM", "1", "няма артикул или фирмата го няма"},
        {"BADPROD", "1", "фирмата няма артикул NO-SUCH"},
        {"TOOMUCH", "1", "A-1001"},
        {"EMPTY", "1", "няма артикули за производство"},
        {"NO-SUCH-DOC", "1", "няма протокол за производство"},
        {"PRD-1-0001", "2", "няма протокол за производство"},
    };
    for (const auto &c : cases) {
        TLedgerCheck ledger(db);
        // Taken anew for each case, so a failure points at the refusal that wrote something and
        // does not spread to the cases after it.
        const QString before = books();
        QString why;
        EXPECT_TRUE(post(QString::fromUtf8(c.doc), &why, QString::fromUtf8(c.company)).isEmpty()) << c.doc;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << c.doc << ": " << qPrintable(why);
        EXPECT_EQ(books(), before) << c.doc;
        EXPECT_EQ(ledger.Faults(), QStringList()) << c.doc;
    }

    // A company without the posted series: refused, nothing written.
    db.Execute(QStringLiteral("UPDATE C_ProductionSetup SET PostProductionSerie_Id = NULL WHERE Id = '1'"));
    // PRD-1-0001 is still open here, as its only posting so far was refused for the wrong company.
    // The missing series is thus what stands in its way.
    const QString before = books();
    QString why;
    EXPECT_TRUE(post(QStringLiteral("PRD-1-0001"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("няма серия"))) << qPrintable(why);
    EXPECT_EQ(books(), before);
}

// Company 2 has its own items, costs and series, so its first posted protocol takes number 1 of
// that series.
TEST_F(ProductionPostingTest, TheSecondCompanyPostsItsOwnProtocolInItsOwnSeries)
{
    TLedgerCheck ledger(db);
    const QList<Variant> answer = post(QStringLiteral("PRD-2-0001"), nullptr, QStringLiteral("2"));
    ASSERT_EQ(answer.value(0).ToInt(), 1);
    const QString posted = VarToStr(answer.value(1)[0]);
    // The costs are read from the item records instead of being written here; the quantities, 2
    // filters and 4 of oil, are those of the demo protocol.
    const double filter =
        value(QStringLiteral("SELECT UnitCost FROM N_Item WHERE Comp_Id = '2' AND Id = 'C-00002'")).toDouble();
    const double oil =
        value(QStringLiteral("SELECT UnitCost FROM N_Item WHERE Comp_Id = '2' AND Id = 'C-00008'")).toDouble();
    // A missing item would read as 0 and make the expected total meaningless, so the test stops.
    ASSERT_GT(filter, 0);
    // Rounds per component, as the posting does, and adds whole cents. With costs of 1.232 and
    // 0.561 this gives 246 + 224 = 470 cents, or 4.70, where rounding the sum 470.8 once would
    // give 4.71.
    const qint64 cents = qRound64(filter * 2 * 100) + qRound64(oil * 4 * 100);
    EXPECT_EQ(value(QStringLiteral("SELECT Comp_Id || ' ' || DocumentNo || ' ' || printf('%.2f', TotalCost) FROM "
                                   "D_PostProductionProtHeader WHERE Id = '%1'")
                        .arg(posted)),
              QStringLiteral("2 ОП00000001 %1").arg(QString::number(cents / 100.0, 'f', 2)));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

TEST_F(ProductionPostingTest, APlanLineGeneratesOneProtocolOfItsRecipeScaledToItsQuantity)
{
    // Handles exceptions as post() does, but this routine answers a refusal with a row as well:
    // the first value is 0 for success and -1 for a refusal, then come the protocol's id and the
    // reason.
    auto generate = [this](const QString &line, const QString &recipe, const Variant &qty, QString *why = nullptr) {
        try {
            return db
                .CallProcedure(QStringLiteral("usp_GenProductionProtocol"),
                               {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                                Variant(QStringLiteral("SYSADMIN")), Variant(line), Variant(recipe), qty})
                .rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return QList<Variant>();
        }
    };
    // A refusal answered: its reason, no id.
    auto refusedWith = [&generate](const QString &line, const QString &recipe, const Variant &qty, QString *why) {
        // The reason is taken over only when the id is empty. A refusal that still returned an id
        // would leave why blank, and the caller's check of the text would fail.
        const QList<Variant> r = generate(line, recipe, qty, why);
        if (r.value(0).ToInt() == -1 && VarToStr(r.value(1)).isEmpty()) *why = VarToStr(r.value(2));
        return r.value(0).ToInt() == -1;
    };
    // 25 bags: 10 of cement (0.4 a bag) and 5 of glue (0.2): 73.50 + 55.00.
    const QList<Variant> answer = generate(QStringLiteral("PPL-1-0001"), QStringLiteral("RCP-1-0001"), Variant(25));
    // Success is 0 here, whereas the posting answers 1.
    ASSERT_EQ(answer.value(0).ToInt(), 0);
    const QString id = VarToStr(answer.value(1));
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentNo || ' ' || ProductionPlan_Id || ' ' || Businessgroup_Id FROM "
                                   "D_ProductionProtHeader WHERE Id = '%1'")
                        .arg(id)),
              QStringLiteral("ПР00000001 PPL-1-0001 1"));
    // UnitCost of the produced line is expected to hold the value of all its components, 73.50 +
    // 55.00 = 128.50 for the 25 bags together, not the cost of one bag.
    EXPECT_EQ(value(QStringLiteral("SELECT Item_Id || ' ' || printf('%.3f', Quantity_Base) || ' ' || printf('%.3f', "
                                   "UnitCost) FROM D_ProductionProtLine WHERE Master_Id = '%1'")
                        .arg(id)),
              QStringLiteral("P-1001 25.000 128.500"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%.3f', Quantity_Base), ' ') FROM "
                                   "(SELECT * FROM D_ProductionProtLineDetail WHERE Master_Id = '%1' ORDER BY Line_No)")
                        .arg(id)),
              QStringLiteral("A-1001:10.000 A-1003:5.000"));
    // The link runs both ways: the protocol names its plan line, and the plan line names its
    // protocol.
    EXPECT_EQ(value(QStringLiteral("SELECT Protocol_Id FROM N_ProductionPlan WHERE Id = 'PPL-1-0001'")), id);

    // The generated protocol posts; a plan line generates once; bad input is refused with nothing written.
    EXPECT_EQ(post(id).value(0).ToInt(), 1);
    // The first line stays refused although its protocol has just been posted and is no longer
    // open. The others are an empty recipe, a recipe that does not suit the line, a zero quantity,
    // and a plan line that company 1 is refused by its id.
    const struct {
        const char *line, *recipe;
        double qty;
        const char *says;
    } refused[] = {
        {"PPL-1-0001", "RCP-1-0001", 1, "вече е създаден"}, {"PPL-1-0002", "", 1, "рецепта"},
        {"PPL-1-0002", "RCP-1-0001", 1, "рецепта"},         {"PPL-1-0002", "RCP-1-0002", 0, "количество"},
        {"PPL-2-0001", "RCP-2-0001", 1, "PPL-2-0001"},
    };
    for (const auto &c : refused) {
        // books() does not look at the plan, so the plan lines' protocol ids are added; a refusal
        // that had already set the link would otherwise go unseen.
        const QString before = books() +
            value(QStringLiteral("SELECT ifnull(group_concat(Protocol_Id), '') FROM "
                                 "N_ProductionPlan"));
        QString why;
        EXPECT_TRUE(refusedWith(QString::fromUtf8(c.line), QString::fromUtf8(c.recipe), Variant(c.qty), &why))
            << c.line;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << c.line << ": " << qPrintable(why);
        EXPECT_EQ(books() + value(QStringLiteral("SELECT ifnull(group_concat(Protocol_Id), '') FROM N_ProductionPlan")),
                  before)
            << c.line;
    }
}

TEST_F(ProductionPostingTest, TheOraclesProtocolsPostAtTheValuesItWorksOut)
{
    QString why;
    // The expected values come from a separate script, so the posting's arithmetic is checked
    // against a second calculation and not only against figures typed in here.
    const QJsonDocument table =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/production/server/tests/oracle/production_oracle.py"),
                           {QStringLiteral("production-oracle.json")}, 0, &why);
    ASSERT_TRUE(table.isObject()) << qPrintable(why);
    const QJsonObject costs = table.object().value(QStringLiteral("UnitCosts")).toObject();
    // The oracle's costs must be in place before the first posting, so that both sides start from
    // the same figures. They arrive as text and go into the SQL unchanged, without passing through
    // a double.
    for (auto it = costs.begin(); it != costs.end(); ++it)
        db.Execute(QStringLiteral("UPDATE N_Item SET UnitCost = %1 WHERE Comp_Id = '1' AND Id = '%2'")
                       .arg(it.value().toString(), it.key()));
    const QJsonArray protocols = table.object().value(QStringLiteral("Protocols")).toArray();
    // Guards the loop below: an empty or shortened table would otherwise pass with little or
    // nothing checked.
    ASSERT_EQ(protocols.size(), 12);
    for (const QJsonValue &v : protocols) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QStringLiteral("Id")).toString();
        QList<QPair<QString, QString>> components;
        QStringList values;
        // Both lists are filled in the same order. The components are numbered in that order, and
        // the comparison below expects their value entries to follow it.
        for (const QJsonValue &c : o.value(QStringLiteral("Components")).toArray()) {
            components << qMakePair(c[QStringLiteral("Item")].toString(),
                                    c[QStringLiteral("Quantity_Base")].toString());
            values << c[QStringLiteral("Item")].toString() + QLatin1Char(':') + c[QStringLiteral("Value")].toString();
        }
        protocol(id, QStringLiteral("P-1001"), QStringLiteral("1"), components);
        TLedgerCheck ledger(db);
        const QList<Variant> answer = post(id);
        ASSERT_EQ(answer.value(0).ToInt(), 1) << qPrintable(id);
        const QString posted = VarToStr(answer.value(1)[0]);
        // The oracle gives the values without a sign, while issues are stored negative, hence the
        // abs.
        EXPECT_EQ(
            value(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%.2f', abs(CostAmount)), ' ') FROM "
                                 "(SELECT * FROM G_ValueEntry WHERE Document_Id = '%1' AND Quantity < 0 ORDER BY "
                                 "Id)")
                      .arg(posted)),
            values.join(QLatin1Char(' ')))
            << qPrintable(id);
        // Compared as text, so the oracle's product value has to be written with two decimals.
        EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', CostAmount) FROM G_ValueEntry WHERE Document_Id = '%1' "
                                       "AND Item_Id = 'P-1001'")
                            .arg(posted)),
                  o.value(QStringLiteral("ProductValue")).toString())
            << qPrintable(id);
        EXPECT_EQ(ledger.Faults(), QStringList()) << qPrintable(id);
    }
}

}   // namespace ProductionPostingTestUnit

// The item card's server routines and views on the demo database: the reusable group, the item cost correction,
// the stock view the card's unit guard reads, the package procedure and the refusal to delete an item in use.
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

#include <optional>

namespace ItemRoutinesTestUnit {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ItemRoutines : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        Guard(QStringLiteral("1"));
    }
    // As user: the item card's edit right is DEMO's; the cost correction's (2660) the administrators' only.
    QList<Variant> call(const char *routine, const QList<Variant> &more, const char *user = "DEMO")
    {
        QList<Variant> args{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                            Variant(QString::fromLatin1(user)), Variant(QStringLiteral("S1"))};
        args.append(more);
        const SqlResult r = db.CallProcedure(QString::fromLatin1(routine), args);
        return r.rows.value(0);
    }
    // The items of company 1 in the group, by code, joined by ",".
    QString members(const char *group)
    {
        QStringList out;
        for (const auto &row :
             db.Query(QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = '1' AND ReusableGroup_Id = ?1 "
                                     "ORDER BY Id"),
                      {Variant(s(group))})
                 .rows)
            out << VarToStr(row[0]);
        return out.join(u',');
    }
    static Variant pairs(std::initializer_list<std::pair<const char *, const char *>> list)
    {
        TVariantArray a;
        for (const auto &p : list) a.append(Variant(TVariantArray{Variant(s(p.first)), Variant(s(p.second))}));
        return Variant(a);
    }
    double number(const QString &sql) { return db.Query(sql).rows.value(0).value(0).ToDouble(); }
};

}   // namespace

TEST_F(ItemRoutines, TheReusableGroupTakesTheListedMembersAndLetsTheOthersGo)
{
    ASSERT_EQ(members("RG-VINT"), s("A-3001,G-00010,G-00020"));
    // A new group of two: the card's item (no group before, its own save writes its group) and one other.
    EXPECT_EQ(call("srv_SetReusableGroup_Id", {pairs({{"A-4002", ""}}), Variant(s("NEWGROUP")), Variant(s("A-4001"))})
                  .value(0)
                  .ToInt(),
              0);
    EXPECT_EQ(members("NEWGROUP"), s("A-4002"));
    db.Execute(s("UPDATE N_Item SET ReusableGroup_Id = 'NEWGROUP' WHERE Comp_Id = '1' AND Id = 'A-4001'"));
    // An item of another group of three brought in with its two members: that group is now part of this one.
    call("srv_SetReusableGroup_Id",
         {pairs({{"A-4002", "NEWGROUP"}, {"A-3001", "RG-VINT"}, {"G-00010", "RG-VINT"}, {"G-00020", "RG-VINT"}}),
          Variant(s("NEWGROUP")), Variant(s("A-4001"))});
    EXPECT_EQ(members("NEWGROUP"), s("A-3001,A-4001,A-4002,G-00010,G-00020"));
    EXPECT_EQ(members("RG-VINT"), QString());
    // Every other member removed: the single pair ['', ''] lets them go; the card's item keeps its group.
    call("srv_SetReusableGroup_Id", {pairs({{"''", ""}}), Variant(s("NEWGROUP")), Variant(s("A-4001"))});
    EXPECT_EQ(members("NEWGROUP"), s("A-4001"));
    // Refused, nothing written: members without a group id, an unknown item, another company's item.
    for (const auto &bad : {QList<Variant>{pairs({{"A-4002", ""}}), Variant(QString()), Variant(s("A-4001"))},
                            QList<Variant>{pairs({{"НЯМА", ""}}), Variant(s("NEWGROUP")), Variant(s("A-4001"))},
                            QList<Variant>{pairs({{"P-0101", ""}}), Variant(s("NEWGROUP")), Variant(s("A-4001"))},
                            QList<Variant>{Variant(s("A-4002")), Variant(s("NEWGROUP")), Variant(s("A-4001"))}}) {
        EXPECT_THROW(call("srv_SetReusableGroup_Id", bad), std::exception);
        EXPECT_EQ(members("NEWGROUP"), s("A-4001"));
    }
}

TEST_F(ItemRoutines, TheCostCorrectionPricesOutgoingEntriesAtTheAverageIncomingCost)
{
    // Two receipts of 10 at 7.00 and 10 at 8.00, an issue of 5 before the second and one of 4 after it (entries, as
    // postings write them: the server's own statements).
    std::optional<SqlGuardRelax> relax(std::in_place, db);
    db.Execute(
        s("INSERT INTO G_ValueEntry (Id, Comp_Id, Document_Id, PostingDate, Item_Id, Quantity, CostAmount) VALUES "
          "(9001, '1', 'D1', '20240110', 'A-3002', 10, 70), (9002, '1', 'D2', '20240115', 'A-3002', -5, -1), "
          "(9003, '1', 'D3', '20240120', 'A-3002', 10, 80), (9004, '1', 'D4', '20240125', 'A-3002', -4, -1)"));
    relax.reset();
    // A user without the right of the cost correction window changes nothing.
    EXPECT_THROW(call("srv_ItemCostCorrection", {Variant(s("20240118"))}), std::exception);
    EXPECT_DOUBLE_EQ(number(s("SELECT CostAmount FROM G_ValueEntry WHERE Id = 9004")), -1.0);
    Guard(s("1"), true);   // the administrator's session
    EXPECT_EQ(call("srv_ItemCostCorrection", {Variant(s("20240118"))}, "SYSADMIN").value(0).ToInt(), 0);
    // From the 18th on: the issue of the 25th at (70 + 80) / 20 = 7.50; the earlier issue is left as it was.
    EXPECT_DOUBLE_EQ(number(s("SELECT CostAmount FROM G_ValueEntry WHERE Id = 9004")), -30.0);
    EXPECT_DOUBLE_EQ(number(s("SELECT CostPerUnit FROM G_ValueEntry WHERE Id = 9004")), 7.5);
    EXPECT_DOUBLE_EQ(number(s("SELECT CostAmount FROM G_ValueEntry WHERE Id = 9002")), -1.0);
    EXPECT_DOUBLE_EQ(number(s("SELECT UnitCost FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-3002'")), 7.5);
    call("srv_ItemCostCorrection", {Variant(s("20240101"))}, "SYSADMIN");
    EXPECT_DOUBLE_EQ(number(s("SELECT CostAmount FROM G_ValueEntry WHERE Id = 9002")), -35.0);
    // A date in the closed period is refused and changes nothing.
    db.Execute(s("UPDATE C_PostingSetup SET ClosedUntil = '20240131' WHERE Comp_Id = '1'"));
    relax.emplace(db);
    db.Execute(s("UPDATE G_ValueEntry SET CostAmount = -1 WHERE Id = 9004"));
    relax.reset();
    EXPECT_THROW(call("srv_ItemCostCorrection", {Variant(s("20240118"))}, "SYSADMIN"), std::exception);
    EXPECT_DOUBLE_EQ(number(s("SELECT CostAmount FROM G_ValueEntry WHERE Id = 9004")), -1.0);
    EXPECT_THROW(call("srv_ItemCostCorrection", {Variant(s("вчера"))}, "SYSADMIN"), std::exception);
}

TEST_F(ItemRoutines, TheStockViewSumsTheItemsEntriesByCompanyAndByStore)
{
    {
        SqlGuardRelax relax(db);   // entries, as postings write them: the server's own statements
        db.Execute(
            s("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, PostingDate, Item_Id, Quantity, BusinessGroup_Id) "
              "VALUES ('1', 'T1', '20240301', 'A-5002', 5, '2'), ('1', 'T2', '20240302', 'A-5002', -2, '3'), "
              "('1', 'T3', '20240303', 'S-0001', 1, '2'), ('1', 'T4', '20240304', 'S-0001', -1, '2')"));
    }
    struct TCase {
        int level;
        const char *group, *item;
        double quantity;
    } cases[] = {{2, "", "A-5002", 3},  {3, "2", "A-5002", 5},  {3, "3", "A-5002", -2}, {2, "", "S-0001", 0},
                 {3, "2", "S-0001", 0}, {2, "", "A-1001", 340}, {3, "1", "A-1001", 340}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.item);
        const SqlResult r =
            db.Execute(QStringLiteral("SELECT sQuantity FROM G_LItemEntry_0 WHERE SLevel = %1 AND fComp_Id = '1' AND "
                                      "fBusinessGroup_Id = '%2' AND fPostingdate = '17530101' AND fItem_Id = '%3'")
                           .arg(c.level)
                           .arg(s(c.group), s(c.item)));
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_DOUBLE_EQ(r.rows[0][0].ToDouble(), c.quantity);
    }
    // An item without entries has no row: the card's guard lets its unit change.
    EXPECT_TRUE(
        db.Execute(
              s("SELECT sQuantity FROM G_LItemEntry_0 WHERE SLevel = 2 AND fItem_Id = 'A-4002' AND fComp_Id = '2'"))
            .rows.isEmpty());
}

TEST_F(ItemRoutines, APackageAddsItsLinesTimesTheQuantityOrSaysWhyNot)
{
    db.Execute(s("INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, DocumentDate, Contragent_Id) VALUES "
                 "('DOC-P1', '1', '1', '20240215', '1')"));
    auto add = [&](const char *package, const char *qty, const char *doc, const char *kind) {
        const SqlResult r = db.Execute(QStringLiteral("exec usp_AddPackageToDoc '1', '%1', '%2', '%3', '%4', 'DEMO'")
                                           .arg(s(package), s(qty), s(doc), s(kind)));
        return r.rows.value(0);
    };
    const QList<Variant> ok = add("PK-БАНЯ", "2", "DOC-P1", "0");
    ASSERT_EQ(ok.size(), 2);
    EXPECT_EQ(ok[0].ToInt(), 1) << VarToStr(ok[1]).toStdString();
    const SqlResult lines = db.Query(s("SELECT Line_No, Code, Quantity, UnitPrice_LCY, TotalValue_LCY FROM D_SaleLine "
                                       "WHERE Master_Id = 'DOC-P1' ORDER BY Line_No"));
    ASSERT_EQ(lines.rows.size(), 3);
    // The adhesive at the rule's price (its card price, no row applies), the gloves at the package's own price.
    EXPECT_EQ(VarToStr(lines.rows[0][1]), s("A-1003"));
    EXPECT_DOUBLE_EQ(lines.rows[0][2].ToDouble(), 8);
    EXPECT_DOUBLE_EQ(lines.rows[0][3].ToDouble(), 14.90);
    EXPECT_DOUBLE_EQ(lines.rows[2][3].ToDouble(), 2.50);
    EXPECT_DOUBLE_EQ(lines.rows[2][4].ToDouble(), 10.00);
    struct TCase {
        const char *what, *package, *qty, *doc, *kind;
    } refused[] = {{"no such package", "НЯМА", "1", "DOC-P1", "0"},
                   {"a quantity of 0", "PK-БАНЯ", "0", "DOC-P1", "0"},
                   {"a quantity that is no number", "PK-БАНЯ", "две", "DOC-P1", "0"},
                   {"no such document", "PK-БАНЯ", "1", "НЯМА", "0"},
                   {"a service order", "PK-БАНЯ", "1", "DOC-P1", "1"},
                   {"another company's package", "PK-ОБСЛ", "1", "DOC-P1", "0"}};
    for (const TCase &c : refused) {
        SCOPED_TRACE(c.what);
        const QList<Variant> r = add(c.package, c.qty, c.doc, c.kind);
        EXPECT_EQ(r.value(0).ToInt(), 0);
        EXPECT_FALSE(VarToStr(r.value(1)).isEmpty());
    }
    EXPECT_EQ(db.Query(s("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'DOC-P1'")).rows[0][0].ToInt(), 3);
}

// A package's lines are priced and taxed as the price lookup and each item's VAT group say: the white paint's price
// kept with VAT (69.60) is 58.00 on a document without VAT in its prices and 69.60 on one with; a helmet of a 9 %
// group carries 9 %. A quantity whose lines or document would leave the range the document keeps is refused, and
// nothing is written.
TEST_F(ItemRoutines, APackagesLinesArePricedAndTaxedByTheirGroupsAndAQuantityOutOfRangeIsRefused)
{
    db.Execute(s("UPDATE N_Item SET VATProdPostGroup_Id = 'ДДС9' WHERE Comp_Id = '1' AND Id = 'A-4002'"));
    db.Execute(s("INSERT INTO N_ItemPackage (Id, Comp_Id, Description, Blocked, Measure_Id, C_User_Id, C_DateTime) "
                 "VALUES ('PK-Т', '1', 'Пакет боя и каска', 0, 'к-т', 'SYSADMIN', '20240110')"));
    db.Execute(s("INSERT INTO N_ItemPackageLine (Id, Comp_Id, Master_id, Line_No, Item_Id, Description, Quantity, "
                 "UnitPrice, LineDiscount) VALUES ('PKL-Т1', '1', 'PK-Т', 1, 'A-2001', NULL, 1, 0, 0), "
                 "('PKL-Т2', '1', 'PK-Т', 2, 'A-4002', NULL, 1, 0, 0)"));
    db.Execute(s("INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, DocumentDate, Contragent_Id, "
                 "PriceIncludingVAT) VALUES ('DOC-N', '1', '1', '20240215', '1', 0), "
                 "('DOC-G', '1', '1', '20240215', '1', 1)"));
    auto add = [&](const char *qty, const char *doc) {
        const SqlResult r = db.Execute(
            QStringLiteral("exec usp_AddPackageToDoc '1', 'PK-Т', '%1', '%2', '0', 'DEMO'").arg(s(qty), s(doc)));
        return r.rows.value(0);
    };
    auto lines = [&](const char *doc) {
        QStringList out;
        for (const auto &r : db.Query(QStringLiteral("SELECT Code, printf('%g', UnitPrice), printf('%g', VATPercent), "
                                                     "PriceIncludingVAT, printf('%.2f', TotalValue_LCY), "
                                                     "printf('%.2f', TotalVAT_LCY) FROM D_SaleLine WHERE Master_Id = "
                                                     "?1 ORDER BY Line_No"),
                                      {Variant(s(doc))})
                                 .rows) {
            QStringList v;
            for (const Variant &x : r) v << VarToStr(x);
            out << v.join(u' ');
        }
        return out;
    };
    EXPECT_EQ(add("2", "DOC-N").value(0).ToInt(), 1);
    EXPECT_EQ(lines("DOC-N"), (QStringList{s("A-2001 58 20 0 116.00 139.20"), s("A-4002 18.5 9 0 37.00 40.33")}));
    EXPECT_EQ(add("1", "DOC-G").value(0).ToInt(), 1);
    EXPECT_EQ(lines("DOC-G").value(0), s("A-2001 69.6 20 1 58.00 69.60"));
    EXPECT_EQ(lines("DOC-G").value(1).section(u' ', 0, 3), s("A-4002 20.165 9 1"));
    EXPECT_DOUBLE_EQ(number(s("SELECT TotalVAT_LCY FROM D_SaleHeader WHERE Id = 'DOC-N'")), 179.53);

    const QStringList before = lines("DOC-N");
    for (const char *qty : {"1e308", "5e11", "1e12", "inf", "nan", "-1"}) {
        SCOPED_TRACE(qty);
        const QList<Variant> r = add(qty, "DOC-N");
        EXPECT_EQ(r.value(0).ToInt(), 0);
        EXPECT_FALSE(VarToStr(r.value(1)).isEmpty());
    }
    EXPECT_EQ(lines("DOC-N"), before);
    EXPECT_DOUBLE_EQ(number(s("SELECT TotalVAT_LCY FROM D_SaleHeader WHERE Id = 'DOC-N'")), 179.53);
}

// A package line's own price is a local net price: on a document kept with VAT it carries the item's VAT, on a
// document in euro it is converted at the document's rate.
TEST_F(ItemRoutines, APackageLinesOwnPriceIsTakenInTheDocumentsCurrencyAndPriceBasis)
{
    db.Execute(s("INSERT INTO N_ItemPackage (Id, Comp_Id, Description, Blocked, Measure_Id, C_User_Id, C_DateTime) "
                 "VALUES ('PK-Ц', '1', 'Пакет с цена', 0, 'к-т', 'SYSADMIN', '20240110')"));
    db.Execute(s("INSERT INTO N_ItemPackageLine (Id, Comp_Id, Master_id, Line_No, Item_Id, Description, Quantity, "
                 "UnitPrice, LineDiscount) VALUES ('PKL-Ц1', '1', 'PK-Ц', 1, 'A-2001', NULL, 1, 10, 0)"));
    db.Execute(s("INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, DocumentDate, Contragent_Id, "
                 "PriceIncludingVAT, Currency_Id, CurrencyFactor) VALUES ('DOC-N', '1', '1', '20240215', '1', 0, "
                 "'BGN', 1), ('DOC-G', '1', '1', '20240215', '1', 1, 'BGN', 1), ('DOC-E', '1', '1', '20240215', '1', "
                 "0, 'EUR', 1.95583)"));
    QStringList got;
    for (const char *doc : {"DOC-N", "DOC-G", "DOC-E"}) {
        const SqlResult r =
            db.Execute(QStringLiteral("exec usp_AddPackageToDoc '1', 'PK-Ц', '1', '%1', '0', 'DEMO'").arg(s(doc)));
        EXPECT_EQ(r.rows.value(0).value(0).ToInt(), 1) << doc;
        got << VarToStr(
            db.Query(QStringLiteral("SELECT printf('%.4f', UnitPrice) FROM D_SaleLine WHERE Master_Id = ?1"),
                     {Variant(s(doc))})
                .rows.value(0)
                .value(0));
    }
    EXPECT_EQ(got, (QStringList{s("10.0000"), s("12.0000"), s("5.1129")}));
}

// A document sent for the warehouse's check takes no package until the check ends; nothing is written.
TEST_F(ItemRoutines, APackageIsNotAddedToADocumentUnderTheWarehousesCheck)
{
    db.Execute(s("UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Comp_Id = '1' AND Id = 'SD-1-0001'"));
    const int lines = db.Query(s("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0001'")).rows[0][0].ToInt();
    const SqlResult r = db.Execute(s("exec usp_AddPackageToDoc '1', 'PK-БАНЯ', '1', 'SD-1-0001', '0', 'DEMO'"));
    EXPECT_EQ(r.rows.value(0).value(0).ToInt(), 0);
    EXPECT_TRUE(VarToStr(r.rows.value(0).value(1)).contains(QStringLiteral("проверка в склада")));
    EXPECT_EQ(db.Query(s("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0001'")).rows[0][0].ToInt(), lines);
}

TEST_F(ItemRoutines, AnItemWithEntriesCannotBeDeletedAndAPriceChangeIsKept)
{
    EXPECT_TRUE(Failure(s("DELETE FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-1001'"))
                    .contains(QStringLiteral("item entries")));
    EXPECT_EQ(db.Query(s("SELECT count(*) FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-1001'")).rows[0][0].ToInt(), 1);
    EXPECT_EQ(Failure(s("DELETE FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-5002'")),
              QString());   // no stock, no entry
    db.Execute(s("UPDATE N_Item SET UnitPrice = 10.20 WHERE Comp_Id = '1' AND Id = 'A-1002'"));
    const SqlResult h =
        db.Query(s("SELECT OldUnitPrice, NewUnitPrice FROM N_ItemUnitPriceHistory WHERE Item_Id = 'A-1002'"));
    ASSERT_EQ(h.rows.size(), 1);
    EXPECT_DOUBLE_EQ(h.rows[0][0].ToDouble(), 11.40);
    EXPECT_DOUBLE_EQ(h.rows[0][1].ToDouble(), 10.20);
}

}   // namespace ItemRoutinesTestUnit

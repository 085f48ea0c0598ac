// The purchase screens' item routines on the demo data: fn_FindItem finds the item a vendor's number stands for (the
// vendor's cross-reference first, then the items' vendor numbers, then the item codes; nothing for an unknown number
// or another vendor's cross-reference), usp_UPDATE_N_Item_UnitPrice writes the item's sale price and refuses bad input
// writing nothing.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace ItemRoutinesTestUnit {

class ItemRoutinesTest : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        // Vendor 2 (K-0002) calls A-2002 "G10"; A-1002 carries the vendor number "CEM-52" of no vendor; A-1003 the
        // number "G10" of vendor 5.
        db.ExecScript(QStringLiteral(
            "INSERT INTO N_ItemCrossRef (Comp_Id, Item_Id, Cross_Ref_Type, Cross_Ref_TypeNo, Cross_Ref_No) VALUES "
            "('1', 'A-2002', 2, (SELECT Code FROM N_Contragent WHERE Id = '2'), 'G10');"
            "UPDATE N_Item SET VendorItemNo = 'CEM-52', VendorNo = NULL WHERE Comp_Id = '1' AND Id = 'A-1002';"
            "UPDATE N_Item SET VendorItemNo = 'G10', VendorNo = '5' WHERE Comp_Id = '1' AND Id = 'A-1003';"));
    }
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    QString find(const char *number, const char *vendor, const char *company = "1")
    {
        auto quoted = [](const char *t) {
            return QLatin1Char('\'') + QString::fromUtf8(t).replace(QLatin1Char('\''), QStringLiteral("''")) +
                QLatin1Char('\'');
        };
        const SqlResult r = db.Execute(QStringLiteral("SELECT Item_Id FROM fn_FindItem(%1, %2, %3)")
                                           .arg(quoted(company), quoted(number), quoted(vendor)));
        EXPECT_LE(r.rows.size(), 1);
        return r.rows.isEmpty() ? QStringLiteral("-") : VarToStr(r.rows[0][0]);
    }
    // The procedure's result, or "refused: ..." with nothing written (its unit of work rolled back).
    QString update(const QList<Variant> &args)
    {
        db.BeginTransaction();
        try {
            const QString r =
                VarToStr(db.CallProcedure(QStringLiteral("usp_UPDATE_N_Item_UnitPrice"), args).rows.value(0).value(0));
            db.Commit();
            return r;
        } catch (const std::exception &e) {
            db.Rollback();
            return QStringLiteral("refused: ") + QString::fromUtf8(e.what());
        }
    }
};

TEST_F(ItemRoutinesTest, AVendorsNumberFindsItsItemByCrossReferenceVendorNumberOrCode)
{
    struct TCase {
        const char *number, *vendor, *item;
    } cases[] = {
        {"G10", "2", "A-2002"},      // vendor 2's cross-reference
        {"G10", "5", "A-1003"},      // vendor 5's own number on the item
        {"G10", "7", "-"},           // another vendor: neither applies
        {"CEM-52", "7", "A-1002"},   // a number of no vendor serves every vendor
        {"A-1001", "2", "A-1001"},   // the item's own code
        {"НЯМА", "2", "-"},        {"", "2", "-"}, {"G10' OR '1' = '1", "2", "-"},   // the number is a value, never SQL
    };
    for (const TCase &c : cases) EXPECT_EQ(find(c.number, c.vendor), QString::fromUtf8(c.item)) << c.number;
    // Company 2 keeps none of company 1's items.
    EXPECT_EQ(find("A-1001", "2", "2"), QStringLiteral("-"));
}

TEST_F(ItemRoutinesTest, TheItemsSalePriceIsWrittenAndBadInputWritesNothing)
{
    const QString before = value(QStringLiteral("SELECT printf('%.4f/%d', UnitPrice, PriceIncludesVAT) FROM N_Item "
                                                "WHERE Comp_Id = '1' AND Id = 'A-1001'"));
    struct TBad {
        const char *why;
        QList<Variant> args;
    } bad[] = {
        {"an item of another company",
         {Variant(QStringLiteral("2")), Variant(QStringLiteral("A-1001")), Variant(9.5), Variant(0)}},
        {"an unknown item", {Variant(QStringLiteral("1")), Variant(QStringLiteral("НЯМА")), Variant(9.5), Variant(0)}},
        {"a negative price",
         {Variant(QStringLiteral("1")), Variant(QStringLiteral("A-1001")), Variant(-1), Variant(0)}},
        {"a price that is no number",
         {Variant(QStringLiteral("1")), Variant(QStringLiteral("A-1001")), Variant(QStringLiteral("1; DROP")),
          Variant(0)}},
        {"a flag of 2", {Variant(QStringLiteral("1")), Variant(QStringLiteral("A-1001")), Variant(9.5), Variant(2)}},
    };
    for (const TBad &b : bad) {
        EXPECT_TRUE(update(b.args).startsWith(QStringLiteral("refused: "))) << b.why;
        EXPECT_EQ(value(QStringLiteral("SELECT printf('%.4f/%d', UnitPrice, PriceIncludesVAT) FROM N_Item WHERE "
                                       "Comp_Id = '1' AND Id = 'A-1001'")),
                  before)
            << b.why;
    }
    // A margin of 25 % on a unit cost of 8.00, with the VAT in the price.
    EXPECT_EQ(update({Variant(QStringLiteral("1")), Variant(QStringLiteral("A-1001")), Variant(10.0), Variant(1)}),
              QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.4f/%d', UnitPrice, PriceIncludesVAT) FROM N_Item WHERE Comp_Id = "
                                   "'1' AND Id = 'A-1001'")),
              QStringLiteral("10.0000/1"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM N_Item WHERE Comp_Id = '2' AND Id = 'A-1001'")), "0");
}

// A vendor document's item code is resolved as the download sends it (an exec text of ten quoted values): "1" and
// the item for the vendor of that contragent code, "-2" and the code with its description for a code nothing
// stands for, "-1" for an empty code or a vendor code the company does not have; the values are never SQL.
TEST_F(ItemRoutinesTest, AVendorDocumentsItemCodeResolvesToTheItemOrIsNamedMissing)
{
    const QString vendor2 = value(QStringLiteral("SELECT Code FROM N_Contragent WHERE Id = '2'"));
    auto resolve = [this](const QString &code, const QString &vendor, const QString &company = QStringLiteral("1")) {
        auto q = [](QString t) {
            return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        };
        const SqlResult r = db.Execute(QStringLiteral("usp_GetItemFromAPI %1,%2,%3,'','','','','0','0',%4")
                                           .arg(q(code), q(company), q(QStringLiteral("Описание")), q(vendor)));
        EXPECT_EQ(r.rows.size(), 1) << code.toStdString();
        return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]) + QLatin1Char('|') + VarToStr(r.rows[0][1]);
    };
    EXPECT_EQ(resolve(QStringLiteral("G10"), vendor2), QStringLiteral("1|A-2002"));
    EXPECT_EQ(resolve(QStringLiteral("CEM-52"), vendor2), QStringLiteral("1|A-1002"));
    EXPECT_EQ(resolve(QStringLiteral("A-1001"), vendor2), QStringLiteral("1|A-1001"));
    EXPECT_EQ(resolve(QStringLiteral("НЯМА-7"), vendor2), QStringLiteral("-2|НЯМА-7 Описание"));
    EXPECT_EQ(resolve(QStringLiteral("G10' OR '1' = '1"), vendor2), QStringLiteral("-2|G10' OR '1' = '1 Описание"));
    EXPECT_TRUE(resolve(QString(), vendor2).startsWith(QStringLiteral("-1|")));
    EXPECT_TRUE(resolve(QStringLiteral("G10"), QStringLiteral("НЯМА")).startsWith(QStringLiteral("-1|")));
    // Company 2 keeps none of company 1's items.
    EXPECT_TRUE(resolve(QStringLiteral("A-1001"), vendor2, QStringLiteral("2")).startsWith(QStringLiteral("-")));
}

}   // namespace ItemRoutinesTestUnit

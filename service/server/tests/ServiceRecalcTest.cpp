// The server's recalculation of a saved service order (usp_RecalcDocument, kind 2) against the oracle of the sale
// calculations (sales/documents/tests/oracle/sale_oracle.py, its service orders' table: the line groups' wanted totals
// spread over their lines, the header's totals from the VAT groups): every case is stored as an order of the demo
// database with its line groups and recalculated by the server; every line figure and header total must be the
// oracle's to the cent. Also: an offer is recalculated in its own tables, a currency factor of 0 and an unknown
// document are refused with nothing written, and a group line over its maximum discount leaves the groups as stored.
#include "testkit/OracleRun.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <cmath>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ServiceRecalcTestUnit {

namespace {

const char *const kLineFigures[] = {"UnitPrice",    "LineDiscount", "LineDiscountAmount", "UnitCost_ACY",
                                    "UnitCost_LCY", "TotalPrice",   "TotalValue",         "VATBaseAmount",
                                    "VATValue",     "TotalVAT",     "TotalValue_LCY",     "VatValue_LCY",
                                    "TotalVAT_LCY"};
const char *const kHeaderFigures[] = {"TotalValue",   "TotalValue_LCY", "TotalVat",
                                      "TotalVAT_LCY", "VatValue",       "VATValue_LCY"};

double value(const QJsonObject &o, const char *name, double def = 0)
{
    const QJsonValue v = o.value(QString::fromLatin1(name));
    return v.isDouble() ? v.toDouble() : def;
}

}   // namespace

class ServiceRecalc : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    double number(const QString &sql, const SqlParams &params = {})
    {
        const SqlResult r = db.Query(sql, params);
        return r.rows.isEmpty() || r.rows[0][0].IsNull() ? 0.0 : r.rows[0][0].ToDouble();
    }
    QString scalar(const QString &sql, const SqlParams &params = {})
    {
        return VarToStr(db.Query(sql, params).rows.value(0).value(0));
    }
    // The recalculation's error, empty when it ran.
    QString recalc(const QString &document, const QString &company = QStringLiteral("1"))
    {
        try {
            db.Execute(QStringLiteral("exec dbo.usp_RecalcDocument '%1', '%2', 2").arg(document, company));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // Every figure of the order's lines and header, as text, to compare before and after a refusal.
    QString figures(const QString &document)
    {
        return scalar(QStringLiteral("SELECT group_concat(Line_No || ':' || LineDiscount || ':' || TotalValue || ':' "
                                     "|| TotalValue_LCY, ';') FROM D_ServiceOrderLine WHERE Master_Id = ?1"),
                      {Variant(document)}) +
            QLatin1Char('|') +
            scalar(QStringLiteral("SELECT TotalValue || ':' || TotalVAT || ':' || TotalValue_LCY FROM "
                                  "D_ServiceOrderHeader WHERE Id = ?1"),
                   {Variant(document)});
    }
    void storeOrder(const QString &id, double factor, const QString &currency = QString())
    {
        db.Query(QStringLiteral("INSERT INTO D_ServiceOrderHeader (Id, Comp_Id, DocumentDate, PriceIncludingVAT, "
                                "Currency_Id, CurrencyFactor) VALUES (?1, '1', '20240603', 0, ?2, ?3)"),
                 {Variant(id), currency.isEmpty() ? Variant::Null() : Variant(currency), Variant(factor)});
    }
    void storeLine(const QString &order, int no, int type, double qty, double price, const QString &group,
                   double maxDiscount = 0)
    {
        db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, "
                                "PriceIncludingVAT, Quantity, UnitPrice, OriginalPrice, VATPercent, LinesDscr_id, "
                                "MaxDiscount) VALUES (?1, '1', ?2, ?3, ?4, 0, ?5, ?6, ?6, 20, ?7, ?8)"),
                 {Variant(order + QStringLiteral("-%1").arg(no)), Variant(order), Variant(no), Variant(type),
                  Variant(qty), Variant(price), group.isEmpty() ? Variant::Null() : Variant(group),
                  Variant(maxDiscount)});
    }
    void storeGroup(const QString &order, const QString &group, double wanted)
    {
        db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, TotalCost) "
                                "VALUES (?1, '1', ?2, ?3)"),
                 {Variant(group), Variant(order), Variant(wanted)});
    }
};

TEST_F(ServiceRecalc, EveryServiceCaseOfTheOracleIsStoredWithItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           {QStringLiteral("service-recalc.json")}, 0, &why)
            .array();
    ASSERT_GT(cases.size(), 60) << why.toStdString();
    int n = 0, checked = 0, spread = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        const QString id = QStringLiteral("SRV-ORACLE-%1").arg(++n);
        db.Query(QStringLiteral("UPDATE C_CompanySetup SET PrecisionAmount = ?1, PrecisionPrice = ?2 WHERE Id = '1'"),
                 {Variant(doc.value(QStringLiteral("PA")).toInt()), Variant(doc.value(QStringLiteral("PP")).toInt())});
        const QString currency = doc.value(QStringLiteral("Currency_Id")).toString();
        db.Query(QStringLiteral("INSERT INTO D_ServiceOrderHeader (Id, Comp_Id, DocumentDate, PriceIncludingVAT, "
                                "Currency_Id, CurrencyFactor) VALUES (?1, '1', '20240603', ?2, ?3, ?4)"),
                 {Variant(id), Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt()),
                  currency.isEmpty() ? Variant::Null() : Variant(currency), Variant(value(doc, "CurrencyFactor", 1))});
        // The groups are kept per order: the same name in two orders is two groups.
        for (const QJsonValue &gv : doc.value(QStringLiteral("groups")).toArray()) {
            const QJsonArray g = gv.toArray();
            db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, TotalCost) "
                                    "VALUES (?1, '1', ?2, ?3)"),
                     {Variant(id + QLatin1Char('/') + g[0].toString()), Variant(id), Variant(g[1].toDouble())});
        }
        int line = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            const QJsonValue flag = l.value(QStringLiteral("PriceIncludingVAT"));
            const QString group = l.value(QStringLiteral("LinesDscr_id")).toString();
            ++line;
            db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, "
                                    "PriceIncludingVAT, Quantity, UnitPrice, OriginalPrice, LineDiscount, VATPercent, "
                                    "TotalValue, VATBaseAmount, LinesDscr_id) "
                                    "VALUES (?1, '1', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"),
                     {Variant(id + QStringLiteral("-%1").arg(line)), Variant(id), Variant(line * 10),
                      Variant(int(value(l, "Type", 1))),
                      flag.isUndefined()  ? Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt())
                          : flag.isNull() ? Variant::Null()
                                          : Variant(flag.toInt()),
                      Variant(value(l, "Quantity", 1)), Variant(value(l, "UnitPrice")),
                      Variant(value(l, "OriginalPrice", value(l, "UnitPrice"))), Variant(value(l, "LineDiscount")),
                      Variant(value(l, "VATPercent", 20)), Variant(value(l, "TotalValue")),
                      Variant(value(l, "VATBaseAmount")),
                      group.isEmpty() ? Variant::Null() : Variant(id + QLatin1Char('/') + group)});
        }
        ASSERT_EQ(recalc(id), QString()) << name;
        const QJsonArray expected = k.value(QStringLiteral("lines")).toArray();
        for (int i = 0; i < expected.size(); ++i) {
            const QJsonObject e = expected[i].toObject();
            const Variant lineId(id + QStringLiteral("-%1").arg(i + 1));
            EXPECT_EQ(number(QStringLiteral("SELECT Line_No FROM D_ServiceOrderLine WHERE Id = ?1"), {lineId}), i + 1)
                << name;
            for (const char *f : kLineFigures) {
                const double got = number(
                    QStringLiteral("SELECT %1 FROM D_ServiceOrderLine WHERE Id = ?1").arg(QLatin1String(f)), {lineId});
                // Percents and unit values to their decimals, amounts to the cent.
                const double tolerance =
                    QByteArray(f).contains("Discount") || QByteArray(f).startsWith("Unit") ? 0.000005 : 0.005;
                EXPECT_NEAR(got, value(e, f), tolerance) << name << " line " << i + 1 << " " << f;
                ++checked;
            }
            if (value(e, "LineDiscount") != 0 &&
                !doc.value(QStringLiteral("lines"))
                     .toArray()[i]
                     .toObject()
                     .value(QStringLiteral("LinesDscr_id"))
                     .isNull())
                ++spread;
        }
        const QJsonObject head = k.value(QStringLiteral("header")).toObject();
        for (const char *f : kHeaderFigures) {
            EXPECT_NEAR(
                number(QStringLiteral("SELECT %1 FROM D_ServiceOrderHeader WHERE Id = ?1").arg(QLatin1String(f)),
                       {Variant(id)}),
                value(head, f), 0.005)
                << name << " header " << f;
            ++checked;
        }
        // No currency difference is moved onto a line: the header's local total is its lines'.
        EXPECT_NEAR(
            number(QStringLiteral("SELECT TotalValue_LCY FROM D_ServiceOrderHeader WHERE Id = ?1"), {Variant(id)}),
            number(QStringLiteral("SELECT ifnull(sum(CASE WHEN round(VATBaseAmount, 2) <> round(TotalValue, 2) "
                                  "THEN 0 ELSE TotalValue_LCY END), 0) FROM D_ServiceOrderLine WHERE "
                                  "Master_Id = ?1"),
                   {Variant(id)}) +
                number(QStringLiteral("SELECT ifnull(sum(CASE WHEN round(l.VATBaseAmount, 2) <> round(l.TotalValue, "
                                      "2) THEN l.VATBaseAmount * h.CurrencyFactor ELSE 0 END), 0) FROM "
                                      "D_ServiceOrderLine l JOIN D_ServiceOrderHeader h ON h.Id = l.Master_Id "
                                      "WHERE l.Master_Id = ?1"),
                       {Variant(id)}),
            0.005)
            << name;
    }
    EXPECT_GT(checked, 1000);
    // The cases do spread groups over lines (not all of them at discount 0).
    EXPECT_GT(spread, 20);
}

TEST_F(ServiceRecalc, AGroupOfAHundredToNinetyGivesTenPercentAndTheCentsGoToTheFirstPartLine)
{
    // Three lines of 10.00 to 20.00: 33.3333 % each gives 6.67 three times (20.01); the first part line (the second
    // line: the first is labour) takes the cent as discount amount.
    storeOrder(QStringLiteral("SRV-R1"), 1);
    storeLine(QStringLiteral("SRV-R1"), 1, 3, 1, 10, QStringLiteral("SRV-R1/G"));
    storeLine(QStringLiteral("SRV-R1"), 2, 1, 1, 10, QStringLiteral("SRV-R1/G"));
    storeLine(QStringLiteral("SRV-R1"), 3, 1, 1, 10, QStringLiteral("SRV-R1/G"));
    storeLine(QStringLiteral("SRV-R1"), 4, 1, 2, 5, QString());
    storeGroup(QStringLiteral("SRV-R1"), QStringLiteral("SRV-R1/G"), 20);
    ASSERT_EQ(recalc(QStringLiteral("SRV-R1")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(printf('%.4f/%.2f', LineDiscount, TotalValue), ' ') FROM "
                                    "(SELECT * FROM D_ServiceOrderLine WHERE Master_Id = 'SRV-R1' ORDER BY Line_No)")),
              QStringLiteral("33.3333/6.67 33.4330/6.66 33.3333/6.67 0.0000/10.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f', TotalValue, VATValue, TotalVAT) FROM "
                                    "D_ServiceOrderHeader WHERE Id = 'SRV-R1'")),
              QStringLiteral("30.00/6.00/36.00"));
}

TEST_F(ServiceRecalc, AMarkedUpGroupIsStoredButNotInvoiced)
{
    // 100.00 to 130.00: -30 % on each line. The order keeps it; an invoice line takes no negative discount, so the
    // invoicing kinds refuse the order with nothing written.
    storeOrder(QStringLiteral("SRV-U"), 1);
    db.Query(
        QStringLiteral("UPDATE D_ServiceOrderHeader SET Contragent_Id = '3', BusinessGroup_Id = '1', "
                       "DocumentNo = 'SRV-U', DocumentDate = '20240320', PayMethod_Id = 'В БРОЙ', Series_Id = 'SO1' "
                       "WHERE Id = 'SRV-U'"));
    storeLine(QStringLiteral("SRV-U"), 1, 3, 1, 60, QStringLiteral("SRV-U/G"));
    storeLine(QStringLiteral("SRV-U"), 2, 3, 1, 40, QStringLiteral("SRV-U/G"));
    storeGroup(QStringLiteral("SRV-U"), QStringLiteral("SRV-U/G"), 130);
    ASSERT_EQ(recalc(QStringLiteral("SRV-U")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(printf('%.2f/%.2f', LineDiscount, TotalValue), ' ') FROM "
                                    "(SELECT * FROM D_ServiceOrderLine WHERE Master_Id = 'SRV-U' ORDER BY Line_No)")),
              QStringLiteral("-30.00/78.00 -30.00/52.00"));
    const QString before = scalar(QStringLiteral("SELECT (SELECT count(*) FROM D_PostServiceOrderHeader) || '/' || "
                                                 "(SELECT count(*) FROM D_SaleHeader) || '/' || (SELECT count(*) FROM "
                                                 "G_LEntry)"));
    for (int kind : {0, 1}) {
        QString why;
        try {
            db.CallProcedure(QStringLiteral("srv_PostServiceOrder"),
                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                              Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")),
                              Variant(QStringLiteral("SRV-U")), Variant(kind), Variant::Null()});
        } catch (const std::exception &e) {
            why = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(why.contains(QString::fromUtf8("отрицателна отстъпка"))) << kind << " " << why.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT (SELECT count(*) FROM D_PostServiceOrderHeader) || '/' || "
                                    "(SELECT count(*) FROM D_SaleHeader) || '/' || (SELECT count(*) FROM G_LEntry)")),
              before);
}

TEST_F(ServiceRecalc, RefusalsWriteNothing)
{
    // A currency factor of 0: refused before a line is written.
    storeOrder(QStringLiteral("SRV-Z"), 0, QStringLiteral("EUR"));
    storeLine(QStringLiteral("SRV-Z"), 5, 1, 1, 10, QString());
    const QString before = figures(QStringLiteral("SRV-Z"));
    EXPECT_TRUE(recalc(QStringLiteral("SRV-Z")).contains(QStringLiteral("currency factor"))) << before.toStdString();
    EXPECT_EQ(figures(QStringLiteral("SRV-Z")), before);
    // An order the company does not have (company 2's order asked as company 1's).
    const QString other = figures(QStringLiteral("SO-2-1"));
    EXPECT_TRUE(recalc(QStringLiteral("SO-2-1")).contains(QStringLiteral("no service order")));
    EXPECT_EQ(figures(QStringLiteral("SO-2-1")), other);
    EXPECT_FALSE(recalc(QStringLiteral("NO-SUCH")).isEmpty());
}

TEST_F(ServiceRecalc, AGroupLineOverItsMaximumLeavesTheGroupsAsStored)
{
    // 100.00 to 80.00 is 20 % on each line; the part's maximum is 15 %: the stored discounts stay (0), the lines and
    // the header are recalculated.
    storeOrder(QStringLiteral("SRV-M"), 1);
    storeLine(QStringLiteral("SRV-M"), 1, 1, 1, 50, QStringLiteral("SRV-M/G"), 15);
    storeLine(QStringLiteral("SRV-M"), 2, 3, 1, 50, QStringLiteral("SRV-M/G"));
    storeGroup(QStringLiteral("SRV-M"), QStringLiteral("SRV-M/G"), 80);
    ASSERT_EQ(recalc(QStringLiteral("SRV-M")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(printf('%.2f/%.2f', LineDiscount, TotalValue), ' ') FROM "
                                    "(SELECT * FROM D_ServiceOrderLine WHERE Master_Id = 'SRV-M' ORDER BY Line_No)")),
              QStringLiteral("0.00/50.00 0.00/50.00"));
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue FROM D_ServiceOrderHeader WHERE Id = 'SRV-M'")), 100.0);
}

TEST_F(ServiceRecalc, AnOfferIsRecalculatedInItsOwnTables)
{
    // The demo offer of company 2: 31.90 + 0.7 h at 30 + 0.5 h at 34.
    db.Query(QStringLiteral("UPDATE D_ServiceOrderOfferHeader SET TotalValue = 0, TotalValue_LCY = 0 WHERE Id = "
                            "'SQ-2-1'"));
    ASSERT_EQ(recalc(QStringLiteral("SQ-2-1"), QStringLiteral("2")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f/%.2f', TotalValue, VATValue, TotalVAT, "
                                    "TotalValue_LCY) FROM D_ServiceOrderOfferHeader WHERE Id = 'SQ-2-1'")),
              QStringLiteral("69.90/13.98/83.88/69.90"));
}

// A package added to a service order (usp_AddPackageToDoc, type 1): its items become part lines (Type 1) after the
// order's own, each quantity times the package's with its base quantity, priced as a sale line for the bill-to
// customer (the adhesive at its card price, the gloves at the package's own), and the order is recalculated (its
// total is its lines'). A refused package adds nothing.
TEST_F(ServiceRecalc, APackageAddsPartLinesToAServiceOrderAndRecalculatesIt)
{
    auto add = [&](const char *package, const char *qty) {
        const SqlResult r = db.Execute(QStringLiteral("exec usp_AddPackageToDoc '1', '%1', '%2', 'SO-1-1', '1', 'DEMO'")
                                           .arg(QString::fromUtf8(package), QString::fromUtf8(qty)));
        return r.rows.value(0);
    };
    const QList<Variant> ok = add("PK-БАНЯ", "2");
    ASSERT_EQ(ok.size(), 2);
    ASSERT_EQ(ok[0].ToInt(), 1) << VarToStr(ok[1]).toStdString();
    const SqlResult lines =
        db.Query(QStringLiteral("SELECT Line_No, Type, Code, Quantity, Quantity_Base, UnitPrice, TotalValue FROM "
                                "D_ServiceOrderLine WHERE Master_Id = 'SO-1-1' AND Line_No > 2 ORDER BY Line_No"));
    ASSERT_EQ(lines.rows.size(), 3);
    const struct {
        int no;
        const char *code;
        double quantity;
    } expected[] = {{3, "A-1003", 8}, {4, "A-2002", 2}, {5, "A-4001", 4}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].code);
        EXPECT_EQ(lines.rows[i][0].ToInt(), expected[i].no);
        EXPECT_EQ(lines.rows[i][1].ToInt(), 1);
        EXPECT_EQ(VarToStr(lines.rows[i][2]), QString::fromUtf8(expected[i].code));
        EXPECT_DOUBLE_EQ(lines.rows[i][3].ToDouble(), expected[i].quantity);
        EXPECT_DOUBLE_EQ(lines.rows[i][4].ToDouble(), expected[i].quantity);
    }
    EXPECT_DOUBLE_EQ(lines.rows[0][5].ToDouble(), 14.90);
    EXPECT_DOUBLE_EQ(lines.rows[2][5].ToDouble(), 2.50);
    EXPECT_DOUBLE_EQ(lines.rows[2][6].ToDouble(), 10.00);
    const double sum = number(QStringLiteral("SELECT round(sum(TotalValue_LCY), 2) FROM D_ServiceOrderLine WHERE "
                                             "Master_Id = 'SO-1-1'"));
    EXPECT_NEAR(number(QStringLiteral("SELECT TotalValue_LCY FROM D_ServiceOrderHeader WHERE Id = 'SO-1-1'")), sum,
                0.005);
    EXPECT_GT(sum, 73.6 + 14.90 * 8);
    for (const auto &[package, qty] : {std::pair{"PK-ОБСЛ", "1"}, std::pair{"PK-БАНЯ", "0"}}) {
        SCOPED_TRACE(package);
        const QList<Variant> r = add(package, qty);
        EXPECT_EQ(r.value(0).ToInt(), 0);
        EXPECT_FALSE(VarToStr(r.value(1)).isEmpty());
    }
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM D_ServiceOrderLine WHERE Master_Id = 'SO-1-1'")), 5);
}

}   // namespace ServiceRecalcTestUnit

// The sale orders' server functions on the demo database: an order's status for its company only, the customer
// and its delivery address by their global location numbers, an item by its barcode; values that hold SQL are
// only values, and another company's session is refused.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaleOrderRoutinesTestUnit {

namespace {

class SaleOrderRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QList<QStringList> rows(const QString &select)
    {
        QList<QStringList> out;
        for (const auto &row : db.Execute(select).rows) {
            QStringList values;
            for (const Variant &v : row) values << VarToStr(v);
            out << values;
        }
        return out;
    }
    QString scalar(const QString &select) { return VarToStr(db.Execute(select).rows.value(0).value(0)); }
};

}   // namespace

TEST_F(SaleOrderRoutines, AnOrdersStatusIsItsCompanysOnly)
{
    Guard(QStringLiteral("1"));
    struct {
        const char *order;
        QList<QStringList> rows;
    } cases[] = {
        {"SO-1-0001", {{"0"}}}, {"SO-1-0002", {{"1"}}}, {"SO-2-0001", {}},   // company 2's
        {"SD-1-0001", {}},                                                   // an invoice, no order
        {"x' OR '1'='1", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rows(QStringLiteral("SELECT DocStatus FROM fn_GetSaleOrderStatus('1', '%1')")
                           .arg(QString::fromUtf8(c.order).replace(QLatin1Char('\''), QStringLiteral("''")))),
                  c.rows)
            << c.order;
    EXPECT_ANY_THROW(db.Execute(QStringLiteral("SELECT DocStatus FROM fn_GetSaleOrderStatus('2', 'SO-2-0001')")));
}

TEST_F(SaleOrderRoutines, TheBuyerAndItsDeliveryPointAreFoundByTheirLocationNumbers)
{
    Guard(QStringLiteral("1"));
    const QString address =
        scalar(QStringLiteral("SELECT min(Id) FROM N_DeliveryAddress WHERE Comp_Id = '1' AND Contragent_Id = '1'"));
    ASSERT_FALSE(address.isEmpty());
    struct {
        const char *buyer, *point;
        QList<QStringList> rows;
    } cases[] = {
        {"3800000000017", "3800000000024", {{"1", address}}},
        {"3800000000017", "", {{"1", ""}}},
        {"3800000000017", "9999999999999", {{"1", ""}}},
        {"", "3800000000024", {{"1", address}}},   // the delivery point's customer
        {"9999999999999", "", {}},
        {"' OR '1'='1", "' OR '1'='1", {}},
    };
    for (const auto &c : cases) {
        auto quoted = [](const char *s) {
            return QString::fromUtf8(s).replace(QLatin1Char('\''), QStringLiteral("''"));
        };
        EXPECT_EQ(rows(QStringLiteral("SELECT Contragent_Id, DeliveryAddress_Id FROM "
                                      "fn_GetCntrByGlobalLocationNo('1', '%1', '%2')")
                           .arg(quoted(c.buyer), quoted(c.point))),
                  c.rows)
            << c.buyer << " / " << c.point;
    }
}

TEST_F(SaleOrderRoutines, AnItemIsFoundByItsBarcodeOrTheCustomersCode)
{
    // A customer's own code for an item, beside the barcodes.
    db.Execute(QStringLiteral("INSERT INTO N_ItemCrossRef (Comp_Id, Item_Id, Cross_Ref_Type, Cross_Ref_TypeNo, "
                              "Cross_Ref_No) VALUES ('1', 'A-1003', 2, 'K-0001', '4400000000001')"));
    Guard(QStringLiteral("1"));
    struct {
        const char *ean, *contragent;
        QStringList items;
    } cases[] = {
        {"3800123450019", "", {"A-1001"}},       {"3800123450019", "K-0001", {"A-1001"}},
        {"4400000000001", "K-0001", {"A-1003"}}, {"4400000000001", "K-0003", {}},   // another customer's code
        {"1111111111111", "K-0001", {}},         {"", "", {}},
    };
    for (const auto &c : cases) {
        QStringList got;
        for (const QStringList &r : rows(QStringLiteral("SELECT Item_Id FROM fn_GetItemByEAN('1', '%1', '%2')")
                                             .arg(QString::fromLatin1(c.ean), QString::fromLatin1(c.contragent))))
            got << r.value(0);
        EXPECT_EQ(got, c.items) << c.ean << " / " << c.contragent;
    }
}

}   // namespace SaleOrderRoutinesTestUnit

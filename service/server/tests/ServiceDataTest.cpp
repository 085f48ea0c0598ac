// The workshop's tables and demo rows on the demo database: every demo order's and offer's header totals are the
// sums of its lines to the cent, the vehicles name makes and models of their own company, the order types name
// sub-types and series that exist, the norm hours by make and model answer as NormHour through their stored
// query, and the history of lines lists a vehicle's other posted orders' lines.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ServiceDataTestUnit {

namespace {

class ServiceData : public RoutineDbTest {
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

TEST_F(ServiceData, EveryDemoDocumentsTotalsAreTheSumsOfItsLines)
{
    Guard(QStringLiteral("1"), true);
    for (const char *pair :
         {"D_ServiceOrderHeader:D_ServiceOrderLine", "D_ServiceOrderOfferHeader:D_ServiceOrderOfferLine"}) {
        const QStringList t = QString::fromLatin1(pair).split(QLatin1Char(':'));
        const QString documents = scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t[0]));
        EXPECT_GE(documents.toInt(), 1) << pair;
        // Cents compared as integers: a header that differs from its lines by one cent is listed.
        EXPECT_EQ(
            rows(QStringLiteral(
                     "SELECT h.Id FROM %1 h WHERE round(h.TotalValue * 100) <> (SELECT round(sum(l.TotalValue) * 100) "
                     "FROM %2 l WHERE l.Master_Id = h.Id) OR round(h.VATValue * 100) <> (SELECT "
                     "round(sum(l.VATValue) * 100) FROM %2 l WHERE l.Master_Id = h.Id) OR round(h.TotalVAT * 100) "
                     "<> (SELECT round(sum(l.TotalVAT) * 100) FROM %2 l WHERE l.Master_Id = h.Id)")
                     .arg(t[0], t[1])),
            QList<QStringList>{})
            << pair;
        // A line's total is its value and its VAT; its value the price times the quantity less its discount.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT Id FROM %1 WHERE round(TotalVAT * 100) <> round((TotalValue + VATValue) * "
                                "100) OR round(TotalPrice * 100) <> round(UnitPrice * Quantity * 100)")
                     .arg(t[1])),
            QList<QStringList>{})
            << pair;
    }
}

TEST_F(ServiceData, TheRowsNameWhatExistsInTheirOwnCompany)
{
    Guard(QStringLiteral("1"), true);
    struct {
        const char *what, *orphans;
    } cases[] = {
        {"vehicle's model",
         "SELECT s.Id FROM N_SrvItem s WHERE s.Model_Id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
         "N_Model m WHERE m.Comp_Id = s.Comp_Id AND m.Id = s.Model_Id AND m.Make_Id = s.Make_Id)"},
        {"vehicle's customer",
         "SELECT s.Id FROM N_SrvItem s WHERE NOT EXISTS (SELECT 1 FROM N_Contragent c WHERE "
         "c.Comp_Id = s.Comp_Id AND c.Id = s.Contragent_Id)"},
        {"model's make",
         "SELECT m.Id FROM N_Model m WHERE NOT EXISTS (SELECT 1 FROM N_Make k WHERE k.Comp_Id = "
         "m.Comp_Id AND k.Id = m.Make_Id)"},
        {"VIN template's make",
         "SELECT t.VIN FROM R_VINTemplet t, N_Company c WHERE NOT EXISTS (SELECT 1 FROM "
         "N_Make k WHERE k.Comp_Id = c.Id AND k.Id = t.Make_id)"},
        {"order type's sub-type",
         "SELECT t.Id FROM N_ServiceOrderType t WHERE NOT EXISTS (SELECT 1 FROM "
         "N_SubDocument d WHERE d.Comp_Id = t.Comp_Id AND d.Id = t.SaleSubDocType_Id)"},
        {"order type's series",
         "SELECT t.Id FROM N_ServiceOrderType t WHERE NOT EXISTS (SELECT 1 FROM N_Series s "
         "WHERE s.Comp_Id = t.Comp_Id AND s.Id = t.SrvOrderSerie_Id)"},
        {"order's vehicle",
         "SELECT h.Id FROM D_ServiceOrderHeader h WHERE NOT EXISTS (SELECT 1 FROM N_SrvItem s "
         "WHERE s.Comp_Id = h.Comp_Id AND s.Id = h.SrvItem_Id)"},
        {"order's type",
         "SELECT h.Id FROM D_ServiceOrderHeader h WHERE NOT EXISTS (SELECT 1 FROM N_ServiceOrderType "
         "t WHERE t.Comp_Id = h.Comp_Id AND t.Id = h.ServiceOrderType_Id)"},
        {"part line's item",
         "SELECT l.Id FROM D_ServiceOrderLine l WHERE l.Type = 1 AND NOT EXISTS (SELECT 1 FROM "
         "N_Item i WHERE i.Comp_Id = l.Comp_Id AND i.Id = l.Code)"},
        {"labour line's service",
         "SELECT l.Id FROM D_ServiceOrderLine l WHERE l.Type = 3 AND NOT EXISTS (SELECT 1 "
         "FROM N_Service s WHERE s.Comp_Id = l.Comp_Id AND s.Id = l.Code)"},
        {"inner order's order",
         "SELECT h.Id FROM D_InnerOrderHeader h WHERE NOT EXISTS (SELECT 1 FROM "
         "D_ServiceOrderHeader o WHERE o.Comp_Id = h.Comp_Id AND o.Id = h.AppliesToDoc_Id)"},
        {"setup's series",
         "SELECT s.Id FROM C_ServiceSetup s WHERE NOT EXISTS (SELECT 1 FROM N_Series n WHERE "
         "n.Comp_Id = s.Id AND n.Id = s.SrvOrderSerie_Id)"},
    };
    for (const auto &c : cases) EXPECT_EQ(rows(QString::fromUtf8(c.orphans)), QList<QStringList>{}) << c.what;
    // Both companies have the workshop's rows.
    for (const char *table : {"N_SrvItem", "N_Model", "N_ServiceOrderType", "D_ServiceOrderHeader", "C_ServiceSetup"})
        EXPECT_EQ(rows(QStringLiteral("SELECT c.Id FROM N_Company c WHERE NOT EXISTS (SELECT 1 FROM %1 t WHERE %2 = "
                                      "c.Id) ORDER BY c.Id")
                           .arg(QLatin1String(table),
                                QLatin1String(table).startsWith(QLatin1String("C_")) ? QStringLiteral("t.Id")
                                                                                     : QStringLiteral("t.Comp_Id"))),
                  QList<QStringList>{})
            << table;
}

TEST_F(ServiceData, TheNormHoursAnswerByMakeAndModelAsNormHour)
{
    Guard(QStringLiteral("2"));
    const QString query = scalar(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Id = 959"));
    ASSERT_FALSE(query.isEmpty());
    struct {
        const char *service, *make, *model, *hours;
    } cases[] = {
        {"СУ000005", "1", "11", "0.6"},  {"СУ000005", "2", "21", "0.7"},
        {"СУ000003", "1", "12", "1.3"},  {"СУ000005", "1", "12", ""},   // no norm for this model
        {"У000001", "1", "11", ""},                                     // company 1's norm
        {"x' OR '1'='1", "1", "11", ""},
    };
    for (const auto &c : cases) {
        auto q = [](const char *v) { return QString::fromUtf8(v).replace(QLatin1Char('\''), QStringLiteral("''")); };
        EXPECT_EQ(scalar(QStringLiteral("SELECT NormHour FROM (%1) n WHERE n.Service_Id = '%2' AND n.Make_Id = '%3' "
                                        "AND n.Model_Id = '%4'")
                             .arg(QString(query).replace(QStringLiteral("@Comp_Id"), QStringLiteral("'2'")),
                                  q(c.service), q(c.make), q(c.model))),
                  QString::fromUtf8(c.hours))
            << c.service << " " << c.make << " " << c.model;
    }
}

// The history of lines (11460) through its stored query, filtered as its openers filter it: an order's (open or
// posted) vehicle's other posted orders' lines, newest first, never its own lines nor another company's.
TEST_F(ServiceData, TheHistoryOfLinesListsTheVehiclesOtherPostedOrdersLines)
{
    const QString query = scalar(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Id = 11460"));
    const QString order = scalar(QStringLiteral("SELECT OrderBy FROM S_QueryList WHERE Id = 11460"));
    ASSERT_FALSE(query.isEmpty());
    ASSERT_FALSE(order.isEmpty());
    struct {
        const char *company, *document, *lines;
    } cases[] = {
        // The open order of СИ000002: the two posted orders of the vehicle, the newest first.
        {"1", "SO-1-1", "SO-1-P3/1/A-3002|SO-1-P1/1/A-3001|SO-1-P1/2/У000001"},
        // A posted order: the vehicle's other one, not itself.
        {"1", "SO-1-P1", "SO-1-P3/1/A-3002"},
        // The only posted order of its vehicle.
        {"1", "SO-1-P2", ""},
        {"2", "SO-2-1", "SO-2-P1/1/C-00010|SO-2-P1/2/СУ000003"},
        // Company 1's order asked in company 2's session.
        {"2", "SO-1-1", ""},
        {"1", "x' OR '1'='1", ""},
    };
    for (const auto &c : cases) {
        Guard(QString::fromLatin1(c.company));
        const QString document = QString::fromUtf8(c.document).replace(QLatin1Char('\''), QStringLiteral("''"));
        QStringList got;
        for (const QStringList &r :
             rows(QStringLiteral(
                      "%1 AND R_DetailsHistory.Master_Id = '%2' AND R_DetailsHistory.Comp_Id = '%3' ORDER BY %4")
                      .arg(QString(query).replace(QStringLiteral("@Comp_Id"),
                                                  QStringLiteral("'%1'").arg(QString::fromLatin1(c.company))),
                           document, QString::fromLatin1(c.company), order)
                      .replace(QStringLiteral("WITH(NOLOCK)"), QString())))
            got << QStringLiteral("%1/%2/%3").arg(r.value(4), r.value(9), r.value(11));
        EXPECT_EQ(got.join(QLatin1Char('|')), QString::fromUtf8(c.lines)) << c.company << " " << c.document;
    }
}

}   // namespace ServiceDataTestUnit

// The dealer workshop's tables and demo rows, and the numbering of work orders from their reception
// (usp_GetSONextDocNoVostrel): the numbers a reception gives until the setup's maximum, a number taken already
// passed over, the refusals that write nothing, and what the demo rows name existing in their own company.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WorkshopDataTestUnit {

// Runs SQL and the numbering routine straight against a database opened from the built packages,
// with no screens involved. The numbering tests first write the state they need, then set a guard
// on the shared db so that the calls run as a given user and company, and compare the flattened
// answer as text. The guard stays in force for every later statement until it is replaced, so the
// order of writes, guard and calls matters. The remaining tests set no guard: one tries a
// constraint on a work order line, the other searches the demo rows for broken references.
class WorkshopData : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // Reads the first column of the first row. QList's value() gives a default Variant when there
    // is no row, so an empty result does not index out of range.
    QString scalar(const QString &sql) { return VarToStr(db.Execute(sql).rows.value(0).value(0)); }
    // The answer of the numbering as "Result|DocumentNo|ErrMsg".
    QString draw(const QString &company, const QString &reception)
    {
        const SqlResult r = db.Execute(QStringLiteral("usp_GetSONextDocNoVostrel '%1', '%2'").arg(company, reception));
        // The shape is checked before the row is read, so a changed answer fails the comparison
        // with a readable text.
        if (r.rows.size() != 1 || r.columns.size() != 3) return QStringLiteral("no single row");
        QStringList out;
        // NULL is spelled out to keep it apart from an empty text: "-2|<null>|" is a null number
        // followed by an empty message.
        for (const Variant &v : r.rows[0]) out << (v.IsNull() ? QStringLiteral("<null>") : VarToStr(v));
        return out.join(QLatin1Char('|'));
    }
    // Replaces the whole guard policy, for a session of a user other than the demo one.
    void guardAs(const QString &company, const QString &user)
    {
        SqlGuardPolicy g;
        g.active = true;
        g.user = user;
        g.company = company;
        db.SetGuard(g);
    }
};

TEST_F(WorkshopData, AReceptionNumbersItsWorkOrdersUpToTheSetupsMaximum)
{
    // A number a work order carries already (typed by hand) is passed over.
    db.Execute(QStringLiteral("UPDATE D_ServiceOrderHeader SET DocumentNo = 'ПР00000001-04' WHERE Id = 'SO-2-2'"));
    // Set after the number is planted, so that write does not depend on the session's rights.
    Guard(QStringLiteral("2"));
    // The first reception's counter stands at 2 (its work orders SO-2-1 and ПР00000001-02); the setup allows five.
    EXPECT_EQ(draw(QStringLiteral("2"), QStringLiteral("MSO-2-1")), QStringLiteral("1|ПР00000001-03|"));
    // The counter follows the last suffix tried, not the orders made: from 3 it meets 04, which is
    // taken, and gives 05.
    EXPECT_EQ(draw(QStringLiteral("2"), QStringLiteral("MSO-2-1")), QStringLiteral("1|ПР00000001-05|"));
    EXPECT_EQ(draw(QStringLiteral("2"), QStringLiteral("MSO-2-1")), QStringLiteral("-2|<null>|"));
    // The draw refused with -2 left the counter at the maximum of 5 and did not push it on to 6.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SrvOrderCounter FROM D_MainServiceOrder WHERE Id = 'MSO-2-1'")),
              QStringLiteral("5"));
    // Another reception counts on its own.
    EXPECT_EQ(draw(QStringLiteral("2"), QStringLiteral("MSO-2-2")), QStringLiteral("1|ПР00000002-01|"));
}

TEST_F(WorkshopData, ARefusedNumberWritesNothing)
{
    // Without a company filter, a counter moved on any reception shows up. The inner ORDER BY
    // keeps the joined text comparable between reads.
    const QString counters = QStringLiteral("SELECT group_concat(Id || ':' || SrvOrderCounter) FROM "
                                            "(SELECT Id, SrvOrderCounter FROM D_MainServiceOrder ORDER BY Id)");
    db.Execute(QStringLiteral("UPDATE D_MainServiceOrder SET DocumentNo = NULL WHERE Id = 'MSO-2-2'"));
    // Taken after the reception loses its number, as the state that each refusal below must leave
    // unchanged.
    const QString unnumbered = scalar(counters);
    Guard(QStringLiteral("2"));
    struct {
        const char *company, *reception, *answer;
    } cases[] = {
        {"2", "MSO-X", "-1|<null>|Няма приемане с код \"MSO-X\" във фирмата."},
        {"2", "MSO-2-2", "-1|<null>|Приемането няма номер: запишете го преди работната карта."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(draw(QString::fromUtf8(c.company), QString::fromUtf8(c.reception)), QString::fromUtf8(c.answer))
            << c.reception;
    EXPECT_EQ(scalar(counters), unnumbered);
    // Another company's reception, and a user without the work orders' insert right: refused by an error.
    EXPECT_NE(Failure(QStringLiteral("usp_GetSONextDocNoVostrel '1', 'MSO-2-1'")), QString());
    // The same call again, now with the session in the company it names, so a mismatch of
    // companies no longer accounts for the refusal.
    guardAs(QStringLiteral("1"), QStringLiteral("MARIA"));
    EXPECT_NE(Failure(QStringLiteral("usp_GetSONextDocNoVostrel '1', 'MSO-2-1'")), QString());
    db.SetGuard(SqlGuardPolicy{});
    EXPECT_EQ(scalar(counters), unnumbered);
}

TEST_F(WorkshopData, WhatIsGivenBackNeverExceedsWhatWasMoved)
{
    // Giving back exactly what was moved is allowed: 2 against 2 is stored, while 2.5 against 2
    // below is refused and the stored 2 stays.
    db.Execute(QStringLiteral("UPDATE D_ServiceOrderLine SET _QtyAddToTransfer = 2, _QtyAddToReturnTransfer = 2 "
                              "WHERE Id = 'SOL-2-1-1'"));
    EXPECT_NE(Failure(QStringLiteral("UPDATE D_ServiceOrderLine SET _QtyAddToReturnTransfer = 2.5 WHERE Id = "
                                     "'SOL-2-1-1'")),
              QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT _QtyAddToReturnTransfer FROM D_ServiceOrderLine WHERE Id = "
                                    "'SOL-2-1-1'")),
              QStringLiteral("2"));
}

TEST_F(WorkshopData, TheDemoRowsNameWhatExistsInTheirOwnCompany)
{
    // Each query selects the rows that break its rule, so an empty result passes. A NULL reference
    // matches nothing and counts as broken, except where the query leaves it out, as for work
    // orders and offers without a reception. Certificates are checked from both sides: the
    // certificate must find its marked reception, and a marked reception its certificate.
    struct {
        const char *what, *orphans;
    } cases[] = {
        {"reception's vehicle",
         "SELECT m.Id FROM D_MainServiceOrder m WHERE NOT EXISTS (SELECT 1 FROM N_SrvItem s WHERE s.Comp_Id = "
         "m.Comp_Id AND s.Id = m.SrvItem_Id AND s.Contragent_Id = m.Contragent_Id)"},
        {"reception's series",
         "SELECT m.Id FROM D_MainServiceOrder m WHERE NOT EXISTS (SELECT 1 FROM N_Series s WHERE s.Comp_Id = "
         "m.Comp_Id AND s.Id = m.Series_Id)"},
        {"certificate's reception",
         "SELECT c.Id FROM D_CarInspectionVostrel c WHERE NOT EXISTS (SELECT 1 FROM D_MainServiceOrder m WHERE "
         "m.Comp_Id = c.Comp_Id AND m.Id = c.SrvOrder_Id AND m.DocumentNo = c.SrvOrderDocNo AND "
         "m.IsCarInspection = 1 AND m.CarInspectionDoc_No = c.DocumentNo)"},
        {"reception marked with a certificate it lacks",
         "SELECT m.Id FROM D_MainServiceOrder m WHERE m.IsCarInspection = 1 AND NOT EXISTS (SELECT 1 FROM "
         "D_CarInspectionVostrel c WHERE c.Comp_Id = m.Comp_Id AND c.SrvOrder_Id = m.Id)"},
        {"work order's reception",
         "SELECT h.Id FROM D_ServiceOrderHeader h WHERE h.ServiceMaster_Id IS NOT NULL AND NOT EXISTS (SELECT 1 "
         "FROM D_MainServiceOrder m WHERE m.Comp_Id = h.Comp_Id AND m.Id = h.ServiceMaster_Id AND m.SrvItem_Id = "
         "h.SrvItem_Id)"},
        {"offer's reception",
         "SELECT h.Id FROM D_ServiceOrderOfferHeader h WHERE h.ServiceMaster_Id IS NOT NULL AND NOT EXISTS "
         "(SELECT 1 FROM D_MainServiceOrder m WHERE m.Comp_Id = h.Comp_Id AND m.Id = h.ServiceMaster_Id)"},
        {"complaint's customer and vehicle",
         "SELECT r.Id FROM D_ReclamationsVostrel r WHERE NOT EXISTS (SELECT 1 FROM N_SrvItem s WHERE s.Comp_Id = "
         "r.Comp_Id AND s.Id = r.SrvItem_Id AND s.Contragent_Id = r.Contragent_Id)"},
        {"complaint's series",
         "SELECT r.Id FROM D_ReclamationsVostrel r WHERE NOT EXISTS (SELECT 1 FROM C_VostrelDMSSetup s WHERE "
         "s.Id = r.Comp_Id AND s.ReclamationSeries_Id = r.Series_Id)"},
        {"reception counter below its work orders",
         "SELECT m.Id FROM D_MainServiceOrder m WHERE m.SrvOrderCounter < (SELECT count(*) FROM "
         "dv_ServiceOrders_Vostrel v WHERE v.Comp_Id = m.Comp_Id AND v.ServiceMaster_Id = m.Id)"},
    };
    for (const auto &c : cases) {
        const SqlResult r = db.Execute(QString::fromUtf8(c.orphans));
        QStringList ids;
        for (const auto &row : r.rows) ids << VarToStr(row[0]);
        // Comparing the list of ids, not a count, makes a failure name the offending rows.
        EXPECT_EQ(ids, QStringList{}) << c.what;
    }
    // The co-technician: the demo user of company 2 works as the resource of position 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT N_Resource._Position FROM N_Users INNER JOIN N_Resource ON "
                                    "N_Resource.Comp_Id = N_Users.Comp_Id AND N_Resource.Id = N_Users.Resource_Id "
                                    "WHERE N_Users.Comp_Id = '2' AND N_Users.Id = 'DEMO'")),
              QStringLiteral("1"));
    // These two orders agree with the counter of 2 from which the numbering test starts.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(Id) FROM (SELECT Id FROM dv_ServiceOrders_Vostrel WHERE "
                                    "Comp_Id = '2' AND ServiceMaster_Id = 'MSO-2-1' ORDER BY Id)")),
              QStringLiteral("SO-2-1,SO-2-3"));
}

}   // namespace WorkshopDataTestUnit

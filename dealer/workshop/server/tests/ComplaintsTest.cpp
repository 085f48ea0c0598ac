// A complaint's customer informed on the demo database: the server's date is set once; a second call (another user's
// at the same time, or a stale card's) answers -1 and keeps the first date; a complaint the company does not have
// answers -2 and changes nothing.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ComplaintsTestUnit {

class Complaints : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString scalar(const QString &sql) { return VarToStr(db.Execute(sql).rows.value(0).value(0)); }
    int inform(const char *company, const char *id)
    {
        const SqlResult r = db.CallProcedure(QStringLiteral("usp_InformCntrReclamationVostrel"),
                                             {Variant(QString::fromLatin1(company)), Variant(QString::fromLatin1(id))});
        return r.rows.isEmpty() ? 0 : int(r.rows[0][0].ToInt64());
    }
    QString informed(const char *id)
    {
        return scalar(QStringLiteral("SELECT DateCntrWasInformed FROM D_ReclamationsVostrel WHERE Id = '%1'")
                          .arg(QLatin1String(id)));
    }
};

TEST_F(Complaints, TheCustomerIsInformedOnceByTheServersClock)
{
    ASSERT_TRUE(informed("RCL-2-2").isEmpty());
    EXPECT_EQ(inform("2", "RCL-2-2"), 1);
    const QString first = informed("RCL-2-2");
    // The day of the server's clock.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM D_ReclamationsVostrel WHERE Id = 'RCL-2-2' AND "
                                    "substr(DateCntrWasInformed, 1, 8) = substr(getdate(), 1, 8)")),
              QStringLiteral("1"))
        << first.toStdString();
    // The second of two users, and the complaint informed in the demo: told, the first date kept.
    EXPECT_EQ(inform("2", "RCL-2-2"), -1);
    EXPECT_EQ(informed("RCL-2-2"), first);
    const QString demo = informed("RCL-2-1");
    EXPECT_EQ(inform("2", "RCL-2-1"), -1);
    EXPECT_EQ(informed("RCL-2-1"), demo);
}

TEST_F(Complaints, AComplaintOfAnotherCompanyOrNoneIsNotFound)
{
    struct Case {
        const char *company, *id;
    };
    for (const Case &c : {Case{"1", "RCL-2-2"}, Case{"2", "RCL-2-9"}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(inform(c.company, c.id), -2);
    }
    EXPECT_TRUE(informed("RCL-2-2").isEmpty());
}

}   // namespace ComplaintsTestUnit

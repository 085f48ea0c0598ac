// The routine the edit screens call for a screen's document defaults, on the demo database.
#include "testkit/Print.h"
#include "RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ScreenRoutinesTestUnit {

namespace {

// Literals go through UTF-8 because the expected rows hold Cyrillic; fromLatin1 would turn "В
// брой" into other characters.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Each test gets its own fixture object and so its own in-memory database; rows inserted or tables
// dropped in one test do not reach the next.
class ScreenRoutines : public RoutineDbTest {
protected:
    // BuiltPackages() runs first and resets the folder list, then OpenWith sets the list it
    // returned. No guard is set yet, so a test can prepare data before it calls Guard.
    void SetUp() override { OpenWith(BuiltPackages()); }
};

// Four field names, then the four values in the same order. The rows expected below follow this
// order, so a change here has to be made there too.
const char *const kDefaultColumns = "DocSubTypeFld, Contragentfld, PayMethodFld, PaymentTermsFld, DocSubTypeValue, "
                                    "ContragentValue, PayMethodValue, PaymentTermsValue";

}   // namespace

// The screen id may come as a number or as text, with blanks around it: '2100', 2100 and ' 2100 '
// all find the same row.
TEST_F(ScreenRoutines, DocumentDefaultsAreTheRowOfTheCompanysScreenOrNone)
{
    // Both rows have screen 2100 and differ by company, so a lookup by screen alone would not give
    // the single row expected below. The last value of company 1 is NULL on purpose of the null
    // check at the end of the loop.
    db.Execute(s("INSERT INTO S_DocumentDefaults VALUES ('1', 2100, 'DocSubType_Id', 'Contragent_Id', 'PayMethod_Id', "
                 "'PaymentTerms_Id', '01', 'K-0001', 'В брой', NULL), "
                 "('2', 2100, 'DocSubType_Id', NULL, NULL, NULL, '07', NULL, NULL, NULL)"));
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *args;
        QStringList row;   // empty: no row
    } cases[] = {
        {"'1', '2100'",
         {"DocSubType_Id", "Contragent_Id", "PayMethod_Id", "PaymentTerms_Id", "01", "K-0001", "В брой", ""}},
        {"'1', 2100",
         {"DocSubType_Id", "Contragent_Id", "PayMethod_Id", "PaymentTerms_Id", "01", "K-0001", "В брой", ""}},
        {"' 1 ', ' 2100 '",
         {"DocSubType_Id", "Contragent_Id", "PayMethod_Id", "PaymentTerms_Id", "01", "K-0001", "В брой", ""}},
        {"'1', '410'", {}},   // a screen without defaults
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.args);
        const SqlResult r = db.Execute(QStringLiteral("SELECT %1 FROM fn_DefaultValueField(%2)")
                                           .arg(QString::fromLatin1(kDefaultColumns), QString::fromLatin1(c.args)));
        // The columns are there even when no row is, so this holds for the empty case too.
        ASSERT_EQ(r.columns.size(), 8);
        if (c.row.isEmpty()) {
            EXPECT_TRUE(r.rows.isEmpty());
            continue;
        }
        // Stops the test before rows[0] is read from an empty result.
        ASSERT_EQ(r.rows.size(), 1);
        QStringList got;
        for (const Variant &v : r.rows[0]) got << VarToStr(v);
        EXPECT_EQ(got, c.row);
        // VarToStr gives "" for a null, so the comparison above cannot tell the two apart; this
        // shows that the NULL stored in the eighth column comes back as NULL.
        EXPECT_TRUE(r.rows[0][7].IsNull());
    }
    // A database made before the defaults table existed answers no row rather than an error.
    db.SetGuard(SqlGuardPolicy());
    // Dropped under a default policy in place of company 1's guard, which is set again before the
    // read.
    db.Query(s("DROP TABLE S_DocumentDefaults"));
    Guard(QStringLiteral("1"));
    const SqlResult none = db.Execute(
        QStringLiteral("SELECT %1 FROM fn_DefaultValueField('1', 2100)").arg(QString::fromLatin1(kDefaultColumns)));
    EXPECT_EQ(none.columns.size(), 8);
    EXPECT_TRUE(none.rows.isEmpty());
}

// Each refusal is known by a part of its message. Failure gives "" for a statement that runs, so a
// call wrongly let through fails the check as well.
TEST_F(ScreenRoutines, DocumentDefaultsRefuseABadScreenIdAnotherCompanyAndAWrongCall)
{
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *call, *message;
    } cases[] = {
        {"fn_DefaultValueField('1', 'x')", "the screen id \"x\" is no whole number"},
        {"fn_DefaultValueField('1', '1; DROP TABLE S_DocumentDefaults')", "is no whole number"},
        {"fn_DefaultValueField('', 2100)", "no company given"},
        {"fn_DefaultValueField('2', 2100)", "Refused: fn_DefaultValueField for company 2"},
        {"fn_DefaultValueField('1')", "fn_DefaultValueField"},
    };
    for (const TCase &c : cases) {
        const QString failure = Failure(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(c.call)));
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.message))) << c.call << ": " << failure.toStdString();
    }
    // The count would throw if the text holding DROP TABLE had been run. It also shows that the
    // demo data has no defaults of its own.
    EXPECT_EQ(db.Execute(s("SELECT count(*) FROM S_DocumentDefaults")).rows[0][0].ToInt(), 0);
    Guard(QStringLiteral("1"), true);   // an administrator reads any company
    // The table is empty here, so this proves only that company 2 is not refused, not that a row
    // is read.
    EXPECT_EQ(Failure(s("SELECT * FROM fn_DefaultValueField('2', 2100)")), QString());
}
}

// The routines of the document screens on the demo database: a screen's document defaults, and the server's
// recalculation of a saved document by the routine of the package that owns its kind.
#include "testkit/Print.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DocumentRoutinesTestUnit {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class DocumentRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
};

const char *const kDefaultColumns = "DocSubTypeFld, Contragentfld, PayMethodFld, PaymentTermsFld, DocSubTypeValue, "
                                    "ContragentValue, PayMethodValue, PaymentTermsValue";

}   // namespace

TEST_F(DocumentRoutines, DocumentDefaultsAreTheRowOfTheCompanysScreenOrNone)
{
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
        ASSERT_EQ(r.columns.size(), 8);
        if (c.row.isEmpty()) {
            EXPECT_TRUE(r.rows.isEmpty());
            continue;
        }
        ASSERT_EQ(r.rows.size(), 1);
        QStringList got;
        for (const Variant &v : r.rows[0]) got << VarToStr(v);
        EXPECT_EQ(got, c.row);
        EXPECT_TRUE(r.rows[0][7].IsNull());
    }
    // A database made before the defaults table existed answers no row rather than an error.
    db.SetGuard(SqlGuardPolicy());
    db.Query(s("DROP TABLE S_DocumentDefaults"));
    Guard(QStringLiteral("1"));
    const SqlResult none = db.Execute(
        QStringLiteral("SELECT %1 FROM fn_DefaultValueField('1', 2100)").arg(QString::fromLatin1(kDefaultColumns)));
    EXPECT_EQ(none.columns.size(), 8);
    EXPECT_TRUE(none.rows.isEmpty());
}

TEST_F(DocumentRoutines, DocumentDefaultsRefuseABadScreenIdAnotherCompanyAndAWrongCall)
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
    EXPECT_EQ(db.Execute(s("SELECT count(*) FROM S_DocumentDefaults")).rows[0][0].ToInt(), 0);
    Guard(QStringLiteral("1"), true);   // an administrator reads any company
    EXPECT_EQ(Failure(s("SELECT * FROM fn_DefaultValueField('2', 2100)")), QString());
}

TEST_F(DocumentRoutines, TheBasePackageRegistersThemNotTheServerCore)
{
    for (const char *name : {"fn_DefaultValueField", "usp_RecalcDocument"}) {
        const SqlRoutineEntry *e = ProcedureRegistry::Standard().Find(QString::fromLatin1(name));
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->registrant, ProcedureRegistry::Package(QStringLiteral("Stemwerk"))) << name;
    }
}

// A server whose packages recalculate purchase documents (kind 0) and global sale documents of kind 4: each
// routine writes what it was called with into the document's business group row (so its work and its undoing show)
// and answers one row. Kind 6 has a routine that refuses.
class DocumentRecalc : public RoutineDbTest {
protected:
    void SetUp() override
    {
        auto r = std::make_shared<ProcedureRegistry>();
        RegisterStandardRoutines(*r);
        // The demo database is made with the real routines (its postings recalculate with them); the stand-ins of
        // the kinds' routines take their place after.
        db.SetProcedures(r);
        OpenWith(BuiltPackages());
        for (int kind : {0, 4}) {
            r->AddProcedure(QStringLiteral("srv_RecalcDocument_%1").arg(kind), 2, 2,
                            [kind](Database &db, const QList<Variant> &args) {
                                // A writing routine checks who calls it first (the rule of them all).
                                CheckRoutineCaller(db, QStringLiteral("srv_RecalcDocument_%1").arg(kind),
                                                   VarToStr(args[0]), QString(), RoutineRight::None, {});
                                db.Query(
                                    QStringLiteral("UPDATE N_BusinessGroup SET City = ?1 WHERE Comp_Id = ?2 "
                                                   "AND Id = '1'"),
                                    {Variant(QStringLiteral("kind %1: %2").arg(kind).arg(VarToStr(args[1]))), args[0]});
                                SqlResult out;
                                out.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
                                out.rows.append({Variant(kind + 10)});
                                return out;
                            });
        }
        r->AddProcedure(QStringLiteral("srv_RecalcDocument_6"), 2, 2, [](Database &db, const QList<Variant> &args) {
            CheckRoutineCaller(db, QStringLiteral("srv_RecalcDocument_6"), VarToStr(args[0]), QString(),
                               RoutineRight::None, {});
            db.Query(QStringLiteral("UPDATE N_BusinessGroup SET City = 'half done' WHERE Comp_Id = ?1 AND Id = '1'"),
                     {args[0]});
            throw ESqlError(QStringLiteral("The document %1 has no lines").arg(VarToStr(args[1])));
            return SqlResult();
        });
    }
    QString City(const char *company = "1")
    {
        return VarToStr(db.Query(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = '1'"),
                                 {Variant(QString::fromLatin1(company))})
                            .rows.value(0)
                            .value(0));
    }
};

TEST_F(DocumentRecalc, TheKindsRoutineRecalculatesAndAKindWithoutOneIsRefusedNamingIt)
{
    Guard(QStringLiteral("1"));
    // As the document screens send it: the quoted document and company, the kind unquoted.
    SqlResult r = db.Execute(s("exec dbo.usp_RecalcDocument 'PD-7', '1', 0"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].ToInt(), 10);
    EXPECT_EQ(City(), s("kind 0: PD-7"));
    r = db.Execute(s("exec usp_RecalcDocument 'GS-1', '1', '4'"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].ToInt(), 14);
    EXPECT_EQ(City(), s("kind 4: GS-1"));

    const QString before = City();
    struct TCase {
        const char *call, *message;
    } cases[] = {
        // The sale package recalculates kind 1: a document it does not find is refused by its routine.
        {"exec usp_RecalcDocument 'SD-1', '1', 1", "company 1 has no sale document \"SD-1\""},
        // The workshop's kind 2 (service orders and offers): its routine refuses a document it does not find.
        {"exec usp_RecalcDocument 'SD-1', '1', 2", "company 1 has no service order or offer \"SD-1\""},
        // The order buffers' kinds: the sale (7) and purchase (8) packages' routines.
        {"exec usp_RecalcDocument 'GP-1', '1', 7", "company 1 has no order buffer \"GP-1\""},
        {"exec usp_RecalcDocument 'GP-1', '1', 8", "company 1 has no purchase order buffer \"GP-1\""},
        {"exec usp_RecalcDocument 'GP-1', '1', 9", "of kind 9 (no srv_RecalcDocument_9)"},
        {"exec usp_RecalcDocument 'X', '1', -2", "of kind -2"},
        {"exec usp_RecalcDocument 'GS-2', '1', 6", "The document GS-2 has no lines"},   // its work is undone
        {"exec usp_RecalcDocument 'SD-1', '1', 'S'", "the document kind \"S\" is no whole number"},
        {"exec usp_RecalcDocument '', '1', 0", "no document given"},
        {"exec usp_RecalcDocument 'PD-7', '2', 0", "Refused: usp_RecalcDocument for company 2"},
        {"exec usp_RecalcDocument 'PD-7', '1'", "usp_RecalcDocument"},
    };
    for (const TCase &c : cases) {
        const QString failure = Failure(QString::fromUtf8(c.call));
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.message))) << c.call << ": " << failure.toStdString();
    }
    EXPECT_EQ(City(), before);
    Guard(QStringLiteral("1"), true);   // an administrator recalculates another company's documents
    EXPECT_EQ(Failure(s("exec usp_RecalcDocument 'PD-9', '2', 0")), QString());
    EXPECT_EQ(City("2"), s("kind 0: PD-9"));
}
}

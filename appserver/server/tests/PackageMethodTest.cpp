// Server methods served by a package's routine "srv_<Method>": the session's values and the method's in parameters
// reach the routine, its one answer row fills the result and the out parameters, a routine that raises leaves
// nothing written and its reason reaches the client, and a method without a routine answers as before.
#include "testkit/AppServerFixture.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "platform/net/NetErrors.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QMutex>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PackageMethodTestUnit {

struct TSeen {
    QMutex lock;
    QList<Variant> args;
};

// The standard routines without the package methods ("srv_..."), so the methods answer as they do without them.
std::shared_ptr<ProcedureRegistry> withoutPackageMethods()
{
    auto r = std::make_shared<ProcedureRegistry>();
    for (const SqlRoutineEntry *e : ProcedureRegistry::Standard().Entries()) {
        if (e->name.startsWith(QLatin1String("srv_"), Qt::CaseInsensitive)) continue;
        switch (e->kind) {
        case SqlRoutineKind::Procedure:
            r->AddProcedure(e->name, e->minArgs, e->maxArgs, e->routine);
            break;
        case SqlRoutineKind::TableFunction:
            r->AddTableFunction(e->name, e->minArgs, e->maxArgs, e->routine);
            break;
        case SqlRoutineKind::ScalarFunction:
            r->AddScalarFunction(e->name, e->minArgs, e->maxArgs, e->scalar);
            break;
        case SqlRoutineKind::None:
            break;
        }
    }
    return r;
}

class PackageMethodTest : public AppServerTest {
protected:
    void Configure(TAppServerOptions &Options) override
    {
        std::shared_ptr<ProcedureRegistry> registry = withoutPackageMethods();
        std::shared_ptr<TSeen> seen = Seen;
        // Posts by renaming the business group's city (so a rollback shows), refuses the document "BAD" after
        // that write, and answers a short row for "SHORT".
        registry->AddProcedure(QStringLiteral("srv_PostSale"), 6, 6, [seen](Database &db, const QList<Variant> &args) {
            {
                QMutexLocker hold(&seen->lock);
                seen->args = args;
            }
            const QString doc = VarToStr(args[4]);
            db.Query(QStringLiteral("UPDATE N_BusinessGroup SET City = ?1 WHERE Comp_Id = ?2 AND Id = ?3"),
                     {Variant(QStringLiteral("Posted ") + doc), args[0], args[1]});
            if (doc == QLatin1String("BAD")) throw ESqlError(QStringLiteral("Документът е вече осчетоводен"));
            SqlResult out;
            out.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
            if (doc != QLatin1String("SHORT")) {
                out.columns.append({QStringLiteral("Created"), QString(), QString(), QString()});
                out.rows.append(
                    {Variant(7),
                     Variant(TVariantArray{Variant(QStringLiteral("INV-1")), Variant(QStringLiteral("0000000001"))})});
            } else {
                out.rows.append({Variant(1)});
            }
            return out;
        });
        Options.Procedures = registry;
    }
    std::shared_ptr<TSeen> Seen = std::make_shared<TSeen>();

    QString City(TTestClient &c)
    {
        return VarToStr(c.Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'")));
    }
};

TEST_F(PackageMethodTest, TheRoutineGetsTheSessionAndTheInParametersAndFillsTheResultAndTheOutParameters)
{
    auto c = LoggedIn();
    const Variant distribution = VarArrayOf({VarArrayOf({Variant(QStringLiteral("В БРОЙ")), Variant(12.5)})});
    Variant created;
    EXPECT_EQ(c->S().PostSale(QStringLiteral("SD-1"), created, distribution), 7);
    ASSERT_TRUE(VarIsArray(created));
    EXPECT_EQ(VarToStr(created[0]), QStringLiteral("INV-1"));
    EXPECT_EQ(VarToStr(created[1]), QStringLiteral("0000000001"));
    QMutexLocker hold(&Seen->lock);
    ASSERT_EQ(Seen->args.size(), 6);
    EXPECT_EQ(VarToStr(Seen->args[0]), QStringLiteral("1"));      // company
    EXPECT_EQ(VarToStr(Seen->args[1]), QStringLiteral("1"));      // business group
    EXPECT_EQ(VarToStr(Seen->args[2]), QStringLiteral("DEMO"));   // user
    EXPECT_FALSE(VarToStr(Seen->args[3]).isEmpty());              // session
    EXPECT_EQ(VarToStr(Seen->args[4]), QStringLiteral("SD-1"));
    ASSERT_TRUE(VarIsArray(Seen->args[5]));
    EXPECT_EQ(VarToStr(Seen->args[5][0][0]), QStringLiteral("В БРОЙ"));
    hold.unlock();
    EXPECT_EQ(City(*c), QStringLiteral("Posted SD-1"));
}

TEST_F(PackageMethodTest, ARefusingRoutineWritesNothingAndItsReasonReachesTheClient)
{
    auto c = LoggedIn();
    const QString before = City(*c);
    Variant created;
    try {
        c->S().PostSale(QStringLiteral("BAD"), created, Variant::Null());
        ADD_FAILURE() << "the refusal did not reach the client";
    } catch (const EServerError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("вече осчетоводен"))) << e.what();
    }
    EXPECT_EQ(City(*c), before);
    // Inside the client's own transaction only the routine's work is undone.
    Variant err;
    ASSERT_EQ(c->S().BeginTransaction(err), 0);
    ASSERT_EQ(c->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET City = 'Пловдив' WHERE Comp_Id = '1' AND Id = '1'")),
              0);
    EXPECT_THROW(c->S().PostSale(QStringLiteral("BAD"), created, Variant::Null()), EServerError);
    EXPECT_EQ(City(*c), QStringLiteral("Пловдив"));
    ASSERT_EQ(c->S().RollbackTransaction(err), 0);
    EXPECT_EQ(City(*c), before);
}

TEST_F(PackageMethodTest, AnAnswerOfTheWrongShapeIsAnErrorAndAMethodWithoutARoutineAnswersAsBefore)
{
    auto c = LoggedIn();
    Variant created;
    EXPECT_THROW(c->S().PostSale(QStringLiteral("SHORT"), created, Variant::Null()), EServerError);
    // Without their routines: no counts ("nothing found"), and the annulment is recorded as before.
    Variant values = Variant(5);
    EXPECT_EQ(c->S().GetCountOfDocs(QStringLiteral("SD-1"), 0, 0, QString(), values), -1);
    EXPECT_TRUE(values.IsNull());
    EXPECT_EQ(c->S().AnnulGlobalDoc(QStringLiteral("G-1"), 2, QStringLiteral("грешка"), Now()), 0);
}

}

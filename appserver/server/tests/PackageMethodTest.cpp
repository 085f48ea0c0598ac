// Server methods served by a package's routine "srv_<Method>": the session's values and the method's in parameters
// reach the routine, its one answer row fills the result and the out parameters, a routine that raises leaves
// nothing written and its reason reaches the client, and a method without a routine answers as before.
#include "testkit/AppServerFixture.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "appserver/methods/ServerMethods.h"
#include "platform/net/NetErrors.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QMutex>

#include <functional>
#include <utility>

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
        // The demo database is made first with the server's own routines: its demo postings call the routines that
        // the cases below replace.
        {
            Database made;
            made.Open(Options.Databases.first().Path,
                      Options.SqlDir.isEmpty() ? Database::DefaultSqlDir() : Options.SqlDir);
        }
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
            // A writing routine checks who calls it first (the rule of them all).
            CheckRoutineCaller(db, QStringLiteral("srv_PostSale"), VarToStr(args[0]), VarToStr(args[2]),
                               RoutineRight::None, {});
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
        // Routines for a method of each former stub and one the table had no entry for: each answers a row that
        // no stub gives, from its in parameters.
        auto answer = [](QList<Variant> row) {
            SqlResult out;
            for (qsizetype i = 0; i < row.size(); ++i)
                out.columns.append({QStringLiteral("C%1").arg(i), QString(), QString(), QString()});
            out.rows.append(std::move(row));
            return out;
        };
        registry->AddProcedure(QStringLiteral("srv_GetContragentDue"), 7, 7,
                               [answer](Database &, const QList<Variant> &a) {
                                   return answer({Variant(3), VarArrayOf({a[4], a[6], Variant(120.5)})});
                               });
        registry->AddProcedure(QStringLiteral("srv_GetItemParams"), 5, 5,
                               [answer](Database &, const QList<Variant> &a) {
                                   return answer({Variant(4), VarArrayOf({a[4], a[0]})});
                               });
        registry->AddProcedure(QStringLiteral("srv_PostTransfer"), 6, 6, [answer](Database &, const QList<Variant> &a) {
            return answer({Variant(5), VarArrayOf({Variant(QStringLiteral("TR-") + VarToStr(a[4])), a[5]})});
        });
        registry->AddProcedure(QStringLiteral("srv_SetReusableGroup_Id"), 7, 7,
                               [answer](Database &, const QList<Variant> &a) {
                                   return answer({Variant(VarToStr(a[5]) == QLatin1String("G1") ? 0 : 9)});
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
    // Without their routines: no counts ("nothing found"), and the annulment is refused (below).
    Variant values = Variant(5);
    EXPECT_EQ(c->S().GetCountOfDocs(QStringLiteral("SD-1"), 0, 0, QString(), values), -1);
    EXPECT_TRUE(values.IsNull());
}

TEST_F(PackageMethodTest, EveryMethodOnceAStubOrWithoutAnEntryTakesItsPackagesRoutineAndIsRefusedOrAnswersNoDataWithout)
{
    auto c = LoggedIn();
    // A routine takes over: a former "no data" stub, a figure and a posting refused without their routines, and
    // a method the server did not serve at all.
    Variant due;
    EXPECT_EQ(c->S().GetContragentDue(QStringLiteral("K-0001"), 1, QStringLiteral("20260131"), due), 3);
    ASSERT_TRUE(VarIsArray(due));
    EXPECT_EQ(VarToStr(due[0]), QStringLiteral("K-0001"));
    EXPECT_EQ(VarToStr(due[1]), QStringLiteral("20260131"));
    EXPECT_EQ(due[2].ToDouble(), 120.5);
    Variant params;
    EXPECT_EQ(c->S().GetItemParams(Variant(QStringLiteral("ITM-1")), params), 4);
    ASSERT_TRUE(VarIsArray(params));
    EXPECT_EQ(VarToStr(params[0]), QStringLiteral("ITM-1"));
    EXPECT_EQ(VarToStr(params[1]), QStringLiteral("1"));   // the session's company
    Variant transfer;
    EXPECT_EQ(c->S().PostTransfer(QStringLiteral("T-9"), transfer, 2), 5);
    ASSERT_TRUE(VarIsArray(transfer));
    EXPECT_EQ(VarToStr(transfer[0]), QStringLiteral("TR-T-9"));
    EXPECT_EQ(transfer[1].ToInt(), 2);
    EXPECT_EQ(c->S().SetReusableGroup_Id(VarArrayOf({Variant(QStringLiteral("ITM-1"))}), QStringLiteral("G1"),
                                         QStringLiteral("ITM-2")),
              0);
    EXPECT_EQ(c->S().SetReusableGroup_Id(Variant::Null(), QStringLiteral("G2"), QString()), 9);
    // The server records nothing of a posting a routine serves: the routine keeps its own record.
    // (The demo's own transfer postings are the only ones logged.)
    EXPECT_EQ(c->Value(QStringLiteral("SELECT count(*) FROM S_PostingLog WHERE Method = 'PostTransfer' AND Doc_Id "
                                      "NOT IN ('TRF-1-0002', 'TRF-1-0003', 'TRF-2-0101', 'TRF-2-0102')"))
                  .ToInt(),
              0);

    // Without a routine: -1 and no data for a "no data" stub; a posting, an annulment or a figure whose work no
    // package does is refused naming the method, with nothing written and its out parameter untouched by a record;
    // -1 for a method the table had no entry for (before, an error that it is not served).
    Variant purchDue = Variant(7);
    EXPECT_EQ(c->S().GetContragentPurchDue(QStringLiteral("K-0001"), 1, QStringLiteral("20260131"), purchDue), -1);
    EXPECT_TRUE(purchDue.IsNull());
    const int logged = c->Value(QStringLiteral("SELECT count(*) FROM S_PostingLog")).ToInt();
    Variant purchase = Variant(QStringLiteral("before"));
    const std::pair<const char *, std::function<void()>> refused[] = {
        {"ItemCostCorrection", [&] { c->S().ItemCostCorrection(Now()); }},
        {"PostPurchase", [&] { c->S().PostPurchase(QStringLiteral("P-3"), purchase); }},
        {"AnnulGlobalDoc", [&] { c->S().AnnulGlobalDoc(QStringLiteral("G-1"), 2, QStringLiteral("грешка"), Now()); }},
    };
    for (const auto &[method, call] : refused) {
        try {
            call();
            ADD_FAILURE() << method << " answered without its routine";
        } catch (const EServerError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("%1 is not available on this server").arg(method));
        }
    }
    EXPECT_FALSE(VarIsArray(purchase));
    EXPECT_EQ(c->Value(QStringLiteral("SELECT count(*) FROM S_PostingLog")).ToInt(), logged);
    EXPECT_EQ(c->S().SetLinkedContragentsGroup(VarArrayOf({Variant(QStringLiteral("K-0001"))}), QStringLiteral("G1")),
              -1);
    EXPECT_EQ(c->S().GetMakeGL(), -1);

    // Every method of the catalogue has its entry: none is answered "not available on this server".
    const QStringList served = ImplementedServerMethods();
    for (int i = 0; i < kServerMethodCount; ++i)
        EXPECT_TRUE(served.contains(QLatin1String(ServerMethod(i).Name))) << ServerMethod(i).Name;
}

}

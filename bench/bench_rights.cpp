// The rights of a user in several rights groups, on the server: the login's menu tree (form 103, RequestData and
// the fetch of its rows) of a user in three groups over 600 screens with menu nodes (each group grants some of
// them, with filters and sub-detail rights), beside its floor: the same query over the same rows with the user's
// rights read from a plain table made of them beforehand (form 979999, no rights computed); and RequestData of a
// screen with its field descriptions, with and without column rights of the user's groups; the login of that user and
// of the administrator. Time per call through the real client layer on loopback. Run: build with -DCORVAN_BENCH=ON, then bin/bench_rights.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "testkit/TestServer.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

const int kScreens = BenchSize(600, 30);
constexpr int kFirstForm = 970000;   // the benchmark's screens: kFirstForm .. kFirstForm + kScreens - 1
constexpr int kFloorForm = 979999;   // the menu tree's query over the stored rights (the floor)
TAppServer *g_server = nullptr;
QString g_dbPath;

std::unique_ptr<TTestClient> ivan()
{
    auto c = std::make_unique<TTestClient>(g_server->Port());
    if (c->LogIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024")) != 0) throw std::runtime_error("login failed");
    return c;
}

void BM_MenuTreeThreeGroups(benchmark::State &state)
{
    auto c = ivan();
    const QString prov = c->NewProvider();
    int rows = 0;
    for (auto _ : state) {
        Variant descr;
        if (c->S().RequestData(103, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0) != 0) {
            state.SkipWithError("menu tree refused");
            break;
        }
        TClientDataSet cds;
        cds.SetRemoteServer(&c->Broker);
        cds.SetProviderName(prov);
        cds.Open();
        rows = cds.RecordCount();
    }
    state.counters["menu_rows"] = rows;
}
BENCHMARK(BM_MenuTreeThreeGroups)->Unit(benchmark::kMillisecond);

// The floor of the menu tree: form 103's query with the user's rights taken from B_MenuRights, the rows of the rights
// view for IVAN stored as a table, so the same rows come back without any right being computed.
void BM_MenuTreeWithoutRights(benchmark::State &state)
{
    auto c = ivan();
    const QString prov = c->NewProvider();
    int rows = 0;
    for (auto _ : state) {
        Variant descr;
        if (c->S().RequestData(kFloorForm, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0) != 0) {
            state.SkipWithError("the floor's menu query refused");
            break;
        }
        TClientDataSet cds;
        cds.SetRemoteServer(&c->Broker);
        cds.SetProviderName(prov);
        cds.Open();
        rows = cds.RecordCount();
    }
    state.counters["menu_rows"] = rows;
}
BENCHMARK(BM_MenuTreeWithoutRights)->Unit(benchmark::kMillisecond);

// RequestData of the business groups' screen (110) with its field descriptions; Arg 1: the groups' column rights
// set on every field of the screen.
void BM_RequestDataColumnRights(benchmark::State &state)
{
    {
        Database db;
        db.Open(g_dbPath, QString());
        db.ExecScript(QStringLiteral("DELETE FROM S_ColumnRights WHERE Role_Id IN ('B1', 'B2', 'B3');"));
        if (state.range(0) == 1)
            db.ExecScript(QStringLiteral(
                "INSERT INTO S_ColumnRights (Comp_Id, Role_Id, SQL_Id, Form_Id, DS_Index, FieldName, ReadOnly, "
                "NotVisible) SELECT '1', g.ID, 110, 110, 0, f.FieldName, 1, 0 FROM S_FieldList f, N_UserRights g "
                "WHERE f.SQL_ID = 110 AND g.ID IN ('B1', 'B2', 'B3') AND g.Comp_Id = '1';"));
    }
    auto c = ivan();
    const QString prov = c->NewProvider();
    for (auto _ : state) {
        Variant descr;
        if (c->S().RequestData(110, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 1) != 0)
            state.SkipWithError("RequestData refused");
    }
}
BENCHMARK(BM_RequestDataColumnRights)->ArgName("column_rights")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The login of a user in three groups (0: IVAN) and of the administrator (1: SYSADMIN) on an open connection: the
// digest comparison, the user's groups and the session's guard (the user's write rights, column rights and secret
// columns; none read for the administrator).
void BM_Login(benchmark::State &state)
{
    auto c = std::make_unique<TTestClient>(g_server->Port());
    const bool admin = state.range(0) == 1;
    const QString user = admin ? QStringLiteral("SYSADMIN") : QStringLiteral("IVAN");
    const QString pass = admin ? QStringLiteral("admin") : QStringLiteral("ivan2024");
    for (auto _ : state)
        if (c->LogIn(user, pass) != 0) {
            state.SkipWithError("login failed");
            break;
        }
}
BENCHMARK(BM_Login)->ArgName("admin")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("bench")});
    if (!server.IsValid()) return 1;
    g_dbPath = server.DbPath(QStringLiteral("bench"));
    {
        Database db;
        db.Open(g_dbPath);
        SqlUnitOfWork work(db);
        // Three groups of IVAN; each grants read on a third of the screens and edit on some, B2 with a filter.
        db.ExecScript(QStringLiteral(
            "DELETE FROM N_UserRightsUser WHERE User_Id = 'IVAN';"
            "INSERT INTO N_UserRights (ID, Comp_Id, NAME) VALUES ('B1', '1', 'Б1'), ('B2', '1', 'Б2'), ('B3', '1', "
            "'Б3');"
            "INSERT INTO N_UserRightsUser (Comp_Id, User_Id, UserRights_Id) VALUES ('1', 'IVAN', 'B1'), "
            "('1', 'IVAN', 'B2'), ('1', 'IVAN', 'B3');"
            "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight) VALUES "
            "('1', 'B1', 110, 1, 1), ('1', 'B2', 110, 1, 0), ('1', 'B3', 110, 2, 0);"
            "INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, SubIndex) VALUES "
            "(97000, 0, 97, 0, 'Проба', 0);"));
        for (int i = 0; i < kScreens; ++i) {
            const int form = kFirstForm + i;
            db.Query(QStringLiteral("INSERT INTO S_FormList (Id, Caption, FormClass) VALUES (?1, ?2, 'TfProbe')"),
                     {Variant(form), Variant(QStringLiteral("Екран %1").arg(i))});
            db.Query(QStringLiteral("INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, "
                                    "KeyFields, SQLText) VALUES (?1, ?1, 0, 'list', 'N_BusinessGroup', 'Id', "
                                    "'SELECT Id, Name FROM N_BusinessGroup WHERE Comp_Id = @Comp_Id')"),
                     {Variant(form)});
            db.Query(QStringLiteral("INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, SubIndex) "
                                    "VALUES (?1, 97000, 97, ?2, ?3, ?4)"),
                     {Variant(97001 + i), Variant(form), Variant(QStringLiteral("Екран %1").arg(i)), Variant(i)});
            const char *groups[] = {"B1", "B2", "B3"};
            for (int g = 0; g < 3; ++g)
                if ((i + g) % 3 != 0)
                    db.Query(QStringLiteral("INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, "
                                            "ReadRight, EditRight, SecurityFilter, DataSubDetails) VALUES ('1', ?1, "
                                            "?2, ?3, ?4, ?5, ?6)"),
                             {Variant(QString::fromLatin1(groups[g])), Variant(form), Variant((i + g) % 5 ? 1 : 2),
                              Variant(g == 1 ? 1 : 0),
                              g == 1 ? Variant(QStringLiteral("Id,<>,%1,").arg(i)) : Variant::Null(),
                              Variant(QStringLiteral("<Root><dsIndex><Insert>%1</Insert><Update>0</Update>"
                                                     "<Delete>0</Delete></dsIndex></Root>")
                                          .arg(g % 2))});
        }
        db.Query(QStringLiteral("UPDATE N_Users SET SessionCount = 1000"));
        // The floor: IVAN's rights as they are, in a plain table, and form 103's query reading them from it.
        db.ExecScript(QStringLiteral(
            "CREATE TABLE B_MenuRights AS SELECT * FROM v_UserFormRights WHERE Comp_Id = '1' AND User_Id = 'IVAN';"
            "CREATE INDEX IX_B_MenuRights ON B_MenuRights (Comp_Id, User_Id, Form_Id);"));
        const QString menu =
            VarToStr(db.Query(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Id = 103")).rows[0][0]);
        QString floor = menu;
        floor.replace(QStringLiteral("v_UserFormRights"), QStringLiteral("B_MenuRights"));
        if (floor == menu) throw std::runtime_error("the menu query reads no rights view");
        db.Query(QStringLiteral("INSERT INTO S_FormList (Id, Caption) VALUES (?1, 'Floor')"), {Variant(kFloorForm)});
        db.Query(QStringLiteral("INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, "
                                "SQLText, OrderBy) SELECT ?1, ?1, 0, Description, BaseTable, KeyFields, ?2, OrderBy "
                                "FROM S_QueryList WHERE Id = 103"),
                 {Variant(kFloorForm), Variant(floor)});
        db.Query(
            QStringLiteral("INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, "
                           "Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, DefaultColumn) SELECT ?1, "
                           "FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, "
                           "CopyField, Origin, FieldIndex, DefaultColumn FROM S_FieldList WHERE SQL_ID = 103"),
            {Variant(kFloorForm)});
        db.Query(QStringLiteral("INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight) VALUES "
                                "('1', 'B1', ?1, 1)"),
                 {Variant(kFloorForm)});
        work.Commit();
    }
    server.Options().LogPath = QStringLiteral("-");
    server.Start();
    g_server = &server.Server();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.Stop();
    return 0;
}

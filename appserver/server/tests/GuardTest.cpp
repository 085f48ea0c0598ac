// What a logged-in user of the lowest role can and cannot do: the free SQL the client runs on its ordinary paths
// works, while scripts that would change users, rights, the schema or another company's rows are refused and leave
// the database as it was; screen parameters cannot name another company or user; saves need the screen's rights
// and are refused when the record changed since it was read.
#include "testkit/AppServerFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/Database.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace GuardTestUnit {

namespace {

Variant row(const char *field, const char *op, const Variant &value, const char *logic = "")
{
    return VarArrayOf(
        {Variant(QString::fromUtf8(field)), Variant(QString::fromUtf8(op)), value, Variant(QString::fromUtf8(logic))});
}

Variant params(std::initializer_list<std::pair<const char *, Variant>> pairs)
{
    TVariantArray a;
    for (const auto &p : pairs) a.append(VarArrayOf({Variant(QString::fromUtf8(p.first)), p.second}));
    return Variant(a);
}

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

}   // namespace

class GuardTest : public AppServerTest {
protected:
    // Everything an attack could reach, read past the guard from the file itself: users with their digests,
    // roles and rights, options, business groups, employees, settings, counters, the schema, and the file's health.
    QString Snapshot()
    {
        Database db;
        db.Open(DbPath(), QString());
        QString out;
        for (const char *sql :
             {"SELECT * FROM N_Users ORDER BY Comp_Id, Id", "SELECT * FROM N_UserRights ORDER BY Comp_Id, ID",
              "SELECT * FROM N_UserRightsDetail ORDER BY Comp_Id, Master_Id, Object_Id",
              "SELECT * FROM N_UserRightsUser ORDER BY Comp_Id, User_Id, UserRights_Id",
              "SELECT * FROM S_ColumnRights ORDER BY Comp_Id, Role_Id, Form_Id, FieldName",
              "SELECT * FROM R_UserBusinessGroups ORDER BY 1, 2, 3", "SELECT * FROM S_ServerOptions ORDER BY Name",
              "SELECT * FROM S_Quillaset ORDER BY Id", "SELECT * FROM N_BusinessGroup ORDER BY Comp_Id, Id",
              "SELECT * FROM N_Employee ORDER BY Comp_Id, Id",
              "SELECT Id, Comp_Id, Settings FROM s_UserSettings ORDER BY Comp_Id, Id",
              "SELECT * FROM N_SeriesNo ORDER BY 1, 2", "SELECT * FROM N_Company ORDER BY Id",
              "SELECT type, name, sql FROM sqlite_master ORDER BY name", "PRAGMA user_version"}) {
            for (const QList<Variant> &r : db.Query(QString::fromUtf8(sql)).rows) {
                QStringList cells;
                for (const Variant &v : r) cells << (v.IsNull() ? QStringLiteral("<null>") : VarToStr(v));
                out += cells.join(u'|') + u'\n';
            }
        }
        return out;
    }
    QString IntegrityCheck()
    {
        Database db;
        db.Open(DbPath(), QString());
        return VarToStr(db.Query(QStringLiteral("PRAGMA integrity_check")).rows.first().first());
    }
    std::unique_ptr<TTestClient> LogInAs(const QString &user, const QString &pass,
                                         const QString &bg = QStringLiteral("1"),
                                         const QString &company = QStringLiteral("1"))
    {
        auto c = Client();
        EXPECT_EQ(c->LogIn(user, pass, bg, company), 0) << user.toStdString();
        return c;
    }
    static int Rows(TTestClient &c, const QString &prov)
    {
        TClientDataSet cds;
        cds.SetRemoteServer(&c.Broker);
        cds.SetProviderName(prov);
        cds.Open();
        return cds.RecordCount();
    }
};

// The login path of the client and the free SQL of its ordinary paths, as the demo user of the sales role.
TEST_F(GuardTest, ALowRoleUserRunsTheClientsOrdinaryFreeSql)
{
    auto c = LogInAs(QStringLiteral("DEMO"), QStringLiteral("demo"));
    Variant v, descr;
    // The data module's loading after the login: the settings row, the menu tree, the text tables.
    ASSERT_EQ(
        c->S().RequestData(487, -1, c->NewProvider(), Variant::Null(), QString(),
                           params({{"ID", Variant(QStringLiteral("DEMO"))}, {"Comp_ID", Variant(QStringLiteral("1"))}}),
                           descr, 0),
        0);
    const QString tree = c->NewProvider();
    ASSERT_EQ(c->S().RequestData(103, 0, tree, Variant::Null(), QString(),
                                 params({{"Comp_Id", Variant(QStringLiteral("1"))},
                                         {"Bg_Id", Variant(QStringLiteral("1"))},
                                         {"User_id", Variant(QStringLiteral("DEMO"))},
                                         {"isAdmin", Variant(0)},
                                         {"Language_Id", Variant(QStringLiteral("BUL"))}}),
                                 descr, 0),
              0);
    EXPECT_GT(Rows(*c, tree), 0);
    EXPECT_EQ(c->S().GetConstants(c->NewProvider(), 1), 0);
    EXPECT_EQ(c->S().GetConstants(c->NewProvider(), 2), 0);
    // The settings row of a later login in the run, and a numbering counter drawn through a procedure.
    ASSERT_EQ(c->S().RequestValue(-1, QStringLiteral("exec dbo.usp_GetUserSettings 'DEMO', '1'"), QString(),
                                  Variant::Null(), v, false),
              1);
    EXPECT_EQ(VarToStr(v.Elements()[0]), QStringLiteral("DEMO"));
    ASSERT_EQ(c->S().RequestValue(-1, QStringLiteral("exec dbo.usp_GetNextSerieNo 'ORD', '1'"), QString(),
                                  Variant::Null(), v, false),
              1);
    EXPECT_EQ(VarToStr(v), QStringLiteral("ПР00000185"));
    // The settings worker's script writes the user's own row.
    const QString settings = QStringLiteral("IF Exists (Select Id from s_UserSettings where Id = 'DEMO' and Comp_Id = "
                                            "'1')Update s_UserSettings Set settings = '<S/>'"
                                            ",C_dateTime='20240301', C_Businessgroup_Id='1', C_User_Id='DEMO'where Id "
                                            "= 'DEMO' and Comp_Id = '1'ELSE insert into "
                                            "s_UserSettings values ('DEMO','1','<S/>','1','DEMO','20240301')");
    EXPECT_EQ(c->S().ExecuteSQLScript(settings), 0);
    EXPECT_EQ(
        VarToStr(c->Value(QStringLiteral("SELECT Settings FROM s_UserSettings WHERE Id = 'DEMO' AND Comp_Id = '1'"))),
        QStringLiteral("<S/>"));
    // A document's printed-copies stamp on a row of the company, the self-test's catalogue lookup, reads that join.
    EXPECT_EQ(c->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET Address = Address WHERE Id = '1' AND Comp_Id = '1'")),
              0);
    EXPECT_EQ(c->S().RequestValue(0, QStringLiteral("S_FormList"), QStringLiteral("Id"),
                                  VarArrayOf({row("Id", "=", Variant(401))}), v, false),
              1);
    EXPECT_EQ(
        c
            ->Value(QStringLiteral(
                "SELECT COUNT(*) FROM N_Users u JOIN N_Employee e ON e.Id = u.Employee_Id AND e.Comp_Id = u.Comp_Id"))
            .ToInt(),
        7);
    // Reading PRAGMAs stay open.
    EXPECT_GT(c->S().RequestValue(-1, QStringLiteral("PRAGMA table_info(N_BusinessGroup)"), QString(), Variant::Null(),
                                  v, true),
              0);
    // The user's own password.
    EXPECT_EQ(c->S().ChangePassword(MD5HexUtf8(QStringLiteral("demo2")), QStringLiteral("DEMO"),
                                    MD5HexUtf8(QStringLiteral("demo"))),
              0);
    EXPECT_EQ(Client()->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo2")), 0);
}

struct Attack {
    const char *sql;
    const char *refused;   // what the server's log names
};

TEST_F(GuardTest, FreeSqlAttacksOfALowRoleUserAreRefusedAndChangeNothing)
{
    auto other = LogInAs(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    auto c = LogInAs(QStringLiteral("DEMO"), QStringLiteral("demo"));
    const QString before = Snapshot();
    const Attack attacks[] = {
        {"UPDATE N_Users SET Role_Id = 'ADMIN' WHERE Id = 'DEMO' AND Comp_Id = '1'", "writing N_Users"},
        {"UPDATE N_Users SET LoginPass = 'fe01ce2a7fbac8fafaed7c982a04e229' WHERE Id = 'SYSADMIN'",
         "N_Users.LoginPass"},
        {"INSERT INTO N_Users (Id, Comp_Id, Role_Id) VALUES ('EVIL', '1', 'ADMIN')", "writing N_Users"},
        {"INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight) VALUES ('1', 'SALES', "
         "124, 1, 1)",
         "writing N_UserRightsDetail"},
        {"INSERT INTO N_UserRightsUser (Comp_Id, User_Id, UserRights_Id) VALUES ('1', 'DEMO', 'ADMIN')",
         "writing N_UserRightsUser"},
        {"UPDATE S_ServerOptions SET Value = '\\\\evil\\share' WHERE Name = 'ServerName'", "writing S_ServerOptions"},
        {"UPDATE S_Quillaset SET MailHost = 'mail.evil.example', MailTo = 'x@evil.example'", "writing S_Quillaset"},
        {"PRAGMA writable_schema = ON", "PRAGMA writable_schema"},
        {"DELETE FROM sqlite_master WHERE name = 'N_Users'", "sqlite_master may not be modified"},
        {"PRAGMA user_version = 7", "PRAGMA user_version"},
        {"PRAGMA foreign_keys = OFF", "PRAGMA foreign_keys"},
        {"UPDATE N_BusinessGroup SET Name = 'x' WHERE Comp_Id = '2'", "company \"2\""},
        {"DELETE FROM N_BusinessGroup WHERE Id = '2'", "company \"2\""},
        {"INSERT INTO N_Employee (Id, Comp_Id, Name) VALUES ('9', '2', 'x')", "writing N_Employee"},
        {"UPDATE N_Company SET City = 'x'", "writing N_Company"},
        {"UPDATE s_UserSettings SET Settings = 'x' WHERE Id = 'IVAN'", "user \"IVAN\""},
        {"exec usp_GetUserSettings 'SYSADMIN', '1'", "Refused: usp_GetUserSettings"},
        {"exec usp_GetNextSerieNo 'INV2', '1'", "belongs to another company"},
        {"exec usp_GetNextSerieNo 'INV', '99'", "business group \"99\""},
        {"INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES ('INV', '77', 1)", "writing N_SeriesNo"},
        {"INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES ('INV2', '1', 1)", "writing N_SeriesNo"},
        {"VACUUM", "VACUUM"},
        {"REINDEX", "REINDEX"},
        {"CREATE TABLE T_Extra (Id int)", "CREATE"},
    };
    for (const Attack &a : attacks) {
        const qsizetype logged = LogText().size();
        EXPECT_NE(c->S().ExecuteSQLScript(text(a.sql)), 0) << a.sql;
        EXPECT_TRUE(LogText().mid(logged).contains(text(a.refused)))
            << a.sql << " should be refused naming " << a.refused;
    }
    // Through RequestValue with ID -1 too, and numbers through the server method.
    Variant v;
    EXPECT_LT(
        c->S().RequestValue(-1, QStringLiteral("DELETE FROM sqlite_master"), QString(), Variant::Null(), v, false), 0);
    QString number;
    EXPECT_EQ(c->S().GetNextSerieNo(QStringLiteral("INV2"), QStringLiteral("1"), number), -1);
    EXPECT_EQ(c->S().GetNextSerieNo(QStringLiteral("ORD"), QStringLiteral("404"), number), -1);
    EXPECT_TRUE(number.isEmpty());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(IntegrityCheck(), QStringLiteral("ok"));
    // Secrets read as NULL: the digests and the session ids of the posting log.
    EXPECT_TRUE(
        c->Value(QStringLiteral("SELECT LoginPass FROM N_Users WHERE Id = 'SYSADMIN' AND Comp_Id = '1'")).IsNull());
    Variant created;
    // The demo's cash sale, posted by the company's cashier.
    ASSERT_EQ(other->S().PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
    EXPECT_FALSE(c->Value(QStringLiteral("SELECT Doc_Id FROM S_PostingLog WHERE Method = 'PostSale'")).IsNull());
    EXPECT_TRUE(c->Value(QStringLiteral("SELECT Session_Id FROM S_PostingLog WHERE Method = 'PostSale'")).IsNull());
    // No refusal ended a session.
    EXPECT_EQ(
        VarToStr(other->Value(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '2'"))),
        QStringLiteral("Склад Пловдив"));
    EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM N_Company")).ToInt(), 2);
}

TEST_F(GuardTest, AnAdministratorStillRunsSchemaScriptsAndManagesEveryCompany)
{
    auto admin = LogInAs(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    EXPECT_EQ(
        admin->S().ExecuteSQLScript(QStringLiteral("CREATE TABLE T_Extra (Id int PRIMARY KEY, Name nvarchar(20))")), 0);
    EXPECT_EQ(admin->S().ExecuteSQLScript(QStringLiteral("INSERT INTO T_Extra (Id, Name) VALUES (1, 'a')")), 0);
    EXPECT_EQ(admin->Value(QStringLiteral("SELECT Name FROM T_Extra WHERE Id = 1")).ToString(), QStringLiteral("a"));
    EXPECT_EQ(admin->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_BusinessGroup SET City = 'Перник' WHERE Comp_Id = '2' AND Id = '2'")),
              0);
    EXPECT_EQ(admin->S().ExecuteSQLScript(QStringLiteral("DROP TABLE T_Extra")), 0);
    // Still no digest written past ChangePassword, no file attached.
    EXPECT_NE(admin->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Users SET LoginPass = NULL WHERE Id = 'DEMO'")), 0);
    EXPECT_EQ(IntegrityCheck(), QStringLiteral("ok"));
}

// The write right of a screen that saves to the users' table opens that table to the role (its own company's rows,
// never the digests); the roles named in the option SqlScriptRoles hold the right of the SQL script window.
TEST_F(GuardTest, ScreenRightsAndTheScriptWindowsRightOpenTheirTablesToARole)
{
    auto admin = LogInAs(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    ASSERT_EQ(admin->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) "
                  "VALUES (9200, 9200, 0, 'users', 'N_Users', 'Comp_Id;Id', 'SELECT Id, Comp_Id, SessionCount FROM "
                  "N_Users WHERE Comp_Id = @Comp_Id'); "
                  "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight) VALUES ('1', "
                  "'STORE', "
                  "9200, 1, 1); "
                  "INSERT INTO S_ServerOptions (Name, Value) VALUES ('SqlScriptRoles', 'STORE')")),
              0);
    auto store = LogInAs(QStringLiteral("MARIA"), QStringLiteral("maria2024"), QStringLiteral("2"));
    auto sales = LogInAs(QStringLiteral("DEMO"), QStringLiteral("demo"));
    EXPECT_EQ(store->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_Users SET SessionCount = 5 WHERE Id = 'IVAN' AND Comp_Id = '1'")),
              0);
    EXPECT_EQ(
        admin->Value(QStringLiteral("SELECT SessionCount FROM N_Users WHERE Id = 'IVAN' AND Comp_Id = '1'")).ToInt(),
        5);
    EXPECT_NE(store->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Users SET SessionCount = 5 WHERE Id = 'DEMO'")),
              0);   // company 2's too
    EXPECT_NE(store->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_Users SET LoginPass = NULL WHERE Id = 'IVAN' AND Comp_Id = '1'")),
              0);
    EXPECT_NE(sales->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_Users SET SessionCount = 4 WHERE Id = 'IVAN' AND Comp_Id = '1'")),
              0);
    EXPECT_EQ(
        admin->Value(QStringLiteral("SELECT SessionCount FROM N_Users WHERE Id = 'DEMO' AND Comp_Id = '2'")).ToInt(),
        3);
    // Schema changes: the store role now, still not the sales role.
    EXPECT_EQ(store->S().ExecuteSQLScript(QStringLiteral("CREATE TABLE T_Store (Id int)")), 0);
    EXPECT_NE(sales->S().ExecuteSQLScript(QStringLiteral("DROP TABLE T_Store")), 0);
    EXPECT_EQ(store->S().ExecuteSQLScript(QStringLiteral("DROP TABLE T_Store")), 0);
    EXPECT_EQ(IntegrityCheck(), QStringLiteral("ok"));
}

TEST_F(GuardTest, ScreenParametersCannotNameAnotherCompanyUserOrRole)
{
    auto c = LogInAs(QStringLiteral("DEMO"), QStringLiteral("demo"));
    Variant descr;
    // The business groups of company 1 whatever company the screen names.
    const QString groups = c->NewProvider();
    ASSERT_EQ(c->S().RequestData(110, 0, groups, Variant::Null(), QString(),
                                 params({{"Comp_Id", Variant(QStringLiteral("2"))}}), descr, 0),
              0);
    EXPECT_EQ(Rows(*c, groups), 3);
    // The settings row of the session's user, not the one named.
    const QString settings = c->NewProvider();
    ASSERT_EQ(c->S().RequestData(
                  487, -1, settings, Variant::Null(), QString(),
                  params({{"ID", Variant(QStringLiteral("SYSADMIN"))}, {"Comp_ID", Variant(QStringLiteral("2"))}}),
                  descr, 0),
              0);
    TClientDataSet cds;
    cds.SetRemoteServer(&c->Broker);
    cds.SetProviderName(settings);
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("DEMO"));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Comp_ID"))->AsString(), QStringLiteral("1"));
    // The menu tree with @isAdmin sent as 1 keeps the role's rows and rights.
    const QString tree = c->NewProvider(), plain = c->NewProvider();
    ASSERT_EQ(c->S().RequestData(103, 0, tree, Variant::Null(), QString(),
                                 params({{"isAdmin", Variant(1)}, {"User_id", Variant(QStringLiteral("SYSADMIN"))}}),
                                 descr, 0),
              0);
    ASSERT_EQ(c->S().RequestData(103, 0, plain, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
    TClientDataSet menu;
    menu.SetRemoteServer(&c->Broker);
    menu.SetProviderName(tree);
    menu.Open();
    EXPECT_EQ(menu.RecordCount(), Rows(*c, plain));
    for (menu.First(); !menu.Eof(); menu.Next())
        EXPECT_NE(menu.FieldByName(QStringLiteral("FormID"))->AsInteger(), 124) << "a screen the role does not see";
    // The provider's open cannot name them either.
    TClientDataSet reopened;
    reopened.SetRemoteServer(&c->Broker);
    reopened.SetProviderName(groups);
    reopened.Params().append(TProviderParam{QStringLiteral("Comp_Id"), Variant(QStringLiteral("2"))});
    reopened.Open();
    EXPECT_EQ(reopened.RecordCount(), 3);
}

TEST_F(GuardTest, SavesStayInTheSessionsCompanyAndNeedTheScreensRights)
{
    auto c = LogInAs(QStringLiteral("DEMO"), QStringLiteral("demo"));
    const QString before = Snapshot();
    Variant descr;
    const QString prov = c->NewProvider();
    ASSERT_EQ(c->S().RequestData(110, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
    TClientDataSet cds;
    cds.SetRemoteServer(&c->Broker);
    cds.SetProviderName(prov);
    cds.Open();
    // A new row of another company, and a row moved to another company: refused, nothing saved.
    cds.Append();
    cds.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("9"));
    cds.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("2"));
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Чужд обект"));
    cds.Post();
    EXPECT_NE(c->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(prov), cds.Delta()})}), Variant::Null()), 0);
    cds.CancelUpdates();
    cds.First();
    cds.Edit();
    cds.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("2"));
    cds.Post();
    EXPECT_GT(cds.ApplyUpdates(0), 0);
    ASSERT_FALSE(cds.LastApplyResult().Errors.isEmpty());
    EXPECT_TRUE(cds.LastApplyResult().Errors.first().contains(QStringLiteral("company \"2\"")))
        << cds.LastApplyResult().Errors.first().toStdString();
    EXPECT_EQ(Snapshot(), before);

    // A role that only reads the screen (with a security filter on its business group) saves nothing there, and a
    // screen the role has no right on is not read.
    auto store = LogInAs(QStringLiteral("MARIA"), QStringLiteral("maria2024"), QStringLiteral("2"));
    const QString groups = store->NewProvider();
    ASSERT_EQ(store->S().RequestData(110, 0, groups, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
    TClientDataSet mine;
    mine.SetRemoteServer(&store->Broker);
    mine.SetProviderName(groups);
    mine.Open();
    ASSERT_EQ(mine.RecordCount(), 1);
    EXPECT_EQ(mine.FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("2"));
    mine.Edit();
    mine.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Асеновград"));
    mine.Post();
    EXPECT_GT(mine.ApplyUpdates(0), 0);
    ASSERT_FALSE(mine.LastApplyResult().Errors.isEmpty());
    EXPECT_TRUE(mine.LastApplyResult().Errors.first().contains(QStringLiteral("no right to edit")))
        << mine.LastApplyResult().Errors.first().toStdString();
    // A screen the role has no right on is not read; a query of a FormID that is no screen (a list some screen
    // reloads) has no rights of its own.
    auto admin = LogInAs(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    ASSERT_EQ(admin->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) "
                  "VALUES (9124, 124, 0, 'copy', 'N_BusinessGroup', 'Comp_Id;Id', 'SELECT Id, Name FROM "
                  "N_BusinessGroup WHERE Comp_Id = @Comp_Id'), "
                  "(9400, 9400, 0, 'list', 'N_BusinessGroup', 'Comp_Id;Id', 'SELECT Id, Name FROM N_BusinessGroup "
                  "WHERE Comp_Id = @Comp_Id')")),
              0);
    EXPECT_LT(
        store->S().RequestData(124, 0, store->NewProvider(), Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("no right to view screen 124")));
    const QString list = store->NewProvider();
    ASSERT_EQ(store->S().RequestData(9400, 0, list, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
    EXPECT_EQ(Rows(*store, list), 3);
    // The text tables are an administrator's to change.
    const QString texts = store->NewProvider();
    ASSERT_EQ(store->S().GetConstants(texts, 1), 0);
    TClientDataSet constants;
    constants.SetRemoteServer(&store->Broker);
    constants.SetProviderName(texts);
    constants.Open();
    constants.First();
    constants.Edit();
    constants.FieldByName(QStringLiteral("Caption"))->SetAsString(QStringLiteral("x"));
    constants.Post();
    EXPECT_GT(constants.ApplyUpdates(0), 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(IntegrityCheck(), QStringLiteral("ok"));
}

TEST_F(GuardTest, TheSecondSaveFromTheSameReadIsRefused)
{
    auto first = LogInAs(QStringLiteral("DEMO"), QStringLiteral("demo"));
    auto second = LogInAs(QStringLiteral("IVAN"), QStringLiteral("ivan2024"));
    Variant descr;
    TClientDataSet a, b;
    for (auto [client, cds] : {std::pair{first.get(), &a}, std::pair{second.get(), &b}}) {
        const QString prov = client->NewProvider();
        ASSERT_EQ(client->S().RequestData(110, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
        cds->SetRemoteServer(&client->Broker);
        cds->SetProviderName(prov);
        cds->Open();
        cds->First();
        cds->Edit();
    }
    a.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Перник"));
    a.Post();
    b.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Кюстендил"));
    b.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Офис Кюстендил"));
    b.Post();
    EXPECT_EQ(a.ApplyUpdates(0), 0);
    EXPECT_EQ(b.ApplyUpdates(0), 1);
    ASSERT_EQ(b.LastApplyResult().Errors.size(), 1);
    EXPECT_TRUE(
        b.LastApplyResult().Errors.first().contains(QStringLiteral("record not found or changed by another user")))
        << b.LastApplyResult().Errors.first().toStdString();
    // Nothing of the refused save, not even the field the first save left alone.
    EXPECT_EQ(
        VarToStr(first->Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
        QStringLiteral("Перник"));
    EXPECT_EQ(
        VarToStr(first->Value(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
        QStringLiteral("Централен офис София"));
    // Through UpdateClientData the same: -1, nothing saved. A save of a field the first did not change goes through.
    EXPECT_NE(
        second->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(b.ProviderName()), b.Delta()})}), Variant::Null()),
        0);
    b.CancelUpdates();
    b.Refresh();
    b.First();
    b.Edit();
    b.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Офис Перник"));
    b.Post();
    EXPECT_EQ(b.ApplyUpdates(0), 0);
    EXPECT_EQ(
        VarToStr(first->Value(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
        QStringLiteral("Офис Перник"));
}

// The original value of a changed date is found however the stored text spells it (a zero time, milliseconds).
TEST_F(GuardTest, AChangedDateIsComparedByItsValue)
{
    auto admin = LogInAs(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    ASSERT_EQ(
        admin->S().ExecuteSQLScript(QStringLiteral(
            "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) "
            "VALUES (9300, 9300, 0, 'dates', 'N_BusinessGroup', 'Comp_Id;Id', "
            "'SELECT Comp_Id, Id, C_DateTime FROM N_BusinessGroup WHERE Comp_Id = @Comp_Id ORDER BY Id'); "
            "UPDATE N_BusinessGroup SET C_DateTime = '20240301' + ' 00:00:00' WHERE Comp_Id = '1' AND Id = '1'; "
            "UPDATE N_BusinessGroup SET C_DateTime = '20240302' + ' 10:30:00.000' WHERE Comp_Id = '1' AND Id = '2'")),
        0);
    // (Spelt so, as a literal would be stored in its short form.)
    ASSERT_EQ(admin
                  ->Value(QStringLiteral("SELECT COUNT(*) FROM N_BusinessGroup WHERE C_DateTime IN ('20240301' + ' "
                                         "00:00:00', '20240302' + ' 10:30:00.000')"))
                  .ToInt(),
              2);
    const QString prov = admin->NewProvider();
    Variant descr;
    ASSERT_EQ(admin->S().RequestData(9300, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
    TClientDataSet cds;
    cds.SetRemoteServer(&admin->Broker);
    cds.SetProviderName(prov);
    cds.Open();
    cds.First();
    for (int i = 0; i < 2; ++i, cds.Next()) {
        cds.Edit();
        cds.FieldByName(QStringLiteral("C_DateTime"))->SetAsDateTime(TDateTime(45500 + i));
        cds.Post();
    }
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(admin
                  ->Value(QStringLiteral("SELECT COUNT(*) FROM N_BusinessGroup WHERE C_DateTime IN ('20240301' + ' "
                                         "00:00:00', '20240302' + ' 10:30:00.000')"))
                  .ToInt(),
              0);
}
}

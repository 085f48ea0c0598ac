// Free SQL writes under the screen rights, against the running server: what a session of a low role (and, where the
// rule is for everyone, the administrator) is refused, beside the writes the client's own screens send, which pass
// for a user holding the right of the screen that sends them. Reads: a provider's open cannot replace the values
// the server binds, a selector's count obeys the list's right and security filter, a bracketed name is a name.
#include "testkit/AppServerFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/Database.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace WriteGuardTestUnit {

namespace {

Variant row(const char *field, const char *op, const Variant &value, const char *logic = "")
{
    return VarArrayOf(
        {Variant(QString::fromUtf8(field)), Variant(QString::fromUtf8(op)), value, Variant(QString::fromUtf8(logic))});
}

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

struct Case {
    const char *user;   // DEMO (sales), MARIA (store, business group 2), SYSADMIN
    const char *sql;
    const char *refused;   // what the server's log names; nullptr: the statement passes
};

}   // namespace

class WriteGuardTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        admin = LogInAs("SYSADMIN", "admin");
        // A screen of the sales role whose dataset saves the contragents' ledger (a table with a reference to
        // another table of company rows), and the table a screen's own statements stamp besides its dataset's.
        ASSERT_EQ(
            admin->S().ExecuteSQLScript(text(
                "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) "
                "VALUES (9300, 9300, 0, 'ledger', 'G_ContragentEntry', 'Id', 'SELECT * FROM G_ContragentEntry "
                "WHERE Comp_Id = @Comp_Id'); "
                "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, "
                "DeleteRight) VALUES ('1', 'SALES', 9300, 1, 1, 1, 1); "
                "INSERT INTO S_FormTables (Form_Id, TableName) VALUES (110, 'N_Employee'); "
                // The store role reads no contragents here (the demo lets its buyers choose vendors).
                "DELETE FROM N_UserRightsDetail WHERE Master_Id = 'STORE' AND Object_Id = 410")),
            0);
        clients["SYSADMIN"] = admin.get();
        demo = LogInAs("DEMO", "demo");
        clients["DEMO"] = demo.get();
        maria = LogInAs("MARIA", "maria2024", "2");
        clients["MARIA"] = maria.get();
        // A posting of a demo sale document: the server's own record of it (S_PostingLog).
        Variant created;
        ASSERT_EQ(demo->S().PostSale(text("SD-1-0001"), created, Variant::Null()), 1);
        ASSERT_EQ(demo->S().SaveEMailHistory(text("a@b.example"), text("c@d.example"), text("s"), text("m"), text("")),
                  0);
    }
    std::unique_ptr<TTestClient> LogInAs(const char *user, const char *pass, const char *bg = "1")
    {
        auto c = Client();
        EXPECT_EQ(c->LogIn(text(user), text(pass), text(bg)), 0) << user;
        return c;
    }
    // The failure the server logged for a script, or "" when it ran (answer 0).
    QString Run(TTestClient &c, const QString &sql)
    {
        const qsizetype logged = LogText().size();
        if (c.S().ExecuteSQLScript(sql) == 0) return QString();
        const QString log = LogText().mid(logged);
        return log.isEmpty() ? QStringLiteral("(refused without a log line)") : log;
    }
    Variant Peek(const QString &sql)
    {
        Database db;
        db.Open(DbPath(), QString());
        const SqlResult r = db.Query(sql);
        return r.rows.isEmpty() ? Variant::Null() : r.rows.first().first();
    }
    void RunTable(const std::vector<Case> &cases)
    {
        for (const Case &k : cases) {
            TTestClient &c = *clients.at(k.user);
            const QString failure = Run(c, text(k.sql));
            if (!k.refused)
                EXPECT_TRUE(failure.isEmpty()) << k.user << ": " << k.sql << " failed: " << failure.toStdString();
            else
                EXPECT_TRUE(failure.contains(QStringLiteral("Refused: ")) && failure.contains(text(k.refused)))
                    << k.user << ": " << k.sql << " should be refused naming \"" << k.refused
                    << "\", got: " << failure.toStdString();
        }
    }
    std::unique_ptr<TTestClient> admin, demo, maria;
    std::map<std::string, TTestClient *> clients;
};

// Writes a low role (and the administrator, for the rules that hold for everyone) is refused; nothing of a refused
// batch changes.
TEST_F(WriteGuardTest, WritesOutsideTheScreenRightsAreRefused)
{
    const QString sessionOfPosting =
        VarToStr(Peek(QStringLiteral("SELECT Session_Id FROM S_PostingLog WHERE Method = 'PostSale'")));
    const std::vector<Case> cases = {
        // RETURNING of a column read as NULL
        {"SYSADMIN", "UPDATE N_Users SET SessionCount = SessionCount WHERE Id = 'DEMO' RETURNING LoginPass",
         "RETURNING"},
        {"SYSADMIN", "DELETE FROM S_FavoritesTree WHERE 0 RETURNING (SELECT Session_Id FROM S_PostingLog)",
         "RETURNING"},
        {"DEMO", "UPDATE S_PostingLog SET Doc_Id = Doc_Id RETURNING Session_Id", "S_PostingLog"},
        // the server's own records, for every user
        {"DEMO", "UPDATE S_PostingLog SET Doc_Id = 'x'", "the server's own records"},
        {"DEMO", "DELETE FROM S_EMailHistory", "the server's own records"},
        {"SYSADMIN", "INSERT INTO S_EMailHistory (Comp_Id, User_Id, Subject) VALUES ('1', 'DEMO', 'forged')",
         "the server's own records"},
        {"SYSADMIN", "UPDATE S_PostingLog SET User_Id = 'IVAN'", "the server's own records"},
        // numbering counters move forward only, for every user
        {"SYSADMIN", "UPDATE N_SeriesNo SET LastNo = LastNo - 10 WHERE Serie_Id = 'INV'", "counters only move forward"},
        {"SYSADMIN", "DELETE FROM N_SeriesNo WHERE Serie_Id = 'ORD'", "counters only move forward"},
        {"SYSADMIN", "REPLACE INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES ('ORD', '1', 1)",
         "counters only move forward"},
        {"SYSADMIN", "UPDATE N_SeriesNo SET BusinessGroup_Id = '2' WHERE Serie_Id = 'ORD'",
         "counters only move forward"},
        {"DEMO", "UPDATE N_SeriesNo SET LastNo = LastNo + 1 WHERE Serie_Id = 'ORD'", "a screen that saves it"},
        // tables without a company column, and company tables, without a screen's write right
        {"DEMO", "UPDATE N_Currency SET Name = 'x' WHERE Id = 'EUR'", "writing N_Currency"},
        {"DEMO", "INSERT INTO N_Currency (Id, Name) VALUES ('XXX', 'x')", "writing N_Currency"},
        {"DEMO", "UPDATE C_CompanySetup SET PrecisionAmount = 0 WHERE Id = '1'", "writing C_CompanySetup"},
        {"DEMO", "UPDATE N_Company SET Name = 'x' WHERE Id = '1'", "writing N_Company"},
        {"MARIA", "UPDATE N_BusinessGroup SET Name = 'x' WHERE Comp_Id = '1' AND Id = '2'", "writing N_BusinessGroup"},
        {"MARIA", "UPDATE N_Contragent SET Name = 'x' WHERE Id = '1'", "writing N_Contragent"},
        {"DEMO",
         "DELETE FROM N_BusinessGroup WHERE 0; UPDATE N_Employee SET Name = 'x' WHERE 0; DELETE FROM S_Constants "
         "WHERE 0",
         "writing S_Constants"},
        // a row of one company pointing at another company's record (the administrator too)
        {"DEMO",
         "INSERT INTO N_DeliveryAddress (Id, Comp_Id, Contragent_Id, Description) VALUES ('DA9', '1', '7', 'x')",
         "record of company \"2\" in N_Contragent"},
        {"SYSADMIN",
         "INSERT INTO N_DeliveryAddress (Id, Comp_Id, Contragent_Id, Description) VALUES ('DA9', '1', '7', 'x')",
         "record of company \"2\" in N_Contragent"},
        // the entries of postings, whatever the screen's rights (the administrator too)
        {"DEMO",
         "INSERT INTO G_ContragentEntry (Comp_Id, Contragent_Id, PostingDate, Amount) VALUES ('1', '1', '20240101', 5)",
         "posted documents change only through posting"},
        {"SYSADMIN", "UPDATE G_LEntry SET DebitAmount = DebitAmount + 1 WHERE Comp_Id = '1'",
         "posted documents change only through posting"},
        {"SYSADMIN", "DELETE FROM G_ValueEntry WHERE Comp_Id = '1'", "posted documents change only through posting"},
        {"DEMO", "DELETE FROM G_VATEntry WHERE Comp_Id = '1'", "posted documents change only through posting"},
        {"DEMO", "UPDATE G_LItemEntry SET Quantity = 0 WHERE Comp_Id = '1'",
         "posted documents change only through posting"},
        {"DEMO", "DELETE FROM G_ContragentEntryDetail WHERE Comp_Id = '1'",
         "posted documents change only through posting"},
        // with the right of a table, still only the session's company
        {"DEMO", "INSERT INTO N_Employee (Id, Comp_Id, Name) VALUES ('9', '2', 'x')", "company \"2\""},
        // the screen catalogue that grants tables is itself protected
        {"DEMO", "INSERT INTO S_FormTables (Form_Id, TableName) VALUES (110, 'N_Currency')", "writing S_FormTables"},
    };
    const Variant counters =
        Peek(QStringLiteral("SELECT group_concat(Serie_Id || BusinessGroup_Id || ':' || LastNo) FROM N_SeriesNo"));
    const Variant records =
        Peek(QStringLiteral("SELECT (SELECT group_concat(Id || Doc_Id || User_Id) FROM S_PostingLog) || "
                            "(SELECT group_concat(Id || Subject) FROM S_EMailHistory)"));
    RunTable(cases);
    EXPECT_EQ(VarToStr(Peek(QStringLiteral(
                  "SELECT group_concat(Serie_Id || BusinessGroup_Id || ':' || LastNo) FROM N_SeriesNo"))),
              VarToStr(counters));
    EXPECT_EQ(VarToStr(Peek(QStringLiteral("SELECT (SELECT group_concat(Id || Doc_Id || User_Id) FROM S_PostingLog) || "
                                           "(SELECT group_concat(Id || Subject) FROM S_EMailHistory)"))),
              VarToStr(records));
    EXPECT_EQ(VarToStr(Peek(QStringLiteral("SELECT Name FROM N_Currency WHERE Id = 'EUR'"))), QStringLiteral("Евро"));
    EXPECT_EQ(Peek(QStringLiteral("SELECT PrecisionAmount FROM C_CompanySetup WHERE Id = '1'")).ToInt(), 2);
    EXPECT_EQ(Peek(QStringLiteral("SELECT count(*) FROM G_ContragentEntry WHERE Contragent_Id = '7' AND Comp_Id = '1'"))
                  .ToInt(),
              0);
    // What RETURNING would have handed out never reaches the client: the refused read answers -1 and no value.
    Variant v;
    EXPECT_EQ(demo->S().RequestValue(-1, text("UPDATE S_PostingLog SET Doc_Id = Doc_Id RETURNING Session_Id"),
                                     text("Session_Id"), Variant::Null(), v, false),
              -1);
    EXPECT_TRUE(v.IsNull());
    EXPECT_FALSE(sessionOfPosting.isEmpty());
}

// The writes the client's screens send pass for a user holding the right of the screen that sends them; the
// server's methods still write their own records and draw numbers.
TEST_F(WriteGuardTest, TheScreensOwnWritesPassForTheHoldersOfTheirRights)
{
    const std::vector<Case> cases = {
        // the settings worker's script and the user's own favourites (every user)
        {"MARIA",
         "IF Exists (Select Id from s_UserSettings where Id = 'MARIA' and Comp_Id = '1')Update s_UserSettings Set "
         "settings = '<S/>'"
         ",C_dateTime='20240301', C_Businessgroup_Id='2', C_User_Id='MARIA'where Id = 'MARIA' and Comp_Id = '1'ELSE "
         "insert into "
         "s_UserSettings values ('MARIA','1','<S/>','2','MARIA','20240301')",
         nullptr},
        {"MARIA",
         "INSERT INTO S_FavoritesTree (Comp_Id, User_Id, FormID, Caption) VALUES ('1', 'MARIA', 110, 'Обекти')",
         nullptr},
        // numbers drawn through the routine (the server's rights), by a role without a screen of the counters
        {"DEMO", "exec dbo.usp_GetNextSerieNo 'ORD', '1'", nullptr},
        {"MARIA", "exec usp_GetNextSerieNo 'INV', '2'", nullptr},
        // a screen's stamp and copy counter on its own table (sales: business groups 110, contragents 410)
        {"DEMO",
         "UPDATE N_BusinessGroup SET Address = Address, C_DATETIME = GETDATE(), C_BUSINESSGROUP_ID = '1', C_USER_ID = "
         "'DEMO' "
         "WHERE Comp_Id = '1' AND Id IN (SELECT Id FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1')",
         nullptr},
        {"DEMO", "UPDATE N_Contragent SET Blocked = ISNULL(Blocked, 0) + 0 WHERE Id = '1' AND Comp_Id = '1'", nullptr},
        // the delete of a row the screen created (annulment with re-creation), in the client's DELETE T WHERE form
        {"DEMO", "INSERT INTO N_BusinessGroup (Id, Comp_Id, Name) VALUES ('T9', '1', 'временен')", nullptr},
        {"DEMO", "DELETE N_BusinessGroup WHERE Comp_id = '1' AND Id = 'T9'", nullptr},
        // a table the screen's own statements write besides its dataset's (S_FormTables)
        {"DEMO", "UPDATE N_Employee SET Phone = '02 000' WHERE Comp_Id = '1' AND Id = '1'", nullptr},
        // RETURNING of ordinary columns
        {"DEMO", "UPDATE N_BusinessGroup SET City = City WHERE Comp_Id = '1' AND Id = '1' RETURNING Name", nullptr},
        // counters forward, and the administrator's company tables
        {"SYSADMIN", "UPDATE N_SeriesNo SET LastNo = LastNo + 1 WHERE Serie_Id = 'ORD' AND BusinessGroup_Id = '1'",
         nullptr},
        {"SYSADMIN", "UPDATE C_CompanySetup SET PrecisionAmount = 2 WHERE Id = '2'", nullptr},
        {"SYSADMIN", "UPDATE N_Currency SET Symbol = Symbol WHERE Id = 'EUR'", nullptr},
    };
    RunTable(cases);
    EXPECT_EQ(
        Peek(QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'ORD' AND BusinessGroup_Id = '1'")).ToInt(),
        186);
    EXPECT_EQ(VarToStr(Peek(QStringLiteral("SELECT Phone FROM N_Employee WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("02 000"));
    EXPECT_EQ(Peek(QStringLiteral("SELECT count(*) FROM N_BusinessGroup WHERE Id = 'T9'")).ToInt(), 0);
    // The server's methods keep writing their records; a RETURNING read of an ordinary column hands it out.
    Variant created, v;
    const int logged = Peek(QStringLiteral("SELECT count(*) FROM S_PostingLog")).ToInt();
    // The demo's cash sale: the administrator takes its cash (the demo seller is no cashier).
    EXPECT_EQ(admin->S().PostSale(text("SD-1-0002"), created, Variant::Null()), 1);
    EXPECT_EQ(Peek(QStringLiteral("SELECT count(*) FROM S_PostingLog")).ToInt(), logged + 1);
    EXPECT_EQ(Peek(QStringLiteral("SELECT count(*) FROM S_EMailHistory")).ToInt(), 1);
    EXPECT_EQ(demo->S().RequestValue(
                  -1, text("UPDATE N_BusinessGroup SET City = City WHERE Comp_Id = '1' AND Id = '1' RETURNING Name"),
                  text("Name"), Variant::Null(), v, false),
              1);
    EXPECT_FALSE(VarToStr(v).isEmpty());
}

// A provider's open names the filter's or the security filter's parameters: the server's values stay. The store
// role reads only its own business group (2) on screen 110.
TEST_F(WriteGuardTest, AProvidersOpenCannotReplaceTheValuesTheServerBinds)
{
    Variant descr;
    const QString groups = maria->NewProvider();
    ASSERT_EQ(maria->S().RequestData(110, 0, groups, VarArrayOf({row("Active", "=", Variant(1))}), QString(),
                                     Variant::Null(), descr, 0),
              0);
    const struct {
        const char *name;
        Variant value;
    } overrides[] = {{"sec1", Variant(text("1"))},
                     {"@sec1", Variant(text("1"))},
                     {":SEC1", Variant(text("1"))},
                     {"flt1", Variant(0)},
                     {"Comp_Id", Variant(text("2"))}};
    for (const auto &o : overrides) {
        TClientDataSet cds;
        cds.SetRemoteServer(&maria->Broker);
        cds.SetProviderName(groups);
        cds.Params().append(TProviderParam{text(o.name), o.value});
        cds.Open();
        EXPECT_EQ(cds.RecordCount(), 1) << o.name;
        EXPECT_EQ(cds.FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("2")) << o.name;
    }
}

// A selector's count (RequestValue of a stored query) obeys the right and the security filter of the screen whose
// list it stands for; a bracketed or quoted name that is no column fails the read instead of matching every row.
TEST_F(WriteGuardTest, CountsFollowTheListsRightsAndNamesStayNames)
{
    Variant v;
    const struct {
        TTestClient *c;
        int query;
        const char *id;
        int count;   // -1: refused
    } counts[] = {
        {maria.get(), 110, "1", 0},   // hidden by the security filter
        {maria.get(), 110, "2", 1},  {demo.get(), 110, "1", 1},
        {maria.get(), 410, "1", -1},   // no read right on the contragents
        {demo.get(), 410, "1", 1},
    };
    for (const auto &k : counts)
        EXPECT_EQ(k.c->S().RequestValue(k.query, QString(), text("Id"),
                                        VarArrayOf({row("Id", "=", Variant(text(k.id)))}), v, true),
                  k.count)
            << k.query << " " << k.id;
    const char *names[] = {"[nosuchcol]", "\"nosuchcol\"", "N_BusinessGroup.[nosuchcol]"};
    for (const char *n : names) {
        EXPECT_EQ(demo->S().RequestValue(0, text("N_BusinessGroup"), text("Id"),
                                         VarArrayOf({row(n, "=", Variant(text("nosuchcol")))}), v, true),
                  -1)
            << n;
        const QString prov = demo->NewProvider();
        Variant descr;
        const int opened = demo->S().RequestData(110, 0, prov, VarArrayOf({row(n, "=", Variant(text("nosuchcol")))}),
                                                 QString(), Variant::Null(), descr, 0);
        if (opened == 0) {
            TClientDataSet cds;
            cds.SetRemoteServer(&demo->Broker);
            cds.SetProviderName(prov);
            EXPECT_ANY_THROW(cds.Open()) << n;
        }
    }
    // A bracketed name that is a column still reads.
    EXPECT_EQ(demo->S().RequestValue(0, text("N_BusinessGroup"), text("Id"),
                                     VarArrayOf({row("[Name]", "LIKE", Variant(text("%")))}), v, true),
              demo->Value(text("SELECT COUNT(*) FROM N_BusinessGroup")).ToInt());
}
}

// The rights of a user in several rights groups, as the server applies them: the menu tree at the next login, the
// rights a screen's query carries (read, the security filter), the applies, the write guard and the column rights
// in the field descriptions; bad rights refused when saved and stored bad rows refused by RequestData naming the
// group; SYSADMIN's rows written by SYSADMIN only, whatever the path.
#include "testkit/AppServerFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/Database.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace RightsTestUnit {

namespace {

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// A rights row of group X or Y on the business groups' screen (110): read, edit, security filter.
struct TRow {
    const char *group;
    int read, edit;
    const char *filter;   // nullptr: none
};

// A column right of a group on screen 110, dataset 0.
struct TColumn {
    const char *group;
    const char *field;
    int readOnly, notVisible, required;
    const char *format;
};

}   // namespace

class RightsTest : public AppServerTest {
protected:
    // IVAN of company 1 leaves the sales group for the groups X and Y of the rows; screen 110 gets a menu node.
    void SetRights(std::initializer_list<TRow> rows, std::initializer_list<TColumn> columns = {},
                   const char *groups = "X,Y")
    {
        Database db;
        db.Open(DbPath(), QString());
        db.ExecScript(text("DELETE FROM S_ColumnRights WHERE Role_Id IN ('X', 'Y'); "
                           "DELETE FROM N_UserRightsUser WHERE User_Id = 'IVAN'; "
                           "DELETE FROM N_UserRightsDetail WHERE Master_Id IN ('X', 'Y'); "
                           "DELETE FROM N_UserRights WHERE ID IN ('X', 'Y'); "
                           "INSERT INTO N_UserRights (ID, Comp_Id, NAME) VALUES ('X', '1', 'Група X'), "
                           "('Y', '1', 'Група Y'); "
                           "INSERT OR IGNORE INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, SubIndex) VALUES "
                           "(99980, 0, 6, 0, 'Фирма', 0), (99981, 99980, 6, 110, 'Обекти', 0);"));
        for (const QString &g : text(groups).split(u',', Qt::SkipEmptyParts))
            db.Query(text("INSERT INTO N_UserRightsUser (Comp_Id, User_Id, UserRights_Id) VALUES ('1', 'IVAN', ?1)"),
                     {Variant(g)});
        for (const TRow &r : rows)
            db.Query(text("INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, "
                          "SecurityFilter) VALUES ('1', ?1, 110, ?2, ?3, ?4)"),
                     {Variant(text(r.group)), Variant(r.read), Variant(r.edit),
                      r.filter ? Variant(text(r.filter)) : Variant::Null()});
        for (const TColumn &c : columns)
            db.Query(text("INSERT INTO S_ColumnRights (Comp_Id, Role_Id, SQL_Id, Form_Id, DS_Index, FieldName, "
                          "ReadOnly, NotVisible, Required, DisplayFormat) VALUES ('1', ?1, 110, 110, 0, ?2, ?3, ?4, "
                          "?5, ?6)"),
                     {Variant(text(c.group)), Variant(text(c.field)), Variant(c.readOnly), Variant(c.notVisible),
                      Variant(c.required), c.format ? Variant(text(c.format)) : Variant::Null()});
    }
    std::unique_ptr<TTestClient> Ivan()
    {
        auto c = Client();
        EXPECT_EQ(c->LogIn(text("IVAN"), text("ivan2024")), 0);
        return c;
    }
    // The menu tree's row of screen 110 as "read edit filter" ("" when the menu does not hold the screen).
    static QString MenuRow(TTestClient &c)
    {
        Variant descr;
        const QString tree = c.NewProvider();
        if (c.S().RequestData(103, 0, tree, Variant::Null(), QString(), Variant::Null(), descr, 0) != 0)
            return text("<failed>");
        TClientDataSet cds;
        cds.SetRemoteServer(&c.Broker);
        cds.SetProviderName(tree);
        cds.Open();
        for (cds.First(); !cds.Eof(); cds.Next())
            if (cds.FieldByName(text("FormID"))->AsInteger() == 110)
                return QStringLiteral("%1 %2 %3")
                    .arg(cds.FieldByName(text("ReadRight"))->AsInteger())
                    .arg(cds.FieldByName(text("EditRight"))->AsInteger())
                    .arg(cds.FieldByName(text("SecurityFilter"))->AsString());
        return QString();
    }
    // The ids of the business groups screen 110 shows ("-1" when RequestData refuses).
    static QString Ids(TTestClient &c, Variant *descr = nullptr)
    {
        Variant d;
        const QString prov = c.NewProvider();
        if (c.S().RequestData(110, 0, prov, Variant::Null(), QString(), Variant::Null(), d, descr ? 1 : 0) != 0)
            return text("-1");
        if (descr) *descr = d;
        TClientDataSet cds;
        cds.SetRemoteServer(&c.Broker);
        cds.SetProviderName(prov);
        cds.Open();
        QStringList ids;
        for (cds.First(); !cds.Eof(); cds.Next()) ids << cds.FieldByName(text("Id"))->AsString();
        return ids.join(u',');
    }
    // The description row of a field (FieldName 0, Required 3, Visible 5, ReadOnly 7, DisplayFormat 10) as
    // "required visible readonly format".
    static QString Described(const Variant &descr, const char *field)
    {
        for (const Variant &r : descr.Elements())
            if (VarToStr(r.Elements()[0]).compare(text(field), Qt::CaseInsensitive) == 0)
                return QStringLiteral("%1 %2 %3 %4")
                    .arg(VarToStr(r.Elements()[3]), VarToStr(r.Elements()[5]), VarToStr(r.Elements()[7]),
                         VarToStr(r.Elements()[10]));
        return QString();
    }
};

// Groups × rights × filters: each case at the next login, in the menu tree, in the screen's list, in an apply and in
// the write guard of free SQL.
TEST_F(RightsTest, SeveralGroupsCombineAsTheRuleSays)
{
    struct TCase {
        const char *name;
        std::initializer_list<TRow> rows;
        const char *menu;   // "read edit filter" of the menu's row, "" for no row
        const char *ids;    // the list, "-1" refused
        bool edits;         // an apply that changes a record, and free SQL that updates the table
    };
    const TCase cases[] = {
        {"one group grants read and edit", {{"X", 1, 1, nullptr}}, "1 1 ", "1,2,3", true},
        {"a refusal in one group does not cancel a grant in the other",
         {{"X", 1, 2, nullptr}, {"Y", 2, 1, nullptr}},
         "1 1 ",
         "1,2,3",
         true},
        {"refused or not set in every group", {{"X", 2, 2, nullptr}, {"Y", 0, 0, nullptr}}, "", "-1", false},
        {"read without edit", {{"X", 1, 0, nullptr}, {"Y", 1, 2, nullptr}}, "1 0 ", "1,2,3", false},
        {"the filters of two reading groups are ORed",
         {{"X", 1, 0, "Id,=,1,"}, {"Y", 1, 0, "Id,=,3,"}},
         "1 0 (Id,=,1,)|(Id,=,3,)",
         "1,3",
         false},
        {"a reading group without a filter lifts the filter",
         {{"X", 1, 0, "Id,=,1,"}, {"Y", 1, 0, nullptr}},
         "1 0 ",
         "1,2,3",
         false},
        {"a group that does not read brings no filter",
         {{"X", 1, 0, "Id,=,2,"}, {"Y", 0, 1, "Id,=,3,"}},
         "1 1 Id,=,2,",
         "2",
         true},
        {"bracketed filters of several rows",
         {{"X", 1, 0, "Id,=,1,|Id,=,2,"}, {"Y", 1, 0, "Id,=,3,&Name,=,<none>,"}},
         "1 0 (Id,=,1,|Id,=,2,)|(Id,=,3,&Name,=,<none>,)",
         "1,2",
         false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetRights(c.rows);
        auto ivan = Ivan();
        EXPECT_EQ(MenuRow(*ivan), text(c.menu));
        EXPECT_EQ(Ids(*ivan), text(c.ids));
        // Free SQL's write guard: the table opens to the groups' edit right.
        EXPECT_EQ(ivan->S().ExecuteSQLScript(
                      text("UPDATE N_BusinessGroup SET Address = Address WHERE Comp_Id = '1' AND Id = '1'")) == 0,
                  c.edits);
        // An apply of the screen's list.
        if (text(c.ids) != text("-1")) {
            Variant descr;
            const QString prov = ivan->NewProvider();
            ASSERT_EQ(ivan->S().RequestData(110, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
            TClientDataSet cds;
            cds.SetRemoteServer(&ivan->Broker);
            cds.SetProviderName(prov);
            cds.Open();
            cds.Edit();
            cds.FieldByName(text("City"))->SetAsString(cds.FieldByName(text("City"))->AsString() + text("."));
            cds.Post();
            EXPECT_EQ(cds.ApplyUpdates(0) == 0, c.edits);
        }
    }
}

// Column rights: a setting applies only when every group of the user sets it; a display format only when all give
// the same text; the descriptions RequestData answers carry them, and an apply does not change a read-only column.
// A menu folder shows when one of its screens is read through any group of the user: folder 99980 holds only
// screen 110.
TEST_F(RightsTest, AFolderShowsWhenAGroupGrantsTheReadOfAScreenInIt)
{
    struct TCase {
        std::initializer_list<TRow> rows;
        bool folder;
    } cases[] = {
        {{{"X", 1, 0, nullptr}}, true},
        {{{"X", 0, 1, nullptr}, {"Y", 1, 0, nullptr}}, true},
        {{{"X", 0, 1, nullptr}, {"Y", 2, 0, nullptr}}, false},
        {{}, false},
    };
    for (const TCase &k : cases) {
        SetRights(k.rows);
        auto c = Ivan();
        Variant descr;
        const QString tree = c->NewProvider();
        ASSERT_EQ(c->S().RequestData(103, 0, tree, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
        TClientDataSet cds;
        cds.SetRemoteServer(&c->Broker);
        cds.SetProviderName(tree);
        cds.Open();
        bool folder = false;
        for (cds.First(); !cds.Eof(); cds.Next()) folder = folder || cds.FieldByName(text("Id"))->AsInteger() == 99980;
        EXPECT_EQ(folder, k.folder) << k.rows.size();
    }
}

TEST_F(RightsTest, ColumnRightsApplyOnlyWhenEveryGroupSetsThem)
{
    struct TCase {
        const char *name;
        std::initializer_list<TColumn> columns;
        const char *groups;
        const char *address;   // "required visible readonly format" of Address
    };
    const TCase cases[] = {
        {"no column rights", {}, "X,Y", "0 1 0 "},
        {"one group only", {{"X", "Address", 1, 1, 1, "@"}}, "X,Y", "0 1 0 "},
        {"the only group", {{"X", "Address", 1, 1, 0, nullptr}}, "X", "0 0 1 "},
        {"both read-only, one hides",
         {{"X", "Address", 1, 1, 0, nullptr}, {"Y", "Address", 1, 0, 1, nullptr}},
         "X,Y",
         "0 1 1 "},
        {"the same display format", {{"X", "Address", 0, 0, 0, ">"}, {"Y", "Address", 0, 0, 1, ">"}}, "X,Y", "0 1 0 >"},
        {"two display formats", {{"X", "Address", 0, 0, 1, ">"}, {"Y", "Address", 0, 0, 1, "<"}}, "X,Y", "1 1 0 "},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetRights({{"X", 1, 1, nullptr}, {"Y", 1, 1, nullptr}}, c.columns, c.groups);
        auto ivan = Ivan();
        Variant descr;
        ASSERT_EQ(Ids(*ivan, &descr), text("1,2,3"));
        EXPECT_EQ(Described(descr, "Address"), text(c.address));
        EXPECT_EQ(Described(descr, "City"), text("0 1 0 "));
        const bool addressReadOnly = text(c.address).split(u' ')[2] == text("1");
        // Changing Address is refused where it is read-only; City stays open.
        for (const char *field : {"Address", "City"}) {
            const QString prov = ivan->NewProvider();
            Variant none;
            ASSERT_EQ(ivan->S().RequestData(110, 0, prov, Variant::Null(), QString(), Variant::Null(), none, 0), 0);
            TClientDataSet cds;
            cds.SetRemoteServer(&ivan->Broker);
            cds.SetProviderName(prov);
            cds.Open();
            cds.Edit();
            cds.FieldByName(text(field))->SetAsString(cds.FieldByName(text(field))->AsString() + text("+"));
            cds.Post();
            const bool readOnly = text(field) == text("Address") && addressReadOnly;
            EXPECT_EQ(cds.ApplyUpdates(0) == 0, !readOnly) << field;
        }
    }
    // SYSADMIN has no column rights.
    auto admin = Client();
    ASSERT_EQ(admin->LogIn(text("SYSADMIN"), text("admin")), 0);
    Variant descr;
    ASSERT_EQ(Ids(*admin, &descr), text("1,2,3,1,2,3"));   // SYSADMIN reads every company's business groups
    EXPECT_EQ(Described(descr, "Address"), text("0 1 0 "));
}

// A stored filter that cannot be used makes RequestData refuse, naming the group and the screen.
TEST_F(RightsTest, AStoredBadFilterIsRefusedNamingTheGroupAndTheScreen)
{
    const char *bad[] = {"NoSuchColumn,=,1,", "Id,=", "Id,=,<#Param(SECRET)#>,"};
    for (const char *filter : bad) {
        SCOPED_TRACE(filter);
        SetRights({{"X", 1, 0, "Id,=,1,"}, {"Y", 1, 0, filter}});
        auto ivan = Ivan();
        EXPECT_EQ(Ids(*ivan), text("-1"));
        EXPECT_TRUE(LogText().contains(text("the security filter of rights group Y on screen 110")))
            << LogText().right(400).toStdString();
    }
}

// Rights rows saved through a screen whose list writes them: a filter, a field or an XML that cannot be used is
// refused, naming the object, and nothing is saved; good rows are saved.
TEST_F(RightsTest, BadRightsAreRefusedWhenSaved)
{
    SetRights({{"X", 1, 0, nullptr}});
    {
        Database db;
        db.Open(DbPath(), QString());
        db.ExecScript(text(
            "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) VALUES "
            "(9301, 9301, 0, 'rows', 'N_UserRightsDetail', 'Id', 'SELECT Id, Master_Id, Comp_Id, ObjectType, "
            "Object_Id, ReadRight, SecurityFilter, DataSubDetails FROM N_UserRightsDetail WHERE Comp_Id = @Comp_Id "
            "AND Master_Id = ''X'''), "
            "(9302, 9302, 0, 'columns', 'S_ColumnRights', 'ID', 'SELECT ID, Comp_Id, Role_Id, Form_Id, DS_Index, "
            "FieldName, ReadOnly FROM S_ColumnRights WHERE Comp_Id = @Comp_Id AND Role_Id = ''X''')"));
    }
    auto admin = Client();
    ASSERT_EQ(admin->LogIn(text("SYSADMIN"), text("admin")), 0);
    struct TCase {
        int form;
        const char *field;
        const char *value;
        const char *refused;   // nullptr: saved
    };
    const TCase cases[] = {
        {9301, "SecurityFilter", "Id,=,2,", nullptr},
        {9301, "SecurityFilter", "Missing,=,2,", "security filter \"Missing,=,2,\" of rights group X on object 110"},
        {9301, "SecurityFilter", "Id,=", "security filter \"Id,=\" of rights group X on object 110"},
        {9301, "DataSubDetails",
         "<Root><dsIndex><Insert>1</Insert><Update>0</Update><Delete>0</Delete></dsIndex></Root>", nullptr},
        {9301, "DataSubDetails", "<Root><dsIndex><Insert>1</Insert>",
         "sub-detail rights of rights group X on object 110"},
        {9301, "DataSubDetails", "<Root><dsIndex><Insert>yes</Insert></dsIndex></Root>",
         "sub-detail rights of rights group X on object 110"},
        {9302, "FieldName", "Address", nullptr},
        {9302, "FieldName", "Nowhere", "name the field \"Nowhere\", which dataset 0 of screen 110 does not have"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.value);
        Variant descr;
        const QString prov = admin->NewProvider();
        ASSERT_EQ(admin->S().RequestData(c.form, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
        TClientDataSet cds;
        cds.SetRemoteServer(&admin->Broker);
        cds.SetProviderName(prov);
        cds.Open();
        if (c.form == 9301) {
            ASSERT_EQ(cds.RecordCount(), 1);
            cds.Edit();
        } else {
            cds.Append();
            cds.FieldByName(text("ID"))->SetAsString(text("CR-%1").arg(qHash(text(c.value))));
            cds.FieldByName(text("Comp_Id"))->SetAsString(text("1"));
            cds.FieldByName(text("Role_Id"))->SetAsString(text("X"));
            cds.FieldByName(text("Form_Id"))->SetAsInteger(110);
            cds.FieldByName(text("DS_Index"))->SetAsInteger(0);
            cds.FieldByName(text("ReadOnly"))->SetAsInteger(1);
        }
        cds.FieldByName(text(c.field))->SetAsString(text(c.value));
        cds.Post();
        const int errors = cds.ApplyUpdates(0);
        if (!c.refused) {
            EXPECT_EQ(errors, 0) << (cds.LastApplyResult().Errors.isEmpty()
                                         ? std::string()
                                         : cds.LastApplyResult().Errors.first().toStdString());
            continue;
        }
        EXPECT_GT(errors, 0);
        ASSERT_FALSE(cds.LastApplyResult().Errors.isEmpty());
        EXPECT_TRUE(cds.LastApplyResult().Errors.first().contains(text(c.refused)))
            << cds.LastApplyResult().Errors.first().toStdString();
    }
    // What was refused was not stored.
    EXPECT_EQ(VarToStr(admin->Value(text("SELECT SecurityFilter FROM N_UserRightsDetail WHERE Master_Id = 'X'"))),
              text("Id,=,2,"));
    EXPECT_EQ(admin->Value(text("SELECT count(*) FROM S_ColumnRights WHERE Role_Id = 'X'")).ToInt(), 1);
}

// SYSADMIN's rows (its user record, its rights groups' rows) are written by SYSADMIN only: free SQL and applies of a
// user whose groups may write those tables are refused, while the same user changes other users' rows.
TEST_F(RightsTest, OnlySysadminChangesSysadminsRows)
{
    SetRights({{"X", 1, 0, nullptr}});
    {
        Database db;
        db.Open(DbPath(), QString());
        db.ExecScript(
            text("INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) VALUES "
                 "(9303, 9303, 0, 'users', 'N_Users', 'Comp_Id;Id', 'SELECT Id, Comp_Id, SessionCount FROM N_Users "
                 "WHERE Comp_Id = @Comp_Id'), "
                 "(9304, 9304, 0, 'groups', 'N_UserRightsUser', 'Id', 'SELECT Id, Comp_Id, User_Id, UserRights_Id FROM "
                 "N_UserRightsUser WHERE Comp_Id = @Comp_Id'); "
                 "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, "
                 "DeleteRight) VALUES ('1', 'X', 9303, 1, 1, 1, 1), ('1', 'X', 9304, 1, 1, 1, 1); "
                 "INSERT INTO S_ServerOptions (Name, Value) VALUES ('SqlScriptRoles', 'X')"));
    }
    auto ivan = Ivan();
    auto admin = Client();
    ASSERT_EQ(admin->LogIn(text("SYSADMIN"), text("admin")), 0);
    const char *paths[] = {
        "UPDATE N_Users SET SessionCount = 1 WHERE Id = 'SYSADMIN' AND Comp_Id = '1'",
        "DELETE FROM N_UserRightsUser WHERE User_Id = 'SYSADMIN'",
        "INSERT INTO N_UserRightsUser (Comp_Id, User_Id, UserRights_Id) VALUES ('1', 'SYSADMIN', 'X')",
        "UPDATE N_UserRightsUser SET User_Id = 'SYSADMIN' WHERE User_Id = 'IVAN'",
    };
    for (const char *sql : paths) {
        SCOPED_TRACE(sql);
        EXPECT_NE(ivan->S().ExecuteSQLScript(text(sql)), 0);
        EXPECT_TRUE(LogText().contains(text("a row of SYSADMIN in N_U")));
    }
    EXPECT_EQ(admin->Value(text("SELECT SessionCount FROM N_Users WHERE Id = 'SYSADMIN' AND Comp_Id = '1'")).ToInt(),
              3);
    EXPECT_EQ(admin->Value(text("SELECT count(*) FROM N_UserRightsUser WHERE User_Id = 'SYSADMIN'")).ToInt(), 2);
    // The same user changes another user's rows.
    EXPECT_EQ(
        ivan->S().ExecuteSQLScript(text("UPDATE N_Users SET SessionCount = 4 WHERE Id = 'DEMO' AND Comp_Id = '1'")), 0);
    // An apply of the users' list: the row of SYSADMIN refused, nothing of the packet saved.
    Variant descr;
    const QString prov = ivan->NewProvider();
    ASSERT_EQ(ivan->S().RequestData(9303, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
    TClientDataSet cds;
    cds.SetRemoteServer(&ivan->Broker);
    cds.SetProviderName(prov);
    cds.Open();
    for (cds.First(); !cds.Eof(); cds.Next()) {
        cds.Edit();
        cds.FieldByName(text("SessionCount"))->SetAsInteger(7);
        cds.Post();
    }
    EXPECT_GT(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(admin->Value(text("SELECT count(*) FROM N_Users WHERE SessionCount = 7")).ToInt(), 0);
    // SYSADMIN changes its own rows.
    EXPECT_EQ(admin->S().ExecuteSQLScript(
                  text("UPDATE N_Users SET SessionCount = 2 WHERE Id = 'SYSADMIN' AND Comp_Id = '1'")),
              0);
    EXPECT_EQ(admin->Value(text("SELECT SessionCount FROM N_Users WHERE Id = 'SYSADMIN' AND Comp_Id = '1'")).ToInt(),
              2);
}

}   // namespace RightsTestUnit

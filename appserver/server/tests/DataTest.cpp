// Data access through the real client layer: RequestValue, a screen's dataset opened by RequestData and fetched
// in packets by a client dataset, edited and saved with UpdateClientData, the dialect, numbering and postings.
#include "testkit/AppServerFixture.h"

#include "appserver/db/ProcedureRegistry.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/net/NetErrors.h"

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DataTestUnit {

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

}   // namespace

TEST_F(AppServerTest, RequestValueAnswersTheShapesItsCallersRead)
{
    auto c = LoggedIn();
    Variant v;
    const Variant company = VarArrayOf({row("Id", "=", Variant(QStringLiteral("1")))});
    // One field: a scalar; several: the first row; all rows: an array of rows even for one row.
    EXPECT_EQ(
        c->S().RequestValue(0, QStringLiteral("C_CompanySetup"), QStringLiteral("PrecisionPrice"), company, v, false),
        1);
    EXPECT_EQ(v.ToInt(), 4);
    EXPECT_EQ(c->S().RequestValue(0, QStringLiteral("C_CompanySetup"),
                                  QStringLiteral("CheckBulstat,CheckTaxNo,PrecisionAmount,PrecisionPrice,Currency_LCY"),
                                  company, v, true),
              1);
    ASSERT_TRUE(v.IsArray());
    ASSERT_EQ(v.Elements().size(), 1);
    EXPECT_EQ(VarToStr(v.Elements()[0].Elements()[4]), QStringLiteral("BGN"));
    EXPECT_EQ(c->S().RequestValue(0, QStringLiteral("N_BusinessGroup"), QStringLiteral("Id,Name"),
                                  VarArrayOf({row("Comp_Id", "=", Variant(QStringLiteral("1")), "AND"),
                                              row("Id", "=", Variant(QStringLiteral("2")))}),
                                  v, false),
              1);
    EXPECT_EQ(VarToStr(v.Elements()[1]), QStringLiteral("Склад Пловдив"));
    // Nothing found: 0 and Null.
    EXPECT_EQ(c->S().RequestValue(0, QStringLiteral("N_BusinessGroup"), QStringLiteral("Name"),
                                  VarArrayOf({row("Id", "=", Variant(QStringLiteral("99")))}), v, false),
              0);
    EXPECT_TRUE(v.IsNull());
    // ID -1 with the data module's user query and two filter rows; no field list gives the statement's columns.
    const QString userQuery =
        QStringLiteral("SELECT   N_Users.Id AS N_Users_Id,   N_Users.Employee_Id AS N_Users_Employee_Id,   "
                       "N_Users.SelectPrintForm,   N_Employee.Name AS N_Employee_Name,   "
                       "N_Users.ShowChangeForm,   N_Users.CheckDocumentDate,   N_Company.Name AS N_Company_Name,   "
                       "N_Users.FormsToStart,   N_Users.AllowOverMaxDiscount,   "
                       "N_Users.AlertNotifications,   N_Users.CanChangeCheckedDocument,   N_Company.UseWMS,   "
                       "C_CompanySetup.FiscPrintDocNo,   N_Users.ShowOnlyServerErrors,   "
                       "N_Users.ConfirmPostingDoc,   DB_Name() As DBName FROM N_Users WITH(NOLOCK)INNER JOIN "
                       "N_Employee WITH(NOLOCK)ON N_Employee.ID = N_Users.Employee_Id AND "
                       "N_Employee.Comp_id = N_Users.Comp_id INNER JOIN N_Company WITH(NOLOCK)ON N_Company.Id = "
                       "N_Users.Comp_id INNER JOIN C_CompanySetup WITH(NOLOCK)ON C_CompanySetup.Id = N_Users.Comp_id ");
    EXPECT_EQ(c->S().RequestValue(-1, userQuery, QString(),
                                  VarArrayOf({row("N_Users.Id", "=", Variant(QStringLiteral("DEMO")), "AND"),
                                              row("N_Users.Comp_id", "=", Variant(QStringLiteral("1")))}),
                                  v, false),
              1);
    ASSERT_EQ(v.Elements().size(), 16);
    EXPECT_EQ(VarToStr(v.Elements()[3]), QStringLiteral("Демо Потребител"));
    EXPECT_EQ(VarToStr(v.Elements()[15]), QStringLiteral("demo"));
    // A read that fails answers a negative count.
    EXPECT_LT(c->S().RequestValue(0, QStringLiteral("NoSuchTable"), QStringLiteral("X"), Variant::Null(), v, false), 0);

    // ID > 0: a stored query by number, with the session's company, the filter rows and the fields picked by name.
    EXPECT_EQ(c->S().RequestValue(110, QString(), QStringLiteral("Name,City"),
                                  VarArrayOf({row("N_BusinessGroup.IsStore", "=", Variant(1))}), v, true),
              2);
    ASSERT_EQ(v.Elements().size(), 2);
    EXPECT_EQ(VarToStr(v.Elements()[1].Elements()[0]), QStringLiteral("Магазин Варна"));
    EXPECT_EQ(VarToStr(v.Elements()[1].Elements()[1]), QStringLiteral("Варна"));
    EXPECT_EQ(c->S().RequestValue(110, QString(), QStringLiteral("Id"),
                                  VarArrayOf({row("N_BusinessGroup.Name", "LIKE", Variant(QStringLiteral("%СОФИЯ%")))}),
                                  v, false),
              1);
    EXPECT_EQ(VarToStr(v), QStringLiteral("1"));
    EXPECT_LT(c->S().RequestValue(9999, QString(), QStringLiteral("Id"), Variant::Null(), v, false), 0);
    EXPECT_TRUE(v.IsNull());
    EXPECT_LT(c->S().RequestValue(110, QString(), QStringLiteral("NoSuchColumn"), Variant::Null(), v, false), 0);
}

TEST_F(AppServerTest, FilterRowsAreBoundAndChecked)
{
    auto c = LoggedIn();
    const QString prov = c->NewProvider();
    Variant descr;
    const Variant screen = params({{"Comp_Id", Variant(QStringLiteral("1"))}});
    struct Case {
        Variant filter;
        int result;   // of RequestData
        int rows;     // -1: not opened
    } cases[] = {
        {VarArrayOf({row("Name", "LIKE", Variant(QStringLiteral("%СКЛАД%")))}), 0, 1},     // Cyrillic, any case
        {VarArrayOf({row("Name", "=", Variant(QStringLiteral("x' OR '1'='1")))}), 0, 0},   // a value is only a value
        {VarArrayOf({row("Id", "IN", Variant(QStringLiteral("(1, '3')")))}), 0, 2},
        {VarArrayOf({row("Name; DROP TABLE N_Users", "=", Variant(QStringLiteral("x")))}), -1, -1},   // not a field
        {VarArrayOf({row("Name", "= 1 OR 1 =", Variant(QStringLiteral("x")))}), -1, -1},              // not an operator
        {VarArrayOf({row("City", "=", Variant(QStringLiteral("София")), "OR"), row("IsStore", "=", Variant(1))}), 0, 3},
    };
    for (const Case &k : cases) {
        ASSERT_EQ(c->S().RequestData(110, 0, prov, k.filter, QString(), screen, descr, 0), k.result);
        if (k.rows < 0) continue;
        TClientDataSet cds;
        cds.SetRemoteServer(&c->Broker);
        cds.SetProviderName(prov);
        cds.Open();
        EXPECT_EQ(cds.RecordCount(), k.rows);
    }
    EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM N_Users")).ToInt(), 7);
    // The sort text is checked too.
    EXPECT_EQ(c->S().RequestData(110, 0, prov, Variant::Null(), QStringLiteral("Name DESC"), screen, descr, 0), 0);
    EXPECT_EQ(c->S().RequestData(110, 0, prov, Variant::Null(), QStringLiteral("Name; DELETE FROM N_Users"), screen,
                                 descr, 0),
              -1);
}

TEST_F(AppServerTest, AScreenDatasetIsFetchedInPacketsEditedAndSaved)
{
    auto c = LoggedIn();
    const QString prov = c->NewProvider();
    EXPECT_NE(prov, c->NewProvider());   // every call makes another provider
    Variant descr;
    ASSERT_EQ(c->S().RequestData(110, 0, prov, Variant::Null(), QString(),
                                 params({{"Comp_Id", Variant(QStringLiteral("1"))}}), descr, 1),
              0);
    // The field descriptions: one row of 20 columns per field, in field order.
    ASSERT_TRUE(descr.IsArray());
    ASSERT_GE(descr.Elements().size(), 7);   // the table's columns first, in their order
    for (const Variant &r : descr.Elements()) EXPECT_EQ(r.Elements().size(), 20);
    EXPECT_EQ(VarToStr(descr.Elements()[2].Elements()[0]), QStringLiteral("Name"));
    EXPECT_EQ(VarToStr(descr.Elements()[2].Elements()[1]), QStringLiteral("Обект име"));
    EXPECT_EQ(VarToStr(descr.Elements()[5].Elements()[2]), QStringLiteral("4"));

    TClientDataSet cds;
    cds.SetRemoteServer(&c->Broker);
    cds.SetProviderName(prov);
    cds.SetPacketRecords(2);
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 2);
    EXPECT_FALSE(cds.AllFetched());
    EXPECT_EQ(cds.GetNextPacket(), 1);
    EXPECT_TRUE(cds.AllFetched());
    EXPECT_EQ(cds.RecordCount(), 3);

    cds.First();
    cds.Next();
    ASSERT_EQ(cds.FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("2"));
    cds.Edit();
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Склад Пловдив – Юг"));
    cds.Post();
    cds.Append();
    cds.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("4"));
    cds.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("1"));
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Магазин Бургас"));
    cds.Post();
    ASSERT_EQ(cds.ChangeCount(), 2);
    const Variant list = VarArrayOf({VarArrayOf({Variant(prov), cds.Delta()})});
    EXPECT_EQ(c->S().UpdateClientData(list, Variant::Null()), 0);
    cds.MergeChangeLog();
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '2'"))),
              QStringLiteral("Склад Пловдив – Юг"));
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '4'"))),
              QStringLiteral("Магазин Бургас"));

    // The same change log through the provider's own apply: delete the new record.
    cds.Last();
    cds.Delete();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_TRUE(c->Value(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '4'")).IsNull());
    EXPECT_EQ(c->S().DeleteDynamicProvider(prov), 0);
    EXPECT_EQ(c->S().RequestData(110, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), -1);
}

// Screens open their datasets without parameters: a stored query that names the session's company, user, business
// group or language takes the session's values, also when the screen sends another.
TEST_F(AppServerTest, AScreenQueryTakesTheSessionsValues)
{
    struct Case {
        const char *company;
        const char *paramCompany;   // nullptr: the screen sends no parameters
        int rows;
    };
    // Company 1's three business groups; company 2's showroom, workshop and the workshop's transit group.
    const Case cases[] = {{"1", nullptr, 3}, {"2", nullptr, 3}, {"2", "1", 3}, {"1", "2", 3}};
    for (const Case &k : cases) {
        auto c = Client();
        ASSERT_EQ(c->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("1"),
                           QString::fromLatin1(k.company)),
                  0);
        const QString prov = c->NewProvider();
        const Variant screenParams =
            k.paramCompany ? params({{"Comp_Id", Variant(QString::fromLatin1(k.paramCompany))}}) : Variant::Null();
        Variant descr;
        ASSERT_EQ(c->S().RequestData(110, 0, prov, Variant::Null(), QString(), screenParams, descr, 0), 0) << k.company;
        TClientDataSet cds;
        cds.SetRemoteServer(&c->Broker);
        cds.SetProviderName(prov);
        cds.Open();
        EXPECT_EQ(cds.RecordCount(), k.rows) << "session company " << k.company;
    }
}

TEST_F(AppServerTest, AFailedUpdateClientDataChangesNothing)
{
    auto c = LoggedIn();
    const QString a = c->NewProvider(), b = c->NewProvider();
    Variant descr;
    const Variant screen = params({{"Comp_Id", Variant(QStringLiteral("1"))}});
    ASSERT_EQ(c->S().RequestData(110, 0, a, Variant::Null(), QString(), screen, descr, 0), 0);
    ASSERT_EQ(c->S().RequestData(110, 0, b, Variant::Null(), QString(), screen, descr, 0), 0);
    TClientDataSet first, second;
    for (TClientDataSet *ds : {&first, &second}) {
        ds->SetRemoteServer(&c->Broker);
        ds->SetProviderName(ds == &first ? a : b);
        ds->Open();
    }
    first.First();
    first.Edit();
    first.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Перник"));
    first.Post();
    // The second packet inserts a record whose key exists already.
    second.Append();
    second.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("1"));
    second.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("1"));
    second.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Дубликат"));
    second.Post();
    const Variant list =
        VarArrayOf({VarArrayOf({Variant(a), first.Delta()}), VarArrayOf({Variant(b), second.Delta()})});
    EXPECT_NE(c->S().UpdateClientData(list, Variant::Null()), 0);
    // The answer says why, for the user: the field by its screen caption.
    EXPECT_EQ(c->S().ReasonOf(QStringLiteral("UpdateClientData")),
              QStringLiteral("Вече има запис със същата стойност на „Код“; стойността трябва да е единствена."));
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("София"));
    // A packet for a provider of no dataset, or a malformed list, fails the same way.
    EXPECT_NE(c->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(a), first.Delta()}),
                                                  VarArrayOf({Variant(QStringLiteral("nope")), second.Delta()})}),
                                      Variant::Null()),
              0);
    EXPECT_NE(c->S().UpdateClientData(VarArrayOf({Variant(QStringLiteral("x"))}), Variant::Null()), 0);
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("София"));
    // Only the first: saved, and no reason comes with it.
    EXPECT_EQ(c->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(a), first.Delta()})}), Variant::Null()), 0);
    EXPECT_EQ(c->S().ReasonOf(QStringLiteral("UpdateClientData")), QString());
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("Перник"));
}

// Two users read the same record and change the same field: the second save answers -2 (the record was changed by
// another user since it was read) and changes nothing; a save that fails otherwise answers -1.
TEST_F(AppServerTest, ASaveOverAnotherUsersChangeHasItsOwnAnswer)
{
    auto one = LoggedIn(), two = LoggedIn();
    Variant descr;
    const Variant screen = params({{"Comp_Id", Variant(QStringLiteral("1"))}});
    const QString a = one->NewProvider(), b = two->NewProvider();
    ASSERT_EQ(one->S().RequestData(110, 0, a, Variant::Null(), QString(), screen, descr, 0), 0);
    ASSERT_EQ(two->S().RequestData(110, 0, b, Variant::Null(), QString(), screen, descr, 0), 0);
    TClientDataSet first, second;
    first.SetRemoteServer(&one->Broker);
    first.SetProviderName(a);
    second.SetRemoteServer(&two->Broker);
    second.SetProviderName(b);
    for (TClientDataSet *ds : {&first, &second}) {
        ds->Open();
        ds->First();
        ds->Edit();
        ds->FieldByName(QStringLiteral("City"))
            ->SetAsString(ds == &first ? QStringLiteral("Перник") : QStringLiteral("Варна"));
        ds->Post();
    }
    EXPECT_EQ(one->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(a), first.Delta()})}), Variant::Null()), 0);
    EXPECT_EQ(two->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(b), second.Delta()})}), Variant::Null()), -2);
    EXPECT_EQ(VarToStr(two->Value(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"))),
              QStringLiteral("Перник"));
    second.CancelUpdates();
    second.Append();
    second.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("1"));
    second.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("1"));
    second.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Дубликат"));
    second.Post();
    EXPECT_EQ(two->S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(b), second.Delta()})}), Variant::Null()), -1);
}

struct DialectCase {
    const char *sql;
    const char *expected;   // the first value as text
};

TEST_F(AppServerTest, TheClientsDialectRunsOnTheServer)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    const DialectCase cases[] = {
        {"SELECT TOP 1 Name FROM N_BusinessGroup WITH(NOLOCK) WHERE Comp_Id = '1' ORDER BY Id DESC", "Магазин Варна"},
        {"SELECT COUNT(*) FROM N_BusinessGroup (NOLOCK) WHERE Name LIKE N'%склад%'", "1"},
        {"SELECT ISNULL(Bulstat, 'няма') FROM N_Company WHERE Id = '1'", "204587166"},
        {"SELECT COUNT(*) FROM N_Users WHERE C_DateTime >= '2024-01-09' AND C_DateTime < '20240111'", "3"},
        {"SELECT 'Фирма: ' + Name FROM dbo.N_Company WHERE Id = '2'", "Фирма: Автоцентър Витоша ЕАД"},
        {"SELECT CONVERT(varchar(8), C_DateTime, 112) FROM N_Company WHERE Id = '1'", "20240108"},
        {"SELECT LEFT(Name, 4) FROM N_Company WHERE Id = '1'", "Демо"},
        {"SELECT COUNT(*) - (SELECT COUNT(*) FROM S_FormsToStart WHERE Comp_Id = '1' AND "
         "ISNULL(BusinessGroup_Id, '1') = '1' AND ISNULL(User_Id, 'DEMO') = 'DEMO') "
         "FROM fn_GetFormsToStart('1', '1', 'DEMO')",
         "0"},
        {"SELECT dbo.fn_TreeOwnerKey('DEMO', '1', '1')", "68_69_77_79_1_1"},
        {"exec usp_GetNextSerieNo 'ORD', '1'", "ПР00000185"},
        {"IF EXISTS (SELECT 1 FROM N_Company WHERE Id = '9') SELECT 'yes' ELSE SELECT 'no'", "no"},
    };
    for (const DialectCase &k : cases)
        EXPECT_EQ(VarToStr(c->Value(QString::fromUtf8(k.sql))), QString::fromUtf8(k.expected)) << k.sql;
    // Refused constructs fail the call, as a negative answer.
    Variant v;
    EXPECT_LT(
        c->S().RequestValue(-1, QStringLiteral("SELECT * FROM sys.objects"), QString(), Variant::Null(), v, false), 0);
    EXPECT_NE(c->S().ExecuteSQLScript(QStringLiteral("DECLARE @x TABLE (a int)")), 0);
    // A batch runs as one unit: all statements or none.
    EXPECT_NE(c->S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_Company SET City = 'Русе' WHERE Id = '1'; INSERT INTO N_Company (Id) VALUES ('1')")),
              0);
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT City FROM N_Company WHERE Id = '1'"))), QStringLiteral("София"));
    EXPECT_EQ(
        c->S().ExecuteStoredProcedure(QStringLiteral("usp_GetUserSettings"),
                                      VarArrayOf({Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("1"))})),
        0);
    // A routine acts as the session's own user, the administrator's session too.
    EXPECT_NE(
        c->S().ExecuteStoredProcedure(QStringLiteral("usp_GetUserSettings"),
                                      VarArrayOf({Variant(QStringLiteral("IVAN")), Variant(QStringLiteral("1"))})),
        0);
    EXPECT_NE(c->S().ExecuteStoredProcedure(QStringLiteral("usp_NoSuchThing"), Variant::Null()), 0);
    // What was refused is named in the server's log.
    EXPECT_NE(c->S().ExecuteSQLScript(QStringLiteral("SELECT a.Id FROM N_Company a OUTER APPLY fn_X(a.Id) x")), 0);
    EXPECT_NE(c->S().ExecuteSQLScript(QStringLiteral("exec usp_Nothing 1")), 0);
    const QString log = LogText();
    for (const char *named :
         {"Unsupported SQL construct: DECLARE of the table variable @x", "Unsupported SQL construct: OUTER APPLY",
          "Unknown server procedure: usp_Nothing", "usp_NoSuchThing", "usp_GetUserSettings for user IVAN"})
        EXPECT_TRUE(log.contains(QLatin1String(named))) << named;
}

TEST_F(AppServerTest, TextsDescriptionsSettingsAndFavourites)
{
    auto c = Client();
    ASSERT_EQ(c->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("1"), QStringLiteral("1"),
                       QStringLiteral("ENG")),
              0);
    // The message table in the session's language, all records in one packet.
    const QString prov = c->NewProvider();
    c->S().GetConstants(prov, 1);
    TClientDataSet texts;
    texts.SetRemoteServer(&c->Broker);
    texts.SetProviderName(prov);
    texts.SetPacketRecords(-1);
    texts.Open();
    EXPECT_GT(texts.RecordCount(), 40);
    EXPECT_TRUE(texts.Locate(QStringLiteral("Id"), Variant(QStringLiteral("que_CorvanExit"))));
    EXPECT_EQ(texts.FieldByName(QStringLiteral("Caption"))->AsString(),
              QStringLiteral("Do you want to exit the program?"));

    Variant descr;
    EXPECT_EQ(c->S().GetFormsDescription(QStringLiteral("110"), 0, descr), 1);
    EXPECT_EQ(VarToStr(descr.Elements()[0].Elements()[0]), QStringLiteral("Business groups"));
    EXPECT_EQ(descr.Elements()[0].Elements()[4].ToInt(), 110);
    EXPECT_LT(c->S().GetFormsDescription(QStringLiteral("9999"), 0, descr), 1);
    EXPECT_EQ(c->S().GetFieldsDescription(110, 0, descr), 0);
    EXPECT_GE(descr.Elements().size(), 7);
    EXPECT_EQ(c->S().GetQueryID(487, -1), 487);

    // The user-settings dataset of form 487 and their save at the end of the program.
    const QString settings = c->NewProvider();
    ASSERT_EQ(
        c->S().RequestData(487, -1, settings, Variant::Null(), QString(),
                           params({{"ID", Variant(QStringLiteral("DEMO"))}, {"Comp_ID", Variant(QStringLiteral("1"))}}),
                           descr, 0),
        0);
    TClientDataSet cds;
    cds.SetRemoteServer(&c->Broker);
    cds.SetProviderName(settings);
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(c->S().UpdateUserSettings(VarArrayOf({Variant(QStringLiteral("<Settings/>"))}), QStringLiteral("'DEMO'")),
              0);
    EXPECT_EQ(
        VarToStr(c->Value(QStringLiteral("SELECT Settings FROM s_UserSettings WHERE Id = 'DEMO' AND Comp_Id = '1'"))),
        QStringLiteral("<Settings/>"));
    EXPECT_NE(c->S().UpdateUserSettings(VarArrayOf({Variant(QStringLiteral("<x/>"))}), QStringLiteral("'SYSADMIN'")),
              0);

    // AddNodeToFavoritesTree answers the favourite's position: a new screen goes after the others, one that is
    // already a favourite keeps its place and takes the new caption. The user's own favourites of the test first
    // (a user writes its own), whatever the packages give the demo user.
    ASSERT_EQ(c->S().ExecuteSQLScript(
                  QStringLiteral("DELETE FROM S_FavoritesTree WHERE User_Id = 'DEMO' AND Comp_Id = '1';"
                                 "INSERT INTO S_FavoritesTree (Comp_Id, User_Id, FormID, Caption, SubIndex) VALUES "
                                 "('1', 'DEMO', 99, 'Уеб браузър', 0), ('1', 'DEMO', 110, 'Обекти', 1)")),
              0);
    struct FavouriteCase {
        const char *caption;
        int formId, shown, position;
    };
    const FavouriteCase favourites[] = {{"Настройки", 487, 2, 2}, {"Браузър", 99, 3, 0}, {"Обекти", 110, 3, 1}};
    for (const FavouriteCase &f : favourites)
        EXPECT_EQ(
            c->S().AddNodeToFavoritesTree(QString::fromUtf8(f.caption), f.formId, f.shown, QStringLiteral("DEMO"), 0),
            f.position)
            << f.formId;
    EXPECT_EQ(VarToStr(c->Value(
                  QStringLiteral("SELECT Caption FROM S_FavoritesTree WHERE User_Id = 'DEMO' AND FormID = 99"))),
              QStringLiteral("Браузър"));
    EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM S_FavoritesTree WHERE User_Id = 'DEMO'")).ToInt(), 3);
    // The caller keeps the answer in 8 bits: however many favourites were added and removed before, a new one
    // answers its small position, never a growing record id.
    for (int i = 0; i < 130; ++i) {
        ASSERT_EQ(c->S().AddNodeToFavoritesTree(QStringLiteral("Копиране"), 124, 3, QStringLiteral("DEMO"), 0), 3);
        ASSERT_EQ(c->S().DeleteNodeFromFavoritesTree(QStringLiteral("Копиране"), 124, QStringLiteral("DEMO")), 1);
    }
    EXPECT_LT(c->S().AddNodeToFavoritesTree(QStringLiteral("Обекти"), 110, 0, QStringLiteral("IVAN"), 0),
              0);   // another user's
    EXPECT_EQ(c->S().DeleteNodeFromFavoritesTree(QStringLiteral("Обекти"), 110, QStringLiteral("DEMO")), 1);
    EXPECT_GT(c->S().UpdateFavoritesTreeView(
                  VarArrayOf({VarArrayOf({Variant(99), Variant(QStringLiteral("Уеб браузър")), Variant(0)})}),
                  QStringLiteral("DEMO")),
              0);
    EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM S_FavoritesTree WHERE User_Id = 'DEMO'")).ToInt(), 1);
}

// A change of user keeps the earlier user's settings record in the client, which sends all of them when it ends:
// each goes to the company of that user's first login on the session. A user who never logged in there (as after
// a reconnection) is left out and the answer is -1; the rows of the others are stored.
TEST_F(AppServerTest, UserSettingsOfEveryUserWhoLoggedInOnTheSessionAreStored)
{
    auto c = Client();
    ASSERT_EQ(c->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    ASSERT_EQ(c->LogIn(QStringLiteral("IVAN"), QStringLiteral("ivan2024")), 0);
    ASSERT_EQ(c->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("1"), QStringLiteral("2")), 0);
    auto settingsOf = [&](const char *user, const char *company) {
        return VarToStr(
            c->Value(QStringLiteral("SELECT Settings FROM s_UserSettings WHERE Id = '%1' AND Comp_Id = '%2'")
                         .arg(QLatin1String(user), QLatin1String(company))));
    };
    const QString demo2 = settingsOf("DEMO", "2");

    const QString maria = settingsOf("MARIA", "1");
    EXPECT_NE(c->S().UpdateUserSettings(VarArrayOf({Variant(QStringLiteral("<m/>")), Variant(QStringLiteral("<d/>"))}),
                                        QStringLiteral("'MARIA','DEMO'")),
              0);
    EXPECT_EQ(settingsOf("MARIA", "1"), maria);
    EXPECT_EQ(settingsOf("DEMO", "1"), QStringLiteral("<d/>"));

    EXPECT_EQ(c->S().UpdateUserSettings(VarArrayOf({Variant(QStringLiteral("<a/>")), Variant(QStringLiteral("<b/>"))}),
                                        QStringLiteral("'DEMO','IVAN'")),
              0);
    EXPECT_EQ(settingsOf("DEMO", "1"), QStringLiteral("<a/>"));
    EXPECT_EQ(settingsOf("IVAN", "1"), QStringLiteral("<b/>"));
    EXPECT_EQ(settingsOf("DEMO", "2"), demo2);

    // Another connection knows none of these logins.
    auto other = Client();
    ASSERT_EQ(other->LogIn(QStringLiteral("MARIA"), QStringLiteral("maria2024"), QStringLiteral("2")), 0);
    EXPECT_NE(other->S().UpdateUserSettings(VarArrayOf({Variant(QStringLiteral("<x/>"))}), QStringLiteral("'DEMO'")),
              0);
    EXPECT_EQ(settingsOf("DEMO", "1"), QStringLiteral("<a/>"));
}

TEST_F(AppServerTest, NumberingPostingsAndTheClock)
{
    auto c = LoggedIn();
    QString no1, no2;
    EXPECT_EQ(c->S().GetNextSerieNo(QStringLiteral("INV"), QStringLiteral("1"), no1), 0);
    EXPECT_EQ(c->S().GetNextSerieNo(QStringLiteral("INV"), QStringLiteral("1"), no2), 0);
    EXPECT_EQ(no1, QStringLiteral("1000000058"));
    EXPECT_EQ(no2, QStringLiteral("1000000059"));
    EXPECT_LT(c->S().GetNextSerieNo(QStringLiteral("NOPE"), QStringLiteral("1"), no1), 0);
    EXPECT_EQ(c->S().GetAbsoluteNoSerie_Id(), QStringLiteral("ABS"));

    // A posting whose work no package of the server does is refused naming the method: nothing is recorded and no
    // caller takes it as done (the other journals' postings so too, a provider of their lines or not). The payment
    // and item journal postings answer -1 for a provider that holds none of their lines.
    const QString lines = c->NewProvider();
    const int logged = c->Value(QStringLiteral("SELECT COUNT(*) FROM S_PostingLog")).ToInt();
    Variant created, out;
    auto refusal = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const EServerError &e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(answered)");
    };
    struct RefusedCase {
        const char *method;
        std::function<void()> call;
    };
    const RefusedCase refused[] = {
        {"PostPurchaseTarvessa", [&] { c->S().PostPurchaseTarvessa(QStringLiteral("DOC-17"), created); }},
        {"PostResourceJnl", [&] { c->S().PostResourceJnl(lines); }},
        {"PostResourceJnl", [&] { c->S().PostResourceJnl(QStringLiteral("dsp999")); }},
    };
    for (const RefusedCase &r : refused)
        EXPECT_EQ(refusal(r.call), QStringLiteral("%1 is not available on this server").arg(QLatin1String(r.method)));
    EXPECT_TRUE(created.IsNull() || created.IsEmpty());
    EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM S_PostingLog")).ToInt(), logged);
    EXPECT_LT(c->S().PostPayJournal(QStringLiteral("dsp999"), out), 0);
    EXPECT_TRUE(out.IsNull());
    EXPECT_LT(c->S().PostPayJournal(lines, out), 0);   // a provider without journal lines posts nothing
    EXPECT_TRUE(out.IsNull());
    EXPECT_LT(c->S().PostItemJournal(lines, 0, out), 0);   // nor one without item journal lines
    EXPECT_TRUE(out.IsNull());
    EXPECT_LT(c->S().PostItemJournal(QStringLiteral("dsp999"), 0, out), 0);
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM S_PostingLog")).ToInt(), logged);

    double rate = 0;
    EXPECT_EQ(c->S().GetCurrencyRate(QStringLiteral("BGN"), TDateTime(45350.0), 1, rate), 0);
    EXPECT_EQ(rate, 1.0);
    // 15.03.2023: before the first demo rate of the dollar.
    EXPECT_EQ(c->S().GetCurrencyRate(QStringLiteral("USD"), TDateTime(45000.0), 1, rate), -1);
    const double now = double(c->S().GetServereDate());
    EXPECT_NEAR(now, double(Now()), 1.0 / 24);
    // A method no caller uses and no package serves answers "no data".
    EXPECT_EQ(c->S().GetMakeGL(), -1);
}

// The node list of the synchronisation schema editor reads its nodes of one type, or all, with a batch that declares
// the type as a variable and sets it to a literal or NULL (RequestValue -1, all rows). The value is bound, never
// put into the text; a table variable, a SET from a sub-query and an undeclared variable are refused by name.
TEST_F(AppServerTest, ABatchDeclaresAScalarVariableSetsItAndTheSelectReadsItsValue)
{
    auto admin = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    // The demo database keeps synchronisation nodes of its own: the case's rows replace them.
    ASSERT_EQ(admin->S().ExecuteSQLScript(QStringLiteral("DELETE FROM S_SynchNodes")), 0);
    ASSERT_EQ(admin->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO S_SynchNodes (Id, Name, Description, InsertFields, UpdateFields, MainFilter, SQLType) "
                  "VALUES (1, N'Артикули', N'Номенклатура', 'Id,Name', 'Name', NULL, 1), "
                  "(2, N'Клиенти', NULL, 'Id', NULL, NULL, 1), (3, N'Свободна заявка', NULL, NULL, NULL, NULL, 0), "
                  "(4, N'Без тип', NULL, NULL, NULL, NULL, NULL)")),
              0);
    auto c = LoggedIn();
    auto nodeText = [](const QString &type) {
        return QStringLiteral("DECLARE @pSQLType INT                                   \r\n"
                              "SET @pSQLType = %1                                      \r\n"
                              "SELECT Id, Name, Description, InsertFields, UpdateFields, MainFilter, SQLType "
                              "FROM S_SynchNodes \r\n"
                              "WHERE (@pSQLType IS NOT NULL and @pSQLType = SQLType) OR (@pSQLType IS NULL)")
            .arg(type);
    };
    auto names = [&](const QString &text, int *result = nullptr) {
        Variant v;
        const int r = c->S().RequestValue(-1, text, QString(), Variant::Null(), v, true);
        if (result) *result = r;
        QStringList out;
        if (VarIsArray(v))
            for (const Variant &row : v.Elements()) out << VarToStr(row[1]);
        return out;
    };
    const struct {
        const char *type;
        QStringList names;
    } cases[] = {
        {"1", {"Артикули", "Клиенти"}},
        {"0", {"Свободна заявка"}},
        {"NULL", {"Артикули", "Клиенти", "Свободна заявка", "Без тип"}},
        {"'1'", {"Артикули", "Клиенти"}},   // a text converted to the declared INT
        {"7", {}},
    };
    for (const auto &k : cases) {
        int result = 0;
        EXPECT_EQ(names(nodeText(QString::fromUtf8(k.type)), &result), k.names) << k.type;
        EXPECT_EQ(result, int(k.names.size())) << k.type;
    }
    // A null column of a row comes as Null, the declared type does not change the columns.
    Variant row;
    ASSERT_EQ(c->S().RequestValue(-1, nodeText(QStringLiteral("0")), QString(), Variant::Null(), row, false), 1);
    ASSERT_TRUE(VarIsArray(row));
    EXPECT_TRUE(row[5].IsNull());
    // A text variable is a value: quotes in it compare as characters.
    EXPECT_TRUE(names(QStringLiteral("DECLARE @n NVARCHAR(50) SET @n = N'x'' OR ''1'' = ''1' "
                                     "SELECT Id, Name FROM S_SynchNodes WHERE Name = @n"))
                    .isEmpty());
    EXPECT_EQ(names(QStringLiteral("DECLARE @n NVARCHAR(50) = N'Клиенти' SELECT Id, Name FROM S_SynchNodes "
                                   "WHERE Name = @n")),
              QStringList{QStringLiteral("Клиенти")});

    const struct {
        const char *text, *logged;
    } refused[] = {
        {"DECLARE @t TABLE (Id INT) SELECT Id, Name FROM S_SynchNodes", "DECLARE of the table variable @t"},
        {"DECLARE @p INT SET @p = (SELECT MAX(SQLType) FROM S_SynchNodes) SELECT Id, Name FROM S_SynchNodes "
         "WHERE SQLType = @p",
         "SET of the variable @p from a sub-query"},
        {"DECLARE @p INT SET @p = 1 SELECT Id, Name FROM S_SynchNodes WHERE SQLType = @q",
         "the variable @q is used without DECLARE"},
        {"SET @r = 1 SELECT Id, Name FROM S_SynchNodes WHERE SQLType = @r", "SET of the variable @r without DECLARE"},
        {"DECLARE @p INT SET @p = 1 + 1 SELECT Id, Name FROM S_SynchNodes WHERE SQLType = @p",
         "SET of the variable @p to an expression"},
        {"DECLARE @p INT SET @p = 'x' SELECT Id, Name FROM S_SynchNodes WHERE SQLType = @p",
         "The value 'x' of the variable @p is no INT"},
    };
    for (const auto &k : refused) {
        int result = 0;
        EXPECT_TRUE(names(QString::fromUtf8(k.text), &result).isEmpty()) << k.text;
        EXPECT_EQ(result, -1) << k.text;
        EXPECT_TRUE(LogText().contains(QString::fromUtf8(k.logged))) << k.logged;
    }
}

// The document screens have the server recalculate a saved document through ExecuteSQLScript; a kind whose package
// registers no recalculation answers -1 and the server's log names the kind.
TEST_F(AppServerTest, TheRecalculationOfAKindNoPackageRecalculatesAnswersMinusOneAndIsLogged)
{
    auto c = LoggedIn();
    int without = 0;
    for (int kind = 0; kind <= 9; ++kind) {
        if (ProcedureRegistry::Standard().Find(QStringLiteral("srv_RecalcDocument_%1").arg(kind))) continue;
        ++without;
        EXPECT_EQ(c->S().ExecuteSQLScript(QStringLiteral("exec dbo.usp_RecalcDocument 'SD-1-0002', '1', %1").arg(kind)),
                  -1)
            << kind;
        EXPECT_TRUE(LogText().contains(QStringLiteral("does not recalculate documents of kind %1 (no "
                                                      "srv_RecalcDocument_%1); document SD-1-0002 was left as it is")
                                           .arg(kind)))
            << kind;
    }
    EXPECT_GT(without, 0) << "every kind has its recalculation: this test has nothing left to show";
}
}

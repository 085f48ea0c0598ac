// The tables screens write by their own statements (base/server/formtables.sql), against the running server: each
// statement as its screen sends it through ExecuteSQLScript passes for a role holding that screen's write rights and
// is refused to a role that only reads the screen; the users' passwords and the posted invoices stay refused to
// free SQL whatever the right.
#include "testkit/AppServerFixture.h"

#include "appserver/db/Database.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace FormTablesTestUnit {

namespace {

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// A table a statement writes, with the columns it and its seed row need. Tables and columns their packages have
// still to make are made here as the statements name them; a table that exists keeps its own columns.
struct TStandIn {
    const char *table;
    QList<std::pair<const char *, const char *>> columns;   // name, declaration
    const char *seed;                                       // a row for the statement to change
};

const TStandIn kStandIns[] = {
    {"S_ColumnRights",
     {{"ID", "NVARCHAR(40) PRIMARY KEY"},
      {"Comp_Id", "NVARCHAR(10)"},
      {"Role_Id", "NVARCHAR(20)"},
      {"SQL_Id", "INTEGER"},
      {"FieldName", "NVARCHAR(60)"},
      {"ReadOnly", "INTEGER"},
      {"NotVisible", "INTEGER"},
      {"DisplayFormat", "NVARCHAR(60)"},
      {"Form_Id", "INTEGER"},
      {"DS_Index", "INTEGER"},
      {"Caption", "NVARCHAR(100)"},
      {"Required", "INTEGER"},
      {"C_Businessgroup_Id", "NVARCHAR(10)"},
      {"C_User_Id", "NVARCHAR(20)"},
      {"C_Datetime", "DATETIME_TEXT"}},
     "INSERT OR IGNORE INTO S_ColumnRights (ID, Comp_Id, Role_Id, SQL_Id, FieldName, ReadOnly, NotVisible, Form_Id, "
     "DS_Index) VALUES ('CR1', '1', 'ADMIN', 410, 'Name', 1, 0, 410, 0)"},
    {"C_GLSetup",
     {{"Id", "NVARCHAR(10) PRIMARY KEY"}, {"IntrastatDeclarationNo", "NVARCHAR(20)"}},
     "INSERT OR IGNORE INTO C_GLSetup (Id) VALUES ('1')"},
    {"G_BORR",
     {{"Id", "NVARCHAR(40) PRIMARY KEY"},
      {"Comp_Id", "NVARCHAR(10)"},
      {"BORR_DATE", "DATETIME_TEXT"},
      {"SentToCCR", "INTEGER NOT NULL DEFAULT 0"}},
     "INSERT OR IGNORE INTO G_BORR (Id, Comp_Id, BORR_DATE) VALUES ('B1', '1', '20240331')"},
    {"G_CRED",
     {{"Id", "NVARCHAR(40) PRIMARY KEY"},
      {"Comp_Id", "NVARCHAR(10)"},
      {"CRED_DATE", "DATETIME_TEXT"},
      {"ReceivedInCCR", "INTEGER NOT NULL DEFAULT 0"},
      {"ChangeLeasing", "INTEGER NOT NULL DEFAULT 0"}},
     "INSERT OR IGNORE INTO G_CRED (Id, Comp_Id, CRED_DATE, ReceivedInCCR, ChangeLeasing) VALUES ('C1', '1', "
     "'20240331', 1, 1)"},
    {"G_CUCR",
     {{"Id", "NVARCHAR(40) PRIMARY KEY"},
      {"Comp_Id", "NVARCHAR(10)"},
      {"CUCR_DATE", "DATETIME_TEXT"},
      {"SentToCCR", "INTEGER NOT NULL DEFAULT 0"}},
     "INSERT OR IGNORE INTO G_CUCR (Id, Comp_Id, CUCR_DATE) VALUES ('U1', '1', '20240331')"},
    {"G_CREV",
     {{"Id", "NVARCHAR(40) PRIMARY KEY"},
      {"Comp_Id", "NVARCHAR(10)"},
      {"CREV_DATE", "DATETIME_TEXT"},
      {"SentToCCR", "INTEGER NOT NULL DEFAULT 0"}},
     "INSERT OR IGNORE INTO G_CREV (Id, Comp_Id, CREV_DATE) VALUES ('V1', '1', '20240331')"},
    {"D_FundsTransfer",
     {{"Id", "NVARCHAR(40) PRIMARY KEY"},
      {"Comp_Id", "NVARCHAR(10)"},
      {"PostingDate", "DATETIME_TEXT"},
      {"DocumentDate", "DATETIME_TEXT"}},
     "INSERT OR IGNORE INTO D_FundsTransfer (Id, Comp_Id, PostingDate, DocumentDate) VALUES ('FT1', '1', '20240310', "
     "'20240310')"},
    {"G_LJnlLine_Archive",
     {{"Id", "NVARCHAR(40) PRIMARY KEY"},
      {"Comp_Id", "NVARCHAR(10)"},
      {"PostingDate", "DATETIME_TEXT"},
      {"LastPenaltyDate", "DATETIME_TEXT"},
      {"Annul", "INTEGER NOT NULL DEFAULT 0"}},
     "INSERT OR IGNORE INTO G_LJnlLine_Archive (Id, Comp_Id, PostingDate) VALUES ('PJ1', '1', '20240301')"},
    {"D_SaleInvoiceHeader", {{"LastPenaltyDate", "DATETIME_TEXT"}}, nullptr},
};

struct TCase {
    int form;
    const char *sql;     // as the screen sends it
    const char *check;   // read after the statement: what it wrote
    const char *written;
    const char *refusedWithRight;   // a rule that holds whatever the right; nullptr: the right lets it pass
    const char *refusedWithout;     // what the refusal to the reading role names
};

const TCase kCases[] = {
    // copy of rights: the column rights of group ADMIN copied to SALES
    {197,
     "INSERT INTO S_ColumnRights(ID, Comp_Id, Role_Id, SQL_Id, FieldName, ReadOnly, NotVisible, DisplayFormat, "
     "Form_Id, DS_Index, C_Businessgroup_Id, C_User_Id, C_Datetime)  SELECT REPLACE(NEWID(), '-', ''), "
     "Comp_Id,'SALES', "
     "SQL_Id, FieldName, ReadOnly, NotVisible, DisplayFormat, Form_Id, DS_Index, C_Businessgroup_Id, C_User_Id, "
     "GETDATE()  FROM S_ColumnRights WHERE Comp_Id = '1' AND Role_Id = 'ADMIN'",
     "SELECT count(*) FROM S_ColumnRights WHERE Comp_Id = '1' AND Role_Id = 'SALES' AND FieldName = 'Name'", "1",
     nullptr, "writing S_ColumnRights"},
    // employee card: the users of employee 2 (IVAN) blocked; a user's activity changes only with the users'
    // screens' right, never by the employee card's own
    {415,
     "UPDATE N_Users SET Is_Active = 0, C_DATETIME = GETDATE(), C_BUSINESSGROUP_ID = '1', C_USER_ID = 'DEMO' WHERE "
     "Employee_Id = '2' AND Comp_Id = '1'",
     "SELECT Is_Active FROM N_Users WHERE Comp_Id = '1' AND Id = 'IVAN'", "1", "writing N_Users", "writing N_Users"},
    {415, "UPDATE N_Users SET is_Cashier = 1, AboveCreditLimit = 1 WHERE Id = 'DEMO' AND Comp_Id = '1'",
     "SELECT is_Cashier || AboveCreditLimit FROM N_Users WHERE Comp_Id = '1' AND Id = 'DEMO'", "00", "writing N_Users",
     "writing N_Users"},
    {415, "UPDATE N_Users SET LoginPass = 'd41d8cd98f00b204e9800998ecf8427e' WHERE Employee_Id = '2' AND Comp_Id = '1'",
     "SELECT LoginPass FROM N_Users WHERE Comp_Id = '1' AND Id = 'IVAN'", "e12719573c185b895c541027f5d0a26f",
     "writing N_Users.LoginPass", "writing N_Users.LoginPass"},
    // the Intrastat journals: the declaration number
    {11160, "UPDATE C_GLSetup SET IntrastatDeclarationNo = '0042' WHERE C_GLSetup.id = '1'",
     "SELECT IntrastatDeclarationNo FROM C_GLSetup WHERE Id = '1'", "0042", nullptr, "writing C_GLSetup"},
    {11230, "UPDATE C_GLSetup SET IntrastatDeclarationNo = '0043' WHERE C_GLSetup.id = '1'",
     "SELECT IntrastatDeclarationNo FROM C_GLSetup WHERE Id = '1'", "0043", nullptr, "writing C_GLSetup"},
    // the credit-register setup: exported records marked
    {4060, "UPDATE G_BORR SET SentToCCR = 1 WHERE BORR_DATE = '20240331'", "SELECT SentToCCR FROM G_BORR", "1", nullptr,
     "writing G_BORR"},
    {4060, "UPDATE G_CRED SET ReceivedInCCR = 0, ChangeLeasing = 0 WHERE ChangeLeasing = 1",
     "SELECT ReceivedInCCR + ChangeLeasing FROM G_CRED", "0", nullptr, "writing G_CRED"},
    {4060, "UPDATE G_CUCR SET SentToCCR = 1 WHERE CUCR_DATE = '20240331'", "SELECT SentToCCR FROM G_CUCR", "1", nullptr,
     "writing G_CUCR"},
    {4060, "UPDATE G_CREV SET SentToCCR = 1 WHERE CREV_DATE = '20240331'", "SELECT SentToCCR FROM G_CREV", "1", nullptr,
     "writing G_CREV"},
    // the funds transfer card: the posting date of a receipt (no blank before AND, as the card sends it)
    {941,
     "UPDATE D_FundsTransfer SET PostingDate = '20240315', DocumentDate = '20240315' WHERE Id = 'FT1'AND Comp_Id = '1'",
     "SELECT PostingDate || DocumentDate FROM D_FundsTransfer WHERE Id = 'FT1'", "2024031520240315", nullptr,
     "writing D_FundsTransfer"},
    // payment generation: the last penalty date of a payment and of a posted invoice
    {980, "UPDATE G_LJnlLine_Archive SET LastPenaltyDate = '20240315' WHERE Id = 'PJ1' AND Comp_id = '1' AND Annul = 0",
     "SELECT LastPenaltyDate || '' FROM G_LJnlLine_Archive WHERE Id = 'PJ1'", "20240315", nullptr,
     "updating G_LJnlLine_Archive.LastPenaltyDate"},
    // ... and only that column: the posted payment itself stays as posted
    {980, "UPDATE G_LJnlLine_Archive SET Annul = 1 WHERE Id = 'PJ1' AND Comp_id = '1'",
     "SELECT Annul FROM G_LJnlLine_Archive WHERE Id = 'PJ1'", "0", "writing G_LJnlLine_Archive (posted documents",
     "writing G_LJnlLine_Archive"},
    {980, "DELETE FROM G_LJnlLine_Archive WHERE Id = 'PJ1'", "SELECT count(*) FROM G_LJnlLine_Archive WHERE Id = 'PJ1'",
     "1", "writing G_LJnlLine_Archive (posted documents", "writing G_LJnlLine_Archive"},
    {980, "UPDATE D_SaleInvoiceHeader SET LastPenaltyDate = '20240315' WHERE Comp_id = '1'",
     "SELECT count(*) FROM D_SaleInvoiceHeader WHERE LastPenaltyDate IS NOT NULL", "0", "D_SaleInvoiceHeader",
     "D_SaleInvoiceHeader"},
    // the screens that post and print a sale document: one more printed copy of the posted invoice (the statement
    // of TDM.SetDocCopiesPrinted), and nothing else of it
    {10111,
     "UPDATE D_SaleInvoiceHeader SET CopiesPrinted = CopiesPrinted + 1 WHERE ID = 'GSRC-1-0004' AND Comp_Id = '1'",
     "SELECT CopiesPrinted FROM D_SaleInvoiceHeader WHERE Id = 'GSRC-1-0004'", "1", nullptr,
     "updating D_SaleInvoiceHeader.CopiesPrinted"},
    {10110,
     "UPDATE D_SaleInvoiceHeader SET CopiesPrinted = CopiesPrinted + 1 WHERE ID = 'GSRC-1-0004' AND Comp_Id = '1'",
     "SELECT CopiesPrinted FROM D_SaleInvoiceHeader WHERE Id = 'GSRC-1-0004'", "2", nullptr,
     "updating D_SaleInvoiceHeader.CopiesPrinted"},
    {11051,
     "UPDATE D_SaleInvoiceHeader SET CopiesPrinted = CopiesPrinted + 1 WHERE ID = 'GSRC-1-0004' AND Comp_Id = '1'",
     "SELECT CopiesPrinted FROM D_SaleInvoiceHeader WHERE Id = 'GSRC-1-0004'", "3", nullptr,
     "updating D_SaleInvoiceHeader.CopiesPrinted"},
    {10111,
     "UPDATE D_SaleInvoiceHeader SET CopiesPrinted = CopiesPrinted + 1, TotalVAT_LCY = 0 WHERE ID = 'GSRC-1-0004' "
     "AND Comp_Id = '1'",
     "SELECT CopiesPrinted || ' ' || TotalVAT_LCY FROM D_SaleInvoiceHeader WHERE Id = 'GSRC-1-0004'", "",
     "D_SaleInvoiceHeader (posted documents", "D_SaleInvoiceHeader"},
    {10111, "DELETE FROM D_SaleInvoiceHeader WHERE ID = 'GSRC-1-0004' AND Comp_Id = '1'",
     "SELECT count(*) FROM D_SaleInvoiceHeader WHERE Id = 'GSRC-1-0004'", "1", "D_SaleInvoiceHeader (posted documents",
     "D_SaleInvoiceHeader"},
};

}   // namespace

class FormTablesTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        Database db;
        db.Open(DbPath(), QString());
        for (const TStandIn &s : kStandIns) {
            const QString table = text(s.table);
            QStringList have;
            for (const QList<Variant> &r : db.Query(QStringLiteral("PRAGMA table_info(%1)").arg(table)).rows)
                have << VarToStr(r[1]).toUpper();
            QStringList declared;
            for (const auto &[name, decl] : s.columns) {
                const QString column = text(name) + QLatin1Char(' ') + text(decl);
                if (have.isEmpty())
                    declared << column;
                else if (!have.contains(text(name).toUpper()))
                    db.ExecScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, column));
            }
            if (have.isEmpty())
                db.ExecScript(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, declared.join(QStringLiteral(", "))));
            if (s.seed) db.ExecScript(text(s.seed));
        }
    }
    // Gives the sales role the read and write rights of the one screen, the store role only its read right.
    void GrantOnly(int form)
    {
        Database db;
        db.Open(DbPath(), QString());
        QStringList forms;
        for (const TCase &c : kCases) forms << QString::number(c.form);
        db.ExecScript(
            QStringLiteral(
                "DELETE FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Object_Id IN (%1); "
                "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, "
                "DeleteRight) VALUES ('1', 'SALES', %2, 1, 1, 1, 0), ('1', 'STORE', %2, 1, 0, 0, 0)")
                .arg(forms.join(QLatin1Char(',')))
                .arg(form));
    }
    // The failure the server logged for a script, or "" when it ran (answer 0).
    QString Run(TTestClient &c, const QString &sql)
    {
        const qsizetype logged = LogText().size();
        if (c.S().ExecuteSQLScript(sql) == 0) return QString();
        const QString log = LogText().mid(logged);
        return log.isEmpty() ? QStringLiteral("(refused without a log line)") : log;
    }
    QString Peek(const QString &sql)
    {
        Database db;
        db.Open(DbPath(), QString());
        const SqlResult r = db.Query(sql);
        return r.rows.isEmpty() ? QString() : VarToStr(r.rows.first().first());
    }
};

TEST_F(FormTablesTest, EachScreensStatementPassesWithItsWriteRightAndIsRefusedWithoutIt)
{
    for (const TCase &c : kCases) {
        SCOPED_TRACE(c.sql);
        GrantOnly(c.form);
        // The rights a session writes under are read at its login.
        auto store = Client();
        ASSERT_EQ(store->LogIn(text("MARIA"), text("maria2024"), text("2")), 0);
        auto sales = Client();
        ASSERT_EQ(sales->LogIn(text("DEMO"), text("demo")), 0);
        const QString before = Peek(text(c.check));

        const QString without = Run(*store, text(c.sql));
        EXPECT_TRUE(without.contains(QStringLiteral("Refused: ")) && without.contains(text(c.refusedWithout)))
            << c.form << " without the write right: " << without.toStdString();
        EXPECT_EQ(Peek(text(c.check)), before) << c.form << ": a refused statement wrote";

        const QString with = Run(*sales, text(c.sql));
        if (c.refusedWithRight) {
            EXPECT_TRUE(with.contains(QStringLiteral("Refused: ")) && with.contains(text(c.refusedWithRight)))
                << c.form << " with the write right: " << with.toStdString();
            EXPECT_EQ(Peek(text(c.check)), before) << c.form << ": a refused statement wrote";
        } else {
            EXPECT_TRUE(with.isEmpty()) << c.form << " with the write right: " << with.toStdString();
            EXPECT_EQ(Peek(text(c.check)), text(c.written)) << c.form;
        }
    }
}

// A row lets only its own screen's right write the table: the write right of another screen of the rows opens none.
TEST_F(FormTablesTest, TheRightOfAnotherScreenOpensNoTable)
{
    GrantOnly(4060);
    auto sales = Client();
    ASSERT_EQ(sales->LogIn(text("DEMO"), text("demo")), 0);
    EXPECT_TRUE(Run(*sales, text("UPDATE G_BORR SET SentToCCR = 1 WHERE BORR_DATE = '20240331'")).isEmpty());
    for (const TCase &c : kCases) {
        if (c.form == 4060) continue;
        SCOPED_TRACE(c.sql);
        EXPECT_TRUE(Run(*sales, text(c.sql)).contains(QStringLiteral("Refused: "))) << c.form;
    }
}

}   // namespace FormTablesTestUnit

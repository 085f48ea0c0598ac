// The company routines on the demo database of every package: the copy of company 1 with its first business group,
// employee, user and rights groups; the refusals, each leaving nothing behind; the table copy, all or nothing; the
// deletion of a company with all its rows, refused for one with entries; and the currency rate of a day.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace CompanyRoutinesTestUnit {

namespace {

// The Cyrillic literals are UTF-8 bytes and must pass through here, because a Latin-1 conversion
// would turn each byte into a character of its own.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The wizard's parameter array: company "3" copied from "1", user NEWADMIN with the password "nov" in ADMIN and SALES.
TVariantArray copyParams()
{
    // The order is the contract with srv_CopyCompany, and the refusal test changes elements by
    // their index. Counting from 0, index 0 is the new code, 2 the business group, 4 its city, 5
    // its type, 7 the user, 8 the password digest, 9 the rights groups each closed by "|", and 10
    // the company copied from.
    return {Variant(s("3")),
            Variant(s("Нова Търговия ЕООД")),
            Variant(s("1")),
            Variant(s("Централа Русе")),
            Variant(s("РУС")),
            Variant(s("ОФИС")),
            Variant(s("Петър Колев")),
            Variant(s("NEWADMIN")),
            Variant(s("2a8fc3e8e2a1b4bc6a1eb6a3b0d7a4b7")),
            Variant(s("ADMIN|SALES|")),
            Variant(s("1"))};
}

// Runs the routines under a session set by Guard and reads the tables back by plain SQL. The
// routines are thus judged by the rows they leave, not only by the value they return.
class CompanyRoutines : public RoutineDbTest {
protected:
    // Every test starts as an administrator's session of company 1. A test that needs another
    // session calls Guard again, and must set it back before it goes on with an administrator's
    // work.
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        Guard(QStringLiteral("1"), true);
    }
    SqlResult call(const char *routine, const QList<Variant> &more)
    {
        // These four leading values go before each routine's own parameters and stay the same
        // whatever Guard says. When a test switches Guard to a session without administrator's
        // rights, the arguments still name SYSADMIN, so only the session differs.
        QList<Variant> args{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                            Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S1"))};
        args.append(more);
        return db.CallProcedure(QString::fromLatin1(routine), args);
    }
    QString value(const QString &sql, const SqlParams &params = {})
    {
        // A result without rows gives a default Variant here instead of an access out of range, so
        // a missing row shows up as a failed comparison.
        return VarToStr(db.Query(sql, params).rows.value(0).value(0));
    }
    int count(const QString &sql, const SqlParams &params = {}) { return value(sql, params).toInt(); }
    // Every row of every table that names the company (Comp_Id, or the key of N_Company and the setups).
    int rowsOf(const QString &company)
    {
        int n = 0;
        // The tables are taken from the database's own catalogue, without SQLite's internal ones,
        // so a table added later is counted with no change here.
        for (const auto &t : db.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                                     "LIKE 'sqlite%'"))
                                 .rows) {
            const QString table = VarToStr(t[0]);
            bool comp = false, id = false;
            // Column names are compared without regard to case, as SQLite itself treats them.
            for (const auto &c : db.Query(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {t[0]}).rows) {
                comp = comp || VarToStr(c[0]).compare(QLatin1String("Comp_Id"), Qt::CaseInsensitive) == 0;
                id = id || VarToStr(c[0]).compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0;
            }
            // In these tables Id is the company's code. Elsewhere Id is the key of something else:
            // the employee '1' of company 3 must not be counted for company 1. Where a table has
            // Comp_Id, that column decides.
            const bool keyed = table.compare(QLatin1String("N_Company"), Qt::CaseInsensitive) == 0 ||
                table.startsWith(QLatin1String("C_"), Qt::CaseInsensitive);
            if (comp)
                n += count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE Comp_Id = ?1").arg(table), {company});
            else if (keyed && id)
                n += count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE Id = ?1").arg(table), {company});
        }
        return n;
    }
    // The ASSERT inside ends only this helper, not the test that called it, so after a failed copy
    // the test runs on and its later checks fail as well.
    void copyCompany()
    {
        ASSERT_EQ(call("srv_CopyCompany", {Variant(copyParams())}).rows.value(0).value(0).ToInt(), 0);
    }
};

}   // namespace

TEST_F(CompanyRoutines, TheCopyMakesTheCompanyItsGroupEmployeeUserAndRightsFromTheCurrentOne)
{
    const SqlResult r = call("srv_CopyCompany", {Variant(copyParams())});
    // Must be an ASSERT, because the next lines index the first row directly.
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].ToInt(), 0);
    EXPECT_TRUE(VarIsArray(r.rows[0][1]));   // the var parameter goes back as it came
    // The number after the bar is not among the parameters, so it can only come from the row
    // copied.
    EXPECT_EQ(value(QStringLiteral("SELECT Name || '|' || Bulstat FROM N_Company WHERE Id = '3'")),
              s("Нова Търговия ЕООД|204587166"));
    // The setup is company 1's but for its series, which are company 1's own.
    EXPECT_EQ(value(QStringLiteral("SELECT PrecisionPrice || '|' || Currency_LCY || '|' || ifnull(AbsoluteSeries_Id, "
                                   "'none') FROM C_CompanySetup WHERE Id = '3'")),
              s("4|BGN|none"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM C_SalesSetup WHERE Id = '3'")), 1);
    // Only the city's code РУС is passed; the name Русе has to be found from it.
    EXPECT_EQ(value(QStringLiteral("SELECT Name || '|' || City || '|' || City_ID || '|' || BusinessGroupType_Id FROM "
                                   "N_BusinessGroup WHERE Comp_Id = '3'")),
              s("Централа Русе|Русе|РУС|ОФИС"));
    // No employee number is passed: the new company's employee gets '1', and the user row below
    // refers to it.
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM N_Employee WHERE Comp_Id = '3' AND Id = '1'")), s("Петър Колев"));
    SqlGuardRelax relax(db);   // a session reads no password digest
    EXPECT_EQ(value(QStringLiteral("SELECT LoginPass || '|' || Employee_Id FROM N_Users WHERE "
                                   "Comp_Id = '3' AND Id = 'NEWADMIN'")),
              s("2a8fc3e8e2a1b4bc6a1eb6a3b0d7a4b7|1"));
    EXPECT_EQ(value(QStringLiteral("SELECT BusinessGroup_Id FROM R_UserBusinessGroups WHERE Comp_Id = '3'")), s("1"));
    // The inner ORDER BY fixes the order in which the names are joined. The closing "|" of
    // "ADMIN|SALES|" must not produce a third, empty group.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(UserRights_Id, ',') FROM (SELECT UserRights_Id FROM "
                                   "N_UserRightsUser WHERE Comp_Id = '3' AND User_Id = 'NEWADMIN' ORDER BY 1)")),
              s("ADMIN,SALES"));
    // Company 1's rights groups and their rights rows, all of them.
    for (const char *table : {"N_UserRights", "N_UserRightsDetail"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Comp_Id = '3'").arg(QLatin1String(table))),
                  count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Comp_Id = '1'").arg(QLatin1String(table))))
            << table;
    // Equal counts would also hold for two empty tables, so this proves there were rights to copy.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM N_UserRightsDetail WHERE Comp_Id = '3'")), 10);
}

TEST_F(CompanyRoutines, ARefusedCopyLeavesNoRowBehind)
{
    // Company 2 is in the total because the first case aims at its code: rows left by that case
    // would not show under company 3.
    const int before = rowsOf(QStringLiteral("1")) + rowsOf(QStringLiteral("2"));
    struct Case {
        const char *why;
        int index;   // the element of the array changed (-1: the array cut to ten)
        const char *value;
        bool admin;
    } cases[] = {
        {"a code in use", 0, "2", true},
        {"no name", 1, " ", true},
        {"no business group", 2, "", true},
        {"no city", 4, "", true},
        {"a city the cities lack", 4, "НЯМА", true},
        {"no type", 5, "", true},
        {"a type the business-group types lack", 5, "НЯМА", true},
        {"a code longer than a company's key", 0, "КОМПАНИЯ-11", true},
        {"no user", 7, "", true},
        {"a password that is no digest", 8, "nov", true},
        {"an empty password (the digest of the empty text)", 8, "d47674ac2c7e54972b55dccb0338e717", true},
        {"a user named SYSADMIN (administrators are a rights group)", 7, "SYSADMIN", true},
        {"a user named sysadmin in another letter case", 7, "SysAdmin", true},
        {"a group company 1 lacks", 9, "ADMIN|NOSUCH|", true},
        {"another company than the session's", 10, "2", true},
        {"an array of ten", -1, "", true},
        {"a session that is no administrator's", 3, "Централа Русе", false},
    };
    // Each pass spoils one thing in an otherwise valid call, so the refusal can be put down to
    // that thing alone.
    for (const Case &c : cases) {
        // Set anew in each pass, since the session is part of the case.
        Guard(QStringLiteral("1"), c.admin);
        TVariantArray p = copyParams();
        if (c.index < 0)
            p.removeLast();
        else
            p[c.index] = Variant(s(c.value));
        // In the last case element 3 is replaced by the value it already has, so the array is
        // valid and the session is the only ground for refusal. Index -1 drops the source company,
        // leaving ten of eleven elements.
        EXPECT_THROW(call("srv_CopyCompany", {Variant(p)}), std::exception) << c.why;
        EXPECT_EQ(rowsOf(QStringLiteral("3")), 0) << c.why;
    }
    EXPECT_EQ(rowsOf(QStringLiteral("1")) + rowsOf(QStringLiteral("2")), before);
}

TEST_F(CompanyRoutines, TheTableCopyCopiesTheNamedTablesOnceAndAllOrNothing)
{
    // The target company has to exist before tables can be copied into it.
    copyCompany();
    const QString groups = QStringLiteral("SELECT group_concat(Id, ',') FROM (SELECT Id FROM N_ItemDiscGroup WHERE "
                                          "Comp_Id = ?1 ORDER BY Id)");
    // A table the setup does not name after one it names: nothing is copied.
    EXPECT_THROW(call("srv_CopyTables",
                      {Variant(s("3")), Variant(TVariantArray{Variant(s("N_ItemDiscGroup")), Variant(s("N_Users"))})}),
                 std::exception);
    // group_concat over no rows gives NULL, which reads as an empty text. N_ItemDiscGroup came
    // first in the list, so rows here would mean that the copy had begun before the whole list was
    // checked or was not undone.
    EXPECT_EQ(value(groups, {Variant(s("3"))}), QString());
    // The session's own company and an unknown one are refused.
    EXPECT_THROW(call("srv_CopyTables", {Variant(s("1")), Variant(TVariantArray{Variant(s("N_ItemDiscGroup"))})}),
                 std::exception);
    EXPECT_THROW(call("srv_CopyTables", {Variant(s("9")), Variant(TVariantArray{Variant(s("N_ItemDiscGroup"))})}),
                 std::exception);
    // No table: nothing to do.
    EXPECT_EQ(call("srv_CopyTables", {Variant(s("3")), Variant(TVariantArray{})}).rows.value(0).value(0).ToInt(), 0);

    const TVariantArray two{Variant(s("N_ItemDiscGroup")), Variant(s("N_BankAccount"))};
    EXPECT_EQ(call("srv_CopyTables", {Variant(s("3")), Variant(two)}).rows.value(0).value(0).ToInt(), 0);
    EXPECT_EQ(value(groups, {Variant(s("3"))}), value(groups, {Variant(s("1"))}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM N_BankAccount WHERE Comp_Id = '3'")), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT C_User_Id FROM N_BankAccount WHERE Comp_Id = '3' AND Id = 'ФИБ-EUR'")),
              s("SYSADMIN"));
    // Copied again: the rows the target has stay as they are there.
    db.Execute(QStringLiteral("UPDATE N_ItemDiscGroup SET MaxDiscount = 99 WHERE Comp_Id = '3' AND Id = 'ЕДРО'"));
    // The 99 written just before marks the target's row: a copy that overwrote it would bring back
    // company 1's discount.
    EXPECT_EQ(call("srv_CopyTables", {Variant(s("3")), Variant(two)}).rows.value(0).value(0).ToInt(), 0);
    // Still 5, as after the first run, so no account was doubled.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM N_BankAccount WHERE Comp_Id = '3'")), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT MaxDiscount FROM N_ItemDiscGroup WHERE Comp_Id = '3' AND Id = 'ЕДРО'")),
              s("99"));
    // A session of company 1 that is no administrator's writes no other company.
    Guard(QStringLiteral("1"), false);
    EXPECT_THROW(call("srv_CopyTables", {Variant(s("3")), Variant(TVariantArray{Variant(s("N_PriceGroup"))})}),
                 std::exception);
    // N_PriceGroup was not copied earlier in this test, so a row here could only come from the
    // refused call.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM N_PriceGroup WHERE Comp_Id = '3'")), 0);
}

TEST_F(CompanyRoutines, TheDeletionTakesEveryRowOfTheCompanyAndRefusesOneWithEntries)
{
    copyCompany();
    ASSERT_EQ(call("srv_CopyTables", {Variant(s("3")), Variant(TVariantArray{Variant(s("N_ItemDiscGroup"))})})
                  .rows.value(0)
                  .value(0)
                  .ToInt(),
              0);
    db.Execute(QStringLiteral("INSERT INTO N_Series (Id, Comp_Id, Description) VALUES ('S3', '3', 'Серия')"));
    // This row names no company and belongs to company 3 only through series S3, which is why the
    // end of the test looks for it by the series.
    db.Execute(QStringLiteral("INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES ('S3', '1', 5)"));
    // Taken after the preparation and before any deletion, to show at the end that the other
    // companies lost nothing.
    const int others = rowsOf(QStringLiteral("1")) + rowsOf(QStringLiteral("2"));
    ASSERT_GT(rowsOf(QStringLiteral("3")), 20);

    // An entry of the company (as postings write it: the server's own statement): refused, nothing changed.
    {
        // The block ends the relaxation before the deletion is called, so the routine runs under
        // the ordinary guard.
        SqlGuardRelax relax(db);
        db.Execute(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, PostingDate, GLAccount_Id) VALUES "
                                  "('3', 'DOC-1', '20240301', '501')"));
    }
    // Counted again because the entry itself is a row of company 3.
    const int withEntry = rowsOf(QStringLiteral("3"));
    EXPECT_THROW(call("srv_DeleteCompany", {Variant(s("3"))}), std::exception);
    EXPECT_EQ(rowsOf(QStringLiteral("3")), withEntry);
    {
        SqlGuardRelax relax(db);
        // Removes the only obstacle, so that the refusals below have their own grounds and the
        // last deletion can succeed.
        db.Execute(QStringLiteral("DELETE FROM G_LEntry WHERE Comp_Id = '3'"));
    }

    // The current company, an unknown one and a session that is no administrator's are refused.
    EXPECT_THROW(call("srv_DeleteCompany", {Variant(s("1"))}), std::exception);
    EXPECT_THROW(call("srv_DeleteCompany", {Variant(s("9"))}), std::exception);
    Guard(QStringLiteral("1"), false);
    EXPECT_THROW(call("srv_DeleteCompany", {Variant(s("3"))}), std::exception);
    // Without the administrator's session back, the final deletion would be refused too.
    Guard(QStringLiteral("1"), true);
    // Shows the rows are still there after all the refusals, so the zero below is the work of the
    // one accepted call.
    EXPECT_GT(rowsOf(QStringLiteral("3")), 20);

    EXPECT_EQ(call("srv_DeleteCompany", {Variant(s("3"))}).rows.value(0).value(0).ToInt(), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("3")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM N_SeriesNo WHERE Serie_Id = 'S3'")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("1")) + rowsOf(QStringLiteral("2")), others);
}

TEST_F(CompanyRoutines, TheRateOfACurrencyIsTheCompanysLatestOnOrBeforeTheDay)
{
    struct Case {
        const char *company, *currency;
        Variant day;
        double rate;
    } cases[] = {
        {"1", "USD", Variant(s("20240315")), 1.7684},
        {"1", "USD", Variant(s("20240401")), 1.8122},
        {"1", "USD", Variant(s("2024-12-31 10:00:00")), 1.7538},
        {"1", "usd", Variant(s("01.07.2024")), 1.8011},
        {"1", "USD", Variant(TDateTime(45383.0)), 1.8122},   // 01.04.2024
        {"1", "EUR", Variant(s("20240601")), 1.95583},
        {"1", "BGN", Variant(s("20200101")), 1.0},
        {"1", "USD", Variant(s("20231231")), 0.0},
        {"1", "XYZ", Variant(s("20240601")), 0.0},
        {"2", "USD", Variant(s("20241201")), 1.7684},
    };
    for (const Case &c : cases) {
        // The company reaches the function through the session, not as an argument. In December
        // 2024 USD gives 1.7684 for company 2 on the 1st and 1.7538 for company 1 on the 31st.
        Guard(s(c.company));
        const SqlResult r =
            db.Query(QStringLiteral("SELECT fn_GetCurrRate(?1, 0, ?2)"), {Variant(s(c.currency)), c.day});
        // A day between two rates takes the earlier one: 15.03.2024 gives 1.7684, while 01.04.2024
        // gives 1.8122 both as text and as a day number. With no rate on or before the day, or an
        // unknown currency, the result is 0.0 and not an error.
        EXPECT_DOUBLE_EQ(r.rows.value(0).value(0).ToDouble(), c.rate)
            << c.company << " " << c.currency << " " << VarToStr(c.day).toStdString();
    }
    // Unlike an unknown currency, a day that cannot be read is an error. The loop's last pass
    // leaves the session in company 2, so this query and the next run there.
    EXPECT_THROW(db.Query(QStringLiteral("SELECT fn_GetCurrRate('USD', 0, 'вчера')")), std::exception);
    EXPECT_GT(db.Query(QStringLiteral("SELECT fn_GetCurrRate('USD', 0, '')")).rows.value(0).value(0).ToDouble(), 1.7);
}

}   // namespace CompanyRoutinesTestUnit

// The GL report's result on the demo database, with a report of company 2 over GL entries of its own: the result
// takes its columns from the report's stored columns (common ones, a line's own ones in their place, a line with more
// adding columns, blank and repeated names), each column the measure its amount type says; a report without columns
// shows the four measures; the object keeps the entries whose documents belong to the business group; an unknown
// report, business group or amount type is refused.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ReportRoutinesTestUnit {

class ReportRoutines : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        db.Execute(QStringLiteral("DELETE FROM G_LEntry WHERE Comp_Id = '2'"));
        db.Execute(QStringLiteral("DELETE FROM G_LReportColumns WHERE Comp_Id = '2'"));
        db.Execute(QStringLiteral("DELETE FROM G_LReportLine WHERE Comp_Id = '2'"));
        db.Execute(QStringLiteral("DELETE FROM G_LReport WHERE Comp_Id = '2'"));
        db.Execute(QStringLiteral("INSERT INTO G_LReport (Id, Comp_Id, Description) VALUES ('Т', '2', 'Тест')"));
        line(9001, 1, "Продажби", "702");
        line(9002, 101, "Каса", "501*");
        line(9003, 201, "Клиенти", "411");
        // February's entries open the balances; March's are the period. Documents D1 and D2 are of business
        // group 1 (a contragent entry, an item entry), D3 of group 2, D4 of none.
        entry("D0", "20240210", "5011", 1000, 0);
        entry("D0", "20240210", "702", 0, 1000);
        entry("D1", "20240305", "5011", 300, 0);
        entry("D1", "20240305", "702", 0, 300);
        entry("D2", "20240312", "411", 500, 0);
        entry("D2", "20240312", "702", 0, 500);
        entry("D3", "20240320", "5012", 70, 0);
        entry("D3", "20240320", "411", 0, 70);
        entry("D4", "20240401", "5011", 9, 0);   // after the period
        entry("D4", "20240325", "702", 0, 11);
        db.Execute(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, "
                                  "Document_Id, DocumentNo, PostingDate, Amount) VALUES ('2', '1', 'G2-0001', 'D1', "
                                  "'D1', '20240305', 300), ('2', '2', 'G2-0001', 'D3', 'D3', '20240320', 70)"));
        db.Execute(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, BusinessGroup_Id, Document_Id, PostingDate, "
                                  "Item_Id) VALUES ('2', '1', 'D2', '20240312', 'X')"));
    }
    void line(int id, int no, const char *text, const char *accounts)
    {
        db.Query(QStringLiteral("INSERT INTO G_LReportLine (Id, Comp_Id, Report_Id, Line_No, Description, "
                                "Account_Filter) VALUES (?1, '2', 'Т', ?2, ?3, ?4)"),
                 {Variant(id), Variant(no), Variant(QString::fromUtf8(text)), Variant(QString::fromLatin1(accounts))});
    }
    void column(const Variant &master, int no, const char *text, int kind)
    {
        db.Query(QStringLiteral("INSERT INTO G_LReportColumns (Comp_Id, Report_Id, Master_Id, Line_No, Description, "
                                "AmountType) VALUES ('2', 'Т', ?1, ?2, ?3, ?4)"),
                 {master, Variant(no), Variant(QString::fromUtf8(text)), Variant(kind)});
    }
    void entry(const char *doc, const char *day, const char *account, double debit, double credit)
    {
        db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                                "DebitAmount, CreditAmount) VALUES ('2', ?1, ?1, ?2, ?3, ?4, ?5)"),
                 {Variant(QString::fromLatin1(doc)), Variant(QString::fromLatin1(day)),
                  Variant(QString::fromLatin1(account)), Variant(debit), Variant(credit)});
    }
    // The result as "column names" then a line per row: "no:description:value|value|...".
    QString result(const char *object = "", QString *why = nullptr)
    {
        SqlResult r;
        try {
            r = db.Execute(QStringLiteral("SELECT * FROM fn_AccountReportResult('2', 'Т', '01.03.2024', '20240331', "
                                          "'%1')")
                               .arg(QString::fromLatin1(object)));
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
        QStringList names, out;
        for (const SqlColumn &c : r.columns) names << c.name;
        out << names.join(u'|');
        for (const QList<Variant> &row : r.rows) {
            QStringList cells;
            for (qsizetype i = 2; i + 3 < row.size(); ++i)
                cells << (VarIsNull(row[i]) ? QStringLiteral("-") : QString::number(row[i].ToDouble(), 'f', 2));
            out << VarToStr(row[0]) + u':' + VarToStr(row[1]) + u':' + cells.join(u'|');
        }
        return out.join(u'\n');
    }
};

TEST_F(ReportRoutines, WithoutColumnsTheResultShowsTheFourMeasures)
{
    EXPECT_EQ(result(),
              "Line_No|Description|OpeningBalance|Debit|Credit|ClosingBalance|Bold|Italic|Underline\n"
              "1:Продажби:-1000.00|0.00|811.00|-1811.00\n"
              "101:Каса:1000.00|370.00|0.00|1370.00\n"
              "201:Клиенти:0.00|500.00|70.00|430.00");
}

TEST_F(ReportRoutines, TheStoredColumnsShapeTheResult)
{
    column(Variant::Null(), 2, "Кредит", 2);
    column(Variant::Null(), 1, "Дебит", 1);
    column(Variant::Null(), 3, "", 3);
    // The cash line has columns of its own: the closing balance first, then the opening one and one more.
    column(Variant(9002), 101, "Салдо", 3);
    column(Variant(9002), 201, "Начало", 0);
    column(Variant(9002), 301, "Дебит", 1);
    column(Variant(9002), 401, "Оборот", 1);
    EXPECT_EQ(result(),
              "Line_No|Description|Дебит|Кредит|Колона 3|Оборот|Bold|Italic|Underline\n"
              "1:Продажби:0.00|811.00|-1811.00|-\n"
              "101:Каса:1370.00|1000.00|370.00|370.00\n"
              "201:Клиенти:500.00|70.00|430.00|-");
    // A name met before gets its place added.
    db.Execute(QStringLiteral("UPDATE G_LReportColumns SET Description = 'Дебит' WHERE Comp_Id = '2' AND Master_Id IS "
                              "NULL AND Line_No = 2"));
    EXPECT_TRUE(result().startsWith(QStringLiteral("Line_No|Description|Дебит|Дебит (2)|Колона 3|Оборот|")))
        << result().toStdString();
}

TEST_F(ReportRoutines, TheObjectKeepsTheEntriesOfItsDocuments)
{
    const struct {
        const char *object;
        const char *rows;
    } cases[] = {
        {"",
         "1:Продажби:-1000.00|0.00|811.00|-1811.00\n101:Каса:1000.00|370.00|0.00|1370.00\n"
         "201:Клиенти:0.00|500.00|70.00|430.00"},
        {"1",
         "1:Продажби:0.00|0.00|800.00|-800.00\n101:Каса:0.00|300.00|0.00|300.00\n"
         "201:Клиенти:0.00|500.00|0.00|500.00"},
        {"2", "1:Продажби:0.00|0.00|0.00|0.00\n101:Каса:0.00|70.00|0.00|70.00\n201:Клиенти:0.00|0.00|70.00|-70.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.object);
        const QString r = result(c.object);
        EXPECT_EQ(r.mid(r.indexOf(u'\n') + 1), QString::fromUtf8(c.rows));
    }
}

TEST_F(ReportRoutines, AnUnknownReportGroupOrAmountTypeIsRefused)
{
    QString why;
    result("9", &why);
    EXPECT_TRUE(why.contains(QStringLiteral("no business group \"9\""))) << why.toStdString();
    column(Variant::Null(), 1, "Странна", 7);
    why.clear();
    result("", &why);
    EXPECT_TRUE(why.contains(QStringLiteral("amount type 7"))) << why.toStdString();
    why.clear();
    try {
        db.Execute(QStringLiteral("SELECT * FROM fn_AccountReportResult('2', 'НЯМА', '20240301', '20240331', '')"));
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(why.contains(QStringLiteral("no report"))) << why.toStdString();
}

}   // namespace ReportRoutinesTestUnit

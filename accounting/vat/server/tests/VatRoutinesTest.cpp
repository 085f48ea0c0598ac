// The VAT routines on the demo database: the demo month's ledgers and return built from its documents, the return's
// record compared byte for byte with the file laid out from its column table, a leap February, the refusals of a
// missing return and of a value longer than its column, and a VAT protocol posted and annulled with the ledger
// checker after each, refused in the closed period without writing anything.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"
#include "platform/rtl/CodePages.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace VatRoutinesTestUnit {

class VatRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString value(const QString &select) { return VarToStr(db.Query(select).rows.value(0).value(0)); }
    // The routine's rows, or none with the error in *why.
    SqlResult call(const char *routine, const QList<Variant> &args, QString *why = nullptr)
    {
        try {
            return db.CallProcedure(QString::fromLatin1(routine), args);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    static QList<Variant> texts(std::initializer_list<const char *> values)
    {
        QList<Variant> out;
        for (const char *v : values) out << Variant(QString::fromUtf8(v));
        return out;
    }
    void generate(const char *first, const char *from, const char *to)
    {
        for (const char *r : {"usp_GetSalesVATledgerNew", "usp_GetPurchaseVATledgerNew"}) {
            QString why;
            call(r, texts({"1", first, from, to}), &why);
            EXPECT_TRUE(why.isEmpty()) << r << ": " << why.toStdString();
        }
    }
    QByteArray declar(const char *first, QString *why = nullptr)
    {
        SqlResult r;
        try {
            r = db.Execute(
                QStringLiteral("SELECT * FROM fn_GetDeclarVATledger('1', '%1')").arg(QString::fromLatin1(first)));
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
        QString line;
        for (const Variant &v : r.rows.value(0)) line += VarToStr(v);
        return StringToWin1251(line) + "\r\n";
    }
};

QByteArray golden(const char *Name)
{
    QFile f(QStringLiteral(CORVAN_SOURCE_DIR "/accounting/vat/tests/golden/") + QString::fromLatin1(Name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name;
    return f.readAll();
}

TEST_F(VatRoutines, TheDemoMonthsLedgersAndReturnFollowItsDocuments)
{
    generate("20240301", "20240301", "20240331");
    EXPECT_EQ(value("SELECT group_concat(Line_No || ':' || DocumentNo || ':' || DocDate || ':' || printf('%.2f', "
                    "TotalBase) || ':' || printf('%.2f', BaseVOD), ' ') FROM (SELECT * FROM G_VATSalesLedger WHERE "
                    "Comp_Id = '1' AND TaxPeriod = '202403' ORDER BY Line_No)"),
              "1:0000001201:05/03/2024:5000.00:0.00 2:0000001202:12/03/2024:12400.00:12400.00 "
              "3:0000001203:20/03/2024:5850.00:5850.00 4:0000001204:28/03/2024:-250.00:0.00");
    EXPECT_EQ(value("SELECT group_concat(Line_No || ':' || DocumentNo || ':' || printf('%.2f/%.2f/%.2f', BaseNoCredit, "
                    "BaseFullCredit, VATFullCredit), ' ') FROM (SELECT * FROM G_VATPurchLedger WHERE Comp_Id = '1' "
                    "AND TaxPeriod = '202403' ORDER BY Line_No)"),
              "1:0000004511:0.00/3200.00/640.00 2:0000000877:0.00/450.00/90.00 3:0000000312:216.00/0.00/0.00");
    QString why;
    call("usp_GetVATMonthLedger", texts({"1", "20240301"}), &why);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(declar("20240301"), golden("deklar_demo.txt"));
    // Generating again replaces the period's lines, it adds none.
    generate("20240301", "20240301", "20240331");
    EXPECT_EQ(value("SELECT count(*) FROM G_VATSalesLedger WHERE TaxPeriod = '202403'"), "4");
}

TEST_F(VatRoutines, ALeapFebruaryEndsOnItsTwentyNinth)
{
    generate("20240201", "20240201", "20240229");
    EXPECT_EQ(value("SELECT group_concat(DocumentNo || ' ' || DocDate) FROM G_VATSalesLedger WHERE TaxPeriod = "
                    "'202402'"),
              "0000001199 29/02/2024");
    generate("20240201", "20240201", "20240228");
    EXPECT_EQ(value("SELECT count(*) FROM G_VATSalesLedger WHERE TaxPeriod = '202402'"), "0");
    QString why;
    call("usp_GetSalesVATledgerNew", texts({"1", "20230201", "20230201", "20230229"}), &why);
    EXPECT_TRUE(why.contains("20230229")) << why.toStdString();
}

TEST_F(VatRoutines, TheReturnRefusesAMissingPeriodAndAValueLongerThanItsColumn)
{
    QString why;
    EXPECT_TRUE(declar("20240501", &why).isEmpty());
    EXPECT_TRUE(why.contains("202405")) << why.toStdString();
    generate("20240301", "20240301", "20240331");
    call("usp_GetVATMonthLedger", texts({"1", "20240301"}));
    db.Query(
        QStringLiteral("UPDATE G_VATMonthLedger SET SaleVATBaseAmount0140 = 1234567890123.45 WHERE Id = '202403'"));
    why.clear();
    EXPECT_TRUE(declar("20240301", &why).isEmpty());
    EXPECT_TRUE(why.contains("SaleVATBaseAmount0140") && why.contains("202403")) << why.toStdString();
    db.Query(QStringLiteral("UPDATE G_VATMonthLedger SET SaleVATBaseAmount0140 = 0, AuthorizedPerson = "
                            "'Георги Стоянов Илиев, упълномощен с пълномощно No 12 от 2024 г.' WHERE Id = '202403'"));
    why.clear();
    EXPECT_TRUE(declar("20240301", &why).isEmpty());
    EXPECT_TRUE(why.contains("AuthorizedPerson")) << why.toStdString();
}

TEST_F(VatRoutines, AProtocolPostsAndAnnulsWithBalancedBooksAndTheClosedPeriodIsRefused)
{
    TLedgerCheck ledger(db);
    const QMap<QString, qint64> before = ledger.Balances();
    QString why;
    const SqlResult posted = call("srv_PostProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001"}), &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(posted.rows.value(0).value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(value("SELECT printf('%d %.2f %.2f', Posted, (SELECT total(VATBase) FROM G_VATEntry WHERE Document_Id = "
                    "'VP-1-0001'), (SELECT total(CreditAmount) FROM G_LEntry WHERE Document_Id = 'VP-1-0001' AND "
                    "GLAccount_Id = '4532')) FROM D_VATProtocol WHERE Id = 'VP-1-0001'"),
              "1 166.67 33.33");
    // The sales ledger of the month takes the posted protocol.
    generate("20240301", "20240301", "20240331");
    EXPECT_EQ(value("SELECT printf('%.2f', VAT20) FROM G_VATSalesLedger WHERE Document_Id = 'VP-1-0001'"), "33.33");
    // A second posting is refused.
    why.clear();
    call("srv_PostProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001"}), &why);
    EXPECT_TRUE(why.contains("0000000041")) << why.toStdString();

    // An annulment dated in the closed period is refused and writes nothing.
    const int entries = value("SELECT count(*) FROM G_LEntry").toInt();
    why.clear();
    call("srv_AnnulProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001", "грешка", "20231231"}), &why);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(value("SELECT count(*) FROM G_LEntry").toInt(), entries);
    why.clear();
    call("srv_AnnulProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001", "грешка", "20240320"}), &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(ledger.Restored(before), QStringList());
    EXPECT_EQ(value("SELECT Annul || ' ' || AnnulDescription FROM D_VATProtocol WHERE Id = 'VP-1-0001'"), "1 грешка");
    why.clear();
    call("srv_AnnulProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001", "", "20240321"}), &why);
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(VatRoutines, AProtocolDatedOnOrBeforeTheClosedDayIsNotPosted)
{
    for (const char *day : {"20231231", "20231115"}) {
        db.Query(QStringLiteral("UPDATE D_VATProtocol SET ProtocolDate = ?1 WHERE Id = 'VP-1-0001'"),
                 {Variant(QString::fromLatin1(day))});
        QString why;
        call("srv_PostProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001"}), &why);
        EXPECT_TRUE(why.contains("0000000041")) << day << ": " << why.toStdString();
        EXPECT_EQ(value("SELECT Posted FROM D_VATProtocol WHERE Id = 'VP-1-0001'"), "0");
        EXPECT_EQ(value("SELECT count(*) FROM G_VATEntry WHERE Document_Id = 'VP-1-0001'"), "0");
    }
    db.Query(QStringLiteral("UPDATE D_VATProtocol SET ProtocolDate = '20240101' WHERE Id = 'VP-1-0001'"));
    QString why;
    call("srv_PostProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001"}), &why);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
}

}   // namespace VatRoutinesTestUnit

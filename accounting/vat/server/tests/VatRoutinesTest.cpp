// The VAT routines on the demo database: the demo month's ledgers and return built from its documents, the return's
// record compared byte for byte with the file laid out from its column table, a leap February, the refusals of a
// missing return and of a value longer than its column, and a VAT protocol posted and annulled with the ledger
// checker after each, refused in the closed period without writing anything; the sales ledger's columns by the
// rates of a document's entries and the return's cells from them, and a rate the ledger has no columns for refused.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"
#include "platform/rtl/CodePages.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload stands in the global
// namespace beside QString and not in the test namespace below. Without it a failed comparison
// would print the string's raw contents instead of readable UTF-8 text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace VatRoutinesTestUnit {

// GoogleTest builds a new fixture and runs SetUp for each test. The tests rely on this: several of
// them post the same protocol VP-1-0001, and a second posting of it is refused.
class VatRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // Reads the first cell of the first row as text. The value(0) calls give a default element
    // when the query has no rows, so an empty result shows up as a failed comparison and not as an
    // index out of range. Query errors are not caught here.
    QString value(const QString &select) { return VarToStr(db.Query(select).rows.value(0).value(0)); }
    // The routine's rows, or none with the error in *why.
    SqlResult call(const char *routine, const QList<Variant> &args, QString *why = nullptr)
    {
        // *why is written only when the routine throws and is never cleared here. An empty string
        // therefore means success, and a caller that reuses its string must clear it first or it
        // will see the previous error. Without a why argument a refusal looks the same as an empty
        // result.
        try {
            return db.CallProcedure(QString::fromLatin1(routine), args);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    // Every argument goes to the routine as text, numbers and yyyymmdd dates included. The
    // literals are read as UTF-8 because some of them are Cyrillic annulment reasons.
    static QList<Variant> texts(std::initializer_list<const char *> values)
    {
        QList<Variant> out;
        for (const char *v : values) out << Variant(QString::fromUtf8(v));
        return out;
    }
    // Builds both ledgers of one period: first is the period's first day, from and to bound the
    // documents taken. EXPECT is used and not ASSERT, so a failure in the sales ledger still lets
    // the purchase ledger run and report its own error.
    void generate(const char *first, const char *from, const char *to)
    {
        for (const char *r : {"usp_GetSalesVATledgerNew", "usp_GetPurchaseVATledgerNew"}) {
            QString why;
            call(r, texts({"1", first, from, to}), &why);
            EXPECT_TRUE(why.isEmpty()) << r << ": " << why.toStdString();
        }
    }
    // Joins the cells of the return's single row in column order with no separator, so each cell
    // must already arrive at its full width. A refusal gives an empty array, while a result
    // without rows would still give the two bytes CR LF; isEmpty() therefore holds only when the
    // function threw.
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

// The file is opened without the Text flag, so its CR LF endings and Windows-1251 bytes reach the
// comparison unchanged. If it can't be opened, the expectation fails with its name and the result
// is empty.
QByteArray golden(const char *Name)
{
    QFile f(QStringLiteral(CORVAN_SOURCE_DIR "/accounting/vat/tests/golden/") + QString::fromLatin1(Name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name;
    return f.readAll();
}

TEST_F(VatRoutines, TheDemoMonthsLedgersAndReturnFollowItsDocuments)
{
    generate("20240301", "20240301", "20240331");
    // The inner ORDER BY puts the lines into the joined text by Line_No. Documents 1202 and 1203
    // have their whole base in BaseVOD (12400.00 and 5850.00), while 1201 and the negative 1204
    // have none there.
    EXPECT_EQ(value("SELECT group_concat(Line_No || ':' || DocumentNo || ':' || DocDate || ':' || printf('%.2f', "
                    "TotalBase) || ':' || printf('%.2f', BaseVOD), ' ') FROM (SELECT * FROM G_VATSalesLedger WHERE "
                    "Comp_Id = '1' AND TaxPeriod = '202403' ORDER BY Line_No)"),
              "1:0000001201:05/03/2024:5000.00:0.00 2:0000001202:12/03/2024:12400.00:12400.00 "
              "3:0000001203:20/03/2024:5850.00:5850.00 4:0000001204:28/03/2024:-250.00:0.00");
    // The first two purchases carry full credit at 20 %: 3200.00 gives 640.00 and 450.00 gives
    // 90.00. The third has only a base without credit, 216.00, and so no VAT in the credit column.
    EXPECT_EQ(value("SELECT group_concat(Line_No || ':' || DocumentNo || ':' || printf('%.2f/%.2f/%.2f', BaseNoCredit, "
                    "BaseFullCredit, VATFullCredit), ' ') FROM (SELECT * FROM G_VATPurchLedger WHERE Comp_Id = '1' "
                    "AND TaxPeriod = '202403' ORDER BY Line_No)"),
              "1:0000004511:0.00/3200.00/640.00 2:0000000877:0.00/450.00/90.00 3:0000000312:216.00/0.00/0.00");
    QString why;
    // The order matters: the month's row in G_VATMonthLedger is made after both ledgers exist, and
    // declar() then reads that row.
    call("usp_GetVATMonthLedger", texts({"1", "20240301"}), &why);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(declar("20240301"), golden("deklar_demo.txt"));
    // Generating again replaces the period's lines, it adds none.
    generate("20240301", "20240301", "20240331");
    EXPECT_EQ(value("SELECT count(*) FROM G_VATSalesLedger WHERE TaxPeriod = '202403'"), "4");
}

TEST_F(VatRoutines, ALeapFebruaryEndsOnItsTwentyNinth)
{
    // The month's only sales document is dated 29 February, so it is listed only if the range
    // includes its last day.
    generate("20240201", "20240201", "20240229");
    EXPECT_EQ(value("SELECT group_concat(DocumentNo || ' ' || DocDate) FROM G_VATSalesLedger WHERE TaxPeriod = "
                    "'202402'"),
              "0000001199 29/02/2024");
    // The same period is built again with its end one day earlier. The document falls out and the
    // count drops to 0, which also shows that the old line is removed when there is no new one to
    // take its place.
    generate("20240201", "20240201", "20240228");
    EXPECT_EQ(value("SELECT count(*) FROM G_VATSalesLedger WHERE TaxPeriod = '202402'"), "0");
    QString why;
    // 2023 is not a leap year, so 20230229 is no date. The routine has to refuse it and name the
    // value, not move it to a neighbouring day.
    call("usp_GetSalesVATledgerNew", texts({"1", "20230201", "20230201", "20230229"}), &why);
    EXPECT_TRUE(why.contains("20230229")) << why.toStdString();
}

TEST_F(VatRoutines, TheReturnRefusesAMissingPeriodAndAValueLongerThanItsColumn)
{
    QString why;
    // No return has been made for May 2024, so there is no row to lay out. The refusal must name
    // the period as yyyymm, the form of the return's Id.
    EXPECT_TRUE(declar("20240501", &why).isEmpty());
    EXPECT_TRUE(why.contains("202405")) << why.toStdString();
    generate("20240301", "20240301", "20240331");
    call("usp_GetVATMonthLedger", texts({"1", "20240301"}));
    // The amount is written straight into the stored return, past the routine that computes it. It
    // has 13 digits before the point, more than its column in the file takes, and the refusal must
    // name both the column and the period rather than cut the value.
    db.Query(
        QStringLiteral("UPDATE G_VATMonthLedger SET SaleVATBaseAmount0140 = 1234567890123.45 WHERE Id = '202403'"));
    why.clear();
    EXPECT_TRUE(declar("20240301", &why).isEmpty());
    EXPECT_TRUE(why.contains("SaleVATBaseAmount0140") && why.contains("202403")) << why.toStdString();
    // The amount goes back to 0 in the same statement, so that the long text is the only value
    // that does not fit and the error can name only AuthorizedPerson.
    db.Query(QStringLiteral("UPDATE G_VATMonthLedger SET SaleVATBaseAmount0140 = 0, AuthorizedPerson = "
                            "'Георги Стоянов Илиев, упълномощен с пълномощно No 12 от 2024 г.' WHERE Id = '202403'"));
    why.clear();
    EXPECT_TRUE(declar("20240301", &why).isEmpty());
    EXPECT_TRUE(why.contains("AuthorizedPerson")) << why.toStdString();
}

TEST_F(VatRoutines, AProtocolPostsAndAnnulsWithBalancedBooksAndTheClosedPeriodIsRefused)
{
    TLedgerCheck ledger(db);
    // The balances are taken before anything is posted; Restored() compares against them once the
    // protocol has been annulled.
    const QMap<QString, qint64> before = ledger.Balances();
    QString why;
    const SqlResult posted = call("srv_PostProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001"}), &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(posted.rows.value(0).value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The base 166.67 at 20 % gives 33.334, rounded to 33.33, and the same 33.33 must be credited
    // to account 4532. total() gives 0.0 and not NULL when there are no rows, so a missing entry
    // would read as 0.00.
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
    // The same annulment with a day in the open period goes through, which shows that the refused
    // attempt left the protocol posted and still open to annulment.
    call("srv_AnnulProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001", "грешка", "20240320"}), &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(ledger.Restored(before), QStringList());
    EXPECT_EQ(value("SELECT Annul || ' ' || AnnulDescription FROM D_VATProtocol WHERE Id = 'VP-1-0001'"), "1 грешка");
    why.clear();
    call("srv_AnnulProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001", "", "20240321"}), &why);
    EXPECT_FALSE(why.isEmpty());
}

// The protocol's entries are the posting kit's: the VAT ledgers' document gives their kind (1), each balances the
// other (Bal_AccountType 2), the VAT groups are a setup row of the protocol's rate, the amounts in the document's
// currency stand beside them; the annulment a month later reverses them on its own day carrying the same, and the
// filed month keeps the protocol's own entries.
TEST_F(VatRoutines, AProtocolsEntriesAreCompletedByTheKitAndItsAnnulmentReversesThemOnItsDay)
{
    TLedgerCheck ledger(db);
    const QString account = value("SELECT GLAccount_Id FROM D_VATProtocol WHERE Id = 'VP-1-0001'");
    const QString vat = value("SELECT printf('%.2f', VATValue) FROM D_VATProtocol WHERE Id = 'VP-1-0001'");
    const QString percent = value("SELECT VATPercent FROM D_VATProtocol WHERE Id = 'VP-1-0001'");
    ASSERT_FALSE(account.isEmpty());
    // With a VAT of 0.00 the debit and credit sides would print alike and a reversal could not be
    // told from its original, so the checks below would prove nothing.
    ASSERT_NE(vat, "0.00");
    // Only %1, the Reversal flag, is filled by arg(); the printf formats such as %.2f and %s have
    // no digit after the percent sign and stay as they are. NULLs are printed as - or -1.00, so a
    // field left unfilled can't pass for an empty or zero one.
    const QString rows = QStringLiteral(
        "SELECT group_concat(r, ' | ') FROM (SELECT printf('%s %.2f/%.2f bal %s:%s kind %s acy %.2f/%.2f %s', "
        "GLAccount_Id, DebitAmount + 0.0, CreditAmount + 0.0, ifnull(Bal_AccountType, '-'), "
        "ifnull(Bal_AccountNo, '-'), ifnull(DocumentType, '-'), ifnull(Add_CurrencyDebitAmount + 0.0, -1), "
        "ifnull(Add_CurrencyCreditAmount + 0.0, -1), "
        "substr(PostingDate, 1, 8)) AS r FROM G_LEntry WHERE Document_Id = 'VP-1-0001' AND Reversal = %1 ORDER BY Id)");
    // Each entry's VAT groups name a row of the VAT posting setup at the protocol's rate.
    const QString groups =
        QStringLiteral(
            "SELECT count(*) FROM G_LEntry e WHERE e.Document_Id = 'VP-1-0001' AND EXISTS (SELECT 1 FROM "
            "G_VATPostingSetup s WHERE s.Comp_Id = e.Comp_Id AND s.VATBus_PostingGroup = e.VATBus_PostingGroup AND "
            "s.VATProd_PostingGroup = e.VATProd_PostingGroup AND s.VATPercent = %1)")
            .arg(percent);
    QString why;
    call("srv_PostProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001"}), &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(value(rows.arg(0)),
              QStringLiteral("%1 %2/0.00 bal 2:4532 kind 1 acy %2/0.00 20240315 | "
                             "4532 0.00/%2 bal 2:%1 kind 1 acy 0.00/%2 20240315")
                  .arg(account, vat));
    // EXISTS counts an entry once however many setup rows match it, so 2 means both entries of the
    // posting, and 4 after the annulment means both reversing entries too.
    EXPECT_EQ(value(groups), "2");

    call("srv_AnnulProtocol", texts({"1", "1", "SYSADMIN", "S-1", "VP-1-0001", "грешка", "20240410"}), &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The annulment must not touch the original entries: they keep their amounts, their day
    // 20240315 and Reversal 0.
    EXPECT_EQ(value(rows.arg(0)),
              QStringLiteral("%1 %2/0.00 bal 2:4532 kind 1 acy %2/0.00 20240315 | "
                             "4532 0.00/%2 bal 2:%1 kind 1 acy 0.00/%2 20240315")
                  .arg(account, vat));
    // The reversal keeps each account on its own side with the sign turned, and does not swap
    // debit and credit: with a VAT of 33.33 the debit entry 33.33/0.00 is answered by -33.33/0.00
    // on 20240410.
    EXPECT_EQ(value(rows.arg(1)),
              QStringLiteral("%1 -%2/0.00 bal 2:4532 kind 1 acy -%2/0.00 20240410 | "
                             "4532 0.00/-%2 bal 2:%1 kind 1 acy 0.00/-%2 20240410")
                  .arg(account, vat));
    EXPECT_EQ(value(groups), "4");
    EXPECT_EQ(value("SELECT group_concat(printf('%s %.2f', substr(PostingDate, 1, 8), VATAmount), ' | ') FROM "
                    "(SELECT * FROM G_VATEntry WHERE Document_Id = 'VP-1-0001' ORDER BY Id)"),
              QStringLiteral("20240315 %1 | 20240410 -%1").arg(vat));
    // The annulment adds no second VAT document. Both VAT entries hang on the same one and differ
    // by posting date and sign, so the month of each has to be told from its entry.
    EXPECT_EQ(value("SELECT count(*) FROM G_VATDocument WHERE Document_Id = 'VP-1-0001'"), "1");
}

// A document annulled in its own month leaves that month's ledger; annulled in the next month, the filed month keeps
// it and the annulling month's return carries the reversal. In both, each month's VAT in the return is the VAT of
// the entries posted in that month: a VAT protocol, a sale invoice (posted from SD-1-0002) and a purchase invoice.
struct TAnnulCase {
    const char *what;
    bool sale;          // side of the ledgers: sales (cell 20), purchases (full tax credit)
    const char *post;   // routine and document posted
    const char *doc;
    const char *month;   // the document's month, yyyymm
    // Empty stands for the document's own day and "+1" for the fifth day of the month after it.
    // The purchase cases use these because their document's date is read only after posting.
    const char *annulDay;
};

const TAnnulCase kAnnulCases[] = {
    {"a protocol annulled in its month", true, "srv_PostProtocol", "VP-1-0001", "202403", "20240320"},
    {"a protocol annulled next month", true, "srv_PostProtocol", "VP-1-0001", "202403", "20240410"},
    {"a sale annulled in its month", true, "srv_PostSale", "SD-1-0002", "202406", "20240610"},
    {"a sale annulled next month", true, "srv_PostSale", "SD-1-0002", "202406", "20240705"},
    {"a purchase annulled in its month", false, "srv_PostPurchase", "PD-1-0001", "", ""},
    {"a purchase annulled next month", false, "srv_PostPurchase", "PD-1-0001", "", "+1"},
};

// Found through the namespace of TAnnulCase; without it GoogleTest would describe a failed case by
// the bytes of the struct.
void PrintTo(const TAnnulCase &c, std::ostream *os)
{
    *os << c.what;
}

class VatAnnulments : public VatRoutines, public ::testing::WithParamInterface<TAnnulCase> {};

TEST_P(VatAnnulments, EachMonthsReturnIsTheVATOfItsEntriesAndAFiledMonthKeepsItsLinesWhenAnnulledLater)
{
    {
        const TAnnulCase &c = GetParam();
        TLedgerCheck ledger(db);
        QString why;
        QList<Variant> args = texts({"1", "1", "SYSADMIN", "S-1", c.doc});
        if (QByteArray(c.post) == "srv_PostSale") args << Variant::Null();
        const SqlResult posted = call(c.post, args, &why);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        QString document = QString::fromLatin1(c.doc);
        // A protocol is its own VAT document. A sale or purchase is posted from a source document
        // under a new id, which is the first element of the list in the second cell of the
        // routine's row.
        if (QByteArray(c.post) != "srv_PostProtocol")
            document = VarToStr(posted.rows.value(0).value(1).Elements().value(0));
        ASSERT_FALSE(document.isEmpty());
        const QString docDay = value(QStringLiteral("SELECT substr(DocumentDate, 1, 8) FROM G_VATDocument WHERE "
                                                    "Document_Id = '%1'")
                                         .arg(document));
        // An absent VAT document would not give eight characters, and every month below is worked
        // out from this day, so the test stops here.
        ASSERT_EQ(docDay.size(), 8);
        const QString month = docDay.left(6);
        if (*c.month) EXPECT_EQ(month, QString::fromLatin1(c.month));
        QString annulDay = QString::fromLatin1(c.annulDay);
        const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
        if (annulDay.isEmpty()) annulDay = docDay;
        // For a document of March 2024, first is 20240301, a month later is 20240401, and four
        // days more give 20240405.
        if (annulDay == u"+1") annulDay = first.addMonths(1).addDays(4).toString(QStringLiteral("yyyyMMdd"));
        const QString annulMonth = annulDay.left(6);
        auto returnOf = [&](const QString &m) {
            const QDate from = QDate::fromString(m + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
            // The two byte arrays are named because generate() takes bare pointers into them, and
            // they must live until it returns. For 202402 they hold 20240201 and 20240229, the day
            // before the first of the next month.
            const QByteArray f = from.toString(QStringLiteral("yyyyMMdd")).toLatin1();
            const QByteArray t = from.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
            generate(f.constData(), f.constData(), t.constData());
            QString fail;
            call("usp_GetVATMonthLedger", texts({"1", f.constData()}), &fail);
            // EXPECT is the only choice in this lambda: ASSERT returns without a value, and the
            // lambda returns a string.
            EXPECT_TRUE(fail.isEmpty()) << fail.toStdString();
            return value(
                QStringLiteral("SELECT printf('%.2f', %1) FROM G_VATMonthLedger WHERE Comp_Id = '1' AND Id = "
                               "'%2'")
                    .arg(c.sale ? QStringLiteral("SaleVATAmount") : QStringLiteral("PurchVATAmountFullTaxCredit"), m));
        };
        // The VAT of the side's entries posted in the month, read apart from the ledgers.
        auto entriesOf = [&](const QString &m) {
            // The month is taken from the entry's posting date and not from the document's date,
            // which is what puts a later reversal into the annulling month.
            return value(
                QStringLiteral("SELECT printf('%.2f', total(e.VATAmount)) FROM G_VATEntry e JOIN G_VATDocument "
                               "d ON d.Comp_Id = e.Comp_Id AND d.Document_Id = e.Document_Id WHERE e.Comp_Id = "
                               "'1' AND d.Side = %1 AND substr(e.PostingDate, 1, 6) = '%2'")
                    .arg(c.sale ? 1 : 0)
                    .arg(m));
        };
        // The return as it stood before the annulment, kept to compare with the rebuilt one.
        const QString filed = returnOf(month);
        EXPECT_EQ(filed, entriesOf(month));
        why.clear();
        const char *annulRoutine = QByteArray(c.post) == "srv_PostProtocol" ? "srv_AnnulProtocol" : "srv_AnnulDocument";
        QList<Variant> annulArgs = texts({"1", "1", "SYSADMIN", "S-1"});
        annulArgs << Variant(document);
        // The two annulling routines take different arguments after the document: the protocol's
        // takes the reason and the day, the other also needs the side before them and a null at
        // the end.
        if (QByteArray(annulRoutine) == "srv_AnnulProtocol")
            annulArgs << Variant(QStringLiteral("грешка")) << Variant(annulDay);
        else
            annulArgs << Variant(c.sale ? 1 : 0) << Variant(QStringLiteral("грешка")) << Variant(annulDay)
                      << Variant::Null();
        call(annulRoutine, annulArgs, &why);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_EQ(ledger.Faults(), QStringList());
        const QString ledgerTable = c.sale ? QStringLiteral("G_VATSalesLedger") : QStringLiteral("G_VATPurchLedger");
        // The ledgers are built again after the annulment, and this must happen before the count
        // below, which reads the lines just rebuilt.
        const QString inMonth = returnOf(month);
        const QString listed = value(QStringLiteral("SELECT count(*) FROM %1 WHERE Comp_Id = '1' AND TaxPeriod = '%2' "
                                                    "AND Document_Id = '%3'")
                                         .arg(ledgerTable, month, document));
        // In the document's own month the entry and its reversal cancel out, so the return still
        // equals the entries while the document has no line left.
        if (annulMonth == month) {
            EXPECT_EQ(inMonth, entriesOf(month));
            EXPECT_EQ(listed, "0");
        } else {
            EXPECT_EQ(inMonth, filed);
            EXPECT_EQ(listed, "1");
            // This call also builds the annulling month's ledger, so it has to come before the
            // count of its lines. The document is listed there once, besides its line in the filed
            // month.
            EXPECT_EQ(returnOf(annulMonth), entriesOf(annulMonth));
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1 WHERE Comp_Id = '1' AND TaxPeriod = '%2' AND "
                                           "Document_Id = '%3'")
                                .arg(ledgerTable, annulMonth, document)),
                      "1");
        }
    }
}

// Test names may hold only letters, digits and underscores, and the cases' descriptions contain
// blanks, so the index names each test.
INSTANTIATE_TEST_SUITE_P(Cases, VatAnnulments, ::testing::ValuesIn(kAnnulCases),
                         [](const ::testing::TestParamInfo<TAnnulCase> &i) { return std::to_string(i.index); });

TEST_F(VatRoutines, AProtocolDatedOnOrBeforeTheClosedDayIsNotPosted)
{
    // The closed day itself and a day well before it are both refused and leave the protocol
    // unposted without VAT entries. The day after, 20240101, is then accepted, which fixes the
    // boundary at 20231231 inclusive.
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

// The sales ledger's columns by the kinds of a document's entries: each rate's base and VAT in that rate's columns,
// the 0 % base in the column of the document's kind, a credit memo's in the same columns with its sign.
struct TSaleKind {
    const char *name;
    const char *docType;
    const char *kind;      // G_VATDocument.VATKind
    const char *entries;   // "rate:base:vat" separated by blanks
    const char *line;      // total | 20 % | 9 % | VOD | 0 % | exempt
};

const TSaleKind kSaleKinds[] = {
    {"20 %", "01", "20", "20:1000.00:200.00", "1000.00/200.00 | 1000.00/200.00 | 0.00/0.00 | 0.00 | 0.00 | 0.00"},
    {"9 %", "01", "9", "9:500.00:45.00", "500.00/45.00 | 0.00/0.00 | 500.00/45.00 | 0.00 | 0.00 | 0.00"},
    {"0 %", "01", "0", "0:300.00:0", "300.00/0.00 | 0.00/0.00 | 0.00/0.00 | 0.00 | 300.00 | 0.00"},
    {"exempt", "01", "EXEMPT", "0:250.00:0", "250.00/0.00 | 0.00/0.00 | 0.00/0.00 | 0.00 | 0.00 | 250.00"},
    {"VOD", "01", "VOD", "0:700.00:0", "700.00/0.00 | 0.00/0.00 | 0.00/0.00 | 700.00 | 0.00 | 0.00"},
    {"two rates", "01", "20", "20:113.24:22.65 9:31.48:2.83",
     "144.72/25.48 | 113.24/22.65 | 31.48/2.83 | 0.00 | 0.00 | 0.00"},
    {"credit memo of two rates", "03", "20", "20:-100.00:-20.00 9:-50.00:-4.50",
     "-150.00/-24.50 | -100.00/-20.00 | -50.00/-4.50 | 0.00 | 0.00 | 0.00"},
    {"VOD with a 20 % line", "01", "VOD", "0:700.00:0 20:100.00:20.00",
     "800.00/20.00 | 100.00/20.00 | 0.00/0.00 | 700.00 | 0.00 | 0.00"},
};

TEST_F(VatRoutines, EachRateOfASaleDocumentIsCountedInItsOwnColumns)
{
    // Each kind is a document of August 2024 (a month without demo documents), numbered in table order.
    int n = 0;
    for (const TSaleKind &k : kSaleKinds) {
        // The ids run K-1, K-2 and so on in table order, and the checking loop below counts again
        // from 0 to find the same documents. The number is padded to two digits, so the first is
        // 9000000001.
        const QString id = QStringLiteral("K-%1").arg(++n);
        db.Query(QStringLiteral("INSERT INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, "
                                "DocumentDate, Contr_TaxNo, Contr_Name, Subject, VATKind) VALUES ('1', ?1, 1, ?2, ?3, "
                                "'20240810', 'BG131558940', 'Автоцентър Витоша ЕАД', 'Стоки', ?4)"),
                 {Variant(id), Variant(QString::fromLatin1(k.docType)),
                  Variant(QStringLiteral("90000000%1").arg(n, 2, 10, QLatin1Char('0'))),
                  Variant(QString::fromLatin1(k.kind))});
        for (const QString &e : QString::fromLatin1(k.entries).split(u' ')) {
            const QStringList p = e.split(u':');
            // The parts of "rate:base:vat" are bound out of order, because the statement takes the
            // base, the VAT and then the rate.
            db.Query(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, "
                                    "VATAmount, VATPercent) VALUES ('1', ?1, 'x', '20240810', ?2, ?3, ?4)"),
                     {Variant(id), Variant(p[1].toDouble()), Variant(p[2].toDouble()), Variant(p[0].toDouble())});
        }
    }
    generate("20240801", "20240801", "20240831");
    n = 0;
    for (const TSaleKind &k : kSaleKinds) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f/%.2f | %.2f/%.2f | %.2f/%.2f | %.2f | %.2f | %.2f', "
                                       "TotalBase, TotalVAT, Base20, VAT20, Base9, VAT9, BaseVOD, Base0, BaseExempt) "
                                       "FROM G_VATSalesLedger WHERE TaxPeriod = '202408' AND Document_Id = 'K-%1'")
                            .arg(++n)),
                  QString::fromLatin1(k.line));
    }
    // After the loop n is the number of kinds, so a document with two rates must give one line and
    // not one for each rate.
    EXPECT_EQ(value("SELECT count(*) FROM G_VATSalesLedger WHERE TaxPeriod = '202408'").toInt(), n);

    // The return: cell 11 the 20 % bases, 13 and 24 the 9 % base and VAT, 14 the 0 %, 15 the VOD, 19 the exempt;
    // 01 and 20 their sums.
    QString why;
    call("usp_GetVATMonthLedger", texts({"1", "20240801"}), &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    // Cell 11 is 1000.00 + 113.24 - 100.00 + 100.00 = 1113.24. Cell 01 is 1113.24 + 481.48 +
    // 300.00 + 1400.00 = 3294.72, without the exempt 250.00, and cell 20 is 222.65 + 43.33 =
    // 265.98. The columns whose names end in 7 carry the 9 % amounts.
    EXPECT_EQ(value("SELECT printf('01 %.2f 11 %.2f 13 %.2f 14 %.2f 15 %.2f 19 %.2f 20 %.2f 21 %.2f 24 %.2f', "
                    "SaleVATBaseAmount, SaleVATBaseAmount20, SaleVATBaseAmount7, SaleVATBaseAmount0, "
                    "SaleVATBaseAmount0VOP, SaleVATBaseAmountFreeVopiPurch, SaleVATAmount, SaleVATAmount20, "
                    "SaleVATAmount7) FROM G_VATMonthLedger WHERE Comp_Id = '1' AND Id = '202408'"),
              "01 3294.72 11 1113.24 13 481.48 14 300.00 15 1400.00 19 250.00 20 265.98 21 222.65 24 43.33");
}

TEST_F(VatRoutines, ASaleEntryOfARateWithoutColumnsIsRefusedAndTheLedgerKept)
{
    generate("20240301", "20240301", "20240331");
    const QString before = value("SELECT group_concat(DocumentNo || printf(':%.2f', TotalBase)) FROM G_VATSalesLedger "
                                 "WHERE TaxPeriod = '202403'");
    // The added entry belongs to a document already in the March ledger but has a rate of 10 %,
    // for which the ledger has no columns.
    db.Query(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, "
                            "VATAmount, VATPercent) VALUES ('1', 'VAT-S-0001', '0000001201', '20240305', 10, 1, 10)"));
    QString why;
    // Called directly and not through generate(), which would count the expected refusal as a
    // failure.
    call("usp_GetSalesVATledgerNew", texts({"1", "20240301", "20240301", "20240331"}), &why);
    EXPECT_TRUE(why.contains("0000001201") && why.contains("10 %")) << why.toStdString();
    // Building a ledger replaces the period's lines, so a refusal halfway could leave the month
    // empty or partly filled; the earlier lines must still be there unchanged.
    EXPECT_EQ(value("SELECT group_concat(DocumentNo || printf(':%.2f', TotalBase)) FROM G_VATSalesLedger WHERE "
                    "TaxPeriod = '202403'"),
              before);
}

}   // namespace VatRoutinesTestUnit

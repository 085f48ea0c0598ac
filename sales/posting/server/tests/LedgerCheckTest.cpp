// The ledger checker of the test kit on a posted demo invoice: the books as the posting leaves them have no fault, and
// each way of spoiling them (a table of cases, one change each) is named; an annulment restores every balance, a
// posting alone does not.
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace LedgerCheckTestUnit {

class LedgerCheckTest : public RoutineDbTest {
protected:
    void SetUp() override { reopen(true); }
    // The demo database, with the demo invoice posted when asked.
    void reopen(bool posted)
    {
        OpenWith(BuiltPackages());
        if (!posted) return;
        const SqlResult r = db.CallProcedure(QStringLiteral("srv_PostSale"),
                                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                                              Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")),
                                              Variant(QStringLiteral("SD-1-0002")), Variant::Null()});
        const TVariantArray created = r.rows.value(0).value(1).Elements();
        invoice = VarToStr(created.value(0));
        payment = VarToStr(created.value(3));
    }
    QString invoice, payment;
};

TEST_F(LedgerCheckTest, ThePostedBooksHaveNoFault)
{
    ASSERT_FALSE(invoice.isEmpty());
    TLedgerCheck ledger(db);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

struct TSpoil {
    const char *sql;     // ?1 the invoice, ?2 its payment
    const char *fault;   // what the fault's text says
};

const TSpoil kSpoils[] = {
    {"UPDATE G_LEntry SET DebitAmount = DebitAmount + 0.01 WHERE Document_Id = ?1 AND GLAccount_Id = '411'",
     "debits 173.67, credits 173.66"},
    {"UPDATE G_VATEntry SET VATAmount = 28.95 WHERE Document_Id = ?1", "VAT entries 28.95, VAT accounts 28.94"},
    {"UPDATE G_VATEntry SET VATBase = 144.70 WHERE Document_Id = ?1",
     "VAT base at 20.00 %: entries 144.70, lines 144.72"},
    {"DELETE FROM G_VATEntry WHERE Document_Id = ?1", "no VAT entry"},
    // The document's rule: its VAT in its currency converted with its factor, a base set by hand in place of the
    // line's net value.
    {"UPDATE D_SaleInvoiceHeader SET CurrencyFactor = 1.95583 WHERE Id = ?1",
     "VAT at 20.00 %: entries 28.94, the base's 56.60"},
    {"UPDATE D_SaleInvoiceLine SET VATBaseAmount = TotalValue + 10 WHERE Master_Id = ?1 AND Line_No = 1",
     "VAT base at 20.00 %: entries 144.72, lines 154.72"},
    {"UPDATE G_ContragentEntry SET Opened = 1 WHERE Document_Id = ?1", "open with nothing remaining"},
    {"DELETE FROM G_ContragentEntryDetail WHERE ContragentEntry_Id IN (SELECT Id FROM G_ContragentEntry "
     "WHERE Document_Id = ?1)",
     "closed with 173.66 remaining"},
    {"INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, PostingDate, Contragent_Id, Amount) "
     "SELECT Comp_Id, Id, PostingDate, Contragent_Id, -200 FROM G_ContragentEntry WHERE Document_Id = ?1",
     "remaining -200.00 of an amount of 173.66"},
    {"UPDATE G_ContragentEntryDetail SET Amount = Amount - 1 WHERE ContragentEntry_Id IN (SELECT Id FROM "
     "G_ContragentEntry WHERE Document_Id = ?1)",
     "without its counterpart"},
    {"DELETE FROM G_ContragentEntryDetail WHERE ContragentEntry_Id IN (SELECT Id FROM G_ContragentEntry "
     "WHERE Document_Id = ?2)",
     "without its counterpart"},
    {"DELETE FROM G_ContragentEntryDetail", "is not applied to document"},
    {"UPDATE N_SeriesNo SET LastNo = LastNo - 1 WHERE Serie_Id = 'SINV'", "moved back from 2000000042 to 2000000041"},
    {"UPDATE D_SaleInvoiceHeader SET Annulled = 1 WHERE Id = ?1", "reversed VAT at 20.00 % is 0.00 of 28.94"},
    // The payment reversed twice (by its own annulment and again by its invoice's).
    {"INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, DebitAmount, CreditAmount, "
     "Reversal) SELECT Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, -DebitAmount, -CreditAmount, 1 "
     "FROM G_LEntry, (SELECT 1 UNION ALL SELECT 2) WHERE Document_Id = ?2 AND Reversal = 0",
     "account 501 reversed -347.32 of 173.66"},
    {"INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, DebitAmount, CreditAmount, "
     "Reversal) SELECT Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, -DebitAmount, -CreditAmount, 1 "
     "FROM G_LEntry WHERE Document_Id = ?2 AND GLAccount_Id = '501'",
     "account 411 not reversed with the rest of the document"},
    {"INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, DebitAmount, CreditAmount, "
     "Reversal) SELECT Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, -DebitAmount, -CreditAmount, 1 "
     "FROM G_LEntry WHERE Document_Id = ?2",
     "stands and its entries are reversed"},
    {"UPDATE G_LJnlLine_Archive SET Annul = 1 WHERE Id = ?2", "is annulled and its entries stand"},
    {"UPDATE G_ContragentEntry SET Annul = 1 WHERE Document_Id = ?2", "annulled ones sum to -173.66"},
};

TEST_F(LedgerCheckTest, EachSpoilingIsNamed)
{
    for (const TSpoil &s : kSpoils) {
        SCOPED_TRACE(s.sql);
        reopen(true);
        TLedgerCheck ledger(db);
        SqlParams p;
        p.positional = {Variant(invoice), Variant(payment)};
        db.Query(QString::fromUtf8(s.sql), p);
        EXPECT_TRUE(ledger.Faults().join(u'\n').contains(QString::fromUtf8(s.fault)))
            << ledger.Faults().join(u'\n').toStdString();
    }
}

TEST_F(LedgerCheckTest, APostingMovesTheBalancesAndItsAnnulmentRestoresThem)
{
    TLedgerCheck ledger(db);
    const QMap<QString, qint64> posted = ledger.Balances();
    EXPECT_TRUE(posted.contains(QStringLiteral("GL 1/702")));
    reopen(false);   // the demo books before the posting
    const QMap<QString, qint64> before = TLedgerCheck(db).Balances();
    reopen(true);
    EXPECT_EQ(ledger.Restored(posted), QStringList());
    // The posting added the document's 144.72 to the revenue (a credit) the demo books had before it.
    const qint64 revenue = before.value(QStringLiteral("GL 1/702"));
    EXPECT_LT(revenue, 0);
    EXPECT_TRUE(ledger.Restored(before).contains(
        QStringLiteral("GL 1/702: %1 before, %2 now")
            .arg(QString::number(revenue / 100.0, 'f', 2), QString::number((revenue - 14472) / 100.0, 'f', 2))))
        << ledger.Restored(before).join(u'\n').toStdString();
    const SqlResult r = db.CallProcedure(QStringLiteral("srv_AnnulDocument"),
                                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                                          Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")),
                                          Variant(invoice), Variant(2), Variant(QStringLiteral("x")),
                                          Variant(QStringLiteral("20240610")), Variant::Null()});
    EXPECT_EQ(r.rows.value(0).value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Restored(before), QStringList());
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace LedgerCheckTestUnit

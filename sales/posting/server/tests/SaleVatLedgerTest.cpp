// The sale posting lists its invoice for the sales VAT ledger and an annulment in its month takes it out; an invoice of two rates
// is counted in the columns of each; the demo database's books as they are made have no fault the ledger checker
// names.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace SaleVatLedgerTestUnit {

class SaleVatLedgerTest : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QList<Variant> call(const QString &routine, const QList<Variant> &args)
    {
        return db.CallProcedure(routine, args).rows.value(0);
    }
    // Posts the demo sale document SD-1-0002 (4.6.2024, customer 3, 144.72 + 28.94 VAT at 20 %): the invoice's id.
    QString post()
    {
        const QList<Variant> r =
            call(QStringLiteral("srv_PostSale"),
                 {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
                  Variant(QStringLiteral("S-1")), Variant(QStringLiteral("SD-1-0002")), Variant::Null()});
        return VarToStr(r.value(1).Elements().value(0));
    }
    // The sales VAT ledger of June 2024 as the VAT routine builds it: "number partner base/VAT/base20/VAT20" per line.
    QStringList juneLedger()
    {
        call(QStringLiteral("usp_GetSalesVATledgerNew"),
             {Variant(QStringLiteral("1")), Variant(QStringLiteral("20240601")), Variant(QStringLiteral("20240601")),
              Variant(QStringLiteral("20240630"))});
        QStringList out;
        for (const auto &r : db.Query(QStringLiteral("SELECT DocumentNo, Contr_TaxNo, printf('%.2f/%.2f/%.2f/%.2f', "
                                                     "TotalBase, TotalVAT, Base20, VAT20) FROM G_VATSalesLedger WHERE "
                                                     "Comp_Id = '1' AND TaxPeriod = '202406' ORDER BY Line_No"))
                                 .rows)
            out << QStringLiteral("%1 %2 %3").arg(VarToStr(r[0]), VarToStr(r[1]), VarToStr(r[2]));
        return out;
    }
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
};

TEST_F(SaleVatLedgerTest, APostedInvoiceIsInTheSalesLedgerUntilItIsAnnulled)
{
    const QStringList before = juneLedger();
    const QString invoice = post();
    ASSERT_FALSE(invoice.isEmpty());
    const QString number =
        value(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = '%1'").arg(invoice));
    const QString taxNo = value(QStringLiteral("SELECT VATRegistrationNo FROM N_Contragent WHERE Id = '3'"));
    ASSERT_FALSE(taxNo.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT Side || ' ' || DocType || ' ' || DocumentDate || ' ' || VATKind || ' ' || "
                                   "Subject FROM G_VATDocument WHERE Document_Id = '%1'")
                        .arg(invoice)),
              QStringLiteral("1 01 20240604 20 Стоки"));
    const QStringList posted = juneLedger();
    EXPECT_EQ(posted.size(), before.size() + 1);
    EXPECT_TRUE(posted.contains(QStringLiteral("%1 %2 144.72/28.94/144.72/28.94").arg(number, taxNo)))
        << posted.join(u'\n').toStdString();

    const QList<Variant> r =
        call(QStringLiteral("srv_AnnulDocument"),
             {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
              Variant(QStringLiteral("S-1")), Variant(invoice), Variant(1), Variant(QStringLiteral("x")),
              Variant(QStringLiteral("20240610")), Variant::Null()});
    ASSERT_EQ(r.value(0).ToInt(), 0);
    // Annulled in its own month: the month's ledger is as before the posting (the document stays listed for a later
    // period's reversal).
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_VATDocument WHERE Document_Id = '%1'").arg(invoice)),
              QStringLiteral("1"));
    EXPECT_EQ(juneLedger(), before);
}

// The kinds the ledger counts a posted invoice by: a document kept out of the VAT ledger is not listed; 0 % to a
// customer of the EU's VAT group is an intra-Community supply, to another a 0 % supply; 9 % is its own rate.
struct TKind {
    const char *change;   // on SD-1-0002 and its customer before the posting
    const char *kind;     // G_VATDocument.VATKind, empty: no row
};

const TKind kKinds[] = {
    {"UPDATE D_SaleHeader SET DoNotIncInVATLedger = 1 WHERE Id = 'SD-1-0002'", ""},
    {"UPDATE D_SaleLine SET VATPercent = 0 WHERE Master_Id = 'SD-1-0002'; "
     "UPDATE N_Contragent SET VATBus_PostingGroup = 'ЕС' WHERE Id = '3'",
     "VOD"},
    {"UPDATE D_SaleLine SET VATPercent = 0 WHERE Master_Id = 'SD-1-0002'", "0"},
    {"UPDATE D_SaleLine SET VATPercent = 9 WHERE Master_Id = 'SD-1-0002'", "9"},
    // Two rates: the kind is the larger base's rate (the ledger counts each rate in its own columns).
    {"UPDATE D_SaleLine SET VATPercent = 9 WHERE Id = 'SL-1-0004'", "20"},
    {"UPDATE D_SaleLine SET VATPercent = 9 WHERE Id = 'SL-1-0003'", "9"},
    // A 0 % line beside a 20 % one to a customer of the EU's group: its 0 % base is an intra-Community supply,
    // however small.
    {"UPDATE D_SaleLine SET VATPercent = 0 WHERE Id = 'SL-1-0004'; "
     "UPDATE N_Contragent SET VATBus_PostingGroup = 'ЕС' WHERE Id = '3'",
     "VOD"},
};

TEST_F(SaleVatLedgerTest, TheKindOfAnInvoicesBase)
{
    for (const TKind &k : kKinds) {
        SCOPED_TRACE(k.change);
        SetUp();
        db.ExecScript(QString::fromUtf8(k.change));
        TLedgerCheck ledger(db);
        const QString invoice = post();
        ASSERT_FALSE(invoice.isEmpty());
        EXPECT_EQ(value(QStringLiteral("SELECT VATKind FROM G_VATDocument WHERE Document_Id = '%1'").arg(invoice)),
                  QString::fromUtf8(k.kind));
        EXPECT_EQ(ledger.Faults(), QStringList());
    }
}

// A document of two rates (line 1 at 20 %, line 2 at 9 %) posted and listed: the invoice's VAT entry of each rate,
// the sales ledger's line with each rate's base and VAT in that rate's columns, and the return's cells of both.
TEST_F(SaleVatLedgerTest, ATwoRateInvoiceIsCountedInTheColumnsOfBothRates)
{
    db.ExecScript(QStringLiteral("UPDATE D_SaleLine SET VATPercent = 9, VATProdPostGroup_Id = 'ДДС9' WHERE Id = "
                                 "'SL-1-0004'"));
    TLedgerCheck ledger(db);
    const QString invoice = post();
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(ledger.Faults(), QStringList());
    // 113.24 at 20 % is 22.65, 31.48 at 9 % is 2.83.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(printf('%g:%.2f/%.2f', VATPercent, VATBase, VATAmount), ' ') "
                                   "FROM (SELECT * FROM G_VATEntry WHERE Document_Id = '%1' ORDER BY VATPercent)")
                        .arg(invoice)),
              QStringLiteral("9:31.48/2.83 20:113.24/22.65"));
    juneLedger();
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f/%.2f %.2f/%.2f %.2f/%.2f %.2f %.2f %.2f', TotalBase, TotalVAT, "
                                   "Base20, VAT20, Base9, VAT9, BaseVOD, Base0, BaseExempt) FROM G_VATSalesLedger "
                                   "WHERE TaxPeriod = '202406' AND Document_Id = '%1'")
                        .arg(invoice)),
              QStringLiteral("144.72/25.48 113.24/22.65 31.48/2.83 0.00 0.00 0.00"));
    call(QStringLiteral("usp_GetVATMonthLedger"), {Variant(QStringLiteral("1")), Variant(QStringLiteral("20240601"))});
    const QString cells = value(QStringLiteral(
        "SELECT printf('%.2f %.2f %.2f %.2f %.2f %.2f', SaleVATBaseAmount, SaleVATBaseAmount20, SaleVATBaseAmount7, "
        "SaleVATAmount, SaleVATAmount20, SaleVATAmount7) FROM G_VATMonthLedger WHERE Comp_Id = '1' AND Id = '202406'"));
    const QString ledgerSums = value(QStringLiteral(
        "SELECT printf('%.2f %.2f %.2f %.2f %.2f %.2f', total(Base20 + Base9 + Base0 + BaseVOD), total(Base20), "
        "total(Base9), total(VAT20 + VAT9), total(VAT20), total(VAT9)) FROM G_VATSalesLedger WHERE Comp_Id = '1' AND "
        "TaxPeriod = '202406'"));
    EXPECT_EQ(cells, ledgerSums);
    EXPECT_TRUE(cells.contains(QStringLiteral(" 31.48 ")) && cells.endsWith(QStringLiteral(" 2.83")))
        << cells.toStdString();
}

// The demo data's books: every posted invoice has its VAT and general-ledger entries, every VAT entry its VAT
// accounts' entries, every contragent entry and payment its applications.
TEST_F(SaleVatLedgerTest, TheDemoBooksHaveNoFault)
{
    TLedgerCheck demo(db);
    EXPECT_EQ(demo.Known(), QStringList());
    // The demo's posted invoices of sales/sources are in the books; four are in the VAT ledger of May 2024, the two
    // gathered by the demo's global invoice are outside it.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Document_Id, ' ') FROM (SELECT Document_Id FROM G_VATDocument "
                                   "WHERE Document_Id LIKE 'GSRC-1-%' ORDER BY Document_Id)")),
              QStringLiteral("GSRC-1-0001 GSRC-1-0002 GSRC-1-0003 GSRC-1-0004"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(DocumentNo || ':' || Remaining, ' ') FROM (SELECT "
                                   "v.DocumentNo, v.Remaining FROM dv_ContragentEntry v WHERE v.Document_Id LIKE "
                                   "'GSRC-1-%' ORDER BY v.DocumentNo)")),
              QStringLiteral("ФГ-0000000901:0.0 ФГ-0000000902:0.0 ФГ-0000000903:0.0 ФГ-0000000904:0.0 "
                             "ФГ-0000000905:0.0 ФГ-0000000906:0.0"));
}

}   // namespace SaleVatLedgerTestUnit

// The payment generation screen against the real application server, opened from the cash receipts journal by
// "Генерира плащания" for a contragent with three open sale entries of 100.00, 80.00 and 50.00 (in due-date order):
// the marked sum, the distribution of an amount in due-date order (a table of cases written from the rule) and the
// lines the journal gets; the penalties computed up to a day (a table of cases) and the day charged up to stored on
// the server at once; the purchase entries' screen shows no penalty controls.
#include "base/office/uEdGeneratePayments.h"
#include "base/office/uPaymentJournal.h"

#include "appserver/db/Database.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace GeneratePaymentsTestUnit {

namespace {

class GeneratePaymentsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("generate-payments"));
        if (HasFatalFailure()) return;
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        // Contragent 6 owes three sale entries.
        // (as a posting writes entries: by the server's own connection, no session writes them)
        Database db;
        db.Open(server->DbPath(), QString());
        db.ExecScript(
            QStringLiteral("INSERT INTO G_ContragentEntry (Id, Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                           "DocumentNo, Gen_PostingType, PostingDate, DueDate, Amount, Opened) VALUES "
                           "(901, '1', '1', '6', 'T-2', 'Т-0002', 1, '20240301', '20240315', 80, 1), "
                           "(902, '1', '1', '6', 'T-1', 'Т-0001', 1, '20240301', '20240310', 100, 1), "
                           "(903, '1', '1', '6', 'T-3', 'Т-0003', 1, '20240301', '20240320', 50, 1)"));
    }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    TrdmCorvanClient &admin()
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return peek->S();
    }
    // The journal 830 with a line of contragent 6, and the generation screen opened from it.
    TfEdGeneratePayments *generate(TfPaymentJournal *&journal)
    {
        EXPECT_EQ(RequestForm(830, {so_Normal}), 0);
        journal = FindOpenScreen<TfPaymentJournal>();
        if (!journal) return nullptr;
        journal->cdsMaster->Append();
        journal->cdsMaster->FieldByName("Contragent_Id")->SetValue(Variant(QStringLiteral("6")));
        journal->acGenPayment->Execute();
        return FindOpenScreen<TfEdGeneratePayments>();
    }
    std::unique_ptr<TTestClient> peek;
};

QStringList column(TDataSet *ds, const char *field)
{
    QStringList out;
    for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
    return out;
}

}   // namespace

TEST_F(GeneratePaymentsTest, TheMarkedEntriesBecomeLinesOfTheJournalByTheDistributedAmount)
{
    const struct {
        const char *amount;
        bool markAll;
        QStringList documents, amounts;
        const char *message;   // the undistributed amount's message, or nullptr
    } cases[] = {
        {"0.00", true, {"T-1", "T-2", "T-3"}, {"100", "80", "50"}, nullptr},
        {"150.00", true, {"T-1", "T-2"}, {"100", "50"}, nullptr},
        {"300.00", true, {"T-1", "T-2", "T-3"}, {"100", "80", "50"}, "70.00"},
        {"100.00", false, {"T-1"}, {"100"}, nullptr},   // no mark: the walk takes every entry in due-date order
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        TfPaymentJournal *j = nullptr;
        TfEdGeneratePayments *g = generate(j);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(column(g->cdsMaster, "Document_Id"), (QStringList{"T-1", "T-2", "T-3"}));
        EXPECT_EQ(g->edtTotalRemaining->Text(), "230.00");
        EXPECT_TRUE(g->dtpPenalty->Visible());
        if (c.markAll) {
            g->acMarkAll->Execute();
            EXPECT_DOUBLE_EQ(g->SumSelected(), 230.0);
            EXPECT_EQ(g->FMarkCount, 3);
        }
        g->edAmount->SetText(QString::fromLatin1(c.amount));
        if (c.message) ui.ExpectMessage(mrOk, QString::fromLatin1(c.message));
        g->acSelect->Execute();
        EXPECT_EQ(column(j->cdsMaster, "AppliesToDoc_Id"), c.documents);
        EXPECT_EQ(column(j->cdsMaster, "Amount_LCY"), c.amounts);
        EXPECT_EQ(column(j->cdsMaster, "Contragent_Id").value(0), "6");
        j->acCancel->Execute();
        FreeScreens();
    }
}

// The open entries show their columns headed in Bulgarian (the queries 980 and 982 have their field descriptions),
// the keys hidden; an entry is marked by itself and the marked sum follows it.
TEST_F(GeneratePaymentsTest, TheOpenEntriesShowBulgarianColumnsAndAreMarkedOneByOne)
{
    TfPaymentJournal *j = nullptr;
    TfEdGeneratePayments *g = generate(j);
    ASSERT_NE(g, nullptr);
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList shown, unnamed;
    for (TField *f : g->cdsMaster->Fields()) {
        if (!f->Visible()) continue;
        shown << f->DisplayLabel();
        if (f->DisplayLabel() == f->FieldName() || !cyrillic.match(f->DisplayLabel()).hasMatch())
            unnamed << f->FieldName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u',').toStdString();
    for (const char *caption : {"Маркиран", "Документ №", "Контрагент", "Падеж", "Остатък"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(caption))) << caption;
    for (const char *key : {"Id", "Document_Id", "Contragent_Id", "Gen_PostingType"})
        EXPECT_FALSE(g->cdsMaster->FieldByName(QLatin1String(key))->Visible()) << key;
    TField *marked = g->cdsMaster->FieldByName(QStringLiteral("Marked"));
    EXPECT_FALSE(marked->ReadOnly());
    ASSERT_TRUE(g->cdsMaster->Locate(QStringLiteral("Document_Id"), Variant(QStringLiteral("T-2")), {}));
    g->cdsMaster->Edit();
    marked->SetValue(Variant(1));
    g->cdsMaster->Post();
    EXPECT_DOUBLE_EQ(g->SumSelected(), 80.0);
    ASSERT_TRUE(g->cdsMaster->Locate(QStringLiteral("Document_Id"), Variant(QStringLiteral("T-3")), {}));
    g->cdsMaster->Edit();
    marked->SetValue(Variant(1));
    g->cdsMaster->Post();
    EXPECT_DOUBLE_EQ(g->SumSelected(), 130.0);
    j->acCancel->Execute();
}

TEST_F(GeneratePaymentsTest, PenaltiesAreComputedUpToTheDayAndTheDayChargedIsStored)
{
    ASSERT_EQ(admin().ExecuteSQLScript(QStringLiteral("UPDATE N_Contragent SET PunitiveInterestPerDay = 0.05 WHERE "
                                                      "Comp_Id = '1' AND Id = '6'")),
              0);
    TfPaymentJournal *j = nullptr;
    TfEdGeneratePayments *g = generate(j);
    ASSERT_NE(g, nullptr);
    const struct {
        TDateTime day;
        QStringList penalties;   // T-1 (due 10.03, 100.00), T-2 (15.03, 80.00), T-3 (20.03, 50.00)
    } cases[] = {
        {EncodeDate(2024, 3, 15), {"0.2", "0", "0"}},         // 4 days of 100.00 at 0.05 %
        {EncodeDate(2024, 3, 10), {"0", "0", "0"}},           // the due date itself
        {EncodeDate(2024, 4, 9), {"1.45", "0.96", "0.48"}},   // 29, 24 and 19 days (0.475 rounds up)
    };
    for (const auto &c : cases) {
        g->dtpPenalty->SetDateTime(c.day);
        g->acCalculatePenalty->Execute();
        EXPECT_EQ(column(g->cdsMaster, "PenaltyAmount"), c.penalties);
    }
    // Only marked rows count into the penalty sum.
    g->cdsMaster->First();
    g->cdsMaster->Edit();
    g->cdsMaster->FieldByName("Marked")->SetValue(Variant(1));
    g->cdsMaster->Post();
    EXPECT_EQ(g->edPenaltySum->Text(), "1.45");
    // The day charged up to is stored at once on the posted line's or invoice's own row: a bare entry has none, and the
    // user is told that the day is not kept.
    g->cdsMaster->Edit();
    ui.ExpectMessage(mrOk, QStringLiteral("не е записана"));
    g->cdsMaster->FieldByName("LastPenaltyDate")->SetValue(Variant(EncodeDate(2024, 3, 31)));
    g->cdsMaster->Post();
    // The purchase entries' screen has no penalty controls.
    FreeScreens();
    ASSERT_EQ(RequestForm(982, {so_Normal}), 0);
    TfEdGeneratePayments *p = FindOpenScreen<TfEdGeneratePayments>();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->dtpPenalty->Visible());
    EXPECT_FALSE(p->acGenPenalty->Visible());
}

// A vendor with one open entry (6: PI-2024-0003, 9600.00 owed): "Генерира плащания" on the payments of invoices takes
// the entry at once, as a payment of its remainder (9600.00, not the payable's -9600.00), a purchase line (1).
TEST_F(GeneratePaymentsTest, AVendorsOnlyOpenEntryIsPaidByItsRemainder)
{
    ASSERT_EQ(RequestForm(1040, {so_Normal}), 0);
    TfPaymentJournal *j = FindOpenScreen<TfPaymentJournal>();
    ASSERT_NE(j, nullptr);
    j->cdsMaster->Append();
    j->cdsMaster->FieldByName("AccountType")->SetValue(Variant(0));
    j->cdsMaster->FieldByName("Contragent_Id")->SetValue(Variant(QStringLiteral("6")));
    j->acGenPayment->Execute();
    EXPECT_EQ(FindOpenScreen<TfEdGeneratePayments>(), nullptr) << "one entry is taken without the list";
    EXPECT_EQ(column(j->cdsMaster, "AppliesToDoc_Id"), QStringList{"PI-2024-0003"});
    EXPECT_EQ(column(j->cdsMaster, "Amount_LCY"), QStringList{"9600"});
    EXPECT_EQ(column(j->cdsMaster, "Gen_PostingType"), QStringList{"1"});
    j->acCancel->Execute();
}

// The day charged up to, typed on an invoice's row, is stored on the posted invoice by the server's routine (that
// column alone; posted invoices take no other write) and read back with the row.
TEST_F(GeneratePaymentsTest, ThePenaltyDayTypedOnAnInvoiceRowIsKeptOnTheServer)
{
    // The demo document SD-1-0003 of contragent 5, paid by bank transfer: posted, its invoice stays open.
    Variant created;
    ASSERT_EQ(admin().PostSale(QStringLiteral("SD-1-0003"), created, Variant::Null()), 1);
    const QString invoice = VarToStr(created.Elements().value(0));
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(RequestForm(830, {so_Normal}), 0);
    TfPaymentJournal *j = FindOpenScreen<TfPaymentJournal>();
    ASSERT_NE(j, nullptr);
    j->cdsMaster->Append();
    j->cdsMaster->FieldByName("Contragent_Id")->SetValue(Variant(QStringLiteral("5")));
    j->acGenPayment->Execute();
    TfEdGeneratePayments *g = FindOpenScreen<TfEdGeneratePayments>();
    ASSERT_NE(g, nullptr);
    auto stored = [&]() {
        Variant v;
        admin().RequestValue(
            -1,
            QStringLiteral("SELECT '' || LastPenaltyDate AS Day FROM D_SaleInvoiceHeader WHERE Id = '%1'").arg(invoice),
            QStringLiteral("Day"), Variant::Null(), v, false);
        return VarToStr(v);
    };
    EXPECT_EQ(stored(), QString());
    bool found = false;
    for (g->cdsMaster->First(); !g->cdsMaster->Eof(); g->cdsMaster->Next())
        if (g->cdsMaster->FieldByName("Document_Id")->AsString() == invoice) {
            found = true;
            break;
        }
    ASSERT_TRUE(found);
    g->cdsMaster->Edit();
    g->cdsMaster->FieldByName("LastPenaltyDate")->SetValue(Variant(EncodeDate(2024, 6, 30)));
    g->cdsMaster->Post();
    EXPECT_EQ(stored(), QStringLiteral("20240630"));
    // Cleared: the day goes.
    g->cdsMaster->Edit();
    g->cdsMaster->FieldByName("LastPenaltyDate")->SetValue(Variant::Null());
    g->cdsMaster->Post();
    EXPECT_EQ(stored(), QString());
}

}   // namespace GeneratePaymentsTestUnit

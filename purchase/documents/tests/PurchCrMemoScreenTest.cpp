// The purchase credit memo card (10181) against a server: a sub-type chosen for a memo that names the vendor's
// invoice must agree with that invoice on the VAT ledger (no such invoice counts as entered), else the choice is
// cleared and said; a memo naming no invoice takes any sub-type.
#include "purchase/documents/uPurchKinds.h"

#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace PurchCrMemoScreenTestUnit {

namespace {

// Every box answered with its Yes (else OK); what was shown is kept.
class TAnsweringUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    QStringList Shown;
};

class PurchCrMemoScreenTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("purch-crmemo-screen"));
        SetUIService(&answers);
    }
    void TearDown() override
    {
        FreeScreens();
        SetUIService(&ui);
        ScreenServerTest::TearDown();
    }
    TAnsweringUI answers;
};

}   // namespace

// The demo memo КД00000001 names the vendor's invoice 0000004711, of which the company has no posted invoice (it
// counts as entered in the VAT ledger): with the memo entered too the sub-type chosen stays; with the memo kept out
// of the ledger it is cleared and said; with no invoice named it stays whatever the memo's ledger flag.
TEST_F(PurchCrMemoScreenTest, ASubTypeMustAgreeWithTheCorrectedInvoicesVATLedger)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    struct TCase {
        const char *name;
        int notInLedger;
        bool namesInvoice;
        bool kept;
    };
    const TCase cases[] = {
        {"both in the ledger", 0, true, true},
        {"the memo kept out", 1, true, false},
        {"no invoice named", 1, false, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        answers.Shown.clear();
        const Variant filter =
            FilterRows().Where(QStringLiteral("D_PurchHeader.Id"), QStringLiteral("="), QStringLiteral("PD-1-0201"));
        EXPECT_EQ(RequestForm(10181, {so_Normal}, filter), 0);
        auto *memo = FindOpenScreen<TfEdPurchCrMemo>();
        ASSERT_NE(memo, nullptr);
        TClientDataSet *m = memo->cdsMaster;
        ASSERT_EQ(m->FieldByName(QStringLiteral("ToInvoiceNo"))->AsString(), QStringLiteral("0000004711"));
        m->Edit();
        m->FieldByName(QStringLiteral("DoNotIncInVATLedger"))->SetAsInteger(c.notInLedger);
        if (!c.namesInvoice) m->FieldByName(QStringLiteral("ToInvoiceNo"))->Clear();
        m->FieldByName(QStringLiteral("DocSubType_Id"))->SetAsString(QStringLiteral("502"));
        EXPECT_EQ(m->FieldByName(QStringLiteral("DocSubType_Id"))->AsString(),
                  c.kept ? QStringLiteral("502") : QString());
        // Kept, the sub-type's own rule runs (it may ask about the lines' prices); cleared, only the refusal is said.
        const QString refusal =
            QStringLiteral("Подвидът документ не съответства на фактурата, към която е известието!");
        if (c.kept)
            EXPECT_FALSE(answers.Shown.contains(refusal)) << answers.Shown.join(u'|').toStdString();
        else
            EXPECT_EQ(answers.Shown, QStringList{refusal});
        m->Cancel();
        FreeScreens();
    }
}

}   // namespace PurchCrMemoScreenTestUnit

// The advance payment invoice's card (11051) against a server: it shows the company's advance invoices only; a new
// advance starts with its one line on the sales setup's advance account; a save with a line without an account is
// refused with the error, the line kept as typed and nothing written.
#include "sales/prepayment/uEdSaleAdvancePayment.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace AdvanceCardTestUnit {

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

class AdvanceCardTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("advance-card"));
        SetUIService(&answers);
    }
    void TearDown() override
    {
        FreeScreens();
        SetUIService(&ui);
        peek.reset();
        ScreenServerTest::TearDown();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    static QString text(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    TAnsweringUI answers;
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(AdvanceCardTest, ANewAdvanceStartsWithItsLineAndALineWithoutAnAccountIsRefusedAndKept)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(RequestForm(11051, {so_Normal}), 0);
    auto *card = FindOpenScreen<TfEdSaleAdvancePayment>();
    ASSERT_NE(card, nullptr);
    // The company's advance invoice only: its sale documents stay on their own screens.
    EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(text(card->cdsMaster, "Id"), "ADV-1-0001");
    EXPECT_EQ(card->pblPostForm_id, 11071);

    card->acInsertRecord->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    ASSERT_TRUE(card->cdsDetail->State() == dsInsert || card->cdsDetail->RecordCount() == 1);
    EXPECT_EQ(text(card->cdsDetail, "Type"), "2");
    EXPECT_EQ(text(card->cdsDetail, "Code"), "412");
    EXPECT_EQ(text(card->cdsDetail, "Quantity"), "1");

    // No account on the line, an amount typed: the save is refused and the line stays as typed.
    card->cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(QString());
    card->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(300);
    const QString before = stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader"));
    answers.Shown.clear();
    card->acSave->Execute();
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("Не е избрана сметка за авансово плащане")))
        << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->cdsDetail->RecordCount(), 1);
    EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 300.0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader")), before);
    card->acCancel->Execute();
}

}   // namespace AdvanceCardTestUnit

// A save the server refuses says why in the box the user reads: the currency rates screen (FormID 140), opened as
// the menu opens it against the server program, saves a rate the database's rules refuse, and the box names the
// field or the rule by the screen's captions; nothing is saved and the row stays on screen.
#include "base/formbases/BaseEditGrid.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "testkit/ServerProgramFixture.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaveRefusalTestUnit {

namespace {
class SaveRefusalTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("save-refusal"), ProgramBeside(), QString()); }
};
}   // namespace

TEST_F(SaveRefusalTest, ARefusedSaveNamesTheFieldOrTheRuleInTheMessageBox)
{
    if (!GetRegisterFormClass(QStringLiteral("TfEdCurrencyRates")))
        LoadPackage(QCoreApplication::applicationDirPath() + QStringLiteral("/libLexicor.so"));
    login("SYSADMIN", "admin", "1");
    const struct {
        const char *what;
        int year, month, day;
        double rate;
        const char *reason;
    } cases[] = {
        {"a rate of 0", 2024, 12, 1, 0.0, "Записът не спазва правилото „Курс“ > 0."},
        {"a second rate of a day", 2024, 4, 1, 1.8, "Вече има запис със същата стойност на „Валута“, „От дата“"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RequestForm(140, {so_Normal}), 0);
        auto *rates = FindOpenScreen<TfBaseEditGrid>();
        ASSERT_NE(rates, nullptr);
        ASSERT_EQ(rates->ClassName(), QStringLiteral("TfEdCurrencyRates"));
        const int before = rates->cdsMaster->RecordCount();
        rates->cdsMaster->Append();
        rates->cdsMaster->FieldByName("Currency_Id")->SetAsString(QStringLiteral("USD"));
        rates->cdsMaster->FieldByName("StartingDate")->SetAsDateTime(EncodeDate(c.year, c.month, c.day));
        rates->cdsMaster->FieldByName("Rate")->SetAsFloat(c.rate);
        rates->cdsMaster->Post();
        // The box says that nothing was saved, and why.
        ui.ExpectMessage(mrOk, QStringLiteral("Сървърът не прие промените"));
        rates->acSave->Execute();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        const QList<TShownItem> boxes = ui.ShownOf(TShownKind::MessageBox);
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.last().Box.Text.contains(QString::fromUtf8(c.reason))) << boxes.last().Box.Text.toStdString();
        EXPECT_FALSE(rates->pblSuccessSave);
        EXPECT_EQ(rates->cdsMaster->RecordCount(), before + 1);   // the row stays to be corrected
        EXPECT_GT(rates->cdsMaster->ChangeCount(), 0);
        rates->acCancel->Execute();
        FreeScreens();
    }
    EXPECT_TRUE(server->Log().contains(QLatin1String("nothing was saved"))) << server->Log().toStdString();
}

}   // namespace SaveRefusalTestUnit

// The shared unit's small routines: the loyalty points over a table of cases (the worked values and the steps'
// edges), and against the real server the posting options by the user's setting, the e-mail check by the
// customer's row, and the partner-ERP change notice by account, through the factory the partner ERP client
// registers (a recording one here: the client itself lives in its own part).
#include "custom/shared/uTarvessaShared.h"

#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsEncode.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace TarvessaSharedTestUnit {

TEST(TarvessaShared, LoyaltyPointsCutThePerUnitAmountToTenthsOrWholePoints)
{
    const struct {
        double Total, Quantity, Percent, Points;
    } cases[] = {
        {120, 2, 1.5, 1.8},      // 0.9 per unit
        {100, 1, 5, 5},          // exactly 5
        {250, 1, 1, 2},          // 2.5 cut to 2
        {100, 0, 5, 0},          // no quantity
        {89.995, 1, 1, 0.8},     // 0.89995 per unit: below the tolerance of 0.9
        {89.9995, 1, 1, 0.9},    // 0.899995: within it
        {199.98, 1, 1, 1},       // 1.9998: below the tolerance of 2
        {199.995, 1, 1, 2},      // 1.99995: within it
        {100, 1, 1, 1},          // exactly one point
        {300, 3, 0.5, 1.5},      // 0.5 per unit, three units
        {10, 4, 1, 0},           // 0.025 per unit: nothing
        {1234.5, 10, 10, 120},   // 12.345 per unit cut to 12
    };
    for (const auto &c : cases)
        EXPECT_NEAR(CalculatePoints(c.Total, c.Quantity, c.Percent), c.Points, 1e-9)
            << c.Total << " / " << c.Quantity << " x " << c.Percent << "%";
}

namespace {

// The partner ERP's operation as the routine calls it: each call's address, document, user and password.
struct TCall {
    QString Address, Document, User, Password;
};
struct TRecordingOrders : IIRMSServiceOrders {
    TRecordingOrders(QList<TCall> *Calls, QString Address, int Result) : calls(Calls), address(Address), result(Result)
    {}
    int ModifyServiceOrder(const QString &DocumentNo, const QString &UserName, const QString &Password) override
    {
        calls->append({address, DocumentNo, UserName, Password});
        if (result < 0) throw std::runtime_error("the service did not answer");
        return result;
    }
    QList<TCall> *calls;
    QString address;
    int result;
};

class TarvessaServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("tarvessa-shared"));
        if (HasFatalFailure()) return;
        peek = std::make_unique<TTestClient>(server->Port());
        ASSERT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        // The partner-ERP passwords are read by the screens that send the change notice (none is built: only the
        // administrators read them in the demo); here the SMS settings screen, which the demo user reads, stands
        // for one, so that the notice's own reading is exercised.
        ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                      "UPDATE S_SecretColumns SET Form_Id = 180101 WHERE TableName = 'C_ServiceSetup' AND "
                      "ColumnName IN ('_TX_Password', '_HV_Password')")),
                  0);
        login("DEMO", "demo");
        previous = SetIRMSSoapFactory([this](bool UseWSDL, const QString &Address) {
            EXPECT_FALSE(UseWSDL);
            return std::make_unique<TRecordingOrders>(&calls, Address, answer);
        });
    }
    void TearDown() override
    {
        SetIRMSSoapFactory(previous);
        peek.reset();
        ScreenServerTest::TearDown();
    }
    void sql(const QString &script) { ASSERT_EQ(peek->S().ExecuteSQLScript(script), 0) << script.toStdString(); }

    std::unique_ptr<TTestClient> peek;
    TIRMSSoapFactory previous;
    QList<TCall> calls;
    int answer = 0;
};

}   // namespace

TEST_F(TarvessaServerTest, ThePostingOptionsFollowTheUsersSetting)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString standard = QStringLiteral("Приключи с продажба,Приключи без продажба,Приключи с фактура");
    const QString withoutSale = QStringLiteral("Приключи с продажба,Приключи с фактура");
    const struct {
        const char *Value;
        QString Expected;
    } cases[] = {{"1", standard}, {"7", standard}, {"0", withoutSale}, {"NULL", withoutSale}, {"'x1'", withoutSale}};
    for (const auto &c : cases) {
        sql(QStringLiteral("UPDATE N_Users SET _PostServiceOrderWOSale = %1 WHERE Id = 'DEMO' AND Comp_Id = '1'")
                .arg(QString::fromLatin1(c.Value)));
        EXPECT_EQ(GetServiceOrderPostingTypes(), c.Expected) << c.Value;
    }
    // A user without a row in the company keeps the standard list.
    LocalData.UserId = QStringLiteral("NOBODY");
    EXPECT_EQ(GetServiceOrderPostingTypes(), standard);
}

TEST_F(TarvessaServerTest, TheEmailCheckObjectsOnlyWhenInvoicesGoByMailToAnUnusableAddress)
{
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char *Send, *Mail;
        int Expected;
    } cases[] = {
        {"1", "'g.petrov@abv.bg'", 0},
        {"1", "'gpetrov@abv'", 1},
        {"1", "'g.petrov.abv@'", 0},
        {"1", "''", 1},
        {"1", "NULL", 1},
        {"1", "'.@'", 0},
        {"0", "'no-address'", 0},
        {"NULL", "''", 0},
        {"2", "''", 0},
    };
    for (const auto &c : cases) {
        sql(QStringLiteral(
                "UPDATE N_Contragent SET _SendInvoiceEMail = %1, E_Mail = %2 WHERE Comp_Id = '1' AND Id = '4'")
                .arg(QString::fromLatin1(c.Send), QString::fromLatin1(c.Mail)));
        EXPECT_EQ(CheckContragentEmail(QStringLiteral("4")), c.Expected) << c.Send << " " << c.Mail;
    }
    EXPECT_EQ(CheckContragentEmail(QStringLiteral("NO-SUCH")), -1);
    // Another company's customer is not found.
    sql(QStringLiteral("UPDATE N_Contragent SET _SendInvoiceEMail = 1, E_Mail = '' WHERE Comp_Id = '1' AND Id = '4'"));
    LocalData.CompanyID = QStringLiteral("2");
    EXPECT_EQ(CheckContragentEmail(QStringLiteral("4")), -1);
}

TEST_F(TarvessaServerTest, TheChangeNoticeUsesTheChosenAccountAndReportsEveryFailure)
{
    ASSERT_FALSE(HasFatalFailure());
    sql(QStringLiteral("UPDATE C_ServiceSetup SET _Tremolux_IRMSUrl = 'https://tx.example/IRMS.asmx', "
                       "_Halvorin_IRMSUrl = 'https://hv.example/IRMS.asmx', _TX_UserName = 'tx-user', "
                       "_TX_Password = '%1', _HV_UserName = 'hv-user', _HV_Password = '%2' WHERE Id = '1'")
            .arg(StrEncode(QStringLiteral("tx-pass'1"), c_FormatUU).replace(u'\'', QStringLiteral("''")),
                 StrEncode(QStringLiteral("hv-pass"), c_FormatUU).replace(u'\'', QStringLiteral("''"))));
    const QString failed = QStringLiteral("Грешка при промяна на документ в Навижън !");
    const QString success = QStringLiteral("Сервизната поръчка беше променена успешно в Навижън !");
    const struct {
        int Account, Answer;
        bool ShowSuccess;
        TCall Call;
        QStringList Boxes;
    } cases[] = {
        {1, 0, true, {"https://tx.example/IRMS.asmx", "SO-1", "tx-user", "tx-pass'1"}, {success}},
        {2, 0, true, {"https://hv.example/IRMS.asmx", "SO-1", "hv-user", "hv-pass"}, {success}},
        {1, 0, false, {"https://tx.example/IRMS.asmx", "SO-1", "tx-user", "tx-pass'1"}, {}},
        {3, 0, false, {"", "SO-1", "", ""}, {}},   // the service's default address, no credentials
        {2, 5, true, {"https://hv.example/IRMS.asmx", "SO-1", "hv-user", "hv-pass"}, {failed}},
        {1, -1, true, {"https://tx.example/IRMS.asmx", "SO-1", "tx-user", "tx-pass'1"}, {failed}},
    };
    for (const auto &c : cases) {
        calls.clear();
        answer = c.Answer;
        for (const QString &box : c.Boxes) ui.ExpectMessage(mrOk, box);
        const int shown = int(ui.ShownOf(TShownKind::MessageBox).size());
        NavisionModifyServiceOrder(QStringLiteral("SO-1"), c.Account, c.ShowSuccess);
        ASSERT_EQ(calls.size(), 1) << c.Account;
        EXPECT_EQ(calls[0].Address, c.Call.Address) << c.Account;
        EXPECT_EQ(calls[0].Document, c.Call.Document);
        EXPECT_EQ(calls[0].User, c.Call.User) << c.Account;
        EXPECT_EQ(calls[0].Password, c.Call.Password) << c.Account;
        EXPECT_EQ(int(ui.ShownOf(TShownKind::MessageBox).size()) - shown, c.Boxes.size()) << c.Account;
    }
    // No settings row: the settings message, then the generic one; nothing is called.
    sql(QStringLiteral("DELETE FROM C_ServiceSetup"));
    calls.clear();
    ui.ExpectMessage(mrOk, QStringLiteral("грешка при извличане на настройки за Web услуги !"));
    ui.ExpectMessage(mrOk, failed);
    NavisionModifyServiceOrder(QStringLiteral("SO-2"), 1, true);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

}   // namespace TarvessaSharedTestUnit

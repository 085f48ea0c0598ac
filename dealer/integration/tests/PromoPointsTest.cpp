// The promotion points of a posted document sent to the importer, on the real server (the edition's points
// records read through fn_GetPromoPointRecordsFromInvoice_VKLD, the importer account joined with the edition's
// setup): each record's values as the importer call receives them, the answers collected, a refusal that stops
// the run, a failing call, no account, nothing to send.
#include "dealer/integration/uVostrelDMSUtils.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/LocalHttpService.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PromoPointsTestUnit {

namespace {

// Each test gets a fresh fixture, so the seeded rows and the list of sent entries start anew and
// no test depends on another's order.
class PromoPointsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("promo-points"));
        // An ASSERT that fails inside SetUpScreens returns only from that function, so without
        // this check the seeding would go on with no server to log in to.
        if (HasFatalFailure()) return;
        // Records 11 and 12 are of kind 0 and record 13 of kind 1 under the same document id, so a
        // query that ignored the kind would return three rows. The setup's VehRequestCntr_Id must
        // equal the account's Contragent_Id, or the join finds no account. The NULLs in 11 and 12
        // cover the conversion of missing values.
        sql(QStringLiteral(
            "UPDATE C_VostrelDMSSetup SET VehRequestCntr_Id = 'G1-0007' WHERE Id = '1';"
            "INSERT INTO N_PartnerConnectionList (Comp_Id, Contragent_Id, BusinessGroup_Id, URLAddress, UserName, "
            "Password) VALUES ('1', 'G1-0007', '1', 'http://127.0.0.1:9/CorvanAPI_VKLD', 'dealer-api', 'p@ss');"
            "INSERT INTO D_PromoPointRecordsVKLD (Id, Comp_Id, Document_Id, DocumentKind, DocumentNo, DocumentDate, "
            "PromoCard, PromoOffer_Id, Points, ItemTotalValue, LaborTotalValue) VALUES "
            "(11, '1', 'SD-77', 0, '0000000077', '20240405', 'PC-1', 'PO-1', 12.5, 300.40, NULL),"
            "(12, '1', 'SD-77', 0, '0000000077', '20240405', 'PC-1', NULL, NULL, 20, 15.75),"
            "(13, '1', 'SD-77', 1, '0000000078', '20240406', 'PC-2', 'PO-3', 1, 1, 1)"));
    }
    // Returns void because the ASSERT macros need it. It logs in through a client of its own, so
    // it works before the test's login() and also between two calls.
    void sql(const QString &text)
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        ASSERT_EQ(admin.S().ExecuteSQLScript(text), 0) << text.toStdString();
    }
    // The importer call: records each entry and answers from the script (result, message) in turn.
    vostrel::TAddBonusPointsEntry importer(QList<QPair<int, QString>> script)
    {
        // The lambda is mutable and takes answers off its own copy of the script, so the position
        // carries over from one record to the next. It holds this, so it must not outlive the
        // fixture.
        return [this, script](const vostrel::TBonusPointsEntry &e, QString &message) mutable {
            sent << QStringList{e.Url,
                                e.UserName,
                                e.Password,
                                e.PromoCard,
                                e.DocumentNo,
                                FormatDateTime(QStringLiteral("yyyy-mm-dd"), VarToDateTime(e.DocumentDate)),
                                e.Points,
                                e.ItemTotalWithVAT,
                                e.ServiceTotalWithVAT,
                                e.PromoOffer}
                        .join(QLatin1Char('|'));
            // The entry is already in the list at this point, so a call that fails still counts in
            // sent.size().
            if (script.isEmpty()) throw Exception(QStringLiteral("the importer is not reachable"));
            const auto [result, text] = script.takeFirst();
            message = text;
            return result;
        };
    }
    QStringList sent;
};

}   // namespace

TEST_F(PromoPointsTest, EveryRecordIsSentWithItsValuesAndTheAnswersAreCollected)
{
    login();
    // The old text must be gone afterwards, which shows that the answer is reset and not appended
    // to.
    QString answer = QStringLiteral("old");
    // The answers are 1 and then 2, and the run returns the last one, not their sum of 3.
    EXPECT_EQ(vostrel::AddPromoPointsEntryVKLD(QStringLiteral("SD-77"), 0, answer,
                                               importer({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}})),
              2);
    EXPECT_EQ(answer, "A\r\nB");
    // The order follows the record Ids. 300.40 goes out without its trailing zero, and a NULL
    // offer becomes an empty string, hence the bar that ends the second row.
    EXPECT_EQ(
        sent,
        (QStringList{QStringLiteral("http://127.0.0.1:9/CorvanAPI_VKLD|dealer-api|p@ss|PC-1|0000000077|2024-04-05|"
                                    "12.5|300.4|0|PO-1"),
                     QStringLiteral("http://127.0.0.1:9/CorvanAPI_VKLD|dealer-api|p@ss|PC-1|0000000077|2024-04-05|"
                                    "0|20|15.75|")}));   // NULL points and totals are sent as "0"
}

TEST_F(PromoPointsTest, ARefusalStopsTheRunAndAFailingCallGivesMinusOne)
{
    login();
    QString answer;
    // A result of 0 is the refusal: its message is still collected, but the run returns -1.
    EXPECT_EQ(vostrel::AddPromoPointsEntryVKLD(QStringLiteral("SD-77"), 0, answer,
                                               importer({{0, QStringLiteral("X")}, {1, QStringLiteral("never")}})),
              -1);
    EXPECT_EQ(answer, "X");
    EXPECT_EQ(sent.size(), 1);   // the second record was not sent
    sent.clear();
    // One scripted answer for two records: the second call finds the script empty and throws, and
    // the exception comes back as -1 instead of leaving the function.
    EXPECT_EQ(
        vostrel::AddPromoPointsEntryVKLD(QStringLiteral("SD-77"), 0, answer, importer({{1, QStringLiteral("A")}})), -1);
    EXPECT_EQ(answer, "A");   // as it stood when the second call failed
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(PromoPointsTest, NothingToSendOrNoAccountGivesZero)
{
    login();
    QString answer = QStringLiteral("old");
    // With an empty script any call would throw and give -1, so 0 proves that the importer was not
    // called.
    EXPECT_EQ(vostrel::AddPromoPointsEntryVKLD(QStringLiteral("SD-00"), 0, answer, importer({})), 0);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(
        vostrel::AddPromoPointsEntryVKLD(QStringLiteral("SD-77"), 1, answer, importer({{5, QStringLiteral("ok")}})),
        5);   // the kind chooses the records
    EXPECT_EQ(sent.size(), 1);
    sql(QStringLiteral("DELETE FROM N_PartnerConnectionList WHERE Contragent_Id = 'G1-0007'"));
    // The expectation must be queued before the call, since the message is shown while the call
    // runs.
    ui.ExpectMessage(mrOk, dm->GetMessageText(QStringLiteral("err_GetPartnerConnList")));
    EXPECT_EQ(vostrel::AddPromoPointsEntryVKLD(QStringLiteral("SD-77"), 0, answer, importer({})), 0);
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(PromoPointsTest, TheImportersClientCarriesEachRecordAndItsAnswerIsCollected)
{
    login();
    TLocalHttpService importerService;
    ASSERT_TRUE(importerService.IsListening());
    const QString url = importerService.Url(QStringLiteral("/CorvanAPI.svc/CorvanAPI"));
    // The service's address is known only at run time, so it replaces the seeded one here.
    sql(QStringLiteral("UPDATE N_PartnerConnectionList SET URLAddress = '%1' WHERE Contragent_Id = 'G1-0007'")
            .arg(url));
    importerService.SetAnswer(
        "/CorvanAPI.svc/CorvanAPI",
        {200,
         "OK",
         {{"Content-Type", "text/xml; charset=utf-8"}},
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
         "<AddBonusPointsEntryResponse xmlns=\"http://api.vostrel.bg/CorvanAPI_VKLD\"><AddBonusPointsEntryResult>2"
         "</AddBonusPointsEntryResult><messageResult>Приети точки</messageResult></AddBonusPointsEntryResponse>"
         "</s:Body></s:Envelope>"});
    QString answer;
    // The real client takes the lambda's place, so sent stays empty and the checks read the HTTP
    // requests instead.
    const int result =
        vostrel::AddPromoPointsEntryVKLD(QStringLiteral("SD-77"), 0, answer, vostrel::ImporterAddBonusPointsEntry);
    const QList<TLocalHttpRequest> requests = importerService.Requests();
    // An ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(requests.size(), 2);
    const QString first = QString::fromUtf8(requests.first().Body);
    // Only the presence of the values in the first record's body is checked, not their elements or
    // order.
    for (const char *value : {"dealer-api", "p@ss", "PC-1", "0000000077", "2024-04-05", "12.5", "300.4", "PO-1"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(value))) << value << ": " << first.toStdString();
    EXPECT_EQ(result, 2);
    // The service gives both requests the same answer, so its message appears twice, joined by a
    // line break.
    EXPECT_EQ(answer, QStringLiteral("Приети точки\r\nПриети точки"));
}

}   // namespace PromoPointsTestUnit

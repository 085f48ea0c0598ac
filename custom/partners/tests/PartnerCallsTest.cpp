// The catalogue as the screens ask it, against the real server's demo company and a stand-in catalogue: no address
// in the company's sales setup, no call; an address, the answer; a failing service, an empty answer with status 0.
#include "custom/partners/PartnerServiceCalls.h"
#include "custom/partners/tecdocservice.h"

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/rtl/SysUtils.h"
#include "testkit/AppServerFixture.h"
#include "testkit/LocalHttpService.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace PartnerCallsTestUnit {

// Prepares a private documents folder with a client settings file and a local HTTP service that
// plays the catalogue, on top of the real application server of the base fixture. The settings
// path is put together from the override, the folder name and the file name set in SetUp, so these
// three must agree with the file written there. The catalogue's address is not set here, since the
// test begins with a company that has none.
class PartnerCallsTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        tmp = MakeTestFolder(QStringLiteral("partner-calls"));
        ASSERT_TRUE(tmp->isValid());
        QDir().mkpath(tmp->path() + QStringLiteral("/docs/Corvan"));
        SetMyDocumentsDirOverride(tmp->path() + QStringLiteral("/docs"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        QFile ini(tmp->path() + QStringLiteral("/docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The 400 ms limit is kept well below the 3000 ms delay of the slow answer in the test, so
        // that case runs into the timeout quickly. The file is closed when SetUp returns, before
        // the test's body runs.
        ini.write("[Services]\r\nTecDocTimeoutMs=400\r\n");
        ASSERT_TRUE(service.IsListening());
    }
    void TearDown() override
    {
        // The override outlives the fixture object unless it is cleared, and would then point
        // later tests at a folder that is removed along with tmp.
        SetMyDocumentsDirOverride(QString());
        AppServerTest::TearDown();
    }
    std::unique_ptr<QTemporaryDir> tmp;
    TLocalHttpService service;
};

TEST_F(PartnerCallsTest, TheCatalogueIsAskedAtTheCompanysAddressAndAFailureIsAnEmptyAnswer)
{
    auto admin = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    auto demo = LoggedIn();
    // Two things are read from this answer: the result number 2 becomes Status and returnString
    // becomes the list of ids.
    const QByteArray good = "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<s:Body><GetTecDocReusableCorvanResponse xmlns=\"http://tempuri.org/\">"
                            "<GetTecDocReusableCorvanResult>2</GetTecDocReusableCorvanResult>"
                            "<returnString>A-1001,A-1002</returnString></GetTecDocReusableCorvanResponse>"
                            "</s:Body></s:Envelope>";
    service.SetAnswer("/cat", {200, "OK", {{"Content-Type", "text/xml"}}, good});

    // The demo company keeps no address: nothing is asked.
    EXPECT_EQ(SalesSetupServiceAddress(demo->S(), QStringLiteral("1"), kTecDocAddressColumn), QString());
    // The service already has a good answer ready, so a call made by mistake would show up both in
    // the result and in the list of requests.
    TTecDocAnalogues none =
        AskTecDocAnalogues(demo->S(), QStringLiteral("1"), QStringLiteral("0 986"), QStringLiteral("30"));
    EXPECT_FALSE(none.Asked);
    EXPECT_EQ(none.Status, 0);
    EXPECT_TRUE(service.Requests().isEmpty());

    const QString url = service.Url(QStringLiteral("/cat"));
    // The change is made in the administrator's session and read back through the other one. The
    // two columns get different addresses to show that each is read by its own name; nothing calls
    // the second.
    ASSERT_EQ(admin->S().ExecuteSQLScript(QStringLiteral("UPDATE C_SalesSetup SET _TecDocWebServiceAddress = %1, "
                                                         "_NavWSURL = 'http://127.0.0.1:1/nav' WHERE Id = '1'")
                                              .arg(QuotedStr(url))),
              0);
    EXPECT_EQ(SalesSetupServiceAddress(demo->S(), QStringLiteral("1"), kTecDocAddressColumn), url);
    EXPECT_EQ(SalesSetupServiceAddress(demo->S(), QStringLiteral("1"), kNavWSAddressColumn),
              QStringLiteral("http://127.0.0.1:1/nav"));
    const TTecDocAnalogues found =
        AskTecDocAnalogues(demo->S(), QStringLiteral("1"), QStringLiteral("0 986"), QStringLiteral("30"));
    EXPECT_TRUE(found.Asked);
    EXPECT_EQ(found.Status, 2);
    EXPECT_EQ(TecDocItemInList(found.Ids), QStringLiteral("('A-1001','A-1002')"));
    // The count runs from the start of the test, so exactly one request also confirms that the
    // question without an address sent none.
    ASSERT_EQ(service.Requests().size(), 1);
    EXPECT_TRUE(service.Requests().first().Body.contains("<tns:comp_id>1</tns:comp_id>"))
        << service.Requests().first().Body.toStdString();

    // A fault, an HTML page and a silent catalogue are all an empty answer with status 0.
    const QList<TLocalHttpAnswer> failures = {
        {500,
         "Internal Server Error",
         {{"Content-Type", "text/xml"}},
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Server"
         "</faultcode><faultstring>boom</faultstring></s:Fault></s:Body></s:Envelope>"},
        {500, "Internal Server Error", {{"Content-Type", "text/html"}}, "<html><body>Error</body></html>"},
        [&] {
            // The content is the good answer itself, so only its lateness can make this case fail.
            TLocalHttpAnswer slow{200, "OK", {{"Content-Type", "text/xml"}}, good};
            slow.DelayMs = 3000;
            return slow;
        }(),
    };
    for (const TLocalHttpAnswer &f : failures) {
        service.SetAnswer("/cat", f);
        const TTecDocAnalogues failed =
            AskTecDocAnalogues(demo->S(), QStringLiteral("1"), QStringLiteral("0 986"), QStringLiteral("30"));
        // Asked stays true after a failure; that is what tells it from a company without an
        // address, which also has status 0.
        EXPECT_TRUE(failed.Asked);
        EXPECT_EQ(failed.Status, 0);
        EXPECT_EQ(failed.Ids, QString());
    }
}

}   // namespace PartnerCallsTestUnit

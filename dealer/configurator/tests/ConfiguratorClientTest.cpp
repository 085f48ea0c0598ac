// The configurator client, headless, over a table of the service's answers (a local HTTP stand-in): the requests
// it makes for a whole configuration and for one option, exactly as sent; the option list after an answer; and
// every failure: a model or phase the service does not list, a modification it does not know, an answer that is
// not strict JSON, a 404, an answer slower than the read limit, no service at all. After a failure the option list
// is as it was.
#include "dealer/configurator/uConfiguratorClient.h"

#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LocalHttpService.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ConfiguratorClientTestUnit {

namespace {

// Builds an unchosen, ordinary option unless told otherwise: picture 0, kind "OPT", no package.
// Status starts as "1", so an expected "0" or "-1" proves that the client changed it.
TConfigOption option(const char *code, int image = 0, const char *kind = "OPT", const char *package = "")
{
    TConfigOption o;
    o.ImageIndex = image;
    o.Code = QLatin1String(code);
    o.Description = QStringLiteral("Опция ") + o.Code;
    o.Price = QStringLiteral("100.00");
    o.Status = QStringLiteral("1");
    o.Kind = QLatin1String(kind);
    o.Package = QLatin1String(package);
    return o;
}

// Gives each test a client and a local service whose answers form a chain: the documents lead to
// KST22, its modification to /cfg/1, and that to /cfg/2. Tests replace single links and compare
// targets() with the requests they expect. The service is declared before the client and so
// outlives it.
class ConfiguratorClientTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(service.IsListening());
        base = service.Url(QStringLiteral("/conf/"));
        client = std::make_unique<TConfiguratorClient>(base);
        // The read limit is short so that the answer delayed by 1500 ms in the failure cases runs
        // past it without a long wait.
        client->ReadTimeoutMs = 400;
        client->ConnectTimeoutMs = 2000;
        fields.Make = QStringLiteral("VOSTREL");
        fields.Model_Id = QStringLiteral("M-17");
        fields.Model_Desc = QStringLiteral("KESTRA");
        fields.Model_PH = QStringLiteral("PH2");
        // The modification begins with the model's name. The expected requests carry only the
        // rest, "1.5 dCi 115".
        fields.Modif = QStringLiteral("KESTRA 1.5 dCi 115");
        // Both documents have the same model code and differ in phase, so finding KST22 rather
        // than OLD1 proves that Model_PH is compared. The system code is the last part of the
        // document's address.
        answer("/conf/docs/",
               QStringLiteral(R"({"docs":[
            {"docId":{"modelSpecCode":"KESTRA","phase":"PH1"},"doc":"%1doc/OLD1"},
            {"docId":{"modelSpecCode":"KESTRA","phase":"PH2"},"doc":"%1doc/KST22"}]})")
                   .arg(base));
        answer("/conf/c/KST22/A", QStringLiteral(R"({"URI":"%1"})").arg(service.Url(QStringLiteral("/cfg/1"))));
        answer(
            "/cfg/1",
            QStringLiteral(R"({"URI":"%1","choices":{"specChoice":[]}})").arg(service.Url(QStringLiteral("/cfg/2"))));
    }
    // A second call for the same path replaces the earlier answer, which the tests use to override
    // what SetUp prepared. The reason text is "Not Found" for any status but 200; a test below
    // expects it in the exception's message.
    void answer(const char *path, const QString &body, int status = 200, int delayMs = 0)
    {
        TLocalHttpAnswer a;
        a.Status = status;
        a.Reason = status == 200 ? "OK" : "Not Found";
        a.Headers = {{"Content-Type", "application/json"}};
        a.Body = body.toUtf8();
        a.DelayMs = delayMs;
        service.SetAnswer(path, a);
    }
    // Requests in order of arrival, with path and query still percent-encoded. The list grows
    // through the whole test, so later checks skip the earlier entries.
    QStringList targets() const
    {
        QStringList t;
        for (const TLocalHttpRequest &r : service.Requests()) t << QString::fromLatin1(r.Target);
        return t;
    }

    TLocalHttpService service;
    QString base;
    std::unique_ptr<TConfiguratorClient> client;
    TConfiguratorFields fields;
};

}   // namespace

TEST_F(ConfiguratorClientTest, AWholeConfigurationFindsTheDocumentTheModificationAndSendsTheChoices)
{
    fields.Color = QStringLiteral("RED 1");
    fields.Interior = QStringLiteral("INT9");
    // Picture 1 marks a chosen option. X1 and "X 3" are expected in the request; X2 with picture 0
    // and X4 with picture 2 are not.
    const TConfigOptionList options{option("X1", 1), option("X2"), option("X 3", 1), option("X4", 2)};
    const QString result = client->GetURI(fields, options, QString(), false, true);
    EXPECT_EQ(client->prtSysCode, "KST22");
    EXPECT_TRUE(client->prtValidModif);
    // The result is the body of the last answer, while prtURI moves on to the address inside it:
    // asking /cfg/1 leaves /cfg/2 as the current configuration.
    EXPECT_EQ(result,
              QStringLiteral(R"({"URI":"%1","choices":{"specChoice":[]}})").arg(service.Url(QStringLiteral("/cfg/2"))));
    EXPECT_EQ(client->prtURI, service.Url(QStringLiteral("/cfg/2")));
    // The comparison is exact, including the double "&" between the interior and the first option
    // and the %20 in "X 3".
    EXPECT_EQ(targets(),
              (QStringList{QStringLiteral("/conf/docs/?dlf-modelspeccode=KESTRA"),
                           QStringLiteral("/conf/c/KST22/A?schoice=1.5%20dCi%20115"),
                           QStringLiteral("/cfg/1?schoice=RED%201&schoice=INT9&&schoice=X1&schoice=X%203")}));
    const TLocalHttpRequest first = service.Requests().first();
    EXPECT_EQ(first.Header("Accept"), "application/json");

    // The document is kept: the next whole configuration asks only for the modification and the configuration.
    fields.Color.clear();
    fields.Interior.clear();
    answer("/cfg/2", QStringLiteral(R"({"URI":"%1"})").arg(service.Url(QStringLiteral("/cfg/3"))));
    client->prtURI.clear();
    // This X1 has picture 0, so no choice goes into the request.
    client->GetURI(fields, {option("X1")}, QString(), false, false);
    EXPECT_EQ(targets().mid(3),
              (QStringList{QStringLiteral("/conf/c/KST22/A?schoice=1.5%20dCi%20115"),
                           QStringLiteral("/cfg/1?")}));   // nothing chosen: ends in "?"
}

TEST_F(ConfiguratorClientTest, OneOptionIsIncludedOrRemovedOnTheCurrentConfiguration)
{
    // Setting these two by hand takes the place of an earlier whole configuration, so the first
    // request goes straight to /cfg/2.
    client->prtSysCode = QStringLiteral("KST22");
    client->prtURI = service.Url(QStringLiteral("/cfg/2"));
    answer("/cfg/2", QStringLiteral(R"({"URI":"%1"})").arg(service.Url(QStringLiteral("/cfg/5"))));
    // The fourth argument selects the mode: true sends "include", false in the later call sends
    // "remove". The second request goes to /cfg/5, which shows that each answer's URI becomes the
    // base of the next change.
    EXPECT_FALSE(client->GetURI(fields, {}, QStringLiteral("PK7"), true, false).isEmpty());
    EXPECT_EQ(client->prtURI, service.Url(QStringLiteral("/cfg/5")));
    answer("/cfg/5", QStringLiteral(R"({"URI":"%1"})").arg(service.Url(QStringLiteral("/cfg/6"))));
    client->GetURI(fields, {}, QStringLiteral("X1"), false, false);
    EXPECT_EQ(targets(),
              (QStringList{QStringLiteral("/cfg/2?schoice=PK7&schoicemode=include"),
                           QStringLiteral("/cfg/5?schoice=X1&schoicemode=remove")}));
}

TEST_F(ConfiguratorClientTest, WithoutMakeModelAndModificationOrWithCallsOffNothingIsAsked)
{
    TConfiguratorFields empty = fields;
    // One missing field is enough: make and model are still filled, yet nothing is asked.
    empty.Modif.clear();
    EXPECT_EQ(client->GetURI(empty, {}, QString(), false, true), "");
    EXPECT_FALSE(client->prtValidModif);
    client->pblValidateConfiguration = false;
    EXPECT_EQ(client->GetURI(fields, {}, QString(), false, true), "");
    // The call before left this false, so the true value comes from the call made with validation
    // off.
    EXPECT_TRUE(client->prtValidModif);   // still marked valid
    EXPECT_TRUE(service.Requests().isEmpty());
}

TEST_F(ConfiguratorClientTest, AModelOrPhaseTheServiceDoesNotListRaisesAndInvalidatesTheModification)
{
    // The model code is listed, but only with PH1 and PH2, so the phase alone causes the refusal.
    fields.Model_PH = QStringLiteral("PH9");
    try {
        client->GetURI(fields, {}, QString(), false, true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Моделът не е наличен в конфигуратора!"));
    }
    EXPECT_FALSE(client->prtValidModif);
    // Because the code stays empty, the next call has to ask for the documents again and so meets
    // the 404 set below.
    EXPECT_EQ(client->prtSysCode, "");
    // The documents' request failing raises its status line.
    answer("/conf/docs/", QStringLiteral("gone"), 404);
    try {
        client->GetURI(fields, {}, QString(), false, true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "HTTP/1.1 404 Not Found");
    }
}

TEST_F(ConfiguratorClientTest, EveryFailedAnswerLeavesTheOptionListAsItWas)
{
    // Chosen, unchosen and package entries together, so a change to any of these kinds would show
    // in the comparison.
    const TConfigOptionList before{option("X1", 1), option("X2"), option("PK1", 0, "PACK")};
    struct TCase {
        const char *what;
        const char *path;   // the request that fails
        QString body;
        int status;
        int delayMs;
        QString message;
    } cases[] = {
        {"not strict JSON", "/cfg/1", QStringLiteral("{'URI': 'x', }"), 200, 0,
         QStringLiteral("Конфигурацията не е валидна!")},
        {"a 404", "/cfg/1", QStringLiteral("{}"), 404, 0, QStringLiteral("Конфигурацията не е валидна!")},
        {"slower than its limit", "/cfg/1", QStringLiteral("{\"URI\":\"x\"}"), 200, 1500,
         QStringLiteral("Конфигурацията не е валидна!")},
        {"the modification unknown", "/conf/c/KST22/A", QStringLiteral("{}"), 404, 0,
         QStringLiteral("Модификацията не е налична в конфигуратора!")},
        {"the modification without URI", "/conf/c/KST22/A", QStringLiteral("{\"x\":1}"), 200, 0,
         QStringLiteral("Модификацията не е налична в конфигуратора!")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Run again for each case to get a new client without a remembered document. It also
        // restores both paths that the cases overwrite, so one case's failure does not leak into
        // the next.
        SetUp();
        answer(c.path, c.body, c.status, c.delayMs);
        // A marker value: if it is still there afterwards, the failed call did not touch prtURI.
        client->prtURI = QStringLiteral("http://kept/");
        TConfigOptionList options = before;
        // Has to be set before GetURI, which shows the box during the call. The later check for no
        // pending expectations proves that the box appeared.
        ui.ExpectMessage(mrOk, c.message);
        const QString result = client->GetURI(fields, options, QString(), false, true);
        EXPECT_EQ(result, "");
        client->ValidateConfiguration(result, options);
        EXPECT_EQ(options, before);
        EXPECT_EQ(ui.PendingExpectations(), 0);
        // In these cases the failure comes before a configuration is reached, so the modification
        // must be invalid and the marker still in place.
        if (QLatin1String(c.path) != QLatin1String("/cfg/1")) {
            EXPECT_FALSE(client->prtValidModif);
            EXPECT_EQ(client->prtURI, "http://kept/");
        }
    }
    // An answer that is not strict JSON handed to the list changes nothing either.
    TConfigOptionList options = before;
    // A trailing comma, an array where an object is expected, text after the object, and a bare
    // NaN.
    for (const char *bad : {"{\"choices\": {\"specChoice\": [],}}", "[1,2]", "{\"a\":1} x", "NaN"}) {
        client->ValidateConfiguration(QLatin1String(bad), options);
        EXPECT_EQ(options, before) << bad;
    }
}

TEST_F(ConfiguratorClientTest, NoServiceGivesTheMessageWithTheAddress)
{
    // Nothing is expected to listen on port 1 of the local machine, so the connection itself fails
    // and no HTTP status comes back.
    TConfiguratorClient nowhere(QStringLiteral("http://127.0.0.1:1/"));
    QString body;
    EXPECT_FALSE(nowhere.GetJson(QStringLiteral("http://127.0.0.1:1/docs/"), body));
    // On failure body holds the message instead of JSON, so a caller has to test the return value
    // before parsing it.
    EXPECT_EQ(body, QStringLiteral("Грешка при извличане на данни от адрес 'http://127.0.0.1:1/docs/'"));
}

TEST_F(ConfiguratorClientTest, AnAnswerGivesEachOptionItsPictureStatusAndPackage)
{
    // E1 starts as chosen and F1 already belongs to PK0; the others start unchosen and without a
    // package. This lets the test see a choice being withdrawn and a package being kept.
    TConfigOptionList options{option("A1"),
                              option("B1"),
                              option("C1"),
                              option("PK1", 0, "PACK"),
                              option("D1"),
                              option("E1", 1),
                              option("F1", 0, "OPT", "PK0")};
    // Implied options without a package are credited to this item, which is how B1 and D1 get PK1.
    client->pblJustAddedItem = QStringLiteral("PK1");
    client->ValidateConfiguration(QStringLiteral(R"({
        "choices": {"specChoice": [
            {"specsIncluded": true, "specCodes": ["A1", "D1"]},
            {"specsIncluded": false, "specCodes": ["C1"]}]},
        "impact": [{"possibles": [
            {"specCode": "B1", "implied": true},
            {"specCode": "C1", "implied": false},
            {"specCode": "PK1", "implied": false},
            {"specCode": "D1", "implied": true},
            {"specCode": "F1", "implied": true}]}]})"),
                                  options);
    // Entries are matched to the options by index, so both lists must keep the same order and
    // length. Picture 1 stands for chosen, 2 for implied and 0 for neither. E1, which the answer
    // does not mention, drops from 1 to 0.
    struct TExpect {
        int image;
        const char *status, *package;
    } expected[] = {
        {1, "0", ""},      // A1 chosen
        {2, "0", "PK1"},   // B1 through the package just added
        {0, "1", ""},      // C1 possible
        {0, "-1", ""},     // a package listed as possible stays -1
        {2, "0", "PK1"},   // D1 both included and implied: implied wins
        {0, "0", ""},      // E1 no longer chosen
        {2, "0", "PK0"},   // F1 keeps its package
    };
    for (int i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(options[i].Code.toStdString());
        EXPECT_EQ(options[i].ImageIndex, expected[i].image);
        EXPECT_EQ(options[i].Status, QLatin1String(expected[i].status));
        EXPECT_EQ(options[i].Package, QLatin1String(expected[i].package));
    }
    // The item is used up by one answer, so options implied by a later answer are not credited to
    // it.
    EXPECT_EQ(client->pblJustAddedItem, "");

    TEdit color(nullptr), interior(nullptr), list(nullptr);
    // Both directions are checked in turn, because controls that merely kept their initial state
    // could satisfy one of them. The "||" under EXPECT_FALSE requires all three controls to be
    // disabled.
    client->prtValidModif = false;
    client->EnableConfigurator(&color, &interior, &list);
    EXPECT_FALSE(color.Enabled() || interior.Enabled() || list.Enabled());
    client->prtValidModif = true;
    client->EnableConfigurator(&color, &interior, &list);
    EXPECT_TRUE(color.Enabled() && interior.Enabled() && list.Enabled());
}

}   // namespace ConfiguratorClientTestUnit

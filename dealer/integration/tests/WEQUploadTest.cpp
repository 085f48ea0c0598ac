// The upload of a service offer to the WEQ web site against a Python stand-in of the site (weq_standin.py) and the
// real server with the workshop's tables as fixtures (tests/server): the login request and the posted ServiceOrder
// document checked value by value, the parts asked for and only those, and every refusal: no settings, not a
// receptionist (before any traffic), a refused login, an empty login answer, a refused, empty or failed post.
#include "dealer/integration/uVostrelDMSUtils.h"

#include "appserver/db/PackageData.h"
#include "base/connection/DataModule.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/PythonServer.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WEQUploadTestUnit {

namespace {

struct TRecorded {
    QString Method, Target, Body;
};

class WEQUploadTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        // The old list is kept because the setting is global to the process. The fixture directory
        // is added before SetUpScreens, so that it is in place when the server is set up.
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(savedDirs +
                             QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/dealer/integration/tests/server")});
        SetUpScreens(QStringLiteral("weq"));
        // Fatal failures in SetUpScreens end only that function; without this check the rest would
        // run with no server.
        if (HasFatalFailure()) return;
        folder = root + QStringLiteral("weq");
        QDir().mkpath(folder);
        modes("lines", "result");
        site = std::make_unique<TPythonServer>(
            QStringLiteral(CORVAN_SOURCE_DIR "/dealer/integration/tests/weq_standin.py"), QStringList{folder});
        ASSERT_NE(site->port, 0) << site->Errors().toStdString();
        sql(QStringLiteral("UPDATE S_Constants SET Caption = 'http://127.0.0.1:%1/api/' "
                           "WHERE Id = 'url_WEQWebSiteAPI_Vostrel'")
                .arg(site->port));
    }
    void TearDown() override
    {
        site.reset();
        ScreenServerTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    // Runs a script over a fresh administrator connection, so it works whether or not the test has
    // logged in. A failure is fatal only inside this function; the caller goes on, with the
    // failure recorded.
    void sql(const QString &text)
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        ASSERT_EQ(admin.S().ExecuteSQLScript(text), 0) << text.toStdString();
    }
    // Reads one value in the same way. It returns a string, so a failed login can only be an
    // EXPECT and the read is still tried.
    QString value(const QString &select)
    {
        TTestClient admin(server->Port());
        EXPECT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        return VarToStr(admin.Value(select));
    }
    void modes(const char *login, const char *post)
    {
        for (auto [file, m] : {std::pair{"/login.txt", login}, std::pair{"/post.txt", post}}) {
            QFile f(folder + QLatin1String(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(m);
        }
    }
    // Gives the recorded requests in order of arrival, all of them since the start of the test, so
    // a test that uploads several times has to count from what was there before.
    QList<TRecorded> requests() const
    {
        QList<TRecorded> r;
        QFile f(folder + QStringLiteral("/requests.txt"));
        // Without the file nothing has been recorded, and the empty list says just that.
        if (!f.open(QIODevice::ReadOnly)) return r;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            // Skips the empty piece after the last line break. A request without a body still has
            // three parts, because the tab before the empty body remains.
            if (parts.size() != 3) continue;
            // The body is kept in hex so that line breaks and tabs inside the XML cannot be taken
            // for the file's own separators.
            r.append({QString::fromLatin1(parts[0]), QString::fromLatin1(parts[1]),
                      QString::fromUtf8(QByteArray::fromHex(parts[2]))});
        }
        return r;
    }
    // Lists child elements only, in document order; text between them is passed over. A missing
    // element gives an empty list.
    static QStringList childNames(const QDomElement &e)
    {
        QStringList names;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) names << c.tagName();
        return names;
    }
    // A missing child and an empty one both give an empty string, so where the difference matters
    // the names are checked with childNames.
    static QString child(const QDomElement &e, const char *name)
    {
        return e.firstChildElement(QLatin1String(name)).text();
    }

    QStringList savedDirs;
    QString folder;
    // Owned here and released in TearDown, ahead of the base fixture.
    std::unique_ptr<TPythonServer> site;
};

}   // namespace

TEST_F(WEQUploadTest, TheOfferIsPostedAfterTheLoginWithTheValuesOfTheOfferAndItsReception)
{
    login();
    // The five flags choose the parts of the document. The third one, false here, is the car
    // inspection, and so CarInspections must be missing from the four parts checked below.
    ASSERT_TRUE(vostrel::SendServieOrderToWEQWebSite(QStringLiteral("OFF-1"), QStringLiteral("MSO-1"), true, true,
                                                     false, true, true));
    const QList<TRecorded> r = requests();
    ASSERT_EQ(r.size(), 2);
    // The site gets the password as a hex MD5 digest, which is worked out here again and not
    // copied from the code under test.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("weq-pass-7", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(r[0].Method, "GET");
    // The at sign in the user name must arrive percent-encoded as %40, and both values travel in
    // the query of the GET.
    EXPECT_EQ(r[0].Target, QStringLiteral("/api/GetLoginCredidentials?userName=demo%40demotrade.bg&password=") + md5);
    EXPECT_EQ(r[1].Method, "POST");
    EXPECT_EQ(r[1].Target, "/api/AddServiceOrder");
    const QString xml = r[1].Body;
    EXPECT_TRUE(xml.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")))
        << xml.left(80).toStdString();
    QDomDocument doc;
    // The posted text must be well-formed XML, or none of the checks below would mean anything.
    ASSERT_TRUE(doc.setContent(xml));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "ServiceOrder");
    EXPECT_EQ(childNames(root),
              (QStringList{QStringLiteral("OrderHeader"), QStringLiteral("OrderLines"),
                           QStringLiteral("FirstCarInspections"), QStringLiteral("CarInspectionMarkers")}));

    const QDomElement h =
        root.firstChildElement(QStringLiteral("OrderHeader")).firstChildElement(QStringLiteral("Header"));
    // These three values belong to generated demo data, so they are read from the database and not
    // written out here.
    const QString name = value(QStringLiteral("SELECT Name FROM N_Contragent WHERE Id = 'G1-0001' AND Comp_Id = '1'"));
    const QString bulstat =
        value(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Id = 'G1-0001' AND Comp_Id = '1'"));
    const QString mail =
        value(QStringLiteral("SELECT E_Mail FROM N_Contragent WHERE Id = 'G1-0001' AND Comp_Id = '1'"));
    // Names, order and values are all compared, so a header field that is added, dropped or moved
    // fails too. Dates go out as year, month and day without separators: 15 March 2024 is
    // 20240315.
    const QStringList expected{QStringLiteral("Id=MSO-1"),
                               QStringLiteral("Comp_Id=W-17"),
                               QStringLiteral("Businessgroup_Id=BG-3"),
                               QStringLiteral("DocumentNo=ОФ-0042"),
                               QStringLiteral("DocumentDate=20240315"),
                               QStringLiteral("DocumentTotalValue=540.6"),
                               QStringLiteral("ExpectedServiceDueDate=20240318"),
                               QStringLiteral("MechanicId=MechanicId"),
                               QStringLiteral("ServiceAdvisorId=U-905"),
                               QStringLiteral("ContragentName=") + name,
                               QStringLiteral("ContragentBulstat=") + bulstat,
                               QStringLiteral("ContragentPhoneNo=+359 888 100 200"),
                               QStringLiteral("ContragentContactPersion=Петър Петров"),
                               QStringLiteral("ContragentEmail=") + mail,
                               QStringLiteral("VehicleVIN=VF1KESTRA00012345"),
                               QStringLiteral("VehicleRegistrationNo=СВ 1234 КН"),
                               QStringLiteral("VehicleMake=VOSTREL"),
                               QStringLiteral("VehicleModel=KESTRA"),
                               QStringLiteral("VehicleModelDescr=KESTRA Комби"),
                               QStringLiteral("VehicleModification=M-115"),
                               QStringLiteral("CounterValue=48210"),
                               QStringLiteral("AvailableFuel=1/2"),
                               QStringLiteral("ToCorvanOrderNo=СП-000017"),
                               QStringLiteral("ToCorvanOrderId=MSO-1")};
    // Each element becomes one string of the form name=text, so a mismatch shows the field
    // together with its value.
    QStringList got;
    for (QDomElement c = h.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        got << c.tagName() + QLatin1Char('=') + c.text();
    EXPECT_EQ(got, expected);

    // Lines: a parts line is Type 0, every other 1; the parts lines are numbered first.
    QStringList lines;
    const QDomElement ol = root.firstChildElement(QStringLiteral("OrderLines"));
    for (QDomElement l = ol.firstChildElement(); !l.isNull(); l = l.nextSiblingElement()) {
        // The names of all ten columns are checked here, while the strings built below carry the
        // values of seven of them; Code, Quantity and UnitCost are checked by name only.
        EXPECT_EQ(childNames(l),
                  (QStringList{"Id", "Comp_Id", "Master_Id", "Type", "Code", "Description", "Quantity", "UnitCost",
                               "TotalCost", "Line_No"}));
        lines << QStringList{child(l, "Id"),          child(l, "Comp_Id"),   child(l, "Master_Id"), child(l, "Type"),
                             child(l, "Description"), child(l, "TotalCost"), child(l, "Line_No")}
                     .join(QLatin1Char('|'));
    }
    // Sorted by id, so the order of lines in the document does not matter. The numbering still
    // does: OFL-2 and OFL-3 are parts and get 1 and 2, and OFL-1, the labour line, gets 3 although
    // its id comes first.
    lines.sort();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("OFL-1|W-17|MSO-1|1|Смяна на масло|96|3"),
                           QStringLiteral("OFL-2|W-17|MSO-1|0|Маслен филтър|44.6|1"),
                           QStringLiteral("OFL-3|W-17|MSO-1|0||400|2")}));   // NULL: an empty element

    const QDomElement fi =
        root.firstChildElement(QStringLiteral("FirstCarInspections")).firstChildElement(QStringLiteral("Inspection"));
    // The inspection has 53 fields. Their number is checked in full, but only the first six names,
    // and a few values picked for their kind.
    EXPECT_EQ(childNames(fi).size(), 53);
    EXPECT_EQ(childNames(fi).mid(0, 6),
              (QStringList{"Id", "Comp_Id", "ServiceMaster_Id", "OtheCustomerRequests", "OtherInspections",
                           "InsuranceEndDate"}));
    EXPECT_EQ(child(fi, "Comp_Id"), "W-17");
    EXPECT_EQ(child(fi, "InsuranceEndDate"), "20250131");
    // A date that is not filled in goes out as empty text and not as some default date.
    EXPECT_EQ(child(fi, "CascoEndDate"), "");
    // Quotes, the ampersand and angle brackets must come back as they were, which holds only if
    // the upload escapes them in the XML.
    EXPECT_EQ(child(fi, "Insurer"), QStringLiteral("Застраховател „Витоша“ & Co <ЕАД>"));
    EXPECT_EQ(child(fi, "ContactViaPost"), "ContactViaPost-v");

    QStringList markers;
    const QDomElement cm = root.firstChildElement(QStringLiteral("CarInspectionMarkers"));
    for (QDomElement m = cm.firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
        markers << QStringList{m.tagName(),   child(m, "Id"), child(m, "Comp_Id"), child(m, "Master_Id"),
                               child(m, "X"), child(m, "Y"),  child(m, "T")}
                       .join(QLatin1Char('|'));
    // Sorted for the same reason as the lines: the order of the markers in the document is not
    // part of the check.
    markers.sort();
    EXPECT_EQ(markers,
              (QStringList{QStringLiteral("CarInspectionMarker|MK-1|W-17|MSO-1|120|45|1"),
                           QStringLiteral("CarInspectionMarker|MK-2|W-17|MSO-1|300|210|3")}));
}

TEST_F(WEQUploadTest, AnAskedCarInspectionWithoutARowIsSentEmptyAndBothAnswerShapesAreRead)
{
    login();
    // Both answers now come in the second shape; the other uploads that succeed in logging in use
    // lines for the login.
    modes("wrapped", "wrapped");
    ASSERT_TRUE(vostrel::SendServieOrderToWEQWebSite(QStringLiteral("OFF-1"), QStringLiteral("MSO-1"), false, false,
                                                     true, false, false));
    const QList<TRecorded> r = requests();
    ASSERT_EQ(r.size(), 2);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(r[1].Body));
    // Only the third flag is set, so the document holds that part alone.
    EXPECT_EQ(childNames(doc.documentElement()), QStringList{QStringLiteral("CarInspections")});
    const QDomElement ci = doc.documentElement().firstChildElement().firstChildElement();
    EXPECT_EQ(ci.tagName(), "Inspection");
    // The offer has no car inspection row. The part was asked for, so its Inspection element is
    // still sent, with nothing in it.
    EXPECT_TRUE(childNames(ci).isEmpty());
}

TEST_F(WEQUploadTest, RefusalsBeforeTheUploadRaiseAndUploadFailuresAreShown)
{
    login();
    // Expects the upload to raise an Exception with exactly this text. Returning from the handler
    // skips the failure below, which is reached only when nothing was raised. An exception of
    // another type is not caught here.
    auto raises = [](const QString &text) {
        try {
            vostrel::SendServieOrderToWEQWebSite(QStringLiteral("OFF-1"), QStringLiteral("MSO-1"), true, true, false,
                                                 false, false);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), text);
            return;
        }
        ADD_FAILURE() << "nothing raised, expected " << text.toStdString();
    };
    // The post mode plays no part in these two cases, because the upload stops at the login.
    modes("refused", "result");
    raises(QStringLiteral("Грешна парола"));
    modes("empty", "result");
    raises(QStringLiteral("API: Login procedure returns empty result."));
    EXPECT_EQ(requests().size(), 2);   // two logins, no post

    // Each case pairs an answer to the post with the message the user sees. All share one prefix,
    // followed by the site's own text, the upload's own text or the HTTP status.
    struct TCase {
        const char *post;
        QString shown;
    } cases[] = {
        {"refused", QStringLiteral("Error encountered during POST: Дублирана оферта")},
        {"empty", QStringLiteral("Error encountered during POST: API: Post procedure returns empty result.")},
        {"error500", QStringLiteral("Error encountered during POST: HTTP/1.0 500")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.post);
        // The login succeeds again here, so the failure can come only from the post.
        modes("lines", c.post);
        ui.ExpectMessage(mrOk, c.shown);
        // Once the login is through, a failure no longer raises: the message is shown and the call
        // returns false.
        EXPECT_FALSE(vostrel::SendServieOrderToWEQWebSite(QStringLiteral("OFF-1"), QStringLiteral("MSO-1"), true, false,
                                                          false, false, false));
        // Nothing left waiting means the message really came up; the false result alone would not
        // show that.
        EXPECT_EQ(ui.PendingExpectations(), 0);
    }

    // Not a receptionist, or no site password: refused before any traffic.
    const int before = requests().size();
    // Switches off the receptionist flag of the user that the upload runs as.
    sql(QStringLiteral("UPDATE N_Users SET isReceptionist = 0 WHERE Comp_Id = '1' AND Id = 'DEMO'"));
    raises(QStringLiteral("Само приемчиците имат право да изпращат оферти към клиенти"));
    // The flag is switched back on in the same statement, so the missing password is the only
    // reason left for the refusal.
    sql(QStringLiteral(
        "UPDATE N_Users SET isReceptionist = 1, WEQWebSitePassword = NULL WHERE Comp_Id = '1' AND Id = 'DEMO'"));
    raises(QStringLiteral("Грешка при извличане на настройки за потребител"));
    // Compared with the count taken before the two refusals, since the uploads above have already
    // left their requests in the file.
    EXPECT_EQ(requests().size(), before);
}

TEST_F(WEQUploadTest, TheSitePasswordIsASecretOnlyTheSettingsRightReads)
{
    // A role that may not read the settings card reads no site password: the upload is refused before any traffic.
    sql(QStringLiteral(
        "DELETE FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = 'SALES' AND Object_Id = 860124"));
    // The right is removed before this login, so the whole session runs without it. Object 860124
    // is the number under which the settings card is opened.
    login();
    try {
        // The flags do not matter here, because the refusal comes before a document is sent.
        vostrel::SendServieOrderToWEQWebSite(QStringLiteral("OFF-1"), QStringLiteral("MSO-1"), true, false, false,
                                             false, false);
        ADD_FAILURE() << "uploaded without the password's right";
    } catch (const Exception &e) {
        // The same text as for a password that is not set: to the upload, a password it may not
        // read looks like one that is missing.
        EXPECT_EQ(e.Message(), QStringLiteral("Грешка при извличане на настройки за потребител"));
    }
    // Not even the login request may have gone out.
    EXPECT_TRUE(requests().isEmpty());
}

}   // namespace WEQUploadTestUnit

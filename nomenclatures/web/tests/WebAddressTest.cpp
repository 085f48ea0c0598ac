// Web report addresses: built from the base address, the report's path and its parameter text (a table of cases),
// percent-encoded, and handed to the desktop's browser only as http or https; the web report screens against the
// real server open the address their catalogue row and the session make, and refuse a user without the right.
#include "nomenclatures/web/WebAddress.h"
#include "nomenclatures/web/uBcWebBrowser.h"
#include "nomenclatures/web/uWebReportsBrowser.h"

#include "base/forms/BaseTypes.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

namespace WebAddressTestUnit {

namespace {
const TWebReportSession session{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("DEMO")};
}

TEST(WebAddressTest, AReportsAddressIsTheBaseThePathAndTheKnownParametersInOrder)
{
    const QString base = QStringLiteral("http://r/reports/");
    const struct {
        const char *link, *params, *expected;
    } cases[] = {
        // No parameters, or none with a placeholder: the base and the path unchanged.
        {"t.aspx?r=1", "", "http://r/reports/t.aspx?r=1"},
        {"t.aspx?r=1", "Company,CURRENTCOMPANY; ", "http://r/reports/t.aspx?r=1"},
        {"", "", "http://r/reports/"},
        // Two parameters, each after two separator characters: "&" name "=" value, in their order.
        {"t.aspx?r=1", "A,<#(CURRENTCOMPANY)#>; B,<#(CURRENTUSER)#>; ", "http://r/reports/t.aspx?r=1&A=1&B=DEMO"},
        {"t.aspx?", "A,<#(CURRENTCOMPANY)#>\r\nB,<#(CURRENTUSER)#>\r\n", "http://r/reports/t.aspx?&A=1&B=DEMO"},
        {"s?", "Group,<#(CURRENTBGROUP)#>", "http://r/reports/s?&Group=3"},
        // A token other than the three adds nothing, and the parameters after it are still read.
        {"t?", "A,<#(CURRENTDATE)#>; B,<#(CURRENTUSER)#>; ", "http://r/reports/t?&B=DEMO"},
        // "<#(" without a comma, or without ")#>": the scan ends, adding nothing more.
        {"t?", "<#(CURRENTCOMPANY)#>", "http://r/reports/t?"},
        {"t?", "A,<#(CURRENTCOMPANY)#>; <#(CURRENTUSER)#>", "http://r/reports/t?&A=1"},
        {"t?", "A,<#(CURRENTCOMPANY", "http://r/reports/t?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildWebReportAddress(base, QString::fromUtf8(c.link), QString::fromUtf8(c.params), session),
                  QString::fromUtf8(c.expected))
            << c.params;
}

TEST(WebAddressTest, EncodingEscapesWhatAnAddressMayNotHoldAndKeepsItsStructure)
{
    const struct {
        const char *address, *encoded;
    } cases[] = {
        {"http://r/x.aspx?a=1&b=2#top", "http://r/x.aspx?a=1&b=2#top"},
        {"http://r/a b?n=Балкан", "http://r/a%20b?n=%D0%91%D0%B0%D0%BB%D0%BA%D0%B0%D0%BD"},
        {"http://r/x?q=\"<>\"", "http://r/x?q=%22%3C%3E%22"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EncodeWebAddress(QString::fromUtf8(c.address)), QString::fromUtf8(c.encoded)) << c.address;
}

class DesktopBrowserTest : public UiTest {};

TEST_F(DesktopBrowserTest, OnlyHttpAndHttpsAddressesGoToTheDesktopsBrowser)
{
    const struct {
        const char *address, *opened;   // opened: null when refused
    } cases[] = {
        {"https://r.example/rep?a=1", "https://r.example/rep?a=1"},
        {"http://localhost:8080/reports/", "http://localhost:8080/reports/"},
        {"localhost:8080/reports/", "http://localhost:8080/reports/"},
        {"  www.example.bg  ", "http://www.example.bg"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"ftp://files.example/x", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        ui.Clear();
        QString error;
        const bool opened = OpenInDesktopBrowser(QString::fromUtf8(c.address), error);
        const QList<TShownItem> urls = ui.ShownOf(TShownKind::Url);
        if (c.opened) {
            EXPECT_TRUE(opened) << c.address << error.toStdString();
            ASSERT_EQ(urls.size(), 1) << c.address;
            EXPECT_EQ(urls[0].Text, QString::fromUtf8(c.opened));
        } else {
            EXPECT_FALSE(opened) << c.address;
            EXPECT_TRUE(urls.isEmpty()) << c.address;
            EXPECT_TRUE(error.contains(QStringLiteral("не е уеб адрес"))) << error.toStdString();
        }
    }
}

class WebReportScreenTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("web-reports")); }
    void TearDown() override
    {
        FreeScreens<TfBaseCommon>();
        ScreenServerTest::TearDown();
    }
    QStringList urls() const
    {
        QStringList out;
        for (const TShownItem &i : ui.ShownOf(TShownKind::Url)) out << i.Text;
        return out;
    }
};

TEST_F(WebReportScreenTest, AWebReportOpensTheAddressOfItsCatalogueRowAndTheSession)
{
    const struct {
        const char *user, *password, *group;
        int form;
        const char *url, *caption;
    } cases[] = {
        {"DEMO", "demo", "1", 475, "http://localhost:8080/reports/turnover.aspx?report=contragents&Company=1&User=DEMO",
         "Оборот по контрагенти (уеб)"},
        {"SYSADMIN", "admin", "2", 476, "http://localhost:8080/reports/stock.aspx?report=groups&Company=1&Group=2",
         "Наличности по обекти (уеб)"},
    };
    for (const auto &c : cases) {
        login(c.user, c.password, c.group);
        ui.Clear();
        EXPECT_EQ(RequestForm(c.form, {so_Normal}), 0);
        auto *screen = FindScreen<TfWebReportsBrowser>();
        ASSERT_NE(screen, nullptr) << c.form;
        EXPECT_EQ(urls(), QStringList{QString::fromUtf8(c.url)});
        EXPECT_EQ(screen->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(screen->History(), QStringList{QString::fromUtf8(c.url)});
        EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
        FreeScreens<TfBaseCommon>();
        dm.reset();   // the next user logs in through a data module of his own
    }
}

TEST_F(WebReportScreenTest, AUserWithoutTheReadRightGetsTheRefusalAndNothingOpens)
{
    login("MARIA", "maria2024", "2");
    ui.ExpectMessage(mrOk, QStringLiteral("475"));
    EXPECT_EQ(RequestForm(475, {so_Normal}), 0);
    EXPECT_EQ(CountScreens<TfWebReportsBrowser>(), 0);
    EXPECT_TRUE(urls().isEmpty());
}

TEST_F(WebReportScreenTest, TheWebBrowserStartsAtTheCallersAddressElseAtTheCompanys)
{
    login();
    const struct {
        const char *given, *opened;
    } cases[] = {
        {"https://r.example/card?id=7", "https://r.example/card?id=7"},
        {nullptr, "http://localhost:8080/reports/"},
    };
    for (const auto &c : cases) {
        ui.Clear();
        TDialogParams params;
        if (c.given)
            params.DefValues << TDefaultValue{QStringLiteral("GoToWebAddress"), Variant(QString::fromUtf8(c.given)), 0,
                                              false};
        EXPECT_EQ(RequestForm(99, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, nullptr,
                              nullptr, &params),
                  0);
        auto *screen = FindScreen<TfWebBrowser>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->Caption(), QStringLiteral("Уеб браузър"));
        EXPECT_EQ(screen->edtAddress->Text(), QString::fromUtf8(c.opened));
        EXPECT_EQ(urls(), QStringList{QString::fromUtf8(c.opened)});
        FreeScreens<TfBaseCommon>();
    }
    // Opened from the menu: nothing opens until an address is typed and "GO" pressed.
    ui.Clear();
    EXPECT_EQ(RequestForm(99, {so_Normal}), 0);
    auto *screen = FindScreen<TfWebBrowser>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->edtAddress->Text().isEmpty());
    EXPECT_TRUE(urls().isEmpty());
}

}   // namespace WebAddressTestUnit

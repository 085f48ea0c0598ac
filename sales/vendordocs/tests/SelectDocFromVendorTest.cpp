// The documents from a vendor (11710) against a server and a stand-in of the vendor's partner service on this
// machine: the vendor's invoices of the range fill the list with their figures; a banner of a known picture kind is
// shown, one of another kind or one that cannot be fetched hides its panel and keeps the rows, an empty one hides
// its panel; the ping that precedes the list gets an answer that is no ping's, and the list is asked again without
// it; without an address nothing is asked; a refusal of the vendor is said and closes the screen; a service
// that does not answer is said and leaves the list empty.
#include "sales/vendordocs/uSelectDocFromVendor.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/LocalHttpService.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace SelectDocFromVendorTestUnit {

namespace {

class TAnsweringUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    QStringList Shown;
};

QByteArray soap(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>" +
        body + "</s:Body></s:Envelope>";
}

// A GetInvoiceList answer: the result, the invoices (inner XML of each Invoice), the message and the banners.
QByteArray invoiceList(const char *result, const QList<QByteArray> &invoices, const QString &upper,
                       const QString &bottom, const QString &left, const char *errMsg = "")
{
    QByteArray b = "<GetInvoiceListResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetInvoiceListResult>" +
        QByteArray(result) + "</GetInvoiceListResult><invoices>";
    for (const QByteArray &i : invoices)
        b += "<Invoice xmlns=\"http://schemas.datacontract.org/2004/07/CorvanAPI.OM\">" + i + "</Invoice>";
    b += "</invoices><totalInvoices>" + QByteArray::number(invoices.size()) + "</totalInvoices><errMsg>" +
        QByteArray(errMsg) + "</errMsg><upperBaner>" + upper.toUtf8() + "</upperBaner><bottombaner>" + bottom.toUtf8() +
        "</bottombaner><leftbaner>" + left.toUtf8() + "</leftbaner></GetInvoiceListResponse>";
    return soap(b);
}

TLocalHttpAnswer xml(const QByteArray &body)
{
    return {200, "OK", {{"Content-Type", "text/xml; charset=utf-8"}}, body};
}

class SelectDocFromVendorTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("vendor-docs"));
        SetUIService(&answers);
        ASSERT_TRUE(service.IsListening());
        service.SetAnswer("/ping",
                          xml(soap("<PingSimple1Response xmlns=\"http://www.corvan.bg/CorvanAPI\">"
                                   "<PingSimple1Result>0</PingSimple1Result></PingSimple1Response>")));
    }
    void TearDown() override
    {
        FreeScreens();
        SetUIService(&ui);
        ScreenServerTest::TearDown();
    }
    TfSelectDocFromVendor *open(const QString &address)
    {
        TDefaultValues defaults;
        defaults.append({QStringLiteral("URLAddress"), Variant(address)});
        defaults.append({QStringLiteral("UserName"), Variant(QStringLiteral("klient-7"))});
        defaults.append({QStringLiteral("Password"), Variant(QStringLiteral("p&1"))});
        RequestForm(11710, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults);
        return FindOpenScreen<TfSelectDocFromVendor>();
    }
    static QString rows(TDataSet *ds)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(ds->FieldByName(QStringLiteral("DocumentNo"))->AsString(),
                            DateTimeToQDate(ds->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime())
                                .toString(Qt::ISODate))
                       .arg(ds->FieldByName(QStringLiteral("TotalVAT_LCY"))->AsFloat())
                       .arg(ds->FieldByName(QStringLiteral("PayMethod_id"))->AsString(),
                            ds->FieldByName(QStringLiteral("Downloaded"))->AsString());
        return out.join(u'|');
    }
    TAnsweringUI answers;
    TLocalHttpService service;
};

const QList<QByteArray> kInvoices = {
    "<Comment>Доставка 1</Comment><Currency_Id>BGN</Currency_Id><DocumentDate>2024-07-05T00:00:00</DocumentDate>"
    "<DocumentNo>0000000101</DocumentNo><Downloaded>0</Downloaded><DueDate>2024-07-20T00:00:00</DueDate>"
    "<Id>I-101</Id><Payment>БАНКА</Payment><Remaining>120.5</Remaining><SubDocumentName>Фактура</SubDocumentName>"
    "<TotalVAT>120.50</TotalVAT><TotalValue>100.42</TotalValue>",
    "<Comment/><Currency_Id>BGN</Currency_Id><DocumentDate>2024-07-06T00:00:00</DocumentDate>"
    "<DocumentNo>0000000102</DocumentNo><Downloaded>1</Downloaded><DueDate>2024-07-21T00:00:00</DueDate>"
    "<Id>I-102</Id><Payment>В БРОЙ</Payment><Remaining>0</Remaining><SubDocumentName>Фактура</SubDocumentName>"
    "<TotalVAT>36</TotalVAT><TotalValue>30</TotalValue>",
};

// A red 4x2 picture in PNG (the test stays outside the renderer, which alone draws pictures).
QByteArray png()
{
    static const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x02\x08\x02"
        "\x00\x00\x00\xf0\xca\xea\x34\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x47\x0c\xc8"
        "\x1c\x00\x6f\xaa\x07\xf9\x80\xdc\x00\x28\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    return QByteArray(bytes, sizeof bytes - 1);
}

}   // namespace

TEST_F(SelectDocFromVendorTest, TheVendorsInvoicesFillTheListAndABadBannerKeepsTheRows)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    service.SetAnswer("/banner.png", {200, "OK", {{"Content-Type", "image/png"}}, png()});
    // The top banner a picture; the left one of a kind no picture has; the bottom one empty.
    service.SetAnswer("/api",
                      xml(invoiceList("0", kInvoices, service.Url(QStringLiteral("/banner.png")), QString(),
                                      service.Url(QStringLiteral("/banner.txt")))));
    auto *list = open(service.Url(QStringLiteral("/api")));
    ASSERT_NE(list, nullptr) << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(rows(list->cdsMaster),
              QStringLiteral("0000000101 2024-07-05 120.5 БАНКА 0|0000000102 2024-07-06 36 В "
                             "БРОЙ 1"));
    EXPECT_TRUE(list->pTopBanner->Visible());
    EXPECT_FALSE(list->imgTopBanner->PictureData().isEmpty());
    EXPECT_FALSE(list->pLeftBanner->Visible());
    EXPECT_FALSE(list->pBottomBanner->Visible());
    // The request: the credentials and the pickers' range (this month up to today).
    QByteArray asked;
    for (const TLocalHttpRequest &r : service.Requests())
        if (r.Body.contains("GetInvoiceList")) asked = r.Body;
    EXPECT_TRUE(asked.contains("klient-7")) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QDate::currentDate().toString(Qt::ISODate).toUtf8())) << asked.toStdString();

    // A banner that cannot be fetched (404) hides its panel; the rows stay.
    service.SetAnswer(
        "/api", xml(invoiceList("0", kInvoices, service.Url(QStringLiteral("/missing.png")), QString(), QString())));
    EXPECT_TRUE(list->LoadInvoices());
    EXPECT_EQ(list->cdsMaster->RecordCount(), 2);
    EXPECT_FALSE(list->pTopBanner->Visible());
    EXPECT_THROW(TfSelectDocFromVendor::LoadBanner(QStringLiteral("file:///etc/passwd.png"), nullptr), Exception);
    EXPECT_THROW(TfSelectDocFromVendor::LoadBanner(service.Url(QStringLiteral("/banner.JPG")), nullptr), Exception);

    // A service that does not answer: said, the list left empty, no banner of the last list, the screen open.
    service.SetAnswer(
        "/api", xml(invoiceList("0", kInvoices, service.Url(QStringLiteral("/banner.png")), QString(), QString())));
    EXPECT_TRUE(list->LoadInvoices());
    EXPECT_TRUE(list->pTopBanner->Visible());
    TLocalHttpAnswer none;
    none.NoAnswer = true;
    service.SetAnswer("/api", none);
    answers.Shown.clear();
    EXPECT_FALSE(list->LoadInvoices());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("връзка"))) << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(list->cdsMaster->RecordCount(), 0);
    EXPECT_FALSE(list->pTopBanner->Visible());
    EXPECT_NE(FindOpenScreen<TfSelectDocFromVendor>(), nullptr);

    // A refusal of the vendor: its own text, and the screen closes.
    service.SetAnswer("/api", xml(invoiceList("1", {}, QString(), QString(), QString(), "Непознат клиент")));
    answers.Shown.clear();
    EXPECT_FALSE(list->LoadInvoices());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("Непознат клиент")))
        << answers.Shown.join(u'|').toStdString();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfSelectDocFromVendor>(), nullptr);
}

TEST_F(SelectDocFromVendorTest, WithoutAnAddressNothingIsAsked)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    auto *list = open(QString());
    ASSERT_NE(list, nullptr) << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(list->cdsMaster->RecordCount(), 0);
    EXPECT_FALSE(list->pTopBanner->Visible() || list->pLeftBanner->Visible() || list->pBottomBanner->Visible());
    EXPECT_TRUE(service.Requests().isEmpty());
}

}   // namespace SelectDocFromVendorTestUnit

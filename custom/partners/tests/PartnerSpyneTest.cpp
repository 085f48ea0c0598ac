// The parts catalogue and partner ERP clients against a second implementation of their services
// (partners_standin.py, spyne): it validates each envelope against its own declarations and answers from its own
// serializer, so a request it takes and an answer the client reads show both sides agree on the wire form. The
// catalogue's answer is also spliced into an IN-list and run on the real server.
#include "custom/partners/irmsic.h"
#include "custom/partners/tecdocservice.h"

#include "base/services/tests/ServicesFixture.h"
#include "testkit/AppServerFixture.h"
#include "testkit/PythonServer.h"

namespace PartnerSpyneTestUnit {

namespace {

const QString kScript = QStringLiteral(CORVAN_SOURCE_DIR "/custom/partners/tests/partners_standin.py");

}   // namespace

class PartnerSpyneTest : public ServicesFolderTest {
protected:
    void SetUp() override
    {
        ServicesFolderTest::SetUp();
        writeServices({QStringLiteral("TecDocTimeoutMs=10000"), QStringLiteral("IRMSTimeoutMs=10000")});
    }
    static QString urlOf(const TPythonServer &s) { return QStringLiteral("http://127.0.0.1:%1/").arg(s.port); }
};

TEST_F(PartnerSpyneTest, TheCatalogueTakesTheRequestAndItsAnswerIsRead)
{
    TPythonServer spyne(kScript, {QStringLiteral("tecdoc")});
    ASSERT_NE(spyne.port, 0) << spyne.Errors().toStdString();
    TIService1 service = GetIService1(false, urlOf(spyne));
    QString ids;
    // The stand-in echoes what it read into the first id.
    EXPECT_EQ(service.GetTecDocReusableCorvan(QStringLiteral("1"), 0, QStringLiteral("0 986 <4>&"),
                                              QStringLiteral("30"), ids),
              1);
    EXPECT_EQ(
        TecDocItemIds(ids),
        (QStringList{QStringLiteral("1|0|0 986 <4>&|30"), QStringLiteral("O'Brien-7"), QStringLiteral("G-00500")}));
    // The price list's search sends the brand empty.
    EXPECT_EQ(service.GetTecDocReusableCorvan(QStringLiteral("2"), 0, QStringLiteral("x"), QString(), ids), 1);
    EXPECT_TRUE(ids.startsWith(QStringLiteral("2|0|x|,"))) << ids.toStdString();
    // No analogue: status 0 and a nil list.
    ids = QStringLiteral("before");
    EXPECT_EQ(service.GetTecDocReusableCorvan(QStringLiteral("1"), 0, QStringLiteral("NONE"), QString(), ids), 0);
    EXPECT_EQ(ids, QString());
    // A fault with its detail record.
    ids = QStringLiteral("before");
    try {
        service.GetTecDocReusableCorvan(QStringLiteral("1"), 0, QStringLiteral("FAULT"), QString(), ids);
        ADD_FAILURE() << "no fault";
    } catch (const EPartnerServiceError &e) {
        EXPECT_TRUE(e.Fault);
        EXPECT_EQ(e.Message(), QStringLiteral("Каталогът не е достъпен"));
        EXPECT_EQ(e.FaultDetail.value(QStringLiteral("Message")).toString(), QStringLiteral("Каталогът не е достъпен"));
    }
    EXPECT_EQ(ids, QStringLiteral("before"));
}

TEST_F(PartnerSpyneTest, ThePartnerErpTakesOrdersAndChangeNotices)
{
    TPythonServer spyne(kScript, {QStringLiteral("irms")});
    ASSERT_NE(spyne.port, 0) << spyne.Errors().toStdString();
    TIRMSSoap service = GetIRMSSoap(false, urlOf(spyne));
    auto order = [](const char *no) {
        return QString::fromLatin1(
            (QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><ServiceOrder><DocumentNo>") + no +
             "</DocumentNo></ServiceOrder>")
                .toBase64());
    };
    EXPECT_EQ(service.ImportServiceOrder(order("SO-1"), QStringLiteral("hv"), QStringLiteral("hv-p@ss&<1>")),
              QString());
    EXPECT_EQ(service.ImportServiceOrder(order("SO-1"), QStringLiteral("hv"), QStringLiteral("wrong")),
              QStringLiteral("Невалиден потребител hv"));
    // A blank line is a refusal, not an acceptance.
    EXPECT_FALSE(
        service.ImportServiceOrder(order("BLANK"), QStringLiteral("hv"), QStringLiteral("hv-p@ss&<1>")).isEmpty());
    EXPECT_EQ(
        service.ModifyServiceOrder(QStringLiteral("СП-100"), QStringLiteral("tx-user"), QStringLiteral("tx-pass")), 0);
    EXPECT_EQ(
        service.ModifyServiceOrder(QStringLiteral("СП-101"), QStringLiteral("tx-user"), QStringLiteral("tx-pass")), 3);
    EXPECT_EQ(service.ModifyServiceOrder(QStringLiteral("СП-100"), QStringLiteral("tx-user"), QString()), -1);
}

// The catalogue's ids, one holding a quote, as the IN-list of a real query on the server: every id is one value.
TEST_F(AppServerTest, TheCataloguesIdsMakeAnInListThatHoldsEachIdAsOneValue)
{
    auto c = LoggedIn();
    const struct {
        const char *Ids;
        int Rows;
    } cases[] = {
        {"A-1001", 1},         {"A-1001,A-1002,A-2001", 3}, {"A-1001,O'Brien-7", 1},
        {"x') OR ('1'='1", 0}, {"A-1001') OR ('1'='1", 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Ids);
        Variant rows;
        const QString list = TecDocItemInList(QString::fromUtf8(k.Ids));
        const int n =
            c->S().RequestValue(-1, QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = '1' AND Id IN ") + list,
                                QStringLiteral("Id"), Variant::Null(), rows, true);
        EXPECT_EQ(std::max(n, 0), k.Rows);
    }
}

}   // namespace PartnerSpyneTestUnit

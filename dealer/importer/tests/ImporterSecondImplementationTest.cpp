// The importer's API client against a second implementation of the service made with spyne (importer_standin.py):
// its own declarations of the records, a schema validation of every request (an element out of order, in another
// namespace or nil where it is plain is a fault) and answers from its own serializer, read back into the records.
#include "base/services/HttpService.h"
#include "base/services/tests/ServicesFixture.h"
#include "dealer/importer/ImporterPayload.h"
#include "dealer/importer/VostrelDMSAPI.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

using namespace VostrelDMSAPI;

namespace ImporterSecondImplementationTestUnit {

namespace {

// The Cyrillic letters need the right encoding and the three special characters need XML escaping,
// so a login with this password covers both.
const QString kPassword = QStringLiteral("дилър<&>парола");

}   // namespace

// The spyne stand-in, started for one test and stopped with it.
class TSpyneImporter {
public:
    // Leaves the port at 0 when the process does not start or prints no usable number; nothing is
    // thrown, and the fixture turns the zero into a failure. The script is found next to this
    // source file through __FILE__, so the source tree must be present where the test runs.
    TSpyneImporter()
    {
        const QString script =
            QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/importer_standin.py");
        // The system interpreter is preferred over whichever python3 comes first on the PATH; that
        // one is used only when the fixed path does not exist.
        m_process.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3"),
                        {script});
        if (!m_process.waitForStarted(10000)) return;
        // Waits for a complete line, since a partial read could cut the port number short. With
        // 200 rounds of at most 100 ms the wait is bounded at about 20 seconds.
        for (int i = 0; i < 200 && !m_process.canReadLine(); ++i) m_process.waitForReadyRead(100);
        // The first line of output is taken as the port. An empty line, text or a number above
        // 65535 makes toUShort return 0, the same value as for a failed start.
        m_port = QString::fromLatin1(m_process.readLine()).trimmed().toUShort();
    }
    ~TSpyneImporter()
    {
        // Closing the script's standard input comes first, giving it five seconds to end by
        // itself; only then is it killed. The second wait lets the killed process be collected
        // before QProcess is destroyed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    quint16 Port() const { return m_port; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // Reading drains the buffer, so a second call returns only what has arrived since the first.
    QString Errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    // Zero stands for "not running" and must stay the default, because the constructor can return
    // before it assigns a port.
    quint16 m_port = 0;
};

class ImporterSecondImplementation : public ServicesFolderTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, then the settings are written, so that they are in place
        // before a test body asks for the API.
        ServicesFolderTest::SetUp();
        writeServices({QStringLiteral("VostrelDMSAPITimeoutMs=20000")});
        // A fatal failure inside SetUp keeps googletest from running the test body, so no test
        // calls a service that never came up. The script's error output goes into the message.
        ASSERT_NE(spyne.Port(), 0) << spyne.Errors().toStdString();
    }
    // The call, with its outcome checked; a fault of the validator fails the test with its text.
    TImporterAnswer call(const QString &op, const QVariantMap &inputs)
    {
        try {
            // An answer with a negative outcome comes back normally and is left to the test; only
            // EImporterAPIError counts as a failure here.
            return GetICorvanAPI(false, spyne.Url()).Call(op, inputs);
        } catch (const EImporterAPIError &e) {
            // This failure is not fatal: the test goes on with the empty answer returned below, so
            // further failures after this one may be mere consequences.
            ADD_FAILURE() << op.toStdString() << ": " << e.Message().toStdString();
        }
        return {};
    }
    // googletest builds a new fixture object for each test, so each gets its own process and port.
    // As a member it is constructed before SetUp runs, which is why the port can be checked there.
    TSpyneImporter spyne;
};

TEST_F(ImporterSecondImplementation, VendorInvoicesComeBackAsRecordsWithAndWithoutTheirDateRange)
{
    const QVariantMap credentials{{QStringLiteral("username"), QStringLiteral("dealer1")},
                                  {QStringLiteral("password"), kPassword}};
    // A copy that is changed step by step through the three calls below; what one call inserts is
    // still there for the next.
    QVariantMap inputs = credentials;
    inputs.insert(QStringLiteral("page"), 1);
    inputs.insert(QStringLiteral("documentNo"), QString());
    TImporterAnswer a = call(QStringLiteral("GetInvoiceList"), inputs);
    ASSERT_TRUE(a.Succeeded()) << a.ErrorText().toStdString();
    // The total is a figure of its own, not the size of the list: 3 are reported while this answer
    // carries 2.
    EXPECT_EQ(a.Int(QStringLiteral("totalInvoices")), 3);
    const QList<QVariantMap> invoices = a.Records(QStringLiteral("invoices"));
    ASSERT_EQ(invoices.size(), 2);
    EXPECT_EQ(invoices[0].value(QStringLiteral("Comment")).toString(), QStringLiteral("nil..nil"));
    EXPECT_EQ(invoices[0].value(QStringLiteral("DocumentNo")).toString(), QStringLiteral("Ф-0001"));
    EXPECT_EQ(invoices[0].value(QStringLiteral("DocumentDate")).toDateTime().date(), QDate(2026, 12, 1));
    // Date and time are compared apart, which keeps the time zone of the QDateTime out of the
    // check.
    EXPECT_EQ(invoices[0].value(QStringLiteral("DocumentDate")).toDateTime().time(), QTime(9, 30));
    EXPECT_EQ(invoices[0].value(QStringLiteral("DueDate")).toDateTime().date(), QDate(2026, 12, 31));
    EXPECT_EQ(invoices[0].value(QStringLiteral("Downloaded")).toInt(), 1);
    // Amounts are compared as text, so the trailing zero must survive; a detour through double
    // would give 120.5.
    EXPECT_EQ(invoices[0].value(QStringLiteral("Remaining")).toString(), QStringLiteral("120.50"));
    EXPECT_EQ(invoices[0].value(QStringLiteral("TotalVAT")).toString(), QStringLiteral("24.10"));
    EXPECT_EQ(invoices[1].value(QStringLiteral("TotalValue")).toString(), QStringLiteral("-3.5"));
    // An invoice without a due date carries none.
    EXPECT_FALSE(invoices[1].value(QStringLiteral("DueDate")).toDateTime().isValid());
    // An invalid QVariant tells a missing value from an empty string, which toString alone could
    // not do.
    EXPECT_FALSE(invoices[1].value(QStringLiteral("Comment")).isValid());

    inputs.insert(QStringLiteral("startingDate"), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    inputs.insert(QStringLiteral("endingDate"), QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    a = call(QStringLiteral("GetInvoiceList"), inputs);
    // Asserted before the index below, which would be out of range on an empty list.
    ASSERT_EQ(a.Records(QStringLiteral("invoices")).size(), 2);
    EXPECT_EQ(a.Records(QStringLiteral("invoices"))[0].value(QStringLiteral("Comment")).toString(),
              QStringLiteral("2026-12-01..2026-12-31"));

    // Inserting under an existing key replaces its value, so only the password differs from the
    // call before.
    inputs.insert(QStringLiteral("password"), QStringLiteral("грешна"));
    a = call(QStringLiteral("GetInvoiceList"), inputs);
    // A refused login is an ordinary answer with outcome -1 and a text, not an exception, so the
    // helper does not report it.
    EXPECT_EQ(a.Outcome(), -1);
    EXPECT_FALSE(a.Succeeded());
    EXPECT_EQ(a.ErrorText(), QStringLiteral("Грешно потребителско име или парола за dealer1"));
}

TEST_F(ImporterSecondImplementation, ADiscountSupportRequestGoesWithItsHeadAndLines)
{
    const QVariantMap header{{QStringLiteral("Bulstat"), QStringLiteral("BG203040506")},
                             {QStringLiteral("ClientName"), QStringLiteral("Иван Петров & син")},
                             {QStringLiteral("FromDealer"), 1},
                             {QStringLiteral("Id"), QStringLiteral("{7A1}")},
                             {QStringLiteral("SalesPerson"), QStringLiteral("ivan")}};
    // Quantity is given once as the text 0 and once as the number 2.5, to show that both kinds of
    // value are written in a form the schema accepts. The second line leaves most fields out.
    const QVariantList lines{
        QVariantMap{{QStringLiteral("ClientDiscount"), QStringLiteral("1500.00")},
                    {QStringLiteral("DPriceListAmountVAT"), QStringLiteral("52000")},
                    {QStringLiteral("LineNo"), 1},
                    {QStringLiteral("OfferId"), QStringLiteral("OF-1")},
                    {QStringLiteral("Phase"), 2},
                    {QStringLiteral("Quantity"), QStringLiteral("0")}},
        QVariantMap{{QStringLiteral("LineNo"), 2}, {QStringLiteral("Phase"), 0}, {QStringLiteral("Quantity"), 2.5}}};
    TImporterAnswer a = call(
        QStringLiteral("InsertRFS"),
        {{QStringLiteral("username"), QStringLiteral("dealer1")},
         {QStringLiteral("password"), kPassword},
         {QStringLiteral("rfs"), QVariantMap{{QStringLiteral("Header"), header}, {QStringLiteral("Lines"), lines}}}});
    EXPECT_TRUE(a.Succeeded());
    EXPECT_EQ(a.Text(QStringLiteral("rfsId")), QStringLiteral("BG203040506|Иван Петров & син|1|2|0+2.5"));
    // The expected value is in local time and QDateTime equality compares moments, so the answer
    // has to be read as local time too.
    EXPECT_EQ(a.DateTime(QStringLiteral("rfsDate")), QDateTime(QDate(2026, 12, 16), QTime(14, 5)));

    a = call(QStringLiteral("InsertRFS"),
             {{QStringLiteral("username"), QStringLiteral("dealer1")},
              {QStringLiteral("password"), kPassword},
              {QStringLiteral("rfs"), QVariantMap{{QStringLiteral("Header"), header}}}});
    // With no Lines key the request still passes the schema and counts 0 lines, leaving the
    // quantities after the last bar empty.
    EXPECT_EQ(a.Text(QStringLiteral("rfsId")), QStringLiteral("BG203040506|Иван Петров & син|1|0|"));
}

TEST_F(ImporterSecondImplementation, PromoPointsDemonstrationVehiclesAndPriceChecksAreTakenAndAnswered)
{
    TImporterAnswer a = call(QStringLiteral("AddBonusPointsEntry"),
                             {{QStringLiteral("username"), QStringLiteral("dealer1")},
                              {QStringLiteral("password"), kPassword},
                              {QStringLiteral("promocardId"), QStringLiteral("PC-77")},
                              {QStringLiteral("documentNo"), QStringLiteral("0000000123")},
                              {QStringLiteral("documentDate"), QDateTime(QDate(2026, 12, 16), QTime(0, 0))},
                              {QStringLiteral("Points"), QStringLiteral("12.5")},
                              {QStringLiteral("itemTotalValue_VAT"), QStringLiteral("100.00")},
                              {QStringLiteral("serviceTotalValue_VAT"), QStringLiteral("0")}});
    EXPECT_TRUE(a.Succeeded());
    EXPECT_EQ(a.ErrorText(), QStringLiteral("PC-77|2026-12-16|12.5|100.00|0|None"));

    // Each vehicle leaves out an optional field the other one has: the first has no SalesPrice,
    // the second no DateOfRemoval.
    const QVariantList vehicles{
        QVariantMap{{QStringLiteral("CrMemoWasRequested"), 0},
                    {QStringLiteral("DateOfRemoval"), QDateTime(QDate(2026, 11, 30), QTime(0, 0))},
                    {QStringLiteral("Phase"), 1},
                    {QStringLiteral("SerialNo"), QStringLiteral("VIN1")}},
        QVariantMap{{QStringLiteral("CrMemoWasRequested"), 0},
                    {QStringLiteral("Phase"), 2},
                    {QStringLiteral("SalesPrice"), QStringLiteral("30000.00")},
                    {QStringLiteral("SerialNo"), QStringLiteral("VIN2")}}};
    a = call(QStringLiteral("AddTestDriveVehicle"), {{QStringLiteral("testDriveVehicles"), vehicles}});
    EXPECT_TRUE(a.Succeeded());
    // Every entry reads serial number, phase, CrMemoWasRequested and removal date; the dash marks
    // the date the second vehicle lacks. The zeros show again that 0 is transmitted.
    EXPECT_EQ(a.ErrorText(), QStringLiteral("VIN1/1/0/2026-11-30;VIN2/2/0/-"));

    a = call(QStringLiteral("CheckItemPrice"),
             {{QStringLiteral("items"),
               QVariantList{QVariantMap{{QStringLiteral("DealerLine_Id"), QStringLiteral("L1")},
                                        {QStringLiteral("Description"), QStringLiteral("Маслен филтър")},
                                        {QStringLiteral("ItemId"), QStringLiteral("F-100")},
                                        {QStringLiteral("Price"), QStringLiteral("10.00")},
                                        {QStringLiteral("Quantity"), QStringLiteral("2")}},
                            QVariantMap{{QStringLiteral("DealerLine_Id"), QStringLiteral("L2")},
                                        {QStringLiteral("ItemId"), QStringLiteral("НЯМА")},
                                        {QStringLiteral("Price"), QStringLiteral("1")},
                                        {QStringLiteral("Quantity"), QStringLiteral("1")}}}}});
    ASSERT_TRUE(a.Succeeded());
    const QList<QVariantMap> r = a.Records(QStringLiteral("resultItems"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].value(QStringLiteral("Id")).toString(), QStringLiteral("L1"));
    EXPECT_EQ(r[0].value(QStringLiteral("MissingItem")).toInt(), 0);
    // Compared as a number, so 9, 9.0 and 9.00 would all pass; 9 is exact in a double, which makes
    // plain equality sound.
    EXPECT_EQ(r[0].value(QStringLiteral("VostrelUnitPriceNoVATWithDisc")).toString().toDouble(), 9.0);
    EXPECT_EQ(r[1].value(QStringLiteral("Item_Id")).toString(), QStringLiteral("НЯМА"));
    EXPECT_EQ(r[1].value(QStringLiteral("MissingItem")).toInt(), 1);
    // An unknown item carries no price at all; a zero here could be mistaken for a real price.
    EXPECT_FALSE(r[1].value(QStringLiteral("VostrelUnitPriceNoVATWithDisc")).isValid());
}

TEST_F(ImporterSecondImplementation, AReportAnswerDecodesAndTheCatalogueTreeAndFilesTravel)
{
    TImporterAnswer a = call(QStringLiteral("GetTBCReport"),
                             {{QStringLiteral("offerId"), QStringLiteral("77")},
                              {QStringLiteral("serialNo"), QStringLiteral("WVW1")},
                              {QStringLiteral("status"), 1}});
    ASSERT_TRUE(a.Succeeded());
    QList<TImporterReport> reports;
    QString error;
    // The client hands xmlResult over still in Base64, so reading the records takes this second
    // step, and its own error text is shown if it fails.
    ASSERT_TRUE(ReadImporterReports(a.Text(QStringLiteral("xmlResult")), reports, error)) << error.toStdString();
    ASSERT_EQ(reports.size(), 1);
    // The outer parentheses are needed: the preprocessor does not group by braces and would split
    // the macro's arguments at the commas.
    EXPECT_EQ(reports[0],
              (TImporterReport{{QStringLiteral("Id"), QStringLiteral("77")},
                               {QStringLiteral("SerialNo"), QStringLiteral("WVW1")},
                               {QStringLiteral("DealerName"), QStringLiteral("Автокъща „Север“ & С-ие")}}));

    a = call(QStringLiteral("GetProductGroups"), {{QStringLiteral("groupId"), QStringLiteral("1")}});
    // A group holds its children as records of the same kind, so the conversion must recurse. The
    // checks walk three levels, root, middle and leaf, asserting one child at each step before
    // indexing.
    const QVariantMap root = a.Record(QStringLiteral("pGroup"));
    EXPECT_EQ(root.value(QStringLiteral("Caption")).toString(), QStringLiteral("Всички"));
    const QVariantList mid = root.value(QStringLiteral("Children")).toList();
    ASSERT_EQ(mid.size(), 1);
    const QVariantList leaf = mid[0].toMap().value(QStringLiteral("Children")).toList();
    ASSERT_EQ(leaf.size(), 1);
    EXPECT_EQ(leaf[0].toMap().value(QStringLiteral("Caption")).toString(), QStringLiteral("Маслени филтри"));
    EXPECT_EQ(leaf[0].toMap().value(QStringLiteral("Parent_Id")).toString(), QStringLiteral("2"));

    // The file goes in as a QByteArray while str is a QString; the echo shows that both arrive as
    // the same readable text.
    a = call(QStringLiteral("ImportReportFiles"),
             {{QStringLiteral("str"), QStringLiteral("отчет")},
              {QStringLiteral("filetype"), 2},
              {QStringLiteral("file"), QStringLiteral("файл").toUtf8()}});
    EXPECT_EQ(a.ErrorText(), QStringLiteral("отчет|2|файл"));
    // The length is in bytes, not characters: the four Cyrillic letters take two bytes each in
    // UTF-8, so 8 is expected.
    EXPECT_EQ(a.Int(QStringLiteral("validationResult")), QStringLiteral("файл").toUtf8().size());
}

// The second implementation is no rubber stamp: the client's own envelope with two elements of a record swapped is
// refused by its schema, the client's envelope as written is taken.
TEST_F(ImporterSecondImplementation, ItsSchemaRefusesARecordWhoseElementsAreOutOfOrder)
{
    const QVariantMap inputs{{QStringLiteral("testDriveVehicles"),
                              QVariantList{QVariantMap{{QStringLiteral("Phase"), 1},
                                                       {QStringLiteral("SerialNo"), QStringLiteral("VIN9")}}}}};
    const QByteArray good = ImporterEnvelope(QStringLiteral("AddTestDriveVehicle"), inputs);
    // Searching for the name with its closing bracket finds the end of the opening tag whether or
    // not a namespace prefix stands before it.
    const qsizetype phase = good.indexOf("Phase>");
    const qsizetype serial = good.indexOf("SerialNo>");
    // The swap below relies on Phase standing before SerialNo; a name that was not found would
    // give -1 and is stopped here as well.
    ASSERT_TRUE(phase > 0 && serial > phase);
    // Posts a body as it stands, past the client's Call, which builds its own envelope and could
    // not send a spoiled one.
    auto post = [&](const QByteArray &body) {
        THttpRequest r = ServiceRequest(QStringLiteral("VostrelDMSAPI"), spyne.Url(), 20000);
        r.Method = "POST";
        r.ContentType = "text/xml; charset=utf-8";
        // The action is the namespace, a slash and the operation, enclosed in double quotes as
        // SOAP 1.1 expects.
        r.Headers.append(
            {"SOAPAction", '"' + (kImporterNamespace + QStringLiteral("/AddTestDriveVehicle")).toUtf8() + '"'});
        r.Body = body;
        return HttpCall(r);
    };
    THttpAnswer a = post(good);
    // The untouched envelope goes first through the same hand-made request, so the later refusal
    // can only come from the changed order.
    ASSERT_TRUE(a.Ok());
    EXPECT_TRUE(a.Body.contains("VIN9/1/")) << a.Body.toStdString();
    // The two elements swapped, whole as they stand in the envelope.
    const qsizetype phaseStart = good.lastIndexOf('<', phase),
                    phaseEnd = good.indexOf('>', good.indexOf("Phase>", phase + 6)) + 1;
    // Goes back to the bracket that opens the element, then searches past the nine characters of
    // the name and its bracket to reach the closing tag. The final +1 makes the end exclusive:
    // without a prefix, an element starting at 0 with the value VIN9 ends at 25.
    const qsizetype serialStart = good.lastIndexOf('<', serial),
                    serialEnd = good.indexOf('>', good.indexOf("SerialNo>", serial + 9)) + 1;
    // Five pieces: what precedes Phase, the SerialNo element, whatever stood between the two, the
    // Phase element and the rest. Nothing is lost or added, so both bodies have the same length
    // and differ in order alone.
    QByteArray bad = good.left(phaseStart) + good.mid(serialStart, serialEnd - serialStart) +
        good.mid(phaseEnd, serialStart - phaseEnd) + good.mid(phaseStart, phaseEnd - phaseStart) + good.mid(serialEnd);
    a = post(bad);
    // Only the body is examined, for the validator's fault code; both the sent envelope and the
    // answer are printed if it is missing.
    EXPECT_TRUE(a.Body.contains("SchemaValidationError")) << bad.toStdString() << "\n" << a.Body.toStdString();
}

}   // namespace ImporterSecondImplementationTestUnit

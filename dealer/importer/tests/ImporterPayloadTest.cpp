// The XML documents inside the importer's string parameters: Base64 of UTF-8 going out, and the report answers read
// back all or nothing.
#include "dealer/importer/ImporterPayload.h"

#include <gtest/gtest.h>

using namespace VostrelDMSAPI;

namespace ImporterPayloadTestUnit {

namespace {
// Takes raw bytes rather than a QString, so a test can also wrap bytes that are no valid UTF-8.
// Base64 output is plain ASCII, which makes fromLatin1 lossless here.
QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
}   // namespace

TEST(ImporterPayload, GoesOutAsStandardBase64OfUtf8WithoutLineBreaks)
{
    // Cyrillic letters and the low and high quotes take several bytes each in UTF-8, so an encoder
    // going through Latin-1 would lose them. The bare ampersand is not well-formed XML: the
    // encoder is expected to pass text through without parsing or escaping it.
    const QString text =
        QStringLiteral("<Headers><Header><Comment>Клиент „Иванов“ & с-ие</Comment></Header></Headers>");
    const QString out = ImporterXmlToBase64(text);
    EXPECT_FALSE(out.contains(u'\n'));
    EXPECT_EQ(out, b64(text.toUtf8()));
    EXPECT_EQ(out.size() % 4, 0);
    QByteArray back;
    QString error;
    // Asserted, because the comparison below means nothing when decoding has failed.
    ASSERT_TRUE(DecodeImporterBase64(out, back, error)) << error.toStdString();
    EXPECT_EQ(QString::fromUtf8(back), text);
    // One and two bytes of filling.
    EXPECT_EQ(ImporterXmlToBase64(QStringLiteral("ab")), QStringLiteral("YWI="));
    // The single byte 0x61 splits into the six-bit groups 24 and 16, hence Y and Q, and two signs
    // of filling complete the group of four.
    EXPECT_EQ(ImporterXmlToBase64(QStringLiteral("a")), QStringLiteral("YQ=="));
}

TEST(ImporterPayload, AReportAnswerIsReadReportByReportFieldByField)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Reports>\r\n"
                           "<Report><Id>17</Id><SerialNo>WVW123</SerialNo><DealerName>Авто &amp; Сие</DealerName>"
                           "<Empty/></Report>\r\n<Report><Id>18</Id></Report></Reports>";
    // The importer may break its Base64 into lines.
    QString wrapped = b64(xml);
    // Each step is 62, not 60, because the two characters just inserted push the rest along:
    // breaks land at 60, 122, 184, leaving lines of 60. The size is read anew on each pass since
    // the string grows.
    for (int at = 60; at < wrapped.size(); at += 62) wrapped.insert(at, QStringLiteral("\r\n"));
    QList<TImporterReport> reports;
    QString error;
    ASSERT_TRUE(ReadImporterReports(wrapped, reports, error)) << error.toStdString();
    ASSERT_EQ(reports.size(), 2);
    // Fields are compared in document order, with the entity resolved to a plain ampersand. An
    // empty element still yields a field; QString equality does not tell null from empty, so
    // either would pass.
    const TImporterReport want0 = {{QStringLiteral("Id"), QStringLiteral("17")},
                                   {QStringLiteral("SerialNo"), QStringLiteral("WVW123")},
                                   {QStringLiteral("DealerName"), QStringLiteral("Авто & Сие")},
                                   {QStringLiteral("Empty"), QString()}};
    EXPECT_EQ(reports[0], want0);
    EXPECT_EQ(reports[1], (TImporterReport{{QStringLiteral("Id"), QStringLiteral("18")}}));

    // A document with no reports is an empty answer, not a failure.
    ASSERT_TRUE(ReadImporterReports(b64("<Reports/>"), reports, error));
    // The list still held the two reports of the first call, so this also shows that success
    // replaces the contents instead of appending.
    EXPECT_TRUE(reports.isEmpty());
}

TEST(ImporterPayload, ABadPayloadGivesItsMessageAndLeavesTheReportsAsTheyWere)
{
    // MessagePart is only a fragment, in UTF-8, that the error must contain, so the rest of the
    // wording may change. The row with the asterisk has 13 characters and so a bad length too, yet
    // it expects the message that quotes the character.
    const struct {
        const char *Case;
        QString Payload;
        const char *MessagePart;
    } cases[] = {
        {"empty", QString(), "не съдържа документ"},
        {"blanks only", QStringLiteral(" \r\n "), "не съдържа документ"},
        {"a character outside the alphabet", QStringLiteral("PFJlcG9ydHM+*"), "„*“"},
        {"Cyrillic text instead of Base64", QStringLiteral("Грешка при извличането"), "не е в Base64"},
        {"a length that is no multiple of four", QStringLiteral("PFJlcG9ydHM"), "не е в Base64"},
        {"filling in the middle", QStringLiteral("PF==cG9ydHM+"), "не е в Base64"},
        {"Base64 of plain text", b64("Report not found"), "не е XML"},
        {"Base64 of a cut-off document", b64("<Reports><Report><Id>1</Id></Report><Report><Id>2"), "не е XML"},
        {"Base64 of an HTML page", b64("<html><body><p>Error<br></body></html>"), "не е XML"},
        {"Base64 of two documents", b64("<Reports/><Reports/>"), "не е XML"},
        {"Base64 of a document type declaration",
         b64("<!DOCTYPE r [<!ENTITY e \"x\">]><Reports><Report><Id>&e;</Id></Report></Reports>"), "вид документ"},
        {"Base64 of bytes that are no UTF-8", b64("<Reports><Report><Id>\xff\xfe</Id></Report></Reports>"), "UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // Seeded afresh for each case, so that a reader which clears or partly fills the list
        // before failing is caught, as with the cut-off document whose first report is complete.
        QList<TImporterReport> reports{{{QStringLiteral("kept"), QStringLiteral("1")}}};
        QString error;
        EXPECT_FALSE(ReadImporterReports(c.Payload, reports, error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.MessagePart))) << error.toStdString();
        // The size must hold before the first element is touched; a failure here ends the whole
        // test, not just this case.
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports[0].first().first, QStringLiteral("kept"));
    }
}

}   // namespace ImporterPayloadTestUnit

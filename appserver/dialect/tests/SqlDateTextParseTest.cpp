// Reading date-time texts: the reader must accept exactly the texts (and give exactly the values) of the pattern
// that defines the forms, kept here as the reference, for well-formed texts and for every one-character change of
// them; the UTF-8 reader must agree with the text reader.
#include "appserver/dialect/SqlDateText.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SqlDateTextParseTestUnit {

namespace {

// The forms as a pattern (ASCII digits).
bool referenceParse(const QString &text, TDateTime &value)
{
    static const QRegularExpression re(QStringLiteral(
        "^([0-9]{4})-?([0-9]{2})-?([0-9]{2})(?:[ T]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\.([0-9]{1,3}))?)?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return false;
    const bool dashed = text.size() > 4 && text[4] == u'-';
    if (dashed != (text.size() > 7 && text[7] == u'-')) return false;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    if (y < 1753 || !QDate::isValid(y, mo, d)) return false;
    qint64 ms = 0;
    if (m.capturedLength(4) > 0) {
        const int h = m.captured(4).toInt(), mi = m.captured(5).toInt();
        const int s = m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0;
        QString frac = m.captured(7);
        while (frac.size() < 3 && !frac.isEmpty()) frac += u'0';
        const int z = frac.isEmpty() ? 0 : frac.toInt();
        if (h > 23 || mi > 59 || s > 59) return false;
        ms = ((qint64(h) * 60 + mi) * 60 + s) * 1000 + z;
    }
    const qint64 days = QDate(y, mo, d).toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    const double frac = double(ms) / 86400000.0;
    value = TDateTime(days >= 0 ? double(days) + frac : double(days) - frac);
    return true;
}

void expectSame(const QString &text)
{
    TDateTime want(-7), got(-7), gotUtf8(-7);
    const bool ok = referenceParse(text, want);
    ASSERT_EQ(SqlParseDateTime(text, got), ok) << text.toStdString();
    const QByteArray utf8 = text.toUtf8();
    ASSERT_EQ(SqlParseDateTime(QUtf8StringView(utf8), gotUtf8), ok) << text.toStdString();
    if (ok) {
        EXPECT_EQ(got.Value, want.Value) << text.toStdString();
        EXPECT_EQ(gotUtf8.Value, want.Value) << text.toStdString();
    }
}

TEST(SqlDateTextParse, AcceptsExactlyThePatternsTexts)
{
    const QStringList bases = {
        QStringLiteral("20240131"),
        QStringLiteral("2024-01-31"),
        QStringLiteral("20240229 10:30"),
        QStringLiteral("2024-02-29T23:59:59"),
        QStringLiteral("20240131 1:05:07.5"),
        QStringLiteral("17530101 00:00:00.999"),
        QStringLiteral("99991231 12:00:00.05"),
        QStringLiteral("18991230"),
        QStringLiteral("202401-31"),
        QStringLiteral("20240131\n"),
        QStringLiteral("20230229"),
        QStringLiteral("20240131 24:00"),
        QStringLiteral(""),
        QStringLiteral("2024013"),
        QStringLiteral("20240131 10:60:00"),
        QStringLiteral("20240131 10:30:00.1234"),
    };
    const QString alphabet = QStringLiteral("0159-: T.\nxя");
    for (const QString &b : bases) {
        expectSame(b);
        for (qsizetype i = 0; i <= b.size(); ++i) {
            if (i < b.size()) expectSame(QString(b).remove(i, 1));
            for (QChar c : alphabet) {
                expectSame(QString(b).insert(i, c));
                if (i < b.size()) expectSame(QString(b).replace(i, 1, c));
            }
        }
    }
}

}   // namespace
}

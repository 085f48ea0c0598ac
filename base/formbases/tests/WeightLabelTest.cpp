// The weight labels every barcode entry reads (WeightLabel.h), as a table of scans: the prefix (a number, compared as
// one: 028 is 28, 280 is not; 0 and a text are off), the five characters of item code, the weight at the template's
// "W" in grams / 1000, the part number at its "L"s, and labels that are refused, naming the scan.
#include "base/formbases/WeightLabel.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace WeightLabelTestUnit {

namespace {
struct TCase {
    const char *prefix, *scan, *templ;
    bool isLabel;
    const char *itemCode;
    double weight;
    bool hasPart;
    const char *partNo;
};

const TCase kCases[] = {
    // The worked label: 28, item 12345, 1250 g, part 0042.
    {"28", "2812345012500042", "WWWWWLLLL", true, "12345", 1.25, true, "42"},
    // The prefix read as a number: 028 is 28; a scan beginning 280 is no label of 028.
    {"028", "028123450125000", "WWWWW", true, "12345", 1.25, false, ""},
    {"028", "2801234501250", "WWWWW", false, "2801234501250", 0, false, ""},
    // Off: prefix 0, a prefix that is no number, a scan that does not begin with it.
    {"0", "0123450125000", "WWWWW", false, "0123450125000", 0, false, ""},
    {"ab", "ab12345012500", "WWWWW", false, "ab12345012500", 0, false, ""},
    {"28", "2912345012500", "WWWWW", false, "2912345012500", 0, false, ""},
    // The weight and part positions follow the template: part first, then weight.
    {"28", "2812345000702500", "LLLLWWWWW", true, "12345", 2.5, true, "7"},
    // A gap before the weight ("X"), and lower-case letters that are not the template's.
    {"28", "2812345900500", "XWWWWW", true, "12345", 0.5, false, ""},
    {"28", "281234500500", "WWWWWll", true, "12345", 0.5, false, ""},
    // No "W": the weight right after the item code.
    {"28", "281234503000", "", true, "12345", 3.0, false, ""},
};
}   // namespace

TEST(WeightLabelTest, ALabelGivesItsItemCodeWeightAndPartNumber)
{
    for (const TCase &c : kCases) {
        SCOPED_TRACE(c.scan);
        TWeightLabel label = WeightLabelCode(QString::fromLatin1(c.scan), QString::fromLatin1(c.prefix));
        EXPECT_EQ(label.IsLabel, c.isLabel);
        EXPECT_EQ(label.ItemCode, QString::fromLatin1(c.itemCode));
        ReadWeightLabel(label, QString::fromLatin1(c.scan), QString::fromLatin1(c.prefix), QString::fromLatin1(c.templ),
                        QStringLiteral("партидата"));
        EXPECT_DOUBLE_EQ(label.Weight, c.weight);
        EXPECT_EQ(label.HasPartNo, c.hasPart);
        EXPECT_EQ(label.PartNo, QString::fromLatin1(c.partNo));
    }
}

TEST(WeightLabelTest, ABadLabelIsRefusedNamingTheScan)
{
    const struct {
        const char *scan, *templ, *what;
    } bad[] = {{"2812", "WWWWW", "кодът на артикула"},
               {"2812345AB250", "WWWWW", "теглото"},
               {"281234501250", "WWWWWLLLL", "партидата"},
               {"2812345012500X42", "WWWWWLLLL", "партидата"},
               {"28123450125", "WWWWW", "теглото"}};
    for (const auto &b : bad) {
        SCOPED_TRACE(b.scan);
        try {
            TWeightLabel label = WeightLabelCode(QString::fromLatin1(b.scan), QStringLiteral("28"));
            ReadWeightLabel(label, QString::fromLatin1(b.scan), QStringLiteral("28"), QString::fromLatin1(b.templ),
                            QStringLiteral("партидата"));
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.contains(QString::fromLatin1(b.scan))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(b.what))) << text.toStdString();
        }
    }
}

}   // namespace WeightLabelTestUnit

// The weight labels of the barcode entries (WeightLabel.h).
#include "base/formbases/WeightLabel.h"

#include "base/forms/BaseHelpers.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

constexpr int kItemCodeLength = 5;
constexpr int kWeightDigits = 5;

bool isDigits(const QString &Text)
{
    // Empty text is refused too; digitsAt relies on that for positions outside the scan.
    return !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

[[noreturn]] void invalid(const QString &Barcode, const QString &What)
{
    QString text = base_helpers::messageText("err_BarcodeWeightInvalid",
                                             QStringLiteral("Кодът „%s“ не е валиден тегловен баркод: %s не е число."));
    const int first = int(text.indexOf(QLatin1String("%s")));
    if (first >= 0) text.replace(first, 2, Barcode);
    // The search resumes behind the inserted scan, so a "%s" inside the scan itself is not taken
    // for the second placeholder.
    const int second = int(text.indexOf(QLatin1String("%s"), first < 0 ? 0 : first + Barcode.size()));
    if (second >= 0) text.replace(second, 2, What);
    throw Exception(text);
}

QString digitsAt(const QString &Barcode, int From, int Count, const QString &What)
{
    const QString digits = From >= 0 && From + Count <= Barcode.size() ? Barcode.mid(From, Count) : QString();
    if (!isDigits(digits)) invalid(Barcode, What);
    return digits;
}

}   // namespace

TWeightLabel WeightLabelCode(const QString &Barcode, const QString &Prefix)
{
    TWeightLabel label;
    const QString code = Barcode.trimmed(), prefix = Prefix.trimmed();
    bool prefixOk = false;
    const qint64 prefixValue = prefix.toLongLong(&prefixOk);
    const QString start = code.left(int(prefix.size()));
    bool startOk = false;
    // isDigits comes first because toLongLong would also accept a sign, as in "+2".
    const qint64 startValue = isDigits(start) ? start.toLongLong(&startOk) : 0;
    // A blank or non-numeric prefix fails prefixOk, so every scan is then a plain code.
    label.IsLabel =
        prefixOk && prefixValue != 0 && code.size() >= prefix.size() && startOk && startValue == prefixValue;
    label.ItemCode = label.IsLabel ? code.mid(int(prefix.size()), kItemCodeLength) : code;
    if (label.IsLabel && label.ItemCode.size() < kItemCodeLength) invalid(code, QStringLiteral("кодът на артикула"));
    return label;
}

// Label must come from WeightLabelCode with the same Barcode and Prefix, since the positions are
// counted from both lengths. If the part number raises, Weight is already set.
void ReadWeightLabel(TWeightLabel &Label, const QString &Barcode, const QString &Prefix, const QString &Template,
                     const QString &PartName)
{
    if (!Label.IsLabel) return;
    const QString code = Barcode.trimmed();
    // Prefix "28" and a five-character item code give base 7. With template "WWWWWLLLC", the scan
    // "2812345015000427" has its weight at index 7 ("01500", 1.5) and its part at index 12 ("042",
    // so "42").
    const int base = int(Prefix.trimmed().size() + Label.ItemCode.size());
    // A missing letter gives 0 here, as indexOf returns -1.
    const int weightAt = int(Template.indexOf(QLatin1Char('W'))) + 1;
    const int partAt = int(Template.indexOf(QLatin1Char('L'))) + 1;
    // The digits are read as one run from the first "L", so the template's "L"s have to stand
    // together.
    const int partDigits = int(Template.count(QLatin1Char('L')));
    Label.Weight =
        digitsAt(code, base + std::max(weightAt, 1) - 1, kWeightDigits, QStringLiteral("теглото")).toDouble() / 1000.0;
    Label.HasPartNo = partAt > 0;
    Label.PartNo = Label.HasPartNo
        ? QString::number(digitsAt(code, base + partAt - 1, partDigits, PartName).toDouble(), 'g', 15)
        : QString();
}

/*
 * Gives Pascal-style runtime functions on top of Qt: exceptions, calendar names, text helpers,
 * number and boolean conversion, rounding and file name handling. Text positions count from 1 with
 * 0 for "not found", and each function shifts them to Qt's 0-based indexes itself. Integer and
 * boolean reading is layered: a Try function reports failure through its result, the plain form
 * turns that into EConvertError, and the Def form returns the caller's default. Splitting a path
 * into folder, name and extension is pure text work that takes both slashes as separators, while
 * the existence, size, rename and folder functions ask the file system through Qt.
 */
#include "platform/rtl/SysUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cmath>
#include <limits>

// ---- Exceptions ------------------------------------------------------------------------------------------------

Exception::Exception() : std::runtime_error(std::string()) {}

// The base class gets an empty text because the message is held here twice, as QString and as
// UTF-8. what() reads only the UTF-8 copy, so both must be set together.
Exception::Exception(const QString &msg) : std::runtime_error(std::string()), m_message(msg), m_utf8(msg.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString &msg)
{
    // Replaces both copies in step. A pointer taken earlier from what() must not be used after
    // this.
    m_message = msg;
    m_utf8 = msg.toUtf8();
}

const char *Exception::what() const noexcept
{
    // Only hands out the buffer prepared in advance: converting here could allocate and throw,
    // which noexcept turns into termination. The pointer is good as long as the object lives and
    // its message is unchanged.
    return m_utf8.constData();
}

void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}

TObject::~TObject() = default;

// ---- Format settings -----------------------------------------------------------------------------------------

TFormatSettings::TFormatSettings()
{
    static const char16_t *const shortMonths[12] = {u"яну", u"фев", u"мар", u"апр", u"май", u"юни",
                                                    u"юли", u"авг", u"сеп", u"окт", u"ное", u"дек"};
    static const char16_t *const longMonths[12] = {u"януари",    u"февруари", u"март",    u"април",
                                                   u"май",       u"юни",      u"юли",     u"август",
                                                   u"септември", u"октомври", u"ноември", u"декември"};
    // The week starts on Sunday, so index 0 is Sunday and index 6 is Saturday; longDays must keep
    // the same order.
    static const char16_t *const shortDays[7] = {u"нд", u"пн", u"вт", u"ср", u"чт", u"пт", u"сб"};
    static const char16_t *const longDays[7] = {u"неделя",    u"понеделник", u"вторник", u"сряда",
                                                u"четвъртък", u"петък",      u"събота"};
    for (int i = 0; i < 12; ++i) {
        ShortMonthNames[i] = QString::fromUtf16(shortMonths[i]);
        LongMonthNames[i] = QString::fromUtf16(longMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        ShortDayNames[i] = QString::fromUtf16(shortDays[i]);
        LongDayNames[i] = QString::fromUtf16(longDays[i]);
    }
}

// Built during static initialization. Static objects in other source files must not read it from
// their constructors, since the order between files is not fixed.
TFormatSettings FormatSettings;

// ---- Texts -----------------------------------------------------------------------------------------------------

QString Trim(const QString &s)
{
    // Cuts every character up to and including U+0020, so tabs, line breaks and other control
    // characters go too, but a no-break space stays. The second loop stops at b, so a text of
    // blanks only ends with e equal to b and gives an empty result.
    qsizetype b = 0, e = s.size();
    const QChar *d = s.constData();
    while (b < e && d[b].unicode() <= ' ') ++b;
    while (e > b && d[e - 1].unicode() <= ' ') --e;
    if (b == 0 && e == s.size()) return s;
    return s.mid(b, e - b);
}

QString TrimLeft(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && s[b].unicode() <= ' ') ++b;
    return b == 0 ? s : s.mid(b);
}

QString TrimRight(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].unicode() <= ' ') --e;
    return e == s.size() ? s : s.left(e);
}

QString Copy(const QString &s, qsizetype index, qsizetype count)
{
    // A start below 1 moves to 1 without shortening count: Copy("abcdef", 0, 3) gives "abc".
    if (index < 1) index = 1;
    if (count <= 0 || index > s.size()) return QString();
    if (index == 1 && count >= s.size()) return s;
    // The count is limited to what is left from index on: for "abcdef", index 5 and count 10 this
    // is min(10, 6 - 5 + 1) = 2, giving "ef".
    return s.mid(index - 1, qMin(count, s.size() - index + 1));
}

qsizetype Pos(const QString &sub, const QString &s)
{
    // Qt finds an empty text at position 0, which would come out as 1; here an empty sub counts as
    // not found. For other texts Qt's -1 becomes 0 by the addition below.
    if (sub.isEmpty()) return 0;
    return s.indexOf(sub) + 1;
}

qsizetype Pos(QChar c, const QString &s)
{
    return s.indexOf(c) + 1;
}

qsizetype PosEx(const QString &sub, const QString &s, qsizetype offset)
{
    if (sub.isEmpty() || offset < 1 || offset > s.size()) return 0;
    // The result counts from the start of s, not from offset: PosEx("a", "banana", 3) searches
    // from Qt index 2, finds index 3 and returns 4.
    return s.indexOf(sub, offset - 1) + 1;
}

qsizetype AnsiPos(const QString &sub, const QString &s)
{
    return Pos(sub, s);
}

void Delete(QString &s, qsizetype index, qsizetype count)
{
    // Unlike Copy and Insert, a start outside the text is not moved into range; the text is left
    // as it is.
    if (index < 1 || index > s.size() || count <= 0) return;
    s.remove(index - 1, qMin(count, s.size() - index + 1));
}

void Insert(const QString &sub, QString &s, qsizetype index)
{
    // Both ends are clamped, so a position past the end appends.
    if (index < 1) index = 1;
    if (index > s.size() + 1) index = s.size() + 1;
    s.insert(index - 1, sub);
}

QString UpperCase(const QString &s)
{
    QString r = s;
    // data() detaches r from s, so the caller's text is not changed. Only a to z are converted;
    // AnsiUpperCase handles other alphabets.
    QChar *d = r.data();
    for (qsizetype i = 0; i < r.size(); ++i)
        if (d[i].unicode() >= 'a' && d[i].unicode() <= 'z') d[i] = QChar(d[i].unicode() - 32);
    return r;
}

QString LowerCase(const QString &s)
{
    QString r = s;
    QChar *d = r.data();
    for (qsizetype i = 0; i < r.size(); ++i)
        if (d[i].unicode() >= 'A' && d[i].unicode() <= 'Z') d[i] = QChar(d[i].unicode() + 32);
    return r;
}

QString AnsiUpperCase(const QString &s)
{
    return s.toUpper();
}
QString AnsiLowerCase(const QString &s)
{
    return s.toLower();
}

int CompareStr(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

int CompareText(const QString &a, const QString &b)
{
    // Letters a to z are raised to upper case before comparing, which also decides the order
    // against signs: "_" (95) sorts after "b" (compared as 66). Only the sign of the result has a
    // meaning, and when one text begins with the other, the shorter comes first.
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return int(x) - int(y);
    }
    return int(a.size() - b.size());
}

bool SameStr(const QString &a, const QString &b)
{
    return a == b;
}
bool SameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}
int AnsiCompareStr(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}
int AnsiCompareText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}
bool AnsiSameText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}
bool AnsiSameStr(const QString &a, const QString &b)
{
    return a == b;
}
bool StartsText(const QString &sub, const QString &s)
{
    return s.startsWith(sub, Qt::CaseInsensitive);
}
bool EndsText(const QString &sub, const QString &s)
{
    return s.endsWith(sub, Qt::CaseInsensitive);
}
bool ContainsText(const QString &s, const QString &sub)
{
    return s.contains(sub, Qt::CaseInsensitive);
}

QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern, TReplaceFlags flags)
{
    // An empty pattern would match at every position, so it replaces nothing.
    if (oldPattern.isEmpty()) return s;
    const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & rfReplaceAll) {
        QString r = s;
        r.replace(oldPattern, newPattern, cs);
        return r;
    }
    const qsizetype i = s.indexOf(oldPattern, 0, cs);
    if (i < 0) return s;
    QString r = s;
    r.replace(i, oldPattern.size(), newPattern);
    return r;
}

QString StringOfChar(QChar c, qsizetype count)
{
    return count > 0 ? QString(count, c) : QString();
}

QString DupeString(const QString &s, qsizetype count)
{
    return count > 0 ? s.repeated(count) : QString();
}

QString LeftStr(const QString &s, qsizetype count)
{
    // Qt's left() returns the whole text for a negative count, so such counts are caught here;
    // RightStr does the same for right().
    return count > 0 ? s.left(count) : QString();
}
QString RightStr(const QString &s, qsizetype count)
{
    return count > 0 ? s.right(count) : QString();
}
QString MidStr(const QString &s, qsizetype start, qsizetype count)
{
    return Copy(s, start, count);
}

QString ReverseString(const QString &s)
{
    QString r(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) r[s.size() - 1 - i] = s[i];
    return r;
}

QString AnsiQuotedStr(const QString &s, QChar quote)
{
    QString r;
    r.reserve(s.size() + 2);
    r += quote;
    for (QChar c : s) {
        r += c;
        // A quote inside the text is doubled so that AnsiExtractQuotedStr can tell it from the
        // closing one: a'b becomes 'a''b'.
        if (c == quote) r += c;
    }
    r += quote;
    return r;
}

QString QuotedStr(const QString &s)
{
    return AnsiQuotedStr(s, u'\'');
}

QString AnsiExtractQuotedStr(QString &s, QChar quote)
{
    // Takes the quoted part off the front of s and leaves the rest in s: from 'a''b',c it returns
    // a'b and leaves ,c behind. A text that does not start with the quote is not touched.
    if (s.isEmpty() || s[0] != quote) return QString();
    QString r;
    qsizetype i = 1;
    for (; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                r += quote;
                ++i;
                continue;
            }
            // Steps over the closing quote so that the rest starts behind it. With no closing
            // quote the loop runs to the end, and s becomes empty.
            ++i;
            break;
        }
        r += s[i];
    }
    s = s.mid(i);
    return r;
}

QString AnsiDequotedStr(const QString &s, QChar quote)
{
    if (s.isEmpty() || s[0] != quote) return s;
    // Works on a copy, because AnsiExtractQuotedStr shortens its argument.
    QString rest = s;
    QString r = AnsiExtractQuotedStr(rest, quote);
    // Not closed by a quote: the text is returned as it stands.
    if ((r.isEmpty() || rest.isEmpty()) && s.back() != quote) return s;
    // A lone quote character passes the test above, since it is also the last character; it is
    // returned as it is, not as an empty text.
    if (s.size() == 1) return s;
    return r;
}

bool IsDelimiter(const QString &delimiters, const QString &s, qsizetype index)
{
    if (index < 1 || index > s.size()) return false;
    return delimiters.contains(s[index - 1]);
}

qsizetype LastDelimiter(const QString &delimiters, const QString &s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (delimiters.contains(s[i])) return i + 1;
    return 0;
}

QString AdjustLineBreaks(const QString &s)
{
    QString r;
    r.reserve(s.size() + 8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\r') {
            r += QLatin1String("\r\n");
            // Skips the LF of a CR LF pair, which would otherwise give a second line break.
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            r += QLatin1String("\r\n");
        } else {
            r += c;
        }
    }
    return r;
}

QString WrapText(const QString &line, qsizetype maxCol)
{
    if (maxCol <= 0 || line.size() <= maxCol) return line;
    QString r, cur;
    const QStringList words = line.split(u' ');
    for (const QString &w : words) {
        // The added 1 is the blank before the word. With maxCol 5, "aa bb cc" fills "aa bb" (2 + 1
        // + 2 = 5) and breaks before "cc" (5 + 1 + 2 = 8), the line break taking the blank's
        // place. Words are not split, so one longer than maxCol makes a longer line.
        if (!cur.isEmpty() && cur.size() + 1 + w.size() > maxCol) {
            r += cur + QLatin1String("\r\n");
            cur.clear();
        }
        cur += cur.isEmpty() ? w : u' ' + w;
    }
    return r + cur;
}

// ---- Integers --------------------------------------------------------------------------------------------------

QString IntToStr(qint64 v)
{
    return QString::number(v);
}

QString IntToHex(qint64 v, int digits)
{
    // Negative values appear in two's complement with 16 digits. digits is a minimum and cuts
    // nothing: 255 with 4 digits gives 00FF, and -1 gives sixteen F.
    QString r = QString::number(quint64(v), 16).toUpper();
    if (r.size() < digits) r.prepend(QString(digits - r.size(), u'0'));
    return r;
}

namespace {

// The classic integer reading: leading blanks, a sign, decimal digits or hex after "$", "0x" or "x";
// nothing may follow the digits.
bool parseInt64(const QString &s, qint64 &out, qint64 minV, qint64 maxV)
{
    const QChar *p = s.constData();
    const QChar *e = p + s.size();
    while (p < e && (p->unicode() == ' ' || p->unicode() == '\t')) ++p;
    bool neg = false;
    if (p < e && (p->unicode() == '-' || p->unicode() == '+')) {
        neg = p->unicode() == '-';
        ++p;
    }
    int base = 10;
    if (p < e && p->unicode() == '$') {
        base = 16;
        ++p;
    } else if (p < e && (p->unicode() == 'x' || p->unicode() == 'X')) {
        base = 16;
        ++p;
    } else if (e - p >= 2 && p->unicode() == '0' && (p[1].unicode() == 'x' || p[1].unicode() == 'X')) {
        base = 16;
        p += 2;
    }
    // At least one digit is required, so an empty text, a lone sign, "$" and "0x" all fail.
    if (p >= e) return false;
    quint64 acc = 0;
    // The largest magnitude allowed for the sign. Adding 1 before negating and again afterwards
    // avoids overflow, as -minV does not fit qint64 when minV is its minimum.
    const quint64 limit = neg ? quint64(-(minV + 1)) + 1 : quint64(maxV);
    for (; p < e; ++p) {
        const char16_t c = p->unicode();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // The limit is tested before the digit is added, so acc cannot overflow. For a positive
        // int with acc 214748364, the digit 7 passes, as (2147483647 - 7) / 10 is 214748364, but 8
        // fails, as the quotient is then 214748363.
        if (base == 16) {
            // Hex literals wrap into the type's full unsigned range, as the classic reader does.
            const quint64 maxU = maxV == std::numeric_limits<qint64>::max() ? ~quint64(0) : quint64(0xFFFFFFFFu);
            if (acc > (maxU - d) / 16) return false;
        } else if (acc > (limit - d) / 10) {
            return false;
        }
        acc = acc * base + d;
    }
    if (base == 16) {
        // Negated in unsigned arithmetic: "-$8000000000000000" wraps to the minimum without overflowing.
        if (neg) acc = quint64(0) - acc;
        // For the int range the low 32 bits are read as a signed number, so "$FFFFFFFF" gives -1.
        // out is written only on success; the Try functions pass this on, and their callers rely
        // on it when they hand over uninitialized variables.
        out = maxV == std::numeric_limits<qint64>::max() ? qint64(acc) : qint64(qint32(quint32(acc)));
        return true;
    }
    out = neg ? qint64(0 - acc) : qint64(acc);
    return true;
}

}   // namespace

bool TryStrToInt(const QString &s, int &v)
{
    qint64 r;
    if (!parseInt64(s, r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) return false;
    v = int(r);
    return true;
}

int StrToInt(const QString &s)
{
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString &s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const QString &s, qint64 &v)
{
    return parseInt64(s, v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

qint64 StrToInt64(const QString &s)
{
    qint64 v;
    if (!TryStrToInt64(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

qint64 StrToInt64Def(const QString &s, qint64 def)
{
    qint64 v;
    return TryStrToInt64(s, v) ? v : def;
}

// ---- Booleans --------------------------------------------------------------------------------------------------

QString BoolToStr(bool b, bool useBoolStrs)
{
    if (useBoolStrs) return b ? QStringLiteral("True") : QStringLiteral("False");
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TryStrToBool(const QString &s, bool &v)
{
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        v = true;
        return true;
    }
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        v = false;
        return true;
    }
    // Anything but the two words is read as a number, and every value other than zero is true,
    // which covers the "-1" that BoolToStr writes.
    double d;
    if (TryStrToFloat(s, d)) {
        v = d != 0;
        return true;
    }
    return false;
}

bool StrToBool(const QString &s)
{
    bool v;
    if (!TryStrToBool(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
    return v;
}

bool StrToBoolDef(const QString &s, bool def)
{
    bool v;
    return TryStrToBool(s, v) ? v : def;
}

// ---- Whole and fractional parts --------------------------------------------------------------------------------

qint64 Trunc(double v)
{
    // The upper bound is excluded because 2^63 is one more than the largest qint64, while the
    // lower bound itself still fits. Converting a double outside this range, or a NaN, would be
    // undefined behaviour.
    if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return qint64(v);
}

qint64 Round(double v)
{
    // 2.5 gives 2 and 3.5 gives 4. The range is checked on the rounded value, as that is what gets
    // converted.
    const double r = std::nearbyint(v);   // the default rounding mode: halves go to the even neighbour
    if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return qint64(r);
}

double Int(double v)
{
    return std::trunc(v);
}
double Frac(double v)
{
    // The sign stays with the fraction: -1.25 gives -0.25, so Int(v) + Frac(v) makes up v again.
    return v - std::trunc(v);
}

bool SameValue(double a, double b, double epsilon)
{
    // An epsilon of 0 selects a tolerance that grows with the smaller magnitude but is at least
    // 1e-12: about 1e-6 for values near a million, 1e-12 for values up to 1.
    if (epsilon == 0) epsilon = qMax(qMin(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return a > b ? (a - b) <= epsilon : (b - a) <= epsilon;
}

bool IsZero(double v, double epsilon)
{
    if (epsilon == 0) epsilon = 1e-12;
    return std::fabs(v) <= epsilon;
}

// ---- File names ------------------------------------------------------------------------------------------------

namespace {
inline bool isSep(QChar c)
{
    return c == u'/' || c == u'\\';
}

qsizetype lastSep(const QString &s)
{
    // The -1 for "no separator" is relied on by callers that add 1: ExtractFilePath then takes 0
    // characters, and ExtractFileName takes the whole text from index 0.
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (isSep(s[i])) return i;
    return -1;
}
}   // namespace

QString ExtractFilePath(const QString &fileName)
{
    // Keeps the trailing separator, so this and ExtractFileName joined give back the full name.
    return fileName.left(lastSep(fileName) + 1);
}

QString ExtractFileDir(const QString &fileName)
{
    const qsizetype i = lastSep(fileName);
    if (i < 0) return QString();
    if (i == 0) return fileName.left(1);   // the root folder keeps its separator
    return fileName.left(i);
}

QString ExtractFileName(const QString &fileName)
{
    return fileName.mid(lastSep(fileName) + 1);
}

QString ExtractFileExt(const QString &fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        // Stops at the folder part, so the dot in "a.b/c" is not taken for an extension. The
        // result includes its dot, and only the last one counts: "a.tar.gz" gives ".gz".
        if (isSep(fileName[i])) break;
        if (fileName[i] == u'.') return fileName.mid(i);
    }
    return QString();
}

QString ChangeFileExt(const QString &fileName, const QString &ext)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        if (isSep(fileName[i])) break;
        // ext must bring its own dot: "a.txt" with ".bak" gives "a.bak". An empty ext removes the
        // old one, and a name without an extension gets ext appended.
        if (fileName[i] == u'.') return fileName.left(i) + ext;
    }
    return fileName + ext;
}

QString IncludeTrailingPathDelimiter(const QString &s)
{
    if (!s.isEmpty() && isSep(s.back())) return s;
    return s + PathDelim;
}

QString IncludeTrailingBackslash(const QString &s)
{
    return IncludeTrailingPathDelimiter(s);
}

QString ExcludeTrailingPathDelimiter(const QString &s)
{
    // A single separator stays, since it names the root folder. Only one is removed from the end.
    if (s.size() > 1 && isSep(s.back())) return s.left(s.size() - 1);
    return s;
}

QString ExpandFileName(const QString &fileName)
{
    // A relative name is resolved against the current folder, and "." and ".." are removed from
    // the text, so the file need not exist.
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

bool FileExists(const QString &fileName)
{
    if (fileName.isEmpty()) return false;
    const QFileInfo fi(fileName);
    return fi.exists() && !fi.isDir();
}

bool DirectoryExists(const QString &dir)
{
    if (dir.isEmpty()) return false;
    return QFileInfo(dir).isDir();
}

bool ForceDirectories(const QString &dir)
{
    if (Trim(dir).isEmpty()) return false;
    // Creates missing parent folders as well and succeeds when the folder is already there,
    // whereas CreateDir makes one level and fails on an existing folder.
    return QDir().mkpath(dir);
}

bool DeleteFile(const QString &fileName)
{
    if (!FileExists(fileName)) return false;
    return QFile::remove(fileName);
}

bool RenameFile(const QString &oldName, const QString &newName)
{
    // Qt does not overwrite here: the result is false when newName already exists.
    return QFile::rename(oldName, newName);
}

bool CreateDir(const QString &dir)
{
    return !dir.isEmpty() && QDir().mkdir(dir);
}
bool RemoveDir(const QString &dir)
{
    return !dir.isEmpty() && QDir().rmdir(dir);
}

qint64 FileSizeOf(const QString &fileName)
{
    const QFileInfo fi(fileName);
    // -1 stands for a missing file or a folder, which keeps it apart from the 0 of an empty file.
    return fi.exists() && !fi.isDir() ? fi.size() : -1;
}

QString GetCurrentDir()
{
    return QDir::currentPath();
}

QString GetTempDir()
{
    return IncludeTrailingPathDelimiter(QDir::tempPath());
}

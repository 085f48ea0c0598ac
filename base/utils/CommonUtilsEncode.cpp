#include "base/utils/CommonUtilsEncode.h"

#include "platform/rtl/CodePages.h"
#include "base/utils/ErrLogUtils.h"

#include <QtCore/QStringDecoder>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabetIndex(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}

// Bytes read as UTF-8 when they are valid UTF-8, else as the given fallback.
bool decodeUtf8(const QByteArray &bytes, QString &out)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(bytes);
    if (dec.hasError()) return false;
    out = s;
    return true;
}

// The error of a malformed UU text (caught and logged inside DoDecode).
struct EUUFormat {};

// Table value of a UU character, -1 for a character outside the table.
int uuValue(unsigned char c)
{
    if (c == '`') return 0;
    if (c >= 33 && c <= 95) return c - 32;
    return -1;
}

}   // namespace

const char *TFormat_MIME64::Alphabet()
{
    return kAlphabet;
}

QString TFormat_MIME64::DoEncode(const QString &S)
{
    // One byte per character as long as every character fits one; otherwise the UTF-8 bytes of the text.
    QByteArray bytes;
    bool wide = false;
    for (QChar c : S)
        if (c.unicode() > 255) {
            wide = true;
            break;
        }
    if (wide)
        bytes = S.toUtf8();
    else
        bytes = S.toLatin1();

    QString out;
    out.reserve(bytes.size() * 4 / 3 + 2);
    quint32 acc = 0;
    int n = 0;
    for (char ch : std::as_const(bytes)) {
        acc = (acc << 8) | quint8(ch);
        n += 8;
        while (n >= 6) {
            n -= 6;
            out += QLatin1Char(kAlphabet[(acc >> n) & 63]);
            acc &= (1u << n) - 1;
        }
    }
    if (n > 0) out += QLatin1Char(kAlphabet[(acc << (6 - n)) & 63]);
    return out;
}

QString TFormat_MIME64::DoDecode(const QString &S)
{
    QByteArray bytes;
    bytes.reserve(S.size() * 3 / 4 + 1);
    quint32 acc = 0;
    int n = 0;
    for (QChar c : S) {
        const int v = alphabetIndex(c.unicode());
        if (v < 0) break;
        acc = (acc << 6) | quint32(v);
        n += 6;
        if (n >= 8) {
            n -= 8;
            bytes += char((acc >> n) & 0xFF);
            acc &= (1u << n) - 1;
        }
    }
    QString utf8;
    if (decodeUtf8(bytes, utf8)) {
        for (QChar c : std::as_const(utf8))
            if (c.unicode() > 255) return utf8;
    }
    return QString::fromLatin1(bytes);
}

QByteArray TFormat_UU::CharTable()
{
    QByteArray t(64, '\0');
    t[0] = '`';
    for (int v = 1; v < 64; ++v) t[v] = char(32 + v);
    return t;
}

QByteArray TFormat_UU::DoEncode(const char *Bytes, int Count)
{
    QByteArray out;
    if (Count <= 0 || !Bytes) return out;
    const QByteArray table = CharTable();
    out.reserve((Count + 44) / 45 + (Count + 2) / 3 * 4);
    for (int start = 0; start < Count; start += 45) {
        const int len = std::min(45, Count - start);
        out += table[len];
        for (int i = 0; i < len; i += 3) {
            quint32 g = 0;
            for (int k = 0; k < 3; ++k) {
                g <<= 8;
                if (i + k < len) g |= quint8(Bytes[start + i + k]);
            }
            out += table[(g >> 18) & 63];
            out += table[(g >> 12) & 63];
            out += table[(g >> 6) & 63];
            out += table[g & 63];
        }
    }
    return out;
}

QByteArray TFormat_UU::DoDecode(const char *Text, int Count)
{
    QByteArray out;
    if (Count <= 0 || !Text) return out;
    int produced = 0;   // bytes that belong to the result
    try {
        int pos = 0;
        while (pos < Count) {
            const int L0 = uuValue(quint8(Text[pos++]));
            if (L0 < 0 || L0 > 45) throw EUUFormat{};
            int L = L0;
            while (L > 0) {
                quint32 g = 0;
                int got = 0;
                while (got < 4 && pos < Count) {
                    const int v = uuValue(quint8(Text[pos++]));
                    if (v < 0) continue;   // blanks and line breaks inside a chunk
                    g = (g << 6) | quint32(v);
                    ++got;
                }
                if (got == 0) break;   // the input ended: no more bytes of this chunk
                g <<= 6 * (4 - got);   // a short last group counts its missing characters as 0
                const int step = L > 3 ? 3 : L;
                if (out.size() < produced + 3) out.resize(produced + 3);
                out[produced] = char((g >> 16) & 0xFF);
                out[produced + 1] = char((g >> 8) & 0xFF);
                out[produced + 2] = char(g & 0xFF);
                produced += step;
                L -= 3;
            }
        }
    } catch (const EUUFormat &) {
        TELException(QStringLiteral("Value is not an valid UU format"),
                     QStringLiteral("CommonUtils.TFormat_UU.DoDecode"));
    }
    out.truncate(produced);
    return out;
}

namespace {

// The encoding a format number stands for: the numbers of one encoding behave alike.
int encodingOf(int Format)
{
    if (Format == c_FormatMIME64Alt || Format == c_FormatMIME64Ini) return c_FormatMIME64;
    if (Format == c_FormatUUAlt) return c_FormatUU;
    return Format;
}

}   // namespace

QString StrEncode(const QString &S, int Format)
{
    if (S.isEmpty()) return QString();
    Format = encodingOf(Format);
    if (Format == c_FormatMIME64) return TFormat_MIME64::DoEncode(S);
    if (Format == c_FormatUU) {
        // The UTF-8 bytes of the text: ASCII gives the classic form, and every other text decodes again, here and
        // in any reader that takes the decoded bytes as UTF-8.
        return QString::fromLatin1(TFormat_UU::DoEncode(S.toUtf8()));
    }
    return S;
}

QString StrDecode(const QString &S, int Format)
{
    if (S.isEmpty()) return QString();
    Format = encodingOf(Format);
    if (Format == c_FormatMIME64) {
        const QString r = TFormat_MIME64::DoDecode(S);
        return r.isEmpty() ? S : r;
    }
    if (Format == c_FormatUU) {
        const QByteArray b = TFormat_UU::DoDecode(S.toUtf8());
        // UTF-8 as written by StrEncode; bytes that are not valid UTF-8 come from older records written in the
        // Windows-1251 code page.
        QString r;
        if (decodeUtf8(b, r)) return r;
        return Win1251ToString(b);
    }
    return S;
}

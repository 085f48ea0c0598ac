/*
 * Converts between bytes and Base64 text, with strings treated as one byte per character. Both
 * StrTobase64 forms end in encodeBytes, which fills up to whole groups of three and marks the
 * filling with "="; Base64ToStr decodes whole groups of four and cuts the filling off again.
 */
#include "base/office/Base64.h"

#include "platform/rtl/RtlException.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

QString encodeBytes(QByteArray in)
{
    int added = 0;
    // Empty input is filled as well: three zero bytes give "AAAA", then "A===", which Base64ToStr
    // turns back into an empty string.
    while (in.size() < 3) {
        in.append('\0');
        ++added;
    }
    while (in.size() % 3 != 0) {
        in.append('\0');
        ++added;
    }
    QString out;
    out.reserve(in.size() / 3 * 4);
    for (qsizetype i = 0; i < in.size(); i += 3) {
        // The bytes 77, 97, 110 give the indexes 19, 22, 5, 46, so "TWFu".
        const auto b1 = quint8(in[i]), b2 = quint8(in[i + 1]), b3 = quint8(in[i + 2]);
        out += QLatin1Char(kAlphabet[b1 >> 2]);
        out += QLatin1Char(kAlphabet[(b1 & 3) * 16 + (b2 >> 4)]);
        out += QLatin1Char(kAlphabet[(b2 & 15) * 4 + (b3 >> 6)]);
        out += QLatin1Char(kAlphabet[b3 & 63]);
    }
    for (int k = 0; k < added; ++k) out[out.size() - 1 - k] = QLatin1Char('=');
    return out;
}

int valueOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') return u - 'A';
    if (u >= 'a' && u <= 'z') return u - 'a' + 26;
    if (u >= '0' && u <= '9') return u - '0' + 52;
    if (u == '+') return 62;
    if (u == '/') return 63;
    // The padding sign ends up here too. Its value does not matter, because Base64ToStr chops the
    // characters it affects.
    return 61;
}

}   // namespace

QString StrTobase64(const QString &S)
{
    QByteArray bytes;
    bytes.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t u = S[i].unicode();
        // A wider character would lose its high bits in the cast below, so it is refused; the
        // reported position counts from 1.
        if (u > 0xff)
            throw Exception(QStringLiteral("StrTobase64: the character at position %1 is no byte (code %2)")
                                .arg(i + 1)
                                .arg(int(u)));
        bytes.append(char(u));
    }
    return encodeBytes(bytes);
}

QString StrTobase64(const QByteArray &S)
{
    return encodeBytes(S);
}

QString Base64ToStr(const QString &S)
{
    if (S.size() <= 3 || S.size() % 4 != 0) throw Exception(QStringLiteral("Base64ToStr: illegal input length!"));
    qsizetype pads = 0;
    while (pads < S.size() && S[S.size() - 1 - pads] == QLatin1Char('=')) ++pads;
    QString out;
    out.reserve(S.size() / 4 * 3);
    for (qsizetype i = 0; i < S.size(); i += 4) {
        const int c1 = valueOf(S[i]), c2 = valueOf(S[i + 1]), c3 = valueOf(S[i + 2]), c4 = valueOf(S[i + 3]);
        out += QChar(char16_t(((c1 << 2) & 0xff) | (c2 >> 4)));
        out += QChar(char16_t(((c2 << 4) & 0xff) | (c3 >> 2)));
        out += QChar(char16_t(((c3 << 6) | c4) & 0xff));
    }
    // One character goes for each "=": "QQ==" decodes to three characters and keeps the first,
    // "A".
    out.chop(qMin(pads, out.size()));
    return out;
}

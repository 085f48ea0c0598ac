/*
 * Turns bytes into MD5 and Base64 text with Qt's own functions and reads Base64 back. The text
 * variants of MD5 first choose the bytes and then share MD5Hex. Both decoders go through one
 * strict function that cleans and checks the text before Qt decodes it.
 */
#include "platform/rtl/Hash.h"

#include "platform/rtl/CodePages.h"

#include <QtCore/QCryptographicHash>

QString MD5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString MD5HexUtf8(const QString &s)
{
    return MD5Hex(s.toUtf8());
}
QString MD5HexAnsi(const QString &s)
{
    return MD5Hex(StringToWin1251(s));
}

QString Base64Encode(const QByteArray &bytes, bool padding)
{
    return QString::fromLatin1(bytes.toBase64(padding ? QByteArray::Base64Encoding
                                                      : QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

QString Base64UrlEncode(const QByteArray &bytes, bool padding)
{
    return QString::fromLatin1(bytes.toBase64(
        padding ? QByteArray::Base64UrlEncoding : QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

namespace {

// Collects the alphabet characters in `clean` and only counts the padding, so text with and
// without "=" takes the same path.
bool decode(const QString &text, QByteArray &out, bool url)
{
    out.clear();
    QByteArray clean;
    clean.reserve(text.size());
    int padding = 0;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool extra = url ? (c == '-' || c == '_') : (c == '+' || c == '/');
        if (!(alpha || extra) || padding > 0)   // nothing may follow the padding
            return false;
        clean.append(char(c));
    }
    // Four characters carry three bytes, so one left over holds just 6 bits and cannot be a byte.
    // Padding, when present, must fill the last group: "QUI=" has 3 + 1 characters.
    if (clean.size() % 4 == 1 || padding > 2 || (padding > 0 && (clean.size() + padding) % 4 != 0)) return false;
    const auto result = QByteArray::fromBase64Encoding(
        clean,
        (url ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return false;
    out = *result;
    return true;
}

}   // namespace

bool TryBase64Decode(const QString &text, QByteArray &out)
{
    return decode(text, out, false);
}
bool TryBase64UrlDecode(const QString &text, QByteArray &out)
{
    return decode(text, out, true);
}

// The result of the call can be dropped because a failure leaves r empty. Callers who must tell
// bad text from empty text need TryBase64Decode.
QByteArray Base64Decode(const QString &text)
{
    QByteArray r;
    TryBase64Decode(text, r);
    return r;
}

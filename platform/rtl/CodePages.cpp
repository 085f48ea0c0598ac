/*
 * Converts between QString and stored bytes in two Cyrillic single-byte code pages, UTF-8 and
 * UTF-16, and guesses the encoding of unlabelled bytes. For the code pages, ASCII passes unchanged
 * and a 128-entry table gives the upper half; decoding indexes that table, while encoding and the
 * CanEncode tests use a reverse map built from it on first use. DecodeText and EncodeText choose
 * among these converters by TTextEncoding, and DecodeText lets DetectTextEncoding settle the
 * choice when asked for Detect.
 */
#include "platform/rtl/CodePages.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

#include <array>
#include <memory>

namespace {

// Indexed by byte minus 0x80: byte 0xC0 is entry 64, U+0410. Byte 0x98, which the code page leaves
// undefined, maps to U+0098 so that it survives decoding and encoding.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The small letters stand in two runs, U+0430 to U+043F from byte 0xA0 and U+0440 to U+044F from
// 0xE0, with box-drawing signs between, so one fixed offset could not replace the table.
const char16_t kCp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Unicode -> byte for one code page; 0 marks "no byte" (NUL itself maps to 0 by the ASCII half).
struct ReverseTable {
    // One entry for each 16-bit value, so a char16_t indexes it without a range check.
    std::unique_ptr<std::array<unsigned char, 65536>> map;
    explicit ReverseTable(const char16_t *high) : map(new std::array<unsigned char, 65536>())
    {
        map->fill(0);
        for (int i = 0; i < 128; ++i) (*map)[i] = static_cast<unsigned char>(i);
        // These bytes run from 0x80 to 0xFF and so cannot be mistaken for the 0 that marks a
        // missing one.
        for (int i = 0; i < 128; ++i) (*map)[high[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

const ReverseTable &reverse1251()
{
    static const ReverseTable t(kCp1251High);
    return t;
}

const ReverseTable &reverse866()
{
    static const ReverseTable t(kCp866High);
    return t;
}

QString decodeSingleByte(const QByteArray &bytes, const char16_t *high)
{
    QString r(bytes.size(), Qt::Uninitialized);
    QChar *d = r.data();
    // Read as unsigned: where char is signed, a byte from 0x80 up would give a negative index.
    const unsigned char *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); ++i) d[i] = s[i] < 0x80 ? QChar(s[i]) : QChar(high[s[i] - 0x80]);
    return r;
}

QByteArray encodeSingleByte(const QString &s, const ReverseTable &t, char replacement)
{
    // Each 16-bit unit gives at most one byte, so s.size() is enough room and the surplus is cut
    // at the end. With '?' as replacement, A, U+1F600 and U+0411 in 1251 are four units and become
    // three bytes, 41 3F C1.
    QByteArray r(s.size(), Qt::Uninitialized);
    char *d = r.data();
    const auto &map = *t.map;
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            d[n++] = replacement;   // one character outside the page, one byte
            ++i;
            continue;
        }
        const unsigned char b = map[c];
        // An unpaired surrogate has no entry and becomes the replacement here.
        d[n++] = (b == 0 && c != 0) ? replacement : char(b);
    }
    r.truncate(n);
    return r;
}

// Surrogates have no entry, so text with a character beyond U+FFFF is refused; empty text is
// accepted.
bool canEncode(const QString &s, const ReverseTable &t)
{
    const auto &map = *t.map;
    for (QChar c : s)
        if (map[c.unicode()] == 0 && c.unicode() != 0) return false;
    return true;
}

}   // namespace

QString Win1251ToString(const QByteArray &bytes)
{
    return decodeSingleByte(bytes, kCp1251High);
}
QByteArray StringToWin1251(const QString &s, char replacement)
{
    return encodeSingleByte(s, reverse1251(), replacement);
}
QString Cp866ToString(const QByteArray &bytes)
{
    return decodeSingleByte(bytes, kCp866High);
}
QByteArray StringToCp866(const QString &s, char replacement)
{
    return encodeSingleByte(s, reverse866(), replacement);
}
bool CanEncodeWin1251(const QString &s)
{
    return canEncode(s, reverse1251());
}
bool CanEncodeCp866(const QString &s)
{
    return canEncode(s, reverse866());
}

// Answers text, not bytes: what code page 866 holds comes back as it was, and the rest, such as
// U+2014, as the replacement.
QString AnsiToOem(const QString &s)
{
    return Cp866ToString(StringToCp866(s));
}

bool HasUtf8Bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

bool IsAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsValidUtf8(const QByteArray &bytes)
{
    if (IsAscii(bytes)) return true;
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = dec.decode(bytes);   // the conversion runs when the result becomes a QString
    Q_UNUSED(decoded);
    return !dec.hasError();
}

// The marks are tested first because FF FE and FE FF are not valid UTF-8 and would otherwise end
// as Ansi. Without a mark, the bytes CF F0 are Ansi, as F0 cannot continue the sequence CF opens;
// ASCII and empty input are Utf8. Oem is never the answer, so a caller has to name it.
TTextEncoding DetectTextEncoding(const QByteArray &bytes)
{
    if (HasUtf8Bom(bytes)) return TTextEncoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE")) return TTextEncoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF")) return TTextEncoding::Utf16BE;
    return IsValidUtf8(bytes) ? TTextEncoding::Utf8 : TTextEncoding::Ansi;
}

QString DecodeText(const QByteArray &bytes, TTextEncoding encoding, TTextEncoding *detected)
{
    if (encoding == TTextEncoding::Detect) {
        encoding = DetectTextEncoding(bytes);
        // Written only when detection ran; with a named encoding *detected keeps its old value.
        if (detected) *detected = encoding;
    }
    switch (encoding) {
    case TTextEncoding::Ansi:
        return Win1251ToString(bytes);
    case TTextEncoding::Oem:
        return Cp866ToString(bytes);
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: {
        QStringDecoder dec(encoding == TTextEncoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
        // An encoding named by the caller may come with or without a mark, so its presence is
        // tested here.
        const bool bom = bytes.startsWith(encoding == TTextEncoding::Utf16LE ? "\xFF\xFE" : "\xFE\xFF");
        return dec.decode(bom ? bytes.mid(2) : bytes);
    }
    default: {
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return dec.decode(HasUtf8Bom(bytes) ? bytes.mid(3) : bytes);
    }
    }
}

// For Ansi and Oem a character outside the page is lost to the replacement; CanEncodeWin1251 and
// CanEncodeCp866 tell beforehand.
QByteArray EncodeText(const QString &s, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Ansi:
        return StringToWin1251(s);
    case TTextEncoding::Oem:
        return StringToCp866(s);
    case TTextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + s.toUtf8();
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: {
        // The mark lets DetectTextEncoding recognise the result.
        QStringEncoder enc(encoding == TTextEncoding::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                           QStringEncoder::Flag::WriteBom);
        return enc.encode(s);
    }
    // Detect also lands here and gives UTF-8 without a mark.
    default:
        return s.toUtf8();
    }
}

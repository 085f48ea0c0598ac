// Text encodings of stored credentials: Base64 (format 0912, -1 or 4196, no "=" padding) for values kept in the
// client ini file, UU (format 21845 or 19760) for passwords kept in server records. Both are plain transfer
// encodings without a key: they keep a value out of plain sight and make it safe for an ini line or a text field,
// nothing more. 4196 and 19760 are the numbers some settings screens pass for the same two encodings: they encode
// and decode exactly as 0912 and 21845 (a value that is no Base64 or UU reads as it does under those). Any other
// format number passes the text through unchanged.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Format numbers of StrEncode / StrDecode.
inline constexpr int c_FormatMIME64 = 912;   // written 0912 in the settings code
inline constexpr int c_FormatMIME64Alt = -1;
inline constexpr int c_FormatMIME64Ini = 4196;   // the same Base64, as the ini passwords of some screens name it
inline constexpr int c_FormatUU = 21845;
inline constexpr int c_FormatUUAlt = 19760;   // the same UU, as the readers of some server passwords name it

// Base64 over the characters of a text, one character per byte, without padding.
class STEMWERK_API TFormat_MIME64 {
public:
    static const char *Alphabet();   // the 64 characters of the standard Base64 alphabet
    // Characters with codes 0..255 are taken as one byte each; a text holding any character above 255 is taken
    // as its UTF-8 bytes instead (so such a text still round-trips through DoDecode).
    static QString DoEncode(const QString &S);
    // Decodes up to the first character outside the alphabet ("=" included); leftover bits are dropped. Gives
    // one character per decoded byte, except that bytes forming valid UTF-8 with a character above 255 are read
    // as UTF-8 (the counterpart of DoEncode for such texts).
    static QString DoDecode(const QString &S);
};

// UU encoding in 45-byte chunks without line breaks, begin or end lines. Value 0 is the grave accent "`",
// values 1..63 are the characters of codes 33..95.
class STEMWERK_API TFormat_UU {
public:
    static QByteArray CharTable();   // the 64 table characters, index = value
    // Count <= 0 gives an empty result.
    static QByteArray DoEncode(const char *Bytes, int Count);
    static QByteArray DoEncode(const QByteArray &Bytes) { return DoEncode(Bytes.constData(), int(Bytes.size())); }
    // Characters outside the table inside a chunk (blanks, line breaks) are skipped. A length character whose
    // value is not 0..45 stops the decoding with the error "Value is not an valid UU format", which is logged
    // under "CommonUtils.TFormat_UU.DoDecode"; the result then holds the bytes decoded before it.
    static QByteArray DoDecode(const char *Text, int Count);
    static QByteArray DoDecode(const QByteArray &Text) { return DoDecode(Text.constData(), int(Text.size())); }
};

// Encodes S in the given format. Empty S gives empty text in every format.
STEMWERK_API QString StrEncode(const QString &S, int Format);
// Decodes S in the given format. A Base64 value that decodes to nothing (empty, or its first character outside
// the alphabet) is returned unchanged, so a value stored in plain text still reads.
STEMWERK_API QString StrDecode(const QString &S, int Format);

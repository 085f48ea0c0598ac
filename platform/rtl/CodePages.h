// Code pages of the original platform: Windows-1251 (the system's ANSI code page on the client's Windows
// installations, used by text files, logs and older records) and CP866 (DOS Cyrillic, used by fixed-width
// exports to older programs), plus UTF-8 / byte-order-mark detection for text files.
//
// Encoding a character the code page cannot hold gives the replacement byte ("?" by default), as the
// Windows conversion does; decoding never fails (every byte has a character).
#pragma once

#include "platform/rtl/RtlExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

CORVAN_RTL_API QString Win1251ToString(const QByteArray &bytes);
CORVAN_RTL_API QByteArray StringToWin1251(const QString &s, char replacement = '?');
CORVAN_RTL_API QString Cp866ToString(const QByteArray &bytes);
CORVAN_RTL_API QByteArray StringToCp866(const QString &s, char replacement = '?');
// True when every character of s has a byte in the code page.
CORVAN_RTL_API bool CanEncodeWin1251(const QString &s);
CORVAN_RTL_API bool CanEncodeCp866(const QString &s);

// The system's ANSI code page (Windows-1251) and OEM code page (CP866).
inline QString AnsiToUnicode(const QByteArray &bytes)
{
    return Win1251ToString(bytes);
}
inline QByteArray UnicodeToAnsi(const QString &s)
{
    return StringToWin1251(s);
}
inline QString OemToUnicode(const QByteArray &bytes)
{
    return Cp866ToString(bytes);
}
inline QByteArray UnicodeToOem(const QString &s)
{
    return StringToCp866(s);
}
CORVAN_RTL_API QString AnsiToOem(const QString &s);   // characters CP866 lacks become "?"

// Text file encodings.
enum class TTextEncoding {
    Detect,    // reading: byte-order mark, else valid UTF-8, else ANSI
    Ansi,      // Windows-1251
    Oem,       // CP866
    Utf8,      // without byte-order mark
    Utf8Bom,   // with byte-order mark
    Utf16LE,   // with byte-order mark
    Utf16BE,   // with byte-order mark
};

CORVAN_RTL_API bool HasUtf8Bom(const QByteArray &bytes);
CORVAN_RTL_API bool IsValidUtf8(const QByteArray &bytes);
CORVAN_RTL_API bool IsAscii(const QByteArray &bytes);
// The encoding of a file's bytes: its byte-order mark, else Utf8 when the bytes are valid UTF-8 (pure ASCII
// included), else Ansi.
CORVAN_RTL_API TTextEncoding DetectTextEncoding(const QByteArray &bytes);
// Decodes bytes (a byte-order mark is dropped); with Detect, `detected` receives what was found.
CORVAN_RTL_API QString DecodeText(const QByteArray &bytes, TTextEncoding encoding = TTextEncoding::Detect,
                                  TTextEncoding *detected = nullptr);
// Encodes text, with the byte-order mark the encoding asks for. Detect counts as Utf8.
CORVAN_RTL_API QByteArray EncodeText(const QString &s, TTextEncoding encoding);

// MD5 digests as lower-case hex and Base64 coding.
//
// A text has no bytes of its own: the caller chooses which bytes are hashed — the UTF-8 form (MD5HexUtf8) or
// the Windows-1251 form the original platform hashed (MD5HexAnsi; characters outside the code page count as "?").
#pragma once

#include "platform/rtl/RtlExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

CORVAN_RTL_API QString MD5Hex(const QByteArray &bytes);   // 32 lower-case hex digits
CORVAN_RTL_API QString MD5HexUtf8(const QString &s);
CORVAN_RTL_API QString MD5HexAnsi(const QString &s);

// Standard alphabet (A-Z a-z 0-9 + /), with "=" padding unless told otherwise.
CORVAN_RTL_API QString Base64Encode(const QByteArray &bytes, bool padding = true);
// Standard alphabet (A-Z a-z 0-9 - _), as used in URLs and file names.
CORVAN_RTL_API QString Base64UrlEncode(const QByteArray &bytes, bool padding = false);
// Accepts the text with or without padding; blanks and line breaks are skipped. A character outside the
// alphabet, or a length no Base64 text can have, gives false and leaves `out` empty.
CORVAN_RTL_API bool TryBase64Decode(const QString &text, QByteArray &out);
CORVAN_RTL_API bool TryBase64UrlDecode(const QString &text, QByteArray &out);
// The decoded bytes, or empty bytes for text that is not Base64.
CORVAN_RTL_API QByteArray Base64Decode(const QString &text);

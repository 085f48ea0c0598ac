// MD5 digests as lower-case hex and Base64 coding.
//
// A text has no bytes of its own: the caller chooses which bytes are hashed — the UTF-8 form (MD5HexUtf8) or
// the Windows-1251 form the original platform hashed (MD5HexAnsi; characters outside the code page count as "?").
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

QString MD5Hex(const QByteArray &bytes);          // 32 lower-case hex digits
QString MD5HexUtf8(const QString &s);
QString MD5HexAnsi(const QString &s);

// Standard alphabet (A-Z a-z 0-9 + /), with "=" padding unless told otherwise.
QString Base64Encode(const QByteArray &bytes, bool padding = true);
// Standard alphabet (A-Z a-z 0-9 - _), as used in URLs and file names.
QString Base64UrlEncode(const QByteArray &bytes, bool padding = false);
// Accepts the text with or without padding; blanks and line breaks are skipped. A character outside the
// alphabet, or a length no Base64 text can have, gives false and leaves `out` empty.
bool TryBase64Decode(const QString &text, QByteArray &out);
bool TryBase64UrlDecode(const QString &text, QByteArray &out);
// The decoded bytes, or empty bytes for text that is not Base64.
QByteArray Base64Decode(const QString &text);

// Base64 of byte strings held in texts (one character a byte), with the standard alphabet and no line breaks.
//
// The encoder pads its input with zero bytes to at least three and then to a multiple of three, encodes, and puts
// one "=" at the end for each byte it added: every non-empty input gives the standard text, and the empty input
// gives "A===". The decoder takes only a text longer than three characters whose length is a multiple of four
// (else it raises "Base64ToStr: illegal input length!"), reads a character outside the alphabet ("=" included) as
// the value 61 and drops as many characters from the end of its result as the text ends in "=". Callers rely on
// both edges as they are.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Encodes S, each character taken as one byte. A character above 255 is no byte: it raises an Exception naming
// its position.
STEMWERK_API QString StrTobase64(const QString &S);
// The same for 8-bit text: its bytes as stored.
STEMWERK_API QString StrTobase64(const QByteArray &S);
// Decodes S; each decoded byte becomes the character of that code (0..255).
STEMWERK_API QString Base64ToStr(const QString &S);

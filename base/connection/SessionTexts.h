// Texts the client shows: the built-in Bulgarian texts of the session's keys, the line-break markers of the
// server's message table, and the texts read straight from the server's S_Constants before login.
#pragma once

#include "base/StemwerkExport.h"
#include "base/connection/BuiltInTexts.h"   // BuiltInText

#include <QtCore/QString>

class TrdmCorvanClient;

// A stored message text with its line-break markers turned into CR LF: each "#13#10" is replaced together with
// the two characters on each side of it (the quotes and pluses of the stored form, as in "a'+#13#10+'b").
STEMWERK_API QString ExpandMessageLineBreaks(const QString &text);

// The text of key in the column "Caption" + suffix of S_Constants, read from the server directly (the only way
// before login). Empty when the server has no such row or the column is empty; raises when the call fails.
STEMWERK_API QString ServerConstantText(TrdmCorvanClient &server, const QString &key, const QString &suffix);
// The same for S_Captions: the caption of a component of a window class.
STEMWERK_API QString ServerCaptionText(TrdmCorvanClient &server, const QString &className, const QString &componentName,
                                       const QString &suffix);

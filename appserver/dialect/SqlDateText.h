// Date-time values in the database: text "yyyymmdd" for a date without time of day, "yyyymmdd hh:nn:ss" with a
// time of day, "yyyymmdd hh:nn:ss.zzz" when milliseconds are not 0. This is the form the client's date literals
// already have ('20240131'), it sorts as text in date order, and a date column compared with a literal of the
// client needs no conversion.
#pragma once

#include "platform/rtl/DateTime.h"

#include <QtCore/QString>
#include <QtCore/QUtf8StringView>

// The stored text of a date-time.
QString SqlDateTimeText(TDateTime value);

// Reads a stored date-time text, and also the text forms a client may write: "yyyymmdd", "yyyy-mm-dd",
// "yyyymmdd hh:nn[:ss[.zzz]]", "yyyy-mm-dd[ T]hh:nn[:ss[.zzz]]". False when the text is none of them or not a
// calendar date (years 1753 to 9999, as the server database accepts).
bool SqlParseDateTime(const QString &text, TDateTime &value);
// The same for UTF-8 bytes (as SQLite hands out texts).
bool SqlParseDateTime(QUtf8StringView text, TDateTime &value);

// The stored form of a date literal of the client, or an empty text when the literal is no date-time text.
QString SqlNormalizeDateLiteral(const QString &text);

// Date helpers: year, month and week boundaries, the accounting period code "MMYYYY" and relative intervals
// such as '-7D' or '1M' (seven days ago, in one month) counted from the current moment.
//
// A relative interval is an optional sign ("+" or "-", first character only), decimal digits (before or after
// the unit letter; they are joined) and exactly one unit letter: D/d/Д/д days, M/m/М/м months, Y/y/Г/г years.
// Nothing else is allowed, blanks included.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/DateTime.h"

class QString;

// 0 with Date = now plus the interval, or -1 with Date unchanged when Interval is not a valid interval or the
// result falls outside the years 1 to 9999. With RaiseErrors a failure is logged as a TELException
// "Error converting interval <Interval> to DateTime" (procedure "GenerateIntervalData"); it never reaches the
// caller.
STEMWERK_API int GenerateIntervalData(const QString &Interval, TDateTime &Date, bool RaiseErrors);
// The same without logging, the date given as "yyyymmdd".
STEMWERK_API int GenerateIntervalData(const QString &Interval, QString &DateText);

// True when S, trimmed, is a period code: six characters, month 01..12 then year 0001..9999.
STEMWERK_API bool ValidatePeriod(const QString &S);
// First and last day of the period S; of the current month when S is no valid period code.
STEMWERK_API void GetPeriod(const QString &S, TDateTime &FromDate, TDateTime &ToDate);

// Boundaries of the year, month and week of a date; no time of day.
STEMWERK_API TDateTime GetFirstDayOfYear(TDateTime D);
STEMWERK_API TDateTime GetLastDayOfYear(TDateTime D);
STEMWERK_API TDateTime GetFirstDayOfMonth(TDateTime D);
STEMWERK_API TDateTime GetLastDayOfMonth(TDateTime D);
// The Sunday of the week (Monday to Sunday) of D; a Sunday gives itself.
STEMWERK_API TDateTime GetWeekEndDate(TDateTime D);
STEMWERK_API TDateTime GetCurrWeekEndDate();

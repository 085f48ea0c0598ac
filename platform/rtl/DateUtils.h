// Date and time routines on TDateTime (days since 1899-12-30; the fraction is the time of day).
//
// Dates before 1899-12-30 are negative and their fraction still counts forward from midnight in absolute
// value, as in the classic run-time (-1.25 is 1899-12-29 06:00). Valid years are 1..9999.
//
// The clock: Now(), Date() and Time() read the current local time through a replaceable hook, so tests (and
// anything else that must run at a fixed moment) can set it with SetFixedNow() / SetNowFunc().
#pragma once

#include "platform/rtl/RtlExport.h"
#include "platform/rtl/DateTime.h"

#include <QtCore/QString>

struct TFormatSettings;
class QDateTime;
class QDate;

inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 1440;
inline constexpr int SecsPerDay = 86400;
inline constexpr double OneHour = 1.0 / 24;
inline constexpr double OneMinute = 1.0 / 1440;
inline constexpr double OneSecond = 1.0 / 86400;
inline constexpr double OneMillisecond = 1.0 / 86400000;
inline constexpr int DateDelta = 693594;      // days from 0001-01-01 to 1899-12-31
inline constexpr int UnixDateDelta = 25569;   // TDateTime of 1970-01-01

// ---- Clock ---------------------------------------------------------------------------------------------------
using TNowFunc = TDateTime (*)();
// Replaces the clock; nullptr restores the system clock. Returns the previous function (nullptr = system).
CORVAN_RTL_API TNowFunc SetNowFunc(TNowFunc f);
// Makes Now() return `at` until ClearFixedNow(); takes precedence over SetNowFunc.
CORVAN_RTL_API void SetFixedNow(TDateTime at);
CORVAN_RTL_API void ClearFixedNow();

CORVAN_RTL_API TDateTime Now();
CORVAN_RTL_API TDateTime Date();
CORVAN_RTL_API TDateTime Time();
CORVAN_RTL_API TDateTime GetTime();

// ---- Encoding and decoding -----------------------------------------------------------------------------------
CORVAN_RTL_API bool IsLeapYear(int year);
CORVAN_RTL_API int DaysInAMonth(int year, int month);
CORVAN_RTL_API int DaysInMonth(TDateTime dt);
CORVAN_RTL_API int DaysInAYear(int year);
CORVAN_RTL_API int DaysInYear(TDateTime dt);
CORVAN_RTL_API bool IsValidDate(int year, int month, int day);
CORVAN_RTL_API bool IsValidTime(int hour, int min, int sec, int msec);
CORVAN_RTL_API bool TryEncodeDate(int year, int month, int day, TDateTime &dt);
CORVAN_RTL_API TDateTime EncodeDate(int year, int month,
                                    int day);   // raises EConvertError "Invalid argument to date encode"
CORVAN_RTL_API bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &t);
CORVAN_RTL_API TDateTime EncodeTime(int hour, int min, int sec,
                                    int msec);   // raises EConvertError "Invalid argument to time encode"
CORVAN_RTL_API bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                                      TDateTime &dt);
CORVAN_RTL_API TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
CORVAN_RTL_API void DecodeDate(TDateTime dt, int &year, int &month, int &day);
CORVAN_RTL_API bool DecodeDateFully(TDateTime dt, int &year, int &month, int &day, int &dow);
CORVAN_RTL_API void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec);
CORVAN_RTL_API void DecodeDateTime(TDateTime dt, int &year, int &month, int &day, int &hour, int &min, int &sec,
                                   int &msec);

CORVAN_RTL_API TDateTime DateOf(TDateTime dt);
CORVAN_RTL_API TDateTime TimeOf(TDateTime dt);
CORVAN_RTL_API int YearOf(TDateTime dt);
CORVAN_RTL_API int MonthOf(TDateTime dt);
CORVAN_RTL_API int DayOf(TDateTime dt);
CORVAN_RTL_API int HourOf(TDateTime dt);
CORVAN_RTL_API int MinuteOf(TDateTime dt);
CORVAN_RTL_API int SecondOf(TDateTime dt);
CORVAN_RTL_API int MilliSecondOf(TDateTime dt);
CORVAN_RTL_API int DayOfWeek(TDateTime dt);      // Sunday = 1 ... Saturday = 7
CORVAN_RTL_API int DayOfTheWeek(TDateTime dt);   // Monday = 1 ... Sunday = 7 (ISO 8601)
CORVAN_RTL_API int DayOfTheYear(TDateTime dt);
CORVAN_RTL_API int WeekOfTheYear(TDateTime dt);   // ISO 8601 week number
CORVAN_RTL_API int WeekOfTheYear(TDateTime dt, int &year);

// ---- Arithmetic ----------------------------------------------------------------------------------------------
CORVAN_RTL_API TDateTime IncMonth(TDateTime dt, int months = 1);   // day kept, cut to the month's length; time kept
CORVAN_RTL_API TDateTime IncYear(TDateTime dt, int years = 1);
CORVAN_RTL_API TDateTime IncWeek(TDateTime dt, int weeks = 1);
CORVAN_RTL_API TDateTime IncDay(TDateTime dt, int days = 1);
CORVAN_RTL_API TDateTime IncHour(TDateTime dt, qint64 hours = 1);
CORVAN_RTL_API TDateTime IncMinute(TDateTime dt, qint64 minutes = 1);
CORVAN_RTL_API TDateTime IncSecond(TDateTime dt, qint64 seconds = 1);
CORVAN_RTL_API TDateTime IncMilliSecond(TDateTime dt, qint64 msecs = 1);
CORVAN_RTL_API void IncAMonth(int &year, int &month, int &day, int months = 1);

CORVAN_RTL_API TDateTime StartOfTheDay(TDateTime dt);
CORVAN_RTL_API TDateTime EndOfTheDay(TDateTime dt);      // 23:59:59.999
CORVAN_RTL_API TDateTime StartOfTheWeek(TDateTime dt);   // Monday
CORVAN_RTL_API TDateTime EndOfTheWeek(TDateTime dt);
CORVAN_RTL_API TDateTime StartOfTheMonth(TDateTime dt);
CORVAN_RTL_API TDateTime EndOfTheMonth(TDateTime dt);   // last day, 23:59:59.999
CORVAN_RTL_API TDateTime StartOfTheYear(TDateTime dt);
CORVAN_RTL_API TDateTime EndOfTheYear(TDateTime dt);
CORVAN_RTL_API TDateTime StartOfAMonth(int year, int month);
CORVAN_RTL_API TDateTime EndOfAMonth(int year, int month);

// Spans: always positive, whole units counted down (the classic approximations for months and years:
// 30.4375 and 365.25 days).
CORVAN_RTL_API int YearsBetween(TDateTime a, TDateTime b);
CORVAN_RTL_API int MonthsBetween(TDateTime a, TDateTime b);
CORVAN_RTL_API int WeeksBetween(TDateTime a, TDateTime b);
CORVAN_RTL_API int DaysBetween(TDateTime a, TDateTime b);
CORVAN_RTL_API qint64 HoursBetween(TDateTime a, TDateTime b);
CORVAN_RTL_API qint64 MinutesBetween(TDateTime a, TDateTime b);
CORVAN_RTL_API qint64 SecondsBetween(TDateTime a, TDateTime b);
CORVAN_RTL_API qint64 MilliSecondsBetween(TDateTime a, TDateTime b);
CORVAN_RTL_API double DaySpan(TDateTime a, TDateTime b);
CORVAN_RTL_API bool IsSameDay(TDateTime a, TDateTime b);
CORVAN_RTL_API bool SameDate(TDateTime a, TDateTime b);
CORVAN_RTL_API bool SameDateTime(TDateTime a, TDateTime b);   // equal to the millisecond
CORVAN_RTL_API int CompareDate(TDateTime a, TDateTime b);
CORVAN_RTL_API int CompareDateTime(TDateTime a, TDateTime b);   // -1, 0, 1 at millisecond precision
CORVAN_RTL_API bool IsToday(TDateTime dt);

// ---- Text ----------------------------------------------------------------------------------------------------
// Classic format letters (case-insensitive): c, d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after
// an h), yy yyyy, h hh, n nn, s ss, z zzz, t tt, am/pm a/p ampm; "/" and ":" stand for the date and time
// separators; text in single or double quotes is copied. An empty format means "c".
CORVAN_RTL_API QString FormatDateTime(const QString &fmt, TDateTime dt);
CORVAN_RTL_API QString FormatDateTime(const QString &fmt, TDateTime dt, const TFormatSettings &fs);
CORVAN_RTL_API QString DateToStr(TDateTime dt);
CORVAN_RTL_API QString DateToStr(TDateTime dt, const TFormatSettings &fs);
CORVAN_RTL_API QString TimeToStr(TDateTime dt);
CORVAN_RTL_API QString TimeToStr(TDateTime dt, const TFormatSettings &fs);
CORVAN_RTL_API QString DateTimeToStr(TDateTime dt);   // the time is left out when it is midnight
CORVAN_RTL_API QString DateTimeToStr(TDateTime dt, const TFormatSettings &fs);

// Parsing: numbers separated by the date separator in the order of the short date format (day.month.year);
// day and month alone mean the current year; a year of one or two digits is placed in the century window
// around the current year (TwoDigitYearCenturyWindow); a first number of three or more digits is the year.
// Times: h[:n[:s[.z]]] with an optional AM/PM. Failures raise EConvertError ("'x' is not a valid date").
CORVAN_RTL_API TDateTime StrToDate(const QString &s);
CORVAN_RTL_API TDateTime StrToDate(const QString &s, const TFormatSettings &fs);
CORVAN_RTL_API TDateTime StrToDateDef(const QString &s, TDateTime def);
CORVAN_RTL_API TDateTime StrToDateDef(const QString &s, TDateTime def, const TFormatSettings &fs);
CORVAN_RTL_API bool TryStrToDate(const QString &s, TDateTime &dt);
CORVAN_RTL_API bool TryStrToDate(const QString &s, TDateTime &dt, const TFormatSettings &fs);
CORVAN_RTL_API TDateTime StrToTime(const QString &s);
CORVAN_RTL_API TDateTime StrToTime(const QString &s, const TFormatSettings &fs);
CORVAN_RTL_API TDateTime StrToTimeDef(const QString &s, TDateTime def);
CORVAN_RTL_API bool TryStrToTime(const QString &s, TDateTime &dt);
CORVAN_RTL_API bool TryStrToTime(const QString &s, TDateTime &dt, const TFormatSettings &fs);
CORVAN_RTL_API TDateTime StrToDateTime(const QString &s);
CORVAN_RTL_API TDateTime StrToDateTime(const QString &s, const TFormatSettings &fs);
CORVAN_RTL_API TDateTime StrToDateTimeDef(const QString &s, TDateTime def);
CORVAN_RTL_API TDateTime StrToDateTimeDef(const QString &s, TDateTime def, const TFormatSettings &fs);
CORVAN_RTL_API bool TryStrToDateTime(const QString &s, TDateTime &dt);
CORVAN_RTL_API bool TryStrToDateTime(const QString &s, TDateTime &dt, const TFormatSettings &fs);

// ---- Qt ------------------------------------------------------------------------------------------------------
// Local time on both sides; an invalid QDateTime gives 0, TDateTime 0 gives 1899-12-30 00:00.
CORVAN_RTL_API QDateTime DateTimeToQDateTime(TDateTime dt);
CORVAN_RTL_API TDateTime QDateTimeToDateTime(const QDateTime &dt);
CORVAN_RTL_API QDate DateTimeToQDate(TDateTime dt);
CORVAN_RTL_API TDateTime QDateToDateTime(const QDate &d);
CORVAN_RTL_API TDateTime UnixToDateTime(qint64 secs);
CORVAN_RTL_API qint64 DateTimeToUnix(TDateTime dt);

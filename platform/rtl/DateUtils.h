// Date and time routines on TDateTime (days since 1899-12-30; the fraction is the time of day).
//
// Dates before 1899-12-30 are negative and their fraction still counts forward from midnight in absolute
// value, as in the classic run-time (-1.25 is 1899-12-29 06:00). Valid years are 1..9999.
//
// The clock: Now(), Date() and Time() read the current local time through a replaceable hook, so tests (and
// anything else that must run at a fixed moment) can set it with SetFixedNow() / SetNowFunc().
#pragma once

#include "rtl/DateTime.h"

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
TNowFunc SetNowFunc(TNowFunc f);
// Makes Now() return `at` until ClearFixedNow(); takes precedence over SetNowFunc.
void SetFixedNow(TDateTime at);
void ClearFixedNow();

TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime GetTime();

// ---- Encoding and decoding -----------------------------------------------------------------------------------
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime dt);
int DaysInAYear(int year);
int DaysInYear(TDateTime dt);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime &dt);
TDateTime EncodeDate(int year, int month, int day);          // raises EConvertError "Invalid argument to date encode"
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &t);
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // raises EConvertError "Invalid argument to time encode"
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime &dt);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeDate(TDateTime dt, int &year, int &month, int &day);
bool DecodeDateFully(TDateTime dt, int &year, int &month, int &day, int &dow);
void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec);
void DecodeDateTime(TDateTime dt, int &year, int &month, int &day, int &hour, int &min, int &sec, int &msec);

TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int HourOf(TDateTime dt);
int MinuteOf(TDateTime dt);
int SecondOf(TDateTime dt);
int MilliSecondOf(TDateTime dt);
int DayOfWeek(TDateTime dt);        // Sunday = 1 ... Saturday = 7
int DayOfTheWeek(TDateTime dt);     // Monday = 1 ... Sunday = 7 (ISO 8601)
int DayOfTheYear(TDateTime dt);
int WeekOfTheYear(TDateTime dt);    // ISO 8601 week number
int WeekOfTheYear(TDateTime dt, int &year);

// ---- Arithmetic ----------------------------------------------------------------------------------------------
TDateTime IncMonth(TDateTime dt, int months = 1);   // day kept, cut to the month's length; time kept
TDateTime IncYear(TDateTime dt, int years = 1);
TDateTime IncWeek(TDateTime dt, int weeks = 1);
TDateTime IncDay(TDateTime dt, int days = 1);
TDateTime IncHour(TDateTime dt, qint64 hours = 1);
TDateTime IncMinute(TDateTime dt, qint64 minutes = 1);
TDateTime IncSecond(TDateTime dt, qint64 seconds = 1);
TDateTime IncMilliSecond(TDateTime dt, qint64 msecs = 1);
void IncAMonth(int &year, int &month, int &day, int months = 1);

TDateTime StartOfTheDay(TDateTime dt);
TDateTime EndOfTheDay(TDateTime dt);                // 23:59:59.999
TDateTime StartOfTheWeek(TDateTime dt);             // Monday
TDateTime EndOfTheWeek(TDateTime dt);
TDateTime StartOfTheMonth(TDateTime dt);
TDateTime EndOfTheMonth(TDateTime dt);              // last day, 23:59:59.999
TDateTime StartOfTheYear(TDateTime dt);
TDateTime EndOfTheYear(TDateTime dt);
TDateTime StartOfAMonth(int year, int month);
TDateTime EndOfAMonth(int year, int month);

// Spans: always positive, whole units counted down (the classic approximations for months and years:
// 30.4375 and 365.25 days).
int YearsBetween(TDateTime a, TDateTime b);
int MonthsBetween(TDateTime a, TDateTime b);
int WeeksBetween(TDateTime a, TDateTime b);
int DaysBetween(TDateTime a, TDateTime b);
qint64 HoursBetween(TDateTime a, TDateTime b);
qint64 MinutesBetween(TDateTime a, TDateTime b);
qint64 SecondsBetween(TDateTime a, TDateTime b);
qint64 MilliSecondsBetween(TDateTime a, TDateTime b);
double DaySpan(TDateTime a, TDateTime b);
bool IsSameDay(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);
bool SameDateTime(TDateTime a, TDateTime b);        // equal to the millisecond
int CompareDate(TDateTime a, TDateTime b);
int CompareDateTime(TDateTime a, TDateTime b);      // -1, 0, 1 at millisecond precision
bool IsToday(TDateTime dt);

// ---- Text ----------------------------------------------------------------------------------------------------
// Classic format letters (case-insensitive): c, d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after
// an h), yy yyyy, h hh, n nn, s ss, z zzz, t tt, am/pm a/p ampm; "/" and ":" stand for the date and time
// separators; text in single or double quotes is copied. An empty format means "c".
QString FormatDateTime(const QString &fmt, TDateTime dt);
QString FormatDateTime(const QString &fmt, TDateTime dt, const TFormatSettings &fs);
QString DateToStr(TDateTime dt);
QString DateToStr(TDateTime dt, const TFormatSettings &fs);
QString TimeToStr(TDateTime dt);
QString TimeToStr(TDateTime dt, const TFormatSettings &fs);
QString DateTimeToStr(TDateTime dt);                         // the time is left out when it is midnight
QString DateTimeToStr(TDateTime dt, const TFormatSettings &fs);

// Parsing: numbers separated by the date separator in the order of the short date format (day.month.year);
// day and month alone mean the current year; a year of one or two digits is placed in the century window
// around the current year (TwoDigitYearCenturyWindow); a first number of three or more digits is the year.
// Times: h[:n[:s[.z]]] with an optional AM/PM. Failures raise EConvertError ("'x' is not a valid date").
TDateTime StrToDate(const QString &s);
TDateTime StrToDate(const QString &s, const TFormatSettings &fs);
TDateTime StrToDateDef(const QString &s, TDateTime def);
TDateTime StrToDateDef(const QString &s, TDateTime def, const TFormatSettings &fs);
bool TryStrToDate(const QString &s, TDateTime &dt);
bool TryStrToDate(const QString &s, TDateTime &dt, const TFormatSettings &fs);
TDateTime StrToTime(const QString &s);
TDateTime StrToTime(const QString &s, const TFormatSettings &fs);
TDateTime StrToTimeDef(const QString &s, TDateTime def);
bool TryStrToTime(const QString &s, TDateTime &dt);
bool TryStrToTime(const QString &s, TDateTime &dt, const TFormatSettings &fs);
TDateTime StrToDateTime(const QString &s);
TDateTime StrToDateTime(const QString &s, const TFormatSettings &fs);
TDateTime StrToDateTimeDef(const QString &s, TDateTime def);
TDateTime StrToDateTimeDef(const QString &s, TDateTime def, const TFormatSettings &fs);
bool TryStrToDateTime(const QString &s, TDateTime &dt);
bool TryStrToDateTime(const QString &s, TDateTime &dt, const TFormatSettings &fs);

// ---- Qt ------------------------------------------------------------------------------------------------------
// Local time on both sides; an invalid QDateTime gives 0, TDateTime 0 gives 1899-12-30 00:00.
QDateTime DateTimeToQDateTime(TDateTime dt);
TDateTime QDateTimeToDateTime(const QDateTime &dt);
QDate DateTimeToQDate(TDateTime dt);
TDateTime QDateToDateTime(const QDate &d);
TDateTime UnixToDateTime(qint64 secs);
qint64 DateTimeToUnix(TDateTime dt);

// Text, number and file-name routines with the classic run-time names and semantics.
//
// Positions in texts count from 1 (Copy, Pos, Delete, Insert), as in the classic run-time; 0 means "not found".
// Numbers are read and written with the format settings' decimal separator, "." for the whole run (the global
// FormatSettings); every routine that depends on the settings has an overload taking them explicitly.
// Failed conversions raise EConvertError with the classic message texts ("'abc' is not a valid integer value").
//
// The date routines (EncodeDate, FormatDateTime, StrToDate, Now, ...) are in DateUtils.h, included here.
#pragma once

#include "platform/rtl/RtlExport.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>
#include <cstdint>
#include <initializer_list>

// Locale-dependent formats. The defaults are those of the client: Bulgarian names, "." as the decimal
// separator, day.month.year dates, 24-hour times.
struct CORVAN_RTL_API TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u' ';
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QChar ListSeparator = u';';
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongDateFormat = QStringLiteral("dd mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("лв.");
    quint8 CurrencyFormat = 3;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    quint8 NegCurrFormat = 8;    // 8 "-1 $"; other values: "-" before the positive form
    quint8 CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50;
    QString ShortMonthNames[12];
    QString LongMonthNames[12];
    QString ShortDayNames[7];   // Sunday first, as DayOfWeek counts
    QString LongDayNames[7];

    TFormatSettings();
};

// The process-wide settings; the client never changes the separators.
extern CORVAN_RTL_API TFormatSettings FormatSettings;

// ---- Texts -------------------------------------------------------------------------------------------------
CORVAN_RTL_API QString Trim(const QString &s);   // removes characters up to and including ' ' (blanks and controls)
CORVAN_RTL_API QString TrimLeft(const QString &s);
CORVAN_RTL_API QString TrimRight(const QString &s);
CORVAN_RTL_API QString Copy(const QString &s, qsizetype index, qsizetype count = 0x7FFFFFFF);
CORVAN_RTL_API qsizetype Pos(const QString &sub, const QString &s);
CORVAN_RTL_API qsizetype PosEx(const QString &sub, const QString &s, qsizetype offset = 1);
CORVAN_RTL_API qsizetype Pos(QChar c, const QString &s);
CORVAN_RTL_API void Delete(QString &s, qsizetype index, qsizetype count);
CORVAN_RTL_API void Insert(const QString &sub, QString &s, qsizetype index);
inline qsizetype Length(const QString &s)
{
    return s.size();
}
CORVAN_RTL_API QString UpperCase(const QString &s);       // ASCII letters only
CORVAN_RTL_API QString LowerCase(const QString &s);       // ASCII letters only
CORVAN_RTL_API QString AnsiUpperCase(const QString &s);   // every letter (Cyrillic included)
CORVAN_RTL_API QString AnsiLowerCase(const QString &s);
CORVAN_RTL_API int CompareStr(const QString &a, const QString &b);    // ordinal, case-sensitive; <0, 0, >0
CORVAN_RTL_API int CompareText(const QString &a, const QString &b);   // ASCII letters case-insensitive
CORVAN_RTL_API bool SameStr(const QString &a, const QString &b);
CORVAN_RTL_API bool SameText(const QString &a, const QString &b);   // ASCII letters case-insensitive
CORVAN_RTL_API int AnsiCompareStr(const QString &a, const QString &b);
CORVAN_RTL_API int AnsiCompareText(const QString &a, const QString &b);   // every letter case-insensitive
CORVAN_RTL_API bool AnsiSameText(const QString &a, const QString &b);
CORVAN_RTL_API bool AnsiSameStr(const QString &a, const QString &b);
CORVAN_RTL_API bool StartsText(const QString &sub, const QString &s);   // every letter case-insensitive
CORVAN_RTL_API bool EndsText(const QString &sub, const QString &s);
CORVAN_RTL_API bool ContainsText(const QString &s, const QString &sub);
CORVAN_RTL_API qsizetype AnsiPos(const QString &sub, const QString &s);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
CORVAN_RTL_API QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern,
                                     TReplaceFlags flags);

CORVAN_RTL_API QString StringOfChar(QChar c, qsizetype count);
CORVAN_RTL_API QString DupeString(const QString &s, qsizetype count);
CORVAN_RTL_API QString LeftStr(const QString &s, qsizetype count);
CORVAN_RTL_API QString RightStr(const QString &s, qsizetype count);
CORVAN_RTL_API QString MidStr(const QString &s, qsizetype start, qsizetype count);
CORVAN_RTL_API QString ReverseString(const QString &s);
CORVAN_RTL_API QString QuotedStr(const QString &s);   // 'it''s'
CORVAN_RTL_API QString AnsiQuotedStr(const QString &s, QChar quote);
CORVAN_RTL_API QString AnsiDequotedStr(const QString &s, QChar quote);   // s unchanged when it is not quoted
CORVAN_RTL_API QString AnsiExtractQuotedStr(QString &s, QChar quote);    // takes the quoted text off the front of s
CORVAN_RTL_API bool IsDelimiter(const QString &delimiters, const QString &s, qsizetype index);
CORVAN_RTL_API qsizetype LastDelimiter(const QString &delimiters, const QString &s);
CORVAN_RTL_API QString AdjustLineBreaks(const QString &s);   // every CR, LF or CR LF becomes CR LF
CORVAN_RTL_API QString WrapText(const QString &line, qsizetype maxCol);

// ---- Integers ------------------------------------------------------------------------------------------------
CORVAN_RTL_API QString IntToStr(qint64 v);
CORVAN_RTL_API QString IntToHex(qint64 v, int digits);   // upper-case digits, at least `digits`
CORVAN_RTL_API int StrToInt(const QString &s);           // raises EConvertError
CORVAN_RTL_API int StrToIntDef(const QString &s, int def);
CORVAN_RTL_API bool TryStrToInt(const QString &s, int &v);
CORVAN_RTL_API qint64 StrToInt64(const QString &s);
CORVAN_RTL_API qint64 StrToInt64Def(const QString &s, qint64 def);
CORVAN_RTL_API bool TryStrToInt64(const QString &s, qint64 &v);

// ---- Booleans ------------------------------------------------------------------------------------------------
CORVAN_RTL_API QString BoolToStr(bool b, bool useBoolStrs = false);   // "-1"/"0", or "True"/"False"
CORVAN_RTL_API bool StrToBool(const QString &s);                      // "True"/"False" (any case) or a number
CORVAN_RTL_API bool StrToBoolDef(const QString &s, bool def);
CORVAN_RTL_API bool TryStrToBool(const QString &s, bool &v);

// ---- Floating point ----------------------------------------------------------------------------------------
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

CORVAN_RTL_API QString FloatToStr(double v);   // 15 significant digits, general format
CORVAN_RTL_API QString FloatToStr(double v, const TFormatSettings &fs);
CORVAN_RTL_API QString FloatToStrF(double v, TFloatFormat format, int precision, int digits);
CORVAN_RTL_API QString FloatToStrF(double v, TFloatFormat format, int precision, int digits, const TFormatSettings &fs);
CORVAN_RTL_API QString FormatFloat(const QString &mask,
                                   double v);   // masks with 0 # . , E+ E- 'literal' and ; sections
CORVAN_RTL_API QString FormatFloat(const QString &mask, double v, const TFormatSettings &fs);
CORVAN_RTL_API QString FormatCurr(const QString &mask, Currency v);
CORVAN_RTL_API QString FormatCurr(const QString &mask, Currency v, const TFormatSettings &fs);
CORVAN_RTL_API QString CurrToStr(Currency v);
CORVAN_RTL_API QString CurrToStr(Currency v, const TFormatSettings &fs);
CORVAN_RTL_API QString CurrToStrF(Currency v, TFloatFormat format, int digits);
CORVAN_RTL_API double StrToFloat(const QString &s);   // raises EConvertError
CORVAN_RTL_API double StrToFloat(const QString &s, const TFormatSettings &fs);
CORVAN_RTL_API double StrToFloatDef(const QString &s, double def);
CORVAN_RTL_API double StrToFloatDef(const QString &s, double def, const TFormatSettings &fs);
CORVAN_RTL_API bool TryStrToFloat(const QString &s, double &v);
CORVAN_RTL_API bool TryStrToFloat(const QString &s, double &v, const TFormatSettings &fs);
CORVAN_RTL_API Currency StrToCurr(const QString &s);
CORVAN_RTL_API Currency StrToCurrDef(const QString &s, Currency def);
CORVAN_RTL_API bool TryStrToCurr(const QString &s, Currency &v);

CORVAN_RTL_API qint64 Trunc(double v);   // toward zero; raises EInvalidOp for NaN, infinities and values out of range
CORVAN_RTL_API qint64 Round(double v);   // to the nearest integer, halves to the even one (as the classic Round)
CORVAN_RTL_API double Int(double v);     // integer part, as a double
CORVAN_RTL_API double Frac(double v);    // v - Int(v)
CORVAN_RTL_API bool SameValue(double a, double b, double epsilon = 0);
CORVAN_RTL_API bool IsZero(double v, double epsilon = 0);

// ---- Format --------------------------------------------------------------------------------------------------
// The classic Format: %[index:][-][width][.precision]type with the types d u x (integers), e f g n m (numbers),
// s (text), p (pointer-sized hex) and %% for "%". Arguments are Variants and converted as the type asks.
// A malformed format or a missing argument raises EConvertError.
CORVAN_RTL_API QString Format(const QString &fmt, std::initializer_list<Variant> args);
CORVAN_RTL_API QString Format(const QString &fmt, const TVariantArray &args);
CORVAN_RTL_API QString Format(const QString &fmt, const TVariantArray &args, const TFormatSettings &fs);

// ---- File names ----------------------------------------------------------------------------------------------
// Both "/" and "\" separate folders in a file name (names written by Windows-minded code keep working);
// new separators are "/".
inline constexpr QChar PathDelim = u'/';
CORVAN_RTL_API QString ExtractFilePath(const QString &fileName);   // folder with its trailing separator
CORVAN_RTL_API QString ExtractFileDir(const QString &fileName);    // folder without the trailing separator
CORVAN_RTL_API QString ExtractFileName(const QString &fileName);
CORVAN_RTL_API QString ExtractFileExt(const QString &fileName);   // with the dot; "" when none
CORVAN_RTL_API QString ChangeFileExt(const QString &fileName, const QString &ext);
CORVAN_RTL_API QString IncludeTrailingPathDelimiter(const QString &s);
CORVAN_RTL_API QString ExcludeTrailingPathDelimiter(const QString &s);
CORVAN_RTL_API QString IncludeTrailingBackslash(const QString &s);
CORVAN_RTL_API QString ExpandFileName(const QString &fileName);
CORVAN_RTL_API bool FileExists(const QString &fileName);
CORVAN_RTL_API bool DirectoryExists(const QString &dir);
CORVAN_RTL_API bool ForceDirectories(const QString &dir);   // creates every missing level; false on failure
CORVAN_RTL_API bool DeleteFile(const QString &fileName);
CORVAN_RTL_API bool RenameFile(const QString &oldName, const QString &newName);
CORVAN_RTL_API bool CreateDir(const QString &dir);
CORVAN_RTL_API bool RemoveDir(const QString &dir);
CORVAN_RTL_API qint64 FileSizeOf(const QString &fileName);   // -1 when the file does not exist
CORVAN_RTL_API QString GetCurrentDir();

// Folder for temporary files, with a trailing separator.
CORVAN_RTL_API QString GetTempDir();

#include "platform/rtl/DateUtils.h"

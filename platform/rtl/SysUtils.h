// Text, number and file-name routines with the classic run-time names and semantics.
//
// Positions in texts count from 1 (Copy, Pos, Delete, Insert), as in the classic run-time; 0 means "not found".
// Numbers are read and written with the format settings' decimal separator, "." for the whole run (the global
// FormatSettings); every routine that depends on the settings has an overload taking them explicitly.
// Failed conversions raise EConvertError with the classic message texts ("'abc' is not a valid integer value").
//
// The date routines (EncodeDate, FormatDateTime, StrToDate, Now, ...) are in DateUtils.h, included here.
#pragma once

#include "rtl/DateTime.h"
#include "rtl/RtlException.h"
#include "rtl/Variant.h"

#include <QtCore/QString>
#include <cstdint>
#include <initializer_list>

// Base class of objects kept in lists by pointer (TStringList objects, owned items).
class TObject {
public:
    virtual ~TObject();
    virtual QString ClassName() const { return QStringLiteral("TObject"); }
};

// Locale-dependent formats. The defaults are those of the client: Bulgarian names, "." as the decimal
// separator, day.month.year dates, 24-hour times.
struct TFormatSettings {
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
    quint8 CurrencyFormat = 3;      // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    quint8 NegCurrFormat = 8;       // 8 "-1 $"; other values: "-" before the positive form
    quint8 CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50;
    QString ShortMonthNames[12];
    QString LongMonthNames[12];
    QString ShortDayNames[7];       // Sunday first, as DayOfWeek counts
    QString LongDayNames[7];

    TFormatSettings();
};

// The process-wide settings; the client never changes the separators.
extern TFormatSettings FormatSettings;

// ---- Texts -------------------------------------------------------------------------------------------------
QString Trim(const QString &s);        // removes characters up to and including ' ' (blanks and controls)
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);
QString Copy(const QString &s, qsizetype index, qsizetype count = 0x7FFFFFFF);
qsizetype Pos(const QString &sub, const QString &s);
qsizetype PosEx(const QString &sub, const QString &s, qsizetype offset = 1);
qsizetype Pos(QChar c, const QString &s);
void Delete(QString &s, qsizetype index, qsizetype count);
void Insert(const QString &sub, QString &s, qsizetype index);
inline qsizetype Length(const QString &s) { return s.size(); }
QString UpperCase(const QString &s);       // ASCII letters only
QString LowerCase(const QString &s);       // ASCII letters only
QString AnsiUpperCase(const QString &s);   // every letter (Cyrillic included)
QString AnsiLowerCase(const QString &s);
int CompareStr(const QString &a, const QString &b);     // ordinal, case-sensitive; <0, 0, >0
int CompareText(const QString &a, const QString &b);    // ASCII letters case-insensitive
bool SameStr(const QString &a, const QString &b);
bool SameText(const QString &a, const QString &b);      // ASCII letters case-insensitive
int AnsiCompareStr(const QString &a, const QString &b);
int AnsiCompareText(const QString &a, const QString &b); // every letter case-insensitive
bool AnsiSameText(const QString &a, const QString &b);
bool AnsiSameStr(const QString &a, const QString &b);
bool StartsText(const QString &sub, const QString &s);  // every letter case-insensitive
bool EndsText(const QString &sub, const QString &s);
bool ContainsText(const QString &s, const QString &sub);
qsizetype AnsiPos(const QString &sub, const QString &s);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern, TReplaceFlags flags);

QString StringOfChar(QChar c, qsizetype count);
QString DupeString(const QString &s, qsizetype count);
QString LeftStr(const QString &s, qsizetype count);
QString RightStr(const QString &s, qsizetype count);
QString MidStr(const QString &s, qsizetype start, qsizetype count);
QString ReverseString(const QString &s);
QString QuotedStr(const QString &s);                       // 'it''s'
QString AnsiQuotedStr(const QString &s, QChar quote);
QString AnsiDequotedStr(const QString &s, QChar quote);    // s unchanged when it is not quoted
QString AnsiExtractQuotedStr(QString &s, QChar quote);     // takes the quoted text off the front of s
bool IsDelimiter(const QString &delimiters, const QString &s, qsizetype index);
qsizetype LastDelimiter(const QString &delimiters, const QString &s);
QString AdjustLineBreaks(const QString &s);                // every CR, LF or CR LF becomes CR LF
QString WrapText(const QString &line, qsizetype maxCol);

// ---- Integers ------------------------------------------------------------------------------------------------
QString IntToStr(qint64 v);
QString IntToHex(qint64 v, int digits);                    // upper-case digits, at least `digits`
int StrToInt(const QString &s);                            // raises EConvertError
int StrToIntDef(const QString &s, int def);
bool TryStrToInt(const QString &s, int &v);
qint64 StrToInt64(const QString &s);
qint64 StrToInt64Def(const QString &s, qint64 def);
bool TryStrToInt64(const QString &s, qint64 &v);

// ---- Booleans ------------------------------------------------------------------------------------------------
QString BoolToStr(bool b, bool useBoolStrs = false);       // "-1"/"0", or "True"/"False"
bool StrToBool(const QString &s);                          // "True"/"False" (any case) or a number
bool StrToBoolDef(const QString &s, bool def);
bool TryStrToBool(const QString &s, bool &v);

// ---- Floating point ----------------------------------------------------------------------------------------
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

QString FloatToStr(double v);                              // 15 significant digits, general format
QString FloatToStr(double v, const TFormatSettings &fs);
QString FloatToStrF(double v, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double v, TFloatFormat format, int precision, int digits, const TFormatSettings &fs);
QString FormatFloat(const QString &mask, double v);        // masks with 0 # . , E+ E- 'literal' and ; sections
QString FormatFloat(const QString &mask, double v, const TFormatSettings &fs);
QString FormatCurr(const QString &mask, Currency v);
QString FormatCurr(const QString &mask, Currency v, const TFormatSettings &fs);
QString CurrToStr(Currency v);
QString CurrToStr(Currency v, const TFormatSettings &fs);
QString CurrToStrF(Currency v, TFloatFormat format, int digits);
double StrToFloat(const QString &s);                       // raises EConvertError
double StrToFloat(const QString &s, const TFormatSettings &fs);
double StrToFloatDef(const QString &s, double def);
double StrToFloatDef(const QString &s, double def, const TFormatSettings &fs);
bool TryStrToFloat(const QString &s, double &v);
bool TryStrToFloat(const QString &s, double &v, const TFormatSettings &fs);
Currency StrToCurr(const QString &s);
Currency StrToCurrDef(const QString &s, Currency def);
bool TryStrToCurr(const QString &s, Currency &v);

qint64 Trunc(double v);          // toward zero; raises EInvalidOp for NaN, infinities and values out of range
qint64 Round(double v);          // to the nearest integer, halves to the even one (as the classic Round)
double Int(double v);            // integer part, as a double
double Frac(double v);           // v - Int(v)
bool SameValue(double a, double b, double epsilon = 0);
bool IsZero(double v, double epsilon = 0);

// ---- Format --------------------------------------------------------------------------------------------------
// The classic Format: %[index:][-][width][.precision]type with the types d u x (integers), e f g n m (numbers),
// s (text), p (pointer-sized hex) and %% for "%". Arguments are Variants and converted as the type asks.
// A malformed format or a missing argument raises EConvertError.
QString Format(const QString &fmt, std::initializer_list<Variant> args);
QString Format(const QString &fmt, const TVariantArray &args);
QString Format(const QString &fmt, const TVariantArray &args, const TFormatSettings &fs);

// ---- File names ----------------------------------------------------------------------------------------------
// Both "/" and "\" separate folders in a file name (names written by Windows-minded code keep working);
// new separators are "/".
inline constexpr QChar PathDelim = u'/';
QString ExtractFilePath(const QString &fileName);          // folder with its trailing separator
QString ExtractFileDir(const QString &fileName);           // folder without the trailing separator
QString ExtractFileName(const QString &fileName);
QString ExtractFileExt(const QString &fileName);           // with the dot; "" when none
QString ChangeFileExt(const QString &fileName, const QString &ext);
QString IncludeTrailingPathDelimiter(const QString &s);
QString ExcludeTrailingPathDelimiter(const QString &s);
QString IncludeTrailingBackslash(const QString &s);
QString ExpandFileName(const QString &fileName);
bool FileExists(const QString &fileName);
bool DirectoryExists(const QString &dir);
bool ForceDirectories(const QString &dir);                 // creates every missing level; false on failure
bool DeleteFile(const QString &fileName);
bool RenameFile(const QString &oldName, const QString &newName);
bool CreateDir(const QString &dir);
bool RemoveDir(const QString &dir);
qint64 FileSizeOf(const QString &fileName);                // -1 when the file does not exist
QString GetCurrentDir();

// Folder for temporary files, with a trailing separator.
QString GetTempDir();

#include "rtl/DateUtils.h"

// Rounding of document amounts, amounts in Bulgarian words and small number helpers.
//
// RoundUp rounds half away from zero and decides the half on the 15-significant-digit decimal text of the
// scaled value, so that binary representation error (2.675 held as 2.67499999...) never turns a half down.
// The scaling and the final divisions run in extended precision (long double, 64-bit mantissa).
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QtGlobal>

class QChar;
class QString;
class Variant;

// X rounded half away from zero to Digits decimals. Negative Digits, values whose scaled form does not fit
// into a 64-bit integer (either sign), NaN and infinities come back unchanged.
STEMWERK_API double RoundUp(long double X, int Digits);

// X rounded half away from zero to an integer, the first decimal being read from the 15-digit text of X*10.
// Values beyond the 64-bit range give the nearest end of that range.
STEMWERK_API qint64 CustomRound(long double X);

// The amount in Bulgarian words with the cents as "0.NN" (for printed documents), e.g. 21 gives
// 'двадесет и един  и 0.00'. CurrencyId is accepted for the callers and does not enter the text.
// Amounts of 10^12 and above (in absolute value) are written with digits: 'минус 1000000000000.00'.
STEMWERK_API QString NumberToText(double Value, const QString &CurrencyId);

// V as a double; Default for Null or Empty, and on a conversion error unless RaiseOnError.
STEMWERK_API double SafeFloatDef(const Variant &V, double Default, bool RaiseOnError = false);

// V as an integer when V holds an integer variant whose value fits into 32 bits, else Default
// (texts, floats, Booleans, dates, Null and arrays give Default).
STEMWERK_API int VarToIntDef(const Variant &V, int Default);

// S read as hexadecimal digits (either case), the result keeping the low 32 bits; the empty text gives 0.
// Any other character raises EConvertError "No Hex-Number".
STEMWERK_API int HexToInt(const QString &S);

// True for the characters "0" to "9".
STEMWERK_API bool IsNumber(QChar C);

// 1 + 2 + ... + N, 0 for N below 1; a sum beyond the 64-bit range gives the largest 64-bit integer.
STEMWERK_API qint64 SumN(qint64 N);

// "1" or "0".
STEMWERK_API QChar BoolTo01(bool B);

STEMWERK_API int IP_BoolToInt(bool B);
STEMWERK_API bool IP_IntToBool(int I);

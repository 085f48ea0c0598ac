// The value of a number written with 15 significant digits, as the classic 15-digit general float text gives it:
// the decision of every half of the money roundings (FifteenDigitRound: the client's RoundUp and the servers'
// recalculations).
#pragma once

#include "platform/rtl/RtlExport.h"

// v written with 15 significant digits, rounded half away from zero on the 16th digit of its exact decimal
// expansion, read back as the nearest double. Zero, infinities and NaN come back as they are.
// The digits come from a scaled integer (one exact power of ten, one rounding of the extended-precision product);
// only a value whose product lies within a few thousandths of an integer, or far outside the range of money
// (below 1e-12 or above 1e42), is decided on the long text.
CORVAN_RTL_API double FifteenDigitValue(long double v);

// The same, always by the long text (printf with 140 decimals): the reference FifteenDigitValue agrees with.
CORVAN_RTL_API double FifteenDigitValueByText(long double v);

// v written with 15 significant digits as printf's "%.14Le" writes it (rounded to the nearest, a half to even) and
// read back as the nearest extended value, as strtold reads that text: the decimal value a figure stands for, so
// that a difference of two figures is the difference of their decimals. Decided on the long text only where
// FifteenDigitValue is, and for an exact half.
CORVAN_RTL_API long double FifteenDigitDecimal(long double v);

// The same by the text itself (printf and strtold).
CORVAN_RTL_API long double FifteenDigitDecimalByText(long double v);

// X rounded half away from zero to a whole number, its first decimal read from the 15-significant-digit text of X*10;
// false (Whole untouched) when that value lies outside the 64-bit integer range or is NaN.
CORVAN_RTL_API bool FifteenDigitWhole(long double X, long long &Whole);

// X rounded half away from zero to Digits decimals, the half decided on the 15-significant-digit text of X scaled by
// 10^Digits (so 2.675, held as 2.67499999..., rounds to 2.68); scaled and divided back in extended precision.
// Negative Digits, zero, and values whose scaled form leaves the 64-bit integer range (either sign, NaN and
// infinities included) come back as they are.
CORVAN_RTL_API double FifteenDigitRound(long double X, int Digits);

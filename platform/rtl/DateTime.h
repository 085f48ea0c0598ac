// TDateTime: a date and time as the number of days since 1899-12-30, the fraction being the time of day.
// A distinct type (not a plain double) so that a Variant built from it is a date, yet it converts to and
// from double freely for the classic date arithmetic (Date() + 1, Trunc(dt), Frac(dt)).
#pragma once

#include "platform/rtl/RtlExport.h"

struct CORVAN_RTL_API TDateTime {
    double Value = 0.0;
    constexpr TDateTime() = default;
    constexpr TDateTime(double v) : Value(v) {}
    constexpr operator double() const { return Value; }
    constexpr TDateTime &operator+=(double d)
    {
        Value += d;
        return *this;
    }
    constexpr TDateTime &operator-=(double d)
    {
        Value -= d;
        return *this;
    }
};

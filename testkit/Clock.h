// The clock seam in tests: Now(), Date() and Time() read the fixed moment while a TFixedClock lives.
//     TFixedClock clock(EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
//     clock.Set(...);   // moves it
// For a clock that moves by itself install a function with SetNowFunc() (and put the previous one back).
#pragma once

#include "platform/rtl/DateUtils.h"

class TFixedClock {
public:
    explicit TFixedClock(TDateTime at) { SetFixedNow(at); }
    ~TFixedClock() { ClearFixedNow(); }
    TFixedClock(const TFixedClock &) = delete;
    TFixedClock &operator=(const TFixedClock &) = delete;
    void Set(TDateTime at) { SetFixedNow(at); }
};

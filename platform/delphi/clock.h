// The one clock of the process. Every read of "today" or "now" goes through
// it, so tests can fix the time. Thread-safe.
#pragma once

#include "platform/delphi/date_time.h"

namespace platform::delphi {

// The machine's local date and time, to the millisecond.
TDateTime SystemNow();

// The process clock: the system time, or the time fixed by a test.
TDateTime Now();
TDateTime Date();  // today, time 00:00
TDateTime Time();  // the time of day (on day 0)

class Clock {
public:
    // From now on Now() answers `value` until changed.
    static void SetFixed(TDateTime value);
    // Moves a fixed clock on by `days` (a fraction for hours and minutes);
    // without a fixed time it fixes the clock at the system time plus `days`.
    static void Advance(double days);
    // Back to the system time.
    static void UseSystem();
    static bool IsFixed();
};

// Fixes the clock for its lifetime and restores the previous state after.
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(TDateTime value);
    ~ScopedFixedClock();
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

private:
    bool previousFixed_;
    TDateTime previousValue_;
};

}  // namespace platform::delphi

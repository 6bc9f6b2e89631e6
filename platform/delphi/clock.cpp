/*
 * Answers date and time from one mutex-guarded state, a flag and a fixed value, and reads the
 * system clock while the flag is off. Date() and Time() derive from Now(), so fixing the clock
 * changes all three. ScopedFixedClock saves the state and puts it back, so nested scopes must end
 * in the reverse order of their creation.
 */
#include "platform/delphi/clock.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace platform::delphi {

namespace {

// `value` counts only while `fixed` is true; UseSystem() leaves the old one in place.
struct ClockState {
    std::mutex mutex;
    bool fixed = false;
    TDateTime value = 0;
};

// A function-local static is built once, on first use, even when several threads arrive together.
ClockState& state() {
    static ClockState s;
    return s;
}

}  // namespace

TDateTime SystemNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    TDateTime date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A leap second reads as the last second of its minute.
    int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    // The nanoseconds are cut, not rounded, so the milliseconds stay within 0 to 999.
    return date + EncodeTime(local.tm_hour, local.tm_min, second, static_cast<int>(now.tv_nsec / 1'000'000));
}

TDateTime Now() {
    ClockState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.fixed) return s.value;
    }
    return SystemNow();
}

TDateTime Date() {
    return std::trunc(Now());
}

TDateTime Time() {
    return TimeOf(Now());
}

void Clock::SetFixed(TDateTime value) {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    s.fixed = true;
    s.value = value;
}

void Clock::Advance(double days) {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.fixed) {
        // SystemNow() takes no lock; Now() here would lock the same non-recursive mutex a second
        // time.
        s.value = SystemNow();
        s.fixed = true;
    }
    s.value += days;
}

void Clock::UseSystem() {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    s.fixed = false;
}

bool Clock::IsFixed() {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    return s.fixed;
}

ScopedFixedClock::ScopedFixedClock(TDateTime value) {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    // Saving and replacing happen under one lock, so no other thread's change can fall in between.
    previousFixed_ = s.fixed;
    previousValue_ = s.value;
    s.fixed = true;
    s.value = value;
}

ScopedFixedClock::~ScopedFixedClock() {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    s.fixed = previousFixed_;
    s.value = previousValue_;
}

}  // namespace platform::delphi

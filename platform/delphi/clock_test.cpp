/*
 * Tests the system reading against the C library's clock, the nesting of fixed scopes, and reads
 * during concurrent writes. The clock belongs to the whole process, so the tests that fix it do so
 * inside a ScopedFixedClock, which restores the earlier state; the nesting test asserts at its
 * start that the clock is not fixed.
 */
#include "platform/delphi/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <thread>
#include <vector>

namespace platform::delphi {
namespace {

TEST(DelphiClock, SystemTimeIsLocalTime) {
    // time() reads a coarser clock that can still show the previous second
    // after CLOCK_REALTIME has moved on, so the bounds come from the same clock.
    const auto seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return t.tv_sec;
    };
    std::time_t before = seconds();
    double now = SystemNow();
    std::time_t after = seconds();
    std::tm a{}, b{};
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    // The bounds are widened to whole seconds, milliseconds 0 below and 999 above, because
    // `before` and `after` carry no fraction. Second 60 is capped at 59 as in SystemNow().
    double low = EncodeDateTime(a.tm_year + 1900, a.tm_mon + 1, a.tm_mday, a.tm_hour, a.tm_min, std::min(a.tm_sec, 59), 0);
    double high = EncodeDateTime(b.tm_year + 1900, b.tm_mon + 1, b.tm_mday, b.tm_hour, b.tm_min, std::min(b.tm_sec, 59), 999);
    EXPECT_GE(now, low);
    EXPECT_LE(now, high);
}

TEST(DelphiClock, FixedTimeScopesNestAndRestore) {
    ASSERT_FALSE(Clock::IsFixed());
    const double noon = EncodeDateTime(2024, 2, 29, 12, 0, 0, 0);
    {
        ScopedFixedClock fixed(noon);
        EXPECT_TRUE(Clock::IsFixed());
        EXPECT_EQ(Now(), noon);
        EXPECT_EQ(Date(), EncodeDate(2024, 2, 29));
        // Noon is half a day, and 0.5 is exact in binary, so comparing with == works.
        EXPECT_EQ(Time(), 0.5);
        {
            ScopedFixedClock inner(noon + 1);
            EXPECT_EQ(Now(), noon + 1);
            Clock::Advance(EncodeTime(1, 0, 0, 0));
            EXPECT_EQ(DecodeTime(Now()).hour, 13);
        }
        // The inner scope restores the value it found, so the hour added by Advance goes with it.
        EXPECT_EQ(Now(), noon);
        // SetFixed inside a scope lasts only until that scope ends.
        Clock::SetFixed(noon + 2);
        EXPECT_EQ(Date(), EncodeDate(2024, 3, 2));
    }
    EXPECT_FALSE(Clock::IsFixed());
    EXPECT_LT(std::fabs(Now() - SystemNow()), 1.0 / 24);
}

TEST(DelphiClock, ConcurrentReadersSeeAWholeValue) {
    // Starts at one of the writer's two values, so a reader that runs before the first write also
    // sees a permitted one.
    ScopedFixedClock fixed(100.25);
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                double v = Now();
                if (v != 100.25 && v != 200.5) ++wrong;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) Clock::SetFixed(i % 2 ? 100.25 : 200.5);
    // The joins come before `wrong` is read, and a std::thread destroyed while still joinable
    // would terminate the program.
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace platform::delphi

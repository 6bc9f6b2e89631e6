/*
 * Converts between day numbers, calendar parts and eight-character text. Text is read through
 * julianFromYmd and written through ymdFromJulian, so both directions keep to the same calendar
 * and the same years. The only shared mutable state is the atomic hook that today() consults.
 */
#include "platform/engine/expr/dbase_date.h"

#include <atomic>
#include <ctime>

namespace platform::dbdate {

namespace {

constexpr std::int32_t kFirstDay = julianFromYmd(1, 1, 1);
constexpr std::int32_t kLastDay = julianFromYmd(9999, 12, 31);
static_assert(julianFromYmd(2000, 1, 1) == 2451545);

std::int32_t systemToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so threads share no static buffer. tm_year counts
  // from 1900 and tm_mon from 0.
  localtime_r(&now, &local);
  return julianFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::atomic<TodayHook> g_todayHook{nullptr};

}  // namespace

bool ymdFromJulian(std::int32_t julian, Ymd& out) {
  out = Ymd{};
  if (julian < kFirstDay || julian > kLastDay) return false;
  // The range check above keeps these divisions on non-negative numbers. Years here begin on 1
  // March, which puts the leap day last; m / 10 is 1 for January and February and moves them into
  // the next year. Day 2451545 gives b 67, d 99, e 306 and m 10, which is 1 January 2000.
  const std::int64_t a = julian + 32044;
  const std::int64_t b = (4 * a + 3) / 146097;
  const std::int64_t c = a - 146097 * b / 4;
  const std::int64_t d = (4 * c + 3) / 1461;
  const std::int64_t e = c - 1461 * d / 4;
  const std::int64_t m = (5 * e + 2) / 153;
  out.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  out.month = static_cast<int>(m + 3 - 12 * (m / 10));
  out.year = static_cast<int>(100 * b + d - 4800 + m / 10);
  return true;
}

std::int32_t julianFromText(std::string_view text) {
  bool blank = true;
  for (char c : text)
    if (c != ' ') blank = false;
  // Tested before the length, so blanks of any length give the blank date.
  if (blank) return kBlankDate;
  if (text.size() != 8) return kInvalidDate;
  int value[8];
  for (int i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return kInvalidDate;
    value[i] = text[i] - '0';
  }
  const int year = value[0] * 1000 + value[1] * 100 + value[2] * 10 + value[3];
  const int month = value[4] * 10 + value[5];
  const int day = value[6] * 10 + value[7];
  return julianFromYmd(year, month, day);
}

void julianToText(std::int32_t julian, char out[8]) {
  Ymd ymd;
  if (!ymdFromJulian(julian, ymd)) {
    for (int i = 0; i < 8; ++i) out[i] = ' ';
    return;
  }
  const int digits[8] = {ymd.year / 1000, ymd.year / 100 % 10, ymd.year / 10 % 10,
                         ymd.year % 10,   ymd.month / 10,     ymd.month % 10,
                         ymd.day / 10,    ymd.day % 10};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>('0' + digits[i]);
}

std::string julianToText(std::int32_t julian) {
  std::string text(8, ' ');
  julianToText(julian, text.data());
  return text;
}

// For day 2451545, 2451546 % 7 is 6, so the result is 7, Saturday.
int dayOfWeek(std::int32_t julian) {
  if (julian < kFirstDay || julian > kLastDay) return 0;
  // Julian day 0 fell on a Monday.
  return static_cast<int>((julian + 1) % 7) + 1;
}

void setTodayHook(TodayHook hook) { g_todayHook.store(hook); }

std::int32_t today() {
  // Loaded once, so a hook cleared by another thread between the test and the call cannot lead to
  // a null call.
  const TodayHook hook = g_todayHook.load();
  return hook ? hook() : systemToday();
}

}  // namespace platform::dbdate

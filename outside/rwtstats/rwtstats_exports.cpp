// The usage statistics library stand-in RWTSTATS.so. It sends nothing off
// the machine: the records it is given are written, one line each, to
// private/stats-sent.txt beside the library, and the site's last-update
// date is set to today as a successful send does.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "common/rwt_ini_file.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"
#include "platform/usersettings/user_settings.h"

namespace {

// The one mutex guards both the waiting records and the busy time, as the exports may be called
// from different threads. A default busyUntil is the clock's zero point, so the library is not
// busy before a first send.
struct State {
  std::mutex lock;
  std::vector<std::string> records;
  std::chrono::steady_clock::time_point busyUntil{};
};

// A function-local static is built once, on first use, even when two threads arrive together.
State& state() {
  static State s;
  return s;
}

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// dladdr looks up which loaded module holds this function's address, which yields the library's
// own path and not the host program's. An empty result makes the send skip its file.
std::string ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname) return {};
  return platform::folderOf(info.dli_fname);
}

// How long each send stays busy: KESTR_RWTSTATS_BUSY_MS, default none.
std::chrono::milliseconds busyTime() {
  const char* value = std::getenv("KESTR_RWTSTATS_BUSY_MS");
  // atol gives 0 for text that is not a number, which means no busy time.
  return std::chrono::milliseconds(value ? std::atol(value) : 0);
}

}  // namespace

extern "C" {

// Queues one record of 13 fields parted by '|': two characters, seven strings, two numbers and two
// dates. A null string becomes an empty field, so later fields keep their position. An exception
// must not cross the C boundary, so a failure is returned as 0.
__attribute__((visibility("default"))) std::uint8_t EnterStatistic(std::int32_t s0, std::int32_t s1, const char* s2,
                                                                    const char* s3, const char* s4, const char* s5,
                                                                    const char* s6, const char* s7, const char* s8,
                                                                    std::int32_t n1, std::int32_t n2, double d1,
                                                                    double d2) {
  try {
    // The low byte alone is kept as a character: 321 (0x141) gives 65, the letter A.
    std::string line(1, static_cast<char>(s0 & 0xFF));
    line += '|';
    line += static_cast<char>(s1 & 0xFF);
    for (const char* s : {s2, s3, s4, s5, s6, s7, s8}) line += "|" + text(s);
    line += "|" + std::to_string(n1) + "|" + std::to_string(n2);
    line += "|" + platform::delphi::FormatDateTime("yyyymmdd", d1) + "|" + platform::delphi::FormatDateTime("yyyymmdd", d2);
    // Locked after the formatting, so other callers wait for the push alone.
    const std::lock_guard<std::mutex> hold(state().lock);
    state().records.push_back(std::move(line));
    return 1;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) void SendLatestStatistics() {
  try {
    std::vector<std::string> records;
    {
      const std::lock_guard<std::mutex> hold(state().lock);
      // The swap empties the shared list under the lock, and the slow file work then runs without
      // it. Records entered meanwhile wait for the next send.
      records.swap(state().records);
      state().busyUntil = std::chrono::steady_clock::now() + busyTime();
    }
    const std::string folder = ownFolder();
    if (!folder.empty()) {
      std::error_code ec;
      // With an error code passed, a folder that cannot be made does not throw here.
      std::filesystem::create_directories(platform::joinPath(folder, "private"), ec);
      std::string text;
      for (const auto& r : records) text += r + "\r\n";
      platform::WriteFileDurably(platform::joinPath(folder, "private/stats-sent.txt"), text, 0600);
    }
    platform::UserSettings user;
    const std::string server = platform::folderPath(platform::toSlashes(user.readString("General", "ServerDirectory", "")));
    if (!server.empty()) {
      // In Delphi format strings "ddddd" is the short date of the locale settings.
      common::TRwtIniFile(platform::resolvePath(server + "KESTR32.INI"))
          .WriteString("General", "StatLastStatUpdate",
                       platform::delphi::FormatDateTime("ddddd", platform::delphi::Date()));
    }
  } catch (...) {
    // nothing is sent; the caller sees no new update date
  }
}

// The answer depends on the clock alone: the send does its work on the caller's thread, and no
// thread of its own is asked.
__attribute__((visibility("default"))) std::uint8_t SendThreadIsBusy() {
  const std::lock_guard<std::mutex> hold(state().lock);
  return std::chrono::steady_clock::now() < state().busyUntil ? 1 : 0;
}

}  // extern "C"

/*
 * Turns the marker file of an interrupted run into a struct, and derives the run's start time and
 * a readable summary from that struct. A missing key does not stop the reading: it becomes empty
 * text, false, an empty list or nullopt, and the code that uses the struct decides what the
 * absence means. The start time is parsed only on request, so a marker with a malformed date still
 * yields its other values.
 */
#include "prepare/recovery/interrupted_run_marker.h"

#include <charconv>

#include "common/text_util.h"
#include "platform/profile/profile.h"
#include "prepare/run/prepare_recovery_file.h"

namespace prepare {
namespace {

std::optional<int> NumberOf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string t = common::Trim(*text);
  int value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole trimmed text must be a number that fits an int: "12" and "-3" pass, while "12a",
  // "+5", blank text and an overflowing value give nullopt.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::string AllWhenEmpty(const std::string& value) { return value.empty() ? "<< All >>" : value; }

// A two- or four-digit field of the date-time text at pos.
std::optional<int> Digits(const std::string& text, std::size_t pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    // Signs and blanks are refused too, so " 7" is not read as 7.
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

InterruptedRunMarker ReadInterruptedRunMarker(const std::string& path) {
  platform::IniDocument ini;
  ini.load(path);
  const auto value = [&](const std::string& key) { return ini.value(run::kRecoverySection, key); };
  const auto text = [&](const std::string& key) { return common::Trim(value(key).value_or("")); };
  const auto list = [&](const std::string& prefix) {
    std::vector<std::string> names;
    // A missing, unreadable or negative count gives an empty list. Blank entries are dropped: with
    // a count of 3 and no second name, the list holds two.
    const int count = NumberOf(value(prefix + "Count")).value_or(0);
    for (int i = 1; i <= count; ++i)
      if (const std::string name = text(prefix + std::to_string(i)); !name.empty()) names.push_back(name);
    return names;
  };
  InterruptedRunMarker m;
  m.PrepareType = text("PrepareType");
  m.ProcessDateTime = text("ProcessDateTime");
  m.UserID = text("UserID");
  m.OutputFileName = text("OutputFileName");
  m.OutputFormat = text("OutputFormat");
  // Only "1" counts as true; other text, or no key, is false.
  m.TestSubmission = text("TestSubmission") == "1";
  m.TransmitWithErrors = text("TransmitWithErrors") == "1";
  m.PrepareLOB = text("PrepareLOB");
  m.PreparePayer = text("PreparePayer");
  m.PrepareProvider = text("PrepareProvider");
  // The numbers stay optional because 0 is a possible value; the repair leaves the submitter alone
  // unless SerialNo and PreparedSerialNo are both present.
  m.SerialNo = NumberOf(value("SerialNo"));
  m.FileSeq = NumberOf(value("FileSeq"));
  m.PreparedSerialNo = NumberOf(value("PreparedSerialNo"));
  m.PreparedFileSeq = NumberOf(value("PreparedFileSeq"));
  m.TransmitLogFileName = text("TransmitLogFileName");
  m.SplitFolder = text("SplitFolder");
  m.SplitPending = text("SplitPending") == "1";
  m.SplitFiles = list("SplitFile");
  m.SplitPresent = list("SplitPresent");
  return m;
}

std::optional<platform::delphi::TDateTime> MarkerRunStart(const InterruptedRunMarker& marker) {
  const std::string& t = marker.ProcessDateTime;
  // The length is tested first so that the fixed positions exist. "03/09/2024 14:05:30" has 19
  // characters, with slashes at 2 and 5, the blank at 10 and colons at 13 and 16.
  if (t.size() != 19 || t[2] != '/' || t[5] != '/' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
    return std::nullopt;
  const auto month = Digits(t, 0, 2), day = Digits(t, 3, 2), year = Digits(t, 6, 4);
  const auto hour = Digits(t, 11, 2), minute = Digits(t, 14, 2), second = Digits(t, 17, 2);
  if (!month || !day || !year || !hour || !minute || !second) return std::nullopt;
  // Digits alone do not make a date: month 13 or hour 25 gets this far and is refused here.
  const auto date = platform::delphi::TryEncodeDate(*year, *month, *day);
  const auto time = platform::delphi::TryEncodeTime(*hour, *minute, *second, 0);
  if (!date || !time) return std::nullopt;
  return platform::delphi::ComposeDateTime(*date, *time);
}

// Any format but "A", an empty one included, is shown as NSF.
std::string PrepareRecoveryDetailsText(const InterruptedRunMarker& m) {
  const std::string crlf = "\r\n";
  return "Prepare Run Details:" + crlf +                                                                     //
         "  Claim Type: " + m.PrepareType + "    Date/Time: " + m.ProcessDateTime + crlf +                     //
         "  EMC File: " + m.OutputFileName + "    Format: " + (m.OutputFormat == "A" ? "ANSI-837" : "NSF") + crlf +
         "  LOB: " + AllWhenEmpty(m.PrepareLOB) + "   Payer: " + AllWhenEmpty(m.PreparePayer) +
         "   Provider: " + AllWhenEmpty(m.PrepareProvider) + crlf +  //
         (m.TestSubmission ? "  Mode: Test   " : "  Mode: Production   ") +
         (m.TransmitWithErrors ? "  Include Errors: Yes" : "  Include Errors: No");
}

}  // namespace prepare

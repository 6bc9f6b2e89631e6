// NCCI texts and archives for the tests and the benchmark.
#pragma once

#include <string>
#include <vector>

#include "platform/zip/zip_archive.h"

namespace edits::testing {

// Assembles a small NCCI edit text and stores it in a zip archive. A caller changes the default
// lists as needed, then hands the result of Build to WriteNcciArchive, which writes it as the
// single entry EXTREDIT.TXT.
struct NcciText {
  std::vector<std::string> rationales{"Standard of care", "Mutually exclusive procedures"};
  std::vector<std::string> dates{"20200101", "20301231"};
  std::vector<std::string> details{"1\t0\t1\t0\tB", "0\t0\t0\t0\tB", "0\t0\tA\t1\tU"};
  std::vector<std::string> edits{"11111", "22222\t0", "33333\t1", "22222", "11111\t2"};

  // The rationales follow the title without a bracketed header of their own, and the last line
  // ends in CR LF too.
  std::string Build() const {
    std::string t = "NCCI PTP EDITS\r\n";
    for (const auto& r : rationales) t += r + "\r\n";
    t += "[Dates]\r\n";
    for (const auto& d : dates) t += d + "\r\n";
    t += "[Details]\r\n";
    for (const auto& d : details) t += d + "\r\n";
    t += "[Edits]\r\n";
    for (const auto& e : edits) t += e + "\r\n";
    return t;
  }
};

inline bool WriteNcciArchive(const std::string& path, const std::string& text, const std::string& password,
                             platform::ZipEncryption kind = platform::ZipEncryption::Traditional) {
  return platform::WriteZipArchive(path, {{"EXTREDIT.TXT", text, kind, password}}, nullptr);
}

}  // namespace edits::testing

// The ANSI translator stand-in (XLATE37U for institutional files, XLATE37H
// for professional ones). Run without arguments in the folder of its input:
// it checks ANSI.CTL against TRANS.DAT and writes ANSI837.DAT, an X12-shaped
// 837 with one transaction set per payer found in the flat file's payer
// records (UB-92 record 30, NSF record DA0), the flat records carried through
// as notes of their payer's set.
//
// The interchange is a test interchange (ISA15 "T") unless the flat file's
// header record (UB-92 record 01, NSF record AA0) says PROD. Interchange and
// group control numbers come from the counter XLATE37.CNT beside the program.
//
// Exit codes: 0 done; 1 TRANS.DAT cannot be read; 2 ANSI.CTL missing or not
// matching; 3 ANSI837.DAT (or the counter) cannot be written.
#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/ansi_control_check.h"
#include "outside/x12responses/control_counter.h"
#include "platform/charset/one_line_text.h"
#include "platform/safefile/safe_file.h"

namespace {

#ifndef KESTR_XLATE_INSTITUTIONAL
#define KESTR_XLATE_INSTITUTIONAL 0
#endif

constexpr bool kInstitutional = KESTR_XLATE_INSTITUTIONAL != 0;
constexpr const char* kVersion = kInstitutional ? "005010X223A2" : "005010X222A1";

// The folder is shared: what stands at an input's name is read only when
// it is a regular file, never waited on nor read without end.
bool ReadFile(const char* path, std::size_t cap, std::string& bytes) {
  platform::ReadResult read = platform::ReadRegularFile(path, cap);
  if (!read.ok()) return false;
  bytes = std::move(read.bytes);
  return true;
}

std::vector<std::string> Records(const std::string& flat) {
  std::vector<std::string> records;
  std::string line;
  for (char ch : flat) {
    if (ch == '\n' || ch == '\r') {
      if (!line.empty()) records.push_back(line);
      line.clear();
    } else if (ch != '\x1a') {
      line += ch;
    }
  }
  if (!line.empty()) records.push_back(line);
  return records;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The payer of a payer record, "" for any other record.
std::string PayerOf(const std::string& record) {
  if (kInstitutional && record.compare(0, 2, "30") == 0 && record.size() >= 34) return Trimmed(record.substr(25, 9));
  if (!kInstitutional && record.compare(0, 3, "DA0") == 0 && record.size() >= 35)
    return Trimmed(record.substr(26, 9));
  return {};
}

// The test/production indicator of the file header record: UB-92 record 01
// columns 143-146, NSF record AA0 columns 254-257.
bool ProductionFile(const std::vector<std::string>& records) {
  const std::string head = kInstitutional ? "01" : "AA0";
  const std::size_t at = kInstitutional ? 142 : 253;
  for (const std::string& record : records)
    if (record.compare(0, head.size(), head) == 0) return record.size() >= at + 4 && record.compare(at, 4, "PROD") == 0;
  return false;
}

// Element text: the separators of the interchange cannot appear in it, nor
// a line break or other control character, which a reader takes as a
// segment's end.
std::string Element(std::string text) {
  for (char& ch : text)
    if (ch == '*' || ch == '~' || ch == ':' || ch == '^' || platform::isControlByte(ch)) ch = ' ';
  return text;
}

}  // namespace

int main(int, char** argv) {
  std::string flat, control;
  if (!ReadFile(common::kAnsiTranslatorInputName, platform::kFlatFileReadCap, flat)) return 1;
  const auto expected = common::AnsiControlCheckValueOf(common::kAnsiTranslatorInputName);
  if (!ReadFile(common::kAnsiControlFileName, 4096, control) || !expected ||
      common::AnsiControlValueOfBytes(control) != expected)
    return 2;

  const std::vector<std::string> records = Records(flat);
  const long number = outside::x12::NextControlNumber(outside::x12::FileBesideProgram(argv[0], "XLATE37.CNT"));
  if (number == 0) return 3;
  char control9[16];
  std::snprintf(control9, sizeof control9, "%09ld", number);

  // The payers in the order they first appear, each with its records.
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> byPayer;
  std::string current;
  std::vector<std::string> beforeAnyPayer;
  for (const std::string& record : records) {
    const std::string payer = PayerOf(record);
    if (!payer.empty()) current = payer;
    if (!payer.empty() && !byPayer.count(payer)) order.push_back(payer);
    if (current.empty())
      beforeAnyPayer.push_back(record);
    else
      byPayer[current].push_back(record);
  }
  if (order.empty()) {
    order.push_back("UNKNOWN");
    byPayer["UNKNOWN"];
  }
  auto& first = byPayer[order.front()];
  first.insert(first.begin(), beforeAnyPayer.begin(), beforeAnyPayer.end());

  const std::time_t now = std::time(nullptr);
  char date6[8], date8[10], time4[6];
  std::strftime(date6, sizeof date6, "%y%m%d", std::localtime(&now));
  std::strftime(date8, sizeof date8, "%Y%m%d", std::localtime(&now));
  std::strftime(time4, sizeof time4, "%H%M", std::localtime(&now));

  std::ostringstream out;
  out << "ISA*00*          *00*          *ZZ*KESTR32        *ZZ*RECEIVER       *" << date6 << '*' << time4
      << "*^*00501*" << control9 << "*0*" << (ProductionFile(records) ? 'P' : 'T') << "*:~\n";
  out << "GS*HC*KESTR32*RECEIVER*" << date8 << '*' << time4 << '*' << number << "*X*" << kVersion << "~\n";
  int set = 0;
  for (const std::string& payer : order) {
    ++set;
    char control4[16];
    std::snprintf(control4, sizeof control4, "%04d", set);
    int segments = 0;
    const auto segment = [&](const std::string& text) {
      out << text << "~\n";
      ++segments;
    };
    segment(std::string("ST*837*") + control4 + "*" + kVersion);
    segment(std::string("BHT*0019*00*") + control4 + "*" + date8 + "*" + time4 + "*CH");
    segment("NM1*PR*2*" + Element(payer) + "*****PI*" + Element(payer));
    for (const std::string& record : byPayer[payer]) segment("NTE*ADD*" + Element(record));
    out << "SE*" << segments + 1 << '*' << control4 << "~\n";
  }
  out << "GE*" << set << '*' << number << "~\n";
  out << "IEA*1*" << control9 << "~\n";

  // The folder is shared: the 837 is made under a fresh name, never through
  // a link planted at its name, and renamed into place.
  return platform::WriteFileDurably("ANSI837.DAT", out.str()) ? 0 : 3;
}

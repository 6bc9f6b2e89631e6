// The whole-file checker finds what is wrong with a file: a sound file
// from the library, then the same file with one fault each.
#include <gtest/gtest.h>

#include <functional>

#include "libs/instprepare/tests/institutional_file_check.h"
#include "libs/instprepare/tests/institutional_fixture.h"

namespace instprepare::testing {
namespace {

using FileChecks = InstitutionalSite;

// Splits a file at its CRLF line ends and drops them from the lines. The text must itself end in
// CRLF, because the position moves two past each end found with no test for a missing one. An
// empty file gives no lines.
std::vector<std::string> linesOf(const std::string& file) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = file.find("\r\n", at);
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Puts a CRLF after each line, the last included, so it undoes linesOf and the fault stays the
// only difference from the sound file.
std::string fileOf(const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& l : lines) file += l + "\r\n";
  return file;
}

// Matches the start of a line and takes the first hit, so "90" means the trailer of the first
// claim in the file. An absent record fails the test and gives index 0.
std::size_t indexOf(const std::vector<std::string>& lines, const std::string& id) {
  for (std::size_t n = 0; n < lines.size(); ++n)
    if (lines[n].rfind(id, 0) == 0) return n;
  ADD_FAILURE() << "no record " << id;
  return 0;
}

TEST(InstitutionalLayoutLengths, TheTailRecordsInBothOutputKinds) {
  struct Case {
    const char* id;
    int nsf, ansi;  // 0: not written in that kind
  } cases[] = {{"7001", 192, 951}, {"7002", 192, 192}, {"7101", 0, 208}, {"74", 192, 192},  {"7501", 192, 192},
               {"7502", 192, 192}, {"76L", 192, 192},  {"76M", 192, 192}, {"77A", 192, 192}, {"77R", 192, 192},
               {"77N", 192, 192},  {"8001", 192, 972}, {"81", 0, 116},    {"90", 192, 192},  {"90v50", 192, 192},
               {"91", 192, 192},   {"91v50", 192, 192}, {"95", 192, 192}, {"99", 192, 192}};
  for (const Case& c : cases) {
    if (c.nsf != 0) {
      EXPECT_EQ(LayoutOf(c.id, OutputKind::Nsf).length, c.nsf) << c.id;
    }
    // LayoutOf fails the test itself when the table lacks the ID, so this catches a missing layout
    // as well as a wrong length.
    EXPECT_EQ(LayoutOf(c.id, OutputKind::Ansi).length, c.ansi) << c.id;
  }
}

TEST_F(FileChecks, EachFaultOfAFileIsFound) {
  makeProcessRows({{"1"}, {"2"}, {"3", "MCA", "P1", "PR1", 1, "3M", "E", "03"}});
  const DATA4 claims = openTable("BCCLAIM");
  d4top(claims);
  // The remark is on the table's first claim before the run. The case that erases a 91 relies on
  // the sound file having one.
  f4memoAssign(d4field(claims, "C_REMARKS"), std::string(150, 'R').c_str());
  d4close(claims);
  ASSERT_EQ(prepare(), 0);
  const std::vector<std::string> sound = linesOf(readFile(outputPath()));
  // The baseline must be free of errors, or an error found below might not come from the fault put
  // in.
  ASSERT_TRUE(lastCheck.errors.empty());
  EXPECT_EQ(lastCheck.claims, 2);
  EXPECT_EQ(lastCheck.batches, 2);  // the attachment's type of bill opens a batch

  struct Fault {
    const char* what;
    std::function<void(std::vector<std::string>&)> make;
    const char* found;
  } faults[] = {
      {"a 95 counting one claim less",
       [](auto& l) { l[indexOf(l, "95")].replace(24, 6, "000001"); }, "claims and attachments 1, recomputed 2"},
      {"a 91 left out", [](auto& l) { l.erase(l.begin() + static_cast<long>(indexOf(l, "91"))); },
       "announces a 91 that does not follow"},
      {"a 90 counting one record 70 too many",
       [](auto& l) { l[indexOf(l, "90")].replace(40, 2, "02"); }, "records 70 2, recomputed 1"},
      {"a record cut short", [](auto& l) { l[indexOf(l, "7001")].resize(150); }, "is 150 characters long"},
      {"a claim record inside an attachment",
       [](auto& l) { l.insert(l.begin() + static_cast<long>(indexOf(l, "7501")), l[indexOf(l, "8001")]); },
       "is no record of an attachment"},
      {"a 99 with another sum",
       [](auto& l) { l[indexOf(l, "99")].replace(25, 13, "0000000000100"); }, "sum 1"},
      {"a 99 counting batches wrongly", [](auto& l) { l[indexOf(l, "99")].replace(21, 4, "0003"); },
       "batches 3, recomputed 2"},
      {"the file trailer missing", [](auto& l) { l.pop_back(); }, "the file ends inside a file group"},
      {"a line record whose charges its 90 does not hold",
       [](auto& l) {
         // Record 60 of version 60: header of 27, then slots of 55 with the
         // charges at offset 21.
         std::string r = l[indexOf(l, "60")].substr(0, 25);
         r.resize(192, ' ');
         // Slot one (offset 27) holds code 0250 and 125.50 as "0000012550"; slot two (27 + 55 =
         // 82) holds 0001 with the same amount; slot three (137) is zeros. The expected sum is
         // 125.50, not 251.00, so the amount must count once.
         r.replace(27, 4, "0250").replace(27 + 20, 10, "0000012550").replace(27 + 30, 10, "0000000000");
         r.replace(82, 4, "0001").replace(82 + 20, 10, "0000012550").replace(82 + 30, 10, "0000000000");
         r.replace(137, 4, "0000").replace(137 + 20, 20, std::string(20, '0'));
         l[indexOf(l, "60")] = r;
       },
       "amount 3 0.000000, recomputed 125.500000"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    // Each fault works on its own copy, so faults do not add up.
    std::vector<std::string> lines = sound;
    f.make(lines);
    const FileCheck check = CheckInstitutionalFile(fileOf(lines), OutputKind::Nsf);
    ASSERT_FALSE(check.errors.empty());
    bool found = false;
    // One fault can upset several checks, so the expected text may stand in any of the errors.
    for (const std::string& e : check.errors) found = found || e.find(f.found) != std::string::npos;
    EXPECT_TRUE(found) << check.errors.front();
  }
}

}  // namespace
}  // namespace instprepare::testing

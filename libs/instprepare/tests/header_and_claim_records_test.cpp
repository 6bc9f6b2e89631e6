// The header, patient and payer records of whole runs through RWTBCPRE.so:
// the serials of the file groups, and each record read from the claim's
// tables at the length of its output kind.
#include <gtest/gtest.h>

#include <sstream>

#include "libs/instprepare/tests/institutional_fixture.h"

namespace instprepare::testing {
namespace {

using HeaderRecords = InstitutionalSite;

// Takes the six characters at offset 136 of each 01 record and joins them with blanks, in file
// order. A file with two groups thus gives a text such as "000041 000042", and a missing or extra
// group shows at once.
std::string serialsOfFileHeaders(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines)
    if (line.rfind("01", 0) == 0) out += (out.empty() ? "" : " ") + line.substr(136, 6);
  return out;
}

// The serial asked for is used for the first group and counted up for the next: 41 gives 41 and
// 42. Zero starts at 1, and so does 1000000, which has one digit too many for the six places.
TEST_F(HeaderRecords, EverySecondFileGroupFollowsItsTrailersWithTheNextSerial) {
  struct Case {
    std::int32_t serial;
    const char* inter;
    // Added to kRunDay as a fraction of a day: 0.5 is noon, and 34215 seconds of 86400 are
    // 09:30:15.
    double time;  // of the run day
    const char* serials;
  } cases[] = {{0, "", 0.5, "000001 000002"},
               {1000000, "", 0.5, "000001 000002"},
               {41, "", 0.5, "000041 000042"},
               // 09:30:15 for a receiver that takes the time as serial
               {41, "00370", (9 * 3600 + 30 * 60 + 15) / 86400.0, "093015 093015"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.serial) + " " + c.inter);
    Fresh();
    clearSubmit();
    addSubmit({"", "", c.inter});
    // The second row differs in its LOB, which is enough to open a second file group.
    makeProcessRows({{"1"}, {"2", "COM"}});
    request_.SerialNumber = c.serial;
    request_.RunDateTime = kRunDay + c.time;
    ASSERT_EQ(prepare(), 0);
    const auto lines = fileLines(readFile(outputPath()));
    // Where the time is the serial, both groups carry the same one, since they share the run's
    // single date and time.
    EXPECT_EQ(serialsOfFileHeaders(lines), c.serials);
    EXPECT_EQ(recordSequence(), "01 10 C=2 95 99 01 10 C=1 95 99");
  }
}

TEST_F(HeaderRecords, TheClaimsRowsInEveryRecordAtTheLengthOfItsOutputKind) {
  for (char format : {'E', 'A'}) {
    SCOPED_TRACE(format);
    Fresh();
    clearSubmit();
    addSubmit({"", "", "12345", "005010X223A2", "SUB", "U",
               {{"S_NAME", "ACME BILLING"}, {"S_SUBEIN", "591234567"}, {"S_EMAIL", "help@acme.com"}}});
    makeProcessRows({{"PCN7"}});
    // The claim, payer and provider rows the fixture made, with some fields.
    const auto set = [&](const char* table, std::initializer_list<std::pair<const char*, const char*>> values) {
      const DATA4 d = openTable(table);
      ASSERT_EQ(d4top(d), 0);
      for (const auto& [field, value] : values) f4assign(d4field(d, field), value);
      d4flush(d);
      d4close(d);
    };
    set("BCCLAIM", {{"C_PATLNAME", "DOE"}, {"C_PATFNAME", "JOHN"}, {"C_EAMTDUE", "12.50"}, {"C_STATECD", "GA"}});
    set("BCCPAYER", {{"CP_PAYNAME", "MEDICARE A"}, {"CP_IADDR1", "2 PINE RD"}, {"CP_AUTHNO1", "AUTH1"}});
    // The covered days of a table without the days fields: value code 80.
    appendRow("BCCCODES", {{"CD_CLAIM", "1"}, {"CD_TYPE", "V"}, {"CD_SEQ", "01"}, {"CD_CODE", "80"},
                           {"CD_AMOUNT", "3.75"}});
    set("BCPROV", {{"P_NAME", "GENERAL HOSPITAL"}, {"P_FEDTAXID", "591111111"}});
    appendRow("BCRECRN", {{"RE_CLAIM", "1"}, {"RE_TYPE", "NKC"}, {"RE_SEQC", "1"}, {"RE_SEGID", "NTE"},
                          {"RE_NRTVA", "A NOTE"}});
    request_.OutputFormat = format;
    ASSERT_EQ(prepare(), 0);
    const bool ansi = format == 'A';
    // The map does two jobs: it gives the length of each type and names the types that must be
    // present. In the E format each listed record is 192 characters long; in the A format the
    // length goes with the type.
    const std::map<std::string, std::size_t> lengths =
        ansi ? std::map<std::string, std::size_t>{{"01", 573}, {"0201", 772}, {"0202", 772}, {"10", 719},
                                                  {"11", 542}, {"20", 656},  {"2201", 192}, {"25", 303},
                                                  {"26", 196}, {"30", 838},  {"31", 385},  {"32", 332},
                                                  {"34", 282}}
             : std::map<std::string, std::size_t>{{"01", 192}, {"10", 192}, {"20", 192}, {"2201", 192},
                                                  {"30", 192}, {"31", 192}, {"34", 192}};
    std::map<std::string, std::string> byType;
    for (const std::string& line : fileLines(readFile(outputPath()))) {
      const std::string two = line.substr(0, 2);
      // Records 02 and 22 need four characters, because 0201 and 0202 are types of their own; for
      // the others two are enough.
      const std::string type = line.substr(0, two == "02" || two == "22" ? 4 : 2);
      // emplace() keeps the first record of a type, so the field checks below look at that one,
      // while the length is checked for each line.
      byType.emplace(type, line);
      if (const auto it = lengths.find(type); it != lengths.end()) {
        EXPECT_EQ(line.size(), it->second) << type;
      }
    }
    // A missing record would pass the length check unnoticed. It is reported here by its type,
    // before operator[] below puts an empty string in its place.
    for (const auto& [type, length] : lengths) EXPECT_EQ(byType.count(type), 1u) << type;
    EXPECT_EQ(byType["01"].substr(46, 12), "ACME BILLING");
    // The same nine-digit tax number is left-aligned with a blank behind it in the A format and
    // filled with a leading zero to ten digits in the other.
    EXPECT_EQ(byType["10"].substr(7, 10), ansi ? "591111111 " : "0591111111");
    EXPECT_EQ(byType["10"].substr(96, 16), "GENERAL HOSPITAL");
    EXPECT_EQ(byType["20"].substr(4, 4), "PCN7");
    EXPECT_EQ(byType["20"].substr(24, 8), "DOE     ");
    EXPECT_EQ(byType["2201"].substr(24, 2), "GA");
    EXPECT_EQ(byType["30"].substr(25, 2), "P1");
    EXPECT_EQ(byType["30"].substr(55, 10), "MEDICARE A");
    // The covered days are cut to whole days, not rounded: 3.75 gives 003, where rounding would
    // give 004.
    EXPECT_EQ(byType["30"].substr(146, 3), "003");
    EXPECT_EQ(byType["31"].substr(24, 9), "2 PINE RD");
    EXPECT_EQ(byType["34"].substr(26, 5), "AUTH1");
    if (ansi) {
      // The address was stored in small letters, so this also checks that the record takes it in
      // capitals.
      EXPECT_EQ(byType["0201"].substr(4, 13), "HELP@ACME.COM");
      EXPECT_EQ(byType["26"].substr(36, 6), "A NOTE");
    }
  }
}

}  // namespace
}  // namespace instprepare::testing

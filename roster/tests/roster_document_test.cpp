// The roster document's codes, keys and checks, and the two tables as the
// structure dictionary builds them.
#include "roster/document/roster_document.h"

#include <gtest/gtest.h>

#include "core/sharedtables/main_database_fixture.h"
#include "roster/tests/roster_test_rows.h"

namespace rosterbilling {
namespace {

TEST(RosterDocument, SequenceNumbersKeysStatusesAndTotals) {
  // The sequence number is the value's last four digits, padded with zeros: 12345 gives "2345", 5
  // gives "0005", and 10000 wraps round to "0000", the same text as 0.
  const std::pair<long, const char*> seq[] = {{12345, "2345"}, {5, "0005"}, {10000, "0000"}, {9999, "9999"}, {0, "0000"}};
  for (const auto& [value, text] : seq) EXPECT_EQ(FormatRosterSeqNo(value), text) << value;
  // The key is right-justified to ten characters, so 42 has eight blanks before it.
  EXPECT_EQ(RosterKey(42), "        42");
  // The first flag outranks the second: with both set the status is ERF, not ERR.
  EXPECT_EQ(SavedRosterStatus(true, true), "ERF");
  EXPECT_EQ(SavedRosterStatus(false, true), "ERR");
  EXPECT_EQ(SavedRosterStatus(false, false), "CLN");
  EXPECT_TRUE(IsKnownRosterStatus("DEL"));
  EXPECT_FALSE(IsKnownRosterStatus("GR"));
  // The total is the count times the sum of both charges: 3 x (10.00 + 5.00) = 45.00, and below 7
  // x (0.1 + 0.2) = 2.10.
  EXPECT_DOUBLE_EQ(RosterTotalCharge(3, 10.00, 5.00), 45.00);
  EXPECT_DOUBLE_EQ(RosterTotalCharge(7, 0.1, 0.2), 2.10);
  // A shadow is the preserved copy of a roster, kept under the roster's number negated: 4 has its
  // shadow at -4.
  EXPECT_TRUE(IsShadowRoster(-4));
  EXPECT_EQ(ShadowRosterNumber(4), -4);
}

TEST(RosterDocument, LineChecks) {
  // Only the line number and the data flag differ between the cases; the two leading values are
  // the same for all lines.
  auto line = [](long n, bool data) { return StoredRosterLine{1, 7, n, data}; };
  struct Case {
    const char* name;
    bool header;
    std::vector<StoredRosterLine> lines;
    bool afterSave;
    std::vector<RosterFault> faults;
  } cases[] = {
      {"clean", true, {line(1, true), line(2, true)}, true, {}},
      {"no header", false, {line(1, true)}, false, {RosterFault::LineWithoutHeader}},
      {"line 0", true, {line(0, true)}, false, {RosterFault::LineNumberOutOfRange}},
      {"past the maximum", true, {line(100, true)}, false, {RosterFault::LineNumberOutOfRange}},
      {"gap before a save is allowed", true, {line(1, true), line(4, true)}, false, {}},
      {"gap after a save", true, {line(1, true), line(4, true)}, true, {RosterFault::LinesNotConsecutive}},
      {"empty line after a save", true, {line(1, false)}, true, {RosterFault::EmptyLineAfterSave}},
  };
  for (const Case& c : cases) {
    std::vector<RosterFault> got;
    for (const auto& f : CheckRosterLines(c.header, c.lines, 99, c.afterSave)) got.push_back(f.fault);
    EXPECT_EQ(got, c.faults) << c.name;
  }
}

class RosterTables : public core::testing::MainDatabase {};

TEST_F(RosterTables, TheDictionaryHoldsTheRosterLayout) {
  CreateTables({"Professional Rosters", "Professional Roster Lines"});
  dbaccess::TCBTable header, lines;
  for (auto* t : {&header, &lines}) t->DataBaseName = core::kMainDataBaseName;
  header.SetFileAlias("BSROSTER");
  lines.SetFileAlias("BSROSTLN");
  header.Open();
  lines.Open();
  EXPECT_EQ(header.FieldNo("R_ROSTER"), 1);
  const struct {
    dbaccess::TCBTable* table;
    const char* field;
    char type;
    int length, decimals;
  } widths[] = {{&header, "R_CLINIC", 'C', 10, 0}, {&header, "R_TOTCNT", 'N', 7, 0},
                {&header, "R_TOTCHG", 'N', 11, 2}, {&header, "R_SEQNO", 'C', 4, 0},
                {&lines, "RL_LINE", 'N', 5, 0},    {&lines, "RL_ERRMSG", 'C', 60, 0},
                {&lines, "RL_PCN", 'C', 20, 0},    {&lines, "RL_DOB", 'D', 8, 0}};
  // Type, length and decimals are compared one by one, so a changed layout names the field and the
  // property that moved.
  for (const auto& w : widths) {
    EXPECT_EQ(w.table->FieldType(w.field), w.type) << w.field;
    EXPECT_EQ(w.table->FieldLength(w.field), w.length) << w.field;
    EXPECT_EQ(w.table->FieldDecimals(w.field), w.decimals) << w.field;
  }
  for (const char* tag : {kTagRoster, kTagRosterAll}) EXPECT_TRUE(header.TagExists(tag)) << tag;
  for (const char* tag : {kTagLinesOfRoster, kTagLinesByLine}) EXPECT_TRUE(lines.TagExists(tag)) << tag;

  // R_ROSTER leaves the shadows out, ROST_ALL keeps them.
  testing::AddTypedRow("BSROSTER", {{"R_ROSTER", "-3"}});
  // The row is known to be there at this point, so the failed seek below comes from the tag's
  // filter and not from a row that was not added.
  EXPECT_TRUE(RosterHeaderExists(header, -3));
  header.SetTag(kTagRoster);
  EXPECT_FALSE(header.Seek("-3"));
  header.Close();
  lines.Close();
}

}  // namespace
}  // namespace rosterbilling

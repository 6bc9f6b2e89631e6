// The payer list: table view or query by size and options, the rows the
// claim kinds hide, the typed filters, the start payer in both modes, and
// typed texts that hold quote characters.
#include "reference/parties/payers/payer_list.h"

#include <gtest/gtest.h>

#include <tuple>

#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::payers {
namespace {

// These tests drive PayerList without a window. They call the methods that the list window would
// call and read the result from the data set.
class PayerListTest : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    PartyFormDatabase::SetUp();
  }
  // Many rows at once through one handle.
  void AddPayers(int count, const std::string& lob = "ZZZ") {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("PAYER");
    t.Open();
    for (int i = 0; i < count; ++i) {
      t.AppendStart();
      char id[16];
      // The numbering starts at F000000 on each call, so a second call repeats IDs. The tests that
      // use it count rows or tell the fillers by their LOB, and need no distinct IDs.
      std::snprintf(id, sizeof id, "F%06d", i);
      t.ReplaceString("PAYID", id);
      t.ReplaceString("PAYLOB", lob);
      t.ReplaceString("PAYFULDESC", std::string("FILLER ") + id);
      t.ReplaceString("PAYUSAGE", "U");
      // ASSERT_TRUE returns from this helper alone, so the calling test goes on after a failed
      // append.
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
  }
  // Gives the visible rows in list order as "ID/LOB" without padding, for example "12/COM". It
  // walks the data set to its end and so loses the current row. A test of the start position has
  // to use Current instead.
  std::vector<std::string> Rows(PayerList& list) {
    std::vector<std::string> out;
    dbaccess::TCBDataSet& d = list.DataSet();
    for (d.First(); !d.Eof(); d.Next()) {
      // The data set can stop on a record that is not valid, and such a record is no row of the
      // list.
      if (!d.IsValidRecord()) continue;
      std::string id = d.FieldAsString("PAYID"), lob = d.FieldAsString("PAYLOB");
      while (!id.empty() && id.back() == ' ') id.pop_back();
      while (!lob.empty() && lob.back() == ' ') lob.pop_back();
      out.push_back(id + "/" + lob);
    }
    return out;
  }
  // Reads the row that the list stands on through FillSelection, and doesn't move it.
  std::string Current(PayerList& list) {
    TPayerSelection p;
    list.FillSelection(p);
    return p.PayerID + "/" + p.LOB;
  }
};

// "B" and a blank both give an empty text, since neither limits the payer to one claim kind. An
// unknown letter is named as invalid.
TEST(PayerUsageText, ByFirstCharacter) {
  EXPECT_EQ(PayerUsageText("H"), "Prof Only");
  EXPECT_EQ(PayerUsageText("U"), "Inst Only");
  EXPECT_EQ(PayerUsageText("B"), "");
  EXPECT_EQ(PayerUsageText(" "), "");
  EXPECT_EQ(PayerUsageText("X"), "INVALID");
}

TEST_F(PayerListTest, TablesBelow500RowsAreAlwaysATableView) {
  // One row below the limit: 499 rows give a table view, and the single row added later makes 500
  // and a query.
  AddPayers(499);
  {
    PayerList list;
    list.Start();
    EXPECT_FALSE(list.QueryMode());
    EXPECT_EQ(Rows(list).size(), 499u);
  }
  AddPayers(1);
  PayerList list;
  list.Start();
  EXPECT_TRUE(list.QueryMode());
  EXPECT_EQ(Rows(list).size(), 500u);
  // A LOB range is served by a key range instead.
  PayerList ranged;
  // The table still has 500 rows, but a LOB range goes through the BY_LOBID key, so no query is
  // needed.
  ranged.LobFrom = ranged.LobTo = "ZZZ";
  ranged.Start();
  EXPECT_FALSE(ranged.QueryMode());
  EXPECT_EQ(ranged.TableTag(), "BY_LOBID");
}

// A blank usage counts like "B" for the COM payers, as row 4 shows. Row 6 has a blank usage too,
// but its LOB keeps it out of each case except the one that allows both kinds without bothOnly.
TEST_F(PayerListTest, ClaimKindsHideUsagesAndLobs) {
  AddPayer("1", "MCA", "U");
  AddPayer("2", "MCB", "H");
  AddPayer("3", "COM", "B");
  AddPayer("4", "COM", "");
  AddPayer("5", "GAP", "H");
  AddPayer("6", "XXX", "");
  const struct {
    const char* name;
    bool inst, prof, bothOnly;
    std::vector<std::string> rows;
  } cases[] = {
      {"institutional", true, false, false, {"1/MCA", "3/COM", "4/COM"}},
      {"professional", false, true, false, {"2/MCB", "3/COM", "4/COM", "5/GAP"}},
      {"both only", true, true, true, {"3/COM", "4/COM"}},
      {"both allowed", true, true, false, {"1/MCA", "2/MCB", "3/COM", "4/COM", "5/GAP", "6/XXX"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PayerList list;
    list.Institutional = c.inst;
    list.Professional = c.prof;
    list.BothOnly = c.bothOnly;
    list.Start();
    EXPECT_EQ(Rows(list), c.rows);
  }
}

TEST_F(PayerListTest, QueryModeRowsForOneClaimKind) {
  // The fillers bring the table over the limit. They all have usage "U", so the professional list
  // hides them along with row 1.
  AddPayers(500);
  AddPayer("1", "MCA", "U");
  AddPayer("2", "MCB", "H");
  PayerList list;
  list.Institutional = false;
  list.Professional = true;
  list.Start();
  ASSERT_TRUE(list.QueryMode());
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"2/MCB"}));
}

TEST_F(PayerListTest, TypingTwelveListsIdsFromTwelveToTwelveAndSevenZ) {
  // "11" and "13" lie just outside the range, while "12ZZZZZZZ" is the upper bound itself and has
  // to be included.
  for (const char* id : {"11", "12", "123", "12ZZZZZZZ", "13"}) AddPayer(id, "COM", "B");
  {
    PayerList list;
    list.Start();
    list.ClickFilter(PayerFilter::ID);
    list.IdTextChanged("12");
    // The text is padded to the nine characters of the ID, with blanks for the low bound and with
    // Z for the high one: "12" takes seven of each.
    EXPECT_EQ(list.ScopeLow(), "12       ");
    EXPECT_EQ(list.ScopeHigh(), "12ZZZZZZZ");
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"12/COM", "123/COM", "12ZZZZZZZ/COM"}));
  }
  // The same in query mode.
  AddPayers(500);
  // The filler IDs start with F and lie outside the range, so the same three rows are expected.
  PayerList query;
  query.Start();
  ASSERT_TRUE(query.QueryMode());
  query.ClickFilter(PayerFilter::ID);
  query.IdTextChanged("12");
  EXPECT_EQ(Rows(query), (std::vector<std::string>{"12/COM", "123/COM", "12ZZZZZZZ/COM"}));
  // Taken after the filter has run, so that a needless second query would show as a higher count.
  const int runs = query.QueryRuns();
  query.Refilter(true);  // nothing changed: no new run
  EXPECT_EQ(query.QueryRuns(), runs);
}

// The bounds have the width of the filter, 9 for the ID and 16 for the name, and between them the
// one payer is still listed.
TEST_F(PayerListTest, AnEmptyFilterTextInTableModeRangesFromBlanksToZ) {
  AddPayer("1", "COM", "B", "ACME HEALTH");
  const std::tuple<PayerFilter, std::string, std::string> cases[] = {
      {PayerFilter::ID, std::string(9, ' '), std::string(9, 'Z')},
      {PayerFilter::Name, std::string(16, ' '), std::string(16, 'Z')}};
  for (const auto& [filter, low, high] : cases) {
    PayerList list;
    list.Start();
    list.ClickFilter(filter);
    EXPECT_EQ(list.ScopeLow(), low);
    EXPECT_EQ(list.ScopeHigh(), high);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"1/COM"}));
  }
}

TEST_F(PayerListTest, TheSelectionLosesTrailingBlanksOnly) {
  // The leading blanks are part of the ID and of the name, so a selection that trimmed both ends
  // would fail here.
  AddPayer(" 77", "COM", "B", "  INDENTED NAME");
  PayerList list;
  list.Start();
  TPayerSelection p;
  // FillSelection doesn't write Usage, so the caller's value has to survive.
  p.Usage = "KEPT";
  list.FillSelection(p);
  EXPECT_TRUE(p.Found);
  EXPECT_EQ(p.PayerID, " 77");
  EXPECT_EQ(p.Description, "  INDENTED NAME");
  EXPECT_EQ(p.LOB, "COM");
  EXPECT_EQ(p.Usage, "KEPT");
}

TEST_F(PayerListTest, NameFilterAfterAContainingTextClearsIt) {
  AddPayer("1", "COM", "B", "ACME HEALTH");
  PayerList list;
  list.Start();
  list.ClickFilter(PayerFilter::Name);
  list.NameAllTextChanged("HEALTH");
  list.ApplySearch();
  EXPECT_EQ(Rows(list).size(), 1u);
  // The two name texts exclude each other: typing the start of a name empties the containing text.
  list.NameTextChanged("AC");
  EXPECT_EQ(list.NameAllText(), "");
  EXPECT_EQ(list.Sort, PayerSort::Description);
  // Sorting by state drops the name filter altogether, its text included.
  list.ClickSort(PayerSort::State);
  EXPECT_EQ(list.Filter, PayerFilter::All);
  EXPECT_EQ(list.NameText(), "");
}

TEST_F(PayerListTest, TextsHoldingBothQuoteKindsOrOnlyBlanksSelectAlikeInBothModes) {
  AddPayer("1", "COM", "B", "O'BRIEN \"QUOTED\" CARE");
  AddPayer("2", "COM", "B", "O'BRIEN CARE");
  AddPayer("3", "COM", "B", "QUOTED CARE");
  // 30 + 1 + 29 characters fill the 60 of the column. The row holds a single blank, so the search
  // for three blanks has to miss it.
  AddPayer("4", "COM", "B", std::string(30, 'A') + " " + std::string(29, 'B'));  // full width, no padding
  // Both passes use the same database. The second adds 500 fillers first, which turns the same
  // list into a query.
  for (bool query : {false, true}) {
    SCOPED_TRACE(query ? "query" : "table");
    if (query) AddPayers(500);
    PayerList list;
    list.Start();
    ASSERT_EQ(list.QueryMode(), query);
    list.ClickFilter(PayerFilter::Name);
    // Double quotes inside the text, then an apostrophe and a double quote in the next filter. Row
    // 2 lacks the quoted word and row 3 has it without quotes, so either filter leaves row 1.
    list.NameAllTextChanged("N \"QUOTED\" C");
    list.ApplySearch();
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"1/COM"}));
    list.NameTextChanged("O'BRIEN \"");
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"1/COM"}));
    // Blanks are searched as typed: the padded descriptions hold them.
    list.NameAllTextChanged("   ");
    list.ApplySearch();
    std::vector<std::string> rows = Rows(list);
    // The padded fillers hold three blanks as well and are listed in the query pass. They are
    // taken out by their LOB so that one expectation serves both passes.
    std::erase_if(rows, [](const std::string& r) { return r.ends_with("/ZZZ"); });
    EXPECT_EQ(rows, (std::vector<std::string>{"1/COM", "2/COM", "3/COM"}));
  }
}

// A known ID with an unknown LOB lands on the first row of that ID. An unknown ID lands on the
// next higher one, 12346 on 20000, and an ID beyond the last, 99999, stays on the last row.
TEST_F(PayerListTest, StartPayerInTableMode) {
  for (const char* id : {"10000", "12345", "20000"}) AddPayer(id, "COM", "B");
  AddPayer("12345", "MCA", "U");
  const struct {
    const char* id;
    const char* lob;
    const char* lands;
  } cases[] = {{"12345", "MCA", "12345/MCA"}, {"12345", "XXX", "12345/COM"}, {"12346", "", "20000/COM"},
               {"99999", "", "20000/COM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.lob);
    PayerList list;
    list.StartPayerID = c.id;
    list.StartLOB = c.lob;
    list.Start();
    ASSERT_FALSE(list.QueryMode());
    EXPECT_EQ(Current(list), c.lands);
    // The start payer is used once: Start clears it after positioning.
    EXPECT_EQ(list.StartPayerID, "");
  }
}

// Here an unknown ID goes to the row that it begins with, 12399X to 12399, and not to the next
// higher ID as in table mode.
TEST_F(PayerListTest, StartPayerInQueryMode) {
  AddPayers(500);
  for (const char* id : {"12399", "12345", "20000"}) AddPayer(id, "COM", "B");
  AddPayer("12345", "MCA", "U");
  const struct {
    const char* id;
    const char* lob;
    const char* lands;
  } cases[] = {{"12345", "MCA", "12345/MCA"}, {"12345", "XXX", "12345/COM"}, {"12399X", "", "12399/COM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.lob);
    PayerList list;
    // With this sort the rows are not in ID order, so the start payer can't be found by its place
    // in the list.
    list.Sort = PayerSort::State;
    list.StartPayerID = c.id;
    list.StartLOB = c.lob;
    list.Start();
    ASSERT_TRUE(list.QueryMode());
    EXPECT_EQ(Current(list), c.lands);
  }
}

TEST_F(PayerListTest, FewAcceptableRowsInALargeTableGiveAQuery) {
  AddPayers(500);  // all "U"
  // No row passes for a professional list, since every filler is "U", so the list becomes a query
  // even with a start payer that exists.
  PayerList prof;
  prof.Institutional = false;
  prof.Professional = true;
  prof.StartPayerID = "F000001";
  prof.Start();
  EXPECT_TRUE(prof.QueryMode());
  // All 500 rows pass here and the start payer is among them, which keeps the table view although
  // the size alone would allow a query.
  PayerList inst;
  inst.Institutional = true;
  inst.Professional = false;
  inst.StartPayerID = "F000001";
  inst.Start();
  EXPECT_FALSE(inst.QueryMode());
}

}  // namespace
}  // namespace reference::parties::payers

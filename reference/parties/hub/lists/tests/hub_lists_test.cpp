// The hub's lists over real tables: the patient ranges and the active rows
// of selection, the payer page's source and usage filter and its start in
// query mode, the provider start rows, the association filters and the
// large-table rule of the professional selection.
#include "reference/parties/hub/lists/hub_lists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "dbaccess/datasets/ww_sets.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/providers/tests/provider_fixture.h"

namespace reference::parties::hub {
namespace {

using lookups::TrimRight;

// Sp and Z build the two ends of an expected range: the typed text filled with blanks below and
// with Z above. For "12" in a nine character key that is "12" and seven blanks up to "12ZZZZZZZ",
// which takes in "123" but not "13".
std::string Sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Z(int n) { return std::string(static_cast<std::size_t>(n), 'Z'); }

// The fixture gives the list tests real tables plus helpers to fill, empty and read them. The
// lists are checked by the rows they show, so a wrong tag, range or filter turns up as a wrong
// column of keys.
class HubListsTest : public providers::testing::ProviderDatabase {
 protected:
  // The base is set up first, because the patient table is added to the database it prepares.
  void SetUp() override {
    ProviderDatabase::SetUp();
    CreateTables({"Patients"});
  }

  // The flag decides whether selection mode lists the patient: "Y" rows are listed, "N" rows
  // appear in maintenance alone. The first name is the same for all, so names differ by the last
  // name.
  void AddPatient(const std::string& pcn, const std::string& flag, const std::string& last) {
    AddRow("PATIENT", {{"PT_PCN", pcn}, {"PT_FLAG", flag}, {"PT_L_NAME", last}, {"PT_F_NAME", "PAT"}});
  }

  // Many rows through one handle: fill(i, table) sets the fields of row i.
  template <class Fill>
  void AddMany(const char* alias, int count, Fill fill, int deleted = 0) {
    // Rows are appended through one open handle instead of one open per row, since some tests need
    // 500 and more. A failed ASSERT in here leaves this helper only; the calling test goes on.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    for (int i = 0; i < count; ++i) {
      t.AppendStart();
      fill(i, t);
      ASSERT_TRUE(t.AppendEnd());
    }
    for (int i = 0; i < deleted; ++i) {
      // Record numbers count from 1, so this marks the first records of the table. They are the
      // rows just appended only if the table was empty before, which is why the caller that passes
      // a count zaps first.
      t.Go(i + 1);
      // The record is locked before the delete and flushed before the unlock, so the change is
      // written while the lock is still held.
      ASSERT_TRUE(t.RecordLock());
      t.Delete();
      t.Flush();
      t.Unlock();
    }
    t.Close();
  }
  // Empties a table between the cases of one test.
  void Zap(const char* alias) {
    // Exclusive use means no other handle may have the table open. The loops that call this
    // declare their list inside the loop body, so the list of the previous case is gone by then.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Exclusive = dbaccess::TExclusive::exTrue;
    t.Open();
    // On an empty table the range would run from 1 to 0, so the call is left out.
    if (t.RecCount() > 0) t.Zap(1, t.RecCount());
    t.Close();
  }
  // The fillers are numbered from F000000, so F000001 is the second of them. The leading F keeps
  // them out of the ID ranges the tests type, and the usage decides which kind of caller accepts
  // them.
  void AddFillerPayers(int count, const char* usage) {
    AddMany("PAYER", count, [&](int i, dbaccess::TCBTable& t) {
      char id[16];
      std::snprintf(id, sizeof id, "F%06d", i);
      t.ReplaceString("PAYID", id);
      t.ReplaceString("PAYLOB", "COM");
      t.ReplaceString("PAYFULDESC", std::string("FILLER ") + id);
      t.ReplaceString("PAYUSAGE", usage);
    });
  }

  // Reads the field over the rows the list shows, in list order. The walk moves the list and
  // leaves it past its last row, so a test that also checks the current row has to do that first
  // or reposition the list.
  static std::vector<std::string> Column(dbaccess::TCBDataSet& d, const char* field) {
    std::vector<std::string> out;
    for (d.First(); !d.Eof(); d.Next())
      if (d.IsValidRecord()) out.push_back(TrimRight(d.FieldAsString(field)));
    return out;
  }
  // The row the list shows (after a walk past the end, the last one).
  static std::string Current(dbaccess::TCBDataSet& d, const char* field) {
    // The marker makes an empty list fail a comparison readably instead of reading a field where
    // there is no row.
    if (d.IsEmpty()) return "<empty>";
    return TrimRight(d.FieldAsString(field));
  }
};

// ---- Patients ----

class PatientHubListTest : public HubListsTest {
 protected:
  // Three patients are active (AB1, AC1, ZZ9) and two are not (AB2, AB3). By name the active ones
  // run ADAMS, SMITH, SMYTHE, so AC1 is first by name while AB1 is first by PCN. SMALL begins with
  // SM but is inactive, which shows whether a name range respects the flag.
  void SetUp() override {
    HubListsTest::SetUp();
    AddPatient("AB1", "Y", "SMITH");
    AddPatient("AB2", "N", "SMALL");
    AddPatient("AC1", "Y", "ADAMS");
    AddPatient("ZZ9", "Y", "SMYTHE");
    AddPatient("AB3", "N", "BROWN");
  }
};

TEST_F(PatientHubListTest, FilterRangesByModeAndFilter) {
  struct Case {
    const char* what;
    bool selection;
    PatientFilter filter;
    std::string text;
    std::string low, high;
    std::vector<std::string> pcns;
  };
  // In selection the key begins with the flag, so a bound is "Y" and the text filled to 20
  // characters: "AB" gives "YAB" and 18 fill characters. With no text the "Y" range stays and
  // still hides inactive patients. Maintenance has no flag in front, trims the typed blanks, and
  // without text sets no range.
  const Case cases[] = {
      {"PCN AB in selection", true, PatientFilter::PCN, "AB", "YAB" + Sp(18), "YAB" + Z(18), {"AB1"}},
      {"PCN AB in maintenance", false, PatientFilter::PCN, " AB ", "AB" + Sp(18), "AB" + Z(18), {"AB1", "AB2", "AB3"}},
      {"name SM in selection", true, PatientFilter::Name, "SM", "YSM" + Sp(18), "YSM" + Z(18), {"AB1", "ZZ9"}},
      {"neither filter in selection", true, PatientFilter::All, "", "Y" + Sp(20), "Y" + Z(20), {"AB1", "AC1", "ZZ9"}},
      {"an empty PCN text in selection", true, PatientFilter::PCN, "", "Y" + Sp(20), "Y" + Z(20),
       {"AB1", "AC1", "ZZ9"}},
      {"neither filter in maintenance: no range", false, PatientFilter::All, "", "", "",
       {"AB1", "AB2", "AB3", "AC1", "ZZ9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PatientHubList list;
    list.SelectionMode = c.selection;
    list.Open();
    list.ClickFilter(c.filter);
    // The cases without a filter go through the PCN box with an empty text, which must leave the
    // range as it was.
    if (c.filter == PatientFilter::Name)
      list.NameTextChanged(c.text);
    else
      list.PcnTextChanged(c.text);
    EXPECT_EQ(list.ScopeLow(), c.low);
    EXPECT_EQ(list.ScopeHigh(), c.high);
    std::vector<std::string> pcns = Column(list.DataSet(), "PT_PCN");
    // The order depends on the tag in use, so the keys are sorted and only the set of rows is
    // compared.
    std::sort(pcns.begin(), pcns.end());
    EXPECT_EQ(pcns, c.pcns);
  }
}

TEST_F(PatientHubListTest, SelectionListsOnlyActivePatientsInEveryOrder) {
  const std::vector<std::string> active = {"AB1", "AC1", "ZZ9"};
  // The steps run one after another on the same list, so each starts from the sort, filter and tag
  // the one before it left. A step that dropped the "Y" range would show five patients instead of
  // three.
  const std::vector<std::pair<const char*, std::function<void(PatientHubList&)>>> steps = {
      {"opened", [](PatientHubList&) {}},
      {"by PCN", [](PatientHubList& l) { l.ClickSort(PatientSort::PCN); }},
      {"by name", [](PatientHubList& l) { l.ClickSort(PatientSort::Name); }},
      {"PCN filter", [](PatientHubList& l) { l.ClickFilter(PatientFilter::PCN); }},
      {"name filter", [](PatientHubList& l) { l.ClickFilter(PatientFilter::Name); }},
      {"typed A", [](PatientHubList& l) { l.StartTypedSearch(); }},
      {"F3", [](PatientHubList& l) { l.SwitchOrder(); }},
      {"show all", [](PatientHubList& l) { l.ClickFilter(PatientFilter::All); }},
  };
  for (std::uint8_t order : {0, 1}) {
    PatientHubList list;
    TPatientSelectionOptions o;
    o.SortOrder = order;
    list.SetSelectionOptions(o);
    // The options choose the opening tag before the list is opened: sort order 0 is by name, 1 by
    // PCN.
    EXPECT_EQ(list.Tag, order == 0 ? "BY_ACTNAME" : "BY_ACTPCN");
    list.Open();
    for (const auto& [what, step] : steps) {
      SCOPED_TRACE(std::string(order == 0 ? "name order, " : "PCN order, ") + what);
      step(list);
      std::vector<std::string> pcns = Column(list.DataSet(), "PT_PCN");
      std::sort(pcns.begin(), pcns.end());
      EXPECT_EQ(pcns, active);
    }
  }
  // Maintenance lists every patient.
  PatientHubList all;
  all.Open();
  EXPECT_EQ(Column(all.DataSet(), "PT_PCN").size(), 5u);
}

TEST_F(PatientHubListTest, StartRowOfSelection) {
  // AB2 is inactive, so the list opens at its top by name, which is ADAMS (AC1). By PCN the top is
  // AB1, for an empty as well as for an unknown start patient.
  const struct {
    const char* pcn;
    std::uint8_t order;
    const char* lands;
  } cases[] = {{"ZZ9", 0, "ZZ9"}, {"AC1", 1, "AC1"}, {"AB2", 0, "AC1"}, {"", 1, "AB1"}, {"NONE", 1, "AB1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pcn);
    HubLists lists;
    TPatientSelectionOptions o;
    o.SortOrder = c.order;
    o.StartPCN = c.pcn;
    lists.Patients.SetSelectionOptions(o);
    OpenActivePageList(lists, ReferencePage::Patient);
    // An inactive or unknown start patient leaves the list at its top.
    EXPECT_EQ(Current(lists.Patients.DataSet(), "PT_PCN"), c.lands);
    // The start key is kept whenever a PCN was given, even one that finds no row; it is empty only
    // for an empty PCN.
    EXPECT_EQ(lists.Patients.StartKey.empty(), std::string(c.pcn).empty());
  }
}

// ---- Payers ----

class PayerHubListTest : public HubListsTest {};

TEST_F(PayerHubListTest, SourceByRowCountStartPayerAndFilter) {
  struct Case {
    const char* what;
    int fillers;         // usage "U"
    int professionalRows;  // usage "H", after the fillers
    bool inst, prof;
    const char* start;
    payers::PayerFilter filter;
    bool query;
  };
  // The last cases hold the table at 500 rows and vary what the caller accepts. With 489 "U" and
  // 11 "H" rows a professional caller has 11 usable rows and gets a query; 488 and 12 make 12 and
  // give a table. A typed filter forces the query even where all 500 rows are acceptable, but
  // below 500 rows it changes nothing.
  const Case cases[] = {
      {"499 rows: a table", 499, 0, true, true, "", payers::PayerFilter::All, false},
      {"499 rows and a typed filter: still a table", 499, 0, true, true, "", payers::PayerFilter::ID, false},
      {"500 rows without a start payer: a query", 500, 0, true, true, "", payers::PayerFilter::All, true},
      {"500 rows, a start, both kinds: a table", 500, 0, true, true, "F000001", payers::PayerFilter::All, false},
      {"500 rows, a start, a typed filter: a query", 500, 0, true, true, "F000001", payers::PayerFilter::Name, true},
      {"11 acceptable rows: a query", 489, 11, false, true, "F000001", payers::PayerFilter::All, true},
      {"12 acceptable rows: a table", 488, 12, false, true, "F000001", payers::PayerFilter::All, false},
      {"the fillers acceptable to an institutional caller", 500, 0, true, false, "F000001", payers::PayerFilter::All,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row count decides the source, so the rows of the previous case have to go before the new
    // ones are counted.
    Zap("PAYER");
    AddFillerPayers(c.fillers, "U");
    for (int i = 0; i < c.professionalRows; ++i) AddPayer("P" + std::to_string(i), "MCB", "H");
    PayerHubList list;
    list.Institutional = c.inst;
    list.Professional = c.prof;
    list.Filter = c.filter;
    list.StartPayerID = c.start;
    // ShowPage takes the start payer and clears it, so showing the page again does not jump back
    // to it.
    list.ShowPage();
    EXPECT_EQ(list.QueryMode(), c.query);
    EXPECT_EQ(list.StartPayerID, "");  // used once
  }
}

TEST_F(PayerHubListTest, UsageFilterOfTheWantedKinds) {
  WriteLobFile("bclob.ctl", {"MCA", "MCB"});
  WriteLobFile("bslob.ctl", {"MCB"});
  // The LOB lists are cached, so the cache is dropped after the files are written; otherwise the
  // filter could be built from lists read earlier.
  common::ResetLobInfoCaches();
  // The LOB is wrapped in bars on both sides of the dBASE "$" test, so a code matches as a whole
  // and not as part of another. With both kinds wanted strictly, the two LOB lists are merged
  // without duplicates and both usage tests apply; both kinds without that restriction need no
  // filter.
  const struct {
    bool inst, prof, bothOnly;
    const char* filter;
  } cases[] = {
      {true, false, false, "('|'+TRIM(PAYLOB)+'|'$'|MCA|MCB|').AND.(PAYUSAGE<>\"H\")"},
      {false, true, false, "('|'+TRIM(PAYLOB)+'|'$'|GAP|MCB|').AND.(PAYUSAGE<>\"U\")"},
      {true, true, true, "('|'+TRIM(PAYLOB)+'|'$'|GAP|MCA|MCB|').AND.(PAYUSAGE<>\"U\").AND.(PAYUSAGE<>\"H\")"},
      {true, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(BuildPayerUsageFilter(c.inst, c.prof, c.bothOnly), c.filter);
  }
  // The institutional filter on rows: an MCA row for institutional claims
  // stays, a professional MCB row and a row of another LOB go.
  AddPayer("1", "MCA", "U");
  // This row has an LOB the institutional list knows and is dropped by its usage alone, while row
  // 3 has a fitting usage and is dropped by its LOB. Row 4 passes both tests.
  AddPayer("2", "MCB", "H");
  AddPayer("3", "COM", "B");
  AddPayer("4", "MCB", "B");
  PayerHubList list;
  list.Professional = false;
  list.ShowPage();
  EXPECT_EQ(Column(list.DataSet(), "PAYID"), (std::vector<std::string>{"1", "4"}));
}

TEST_F(PayerHubListTest, TableIdFilterCoversTheWholeKey) {
  for (const char* id : {"12", "123", "13"}) AddPayer(id, "COM", "B");
  PayerHubList list;
  list.ShowPage();
  // The bounds below belong to a table source, so the test stops if the few rows were opened as a
  // query.
  ASSERT_FALSE(list.QueryMode());
  list.ClickFilter(payers::PayerFilter::ID);
  list.IdTextChanged("12");
  // The key is nine characters of ID and three of LOB. Filling both parts lets the range take
  // every LOB of a matching ID.
  EXPECT_EQ(list.ScopeLow(), "12" + Sp(7) + Sp(3));
  EXPECT_EQ(list.ScopeHigh(), "12" + Z(7) + "ZZZ");
  EXPECT_EQ(Column(list.DataSet(), "PAYID"), (std::vector<std::string>{"12", "123"}));
  // An emptied box is no range at all.
  list.IdTextChanged("");
  EXPECT_EQ(list.ScopeLow(), "");
  EXPECT_EQ(Column(list.DataSet(), "PAYID").size(), 3u);
}

TEST_F(PayerHubListTest, StartPayerInQueryMode) {
  // Fillers only institutional: a professional caller with a start payer
  // finds fewer than 12 acceptable rows and gets a query.
  AddFillerPayers(500, "U");
  AddPayer("12345", "COM", "B", "MIDDLE");
  AddPayer("12345", "MCB", "B", "ALPHA");
  AddPayer("12399", "COM", "B", "BETA");
  AddPayer("20000", "COM", "B", "OMEGA");
  struct Case {
    const char* what;
    payers::PayerSort sort;
    const char* id;
    const char* lob;
    const char* lands;
    bool atEnd;
  };
  // By description the rows run ALPHA (12345/MCB), BETA (12399), MIDDLE (12345/COM), OMEGA
  // (20000). So 12345 without an LOB lands on MCB by description, while by ID an unknown LOB lands
  // on COM. For "12399X" the whole ID is not found and its first five characters, 12399, are.
  const Case cases[] = {
      {"the same ID and LOB", payers::PayerSort::ID, "12345", "MCB", "12345/MCB", false},
      {"the same ID, another LOB: its first row", payers::PayerSort::ID, "12345", "XXX", "12345/COM", false},
      {"the same ID, any LOB, by description", payers::PayerSort::Description, "12345", "", "12345/MCB", false},
      {"the first five characters", payers::PayerSort::ID, "12399X", "", "12399/COM", false},
      {"the first five characters, by description", payers::PayerSort::Description, "12399X", "", "12399/COM",
       false},
      {"past the ID by ID: the next ID", payers::PayerSort::ID, "15000", "", "20000/COM", false},
      {"nothing by description: the end of the list", payers::PayerSort::Description, "15000", "", "20000/COM",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PayerHubList list;
    TPayerSelectionOptions o;
    o.Institutional = false;
    o.Professional = true;
    o.SortOrder = c.sort == payers::PayerSort::ID ? 1 : 0;
    o.StartPayerID = c.id;
    o.StartLOB = c.lob;
    list.SetSelectionOptions(o);
    list.ShowPage();
    ASSERT_TRUE(list.QueryMode());
    dbaccess::TCBDataSet& d = list.DataSet();
    EXPECT_EQ(Current(d, "PAYID") + "/" + Current(d, "PAYLOB"), c.lands);
    // The last two cases both show 20000/COM. Only the end flag tells a real landing on the next
    // ID from a search that ran off the list and left its last row showing.
    EXPECT_EQ(d.Eof(), c.atEnd);
  }
}

TEST_F(PayerHubListTest, AddedPayerInAQueryListIsFoundAgain) {
  AddFillerPayers(500, "U");
  AddPayer("A1", "COM", "B");
  AddPayer("A3", "COM", "B");
  // The shared handle the payer form writes through, open before the list.
  dbaccess::TCBTable shared;
  shared.DataBaseName = core::kMainDataBaseName;
  shared.SetFileAlias("PAYER");
  shared.Open();
  PayerHubList list;
  list.ShowPage();
  ASSERT_TRUE(list.QueryMode());
  list.ClickFilter(payers::PayerFilter::ID);
  list.IdTextChanged("A");
  ASSERT_EQ(Column(list.DataSet(), "PAYID"), (std::vector<std::string>{"A1", "A3"}));
  // Reading the column left the list past its end. The position has to be noted on the first row,
  // because the fallback checked at the end returns there.
  list.DataSet().First();
  const frame::ListPosition before = frame::NoteListPosition(list.DataSet());
  shared.AppendStart();
  shared.ReplaceString("PAYID", "A2");
  shared.ReplaceString("PAYLOB", "COM");
  shared.ReplaceString("PAYUSAGE", "B");
  ASSERT_TRUE(shared.AppendEnd());
  // The record number is taken while the handle still stands on the appended row.
  const std::int32_t added = shared.RecNo();
  // The rebuild comes before the restore, so that the result can contain the new row. A2 sorts
  // between A1 and A3; had the list merely returned to the noted first place it would show A1.
  list.RebuildQuery();
  EXPECT_TRUE(list.RestorePosition(before, added));
  EXPECT_EQ(Current(list.DataSet(), "PAYID"), "A2");
  // A row no longer there: back to the first row, where the list stood.
  EXPECT_FALSE(list.RestorePosition(before, 99999));
  EXPECT_EQ(Current(list.DataSet(), "PAYID"), "A1");
}

TEST_F(PayerHubListTest, QueryListFindsARowAgainNearAndFarAndFallsBack) {
  AddFillerPayers(500, "U");
  // These are A10 to A29, so place n of the filtered list holds A(9+n): place 4 is A13, place 7 is
  // A16 and place 20 is A29.
  for (int i = 0; i < 20; ++i) AddPayer("A" + std::to_string(10 + i), "COM", "B");
  // Looks up the table's own record number, since a place in the query's result is a different
  // number. The ID is padded to nine characters to fill its part of the key; a miss gives 0, which
  // the check in the loop turns into a failure.
  auto recNoOf = [](const std::string& id) {
    dbaccess::TCBTable t;
    lookups::OpenLookupTable(t, "PAYER");
    t.SetTag("BY_IDLOB");
    return t.Seek(lookups::PadKey(id, 9)) ? t.RecNo() : 0;
  };
  struct Case {
    const char* what;
    frame::ListPosition before;  // the place in the query's result
    std::string id;              // the row looked for, "" for a row no longer there
    bool found;
    const char* lands;
  };
  // A position is the place followed by the flags for standing first and last. From place 4 the
  // row A18 is five places on, and from place 9 the row A13 is five back. When the row is gone,
  // the flags or the place decide where the list ends up.
  const Case cases[] = {
      {"at its place", {4, false, false}, "A13", true, "A13"},
      {"five rows after its place", {4, false, false}, "A18", true, "A18"},
      {"five rows before its place", {9, false, false}, "A13", true, "A13"},
      {"far from its place: from the top", {20, false, true}, "A10", true, "A10"},
      {"gone, the list stood first", {1, true, false}, "", false, "A10"},
      {"gone, the list stood last", {20, false, true}, "", false, "A29"},
      {"gone, the list stood between: back to that place", {7, false, false}, "", false, "A16"},
  };
  PayerHubList list;
  list.ShowPage();
  ASSERT_TRUE(list.QueryMode());
  list.ClickFilter(payers::PayerFilter::ID);
  list.IdTextChanged("A");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 999999 lies far beyond the 520 records of the table, so it stands for a row that cannot be
    // found.
    const std::int32_t recNo = c.id.empty() ? 999999 : recNoOf(c.id);
    ASSERT_GT(recNo, 0);
    EXPECT_EQ(list.RestorePosition(c.before, recNo), c.found);
    EXPECT_EQ(Current(list.DataSet(), "PAYID"), c.lands);
  }
}

// ---- Providers ----

class ProviderHubListTest : public HubListsTest {
 protected:
  void SetUp() override {
    HubListsTest::SetUp();
    // P_RECSEQ, P_PROVSEQ, name, ID, LOB
    const char* rows[][5] = {{"1", "7", "BAKER", "B1", "MCA"},
                             {"2", "7", "BAKER", "B2", "COM"},
                             {"3", "8", "SMITH", "S1", "MCA"},
                             {"4", "9", "YOUNG", "Y1", "COM"}};
    // Both provider tables get the same four rows, with the name in P_NAME for one and in
    // P_G_LNAME for the other. B1 and B2 share provider sequence 7 but differ in LOB, so an
    // association has two rows to find and an LOB test can part them.
    for (const auto& r : rows) {
      AddProvider("BCPROV", {{"P_RECSEQ", r[0]}, {"P_PROVSEQ", r[1]}, {"P_NAME", r[2]}, {"P_ID", r[3]},
                             {"P_ID_LOB", r[4]}});
      AddProvider("BSPROV", {{"P_RECSEQ", r[0]}, {"P_PROVSEQ", r[1]}, {"P_G_LNAME", r[2]}, {"P_ID", r[3]},
                             {"P_ID_LOB", r[4]}, {"P_TYPE", "S"}, {"P_ROLEBILL", "Y"}});
    }
  }
};

TEST_F(ProviderHubListTest, InstitutionalStartRows) {
  struct Case {
    const char* what;
    TProviderSelectionOptions options;
    const char* lands;  // P_ID
  };
  auto opts = [](std::uint8_t sort, std::int32_t recSeq, const char* key, const char* filter) {
    TProviderSelectionOptions o;
    o.SortOrder = sort;
    o.StartRecSeq = recSeq;
    o.StartKey = key;
    o.FilterExpression = filter;
    return o;
  };
  // The start is tried in order: the record sequence, then the start key, then the top. "SM" has
  // no exact match and lands on SMITH. Sequence 3 is S1 with LOB MCA, which the COM filter hides,
  // so the key "Y" decides and gives Y1.
  const Case cases[] = {
      {"the start record sequence", opts(0, 3, "", ""), "S1"},
      {"the start key by name, nearest", opts(0, 0, "SM", ""), "S1"},
      {"the start key by ID", opts(1, 0, "Y", ""), "Y1"},
      {"a start key past the end: the top", opts(1, 0, "ZZ", ""), "B1"},
      {"an unknown record sequence, then the start key", opts(0, 77, "YOUNG", ""), "Y1"},
      {"the options' filter", opts(1, 0, "", "P_ID_LOB='COM'"), "B2"},
      {"a start row the filter hides: the start key", opts(1, 3, "Y", "P_ID_LOB='COM'"), "Y1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HubLists lists;
    lists.ProvidersUB92.SetSelectionOptions(c.options);
    OpenActivePageList(lists, ReferencePage::ProviderUB92);
    EXPECT_EQ(Current(lists.ProvidersUB92.DataSet(), "P_ID"), c.lands);
  }
  HubLists lists;
  lists.ProvidersUB92.SetSelectionOptions(opts(1, 0, "", "P_ID_LOB='COM'"));
  OpenActivePageList(lists, ReferencePage::ProviderUB92);
  // The selection's filter stays across the typed ranges.
  lists.ProvidersUB92.ClickFilter(ProviderFilter::Name);
  // The text enters the range as typed, with its lower case kept, and is filled to 25 characters.
  lists.ProvidersUB92.NameTextChanged("b");
  EXPECT_EQ(lists.ProvidersUB92.ScopeLow(), "b" + Sp(24));
  // Emptying the box lifts the range but not the caller's filter, so the two COM rows remain, in
  // name order.
  lists.ProvidersUB92.NameTextChanged("");
  EXPECT_EQ(Column(lists.ProvidersUB92.DataSet(), "P_ID"), (std::vector<std::string>{"B2", "Y1"}));
}

TEST_F(ProviderHubListTest, InstitutionalAssociationFilterOfTheCurrentRow) {
  ProviderUB92HubList list;
  list.Open();
  list.ClickFilter(ProviderFilter::ID);
  list.IdTextChanged("B2");
  // The association takes its provider sequence from the row the list stands on, so this row must
  // be right before the next click. B1 lies outside the typed ID range and can appear later only
  // if that range is lifted.
  ASSERT_EQ(Current(list.DataSet(), "P_ID"), "B2");
  list.ClickFilter(ProviderFilter::Associated);
  EXPECT_EQ(list.CurrentTag(), "PROVNAME");
  EXPECT_EQ(list.Sort(), ProviderSort::Name);
  EXPECT_EQ(list.FilterText(), "P_PROVSEQ=7");
  EXPECT_EQ(Column(list.DataSet(), "P_ID"), (std::vector<std::string>{"B1", "B2"}));
  // A sort button shows every row again.
  list.ClickSort(ProviderSort::LOB);
  EXPECT_EQ(list.FilterText(), "");
  // COM sorts before MCA, and within an LOB the rows follow here as B2, Y1 and B1, S1.
  EXPECT_EQ(Column(list.DataSet(), "P_ID"), (std::vector<std::string>{"B2", "Y1", "B1", "S1"}));
}

TEST_F(ProviderHubListTest, ProfessionalAssociationRangeAndProviderSequenceZeroOnAnEmptyList) {
  Provider1500HubList list;
  list.Open();
  list.ClickFilter(ProviderFilter::ID);
  list.IdTextChanged("B1");
  list.ClickFilter(ProviderFilter::Associated);
  EXPECT_EQ(list.Order().Tag, "BY_PSQLOPY");
  EXPECT_EQ(list.Sort(), Provider1500Sort::LOB);
  // The sequence is right-aligned in eight characters, so 7 becomes seven blanks and the digit.
  // The remaining twelve characters of the key are left open, which takes in all rows of that
  // provider.
  EXPECT_EQ(list.Order().ScopeLow, "       7" + Sp(12));
  EXPECT_EQ(list.Order().ScopeHigh, "       7" + Z(12));
  // The tag orders the provider's rows by LOB, so B2 (COM) comes before B1 (MCA).
  EXPECT_EQ(Column(list.DataSet(), "P_ID"), (std::vector<std::string>{"B2", "B1"}));
  // Typing an ID nobody has empties the list; the association then asks
  // for provider sequence 0.
  list.ClickFilter(ProviderFilter::ID);
  list.IdTextChanged("QQ");
  ASSERT_FALSE(list.OnValidRow());
  list.ClickFilter(ProviderFilter::Associated);
  EXPECT_EQ(list.Order().ScopeLow, "       0" + Sp(12));
  EXPECT_EQ(list.Order().ScopeHigh, "       0" + Z(12));
  EXPECT_EQ(list.Order().Filter, "");
  // No row has sequence 0, so the list stays empty instead of falling back to all providers.
  EXPECT_TRUE(Column(list.DataSet(), "P_ID").empty());
}

TEST_F(ProviderHubListTest, ProfessionalSelectionStartsAndCoversItsOptions) {
  TProvider1500SelectionOptions o;
  o.RoleBill = "Y";
  o.LOB = "COM";
  o.SortOrder = 1;
  o.StartText = "Y";
  HubLists lists;
  lists.Providers1500.SetSelectionOptions(o);
  OpenActivePageList(lists, ReferencePage::Provider1500);
  Provider1500HubList& l = lists.Providers1500;
  EXPECT_EQ(l.Order().Tag, "BY_RBLOID");
  // The landing row is checked before the column is read, because that walk moves the list.
  EXPECT_EQ(Current(l.DataSet(), "P_ID"), "Y1");
  // The start text "Y" only places the list; B2 is still listed above it. All four rows have the
  // billing role, so it is the LOB that narrows them to two.
  EXPECT_EQ(Column(l.DataSet(), "P_ID"), (std::vector<std::string>{"B2", "Y1"}));
  l.ClickFilter(ProviderFilter::Name);
  l.NameTextChanged("YO");
  // Typing a name changes the tag but keeps role and LOB in front of the name, so the caller's
  // options still hold.
  EXPECT_EQ(l.Order().Tag, "BY_RBLONM");
  EXPECT_EQ(Column(l.DataSet(), "P_ID"), (std::vector<std::string>{"Y1"}));
  // The start record sequence wins over the start text, unless the list
  // does not show its row.
  for (const auto& [recSeq, lands] : {std::pair{2, "B2"}, std::pair{3, "Y1"}}) {
    // The start text "Y" is still set. Sequence 2 is B2, which is listed and wins; sequence 3 is
    // S1 with LOB MCA, which the COM option hides, so the text decides and gives Y1.
    o.StartRecSeq = recSeq;
    // A list opens once, so each start needs fresh lists.
    HubLists again;
    again.Providers1500.SetSelectionOptions(o);
    OpenActivePageList(again, ReferencePage::Provider1500);
    EXPECT_EQ(Current(again.Providers1500.DataSet(), "P_ID"), lands);
  }
}

TEST_F(ProviderHubListTest, LargeTableRuleOfTheSelection) {
  struct Case {
    const char* what;
    int extra, deleted;
    bool selection;
    Provider1500Sort clicked, sorted;
    bool enabled;
  };
  // The limit lies between 500 and 501 records. Above it a compound sort falls back to ID, and
  // name stays as chosen although the compound sorts are no longer offered. With 501 records and 3
  // deleted, 498 are live, yet the rule still applies, so it goes by the physical record count.
  const Case cases[] = {
      {"500 records: every order", 500, 0, true, Provider1500Sort::LOB, Provider1500Sort::LOB, true},
      {"501 records: LOB becomes ID", 501, 0, true, Provider1500Sort::LOB, Provider1500Sort::ID, false},
      {"501 records: name stays", 501, 0, true, Provider1500Sort::Name, Provider1500Sort::Name, false},
      {"deleted records count", 501, 3, true, Provider1500Sort::GroupLabel, Provider1500Sort::ID, false},
      {"maintenance has no rule", 501, 0, false, Provider1500Sort::Tag, Provider1500Sort::Tag, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This also removes the four rows of the fixture, which would otherwise push the 500 record
    // case over the limit.
    Zap("BSPROV");
    AddMany("BSPROV", c.extra,
            [](int i, dbaccess::TCBTable& t) {
              t.ReplaceFloat("P_RECSEQ", 100 + i);
              t.ReplaceString("P_ID", "X" + std::to_string(i));
            },
            c.deleted);
    Provider1500HubList list;
    // Passing even default options switches the list to selection mode; the maintenance case
    // leaves them out and so escapes the rule.
    if (c.selection) list.SetSelectionOptions(TProvider1500SelectionOptions{});
    list.Open();
    // The click applies the order again, and with it the rule, so the sort read afterwards may
    // differ from the one clicked.
    list.ClickSort(c.clicked);
    EXPECT_EQ(list.Sort(), c.sorted);
    EXPECT_EQ(list.CompoundSortsEnabled(), c.enabled);
  }
}

}  // namespace
}  // namespace reference::parties::hub

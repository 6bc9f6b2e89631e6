// Key counts from the index pages and moves by key number: d4tagCount, long
// d4skip moves on a tag, relate4count and a query's long skips give what a
// walk gives, over deleted rows, rows a tag's filter leaves out, and rows
// another process adds and deletes meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine4.h"
#include "engine4_counts.h"
#include "platform/engine/tests/index_support.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

const char* const kNames[] = {"Adams", "Baker", "Clark"};

std::string keyOf(std::mt19937& rng) { return "K" + std::to_string(1000 + rng() % 9000); }

// A date in 2019-2022, or blank for about one row in six.
std::string bornOf(std::mt19937& rng) {
  if (rng() % 6 == 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04u%02u%02u", static_cast<unsigned>(2019 + rng() % 4),
                static_cast<unsigned>(1 + rng() % 12), static_cast<unsigned>(1 + rng() % 28));
  return text;
}

// n rows with random keys, names, amounts and dates; about one in five deleted.
void addRows(DATA4 d, int n, std::mt19937& rng) {
  for (int i = 0; i < n; ++i) {
    const std::string key = keyOf(rng);
    const char* name = kNames[rng() % 3];
    const double amount = static_cast<double>(rng() % 1000);
    appendClaim(d, key, name, amount, bornOf(rng), true);
    if (rng() % 5 == 0) d4delete(d);
  }
}

// The rows a scan of every record finds for query, in record order.
std::vector<long> scanned(DATA4 d, const char* query) {
  std::vector<long> out;
  EXPR4 e = expr4parse(d, *query ? query : ".T.");
  for (long rec = 1; rec <= d4recCount(d); ++rec) {
    d4go(d, rec);
    if (expr4true(e) == 1) out.push_back(rec);
  }
  expr4free(e);
  return out;
}

// The walk gives the scan's rows, in the sort's order (equal keys in record order).
void expectScannedRowsInOrder(DATA4 d, const char* query, const char* sort, std::vector<long> want,
                              const std::string& what) {
  std::vector<std::pair<std::string, long>> keyed;
  EXPR4 e = *sort ? expr4parse(d, sort) : 0;
  for (long rec : want) {
    d4go(d, rec);
    keyed.emplace_back(e ? std::string(expr4str(e), static_cast<std::size_t>(expr4lenCB(e))) : "", rec);
  }
  if (e) expr4free(e);
  for (std::size_t i = 1; i < keyed.size(); ++i)
    ASSERT_LT(keyed[i - 1], keyed[i]) << what << " out of order at " << i;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, scanned(d, query)) << what;
}

std::vector<long> queryWalk(RELATE4 r, DATA4 d) {
  std::vector<long> out;
  for (int rc = relate4top(r); rc == 0; rc = relate4skip(r, 1)) out.push_back(d4recNo(d));
  return out;
}

// Long skips land where the walk says, both ways and past either end.
void expectQuerySkipsMatch(RELATE4 r, DATA4 d, const std::vector<long>& want, const std::string& what) {
  const long n = static_cast<long>(want.size());
  if (n < 40) return;
  ASSERT_EQ(relate4top(r), 0) << what;
  long at = 0;
  for (const long step : {17L, n / 2, -(n / 3), 25L, -20L}) {
    ASSERT_EQ(relate4skip(r, step), 0) << what << " skip " << step;
    at += step;
    EXPECT_EQ(d4recNo(d), want[static_cast<std::size_t>(at)]) << what << " row " << at;
  }
  EXPECT_EQ(relate4skip(r, n), r4eof) << what;
  ASSERT_EQ(relate4skip(r, -20), 0) << what;
  EXPECT_EQ(d4recNo(d), want[static_cast<std::size_t>(n - 20)]) << what;
  EXPECT_EQ(relate4skip(r, -n), r4bof) << what;
  EXPECT_EQ(d4recNo(d), want.front()) << what;
}

class KeyCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    code4accessMode(c4, 1);
    d = createClaims(c4, dir.file("claims"));
    ASSERT_NE(d, 0u);
    const TAG4INFO extra[] = {{"NAMEKEY", "NAME+KEY", nullptr, 0, 0},
                              {"NOTADAMS", "KEY", "NAME<>\"Adams\" .AND. .NOT.DELETED()", 0, 0},
                              {"NAMELIVE", "NAME", ".NOT.DELETED()", 0, 0},
                              {"BORNLIVE", "DTOS(BORN)+KEY", ".NOT.DELETED()", 0, 0},
                              {"NAMEBORN", "NAME+DTOS(BORN)", ".NOT.DELETED()", 0, 0},
                              {nullptr, nullptr, nullptr, 0, 0}};
    ASSERT_NE(i4create(d, dir.file("extra").c_str(), extra), 0u);
    std::mt19937 rng(5);
    addRows(d, 1500, rng);
    ASSERT_EQ(d4flush(d), 0);
    r = relate4init(d);
    ASSERT_NE(r, 0u);
  }
  void TearDown() override { relate4free(r, 0); }

  TempDir dir;
  Context c4;
  DATA4 d = 0;
  RELATE4 r = 0;
};

TEST_F(KeyCounts, TagCountsAndLongSkipsMatchTheWalk) {
  for (const char* name : {"BY_KEY", "LIVE", "BY_AMT", "NOTADAMS", "DESC_KEY", "BIG"}) {
    const std::vector<long> order = walk(d, name);
    ASSERT_EQ(d4tagSelect(d, d4tag(d, name)), 0);
    EXPECT_EQ(d4tagCount(d, nullptr, nullptr, 0), static_cast<long>(order.size())) << name;
    const long n = static_cast<long>(order.size());
    ASSERT_EQ(d4top(d), 0);
    long at = 0;
    for (const long step : {20L, n / 2, -(n / 3), -17L, 40L}) {
      ASSERT_EQ(d4skip(d, step), 0) << name;
      at += step;
      EXPECT_EQ(d4recNo(d), order[static_cast<std::size_t>(at)]) << name << " entry " << at;
      // The entries before the current one, as the grid numbers its row.
      EXPECT_EQ(d4tagCount(d, nullptr, nullptr, 1), at) << name;
    }
    EXPECT_EQ(d4skip(d, n), r4eof) << name;
    ASSERT_EQ(d4bottom(d), 0);
    EXPECT_EQ(d4skip(d, -n), r4bof) << name;
    EXPECT_EQ(d4recNo(d), order.front()) << name;
  }
  // A range: the keys from K3 to K5..., counted by the bounds alone.
  ASSERT_EQ(d4tagSelect(d, d4tag(d, "BY_KEY")), 0);
  const std::vector<long> all = walk(d, "BY_KEY");
  const long inRange = std::count_if(all.begin(), all.end(), [&](long rec) {
    d4go(d, rec);
    const std::string k = field(d, "KEY");
    return k.compare(0, 2, "K3") >= 0 && k.compare(0, 2, "K5") <= 0;
  });
  EXPECT_EQ(d4tagCount(d, "K3", "K5", 0), inRange);
}

// relate4count knows the rows where a tag's range holds exactly them: the
// walked range (whose long skips then go by number), or another tag's. It
// says -1 where only a row-by-row test decides; relate4countRows then tests
// them in one pass, the query keeping its row. The walk gives the rows a
// scan finds, in order, and the long skips agree with it either way.
TEST_F(KeyCounts, QueryCountsWhereARangeHoldsExactlyTheRows) {
  enum Counted { no, walked, elsewhere, collected };
  struct Case {
    const char* tag;  // selected, for queries without a sort
    const char* query;
    const char* sort;
    Counted counted;
  };
  const std::vector<Case> cases = {
      {"LIVE", ".NOT. DELETED()", "", walked},
      {nullptr, ".NOT. DELETED()", "KEY", walked},
      {nullptr, "KEY >= 'K3' .AND. KEY <= 'K5ZZZ' .AND. .NOT. DELETED()", "KEY", walked},
      {nullptr, "NAME#'Adams' .AND. .NOT. DELETED()", "KEY", walked},  // the filtered tag, spelt otherwise
      {nullptr, "(.NOT. NAME='Adams') .AND. .NOT. DELETED() .AND. KEY >= 'K4'", "KEY", walked},
      {"NAMEKEY", "NAME = 'Baker'", "", walked},  // deleted rows are in the tag and in the query
      {"BY_AMT", "AMOUNT >= 100 .AND. AMOUNT <= 400", "", walked},
      {nullptr, "KEY >= 'K3' .AND. AMOUNT < 300", "KEY", no},
      {nullptr, "KEY > 'K5'", "KEY", no},  // the range keeps K5 itself: tested row by row
      {nullptr, "NAME = 'Baker' .AND. .NOT. DELETED()", "KEY", elsewhere},  // NAMELIVE's range
      // Inverted: the live rows less NAMELIVE's range; no count where the
      // inner terms are tested row by row.
      {nullptr, ".NOT.(NAME = 'Baker') .AND. .NOT. DELETED()", "KEY", elsewhere},
      {nullptr, "(.NOT.(NAME = 'Baker' .AND. AMOUNT < 300)) .AND. .NOT. DELETED()", "KEY", no},
      {nullptr, ".NOT.(AMOUNT < 300) .AND. .NOT. DELETED()", "KEY", no},
      {nullptr, "AMOUNT > 500", "NAME", walked},        // BIG's filter is the whole query
      {nullptr, "AMOUNT > 500", "KEY", elsewhere},      // walked on BY_KEY, counted on BIG
      {nullptr, ".NOT. DELETED()", "NAME+STR(AMOUNT,10)", walked},  // runs of equal names, each sorted
      {nullptr, "NAME >= 'Baker' .AND. .NOT. DELETED()", "NAME+STR(AMOUNT,10)", walked},
      {nullptr, "AMOUNT < 300 .AND. .NOT. DELETED()", "NAME+STR(AMOUNT,10)", no},
      // NAMEKEY after the name the query holds, leading the sort: runs of equal keys.
      {nullptr, "NAME = 'Baker'", "KEY+STR(AMOUNT,10)", walked},
      {nullptr, "NAME = 'Baker' .AND. AMOUNT < 300", "KEY+STR(AMOUNT,10)", no},
      {nullptr, "AMOUNT > 100", "DTOS(BORN)", collected},  // sorted once: counted as collected
      {nullptr, "", "", elsewhere},                    // record order; BY_KEY holds every row
      {nullptr, "AMOUNT < 300", "", no},               // record order, each record tested
      // Dates: a date-led key bounded by STOD() or DTOS() terms; blank dates
      // are left to the test where only an upper bound is given.
      {nullptr, "BORN >= STOD('20210101') .AND. .NOT. DELETED()", "KEY", elsewhere},
      {nullptr, "BORN >= STOD('20200301') .AND. BORN <= STOD('20210615') .AND. .NOT. DELETED()", "KEY", elsewhere},
      {nullptr, "STOD('20200301') <= BORN .AND. .NOT. DELETED()", "KEY", elsewhere},
      {nullptr, "DTOS(BORN) <= '20200615' .AND. .NOT. DELETED()", "KEY", elsewhere},  // blanks sort first
      {nullptr, "BORN <= STOD('20200615') .AND. .NOT. DELETED()", "KEY", no},
      // Few rows in BORNLIVE's range: collected from it, sorted and counted.
      {nullptr, "BORN < STOD('20200615') .AND. BORN >= STOD('20200101') .AND. .NOT. DELETED()", "KEY", collected},
      // A name held and a date window after it: one range over both parts.
      {nullptr, "NAME = 'Baker' .AND. BORN >= STOD('20200301') .AND. .NOT. DELETED()", "KEY", elsewhere},
      {nullptr, "NAME = 'Clark' .AND. BORN >= STOD('20200301') .AND. BORN <= STOD('20211130') .AND. .NOT. DELETED()",
       "DTOS(BORN)", walked},
      {nullptr, "NAME = 'Clark' .AND. BORN <= STOD('20211130') .AND. .NOT. DELETED()", "DTOS(BORN)", no},
      {nullptr, "NAME = 'Clark' .AND. DTOS(BORN) <= '20211130' .AND. .NOT. DELETED()", "DTOS(BORN)", walked},
      {nullptr, "NAME = 'Clark' .AND. BORN >= STOD('20200301') .AND. AMOUNT > 300 .AND. .NOT. DELETED()",
       "DTOS(BORN)", no},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.query) + " by " + c.sort;
    ASSERT_EQ(d4tagSelect(d, c.tag ? d4tag(d, c.tag) : 0), 0);
    ASSERT_EQ(relate4querySet(r, c.query), 0) << what;
    ASSERT_EQ(relate4sortSet(r, c.sort), 0) << what;
    const std::vector<long> want = queryWalk(r, d);
    if (!c.tag) expectScannedRowsInOrder(d, c.query, c.sort, want, what);
    EXPECT_EQ(relate4count(r), c.counted != no ? static_cast<long>(want.size()) : -1L) << what;
    EXPECT_EQ(relate4numbered(r), c.counted == walked ? 1 : 0) << what;
    if (want.size() >= 2) {
      ASSERT_EQ(relate4top(r), 0) << what;
      ASSERT_EQ(relate4skip(r, 1), 0) << what;
      const std::string key = field(d, "KEY");
      EXPECT_EQ(relate4countRows(r), static_cast<long>(want.size())) << what;
      EXPECT_EQ(d4recNo(d), want[1]) << what;
      EXPECT_EQ(field(d, "KEY"), key) << what;
      if (want.size() >= 3) {
        ASSERT_EQ(relate4skip(r, 1), 0) << what;
        EXPECT_EQ(d4recNo(d), want[2]) << what;
      }
    }
    expectQuerySkipsMatch(r, d, want, what);
  }
}

// Another process adds and deletes rows between two looks: the counts and
// the rows reached by number follow, as the walk does.
TEST(KeyCountsShared, AnotherProcessAddsAndDeletes) {
  TempDir dir;
  const std::string path = dir.file("claims");
  {
    Context c4;
    DATA4 d = createClaims(c4, path);
    ASSERT_NE(d, 0u);
    std::mt19937 rng(9);
    addRows(d, 600, rng);
    ASSERT_EQ(d4close(d), 0);
  }
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  RELATE4 r = relate4init(d), other = relate4init(d);
  ASSERT_NE(r, 0u);
  ASSERT_NE(other, 0u);
  ASSERT_EQ(relate4querySet(r, ".NOT. DELETED()"), 0);
  ASSERT_EQ(relate4sortSet(r, "KEY"), 0);
  for (int round = 0; round < 3; ++round) {
    const std::string what = "round " + std::to_string(round);
    ASSERT_TRUE(inChildProcess([&](CODE4 child) {
      DATA4 cd = d4open(child, path.c_str());
      if (!cd) return false;
      std::mt19937 rng(100 + round);
      for (int i = 0; i < 150; ++i) {
        appendClaim(cd, keyOf(rng), kNames[rng() % 3], static_cast<double>(rng() % 1000), "", true);
        d4unlock(cd);
      }
      for (int i = 0; i < 80; ++i) {  // deleted rows leave the LIVE tag
        const long rec = 1 + static_cast<long>(rng() % static_cast<unsigned>(d4recCount(cd)));
        if (d4lock(cd, rec) != 0 || d4go(cd, rec) != 0) return false;
        d4delete(cd);
        if (d4flush(cd) != 0 || d4unlock(cd) != 0) return false;
      }
      return d4close(cd) == 0;
    })) << what;
    // Counted on BIG, walked on BY_KEY: the count follows the rows too.
    ASSERT_EQ(relate4querySet(other, "AMOUNT > 500"), 0);
    ASSERT_EQ(relate4sortSet(other, "KEY"), 0);
    const std::vector<long> big = queryWalk(other, d);
    EXPECT_EQ(relate4count(other), static_cast<long>(big.size())) << what;
    expectQuerySkipsMatch(other, d, big, what);
    const std::vector<long> want = queryWalk(r, d);
    EXPECT_EQ(relate4count(r), static_cast<long>(want.size())) << what;
    expectQuerySkipsMatch(r, d, want, what);
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "LIVE")), 0);
    EXPECT_EQ(d4tagCount(d, nullptr, nullptr, 0), static_cast<long>(want.size())) << what;
    ASSERT_EQ(d4top(d), 0);
    ASSERT_EQ(d4skip(d, static_cast<long>(want.size()) - 1), 0);
    EXPECT_EQ(d4recNo(d), want.back()) << what;
    ASSERT_EQ(d4tagSelect(d, 0), 0);
  }
  relate4free(other, 0);
  relate4free(r, 0);
  d4close(d);
}

// A claim list's table: sort tags per location class that leave out deleted
// claims, and tags on the location with the status, and with the line of
// business and status, that the list's status and LOB filters are counted
// from. Backup copies (negative numbers) and deleted rows are mixed in.
const char* const kListStatuses[] = {"UNP", "CLN", "CLN", "ERR", "DEL", "CLN", "UNP", "CLN", "ERR", "CLN"};
const char* const kListLobs[] = {"MCA", "MCA", "MCA", "MCA", "MCA", "MCA", "MCA", "MCA", "MCD", "BC"};

std::vector<TAG4INFO> listTags() {
  static const std::string cl = "LOCATION=\"CL\" .AND. CLAIM>0 .AND. STATUS<>\"DEL\" .AND. .NOT.DELETED()";
  static const std::string tp =
      "(LOCATION=\"TR\" .OR. LOCATION=\"PD\") .AND. CLAIM>0 .AND. STATUS<>\"DEL\" .AND. .NOT.DELETED()";
  return {{"CL_NAME", "NAME", cl.c_str(), 0, 0},
          {"TP_NAME", "NAME", tp.c_str(), 0, 0},
          {"CL_KEY", "KEY", cl.c_str(), 0, 0},
          {"TP_KEY", "KEY", tp.c_str(), 0, 0},
          {"LOC_STAT", "LOCATION+STATUS", "CLAIM>0 .AND. .NOT.DELETED()", 0, 0},
          {"LOC_LOB", "LOCATION+C_LOB+STATUS", "CLAIM>0 .AND. STATUS<>\"DEL\" .AND. .NOT.DELETED()", 0, 0},
          {"LOC_PAY", "LOCATION+C_PAYER_I", "CLAIM>0 .AND. STATUS<>\"DEL\" .AND. .NOT.DELETED()", 0, 0},
          {nullptr, nullptr, nullptr, 0, 0}};
}

DATA4 createList(CODE4 c4, const std::string& path) {
  const FIELD4INFO fields[] = {{"CLAIM", 'N', 10, 0}, {"LOCATION", 'C', 2, 0}, {"STATUS", 'C', 3, 0},
                               {"C_LOB", 'C', 3, 0},  {"NAME", 'C', 20, 0},    {"KEY", 'C', 10, 0},
                               {"C_PAYER_I", 'C', 9, 0},
                               {nullptr, 0, 0, 0}};
  return d4create(c4, path.c_str(), fields, listTags().data());
}

void appendListRow(DATA4 d, std::mt19937& rng, const char* status = nullptr) {
  const unsigned mix = rng() % 10;
  const char* location = mix < 3 ? "CL" : mix < 7 ? "TR" : "PD";
  if (!status) status = location[0] == 'C' || rng() % 10 == 0 ? kListStatuses[rng() % 10] : "CLN";
  d4appendStart(d, 0);
  d4blank(d);
  const long claim = rng() % 20 == 0 ? -1 - static_cast<long>(rng() % 500) : 1 + static_cast<long>(rng() % 90000);
  f4assignLong(d4field(d, "CLAIM"), claim);
  f4assign(d4field(d, "LOCATION"), location);
  f4assign(d4field(d, "STATUS"), status);
  f4assign(d4field(d, "C_LOB"), kListLobs[rng() % 10]);
  f4assign(d4field(d, "NAME"), kNames[rng() % 3]);
  f4assign(d4field(d, "KEY"), keyOf(rng).c_str());
  f4assign(d4field(d, "C_PAYER_I"), ("P" + std::to_string(rng() % 4)).c_str());
  d4append(d);
  if (rng() % 20 == 0) d4delete(d);
}

// The list's filter: a location item, a status (empty: all but deleted
// claims) and a line of business (empty: all), and the advanced filter's
// payer (empty: any), maybe inverted.
std::string listQuery(const std::string& location, const std::string& status, const std::string& lob,
                      const std::string& payer = "", bool invert = false) {
  std::string q = location == "TRPD" ? "((LOCATION='TR').OR.(LOCATION='PD'))" : "LOCATION='" + location + "'";
  q += ".AND.CLAIM>0.AND.";
  q += status.empty() ? "(.NOT.STATUS='DEL')" : "STATUS='" + status + "'";
  if (!lob.empty()) q += ".AND.C_LOB='" + lob + "'";
  if (!payer.empty()) {
    const std::string advanced = "C_PAYER_I='" + payer + "'";
    q = invert ? "(" + q + ").AND.(.NOT.(" + advanced + "))" : q + ".AND." + advanced;
  }
  return "(" + q + ") .AND. .NOT. DELETED()";  // as the list's query set hides deleted rows
}

struct ListFilter {
  const char* location;
  const char* status;
  const char* lob;
  const char* payer = "";
  bool invert = false;
};

// Status, LOB and both, at each location; matching none, few, many and all.
const ListFilter kListFilters[] = {
    {"CL", "UNP", ""},    {"CL", "ERR", ""},    {"CL", "ERF", ""},    {"CL", "DEL", ""},     {"CL", "", "MCD"},
    {"CL", "UNP", "MCD"}, {"CL", "", "ZZZ"},    {"CL", "DEL", "BC"},  {"TR", "ERR", ""},     {"TR", "CLN", "BC"},
    {"TRPD", "ERR", ""},  {"TRPD", "CLN", ""},  {"TRPD", "", "MCA"},  {"TRPD", "", "MCD"},   {"TRPD", "ERR", "MCD"},
    {"TRPD", "", "BC"},   {"TRPD", "UNP", ""},  {"PD", "CLN", "BC"},  {"TRPD", "DEL", ""},   {"PD", "", ""},
    {"TRPD", "ERF", ""},  {"TRPD", "", "ZZZ"},
    // A payer, as it stands and inverted (counted as the rows without it
    // less those with it); one payer no claim has.
    {"CL", "", "", "P1"},  {"TRPD", "", "", "P2"}, {"TR", "", "", "P0"}, {"PD", "", "", "P3"},
    {"TRPD", "", "", "P9"}, {"CL", "", "", "P1", true}, {"TRPD", "", "", "P2", true}, {"TR", "ERR", "", "P0", true},
    {"PD", "CLN", "BC", "P3", true}, {"TRPD", "", "", "P9", true}, {"CL", "DEL", "", "P1", true},
};

// The last rows of the query from its end, at most 30, as a list's End key
// shows them.
std::vector<long> lastRows(RELATE4 r, DATA4 d) {
  std::vector<long> back;
  for (int rc = relate4bottom(r); rc == 0 && back.size() < 30; rc = relate4skip(r, -1)) back.push_back(d4recNo(d));
  return back;
}

// Every filter in each sort: the walk gives the scan's rows in order, the
// count is known from the tags' pages, and long skips land on the walk's rows.
void expectListFiltersCounted(RELATE4 r, DATA4 d, const std::string& round) {
  for (const ListFilter& f : kListFilters) {
    for (const char* sort : {"NAME+KEY", "KEY"}) {
      const std::string query = listQuery(f.location, f.status, f.lob, f.payer, f.invert);
      const std::string what = round + query + " by " + sort;
      ASSERT_EQ(relate4querySet(r, query.c_str()), 0) << what;
      ASSERT_EQ(relate4sortSet(r, sort), 0) << what;
      const std::vector<long> want = queryWalk(r, d);
      expectScannedRowsInOrder(d, query.c_str(), sort, want, what);
      EXPECT_EQ(relate4count(r), static_cast<long>(want.size())) << what;
      if (want.size() > 50) expectQuerySkipsMatch(r, d, want, what);  // its steps stay inside from 51 rows
      std::vector<long> tail(want.rbegin(), want.rbegin() + static_cast<long>(std::min<std::size_t>(30, want.size())));
      EXPECT_EQ(lastRows(r, d), tail) << what;
    }
  }
}

TEST(KeyCountsOfAList, StatusAndLobFiltersAreCountedFromTheirTags) {
  TempDir dir;
  Context c4;
  code4accessMode(c4, 1);
  DATA4 d = createList(c4, dir.file("list"));
  ASSERT_NE(d, 0u);
  std::mt19937 rng(17);
  for (int i = 0; i < 3000; ++i) appendListRow(d, rng);
  ASSERT_EQ(d4flush(d), 0);
  RELATE4 r = relate4init(d);
  ASSERT_NE(r, 0u);
  expectListFiltersCounted(r, d, "");
  relate4free(r, 0);
}

// Another process adds claims (the first of a status none had), deletes
// some and moves others to another status and line of business between
// two looks: the counts and the rows follow, also for a query that stood
// on its first row meanwhile and goes on to its end.
TEST(KeyCountsOfAList, AnotherProcessAddsDeletesAndChangesClaims) {
  TempDir dir;
  const std::string path = dir.file("list");
  {
    Context c4;
    DATA4 d = createList(c4, path);
    ASSERT_NE(d, 0u);
    std::mt19937 rng(23);
    for (int i = 0; i < 1500; ++i) appendListRow(d, rng);
    ASSERT_EQ(d4close(d), 0);
  }
  Context c4;
  setSharedWaiting(c4);
  DATA4 d = d4open(c4, path.c_str());
  ASSERT_NE(d, 0u);
  RELATE4 r = relate4init(d), standing = relate4init(d);
  ASSERT_NE(r, 0u);
  ASSERT_NE(standing, 0u);
  const std::string unprocessed = listQuery("CL", "UNP", "");
  ASSERT_EQ(relate4querySet(standing, unprocessed.c_str()), 0);
  ASSERT_EQ(relate4sortSet(standing, "NAME+KEY"), 0);
  for (int round = 0; round < 3; ++round) {
    const std::string what = "round " + std::to_string(round) + ": ";
    expectListFiltersCounted(r, d, what);
    ASSERT_EQ(relate4top(standing), 0) << what;
    ASSERT_TRUE(inChildProcess([&](CODE4 child) {
      DATA4 cd = d4open(child, path.c_str());
      if (!cd) return false;
      std::mt19937 rng(200 + round);
      for (int i = 0; i < 60; ++i) {
        appendListRow(cd, rng, i % 3 == 0 ? "ERF" : nullptr);
        d4unlock(cd);
      }
      const char* const moves[][2] = {{"ERR", "MCD"}, {"DEL", "MCA"}, {"UNP", "BC"}, {"CLN", "MCD"}};
      for (int i = 0; i < 120; ++i) {
        const long rec = 1 + static_cast<long>(rng() % static_cast<unsigned>(d4recCount(cd)));
        if (d4lock(cd, rec) != 0 || d4go(cd, rec) != 0) return false;
        if (i % 4 == 0) {
          d4delete(cd);
        } else {
          f4assign(d4field(cd, "STATUS"), moves[i % 4][0]);
          f4assign(d4field(cd, "C_LOB"), moves[i % 4][1]);
          if (i % 5 == 0) f4assign(d4field(cd, "LOCATION"), "PD");
        }
        if (d4flush(cd) != 0 || d4unlock(cd) != 0) return false;
      }
      return d4close(cd) == 0;
    })) << what;
    ASSERT_EQ(relate4querySet(r, unprocessed.c_str()), 0);
    ASSERT_EQ(relate4sortSet(r, "NAME+KEY"), 0);
    const std::vector<long> now = queryWalk(r, d);
    expectScannedRowsInOrder(d, unprocessed.c_str(), "NAME+KEY", now, what + unprocessed);
    EXPECT_EQ(relate4count(standing), static_cast<long>(now.size())) << what;
    EXPECT_EQ(lastRows(standing, d), lastRows(r, d)) << what;
  }
  expectListFiltersCounted(r, d, "after: ");
  relate4free(standing, 0);
  relate4free(r, 0);
  d4close(d);
}

// A reindex counts afresh: the counts after it are the walk's.
TEST_F(KeyCounts, ReindexCountsAfresh) {
  std::mt19937 rng(21);
  addRows(d, 300, rng);
  for (long rec = 1; rec <= d4recCount(d); rec += 7) {
    ASSERT_EQ(d4go(d, rec), 0);
    d4recall(d);
  }
  ASSERT_EQ(d4reindex(d), 0);
  for (const char* name : {"LIVE", "NOTADAMS", "NAMEKEY"}) {
    const std::vector<long> order = walk(d, name);
    ASSERT_EQ(d4tagSelect(d, d4tag(d, name)), 0);
    EXPECT_EQ(d4tagCount(d, nullptr, nullptr, 0), static_cast<long>(order.size())) << name;
    ASSERT_EQ(d4top(d), 0);
    ASSERT_EQ(d4skip(d, static_cast<long>(order.size()) / 2), 0);
    EXPECT_EQ(d4recNo(d), order[order.size() / 2]) << name;
  }
}

}  // namespace

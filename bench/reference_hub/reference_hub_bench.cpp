// The reference hub's lists over 200,000 patients and 100,000 professional
// providers: opening a selection list on a start row, and each keystroke of
// a starting-with filter (patient PCN and name; professional provider
// selection with a billing role and a LOB, by name and by ID), each up to
// the first screen of rows (25) read. SQLite answers the same with its
// indexed queries limited to one screen, in the same run; the run ends with
// the time ratios. The goal is under 30 ms each.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/engine/ratio_main.h"
#include "bench/temp_folder.h"
#include "common/lob_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/testing/test_paths.h"
#include "platform/usersettings/user_settings.h"
#include "reference/parties/hub/lists/hub_lists.h"

namespace {

namespace hub = reference::parties::hub;

constexpr int kPatients = 200000;
constexpr int kProviders = 100000;
// The SQLite queries write the same 25 as a literal in their LIMIT, so a change here has to be
// made there too.
constexpr int kScreen = 25;
// Picked by row number modulo 4. MCB has to stay first, because BillingMcbProvider counts on
// multiples of 4 having it.
const char* kLobs[] = {"MCB", "COM", "BSA", "MCD"};
// Picked by row number modulo 3, the same remainder that decides the billing role, so the S rows
// are exactly those with role N.
const char* kTypes[] = {"G", "I", "S"};

// One folder for the whole process, built on first use; the tables, the settings and the SQLite
// file go below it.
benchsupport::TempFolder& folder() {
  static benchsupport::TempFolder f("reference-hub-bench");
  return f;
}
std::string dataDir() { return folder().path + "data/"; }
std::string sqlitePath() { return folder().path + "hub.sqlite"; }

// Three letters spread over the rows, so that prefixes of 1 to 4
// characters select from thousands of rows down to a few.
std::string Letters(int i) {
  // The first letter changes fastest: row 0 gives AAA, row 1 BAA, row 26 ABA and row 703 BBB. The
  // pattern repeats after 17,576 rows.
  std::string s;
  s += static_cast<char>('A' + i % 26);
  s += static_cast<char>('A' + (i / 26) % 26);
  s += static_cast<char>('A' + (i / 676) % 26);
  return s;
}
// Row 1 gives 00007919 and row 20,000 gives 58380000. The factor shares no divisor with
// 100,000,000, so no two patients get the same PCN, while neighbouring rows lie far apart in PCN
// order.
std::string PatientPCN(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", static_cast<int>((static_cast<long long>(i) * 7919) % 100000000));
  return text;
}
// Row 1 gives BAASON 1. The fourth character is always S, so a fourth keystroke narrows nothing
// beyond the third.
std::string PatientLast(int i) { return Letters(i) + "SON " + std::to_string(i % 97); }
bool PatientActive(int i) { return i % 10 != 0; }
// Works like PatientPCN with nine digits. The product needs the wider type: row 99,999 gives
// 10,472,795,271, which does not fit an int, and is cut to 472795271.
std::string ProviderID(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%09d", static_cast<int>((static_cast<long long>(i) * 104729) % 1000000000));
  return text;
}
// Row 1 takes the letters of 7 and gives HAA MEDICAL GROUP 1.
std::string ProviderName(int i) { return Letters(i * 7) + " MEDICAL GROUP " + std::to_string(i % 89); }
const char* ProviderLob(int i) { return kLobs[i % 4]; }
// Two rows of three can bill: remainders 0 and 1 give Y, remainder 2 gives N.
const char* ProviderRole(int i) { return i % 3 == 2 ? "N" : "Y"; }

// An active patient / a billing MCB provider near row i.
int ActivePatient(long call) {
  // Every tenth row is inactive, and the row after it is active. Call 10 lands on 47,290 and moves
  // to 47,291. The highest inactive row is 199,990, so the step stays inside the table.
  int i = static_cast<int>((call * 104729) % kPatients);
  return PatientActive(i) ? i : i + 1;
}
int BillingMcbProvider(long call) {
  int i = static_cast<int>((call * 7919) % kProviders);
  // Rounds down to a multiple of 12, which meets both conditions at once and cannot go below 0.
  // Call 1 lands on 7,919 and becomes 7,908.
  i -= i % 12;  // i % 4 == 0 (MCB) and i % 3 == 0 (billing)
  return i;
}

// The typed texts: every prefix of a row's value, one keystroke each.
std::string Keystroke(long call, const std::string& text) { return text.substr(0, static_cast<std::size_t>(call % 4) + 1); }

// Appends through the engine with the index closed, then builds the tags by
// sorting.
template <class Fill>
void FillTable(const std::string& name, int rows, Fill fill) {
  CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  // Keeps d4open from opening the index along with the table, so the appends below do not have to
  // maintain the tags row by row.
  code4autoOpen(c4, 0);
  const std::string dbf = dataDir() + name + ".DBF";
  DATA4 d = d4open(c4, dbf.c_str());
  for (int i = 0; i < rows; ++i) {
    d4appendStart(d, 0);
    // Empties the buffer, so that the fill callback has to assign only the fields it cares about
    // and nothing carries over from the row before.
    d4blank(d);
    fill(d, i);
    d4append(d);
  }
  // The index is opened only now, after the last append. Its tags know nothing of the new rows
  // until the reindex, so the two calls belong together.
  i4open(d, (dataDir() + name + ".MDX").c_str());
  d4reindex(d);
  d4close(d);
  code4initUndo(c4);
}

void Assign(DATA4 d, const char* field, const std::string& value) { f4assign(d4field(d, field), value.c_str()); }

// Builds both tables once, with the values coming from the same row functions that fill SQLite, so
// the two sides search the same data. The engine comes before the database that is given its
// address and so outlives it.
struct Tables {
  dbaccess::TCBEngine engine{"cbeReferenceHubBench"};
  dbaccess::TCBDataBase db{core::kMainDataBaseName};

  Tables() {
    std::filesystem::create_directories(dataDir());
    // Has to come before the setting is written, so that the write goes to the bench folder's
    // configuration.
    setenv("XDG_CONFIG_HOME", (folder().path + "config").c_str(), 1);
    platform::UserSettings().writeString("General", "DataDirectory", dataDir());
    common::ResetLobInfoCaches();
    db.SetCBEngine(&engine);
    db.SetDataPath(dataDir());
    db.StruFile = kestr::testing::kInstallStru;
    dbaccess::TCBDataDictionary dict("cbdReferenceHubBench");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    dict.SelectDescription("Patients");
    dict.SelectDescription("Professional Providers");
    // FillTable opens existing table and index files, so the structures have to be in place before
    // it runs.
    dict.UpdateStructures();
    FillTable("PATIENT", kPatients, [](DATA4 d, int i) {
      Assign(d, "PT_PCN", PatientPCN(i));
      Assign(d, "PT_FLAG", PatientActive(i) ? "Y" : "N");
      Assign(d, "PT_L_NAME", PatientLast(i));
      Assign(d, "PT_F_NAME", Letters(i / 3));
      Assign(d, "PT_PRI_LOB", "MCA");
    });
    FillTable("BSPROV", kProviders, [](DATA4 d, int i) {
      // The record sequence is the row number plus 1; the open-on-start benchmarks add the same 1
      // to name their start row.
      f4assignLong(d4field(d, "P_RECSEQ"), i + 1);
      // Four rows in a row share a provider sequence, one for each LOB: rows 0 to 3 are provider 1
      // under MCB, COM, BSA and MCD.
      f4assignLong(d4field(d, "P_PROVSEQ"), i / 4 + 1);
      Assign(d, "P_ID", ProviderID(i));
      Assign(d, "P_G_LNAME", ProviderName(i));
      Assign(d, "P_ID_LOB", ProviderLob(i));
      Assign(d, "P_ROLEBILL", ProviderRole(i));
      Assign(d, "P_TYPE", kTypes[i % 3]);
      Assign(d, "P_GRPNUM", "GRP" + std::to_string(i % 50));
    });
  }
};

// The fill runs on the first call only. The benchmarks call this before their loops, which keeps
// it out of the measured time, and the database stays open for all of them.
Tables& tables() {
  static Tables t;
  return t;
}

// The grid's columns of one screen from the current row on.
int ReadScreen(dbaccess::TCBDataSet& d, const char* const* fields) {
  int rows = 0;
  std::string value;
  // Ends at 25 rows or at the end of the set, whichever comes first, so a narrow filter may give
  // fewer. Next also runs after the last row counted, which leaves the set one row past the
  // screen.
  for (; !d.Eof() && rows < kScreen; d.Next()) {
    // Fetches each field as text up to the null pointer that ends the list; the values themselves
    // are not used.
    for (const char* const* f = fields; *f; ++f) value = d.FieldAsString(*f);
    ++rows;
  }
  return rows;
}
// The closing nullptr is what stops ReadScreen. The columns are those the SQLite queries select,
// in the same order, so a column added here belongs there too.
const char* const kPatientColumns[] = {"PT_PCN", "PT_L_NAME", "PT_F_NAME", "PT_MID_INT", "PT_PRI_LOB", nullptr};
const char* const kProviderColumns[] = {"P_ID_LOB", "P_TYPE", "P_G_LNAME", "P_ID", "P_ID_PAYER", "P_GRPNUM", nullptr};

// Limits the list to billing MCB providers, the rows BillingMcbProvider picks from. The callers
// pass sort 0 for names and 1 for IDs, and a record sequence of 0 when they have no start row.
hub::Provider1500HubList& SetUpProviderSelection(hub::Provider1500HubList& list, std::uint8_t sort,
                                                 std::int32_t recSeq) {
  reference::parties::TProvider1500SelectionOptions o;
  o.RoleBill = "Y";
  o.LOB = "MCB";
  o.SortOrder = sort;
  o.StartRecSeq = recSeq;
  list.SetSelectionOptions(o);
  return list;
}

// ---- The engine ----

void Engine_PatientOpenOnStart(benchmark::State& state) {
  tables();
  long call = 0, rows = 0;
  for (auto _ : state) {
    // New lists in each pass, so every open starts from nothing; creating and destroying them is
    // part of the measured time.
    hub::HubLists lists;
    reference::parties::TPatientSelectionOptions o;
    o.SortOrder = 0;  // by name, found through the PCN
    // The patient has to be an active one, as in the SQLite query that looks for the same start
    // row.
    o.StartPCN = PatientPCN(ActivePatient(call++));
    lists.Patients.SetSelectionOptions(o);
    hub::OpenActivePageList(lists, hub::ReferencePage::Patient);
    rows += ReadScreen(lists.Patients.DataSet(), kPatientColumns);
  }
  // Catches a run that read nothing at all; single screens may be short or empty without an error.
  if (rows == 0) state.SkipWithError("no rows");
}

// Opens the list and picks the filter once, outside the loop, so that a pass measures just the
// text change and the screen read after it.
void PatientTyping(benchmark::State& state, bool name) {
  tables();
  hub::PatientHubList list;
  list.SetSelectionOptions({});
  list.Open();
  list.ClickFilter(name ? hub::PatientFilter::Name : hub::PatientFilter::PCN);
  long call = 0, rows = 0;
  for (auto _ : state) {
    // Four calls share a row: calls 0 to 3 type one to four characters of its value, then call 4
    // moves to the next row and starts again with one.
    const int row = ActivePatient(call / 4);
    const std::string text = Keystroke(call++, name ? PatientLast(row) : PatientPCN(row));
    if (name)
      list.NameTextChanged(text);
    else
      list.PcnTextChanged(text);
    rows += ReadScreen(list.DataSet(), kPatientColumns);
  }
  if (rows == 0) state.SkipWithError("no rows");
}
void Engine_PatientPcnKeystroke(benchmark::State& state) { PatientTyping(state, false); }
void Engine_PatientNameKeystroke(benchmark::State& state) { PatientTyping(state, true); }

void Engine_ProviderOpenOnStart(benchmark::State& state) {
  tables();
  long call = 0, rows = 0;
  for (auto _ : state) {
    hub::HubLists lists;
    // Plus 1 because the record sequences start at 1 while the rows count from 0.
    SetUpProviderSelection(lists.Providers1500, 0, BillingMcbProvider(call++) + 1);
    hub::OpenActivePageList(lists, hub::ReferencePage::Provider1500);
    rows += ReadScreen(lists.Providers1500.DataSet(), kProviderColumns);
  }
  if (rows == 0) state.SkipWithError("no rows");
}

void ProviderTyping(benchmark::State& state, bool name) {
  tables();
  hub::Provider1500HubList list;
  SetUpProviderSelection(list, name ? 0 : 1, 0);
  list.Open();
  // The provider timings are meant for a list with its compound sorts off. If they are on, the run
  // is marked as an error and the loop below does not start.
  if (list.CompoundSortsEnabled()) state.SkipWithError("the large-table rule did not apply");
  list.ClickFilter(name ? hub::ProviderFilter::Name : hub::ProviderFilter::ID);
  long call = 0, rows = 0;
  for (auto _ : state) {
    const int row = BillingMcbProvider(call / 4);
    const std::string text = Keystroke(call++, name ? ProviderName(row) : ProviderID(row));
    if (name)
      list.NameTextChanged(text);
    else
      list.IdTextChanged(text);
    rows += ReadScreen(list.DataSet(), kProviderColumns);
  }
  if (rows == 0) state.SkipWithError("no rows");
}
void Engine_ProviderNameKeystroke(benchmark::State& state) { ProviderTyping(state, true); }
void Engine_ProviderIdKeystroke(benchmark::State& state) { ProviderTyping(state, false); }

// ---- SQLite ----

void exec(sqlite3* db, const char* sql) {
  // SQLite sets this only on failure and leaves the freeing to the caller. A failed statement is
  // printed and the build goes on with the next step.
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

// The rest of a row, so that SQLite's rows are as wide as the tables' records
// (PATIENT 3,834 bytes, BSPROV 1,571).
const std::string kPatientRest(3700, ' ');
const std::string kProviderRest(1450, ' ');

// The connection is made and filled on first use and stays open for the whole run, so pages cached
// by one query serve the next. That differs from a benchmark that opens the database for every
// call.
sqlite3* sqliteDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    // sqlite3_open creates the file but not the directory it goes in.
    std::filesystem::create_directories(folder().path);
    sqlite3_open(sqlitePath().c_str(), &d);
    // A negative cache size counts in KiB, so this is 256 MiB. The patients' filler alone is 740
    // MB, so the whole table cannot sit in the cache.
    exec(d, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
    // The indexes for the screens put the columns compared for equality first and the sorted ones
    // after them. A query can then start at its lower bound, walk in order and stop after 25 rows
    // without sorting.
    exec(d,
         "CREATE TABLE patient(pcn TEXT, flag TEXT, lname TEXT, fname TEXT, mi TEXT, lob TEXT, rest TEXT);"
         "CREATE INDEX patient_pcn ON patient(pcn);"
         "CREATE INDEX patient_name ON patient(lname, fname, mi);"
         "CREATE INDEX patient_actpcn ON patient(flag, pcn);"
         "CREATE INDEX patient_actname ON patient(flag, lname, fname, mi);"
         "CREATE TABLE provider(recseq INTEGER, provseq INTEGER, id TEXT, name TEXT, lob TEXT, payer TEXT,"
         " rolebill TEXT, type TEXT, grpnum TEXT, rest TEXT);"
         "CREATE INDEX provider_recseq ON provider(recseq);"
         "CREATE INDEX provider_rblonm ON provider(rolebill, lob, name);"
         "CREATE INDEX provider_rbloid ON provider(rolebill, lob, id);");
    // A single transaction for both tables spares a commit for each row.
    exec(d, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO patient VALUES(?1, ?2, ?3, ?4, '', 'MCA', ?5)", -1, &st, nullptr);
    for (int i = 0; i < kPatients; ++i) {
      const std::string pcn = PatientPCN(i), last = PatientLast(i), first = Letters(i / 3);
      sqlite3_bind_text(st, 1, pcn.c_str(), -1, SQLITE_TRANSIENT);
      // The flag is a string literal and outlives the statement, so it needs no copy; the values
      // built in this pass do.
      sqlite3_bind_text(st, 2, PatientActive(i) ? "Y" : "N", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 3, last.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, first.c_str(), -1, SQLITE_TRANSIENT);
      // The filler is a constant at file scope, so SQLite can read it in place instead of copying
      // 3,700 bytes for each row.
      sqlite3_bind_text(st, 5, kPatientRest.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The same variable serves the second insert, which is possible because the first statement
    // was finalized just above.
    sqlite3_prepare_v2(d, "INSERT INTO provider VALUES(?1, ?2, ?3, ?4, ?5, '', ?6, ?7, ?8, ?9)", -1, &st, nullptr);
    for (int i = 0; i < kProviders; ++i) {
      const std::string id = ProviderID(i), name = ProviderName(i), group = "GRP" + std::to_string(i % 50);
      sqlite3_bind_int(st, 1, i + 1);
      // Uses the engine table's formula, so four rows share a sequence here as well.
      sqlite3_bind_int(st, 2, i / 4 + 1);
      sqlite3_bind_text(st, 3, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, ProviderLob(i), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 6, ProviderRole(i), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 7, kTypes[i % 3], -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 8, group.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 9, kProviderRest.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(d, "COMMIT");
    return d;
  }();
  return db;
}

// One screen of a query: prepare, bind the texts, read every column, finalize.
int sqliteScreen(const char* sql, std::initializer_list<std::string> binds) {
  sqlite3_stmt* st = nullptr;
  // Preparing is repeated for each screen and so counts in the measured time.
  sqlite3_prepare_v2(sqliteDb(), sql, -1, &st, nullptr);
  int n = 1;
  // Parameters are numbered from 1, in the order of the list.
  for (const std::string& b : binds) sqlite3_bind_text(st, n++, b.c_str(), -1, SQLITE_TRANSIENT);
  int rows = 0;
  std::string value;
  // Nothing here stops at a screen; the LIMIT in the query does.
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      value.assign(t ? reinterpret_cast<const char*>(t) : "");
    }
  }
  sqlite3_finalize(st);
  return rows;
}

// One row's columns by a query.
std::vector<std::string> sqliteRow(const char* sql, const std::string& bind) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(sqliteDb(), sql, -1, &st, nullptr);
  sqlite3_bind_text(st, 1, bind.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::string> out;
  // Takes the first row only. With no match the vector stays empty, which the callers notice by
  // its size.
  if (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
  sqlite3_finalize(st);
  return out;
}

void Sqlite_PatientOpenOnStart(benchmark::State& state) {
  sqliteDb();
  long call = 0, rows = 0;
  for (auto _ : state) {
    // The start row through its PCN, then the screen in name order from it.
    const auto start = sqliteRow("SELECT lname, fname, mi FROM patient WHERE flag = 'Y' AND pcn = ?1",
                                 PatientPCN(ActivePatient(call++)));
    // Three columns mean that the patient was found. Otherwise the pass reads no screen and adds
    // no rows.
    if (start.size() != 3) continue;
    // The row comparison goes column by column, so a patient with the same last name and a later
    // first name still follows. The start row itself is included. The flag is fixed by the WHERE
    // and stands in the ORDER BY to match the index.
    rows += sqliteScreen("SELECT pcn, lname, fname, mi, lob FROM patient WHERE flag = 'Y' AND (lname, fname, mi) >="
                         " (?1, ?2, ?3) ORDER BY flag, lname, fname, mi LIMIT 25",
                         {start[0], start[1], start[2]});
  }
  if (rows == 0) state.SkipWithError("no rows");
}

void SqlitePatientTyping(benchmark::State& state, bool name) {
  sqliteDb();
  long call = 0, rows = 0;
  for (auto _ : state) {
    const int row = ActivePatient(call / 4);
    const std::string text = Keystroke(call++, name ? PatientLast(row) : PatientPCN(row));
    // Turns the prefix into a range: BA runs up to BA and 18 Z's. The generated values hold
    // digits, spaces and capitals, and none of these sorts after Z, so what begins with the prefix
    // falls inside. The text has at most four characters, so the subtraction cannot go below 0.
    const std::string high = text + std::string(20 - text.size(), 'Z');
    rows += sqliteScreen(name ? "SELECT pcn, lname, fname, mi, lob FROM patient WHERE flag = 'Y' AND lname >= ?1"
                                " AND lname <= ?2 ORDER BY flag, lname, fname, mi LIMIT 25"
                              : "SELECT pcn, lname, fname, mi, lob FROM patient WHERE flag = 'Y' AND pcn >= ?1"
                                " AND pcn <= ?2 ORDER BY flag, pcn LIMIT 25",
                         {text, high});
  }
  if (rows == 0) state.SkipWithError("no rows");
}
void Sqlite_PatientPcnKeystroke(benchmark::State& state) { SqlitePatientTyping(state, false); }
void Sqlite_PatientNameKeystroke(benchmark::State& state) { SqlitePatientTyping(state, true); }

void Sqlite_ProviderOpenOnStart(benchmark::State& state) {
  sqliteDb();
  long call = 0, rows = 0;
  for (auto _ : state) {
    // The number is bound as text. The column is declared INTEGER, so SQLite converts the text to
    // a number before it compares.
    const auto start =
        sqliteRow("SELECT name FROM provider WHERE recseq = ?1", std::to_string(BillingMcbProvider(call++) + 1));
    if (start.size() != 1) continue;
    // Continues in name order from the start provider, which is included, and stays within the
    // billing MCB rows.
    rows += sqliteScreen("SELECT lob, type, name, id, payer, grpnum FROM provider WHERE rolebill = 'Y' AND lob = 'MCB'"
                         " AND name >= ?1 ORDER BY rolebill, lob, name LIMIT 25",
                         {start[0]});
  }
  if (rows == 0) state.SkipWithError("no rows");
}

void SqliteProviderTyping(benchmark::State& state, bool name) {
  sqliteDb();
  long call = 0, rows = 0;
  for (auto _ : state) {
    const int row = BillingMcbProvider(call / 4);
    const std::string text = Keystroke(call++, name ? ProviderName(row) : ProviderID(row));
    // The same upper bound as for patients, padded to 60 characters for names and 15 for IDs. Both
    // are longer than any generated value and than the four characters typed.
    const std::string high = text + std::string((name ? 60 : 15) - text.size(), 'Z');
    rows += sqliteScreen(name ? "SELECT lob, type, name, id, payer, grpnum FROM provider WHERE rolebill = 'Y'"
                                " AND lob = 'MCB' AND name >= ?1 AND name <= ?2 ORDER BY rolebill, lob, name LIMIT 25"
                              : "SELECT lob, type, name, id, payer, grpnum FROM provider WHERE rolebill = 'Y'"
                                " AND lob = 'MCB' AND id >= ?1 AND id <= ?2 ORDER BY rolebill, lob, id LIMIT 25",
                         {text, high});
  }
  if (rows == 0) state.SkipWithError("no rows");
}
void Sqlite_ProviderNameKeystroke(benchmark::State& state) { SqliteProviderTyping(state, true); }
void Sqlite_ProviderIdKeystroke(benchmark::State& state) { SqliteProviderTyping(state, false); }

// Each engine benchmark is followed by its SQLite counterpart, named alike after the prefix. The
// first of each kind to run also builds that side's data, before its timed loop.
BENCHMARK(Engine_PatientOpenOnStart)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_PatientOpenOnStart)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_PatientPcnKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_PatientPcnKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_PatientNameKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_PatientNameKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_ProviderOpenOnStart)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_ProviderOpenOnStart)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_ProviderNameKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_ProviderNameKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_ProviderIdKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_ProviderIdKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }

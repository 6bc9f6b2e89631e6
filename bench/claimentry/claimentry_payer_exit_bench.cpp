// Leaving PayerID1 of an institutional claim after a change, through the
// headless view as the form does it: the payer retrieval by the claim's LOB,
// the payer panel's fill and stores into the payer row, the unique provider
// retrieval and the field exit running the payer ID's field rules out of a
// base of 500 rules, on a claim of 100 lines. The ID alternates between two
// payers so that every exit retrieves. SQLite in the same run looks the
// payer and the provider up by the same keys (indexed), writes the same
// payer row columns and evaluates the same field rules on the row as one
// prepared statement. Goal: at most 5 ms per exit. Prints the medians of
// several runs and the ratio.
#include <stdlib.h>

#include <fstream>
#include <random>

#include "bench/claimentry/claimentry_support.h"
#include "claims/framework/headless_form_view.h"
#include "claims/institutional/form/institutional_form_context.h"
#include "claims/institutional/header/header_handlers.h"
#include "claims/institutional/header/tests/header_test_form.h"
#include "common/lob_lists.h"
#include "core/core_state.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "edits/edit_session.h"
#include "edits/reference_tables.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/usersettings/user_settings.h"

namespace {

using namespace claimentry_bench;
namespace doc = claims::institutional::document;
namespace header = claims::institutional::header;

// Both sides use this number: ClaimRows keys the claim's rows by it, the document loads it and the
// peer binds it in its WHERE clauses.
constexpr long kClaim = 100;
constexpr int kLines = 100;
// Must stay even. The exits alternate between two IDs, so an odd count would end one run on the ID
// the next run begins with, and that exit would change nothing.
constexpr int kExits = 200;
// The first twelve of the sixty payer rules go to CP_PAYID at level F. These are the ones the peer
// joins into its rules statement.
constexpr int kPayerIdRules = 12;
const char* const kPayerIds[] = {"11111", "22222"};

struct Rule {
  std::string file, field, level, edit;
};

// 500 plain comparisons: header 200, lines 150, payers 60 (the payer ID's
// field rules first), codes 40, names 50.
std::vector<Rule> RuleBase() {
  const std::map<std::string, std::vector<std::string>> fields = {
      {"BCCLAIM", {"C_LOB", "C_TOB", "C_PCN", "C_PATLNAME"}},
      {"BCLINES", {"L_HCPCS", "L_REVCD", "L_MOD1"}},
      {"BCCPAYER", {"CP_PAYID", "CP_PAYLOB", "CP_PAYNAME", "CP_PROVID"}},
      {"BCCCODES", {"CD_CODE", "CD_TYPE"}},
      {"BCRECNM", {"NM_LNAME", "NM_FNAME"}}};
  // The seed is fixed, so each execution of the benchmark gets the same 500 rules and its figures
  // can be compared with earlier ones. Adding or moving a random() call below changes the rules
  // that follow it.
  std::mt19937 random(57);
  std::vector<Rule> rules;
  for (const auto& [file, count] : std::vector<std::pair<std::string, int>>{
           {"BCCLAIM", 200}, {"BCLINES", 150}, {"BCCPAYER", 60}, {"BCCCODES", 40}, {"BCRECNM", 50}}) {
    const auto& names = fields.at(file);
    for (int i = 0; i < count; ++i) {
      Rule r;
      r.file = file;
      const bool payerId = file == "BCCPAYER" && i < kPayerIdRules;
      r.field = payerId ? "CP_PAYID" : names[random() % names.size()];
      // A random pick of CP_PAYID is moved to another field, so the payer ID has exactly
      // kPayerIdRules rules and not a number that depends on the seed.
      if (!payerId && r.field == "CP_PAYID") r.field = "CP_PAYNAME";
      // The condition reads as (payerId || random() % 2), so a payer ID rule is at level F without
      // drawing a number, and the others are F or A by the draw.
      r.level = payerId || random() % 2 ? "F" : "A";
      const std::string k = std::to_string(random() % 1000);
      // Both forms hold for the payer IDs used here: a length is never below zero, and "11111"
      // differs from a value such as 'Z57'. The rules cost evaluation time without being meant to
      // fail.
      r.edit = random() % 2 ? "LEN(TRIM(" + r.field + "))>=0" : r.field + "<>'Z" + k + "'";
      rules.push_back(r);
    }
  }
  return rules;
}

std::vector<Row> ClaimRows() {
  const std::string n = std::to_string(kClaim);
  std::vector<Row> rows;
  rows.push_back({"BCCLAIM", {{"CLAIM", n}, {"STATUS", "UNP"}, {"C_LOB", "MCA"}, {"C_PATLNAME", "Lindqvist"}}});
  // All three payer rows start with the first ID and differ in sequence, "01" to "03". The peer
  // updates and tests only the "01" row.
  for (int p = 1; p <= 3; ++p)
    rows.push_back({"BCCPAYER", {{"CP_CLAIM", n}, {"CP_PAYSEQ", "0" + std::to_string(p)}, {"CP_PAYID", kPayerIds[0]}}});
  for (int l = 1; l <= kLines; ++l)
    rows.push_back({"BCLINES", {{"CLAIM", n}, {"LINE", std::to_string(l)}, {"L_REVCD", "0250"}, {"L_UNITS", "2"},
                                {"L_TOTCHGS", "120.5"}}});
  // Reference rows: each payer ID under the claim's LOB and another one,
  // a provider for each, and some others around them.
  for (int p = 0; p < 500; ++p) {
    // The first two reference payers carry the IDs the exits switch between. The rest run from
    // 30002 to 30499 and only give the lookups something to search through.
    const std::string id = p < 2 ? kPayerIds[p] : std::to_string(30000 + p);
    // Two rows share each payer ID, so a lookup by ID alone would find two. The LOB has to be part
    // of the key to reach one row.
    for (const char* lob : {"MCA", "COM"})
      rows.push_back({"PAYER", {{"PAYID", id}, {"PAYLOB", lob}, {"PAYFULDESC", "PAYER " + id + " " + lob},
                                {"PAYADDR1", "1 MAIN ST"}, {"PAYCITY", "AUSTIN"}, {"PAYSTATE", "TX"},
                                {"PAYZIP", "78701"}, {"PAYSOURCE", "C"}}});
    // One provider per payer under MCA, so the provider lookup finds a single match and its values
    // are filled in. main checks this NPI at the end.
    rows.push_back({"BCPROV", {{"P_RECSEQ", std::to_string(p + 1)}, {"P_ID", "PRV" + std::to_string(p)},
                               {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", id}, {"P_NPI", "1234567893"},
                               {"P_PROVSOF", "Y"}, {"P_ACPTASN", "A"}}});
  }
  return rows;
}

// The payer file's columns the fill writes into the payer row.
const char* const kFillColumns[][2] = {
    {"CP_PAYID", "PAYID"},     {"CP_PAYLOB", "PAYLOB"},   {"CP_PAYNAME", "PAYFULDESC"}, {"CP_PADDR1", "PAYADDR1"},
    {"CP_PADDR2", "PAYADDR2"}, {"CP_PCITY", "PAYCITY"},   {"CP_PSTATE", "PAYSTATE"},   {"CP_PZIP", "PAYZIP"},
    {"CP_PAYSRCE", "PAYSOURCE"}};

std::string Text(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  // SQLite returns a null pointer for SQL NULL, which a std::string cannot be built from, so NULL
  // becomes an empty string. The copy matters too, as SQLite's buffer goes away with the next step
  // or reset.
  return t ? reinterpret_cast<const char*>(t) : "";
}

struct Peer {
  // Borrowed from SqlitePeer, which closes it. This object has to be destroyed first, because a
  // connection with unfinalized statements does not close.
  sqlite3* db;
  sqlite3_stmt *payer = nullptr, *provider = nullptr, *update = nullptr, *rules = nullptr;
  Peer(sqlite3* d, const std::vector<Rule>& base) : db(d) {
    sqlite3_exec(db,
                 "CREATE INDEX PAYER_ID ON PAYER(PAYID, PAYLOB);"
                 "CREATE INDEX BCPROV_LP ON BCPROV(P_ID_LOB, P_ID_PAYER);"
                 "CREATE INDEX BCCPAYER_S ON BCCPAYER(CP_CLAIM, CP_PAYSEQ);",
                 nullptr, nullptr, nullptr);
    std::string select;
    // The columns are selected in the order of kFillColumns, and the UPDATE below sets its targets
    // in that same order, so value i read here belongs to placeholder i + 1 there.
    for (const auto& c : kFillColumns) select += std::string(select.empty() ? "" : ",") + c[1];
    sqlite3_prepare_v2(db, ("SELECT " + select + " FROM PAYER WHERE PAYID=? AND PAYLOB=?").c_str(), -1, &payer,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT P_RECSEQ, P_ID, P_NPI, P_PROVSOF, P_ACPTASN FROM BCPROV"
                       " WHERE P_ID_LOB=? AND P_ID_PAYER=?",
                       -1, &provider, nullptr);
    std::string set;
    for (const auto& c : kFillColumns) set += std::string(set.empty() ? "" : ",") + c[0] + "=?";
    // Placeholders 1 to 9 are the fill columns, 10 to 14 the provider columns in the order of the
    // provider SELECT, and 15 is the claim number. A column added to either list shifts the ones
    // after it.
    set += ",CP_PROVREC=?,CP_PROVID=?,CP_PROVNPI=?,CP_PROVSOF=?,CP_PRVASSN=?,CP_ICNDCN='',CP_TRAUTH2='',"
           "CP_TRAUTP2='',CP_TRAUTH3='',CP_TRAUTP3='',CP_AUTHNO1='',CP_AUTHNO2='',CP_AUTHNO3=''";
    sqlite3_prepare_v2(db, ("UPDATE BCCPAYER SET " + set + " WHERE CP_CLAIM=? AND CP_PAYSEQ='01'").c_str(), -1,
                       &update, nullptr);
    std::string tests;
    for (const Rule& r : base)
      if (r.file == "BCCPAYER" && r.field == "CP_PAYID" && r.level == "F") {
        std::string t = r.edit;
        // "LEN(TRIM(" is nine characters, so substr(9) keeps the rest: LEN(TRIM(CP_PAYID))>=0
        // becomes length(trim(CP_PAYID))>=0, which SQLite understands. The <> rules are valid in
        // both as they are.
        if (t.starts_with("LEN(TRIM(")) t = "length(trim(" + t.substr(9);
        tests += std::string(tests.empty() ? "" : " AND ") + "(" + t + ")";
      }
    // The rules form one AND expression, so the single result column is 1 when all of them hold
    // and 0 when one fails.
    sqlite3_prepare_v2(db, ("SELECT " + tests + " FROM BCCPAYER WHERE CP_CLAIM=? AND CP_PAYSEQ='01'").c_str(), -1,
                       &rules, nullptr);
  }
  ~Peer() {
    for (sqlite3_stmt* s : {payer, provider, update, rules}) sqlite3_finalize(s);
  }
  // Returns -1 when the payer is not found, else the outcome of the rules on the updated row, 1 or
  // 0. The UPDATE comes before the rules so that they see the new payer ID.
  int Exit(const char* id) {
    int result = 0;
    // The statements are left where the previous call stopped. SQLite refuses to bind to a
    // statement that has been stepped and not reset, so each one is reset before its binds.
    sqlite3_reset(payer);
    sqlite3_bind_text(payer, 1, id, -1, SQLITE_STATIC);
    sqlite3_bind_text(payer, 2, "MCA", -1, SQLITE_STATIC);
    if (sqlite3_step(payer) != SQLITE_ROW) return -1;
    std::vector<std::string> values;
    // The 9 is the number of entries in kFillColumns and has to change with it.
    for (int i = 0; i < 9; ++i) values.push_back(Text(payer, i));
    sqlite3_reset(provider);
    sqlite3_bind_text(provider, 1, "MCA", -1, SQLITE_STATIC);
    sqlite3_bind_text(provider, 2, id, -1, SQLITE_STATIC);
    std::vector<std::string> prov;
    int found = 0;
    while (sqlite3_step(provider) == SQLITE_ROW) {
      // A second match is enough to know that the provider is not unique. With found at 2 the five
      // provider columns are written empty, just as when none was found.
      if (++found > 1) break;
      for (int i = 0; i < 5; ++i) prov.push_back(Text(provider, i));
    }
    sqlite3_reset(update);
    int k = 1;
    // SQLITE_TRANSIENT makes SQLite copy the text. The strings die when this call returns, while
    // the bindings stay on the statement until the next one.
    for (const std::string& v : values) sqlite3_bind_text(update, k++, v.c_str(), -1, SQLITE_TRANSIENT);
    for (int i = 0; i < 5; ++i)
      sqlite3_bind_text(update, k++, found == 1 ? prov[static_cast<std::size_t>(i)].c_str() : "", -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(update, k, kClaim);
    sqlite3_step(update);
    sqlite3_reset(rules);
    sqlite3_bind_int64(rules, 1, kClaim);
    if (sqlite3_step(rules) == SQLITE_ROW) result = sqlite3_column_int(rules, 0);
    return result;
  }
};

void WriteRules(const std::vector<Rule>& rules) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("EDIT");
  t.Open();
  // Numbers the rules 1 to 500 across all files, which also gives each a distinct name, R1 to
  // R500.
  int seq = 0;
  for (const Rule& r : rules) {
    t.AppendStart();
    t.ReplaceString("FILE", r.file);
    t.ReplaceString("FIELD", r.field);
    t.ReplaceString("FF_LEVEL", r.level);
    t.ReplaceInteger("SEQ", ++seq);
    t.ReplaceString("NAME", "R" + std::to_string(seq));
    t.ReplaceString("LEVEL", "9");
    t.ReplaceString("STATUS", "P");
    t.ReplaceMemo("EDIT", r.edit);
    t.ReplaceMemo("MESSAGE", "Rule " + std::to_string(seq) + " failed for " + r.file + "->" + r.field);
    t.AppendEnd();
  }
  t.Close();
}

}  // namespace

int main() {
  // Declared first so that it is destroyed last, after the objects below have let go of the files
  // inside it.
  Folder folder;
  const std::string dir = folder.path + "data/";
  // Set before UserSettings is first used, so that the data directory is written to settings in
  // the scratch folder and not to the user's own.
  setenv("XDG_CONFIG_HOME", (folder.path + "config").c_str(), 1);
  platform::UserSettings().writeString("General", "DataDirectory", dir);
  core::Core& c = core::core();
  c.folders = {dir, dir, dir, dir, dir};
  platform::RecordingInteraction ui;
  platform::ScopedInteraction uiScope(ui);

  // The constructor also creates the data folder, so it has to come before the LOB file and the
  // SQLite database are written there.
  EngineRun run(dir, core::recordsets::kClaimTablesUB92);
  {
    dbaccess::TCBDataDictionary dict("cbdPayerExit");
    dict.SetDataBaseName(core::kMainDataBaseName);
    dict.LoadDictionary();
    // Selects the whole dictionary, since the run also needs tables such as EDIT, PAYER and BCPROV
    // besides the claim's own record set.
    for (int i = 0; i < static_cast<int>(dict.Items().size()); ++i) dict.SetSelected(i, true);
    dict.UpdateStructures();
    // SqlitePeer creates its tables from run.files, so the two reference tables must be added
    // before it is built, or the peer would have no payer or provider to look up.
    for (const dbaccess::TFileNode& f : dict.FileList())
      if (f.Name == "PAYER" || f.Name == "BCPROV") run.files.push_back(f);
  }
  {
    std::ofstream lob(dir + "bclob.ctl", std::ios::binary);
    lob << "MCA\r\nCOM\r\n";
  }
  common::ResetLobInfoCaches();
  const std::vector<Row> rows = ClaimRows();
  run.Fill(rows);
  const std::vector<Rule> rules = RuleBase();
  WriteRules(rules);
  SqlitePeer sqlite(dir + "peer.sqlite", run.files);
  sqlite.Fill(rows);
  // Built after the fill, so its indexes are made over the finished tables, and declared after
  // sqlite, so its statements are finalized before the connection closes.
  Peer peer(sqlite.db, rules);

  if (!edits::OpenEditEngine("")) {
    std::printf("the edit engine did not open\n");
    return 1;
  }
  edits::OpenEditReferenceTables();

  dbaccess::TCBTable headerTable;
  headerTable.DataBaseName = core::kMainDataBaseName;
  headerTable.SetFileAlias("BCCLAIM");
  headerTable.Open();
  headerTable.SetTag("C_CLAIM");
  if (!headerTable.Seek(std::to_string(kClaim)) || !headerTable.RecordLock()) {
    std::printf("the claim header is not there\n");
    return 1;
  }
  const claims::framework::ControlTable table = header::testing::HeaderTestForm();
  claims::framework::HeadlessFormView view(table);
  doc::InstitutionalDocument d(c, ui);
  d.header = &headerTable;
  d.claim = kClaim;
  d.view = &view;
  d.tables.Open();
  if (!d.LoadClaim()) {
    std::printf("the claim did not load\n");
    return 1;
  }
  d.copy.lines.setLimit(doc::kMaxLines);
  view.setValue("LOB", "MCA");
  view.setValue("PayerID1", kPayerIds[0]);
  claims::institutional::form::InstitutionalFormContext context(d);
  edits::BeginClaimEditSession(true, kClaim, "MCA", "131", kPayerIds[0], "N", "", 0, 0, 0);

  // Declared ahead of the seam because the lambda captures it by reference. It is still null until
  // RegisterHeaderHandlers returns, so the field exit must not run before then.
  std::shared_ptr<header::HeaderHandlers> handlers;
  int failures = 0;
  header::HeaderSeams seams;
  // The form's field exit: the store and the field's rules.
  seams.fieldExit = [&](std::string_view control) {
    // The store comes first, so the rules run on the payer row after the new value has been
    // written. The binding's field name is also read only after the store.
    handlers->access.store(control, true);
    std::string messages, fatal;
    failures += edits::RunFieldEdits(d.tables.payers.DataHandle(), headerTable.DataHandle(), "BCCPAYER",
                                     d.binding.fieldName, 0, messages, fatal);
  };
  context.controls = &table;
  handlers = header::RegisterHeaderHandlers(context, seams);
  for (const auto& spec : table.controls()) {
    // The lambdas below take their own copy of the name, as this one is gone at the end of each
    // pass while the handlers are called later.
    const std::string name = spec.name;
    view.setHandlers(
        name, [&, name] { context.handlers.Run(name, claims::framework::ControlEvent::Enter); },
        [&, name] { context.handlers.Run(name, claims::framework::ControlEvent::Exit); });
  }

  std::vector<double> engineMs, sqliteMs;
  for (int r = 0; r < kRuns; ++r) {
    const auto a = Clock::now();
    for (int i = 0; i < kExits; ++i) {
      view.setFocus("PayerID1");
      // The first exit sets "22222" over the "11111" set before the loop, and exit 200 sets
      // "11111" again, so the next run also begins with a change.
      view.setValue("PayerID1", kPayerIds[(i + 1) % 2]);
      // The view is given only Enter and Exit handlers above, so the Change event has to be run by
      // hand before the focus moves.
      context.handlers.Run("PayerID1", claims::framework::ControlEvent::Change);
      view.setFocus("TOB");
    }
    const auto b = Clock::now();
    int peerResult = 0;
    // The peer goes through the same IDs in the same order, so both sides write the same
    // alternation.
    for (int i = 0; i < kExits; ++i) peerResult += peer.Exit(kPayerIds[(i + 1) % 2]);
    const auto z = Clock::now();
    if (peerResult < 0) {
      std::printf("the peer found no payer\n");
      return 1;
    }
    engineMs.push_back(Ms(a, b) / kExits);
    sqliteMs.push_back(Ms(b, z) / kExits);
  }
  // Read while the session and the tables are still open, and tested after the cleanup so that a
  // failed check does not skip it.
  const std::string name = view.value("PayerName1");
  edits::EndClaimEditSession();
  edits::CloseEditReferenceTables(true);
  edits::CloseEditEngine();
  d.tables.Close(false);
  headerTable.Unlock();
  headerTable.Close();
  // rfind with position 0 only matches at the start, so this asks whether the name begins with
  // "PAYER ", as the descriptions from ClaimRows do. A fast run that filled nothing is thus
  // reported as an error.
  if (name.rfind("PAYER ", 0) != 0 || view.value("ProvNPI1") != "1234567893") {
    std::printf("the exit did not fill the payer (\"%s\")\n", name.c_str());
    return 1;
  }
  // The medians are per exit, but failures is a sum over all runs, 7 times 200 exits.
  const double e = Median(engineMs), s = Median(sqliteMs);
  std::printf("leaving PayerID1 with a payer retrieval, %d lines, %zu rules: %.3f ms per exit (goal <= 5), "
              "SQLite %.3f ms, ratio %.2f; %d rule failures\n",
              kLines, rules.size(), e, s, e / s, failures);
  return 0;
}

// Leaving a field after a change, as the claim forms do it through the
// headless view: the field exit stores the value into its row and runs the
// field's rules out of a 500-rule base (BCCLAIM/BSCLAIM 200, the line table
// 150, the payer table 100, the rest 50; plain comparisons, twelve of them
// on the field left). The claim has 100 lines, three payers and an SVD row
// on every line. Measured: the institutional HCPCS5 (a line of the grid) and
// the professional ProcCode3 and PayerID1. SQLite does the same work in the
// same run: the update of the row's column by its key and one prepared
// statement per rule of the field over that row (journal off, synchronous
// off, 256 MB cache, an index on claim and line). Prints the median time per
// exit of several runs, the goal (at most 5 ms per exit) and the ratios.
#include "bench/claimentry/claimentry_support.h"
#include "claims/framework/headless_form_view.h"
#include "claims/institutional/field_exit/register_field_exit.h"
#include "claims/institutional/field_exit/tests/small_form.h"
#include "claims/professional/field_exit/register_field_exit.h"
#include "claims/professional/field_exit/tests/small_form.h"
#include "core/core_state.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "platform/interaction/recording_interaction.h"

namespace {

using namespace claimentry_bench;

constexpr int kLines = 100;
// Exits per timed run. The number has to stay even: the last change then leaves 99214 in the
// field, which is the value main checks for.
constexpr int kExits = 200;
constexpr long kClaim = 77;

// Plain character pointers let both instances be compile-time constants.
struct Kind {
  const char *header, *lines, *payers, *lineKey, *payerKey;
};
constexpr Kind kInstitutional{"BCCLAIM", "BCLINES", "BCCPAYER", "CLAIM", "CP_CLAIM"};
constexpr Kind kProfessional{"BSCLAIM", "BSLINES", "BSCPAYER", "CLAIM", "CP_CLAIM"};

// One header, three payers and two rows per line, the line itself and its SVD row, which makes 204
// rows for 100 lines.
std::vector<Row> ClaimRows(const Kind& k, bool institutional) {
  const std::string n = std::to_string(kClaim);
  std::vector<Row> rows;
  rows.push_back({k.header, {{"CLAIM", n}, {"STATUS", "UNP"}, {"C_COBIND", "Y"}, {"C_LOB", "MB"}}});
  for (int p = 1; p <= 3; ++p)
    rows.push_back({k.payers, {{"CP_CLAIM", n}, {"CP_PAYSEQ", "0" + std::to_string(p)}, {"CP_PAYID", "P" + std::to_string(p)}}});
  for (int l = 1; l <= kLines; ++l) {
    const std::string ln = std::to_string(l);
    if (institutional)
      rows.push_back({k.lines, {{"CLAIM", n}, {"LINE", ln}, {"L_REVCD", "0250"}, {"L_HCPCS", "J1234"}, {"L_UNITS", "2"}, {"L_TOTCHGS", "120.5"}}});
    else
      rows.push_back({k.lines, {{"CLAIM", n}, {"LINE", ln}, {"L_HCPCS", "99213"}, {"L_UNITS", "1"}, {"L_CHARGES", "75"}}});
    rows.push_back({institutional ? "BCLINESC" : "BSLINESC", {{"LC_CLAIM", n}, {"LC_LINE", ln}, {"LC_SVDLN", "1"}, {"LC_PAIDAMT", "40"}}});
  }
  return rows;
}

// One comparison in two notations: test is what the edit engine reads, sql is what SQLite selects.
// An empty sql marks a filler rule, which MeasurePeer passes over.
struct Rule {
  std::string file, field, test, sql;
};

// 500 plain comparisons; the twelve of the measured field first.
std::vector<Rule> Rules(const Kind& k, const char* lineField, const char* payerField) {
  std::vector<Rule> rules;
  // Codes Z1000 to Z1011, each refused once on the line field and once on the payer field, which
  // makes 24 rules. The exits write 99214 and 99215, so the timed loop meets none of these codes.
  for (int i = 0; i < 12; ++i) {
    const std::string code = "Z" + std::to_string(1000 + i);
    rules.push_back({k.lines, lineField, std::string(lineField) + "<>'" + code + "'", std::string(lineField) + "<>'" + code + "'"});
    rules.push_back({k.payers, payerField, std::string(payerField) + "<>'" + code + "'", std::string(payerField) + "<>'" + code + "'"});
  }
  const char* lineOthers[] = {"L_UNITS", "L_MOD1", "L_MOD2"};
  const char* headerFields[] = {"C_LOB", "C_PAYER_I", "STATUS"};
  // Fills up to 500 with 476 rules: 200 for the header, 138 for the lines (150 with the twelve
  // above), 88 for the payers (100 with their twelve) and 50 for the codes. The bounds 338 and 426
  // follow from 200 + 138 and 338 + 88. None of the fillers is on a measured field, so an exit
  // still has exactly twelve rules of its own.
  for (int i = 0; rules.size() < 500; ++i) {
    if (i < 200) rules.push_back({k.header, headerFields[i % 3], "STATUS<>'ZZZ'", ""});
    else if (i < 338) rules.push_back({k.lines, lineOthers[i % 3], "LINE>0", ""});
    else if (i < 426) rules.push_back({k.payers, "CP_PAYNAME", "CP_PAYSEQ<>'99'", ""});
    else rules.push_back({"BCCCODES", "CD_CODE", "CD_SEQ>0", ""});
  }
  return rules;
}

// Appends the rules to the EDIT table in list order, each record between AppendStart and
// AppendEnd. The table must already exist, and both callers write it before they open the edit
// engine.
void WriteRules(const std::vector<Rule>& rules) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("EDIT");
  t.Open();
  int seq = 0;
  for (const Rule& r : rules) {
    t.AppendStart();
    t.ReplaceString("FILE", r.file);
    t.ReplaceString("FIELD", r.field);
    t.ReplaceString("FF_LEVEL", "F");
    // The sequence runs through the whole table rather than per file or field, so the names B1 to
    // B500 are unique and a message such as Rule 7 failed points to one record.
    t.ReplaceInteger("SEQ", ++seq);
    t.ReplaceString("NAME", "B" + std::to_string(seq));
    t.ReplaceString("LEVEL", "9");
    t.ReplaceString("STATUS", "P");
    t.ReplaceMemo("EDIT", r.test);
    t.ReplaceMemo("MESSAGE", "Rule " + std::to_string(seq) + " failed");
    t.AppendEnd();
  }
  t.Close();
}

// Takes dictionary descriptions such as Edit Rules, not table aliases.
void CreateTables(std::initializer_list<const char*> descriptions) {
  dbaccess::TCBDataDictionary dict("cbdFieldExitBench");
  dict.SetDataBaseName(core::kMainDataBaseName);
  dict.LoadDictionary();
  for (const char* d : descriptions) dict.SelectDescription(d);
  dict.UpdateStructures();
}

// True only when the claim was found and its record locked; the lock is tried only after a
// successful seek. The table is left open in either case and the caller closes it.
bool OpenHeader(dbaccess::TCBTable& header, const char* alias) {
  header.DataBaseName = core::kMainDataBaseName;
  header.SetFileAlias(alias);
  header.Open();
  // The seek searches the current tag, so the tag is chosen first.
  header.SetTag("C_CLAIM");
  return header.Seek(std::to_string(kClaim)) && header.RecordLock();
}

template <class Context>
void Bind(claims::framework::HeadlessFormView& view, const claims::framework::ControlTable& table, Context& ctx) {
  for (const auto& c : table.controls()) {
    // The name is copied into both handlers because they outlive this loop. The context is held by
    // reference, so the view must not change focus once the context is gone.
    const std::string name = c.name;
    // As the forms do: a control's own handlers, else the professional form's field exit hook.
    view.setHandlers(
        name, [&ctx, name] { ctx.handlers.Run(name, claims::framework::ControlEvent::Enter); },
        [&ctx, name] {
          // A true result means the control had an exit handler of its own, and the general hook
          // is then skipped so that the exit is not handled twice.
          if (ctx.handlers.Run(name, claims::framework::ControlEvent::Exit)) return;
          if constexpr (requires { ctx.hooks.fieldExit; })
            if (ctx.hooks.fieldExit) ctx.hooks.fieldExit(name);
        });
  }
}

// Median ms per exit of leaving control for next after a change.
double MeasureExits(claims::framework::HeadlessFormView& view, const std::string& control, const std::string& next) {
  std::vector<double> runs;
  for (int r = 0; r < kRuns; ++r) {
    const auto a = Clock::now();
    for (int i = 0; i < kExits; ++i) {
      // The order matters: focus enters the control, the value changes while it has focus, and
      // moving on triggers the exit. The value alternates from 99215 to 99214 and each run ends on
      // 99214, so every exit, also the first of the next run, sees a real change.
      view.setFocus(control);
      view.setValue(control, i % 2 ? "99214" : "99215");
      view.setFocus(next);
    }
    runs.push_back(Ms(a, Clock::now()) / kExits);
  }
  return Median(runs);
}

// SQLite: the row's update and the field's rules over it.
double MeasurePeer(const std::string& path, const Kind& k, const char* table, const char* key, const char* rowKey,
                   long row, const char* field, const std::vector<Rule>& rules) {
  // The peer lives in a file of its own with a narrow table holding the two keys, the measured
  // field and two fillers. All the data is loaded and all statements are prepared before the clock
  // starts.
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;", nullptr, nullptr,
               nullptr);
  const std::string t = table;
  sqlite3_exec(db, ("CREATE TABLE " + t + " (" + key + " NUMERIC, " + rowKey + " NUMERIC, " + field +
                    " TEXT, L_UNITS NUMERIC, PAD TEXT)").c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, ("CREATE INDEX " + t + "_K ON " + t + "(" + key + "," + rowKey + ")").c_str(), nullptr, nullptr,
               nullptr);
  // One transaction around all the inserts. The payer peer also gets 100 rows, though the claim
  // has three payers, because both tables are filled by the same loop.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int l = 1; l <= kLines; ++l)
    sqlite3_exec(db, ("INSERT INTO " + t + " VALUES (" + std::to_string(kClaim) + "," + std::to_string(l) +
                      ",'J1234',2,'x')").c_str(),
                 nullptr, nullptr, nullptr);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, ("UPDATE " + t + " SET " + field + "=? WHERE " + key + "=? AND " + rowKey + "=?").c_str(), -1,
                     &update, nullptr);
  std::vector<sqlite3_stmt*> tests;
  for (const Rule& r : rules) {
    // Keeps the twelve rules of the measured table and field, the same ones the engine has to pick
    // out of its 500.
    if (r.file != t || r.field != field || r.sql.empty()) continue;
    sqlite3_stmt* st = nullptr;
    // The comparison itself is the selected column: 1 when the rule passes, 0 when it refuses the
    // value.
    sqlite3_prepare_v2(db, ("SELECT " + r.sql + " FROM " + t + " WHERE " + key + "=? AND " + rowKey + "=?").c_str(),
                       -1, &st, nullptr);
    tests.push_back(st);
  }
  (void)k;
  std::vector<double> runs;
  // Counts refused rules, none for the codes written here. It starts at zero and only grows, so
  // the condition in the return always yields the median; reading it there puts the outcome of the
  // tests to use.
  long failed = 0;
  for (int r = 0; r < kRuns; ++r) {
    const auto a = Clock::now();
    for (int i = 0; i < kExits; ++i) {
      // The same alternating codes as in MeasureExits.
      sqlite3_bind_text(update, 1, i % 2 ? "99214" : "99215", -1, SQLITE_STATIC);
      sqlite3_bind_int64(update, 2, kClaim);
      sqlite3_bind_int64(update, 3, row);
      sqlite3_step(update);
      sqlite3_reset(update);
      for (sqlite3_stmt* st : tests) {
        sqlite3_bind_int64(st, 1, kClaim);
        sqlite3_bind_int64(st, 2, row);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 0) ++failed;
        // Each statement is reset before the next round, since SQLite rejects new bindings on one
        // that is still stepping.
        sqlite3_reset(st);
      }
    }
    runs.push_back(Ms(a, Clock::now()) / kExits);
  }
  // The statements go before the connection, because sqlite3_close refuses to close while any of
  // them is left.
  for (sqlite3_stmt* st : tests) sqlite3_finalize(st);
  sqlite3_finalize(update);
  sqlite3_close(db);
  return failed >= 0 ? Median(runs) : 0;
}

// The ratio is engine over SQLite, so 0.6 ms against 0.2 ms prints 3.0 and means the engine is
// slower. A missed goal is only reported and does not fail the program.
void Report(const char* what, double engine, double peer) {
  std::printf("%-40s %.3f ms per exit (goal <= 5 ms: %s), SQLite %.3f ms, ratio %.1f\n", what, engine,
              engine <= 5.0 ? "met" : "NOT met", peer, engine / peer);
}

}  // namespace

int main() {
  Folder folder;
  core::Core c;
  c.folders = {folder.path, folder.path, folder.path, folder.path, folder.path};
  platform::RecordingInteraction ui;
  platform::ScopedInteraction uiScope(ui);
  bool ok = true;

  {  // institutional
    const std::string dir = folder.path + "inst/";
    // Each form has its own block and folder, so the tables and the objects of the first are gone
    // before the second begins.
    EngineRun run(dir, core::recordsets::kClaimTablesUB92);
    CreateTables({"Edit Rules", "Revenue Codes", "Revenue Code Assignments", "Types of Bill"});
    core::core().folders = {dir, dir, dir, dir, dir};
    run.Fill(ClaimRows(kInstitutional, true));
    const std::vector<Rule> rules = Rules(kInstitutional, "L_HCPCS", "CP_PAYID");
    WriteRules(rules);
    if (!edits::OpenEditEngine("")) return 1;
    namespace inst = claims::institutional;
    const claims::framework::ControlTable table = inst::field_exit::testing_support::SmallInstitutionalForm();
    claims::framework::HeadlessFormView view(table);
    inst::document::InstitutionalDocument d(c, ui);
    d.view = &view;
    dbaccess::TCBTable header;
    ok = OpenHeader(header, "BCCLAIM");
    d.header = &header;
    // The header and the claim number must be set before LoadClaim.
    d.claim = kClaim;
    d.tables.Open();
    ok = ok && d.LoadClaim();
    inst::form::InstitutionalFormContext ctx(d);
    edits::TEditValidationList list;
    claims::framework::ControlRefs refs;
    // The result is kept until the explicit reset below, which comes before the tables are closed.
    auto handlers = inst::field_exit::RegisterInstitutionalFieldExit(ctx, table, list, refs, &ui);
    Bind(view, table, ctx);
    const double engine = MeasureExits(view, "HCPCS5", "Mod15");
    bool stored = d.copy.lines[4].hcpcs == "99214";
    // The rules ran: a code one of them refuses is listed.
    view.setFocus("HCPCS5");
    // Z1003 is refused by the fourth of the twelve rules alone, so exactly one entry must be
    // listed; none would mean the rules did not run.
    view.setValue("HCPCS5", "Z1003");
    view.setFocus("Mod15");
    stored = stored && list.size() == 1;
    const double peer = MeasurePeer(dir + "peer.sqlite", kInstitutional, "BCLINES", "CLAIM", "LINE", 5, "L_HCPCS", rules);
    Report("institutional HCPCS5 (line 5 of 100)", engine, peer);
    if (!stored) std::printf("  the exit did not store the value or run the rules\n");
    ok = ok && stored;
    // Taken down in reverse: first the handlers, then the document's tables, the header they
    // depend on and the engine. The engine is reset as well because the professional part opens it
    // again over another folder.
    handlers.reset();
    d.tables.Close(false);
    header.Close();
    edits::CloseEditEngine();
    edits::ResetEditEngine();
  }
  {  // professional
    const std::string dir = folder.path + "prof/";
    EngineRun run(dir, core::recordsets::kClaimTables1500);
    CreateTables({"Edit Rules", "Professional Providers"});
    core::core().folders = {dir, dir, dir, dir, dir};
    run.Fill(ClaimRows(kProfessional, false));
    const std::vector<Rule> rules = Rules(kProfessional, "L_HCPCS", "CP_PAYID");
    WriteRules(rules);
    if (!edits::OpenEditEngine("")) return 1;
    namespace prof = claims::professional;
    const claims::framework::ControlTable table = prof::field_exit::testing_support::SmallProfessionalForm();
    claims::framework::HeadlessFormView view(table);
    claims::framework::FormGuards guards;
    prof::document::ProfessionalDocument d(c, ui);
    dbaccess::TCBTable header;
    // The call stands on the left so that it runs even when the institutional part has failed; the
    // same holds for LoadClaim below.
    ok = OpenHeader(header, "BSCLAIM") && ok;
    d.header = &header;
    d.claim = kClaim;
    d.tables.Open();
    ok = d.LoadClaim() && ok;
    prof::form::ProfessionalFormContext ctx(view, guards, d);
    edits::TEditValidationList list;
    claims::framework::ControlRefs refs;
    auto handlers = prof::field_exit::RegisterProfessionalFieldExit(ctx, table, list, refs, &ui);
    Bind(view, table, ctx);
    const double line = MeasureExits(view, "ProcCode3", "Charges3");
    bool stored = d.copy.lines[2].values.Get("L_HCPCS") == "99214";
    view.setFocus("ProcCode3");
    view.setValue("ProcCode3", "Z1003");
    view.setFocus("Charges3");
    stored = stored && list.size() == 1;
    const double linePeer =
        MeasurePeer(dir + "peer-l.sqlite", kProfessional, "BSLINES", "CLAIM", "LINE", 3, "L_HCPCS", rules);
    Report("professional ProcCode3 (line 3 of 100)", line, linePeer);
    // Measures the payer rules, again twelve. Only the time is taken here; the check of the stored
    // value and the listed rule covers ProcCode3.
    const double payer = MeasureExits(view, "PayerID1", "InsDOB1");
    const double payerPeer =
        MeasurePeer(dir + "peer-p.sqlite", kProfessional, "BSCPAYER", "CP_CLAIM", "CP_PAYSEQ", 1, "CP_PAYID", rules);
    Report("professional PayerID1 (the exit's own work)", payer, payerPeer);
    if (!stored) std::printf("  the exit did not store the value or run the rules\n");
    ok = ok && stored;
    handlers.reset();
    d.tables.Close(false);
    header.Close();
    edits::CloseEditEngine();
  }
  // Fails when a claim could not be opened or loaded, or when an exit did not store its value or
  // list the refused code; slow times do not count.
  return ok ? 0 : 1;
}

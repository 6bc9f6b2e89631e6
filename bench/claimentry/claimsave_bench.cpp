// The claim save of both claim forms over a rule base of 500 rules made with
// a fixed seed (header 200, lines 150, payers 60, codes or line extensions
// 40, names and reference IDs 50; field and record level, a tenth of the
// record rules once-only; plain comparisons that pass), on the tables of the
// structure dictionary with every tag it gives them:
//   - Save of a 100-line institutional and a 100-line professional claim
//     (3 payers, 20 codes, every pass, the gather with its clean-up and the
//     header write), milliseconds (goal <= 200 each);
//   - the header write alone (the fields the gather sets, the record
//     flushed with its tags) beside SQLite's update of the same row with the
//     same indexes, prepared, a transaction per write (goal <= 5 ms);
//   - a 2,500-line professional save beside the 100-line one (goal: no more
//     than about 25 times).
// Prints the median of several runs of each.
#include <random>

#include "bench/claimentry/claimentry_support.h"
#include "claims/framework/headless_form_view.h"
#include "claims/framework/typed_store.h"
#include "claims/institutional/form/claim_form_controls.h"
#include "claims/institutional/save/institutional_save.h"
#include "claims/professional/form/form_controls.h"
#include "claims/professional/save/professional_save.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/core_state.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/reference_tables.h"
#include "platform/interaction/recording_interaction.h"

namespace {

using namespace claimentry_bench;
using claims::save::testing_support::AddRule;
using claims::save::testing_support::Rule;

// What sets one claim form apart for the bench: the aliases of its four rule-bearing tables and,
// for each of them, the fields that AddRuleBase may draw a rule for.
struct Kind {
  bool institutional;
  const char* header;
  const char* payers;
  const char* lines;
  const char* fourth;  // codes or line extensions
  std::vector<std::string> headerFields, lineFields, payerFields, fourthFields;
};

const Kind kInstitutional{true,
                          "BCCLAIM",
                          "BCCPAYER",
                          "BCLINES",
                          "BCCCODES",
                          {"C_LOB", "C_TOB", "C_PCN", "C_TOTCHGS", "C_PATLNAME", "C_ADMTYPE", "C_PATSEX", "C_MEDREC"},
                          {"L_REVCD", "L_HCPCS", "L_UNITS", "L_TOTCHGS", "L_MOD1"},
                          {"CP_PAYID", "CP_PAYLOB", "CP_CERT"},
                          {"CD_CODE", "CD_TYPE"}};
const Kind kProfessional{false,
                         "BSCLAIM",
                         "BSCPAYER",
                         "BSLINES",
                         "BSLINESA",
                         {"C_LOB", "C_PCN", "C_TOTCHGS", "C_PATLNAME", "C_PATSEX", "C_DIAG1", "C_RELINFO", "C_ACCIREL"},
                         {"L_HCPCS", "L_POS", "L_UNITS", "L_CHARGES", "L_MOD1", "L_DIAG"},
                         {"CP_PAYID", "CP_PAYLOB", "CP_INSID"},
                         {"LA_OBLIGAC", "LA_APPROV"}};

// Decides by name alone whether a rule compares a number or quoted text. C_TOTCHGS matches on TOT,
// L_CHARGES on CHARGES and the line extension fields on their LA_ prefix; a new numeric field
// whose name fits none of these patterns would get a text comparison.
bool Numeric(const std::string& f) {
  return f.find("TOT") != std::string::npos || f.find("UNITS") != std::string::npos ||
         f.find("CHARGES") != std::string::npos || f.rfind("LA_", 0) == 0;
}

// Writes 450 rules over the form's four tables and 50 over its name and ID tables. The generator
// starts from the same seed on each call and is read through plain remainders, so a form gets the
// same rules on every run and its timings stay comparable.
void AddRuleBase(const Kind& k) {
  std::mt19937 random(500);
  const std::pair<std::string, const std::vector<std::string>*> files[] = {
      {k.header, &k.headerFields}, {k.lines, &k.lineFields}, {k.payers, &k.payerFields}, {k.fourth, &k.fourthFields}};
  // Runs parallel to the files array: 200 + 150 + 60 + 40 = 450, which the name and ID rules below
  // bring to 500.
  const int counts[] = {200, 150, 60, 40};
  for (int f = 0; f < 4; ++f)
    for (int i = 0; i < counts[f]; ++i) {
      const std::vector<std::string>& fields = *files[f].second;
      Rule r;
      r.file = files[f].first;
      r.field = fields[random() % fields.size()];
      r.level = random() % 2 ? 'F' : 'A';
      // The second draw happens only for level A, because && stops early. Reordering the draws or
      // making this one unconditional shifts all the rules that follow.
      r.onceOnly = r.level == 'A' && random() % 10 == 0;
      const int n = static_cast<int>(random() % 1000);
      // With n = 250, C_TOTCHGS gets C_TOTCHGS>=-250 and C_LOB gets C_LOB<>'Z250'. The claim rows
      // hold no negative amounts and no such Z values, so these comparisons hold and the save is
      // not stopped by them.
      r.edit = Numeric(r.field) ? r.field + ">=-" + std::to_string(n) : r.field + "<>'Z" + std::to_string(n) + "'";
      r.message = "Rule " + std::to_string(f) + "." + std::to_string(i);
      AddRule(r);
    }
  const std::string names = k.institutional ? "BCRECNM" : "BSRECNM", ids = k.institutional ? "BCRECID" : "BSRECID";
  // Odd i goes to the name table and even i to the ID table, 25 rules each; every third one,
  // starting with i = 0, is level A, which makes 17 of the 50.
  for (int i = 0; i < 50; ++i)
    AddRule({i % 2 ? names : ids, i % 2 ? "NM_LNAME" : "ID_ID", i % 3 ? 'F' : 'A',
             (i % 2 ? "NM_LNAME" : std::string("ID_ID")) + "<>'Z" + std::to_string(i) + "'", "Name " + std::to_string(i)});
}

// Builds the claim as plain rows: one header, three payers, 20 codes on the institutional form
// only, then the lines. At 100 lines that is 124 rows for the institutional claim and 104 for the
// professional one. The header total is lines times 120.5, 12050 for 100 lines, so it agrees with
// the charges on the lines.
std::vector<Row> ClaimRows(const Kind& k, long claim, int lines) {
  const std::string n = std::to_string(claim);
  std::vector<Row> rows;
  rows.push_back({k.header,
                  {{"CLAIM", n}, {"STATUS", "UNP"}, {"C_COBIND", "N"}, {"C_LOB", "MCR"}, {"C_PCN", "PCN" + n},
                   {"C_PATLNAME", "Lindqvist"}, {"C_TOTCHGS", std::to_string(lines * 120.5)}}});
  for (int p = 1; p <= 3; ++p)
    rows.push_back({k.payers,
                    {{"CP_CLAIM", n}, {"CP_PAYSEQ", "0" + std::to_string(p)}, {"CP_PAYID", "P" + std::to_string(p)},
                     {"CP_PAYLOB", p == 1 ? "MCR" : "BCB"}}});
  if (k.institutional) {
    // The remainder picks the type and the quotient the sequence, so each of the four types gets
    // sequences 01 to 05: c = 0 is C 01, c = 4 is C 02 and c = 19 is V 05.
    const char* types[] = {"C", "O", "S", "V"};
    for (int c = 0; c < 20; ++c)
      rows.push_back({"BCCCODES",
                      {{"CD_CLAIM", n}, {"CD_TYPE", types[c % 4]}, {"CD_SEQ", "0" + std::to_string(c / 4 + 1)},
                       {"CD_CODE", "A1"}}});
  }
  for (int l = 1; l <= lines; ++l) {
    const std::string ln = std::to_string(l);
    if (k.institutional)
      rows.push_back({"BCLINES",
                      {{"CLAIM", n}, {"LINE", ln}, {"L_REVCD", "0250"}, {"L_HCPCS", "J1234"}, {"L_UNITS", "2"},
                       {"L_TOTCHGS", "120.5"}}});
    else
      rows.push_back({"BSLINES",
                      {{"CLAIM", n}, {"LINE", ln}, {"L_HCPCS", "99213"}, {"L_UNITS", "1"}, {"L_CHARGES", "120.5"},
                       {"L_POS", "11"}}});
  }
  return rows;
}

// The edit rule table and the reference tables beside a kind's tables.
void CreateEditTables() {
  dbaccess::TCBDataDictionary dict("cbdClaimSave");
  dict.SetDataBaseName(core::kMainDataBaseName);
  dict.LoadDictionary();
  // UpdateStructures works on the selected descriptions, so the whole list is selected before the
  // single call.
  for (const char* d : claims::save::testing_support::kEditReferenceTables) dict.SelectDescription(d);
  dict.UpdateStructures();
}

// The results of one Measure call. The three times are medians in milliseconds; entries is the
// length of the validation list and ruleGroups the number of groups in the engine's rule cache,
// both read after the last save.
struct Figures {
  double save = 0, header = 0, sqliteHeader = 0;
  bool saved = false;  // validated and written
  std::size_t entries = 0, ruleGroups = 0;
};

// SQLite's update of the header row with the indexes of the header's tags.
double SqliteHeaderWrite(EngineRun& run, const Kind& k, long claim, int writes) {
  // The peer table is built from the same file description the engine's header uses, so both sides
  // write a record with the same columns.
  const dbaccess::TFileNode* node = nullptr;
  for (const auto& f : run.files)
    if (f.Name == k.header) node = &f;
  SqlitePeer peer(run.dir + "header.sqlite", {*node});
  peer.Fill({{k.header, {{"CLAIM", std::to_string(claim)}, {"LOCATION", "CL"}, {"C_PATLNAME", "Lindqvist"}}}});
  peer.Exec(std::string("CREATE INDEX H_ALL ON ") + k.header + "(CLAIM)");
  peer.Exec(std::string("CREATE INDEX H_CL ON ") + k.header + "(CLAIM) WHERE LOCATION='CL'");
  peer.Exec(std::string("CREATE INDEX H_TRACE ON ") + k.header + "(C_TRACENO)");
  // Prepared once outside the timed loop, so parsing and planning do not count against SQLite.
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(peer.db,
                     (std::string("UPDATE ") + k.header +
                      " SET STATUS=?, C_PAYER_I=?, C_PAYER_S=?, MEDIA=?, C_TOTCHGS=?, C_COBIND=?, DT_UPDATED=? "
                      "WHERE CLAIM=?")
                         .c_str(),
                     -1, &st, nullptr);
  std::vector<double> ms;
  for (int i = 0; i < writes; ++i) {
    const auto a = Clock::now();
    // The status and the total differ from one write to the next (ERR with 100, CLN with 101, ERR
    // with 102), so no write repeats the values already in the row. SQLITE_STATIC is enough
    // because the texts are literals that outlive the statement.
    sqlite3_bind_text(st, 1, i % 2 ? "CLN" : "ERR", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "P1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, "01", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, "E", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 5, 100.0 + i);
    sqlite3_bind_text(st, 6, "N", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 7, "20261216", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 8, claim);
    // No BEGIN is issued in this loop, so the commit falls inside the step and is part of the
    // measured time. The reset after it is required before the parameters can be bound again.
    sqlite3_step(st);
    sqlite3_reset(st);
    ms.push_back(Ms(a, Clock::now()));
  }
  sqlite3_finalize(st);
  return Median(ms);
}

// The engine's header write: the gather's fields and the record flushed.
double EngineHeaderWrite(dbaccess::TCBTable& h, int writes) {
  std::vector<double> ms;
  for (int i = 0; i < writes; ++i) {
    const auto a = Clock::now();
    // These are the seven fields of the SQLite update, with the same alternating status and rising
    // total; a field added on one side has to be added on the other. The caller must have
    // positioned the table on the claim and locked the record.
    h.ReplaceString("STATUS", i % 2 ? "CLN" : "ERR");
    h.ReplaceString("C_PAYER_I", "P1");
    h.ReplaceString("C_PAYER_S", "01");
    h.ReplaceString("MEDIA", "E");
    h.ReplaceFloat("C_TOTCHGS", 100.0 + i);
    h.ReplaceString("C_COBIND", "N");
    h.ReplaceDate("DT_UPDATED", 46372);
    h.FlushRecord();
    ms.push_back(Ms(a, Clock::now()));
  }
  return Median(ms);
}

// Runs the whole measurement for one form and claim size in a folder of its own. Tables, claim and
// rules are written before the edit engine opens, the header is positioned and locked before the
// document loads, and the saves are timed before the bare header writes. Document, Context and
// Save are the three classes of the form being measured.
template <class Document, class Context, class Save>
Figures Measure(const Kind& k, core::Core& c, platform::UserInteraction& ui, const std::string& dir, int lines,
                const claims::framework::ControlTable& table) {
  EngineRun run(dir, k.institutional ? core::recordsets::kClaimTablesUB92 : core::recordsets::kClaimTables1500);
  // The folders are set both on the core handed to the document and on the process-wide one, so
  // code reading either finds this run's folder. This comes before the edit tables are created.
  c.folders = {dir, dir, dir, dir + "private/", dir};
  core::core().folders = c.folders;
  CreateEditTables();
  // The line count doubles as the claim number, 100 or 2500, and is the key for the rows, the seek
  // and the SQLite update.
  const long claim = lines;
  run.Fill(ClaimRows(k, claim, lines));
  AddRuleBase(k);
  // The engine is process-wide and main calls Measure three times, so it is reset before it opens
  // over this run's rules.
  edits::ResetEditEngine();
  edits::OpenEditEngine("");

  dbaccess::TCBTable header;
  header.DataBaseName = core::kMainDataBaseName;
  header.SetFileAlias(k.header);
  header.Open();
  header.SetTag("C_CLAIM");
  header.Seek(std::to_string(claim));
  // The lock is held through the saves and the 200 header writes, until the Unlock further down.
  header.RecordLock();
  Document doc(c, ui);
  claims::framework::HeadlessFormView view(table);
  // The document only borrows the header table. The table is declared first and so is destroyed
  // after it.
  doc.header = &header;
  doc.claim = static_cast<std::int32_t>(claim);
  doc.tables.Open();
  doc.LoadClaim();
  std::vector<claims::framework::ViewBinding> bindings;
  // Collects the controls that show a header field of their own. Controls without a field, those
  // linked to another field, classes that carry no data and anchors are left out.
  for (const auto& spec : table.controls())
    if (!spec.fieldName.empty() && spec.linkedField.empty() && claims::framework::IsDataClass(spec.cls) &&
        spec.cls != claims::framework::ControlClass::Anchor)
      bindings.push_back({spec.name, spec.fieldName});
  claims::framework::LoadViewControls(header.DataHandle(), view, bindings);
  // The payer controls are filled by hand with the values of the payer rows: P1 with MCR, P2 and
  // P3 with BCB.
  for (int p = 1; p <= 3; ++p) {
    view.setValue("PayerID" + std::to_string(p), "P" + std::to_string(p));
    view.setValue("PayerLOB" + std::to_string(p), p == 1 ? "MCR" : "BCB");
  }
  edits::TEditValidationList list;
  claims::framework::ControlRefs refs;
  std::unique_ptr<Context> context;
  // The two forms build their contexts differently: one takes just the document and finds the view
  // through it, the other takes view, guards and document. The choice is made at compile time
  // because the branch not taken would not compile for the other form.
  if constexpr (std::is_constructible_v<Context, Document&>) {
    doc.view = &view;
    context = std::make_unique<Context>(doc);
  } else {
    // Static, because the context goes on using the guards after this block has ended. Both
    // professional measurements share the one object.
    static claims::framework::FormGuards guards;
    context = std::make_unique<Context>(view, guards, doc);
  }
  Save save(*context, table, list, refs);
  // The payer and line-of-business questions are answered on the spot, so any payer ID is found
  // and any line of business is active; P1 comes back as PAYER P1. Looking them up is therefore
  // not part of the measured time.
  save.hooks.retrievePayer = [](const std::string& id, const std::string&) {
    return std::optional<claims::save::FoundPayer>(claims::save::FoundPayer{"PAYER " + id, "E"});
  };
  save.hooks.lobActive = [](std::string_view) { return true; };
  // Only set where the form's hooks have this member; for the other form the statement is dropped
  // at compile time.
  if constexpr (requires { save.hooks.lobDefined; }) save.hooks.lobDefined = [](std::string_view) { return true; };

  Figures out;
  std::vector<double> ms;
  // The same loaded document is saved each time, with no reload in between.
  for (int i = 0; i < kRuns; ++i) {
    const auto a = Clock::now();
    save.Save({});
    ms.push_back(Ms(a, Clock::now()));
  }
  out.save = Median(ms);
  // Describes the last run only, as do the entry count and the group count, which is read while
  // the engine is still open.
  out.saved = save.saved && save.lastOutcome().validated;
  out.entries = list.size();
  out.ruleGroups = edits::editEngine().EditRuleCache.GroupCount();
  out.header = EngineHeaderWrite(header, 200);
  doc.tables.Close(false);
  header.Unlock();
  header.Close();
  edits::CloseEditEngine();
  edits::CloseEditReferenceTables(true);
  // Runs after the engine's tables are closed, so the two sides never work at the same time.
  out.sqliteHeader = SqliteHeaderWrite(run, k, claim, 200);
  return out;
}

}  // namespace

int main() {
  Folder folder;
  core::Core c;
  c.folders = {folder.path, folder.path, folder.path, folder.path, folder.path};
  core::core().folders = c.folders;
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope(ui);

  using namespace claims;
  const Figures inst =
      Measure<institutional::document::InstitutionalDocument, institutional::form::InstitutionalFormContext,
              institutional::save::InstitutionalClaimSave>(kInstitutional, c, ui, folder.path + "i100/", 100,
                                                          institutional::form::InstitutionalClaimControls());
  std::printf("institutional save, 100 lines: %.1f ms (goal <= 200); saved %d, %zu entries, %zu rule groups\n",
              inst.save, inst.saved, inst.entries, inst.ruleGroups);
  std::printf("institutional header write: %.3f ms, SQLite %.3f ms, ratio %.2f (goal <= 5 ms)\n", inst.header,
              inst.sqliteHeader, inst.header / inst.sqliteHeader);

  const Figures prof =
      Measure<professional::document::ProfessionalDocument, professional::form::ProfessionalFormContext,
              professional::save::ProfessionalClaimSave>(kProfessional, c, ui, folder.path + "p100/", 100,
                                                        professional::form::ClaimForm1500Controls());
  std::printf("professional save, 100 lines: %.1f ms (goal <= 200); saved %d, %zu entries, %zu rule groups\n",
              prof.save, prof.saved, prof.entries, prof.ruleGroups);
  std::printf("professional header write: %.3f ms, SQLite %.3f ms, ratio %.2f (goal <= 5 ms)\n", prof.header,
              prof.sqliteHeader, prof.header / prof.sqliteHeader);
  // 2,500 lines are 25 times 100, so a ratio near 25 means that the time grows in step with the
  // lines; a much larger one points to work that grows faster than the claim.
  const Figures big =
      Measure<professional::document::ProfessionalDocument, professional::form::ProfessionalFormContext,
              professional::save::ProfessionalClaimSave>(kProfessional, c, ui, folder.path + "p2500/", 2500,
                                                        professional::form::ClaimForm1500Controls());
  std::printf("professional save, 2,500 lines: %.1f ms, %.1f times the 100-line save (goal <= about 25)\n", big.save,
              big.save / prof.save);
  // The goals and the saved flags are printed for the reader and do not affect the exit code.
  return 0;
}

// The edit runs against SQLite evaluating the same rule tests. A rule base
// of 500 rules generated with a fixed seed (BCCLAIM 200, BCLINES 150,
// BCCPAYER 60, BCCCODES 40, BCRECNM/BCRECID 50; a third with line-of-business
// prefilters, the name and ID rules with type SELECTs; plain comparisons) and
// 10,000 generated claims with COB data of 10 lines, 2 payers, 4 codes, 2
// names, 3 COB adjustment rows and 2 line adjudications, plus one claim of
// 100 lines. Every tenth line rule is a record rule asking for duplicates,
// counts or sums over the claim's lines, every fifth payer rule a COB sum or
// count, every twentieth header rule from the tenth the inpatient class. Each run's result goes into an edit error list as
// a form's save pass records it. Four of the twelve field-exit rules check
// codes against the code tables (SQLite: a lookup in its own tables), and
// every twentieth header rule asks for the submitter or the ICD version.
// Measured:
//   field exit on BCLINES L_HCPCS (12 rules): microseconds per run (goal <= 50);
//   save pass of the 100-line claim (session, every field and record run):
//     milliseconds per pass (goal <= 50);
//   batch validation of the 10,000 claims: claims per second (goal >= 1,000);
//   the save pass again with the NCCI record rule on BCLINES L_HCPCS over
//   the loaded NCCI data of ncci_bench_data.h (goal <= 50).
// SQLite evaluates each rule's test as a prepared statement on the same row.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/edits/ncci_bench_data.h"
#include "bench/engine/ratio_main.h"
#include "core/core_state.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "edits/document_handles.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "edits/edit_session.h"
#include "edits/ncci/ncci_text.h"
#include "edits/ncci_state.h"
#include "edits/reference_tables.h"
#include "edits/validation_list.h"
#include "platform/testing/test_paths.h"

namespace {

constexpr int kClaims = 10000;
constexpr int kBigClaim = kClaims + 1;

struct ChildTable {
  const char* alias;
  const char* claimField;
  const char* tag;
  int rows;  // per batch claim
};
const ChildTable kChildren[] = {{"BCLINES", "CLAIM", "L_CLAIM", 10},
                                {"BCCPAYER", "CP_CLAIM", "CP_CLAIM", 2},
                                {"BCCCODES", "CD_CLAIM", "CD_CLAIM", 4},
                                {"BCRECNM", "NM_CLAIM", "NM_CLAIM", 2}};

// One generated rule: the dBASE test and its SQL twin over the same columns.
struct GeneratedRule {
  std::string file, field;
  char level;
  bool onceOnly;
  std::string select, cSelect, edit, sqlEdit;
};

struct FieldSpec {
  const char* name;
  bool numeric;
};
const std::map<std::string, std::vector<FieldSpec>> kFields = {
    {"BCCLAIM", {{"C_LOB", false}, {"C_TOB", false}, {"C_PCN", false}, {"C_TOTCHGS", true}, {"C_PDIAG", false},
                 {"C_TOTUNITS", true}, {"C_PAYER_I", false}, {"C_ADMTYPE", false}}},
    {"BCLINES", {{"L_HCPCS", false}, {"L_REVCD", false}, {"L_UNITS", true}, {"L_TOTCHGS", true}, {"L_MOD1", false}}},
    {"BCCPAYER", {{"CP_PAYID", false}, {"CP_PAYLOB", false}, {"CP_PAYSEQ", false}}},
    {"BCCCODES", {{"CD_TYPE", false}, {"CD_CODE", false}, {"CD_AMOUNT", true}}},
    {"BCRECNM", {{"NM_LNAME", false}, {"NM_FNAME", false}}},
    {"BCRECID", {{"ID_ID", false}}},
};

std::vector<GeneratedRule> GenerateRules() {
  std::mt19937 random(20);
  std::vector<GeneratedRule> rules;
  auto add = [&](const std::string& file, int count) {
    const auto& fields = kFields.at(file);
    for (int i = 0; i < count; ++i) {
      GeneratedRule r;
      r.file = file;
      // The 12 field-exit rules of L_HCPCS first, then the fields in turn.
      const FieldSpec& f = (file == "BCLINES" && i < 12) ? fields[0] : fields[random() % fields.size()];
      r.field = f.name;
      r.level = (file == "BCLINES" && i < 12) ? 'F' : (random() % 2 ? 'F' : 'A');
      r.onceOnly = r.level == 'A' && random() % 10 == 0;
      const int k = static_cast<int>(random() % 1000);
      if (f.numeric) {
        r.edit = std::string(f.name) + ">=-" + std::to_string(k);
      } else if (random() % 2) {
        r.edit = "LEN(TRIM(" + std::string(f.name) + "))>=0";
      } else {
        r.edit = std::string(f.name) + "<>'Z" + std::to_string(k) + "'";
      }
      r.sqlEdit = r.edit;
      if (r.sqlEdit.starts_with("LEN(TRIM(")) r.sqlEdit = "length(trim(" + r.sqlEdit.substr(9);
      // Code-set checks in the field-exit group; SQLite looks the codes up
      // in its own code tables.
      if (file == "BCLINES" && i < 12 && i % 3 == 0) {
        if (i % 6 == 0) {
          r.edit = "RWT_IS_VALID_HCPCS(BCLINES->L_HCPCS)";
          r.sqlEdit = "EXISTS(SELECT 1 FROM hcpcs WHERE code=trim(L_HCPCS))";
        } else {
          r.edit = "RWT_IS_VALID_REVCODE(BCCLAIM->C_LOB, BCCLAIM->C_TOB, BCLINES->L_REVCD)";
          r.sqlEdit = "EXISTS(SELECT 1 FROM revcode WHERE code=L_REVCD)";
        }
      }
      // Duplicates, counts and sums over the claim's lines in line record
      // rules (not in the field-exit group); SQLite counts its rows of the
      // claim.
      if (file == "BCLINES" && i >= 12 && i % 10 == 5) {
        static const char* const kLineCalls[][2] = {
            {"RWT_HCPCS_DUPLICATES()=''",
             "(SELECT COUNT(*)-COUNT(DISTINCT b.L_HCPCS) FROM bclines b WHERE b.claim=bclines.claim)=0"},
            {"RWT_REVCODE_COUNT(0300)>0",
             "(SELECT COUNT(*) FROM bclines b WHERE b.claim=bclines.claim AND b.L_REVCD LIKE '0300%')>0"},
            {"RWT_HCPCS_COUNT(99201-99205)<=10",
             "(SELECT COUNT(*) FROM bclines b WHERE b.claim=bclines.claim AND b.L_HCPCS BETWEEN '99201' AND "
             "'99205')<=10"},
            {"RWT_MODIFIER_DUPLICATES()=''", "1"},
            {"RWT_SUM_HCPCS_UNITS(992)>=0",
             "(SELECT TOTAL(b.L_UNITS) FROM bclines b WHERE b.claim=bclines.claim AND b.L_HCPCS LIKE '992%')>=0"},
        };
        const auto& call = kLineCalls[(i / 10) % 5];
        r.field = "L_UNITS";
        r.level = 'A';
        r.edit = call[0];
        r.sqlEdit = call[1];
      }
      // Sums and counts of the other payers' COB rows in the payer rules.
      if (file == "BCCPAYER" && i % 5 == 0) {
        static const char* const kPayerCalls[] = {
            "RWT_COB_CAS_AMOUNT(CO, 45)>=0",
            "RWT_COB_AMT_MOA_AMOUNT(D8)>=0",
            "RWT_COB_SVD_PAID_AMOUNT()>=RWT_COB_SVD_OWED_AMOUNT()",
            "RWT_COB_CAS_AMOUNT('', '', LINE)>=0",
            "RWT_COB_CODE_EXISTS(GRPRSN, CO, 45) .OR. RWT_COB_CAS_LINE_COUNT()=0",
            "RWT_COB_SVD_LINE_COUNT(P)<=10",
        };
        r.edit = kPayerCalls[(i / 5) % 6];
      }
      // The type-of-bill class in the header rules.
      if (file == "BCCLAIM" && i % 20 == 10) r.edit = "RWT_IS_INPATIENT(BCCLAIM->C_LOB, BCCLAIM->C_TOB) .OR. C_TOB='131'";
      // Submitter and ICD version calls in the header rules.
      if (file == "BCCLAIM" && i % 20 == 0) {
        static const char* const kHeaderCalls[] = {
            "RWT_GET_ANSI_VERSION()<>'004010A1'",
            "RWT_IS_EMC_OUTPUT_ANSI() .OR. LEN(TRIM(C_LOB))>=0",
            "RWT_APPLY_ICD10_EDITS() .OR. RWT_APPLY_ICD9_EDITS() .OR. LEN(TRIM(C_LOB))>=0",
            "RWT_GET_SUBMITTER_FIELD(S_OUTPUT)<>'Z'",
            "RWT_IS_VALID_LOB(BCCLAIM->C_LOB)",
        };
        r.edit = kHeaderCalls[(i / 20) % 5];
      }
      if (random() % 3 == 0) {
        r.cSelect = random() % 2 ? "LOB=|MA |MB |" : "NOTLOB=|ZZ |";
        r.select = "BCCLAIM->C_LOB<>'QQ'";
      }
      if (file == "BCRECNM") r.select = "(BCRECNM->NM_TYPE='" + std::string(random() % 2 ? "ATTC" : "OPRC") + "')";
      if (file == "BCRECID") r.select = "(BCRECID->ID_TYPE='" + std::string(random() % 2 ? "G2  " : "1D  ") + "')";
      rules.push_back(std::move(r));
    }
  };
  add("BCCLAIM", 200);
  add("BCLINES", 150);
  add("BCCPAYER", 60);
  add("BCCCODES", 40);
  add("BCRECNM", 30);
  add("BCRECID", 20);
  return rules;
}

struct Folder {
  std::string path;
  Folder() {
    char templ[] = "/tmp/edits-bench-XXXXXX";
    path = std::string(mkdtemp(templ)) + "/";
  }
  ~Folder() {
    nftw(path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
         FTW_DEPTH | FTW_PHYS);
  }
};

// The data folder with the rule base and the claims, the engine open, every
// claim table open and published as a claim form publishes it.
struct World {
  Folder folder;
  dbaccess::TCBEngine engine{"cbeEditsBench"};
  dbaccess::TCBDataBase db{"cdbOrb"};
  std::vector<GeneratedRule> rules = GenerateRules();
  std::map<std::string, std::unique_ptr<dbaccess::TCBTable>> tables;
  sqlite3* sql = nullptr;
  // Where each claim's rows are, as a claim form's working copy keeps them:
  // the header's record number and every child row's, per table.
  struct ClaimRows {
    std::int32_t header = 0;
    std::vector<std::int32_t> children[4];
  };
  std::vector<ClaimRows> claimRows;

  dbaccess::TCBTable& Table(const std::string& alias) {
    auto& t = tables[alias];
    if (!t) {
      t = std::make_unique<dbaccess::TCBTable>();
      t->DataBaseName = "cdbOrb";
      t->SetFileAlias(alias);
      t->Open();
    }
    return *t;
  }

  World() {
    dbaccess::TCBEnv::Instance().ProgramFolder = folder.path;
    db.SetCBEngine(&engine);
    db.SetDataPath(folder.path);
    db.StruFile = kestr::testing::kInstallStru;
    engine.Start();
    core::core().folders.DataDir = folder.path;
    core::core().folders.InstallDir = folder.path;
    dbaccess::TCBDataDictionary dict("cbdEditsBench");
    dict.SetDataBaseName("cdbOrb");
    dict.LoadDictionary();
    for (int i = 0; i < static_cast<int>(dict.Items().size()); ++i) dict.SetSelected(i, true);
    dict.UpdateStructures();
    WriteRules();
    WriteClaims();
    WriteReferenceRows();
    if (!edits::OpenEditEngine("")) std::fprintf(stderr, "the edit engine did not open\n");
    edits::OpenEditReferenceTables();
    for (const char* alias : {"BCCLAIM", "BCLINES", "BCCPAYER", "BCCCODES", "BCRECNM", "BCRECID", "BCCOB", "BCLINESC"}) {
      Table(alias);
      if (std::string(alias) != "BCCLAIM") edits::PublishDocumentTable(alias, Table(alias).DataHandle());
    }
    CollectClaimRows();
    OpenSqlite();
  }

  void CollectClaimRows() {
    claimRows.resize(kBigClaim + 1);
    for (int claim = 1; claim <= kBigClaim; ++claim) {
      SeekClaim(Table("BCCLAIM"), "C_CLAIM", claim);
      claimRows[claim].header = Table("BCCLAIM").RecNo();
      for (int i = 0; i < 4; ++i) {
        dbaccess::TCBTable& t = Table(kChildren[i].alias);
        for (SeekClaim(t, kChildren[i].tag, claim); !t.Eof() && t.FieldAsInteger(kChildren[i].claimField) == claim;
             t.Skip(1))
          claimRows[claim].children[i].push_back(t.RecNo());
      }
    }
  }
  ~World() {
    edits::CloseEditReferenceTables(true);
    edits::WithdrawAllDocumentTables();
    edits::CloseEditEngine();
    for (auto& [alias, t] : tables) t->Close();
    if (sql) sqlite3_close(sql);
    db.CloseAll();
    engine.Stop();
  }

  void WriteRules() {
    dbaccess::TCBTable& t = Table("EDIT");
    int seq = 0;
    for (const GeneratedRule& r : rules) {
      t.AppendStart();
      t.ReplaceString("FILE", r.file);
      t.ReplaceString("FIELD", r.field);
      t.ReplaceString("FF_LEVEL", std::string(1, r.level));
      t.ReplaceInteger("SEQ", ++seq);
      t.ReplaceString("NAME", "R" + std::to_string(seq));
      t.ReplaceString("LEVEL", "9");
      t.ReplaceString("STATUS", "P");
      t.ReplaceBoolean("ONCEONLY", r.onceOnly);
      t.ReplaceMemo("SELECT", r.select);
      t.ReplaceMemo("C_SELECT", r.cSelect);
      t.ReplaceMemo("EDIT", r.edit);
      t.ReplaceMemo("MESSAGE", "Rule " + std::to_string(seq) + " failed for " + r.file + "->" + r.field);
      t.AppendEnd();
    }
    // The NCCI check, a record rule so that the field-exit figure stays that
    // of its 12 rules; without loaded data it answers at once.
    t.AppendStart();
    t.ReplaceString("FILE", "BCLINES");
    t.ReplaceString("FIELD", "L_HCPCS");
    t.ReplaceString("FF_LEVEL", "A");
    t.ReplaceInteger("SEQ", ++seq);
    t.ReplaceString("NAME", "NCCI");
    t.ReplaceString("LEVEL", "9");
    t.ReplaceString("STATUS", "P");
    t.ReplaceMemo("EDIT", "RWT_CHECK_NCCI_EDITS(L_HCPCS)");
    t.ReplaceMemo("MESSAGE", "EDITFILE->NCCI_ERROR");
    t.AppendEnd();
    t.Close();
    tables.erase("EDIT");
  }

  void WriteClaim(int claim, int lines) {
    dbaccess::TCBTable& h = Table("BCCLAIM");
    h.AppendStart();
    h.ReplaceInteger("CLAIM", claim);
    h.ReplaceString("C_LOB", claim % 2 ? "MA" : "MB");
    h.ReplaceString("C_TOB", "131");
    h.ReplaceString("C_PCN", "PCN" + std::to_string(claim));
    h.ReplaceFloat("C_TOTCHGS", 100.0 * lines);
    h.ReplaceString("C_COBIND", "Y");
    h.AppendEnd();
    // What the other payers reported: a claim-level adjustment and amount of
    // the primary payer, a line adjustment, and the adjudications of the
    // first two lines.
    dbaccess::TCBTable& cob = Table("BCCOB");
    const struct {
      const char *type, *group, *reason, *amountCode;
      int line, svd;
      double amount;
    } cobRows[] = {{"CP", "CO", "45", "", 0, 0, 10}, {"MP", "", "", "D8", 0, 0, 5}, {"CL", "CO", "45", "", 1, 1, 2}};
    for (const auto& c : cobRows) {
      cob.AppendStart();
      cob.ReplaceInteger("CO_CLAIM", claim);
      cob.ReplaceString("CO_TYPE", c.type);
      cob.ReplaceInteger("CO_LNSEQA", c.line);
      cob.ReplaceInteger("CO_LNSEQB", c.svd);
      cob.ReplaceString("CO_GRPCD", c.group);
      cob.ReplaceString("CO_RSNCD", c.reason);
      cob.ReplaceString("CO_AMTCD", c.amountCode);
      cob.ReplaceFloat("CO_AMOUNT", c.amount);
      cob.AppendEnd();
    }
    dbaccess::TCBTable& svd = Table("BCLINESC");
    for (int line = 1; line <= 2; ++line) {
      svd.AppendStart();
      svd.ReplaceInteger("LC_CLAIM", claim);
      svd.ReplaceInteger("LC_LINE", line);
      svd.ReplaceInteger("LC_SVDLN", line);
      svd.ReplaceString("LC_PAYTP", line == 1 ? "P" : "S");
      svd.ReplaceFloat("LC_PAIDAMT", 80);
      svd.ReplaceFloat("LC_PATOWED", 5);
      svd.AppendEnd();
    }
    for (const ChildTable& child : kChildren) {
      dbaccess::TCBTable& t = Table(child.alias);
      const int rows = std::string(child.alias) == "BCLINES" ? lines : child.rows;
      for (int row = 1; row <= rows; ++row) {
        t.AppendStart();
        t.ReplaceInteger(child.claimField, claim);
        const std::string alias = child.alias;
        if (alias == "BCLINES") {
          t.ReplaceInteger("LINE", row);
          t.ReplaceString("L_REVCD", "0300");
          t.ReplaceString("L_HCPCS", std::to_string(99200 + row % 15));
          t.ReplaceFloat("L_UNITS", 1);
          t.ReplaceFloat("L_TOTCHGS", 100);
        } else if (alias == "BCCPAYER") {
          t.ReplaceString("CP_PAYSEQ", "0" + std::to_string(row));
          t.ReplaceString("CP_PAYID", "P" + std::to_string(row));
          t.ReplaceString("CP_PAYLOB", "MA");
        } else if (alias == "BCCCODES") {
          t.ReplaceString("CD_TYPE", "V");
          t.ReplaceString("CD_CODE", std::to_string(80 + row));
          t.ReplaceFloat("CD_AMOUNT", row);
        } else {
          t.ReplaceString("NM_TYPE", row == 1 ? "ATTC" : "OPRC");
          t.ReplaceInteger("NM_SEQB", row);
          t.ReplaceString("NM_LNAME", "NAME" + std::to_string(row));
        }
        t.AppendEnd();
      }
    }
  }

  // The codes the claims carry and the submitters that govern them.
  void WriteReferenceRows() {
    dbaccess::TCBTable& hcpcs = Table("HCPCS");
    for (int code = 99200; code < 99215; ++code) {
      hcpcs.AppendStart();
      hcpcs.ReplaceString("HCPCS_CODE", std::to_string(code));
      hcpcs.AppendEnd();
    }
    dbaccess::TCBTable& revcode = Table("REVCODE");
    revcode.AppendStart();
    revcode.ReplaceString("REV_CODE", "0300");
    revcode.ReplaceBoolean("REV_DETAIL", true);
    revcode.AppendEnd();
    dbaccess::TCBTable& tob = Table("TOB");
    for (const char* lob : {"MA", "MB"}) {
      tob.AppendStart();
      tob.ReplaceString("TOB_LOB", lob);
      tob.ReplaceString("TOB_TOB", "13");
      tob.ReplaceString("TOB_USE", "OP");
      tob.AppendEnd();
    }
    dbaccess::TCBTable& submit = Table("SUBMIT");
    submit.AppendStart();
    submit.ReplaceString("S_TYPE", "U");
    submit.ReplaceString("S_OUTPUT", "A");
    submit.ReplaceString("S_ANSIVER", "005010");
    submit.AppendEnd();
    for (const char* alias : {"HCPCS", "REVCODE", "TOB", "SUBMIT"}) {
      Table(alias).Close();
      tables.erase(alias);
    }
  }

  void WriteClaims() {
    for (int claim = 1; claim <= kClaims; ++claim) WriteClaim(claim, 10);
    WriteClaim(kBigClaim, 100);
    for (auto& [alias, t] : tables) t->Flush();
  }

  void OpenSqlite() {
    sqlite3_open(":memory:", &sql);
    sqlite3_exec(sql, "CREATE TABLE bclines(claim INTEGER, L_HCPCS TEXT, L_REVCD TEXT, L_UNITS REAL, "
                      "L_TOTCHGS REAL, L_MOD1 TEXT); CREATE INDEX lc ON bclines(claim);",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(sql, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(sql, "INSERT INTO bclines VALUES(?,?,'0300',1,100,'')", -1, &insert, nullptr);
    for (int claim = 1; claim <= kClaims; ++claim) {
      for (int row = 1; row <= 10; ++row) {
        sqlite3_bind_int(insert, 1, claim);
        sqlite3_bind_text(insert, 2, std::to_string(99200 + row % 15).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(sql, "CREATE TABLE hcpcs(code TEXT PRIMARY KEY); CREATE TABLE revcode(code TEXT PRIMARY KEY); "
                      "INSERT INTO revcode VALUES('0300');",
                 nullptr, nullptr, nullptr);
    for (int code = 99200; code < 99215; ++code)
      sqlite3_exec(sql, ("INSERT INTO hcpcs VALUES('" + std::to_string(code) + "')").c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(sql, "COMMIT", nullptr, nullptr, nullptr);
  }

  // Positions a table on the first row of a claim.
  void SeekClaim(dbaccess::TCBTable& t, const char* tag, int claim) {
    t.SetTag(tag);
    char key[16];
    std::snprintf(key, sizeof key, "%10d", claim);
    t.Seek(key);
  }
};

World& world() {
  static World w;
  return w;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every field and record run of one claim: the header's fields, then each
// child row's fields and the once-only record runs of each recurring set,
// the rows reached by record number as the claim form reaches them.
int ValidateClaim(World& w, int claim) {
  const World::ClaimRows& rows = w.claimRows[claim];
  dbaccess::TCBTable& header = w.Table("BCCLAIM");
  header.Go(rows.header);
  edits::ResetClaimIcdVersionCache();
  edits::BeginClaimEditSession(true, claim, header.FieldAsString("C_LOB"), "131", "P1", header.FieldAsString("C_COBIND"),
                               "", 0, 0, 0);
  std::string messages, fatal;
  int failures = 0;
  static edits::TEditValidationList list;
  edits::ClearEditValidationList(list);
  int position = 0;
  // Each finding goes into the form's error list, as a save pass keeps it.
  auto record = [&](int result, const char* field, bool fieldLevel, bool onceOnly, int row) {
    failures += result;
    edits::SetEditValidationEntry(list, edits::ControlRef(), ++position, field, result, fieldLevel, onceOnly,
                                  messages, fatal, 0, 0, row);
  };
  int row = 0;
  auto runFields = [&](dbaccess::TCBTable& t, const std::string& alias) {
    for (const FieldSpec& f : kFields.at(alias)) {
      if (edits::EditRulesExist(alias, f.name, true, false))
        record(edits::RunFieldEdits(t.DataHandle(), header.DataHandle(), alias, f.name, 0, messages, fatal), f.name,
               true, false, row);
      if (edits::EditRulesExist(alias, f.name, false, false))
        record(edits::RunRecordEdits(t.DataHandle(), header.DataHandle(), alias, f.name, 0, messages, fatal, false),
               f.name, false, false, row);
    }
  };
  runFields(header, "BCCLAIM");
  for (int i = 0; i < 4; ++i) {
    const std::string alias = kChildren[i].alias;
    dbaccess::TCBTable& t = w.Table(alias);
    bool first = true;
    for (std::int32_t recNo : rows.children[i]) {
      t.Go(recNo);
      ++row;
      runFields(t, alias);
      if (first) {
        for (const FieldSpec& f : kFields.at(alias))
          record(edits::RunRecordEdits(t.DataHandle(), header.DataHandle(), alias, f.name, 0, messages, fatal, true),
                 f.name, false, true, row);
        first = false;
      }
    }
  }
  edits::SortEditValidationList(list);
  edits::EndClaimEditSession();
  return failures;
}

void Engine_FieldExitLHcpcs(benchmark::State& state) {
  World& w = world();
  dbaccess::TCBTable& header = w.Table("BCCLAIM");
  dbaccess::TCBTable& lines = w.Table("BCLINES");
  w.SeekClaim(header, "C_CLAIM", 1);
  w.SeekClaim(lines, "L_CLAIM", 1);
  std::string messages, fatal;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        edits::RunFieldEdits(lines.DataHandle(), header.DataHandle(), "BCLINES", "L_HCPCS", 0, messages, fatal));
  }
  state.counters["us_per_run(goal<=50)"] = Seconds(start) * 1e6 / static_cast<double>(state.iterations());
}

void Sqlite_FieldExitLHcpcs(benchmark::State& state) {
  World& w = world();
  std::vector<sqlite3_stmt*> statements;
  for (const GeneratedRule& r : w.rules) {
    if (r.file != "BCLINES" || r.field != "L_HCPCS" || r.level != 'F') continue;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(w.sql, ("SELECT " + r.sqlEdit + " FROM bclines WHERE rowid=1").c_str(), -1, &s, nullptr);
    statements.push_back(s);
  }
  for (auto _ : state) {
    int failures = 0;
    for (sqlite3_stmt* s : statements) {
      sqlite3_step(s);
      failures += sqlite3_column_int(s, 0) == 0;
      sqlite3_reset(s);
    }
    benchmark::DoNotOptimize(failures);
  }
  for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
}

void Engine_SavePass100Lines(benchmark::State& state) {
  World& w = world();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(ValidateClaim(w, kBigClaim));
  state.counters["ms_per_pass(goal<=50)"] = Seconds(start) * 1e3 / static_cast<double>(state.iterations());
}

void Engine_BatchValidation(benchmark::State& state) {
  World& w = world();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int claim = 1; claim <= kClaims; ++claim) benchmark::DoNotOptimize(ValidateClaim(w, claim));
  }
  state.counters["claims_per_s(goal>=1000)"] = static_cast<double>(state.iterations()) * kClaims / Seconds(start);
}

// The line rules of every line of every claim, each rule a prepared
// statement on its row.
void Sqlite_BatchValidation(benchmark::State& state) {
  World& w = world();
  std::vector<sqlite3_stmt*> statements;
  for (const GeneratedRule& r : w.rules) {
    if (r.file != "BCLINES") continue;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(w.sql, ("SELECT " + r.sqlEdit + " FROM bclines WHERE rowid=?").c_str(), -1, &s, nullptr);
    statements.push_back(s);
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    int failures = 0;
    for (int row = 1; row <= kClaims * 10; ++row) {
      for (sqlite3_stmt* s : statements) {
        sqlite3_bind_int(s, 1, row);
        sqlite3_step(s);
        failures += sqlite3_column_int(s, 0) == 0;
        sqlite3_reset(s);
      }
    }
    benchmark::DoNotOptimize(failures);
  }
  for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
  state.counters["claims_per_s"] = static_cast<double>(state.iterations()) * kClaims / Seconds(start);
}

void Engine_SavePass100LinesNcci(benchmark::State& state) {
  World& w = world();
  edits::NcciLoaderState& ncci = edits::ncciLoader();
  if (edits::ParseNcciText(editsbench::GenerateNcciText(), ncci.Data, nullptr) != edits::NcciTextOutcome::Loaded)
    state.SkipWithError("the NCCI text did not parse");
  ncci.NcciDataLoaded = true;
  core::settings().EnableUB92NcciEdits = true;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(ValidateClaim(w, kBigClaim));
  state.counters["ms_per_pass(goal<=50)"] = Seconds(start) * 1e3 / static_cast<double>(state.iterations());
  core::settings().EnableUB92NcciEdits = false;
  edits::EndNcciLoader();
}

BENCHMARK(Engine_FieldExitLHcpcs);
BENCHMARK(Sqlite_FieldExitLHcpcs);
BENCHMARK(Engine_SavePass100Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_BatchValidation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Sqlite_BatchValidation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Engine_SavePass100LinesNcci)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return enginebench::runWithRatios(argc, argv); }

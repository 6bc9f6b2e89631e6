// The whole step catalogue over installations at old structures: clone
// folders and data folders built from the structure dictionary and the
// structure history.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "libs/dbshape/converter_frame.h"
#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/tests/dbshape_fixture.h"
#include "libs/dbshape/update_run.h"
#include "libs/dbshape/update_step.h"
#include "libs/dbshape/version_table.h"
#include "outside/kestrup/structure_history.h"
#include "platform/testing/planted_files.h"
#include "platform/testing/sanitizer_build.h"
#include "platform/testing/test_paths.h"

namespace fs = std::filesystem;

namespace dbshape::testing {
namespace {

// Under the sanitizer a whole run takes minutes: the runs over every
// release and the kill matrix are left to the normal build.
constexpr bool kManyRuns = !KESTR_UNDER_SANITIZER;

// The tag names and expressions of a table's production index.
std::string tagsOf(const OpenTable& t) {
  if (!t.index()) return "<no index>";
  std::set<std::string> tags;
  for (TAG4 tag = d4tagNext(t.data(), 0); tag; tag = d4tagNext(t.data(), tag))
    tags.insert(std::string(t4alias(tag)) + "=" + t4exprCB(tag) + "/" + t4filterCB(tag));
  std::string text;
  for (const std::string& s : tags) text += s + " ";
  return text;
}

std::string tagsOf(const std::string& folder, const std::string& base) {
  EngineContext c4;
  OpenTable t(c4, TableFile(folder, base, ".dbf"), TableFile(folder, base, ".mdx"));
  return tagsOf(t);
}

std::vector<std::string> liveRows(const std::string& dbf) {
  std::vector<std::string> rows;
  for (const std::string& r : rowsOf(dbf))
    if (r[0] == ' ') rows.push_back(r);
  return rows;
}

// Values that the filled rows lack and some converters look for: a blank
// CBSA to take the MSA's place, a Medicare provider whose identifier asks
// for the admission indicator. The first row of a table only.
void primeConverterInputs(const std::string& dbf, const std::string& table) {
  static const std::map<std::string, std::vector<std::pair<const char*, const char*>>> kPrimed{
      {"PATIENT", {{"PT_CBSA", ""}}},
      {"BCPROV", {{"P_ID_LOB", "MCA"}, {"P_ID", "AB0123"}, {"P_IDTP", ""}}},
  };
  const auto primed = kPrimed.find(table);
  if (primed == kPrimed.end()) return;
  EngineContext c4;
  OpenTable t(c4, dbf);
  ASSERT_NE(t.data(), 0u) << dbf;
  ASSERT_EQ(d4top(t.data()), 0) << dbf;
  for (const auto& [name, value] : primed->second)
    if (const FIELD4 f = d4field(t.data(), name)) f4assign(f, value);
  c4.clearError();
  ASSERT_EQ(d4writeLow(t.data(), d4recNoLow(t.data()), 0, 1), 0) << dbf;
}

// A live row by field: texts without their trailing blanks, numbers as
// numbers (a field's new decimals keep its value), memos whole.
using Row = std::map<std::string, std::string>;

std::string normalValue(FIELD4 f) {
  if (f4type(f) == 'M') return std::string(f4memoStr(f), f4memoLen(f));
  std::string v = f4str(f);
  while (!v.empty() && v.back() == ' ') v.pop_back();
  if ((f4type(f) == 'N' || f4type(f) == 'F') && !v.empty()) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", f4double(f));
    return text;
  }
  return v;
}

// The live rows of a table by the fields its tags' keys name (which the
// filled rows make unique).
struct KeyedRows {
  std::vector<std::string> keyFields;
  std::map<std::string, std::vector<Row>> rows;
};

std::vector<std::string> keyFieldsOf(DATA4 d) {
  std::vector<std::string> fields;
  for (TAG4 tag = d4tagNext(d, 0); tag; tag = d4tagNext(d, tag)) {
    const std::string expr = t4exprCB(tag);
    for (std::size_t at = 0; at < expr.size();) {
      if (!std::isalpha(static_cast<unsigned char>(expr[at]))) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < expr.size() && (std::isalnum(static_cast<unsigned char>(expr[end])) || expr[end] == '_')) ++end;
      const std::string word = UpperCased(expr.substr(at, end - at));
      const bool call = end < expr.size() && expr[end] == '(';
      at = end;
      if (call || std::find(fields.begin(), fields.end(), word) != fields.end()) continue;
      for (int j = 1; j <= d4numFields(d); ++j)
        if (word == f4name(d4fieldJ(d, j))) fields.push_back(word);
    }
  }
  return fields;
}

std::string keyOf(const Row& row, const std::vector<std::string>& fields) {
  std::string key;
  for (const std::string& f : fields) {
    const auto v = row.find(f);
    key += (v == row.end() ? "<none>" : v->second) + "|";
  }
  return key;
}

KeyedRows keyedRows(const std::string& folder, const std::string& table, std::vector<std::string> keyFields = {}) {
  EngineContext c4;
  code4accessMode(c4.handle(), 0);
  OpenTable t(c4, TableFile(folder, table, ".dbf"), TableFile(folder, table, ".mdx"));
  KeyedRows out;
  const DATA4 d = t.data();
  if (!d) return out;
  // Given fields count where the table has them: a field that a later
  // structure adds to a key is not there before.
  for (const std::string& f : keyFields.empty() ? keyFieldsOf(d) : keyFields)
    if (d4field(d, f.c_str())) out.keyFields.push_back(f);
  c4.clearError();
  d4tagSelect(d, 0);
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    if (d4deleted(d) > 0) continue;
    Row row;
    for (int j = 1; j <= d4numFields(d); ++j) row[f4name(d4fieldJ(d, j))] = normalValue(d4fieldJ(d, j));
    out.rows[keyOf(row, out.keyFields)].push_back(row);
  }
  return out;
}

class CatalogueRun : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    std::string error;
    ASSERT_TRUE(kestrup::ReadStructureHistory(kestr::testing::kStructureHistory, history, error)) << error;
    stru = readFile(kestr::testing::kInstallStru);
    for (const StepDescription& s : UpdateStepCatalogue()) {
      for (const StepTable& t : s.tables) {
        replaced.insert(t.name);
        if (s.archives != ArchiveForm::dataFolderOnly) archived.insert(t.name);
      }
    }
    // The same for every case: built once, then copied.
    const std::string built = BuiltOnce("clone folders and reference", [&](const std::string& folder, std::string& e) {
      return kestrup::BuildCloneFolders(folder + "server/", stru, history, e) &&
             kestrup::CreateTablesOf(folder + "reference/", stru, upperAll(replaced), e);
    }, error);
    ASSERT_NE(built, "") << error;
    reference = root + "reference/";
    fs::copy(built + "server/", server, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(built + "reference/", reference, fs::copy_options::recursive);
  }

  static std::vector<std::string> upperAll(const std::set<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names) out.push_back(UpperCased(n));
    return out;
  }

  // The tables of the structure before `step` that exist then, filled.
  void makeFolder(const std::string& folder, const std::set<std::string>& tables, int step) {
    const std::string text = kestrup::StructureAt(stru, history, step, false);
    std::vector<std::string> names;
    for (const std::string& t : upperAll(tables))
      if (text.find("DEFINEFILE('" + t + "')") != std::string::npos) names.push_back(t);
    std::string error;
    ASSERT_TRUE(kestrup::CreateTablesOf(folder, text, names, error)) << error;
    for (const std::string& n : names) {
      fillRows(TableFile(folder, n, ".dbf"), rows);
      primeConverterInputs(TableFile(folder, n, ".dbf"), n);
    }
  }

  // Built once for each structure, then copied: the crash cases start
  // afresh for every kill.
  void makeInstallation(int step) {
    const std::string key = "installation at " + std::to_string(step) + ", " + std::to_string(rows) + " rows" +
                            (oneArchive ? ", one archive" : "");
    std::string error;
    const std::string built = BuiltOnce(key, [&](const std::string& folder, std::string& e) {
      makeFolder(folder, replaced, step);
      makeFolder(folder + "archub92/A/", archived, step);
      if (!oneArchive) makeFolder(folder + "arch1500/B/", archived, step);
      e = "the installation at " + std::to_string(step) + " was not built";
      return !HasFatalFailure();
    }, error);
    ASSERT_NE(built, "") << error;
    fs::copy(built, data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  std::vector<std::string> folders() const {
    if (oneArchive) return {data, data + "archub92/A/"};
    return {data, data + "archub92/A/", data + "arch1500/B/"};
  }

  // Every replaced table of every folder: fields, tags and live rows.
  // Each folder is read once for the names of all its tables.
  std::map<std::string, std::string> tablesImage() const {
    std::map<std::string, std::string> out;
    FolderListings seen;
    EngineContext c4;
    code4accessMode(c4.handle(), 0);
    for (const std::string& folder : folders())
      for (const std::string& t : replaced) {
        if (!TableFileExists(folder, t, ".dbf", &seen)) continue;
        out[folder.substr(data.size()) + t] = tableImage(c4, TableFile(folder, t, ".dbf", &seen),
                                                         TableFile(folder, t, ".mdx", &seen));
      }
    return out;
  }

  // What fieldsOf, tagsOf and liveRows give, from one open of the table.
  static std::string tableImage(const EngineContext& c4, const std::string& dbf, const std::string& mdx) {
    OpenTable t(c4, dbf, mdx);
    if (!t.data()) return "<cannot open " + dbf + ">\n<no index>\n";
    std::string text = tableFields(t.data()) + "\n" + tagsOf(t) + "\n";
    c4.clearError();
    d4tagSelect(t.data(), 0);
    for (const std::string& r : tableRows(t.data()))
      if (r[0] == ' ') text.append(r).append("\n");
    return text;
  }

  std::vector<kestrup::HistoryStep> history;
  std::string stru, reference;
  std::set<std::string> replaced, archived;
  int rows = 5;
  bool oneArchive = false;
};

// A value of a field in every live row of a table.
std::vector<std::string> valuesOf(const std::string& dbf, const std::string& field) {
  std::vector<std::string> values;
  for (const std::string& r : liveRows(dbf)) {
    const auto at = r.find("|" + field + "=");
    std::string v = at == std::string::npos ? "<none>" : r.substr(at + field.size() + 2, r.find('|', at + 1) - at - field.size() - 2);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    values.push_back(v);
  }
  return values;
}

// The clone folders lie in the shared server folder: the dictionary the
// tables are made from is never written through a link planted at a name
// the run could be guessed to use.
TEST(CloneFolderTables, TheirDictionaryIsNeverWrittenThroughAPlantedLink) {
  char pattern[] = "/tmp/kestr-clone-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/clone/";
  fs::create_directories(folder);
  const platform::testing::Outside outside(std::string(pattern) + "/outside/");
  for (const std::string& name : {std::string(".structure.txt"), ".structure." + std::to_string(::getpid()) + ".txt"})
    platform::testing::PlantAt(folder + name, platform::testing::Plant::linkOut, outside);
  std::string error;
  EXPECT_TRUE(kestrup::CreateTablesOf(folder, "DEFINEFILE('T')\nDESCRIPTION('T')\nDEFINEFIELD('A','C',5,0)\n", {"T"},
                                      error))
      << error;
  EXPECT_TRUE(fs::exists(folder + "T.DBF"));
  EXPECT_TRUE(outside.Unchanged());
  fs::remove_all(pattern);
}

TEST_F(CatalogueRun, TheHistoryNamesTheCataloguesStepsFoldersAndTables) {
  const auto& steps = UpdateStepCatalogue();
  ASSERT_EQ(steps.size(), 95u);
  ASSERT_EQ(history.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(history[i].number, steps[i].number);
    EXPECT_EQ(history[i].cloneFolder, steps[i].cloneFolder) << steps[i].number;
    std::vector<std::string> tables;
    for (const StepTable& t : steps[i].tables) tables.push_back(UpperCased(t.name));
    EXPECT_EQ(history[i].tables, tables) << steps[i].number;
  }
}

// The fields a converter writes in rows that were there before the run,
// from the row before it.
void convertedFields(const std::string& table, const Row& old, Row& want) {
  auto has = [&](const char* f) { return old.count(f) != 0; };
  if (table == "submit") {
    const std::string version = "004010A1";
    for (const char* f : {"S_ANSIVER", "S_ANSIV270", "S_ANSIV276"}) want[f] = version;
    want["S_ANSIVDN"] = old.at("S_TYPE") == "1" ? version : "";
    want["S_OUTPUT"] = "A";
  } else if (table == "patient" && has("PT_MSA") && old.at("PT_CBSA").empty()) {
    want["PT_CBSA"] = old.at("PT_MSA");
  } else if (table == "bcprov" && old.at("P_ID_LOB") == "MCA") {
    want["P_POAREQD"] = "Y";
  } else if (table == "bsattach" && has("A_TRIPNAR")) {
    want["A_TRIPDSC"] = old.at("A_TRIPNAR");
    want["A_STRCDSC"] = old.at("A_STRCNAR");
    want["A_CHIRDSC"] = old.at("A_CHIDESC");
  }
}

// The rows converters add: each of type `type` in `table` holds in
// `value` one of the old `fields` of a row of `source` with the same claim
// number, and every filled old field has its row.
struct AddedRows {
  const char* table;
  const char* claimField;
  const char* typeField;
  const char* type;
  const char* value;
  const char* source;
  const char* sourceClaim;
  std::vector<const char*> fields;
};

const std::vector<AddedRows>& addedRows() {
  static const std::vector<AddedRows> kAdded{
      {"bcrecid", "ID_CLAIM", "ID_TYPE", "ATTC", "ID_ID", "bcclaim", "CLAIM", {"C_ATTENDID", "C_ATTEND"}},
      {"bcrecid", "ID_CLAIM", "ID_TYPE", "OPRC", "ID_ID", "bcclaim", "CLAIM", {"C_OPERPID", "C_OPERPHYS"}},
      {"bcrecid", "ID_CLAIM", "ID_TYPE", "OTHC", "ID_ID", "bcclaim", "CLAIM", {"C_OTHER1ID", "C_OTHER1"}},
      {"bcccodes", "CD_CLAIM", "CD_TYPE", "V", "CD_AMOUNT", "bcclaim", "CLAIM",
       {"C_COVDAYS", "C_NCOVDAY", "C_CODAYS", "C_LTRDAYS"}},
      {"bsrecid", "ID_CLAIM", "ID_TYPE", "REFC", "ID_ID", "bsclaim", "CLAIM", {"C_REFTAXID", "C_REFUPIN"}},
      // The claim's own provider number too: the claim names a facility.
      {"bsrecid", "ID_CLAIM", "ID_TYPE", "FACC", "ID_ID", "bsclaim", "CLAIM", {"C_FACTAXID", "C_FACID", "C_CPPROV"}},
      {"bsrecid", "ID_CLAIM", "ID_TYPE", "PSSL", "ID_ID", "bslines", "CLAIM", {"L_PURSVCID"}},
      {"bsrecid", "ID_CLAIM", "ID_TYPE", "SUPL", "ID_ID", "bslinesa", "CLAIM", {"LA_SUPR", "LA_SUPRUPN"}},
      {"bsrecid", "ID_CLAIM", "ID_TYPE", "ORDL", "ID_ID", "bslinesa", "CLAIM", {"LA_ORDR", "LA_ORDRUPN"}},
      {"bsrecid", "ID_CLAIM", "ID_TYPE", "REFL", "ID_ID", "bslinesa", "CLAIM", {"LA_REFR", "LA_REFRUPN"}},
      {"bsrecid", "ID_CLAIM", "ID_TYPE", "FACL", "ID_ID", "bslinesa", "CLAIM", {"LA_FACID", "LA_FACTXID"}},
      {"bsrecid", "ID_CLAIM", "ID_TYPE", "MSCL", "ID_ID", "bslinesa", "CLAIM", {"LA_REFNO1", "LA_REFNO2"}},
      {"bsrecid", "ID_CLAIM", "ID_TYPE", "MSCP", "ID_ID", "bscpayer", "CP_CLAIM",
       {"CP_PRIAUT", "CP_PRIAUT2", "CP_PRIAUT3"}},
      {"bsrecnm", "NM_CLAIM", "NM_TYPE", "REFC", "NM_LNAME", "bsclaim", "CLAIM", {"C_REFLNAME"}},
      {"bsrecnm", "NM_CLAIM", "NM_TYPE", "PSSL", "NM_LNAME", "bslinesa", "CLAIM", {"LA_PURSVNM"}},
      {"bsrecnm", "NM_CLAIM", "NM_TYPE", "ORDL", "NM_LNAME", "bslinesa", "CLAIM", {"LA_ORDRLN"}},
      {"bsrecnm", "NM_CLAIM", "NM_TYPE", "REFL", "NM_LNAME", "bslinesa", "CLAIM", {"LA_REFRLN"}},
      {"bsrecnm", "NM_CLAIM", "NM_TYPE", "SUPL", "NM_LNAME", "bslinesa", "CLAIM", {"LA_SUPRLN"}},
      {"bsrecrn", "RE_CLAIM", "RE_TYPE", "PWC", "RE_NRTVA", "bsclaim", "CLAIM", {"C_DOCACN"}},
      {"bsrecrn", "RE_CLAIM", "RE_TYPE", "NKL", "RE_NRTVA", "bslinesa", "CLAIM", {"LA_NRTV"}},
      {"bscob", "CO_CLAIM", "CO_TYPE", "CL", "CO_AMOUNT", "bslinesa", "CLAIM", {"LA_DEDUCT", "LA_COINS"}},
  };
  return kAdded;
}

TEST_F(CatalogueRun, TheOldestInstallationEndsWithTheCurrentStructureAndEveryRow) {
  makeInstallation(92);
  std::map<std::string, KeyedRows> before;
  for (const std::string& folder : folders())
    for (const std::string& t : replaced)
      if (TableFileExists(folder, t, ".dbf")) {
        // Keyed as the current structure keys the table.
        before[folder + t] = keyedRows(folder, t, keyedRows(reference, t).keyFields);
        for (const auto& [key, rows] : before[folder + t].rows) ASSERT_EQ(rows.size(), 1u) << folder << t << key;
      }
  std::string failure;
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), "1.65.0.100", &failure), 0) << failure;

  for (const std::string& folder : folders())
    for (const std::string& t : replaced) {
      if (!TableFileExists(folder, t, ".dbf")) continue;
      EXPECT_EQ(fieldsOf(TableFile(folder, t, ".dbf")), fieldsOf(TableFile(reference, t, ".dbf"))) << folder << t;
      EXPECT_EQ(tagsOf(folder, t), tagsOf(reference, t)) << folder << t;
      // Keyed as before the run; a table the run added as it is now.
      const std::vector<std::string>& keys = before[folder + t].keyFields;
      const KeyedRows after = keyedRows(folder, t, keys.empty() ? keyedRows(reference, t).keyFields : keys);
      ASSERT_FALSE(after.keyFields.empty()) << folder << t;
      // Every live row with its values: the old fields kept, the new ones
      // blank, the converted ones as their converter makes them.
      for (const auto& [key, rows] : before[folder + t].rows) {
        const auto found = after.rows.find(key);
        if (found == after.rows.end()) {
          ADD_FAILURE() << folder << t << " lost the row " << key;
          continue;
        }
        EXPECT_EQ(found->second.size(), 1u) << folder << t << key;
        const Row& old = rows.front();
        Row want;
        for (const auto& [field, value] : found->second.front()) {
          const auto was = old.find(field);
          want[field] = was == old.end() ? "" : was->second;
        }
        convertedFields(t, old, want);
        for (const auto& [field, value] : found->second.front())
          EXPECT_EQ(value, want[field]) << folder << t << " " << key << " " << field;
      }
      // The rows the converters added, and no others.
      std::size_t added = 0, converted = 0;
      for (const auto& [key, rows] : after.rows)
        if (!before[folder + t].rows.count(key)) added += rows.size();
      for (const AddedRows& a : addedRows()) {
        if (t != a.table) continue;
        std::multiset<std::string> got, want;
        for (const auto& [key, rows] : after.rows) {
          if (before[folder + t].rows.count(key)) continue;
          for (const Row& r : rows)
            if (r.at(a.typeField) == a.type) got.insert(r.at(a.claimField) + " " + r.at(a.value));
        }
        for (const auto& [key, rows] : before[folder + a.source].rows)
          for (const char* f : a.fields)
            if (rows.front().count(f) && !rows.front().at(f).empty())
              want.insert(rows.front().at(a.sourceClaim) + " " + rows.front().at(f));
        EXPECT_EQ(got, want) << folder << t << " " << a.type;
        converted += got.size();
      }
      EXPECT_EQ(added, converted) << folder << t << " has rows that no converter adds";
    }
  for (const AddedRows& a : addedRows()) {
    bool some = false;
    for (const std::string& folder : folders())
      for (const auto& [key, rows] : before[folder + a.source].rows)
        for (const char* f : a.fields) some |= rows.front().count(f) && !rows.front().at(f).empty();
    EXPECT_TRUE(some) << a.table << " " << a.type << ": the installation has nothing to convert";
  }

  // A second run finds every step done.
  const Snapshot done = snapshotOf(root);
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), "1.65.0.100", &failure), 0) << failure;
  EXPECT_TRUE(snapshotOf(root) == done);
}

// The submitter's passwords widened for their protected form: every row
// keeps its clear values, to be protected at its next save.
TEST_F(CatalogueRun, ThePasswordStepWidensTheSubmitterAndKeepsEveryValue) {
  makeInstallation(204);
  const std::string submit = TableFile(data, "submit", ".dbf");
  const char* const passwords[] = {"S_PASSWD", "S_AUTHINF", "S_SECINFO"};
  std::map<std::string, std::vector<std::string>> before;
  for (const char* f : passwords) {
    before[f] = valuesOf(submit, f);
    ASSERT_FALSE(before[f].empty()) << f;
    EXPECT_NE(before[f].front(), "") << f;
  }
  const std::vector<std::string> rowsBefore = liveRows(submit);
  std::string failure;
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), "4.2.0.0", &failure), 0) << failure;
  EXPECT_EQ(fieldsOf(submit), fieldsOf(TableFile(reference, "submit", ".dbf")));
  EXPECT_NE(fieldsOf(submit).find("S_AUTHINFC68.0 "), std::string::npos) << fieldsOf(submit);
  EXPECT_EQ(liveRows(submit).size(), rowsBefore.size());
  for (const char* f : passwords) EXPECT_EQ(valuesOf(submit, f), before[f]) << f;
}

// The claim list's status and line-of-business tags, then its payer (and
// the institutional billing provider) tags, then its alternate status and
// paid date tags (and the professional billing provider's), reach both
// claim tables, in the data folder and in every archive folder, every row
// kept.
TEST_F(CatalogueRun, TheListTagStepsIndexBothClaimTablesInEveryFolder) {
  makeInstallation(205);
  std::vector<std::pair<std::string, std::string>> tables;
  std::map<std::string, std::vector<std::string>> before;
  for (const std::string& folder : folders())
    for (const char* t : {"bcclaim", "bsclaim"}) {
      if (!TableFileExists(folder, t, ".dbf")) continue;
      EXPECT_EQ(tagsOf(folder, t).find("BY_LOCLOB"), std::string::npos) << folder << t;
      EXPECT_EQ(tagsOf(folder, t).find("BY_LOCPAY"), std::string::npos) << folder << t;
      EXPECT_EQ(tagsOf(folder, t).find("BY_LOCPAID"), std::string::npos) << folder << t;
      tables.emplace_back(folder, t);
      before[folder + t] = liveRows(TableFile(folder, t, ".dbf"));
    }
  ASSERT_GE(tables.size(), 3u);
  std::string failure;
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), "4.2.0.0", &failure), 0) << failure;
  for (const auto& [folder, t] : tables) {
    const std::string tags = tagsOf(folder, t);
    EXPECT_EQ(tags, tagsOf(reference, t)) << folder << t;
    EXPECT_NE(tags.find("BY_LOCSTAT=LOCATION+STATUS/"), std::string::npos) << folder << t;
    EXPECT_NE(tags.find("BY_LOCLOB=LOCATION+C_LOB+STATUS/"), std::string::npos) << folder << t;
    EXPECT_NE(tags.find("BY_LOCPAY=LOCATION+C_PAYER_I/"), std::string::npos) << folder << t;
    EXPECT_EQ(tags.find("BY_LOCPROV=LOCATION+C_BILLPROV/") != std::string::npos, t == std::string("bcclaim"))
        << folder << t;
    EXPECT_NE(tags.find("BY_LOCALT=LOCATION+STATUS2/"), std::string::npos) << folder << t;
    EXPECT_NE(tags.find("BY_LOCPAID=LOCATION+DTOS(C_PAIDDATE)/"), std::string::npos) << folder << t;
    EXPECT_EQ(tags.find("BY_LOCBSEQ=LOCATION+STR(C_BILLSEQ,8)/") != std::string::npos, t == std::string("bsclaim"))
        << folder << t;
    EXPECT_EQ(liveRows(TableFile(folder, t, ".dbf")), before[folder + t]) << folder << t;
  }
}

// The block of one table in a dictionary text.
std::string blockOf(const std::string& text, const std::string& table) {
  const std::size_t at = text.find("DEFINEFILE('" + table + "')");
  if (at == std::string::npos) return {};
  const std::size_t end = text.find("DEFINEFILE(", at + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A field line's decimals changed.
std::string withDecimals(const std::string& block, const std::string& field, int decimals) {
  const std::string key = "DEFINEFIELD('" + field + "','";
  const std::size_t at = block.find(key);
  if (at == std::string::npos) return block;
  const std::size_t close = block.find(')', at);
  const std::size_t comma = block.rfind(',', close);
  return block.substr(0, comma + 1) + std::to_string(decimals) + block.substr(close);
}

// Every step's test at its edge: the table as the step leaves it is done;
// one character narrower, one decimal fewer, without the tag or with the
// old field it needs the step; a missing table is done only under the
// absence rule.
TEST_F(CatalogueRun, EveryStepsTestHoldsAtItsEdge) {
  using Cnd = StepTest::Condition;
  EngineContext c4;
  UpdateFolders folders;
  folders.server = server;
  folders.install = install;
  folders.data = data;
  folders.work = install + "update/";
  folders.backup = install + "update/backup/";
  UpdateRun run(folders, c4, UpdateStepCatalogue());
  int n = 0;
  for (const StepDescription& step : UpdateStepCatalogue()) {
    if (step.addsTables) continue;
    const StepTest& test = step.test;
    const std::string table = UpperCased(test.table.empty() ? step.tables.front().name : test.table);
    const std::string after = blockOf(kestrup::StructureAt(stru, history, step.number, true), table);
    std::vector<std::pair<std::string, bool>> cases{{after, false}};
    switch (test.condition) {
      case Cnd::lacksFieldOrNarrower:
        cases.push_back({withWidth(after, test.name, test.value), false});
        cases.push_back({withWidth(after, test.name, test.value - 1), true});
        break;
      case Cnd::lacksFieldOrFewerDecimals:
      case Cnd::hasFieldWithFewerDecimals:
        cases.push_back({withDecimals(after, test.name, test.value), false});
        cases.push_back({withDecimals(after, test.name, test.value - 1), true});
        break;
      case Cnd::lacksTag:
      case Cnd::lacksField:
      case Cnd::hasField:
        cases.push_back({blockOf(kestrup::StructureAt(stru, history, step.number, false), table), true});
        break;
    }
    for (const auto& [block, needed] : cases) {
      const std::string folder = root + "edge" + std::to_string(n++) + "/";
      std::string error;
      ASSERT_TRUE(kestrup::CreateTablesOf(folder, block, {}, error)) << step.number << ": " << error;
      EXPECT_EQ(run.UpdateStepNeeded(step, folder), needed) << step.number << "\n" << block;
    }
    const std::string none = root + "none/";
    fs::create_directories(none);
    if (test.condition != Cnd::hasFieldWithFewerDecimals) {
      EXPECT_EQ(run.UpdateStepNeeded(step, none), !test.missingMeansDone) << step.number << " without its table";
    }
  }
}

// A claim-archive folder whose claims the claim step found done while its
// payers need the payer step: the old claims are the live ones, their
// referring names in the name rows.
TEST_F(CatalogueRun, ThePayerStepReadsLiveClaimsWhereTheClaimStepFoundNothingToDo) {
  makeInstallation(165);
  const std::string a = data + "archub92/A/";
  for (const char* t : {"bsclaim", "bsrecnm", "bsrecrn", "bsrecid"}) DeleteTableFiles(a, t, kAllTableExtensions);
  std::string error;
  ASSERT_TRUE(kestrup::CreateTablesOf(a, kestrup::StructureAt(stru, history, 167, true),
                                      {"BSCLAIM", "BSRECNM", "BSRECRN", "BSRECID"}, error)) << error;
  for (const char* t : {"BSCLAIM", "BSRECNM"}) fillRows(a + t + ".DBF", 5);
  std::string failure;
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), "2.11.0.100", &failure), 0) << failure;
  const auto ids = valuesOf(TableFile(a, "bsrecid", ".dbf"), "ID_TYPE");
  EXPECT_NE(std::find(ids.begin(), ids.end(), "MSCP"), ids.end());
  EXPECT_EQ(fieldsOf(TableFile(a, "bscpayer", ".dbf")), fieldsOf(TableFile(reference, "bscpayer", ".dbf")));
}

// A failure late in the run rolls every applied step back, byte for byte:
// the claim table replaced four times, twice, and the identifier group.
TEST_F(CatalogueRun, AFailureLateInTheRunPutsBackEveryTable) {
  for (const auto& [number, version] : std::vector<std::pair<int, std::string>>{
           {155, "1.65.0.100"}, {194, "1.65.0.100"}, {169, "2.11.0.100"}}) {
    fs::remove_all(data);
    fs::remove_all(install);
    fs::create_directories(install);
    makeInstallation(version == "1.65.0.100" ? 92 : 165);
    const Snapshot before = snapshotOf(data);
    SetStageFailureHook([n = number](int step, Stage stage) { return step == n && stage == Stage::copyLive; });
    std::string failure;
    EXPECT_EQ(runUpdate(UpdateStepCatalogue(), version, &failure), -1);
    SetStageFailureHook(nullptr);
    EXPECT_EQ(failure, StepFailureText(number, StageEnding(Stage::copyLive))) << number;
    const Snapshot after = snapshotOf(data);
    for (const auto& [name, bytes] : before)
      EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " after a failure in " << number;
    for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << name << " added by a failed run " << number;
  }
}

// One version for each distinct first update number of the version table.
std::map<int, std::string> versionsByFirstUpdate() {
  std::map<int, std::string> found;
  for (int major = 1; major <= 4; ++major)
    for (int minor = 0; minor <= 99; ++minor)
      for (int build : {0, 100, 200, 300}) {
        const FirstUpdate first = FirstUpdateNumber(platform::FileVersion{
            static_cast<std::uint16_t>(major), static_cast<std::uint16_t>(minor), 0, static_cast<std::uint16_t>(build)});
        if (first.kind == FirstUpdate::Kind::from && !found.count(first.number))
          found[first.number] = std::to_string(major) + "." + std::to_string(minor) + ".0." + std::to_string(build);
      }
  return found;
}

// Skipped under the sanitizer before any installation is built.
class CatalogueReleases : public CatalogueRun {
 protected:
  void SetUp() override {
    if (!kManyRuns) GTEST_SKIP() << "too slow under the sanitizer";
    CatalogueRun::SetUp();
  }
};

TEST_F(CatalogueReleases, ARunFromEveryReleaseEndsInTheSameTables) {
  const auto versions = versionsByFirstUpdate();
  ASSERT_GT(versions.size(), 20u);
  std::map<std::string, std::string> expected;
  bool first = true;
  for (const auto& [number, version] : versions) {
    fs::remove_all(data);
    fs::remove_all(install);
    fs::create_directories(install);
    fs::create_directories(data);
    makeInstallation(number);
    std::string failure;
    ASSERT_EQ(runUpdate(UpdateStepCatalogue(), version, &failure), 0) << version << ": " << failure;
    auto image = tablesImage();
    // The tables a later release added are there whatever the release.
    if (first) expected = image;
    first = false;
    for (auto& [name, text] : image) {
      // Rows converted from old fields differ by release; the structures must not.
      const std::string structure = text.substr(0, text.find('\n', text.find('\n') + 1));
      ASSERT_TRUE(expected.count(name)) << version << " " << name;
      const std::string& want = expected[name];
      EXPECT_EQ(structure, want.substr(0, want.find('\n', want.find('\n') + 1))) << version << " " << name;
    }
  }
}

// The run killed in each step, then run again: the tables of the run that
// was not interrupted. Each case starts at the newest release before its
// step, over two rows in the data folder and one archive folder.
class CatalogueCrash : public CatalogueRun, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // Skipped before the installation is built: building it alone takes
    // seconds under the sanitizer, for every step of the catalogue.
    if (!kManyRuns) GTEST_SKIP() << "too slow under the sanitizer";
    rows = 2;
    oneArchive = true;
    CatalogueRun::SetUp();
  }

  void TearDown() override {
    SetStageFailureHook(nullptr);
    SetFileOperationHook(nullptr);
    SetConverterRowHook(nullptr);
    CatalogueRun::TearDown();
  }

  void fresh(int first) {
    fs::remove_all(data);
    fs::remove_all(install);
    fs::create_directories(install);
    makeInstallation(first);
  }

  // Kills a run where `arm` says, then runs again.
  void killAndRerun(int first, const std::string& version, const std::string& what,
                    const std::function<void()>& arm, const std::map<std::string, std::string>& reference,
                    bool mustStop = true) {
    fresh(first);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      arm();
      runUpdate(UpdateStepCatalogue(), version);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (mustStop) {
      EXPECT_TRUE(WIFSIGNALED(status)) << what << ": the run was not stopped there";
    }
    std::string failure;
    ASSERT_EQ(runUpdate(UpdateStepCatalogue(), version, &failure), 0) << what << ": " << failure;
    EXPECT_EQ(tablesImage(), reference) << what;
    EXPECT_FALSE(fs::exists(install + "update/UPDATE.JNL")) << what;
  }
};

TEST_P(CatalogueCrash, AKillInTheStepIsFinishedByTheNextRun) {
  const StepDescription& step = UpdateStepCatalogue()[static_cast<std::size_t>(GetParam())];
  const auto versions = versionsByFirstUpdate();
  auto start = versions.begin();
  for (auto v = versions.begin(); v != versions.end() && v->first <= step.number; ++v) start = v;
  const int first = start->first;
  const std::string version = start->second;
  fresh(first);
  const int n = step.number;
  // Whether the step has work in the run (a step can find what an earlier
  // one of the run did).
  bool works = false;
  // The rows its converter writes, in every folder.
  bool converting = false;
  int converted = 0;
  SetStageFailureHook([&](int number, Stage stage) {
    works |= number == n && stage == Stage::copyLive;
    if (number == n) converting = stage == Stage::converter;
    return false;
  });
  SetConverterRowHook([&](const std::string&) { converted += converting; });
  std::string failure;
  ASSERT_EQ(runUpdate(UpdateStepCatalogue(), version, &failure), 0) << failure;
  SetStageFailureHook(nullptr);
  SetConverterRowHook(nullptr);
  const auto reference = tablesImage();
  auto killAt = [n](Stage at, int consulted) {
    return [n, at, consulted] {
      auto count = std::make_shared<int>(0);
      SetStageFailureHook([n, at, consulted, count](int number, Stage stage) {
        if (number == n && stage == at && ++*count == consulted) raise(SIGKILL);
        return false;
      });
    };
  };
  // After the backup, before the converter (or after the copies), inside
  // the converter, and between the renames of the swap; a step that only
  // adds tables between its tables and inside a copy.
  killAndRerun(first, version, "after the backup",
               killAt(step.addsTables ? Stage::copyLive : Stage::commonCopy, 1), reference, works);
  killAndRerun(first, version, "before the swap",
               step.addsTables ? killAt(Stage::copyLive, 2)
                               : killAt(step.converter ? Stage::converter : Stage::cleanLive, 1),
               reference, works);
  // Halfway through the rows the converter writes.
  if (step.converter && works) {
    ASSERT_GT(converted, 0) << "the installation gives the converter nothing to write";
    killAndRerun(first, version, "inside its converter", [n, at = (converted + 1) / 2] {
      auto converting = std::make_shared<bool>(false);
      auto rows = std::make_shared<int>(0);
      SetStageFailureHook([n, converting](int number, Stage stage) {
        if (number == n) *converting = stage == Stage::converter;
        return false;
      });
      SetConverterRowHook([converting, rows, at](const std::string&) {
        if (*converting && ++*rows == at) raise(SIGKILL);
      });
    }, reference);
  }
  const char* rename = step.addsTables ? "rename" : "swap rename";
  killAndRerun(first, version, "inside the swap", [n, rename] {
    auto swapping = std::make_shared<bool>(false);
    auto renames = std::make_shared<int>(0);
    SetStageFailureHook([n, swapping](int number, Stage stage) {
      if (number == n && stage == Stage::copyLive) *swapping = true;
      return false;
    });
    SetFileOperationHook([swapping, renames, rename](const char* what, const std::string&) {
      if (*swapping && std::string(what) == rename && ++*renames == 2) raise(SIGKILL);
    });
  }, reference, works);
  // During the roll back of a failure in the next step that has work.
  const bool last = n == UpdateStepCatalogue().back().number;
  killAndRerun(first, version, "inside the roll back", [n, last] {
    auto failed = std::make_shared<bool>(false);
    auto operations = std::make_shared<int>(0);
    SetStageFailureHook([n, last, failed](int number, Stage stage) {
      if ((number > n || (last && number == n)) && stage == Stage::copyLive) return *failed = true;
      return false;
    });
    SetFileOperationHook([failed, operations](const char*, const std::string&) {
      if (*failed && ++*operations == 5) raise(SIGKILL);
    });
  }, reference, works || !last);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, CatalogueCrash, ::testing::Range(0, 91));

}  // namespace
}  // namespace dbshape::testing

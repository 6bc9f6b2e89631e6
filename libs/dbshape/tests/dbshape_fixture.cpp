#include "libs/dbshape/tests/dbshape_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine4.h"
#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/update_run.h"
#include "libs/dbshape/updater_record.h"
#include "platform/buffers/buffer_registry.h"
#include "platform/paths/paths.h"
#include "platform/usersettings/user_settings.h"
#include "shell/startup/create_tables.h"

namespace fs = std::filesystem;

namespace dbshape::testing {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string struBlock(const std::string& table) {
  std::istringstream in(readFile(KESTR_INSTALL_STRU));
  std::string line, block;
  bool keep = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("DEFINEFILE(", 0) == 0) keep = line == "DEFINEFILE('" + table + "')";
    if (keep && !line.empty() && line[0] != '*') block += line + "\n";
  }
  return block;
}

std::string withFields(const std::string& block, const std::vector<std::string>& fieldLines) {
  const std::size_t last = block.rfind("DEFINEFIELD(");
  const std::size_t end = block.find('\n', last) + 1;
  std::string added;
  for (const std::string& f : fieldLines) added += f + "\n";
  return block.substr(0, end) + added + block.substr(end);
}

std::string withWidth(const std::string& block, const std::string& field, int width) {
  const std::string key = "DEFINEFIELD('" + field + "','";
  const std::size_t at = block.find(key);
  if (at == std::string::npos) return block;
  const std::size_t comma = block.find(',', at + key.size());
  const std::size_t next = block.find(',', comma + 1);
  return block.substr(0, comma + 1) + std::to_string(width) + block.substr(next);
}

Snapshot snapshotOf(const std::string& folder) {
  Snapshot s;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return s;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) s[fs::relative(e.path(), folder).string()] = readFile(e.path().string());
  return s;
}

std::vector<std::string> rowsOf(const std::string& dbf) {
  EngineContext c4;
  code4accessMode(c4.handle(), 0);
  OpenTable t(c4, dbf);
  std::vector<std::string> rows;
  if (!t.data()) return {"<cannot open " + dbf + ">"};
  for (int rc = d4top(t.data()); rc == 0; rc = d4skip(t.data(), 1)) {
    std::string row = d4deleted(t.data()) > 0 ? "*" : " ";
    for (int j = 1; j <= d4numFields(t.data()); ++j) {
      const FIELD4 f = d4fieldJ(t.data(), j);
      row += std::string(f4name(f)) + "=" +
             (f4type(f) == 'M' ? std::string(f4memoStr(f), f4memoLen(f)) : std::string(f4str(f))) + "|";
    }
    rows.push_back(row);
  }
  return rows;
}

std::string fieldsOf(const std::string& dbf) {
  EngineContext c4;
  code4accessMode(c4.handle(), 0);
  OpenTable t(c4, dbf);
  if (!t.data()) return "<cannot open " + dbf + ">";
  std::string text;
  for (int j = 1; j <= d4numFields(t.data()); ++j) {
    const FIELD4 f = d4fieldJ(t.data(), j);
    text += std::string(f4name(f)) + static_cast<char>(f4type(f)) + std::to_string(f4len(f)) + "." +
            std::to_string(f4decimals(f)) + " ";
  }
  return text;
}

void Installation::SetUp() {
  // Memory-backed when the machine has it: every copy of the update is
  // forced to disk, which a process kill does not need.
  std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/dbshape_tests_XXXXXX");
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root = std::string(pattern) + "/";
  server = root + "server/";
  install = root + "install/";
  data = server + "datazen/";
  config = root + "config/";
  for (const std::string& f : {server, install, data, config}) fs::create_directories(f);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  platform::UserSettings store;
  store.writeString("General", "ServerDirectory", server);
  store.writeString("General", "InstallDirectory", install);
  store.writeString("General", "DataDirectory", data);
}

void Installation::TearDown() {
  unsetenv("XDG_CONFIG_HOME");
  std::error_code ec;
  fs::remove_all(root, ec);
}

void Installation::createTables(const std::string& folder, const std::vector<std::string>& blocks) {
  fs::create_directories(folder);
  std::string text;
  for (const std::string& b : blocks) text += b;
  const std::string stru = root + "stru.txt";
  writeFile(stru, text);
  const shell::CreateTablesResult r = shell::CreateTablesFromDictionary(folder, stru);
  ASSERT_TRUE(r.ok) << r.message;
  fs::remove(stru);
}

void Installation::fillRows(const std::string& dbf, int rows) {
  const CODE4 c4 = code4initP();
  code4accessMode(c4, 1);
  const DATA4 d = d4open(c4, dbf.c_str());
  ASSERT_NE(d, 0u) << dbf;
  for (int n = 1; n <= rows; ++n) {
    ASSERT_EQ(d4appendBlank(d), 0);
    for (int j = 1; j <= d4numFields(d); ++j) {
      const FIELD4 f = d4fieldJ(d, j);
      const std::string value = std::to_string(n * 10 + j);
      switch (f4type(f)) {
        case 'M':
          f4memoAssign(f, ("memo " + value + " of row " + std::to_string(n)).c_str());
          break;
        case 'D':
          f4assign(f, ("202401" + std::string(n % 28 + 1 < 10 ? "0" : "") + std::to_string(n % 28 + 1)).c_str());
          break;
        case 'L':
          f4assign(f, n % 2 ? "T" : "F");
          break;
        case 'N':
        case 'F':
          f4assignInt(f, n * 10 + (j % 7));
          break;
        default:
          f4assign(f, ("R" + value).c_str());
      }
    }
    ASSERT_EQ(d4writeLow(d, d4recNoLow(d), 0, 1), 0);
    if (n % 3 == 0) d4delete(d);
  }
  d4close(d);
  code4initUndo(c4);
}

// ---- the synthetic installation ----

namespace {

const char* kNewField = "DEFINEFIELD('XNEWFLD','C',12,0)";
const char* kSecondField = "DEFINEFIELD('XSECOND','N',6,2)";

std::string newCpymnt() { return withFields(struBlock("BCCPYMNT"), {kNewField}); }
std::string newCpymntTwice() { return withFields(struBlock("BCCPYMNT"), {kNewField, kSecondField}); }
std::string newClaim() { return withFields(struBlock("BCCLAIM"), {kNewField}); }
std::string newCpayer() { return withFields(struBlock("BCCPAYER"), {kNewField}); }
std::string newLines() { return withFields(struBlock("BCLINES"), {kNewField}); }
std::string newRecid() { return withFields(struBlock("BCRECID"), {kNewField}); }

// The converter of the two-table step: marks every new line row.
bool markLines(const ConverterCall& call) {
  OpenTable t(call.c4, TableFile(call.newFolder, "bclines", ".dbf"), TableFile(call.newFolder, "bclines", ".mdx"));
  if (!t.data()) return false;
  const FIELD4 f = d4field(t.data(), "XNEWFLD");
  for (int rc = d4top(t.data()); rc == 0; rc = d4skip(t.data(), 1)) {
    if (f4assign(f, "CONVERTED") != 0) return false;
    if (d4writeLow(t.data(), d4recNoLow(t.data()), 0, 1) != 0) return false;
  }
  return t.close() == 0;
}

}  // namespace

void SyntheticInstallation::SetUp() {
  Installation::SetUp();
  createTables(data, {struBlock("BCCPYMNT"), struBlock("BCCLAIM"), struBlock("BCCPAYER"), struBlock("BCLINES"),
                      struBlock("BCRECID")});
  createTables(archiveA(), {struBlock("BCCLAIM"), struBlock("BCCPAYER"), struBlock("BCLINES"), struBlock("BCRECID"),
                            struBlock("BCRECNM")});
  createTables(archiveB(), {newClaim(), struBlock("BCCPAYER"), struBlock("BCLINES"), struBlock("BCRECID")});
  createTables(server + "update/clone/updt0050/",
               {newCpymnt(), newClaim(), newCpayer(), newLines(), newRecid(), struBlock("BCRECNM")});
  createTables(server + "update/clone/updt0051/", {newCpymntTwice()});
  for (const char* table : {"BCCPYMNT", "BCCLAIM", "BCCPAYER", "BCLINES", "BCRECID"}) fillRows(data + table + ".DBF", 7);
  for (const std::string& folder : {archiveA(), archiveB()})
    for (const char* table : {"BCCLAIM", "BCCPAYER", "BCLINES"}) fillRows(folder + table + ".DBF", 4);
  saveTemplate();
}

std::vector<StepDescription> SyntheticInstallation::steps() {
  std::vector<StepDescription> s(6);
  // A single table with its memo file required.
  s[0].number = 150;
  s[0].cloneFolder = "updt0050";
  s[0].tables = {{"bccpymnt", FileSetKind::dbtRequired}};
  s[0].test = {StepTest::Condition::lacksField, "", "XNEWFLD", 0, false};
  // The claim table in the folders that need it.
  s[1].number = 160;
  s[1].cloneFolder = "updt0050";
  s[1].tables = {{"bcclaim", FileSetKind::dbtWhenPresent}};
  s[1].test = {StepTest::Condition::lacksField, "", "XNEWFLD", 0, false};
  s[1].archives = ArchiveForm::markedFolders;
  s[1].listTable = "bcclaim.dbf";
  // The payers of every folder, as the data folder decides.
  s[2].number = 170;
  s[2].cloneFolder = "updt0050";
  s[2].tables = {{"bccpayer", FileSetKind::dbfMdx}};
  s[2].test = {StepTest::Condition::lacksField, "", "XNEWFLD", 0, false};
  s[2].archives = ArchiveForm::allListed;
  s[2].listTable = "bccpayer.dbf";
  s[2].checkFiles = true;
  // Names added where they are missing.
  s[3].number = 175;
  s[3].cloneFolder = "updt0050";
  s[3].tables = {{"bcrecnm", FileSetKind::dbfMdx}};
  s[3].archives = ArchiveForm::allListed;
  s[3].listTable = "bcclaim.dbf";
  s[3].addsTables = true;
  // Lines and identifiers together, with a converter.
  s[4].number = 180;
  s[4].cloneFolder = "updt0050";
  s[4].tables = {{"bclines", FileSetKind::dbfMdx}, {"bcrecid", FileSetKind::dbfMdx}};
  s[4].test = {StepTest::Condition::lacksField, "bclines", "XNEWFLD", 0, false};
  s[4].archives = ArchiveForm::markedFolders;
  s[4].listTable = "bcclaim.dbf";
  s[4].converter = markLines;
  // The payments a second time in the run.
  s[5].number = 190;
  s[5].cloneFolder = "updt0051";
  s[5].tables = {{"bccpymnt", FileSetKind::dbtRequired}};
  s[5].test = {StepTest::Condition::lacksFieldOrFewerDecimals, "", "XSECOND", 2, false};
  return s;
}

void SyntheticInstallation::saveTemplate() {
  fs::create_directories(root + "template");
  fs::copy(server, root + "template/server", fs::copy_options::recursive);
  fs::copy(install, root + "template/install", fs::copy_options::recursive);
}

void SyntheticInstallation::restoreTemplate() {
  fs::remove_all(server);
  fs::remove_all(install);
  fs::copy(root + "template/server", server, fs::copy_options::recursive);
  fs::copy(root + "template/install", install, fs::copy_options::recursive);
}

Snapshot SyntheticInstallation::liveTables() const {
  Snapshot all = snapshotOf(data);
  return all;
}

int SyntheticInstallation::runUpdate(const std::vector<StepDescription>& steps, const std::string& version,
                                     std::string* failure) {
  char keys[4][16] = {};
  char values[4][512] = {};
  char text[32] = {};
  std::snprintf(text, sizeof text, "%s", version.c_str());
  platform::BufferHandle k(keys, sizeof keys), v(values, sizeof values), t(text, sizeof text);
  UpdaterMacroRecord record{};
  record.keySlotSize = 16;
  record.valueSlotSize = 512;
  record.keySlots = k.handle();
  record.valueSlots = v.handle();
  record.versionText = t.handle();
  const int result = RunStructureUpdate(record, steps);
  if (failure) *failure = record.entryCount > 0 ? values[0] : "";
  return result;
}

}  // namespace dbshape::testing

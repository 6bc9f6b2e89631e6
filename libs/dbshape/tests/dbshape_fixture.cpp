/*
 * Builds scratch installations on disk for the update tests, and turns tables back into text so
 * that two states can be compared as strings. Installation makes a temporary root, points the
 * per-user settings at it, and can create tables, fill them and run the update.
 * SyntheticInstallation adds a set of old and new tables: the first case of the program builds
 * them, BuiltOnce keeps a copy, and later cases start from that copy. Its SetUp ends by saving a
 * template beside the folders, which restoreTemplate puts back between runs, so a test may change
 * tables only after SetUp.
 */
#include "libs/dbshape/tests/dbshape_fixture.h"

#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine4.h"
#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/update_run.h"
#include "libs/dbshape/updater_record.h"
#include "platform/buffers/buffer_registry.h"
#include "platform/paths/paths.h"
#include "platform/usersettings/user_settings.h"
#include "core/create_tables.h"
#include "platform/testing/test_paths.h"

namespace fs = std::filesystem;

namespace dbshape::testing {

// Opens at the end so that tellg gives the size, then goes back to read. A file that cannot be
// opened gives the same "" as an empty one; gcount cuts the string to the bytes that really
// arrived.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "";
  // One read of the whole file: a character at a time is slow under the sanitizers.
  std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Each DEFINEFILE line switches keep on or off, so the block runs from the table's own line up to
// the next DEFINEFILE. The whole line is compared, which is why a trailing carriage return goes
// first. Lines starting with '*' are dropped, and an unknown table gives "".
std::string struBlock(const std::string& table) {
  // The project's file does not change while the program runs.
  static const std::string kStru = readFile(kestr::testing::kInstallStru);
  std::istringstream in(kStru);
  std::string line, block;
  bool keep = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("DEFINEFILE(", 0) == 0) keep = line == "DEFINEFILE('" + table + "')";
    if (keep && !line.empty() && line[0] != '*') block += line + "\n";
  }
  return block;
}

// The insertion point is the start of the line after the last DEFINEFIELD, so whatever follows the
// fields stays behind the added ones. The block must hold at least one DEFINEFIELD line ended by a
// newline.
std::string withFields(const std::string& block, const std::vector<std::string>& fieldLines) {
  const std::size_t last = block.rfind("DEFINEFIELD(");
  const std::size_t end = block.find('\n', last) + 1;
  std::string added;
  for (const std::string& f : fieldLines) added += f + "\n";
  return block.substr(0, end) + added + block.substr(end);
}

// Finds the number between the comma after the type and the next one:
// DEFINEFIELD('XNEWFLD','C',12,0) with width 20 becomes DEFINEFIELD('XNEWFLD','C',20,0). A block
// without the field comes back unchanged.
std::string withWidth(const std::string& block, const std::string& field, int width) {
  const std::string key = "DEFINEFIELD('" + field + "','";
  const std::size_t at = block.find(key);
  if (at == std::string::npos) return block;
  const std::size_t comma = block.find(',', at + key.size());
  const std::size_t next = block.find(',', comma + 1);
  return block.substr(0, comma + 1) + std::to_string(width) + block.substr(next);
}

// A missing folder gives an empty snapshot rather than an exception. Directories are not recorded,
// so an empty one makes no difference to a comparison.
Snapshot snapshotOf(const std::string& folder) {
  Snapshot s;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return s;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) s[relativeTo(folder, e.path())] = readFile(e.path().string());
  return s;
}

// Cuts off as many characters as the folder has, with or without its closing slash: "/t/data" and
// "/t/data/A/X.DBF" give "A/X.DBF".
std::string relativeTo(const std::string& folder, const fs::path& entry) {
  // The iterator's paths begin with the folder as given: no folder on the
  // way needs resolving, as fs::relative does with a lookup of every part.
  std::string name = entry.string().substr(folder.size());
  if (!name.empty() && name.front() == '/') name.erase(0, 1);
  return name;
}

namespace {

// Opens a table shared, for reading, and hands it to `read`.
template <class Read>
auto readTable(const std::string& dbf, Read read) {
  // The context is declared before the table so that the table is destroyed first. The result of
  // `read` is made before either goes, so it must be a value of its own and not point into the
  // table. `read` also gets the null handle of a failed open and has to deal with it.
  EngineContext c4;
  code4accessMode(c4.handle(), 0);
  OpenTable t(c4, dbf);
  return read(t.data());
}

}  // namespace

// A failed open becomes a row of its own, so that a comparison shows it instead of taking the
// table for an empty one.
std::vector<std::string> rowsOf(const std::string& dbf) {
  return readTable(dbf, [&](DATA4 d) { return d ? tableRows(d) : std::vector<std::string>{"<cannot open " + dbf + ">"}; });
}

// A row reads as its mark, '*' for deleted or a blank, then NAME=value| for each field in table
// order. Fields are numbered from 1, and the walk ends at the first return code other than 0.
std::vector<std::string> tableRows(DATA4 d) {
  std::vector<std::string> rows;
  std::string row;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    row.assign(d4deleted(d) > 0 ? "*" : " ");
    for (int j = 1; j <= d4numFields(d); ++j) {
      const FIELD4 f = d4fieldJ(d, j);
      row.append(f4name(f)).append("=");
      // Memo text is appended with its own length, so a zero byte inside it does not cut it short.
      if (f4type(f) == 'M')
        row.append(f4memoStr(f), f4memoLen(f));
      else
        row.append(f4str(f));
      row.append("|");
    }
    rows.push_back(row);
  }
  return rows;
}

// The first line is the field list and the rows follow. The failure text appears twice because
// fieldsOf and rowsOf would each give it once.
std::string tableText(const std::string& dbf) {
  return readTable(dbf, [&](DATA4 d) {
    if (!d) return "<cannot open " + dbf + ">\n<cannot open " + dbf + ">\n";
    std::string text = tableFields(d) + "\n";
    for (const std::string& row : tableRows(d)) text.append(row).append("\n");
    return text;
  });
}

std::string fieldsOf(const std::string& dbf) {
  return readTable(dbf, [&](DATA4 d) { return d ? tableFields(d) : "<cannot open " + dbf + ">"; });
}

// A field reads as name, type letter, length and decimals: XSECOND, numeric, 6 wide with 2
// decimals, gives "XSECONDN6.2 ". Since the order is kept, a moved field shows up as a difference
// too.
std::string tableFields(DATA4 d) {
  std::string text;
  for (int j = 1; j <= d4numFields(d); ++j) {
    const FIELD4 f = d4fieldJ(d, j);
    text += std::string(f4name(f)) + static_cast<char>(f4type(f)) + std::to_string(f4len(f)) + "." +
            std::to_string(f4decimals(f)) + " ";
  }
  return text;
}

namespace {

// Memory-backed when the machine has room there: every copy of the update
// is forced to disk, which a process kill does not need. A container's
// /dev/shm is often 64 MB, which parallel cases (about 10 MB each) fill, and
// a full one fails the case's own writes, so a small one is not used.
bool roomyMemoryFolder() {
  // Wants 1 GiB available to an ordinary user, so a 64 MB folder is turned down. The free space is
  // read only once statvfs has succeeded.
  constexpr unsigned long long kWanted = 1ULL << 30;
  struct statvfs fs {};
  return ::access("/dev/shm", W_OK) == 0 && ::statvfs("/dev/shm", &fs) == 0 &&
         static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kWanted;
}

// The choice is made once, so the folders of one program share a file system. mkdtemp overwrites
// the six X's in place, hence callers keep the pattern in a string they can change.
std::string scratchPattern(const char* name) {
  static const bool inMemory = roomyMemoryFolder();
  return (inMemory ? "/dev/shm/" : "/tmp/") + std::string(name) + "_XXXXXX";
}

// The folders BuiltOnce keeps, removed when the program ends (not by the
// run children, which leave through _exit or a kill).
struct BuiltFolders {
  // A forked child inherits a copy of this object, and the process id keeps it from deleting
  // folders its parent still uses. The error code form keeps a failed removal from throwing out of
  // a destructor.
  ~BuiltFolders() {
    std::error_code ec;
    if (!root.empty() && ::getpid() == owner) fs::remove_all(root, ec);
  }
  // The parent of the built folders, with a closing slash; empty until the first build needs it.
  std::string root;
  pid_t owner = 0;
  // Holds finished builds only, so its size is also the number of the next folder.
  std::map<std::string, std::string> byKey;
};

}  // namespace

// Folders are numbered by the builds finished so far: the first is "0/", the next "1/". A failed
// build is not entered in byKey, so the next attempt gets the same number.
std::string BuiltOnce(const std::string& key, const FolderBuild& build, std::string& error) {
  static BuiltFolders built;
  if (const auto found = built.byKey.find(key); found != built.byKey.end()) return found->second;
  if (built.root.empty()) {
    std::string pattern = scratchPattern("dbshape_built");
    if (mkdtemp(pattern.data()) == nullptr) {
      error = "mkdtemp " + pattern;
      return "";
    }
    built.root = pattern + "/";
    built.owner = ::getpid();
  }
  const std::string folder = built.root + std::to_string(built.byKey.size()) + "/";
  fs::create_directories(folder);
  if (!build(folder, error)) {
    std::error_code ec;
    // The next attempt uses this same path, and must not find half a build there.
    fs::remove_all(folder, ec);
    return "";
  }
  return built.byKey[key] = folder;
}

// The paths end with a slash, so file names can be appended directly, and the data folder lies
// inside the server folder. XDG_CONFIG_HOME is set before the store is made, so that the settings
// go to the scratch folder and not to the user's own.
void Installation::SetUp() {
  std::string pattern = scratchPattern("dbshape_tests");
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

// Runs even when SetUp failed, so the removal uses the error code form and does not throw.
void Installation::TearDown() {
  unsetenv("XDG_CONFIG_HOME");
  std::error_code ec;
  fs::remove_all(root, ec);
}

// Joins the blocks into one dictionary file directly under root, outside the server and install
// folders, so it does not get into their copies. A failed ASSERT leaves only this method; a caller
// that must stop has to ask HasFatalFailure.
void Installation::createTables(const std::string& folder, const std::vector<std::string>& blocks) {
  fs::create_directories(folder);
  std::string text;
  for (const std::string& b : blocks) text += b;
  const std::string stru = root + "stru.txt";
  writeFile(stru, text);
  const core::CreateTablesResult r = core::CreateTablesFromDictionary(folder, stru);
  ASSERT_TRUE(r.ok) << r.message;
  fs::remove(stru);
}

// Values depend only on the row and field numbers, so tables filled alike can be compared. Row 2
// puts "R23" into a character field that is third, 23 into a numeric one and 20240103 into a date.
// The day is n % 28 + 1, from 1 to 28, and so valid in January. With seven rows, 3 and 6 are
// deleted.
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

// Step tests look for these names to tell old tables from new ones, and markLines fills XNEWFLD.
const char* kNewField = "DEFINEFIELD('XNEWFLD','C',12,0)";
const char* kSecondField = "DEFINEFIELD('XSECOND','N',6,2)";

std::string newCpymnt() { return withFields(struBlock("BCCPYMNT"), {kNewField}); }
// Keeps XNEWFLD beside XSECOND, so that step 190 builds on the structure step 150 leaves.
std::string newCpymntTwice() { return withFields(struBlock("BCCPYMNT"), {kNewField, kSecondField}); }
std::string newClaim() { return withFields(struBlock("BCCLAIM"), {kNewField}); }
std::string newCpayer() { return withFields(struBlock("BCCPAYER"), {kNewField}); }
std::string newLines() { return withFields(struBlock("BCLINES"), {kNewField}); }
std::string newRecid() { return withFields(struBlock("BCRECID"), {kNewField}); }

// The converter of the two-table step: marks every new line row.
bool markLines(const ConverterCall& call) {
  // Works on the tables in newFolder. TableFile supplies the names as they are spelled on disk,
  // for the index as well.
  OpenTable t(call.c4, TableFile(call.newFolder, "bclines", ".dbf"), TableFile(call.newFolder, "bclines", ".mdx"));
  if (!t.data()) return false;
  const FIELD4 f = d4field(t.data(), "XNEWFLD");
  for (int rc = d4top(t.data()); rc == 0; rc = d4skip(t.data(), 1)) {
    if (f4assign(f, "CONVERTED") != 0) return false;
    if (d4writeLow(t.data(), d4recNoLow(t.data()), 0, 1) != 0) return false;
  }
  // Closed here and not left to the destructor, so that a failing close is returned as a failure.
  return t.close() == 0;
}

}  // namespace

// The case that builds does so in its own folders and hands a copy to BuiltOnce, so it has nothing
// to copy back. The config folder is not shared, because its settings hold the paths of one case.
void SyntheticInstallation::SetUp() {
  Installation::SetUp();
  // Built by the program's first case, copied by the others.
  bool builtHere = false;
  std::string error;
  const std::string built = BuiltOnce("synthetic installation", [&](const std::string& folder, std::string& e) {
    builtHere = true;
    build();
    // Set before the check, so that a failed build has a text to report; after a successful one
    // nobody reads it.
    e = "the synthetic installation was not built";
    // The ASSERTs inside build leave only the method they stand in, so the failure has to be asked
    // for here.
    if (HasFatalFailure()) return false;
    fs::copy(server, folder + "server", fs::copy_options::recursive);
    fs::copy(install, folder + "install", fs::copy_options::recursive);
    return true;
  }, error);
  ASSERT_NE(built, "") << error;
  if (!builtHere) {
    fs::copy(built + "server", server, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(built + "install", install, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  saveTemplate();
}

// The differences between folders give the steps something to decide: BCRECNM exists only in
// archive A and the clone, and archive B's claims already have XNEWFLD. The clone tables stay
// without rows. Live tables get seven rows, two of them deleted, and archive tables four, one
// deleted.
void SyntheticInstallation::build() {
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
}

// The crash tests pick steps by position, with a swap count for each of the six, and make their
// whole table by erasing positions 1 to 4, which leaves 150 and 190. Adding or moving a step means
// changing those too.
std::vector<StepDescription> SyntheticInstallation::steps() {
  using C = StepTest::Condition;
  const StepTest newField{C::lacksField, "", "XNEWFLD", 0, false};
  return {
      // A single table with its memo file required.
      {.number = 150, .cloneFolder = "updt0050", .tables = {{"bccpymnt", FileSetKind::dbtRequired}}, .test = newField},
      // The claim table in the folders that need it.
      {.number = 160, .cloneFolder = "updt0050", .tables = {{"bcclaim", FileSetKind::dbtWhenPresent}},
       .test = newField, .archives = ArchiveForm::markedFolders, .listTable = "bcclaim.dbf"},
      // The payers of every folder, as the data folder decides.
      {.number = 170, .cloneFolder = "updt0050", .tables = {{"bccpayer", FileSetKind::dbfMdx}}, .test = newField,
       .archives = ArchiveForm::allListed, .listTable = "bccpayer.dbf", .checkFiles = true},
      // Names added where they are missing.
      {.number = 175, .cloneFolder = "updt0050", .tables = {{"bcrecnm", FileSetKind::dbfMdx}},
       .archives = ArchiveForm::allListed, .listTable = "bcclaim.dbf", .addsTables = true},
      // Lines and identifiers together, with a converter.
      {.number = 180, .cloneFolder = "updt0050",
       .tables = {{"bclines", FileSetKind::dbfMdx}, {"bcrecid", FileSetKind::dbfMdx}},
       .test = {C::lacksField, "bclines", "XNEWFLD", 0, false}, .archives = ArchiveForm::markedFolders,
       .listTable = "bcclaim.dbf", .converter = markLines},
      // The payments a second time in the run.
      {.number = 190, .cloneFolder = "updt0051", .tables = {{"bccpymnt", FileSetKind::dbtRequired}},
       .test = {C::lacksFieldOrFewerDecimals, "", "XSECOND", 2, false}},
  };
}

// The hooks outlast a case and may refer to its local variables, so they go before anything else
// is done.
void SyntheticInstallation::TearDown() {
  SetFileOperationHook(nullptr);
  SetStageFailureHook(nullptr);
  Installation::TearDown();
}

// The copies have no overwrite option, so a second call in one case would throw on the files
// already there.
void SyntheticInstallation::saveTemplate() {
  fs::create_directories(root + "template");
  fs::copy(server, root + "template/server", fs::copy_options::recursive);
  fs::copy(install, root + "template/install", fs::copy_options::recursive);
}

// Folders are deleted before the copy, so files a run added are gone as well, such as a journal in
// the install folder. Removing KESTR32 is no error when it is absent.
void SyntheticInstallation::restoreTemplate() {
  // The clone folders are only read; the rest of the server folder is put back.
  fs::remove_all(data);
  fs::remove_all(install);
  fs::remove(server + "KESTR32");
  fs::copy(root + "template/server/datazen", data, fs::copy_options::recursive);
  fs::copy(root + "template/install", install, fs::copy_options::recursive);
}

// The archive folders lie inside the data folder, so one snapshot covers both.
Snapshot SyntheticInstallation::liveTables() const {
  Snapshot all = snapshotOf(data);
  return all;
}

// Gives the run a record with four zeroed slots of 16 key and 512 value bytes. The handles are
// declared after their buffers and so are released first. The record starts without entries, so a
// failure entry lands in slot 0; when none was added, `failure` is set to "" and keeps no older
// text.
int Installation::runUpdate(const std::vector<StepDescription>& steps, const std::string& version,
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

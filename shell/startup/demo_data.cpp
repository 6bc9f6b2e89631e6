/*
 * Fills the empty tables of a data folder from text files, then makes the files and counters that
 * depend on those rows. LoadDemoData drives it in a fixed order: the tables first, then the
 * transmission archives, which read the loaded log and claim rows, then the system counters, and
 * last the claim archives, whose tables copy the structure of the current ones. The helpers find
 * tables through the database name that LoadDemoData's CreateTablesDatabase object provides, so
 * they work only while that object is open. Helpers report trouble by throwing, and LoadDemoData
 * turns the exception into the result's message.
 */
#include "shell/startup/demo_data.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "claims/operations/archives/arcutil.h"
#include "common/system_counters.h"
#include "core/create_tables.h"
#include "core/maintenance/xmit_purge.h"
#include "core/table_copy.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/format_date_time.h"
#include "platform/paths/paths.h"
#include "platform/zip/zip_archive.h"
#include "shell/startup/demo_transmission_file.h"

namespace shell {

using core::CreateTablesDatabase;
namespace {

// Keeps empty values, since their position tells which field they belong to: "A||C" gives three
// parts, the middle one empty, and "A|" gives two. An empty line gives one empty part. A bar
// cannot be escaped, so no value can contain one.
std::vector<std::string> SplitBars(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = line.find('|', from);
    parts.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) return parts;
    from = bar + 1;
  }
}

// A table name as the data set spells it: a plain dBASE file name.
bool IsPlainTableName(const std::string& name) {
  // Length must be 1 to 8, and the characters are compared by range so that the locale plays no
  // part: "XBCLOG" passes, "MY-TABLE" does not.
  return !name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The table's own field type decides how the text is read, so the data files need no type marks.
// Types without a case of their own are stored as plain text.
void ReplaceTyped(dbaccess::TCBTable& t, const std::string& field, const std::string& value) {
  switch (t.FieldType(field)) {
    case 'N':
    case 'F':
      t.ReplaceFloat(field, dbaccess::NumberFromDbfText(value));
      break;
    case 'D':
      t.ReplaceDate(field, dbaccess::DateFromYYYYMMDD(value));
      break;
    case 'L':
      // Only the first character counts, and the empty test must come before value[0]; a blank
      // value is stored as false.
      t.ReplaceBoolean(field, !value.empty() && dbaccess::IsTrueChar(value[0]));
      break;
    case 'M':
      t.ReplaceMemo(field, value);
      break;
    default:
      t.ReplaceString(field, value);
  }
}

// A file is named after its table, unless a line "TABLE=name" before its
// rows names the table (for tables whose name reads badly as a file name).
std::string TableOfDemoFile(const std::filesystem::path& file) {
  // Only the first line that is neither blank nor a comment is looked at. If it is not a TABLE=
  // line, it is taken to be the field list and the file name decides: BSROSTER.txt fills BSROSTER.
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '*') continue;
    if (line.starts_with("TABLE=")) return line.substr(6);
    break;
  }
  return file.stem().string();
}

// The rows of one file; 0 when its table already holds rows. The table is
// filled exclusively with its index closed, then each tag is built once by
// sorting: a code set of thousands of rows loads as fast as a handful, and
// an interrupted load leaves an index that names no unwritten row.
int LoadTable(const std::filesystem::path& file, const std::string& table,
              const std::string& database = CreateTablesDatabase::kName) {
  // Binary mode leaves line ends untouched on every platform, which is why the loop strips a
  // trailing carriage return itself.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  dbaccess::TCBTable t;
  t.DataBaseName = database;
  t.SetFileAlias(table);
  t.Exclusive = dbaccess::TExclusive::exTrue;
  t.AutoOpenIndex = false;
  t.Open();
  if (t.RecCount() > 0) return 0;
  std::vector<std::string> fields;
  int rows = 0, lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '*' || line.starts_with("TABLE=")) continue;
    std::vector<std::string> values = SplitBars(line);
    // The first line left after the skips names the fields. All names are checked here, so a
    // misspelt field stops the load before any row is written.
    if (fields.empty()) {
      for (const std::string& f : values) {
        if (t.FieldNo(f) <= 0) throw std::runtime_error(file.filename().string() + ": " + table + " has no field " + f);
      }
      fields = std::move(values);
      continue;
    }
    // A closing bar counts as one more, empty value: for two fields, "A|B" is accepted and "A|B|"
    // is refused.
    if (values.size() != fields.size())
      throw std::runtime_error(file.filename().string() + " line " + std::to_string(lineNo) + ": " +
                               std::to_string(values.size()) + " values for " + std::to_string(fields.size()) +
                               " fields");
    t.AppendStart();
    // Values and fields are paired by position; the count check above keeps values[i] in range.
    for (std::size_t i = 0; i < fields.size(); ++i) ReplaceTyped(t, fields[i], values[i]);
    if (!t.AppendEnd()) throw std::runtime_error(file.filename().string() + ": a row of " + table + " could not be written");
    ++rows;
  }
  const std::string index = t.GetIndexFileName();
  // The index was kept closed while rows were appended, so it knows none of them yet; it must be
  // opened by hand and rebuilt before the table is closed. A table that took no rows or has no
  // index file skips this.
  if (rows > 0 && !index.empty() && platform::fileExists(index)) {
    t.OpenIndex(index);
    t.ReIndex();
  }
  t.Close();
  return rows;
}

// The archive and detail files of the demo's transmission log rows, made
// once: the process rows of the kind's transmitted claims of the run's
// serial, as a prepare run copies its process table, and a zip of the
// transmission file the run would have made under the row's transmit name.
// The archive comes last, so a run whose files were cut short is made again.
struct DemoLogKind {
  // Alias of the log table, and also the name of the folder under the data folder that takes its
  // archives.
  const char* log;
  // Table the sent claims are read from.
  const char* claims;
  // Table that lends only its structure to the detail file; the rows come from the claims table.
  const char* process;
  const char* ipOp;  // the kind of row the claims are
};

// Gives an empty string for a blank date, which arrives here as a value not above zero.
std::string DateText(dbaccess::TCBTable& t, const char* field) {
  const double date = t.FieldAsDate(field);
  return date > 0 ? platform::delphi::FormatDateTime("yyyymmdd", date) : std::string();
}

// Makes the detail files and returns the claims the run sent.
std::vector<DemoSentClaim> AddDemoDetail(const DemoLogKind& kind, const std::string& serial,
                                         const std::string& table, const std::string& index) {
  // Table and index are built under a working name in their final folder, so the final names
  // appear only once the rows are written and the files closed.
  const std::string made = platform::folderOf(table) + "DEMODETL";
  dbaccess::TCBTable process;
  process.DataBaseName = CreateTablesDatabase::kName;
  process.SetFileAlias(kind.process);
  process.Open();
  const CODE4 engine = process.EngineHandle();
  // The process table must be open for this call, because its handle supplies the structure to
  // copy. It is closed before the outcome is tested, so a failure leaves it closed too.
  const bool created = core::CreateEmptyTableCopy(engine, process.DataHandle(), made + ".DBF");
  process.Close();
  if (!created) throw std::runtime_error(std::string("the demo detail table of ") + kind.log + " could not be made");
  DATA4 detail = d4open(engine, (made + ".DBF").c_str());
  if (!detail) throw std::runtime_error(std::string("the demo detail table of ") + kind.log + " does not open");
  dbaccess::TCBTable claims;
  claims.DataBaseName = CreateTablesDatabase::kName;
  claims.SetFileAlias(kind.claims);
  claims.Open();
  const DATA4 from = claims.DataHandle();
  std::vector<DemoSentClaim> sent;
  for (claims.GoTop(); !claims.Eof(); claims.Skip(1)) {
    // Takes the claims that are marked TR and carry the run's serial. Both fields are trimmed
    // because stored character fields are blank-filled, and the caller trims the serial in the
    // same way.
    if (dbaccess::TrimBlanks(claims.FieldAsString("LOCATION")) != "TR" ||
        dbaccess::TrimBlanks(claims.FieldAsString("C_SERIAL")) != serial)
      continue;
    const auto text = [&](const char* field) { return dbaccess::TrimBlanks(claims.FieldAsString(field)); };
    // The values follow the member order of DemoSentClaim. Nearly all are strings, so the compiler
    // would not notice two of them being swapped.
    sent.push_back({claims.FieldAsInteger("CLAIM"), text("C_PCN"), text("C_PATLNAME"), text("C_PATFNAME"),
                    text("C_PAYER_I"), text("C_BILLPROV"), DateText(claims, "C_SERVFROM"),
                    DateText(claims, "C_SERVTHRU"), text("C_TOTCHGS")});
    // The new record is blanked before it is filled, so a field that finds no source below stays
    // blank.
    d4appendStart(detail, 0);
    d4blank(detail);
    // CodeBase numbers fields from 1, so the loop runs up to and including the field count.
    for (int j = 1; j <= d4numFields(detail); ++j) {
      const FIELD4 to = d4fieldJ(detail, j);
      const std::string name = f4name(to);
      // Three detail fields have another name in the claims table: C_CLAIM is filled from CLAIM,
      // SERIAL from C_SERIAL and BATCH from C_BATCH. The others are looked up under their own
      // name.
      const char* source = name == "C_CLAIM" ? "CLAIM" : name == "SERIAL" ? "C_SERIAL" : name == "BATCH" ? "C_BATCH"
                                                                                                          : name.c_str();
      if (name == "PREPARED") {
        f4assign(to, "T");
      } else if (name == "IP_OP") {
        f4assign(to, kind.ipOp);
      } else if (const FIELD4 value = d4field(from, source)) {
        f4assignField(to, value);
      }
    }
    d4append(detail);
  }
  claims.Close();
  // The detail table has to be closed before the renames, as Windows does not rename a file that
  // is held open.
  d4close(detail);
  std::error_code ec;
  std::filesystem::rename(made + ".DBF", table, ec);
  // Runs only when the table's rename succeeded, so ec still holds the first error when it is
  // tested below.
  if (!ec) std::filesystem::rename(made + ".MDX", index, ec);
  if (ec) throw std::runtime_error(std::string("the demo detail files of ") + kind.log + " could not be named");
  return sent;
}

// For both logs, reads the runs into memory, closes the log, and then makes detail files and
// archive run by run. An existing archive marks its run as done, so repeated calls add only what
// is absent.
void AddDemoTransmissionFiles(const std::string& dataDir) {
  const DemoLogKind kinds[] = {{"XBCLOG", "BCCLAIM", "BCPREPPR", "IP"}, {"XBSLOG", "BSCLAIM", "BSPREPPR", ""}};
  for (const DemoLogKind& kind : kinds) {
    struct Run {
      std::string name, xmitFile, serial, date, time, format;
    };
    std::vector<Run> runs;
    {
      dbaccess::TCBTable log;
      log.DataBaseName = CreateTablesDatabase::kName;
      log.SetFileAlias(kind.log);
      log.Open();
      // The values follow the member order of Run, all strings, so the two must be changed
      // together.
      for (log.GoTop(); !log.Eof(); log.Skip(1))
        runs.push_back({dbaccess::TrimBlanks(log.FieldAsString("XLFILENAME")),
                        dbaccess::TrimBlanks(log.FieldAsString("XLXMITFILE")),
                        dbaccess::TrimBlanks(log.FieldAsString("XLBATCHNO")), DateText(log, "XLDATE"),
                        dbaccess::TrimBlanks(log.FieldAsString("XLTIME")),
                        dbaccess::TrimBlanks(log.FieldAsString("XLFORMAT"))});
      log.Close();
    }
    const std::string folder = platform::folderPath(dataDir) + kind.log + "/";
    for (const Run& run : runs) {
      // The detail file names are derived from the archive name, with 'D' for the table and 'I'
      // for the index. An empty result means no name could be derived, and the run is skipped
      // below.
      const std::string table = core::XmitDetailFileName(run.name, 'D');
      // Both names come from table rows and end up in paths or inside the zip, so anything but a
      // plain file name is passed over without stopping the load.
      if (!platform::isPlainFileName(run.name) || !platform::isPlainFileName(run.xmitFile) || table.empty() ||
          platform::fileExists(folder + run.name))
        continue;
      std::filesystem::create_directories(folder + core::kXmitDetailFolder);
      const std::string detail = folder + core::kXmitDetailFolder + "/";
      const std::vector<DemoSentClaim> sent =
          AddDemoDetail(kind, run.serial, detail + table, detail + core::XmitDetailFileName(run.name, 'I'));
      // The log's name decides the claim kind: XBCLOG runs are institutional, XBSLOG runs are not.
      const DemoSentRun made{std::string(kind.log) == "XBCLOG", run.serial, run.date, run.time, run.format};
      const std::string flat = DemoTransmissionFile(made, sent);
      std::string error;
      if (!platform::WriteZipArchive(folder + run.name, {{run.xmitFile, flat, platform::ZipEncryption::None, ""}},
                                     &error))
        throw std::runtime_error("the demo archive " + run.name + ": " + error);
    }
  }
}

// The demo's claim archives: a folder under archub92 (or arch1500) of the
// demo folder per archive, with its details file and the rows of some of
// its tables. Each is made once, as the archive dialog's New makes one
// (every archive table an empty copy of the current table), in a work
// folder renamed into place when complete.
int LoadDemoArchives(const std::string& dataDir, const std::string& struFile, const std::string& demoFolder,
                     dbaccess::TCBEngine& engine) {
  namespace fs = std::filesystem;
  namespace archives = claims::operations::archives;
  int made = 0;
  std::error_code ec;
  for (const bool institutional : {true, false}) {
    const std::string root = institutional ? "archub92" : "arch1500";
    const fs::path demoRoot = fs::path(demoFolder) / root;
    if (!fs::is_directory(demoRoot, ec)) continue;
    for (const auto& entry : fs::directory_iterator(demoRoot)) {
      if (!entry.is_directory()) continue;
      const std::string name = entry.path().filename().string();
      const std::string folder = platform::folderPath(dataDir) + root + "/" + name + "/";
      if (fs::exists(folder, ec)) continue;  // made before, or the user's own
      archives::TClaimArchiveDetails details;
      if (!archives::ReadClaimArchiveDetails(entry.path().string(), details))
        throw std::runtime_error("the demo claim archive " + name + " has no details file");
      // One work folder serves all archives in turn. Whatever an interrupted run left in it is
      // removed first, so old files cannot slip into the next archive.
      const std::string work = platform::folderPath(dataDir) + "DEMOARCH.TMP/";
      fs::remove_all(work);
      fs::create_directories(work);
      {
        // The inner block ends this database's life before the folder is renamed. LoadTable is
        // handed the same name below, so the two strings must stay equal.
        dbaccess::TCBDataBase archive("cdbDemoArchive");
        // Shares the caller's engine, so the current tables and their copies are handled by one
        // engine. The caller keeps ownership, and the object is detached again before it goes.
        archive.SetCBEngine(&engine);
        archive.SetDataPath(work);
        archive.StruFile = struFile;
        for (const char* table : archives::ArchiveTableNames(institutional)) {
          dbaccess::TCBTable current;
          current.DataBaseName = CreateTablesDatabase::kName;
          current.SetFileAlias(table);
          current.Open();
          const bool copied = core::CreateEmptyTableCopy(engine.Handle(), current.DataHandle(), work + table + ".DBF");
          current.Close();
          if (!copied) throw std::runtime_error("the demo claim archive " + name + ": " + table + " not made");
          const fs::path rows = entry.path() / (std::string(table) + ".txt");
          // A rows file is optional; without one the archive's table stays an empty copy.
          if (fs::is_regular_file(rows, ec)) LoadTable(rows, table, "cdbDemoArchive");
        }
        archive.CloseAll();
        archive.SetCBEngine(nullptr);
      }
      if (!archives::WriteClaimArchiveDetails(work, details))
        throw std::runtime_error("the demo claim archive " + name + ": no details file written");
      fs::create_directories(platform::folderPath(dataDir) + root);
      // The final slash is cut off to get the folder's own name: "archub92/X/" becomes
      // "archub92/X". The parent must exist by now, hence the line above. Work and target both lie
      // under the data folder, so this is a plain rename.
      fs::rename(work, folder.substr(0, folder.size() - 1));
      ++made;
    }
  }
  return made;
}

// The roster sequence numbers no table key: the counter is raised past
// the demo rosters' R_SEQNO so that a user's first roster gets the next one.
void RaiseRosterSequence(CODE4 engine, const std::string& dataDir) {
  constexpr int kRosterSequence = common::idBSRosterSeq;
  int highest = 0;
  {
    dbaccess::TCBTable rosters;
    rosters.DataBaseName = CreateTablesDatabase::kName;
    rosters.SetFileAlias("BSROSTER");
    rosters.Open();
    // Finds the highest sequence among rows with a positive R_ROSTER. Text without a leading
    // number counts as 0, and with no such row highest stays 0, so the counter is left alone.
    for (rosters.GoTop(); !rosters.Eof(); rosters.Skip(1))
      if (rosters.FieldAsInteger("R_ROSTER") > 0)
        highest = std::max(highest, std::atoi(rosters.FieldAsString("R_SEQNO").c_str()));
    rosters.Close();
  }
  // Draws numbers until the counter reaches the highest one in use. With highest at 7 and the
  // counter at 3, it goes on until GetNextID returns 7 or more; a counter already at 7 is not
  // touched. A negative return throws, so a failing counter cannot keep the loop going.
  for (int current = common::ReadCurrentID(engine, dataDir, kRosterSequence); current >= 0 && current < highest;) {
    current = common::GetNextID(engine, dataDir, kRosterSequence);
    if (current < 0) throw std::runtime_error("the system counters: the roster sequence could not be raised");
  }
}

}  // namespace

DemoDataResult LoadDemoData(const std::string& dataDir, const std::string& struFile, const std::string& demoFolder) {
  DemoDataResult result;
  std::error_code ec;
  if (!std::filesystem::is_directory(demoFolder, ec)) {
    result.message = "The demo data folder " + demoFolder + " does not exist.";
    return result;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(demoFolder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  // A directory is listed in no particular order; sorting makes the load order, and the file a
  // failure stops at, the same on each run.
  std::sort(files.begin(), files.end());
  try {
    CreateTablesDatabase created(dataDir, struFile);
    CODE4 engine = 0;
    for (const auto& file : files) {
      const std::string table = TableOfDemoFile(file);
      // The name may come from a TABLE= line, so it is checked before it is used to open a table.
      if (!IsPlainTableName(table)) throw std::runtime_error(file.filename().string() + " names no table");
      const int rows = LoadTable(file, table);
      if (rows > 0) ++result.tables;
      result.rows += rows;
    }
    {
      // UTILMAST is opened only to obtain the engine handle that the counter functions need. The
      // handle is used after this table closes, while the database object above remains open.
      dbaccess::TCBTable counters;
      counters.DataBaseName = CreateTablesDatabase::kName;
      counters.SetFileAlias("UTILMAST");
      counters.Open();
      engine = counters.EngineHandle();
      counters.Close();
    }
    // Must follow the table loop, since it reads the log and claim rows loaded there.
    AddDemoTransmissionFiles(dataDir);
    bool busy = false;
    std::string error;
    common::SynchronizeAllSystemIDs(engine, dataDir, true, true, busy, error);
    if (!error.empty()) throw std::runtime_error("the system counters: " + error);
    // Comes after the general synchronization because that works from table keys, and the roster
    // sequence is not one.
    RaiseRosterSequence(engine, dataDir);
    result.archives = LoadDemoArchives(dataDir, struFile, demoFolder, created.Engine());
    created.Close();
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }
  // Reached only when every step went through; after an exception ok stays false, though the
  // counts may already show tables that were filled.
  result.ok = true;
  return result;
}

}  // namespace shell

/*
 * Applies distributed rule changes to the EDIT table: an import file adds, updates and clears
 * rules, and a kill file deletes single ones. The blocks of an import go into a staging table in
 * the private folder, are merged from there into copies of EDIT's files, and the copies then
 * replace the live set. A kill file is checked in full before its deletes run directly on the live
 * table. The work databases run on the main database's engine, so the merge and the kill pass
 * clear that engine's error code when they fail. Both entry points return true when their file
 * does not exist.
 */
#include "edits/distribution/distributed_updates.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "common/dated_rules.h"
#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "core/table_copy.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "edits/distribution/edit_import_file.h"
#include "edits/distribution/edit_kill_file.h"
#include "edits/edit_engine_services.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"

namespace edits {
namespace {

void Log(std::string_view line) { core::WriteClaimActivityLog(line); }

// Carries the text that the activity log shows in brackets. OpenTable and the merge throw it in
// place of the engine's own exception, so the log names the step that failed.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// CodeBase keeps its error code on the engine until it is reset, and many of its calls return at
// once while it is set. The engine is shared, so a tolerated failure has to be cleared here before
// the next call.
void ResetEngineError(dbaccess::TCBTable& t) {
  if (t.EngineHandle() != 0) code4errorCode(t.EngineHandle(), 0);
}

// Null when the main database is not registered, so a caller that needs the handle has to test the
// result first.
dbaccess::TCBEngine* MainEngine() {
  dbaccess::TCBDataBase* db = dbaccess::TCBEnv::Instance().FindDatabase(core::kMainDataBaseName);
  return db != nullptr ? db->CBEngine() : nullptr;
}

// A database of its own on a work folder, on the main database's engine.
class FolderDatabase {
 public:
  FolderDatabase(const char* name, const std::string& folder) : db_(name) {
    db_.SetCBEngine(MainEngine());
    db_.SetDataPath(folder);
  }
  // The tables are closed while the engine is still attached, and only then is the main database's
  // engine let go.
  ~FolderDatabase() {
    db_.CloseAll();
    db_.SetCBEngine(nullptr);
  }
  FolderDatabase(const FolderDatabase&) = delete;
  FolderDatabase& operator=(const FolderDatabase&) = delete;

 private:
  dbaccess::TCBDataBase db_;
};

// Opens alias on the database; throws Failure with the texts given.
void OpenTable(dbaccess::TCBTable& t, const char* database, const char* alias, const char* openFailure,
               const char* tag, const char* tagFailure) {
  t.DataBaseName = database;
  t.SetFileAlias(alias);
  try {
    t.Open();
  } catch (const std::exception&) {
    throw Failure(openFailure);
  }
  // Covers an Open that returns without throwing but leaves the table closed.
  if (!t.IsOpen()) throw Failure(openFailure);
  try {
    t.SetTag(tag);
  } catch (const std::exception&) {
    throw Failure(tagFailure);
  }
}

// The DUP_CHK key of a rule row.
std::string RuleKey(dbaccess::TCBTable& row) {
  return common::PadToWidth(row.FieldAsString("FILE"), 8) + common::PadToWidth(row.FieldAsString("FIELD"), 10) +
         common::PadToWidth(row.FieldAsString("FF_LEVEL"), 1) + common::PadToWidth(row.FieldAsString("NAME"), 20) +
         common::PadToWidth(row.FieldAsString("LEVEL"), 1);
}

// Copies between the current rows of both tables, so the caller positions them first and has to
// lock the target row or start an append on it. The dates come from the source too, which means an
// updated rule takes over the imported DT_ADD as well as DT_CHG.
void CopyRule(dbaccess::TCBTable& from, dbaccess::TCBTable& to) {
  for (const char* field : {"FILE", "FIELD", "FF_LEVEL", "NAME", "LEVEL", "STATUS", "USERID"})
    to.ReplaceString(field, from.FieldAsStringRaw(field));
  to.ReplaceInteger("SEQ", from.FieldAsInteger("SEQ"));
  for (const char* field : {"FATAL", "STOPHERE", "ONCEONLY"}) to.ReplaceBoolean(field, from.FieldAsBoolean(field));
  for (const char* field : {"DT_ADD", "DT_CHG"}) to.ReplaceDate(field, from.FieldAsDate(field));
  for (const char* field : {"SELECT", "C_SELECT", "EDIT", "MESSAGE"}) to.ReplaceMemo(field, from.FieldAsString(field));
}

struct LiveFiles {
  std::string dbf, dbt, mdx;
};

// Asks a table object that is never opened for the file names, so it can be used before the merge
// and again in its failure path without holding EDIT open.
LiveFiles EditTableFiles() {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("EDIT");
  LiveFiles f;
  f.dbf = platform::resolvePath(t.GetDataFileName());
  f.dbt = platform::resolvePath(t.GetMemoFileName());
  f.mdx = platform::resolvePath(t.GetIndexFileName());
  return f;
}

// The merge works on copies of EDIT's three files in a work folder beside
// them and puts the copies in place as one set at the end, so a failure at
// any row (or a crash) leaves EDIT either as it was or wholly merged.
bool MergeImportedEdits(const std::vector<std::string>& clearList) {
  const core::Core& c = core::core();
  const std::string work = c.folders.DataDir + "EDITMRG.$$$/";
  std::error_code ec;
  try {
    // Declared before importDb, so on any exit importDb is destroyed first and closes its tables
    // while this object still exists. The same order is used for edit and workDb below.
    dbaccess::TCBTable staging;
    FolderDatabase importDb("cdbEditImport", c.folders.PrivateDir);
    OpenTable(staging, "cdbEditImport", "EDITIMP", "Unable to open import edit database", "EDIT_INDEX",
              "Unable to select import edit database tag");
    if (!staging.FileLock()) throw Failure("Unable to lock import edit database records");

    const LiveFiles live = EditTableFiles();
    // An earlier swap left unfinished still needs its staged files in the
    // work folder: finish it before the folder is cleared.
    if (platform::FinishFileSetSwap(platform::FileSetSwapJournalPath(live.dbf)) == platform::SwapRecovery::InProgress)
      throw Failure("Unable to open current edit database");
    // Clears what an earlier failed run left, so the copies below do not meet existing files. An
    // error here is ignored, but create_directories throws if the folder cannot be made, and that
    // fails the import.
    std::filesystem::remove_all(work, ec);
    std::filesystem::create_directories(work);
    std::vector<platform::FileSwapEntry> swap;
    // Pairs each live file with a fixed name in the work folder. A live file that does not exist
    // is neither copied nor put on the swap list.
    for (const auto& [from, name] : {std::pair{live.dbf, "EDIT.DBF"}, {live.dbt, "EDIT.DBT"}, {live.mdx, "EDIT.MDX"}}) {
      if (!platform::fileExists(from)) continue;
      if (!std::filesystem::copy_file(from, work + name, ec)) throw Failure("Unable to open current edit database");
      swap.push_back({work + name, from});
    }
    {
      // This inner block ends before the swap, so the merged copies are closed by the time
      // SwapFileSet works on them.
      dbaccess::TCBTable edit;
      FolderDatabase workDb("cdbEditMerge", work);
      OpenTable(edit, "cdbEditMerge", "EDIT", "Unable to open current edit database", "DUP_CHK",
                "Unable to select current edit database tag");
      // All clearing comes before the first staging row is merged. A file that clears a field and
      // also adds rules for it therefore ends with the added rules in place, whichever block comes
      // first in the file.
      if (!clearList.empty()) {
        std::vector<std::int32_t> cleared;
        for (edit.GoTop(); !edit.Eof(); edit.Skip(1)) {
          // Built the way ParseEditImportFile builds its clear keys, 8 + 10 = 18 characters in
          // upper case. binary_search also needs the list sorted, which the parser ensures when it
          // inserts.
          const std::string key = common::UpperCase(common::PadToWidth(edit.FieldAsString("FILE"), 8) +
                                                    common::PadToWidth(edit.FieldAsString("FIELD"), 10));
          if (std::binary_search(clearList.begin(), clearList.end(), key)) cleared.push_back(edit.RecNo());
        }
        // The deletes follow in a second pass by record number, so the walk above never has to
        // step on from a record it has just deleted.
        for (std::int32_t recNo : cleared) {
          edit.Go(recNo);
          if (!edit.RecordLock()) throw Failure("Error deleting record");
          edit.Delete();
          edit.Flush();
        }
      }
      int row = 0;
      for (staging.GoTop(); !staging.Eof(); staging.Skip(1), ++row) {
        if (EditMergeRowHook()) EditMergeRowHook()(row);
        // The key is 8 + 10 + 1 + 20 + 1 = 40 characters and ends with LEVEL, so the same rule
        // name at level 9 and at level 5 are two rules. A match is overwritten field by field, and
        // its C_SELECT becomes the empty text that AppendStagingRows stored.
        if (edit.Seek(RuleKey(staging))) {
          if (!edit.RecordLock()) throw Failure("Error starting edit record update");
          try {
            CopyRule(staging, edit);
            edit.Flush();
            edit.Unlock();
          } catch (const std::exception&) {
            throw Failure("Error updating edit record");
          }
        } else {
          try {
            edit.AppendStart();
          } catch (const std::exception&) {
            throw Failure("Error starting edit record append");
          }
          try {
            CopyRule(staging, edit);
            if (!edit.AppendEnd()) throw Failure("Error appending edit record");
          } catch (const std::exception&) {
            throw Failure("Error appending edit record");
          }
        }
      }
      // Everything has to be written and closed in the work folder before the swap, since the
      // copies become the live files as they stand.
      edit.Flush();
      edit.Close();
    }
    staging.Close();
    const std::string journal = platform::FileSetSwapJournalPath(live.dbf);
    try {
      platform::SwapFileSet(journal, swap);
    } catch (const std::exception&) {
      // Nothing renamed: the old set is whole. Else the set is completed
      // from the journal now, or at the next open if that fails too.
      if (!platform::FileSetSwapPending(journal) || platform::FinishFileSetSwap(journal) != platform::SwapRecovery::Finished)
        throw;
    }
    std::filesystem::remove_all(work, ec);
    return true;
  } catch (const std::exception& e) {
    // The work tables ran on the main engine, so an error left set by the merge would also stop
    // later calls on the main database.
    if (const CODE4 c4 = MainEngine() != nullptr ? MainEngine()->Handle() : 0; c4 != 0) code4errorCode(c4, 0);
    Log("ERROR: Importing edits [" + std::string(e.what()) + "].");
    // A swap that failed after its first rename is finished from the staged
    // files in the work folder; they stay until the journal is gone.
    if (!platform::FileSetSwapPending(platform::FileSetSwapJournalPath(EditTableFiles().dbf)))
      std::filesystem::remove_all(work, ec);
    return false;
  }
}

// Uses the live EDIT as the pattern, so the staging table gets its structure. It has to run before
// AppendStagingRows, which opens the copy under the alias EDITIMP. It logs nothing itself and
// leaves that to the caller.
bool CreateStagingTable() {
  const core::Core& c = core::core();
  std::error_code ec;
  std::filesystem::create_directories(c.folders.PrivateDir, ec);
  dbaccess::TCBTable edit;
  edit.DataBaseName = core::kMainDataBaseName;
  edit.SetFileAlias("EDIT");
  try {
    edit.Open();
  } catch (const std::exception&) {
    ResetEngineError(edit);
    return false;
  }
  if (!edit.IsOpen()) return false;
  const bool made = core::CreateEmptyTableCopy(edit.EngineHandle(), edit.DataHandle(),
                                               c.folders.PrivateDir + kEditImportTableName);
  edit.Close();
  return made;
}

// Throws on the first row that cannot be stored, and ImportDistributionEdits then gives up before
// EDIT is touched. The table is closed at the end because MergeImportedEdits opens and locks it
// again through its own database object.
void AppendStagingRows(const std::vector<TEditInfoRecord>& edits) {
  dbaccess::TCBTable staging;
  FolderDatabase importDb("cdbEditImport", core::core().folders.PrivateDir);
  OpenTable(staging, "cdbEditImport", "EDITIMP", "Unable to open import edit database", "EDIT_INDEX",
            "Unable to select import edit database tag");
  if (!staging.FileLock()) throw Failure("Unable to lock import edit database records");
  for (const TEditInfoRecord& r : edits) {
    staging.AppendStart();
    staging.ReplaceString("FILE", r.File);
    staging.ReplaceString("FIELD", r.Field);
    staging.ReplaceString("FF_LEVEL", std::string(1, r.FfLevel));
    // ParseEditBlock has already limited Seq to the text of a number from 0 to 9999, so the
    // conversion does not throw.
    staging.ReplaceInteger("SEQ", std::stoi(r.Seq));
    staging.ReplaceString("NAME", r.Name);
    staging.ReplaceString("LEVEL", std::string(1, r.Level));
    staging.ReplaceString("STATUS", std::string(1, r.Status));
    staging.ReplaceBoolean("FATAL", r.Fatal);
    staging.ReplaceBoolean("STOPHERE", r.StopHere);
    staging.ReplaceBoolean("ONCEONLY", r.OnceOnly);
    staging.ReplaceMemo("SELECT", r.Select);
    staging.ReplaceMemo("C_SELECT", "");
    staging.ReplaceMemo("EDIT", r.Edit);
    staging.ReplaceMemo("MESSAGE", r.Message);
    staging.ReplaceDate("DT_ADD", r.DtAdd);
    staging.ReplaceDate("DT_CHG", r.DtChg);
    staging.ReplaceString("USERID", r.UserId);
    if (!staging.AppendEnd()) throw Failure("Unable to append import edit record");
  }
  staging.Close();
}

}  // namespace

// The static starts empty, which is why the merge tests the hook before calling it. Callers get a
// reference, so a hook they set stays in force until they replace it.
std::function<void(int row)>& EditMergeRowHook() {
  static std::function<void(int)> hook;
  return hook;
}

bool ImportDistributionEdits(const std::string& fileName) {
  if (!platform::fileExists(fileName)) return true;
  Log("");
  Log("Initiating distribution edit auto-import operation");
  Log("  File: " + common::UpperCase(fileName));
  if (!CreateStagingTable()) {
    Log("ERROR: Unable to create empty edit import table.");
    return false;
  }
  EditImportFile file;
  bool valid = false;
  try {
    std::string text;
    if (platform::readWholeFile(fileName, text).status == platform::ProfileStatus::ok) {
      valid = ParseEditImportFile(text, file);
      if (valid) AppendStagingRows(file.Edits);
    }
  } catch (const std::exception&) {
    valid = false;
  }
  if (!valid) {
    Log("ERROR: Edit import file cannot be processed [Line = " + std::to_string(file.LastLine) + "].");
    Log("Distribution edit auto-import operation NOT successful.");
    return false;
  }
  // These lines tell what the file asks for and are logged before the merge, so only the closing
  // line tells whether it was applied.
  Log("Edit Import Activities:");
  for (const std::string& activity : file.Activities) Log(" " + activity);
  const bool merged = MergeImportedEdits(file.ClearList);
  Log(merged ? "Distribution edit auto-import operation successful."
             : "Distribution edit auto-import operation NOT successful.");
  return merged;
}

// Works in two passes: the first parses each line and checks that its table and field exist, the
// second deletes. One bad line therefore refuses the whole file before EDIT is changed.
bool ApplyEditKillFile(const std::string& fileName) {
  if (!platform::fileExists(fileName)) return true;
  Log("");
  Log("Initiating distribution edit auto-kill operation");
  Log("  File: " + common::UpperCase(fileName));
  std::vector<TEditKillInfo> entries;
  std::string error;
  try {
    std::string text;
    if (platform::readWholeFile(fileName, text).status != platform::ProfileStatus::ok)
      throw std::runtime_error("unreadable");
    common::ForEachLine(text, [&](std::string_view line) {
      // After the first error the remaining lines are passed over, so the log names the first
      // fault.
      if (!error.empty() || common::TrimView(line).empty()) return;
      TEditKillInfo info;
      try {
        error = ParseEditKillLine(line, info);
        if (error.empty()) {
          dbaccess::TCBTable table;
          table.DataBaseName = core::kMainDataBaseName;
          table.SetFileAlias(info.File);
          table.OpenMode = dbaccess::TOpenMode::omReadOnly;
          try {
            table.Open();
          } catch (const std::exception&) {
            ResetEngineError(table);
          }
          if (!table.IsOpen()) {
            error = "Invalid Edit FILE Value: " + info.File;
          } else {
            // d4field gives 0 for an unknown name and can leave an error on the engine, so the
            // error is reset before the table is closed.
            if (d4field(table.DataHandle(), info.Field.c_str()) == 0) error = "Invalid Edit FIELD Value: " + info.Field;
            ResetEngineError(table);
            table.Close();
          }
        }
      } catch (const std::exception&) {
        error = "Unexpected Exception Parsing Edit Kill Line";
      }
      if (error.empty()) entries.push_back(std::move(info));
    });
    if (error.empty() && entries.empty()) error = "Contains No Valid Entries";
  } catch (const std::exception&) {
    error = "Unexpected Exception Processing File";
  }
  bool ok = error.empty();
  if (!ok) Log("ERROR: Edit kill file cannot be processed [" + error + "].");
  if (ok) {
    std::vector<std::string> deleted;
    dbaccess::TCBTable edit;
    try {
      OpenTable(edit, core::kMainDataBaseName, "EDIT", "Unable to open current edit database", "EDIT_INDEX",
                "Unable to select current edit database tag");
      if (!edit.FileLock()) throw Failure("Unable to lock current edit database records");
      for (const TEditKillInfo& entry : entries) {
        try {
          edit.GoTop();
        } catch (const std::exception&) {
          throw Failure("Unable to seek to edit database top");
        }
        const std::string key = common::PadToWidth(entry.File, 8) + common::PadToWidth(entry.Field, 10);
        edit.SoftSeek(key);
        // The seek may land on a row of another rule or field, so FILE and FIELD are compared on
        // each step; the first row that differs ends the search for this entry.
        while (!edit.Eof() && edit.FieldAsString("FILE") == entry.File && edit.FieldAsString("FIELD") == entry.Field) {
          const std::string level = edit.FieldAsString("FF_LEVEL"), ruleLevel = edit.FieldAsString("LEVEL");
          // An empty Scope or Level matches any value. "BCLINES:L_HCPCS:MYRULE" removes MYRULE in
          // both scopes and at each level, while "BCLINES->L_HCPCS[MYRULE] F 9" removes it only
          // where FF_LEVEL is F and LEVEL is 9.
          if (edit.FieldAsString("NAME") == entry.Name && (entry.Scope.empty() || entry.Scope == level) &&
              (entry.Level.empty() || entry.Level == ruleLevel)) {
            deleted.push_back(common::PadToWidth(entry.File, 8) + " " + common::PadToWidth(entry.Field, 10) + " " + common::PadToWidth(level, 1) +
                              " " + common::PadToWidth(entry.Name, 20) + " " + common::PadToWidth(ruleLevel, 1));
            edit.Delete();
            edit.Flush();
            // After a delete the search starts again at the key instead of stepping on from the
            // deleted record.
            edit.SoftSeek(key);
          } else {
            edit.Skip(1);
          }
        }
      }
      edit.Close();
    } catch (const std::exception& e) {
      ResetEngineError(edit);
      if (edit.IsOpen()) edit.Close();
      Log("ERROR: Deleting edits [" + std::string(e.what()) + "].");
      ok = false;
    }
    if (ok) {
      Log("Deleted Edits:");
      for (const std::string& rule : deleted) Log("  " + rule);
    }
  }
  Log(ok ? "Distribution edit auto-kill operation successful." : "Distribution edit auto-kill operation NOT successful.");
  return ok;
}

}  // namespace edits

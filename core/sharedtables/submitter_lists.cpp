/*
 * Reads the submitter and type-of-bill tables to decide whether claim work may start and to build
 * the delimited lists that callers ask for. The required-field check first makes sure the default
 * record exists, then seeks it, reports what is blank and repeats after each visit to the form.
 * The list builders open a private read-only table in tag order and rely on that order to find
 * their rows together. Only the inpatient list outlives a call, held in the global lists.
 */
#include "core/sharedtables/submitter_lists.h"

#include <algorithm>
#include <vector>

#include "common/lob_lists.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/lock_attempts.h"
#include "core/neighbour_services.h"
#include "core/session_rights.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_tableset.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"

namespace core {
namespace {

constexpr const char* kSubmitterAlias = "SUBMIT";
constexpr const char* kSubmitterTag = "BY_TYLOBPY";
constexpr const char* kTobAlias = "TOB";
constexpr const char* kTobByLobTag = "BY_LOB";
constexpr int kDefaultSubmitterLockAttempts = 250;  // about five seconds

std::string claimTypeOf(bool institutional) { return institutional ? "U" : "1"; }

// For the list builders, which only read; the routine that appends the default record opens its
// table itself because it needs to lock and write.
void openOnMainDataBase(dbaccess::TCBTable& table, const char* alias, const char* tag) {
  table.DataBaseName = kMainDataBaseName;
  table.SetFileAlias(alias);
  table.OpenMode = dbaccess::TOpenMode::omReadOnly;
  table.Open();
  table.SetTag(tag);
}

// Neighbours share one bar: an empty list plus MCR gives "|MCR|", and adding BC gives "|MCR|BC|".
// An empty entry still takes its place, so it shows as two bars in a row.
void appendEntry(std::string& list, std::string_view entry) {
  if (list.empty()) list = "|";
  list.append(entry);
  list.push_back('|');
}

std::string trimmedField(dbaccess::TCBTable& table, const char* field) {
  return common::Trim(table.FieldAsString(field));
}

// Either an ID or an EIN is enough, so the first item is named only when both are blank. Fields
// holding nothing but spaces count as blank. The result is empty when nothing is missing, which
// the caller takes as success.
std::string missingSubmitterItems(dbaccess::TCBTableSet& set) {
  const auto blank = [&](const char* field) { return common::TrimView(set.FieldAsString(field)).empty(); };
  std::string items;
  const auto add = [&](const char* item) {
    if (!items.empty()) items += ", ";
    items += item;
  };
  if (blank("S_ID") && blank("S_SUBEIN")) add("Submitter ID/EIN");
  if (blank("S_NAME")) add("Submitter Name");
  if (blank("S_INTER")) add("Intermediary");
  return items;
}

}  // namespace

// The blanks stand for an empty line of business and payer, so the seek does not stop at a row
// such as U with MCR. The type letter alone would match any row of that claim type.
std::string DefaultSubmitterKey(bool institutional) { return claimTypeOf(institutional) + std::string(12, ' '); }

void EnsureDefaultSubmitterRecord(const Core& core, bool institutional) {
  dbaccess::TCBTable table;
  table.DataBaseName = kMainDataBaseName;
  table.SetFileAlias(kSubmitterAlias);
  table.Open();
  table.SetTag(kSubmitterTag);
  // The tag is not unique: without the table's lock across the seek and the
  // append two workstations starting together would each add a default row.
  // The holder only seeks and appends, so the wait is short; a lock still
  // refused leaves the row to the next call.
  bool locked = false;
  {
    // The block confines the raised attempt count to this one lock call.
    const ScopedLockAttempts attempts(table.Engine(), kDefaultSubmitterLockAttempts);
    locked = table.FileLock();
  }
  if (!locked) {
    table.Close();
    return;
  }
  try {
    if (!table.Seek(DefaultSubmitterKey(institutional))) {
      table.AppendStart();
      table.ReplaceString("S_TYPE", claimTypeOf(institutional));
      table.ReplaceString("S_NAME", "SUBMITTER NAME HERE");
      table.ReplaceString("S_SUBERRS", "N");
      table.ReplaceString("S_TESTPROD", "P");
      table.ReplaceString("S_OUTPUT", "A");
      table.ReplaceString("S_ANSIVER", institutional ? "005010A2" : "005010A1");
      if (!institutional) table.ReplaceString("S_ANSIVDN", "005010A2");
      table.ReplaceString("S_ANSIV270", "005010A1");
      table.ReplaceString("S_ANSIV276", "005010");
      table.ReplaceString("S_SERIAL", "000001");
      if (institutional) table.ReplaceString("S_FILESEQ", "1");
      table.ReplaceString("S_USERID", core.SessionUserID);
      table.ReplaceDate("S_ADD_DT", platform::delphi::Date());
      // A refused append is dropped without an error. CheckRequiredSubmitterInfo then notices the
      // absent record by its own seek.
      if (!table.AppendEnd()) table.AbandonEdits();
    }
  } catch (...) {
    // The pending row is given up while the lock is still held, then the error goes on to the
    // caller.
    table.AbandonEdits();
    table.Unlock();
    throw;
  }
  table.Unlock();
  table.Close();
}

void EnsureDefaultSubmitterRecord(bool institutional) { EnsureDefaultSubmitterRecord(core(), institutional); }

bool CheckRequiredSubmitterInfo(Core& core, platform::UserInteraction& interaction, bool institutional) {
  // Runs ahead of the setting test, so the default record is made even at sites that turned the
  // check off.
  EnsureDefaultSubmitterRecord(core, institutional);
  if (!core.settings.CheckForRequiredSubmitterInfo) return true;

  // Keeps the shared slot open through the whole check, and each return below closes it only if
  // this call opened it. The fields themselves are read through the separate table set.
  const SharedTableUse sharedSubmitter(kSharedSubmit);
  dbaccess::TCBTableSet submitters;
  submitters.SetDataBaseName(kMainDataBaseName);
  submitters.SetFileAlias(kSubmitterAlias);
  submitters.Open();
  submitters.SetTag(kSubmitterTag);
  const std::string key = DefaultSubmitterKey(institutional);
  // Each pass seeks again, because the record may have been changed or deleted while the form was
  // up. The loop ends on a complete record, a lost record, a user without the right, or a cancel.
  for (;;) {
    if (!submitters.Seek(key)) {
      LogAndShowDatabaseError(core, interaction, "Unable to locate the default Submitter record.");
      return false;
    }
    const std::string items = missingSubmitterItems(submitters);
    if (items.empty()) return true;
    const std::string opening = "The following required Submitter fields have not been specified [" + items +
                                "]. You cannot perform any claim activities until this Submitter information is "
                                "properly setup";
    if (!HasSessionRight(core, kRightUpdateReferenceFiles)) {
      interaction.message(opening + " by a user who has reference file update permission.",
                          platform::MessageKind::warning);
      return false;
    }
    const platform::ModalResult answer =
        interaction.confirm(opening + ". Would you like to update the Submitter information at this time?",
                            platform::MessageKind::warning, platform::kOkCancel, platform::Button::ok);
    if (answer != platform::ModalResult::ok) return false;
    ShowSubmitter(submitters.RecNo(), institutional, true);
    // Needed so that the next pass judges the values the form saved and not those read before it.
    submitters.Refresh();
  }
}

bool CheckRequiredSubmitterInfo(bool institutional) {
  return CheckRequiredSubmitterInfo(core(), platform::currentInteraction(), institutional);
}

// The default record's output decides the direction. If it is "A", the list starts with all known
// codes and rows with another output take theirs out: MCR, BC, MCD with a BC row of "N" gives
// "|MCR|MCD|". Otherwise it starts empty and rows with "A" add theirs. Without a default record
// the list stays empty, whatever other rows exist.
void BuildAnsiLobList(bool institutional, std::string& list) {
  list.clear();
  dbaccess::TCBTable table;
  openOnMainDataBase(table, kSubmitterAlias, kSubmitterTag);
  if (!table.Seek(DefaultSubmitterKey(institutional))) return;
  const std::string type = claimTypeOf(institutional);
  const bool defaultIsAnsi = table.FieldAsString("S_OUTPUT") == "A";

  std::vector<std::string> lobs;
  if (defaultIsAnsi) {
    if (institutional) {
      common::GetInstitutionalLobCodes(lobs);
    } else {
      common::GetProfessionalLobCodes(lobs, false);
    }
  }
  // The default record has blank key parts and so sorts first within its type; one step past it
  // reaches the specific rows.
  for (table.Skip(1); !table.Eof() && table.FieldAsString("S_TYPE") == type; table.Skip(1)) {
    const bool ansi = table.FieldAsString("S_OUTPUT") == "A";
    const std::string lob = trimmedField(table, "S_LOB");
    if (lob.empty()) continue;  // a payer-only row names no line of business
    if (!defaultIsAnsi) {
      if (ansi && std::find(lobs.begin(), lobs.end(), lob) == lobs.end()) lobs.push_back(lob);
    } else if (!ansi && trimmedField(table, "S_PAYID").empty()) {
      // Only a row for the whole line of business removes it. A BC row for payer 12345 leaves BC
      // in, since other BC payers still follow the default.
      std::erase(lobs, lob);
    }
  }
  for (const std::string& lob : lobs) appendEntry(list, lob);
}

void BuildSeparatePrepareSubmitterList(bool institutional, std::string& list) {
  list.clear();
  dbaccess::TCBTable table;
  openOnMainDataBase(table, kSubmitterAlias, kSubmitterTag);
  const std::string type = claimTypeOf(institutional);
  // Seeks by the type letter alone to reach the first row of the claim type, then walks until the
  // type changes.
  for (bool found = table.Seek(type); found && !table.Eof() && table.FieldAsString("S_TYPE") == type;
       table.Skip(1)) {
    if (table.FieldAsString("S_SEPPREP") != "Y") continue;
    const std::string lob = trimmedField(table, "S_LOB");
    const std::string payer = trimmedField(table, "S_PAYID");
    if (lob.empty() && payer.empty()) continue;
    // Each row adds exactly three entries, and a blank one is kept so that readers can count in
    // threes: COM without a payer gives "|COM||A|".
    appendEntry(list, lob);
    appendEntry(list, payer);
    appendEntry(list, table.FieldAsString("S_OUTPUT"));
  }
}

void GetLobTobLists(const std::string& lob, std::string& inpatientTobs, std::string& outpatientTobs) {
  inpatientTobs.clear();
  outpatientTobs.clear();
  if (common::TrimView(lob).empty()) return;
  std::string key = lob;
  // Pads to the full code width, so that "MC" becomes "MC " and does not also take in the rows of
  // MCR.
  if (key.size() < 3) key.resize(3, ' ');
  dbaccess::TCBTable table;
  openOnMainDataBase(table, kTobAlias, kTobByLobTag);
  table.SetScope(key, key);
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    const std::string use = table.FieldAsString("TOB_USE");
    // Rows with any other use go into neither list.
    if (use == "IP") {
      appendEntry(inpatientTobs, trimmedField(table, "TOB_TOB"));
    } else if (use == "OP") {
      appendEntry(outpatientTobs, trimmedField(table, "TOB_TOB"));
    }
  }
}

void GetInpatientTobList(std::string& list) {
  // A reference, so the loop fills the kept list directly. Empty also means not yet read, so a run
  // that finds no inpatient rows reads the table again on the next call.
  std::string& kept = globalLists().InpatientTobList;
  if (kept.empty()) {
    dbaccess::TCBTable table;
    openOnMainDataBase(table, kTobAlias, kTobByLobTag);
    for (table.GoTop(); !table.Eof(); table.Skip(1)) {
      if (table.FieldAsString("TOB_USE") != "IP") continue;
      appendEntry(kept, trimmedField(table, "TOB_LOB") + "-" + trimmedField(table, "TOB_TOB"));
    }
  }
  list = kept;
}

}  // namespace core

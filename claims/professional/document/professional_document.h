// One professional claim held by the claim form, headless: the detail
// tables, the working copy, the header source, the write gate and the state
// the loading shares with the row writers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "claims/document/child_row_loading.h"
#include "claims/framework/child_rows.h"
#include "claims/framework/cycle/claim_write_gate.h"
#include "claims/framework/linked_field.h"
#include "claims/professional/document/claim_tables.h"
#include "claims/professional/document/working_copy.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace claims::professional::document {

using claims::document::RememberedHeader;

// The row kinds of a binding, as the LinkedField prefix table numbers them.
namespace row_kind {
enum : int { kHeader = 1, kPayer, kLine, kLineExt, kAttach, kCmn, kCob, kSvd, kRecurring, kName, kRefId };
}  // namespace row_kind

class ProfessionalDocument {
 public:
  ProfessionalDocument(core::Core& core, platform::UserInteraction& interaction);

  core::Core& core() const { return core_; }

  // The header source (the shared BSCLAIM handle or the claim list's table).
  dbaccess::TCBTable* header = nullptr;
  ClaimTables tables;
  WorkingCopy copy;
  framework::ClaimWriteGate gate;
  std::int32_t claim = 0;
  long headerRecNo = 0;
  RememberedHeader remembered;

  // The LOB control's own pop-up entries ("code description").
  std::vector<std::string> lobMenu;

  bool loading = false;
  bool cobActive = false;
  // Shows or hides the COB pages (the form's hook).
  std::function<void(bool active)> showCobPages;
  void SetCobActive(bool active);
  // Creates the DME frame before the first CMN row is read (the form's hook).
  std::function<void()> createDmeFrame;

  // Reads the stored claim into the working copy and locks every row it
  // keeps. False: refused, the reason shown; the rows read before stay
  // locked until the tables are released.
  bool LoadClaim();

  // The current binding and the row writers. Row kinds follow the prefix
  // table (RowKind).
  framework::LinkedBinding binding;
  // The table that holds rows of a kind; nullptr for an unknown kind.
  dbaccess::TCBTable* TableOfKind(int kind);
  int currentLine = -1;  // 0-based; -1 none
  int currentSvd = -1;
  void ParseLinkedField(std::string_view control, std::string_view linkedField);
  // The same for a text parsed before (by Prefixes()).
  void ParseLinkedField(std::string_view control, const framework::ParsedLinkedField& parsed);
  static framework::LinkedPrefixTable Prefixes() { return framework::ProfessionalPrefixes(); }
  // A binding of an SVD field without a row part: the current SVD row's.
  void CurrentSvdRow();
  // The page top a row part is counted from (the form's paged groups).
  framework::PageTopHook pageTop;
  // Positions and locks the binding's row. Rows are appended only when
  // create and the claim takes writes; a line's missing companion row is
  // appended, whenever the claim takes writes, by the first value with
  // data stored into it (until then it reads blank).
  bool PositionLinkedRecord(bool create);
  // Parse, position, and store text into the row's field. False when the
  // row is not there or the text was refused (problem says why).
  bool StoreControlToRow(std::string_view control, std::string_view linkedField, std::string_view text,
                         bool create, std::string* problem = nullptr);
  // The same for a line of the claim (0-based), wherever the grid is paged:
  // for the routines that mean a line, not a visible row. No row is appended.
  bool StoreToLine(std::string_view control, std::string_view field, int line, std::string_view text,
                   std::string* problem = nullptr);
  // The words of a payer row's lock failure while a fill that imports the
  // payer appends it ("" for the writers' own).
  std::string payerLockWords;
  // Forgets what is positioned: the next request goes to the table.
  void InvalidateRowMemories();
  // The master panel into edit mode before an append (not while loading).
  std::function<void()> startClaimEdit;

  // Puts the claim's detail tables in order before the form lets the claim
  // go: drops rows that hold no data and closes the gaps in their numbers.
  // With autoAllocateOnly the steps of a full clean-up are skipped. Nothing
  // is written to a claim that takes no writes. The working copy keeps its
  // places; the record numbers of deleted rows become 0.
  void CleanUpClaimTables(bool autoAllocateOnly);
  // Whether a payer slot's main group holds data (the form's hook); without
  // a form, anything stored in the row beyond its keys.
  std::function<bool(int slot)> payerHasData;
  bool PayerHasData(int slot);
  bool cobUsed = false;  // the COB pages were active at some time of this edit

  // An engine error reading a stored payer row: the box, the reindex
  // request and the program's end (exit code 2003); does not return.
  [[noreturn]] void StopOnPayerReadFailure(int slot, int rc);

  // Messages of the database layer (shown and logged).
  void ReportDatabaseError(std::string_view message);

  // Tests replace the row lock to make it fail.
  claims::document::RowLocker rowLock;

 private:
  bool Position(bool create);
  bool StoreBound(bool create, std::string_view text, std::string* problem);
  bool PositionLine(int line, bool create);
  // A line's extended, attachment or certificate row and what goes with it.
  struct CompanionRow {
    dbaccess::TCBTable& table;
    std::int32_t& recNo;
    int& memory;
    std::vector<WaitingStore>& waiting;
    std::string_view ansiField, appendText, lockText;
  };
  CompanionRow CompanionOf(int kind, LineRecord& line);
  framework::ChildRowKeys CompanionKeys(const CompanionRow& companion, int line) const;
  // Positions a line's companion: its stored row, or, without one and
  // with append, the row it would be, which only a value with data makes.
  bool Companion(int kind, int line, bool append);
  bool StoreIntoMissingCompanion(int kind, std::string_view text, std::string* problem);
  bool Locate(dbaccess::TCBTable& table, std::int32_t& recNo, bool append, framework::ChildRowKeys keys,
              std::string_view appendText, std::string_view lockText, int payerSlot = -1);
  bool Owner(int kind, int row, bool create);
  static bool OwnerWanted(bool create, const std::int32_t* recNo);
  // The working copy's entry of the binding's row, read back after a store.
  void Refresh(dbaccess::TCBTable& table);
  static constexpr int kNone = 9999;
  int payerPos_ = 99, linePos_ = kNone, extPos_ = kNone, attachPos_ = kNone, cmnPos_ = kNone, svdPos_ = kNone;
  std::map<std::string, int, std::less<>> cobPos_, recurringPos_, refIdPos_;
  std::array<int, kPayerSlots> mscpPos_{kNone, kNone, kNone};
  int msclPos_ = kNone;
  std::string nameType_;
  int nameLine_ = kNone;
  core::Core& core_;
  platform::UserInteraction& interaction_;
};

// Which rows of the working copy hold data (a "*DEL*" line holds none):
// the line by its grid values, its companions by any value of theirs.
bool LineHasData(const LineRecord& line);
bool LineHasExtendedData(const LineRecord& line);
bool LineHasAttachmentData(const LineRecord& line);
bool LineHasCmnData(const LineRecord& line);

}  // namespace claims::professional::document

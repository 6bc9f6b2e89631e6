// One institutional claim held by the claim form, headless: the child
// tables, the working copy, the header source, the write gate and the state
// the loading, the row writers and the clean-up share.
#pragma once

#include <cstdint>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/document/child_row_loading.h"
#include "claims/framework/cycle/claim_write_gate.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/headless_form_view.h"
#include "claims/framework/linked_field.h"
#include "claims/institutional/document/claim_tables.h"
#include "claims/institutional/document/working_copy.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace claims::institutional::document {

using claims::document::RememberedHeader;

// The row kinds of a binding, as the LinkedField prefix table numbers them.
namespace row_kind {
enum : int { kHeader = 1, kPayer, kLine, kCode, kCob, kSvd, kRecurring, kName, kRefId };
}  // namespace row_kind

class InstitutionalDocument {
 public:
  InstitutionalDocument(core::Core& core, platform::UserInteraction& interaction);

  core::Core& core() const { return core_; }

  // The header source (the shared BCCLAIM handle or the claim list's
  // table), positioned by the entry points.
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
  bool cobUsed = false;  // the COB panels were active at some time of this edit
  void SetClaimCobActive(bool active);

  // Reads the stored claim into the working copy and locks every row it
  // keeps. False: refused, the reason shown; the rows read before stay
  // locked until the tables are released.
  bool LoadClaim();
  // The line grid's texts of the lines table's current row.
  void ReadLineTexts(LineTexts& texts);
  // Set by a load and cleared by the scatter after it: until then nothing
  // has moved or written the rows, so the grid may show the texts the load
  // read instead of reading its rows again.
  bool lineTextsFresh = false;

  // Row lists. Each deletes the stored rows first (false: the row could not
  // be reached, or the claim takes no writes; nothing changed), lowers the
  // numbers of the rows after it, closes the gap in the working copy and
  // shows the group again. Rows are 0-based.
  bool DeletePayerCasRow(int slot, int row);
  bool DeletePayerMoaRow(int slot, int row);
  bool DeleteSvdRow(int line, int svd);
  bool DeleteSvdCasRow(int line, int svd, int row);
  // The line with every dependent row; the line now at its place becomes
  // the current line.
  bool DeleteServiceLine(int line);
  // A reference-ID role's rows of one owner (the claim, or the 0-based line
  // for a line-level role), deleted and emptied in the working copy.
  bool DeleteRefIdRows(std::string_view role, int line);

  // The current binding and the row writers. Row kinds follow the prefix
  // table (RowKind).
  framework::LinkedBinding binding;
  // The table that holds rows of a kind; nullptr for an unknown kind.
  dbaccess::TCBTable* TableOfKind(int kind);
  void ParseLinkedField(std::string_view control, std::string_view linkedField);
  // The same for a text parsed before (by Prefixes()).
  void ParseLinkedField(std::string_view control, const framework::ParsedLinkedField& parsed);
  static framework::LinkedPrefixTable Prefixes() { return framework::InstitutionalPrefixes(); }
  // Positions and locks the binding's row, appending it (with its owner
  // rows) when allowAppend and the claim takes writes.
  bool PositionChildRow(bool allowAppend);
  // Parse, position, and store text into the row's field; the working copy
  // entry is read back. False when the row is not there or the text was
  // refused (problem says why).
  bool StoreControlToRow(std::string_view control, std::string_view linkedField, std::string_view text,
                         bool allowAppend, std::string* problem = nullptr);
  // The master panel into edit mode before an append (not while loading).
  std::function<void()> startMasterEdit;
  void StartMasterEdit();
  // Forgets what is positioned: the next request goes to the table.
  void InvalidateRowMemories();
  // The claim's code rows in the order of their type-and-sequence tag, read
  // in one walk (the first row of a type and sequence is the one a seek
  // finds). The codes table is left wherever the walk ends.
  struct CodeRowPlace {
    std::string type, seq;
    std::int32_t recNo = 0;
  };
  std::vector<CodeRowPlace> ClaimCodeRows();

  // Paging of the groups the working copy's lists do not keep.
  int claimPaperworkTop = 0, linePaperworkTop = 0, noteTop = 0;
  std::array<int, 10> refIdTops{};  // by reference-ID role

  // Puts the claim's child tables in order before the form lets the claim
  // go: drops rows that hold no data, closes the gaps in their numbers,
  // sorts the lines and packs the other diagnoses and procedures. With
  // autoAllocateOnly the steps of a full clean-up are skipped. Nothing is
  // written to a claim that takes no writes. The working copy keeps its
  // places; the record numbers of deleted rows become 0.
  void CleanUpClaimTables(bool autoAllocateOnly);
  // Whether a payer slot's main group holds data; without a form, the
  // stored row's main fields are read.
  std::function<bool(int slot)> payerHoldsData;
  bool PayerHoldsData(int slot);

  // After the master panel filled the header controls: the row groups are
  // shown again from the working copy (COB payer rows only while the COB
  // panels are active), then the form's own fills of the payer panels,
  // codes and claim-level rows run.
  void ScatterClaim();
  std::function<void()> scatterLinkedControls;
  bool scattering = false;

  // The common change handling of a data control: nothing while loading or
  // scattering; otherwise the control's entry is refreshed (the form's
  // hook), the master panel goes into edit mode unless the control is read
  // only, and the focus moves on: true when a Tab goes to the control
  // itself (so that its row group can page), false when the focus goes to
  // the next control.
  std::function<void(std::string_view control)> refreshControlEntry;
  bool ControlChanged(std::string_view control, bool controlReadOnly);
  // The controls whose change moves on by a Tab to the control itself.
  bool TabsToItselfAfterChange(std::string_view control) const;

  // The header fields the user does not key, written just before the
  // header record (the master panel's gather).
  struct GatherInput {
    bool silent = false;            // a processing run
    bool listHasFatal = false;
    bool listHasNonInformational = false;  // informational findings alone count as clean
    bool newClaim = false;          // created by this edit
    bool saved = false;             // the save decided to save
    bool saveEditErrors = false;    // SaveUB92EditErrorsWithClaim
    std::string errorText;          // ERROR_CD
    std::string userId;
    double today = 0;
    double totalUnits = 0, totalCharges = 0, totalNonCovered = 0;
    // The submission payer the save chose, by payer slot (-1 none).
    int payerSlot = -1;
    std::string payerId, payerName, payerSeq, payerClass, billProv, billNpi, cert, media;
    long provId = 0;
  };
  void GatherClaim(const GatherInput& in);
  // The payer fields of the COB payer frame, cleared on payers 1 and 2 when
  // the COB panels were used and are off now.
  std::vector<std::string> cobPayerFields;

  // Messages of the database layer (shown and logged), debug trace lines.
  void ReportDatabaseError(std::string_view message);
  // An engine error reading a stored payer row: the box, the reindex
  // request and the program's end (exit code 2003); does not return.
  [[noreturn]] void StopOnPayerReadFailure(int slot, int rc);
  void Trace(std::string_view line);
  // Debug mode: the codes table's open check (raises when it is closed),
  // logged under its request name.
  void CheckCodesOpen(const char* request);
  bool DebugMode() const;

  // The form's controls (headless until a form puts its own view in).
  framework::FormView* view = &headless_;
  framework::FormGuards guards;

  // Tests replace the row lock to make it fail.
  claims::document::RowLocker rowLock;

 private:
  core::Core& core_;
  platform::UserInteraction& interaction_;
  bool Position(bool allowAppend);
  // What a row kind's table stands on: the binding's type code, the owner
  // rows and the row. Compared at every positioning, so kept without text.
  struct RowMemory {
    bool set = false;
    framework::BindingName type;
    long owner1 = 0, owner2 = 0;
    int row = 0;
    bool operator==(const RowMemory&) const = default;
  };
  std::array<RowMemory, 10> positioned_{};  // per row kind
  claims::document::FieldSlots lineTextFields_;
  // The row a row part is counted from: the first shown of its paged group.
  int PageTopOf(framework::LinkedBinding& b);
  framework::ControlTable noControls_;
  framework::HeadlessFormView headless_{noControls_};
};

inline constexpr std::string_view kActivityLog = "BCCLMACT.LOG";

}  // namespace claims::institutional::document

// The institutional claim form's recurring groups shown a row at a time:
// claim paperwork and notes, the current line's paperwork, and the ten
// reference-ID groups of the claim's and the lines' providers; with the
// provider name rows and the facility ID. Entering a group's control binds
// its row, leaving one keeps the working copy in step (the paperwork and
// note segments too) and stores or checks the value, the Up and Down
// buttons page the rows, F7 deletes a row, and the reference-ID list lists
// a group's rows.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "claims/institutional/form/institutional_form_context.h"

namespace claims::institutional::recurring {

enum class GroupKind { ClaimPaperwork, ClaimNotes, LinePaperwork, RefIds };

// A group's row under a control: its kind, the reference-ID role (index in
// RefIdRoles, -1 for none), the row (0-based) and the line of a line group.
struct GroupRow {
  GroupKind kind = GroupKind::ClaimPaperwork;
  int role = -1;
  int row = 0;
  int line = 0;
};

// The reference-ID groups' controls by role index: "AttPhys" ... "LineReferPhys".
std::string_view RefIdStem(int role);

// The reference-ID list of a group: the rows holding data, then (unless
// read-only) the first row without data, shown as "[Enter New ID]".
struct RefIdListEntry {
  int row = 0;
  std::string id, qualifier, payerId;  // empty for the new row
  std::string text() const { return id.empty() ? std::string("[Enter New ID]") : id; }
};
std::vector<RefIdListEntry> RefIdListEntries(const form::InstitutionalFormContext& context, int role, bool readOnly);
// The list's height for its entries and item height, and whether it scrolls.
struct RefIdListSize {
  int height = 0;
  bool scrolls = false;
};
RefIdListSize RefIdListHeight(int entries, int itemHeight);
// The groups at the foot of their pages open their lists upwards (the
// list's bottom at the ID field's top); the others open below the field.
bool RefIdListOpensUpwards(int role);

struct RecurringServices {
  // The physician group filled from the context's physician selection.
  std::function<void(const std::string& control)> fillPhysician;
  std::function<bool(const std::string& id, reference::parties::TUPINSelection& found)> retrievePhysician;
  // 1: found and unique (the facility fields filled), 2: found but not
  // unique, 0: not found.
  std::function<int(const std::string& id)> retrieveFacility;
  bool forcedLookup = true;  // EnableNonUniqueForcedLookup
};

class RecurringGroups {
 public:
  RecurringGroups(form::InstitutionalFormContext& context, RecurringServices services);

  // The group row of a control (nullopt-like: false when it is none).
  bool GroupRowOf(std::string_view control, GroupRow& row) const;
  bool RowHoldsData(const GroupRow& row) const;
  // From the row on, any row of the group holds data (an ID group's delete).
  bool RowOrLaterHoldsData(const GroupRow& row) const;
  // Deletes a stored row: its table row, the numbers of the later rows of
  // its kind lowered, the working copy closed up, the row shown again.
  bool DeleteRow(const GroupRow& row);

  // Shows a single-row group's row (clamped), or the line paperwork window
  // from a first row, or a reference-ID group's row.
  void ShowClaimPaperwork(int row);
  void ShowClaimNote(int row);
  void ShowLinePaperwork(int top);
  void ShowRefIdRow(int role, int row);
  // Every group from its first row (after a claim is filled in).
  void ScatterGroups();

  // Handlers.
  void PaperworkOrNoteEnter(std::string_view control);
  void PaperworkOrNoteExit(std::string_view control);
  void PagingButtonClick(std::string_view button);
  void RecRefIDEnter(std::string_view control);
  void RecRefIDExit(std::string_view control);
  void RecNameOnExit(std::string_view control);
  void FacilityIDEnter(std::string_view control);
  void FacilityIDExit(std::string_view control);
  // Tab out of an empty reference-ID control when no row from the current
  // one on holds data: the current row stored, the group back on its first
  // row holding data (row 0 when none), the shown ID taken as the one the
  // ID exit started from (so it retrieves nothing), and the control the
  // focus should skip to (two past the focused one, three on a line
  // group). "" when a row from here on holds data.
  std::string SkipEmptyRefIdRows(std::string_view control);
  // A row chosen from the reference-ID list.
  void RefIdListChosen(int role, int row);

 private:
  int currentRow(GroupKind kind, int role) const;
  void followPending(std::string& pending, std::string_view control, const std::function<void(const std::string&)>& page);
  void storeOrEdit(std::string_view control, bool holdsData);

  form::InstitutionalFormContext& ctx_;
  RecurringServices services_;
  std::string rememberedId_, rememberedFacility_;
  bool busy_ = false;

 public:
  // Pending Tab targets and last exited controls of the single-row groups.
  std::string claimPwkPending, notePending, linePwkPending;
  std::array<std::string, 10> refIdPending{};
  std::string lastExited;
};

// Attaches the handlers to the form's context; they live as long as it.
std::shared_ptr<RecurringGroups> RegisterRecurringGroups(form::InstitutionalFormContext& context,
                                                         RecurringServices services);
std::shared_ptr<RecurringGroups> RecurringGroupsOf(const form::InstitutionalFormContext& context);

}  // namespace claims::institutional::recurring

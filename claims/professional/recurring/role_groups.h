// The provider roles of the professional claim form: each role's name
// (one per claim or per line) and its identifier slots, shown one slot at a
// time, paged by Tab, listed in a pick list beside the ID edit. Typing a
// known physician or facility ID into a role's first identifier fills its
// empty name from the reference files.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "claims/professional/form/professional_form_context.h"
#include "claims/professional/recurring/recurring_groups.h"
#include "claims/professional/recurring/ref_id_pick_list.h"
#include "claims/professional/recurring/role_tables.h"
#include "reference/codes/lookups/code_records.h"
#include "reference/parties/lookups/party_records.h"

namespace claims::professional::recurring {

using reference::codes::TFacilitySelection;
using reference::parties::TUPINSelection;

// Levels of ClearRefIDRows and ClearNames.
enum RoleLevels : unsigned { kClaimRoles = 1u, kLineRoles = 2u, kAllRoles = 3u };

struct RoleIdValue {
  std::string id, qualifier;
};

class ProviderRoleGroups {
 public:
  explicit ProviderRoleGroups(form::ProfessionalFormContext& ctx);
  ~ProviderRoleGroups();
  ProviderRoleGroups(const ProviderRoleGroups&) = delete;
  ProviderRoleGroups& operator=(const ProviderRoleGroups&) = delete;

  // The reference reads and the fills of a picked provider (the lookups'
  // routines unless a test answers them).
  std::function<bool(const std::string& id, TUPINSelection&)> retrievePhysician;
  std::function<bool(const std::string& id, TFacilitySelection&)> retrieveFacility;
  std::function<void(std::string_view control, const TUPINSelection&)> fillPhysician;
  std::function<void(std::string_view control, const TFacilitySelection&)> fillFacility;
  // F2 on the control: its lookup, forced.
  std::function<void(std::string_view control)> forceLookup;
  // Back to the tab stop an automatic jump came from.
  std::function<void()> returnFromAutoJump;
  // The window's pick list of a group shown (items filled) or hidden; none
  // without widgets.
  std::function<void(int group, bool show)> presentPickList;

  // Handlers.
  void RecRefIDEnter(std::string_view control);
  void RecRefIDExit(std::string_view control);
  void RecNameOnExit(std::string_view control);
  void FacilityTypeExit(std::string_view control);
  void SpeedButtonRefIDClick(std::string_view button);
  // An item of a group's pick list chosen (its index in the list).
  void RefIDListClick(int group, int item);
  void RefIDListExit(int group) { HideRefIDList(group); }
  void OpenAreaClick() { HideRefIDLists(); }

  // Operations (group 1..13 or name group 1..10; line -1: every line, or
  // ignored by claim groups).
  void ClearRefIDRows(unsigned levels, int group, int first, int last, int line);
  void ClearNames(unsigned levels, int group, int line);
  bool RefIDRowHasData(int group, int line, int row) const;
  bool RefIDRowsHaveDataFrom(int group, int line, int row) const;
  int FirstRefIDRowWithData(int group, int line) const;
  bool NameHasData(int group, int line) const;
  void ShowRefIDRow(int group, int line, int row);
  void ShowName(int group, int line);
  bool SelectRefIDRow(int group, int line, int row);
  bool SelectName(int group, int line);
  void ScrollRefIDRows(int group, int line, bool up);
  bool DeleteRefIDRow(int group, int line, int row);
  void RemoveRefIDRows(int group, int line);
  void CopyRefIDRows(int group, int fromLine, int toLine);
  void CopyName(int group, int fromLine, int toLine);
  void HideRefIDLists();
  void HideRefIDList(int group);
  // The role's identifiers replaced by a picked provider's, slot 0 shown.
  void ReplaceRefIdRows(std::string_view type, int line, const std::vector<RoleIdValue>& values);

  // Group state as the error display and the keyboard commands read it.
  int ShownRow(int group) const;
  // The trimmed text the last entered ID edit had on entry.
  const std::string& enteredId() const { return enteredId_; }
  void SetPendingFocus(int group, std::string_view control);
  void Reset();
  // The claim's names and first identifiers shown (the scatter).
  void ShowClaimRoles();
  // A new current line: its names and first identifiers shown.
  void LineChanged(int line);

  // The pick list of a group as it stands.
  struct PickList {
    bool visible = false;
    PickListItems items;
  };
  const PickList& pickList(int group) const { return lists_[static_cast<std::size_t>(group - 1)]; }
  // A slot of a group (of the current line for line groups); nullptr when
  // there is none.
  const document::RefIdRow* SlotRow(int group, int slot) const;
  // The lookup kind of a role's ID edit now (the purchased service follows a setting).
  int LookupKindOf(int group) const;

 private:
  class IdGroup;
  IdGroup& Ids(int group) const;
  document::NameRow* NameSlot(int group, int line) const;
  int CurrentLine() const;
  bool LineValid(int line) const;

  form::ProfessionalFormContext& ctx_;
  std::vector<std::unique_ptr<IdGroup>> ids_;
  std::array<PickList, 13> lists_{};
  std::string enteredId_;
};

}  // namespace claims::professional::recurring

// The two-page list of a code set kept as descriptions and LOB
// assignments (places of service, modifiers): the member told as data, and
// the Assignments page without its widgets (the LOB filter, the calculated
// description, the button rule, New, View/Update of the flags, Delete).
// The Descriptions page is the code-table frame's list controller.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/date_time.h"
#include "reference/codes/assignments/assignment_support.h"
#include "reference/codes/frame/code_member.h"

namespace core {
class Core;
}

namespace reference::codes::assignments {

struct AssignmentColumn {
  std::string Field;  // "" for the calculated description
  std::string Label;
  int DisplayWidth = 5;
  bool YesNo = false;  // a logical shown as "Yes" or "No"
};

struct LobAssignmentMember {
  std::string ListClass, Caption;
  int HelpContext = 0;
  int MinWidth = 440, MinHeight = 280;
  frame::CodeMember Descriptions;  // the Descriptions page
  LobList Lobs = LobList::Professional;

  std::string Prefix;  // "PosL": PosLTableSet, PosLGrid, PosLLookupTable
  std::string Alias, Tag, LobField, CodeField;
  std::string Ub92Field, P1500Field;  // the two flags ("" for none)
  std::string UserField, AddDateField, ChangeDateField;
  std::vector<AssignmentColumn> Columns;

  std::string AddDialogClass, AddDialogCaption, CodeControl, CodeLabel;
  bool CodeItemUntrimmed = false;  // items begin with the code as stored (two characters)
  bool HasUpdate = false;          // "&View/Update" on the Assignments page
  std::string Exists, DeleteConfirm, LockLabel;
};

const LobAssignmentMember& PosMember();
const LobAssignmentMember& ModMember();

// The add (and, for flagged members, view) dialog's contents.
struct AssignmentRequest {
  std::vector<std::string> Lobs;  // the window's LOB items without "<< All >>"
  int LobIndex = -1;
  std::vector<std::string> CodeItems;
  int CodeIndex = -1;
  bool Ub92 = false, P1500 = false;
  bool Existing = false;  // LOB and code shown, never changed
  std::string PresetLob, PresetCode;
  bool ReadOnly = false;  // without right 17: Cancel reads "Close"
  std::string AuditUser;
  platform::delphi::TDateTime AuditAdded = 0, AuditChanged = 0;
};

class AssignmentDialog {
 public:
  virtual ~AssignmentDialog() = default;
  // Modal; true on OK once the close query passed.
  virtual bool Execute(AssignmentRequest& request) = 0;
};

// The close query of a new row.
std::optional<std::string> CheckAssignment(const AssignmentRequest& request);
// The first activation of an existing row: its LOB chosen (added when the
// list lacks it) and the first code item whose first two characters,
// trimmed, are the preset code.
void ChoosePreset(AssignmentRequest& request);

struct AssignmentButtons {
  bool New = false, Delete = false, Update = false;
  std::string UpdateCaption;
};

class LobAssignmentList {
 public:
  LobAssignmentList(const LobAssignmentMember& member, core::Core& core, AssignmentDialog& dialog);
  ~LobAssignmentList();

  const LobAssignmentMember& Member() const { return member_; }
  dbaccess::TwwCBTSet& DataSet() { return set_; }
  void Open();
  void Close();

  // "<< All >>" and the LOB codes.
  const std::vector<std::string>& LobItems() const { return lobItems_; }
  int LobIndex() const { return lobIndex_; }
  void SetLob(int index);
  void ApplyLobFilter();

  bool HasRow();
  AssignmentButtons Buttons();
  // The calculated column of a row's code.
  std::string DescriptionOf(const std::string& code);
  // A column's text as the grid shows it.
  std::string DisplayText(const AssignmentColumn& column, const std::string& raw);

  void New();
  void ViewUpdate();
  void Delete();
  bool Busy() const { return busy_; }

 private:
  std::vector<std::string> CodeItems();

  const LobAssignmentMember& member_;
  core::Core& core_;
  AssignmentDialog& dialog_;
  dbaccess::TwwCBTSet set_;
  std::unique_ptr<ScopedTable> lookup_;
  std::vector<std::string> lobItems_;
  int lobIndex_ = 0;
  bool busy_ = false;
};

}  // namespace reference::codes::assignments

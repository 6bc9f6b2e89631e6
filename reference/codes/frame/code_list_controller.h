// The list window of a code table without its widgets: the window state
// (first activation, busy, allow maintenance, start code), the current view
// (tag, key range, record filter, code type), the button rule, opening on a
// start code, the filter panels, New, View/Update and Delete with their
// checks, locks and messages, and the select result. The edit dialog is
// reached through CodeEditDialog, so a test drives whole flows headless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/delphi/date_time.h"
#include "reference/codes/frame/code_member.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBDataSet;
class TwwCBQSet;
class TwwCBTSet;
}  // namespace dbaccess

namespace reference::codes::frame {

// One dialog control's value. Dates: 0 for none; Unreadable when reading the
// date edit failed.
struct FieldValue {
  std::string Text;
  platform::delphi::TDateTime Date = 0;
  bool Unreadable = false;
};

// What the dialog shows and hands back.
struct EditRequest {
  const CodeMember* Member = nullptr;
  bool Creating = false;      // New
  bool CodeReadOnly = false;  // the code is shown but not changed
  bool ReadOnly = false;      // no OK: every control read-only, Cancel reads "Close"
  std::vector<FieldValue> Values;  // one per member dialog field, in and out
  std::string TypeWord;
  // Audit members: what the audit button shows.
  std::string AuditUser;
  platform::delphi::TDateTime AuditAdded = 0, AuditChanged = 0;
};

class CodeEditDialog {
 public:
  virtual ~CodeEditDialog() = default;
  // Shows the dialog modally; true when it closed with OK (the close query
  // has passed), with the entries in request.Values.
  virtual bool Execute(EditRequest& request) = 0;
};

// The first close-query check that fails: its message and the field index
// that takes the focus.
struct EntryProblem {
  int Field = -1;
  std::string Message;
};
// The required fields, unreadable dates and drop-down letters that name no
// choice, in the member's field order.
std::optional<EntryProblem> CheckEntries(const CodeMember& member, const std::vector<FieldValue>& values);
// The first drop-down field whose letter names none of its choices (or is
// missing where the field is required).
std::optional<EntryProblem> CheckChoices(const CodeMember& member, const std::vector<FieldValue>& values);
// The choice of a drop-down field whose name starts with the stored letter;
// -1 for none.
int ChoiceIndex(const DialogField& field, std::string_view stored);

struct ButtonState {
  bool New = false, Update = false, Delete = false, Select = false;
  std::string UpdateCaption;  // "&View/Update" or "&View"
};

struct FilterState {
  FilterOption Option = FilterOption::ShowAllCodes;
  bool CodeEnabled = false, DescEnabled = false, DescAllEnabled = false, ApplyEnabled = false;
};

// What the grid's Enter and double-click do.
enum class GridEnterAction { None, Select, Cancel, Update };

class CodeListController {
 public:
  CodeListController(const CodeMember& member, core::Core& core, CodeEditDialog& dialog);
  ~CodeListController();
  CodeListController(const CodeListController&) = delete;
  CodeListController& operator=(const CodeListController&) = delete;

  const CodeMember& Member() const { return member_; }

  // The window state.
  bool FirstActivation = true;
  bool AllowMaintenance = true;
  std::string StartCode;
  bool SelectMode = false;  // BtnSelect visible
  // The order the list opens in ("": the member's order tag).
  std::string Order;
  // Finds the start row itself in place of the member's seek: the record
  // number (0 for none); the list then shows Order on that row.
  std::function<std::int32_t(dbaccess::TwwCBTSet& table)> FindStartRow;
  bool Busy() const { return busy_; }

  // Called after the view or the rows changed: the grid re-reads and selects
  // the dataset's row; the buttons are set again.
  std::function<void()> OnViewChanged;
  // The database the containing query runs on, asked at each search; unset:
  // the member's.
  std::function<std::string()> ContainingDataBase;
  // Members whose rows reach beyond their table (assignments, a master row
  // behind a work copy): their own New, View/Update and Delete, run under
  // the busy flag in place of the frame's; unset: the frame's.
  std::function<void()> NewAction, UpdateAction, DeleteAction;

  // The entry routines' opening and closing.
  void OpenList();
  void CloseList();
  // The first activation sets the buttons; true when this was it.
  bool Activate();

  // The dataset the list shows: the table, or the containing query while
  // one runs.
  dbaccess::TCBDataSet& DataSet();
  dbaccess::TwwCBTSet& TableSet() { return *tableSet_; }
  bool QueryShown() const { return queryShown_; }
  bool HasRow();
  ButtonState Buttons();
  bool MayChange() const;

  // Filters.
  FilterState Filter() const;
  // A radio button: enables its edit, empties the texts, applies.
  void ChangeFilter(FilterOption option);
  // The texts as typed: the code and the description beginnings apply at
  // once, the containing text only through ApplySearch.
  void CodeTextChanged(const std::string& text);
  void DescTextChanged(const std::string& text);
  void ApplySearch(const std::string& containing);
  // A letter or digit typed in the grid: the search it starts (the option is
  // chosen, or chosen again, which empties its text). The key then goes to
  // that option's edit.
  FilterOption StartTypedSearch();
  // F3: the other order (four-option members and sort choices).
  void SwitchOrder();
  // A sort choice: the tag, without key range, on the first row.
  void SelectOrder(const std::string& tag);
  std::string CurrentOrder();
  const std::string& CodeText() const { return codeText_; }
  const std::string& DescText() const { return descText_; }
  const std::string& DescAllText() const { return descAllText_; }

  // Type-choice members.
  char CodeTypeLetter() const { return type_; }
  void SetCodeType(char letter);
  // The type the list opens on, chosen before it opens.
  void PresetCodeType(char letter) { type_ = letter; }
  // The member now names another table of the same layout: both datasets are
  // closed and pointed at it (OpenList shows it).
  void SwitchTable();
  std::string TypeWord() const;

  // The actions.
  void New();
  void ViewUpdate();
  void Delete();
  // BtnSelectClick: true (close with OK) when the dataset stands on a row.
  bool SelectRow();
  GridEnterAction EnterAction();
  // The chosen row's code without surrounding blanks ("" without a row).
  std::string SelectedCode();
  // The full-text window's caption and text; nullopt without a valid row or
  // a full-text field.
  std::optional<std::pair<std::string, std::string>> FullText();

 private:
  class BusyGuard;
  void Changed();
  void ApplyThreeOptionFilter();
  void ResetView();
  void SetTypeRange();
  bool Typed() const { return !member_.TypeField.empty(); }
  // The rows of the current type on the tag whose key begins with text; an
  // empty text: every row of the type.
  void SetTypedScope(const std::string& tag, const std::string& text, int width);
  void SetRecordFilter(const std::string& expression);
  bool CodeOnFile(const std::string& key);
  EditRequest BlankRequest();
  void FillFromRow(EditRequest& request);
  void WriteRow(dbaccess::TCBDataSet& ds, const EditRequest& request, bool adding);
  void LeaveQuery();
  void RunContainingQuery(const std::string& expression);
  void AppendRow(const EditRequest& request);

  const CodeMember& member_;
  core::Core& core_;
  CodeEditDialog& dialog_;
  std::unique_ptr<dbaccess::TwwCBTSet> tableSet_;
  std::unique_ptr<dbaccess::TwwCBQSet> querySet_;
  bool queryShown_ = false;
  bool busy_ = false;
  FilterOption option_ = FilterOption::ShowAllCodes;
  std::string codeText_, descText_, descAllText_;
  char type_ = ' ';
};

}  // namespace reference::codes::frame

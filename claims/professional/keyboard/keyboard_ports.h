// What the professional form's keyboard commands work on: the form's
// context and control table, its row paging, the steps of the form itself
// (read-only state, close), the recurring groups and line attachments other
// units own (each hook may be empty: that group is then passed over), and
// the few things only the window can do (clipboard, widget boxes, the
// auto-tab test of a widget).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/position_search.h"
#include "claims/professional/form/professional_form_context.h"
#include "claims/professional/form/row_paging.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace claims::professional::keyboard {

// The row-group codes (the tag's group) of the recurring groups' first rows.
namespace recurring_code {
inline constexpr int kClaimPwk = 400, kClaimNote = 420, kTooth = 440, kClaimIds = 450, kLineIds = 480,
                     kLineMisc = 500, kPayerRefs = 510, kLinePwk = 560, kLineNote = 564;
}  // namespace recurring_code

// The paged recurring groups of the claim and its lines.
enum class RecurringGroup {
  ClaimPwk,     // one row shown
  ClaimNote,    // one row shown
  ToothStatus,  // three rows
  PayerRef,     // three rows per payer (number 1-3)
  LineMiscRef,  // three rows of the current line
  LinePwk,      // one row
  LineNote,     // one row
  RefId,        // one displayed row per ID group (number 1-13; 1-5 claim, 6-13 line)
};

struct GroupRef {
  RecurringGroup group;
  int number = 0;  // payer or ID group; 0 where the group is one of its kind
  friend bool operator==(const GroupRef&, const GroupRef&) = default;
};

// The recurring rows as their unit keeps them. Rows are 0-based; top is
// the first visible (or the displayed) row; "current line" is the form's.
// The registration fills these from the registered units. The groups' page
// buttons are clicked through the form's handler binder (BtnClmPwkDown ..).
struct RecurringRowHooks {
  std::function<int(GroupRef)> top;
  std::function<bool(GroupRef, int row)> rowHasData;
  // The row has a stored record (ID groups too): F7 deletes only such rows.
  std::function<bool(GroupRef, int row)> rowStored;
  // ID groups: whether any row from row on holds data.
  std::function<bool(GroupRef, int row)> rowsHaveDataFrom;
  std::function<bool(GroupRef, int row)> deleteRow;
  // The pending focus target the group's exit follows, and all of them
  // cleared (every key).
  std::function<void(GroupRef, std::string control)> setPendingFocus;
  std::function<void()> clearPendingFocus;
  // ID groups: the role text ("Rendering Provider"), the first row with
  // data (0 for none), that row selected and shown, the group's remembered
  // ID text.
  std::function<std::string(int idGroup)> roleText;
  std::function<int(int idGroup)> firstRowWithData;
  std::function<void(int idGroup, int row)> selectAndShowRow;
  std::function<std::string(int idGroup)> rememberedIdText;
  // ID group 3 (facility): its rows removed and row 0 shown.
  std::function<void(int idGroup)> removeRows;
  // F5 on a line: the previous line's names, IDs, misc references,
  // paperwork and notes copied to the line and shown.
  std::function<void(int fromLine, int toLine)> copyLineRows;
};

// The line attachments as their unit keeps them: kinds 6 (AMB) .. 16 (CMN),
// a line's flag of kind k at pageFlags[k - kFirstAttachmentKind].
inline constexpr int kFirstAttachmentKind = 6;
struct AttachmentHooks {
  // The attachment kind of a control of an attachment page, -1 for none.
  std::function<int(std::string_view control)> kindOfControl;
  // Whether the kind is kept per line ("L") for the current line.
  std::function<bool(int kind)> lineLevel;
  std::function<void(int kind, int fromLine, int toLine)> copyLineAttachment;
  std::function<void(int line)> autoFillCertificationNumbers;
  // An edit's own popup menu (the DME certificate types): its items, none
  // for an edit without one, and a picked item handed back.
  std::function<std::vector<std::string>(std::string_view control)> ownMenu;
  std::function<void(std::string_view control, std::string_view item)> ownMenuPick;
};

// What only the form itself does.
struct FormSteps {
  std::function<bool()> readOnly;      // the claim is shown read-only
  std::function<bool()> useListTable;  // the form edits the claim list's table
  std::function<void(bool readOnly)> setDataControlsReadOnly;
  std::function<void(bool readOnly)> setCobFramesReadOnly;
  std::function<void()> close;  // the Close button
  // Field exits are suppressed, the form is closing, a claim is loading.
  std::function<bool()> exitsSuspended;
  std::function<bool()> closing;
  std::function<bool()> loadingClaim;
};

struct KeyboardPorts {
  KeyboardPorts(form::ProfessionalFormContext& context, const framework::ControlTable& table, form::RowPaging& paging,
                core::Core& core, platform::UserInteraction& ui)
      : ctx(context), table(table), paging(paging), core(core), ui(ui) {}
  KeyboardPorts(const KeyboardPorts&) = delete;
  KeyboardPorts& operator=(const KeyboardPorts&) = delete;

  form::ProfessionalFormContext& ctx;
  const framework::ControlTable& table;
  form::RowPaging& paging;
  core::Core& core;
  platform::UserInteraction& ui;

  FormSteps form;
  RecurringRowHooks recurring;
  AttachmentHooks attachments;
  // The error display's Tab-to-error parts.
  framework::ErrorPresenter::TabToErrorHooks tabToError;
  // The return point of the related-field jumps and the way back.
  std::function<void(std::string_view page, std::string_view subPage, std::string_view control)> saveReturnTabStop;
  std::function<void()> returnFromAutoJump;
  // The rendering physician's changed flag of the line handlers.
  std::function<void()> clearRendPhysChanged;
  // The diagnosis codes 9-12 hold text.
  std::function<bool()> anyDiagCode9To12Filled;

  // The window's parts. Headless: boxes from the grid places, the clipboard
  // a text kept here, full when the text fills the control's length.
  std::function<framework::ControlBox(std::string_view control)> box;
  std::function<void(const std::string& text)> setClipboardText;
  // A popup menu of items below the middle of the control; the picked item,
  // "" when the user picked none. Headless: no menu opens.
  std::function<std::string(std::string_view control, const std::vector<std::string>& items)> popupMenu;
  // Pops up the menu the edit carries (a lookup list, the LOB menu) below
  // its middle; false when it carries none of its own. Headless: none.
  std::function<bool(std::string_view control)> showEditMenu;
  std::function<bool(std::string_view control)> shouldAutoTab;
  std::string clipboard;

  // Helpers over the table and the view.
  const framework::ControlSpec* spec(std::string_view control) const { return table.find(control); }
  int rowCode(std::string_view control) const;
  std::string text(std::string_view control) const;  // trimmed
  // No text: a date or phone edit showing only its mask counts as empty.
  bool blank(std::string_view control) const;
  bool isEdit(std::string_view control) const;       // an edit of the edit family
  bool isEditOrMemo(std::string_view control) const;
  bool editable() const;  // not read-only, or modifying a transmitted claim
  // The controls in tab order (every control with a tab order).
  const std::vector<const framework::ControlSpec*>& tabOrder() const;
  int tabIndex(std::string_view control) const;  // -1 for none
  // The control n places after control in tab order ("" past the end).
  std::string after(std::string_view control, int n = 1) const;
  // The focus moved with the navigation flag set; false when the control
  // cannot take it. The control's page is brought to the front first.
  bool focus(std::string_view control);
  // Shows and stores a control's text (the load counter is the caller's).
  void showAndStore(std::string_view control, std::string_view value);
  bool errorFlashRunning() const { return ctx.errors && ctx.errors->ErrorFlashRunning(); }

 private:
  mutable std::vector<const framework::ControlSpec*> tabOrder_;
};

}  // namespace claims::professional::keyboard

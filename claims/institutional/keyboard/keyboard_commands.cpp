/*
 * Serves the shortcut keys and the Tab key of the institutional claim form. The constructor builds
 * a shortcut table, and KeyDown sends keys to it, apart from plain Tab and Shift+Tab, which go
 * through error walking, then row paging, then skipping of empty groups. The row commands work out
 * their target from the focused control's tag group and name, write or delete through the
 * document, and then start editing if it is not under way. Paging moves no focus itself: it leaves
 * a pending target on the row list concerned, and KeyDown clears the lists' targets before it
 * handles a Tab. Revealing an error works the other way round, from stored row numbers to the
 * control that shows them.
 */
#include "claims/institutional/keyboard/keyboard_commands.h"

#include "common/text_util.h"

#include <algorithm>
#include <array>
#include <vector>

#include "claims/document/child_row_writing.h"
#include "claims/framework/error_presenter.h"
#include "claims/institutional/cobframes/cob_frame_handlers.h"
#include "claims/institutional/cobframes/cob_frames.h"
#include "claims/institutional/document/row_tests.h"
#include "claims/institutional/form/claim_form_controls.h"
#include "claims/institutional/keyboard/plan_of_care_list_window.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/institutional/pages/current_rows.h"
#include "claims/institutional/recurring/recurring_groups.h"
#include "core/core_state.h"
#include "dbaccess/cb_values.h"
#include "core/forms/control_tag.h"
#include "core/session_rights.h"
#include "platform/interaction/interaction.h"

namespace claims::institutional::keyboard {

namespace {

using framework::ControlClass;
using framework::ControlSpec;
using framework::FormKey;
using framework::ShortcutChord;
namespace fw = claims::framework;

using common::Trim;

// Memo is not among these classes, so F7 does nothing in a memo and the field name command has to
// test for it separately.
bool IsEdit(ControlClass c) {
  return c == ControlClass::Edit || c == ControlClass::DateEdit || c == ControlClass::NumEdit ||
         c == ControlClass::PhoneEdit;
}

// The tag's group number is how a control tells its row: 200 to 207 are the line grid's rows, and
// the COB rows use a base number plus 0, 1 or 2.
int GroupOf(const ControlSpec& c) { return core::forms::GetControlTagValue(c.tag, core::forms::tsGroup); }

// The visible line row (1-8) of a line grid control, 0 for any other.
int LineRowOf(const ControlSpec* c) {
  // A null control is accepted, so callers can pass a failed lookup straight in and get row 0.
  if (!c) return 0;
  const int g = GroupOf(*c);
  // Group 200 gives row 1 and group 207 gives row 8.
  return g >= 200 && g <= 207 ? g - 199 : 0;
}

// A reference-ID row's first field (its ID) and its last (the ID type, or
// the payer ID of a line's row).
std::string RefIdFirstControl(int role) { return std::string(recurring::RefIdStem(role)) + "ID"; }
std::string RefIdLastControl(int role) {
  return std::string(recurring::RefIdStem(role)) + (role >= document::kClaimRefIdRoles ? "IDPayerID" : "IDType");
}

// A line grid control's column stem ("Mod21" in row 1 is "Mod2").
std::string LineStemOf(std::string_view name, int row) {
  // The row has to be the control's own row. "Mod21" with row 2 does not end in "2" and would come
  // back unchanged, and row 0 would cut the zero off a name such as "CondCode10".
  const std::string digits = std::to_string(row);
  return name.ends_with(digits) ? std::string(name.substr(0, name.size() - digits.size())) : std::string(name);
}

// A stem plus a visible row number is a control name. F4 and F5 walk this list, so a grid column
// that is missing here is not copied by either key.
constexpr std::array<const char*, 12> kLineStems = {"Revcd", "HCPCS",        "Mod1",  "Mod2",    "Mod3",
                                                    "Mod4",  "Rate",         "ServDate", "ServDateThru",
                                                    "Units", "TotChgs",      "NonCovChgs"};
// Copying one of these columns makes the totals stale, so it is followed by a recalculation;
// copying a code or date column alone is not.
constexpr std::array<const char*, 4> kNumericLineStems = {"Rate", "Units", "TotChgs", "NonCovChgs"};

// The line's extended details an F5 copies with the row (the line item
// control number is never copied).
constexpr std::array<const char*, 13> kLineExtras = {"L_FL49",    "L_PROCTYP", "L_UNITSTYP", "L_ASSESSDT", "L_PROCDSC",
                                                     "L_NDCODE",  "L_NDCCOST", "L_NDUNITS",  "L_NDUNTYP",  "L_SCRPTNO",
                                                     "L_SCRPTTYP", "L_SERVTAX", "L_FACTAX"};
// The order has to match the index of LineRow's names and refIds, because copyLineExtras uses one
// index both to read the source row and to pick the role suffix.
constexpr std::array<const char*, 4> kLineRoles = {"OPRL", "OOPL", "RNDL", "REFL"};

// The field name of a binding without its row and type ("L_REVCD(3)" -> "L_REVCD").
std::string FieldOfLinked(std::string_view linked) {
  // The cut falls at the first "(" or ",", whichever comes first. A binding with neither is
  // returned whole, since substr then runs to the end.
  const auto cut = linked.find_first_of("(,");
  return std::string(linked.substr(0, cut));
}

// Pairs the start of a field name with the table text that the field name command puts in front of
// it.
struct TablePrefix {
  const char* fieldPrefix;
  const char* table;
};
constexpr TablePrefix kTablePrefixes[] = {{"CP_", "BCCPAYER->"}, {"L_", "BCLINES->"},  {"CD_", "BCCCODES->"},
                                          {"CO_", "BCCOB->"},    {"LC_", "BCLINESC->"}, {"RE_", "BCRECRN->"},
                                          {"NM_", "BCRECNM->"},  {"ID_", "BCRECID->"}};

}  // namespace

std::string LineLimitReachedText(int limit) {
  return "This claim is at the line limit of its LOB (Max = " + std::to_string(limit) + "): no further line can be added.";
}

// The number n is shown as it is, so callers pass the 1-based line number: index 2 is asked about
// as line item 3.
std::string LineDeleteQuestion(int n, bool withAdjudication) {
  std::string text = "Ready to delete line item " + std::to_string(n) + " on this claim?";
  if (withAdjudication)
    text = "Line-level adjustments have been specified for this service line. These adjustments will be deleted "
           "along with the service line. " +
           text;
  return text;
}

KeyboardCommands::KeyboardCommands(form::InstitutionalFormContext& context, platform::UserInteraction& interaction,
                                   KeyboardServices services)
    : ctx_(context), ui_(interaction), services_(std::move(services)) {
  // The default is filled in only when the caller gave no function of its own. After this the
  // member is set, which is why planOfCare calls it without a test.
  if (!services_.showPlanOfCareList)
    services_.showPlanOfCareList = [](bool readOnly, const std::string& pcn) {
      if (PlanOfCareListWindow* window = planOfCareListWindow()) window->Show(readOnly, pcn);
    };
  // The shortcut entries capture this object and read settings when a key arrives, so a later
  // LoadSettings takes effect without building the table again.
  LoadSettings();
  build();
}

void KeyboardCommands::LoadSettings() {
  const core::Settings& s = ctx_.document.core().settings;
  settings.tabToErrorControls = s.TabToErrorControls;
  settings.enableTabControlGroups = s.EnableTabControlGroups;
  settings.enablePlanOfCare = s.EnableUB92PlanOfCare;
  settings.allowForcedUpdates = s.AllowUB92ForcedClaimUpdates;
  settings.showRecalcButton = s.ShowUB92ClaimLineRecalcButton;
  settings.copyLineReposition = s.EnableUB92CopyLineReposition;
}

bool KeyboardCommands::forcedUpdate() const { return ctx_.gate.ModifyTransmittedGranted(); }
// A read-only claim counts as editable once the right to modify it after transmission has been
// granted; F4, F5, F7 and F8 all depend on this test.
bool KeyboardCommands::editable() const { return !ctx_.readOnly || forcedUpdate(); }
std::string KeyboardCommands::active() const { return ctx_.view.activeControl(); }

// The flag is held for the length of the setFocus call, which marks focus changes made by a
// command. The result tells callers such as groupSkip whether the Tab has been dealt with.
bool KeyboardCommands::moveFocus(std::string_view control) {
  framework::FlagScope moving(movingFocus_);
  return ctx_.view.setFocus(control);
}

// The label's name comes from the error presenter, so without a presenter the text is dropped.
void KeyboardCommands::setMessage(const std::string& text) {
  if (ctx_.errors) ctx_.view.setValue(ctx_.errors->Names.MessageLabel, text);
}

void KeyboardCommands::build() {
  using namespace framework;
  // Both modifier arguments are bit masks. F4, F5, F7 and F8 require no modifier and exclude Alt
  // and Shift; the letter keys require Alt and exclude Ctrl.
  auto chord = [](int key, unsigned required, unsigned excluded) { return ShortcutChord{key, required, excluded}; };
  // Looks the control up afresh on each call, since the table is built once and the focus changes
  // later. The result is null when there is no control list or the focused name is not in it.
  auto focused = [this] { return ctx_.controls ? ctx_.controls->find(active()) : nullptr; };
  // A pending target belongs to one Tab press. Targets are dropped at each level, from lines to
  // their adjudication rows to those rows' adjustments, and in both payer lists, so one left
  // unused cannot steer the focus after a later key.
  table_.beforeEachKey = [this] {
    document::WorkingCopy& copy = ctx_.copy();
    copy.lines.pendingTabTarget.clear();
    for (document::LineRow& line : copy.lines.rows()) {
      line.svd.pendingTabTarget.clear();
      for (document::SvdRow& svd : line.svd.rows()) svd.cas.pendingTabTarget.clear();
    }
    for (document::PayerSlot& slot : copy.payers) {
      slot.cas.pendingTabTarget.clear();
      slot.moa.pendingTabTarget.clear();
    }
  };
  table_.add({.name = "Lookup flash", .chords = LookupFlashChords(), .condition = {}, .action = [this] {
                if (ctx_.errors) ctx_.errors->ToggleLookupFlash();
              }});
  table_.add({.name = "Lookup menu",
              .chords = {chord(vkF2, ssNone, ssAlt)},
              .condition = {},
              .action = [this, focused] {
                // Nothing happens on a control that is unknown or hidden, even if it still has the
                // focus.
                const ControlSpec* c = focused();
                if (!c || !ctx_.view.visible(c->name)) return;
                // An edit field with a lookup of its own opens that lookup. If the field has none,
                // or it is switched off, the list menu is opened instead.
                if (IsEdit(c->cls) && (c->handlers & hrLookup) && !lookups::LookupSwitchedOff(ctx_, c->name)) {
                  if (ctx_.hooks.runFieldLookup) ctx_.hooks.runFieldLookup(c->name);
                } else if (ctx_.hooks.openListMenu) {
                  // The site's lookup list of the field, or the LOB's list.
                  ctx_.hooks.openListMenu(c->name);
                }
              }});
  // F4 and F5 share one routine; the argument says whether just the focused column or the whole
  // row is taken from the row above.
  table_.add({.name = "Copy column",
              .chords = {chord(vkF4, ssNone, ssAlt | ssShift)},
              .condition = [this] { return editable(); },
              .action = [this] { copyFromPreviousLine(false); },
              .consumed = false});
  table_.add({.name = "Copy row",
              .chords = {chord(vkF5, ssNone, ssAlt | ssShift)},
              .condition = [this] { return editable(); },
              .action = [this] { copyFromPreviousLine(true); },
              .consumed = false});
  table_.add({.name = "Delete row",
              .chords = {chord(vkF7, ssNone, ssAlt | ssShift)},
              .condition = [this] { return editable(); },
              .action = [this] { deleteCurrentRow(); }});
  // F7 and F8 act only on an editable claim. The entry that follows repeats both chords with no
  // condition and an empty action, for the case where editable() is false.
  table_.add({.name = "Next line",
              .chords = {chord(vkF8, ssNone, ssAlt | ssShift)},
              .condition = [this] { return editable(); },
              .action = [this] { nextServiceLine(); }});
  // Keys of a read-only claim that do nothing are still the form's.
  table_.add({.name = "Read-only row keys",
              .chords = {chord(vkF7, ssNone, ssAlt | ssShift), chord(vkF8, ssNone, ssAlt | ssShift)},
              .condition = {},
              .action = {}});
  table_.add({.name = "Field name", .chords = FieldNameToClipboardChords(), .condition = {}, .action = [this] {
                fieldNameToClipboard();
              }});
  table_.add({.name = "Plan of care", .chords = {chord('H', ssAlt, ssCtrl)}, .condition = {}, .action = [this] {
                planOfCare();
              }});
  table_.add({.name = "Stop the run", .chords = {chord('Q', ssAlt, ssCtrl)}, .condition = {}, .action = [this] {
                stopRun();
              }});
  // The payer ID keys apply on the patient and payer pages alone; the page is read when the key is
  // pressed.
  auto payerTabs = [this] {
    const std::string page = ctx_.view.currentPage(form::pages::kMain);
    return page == form::pages::kPatient || page == "tabPayer";
  };
  table_.add({.name = "Primary payer ID", .chords = {chord('I', ssAlt, ssCtrl)}, .condition = payerTabs,
              .action = [this] { payerId(1); }});
  table_.add({.name = "Secondary payer ID", .chords = {chord('O', ssAlt, ssCtrl)}, .condition = payerTabs,
              .action = [this] { payerId(2); }});
  table_.add({.name = "Remarks",
              .chords = {chord('N', ssAlt, ssCtrl)},
              .condition = [this, focused] {
                // The command starts only from a line grid row, because remarks() saves "tabLines"
                // and the focused control as the place to return to. It is also held back while
                // the error flash runs.
                return !(ctx_.errors && ctx_.errors->ErrorFlashRunning()) && LineRowOf(focused()) > 0;
              },
              .action = [this] { remarks(); }});
  table_.add({.name = "Modify transmitted claim",
              .chords = ModifyTransmittedClaimChords(),
              .condition = [this] {
                // All five conditions must hold. The last one turns the command off after the
                // grant, so the warning is not asked a second time for a claim already opened for
                // changes.
                return settings.allowForcedUpdates && ctx_.readOnly && !listTable() &&
                       core::HasSessionRight(ctx_.document.core(), core::kRightModifyInstitutionalClaims) &&
                       !forcedUpdate();
              },
              .action = [this] { modifyTransmittedClaim(); },
              .consumed = false});
}

// With no listTable service the answer is false, which leaves the modify command available.
bool KeyboardCommands::listTable() const { return services_.listTable && services_.listTable(); }

bool KeyboardCommands::KeyDown(FormKey key) {
  using namespace framework;
  // Shift is left out of the test because it only sets the direction: Tab goes forward and
  // Shift+Tab back. Tab with Ctrl or Alt goes to the table like any other key.
  if (key.key == vkTab && (key.shift & (ssCtrl | ssAlt)) == 0) {
    // Tab does not pass through dispatch here, so the clearing of pending targets has to be called
    // by hand, and before tab(), which may record a new one.
    if (table_.beforeEachKey) table_.beforeEachKey();
    return tab((key.shift & ssShift) == 0);
  }
  return table_.dispatch(key);
}

// ---- copies ----

void KeyboardCommands::copyFromPreviousLine(bool wholeRow) {
  // The COB rows get the first chance, then the line grid. For the grid, values are read from the
  // controls of the row above, written to this row's controls and stored to the document one
  // column at a time.
  const std::string here = active();
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(here) : nullptr;
  // A true result means the focus was in a COB row, even if there was nothing to copy, so the grid
  // part must not run as well.
  if (copyCobRow(wholeRow)) return;
  const int row = LineRowOf(spec);
  // Values come from the visible controls, so row 1 copies nothing even when the grid is scrolled
  // and a line exists above it.
  if (row < 2) return;  // no visible predecessor
  document::WorkingCopy& copy = ctx_.copy();
  // Visible rows count from 1 and line indexes from 0: in an unscrolled grid, row 3 is index 2 and
  // copies from index 1.
  const int to = copy.lines.indexOfVisible(row);
  const int from = to - 1;
  const std::string fromRow = std::to_string(row - 1), toRow = std::to_string(row);
  const std::string column = LineStemOf(here, row);
  bool numeric = false;
  {
    // The load scope covers the control writes; what puts each value into the line is the explicit
    // StoreControlToRow, not the change of the control.
    framework::LoadScope loading(ctx_.load());
    copy.currentLine = to;
    for (const char* stem : kLineStems) {
      // For F4 just the focused column passes. In "Units3" the column is "Units", so "Units2" is
      // copied to "Units3" and the other stems are skipped.
      if (!wholeRow && column != stem) continue;
      const std::string source = stem + fromRow, target = stem + toRow;
      const ControlSpec* t = ctx_.controls->find(target);
      if (!t) continue;
      ctx_.view.setValue(target, ctx_.view.value(source));
      ctx_.document.StoreControlToRow(target, t->linkedField, ctx_.view.value(target), true);
      // Becomes true for any whole-row copy, or when the single copied column is one of the
      // numeric stems: "Rate" sets it, "Mod1" does not.
      numeric = numeric || std::find_if(kNumericLineStems.begin(), kNumericLineStems.end(),
                                        [&](const char* n) { return column == n || wholeRow; }) !=
                               kNumericLineStems.end();
    }
    // Runs after the columns have been stored, because copyLineExtras gives up if the target line
    // is not yet in the list.
    if (wholeRow) copyLineExtras(from, to);
  }
  // Editing is started after the load scope has closed, and not again if it is already under way.
  // Without an editing callback it is taken as not under way.
  if (ctx_.startEdit && !(ctx_.editing && ctx_.editing())) ctx_.startEdit();
  if (numeric && services_.recalculateTotalUnits) services_.recalculateTotalUnits();
  // The focus goes back to the row's first column, "Revcd3" for row 3, if the setting asks for it
  // and the focus is not there already.
  if (wholeRow && settings.copyLineReposition && here != "Revcd" + toRow) moveFocus("Revcd" + toRow);
}

// Reads the previous line's details first, then makes the new line current, empties its child rows
// and stores the copies through the same bindings the controls use. The caller holds the load
// scope.
void KeyboardCommands::copyLineExtras(int from, int to) {
  document::InstitutionalDocument& doc = ctx_.document;
  document::WorkingCopy& copy = doc.copy;
  if (from < 0 || to >= copy.lines.size()) return;
  // The extended details as the previous line holds them; both lines are
  // shown in the grid, so their rows are named by the visible row.
  const auto inRow = [&](const char* field, int line) {
    // With the grid unscrolled, "L_FL49" for line index 2 becomes "L_FL49(3)".
    return std::string(field) + "(" + std::to_string(copy.lines.visibleRowOf(line)) + ")";
  };
  // All texts are collected before the first store, so nothing written to the target line can
  // influence what is read from the source.
  std::vector<std::string> extras;
  for (const char* field : kLineExtras) extras.push_back(pages::BoundRowText(ctx_, "", inRow(field, from)));
  // Taken as a copy, not a reference, because the stores and deletes below work on the same line
  // list.
  const document::LineRow source = copy.lines[from];
  // The paperwork, name and ID bindings further down carry a row and a role but no line number, so
  // the target has to be the current line before they are stored.
  copy.currentLine = to;
  for (std::size_t i = 0; i < kLineExtras.size(); ++i)
    doc.StoreControlToRow("", inRow(kLineExtras[i], to), extras[i], true);
  // L_LNREF is blanked on the target, so a value that was there before the copy does not remain.
  doc.StoreControlToRow("", inRow("L_LNREF", to), "", true);
  // The copies go in from the groups' first rows.
  doc.linePaperworkTop = 0;
  // The row numbers in the bindings below start at 1 and mean the first stored row only while a
  // group is at its top. Just the line-level roles are reset; claim-level ID groups keep their
  // position.
  for (std::size_t i = 0; i < document::RefIdRoles().size(); ++i)
    if (document::RefIdRoles()[i].level == document::RoleLevel::Line) doc.refIdTops[i] = 0;

  // The line's paperwork, names and IDs are replaced by copies of the previous line's.
  document::LineRow& target = copy.lines[to];
  // A record number of 0 means there is no table record to delete. A row is blanked only after its
  // delete succeeded, so a refused delete leaves the row in memory matching the table.
  for (document::PaperworkRow& p : target.paperwork)
    if (p.recNo != 0 && claims::document::DeleteChildRow(doc.tables.recurring, p.recNo)) p = {};
  for (document::NameRow& n : target.names)
    if (n.recNo != 0 && claims::document::DeleteChildRow(doc.tables.names, n.recNo)) n = {};
  for (auto& group : target.refIds)
    for (document::RefIdRow& r : group)
      if (r.recNo != 0 && claims::document::DeleteChildRow(doc.tables.refIds, r.recNo)) r = {};
  // The rows above were blanked directly in memory and not through StoreControlToRow, so the row
  // memories are dropped before storing begins.
  doc.InvalidateRowMemories();
  for (int r = 0; r < document::kPaperworkRows; ++r) {
    const document::PaperworkRow& p = source.paperwork[static_cast<std::size_t>(r)];
    // Empty source rows are passed over but positions are kept: if only the second paperwork row
    // is filled, it is stored with "(2),PWL" and the first stays empty.
    if (!document::PaperworkHasData(p)) continue;
    for (const auto& f : document::PaperworkFields())
      doc.StoreControlToRow("", std::string(f.field) + "(" + std::to_string(r + 1) + "),PWL", p.*f.text, true);
  }
  for (std::size_t k = 0; k < kLineRoles.size(); ++k) {
    // The index k selects both the name row and its role suffix, so names[2] is stored with
    // ",RNDL".
    const document::NameRow& n = source.names[k];
    if (!document::NameHasData(n)) continue;
    for (const auto& f : claims::document::NameFields())
      doc.StoreControlToRow("", std::string(f.field) + "," + kLineRoles[k], n.*f.text, true);
  }
  for (std::size_t k = 0; k < kLineRoles.size(); ++k)
    for (int r = 0; r < document::kLineRefIdRows; ++r) {
      // Both indexes go into the binding: the second ID row of role index 2 is stored as
      // "(2),RNDL" after the field name.
      const document::RefIdRow& id = source.refIds[k][static_cast<std::size_t>(r)];
      if (!document::RefIdHasData(id)) continue;
      for (const auto& f : claims::document::RefIdFields())
        doc.StoreControlToRow("", std::string(f.field) + "(" + std::to_string(r + 1) + ")," + kLineRoles[k],
                              id.*f.text, true);
    }
  // The stores above were made with an empty control name and so wrote to no control; the current
  // line's controls have to be filled again to show the copies.
  pages::ShowCurrentLineControls(ctx_);
}

// ---- copies in the COB frames ----

namespace {

// One kind of COB row. The base is the tag group of the first visible row, with the next two rows
// at base + 1 and base + 2. The stems are its columns, and the first of them is where the focus
// lands after a row copy. With payerFrame set, control names must be qualified by the payer.
struct CobGroup {
  int base;
  std::vector<const char*> stems;
  bool payerFrame;
};

// Finds the kind whose three codes include the tag group: 301 belongs to base 300 and is its
// second row, while 103 fits none and gives null. The pointer is into a static table, so callers
// may keep it.
const CobGroup* CobGroupOf(int code) {
  static const CobGroup kGroups[] = {
      {300, {"LineSvdPayerType", "LineSvdRevCode", "LineSvdProcType", "LineSvdProcCode", "LineSvdMod1", "LineSvdMod2",
             "LineSvdMod3", "LineSvdMod4", "LineSvdPaidAmount", "LineSvdPaidUnits", "LineSvdLineRef"},
       false},
      {310, {"LineSvdCasGroup", "LineSvdCasReason", "LineSvdCasAmount", "LineSvdCasUnits"}, false},
      {100, {"ExtMspCasGroup", "ExtMspCasReason", "ExtMspCasAmount", "ExtMspCasUnits"}, true},
      {105, {"ExtMspMoaAmtCode", "ExtMspMoaAmtAmount"}, true}};
  for (const CobGroup& g : kGroups)
    if (code >= g.base && code <= g.base + 2) return &g;
  return nullptr;
}

std::string NumberText(double value) {
  // Zero is shown as an empty field, not as "0".
  if (value == 0) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string s = text;
  while (s.ends_with('0')) s.pop_back();
  // Stripping zeros stops at the decimal point, so the zeros of a whole number survive: 12.5 goes
  // from "12.5000" to "12.5", and 100 from "100.0000" to "100." and then "100".
  if (s.ends_with('.')) s.pop_back();
  return s;
}

}  // namespace

// A false result means the focus is not in a COB row and the caller should try the line grid. From
// there on the answer is true, including when the row has nothing to copy from.
bool KeyboardCommands::copyCobRow(bool wholeRow) {
  const std::string here = active();
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(here) : nullptr;
  if (!spec || !ctx_.document.cobActive) return false;
  const CobGroup* group = CobGroupOf(GroupOf(*spec));
  if (!group) return false;
  // Group 302 with base 300 is visible row 3.
  const int row = GroupOf(*spec) - group->base + 1;
  document::InstitutionalDocument& doc = ctx_.document;
  const int line = doc.copy.currentLine;
  const bool svd = group->base == 300;
  // Stays 0 for the line frame, whose control names are used as they are; the name lambda adds the
  // payer only for a number above 0.
  const int payer = group->payerFrame ? cobframes::CobPayerOfControl(here) : 0;
  auto name = [&](const char* stem, int r) {
    const std::string local = stem + std::to_string(r);
    return payer ? cobframes::CobPayerControl(payer, local) : local;
  };
  // A control missing from the form's list is skipped without a message, and its value is not
  // stored either.
  auto setAndStore = [&](const std::string& control, const std::string& text) {
    const ControlSpec* c = ctx_.controls->find(control);
    if (!c) return;
    ctx_.view.setValue(control, text);
    doc.StoreControlToRow(control, c->linkedField, text, true);
  };
  {
    framework::LoadScope loading(ctx_.load());
    if (row == 1) {
      // The first SVD row, not scrolled, takes its own line's values.
      if (!svd || !wholeRow || line < 0 || line >= doc.copy.lines.size() || doc.copy.lines[line].svd.top() != 0)
        return true;
      // Held as a copy, since the stores that follow go to adjudication rows inside the same line.
      const document::LineRow l = doc.copy.lines[line];
      // The names are a stem plus row 1, so "LineSvdMod21" is the second modifier of the first
      // row. The paid amount starts from the line's total charge and the paid units from its
      // units, while the line reference is cleared.
      const std::pair<const char*, std::string> fill[] = {
          {"LineSvdRevCode1", Trim(l.revcd)},     {"LineSvdProcType1", Trim(l.proctyp)},
          {"LineSvdProcCode1", Trim(l.hcpcs)},    {"LineSvdMod11", Trim(l.mod1)},
          {"LineSvdMod21", Trim(l.mod2)},         {"LineSvdMod31", Trim(l.mod3)},
          {"LineSvdMod41", Trim(l.mod4)},         {"LineSvdPaidAmount1", NumberText(l.totchgs)},
          {"LineSvdPaidUnits1", NumberText(l.units)}, {"LineSvdLineRef1", ""}};
      for (const auto& [control, text] : fill) setAndStore(control, text);
    } else {
      for (const char* stem : group->stems) {
        const std::string target = name(stem, row);
        // For F4 only the focused column matches. In "LineSvdCasAmount3" just the value of
        // "LineSvdCasAmount2" is carried down.
        if (!wholeRow && target != here) continue;
        setAndStore(target, ctx_.view.value(name(stem, row - 1)));
      }
      // These three fields are not among the row's columns, so the loop above does not reach them
      // and they are read from the stored row.
      if (svd && wholeRow && line >= 0 && line < doc.copy.lines.size()) {
        // The adjudication's own fields come along.
        document::SvdList& rows = doc.copy.lines[line].svd;
        const int from = rows.indexOfVisible(row - 1), to = rows.indexOfVisible(row);
        // The target row may still be missing after the column stores; then there is nothing to
        // attach these fields to and they are left out.
        if (to < rows.size()) {
          const document::SvdRow source = rows[from];
          const std::string r = "(" + std::to_string(row) + ")";
          doc.StoreControlToRow("", "LC_PROCDES" + r, Trim(source.procdes), true);
          // A date of 0 or less means no date and is stored as empty text.
          doc.StoreControlToRow("", "LC_PAYDT" + r, source.paydt > 0 ? dbaccess::DateToDisplay(source.paydt) : "", true);
          doc.StoreControlToRow("", "LC_PATOWED" + r, NumberText(source.patowed), true);
          // The copied row becomes the current one first, because the three controls filled next
          // have no row number and show the current adjudication row.
          rows.setCurrent(to);
          ctx_.view.setValue("LineSvdProcDesc", Trim(source.procdes));
          ctx_.view.setValue("LineSvdAdjDate", source.paydt > 0 ? dbaccess::DateToDisplay(source.paydt) : "");
          ctx_.view.setValue("LineSvdAmountOwed", NumberText(source.patowed));
        }
      }
    }
  }
  if (ctx_.startEdit && !(ctx_.editing && ctx_.editing())) ctx_.startEdit();
  // After a row copy the focus goes to the row's first column, for example "LineSvdPayerType2". A
  // single-column copy leaves it where it is.
  if (wholeRow) {
    const std::string first = name(group->stems.front(), row);
    if (here != first) moveFocus(first);
  }
  return true;
}

// ---- delete, next line ----

void KeyboardCommands::deleteCurrentRow() {
  // Tries the recurring groups, then the COB rows, then the line grid. The first two report true
  // as soon as the focus belongs to them, even if nothing was deleted, so F7 in such a row cannot
  // go on to delete a whole service line.
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(active()) : nullptr;
  if (!spec || !IsEdit(spec->cls) || spec->linkedField.empty()) return;
  if (deleteRecurringRow(spec->name)) return;
  if (deleteCobRow(*spec)) return;
  const int row = LineRowOf(spec);
  if (row == 0) return;
  document::InstitutionalDocument& doc = ctx_.document;
  const int line = doc.copy.lines.indexOfVisible(row);
  // A visible row past the last line, or one whose line has no record yet, has nothing to delete
  // and no question is asked.
  if (line >= doc.copy.lines.size() || doc.copy.lines[line].recNo == 0) return;
  const document::LineRow& l = doc.copy.lines[line];
  // The first adjudication row decides: if it holds data, the question mentions the adjustments
  // and is shown as a warning.
  const bool adjudicated = doc.cobActive && l.svd.size() > 0 && document::SvdHasData(l.svd[0]);
  const platform::ModalResult answer =
      ui_.confirm(LineDeleteQuestion(line + 1, adjudicated),
                  adjudicated ? platform::MessageKind::warning : platform::MessageKind::confirmation,
                  platform::kOkCancel, platform::Button::ok);
  if (answer != platform::ModalResult::ok) return;
  // If the delete does not go through, neither editing nor the recalculation is started.
  if (!doc.DeleteServiceLine(line)) return;
  if (ctx_.startEdit && !(ctx_.editing && ctx_.editing())) ctx_.startEdit();
  if (services_.recalculateTotalUnits) services_.recalculateTotalUnits();
  pages::ShowCurrentLineControls(ctx_);
}

// Each branch works out the row index, whether it holds data, the question and the delete call;
// the confirmation at the end is common to all. The result is true whenever the focus is in a COB
// row, whatever the user answers.
bool KeyboardCommands::deleteCobRow(const ControlSpec& spec) {
  const CobGroup* group = CobGroupOf(GroupOf(spec));
  if (!group || !ctx_.document.cobActive) return false;
  document::InstitutionalDocument& doc = ctx_.document;
  document::WorkingCopy& copy = doc.copy;
  const int visible = GroupOf(spec) - group->base + 1;
  const int line = copy.currentLine;
  // Checked once here because the current line can be unset or out of range; the two line-level
  // branches are skipped then and remove stays empty.
  const bool lineOk = line >= 0 && line < copy.lines.size();
  const int payer = group->payerFrame ? cobframes::CobPayerOfControl(spec.name) : 0;
  int row = -1;
  bool data = false;
  std::string text;
  std::function<bool()> remove;
  if (group->base == 100 || group->base == 105) {
    if (payer == 0) return true;
    // Payer numbers start at 1 and the slots at 0, hence the subtraction here and in the delete
    // calls.
    document::PayerSlot& slot = copy.payers[static_cast<std::size_t>(payer - 1)];
    const bool cas = group->base == 100;
    row = cas ? slot.cas.indexOfVisible(visible) : slot.moa.indexOfVisible(visible);
    // The index test comes first, since a visible row can lie past the end of the list. After that
    // a row needs both a record and data to be worth a question.
    data = cas ? row < slot.cas.size() && slot.cas[row].recNo != 0 && document::CasHasData(slot.cas[row])
               : row < slot.moa.size() && slot.moa[row].recNo != 0 && document::MoaHasData(slot.moa[row]);
    text = std::string("Ready to delete payer-level ") + (cas ? "CAS" : "MOA/AMT") + " line item " +
           std::to_string(row + 1) + " on this claim?";
    remove = [&doc, payer, cas, row] {
      return cas ? doc.DeletePayerCasRow(payer - 1, row) : doc.DeletePayerMoaRow(payer - 1, row);
    };
  } else if (lineOk && group->base == 300) {
    document::SvdList& svd = copy.lines[line].svd;
    row = svd.indexOfVisible(visible);
    data = row < svd.size() && svd[row].recNo != 0 && document::SvdRowHasData(copy, line, row);
    text = "Ready to delete line-level SVD line item " + std::to_string(row + 1) + " on this service line?";
    remove = [&doc, line, row] { return doc.DeleteSvdRow(line, row); };
  } else if (lineOk && group->base == 310) {
    document::SvdList& svd = copy.lines[line].svd;
    // With no current adjudication row the first one is used.
    const int current = svd.current() < 0 ? 0 : svd.current();
    if (current >= svd.size()) return true;
    row = svd[current].cas.indexOfVisible(visible);
    data = row < svd[current].cas.size() && svd[current].cas[row].recNo != 0 &&
           document::LineCasRowHasData(copy, line, current, row);
    text = "Ready to delete line-level CAS line item " + std::to_string(row + 1) + " on this SVD line?";
    remove = [&doc, line, current, row] { return doc.DeleteSvdCasRow(line, current, row); };
  }
  // Covers an empty row as well as a line-level row without a valid current line; the key ends
  // here without a question.
  if (!data || !remove) return true;
  if (ui_.confirm(text, platform::MessageKind::confirmation, platform::kOkCancel, platform::Button::ok) !=
      platform::ModalResult::ok)
    return true;
  // Editing starts only when the delete reports success.
  if (remove() && ctx_.startEdit && !(ctx_.editing && ctx_.editing())) ctx_.startEdit();
  return true;
}

// The result says whether the control belongs to a recurring group, not whether a row was deleted;
// an empty row or a cancelled question also gives true.
bool KeyboardCommands::deleteRecurringRow(std::string_view control) {
  const auto groups = recurring::RecurringGroupsOf(ctx_);
  recurring::GroupRow g;
  if (!groups || !groups->GroupRowOf(control, g)) return false;
  // For IDs, data in a later row is enough, so F7 on an empty ID row ahead of a filled one still
  // asks. The other kinds need data in the row itself.
  const bool data = g.kind == recurring::GroupKind::RefIds ? groups->RowOrLaterHoldsData(g) : groups->RowHoldsData(g);
  if (!data) return true;
  // Group rows count from 0 and the question from 1.
  const std::string n = std::to_string(g.row + 1);
  std::string text;
  switch (g.kind) {
    case recurring::GroupKind::ClaimPaperwork:
      text = "Ready to delete claim-level PWK line item " + n + " on this claim?";
      break;
    case recurring::GroupKind::ClaimNotes:
      text = "Ready to delete claim-level NTE/K3 line item " + n + " on this claim?";
      break;
    case recurring::GroupKind::LinePaperwork:
      text = "Ready to delete line-level PWK line item " + n + " on this service line?";
      break;
    case recurring::GroupKind::RefIds: {
      const std::string label(document::RefIdRoles()[static_cast<std::size_t>(g.role)].title);
      // A line-level ID also names its service line, because the row number alone does not say
      // which line is meant.
      text = g.role >= document::kClaimRefIdRoles
                 ? "Ready to delete line-level " + label + " ID line item " + n + " on service line " +
                       std::to_string(g.line + 1) + " of this claim?"
                 : "Ready to delete claim-level " + label + " ID line item " + n + " on this claim?";
      break;
    }
  }
  if (ui_.confirm(text, platform::MessageKind::confirmation, platform::kOkCancel, platform::Button::ok) !=
      platform::ModalResult::ok)
    return true;
  if (groups->DeleteRow(g) && ctx_.startEdit && !(ctx_.editing && ctx_.editing())) ctx_.startEdit();
  return true;
}

void KeyboardCommands::nextServiceLine() {
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(active()) : nullptr;
  const int row = LineRowOf(spec);
  if (row == 0) return;
  const std::string last = "NonCovChgs" + std::to_string(row);
  // Moves to the row's last column first, so that the Tab posted next leaves the row. Using a Tab
  // instead of setting the focus in the next row means paging and the line limit check in
  // tabPaging apply on row 8.
  if (active() != last) moveFocus(last);
  ctx_.view.postKey({framework::vkTab, framework::ssNone});
}

// ---- command keys ----

void KeyboardCommands::fieldNameToClipboard() {
  // The text stays empty for a control that is no edit field or has no binding or field name. A
  // memo also counts, provided it is visible.
  std::string text;
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(active()) : nullptr;
  if (spec && (IsEdit(spec->cls) || (spec->cls == ControlClass::Memo && ctx_.view.visible(spec->name)))) {
    if (!spec->linkedField.empty()) {
      // The row and type are cut off before the table is put in front, so "L_REVCD(3)" becomes
      // "BCLINES->L_REVCD".
      const std::string field = FieldOfLinked(spec->linkedField);
      for (const TablePrefix& p : kTablePrefixes)
        if (field.starts_with(p.fieldPrefix) && !(std::string_view(p.fieldPrefix) == "L_" && field.starts_with("LC_")))
          text = std::string(p.table) + field;
      if (field.starts_with("LC_")) text = "BCLINESC->" + field;
    } else if (!spec->fieldName.empty()) {
      // A control with a plain field name and no binding belongs to the claim record, as in
      // "BCCLAIM->C_REMARKS".
      text = "BCCLAIM->" + spec->fieldName;
    }
  }
  // Called even when no name was found, with an empty text.
  if (services_.setClipboardText) services_.setClipboardText(text);
}

void KeyboardCommands::planOfCare() {
  const std::string pcn = Trim(ctx_.view.value("PCN"));
  // The list needs an account text to open for, and the flag turns away a second key press while
  // the first call is still running.
  if (!settings.enablePlanOfCare || pcn.empty() || planOfCareOpening_) return;
  framework::FlagScope opening(planOfCareOpening_);
  services_.showPlanOfCareList(true, pcn);  // viewed only, whatever the claim
}

void KeyboardCommands::stopRun() {
  // The request is set before the form is closed, so code that runs during the close already sees
  // it.
  ctx_.document.core().CancelProcessRunRequested = true;
  if (services_.closeForm) services_.closeForm();
}

void KeyboardCommands::payerId(int slot) {
  // The scope marks both steps as one page switch. The page is shown first because the payer ID
  // field to be focused is on it.
  framework::PageSwitchScope switching(ctx_.guards.switchingPage);
  ctx_.view.showPage("tabPayer");
  moveFocus("PayerID" + std::to_string(slot));
}

void KeyboardCommands::remarks() {
  // The memo is found by its field name, not by its control name, so it and its page can be
  // renamed without a change here.
  const ControlSpec* memo = nullptr;
  for (const ControlSpec& c : ctx_.controls->controls())
    if (c.fieldName == "C_REMARKS") memo = &c;
  if (!memo) return;
  // Has to be saved before the page changes, while active() still names the grid control.
  // groupSkip later uses returnToSavedPlace to go back.
  if (auto lookups = lookups::LookupHandlersOf(ctx_))
    lookups->host.state.returnPlace = lookups::LookupState::ReturnPlace{"tabLines", "", active()};
  {
    framework::PageSwitchScope switching(ctx_.guards.switchingPage);
    ctx_.view.showPage(memo->parent);
  }
  moveFocus(memo->name);
}

// False when no lookup handlers are registered or the handlers did not return to a place; the Tab
// then goes on as usual.
bool KeyboardCommands::returnToSavedPlace() {
  auto lookups = lookups::LookupHandlersOf(ctx_);
  return lookups && lookups->codeRows.ReturnToSavedPlace();
}

// After the warning is accepted, grants the right, unlocks the data controls, locks the
// identifying ones again and changes the buttons to suit. Cancelling leaves everything as it was.
void KeyboardCommands::modifyTransmittedClaim() {
  constexpr const char* kWarning =
      "You have requested access to modify a transmitted claim. If the claim is to be resubmitted electronically, "
      "you should instead reactivate, edit, and re-prepare the claim. The original transmission report may no "
      "longer accurately reflect this claim once it has been modified. Do you still wish to modify this "
      "transmitted claim?";
  if (ui_.confirm(kWarning, platform::MessageKind::warning, platform::kOkCancel, platform::Button::ok) !=
      platform::ModalResult::ok)
    return;
  // From here on forcedUpdate() and editable() reflect the grant; the lookups keep a flag of their
  // own, which is set next.
  ctx_.gate.GrantModifyTransmitted();
  if (auto lookups = lookups::LookupHandlersOf(ctx_)) lookups->host.state.forcedUpdate = true;
  for (const ControlSpec& c : ctx_.controls->controls())
    if (framework::IsDataClass(c.cls) && c.cls != ControlClass::Anchor) ctx_.view.setReadOnly(c.name, false);
  if (services_.makeDataControlsEditable) services_.makeDataControlsEditable();
  // Must come after both unlocking steps, which would otherwise open these fields again. They stay
  // locked even on a claim that may now be changed.
  for (const char* c : {"LOB", "PCN", "TOB", "PayerID1", "PayerID2", "PayerID3", "Provider1", "Provider2",
                        "Provider3", "ID1", "ID2", "ID3", "CobInd"})
    ctx_.view.setReadOnly(c, true);
  setMessage("Modifying transmitted claim ...");
  ctx_.view.setVisible("BtnSave", true);
  ctx_.view.setVisible("BtnRecalculate", settings.showRecalcButton);
  ctx_.view.setVisible("BtnShowPaymentHistory", false);
}

// ---- Tab ----

bool KeyboardCommands::tab(bool forward) {
  // Three attempts in a fixed order: walk the error list, record a paging target, skip an empty
  // group. True means the focus has been dealt with here; false leaves the key to the form's
  // ordinary Tab.
  framework::ErrorPresenter* errors = ctx_.errors;
  if (settings.tabToErrorControls && errors && errors->ErrorFlashRunning() && ctx_.errorList &&
      !ctx_.errorList->empty()) {
    framework::ErrorPresenter::TabToErrorHooks hooks;
    // Gives the place in the form's order from which the search for the next error starts. An
    // empty result keeps the key inside the current ID row.
    hooks.Position = [this](std::string_view control, bool forward) -> std::optional<std::int64_t> {
      const ControlSpec* spec = ctx_.controls->find(control);
      int row = 0;
      if (const auto groups = recurring::RecurringGroupsOf(ctx_)) {
        recurring::GroupRow g;
        if (groups->GroupRowOf(control, g) && g.kind == recurring::GroupKind::RefIds) {
          // Inside an ID row the key keeps to the row: the walk goes on only
          // from the row's last field (Tab) or its first (Shift+Tab), once the
          // row's exit has stored and checked the value.
          if (control != (forward ? RefIdLastControl(g.role) : RefIdFirstControl(g.role))) return std::nullopt;
          // An ID row has no return of its own here; after its exit the position is still worked
          // out by the steps below.
          ctx_.handlers.Run(control, framework::ControlEvent::Exit);
        }
      }
      if (const int visible = LineRowOf(spec)) {
        // The line's exit stores and checks the value before the walk goes on.
        ctx_.handlers.Run(control, framework::ControlEvent::Exit);
        // The stored line index is needed, not the visible row, because the error list may hold
        // lines that are scrolled out of view.
        row = ctx_.copy().lines.indexOfVisible(visible);
      } else if (services_.positionOfShownRow) {
        // A paged row walks on from the row it shows, not from its group's first.
        return services_.positionOfShownRow(control);
      }
      return services_.positionKey ? services_.positionKey(control, row, 0) : 0;
    };
    hooks.ShowEntry = [this](std::size_t entry) {
      // The error record names its control by a code that the presenter turns into a name; the
      // three row keys tell RevealErrorControl which rows to bring up.
      const edits::TEditValidationRecord& e = (*ctx_.errorList)[entry];
      return RevealErrorControl(ctx_.errors->Name(e.Control), e.RowKeyA, e.RowKeyB, e.RowKeyC);
    };
    // Nothing found (or an exit cleared the last error): the ordinary Tab.
    if (errors->TabToError(forward, hooks)) return true;
  }
  // False although a target was recorded: the ordinary Tab must still leave the field, and the
  // pending target says where the focus belongs once the rows have been paged.
  if (tabPaging(forward)) return false;
  // Skipping works forward only; Shift+Tab visits the empty fields one by one.
  return forward && groupSkip();
}

bool KeyboardCommands::tabPaging(bool forward) {
  // Compares the focused control with the first and last fields of each paged group. A match
  // records where the focus should land after paging and gives true; no rows are moved here.
  const std::string here = active();
  document::LineList& lines = ctx_.copy().lines;
  if (forward && here == "NonCovChgs8") {
    // At the LOB's line limit there is no next line to page to: paging would
    // land on this same line and what is keyed next would overwrite it.
    // The Tab leaves the grid instead.
    const int limit = lines.layout().limit;
    // With 8 lines shown and a limit of, say, 20, a top of 12 already shows the last permitted
    // line, since 12 + 8 reaches 20.
    if (lines.top() + document::kLinesShown >= limit) {
      ui_.message(LineLimitReachedText(limit), platform::MessageKind::information);
      return false;
    }
    // The target is in row 8 again, not row 1: the grid moves on by one line and the new line
    // appears at the bottom.
    lines.pendingTabTarget = "Revcd8";
    return true;
  }
  // Going back is possible only while lines are hidden above. The target is the last column of row
  // 1, where the line before then appears.
  if (!forward && here == "Revcd1" && lines.top() > 0) {
    lines.pendingTabTarget = "NonCovChgs1";
    return true;
  }
  if (const auto groups = recurring::RecurringGroupsOf(ctx_)) {
    recurring::GroupRow g;
    if (groups->GroupRowOf(here, g)) {
      auto set = [](std::string& pending, std::string_view target) {
        pending = std::string(target);
        return true;
      };
      switch (g.kind) {
        case recurring::GroupKind::ClaimPaperwork:
          // Claim paperwork shows one row at a time, so both ends of the row are single controls.
          // Going back needs an earlier row.
          if (forward && here == "ClmPwkDesc") return set(groups->claimPwkPending, "ClmPwkType");
          if (!forward && here == "ClmPwkType" && g.row > 0) return set(groups->claimPwkPending, "ClmPwkDesc");
          return false;
        case recurring::GroupKind::ClaimNotes:
          if (forward && here == "ClmNoteNarrative") return set(groups->notePending, "ClmNoteType");
          if (!forward && here == "ClmNoteType" && g.row > 0) return set(groups->notePending, "ClmNoteNarrative");
          return false;
        case recurring::GroupKind::LinePaperwork:
          // Line paperwork shows three rows, so paging happens at the bottom of the third and the
          // top of the first.
          if (forward && here == "LinePwkACN3") return set(groups->linePwkPending, "LinePwkType3");
          if (!forward && here == "LinePwkType1" && ctx_.document.linePaperworkTop > 0)
            return set(groups->linePwkPending, "LinePwkACN1");
          return false;
        case recurring::GroupKind::RefIds: {
          const bool lineRole = g.role >= document::kClaimRefIdRoles;
          const std::string first = RefIdFirstControl(g.role), last = RefIdLastControl(g.role);
          // On the group's last row a forward Tab records nothing and so leaves the group; the
          // number of rows differs between claim and line roles.
          const int lastRow = (lineRole ? document::kLineRefIdRows : document::kClaimRefIdRows) - 1;
          std::string& pending = groups->refIdPending[static_cast<std::size_t>(g.role)];
          if (forward && here == last && g.row < lastRow) return set(pending, first);
          if (!forward && here == first && g.row > 0) return set(pending, last);
          return false;
        }
      }
    }
  }
  if (!ctx_.document.cobActive) return false;
  // The payer frames' rows.
  if (const int payer = cobframes::CobPayerOfControl(here)) {
    document::PayerSlot& slot = ctx_.copy().payers[static_cast<std::size_t>(payer - 1)];
    const std::string_view local = claims::cobframes::FrameLocalName(here);
    auto set = [&](std::string& pending, std::string_view target) {
      // The stored target carries the payer, as the same local name exists in the frame of each
      // payer.
      pending = cobframes::CobPayerControl(payer, target);
      return true;
    };
    if (forward && local == "ExtMspCasUnits3") return set(slot.cas.pendingTabTarget, "ExtMspCasGroup3");
    if (!forward && local == "ExtMspCasGroup1" && slot.cas.top() > 0)
      return set(slot.cas.pendingTabTarget, "ExtMspCasUnits1");
    if (forward && local == "ExtMspMoaAmtAmount3") return set(slot.moa.pendingTabTarget, "ExtMspMoaAmtCode3");
    if (!forward && local == "ExtMspMoaAmtCode1" && slot.moa.top() > 0)
      return set(slot.moa.pendingTabTarget, "ExtMspMoaAmtAmount1");
    return false;
  }
  // The line frame's rows of the current line.
  const int line = ctx_.copy().currentLine;
  if (line < 0 || line >= lines.size()) return false;
  document::SvdList& svd = lines[line].svd;
  // From the end of any adjudication row the Tab goes to the description field below, which
  // belongs to the row as well, and not straight to the next row.
  if (forward && (here == "LineSvdLineRef1" || here == "LineSvdLineRef2" || here == "LineSvdLineRef3")) {
    svd.pendingTabTarget = "LineSvdProcDesc";
    return true;
  }
  if (!forward && here == "LineSvdPayerType1" && svd.top() > 0) {
    svd.pendingTabTarget = "LineSvdLineRef1";
    return true;
  }
  const int current = svd.current();
  // Unlike in deleteCobRow and svdCasSkip, an unset current row is not replaced by the first one
  // here; no paging target is recorded.
  if (current < 0 || current >= svd.size()) return false;
  document::SvdCasList& cas = svd[current].cas;
  if (forward && here == "LineSvdCasUnits3") {
    cas.pendingTabTarget = "LineSvdCasGroup3";
    return true;
  }
  if (!forward && here == "LineSvdCasGroup1" && cas.top() > 0) {
    cas.pendingTabTarget = "LineSvdCasUnits1";
    return true;
  }
  return false;
}

bool KeyboardCommands::controlEmpty(std::string_view control) const {
  // An unknown control counts as empty, so a group whose field is missing from the form can still
  // be skipped.
  const ControlSpec* c = ctx_.controls->find(control);
  const std::string text = Trim(ctx_.view.value(control));
  if (!c || text.empty()) return true;
  if (c->cls == ControlClass::NumEdit) {
    try {
      // A numeric field showing "0.00" is empty for this purpose. Text that cannot be read as a
      // number counts as filled, so it is not skipped over.
      return std::stod(text) == 0;
    } catch (const std::exception&) {
      return false;
    }
  }
  return false;
}

// The controls first..last in tab order, both included.
bool KeyboardCommands::controlsEmpty(std::string_view first, std::string_view last) const {
  // If either end of the range is missing from the form, the range is treated as empty.
  const ControlSpec* a = ctx_.controls->find(first);
  const ControlSpec* b = ctx_.controls->find(last);
  if (!a || !b) return true;
  // The range goes by tab order, not by name, so data controls placed between the two ends count
  // even if their names do not fit the series.
  for (const ControlSpec& c : ctx_.controls->controls())
    if (c.tabOrder >= a->tabOrder && c.tabOrder <= b->tabOrder && framework::IsDataClass(c.cls) &&
        c.cls != ControlClass::Anchor && !controlEmpty(c.name))
      return false;
  return true;
}

// Every control after from in tab order up to last is empty.
bool KeyboardCommands::restEmpty(std::string_view from, std::string_view last) const {
  // From "CondCode4" to "CondCode10" this checks fields 5 to 10. Starting at or after the last
  // field leaves nothing to check, which is empty.
  const std::string next = tabNeighbour(from, 1);
  const ControlSpec* f = ctx_.controls->find(from);
  const ControlSpec* l = ctx_.controls->find(last);
  if (!f || !l || f->tabOrder >= l->tabOrder || next.empty()) return true;
  return controlsEmpty(next, last);
}

// Sorts the controls that can be a stop and steps offset places from the given one. The result is
// empty past either end, or when the control is not itself a stop.
std::string KeyboardCommands::tabNeighbour(std::string_view control, int offset) const {
  const ControlSpec* from = ctx_.controls->find(control);
  if (!from || from->tabOrder < 0) return {};
  std::vector<const ControlSpec*> stops;
  // Containers, labels and anchors are left out, but buttons stay in; the line paperwork skip has
  // to step over them for that reason.
  for (const ControlSpec& c : ctx_.controls->controls())
    if (c.tabOrder >= 0 && c.cls != ControlClass::Anchor && c.cls != ControlClass::Page &&
        c.cls != ControlClass::PageControl && c.cls != ControlClass::Label && c.cls != ControlClass::Panel)
      stops.push_back(&c);
  // The sort is stable, so controls with equal tab order keep the order of the control list and
  // the answer does not vary.
  std::stable_sort(stops.begin(), stops.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  const auto at = std::find(stops.begin(), stops.end(), from);
  const long i = static_cast<long>(at - stops.begin()) + offset;
  return at == stops.end() || i < 0 || i >= static_cast<long>(stops.size()) ? std::string()
                                                                            : stops[static_cast<std::size_t>(i)]->name;
}

// On an empty field, finds the group it belongs to and, if nothing is left to visit there, jumps
// to what follows. Each group decides for itself; false means an ordinary Tab.
bool KeyboardCommands::groupSkip() {
  if (!settings.enableTabControlGroups) return false;
  const std::string here = active();
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(here) : nullptr;
  // Only plain edit fields can start a skip; date, numeric and phone fields do not, even when
  // empty.
  if (!spec || spec->cls != ControlClass::Edit || !Trim(ctx_.view.value(here)).empty()) return false;
  const bool flashing = ctx_.errors && ctx_.errors->ErrorFlashRunning();
  // A disabled or hidden target is refused, and the Tab then moves on normally instead of losing
  // the focus.
  auto go = [this](std::string_view target) {
    if (target.empty() || !ctx_.view.enabled(target) || !ctx_.view.visible(target)) return false;
    return moveFocus(target);
  };
  auto in = [&](std::string_view first, std::string_view last) {
    const ControlSpec* a = ctx_.controls->find(first);
    const ControlSpec* b = ctx_.controls->find(last);
    // The parent has to match too, so a control elsewhere whose tab order happens to fall in the
    // range is not taken for a member.
    return a && b && spec->tabOrder >= a->tabOrder && spec->tabOrder <= b->tabOrder && spec->parent == a->parent;
  };
  // A series of codes in two parts: first to last are the main fields, moreFirst to moreLast their
  // continuation. The continuation has its own way out, through the saved place.
  struct CodeGroup {
    const char* first;
    const char* last;
    const char* moreFirst;
    const char* moreLast;
    const char* next;  // "" the control after last (the diagnoses and E codes follow the form's order)
  };
  constexpr CodeGroup kGroups[] = {{"CondCode1", "CondCode10", "CondCode11", "CondCode16", "OccCode1"},
                                   {"OccCode1", "OccDate8", "OccCode9", "OccDate16", "SpanCode1"},
                                   {"SpanCode1", "SpanThru4", "SpanCode5", "SpanThru10", "ValueCode1"},
                                   {"ValueCode1", "ValueAmt12", "ValueCode13", "ValueAmt16", ""},
                                   {"ODiag1", "ODiag17", "ODiag18", "ODiag24", ""},
                                   {"ECode1", "ECode3", "ECode4", "ECode12", ""},
                                   {"PProc", "OProcDate5", "OProc6", "OProcDate24", "AttPhysLastOrgName"}};
  for (const CodeGroup& g : kGroups) {
    if (in(g.first, g.last)) {
      // Data in either part stops the skip. From an empty "CondCode3" the focus goes to "OccCode1"
      // only if codes 4 to 10 and 11 to 16 are all empty.
      if (!restEmpty(here, g.last) || !controlsEmpty(g.moreFirst, g.moreLast)) return false;
      const std::string target = *g.next ? std::string(g.next) : tabNeighbour(g.last, 1);
      return go(target);
    }
    if (in(g.moreFirst, g.moreLast)) {
      // In the continuation the way out is back to where the user came from, but not while the
      // error flash runs.
      if (!restEmpty(here, g.moreLast) || flashing) return false;
      return returnToSavedPlace();
    }
  }
  if (in("RVDiag1", "RVDiag3")) return restEmpty(here, "RVDiag3") && go(tabNeighbour("RVDiag3", 1));
  if (const auto groups = recurring::RecurringGroupsOf(ctx_)) {
    recurring::GroupRow g;
    if (groups->GroupRowOf(here, g) && g.kind == recurring::GroupKind::LinePaperwork) {
      if (!here.starts_with("LinePwkType") || groups->RowHoldsData(g)) return false;
      // The field after the rows (their paging buttons are no fields).
      std::string next;
      // Keeps stepping past "LinePwkACN3" until it finds a stop that is no button. The lookup
      // cannot fail, as tabNeighbour returns names from the same control list.
      for (int k = 1; next.empty() || ctx_.controls->find(next)->cls == ControlClass::Button; ++k)
        if ((next = tabNeighbour("LinePwkACN3", k)).empty()) return false;
      return go(next);
    }
    if (groups->GroupRowOf(here, g) && g.kind == recurring::GroupKind::RefIds) {
      if (groups->SkipEmptyRefIdRows(here).empty()) return false;
      // Counts from the focused field: three stops on for a line-level role, whose row ends in a
      // payer ID, and two for a claim-level one.
      return go(tabNeighbour(here, g.role >= document::kClaimRefIdRoles ? 3 : 2));
    }
  }
  // The line frame: an empty adjustment row leads on to the next adjudication row.
  if (ctx_.document.cobActive && here.starts_with("LineSvdCasGroup")) return svdCasSkip(here);
  // The COB payer frames: an empty row or remark line leads on to the next part.
  if (const int payer = ctx_.document.cobActive ? cobframes::CobPayerOfControl(here) : 0) {
    const document::PayerSlot& slot = ctx_.copy().payers[static_cast<std::size_t>(payer - 1)];
    const std::string_view local = claims::cobframes::FrameLocalName(here);
    const auto q = [payer](std::string_view c) { return cobframes::CobPayerControl(payer, c); };
    // The last character of the local name is the visible row, so "ExtMspCasGroup2" gives 2; this
    // works for single-digit rows only.
    const int visible = local.empty() ? 0 : local.back() - '0';
    if (local.starts_with("ExtMspCasGroup")) {
      const int r = slot.cas.indexOfVisible(visible);
      // An empty group field is not enough: a row that holds an amount or reason is visited
      // normally.
      if (r < slot.cas.size() && document::CasHasData(slot.cas[r])) return false;
      return go(q("ExtMspMoaAmtCode1"));
    }
    if (local.starts_with("ExtMspMoaAmtCode")) {
      const int r = slot.moa.indexOfVisible(visible);
      if (r < slot.moa.size() && document::MoaHasData(slot.moa[r])) return false;
      return go(q("ExtMspMiaRemark1"));
    }
    if (local.starts_with("ExtMspMiaRemark"))
      return restEmpty(here, q("ExtMspMiaRemark5")) && go(q("ExtMspMoaRemark1"));
    if (local.starts_with("ExtMspMoaRemark"))
      return restEmpty(here, q("ExtMspMoaRemark5")) && go(q("ExtMspClaimAdjDate"));
    return false;
  }
  if (const int row = LineRowOf(spec)) {
    const document::LineList& lines = ctx_.copy().lines;
    const int index = lines.indexOfVisible(row);
    const bool data = index < lines.size() && document::LineHasData(lines[index]);
    const std::string stem = LineStemOf(here, row);
    // The revenue code is known to be empty here, but the line may hold other values; it is
    // skipped to the totals only if the whole line is empty.
    if (stem == "Revcd") return !data && go("TotalTotChgs");
    if (stem == "Mod1" || stem == "Mod2" || stem == "Mod3") {
      const std::string n = std::to_string(row);
      // The fourth character is the modifier's number. From an empty "Mod2" in row 5 the fields
      // "Mod35" and "Mod45" are checked, and if both are empty the focus goes to "Rate5".
      const int k = stem[3] - '0';
      for (int m = k + 1; m <= 4; ++m)
        if (!Trim(ctx_.view.value("Mod" + std::to_string(m) + n)).empty()) return false;
      return go("Rate" + n);
    }
    return false;
  }
  if (here == "ClmPwkType") {
    // One paperwork row is shown at a time, so the group's top is the row on screen. The bounds
    // test guards the array access; a top past the end counts as empty.
    const int r = ctx_.document.claimPaperworkTop;
    if (r < document::kPaperworkRows && document::PaperworkHasData(ctx_.copy().claimPaperwork[static_cast<std::size_t>(r)]))
      return false;
    return go(tabNeighbour("ClmPwkDesc", 1));
  }
  if (here == "ClmNoteType") {
    const int r = ctx_.document.noteTop;
    if (r < document::kNoteRows && document::NoteHasData(ctx_.copy().notes[static_cast<std::size_t>(r)])) return false;
    return go(tabNeighbour("ClmNoteNarrative", 1));
  }
  return false;
}

// Leads from an empty adjustment row to the payer type of the next adjudication row, paging the
// rows down when the current one is not followed by a visible one.
bool KeyboardCommands::svdCasSkip(const std::string& here) {
  document::LineList& lines = ctx_.copy().lines;
  const int line = ctx_.copy().currentLine;
  if (line < 0 || line >= lines.size()) return false;
  document::SvdList& svd = lines[line].svd;
  const int current = svd.current() < 0 ? 0 : svd.current();
  if (current < svd.size()) {
    const document::SvdCasList& cas = svd[current].cas;
    const int r = cas.indexOfVisible(here.back() - '0');
    if (r >= 0 && r < cas.size() && document::CasHasData(cas[r])) return false;
  }
  // A current row shown first leads to "LineSvdPayerType2". If it is shown third, or not at all,
  // the down button is clicked and the third row is the target.
  const int shown = svd.visibleRowOf(current);
  std::string target = "LineSvdPayerType3";
  if (shown >= 1 && shown < document::kThreeRowsShown) {
    target = "LineSvdPayerType" + std::to_string(shown + 1);
  } else if (services_.click) {
    services_.click("BtnLineSvdDown");
  }
  // Tested after the click, because paging can change which fields are enabled.
  if (!ctx_.view.enabled(target) || !ctx_.view.visible(target) || !moveFocus(target)) return false;
  ctx_.view.selectAll(target);
  return true;
}

// ---- reveal ----

std::string KeyboardCommands::RevealErrorControl(std::string_view control, int rowA, int rowB, int rowC) {
  // Brings the page and rows of an error into view and returns the name of the control that now
  // shows it, or an empty name if it cannot be shown. What the row numbers mean depends on the
  // control: rowA is the line for line data, with rowB and rowC for rows inside it, and otherwise
  // the row of the payer or claim group.
  const ControlSpec* spec = ctx_.controls ? ctx_.controls->find(control) : nullptr;
  if (!spec) return {};
  framework::FlagScope revealing(movingFocus_);
  framework::PageSwitchScope switching(ctx_.guards.switchingPage);
  document::InstitutionalDocument& doc = ctx_.document;
  document::WorkingCopy& copy = ctx_.copy();
  // The tabs that hold the control, the outer first (a frame's page lies
  // on a sub-page).
  std::vector<const ControlSpec*> tabs;
  // Parents are met from the inside out, so each page is put at the front to get the outer one
  // first.
  for (const ControlSpec* p = ctx_.controls->find(spec->parent); p; p = ctx_.controls->find(p->parent))
    if (p->cls == ControlClass::Page) tabs.insert(tabs.begin(), p);
  for (const ControlSpec* page : tabs)
    if (page->name == "tabHomeHealth" && !ctx_.view.visible(page->name)) {
      // A hidden home health page cannot show the error, so the flash is stopped and nothing is
      // moved.
      if (ctx_.errors) ctx_.errors->StopErrorFlash();
      return {};
    }
  auto showLine = [&](int line) {
    // The grid is moved only if the line is not on screen already. Its tops are multiples of 8
    // here: line index 10 is shown from top 8.
    if (services_.showLines && copy.lines.visibleRowOf(line) == 0)
      services_.showLines(document::kLinesShown * (line / document::kLinesShown));
    if (services_.selectCurrentLine) services_.selectCurrentLine(line);
    else pages::SelectCurrentLine(ctx_, line);
  };
  // A paged group's row: its page of three starts at 3 x (row div 3).
  auto pageTop = [](int row) { return document::kThreeRowsShown * (row / document::kThreeRowsShown); };
  // Groups that show a single row, and fields without rows, keep the name as given; the paged
  // groups replace it below.
  std::string shown(control);
  const int group = GroupOf(*spec);
  const auto groups = recurring::RecurringGroupsOf(ctx_);
  const document::RefIdRole* refRole = document::FindRefIdRoleByGroup(group);
  // The index is a pointer difference, which is valid only because the role found lies in the same
  // table as RefIdRoles().
  const auto roleIndex = [](const document::RefIdRole* r) {
    return static_cast<int>(r - document::RefIdRoles().data());
  };
  const bool lineFrame = std::any_of(tabs.begin(), tabs.end(), [](auto* p) { return p->name == form::pages::kLineCob; });
  const int payerFrame = cobframes::CobPayerOfControl(control);
  if (LineRowOf(spec) > 0) {
    document::LineList& lines = copy.lines;
    if (lines.visibleRowOf(rowA) == 0 && services_.showLines)
      services_.showLines(document::kLinesShown * (rowA / document::kLinesShown));
    const int visible = lines.visibleRowOf(rowA);
    // Still not visible, for instance because there is no showLines service, so there is no
    // control to name.
    if (visible == 0) return {};
    // The name passed in may carry any row number. Line index 10 under top 8 is visible row 3, so
    // "Units1" becomes "Units3".
    shown = LineStemOf(control, LineRowOf(spec)) + std::to_string(visible);
  } else if (lineFrame) {
    showLine(rowA);
    if (rowA >= 0 && rowA < copy.lines.size()) {
      document::SvdList& svd = copy.lines[rowA].svd;
      // The list is made long enough before it is paged, so that the row exists when it is shown.
      // For rowB 4 that is five rows, and the page starts at 3.
      document::CoverRows(svd, rowB + 1);
      svd.show(ctx_.view, ctx_.load(), pageTop(rowB));
      // Comes before ShowLineCob and the adjustment list, since the adjustments belong to the
      // current adjudication row.
      svd.setCurrent(rowB);
      const auto frames = cobframes::CobFramesOf(ctx_);
      if (frames) frames->ShowLineCob();
      // Turns the row index into one of the three visible rows: index 4 under top 3 is the second.
      if (group >= 300 && group <= 302) shown = framework::PagedRowControl(control, rowB, svd.top(), 3);
      if (group >= 310 && group <= 312 && rowB < svd.size()) {
        document::SvdCasList& cas = svd[rowB].cas;
        document::CoverRows(cas, rowC + 1);
        cas.show(ctx_.view, ctx_.load(), pageTop(rowC));
        shown = framework::PagedRowControl(control, rowC, cas.top(), 3);
      }
    }
  } else if (payerFrame > 0 && ((group >= 100 && group <= 102) || (group >= 105 && group <= 107))) {
    const bool moa = group >= 105;
    // Without the frames nothing is paged, and the name is worked out from the top the list
    // already has.
    if (const auto frames = cobframes::CobFramesOf(ctx_)) {
      if (moa) frames->ShowPayerMoa(payerFrame, pageTop(rowA));
      else frames->ShowPayerCas(payerFrame, pageTop(rowA));
    }
    const document::PayerSlot& slot = copy.payers[static_cast<std::size_t>(payerFrame - 1)];
    shown = framework::PagedRowControl(control, rowA, moa ? slot.moa.top() : slot.cas.top(), 3);
  } else if (pages::FollowsCurrentLine(spec->linkedField)) {
    // The line has to be current first, because these controls show the current line and their
    // paperwork and ID rows are taken from it.
    showLine(rowA);
    if (group >= 320 && group <= 322 && groups) {
      groups->ShowLinePaperwork(pageTop(rowB));
      shown = framework::PagedRowControl(control, rowB, doc.linePaperworkTop, 3);
    } else if (refRole && groups) {
      groups->ShowRefIdRow(roleIndex(refRole), rowB);
    }
  } else if (groups && group == 400) {
    // One row is shown at a time, so rowA is passed directly and not rounded down to a page of
    // three.
    groups->ShowClaimPaperwork(rowA);
  } else if (groups && group == 420) {
    groups->ShowClaimNote(rowA);
  } else if (groups && refRole) {
    groups->ShowRefIdRow(roleIndex(refRole), rowA);
  }
  // The rows are in place before the pages are switched, outer page first, so that an inner page
  // is selected within one already shown.
  for (const ControlSpec* page : tabs) ctx_.view.showPage(page->name);
  return shown;
}

std::unique_ptr<KeyboardCommands> RegisterKeyboardCommands(form::InstitutionalFormContext& context,
                                                           platform::UserInteraction& interaction,
                                                           KeyboardServices services) {
  // Created on the heap and handed to the caller as owner. The shortcut entries hold a pointer to
  // this object from the constructor on, so its address must not change.
  return std::make_unique<KeyboardCommands>(context, interaction, std::move(services));
}

}  // namespace claims::institutional::keyboard

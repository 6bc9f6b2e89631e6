/*
 * Builds the table that describes the form's controls and answers where a header control sits and
 * which edit lies above or below it. Lists of edits are laid out into grid cells by one helper,
 * which also derives labels, masks, tags and handlers. The arrow key moves are worked out from the
 * same finished table, so a change to a list or its column count moves the keys along with the
 * screen. The table and the screen rows are built once, on first use, and shared from then on.
 */
#include "roster/entry/roster_entry_controls.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/forms/control_tag.h"
#include "dbaccess/mask_text.h"

namespace rosterbilling {

namespace fw = claims::framework;

namespace {

// One entry of the lists below. A lookupKind of 0 means the edit has no lookup handler, and zip
// gives it the zip mask.
struct HeaderEdit {
  const char* name;
  const char* field;
  int length;  // 0: the field's
  int lookupKind;
  fw::ControlClass cls = fw::ControlClass::Edit;
  bool zip = false;
};

// Captions by control name. The hidden edits are missing because they get no label; a name not
// listed here gets an empty caption.
const std::pair<const char*, const char*> kCaptions[] = {
    {"RosterPayerID", "Payer ID"},
    {"RosterProviderID", "Provider ID"},
    {"ServiceDate", "Date of Service"},
    {"ProcCode", "Vaccine Code"},
    {"PosCode", "Place of Service"},
    {"BillType", "Roster Type"},
    {"VaccineChg", "Vaccine Charge"},
    {"AdminChg", "Admin Charge"},
    {"ReferUPIN", "Referring ID"},
    {"RosterFacilityID", "Facility ID"},
    {"RosterFacilityIDType", "ID Type"},
    {"RosterFacilityName", "Name"},
    {"RosterFacilityAddress1", "Address 1"},
    {"RosterFacilityAddress2", "Address 2"},
    {"RosterFacilityCity", "City"},
    {"RosterFacilityState", "State"},
    {"RosterFacilityZip", "Zip"},
    {"RosterFacilityType", "Facility Type"},
    {"RosterFacilityTaxID", "Tax ID"},
    {"RosterFacilityTaxIDType", "Tax ID Type"},
    {"RosterFacilityNPI", "NPI"},
    {"ReferLastName", "Last Name"},
    {"ReferFirstName", "First Name"},
    {"ReferMI", "MI"},
    {"ReferNameSuffix", "Suffix"},
    {"ReferAddress1", "Address 1"},
    {"ReferAddress2", "Address 2"},
    {"ReferCity", "City"},
    {"ReferState", "State"},
    {"ReferZip", "Zip"},
    {"ReferPhone", "Phone"},
    {"ReferTaxID", "Tax ID"},
    {"ReferTaxIDType", "Tax ID Type"},
    {"ReferIDType", "ID Type"},
    {"ReferNPI", "NPI"},
    {"RosterProcDesc", "Vaccine Description"},
};

const char* caption(std::string_view name) {
  for (const auto& [n, c] : kCaptions)
    if (name == n) return c;
  return "";
}

fw::ControlSpec control(const char* name, fw::ControlClass cls, const char* parent, fw::GridPlace place,
                        const char* caption = "") {
  fw::ControlSpec s;
  s.name = name;
  s.cls = cls;
  s.parent = parent;
  s.place = place;
  s.caption = caption;
  return s;
}

// Fills the panel left to right, then row by row. Each edit takes two grid columns, its label and
// then itself, so columns counts pairs. With 5 columns VaccineChg, at index 6, gets row 1 and col
// 2: the label goes to column 2 and the edit to column 3.
void addEdits(fw::ControlTable& t, const char* parent, std::initializer_list<HeaderEdit> edits, int columns,
              bool hidden = false) {
  int i = 0;
  for (const HeaderEdit& e : edits) {
    const int row = i / columns, col = (i % columns) * 2;
    if (!hidden) {
      fw::ControlSpec label = control("", fw::ControlClass::Label, parent, {row, col});
      label.name = std::string("lbl") + e.name;
      label.caption = caption(e.name);
      t.add(label);
    }
    fw::ControlSpec s = control(e.name, e.cls, parent, {row, col + 1});
    s.fieldName = e.field;
    s.length = e.length;
    s.textCase = fw::TextCase::Upper;
    // A tab order of -1 keeps the hidden edits out of the Tab sequence and also out of the rows
    // the arrow keys use, since rowsOf tests for it.
    s.tabOrder = hidden ? -1 : fw::ControlTable::kNextTabOrder;
    // Only the service date carries the tag that lets the form's date check accept a day after
    // today.
    const bool future = std::string_view(e.name) == "ServiceDate";
    s.tag = core::forms::MakeControlTag(0, e.lookupKind, false, false, false, future, false);
    // The mask matters beyond display: the form reduces the text of a masked edit with digitsOnly
    // before storing it.
    if (e.zip) s.mask = std::string(dbaccess::kZipEditMask);
    // The hidden numbers are record sequences, whole as their fields; the
    // shown ones charges.
    if (e.cls == fw::ControlClass::NumEdit) s.decimals = hidden ? 0 : 2;
    s.handlers = fw::hrEnter | fw::hrExit | fw::hrChange | (e.lookupKind ? fw::hrLookup : fw::hrNone);
    t.add(s);
    ++i;
  }
}

fw::ControlTable build() {
  using C = fw::ControlClass;
  fw::ControlTable t(kRosterFormName);
  t.add(control(kMainPages, C::PageControl, "", {0, 0}));
  t.add(control(kGeneralPage, C::Page, kMainPages, {}, "Patient Info && General"));
  t.add(control(kExtendedPage, C::Page, kMainPages, {}, "Extended Roster Info"));
  t.add(control("grpHeader", C::Panel, kGeneralPage, {0, 0}));
  addEdits(t, "grpHeader",
           {{"RosterPayerID", "R_PAYERID", 9, 5},
            {"RosterProviderID", "R_PROVID", 15, 9},
            {"ServiceDate", "R_SERVDATE", 0, 0, C::DateEdit},
            {"ProcCode", "R_HCPCS", 5, 0},
            {"PosCode", "R_POS", 2, 31},
            {"BillType", "R_TYPE", 1, 0},
            {"VaccineChg", "R_VACCINE", 0, 0, C::NumEdit},
            {"AdminChg", "R_ADMIN", 0, 0, C::NumEdit},
            {"ReferUPIN", "R_UPIN", 30, 17}},
           5);
  // These hold what the payer and provider lookups resolved. They are bound to fields like the
  // shown edits, so loading and saving the header covers them without special handling.
  t.add(control("grpHidden", C::Panel, kGeneralPage, {2, 0}));
  addEdits(t, "grpHidden",
           {{"RosterProviderRecSeq", "R_PROVSEQ", 0, 0, C::NumEdit},
            {"RosterPayerLOB", "R_PAYERLOB", 3, 0},
            {"RosterProviderType", "R_PROVTYPE", 1, 0},
            {"RosterProviderPayerID", "R_PROVPAYR", 9, 0},
            {"RosterProviderGroupNum", "R_PROVGRP", 15, 0},
            {"RosterProviderGroupRecSeq", "R_PROVGSQ", 0, 0, C::NumEdit}},
           6, true);
  t.add(control("grpFacility", C::Panel, kExtendedPage, {0, 0}, " Facility Information "));
  addEdits(t, "grpFacility",
           {{"RosterFacilityID", "R_FACID", 30, 35},
            {"RosterFacilityIDType", "R_FACIDTP", 3, 0},
            {"RosterFacilityName", "R_FACNAME", 60, 36},
            {"RosterFacilityAddress1", "R_FACADD1", 55, 0},
            {"RosterFacilityAddress2", "R_FACADD2", 55, 0},
            {"RosterFacilityCity", "R_FACCITY", 30, 0},
            {"RosterFacilityState", "R_FACST", 2, 0},
            {"RosterFacilityZip", "R_FACZIP", 0, 0, C::Edit, true},
            {"RosterFacilityType", "R_FACTP", 3, 0},
            {"RosterFacilityTaxID", "R_FACTAXID", 15, 0},
            {"RosterFacilityTaxIDType", "R_FACTAXTP", 1, 0},
            {"RosterFacilityNPI", "R_FACNPI", 10, 0}},
           4);
  t.add(control("grpReferring", C::Panel, kExtendedPage, {1, 0}, " Referring Physician Information "));
  addEdits(t, "grpReferring",
           {{"ReferLastName", "R_REFLNAME", 60, 18},
            {"ReferFirstName", "R_REFFNAME", 35, 18},
            {"ReferMI", "R_REFMI", 25, 18},
            {"ReferNameSuffix", "R_REFSX", 10, 0},
            {"ReferAddress1", "R_REFADD1", 55, 0},
            {"ReferAddress2", "R_REFADD2", 55, 0},
            {"ReferCity", "R_REFCITY", 30, 0},
            {"ReferState", "R_REFSTATE", 2, 0},
            {"ReferZip", "R_REFZIP", 0, 0, C::Edit, true},
            {"ReferPhone", "R_REFPHONE", 0, 0, C::PhoneEdit},
            {"ReferTaxID", "R_REFTAXID", 15, 0},
            {"ReferTaxIDType", "R_REFTAXTP", 1, 0},
            {"ReferIDType", "R_IDTP", 3, 0},
            {"ReferNPI", "R_REFNPI", 10, 0}},
           4);
  t.add(control("grpMisc", C::Panel, kExtendedPage, {2, 0}, " Miscellaneous Information "));
  addEdits(t, "grpMisc", {{"RosterProcDesc", "R_PROCDSC", 80, 0}}, 1);

  t.add(control(kButtonPanel, C::Panel, "", {2, 0}));
  t.add(control(kErrorLabel, C::Label, kButtonPanel, {0, 0}));
  const std::pair<const char*, const char*> buttons[] = {{kBtnSaveWithErrors, "Save With &Errors"},
                                                         {kBtnErrorList, "Error List"},
                                                         {kBtnSave, "&Save"},
                                                         {kBtnClose, "&Close"},
                                                         {kBtnAudit, "Audit"}};
  // Column 0 of the panel is taken by the error label.
  int col = 1;
  for (const auto& [name, caption] : buttons) {
    fw::ControlSpec b = control(name, C::Button, kButtonPanel, {0, col++}, caption);
    b.tabOrder = fw::ControlTable::kNextTabOrder;
    b.handlers = fw::hrClick;
    t.add(b);
  }
  return t;
}

}  // namespace

// Being static and constant, the table stays put for the rest of the program, so pointers got from
// its find remain good.
const fw::ControlTable& RosterEntryControls() {
  static const fw::ControlTable table = build();
  return table;
}

namespace {

// grpHidden is left out, so Up and Down never land on it.
constexpr const char* kGeneralPanels[] = {"grpHeader"};
constexpr const char* kExtendedPanels[] = {"grpFacility", "grpReferring", "grpMisc"};

// One page's edits as screen rows, top to bottom, each left to right.
using ScreenRows = std::vector<std::vector<std::pair<int, std::string>>>;

// Within a panel the map puts the rows in order, and the sort puts each row's edits in column
// order. The panels are stacked in the order given, so on the extended page Down from the last
// facility row reaches the first row of the referring physician.
template <std::size_t N>
ScreenRows rowsOf(const char* const (&panels)[N]) {
  ScreenRows rows;
  for (const char* panel : panels) {
    std::map<int, std::vector<std::pair<int, std::string>>> byRow;
    for (const fw::ControlSpec& s : RosterEntryControls().controls())
      if (s.parent == panel && fw::IsDataClass(s.cls) && s.tabOrder >= 0)
        byRow[s.place.row].emplace_back(s.place.column, s.name);
    for (auto& [row, edits] : byRow) {
      std::sort(edits.begin(), edits.end());
      rows.push_back(std::move(edits));
    }
  }
  return rows;
}

// Both pages are worked out on the first call, whichever of them is asked for.
const ScreenRows& pageRows(bool extended) {
  static const ScreenRows general = rowsOf(kGeneralPanels), other = rowsOf(kExtendedPanels);
  return extended ? other : general;
}

}  // namespace

// Anything not found directly on an extended panel, an unknown name included, is taken to be on
// the general page.
const char* RosterPageOf(std::string_view control) {
  const fw::ControlSpec* s = RosterEntryControls().find(control);
  if (s)
    for (const char* p : kExtendedPanels)
      if (s->parent == p) return kExtendedPage;
  return kGeneralPage;
}

// Finds the control's row, steps one row and picks the rightmost edit there that does not lie
// beyond the control's own column. From PosCode (row 0, column 9) Down finds row 1 with columns 1,
// 3, 5 and 7, so it goes to ReferUPIN in column 7. A control that is in none of the page's rows
// gives an empty name.
std::string RosterHeaderNeighbour(std::string_view control, bool down) {
  const ScreenRows& rows = pageRows(std::string_view(RosterPageOf(control)) == kExtendedPage);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (const auto& [column, name] : rows[r]) {
      if (name != control) continue;
      // No wrapping round: the first row has nothing above it and the last nothing below.
      if (down ? r + 1 >= rows.size() : r == 0) return {};
      const auto& target = rows[down ? r + 1 : r - 1];
      // Starting from the row's first edit gives an answer even if no column there is small
      // enough.
      std::string best = target.front().second;
      for (const auto& [c, n] : target)
        if (c <= column) best = n;
      return best;
    }
  return {};
}

// The first edit of the general page's last row, which with the present list is BillType.
std::string RosterControlAboveGrid() { return pageRows(false).back().front().second; }

}  // namespace rosterbilling

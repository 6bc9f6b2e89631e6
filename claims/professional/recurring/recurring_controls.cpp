/*
 * Fills the form's control table with the labels, edits, hidden segment controls and buttons of
 * the recurring groups. Each control goes through Adder, which passes over a name the table
 * already holds. Role and name rows are driven by the RefIdGroups and NameGroups tables, while the
 * other rows are spelled out with literal names. An edit carries a linked-field string such as
 * "RE_PWRTC(1),PWC", naming the field, the slot counted from one and the row type. The control
 * names must agree with the layouts built in recurring_groups.cpp, because the groups find their
 * controls by name.
 */
#include "claims/professional/recurring/recurring_controls.h"

#include <string>

#include "claims/professional/recurring/role_tables.h"
#include "core/forms/control_tag.h"

namespace claims::professional::recurring {

using core::forms::MakeControlTag;
using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;
using framework::TextCase;

namespace {

constexpr int kNext = ControlTable::kNextTabOrder;
// The events an edit reports whatever it is linked to; an edit with a lookup adds hrLookup to
// these.
constexpr unsigned kField = framework::hrEnter | framework::hrExit | framework::hrChange;

// Holds the table by reference, so an Adder must not outlive the table it fills.
struct Adder {
  ControlTable& t;
  int row = 0;

  // The name is the key and the first definition wins: a second spec with the same name is dropped
  // whole, not merged. The search reads spec.name before the spec is moved from.
  void add(ControlSpec spec) {
    if (!t.find(spec.name)) t.add(std::move(spec));
  }
  void page(std::string name, std::string caption) {
    add({.name = std::move(name), .cls = ControlClass::Page, .parent = "PageControl1", .caption = std::move(caption)});
  }
  void panel(std::string name, std::string parent, int at) {
    add({.name = std::move(name), .cls = ControlClass::Panel, .parent = std::move(parent), .place = {at, 0, 1, 8}});
  }
  void label(std::string name, const std::string& parent, int r, int c, std::string caption) {
    add({.name = std::move(name), .cls = ControlClass::Label, .parent = parent, .place = {r, c},
         .caption = std::move(caption)});
  }
  void button(std::string name, const std::string& parent, int r, int c, std::string caption) {
    add({.name = std::move(name), .cls = ControlClass::Button, .parent = parent, .place = {r, c},
         .caption = std::move(caption), .handlers = framework::hrClick});
  }
  // A lookup of 0 means the edit has none, and only a nonzero one sets the hrLookup bit. Upper
  // case applies to the plain Edit class alone, so the narrative memo keeps the case the user
  // types.
  void edit(std::string name, const std::string& parent, int r, int c, std::string linked, int group, int lookup = 0,
            int length = 0, ControlClass cls = ControlClass::Edit) {
    add({.name = std::move(name), .cls = cls, .parent = parent, .tabOrder = kNext, .place = {r, c},
         .tag = MakeControlTag(group, lookup), .linkedField = std::move(linked), .length = length,
         .textCase = cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
         .handlers = kField | (lookup ? framework::hrLookup : 0u)});
  }
  // A hidden control the segment ID is stored through.
  void hidden(std::string name, const std::string& parent, int r, std::string linked, int group) {
    // Gets no handlers and no tab order of its own. RegisterRecurringGroups hides these controls
    // by finding "Seg" in the name and "RE_SEGID" at the start of the linked field, so a new one
    // must follow both patterns or it will show.
    add({.name = std::move(name), .cls = ControlClass::Edit, .parent = parent, .place = {r, 7},
         .tag = MakeControlTag(group, 0), .linkedField = std::move(linked), .length = 3});
  }
  void header(std::string name, const std::string& parent, int r, int c, std::string field, int length = 0,
              int lookup = 0) {
    // Bound by fieldName instead of linkedField, with tag group 0: the value belongs to a plain
    // field and not to a slot of a recurring group.
    add({.name = std::move(name), .cls = ControlClass::Edit, .parent = parent, .tabOrder = kNext, .place = {r, c},
         .tag = MakeControlTag(0, lookup), .fieldName = std::move(field), .length = length,
         .textCase = TextCase::Upper, .handlers = kField | (lookup ? framework::hrLookup : 0u)});
  }
};

// Lays one role out on a single grid row: label, ID, qualifier, payer ID, list button. The edits
// are linked to the first slot, so type "RF2C" gives "ID_ID(1),RF2C" and "ID_IDTP(1),RF2C".
void RefIdRole(Adder& a, const RefIdGroupInfo& g, const std::string& parent, int r) {
  const std::string type(g.type);
  const std::string one = g.lineLevel ? "(1)," : "(1),";
  a.label("lbl" + std::string(g.idEdit), parent, r, 0, std::string(g.roleText) + " ID");
  a.edit(std::string(g.idEdit), parent, r, 1, "ID_ID" + one + type, g.tagGroup, g.lookupKind);
  a.edit(std::string(g.qualifierEdit), parent, r, 2, "ID_IDTP" + one + type, g.tagGroup, 0, 3);
  // Only line-level roles have a payer ID. The button stays in column 4 either way, so column 3 is
  // left empty for claim-level roles.
  if (g.lineLevel)
    a.edit(std::string(g.payerIdEdit), parent, r, 3, "ID_PAYID" + one + type, g.tagGroup, kPayerLookup, 10);
  a.button(std::string(g.listButton), parent, r, 4, "...");
}

// A physician's names look the physician up by name; the purchased-service
// names take their kind when the form opens (physician or facility).
constexpr int kPhysicianNameLookup = 18;
constexpr int kFacilityNameLookup = 36;

// Name links carry no slot number, as in "NM_LNAME,RF2C", because a role has one name and not a
// list of them.
void NameRow(Adder& a, const NameGroupInfo& n, const std::string& parent, int r) {
  const std::string type(n.type);
  const int id = FindRefIDGroupByType(n.type);
  // The id test must come first: a type without a reference ID group gives no positive number, and
  // RefIdGroup must not be asked for it.
  const bool physician = id > 0 && RefIdGroup(id).lookupKind == kPhysicianLookup;
  const int lookup = physician ? kPhysicianNameLookup : 0;
  a.edit(std::string(n.last), parent, r, 1, "NM_LNAME," + type, 0, lookup, 0);
  a.edit(std::string(n.first), parent, r, 2, "NM_FNAME," + type, 0, lookup);
  a.edit(std::string(n.middle), parent, r, 3, "NM_MI," + type, 0, lookup);
  a.edit(std::string(n.suffix), parent, r, 4, "NM_SUFX," + type, 0);
}

// One-row paperwork or note group: label, value edits, hidden segment, buttons.
void SingleRowGroup(Adder& a, const std::string& panel, const std::string& stem, const std::string& type, int tag,
                    bool note) {
  // The stem makes all the names: "ClmPwk" gives "lblClmPwk", "ClmPwkType", "ClmPwkSeg" and
  // "BtnClmPwkUp". SingleRow in recurring_groups.cpp composes the same names, so the two must
  // change together.
  a.label("lbl" + stem, panel, 0, 0, "1");
  if (note) {
    a.edit(stem + "Type", panel, 0, 1, "RE_NTTYP(1)," + type, tag, 0, 3);
    a.edit(stem + "Narrative", panel, 0, 2, "RE_NRTVA(1)," + type, tag, 0, 80, ControlClass::Memo);
  } else {
    a.edit(stem + "Type", panel, 0, 1, "RE_PWRTC(1)," + type, tag, 0, 2);
    a.edit(stem + "Code", panel, 0, 2, "RE_PWATC(1)," + type, tag, 0, 2);
    // Paperwork keeps its control number in RE_NRTVA, the field a note uses for its text; the row
    // type tells the two apart.
    a.edit(stem + "ACN", panel, 0, 3, "RE_NRTVA(1)," + type, tag, 0, 80);
  }
  a.hidden(stem + "Seg", panel, 0, "RE_SEGID(1)," + type, tag);
  a.button("Btn" + stem + "Up", panel, 0, 5, "Up");
  a.button("Btn" + stem + "Down", panel, 0, 6, "Down");
}

}  // namespace

void AddRecurringControls(ControlTable& table) {
  Adder a{table};
  // The claim's referring physician on the first page.
  const std::string patient = "tabPatient";
  // Roles are picked here by their position in the group tables, so reordering those tables would
  // put another role on this page.
  RefIdRole(a, RefIdGroups()[0], patient, 16);
  NameRow(a, NameGroups()[0], patient, 17);

  // The service facility.
  a.page("tabExtPatient", "Ext. Patient Info");
  a.panel("grpFacility", "tabExtPatient", 0);
  a.label("lblFacilityName", "grpFacility", 0, 0, "Service Facility");
  a.header("FacilityName", "grpFacility", 0, 1, "C_FACNAME", 0, kFacilityNameLookup);
  a.header("FacilityType", "grpFacility", 0, 2, "C_FACTP", 3);
  RefIdRole(a, RefIdGroups()[2], "grpFacility", 1);

  // The second referring physician, the supervising provider, the assistant
  // surgeon, and the claim's paperwork, notes and tooth status.
  a.page("tabExtPatient2", "Ext. Pat/Gen (2)");
  a.panel("ScrollBoxExtPatient2", "tabExtPatient2", 0);
  const std::string box = "ScrollBoxExtPatient2";
  int r = 0;
  // These are group numbers, counted from one, hence the "- 1" for the index. The ID group is
  // looked up by type since the two tables need not run in the same order; each type must exist in
  // both, as the result is used as an index at once. A role takes two rows: 0 and 1, then 2 and 3,
  // then 4 and 5.
  for (int n : {2, 3, 4}) {  // name groups RF2C, SUPC, ASTC
    const NameGroupInfo& name = NameGroups()[static_cast<std::size_t>(n - 1)];
    RefIdRole(a, RefIdGroups()[static_cast<std::size_t>(FindRefIDGroupByType(name.type) - 1)], box, r++);
    NameRow(a, name, box, r++);
  }
  a.panel("grpExtPatientClmPwk", "tabExtPatient2", 1);
  SingleRowGroup(a, "grpExtPatientClmPwk", "ClmPwk", "PWC", 400, false);
  a.panel("grpExtPatientClmNote", "tabExtPatient2", 2);
  SingleRowGroup(a, "grpExtPatientClmNote", "ClmNote", "NKC", 420, true);
  a.panel("grpExtPatientToothStatus", "tabExtPatient2", 3);
  const std::string tooth = "grpExtPatientToothStatus";
  a.label("lblToothStatusToothNoHead", tooth, 0, 1, "Tooth No.");
  a.label("lblToothStatusCodeHead", tooth, 0, 2, "Status");
  for (int v = 1; v <= 3; ++v) {
    const std::string k = std::to_string(v);
    a.label("lblToothStatus" + k, tooth, v, 0, k);
    // The controls of one tooth row share a tag group, 440 to 442 for rows 1 to 3. Grid row 0
    // holds the headings, so v serves as both grid row and slot number.
    a.edit("ClmToothStatusToothNo" + k, tooth, v, 1, "RE_TSTNM(" + k + "),TSC", 439 + v, 0, 2);
    a.edit("ClmToothStatusCode" + k, tooth, v, 2, "RE_TSTTP(" + k + "),TSC", 439 + v, 0, 1);
    a.hidden("ClmToothStatusSeg" + k, tooth, v, "RE_SEGID(" + k + "),TSC", 439 + v);
  }
  a.button("BtnClmToothStatusUp", tooth, 1, 5, "Up");
  a.button("BtnClmToothStatusDown", tooth, 3, 5, "Down");

  // Each payer's reference IDs, three rows at a time under their columns'
  // headings.
  for (int p = 1; p <= 3; ++p) {
    const std::string n = std::to_string(p);
    // The panel is not added by this function, only used as the parent.
    const std::string g = "grpExtendedPayer" + n;
    a.label("lblPayerInsRefNoHead" + n, g, 4, 1, "Reference ID");
    a.label("lblPayerInsRefNoTypeHead" + n, g, 4, 2, "Qualifier");
    for (int v = 1; v <= 3; ++v) {
      const std::string k = std::to_string(v);
      // Three consecutive tag groups per payer: 510 to 512 for payer 1, 513 to 515 for payer 2,
      // 516 to 518 for payer 3.
      const int tag = 510 + 3 * (p - 1) + v - 1;
      a.label("lblPayerInsRefNo" + n + k, g, 4 + v, 0, v == 1 ? "Reference IDs" : "");
      // Payer reference links carry two numbers, payer first and slot second: "ID_ID(2,3),MSCP" is
      // the third ID of payer 2.
      a.edit("PayerInsRefNo" + n + k, g, 4 + v, 1, "ID_ID(" + n + "," + k + "),MSCP", tag, 0, 50);
      a.edit("PayerInsRefNoType" + n + k, g, 4 + v, 2, "ID_IDTP(" + n + "," + k + "),MSCP", tag, 0, 3);
    }
    a.button("BtnPayerInsRefIDLinesUp" + n, g, 5, 4, "Up");
    a.button("BtnPayerInsRefIDLinesDown" + n, g, 7, 4, "Down");
  }

  // The line's roles, and its reference numbers under their columns'
  // headings.
  const std::string ext2 = "tabLineDetailExt2";
  // From here r runs on through the whole page, because the number of rows the roles take depends
  // on the group tables.
  r = 10;
  for (const RefIdGroupInfo& g : RefIdGroups()) {
    if (!g.lineLevel) continue;
    RefIdRole(a, g, ext2, r++);
    // A role without a name group takes one row, a role with one takes two.
    if (const int n = FindNameGroupByType(g.type); n > 0) NameRow(a, NameGroup(n), ext2, r++);
  }
  a.label("lblLineMiscRefNoHead", ext2, r, 1, "Reference No.");
  a.label("lblLineMiscRefNoTypeHead", ext2, r, 2, "Qualifier");
  a.label("lblLineMiscRefNoPayerIDHead", ext2, r, 3, "Payer ID");
  ++r;
  for (int v = 1; v <= 3; ++v) {
    const std::string k = std::to_string(v);
    a.label("lblLineMiscRefNo" + k, ext2, r, 0, v == 1 ? "Reference Numbers" : "");
    a.edit("LineMiscRefNo" + k, ext2, r, 1, "ID_ID(" + k + "),MSCL", 499 + v, 0, 50);
    a.edit("LineMiscRefNoType" + k, ext2, r, 2, "ID_IDTP(" + k + "),MSCL", 499 + v, 0, 3);
    a.edit("LineMiscRefNoPayerID" + k, ext2, r, 3, "ID_PAYID(" + k + "),MSCL", 499 + v, kPayerLookup, 10);
    ++r;
  }
  // The loop leaves r one past the last reference row, so r - 3 is the first and r - 1 the last.
  // With rows 20 to 22, r is 23 and the buttons land on 20 and 22.
  a.button("BtnLineMiscRefNoLinesUp", ext2, r - 3, 4, "Up");
  a.button("BtnLineMiscRefNoLinesDown", ext2, r - 1, 4, "Down");

  // The line's paperwork and notes.
  a.panel("grpLineExtPwk", "tabLineDetailExt3", 10);
  SingleRowGroup(a, "grpLineExtPwk", "LinePwk", "PWL", 560, false);
  a.panel("grpLineExtNote", "tabLineDetailExt3", 11);
  SingleRowGroup(a, "grpLineExtNote", "LineNote", "NKL", 564, true);
}

}  // namespace claims::professional::recurring

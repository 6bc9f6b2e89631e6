/*
 * Builds the control table that the field exit's tests run on, in place of the full claim form's
 * table. Each panel is added ahead of the controls that name it as their parent, and repeated rows
 * come from one template whose # is filled with the row number. The links, tags and handler flags
 * put on each control decide which table field it stores to and which events it takes part in, so
 * they have to agree with what the exit handlers and the form look for.
 */
#include "claims/institutional/field_exit/tests/small_form.h"

#include "core/forms/control_tag.h"

namespace claims::institutional::field_exit::testing_support {

using framework::ControlClass;
using framework::ControlSpec;
using framework::RowColumn;
using framework::RowStem;

framework::ControlTable SmallInstitutionalForm() {
  framework::ControlTable t("frmClaimEntryUB92");
  // Takes the spec by value and moves it on, so each call can build it in place; members left out
  // of the braces keep their defaults.
  auto add = [&](ControlSpec spec) { t.add(std::move(spec)); };
  add({.name = "ScrollBoxPatient", .cls = ControlClass::Panel});
  add({.name = "LOB", .cls = ControlClass::Edit, .parent = "ScrollBoxPatient", .tabOrder = 0,
       .fieldName = "C_LOB", .handlers = framework::hrExit});
  add({.name = "TOB", .cls = ControlClass::Edit, .parent = "ScrollBoxPatient", .tabOrder = 1,
       .fieldName = "C_TOB", .handlers = framework::hrExit});
  add({.name = "ScrollBoxLines", .cls = ControlClass::Panel});
  // The form's own code reads tag groups 200 to 207 as visible line rows 1 to 8, which is why the
  // grid starts at 200 and has eight rows.
  const std::uint32_t line = core::forms::MakeControlTag(200, 0);
  // Makes one column of the grid. Name and link both get the row mark: Revcd with L_REVCD becomes
  // Revcd# linked to L_REVCD(#), which gives Revcd1 on L_REVCD(1) in the first row.
  auto cell = [&](const char* name, const char* field, ControlClass cls, int decimals = 0) {
    return RowColumn{ControlSpec{.name = std::string(name) + "#", .cls = cls, .parent = "ScrollBoxLines",
                                 .tabOrder = framework::ControlTable::kNextTabOrder, .tag = line,
                                 .linkedField = std::string(field) + "(#)", .decimals = decimals,
                                 .handlers = framework::hrOwnEnter | framework::hrOwnExit},
                     1};
  };
  t.addRows(RowStem{.group = "lines",
                    .columns = {cell("Revcd", "L_REVCD", ControlClass::Edit),
                                cell("HCPCS", "L_HCPCS", ControlClass::Edit),
                                cell("Mod1", "L_MOD1", ControlClass::Edit),
                                cell("Rate", "L_RATE", ControlClass::NumEdit, 2),
                                cell("ServDate", "L_SERVDATE", ControlClass::DateEdit),
                                cell("Units", "L_UNITS", ControlClass::NumEdit),
                                cell("TotChgs", "L_TOTCHGS", ControlClass::NumEdit, 2),
                                cell("NonCovChgs", "L_NCOVCHGS", ControlClass::NumEdit, 2)},
                    .count = 8});
  add({.name = "ScrollBoxLineExt", .cls = ControlClass::Panel});
  // The link has no row number, because this edit shows a field of whichever line is current. Its
  // store therefore depends on the current line still being the one it was filled from.
  add({.name = "FL49", .cls = ControlClass::Edit, .parent = "ScrollBoxLineExt", .tabOrder = 200,
       .linkedField = "L_FL49", .handlers = framework::hrOwnExit});
  add({.name = "ScrollBoxDiagnosis", .cls = ControlClass::Panel});
  // These cells have the common exit flag and not the own enter and exit flags of the line cells,
  // so tests can cover both ways of leaving a control.
  const std::uint32_t code = core::forms::MakeControlTag(60, 0, false, true);
  t.addRows(RowStem{.group = "condition codes",
                    .columns = {RowColumn{ControlSpec{.name = "CondCode#", .cls = ControlClass::Edit,
                                                      .parent = "ScrollBoxDiagnosis",
                                                      .tabOrder = framework::ControlTable::kNextTabOrder, .tag = code,
                                                      .linkedField = "CD_CODE(#),C",
                                                      .handlers = framework::hrExit}}},
                    .count = 4});
  // The COB line frame: three SVD rows, the SVD details and three CAS rows.
  add({.name = "ScrollBoxLineCOB", .cls = ControlClass::Panel});
  // Unlike the grid's helper this one takes name and link complete with their # marks, since the
  // CAS links carry a suffix after the row number.
  auto frameCell = [&](const char* name, const char* field, ControlClass cls, int group, int decimals = 0) {
    return RowColumn{ControlSpec{.name = name, .cls = cls, .parent = "ScrollBoxLineCOB",
                                 .tabOrder = framework::ControlTable::kNextTabOrder,
                                 .tag = core::forms::MakeControlTag(group, 0, false, true), .linkedField = field,
                                 .decimals = decimals, .handlers = framework::hrOwnEnter | framework::hrOwnExit},
                     1};
  };
  // Groups 300 to 302 are the SVD rows and 310 to 312 the CAS rows in the form's arrow key code;
  // three rows each keeps the two ranges apart.
  t.addRows(RowStem{.group = "svd rows",
                    .columns = {frameCell("LineSvdPayerType#", "LC_PAYTP(#)", ControlClass::Edit, 300),
                                frameCell("LineSvdRevCode#", "LC_REVCD(#)", ControlClass::Edit, 300),
                                frameCell("LineSvdPaidAmount#", "LC_PAIDAMT(#)", ControlClass::NumEdit, 300, 2)},
                    .count = 3});
  // The date and the amount owed belong to the SVD row as a whole, so their links have no row
  // number and they get fixed tab orders.
  add({.name = "LineSvdAdjDate", .cls = ControlClass::DateEdit, .parent = "ScrollBoxLineCOB", .tabOrder = 250,
       .linkedField = "LC_PAYDT", .handlers = framework::hrOwnEnter | framework::hrOwnExit});
  add({.name = "LineSvdAmountOwed", .cls = ControlClass::NumEdit, .parent = "ScrollBoxLineCOB", .tabOrder = 251,
       .linkedField = "LC_PATOWED", .decimals = 2, .handlers = framework::hrOwnEnter | framework::hrOwnExit});
  t.addRows(RowStem{.group = "line cas rows",
                    .columns = {frameCell("LineSvdCasGroup#", "CO_GRPCD(#),CL", ControlClass::Edit, 310),
                                frameCell("LineSvdCasAmount#", "CO_AMOUNT(#),CL", ControlClass::NumEdit, 310, 2)},
                    .count = 3});
  add({.name = "pnlButtons", .cls = ControlClass::Panel});
  // The buttons take tab orders 300 to 303, after the fixed orders 200, 250 and 251 used above.
  int tab = 300;
  for (const char* b : {"BtnSave", "BtnClose", "BtnSaveWithErrors", "BtnErrorList"})
    add({.name = b, .cls = ControlClass::Button, .parent = "pnlButtons", .tabOrder = tab++});
  add({.name = "lblErrorMessage", .cls = ControlClass::Label, .parent = "pnlButtons"});
  return t;
}

}  // namespace claims::institutional::field_exit::testing_support

/*
 * Builds a sample claim form and turns the problems found in control tables into test failures.
 * The structure list is loaded on first use and then shared by the two checks that compare a form
 * with the dictionary; the checks of bindings and filled controls work from the table and the
 * caller's names alone. The helpers add failures without stopping the test, so one run can report
 * several problems.
 */
#include "claims/framework/tests/sample_forms.h"

#include <gtest/gtest.h>

#include "claims/framework/control_table_check.h"
#include "core/forms/control_tag.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "platform/testing/test_paths.h"

namespace claims::framework::testing {

// The static local is filled by the lambda on the first call and lives until the program ends, so
// the returned reference stays valid for the callers.
const std::vector<dbaccess::TFileNode>& InstalledStructures() {
  static const std::vector<dbaccess::TFileNode> files = [] {
    dbaccess::TCBEngine engine("cbeFrameworkStru");
    dbaccess::TCBDataBase db("cdbFrameworkStru");
    // The engine and the structure file have to be set before LoadDictionary() runs below.
    db.SetCBEngine(&engine);
    db.StruFile = kestr::testing::kInstallStru;
    std::vector<dbaccess::TFileNode> out;
    {
      // The inner block ends the dictionary before the database is detached from its engine. The
      // list goes into out first, because it must outlive the dictionary.
      dbaccess::TCBDataDictionary dict("cbdFrameworkStru");
      // This has to be the name that db was created with.
      dict.SetDataBaseName("cdbFrameworkStru");
      dict.LoadDictionary();
      out = dict.FileList();
    }
    db.SetCBEngine(nullptr);
    return out;
  }();
  return files;
}

// Containers are added before the controls that name them as parent. Controls with kNextTabOrder
// are numbered in the order of the add() calls, so moving a call changes the tab sequence.
ControlTable SampleClaimForm() {
  using core::forms::MakeControlTag;
  ControlTable t("frmSample");
  const int next = ControlTable::kNextTabOrder;
  t.add({.name = "PageControl1", .cls = ControlClass::PageControl});
  t.add({.name = "tabPatient", .cls = ControlClass::Page, .parent = "PageControl1", .caption = "Patient"});
  t.add({.name = "tabLines", .cls = ControlClass::Page, .parent = "PageControl1", .caption = "Lines"});
  t.add({.name = "PanelButton", .cls = ControlClass::Panel, .place = {1, 0}});
  // In this form the controls with hrLookup are those whose tag has a second number other than 0:
  // 1 here, 20 for edtTob, 12 for the condition codes and 14 for the revenue codes. Change the
  // handler and the tag together.
  t.add({.name = "edtPcn", .cls = ControlClass::Edit, .parent = "tabPatient", .tabOrder = next,
         .place = {0, 1}, .tag = MakeControlTag(0, 1), .fieldName = "C_PCN", .textCase = TextCase::Upper,
         .handlers = hrEnter | hrExit | hrLookup});
  t.add({.name = "edtTob", .cls = ControlClass::Edit, .parent = "tabPatient", .tabOrder = next, .place = {0, 2},
         .tag = MakeControlTag(0, 20), .fieldName = "C_TOB", .handlers = hrEnter | hrExit | hrLookup});
  t.add({.name = "edtPaidDate", .cls = ControlClass::DateEdit, .parent = "tabPatient", .tabOrder = next,
         .place = {1, 1}, .fieldName = "C_PAIDDATE", .handlers = hrEnter | hrExit});
  t.add({.name = "edtTotChgs", .cls = ControlClass::NumEdit, .parent = "tabPatient", .tabOrder = next,
         .place = {1, 2}, .fieldName = "C_TOTCHGS", .handlers = hrEnter | hrExit});
  t.add({.name = "memRemarks", .cls = ControlClass::Memo, .parent = "tabPatient", .tabOrder = next,
         .place = {2, 1}, .fieldName = "C_PAYER_D"});
  // The # gives way to the row number, so the group makes edtCondCode1 to edtCondCode4, the first
  // linked to CD_CODE(1),C. Its grid starts at row 3 because the header edits on the same page
  // take rows 0 to 2.
  t.addRows({.group = "CondCodes",
             .columns = {{.cell = {.name = "edtCondCode#", .cls = ControlClass::Edit, .parent = "tabPatient",
                                   .tabOrder = next, .place = {0, 3}, .tag = MakeControlTag(11, 12, false, true),
                                   .linkedField = "CD_CODE(#),C", .textCase = TextCase::Upper,
                                   .handlers = hrEnter | hrExit | hrLookup}}},
             .count = 4,
             .firstGridRow = 3});
  // An anchor here has a linked field and a length but no tab order, place or handlers, so it
  // takes no part in tabbing or input.
  t.add({.name = "ancCondFirst", .cls = ControlClass::Anchor, .parent = "tabPatient", .linkedField = "C_CCCSZ",
         .length = 1});
  t.add({.name = "ancCondEmpty", .cls = ControlClass::Anchor, .parent = "tabPatient", .linkedField = "C_CCCSN",
         .length = 1});
  // The four edit columns start at the same tag group, 200, and take the same step of 1, which
  // keeps the cells of a line in one group. An edit column added here needs both values; the label
  // has no tag.
  t.addRows({.group = "Lines",
             .columns = {{.cell = {.name = "lblLine#", .cls = ControlClass::Label, .parent = "tabLines",
                                   .place = {0, 0}, .caption = "#"}},
                         {.cell = {.name = "edtRevCd#", .cls = ControlClass::Edit, .parent = "tabLines",
                                   .tabOrder = next, .place = {0, 1}, .tag = MakeControlTag(200, 14),
                                   .linkedField = "L_REVCD(#)", .handlers = hrEnter | hrExit | hrLookup},
                          .tagGroupStep = 1},
                         {.cell = {.name = "edtServDate#", .cls = ControlClass::DateEdit, .parent = "tabLines",
                                   .tabOrder = next, .place = {0, 2}, .tag = MakeControlTag(200, 0),
                                   .linkedField = "L_SERVDATE(#)", .handlers = hrEnter | hrExit},
                          .tagGroupStep = 1},
                         {.cell = {.name = "edtUnits#", .cls = ControlClass::NumEdit, .parent = "tabLines",
                                   .tabOrder = next, .place = {0, 3}, .tag = MakeControlTag(200, 0),
                                   .linkedField = "L_UNITS(#)", .handlers = hrEnter | hrExit},
                          .tagGroupStep = 1},
                         {.cell = {.name = "edtCharges#", .cls = ControlClass::NumEdit, .parent = "tabLines",
                                   .tabOrder = next, .place = {0, 4}, .tag = MakeControlTag(200, 0),
                                   .linkedField = "L_TOTCHGS(#)", .handlers = hrEnter | hrExit},
                          .tagGroupStep = 1}},
             .count = 3,
             .firstGridRow = 1});
  t.add({.name = "ancPwkLineFirst", .cls = ControlClass::Anchor, .parent = "tabLines", .linkedField = "L_PWKLSZ",
         .length = 1});
  t.add({.name = "BtnSave", .cls = ControlClass::Button, .parent = "PanelButton", .tabOrder = next, .caption = "&Save",
         .handlers = hrClick});
  return t;
}

// One failure is added for each problem, with form and control in the text, since ADD_FAILURE
// gives the position of this helper and not that of the calling test.
void ExpectControlTablePasses(const ControlTable& table, LinkedPrefixTable prefixes, std::string_view headerTable) {
  for (const ControlTableProblem& p : CheckControlTable(table, prefixes, headerTable, InstalledStructures()))
    ADD_FAILURE() << table.formName() << "." << p.control << ": " << p.text;
}

void ExpectTypedWidthsAgreeWithFields(const ControlTable& table, LinkedPrefixTable prefixes,
                                      std::string_view headerTable) {
  for (const ControlTableProblem& p : CheckTypedWidths(table, prefixes, headerTable, InstalledStructures()))
    ADD_FAILURE() << table.formName() << "." << p.control << ": " << p.text;
}

// Takes the list of fields from the caller and fails once for each field that no control of the
// table edits.
void ExpectEveryBindingHasAControl(const ControlTable& table, LinkedPrefixTable prefixes,
                                   const std::vector<std::string>& bindings) {
  for (const std::string& field : BindingsWithoutControl(table, prefixes, bindings))
    ADD_FAILURE() << table.formName() << ": no control edits " << field;
}

void ExpectEveryFilledControlIsOnTheForm(const ControlTable& table, const std::vector<std::string>& written) {
  for (const std::string& name : ControlsNotInTable(table, written))
    ADD_FAILURE() << table.formName() << ": a fill writes " << name << ", which is not on the form";
}

// Appends to out and leaves what is already there, so several number ranges can be collected in
// one list. Nothing is added when first is greater than last.
void AddNumbered(std::vector<std::string>& out, const std::string& stem, int first, int last, int width) {
  for (int n = first; n <= last; ++n) {
    std::string k = std::to_string(n);
    // The test keeps the unsigned subtraction from wrapping. With width 2, 7 becomes 07 and 12
    // stays as it is; a number longer than width is not cut.
    if (static_cast<int>(k.size()) < width) k.insert(0, static_cast<std::size_t>(width) - k.size(), '0');
    out.push_back(stem + k);
  }
}

}  // namespace claims::framework::testing

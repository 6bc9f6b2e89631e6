/*
 * Checks the table that describes a form's controls, the checker that finds mistakes in such a
 * table, and the choice of a typed control from the bound field. The sample form is the common
 * starting point: it has to pass the checker unchanged, and the fault cases then spoil a fresh
 * copy of it and look for the expected report. Field names are resolved against the installed
 * table structures, with the prefix of a linked field choosing the table and BCCLAIM serving as
 * the header table.
 */
#include "claims/framework/control_table.h"

#include <gtest/gtest.h>

#include "claims/framework/control_table_check.h"
#include "claims/framework/tests/sample_forms.h"
#include "core/forms/control_tag.h"

namespace claims::framework {
namespace {

using core::forms::GetControlTagValue;
using testing::InstalledStructures;
using testing::SampleClaimForm;

TEST(ControlTable, RowsFromAStemGetNamesBindingsTagsAndConsecutiveTabOrders) {
  const ControlTable t = SampleClaimForm();
  ASSERT_EQ(t.rowCount("Lines"), 3);
  ASSERT_EQ(t.rowCount("CondCodes"), 4);
  const auto row2 = t.row("Lines", 2);
  // One label and four controls that take focus; the label comes first, so index 1 is the first
  // stop in the row.
  ASSERT_EQ(row2.size(), 5u);
  EXPECT_EQ(row2[0]->name, "lblLine2");
  EXPECT_EQ(row2[0]->caption, "2");
  EXPECT_EQ(row2[0]->tabOrder, -1);  // labels take no focus
  EXPECT_EQ(row2[1]->name, "edtRevCd2");
  EXPECT_EQ(row2[1]->linkedField, "L_REVCD(2)");
  // Row 2 carries group 201 here, whereas the code cells further down share group 11 across their
  // four rows.
  EXPECT_EQ(GetControlTagValue(row2[1]->tag, core::forms::tsGroup), 201);
  EXPECT_EQ(GetControlTagValue(row2[1]->tag, core::forms::tsLookupKind), 14);
  EXPECT_EQ(row2[1]->place.row, 2);
  // Starts at 2 because index 0 is the label, whose -1 is no part of the run.
  for (std::size_t i = 2; i < row2.size(); ++i) EXPECT_EQ(row2[i]->tabOrder, row2[i - 1]->tabOrder + 1);
  // The run also crosses the row boundary: the first edit of row 3 directly follows the last
  // control of row 2, so Tab moves from line to line without a gap.
  EXPECT_EQ(t.row("Lines", 3)[1]->tabOrder, row2.back()->tabOrder + 1);

  // Code cells keep one group code; only the first control of row 1 carries the first-row flag.
  for (int r = 1; r <= 4; ++r) {
    const ControlSpec* cell = t.find("edtCondCode" + std::to_string(r));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(GetControlTagValue(cell->tag, core::forms::tsGroup), 11);
    EXPECT_EQ(core::forms::ControlTagHas(cell->tag, core::forms::tsFirstRowOfGroup), r == 1);
    EXPECT_TRUE(core::forms::ControlTagHas(cell->tag, core::forms::tsEditOnlyWhenFilled));
  }
  EXPECT_TRUE(core::forms::ControlTagHas(t.find("edtRevCd1")->tag, core::forms::tsFirstRowOfGroup));
  EXPECT_FALSE(core::forms::ControlTagHas(t.find("edtServDate1")->tag, core::forms::tsFirstRowOfGroup));
}

// Flattens the checker's findings to "control: text", the form in which the tests below spell the
// expected reports.
std::vector<std::string> Problems(const ControlTable& t) {
  std::vector<std::string> out;
  for (const auto& p : CheckControlTable(t, InstitutionalPrefixes(), "BCCLAIM", InstalledStructures()))
    out.push_back(p.control + ": " + p.text);
  return out;
}

TEST(ControlTableCheck, SampleFormPasses) {
  // Comparing with an empty list instead of testing a count makes a failure print the problems
  // found.
  EXPECT_EQ(Problems(SampleClaimForm()), std::vector<std::string>{});
  testing::ExpectControlTablePasses(SampleClaimForm(), InstitutionalPrefixes(), "BCCLAIM");
}

TEST(ControlTableCheck, EachRuleIsCaught) {
  // A case damages the sample table through spoil; problem is a piece of the report that must come
  // out of it.
  struct Fault {
    const char* what;
    std::function<void(ControlTable&)> spoil;
    const char* problem;
  };
  const Fault faults[] = {
      {"duplicate name",
       [](ControlTable& t) { t.add({.name = "EDTPCN", .cls = ControlClass::Label}); },
       "EDTPCN: name used twice"},
      {"row split in tab order",
       [](ControlTable& t) {
         // A control already in the table is changed by rebuilding the table: the specs are copied
         // one by one, one is altered on the way, and the copy replaces t. The 999 takes
         // edtServDate2 out of the run of row 2, yet the report names edtRevCd2, the first
         // focusable control of that row.
         ControlTable copy("frmSample");
         for (ControlSpec c : t.controls()) {
           if (c.name == "edtServDate2") c.tabOrder = 999;
           copy.add(c);
         }
         t = copy;
       },
       "edtRevCd2: row 2 of Lines is not consecutive in tab order"},
      {"tab order used twice",
       [](ControlTable& t) {
         // Borrowing the tab order of BtnSave makes the clash certain whatever number the sample
         // gives that button; the sample must therefore contain BtnSave.
         t.add({.name = "edtExtra", .cls = ControlClass::Edit, .tabOrder = t.find("BtnSave")->tabOrder,
                .fieldName = "C_LOB"});
       },
       "tab order used twice"},
      {"linked field not in its table",
       [](ControlTable& t) { t.add({.name = "edtBad", .linkedField = "L_NOSUCH(1)"}); },
       "edtBad: LinkedField L_NOSUCH(1) names no field of BCLINES"},
      {"field of another table",
       [](ControlTable& t) { t.add({.name = "edtBad", .linkedField = "CP_REVCD(1)"}); },
       "edtBad: LinkedField CP_REVCD(1) names no field of BCCPAYER"},
      {"unknown prefix",
       [](ControlTable& t) { t.add({.name = "edtBad", .linkedField = "LA_MOD3"}); },
       "edtBad: LinkedField LA_MOD3 has no prefix of this form"},
      {"row that is no number",
       [](ControlTable& t) { t.add({.name = "edtBad", .linkedField = "L_REVCD(a)"}); },
       "edtBad: LinkedField L_REVCD(a) has a row that is no number"},
      {"header field not in the header table",
       [](ControlTable& t) { t.add({.name = "edtBad", .fieldName = "L_REVCD"}); },
       "edtBad: FieldName L_REVCD is no field of BCCLAIM"},
      {"anchor suffix on a plain edit",
       [](ControlTable& t) { t.add({.name = "edtBad", .linkedField = "C_CCOSZ"}); },
       "edtBad: LinkedField C_CCOSZ names no field of BCCLAIM"},
      {"anchor master-bound",
       [](ControlTable& t) {
         // The fieldName is what this case is about: with it the anchor is bound to the master
         // panel as well as linked.
         t.add({.name = "ancBad", .cls = ControlClass::Anchor, .linkedField = "C_CCOSN", .fieldName = "C_CCOSN"});
       },
       "ancBad: group anchor bound to the master panel"},
      {"anchor on a stored field",
       [](ControlTable& t) { t.add({.name = "ancBad", .cls = ControlClass::Anchor, .linkedField = "C_PCN"}); },
       "ancBad: group anchor bound to a stored field C_PCN"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    // A fresh sample for each fault, so that damage from one case can neither cause nor hide the
    // report of the next.
    ControlTable t = SampleClaimForm();
    f.spoil(t);
    const auto problems = Problems(t);
    bool found = false;
    // A substring match is enough, since one fault may lead to further reports; the whole list is
    // printed if the expected one is missing.
    for (const auto& p : problems) found = found || p.find(f.problem) != std::string::npos;
    EXPECT_TRUE(found) << ::testing::PrintToString(problems);
  }
}

}  // namespace
}  // namespace claims::framework

namespace claims::framework {
namespace {

TEST(ControlTableFields, TypedFieldsGetTheirTypedClass) {
  struct Case {
    ControlSpec control;
    ControlClass built;
    int width;
  };
  // A plain Edit takes its class from the field: date fields give DateEdit and numeric ones
  // NumEdit, also where the link has a suffix, as in "CD_DATE(1),O". A class that is already
  // special, such as PhoneEdit or Memo, is kept. The anchor of case g names no stored field, so it
  // has width 0 and stays an Anchor.
  const Case cases[] = {
      {{.name = "a", .cls = ControlClass::Edit, .linkedField = "L_SERVDATE(1)"}, ControlClass::DateEdit, 8},
      {{.name = "b", .cls = ControlClass::Edit, .linkedField = "L_UNITS(2)"}, ControlClass::NumEdit, 9},
      {{.name = "c", .cls = ControlClass::Edit, .fieldName = "C_TOTCHGS"}, ControlClass::NumEdit, 11},
      {{.name = "d", .cls = ControlClass::Edit, .linkedField = "CD_DATE(1),O"}, ControlClass::DateEdit, 8},
      {{.name = "e", .cls = ControlClass::PhoneEdit, .fieldName = "C_PCN"}, ControlClass::PhoneEdit, 20},
      {{.name = "f", .cls = ControlClass::Memo, .fieldName = "C_PAYER_D"}, ControlClass::Memo, 60},
      {{.name = "g", .cls = ControlClass::Anchor, .linkedField = "C_CCCSZ"}, ControlClass::Anchor, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control.name);
    const dbaccess::TFieldNode* field =
        BoundFieldOf(c.control, InstitutionalPrefixes(), "BCCLAIM", testing::InstalledStructures());
    // A null field counts as width 0, so the anchor can share the table with the bound controls.
    EXPECT_EQ(field ? field->Len : 0, c.width);
    EXPECT_EQ(TypedClassOf(c.control, field), c.built);
  }
}

}  // namespace
}  // namespace claims::framework

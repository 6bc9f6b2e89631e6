// The form's control table passes the check every form passes, and holds
// what the form's rules read from it: tags, cases, masks and bindings.
#include "eligibility/entry/entry_controls.h"

#include <gtest/gtest.h>

#include "claims/framework/control_table_check.h"
#include "claims/framework/tests/sample_forms.h"
#include "core/forms/control_tag.h"

namespace eligibility::entry {
namespace {

using claims::framework::ControlClass;
using claims::framework::TextCase;
using core::forms::ControlTagHas;
using core::forms::GetControlTagValue;

// Both kinds are checked because each brings its own prefixes and header table to the same control
// table. Each problem found becomes its own ADD_FAILURE with the header table and control name, so
// one run lists the bad controls instead of stopping at the first.
TEST(EligReqEntryControls, EveryControlBindsAFieldOfItsKindsTables) {
  for (const bool institutional : {true, false}) {
    const document::RequestKind& kind = document::RequestKindOf(institutional);
    for (const auto& p : claims::framework::CheckControlTable(EligReqEntryControls(), EligibilityPrefixes(kind),
                                                              kind.HeaderTable,
                                                              claims::framework::testing::InstalledStructures()))
      ADD_FAILURE() << kind.HeaderTable << " " << p.control << ": " << p.text;
    // The second check takes the same four inputs but looks at the typed widths, so a control can
    // bind correctly above and still be reported here.
    for (const auto& p : claims::framework::CheckTypedWidths(EligReqEntryControls(), EligibilityPrefixes(kind),
                                                             kind.HeaderTable,
                                                             claims::framework::testing::InstalledStructures()))
      ADD_FAILURE() << kind.HeaderTable << " " << p.control << ": " << p.text;
  }
}

TEST(EligReqEntryControls, TabsGroupsAndTheirPlaces) {
  const auto& t = EligReqEntryControls();
  const std::pair<const char*, const char*> pages[] = {{"tabPatientSubGeneral", "Patient/Subscriber Info"},
                                                       {"tabEBILines", "Eligibility/Benefit Inquiry"},
                                                       {"tabSourceReceiver", "Source/Receiver Info"},
                                                       {"tabPatientSubExt", "Patient/Subscriber Extended"},
                                                       {"tabReceiverExt", "Receiver Extended"}};
  for (const auto& [name, caption] : pages) {
    const auto* page = t.find(name);
    // This has to be an ASSERT, because the pointer is read on the next lines. A missing page ends
    // the test and its name is in the message.
    ASSERT_NE(page, nullptr) << name;
    EXPECT_EQ(page->caption, caption);
    EXPECT_EQ(page->parent, "PageControl1");
  }
  EXPECT_EQ(t.find("ScrollBoxEBILines")->parent, "tabEBILines");
  EXPECT_EQ(t.find("grpEBILinesDetail")->parent, "ScrollBoxEBILines");
  // The comparison is exact, so the space at either end and the doubled ampersand belong to the
  // caption.
  EXPECT_EQ(t.find("grpInfoRcvrAddress")->caption, " Information Receiver Address && Contact Information ");
  EXPECT_EQ(t.find("PatPCN")->parent, "grpPatientGeneral");
  EXPECT_EQ(t.rowCount(kLineRows), 4);
  EXPECT_EQ(t.row(kLineRows, 1).size(), 13u);
}

TEST(EligReqEntryControls, TagsCasesMasksAndBindings) {
  const auto& t = EligReqEntryControls();
  // Expected tag parts of one control, where 0 stands for no group or no lookup. The group of a
  // line row is 199 plus the row: ServiceType1 has 200, Mod42 (fourth modifier, row 2) has 201 and
  // EligDateFrom4 has 203. The first-row flag is expected just on the sampled controls of row 1.
  struct Case {
    const char* control;
    int group, lookup;
    bool birth, future, firstRow;
  };
  const Case cases[] = {
      {"PatPCN", 0, 1, false, false, false},          {"PatLastName", 0, 2, false, false, false},
      {"PatDOB", 0, 0, true, false, false},           {"SubDOB", 0, 0, true, false, false},
      {"ServiceType1", 200, 60, false, false, true},  {"ProcCode1", 200, 13, false, false, true},
      {"EligDateThru1", 200, 0, false, true, true},   {"Mod42", 201, 19, false, false, false},
      {"EligDateFrom4", 203, 0, false, true, false},  {"DiagCode3", 0, 15, false, false, false},
      {"DiagFacIDCode10", 0, 15, false, false, false}, {"InfoRcvrPrimaryID", 35, 9, false, false, false},
      {"InfoRcvrOrgName", 35, 10, false, false, false}, {"InfoSrcPrimaryID", 0, 5, false, false, false},
      {"InfoSrcMI", 0, 6, false, false, false},       {"PatSubEligDateThru2", 0, 0, false, true, false},
      {"InfoRcvrProvSpec", 0, 61, false, false, false},
  };
  for (const Case& c : cases) {
    const auto* s = t.find(c.control);
    ASSERT_NE(s, nullptr) << c.control;
    EXPECT_EQ(GetControlTagValue(s->tag, core::forms::tsGroup), c.group) << c.control;
    EXPECT_EQ(GetControlTagValue(s->tag, core::forms::tsLookupKind), c.lookup) << c.control;
    // Both ways are compared, so a flag that is set on a control that should not have it fails
    // too. Here PatDOB and SubDOB carry this one, while the eligibility dates carry the future
    // date flag instead.
    EXPECT_EQ(ControlTagHas(s->tag, core::forms::tsNoCenturyExpansion), c.birth) << c.control;
    EXPECT_EQ(ControlTagHas(s->tag, core::forms::tsFutureDateAllowed), c.future) << c.control;
    EXPECT_EQ(ControlTagHas(s->tag, core::forms::tsFirstRowOfGroup), c.firstRow) << c.control;
  }
  // These three must keep the case the user types, unlike PatLastName below, which is turned to
  // upper case.
  for (const char* keep : {"InfoRcvrAnsiComm1", "InfoRcvrAnsiComm2", "InfoRcvrAnsiComm3"})
    EXPECT_EQ(t.find(keep)->textCase, TextCase::Normal) << keep;
  EXPECT_EQ(t.find("InfoRcvrAnsiComm1")->length, 80);
  EXPECT_EQ(t.find("PatLastName")->textCase, TextCase::Upper);
  for (const char* zip : {"PatZip", "SubZip", "InfoRcvrZip"}) EXPECT_EQ(t.find(zip)->mask, kZipMask) << zip;
  EXPECT_EQ(t.find("InfoRcvrPhone")->cls, ControlClass::PhoneEdit);
  EXPECT_EQ(t.find("InfoRcvrProvRec")->cls, ControlClass::NumEdit);
  // The number in brackets is the screen row, not the modifier: Mod31 is modifier 3 of row 1,
  // hence EL_PRMOD3(1).
  EXPECT_EQ(t.find("Mod31")->linkedField, "EL_PRMOD3(1)");
  EXPECT_EQ(t.find("ServiceType4")->linkedField, "EL_SVTYPE(4)");
  // No row in brackets here: the additional information exists once on the form and shows the
  // current line, so its binding names just the column.
  EXPECT_EQ(t.find("DiagFacIDCode1")->linkedField, "EL_AICD01");
  EXPECT_EQ(t.find("InfoSrcLOB")->fieldName, "E_LOB");
}

TEST(EligReqEntryControls, ThePrefixesNameTheKindsTables) {
  for (const bool institutional : {true, false}) {
    const document::RequestKind& kind = document::RequestKindOf(institutional);
    claims::framework::LinkedBinding b;
    // The bracketed row counts from 1 and the resolved index from 0, so EL_SVTYPE(3) must give
    // rowIndex 2. The ASSERT guards the reads of b that follow.
    ASSERT_TRUE(claims::framework::TryResolveLinkedField(EligibilityPrefixes(kind), "EL_SVTYPE(3)", {}, b));
    EXPECT_EQ(b.table, kind.LinesTable);
    EXPECT_EQ(b.tableCode, kLinesTableCode);
    EXPECT_EQ(b.rowIndex, 2);
    ASSERT_TRUE(claims::framework::TryResolveLinkedField(EligibilityPrefixes(kind), "E_PCN", {}, b));
    EXPECT_EQ(b.table, kind.HeaderTable);
    // The C_ prefix is not among this form's prefixes, so the lookup must answer false instead of
    // falling back to the header table.
    EXPECT_FALSE(claims::framework::TryResolveLinkedField(EligibilityPrefixes(kind), "C_PCN", {}, b));
  }
}

}  // namespace
}  // namespace eligibility::entry

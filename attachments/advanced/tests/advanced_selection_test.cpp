/*
 * Tests the selection logic without widgets, for both dialogs. The first tests turn single values
 * into filter parts, then join several parts with a base and invert them. The next ones cover
 * clearing, the source of an empty thru date and the checks on OK, which read typed texts and may
 * rewrite them. The last test runs the field lookups against a fake that records the options it
 * was given and returns preset choices. Values are keyed by control name alone, so one
 * SelectionValues can serve both dialogs.
 */
#include "attachments/advanced/advanced_selection.h"

#include <gtest/gtest.h>

#include "platform/delphi/date_time.h"

namespace attachments::advanced {
namespace {

using D = SelectionDialog;

TDateTime Day(int y, int m, int d) { return platform::delphi::EncodeDate(y, m, d); }

// One control with one value, and the part expected from it. Rows with a text leave date at 0, and
// the test does not read it for them.
struct PartCase {
  D dialog;
  const char* control;
  const char* text;  // nullptr: a date control given the date below
  TDateTime date;
  const char* part;
};

// Sets a single control per case, so a part that lands on the wrong field or uses the wrong
// comparison shows up under that control's name.
TEST(AdvancedSelectionParts, EachControlMakesItsPart) {
  const TDateTime d = Day(2024, 3, 7);
  // Names are compared over the length of the typed text: "SMI" gives SUBSTR(...,1,3), so a thru
  // name includes all names that begin with it. A name with an apostrophe moves to double quotes.
  // The service range filters two different fields, M_SRVFRDT from below and M_SRVTODT from above.
  // Serials are compared as text, which works because six digits each sort like numbers; batches
  // go in without quotes, since as text "5" would sort after "12".
  const PartCase cases[] = {
      {D::PlanOfCare, "CSelPatientPCN", "PCN1", 0, "T_PCN='PCN1'"},
      {D::PlanOfCare, "CSelFromName", "SMI", 0, "SUBSTR(T_PTLNAME,1,3)>='SMI'"},
      {D::PlanOfCare, "CSelThruName", "SMITHSON", 0, "SUBSTR(T_PTLNAME,1,8)<='SMITHSON'"},
      {D::PlanOfCare, "CSelFromName", "O'BRIEN", 0, "SUBSTR(T_PTLNAME,1,7)>=\"O'BRIEN\""},
      {D::PlanOfCare, "CSelProviderID", "PROV1", 0, "(T_PROVID='PROV1')"},
      {D::PlanOfCare, "CSelSocFromDate", nullptr, d, "DTOS(T_SOC)>='20240307'"},
      {D::PlanOfCare, "CSelSocThruDate", nullptr, d, "DTOS(T_SOC)<='20240307'"},
      {D::PlanOfCare, "CSelCertFromFromDate", nullptr, d, "DTOS(T_CERTFR)>='20240307'"},
      {D::PlanOfCare, "CSelCertFromThruDate", nullptr, d, "DTOS(T_CERTFR)<='20240307'"},
      {D::PlanOfCare, "CSelCertToFromDate", nullptr, d, "DTOS(T_CERTTO)>='20240307'"},
      {D::PlanOfCare, "CSelCertToThruDate", nullptr, d, "DTOS(T_CERTTO)<='20240307'"},
      {D::PlanOfCare, "CSelEntryFromDate", nullptr, d, "DTOS(T_ADDDT)>='20240307'"},
      {D::PlanOfCare, "CSelEntryThruDate", nullptr, d, "DTOS(T_ADDDT)<='20240307'"},
      {D::PlanOfCare, "CSelModedFromDate", nullptr, d, "DTOS(T_CHGDT)>='20240307'"},
      {D::PlanOfCare, "CSelModedThruDate", nullptr, d, "DTOS(T_CHGDT)<='20240307'"},
      {D::PlanOfCare, "CSelUserID", "ADMIN", 0, "T_USERID='ADMIN'"},
      {D::MedicalAttachment, "CSelPatientPCN", "PCN1", 0, "M_PCN='PCN1'"},
      {D::MedicalAttachment, "CSelFromName", "JO", 0, "SUBSTR(M_PTLNAME,1,2)>='JO'"},
      {D::MedicalAttachment, "CSelThruName", "JONES", 0, "SUBSTR(M_PTLNAME,1,5)<='JONES'"},
      {D::MedicalAttachment, "CSelPayerID", "PAY01", 0, "M_PAYID='PAY01'"},
      {D::MedicalAttachment, "CSelProviderID", "PROV1", 0, "(M_PROVID='PROV1')"},
      {D::MedicalAttachment, "CSelServFromDate", nullptr, d, "DTOS(M_SRVFRDT)>='20240307'"},
      {D::MedicalAttachment, "CSelServThruDate", nullptr, d, "DTOS(M_SRVTODT)<='20240307'"},
      {D::MedicalAttachment, "CSelEntryFromDate", nullptr, d, "DTOS(M_ADDDT)>='20240307'"},
      {D::MedicalAttachment, "CSelEntryThruDate", nullptr, d, "DTOS(M_ADDDT)<='20240307'"},
      {D::MedicalAttachment, "CSelTransmitFromDate", nullptr, d, "DTOS(M_XMITDT)>='20240307'"},
      {D::MedicalAttachment, "CSelTransmitThruDate", nullptr, d, "DTOS(M_XMITDT)<='20240307'"},
      {D::MedicalAttachment, "CSelTransmitFromSerialNo", "000123", 0, "M_SERIAL>='000123'"},
      {D::MedicalAttachment, "CSelTransmitThruSerialNo", "000200", 0, "M_SERIAL<='000200'"},
      {D::MedicalAttachment, "CSelTransmitFromBatch", "5", 0, "M_BATCH>=5"},
      {D::MedicalAttachment, "CSelTransmitThruBatch", "12", 0, "M_BATCH<=12"},
      {D::MedicalAttachment, "CSelTOB", "33", 0, "SUBSTR(M_TOB,1,2)='33'"},
      {D::MedicalAttachment, "CSelTOB", "331", 0, "M_TOB='331'"},
      {D::MedicalAttachment, "CSelUserID", "ADMIN", 0, "M_USERID='ADMIN'"},
  };
  // Starts from fresh values each time, so a value from one case cannot add a part to the next.
  for (const PartCase& c : cases) {
    SelectionValues v;
    if (c.text)
      v.SetText(c.control, c.text);
    else
      v.SetDate(c.control, c.date);
    const auto parts = ExpressionParts(c.dialog, v);
    // An assertion, because the next line reads parts[0].
    ASSERT_EQ(parts.size(), 1u) << c.control;
    EXPECT_EQ(parts[0], c.part) << c.control;
    EXPECT_TRUE(FilterActive(c.dialog, v)) << c.control;
  }
}

// Covers texts that quotes cannot hold. With both ' and " inside, the literal moves to square
// brackets; a ] in the text rules those out as well.
TEST(AdvancedSelectionParts, BothQuoteKindsStayOneLiteral) {
  SelectionValues v;
  v.SetText("CSelUserID", "A'B\"C");
  const auto parts = ExpressionParts(D::PlanOfCare, v);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], "T_USERID=[A'B\"C]");
  v.SetText("CSelUserID", "A'B\"C]D");
  const auto all = ExpressionParts(D::PlanOfCare, v);
  ASSERT_EQ(all.size(), 1u);
  // Neither delimiter alone can hold it: the literal is pieced together.
  EXPECT_EQ(all[0].rfind("T_USERID=", 0), 0u);
  // Only the joining by + is checked, not where the text is split, so the way of cutting it may
  // change.
  EXPECT_NE(all[0].find('+'), std::string::npos);
}

// The values are set in another order than the dialog's, to show that the layout decides the order
// of the parts: patient, entry date, then user.
TEST(AdvancedSelectionParts, OrderJoinAndInvert) {
  SelectionValues v;
  v.SetText("CSelUserID", "ADMIN");
  v.SetText("CSelPatientPCN", "P1");
  v.SetDate("CSelEntryFromDate", Day(2024, 1, 2));
  v.SetText("CSelProviderID", "   ");  // blanks only: not set
  const auto parts = ExpressionParts(D::PlanOfCare, v);
  // Four values were set but only three count, as a text of blanks makes no part.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(JoinFilter("(T_POCNUM>0)", parts, false),
            "(T_POCNUM>0).AND.T_PCN='P1'.AND.DTOS(T_ADDDT)>='20240102'.AND.T_USERID='ADMIN'");
  // The .NOT. covers the joined parts only, while the base stays outside it in its own
  // parentheses. Records outside the base therefore stay out when the filter is inverted.
  EXPECT_EQ(JoinFilter("(T_POCNUM>0)", parts, true),
            "((T_POCNUM>0)).AND.(.NOT.(T_PCN='P1'.AND.DTOS(T_ADDDT)>='20240102'.AND.T_USERID='ADMIN'))");
  // With no parts the invert flag has no effect; otherwise an empty .NOT.() would end up in the
  // expression.
  EXPECT_EQ(JoinFilter("(T_POCNUM>0)", {}, true), "(T_POCNUM>0)");
}

// If the invert box alone counted as a filter, a dialog without criteria would look active while
// producing no parts.
TEST(AdvancedSelectionValues, InvertAloneIsNoFilterAndClearEmptiesAll) {
  for (D dialog : {D::PlanOfCare, D::MedicalAttachment}) {
    SelectionValues v;
    v.invert = true;
    EXPECT_FALSE(FilterActive(dialog, v));
    EXPECT_TRUE(ExpressionParts(dialog, v).empty());
    v.SetText("CSelUserID", "X");
    v.Clear();
    EXPECT_FALSE(v.invert);
    EXPECT_FALSE(FilterActive(dialog, v));
  }
}

// Lists each date range of the two dialogs as dialog, thru control and from control.
TEST(AdvancedSelectionLayout, ThruDatesTakeTheirFromDate) {
  const std::pair<D, std::pair<const char*, const char*>> ranges[] = {
      {D::PlanOfCare, {"CSelSocThruDate", "CSelSocFromDate"}},
      {D::PlanOfCare, {"CSelCertFromThruDate", "CSelCertFromFromDate"}},
      {D::PlanOfCare, {"CSelCertToThruDate", "CSelCertToFromDate"}},
      {D::PlanOfCare, {"CSelEntryThruDate", "CSelEntryFromDate"}},
      {D::PlanOfCare, {"CSelModedThruDate", "CSelModedFromDate"}},
      {D::MedicalAttachment, {"CSelServThruDate", "CSelServFromDate"}},
      {D::MedicalAttachment, {"CSelEntryThruDate", "CSelEntryFromDate"}},
      {D::MedicalAttachment, {"CSelTransmitThruDate", "CSelTransmitFromDate"}},
  };
  // The optional holds a string_view, so this compares the characters and not the addresses of the
  // names.
  for (const auto& [dialog, pair] : ranges) EXPECT_EQ(ThruDateSource(dialog, pair.first), pair.second);
  // Ranges of names and serials have no source: only dates are pre-filled, so an empty thru text
  // stays an open end.
  EXPECT_FALSE(ThruDateSource(D::PlanOfCare, "CSelThruName"));
  EXPECT_FALSE(ThruDateSource(D::MedicalAttachment, "CSelTransmitThruSerialNo"));
  // The dialog publishes this number as its HelpContext property, so a change here leads to
  // another help page.
  EXPECT_EQ(Layout(D::PlanOfCare).helpTopic, 73);
  EXPECT_EQ(Layout(D::MedicalAttachment).helpTopic, 87);
}

// Each case fills the four range fields of the attachment dialog; focus names the control the
// refusal must point to.
TEST(AdvancedSelectionChecks, SerialsThenBatches) {
  struct Case {
    const char *serialFrom, *serialThru, *batchFrom, *batchThru;
    const char* focus;  // nullptr: accepted
  };
  // Empty fields pass, as a range may be open at either end. "1000000" is refused because it has
  // seven digits and a serial is written with six. Errors in a thru field still point to the from
  // field, as for the batch "-1". With "0" in both ranges the serial is reported, since it is
  // checked first.
  const Case cases[] = {
      {"123", "", "", "", nullptr},
      {"0", "", "", "", "CSelTransmitFromSerialNo"},
      {"", "1000000", "", "", "CSelTransmitFromSerialNo"},
      {"12A", "", "", "", "CSelTransmitFromSerialNo"},
      {"0", "", "0", "", "CSelTransmitFromSerialNo"},  // serials first
      {"", "", "0", "", "CSelTransmitFromBatch"},
      {"", "", "", "-1", "CSelTransmitFromBatch"},
      {"", "", "5", "", nullptr},
  };
  for (const Case& c : cases) {
    // Built anew for each case, because CheckOnOk takes the map by reference and rewrites serials
    // that pass.
    std::map<std::string, std::string, std::less<>> texts{{"CSelTransmitFromSerialNo", c.serialFrom},
                                                          {"CSelTransmitThruSerialNo", c.serialThru},
                                                          {"CSelTransmitFromBatch", c.batchFrom},
                                                          {"CSelTransmitThruBatch", c.batchThru}};
    const auto refusal = CheckOnOk(D::MedicalAttachment, texts);
    if (!c.focus) {
      EXPECT_FALSE(refusal) << c.serialFrom << c.batchFrom;
      continue;
    }
    // Stops here if nothing was refused, as the next line reads through the optional.
    ASSERT_TRUE(refusal) << c.serialFrom << c.serialThru << c.batchFrom << c.batchThru;
    EXPECT_EQ(refusal->focus, c.focus);
  }
  std::map<std::string, std::string, std::less<>> texts{{"CSelTransmitFromSerialNo", "123"}};
  ASSERT_FALSE(CheckOnOk(D::MedicalAttachment, texts));
  // The zeros in front matter for the filter, which compares serials as text: "000123" sorts
  // before "000200", while a bare "123" would not.
  EXPECT_EQ(texts["CSelTransmitFromSerialNo"], "000123");
  // The plan of care dialog has no serials to check.
  std::map<std::string, std::string, std::less<>> poc{{"CSelTransmitFromSerialNo", "0"}};
  // The same "0" that the attachment dialog refuses passes here, so the serial check depends on
  // the dialog and not on the name being in the map.
  EXPECT_FALSE(CheckOnOk(D::PlanOfCare, poc));
}

// 13 cannot be a month and 45 cannot be a day. Unlike the serials, a bad date sends the focus to
// the very control that holds it, here the thru date.
TEST(AdvancedSelectionChecks, UnreadableDateIsRefused) {
  std::map<std::string, std::string, std::less<>> texts{{"CSelEntryThruDate", "13/45/20"}};
  const auto refusal = CheckOnOk(D::PlanOfCare, texts);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->focus, "CSelEntryThruDate");
}

}  // namespace
}  // namespace attachments::advanced

#include "claims/operations/list/advanced/tests/fake_advanced_filter_lookups.h"

namespace attachments::advanced {
namespace {

using claims::operations::list::advanced::FakeLookups;

// Runs the kinds in turn on one set of values, so later steps build on what earlier ones wrote.
// Every run that should succeed is asserted, because the checks after it read its result.
TEST(SelectionLookups, EachKindFillsItsFieldFromItsReferenceDialog) {
  FakeLookups f;
  // The blanks at the end stand for padded table fields; the values written back must come without
  // them.
  f.patient.PCN = "PCN77   ";
  f.patient.LastName = "O'BRIEN  ";
  f.patient.FirstName = "ANN";
  SelectionLookup lookup(f);
  SelectionValues v;
  v.SetText("CSelPatientPCN", "PC");
  ASSERT_TRUE(lookup.Run(SelectionDialog::MedicalAttachment, "CSelPatientPCN", v));
  EXPECT_EQ(v.Text("CSelPatientPCN"), "PCN77");
  EXPECT_TRUE(f.institutionalPatient);
  // The patient lookup by PCN asks for sort order 1 and by name for 0, though both use the same
  // dialog. The text typed before the lookup, "PC", is its starting point.
  EXPECT_EQ(f.patientOptions.SortOrder, 1);
  EXPECT_EQ(f.patientOptions.StartPCN, "PC");

  // The from name fills the thru name only while that is empty.
  ASSERT_TRUE(lookup.Run(SelectionDialog::PlanOfCare, "CSelFromName", v));
  EXPECT_EQ(f.patientOptions.SortOrder, 0);
  EXPECT_EQ(v.Text("CSelFromName"), "O'BRIEN");
  EXPECT_EQ(v.Text("CSelThruName"), "O'BRIEN");
  // A different name makes the rule visible: the second from lookup must leave the thru name at
  // O'BRIEN, while a lookup on the thru field itself replaces it.
  f.patient.LastName = "SMITH";
  ASSERT_TRUE(lookup.Run(SelectionDialog::PlanOfCare, "CSelFromName", v));
  EXPECT_EQ(v.Text("CSelThruName"), "O'BRIEN");
  ASSERT_TRUE(lookup.Run(SelectionDialog::PlanOfCare, "CSelThruName", v));
  EXPECT_EQ(v.Text("CSelThruName"), "SMITH");

  ASSERT_TRUE(lookup.Run(SelectionDialog::MedicalAttachment, "CSelPayerID", v));
  EXPECT_EQ(v.Text("CSelPayerID"), "MCR01");
  // The payer list is limited to institutional payers.
  EXPECT_TRUE(f.payerOptions.Institutional);
  EXPECT_FALSE(f.payerOptions.Professional);
  EXPECT_EQ(f.payerOptions.SortOrder, 1);

  // Run twice on purpose. The first run finds the field empty and sorts by name; it writes HOSP1,
  // so the second run switches to sort order 1 and starts at that key.
  ASSERT_TRUE(lookup.Run(SelectionDialog::PlanOfCare, "CSelProviderID", v));
  EXPECT_EQ(f.providerOptions.SortOrder, 0);  // by name while empty
  EXPECT_TRUE(f.providerOptions.ShowSortPanel);
  ASSERT_TRUE(lookup.Run(SelectionDialog::PlanOfCare, "CSelProviderID", v));
  EXPECT_EQ(f.providerOptions.SortOrder, 1);
  EXPECT_EQ(f.providerOptions.StartKey, "HOSP1");

  v.SetText("CSelTOB", "33");
  ASSERT_TRUE(lookup.Run(SelectionDialog::MedicalAttachment, "CSelTOB", v));
  EXPECT_EQ(f.tobStart, "33");
  EXPECT_EQ(v.Text("CSelTOB"), "111");

  // No lookup on the plan of care's missing fields or on plain ones.
  f.calls.clear();
  // The plan of care dialog has no payer field, so the name finds no lookup there, although the
  // attachment dialog has one. The empty call list shows that no reference dialog was opened.
  EXPECT_FALSE(lookup.Run(SelectionDialog::PlanOfCare, "CSelPayerID", v));
  EXPECT_FALSE(lookup.Run(SelectionDialog::MedicalAttachment, "CSelUserID", v));
  EXPECT_TRUE(f.calls.empty());

  // A cancelled lookup changes nothing.
  f.choose = false;
  // The type of bill reports a cancel by an empty result, so the fake needs this besides the
  // choose flag.
  f.tob = "";
  const SelectionValues before = v;
  // Uses the attachment dialog because it has all five lookup kinds.
  for (const char* c : {"CSelPatientPCN", "CSelFromName", "CSelPayerID", "CSelProviderID", "CSelTOB"})
    EXPECT_FALSE(lookup.Run(SelectionDialog::MedicalAttachment, c, v)) << c;
  // Compares the whole map, so a lookup that returned false but still changed another field would
  // be caught.
  EXPECT_EQ(v.texts, before.texts);
}

}  // namespace
}  // namespace attachments::advanced

/*
 * Describes the advanced filter form as data, in an institutional and a professional variant:
 * which controls it has, where they sit in a four-column grid, and which criteria member each text
 * or date control belongs to. The control tables are built once by code, while the criteria tables
 * are constants that refer to the controls by name. Those names are the only link between the two,
 * so a control renamed in one place must be renamed in the other, and in the focus names the
 * filter checks return.
 */
#include "claims/operations/list/advanced/advanced_filter_controls.h"

#include <string>

#include "core/forms/control_tag.h"

namespace claims::operations::list::advanced {

namespace {

using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;
using framework::GridPlace;
using framework::TextCase;
using C = ClaimListAdvancedCriteria;

// Passed for the controls that take input, which leaves their numbering to the table instead of
// fixing numbers here.
constexpr int kNext = ControlTable::kNextTabOrder;

void Label(ControlTable& t, std::string name, std::string caption, int row, int column) {
  t.add(ControlSpec{.name = std::move(name), .cls = ControlClass::Label, .place = GridPlace{row, column},
                    .caption = std::move(caption)});
}

// The lookup kind travels in the control's tag; the default 0 is used by the boxes that name no
// lookup. Input is upper case in each of these boxes.
void Edit(ControlTable& t, std::string name, int row, int column, int length, std::string linkedField = {},
          int lookupKind = 0, int columnSpan = 1) {
  t.add(ControlSpec{.name = std::move(name), .cls = ControlClass::Edit, .tabOrder = kNext,
                    .place = GridPlace{row, column, 1, columnSpan},
                    .tag = core::forms::MakeControlTag(0, lookupKind), .linkedField = std::move(linkedField),
                    .length = length, .textCase = TextCase::Upper});
}

void DateEdit(ControlTable& t, std::string name, int row, int column) {
  t.add(ControlSpec{.name = std::move(name), .cls = ControlClass::DateEdit, .tabOrder = kNext,
                    .place = GridPlace{row, column}});
}

// A labelled from/thru pair of one row.
void Range(ControlTable& t, std::string_view stem, const char* caption, int row, bool dates, int length = 0) {
  // The stem makes all four names, and the two kinds place it differently: "Serv" with dates gives
  // CSelServFromDate and CSelServThruDate, while "SerialNo" without gives CSelTransmitFromSerialNo
  // and CSelTransmitThruSerialNo. The criteria tables below spell these names out, so a changed
  // stem or pattern must be changed there too.
  const std::string s(stem);
  Label(t, "lbl" + s, caption, row, 0);
  Label(t, "lbl" + s + "To", "to", row, 2);
  const std::string from = dates ? "CSel" + s + "FromDate" : "CSelTransmitFrom" + s;
  const std::string thru = dates ? "CSel" + s + "ThruDate" : "CSelTransmitThru" + s;
  if (dates) {
    DateEdit(t, from, row, 1);
    DateEdit(t, thru, row, 3);
  } else {
    Edit(t, from, row, 1, length);
    Edit(t, thru, row, 3, length);
  }
}

ControlTable Build(bool professional) {
  ControlTable t{std::string(AdvancedFilterFormName(professional))};
  // Counts grid rows as they fill: the last control placed in a row carries the increment, or a
  // separate statement does. A control added after that one would land a row too low. Both
  // variants agree up to the batch row, row 9; the type of bill then takes row 10 in the
  // institutional form, so its source box is in row 11 and the professional one in row 10.
  int row = 0;
  Label(t, "lblPatientPCN", "Patient PCN:", row, 0);
  Edit(t, "CSelPatientPCN", row++, 1, 20, "PAT_PCN", lkPatientByPcn, 3);
  Label(t, "lblPatientName", "Patient Last,First Name:", row, 0);
  Label(t, "lblPatientNameTo", "to", row, 2);
  Edit(t, "CSelFromName", row, 1, 60, "PAT_LNAME", lkPatientByName);
  Edit(t, "CSelThruName", row++, 3, 60, "PAT_LNAME", lkPatientByName);
  Label(t, "lblPayerID", "Payer ID:", row, 0);
  Edit(t, "CSelPayerID", row++, 1, 9, "PAYERID", lkPayer);
  if (professional) {
    Label(t, "lblBillProvider", "Billing Provider:", row, 0);
    Edit(t, std::string(kBillProvider), row, 1, 15, "PROVID", lkProvider);
    // Holds the record sequence that goes with the provider text; the filter checks refuse a text
    // whose sequence is 0. It is given no tab order, unlike the edit beside it.
    t.add(ControlSpec{.name = std::string(kBillProviderRecSeq), .cls = ControlClass::NumEdit, .place = GridPlace{row, 2},
                      .length = 8, .decimals = 0});
    ++row;
  } else {
    Label(t, "lblProviderID", "Provider ID:", row, 0);
    Edit(t, "CSelProviderID", row++, 1, 15, "PROVID", lkProvider);
  }
  Range(t, "Serv", "Service From Date:", row++, true);
  Range(t, "Entry", "Entry Date:", row++, true);
  Range(t, "Transmit", "Transmit Date:", row++, true);
  Range(t, "Paid", "Paid Date:", row++, true);
  // Six characters fit the largest serial the checks accept, 999999, and the padded form they
  // write back. The two characters of the batch box allow numbers up to 99.
  Range(t, "SerialNo", "Transmit Serial No.", row++, false, 6);
  Range(t, "Batch", "Transmit Batch No.", row++, false, 2);
  if (!professional) {
    Label(t, "lblTOB", "TOB:", row, 0);
    Edit(t, "CSelTOB", row, 1, 3, "TOB", lkTypeOfBill);
    // The increment sits in this hint because it is the last control of the row; the label and the
    // edit before it still need the unchanged number.
    t.add(ControlSpec{.name = "lblTOBHint", .cls = ControlClass::Label, .place = GridPlace{row++, 2, 1, 2},
                      .caption = "(specify either 2 or 3 position)"});
  }
  Label(t, "lblSource", "Source:", row, 0);
  Edit(t, "CSelSource", row++, 1, 1, "SOURCE");
  Label(t, "lblMedia", "Media:", row, 0);
  Edit(t, "CSelMedia", row++, 1, 1, "MEDIA");
  Label(t, "lblUserID", "User ID:", row, 0);
  // The user-ID box filters CLERK, so its list values and field reference are CLERK's.
  Edit(t, "CSelUserID", row++, 1, 10, "CLERK");
  Label(t, std::string(kAltStatusLabel), "Alt. Status:", row, 0);
  Edit(t, std::string(kAltStatus), row++, 1, 3, "STATUS2");
  Label(t, "lblUnpaidAge", "Unpaid claims older than", row, 0);
  Edit(t, std::string(kUnpaidAge), row, 1, 5);
  // Column 2 of this row holds the up-down, which is no data control.
  Label(t, "lblUnpaidAgeDays", "days (zero to disable)", row++, 3);
  // Spans all four columns and closes the form, so the row is not advanced any more.
  t.add(ControlSpec{.name = std::string(kInvert), .cls = ControlClass::CheckBox, .tabOrder = kNext,
                    .place = GridPlace{row, 0, 1, 4},
                    .caption = "Invert filter logic (creates an \"all except\" filter)"});
  return t;
}

// Ties each control name to the criteria member it belongs to. The unpaid days, the invert box and
// the provider's record sequence are in neither text table, so code that walks these tables does
// not reach them.
constexpr TextCriterion kInstitutionalTexts[] = {
    {"CSelPatientPCN", &C::patientPcn},
    {"CSelFromName", &C::fromName},
    {"CSelThruName", &C::thruName},
    {"CSelPayerID", &C::payerId},
    {"CSelProviderID", &C::provider},
    {"CSelTransmitFromSerialNo", &C::transmitSerialFrom},
    {"CSelTransmitThruSerialNo", &C::transmitSerialThru},
    {"CSelTransmitFromBatch", &C::transmitBatchFrom},
    {"CSelTransmitThruBatch", &C::transmitBatchThru},
    {"CSelTOB", &C::typeOfBill},
    {"CSelSource", &C::source},
    {"CSelMedia", &C::media},
    {"CSelUserID", &C::userId},
    {kAltStatus, &C::alternateStatus},
};

// Has 13 entries against 14 above: there is no type of bill, and the provider member is tied to
// the billing provider box instead. A criterion common to both forms has to be added to both
// arrays.
constexpr TextCriterion kProfessionalTexts[] = {
    {"CSelPatientPCN", &C::patientPcn},
    {"CSelFromName", &C::fromName},
    {"CSelThruName", &C::thruName},
    {"CSelPayerID", &C::payerId},
    {kBillProvider, &C::provider},
    {"CSelTransmitFromSerialNo", &C::transmitSerialFrom},
    {"CSelTransmitThruSerialNo", &C::transmitSerialThru},
    {"CSelTransmitFromBatch", &C::transmitBatchFrom},
    {"CSelTransmitThruBatch", &C::transmitBatchThru},
    {"CSelSource", &C::source},
    {"CSelMedia", &C::media},
    {"CSelUserID", &C::userId},
    {kAltStatus, &C::alternateStatus},
};

// One table serves both forms, because the date rows are built for either variant with the same
// names.
constexpr DateCriterion kDates[] = {
    {"CSelServFromDate", &C::serviceFrom},         {"CSelServThruDate", &C::serviceThru},
    {"CSelEntryFromDate", &C::entryFrom},          {"CSelEntryThruDate", &C::entryThru},
    {"CSelTransmitFromDate", &C::transmitFrom},    {"CSelTransmitThruDate", &C::transmitThru},
    {"CSelPaidFromDate", &C::paidFrom},            {"CSelPaidThruDate", &C::paidThru},
};

// Pairs the two ends of each date row by name; a new date range needs an entry here as well as two
// in the table above.
constexpr DatePair kDatePairs[] = {
    {"CSelServFromDate", "CSelServThruDate"},
    {"CSelEntryFromDate", "CSelEntryThruDate"},
    {"CSelTransmitFromDate", "CSelTransmitThruDate"},
    {"CSelPaidFromDate", "CSelPaidThruDate"},
};

}  // namespace

std::string_view AdvancedFilterFormName(bool professional) {
  return professional ? "Tfrm1500AdvSelect" : "TfrmUB92AdvSelect";
}

// Both tables are built on the first call, whichever is asked for, and live until the program
// ends, so callers may keep the reference.
const ControlTable& AdvancedFilterControls(bool professional) {
  static const ControlTable institutional = Build(false);
  static const ControlTable professionalTable = Build(true);
  return professional ? professionalTable : institutional;
}

std::span<const TextCriterion> AdvancedTextCriteria(bool professional) {
  // The arrays differ in length, so a conditional expression would turn them into plain pointers
  // and lose the sizes the span needs.
  if (professional) return kProfessionalTexts;
  return kInstitutionalTexts;
}

std::span<const DateCriterion> AdvancedDateCriteria() { return kDates; }

std::span<const DatePair> AdvancedDatePairs() { return kDatePairs; }

std::string_view AdvancedProviderControl(bool professional) {
  // Must name the same control as the provider entry in the matching text table.
  return professional ? kBillProvider : std::string_view("CSelProviderID");
}

}  // namespace claims::operations::list::advanced

/*
 * Describes the advanced filter dialogs of the plan of care and medical attachment lists as rows
 * of controls, and turns what is entered into a filter expression. The rows are the one source the
 * rest walks: checks, lookups and expression building find their fields through the control names,
 * which also key the entered values. CheckOnOk belongs before ExpressionParts, which silently
 * leaves out a batch number it cannot read. JoinFilter then adds the parts to the list's own
 * filter, while SelectionLookup writes picked values back under the same control names.
 */
#include "attachments/advanced/advanced_selection.h"

#include "claims/operations/list/advanced/advanced_filter_checks.h"
#include "claims/operations/list/advanced/advanced_filter_lookups.h"
#include "common/text_util.h"
#include "dbaccess/expr_quote.h"
#include "dbaccess/typed_text.h"
#include "platform/delphi/format_date_time.h"

namespace attachments::advanced {

namespace {

using dbaccess::QuoteExprText;
using K = PartKind;
using L = LookupKind;

// Both ends test the same field unless thruField is given. The service date uses that: its from
// date is held against M_SRVFRDT and its thru date against M_SRVTODT, so a record has to lie
// within the range with both its dates.
SelectionRow Range(std::string_view label, std::string_view from, std::string_view thru, std::string_view field,
                   FieldKind kind, int maxLength, LookupKind lookup, PartKind fromPart, PartKind thruPart,
                   std::string_view thruField = {}) {
  return SelectionRow{label, ControlPart{from, field, fromPart},
                      ControlPart{thru, thruField.empty() ? field : thruField, thruPart}, kind, maxLength, lookup};
}

// The one builder of date rows, and it gives them both ends; CheckOnOk counts on that.
SelectionRow DateRange(std::string_view label, std::string_view from, std::string_view thru, std::string_view field,
                       std::string_view thruField = {}) {
  return Range(label, from, thru, field, FieldKind::Date, 0, L::None, K::DateFrom, K::DateThru, thruField);
}

// A row with one control and no thru part, so code that walks the rows has to test thru first.
SelectionRow Single(std::string_view label, std::string_view control, std::string_view field, int maxLength,
                    LookupKind lookup, PartKind part = K::Equal) {
  return SelectionRow{label, ControlPart{control, field, part}, std::nullopt, FieldKind::Text, maxLength, lookup};
}

// The order of the rows is also the order of the parts in the filter expression.
SelectionLayout PlanOfCareLayout() {
  return {"TfrmPocAdvSelect",
          "Advanced Plan of Care List Filter Criteria",
          " Enter Filter Criteria  (press <F2> for lookup on applicable fields) ",
          73,
          {Single("Patient PCN:", "CSelPatientPCN", "T_PCN", 20, L::PatientByPcn),
           Range("Patient Last Name:", "CSelFromName", "CSelThruName", "T_PTLNAME", FieldKind::Text, 20,
                 L::PatientByName, K::NameFrom, K::NameThru),
           Single("Provider ID:", "CSelProviderID", "T_PROVID", 15, L::InstitutionalProvider, K::EqualParen),
           DateRange("Start of Care Date:", "CSelSocFromDate", "CSelSocThruDate", "T_SOC"),
           DateRange("Cert. From Date:", "CSelCertFromFromDate", "CSelCertFromThruDate", "T_CERTFR"),
           DateRange("Cert. To Date:", "CSelCertToFromDate", "CSelCertToThruDate", "T_CERTTO"),
           DateRange("Entry Date:", "CSelEntryFromDate", "CSelEntryThruDate", "T_ADDDT"),
           DateRange("Last Modified Date:", "CSelModedFromDate", "CSelModedThruDate", "T_CHGDT"),
           Single("User ID:", "CSelUserID", "T_USERID", 10, L::None)}};
}

// Some of these control names appear again as literals in CheckOnOk and SelectionLookup::Run; a
// renamed control has to change there as well, or its text reads as empty.
SelectionLayout MedicalAttachmentLayout() {
  return {"TfrmMedicalAttachAdvSelect",
          "Advanced Medical Attachment List Filter Criteria",
          " Enter Filter Criteria  (press <F2> for lookup on most fields) ",
          87,
          {Single("Patient PCN:", "CSelPatientPCN", "M_PCN", 20, L::PatientByPcn),
           Range("Patient Last Name:", "CSelFromName", "CSelThruName", "M_PTLNAME", FieldKind::Text, 20,
                 L::PatientByName, K::NameFrom, K::NameThru),
           Single("Payer ID:", "CSelPayerID", "M_PAYID", 9, L::Payer),
           Single("Provider ID:", "CSelProviderID", "M_PROVID", 15, L::InstitutionalProvider, K::EqualParen),
           DateRange("Service Date:", "CSelServFromDate", "CSelServThruDate", "M_SRVFRDT", "M_SRVTODT"),
           DateRange("Entry Date:", "CSelEntryFromDate", "CSelEntryThruDate", "M_ADDDT"),
           DateRange("Transmit Date:", "CSelTransmitFromDate", "CSelTransmitThruDate", "M_XMITDT"),
           Range("Transmit Serial No.", "CSelTransmitFromSerialNo", "CSelTransmitThruSerialNo", "M_SERIAL",
                 FieldKind::Text, 6, L::None, K::TextFrom, K::TextThru),
           Range("Transmit Batch No.", "CSelTransmitFromBatch", "CSelTransmitThruBatch", "M_BATCH", FieldKind::Text,
                 2, L::None, K::NumberFrom, K::NumberThru),
           Single("TOB:", "CSelTOB", "M_TOB", 3, L::TypeOfBill, K::TypeOfBill),
           Single("User ID:", "CSelUserID", "M_USERID", 10, L::None)}};
}

// Gives the same eight digits as DTOS() in the expression, so comparing as text follows the
// calendar: 2 January 2024 becomes 20240102.
std::string Dtos(TDateTime d) { return platform::delphi::FormatDateTime("yyyymmdd", d); }

// A text counts as set when anything but blanks was typed; the blanks
// behind it are not part of the value.
std::string SetText(const SelectionValues& values, std::string_view control) {
  // Only the right side is trimmed; leading blanks stay part of the value that is compared.
  return std::string(common::TrimRightView(values.Text(control)));
}

// Adds at most one part, and none for a control that is not set. Dates are settled first and
// return, so the switch deals with text alone.
void AddPart(const ControlPart& c, FieldKind kind, const SelectionValues& values, std::vector<std::string>& parts) {
  const std::string field(c.field);
  if (kind == FieldKind::Date) {
    const TDateTime d = values.Date(c.control);
    if (d == 0) return;
    parts.push_back("DTOS(" + field + ")" + (c.part == K::DateFrom ? ">=" : "<=") + "'" + Dtos(d) + "'");
    return;
  }
  const std::string v = SetText(values, c.control);
  if (common::TrimView(v).empty()) return;
  switch (c.part) {
    case K::Equal: parts.push_back(field + "=" + QuoteExprText(v)); break;
    case K::EqualParen: parts.push_back("(" + field + "=" + QuoteExprText(v) + ")"); break;
    // Compares only as many characters as were typed. With SM at both ends the test is on
    // SUBSTR(T_PTLNAME,1,2), so SMITH is found; compared over the whole field, SMITH would sort
    // after SM and be lost at the thru end.
    case K::NameFrom:
    case K::NameThru:
      parts.push_back("SUBSTR(" + field + ",1," + std::to_string(v.size()) + ")" + (c.part == K::NameFrom ? ">=" : "<=") +
                      QuoteExprText(v));
      break;
    // Serial numbers are compared as text over the whole field, unlike the batch numbers below.
    case K::TextFrom: parts.push_back(field + ">=" + QuoteExprText(v)); break;
    case K::TextThru: parts.push_back(field + "<=" + QuoteExprText(v)); break;
    case K::NumberFrom:
    case K::NumberThru:
      // Only a number goes in unquoted; the OK check refuses anything else.
      if (const auto n = claims::operations::list::advanced::ReadWholeNumber(v))
        parts.push_back(field + (c.part == K::NumberFrom ? ">=" : "<=") + std::to_string(*n));
      break;
    case K::TypeOfBill:
      // Two characters leave the third open: 13 is held against the first two of M_TOB and so
      // finds 131 and 137, while 131 is compared with the field itself.
      parts.push_back(v.size() == 2 ? "SUBSTR(" + field + ",1,2)=" + QuoteExprText(v) : field + "=" + QuoteExprText(v));
      break;
    // Date rows have returned above, so these add nothing; they are listed so that the switch
    // names each kind.
    case K::DateFrom:
    case K::DateThru: break;
  }
}

}  // namespace

// Both layouts are built once and live until the program ends, so references to their rows and
// names stay valid after the call.
const SelectionLayout& Layout(SelectionDialog dialog) {
  static const SelectionLayout poc = PlanOfCareLayout();
  static const SelectionLayout attach = MedicalAttachmentLayout();
  return dialog == SelectionDialog::PlanOfCare ? poc : attach;
}

// A control that was never set reads as empty, the same as one set to an empty text, so callers
// need no separate test.
std::string SelectionValues::Text(std::string_view control) const {
  const auto it = texts.find(control);
  return it == texts.end() ? std::string() : it->second;
}

// Zero means no date, for a missing control as well; AddPart and FilterActive both rely on it.
TDateTime SelectionValues::Date(std::string_view control) const {
  const auto it = dates.find(control);
  return it == dates.end() ? 0 : it->second;
}

void SelectionValues::SetText(std::string_view control, std::string text) { texts[std::string(control)] = std::move(text); }

void SelectionValues::SetDate(std::string_view control, TDateTime date) { dates[std::string(control)] = date; }

// The inversion goes too, or it would turn round the next criteria entered.
void SelectionValues::Clear() {
  texts.clear();
  dates.clear();
  invert = false;
}

// Uses the same idea of "set" as AddPart: a date other than zero or a text that is not all blanks.
// The invert flag alone does not make a filter active, just as JoinFilter ignores it when there
// are no parts.
bool FilterActive(SelectionDialog dialog, const SelectionValues& values) {
  for (const SelectionRow& row : Layout(dialog).rows)
    for (const ControlPart* c : {&row.from, row.thru ? &*row.thru : nullptr}) {
      if (!c) continue;
      if (row.kind == FieldKind::Date ? values.Date(c->control) != 0
                                      : !common::TrimView(values.Text(c->control)).empty())
        return true;
    }
  return false;
}

// The from end of a row comes before its thru end, and each stands alone: a range with only a from
// date gives one part and stays open upwards.
std::vector<std::string> ExpressionParts(SelectionDialog dialog, const SelectionValues& values) {
  std::vector<std::string> parts;
  for (const SelectionRow& row : Layout(dialog).rows) {
    AddPart(row.from, row.kind, values, parts);
    if (row.thru) AddPart(*row.thru, row.kind, values, parts);
  }
  return parts;
}

// The base must be a complete expression, since it is joined without a test for being empty.
std::string JoinFilter(std::string_view base, const std::vector<std::string>& parts, bool invert) {
  if (parts.empty()) return std::string(base);
  std::string joined;
  for (const std::string& p : parts) joined += (joined.empty() ? "" : ".AND.") + p;
  // Only the entered criteria are negated; the base still has to hold. Base B with parts P and Q
  // gives (B).AND.(.NOT.(P.AND.Q)). The inner brackets are needed because .NOT. would otherwise
  // take P alone.
  if (invert) return "(" + std::string(base) + ").AND.(.NOT.(" + joined + "))";
  return std::string(base) + ".AND." + joined;
}

// Finds the from control on the same row as a thru date: CSelSocThruDate gives CSelSocFromDate. A
// from control, a text control or an unknown name gives nothing.
std::optional<std::string_view> ThruDateSource(SelectionDialog dialog, std::string_view thruControl) {
  for (const SelectionRow& row : Layout(dialog).rows)
    if (row.kind == FieldKind::Date && row.thru && row.thru->control == thruControl) return row.from.control;
  return std::nullopt;
}

// Works on the texts as typed, before they become dates or numbers. The first problem in row order
// ends the check and names the control that should get the focus.
std::optional<SelectionRefusal> CheckOnOk(SelectionDialog dialog,
                                          std::map<std::string, std::string, std::less<>>& texts) {
  // Looking up a missing control adds it as an empty text, which is why the map cannot be const.
  auto text = [&](std::string_view control) -> std::string& { return texts[std::string(control)]; };
  for (const SelectionRow& row : Layout(dialog).rows) {
    if (row.kind != FieldKind::Date) continue;
    // The thru part is used without a test because date rows come from DateRange, which fills both
    // ends; a date row with one control would break this line.
    for (const ControlPart* c : {&row.from, &*row.thru})
      if (std::string problem = dbaccess::DateTextProblem(text(c->control)); !problem.empty())
        return SelectionRefusal{std::move(problem), std::string(c->control)};
  }
  // Only the medical attachment dialog has serial and batch controls.
  if (dialog != SelectionDialog::MedicalAttachment) return std::nullopt;
  namespace adv = claims::operations::list::advanced;
  if (auto refusal = adv::CheckSerialsAndBatches(text("CSelTransmitFromSerialNo"), text("CSelTransmitThruSerialNo"),
                                                 text("CSelTransmitFromBatch"), text("CSelTransmitThruBatch")))
    return SelectionRefusal{std::move(refusal->message), std::move(refusal->focus)};
  return std::nullopt;
}

// Both ends of a range share the row's lookup; an unknown control has none.
LookupKind LookupKindOf(SelectionDialog dialog, std::string_view control) {
  for (const SelectionRow& row : Layout(dialog).rows)
    if (row.from.control == control || (row.thru && row.thru->control == control)) return row.lookup;
  return LookupKind::None;
}

// True only when a picked value was written to values; a cancelled or refused lookup leaves them
// as they were.
bool SelectionLookup::Run(SelectionDialog dialog, std::string_view control, SelectionValues& values) {
  const LookupKind kind = LookupKindOf(dialog, control);
  // A lookup asked for while another is still open is ignored.
  if (kind == L::None || running_) return false;
  // Clears the flag on each way out, the early returns and exceptions included; left set, it would
  // block further lookups.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(running_);
  namespace parties = claims::operations::list::advanced::parties;
  const std::string typed = common::Trim(values.Text(control));
  switch (kind) {
    case L::PatientByPcn:
    case L::PatientByName: {
      parties::TPatientSelectionOptions o;
      o.SortOrder = kind == L::PatientByPcn ? 1 : 0;
      // The start always comes from the PCN control, even when the lookup was opened from a name.
      o.StartPCN = common::Trim(values.Text("CSelPatientPCN"));
      parties::TPatientSelection patient;
      if (!lookups_.SelectPatient(true, o, patient)) return false;
      if (kind == L::PatientByPcn) {
        values.SetText(control, common::Trim(patient.PCN));
        return true;
      }
      const std::string last = common::Trim(patient.LastName);
      values.SetText(control, last);
      // A name picked for the from end also fills an empty thru end, so SMITH alone becomes SMITH
      // to SMITH; a thru name already entered stays. Picking for the thru end leaves the from name
      // alone.
      if (control == "CSelThruName" || common::TrimView(values.Text("CSelThruName")).empty())
        values.SetText("CSelThruName", last);
      return true;
    }
    case L::Payer: {
      parties::TPayerSelectionOptions o;
      o.Institutional = true;
      o.SortOrder = 1;
      o.StartPayerID = typed;
      parties::TPayerSelection payer;
      if (!lookups_.SelectReferencePayer(o, payer)) return false;
      values.SetText(control, common::Trim(payer.PayerID));
      return true;
    }
    case L::InstitutionalProvider: {
      parties::TProviderSelectionOptions o;
      // The start key is an ID, so the list is put in order 1 when something was typed and opens
      // in order 0 otherwise.
      o.SortOrder = typed.empty() ? 0 : 1;
      o.ShowSortPanel = true;
      o.StartKey = typed;
      parties::TProviderSelection provider;
      if (!lookups_.SelectProviderUB92(o, provider)) return false;
      values.SetText(control, common::Trim(provider.ProviderID));
      return true;
    }
    case L::TypeOfBill: {
      reference::codes::assignments::TTobSelectionOptions o;
      o.StartTOB = typed;
      std::string tob;
      // The outcome is judged by the returned text: blank means nothing was picked, and the typed
      // value stays.
      lookups_.SelectTOB(o, tob);
      tob = common::Trim(tob);
      if (tob.empty()) return false;
      values.SetText(control, tob);
      return true;
    }
    case L::None: break;
  }
  return false;
}

}  // namespace attachments::advanced

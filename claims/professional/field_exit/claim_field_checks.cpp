/*
 * Validates fields of the professional claim form at two levels. RunLocalFieldChecks looks at one
 * control's own value: a required or known code, or a date that is too late or too early.
 * RunClaimFieldChecks holds a control against the rest of the claim, the provider file or the
 * payer lookup. Both clear the two output strings first and return the number of errors found.
 * Line and service rows come from the working copy, typed values from the form's view.
 */
#include "claims/professional/field_exit/claim_field_checks.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "claims/framework/linked_field.h"
#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/number_text.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::professional::field_exit {

namespace {

using namespace document::row_kind;

std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// A stored "YYYYMMDD" as a date, 0 for blank or unreadable.
double StoredDate(std::string_view text) {
  const std::string t = Trim(text);
  // Eight characters are required after trimming. atoi reads letters as 0, so "2024AB15" is tried
  // as month 0 and it is TryEncodeDate that has to refuse it.
  if (t.size() != 8) return 0;
  const auto d = platform::delphi::TryEncodeDate(std::atoi(t.substr(0, 4).c_str()), std::atoi(t.substr(4, 2).c_str()),
                                                 std::atoi(t.substr(6, 2).c_str()));
  return d ? *d : 0;
}

double TypedDate(std::string_view text) {
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  const auto d = platform::delphi::TryStrToDate(t);
  return d ? *d : 0;
}

double LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Gives the local day without a time, so a date field holding today is not later than it.
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  return platform::delphi::EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// "ServDateFrom3" is row 3 of "ServDateFrom"; any other name is no row of it.
bool IsRowOf(std::string_view control, std::string_view stem, int rows) {
  // The control must be one character longer than the stem, so only a single digit fits and rows
  // cannot go beyond 9. With rows = 6 the digits 1 to 6 pass, while "ServDateFrom7" and
  // "ServDateFrom10" do not.
  if (control.size() != stem.size() + 1 || control.substr(0, stem.size()) != stem) return false;
  const char c = control.back();
  return c >= '1' && c < '1' + rows;
}

double Amount(std::string_view text) {
  std::string clean;
  for (char c : Trim(text))
    if (c != ',' && c != '$') clean.push_back(c);
  return clean.empty() ? 0 : std::strtod(clean.c_str(), nullptr);
}

bool AnySet(const document::SvdRow& s) {
  return !s.paytp.empty() || !s.proctp.empty() || !s.proc.empty() || !s.mod1.empty() || !s.mod2.empty() ||
         !s.mod3.empty() || !s.mod4.empty() || s.paidamt != 0 || s.pdunits != 0 || !s.lnref.empty() ||
         !s.procdes.empty() || s.paydt != 0 || s.patowed != 0;
}

bool AnySet(const document::CasRow& c) {
  return !c.group.empty() || !c.reason.empty() || c.amount != 0 || c.units != 0;
}

}  // namespace

std::string FormatAmount(double value, bool dollar) {
  // The part after the semicolon is for negative values, which appear in parentheses without a
  // minus sign: 1234.5 gives "1,234.50" and -5 with dollar gives "($5.00)".
  return platform::delphi::FormatFloat(dollar ? "$#,##0.00;($#,##0.00)" : "#,##0.00;(#,##0.00)", value);
}

void ClaimCheckSettings::Load(const core::Core& core) {
  skipDateVersusTodayCheck = core.settings.SkipDateVersusTodayCheck;
  skipAncientDateCheck = core.settings.SkipAncientDateCheck;
  enforceMaxClaimLineLimit = core.settings.Enforce1500MaxClaimLineLimit;
}

ClaimFieldChecks::ClaimFieldChecks(form::ProfessionalFormContext& form, const framework::ControlTable& table)
    : form_(form), table_(table) {}

// Decides by the type of the database column behind the control, found through its binding text
// or, without one, its field name in the header. When no open table or resolvable binding can
// tell, the control counts as a date field only if its class is DateEdit.
bool ClaimFieldChecks::IsDateField(std::string_view control) {
  const framework::ControlSpec* spec = table_.find(control);
  if (!spec) return false;
  const std::string binding = framework::BindingText(*spec);
  if (binding.empty()) {
    dbaccess::TCBTable* header = form_.document.header;
    if (spec->fieldName.empty() || !header || !header->IsOpen()) return spec->cls == framework::ControlClass::DateEdit;
    return header->FieldType(spec->fieldName) == 'D';
  }
  framework::LinkedBinding b;
  if (!framework::TryResolveLinkedField(framework::ProfessionalPrefixes(), binding, {}, b))
    return spec->cls == framework::ControlClass::DateEdit;
  document::ClaimTables& t = form_.document.tables;
  // Indexed by the binding's tableCode, so the order has to follow the codes in
  // document::row_kind. Slot 0 stays null, and codes above kRefId are refused on the next line.
  dbaccess::TCBTable* tables[] = {nullptr,      form_.document.header, &t.payers, &t.lines,   &t.lineExt, &t.attach,
                                  &t.cmn,       &t.cob,                &t.lineCob, &t.recurring, &t.names, &t.refIds};
  dbaccess::TCBTable* table = b.tableCode > 0 && b.tableCode <= kRefId ? tables[b.tableCode] : nullptr;
  if (!table || !table->IsOpen()) return spec->cls == framework::ControlClass::DateEdit;
  return table->FieldType(b.fieldName) == 'D';
}

double ClaimFieldChecks::CheckedDate(std::string_view control, int lineIndex, int svdIndex) {
  const document::WorkingCopy& copy = form_.document.copy;
  const bool line = lineIndex >= 0 && lineIndex < static_cast<int>(copy.lines.size());
  // lineIndex picks the line, not the digit in the control's name: ServDateFrom2 with lineIndex 7
  // reads the eighth line. An index outside the claim's lines falls through to the text on the
  // form.
  if (line && IsRowOf(control, "ServDateFrom", 6)) return StoredDate(copy.lines[lineIndex].values.Get("L_FROM"));
  if (line && IsRowOf(control, "ServDateThru", 6)) return StoredDate(copy.lines[lineIndex].values.Get("L_TO"));
  if (line && control == "ShippedDate") return StoredDate(copy.lines[lineIndex].ext.Get("LA_SHIPDDT"));
  if (line && control == "LineSvdAdjDate") {
    const auto& svd = copy.lines[lineIndex].svd;
    // paydt is already a date number; a missing service row gives 0, which the caller takes as no
    // date.
    return svdIndex >= 0 && svdIndex < static_cast<int>(svd.size()) ? svd[svdIndex].paydt : 0;
  }
  return TypedDate(form_.view.value(control));
}

// LOB and provider failures return at once with the fatal list "|0|"; date errors leave that list
// empty.
int ClaimFieldChecks::RunLocalFieldChecks(std::string_view control, std::string& messages, std::string& fatalList,
                                          int lineIndex, int svdIndex) {
  messages.clear();
  fatalList.clear();
  if (control == "LOB") {
    const std::string lob = Trim(form_.view.value(control));
    if (lob.empty() || !(isDefinedLob ? isDefinedLob(lob) : common::IsDefinedLob(lob, false))) {
      messages = lob.empty() ? "LOB Is Required" : "Invalid LOB";
      fatalList = "|0|";
      return 1;
    }
  }
  if (control == "BillProviderID" && Trim(form_.view.value(control)).empty()) {
    messages = "Billing Provider Is Required";
    fatalList = "|0|";
    return 1;
  }
  int count = 0;
  const std::string n = std::to_string(lineIndex + 1), m = std::to_string(svdIndex + 1);
  const framework::ControlSpec* spec = table_.find(control);
  const bool dateField = (!settings.skipDateVersusTodayCheck || !settings.skipAncientDateCheck) && IsDateField(control);
  // A date that cannot be read counts as no date, so as no error.
  if (dateField && !settings.skipDateVersusTodayCheck && spec &&
      !core::forms::ControlTagHas(spec->tag, core::forms::tsFutureDateAllowed)) {
    const double date = CheckedDate(control, lineIndex, svdIndex);
    // Only later days fail, today passes. The today callback, when set, replaces the system clock.
    if (date != 0 && date > (today ? today() : LocalToday())) {
      if (IsRowOf(control, "ServDateFrom", 6))
        messages = "Line " + n + " - Future Service From Date Not Allowed";
      else if (IsRowOf(control, "ServDateThru", 6))
        messages = "Line " + n + " - Future Service Thru Date Not Allowed";
      else if (control == "ShippedDate")
        messages = "Line " + n + " - Future Shipped Date Not Allowed";
      else if (control == "LineSvdAdjDate")
        messages = "Service/SVD Line " + n + "/" + m + " - Future Line Adjudication Date Not Allowed";
      else
        messages = "Future Dates Not Allowed";
      fatalList.clear();
      ++count;
    }
  }
  if (dateField && !settings.skipAncientDateCheck) {
    const bool lineDate = IsRowOf(control, "ServDateFrom", 6) || IsRowOf(control, "ServDateThru", 6);
    // Only the service date rows are read from the stored line here; other controls are taken as
    // typed.
    const double date = lineDate ? CheckedDate(control, lineIndex, svdIndex) : TypedDate(form_.view.value(control));
    static const double kFirst = platform::delphi::EncodeDate(1880, 1, 1);
    static const double kIndependence = platform::delphi::EncodeDate(1776, 7, 4);
    // 1/1/1880 itself passes, and 7/4/1776 is let through as the one exception below it.
    if (date != 0 && date < kFirst && date != kIndependence) {
      if (control == "PatDOB")
        messages = "Patient Birth Date Prior To 1/1/1880 Not Allowed";
      else if (IsRowOf(control, "InsDOB", 3))
        messages = std::string("Payer 0") + control.back() + " - Insured Birth Date Prior To 1/1/1880 Not Allowed";
      else if (IsRowOf(control, "ServDateFrom", 6))
        messages = "Line " + n + " - Service From Dates Prior To 1/1/1880 Not Allowed";
      else if (IsRowOf(control, "ServDateThru", 6))
        messages = "Line " + n + " - Service Thru Dates Prior To 1/1/1880 Not Allowed";
      else
        messages = "Dates Prior To 1/1/1880 Not Allowed";
      fatalList.clear();
      ++count;
    }
  }
  return count;
}

// True only when the provider record named by BillProviderRecSeq exists and agrees with the form
// in five fields. A false result makes RunClaimFieldChecks blank the provider's other controls.
bool ClaimFieldChecks::BillingProviderValid() {
  framework::FormView& v = form_.view;
  const long recSeq = std::atol(Trim(v.value("BillProviderRecSeq")).c_str());
  const std::string type = Trim(v.value("BillProviderType"));
  if (recSeq == 0 || (type != "G" && type != "S")) return false;
  // The form's own handle on the provider file, opened for this look-up only.
  dbaccess::TCBTable providerCheckTable;
  providerCheckTable.DataBaseName = core::kMainDataBaseName;
  providerCheckTable.SetFileAlias("Bsprov");
  bool valid = false;
  try {
    providerCheckTable.Open();
    providerCheckTable.SetTag("P_RECSEQ");
    if (providerCheckTable.Seek(std::to_string(recSeq))) {
      const std::pair<const char*, const char*> same[] = {{"P_ID_LOB", "LOB"},
                                                          {"P_TYPE", "BillProviderType"},
                                                          {"P_ID", "BillProviderID"},
                                                          {"P_ID_PAYER", "BillProviderPayerID"},
                                                          {"P_GRPNUM", "BillProviderGroupNum"}};
      valid = true;
      // Both sides are trimmed, so padding makes no difference; one differing field is enough to
      // refuse the record.
      for (const auto& [field, control] : same)
        if (Trim(providerCheckTable.FieldAsString(field)) != Trim(v.value(control))) valid = false;
    }
  } catch (const std::exception&) {
    // An exception while opening or reading the file counts as an invalid provider instead of
    // leaving this method.
    valid = false;
  }
  // Reached after an exception too, so a table opened before the failure is closed.
  if (providerCheckTable.IsOpen()) providerCheckTable.Close();
  return valid;
}

bool ClaimFieldChecks::LineCountExceeded(std::string& messages) {
  int inUse = 0;
  // Blank and unstored lines do not count. With a limit of 6, six lines in use pass and a seventh
  // fails.
  for (const document::LineRecord& l : form_.document.copy.lines)
    if (l.recNo > 0 && document::LineHasData(l)) ++inUse;
  const int limit = form_.limits.maxLines;
  if (inUse <= limit) return false;
  messages = "Line Count Exceeds Maximum For LOB (Max = " + std::to_string(limit) + ")";
  return true;
}

// Reports only when at least one stored payer has data and none of them both carries the claim's
// LOB and is found by RetrievePayer. A claim without payer data gives false, so nothing is
// reported for it.
bool ClaimFieldChecks::NoPayerMatchesLob() {
  struct TPayerMatchInfo {
    bool matched = false;
    std::string payerId, lob;
  };
  TPayerMatchInfo payers[3];
  const std::string lob = Trim(form_.view.value("LOB"));
  bool anyData = false, anyMatch = false;
  for (int i = 0; i < 3; ++i) {
    if (form_.document.copy.payers[static_cast<std::size_t>(i)].recNo <= 0) continue;
    if (!(payerHasData ? payerHasData(i) : form_.document.PayerHasData(i))) continue;
    anyData = true;
    TPayerMatchInfo& p = payers[i];
    p.payerId = Trim(form_.view.value("PayerID" + std::to_string(i + 1)));
    p.lob = Trim(form_.view.value("PayerLOB" + std::to_string(i + 1)));
    // Such a payer still counts for anyData, so a claim whose only payer has another LOB is
    // reported without any lookup.
    if (p.lob != lob) continue;
    reference::parties::TPayerSelection found;
    reference::parties::RetrievePayer(p.payerId, p.lob, false, true, found);
    p.matched = found.Found;
    anyMatch = anyMatch || p.matched;
  }
  return anyData && !anyMatch;
}

bool ClaimFieldChecks::LineChargesDiffer(std::string& messages) {
  double sum = 0;
  for (const document::LineRecord& l : form_.document.copy.lines)
    if (l.recNo > 0 && document::LineHasData(l)) sum += Amount(l.values.Get("L_CHARGES"));
  // Tested before the comparison, so an excessive sum is reported even when the total on the form
  // agrees with it.
  if (sum > 99'999'999.99) {
    messages = "Line \"Total Charge\" Sum Exceeds Maximum Claim Total Charges ($99,999,999.99)";
    return true;
  }
  // Compares the texts at two decimals, because sums of doubles carry small remainders: 0.1 + 0.2
  // and 0.3 differ as numbers but both read "0.30".
  if (FormatAmount(sum, false) == FormatAmount(Amount(form_.view.value("TotalTotChgs")), false)) return false;
  messages = "Line \"Total Charge\" Sum Is " + FormatAmount(sum, true);
  return true;
}

bool ClaimFieldChecks::CasWithoutSvdLine(int lineIndex, int svdIndex, int casIndex) {
  const document::WorkingCopy& copy = form_.document.copy;
  if (!form_.cobActive || lineIndex < 0 || lineIndex >= static_cast<int>(copy.lines.size())) return false;
  const auto& svds = copy.lines[lineIndex].svd;
  if (svdIndex < 0 || svdIndex >= static_cast<int>(svds.size())) return false;
  const document::SvdRow& svd = svds[svdIndex];
  if (svd.recNo > 0 && AnySet(svd)) return false;
  // Only the first filled adjustment row answers true, so one service row gives one error. If rows
  // 1 and 2 are filled, casIndex 1 is reported and 2 is not.
  for (int i = 0; i < static_cast<int>(svd.cas.size()); ++i)
    if (svd.cas[i].recNo > 0 && AnySet(svd.cas[i])) return i == casIndex;
  return false;
}

int ClaimFieldChecks::RunClaimFieldChecks(std::string_view control, std::string& messages, std::string& fatalList,
                                          int lineIndex, int svdIndex, int casIndex) {
  messages.clear();
  fatalList.clear();
  bool found = false;
  if (control == "BillProviderID") {
    dbaccess::TCBTable* header = form_.document.header;
    const bool paper = header && header->IsOpen() && Trim(header->FieldAsString("MEDIA")) == "P";
    if (!paper && !BillingProviderValid()) {
      framework::FormView& v = form_.view;
      // Drops the keys of the provider that did not check out but leaves BillProviderID as typed.
      // The controls are set first because storeControlValue gets a control's name and a flag, not
      // the new value.
      v.setValue("BillProviderRecSeq", "0");
      for (const char* c : {"BillProviderType", "BillProviderPayerID", "BillProviderGroupNum", "BillProviderNPI"})
        v.setValue(c, "");
      if (form_.hooks.storeControlValue)
        for (const char* c : {"BillProviderRecSeq", "BillProviderType", "BillProviderPayerID", "BillProviderGroupNum",
                              "BillProviderNPI"})
          form_.hooks.storeControlValue(c, false);
      messages = "Billing Provider Is Invalid Or Not Unique";
      found = true;
    }
  } else if (control == "LOB") {
    // A blank LOB is left to RunLocalFieldChecks, which reports it as required.
    found = !Trim(form_.view.value("LOB")).empty() && settings.enforceMaxClaimLineLimit && LineCountExceeded(messages);
  } else if (control == "PayerID1") {
    if (!Trim(form_.view.value("LOB")).empty() && NoPayerMatchesLob()) {
      messages = "No On-File Payer Matches Claim LOB";
      found = true;
    }
  } else if (control == "TotalTotChgs") {
    found = LineChargesDiffer(messages);
  } else if (control == "LineSvdCasGroup1") {
    if (CasWithoutSvdLine(lineIndex, svdIndex, casIndex)) {
      messages = "Service/SVD Line " + std::to_string(lineIndex + 1) + "/" + std::to_string(svdIndex + 1) +
                 " - Line-level Adjustment (CAS) " + "Data Requires Corresponding SVD Line Detail";
      found = true;
    }
  }
  if (!found) {
    messages.clear();
    return 0;
  }
  fatalList = "|0|";
  return 1;
}

}  // namespace claims::professional::field_exit

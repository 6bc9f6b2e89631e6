/*
 * Turns a prepare process table into what the transmission reports print, without touching the
 * user interface. GroupKeysFor and PrepareTableFields adapt to tables that lack newer fields, and
 * ReadPrepareReportRow copies the current record into a plain row. PrepareReportCounters::Count
 * then classes that row and adds it to the provider, LOB/payer and report totals, which the caller
 * clears. The remaining functions are stateless and turn row and run values into column texts.
 */
#include "prepare/reports/prepare_report_rules.h"

#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"

namespace prepare::reports {

// The field order fixes the joined key. With SUBBRK a provider group also splits on C_PROVID
// (institutional) or C_BILLSEQ (professional); without it, only professional tables put C_SORT in
// front of the LOB.
PrepareGroupKeys GroupKeysFor(bool institutional, bool hasSubBreak) {
  if (hasSubBreak)
    return {{"C_LOB", "C_PAYER_I", "SUBBRK"}, {"C_BILLPROV", institutional ? "C_PROVID" : "C_BILLSEQ"}};
  if (institutional) return {{"C_LOB", "C_PAYER_I"}, {"C_BILLPROV"}};
  return {{"C_SORT", "C_LOB", "C_PAYER_I"}, {"C_BILLPROV"}};
}

PrepareTableFields PrepareTableFields::Of(dbaccess::TCBTable& table) {
  return {table.FieldNo("SUBBRK") > 0, table.FieldNo("C_BILLNPI") > 0, table.FieldNo("C_FREQTYPE") > 0};
}

namespace {

// Checks for the field first, so a table without it yields blank text instead of a read of an
// unknown field. Trailing blanks go, leading ones stay.
std::string Text(dbaccess::TCBTable& t, const char* field) {
  return t.FieldNo(field) > 0 ? std::string(common::TrimRightView(t.FieldAsString(field))) : std::string();
}

}  // namespace

PrepareReportRow ReadPrepareReportRow(dbaccess::TCBTable& t) {
  PrepareReportRow r;
  r.lob = Text(t, "C_LOB");
  r.payer = Text(t, "C_PAYER_I");
  r.billingProvider = Text(t, "C_BILLPROV");
  r.npi = Text(t, "C_BILLNPI");
  r.pcn = Text(t, "C_PCN");
  r.lastName = Text(t, "C_PATLNAME");
  r.firstName = Text(t, "C_PATFNAME");
  r.status = Text(t, "C_STATUS");
  r.serial = Text(t, "SERIAL");
  r.certificate = Text(t, "CP_CERT");
  r.subscriberID = Text(t, "C_INSID");
  r.typeOfBill = Text(t, "C_TOB");
  r.inpatientOutpatient = Text(t, "IP_OP");
  r.frequency = Text(t, "C_FREQTYPE");
  r.report = Text(t, "REPORT");
  r.errorText = Text(t, "ERRTEXT");
  // Dates, numbers and flags are read only when the field exists; otherwise the defaults of
  // PrepareReportRow stand.
  if (t.FieldNo("C_SERVFROM") > 0) r.serviceFrom = t.FieldAsDate("C_SERVFROM");
  if (t.FieldNo("C_SERVTHRU") > 0) r.serviceThru = t.FieldAsDate("C_SERVTHRU");
  if (t.FieldNo("C_TOTCHGS") > 0) r.charges = t.FieldAsFloat("C_TOTCHGS");
  if (t.FieldNo("BATCH") > 0) r.batch = t.FieldAsInteger("BATCH");
  if (t.FieldNo("ERRCODE") > 0) r.errorCode = t.FieldAsInteger("ERRCODE");
  if (t.FieldNo("PREPARED") > 0) r.prepared = t.FieldAsBoolean("PREPARED");
  return r;
}

PrepareRowKind InstitutionalRowKind(std::string_view ipOp, std::string_view tob) {
  if (ipOp == "IP" || ipOp == "OP") {
    // Type of bill "117" is a replacement and "118" a void. A text shorter than three characters
    // has no third one and falls to original.
    const char third = tob.size() >= 3 ? tob[2] : ' ';
    return third == '7' ? PrepareRowKind::replacement : third == '8' ? PrepareRowKind::voided : PrepareRowKind::original;
  }
  if (ipOp == "01" || ipOp == "02" || ipOp == "03" || ipOp == "04") return PrepareRowKind::attachment;
  return PrepareRowKind::none;
}

PrepareRowKind ProfessionalRowKind(bool frequencyAvailable, std::string_view frequency) {
  if (frequencyAvailable && frequency == "7") return PrepareRowKind::replacement;
  if (frequencyAvailable && frequency == "8") return PrepareRowKind::voided;
  return PrepareRowKind::original;
}

std::string AttachmentKindText(std::string_view ipOp) {
  static constexpr const char* kKinds[] = {"700", "701", "AMB", "ESR"};
  // The range check keeps the index within the four names: "03" gives '3' - '1' = 2, "AMB".
  if (ipOp.size() == 2 && ipOp[0] == '0' && ipOp[1] >= '1' && ipOp[1] <= '4') return kKinds[ipOp[1] - '1'];
  return "";
}

void ClaimCounts::Add(PrepareRowKind kind, double amount) {
  // Every kind but replacement and voided lands in slot 0, so attachments and uncounted rows must
  // be filtered out before the call, as Count does.
  const int i = kind == PrepareRowKind::replacement ? 1 : kind == PrepareRowKind::voided ? 2 : 0;
  ++count[i];
  charges[i] += amount;
}

void PrepareReportCounters::Count(const PrepareReportForm& form, bool frequencyAvailable, const PrepareReportRow& row) {
  // The two flags are equal exactly when the row belongs to the other report: prepared with
  // errors, or not prepared without.
  if (row.prepared == form.errors) return;
  const PrepareRowKind kind = form.institutional ? InstitutionalRowKind(row.inpatientOutpatient, row.typeOfBill)
                                                 : ProfessionalRowKind(frequencyAvailable, row.frequency);
  if (kind == PrepareRowKind::none) return;
  if (kind == PrepareRowKind::attachment) {
    ++report.attachments;
    // The index is in range because InstitutionalRowKind gives attachment only for "01" to "04";
    // "02" counts in element 1. The charges of an attachment are added nowhere.
    ++report.attachmentsByKind[static_cast<std::size_t>(row.inpatientOutpatient[1] - '1')];
    return;
  }
  provider.Add(kind, row.charges);
  lobPayer.Add(kind, row.charges);
  report.claims.Add(kind, row.charges);
  // The inpatient and outpatient split takes originals only, so its two counts add up to count[0]
  // of the report's claims.
  if (kind != PrepareRowKind::original || !form.institutional) return;
  if (row.inpatientOutpatient == "IP") {
    ++report.inpatientCount;
    report.inpatientCharges += row.charges;
  } else {
    ++report.outpatientCount;
    report.outpatientCharges += row.charges;
  }
}

std::string PatientNameText(const PrepareReportRow& row, bool institutional) {
  // Both names are trimmed before joining, and the cut applies to the joined text, so a long last
  // name can push out the first name.
  const std::string name = common::Trim(row.lastName) + ", " + common::Trim(row.firstName);
  return name.substr(0, institutional ? 18 : 22);
}

std::string StatusText(std::string_view status) { return status == "ERR" ? std::string(status) : std::string(); }

std::string ServiceDatesText(platform::delphi::TDateTime from, platform::delphi::TDateTime thru) {
  std::string text = from == 0 ? std::string() : platform::delphi::FormatDateTime("mm/dd/yy", from);
  if (thru != 0) text += " " + platform::delphi::FormatDateTime("mm/dd/yy", thru);
  return text;
}

std::string MoneyText(double amount) { return platform::delphi::FormatFloat("$#,##0.00;($#,##0.00)", amount); }

std::string TypeOfBillText(std::string_view tob) { return tob == "Z3M" ? std::string("3M") : std::string(tob); }

std::string BatchText(int batch) {
  // The sign is set aside while padding, so 7 gives "07", -7 gives "-07" and 123 stays as it is.
  std::string text = std::to_string(batch < 0 ? -batch : batch);
  if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
  return batch < 0 ? "-" + text : text;
}

std::string FrequencyText(bool frequencyAvailable, std::string_view frequency) {
  if (!frequencyAvailable) return "";
  return frequency.empty() ? std::string("1") : std::string(frequency);
}

std::string OutputFormatText(std::string_view code) {
  if (code == "E") return "NSF";
  // The version is whatever follows the "A", trimmed: "A 12 " gives "ANSI (12)".
  if (!code.empty() && code[0] == 'A') return "ANSI (" + common::Trim(std::string(code.substr(1))) + ")";
  return "<< UNKNOWN >>";
}

std::string PrepareReportTitle(std::string_view productName, bool errors) {
  return std::string(productName) + (errors ? " TRANSMISSION ERRORS DETAIL REPORT" : " TRANSMISSION DETAIL REPORT");
}

std::string AttachmentKindsText(const PrepareReportTotals& t) {
  // The order of the captions must match the index that Count derives from IP_OP.
  const auto& k = t.attachmentsByKind;
  return "(700: " + std::to_string(k[0]) + "   701: " + std::to_string(k[1]) + "   AMB: " + std::to_string(k[2]) +
         "   ESR: " + std::to_string(k[3]) + ")";
}

}  // namespace prepare::reports

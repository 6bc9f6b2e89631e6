// What the transmission detail and error reports make of a prepare process
// table without Qt: the group keys the table's fields allow, the reading and
// the kind of each row, the counters of the provider, LOB/payer and report
// totals, and the texts of the columns and the run values. The report forms
// (prepare/reports/qt) lay these out.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace dbaccess {
class TCBTable;
}

namespace prepare::reports {

// The four forms: claim type and whether they list the rows not prepared.
struct PrepareReportForm {
  bool institutional = true;
  bool errors = false;
};

// The fields whose texts, joined, make a group's key (a numeric field joins
// as its stored text, as STR gives it).
struct PrepareGroupKeys {
  std::vector<std::string> lobPayer, provider;
};
// With SUBBRK the newer keys; without it those of older process tables.
PrepareGroupKeys GroupKeysFor(bool institutional, bool hasSubBreak);

// The fields of one row that the reports read; a field the table lacks
// reads empty, 0 or False.
struct PrepareReportRow {
  std::string lob, payer, billingProvider, npi, pcn, lastName, firstName, status, serial, certificate,
      subscriberID, typeOfBill, inpatientOutpatient, frequency, report, errorText;
  platform::delphi::TDateTime serviceFrom = 0, serviceThru = 0;
  double charges = 0;
  int batch = 0;
  long errorCode = 0;
  bool prepared = false;
};

// Which optional fields the open table has.
struct PrepareTableFields {
  bool subBreak = false, npi = false, frequency = false;
  static PrepareTableFields Of(dbaccess::TCBTable& table);
};
PrepareReportRow ReadPrepareReportRow(dbaccess::TCBTable& table);

enum class PrepareRowKind { original, replacement, voided, attachment, none };
inline constexpr int kClaimKinds = 3;  // original, replacement, void

// Institutional: a claim by IP_OP "IP"/"OP", then the third character of
// C_TOB; "01" to "04" are standalone attachments; anything else counts nowhere.
PrepareRowKind InstitutionalRowKind(std::string_view inpatientOutpatient, std::string_view typeOfBill);
// Professional: C_FREQTYPE "7" and "8" when the table has the field.
PrepareRowKind ProfessionalRowKind(bool frequencyAvailable, std::string_view frequency);
// "700", "701", "AMB", "ESR" for IP_OP "01" to "04", else blank.
std::string AttachmentKindText(std::string_view inpatientOutpatient);

// Counts and charges of originals, replacements and voids.
struct ClaimCounts {
  std::array<int, kClaimKinds> count{};
  std::array<double, kClaimKinds> charges{};
  void Add(PrepareRowKind kind, double amount);
  int Total() const { return count[0] + count[1] + count[2]; }
  bool HasReplacementOrVoid() const { return count[1] + count[2] > 0; }
};

struct PrepareReportTotals {
  ClaimCounts claims;
  int inpatientCount = 0, outpatientCount = 0;
  double inpatientCharges = 0, outpatientCharges = 0;
  int attachments = 0;
  std::array<int, 4> attachmentsByKind{};  // 700, 701, AMB, ESR
};

// The counters of one print, all cleared at its start.
class PrepareReportCounters {
 public:
  // Counts the row when it is of the form's mode (prepared for the detail
  // report, not prepared for the error report); a row not counted still prints.
  void Count(const PrepareReportForm& form, bool frequencyAvailable, const PrepareReportRow& row);

  ClaimCounts provider, lobPayer;
  PrepareReportTotals report;
};

// "Last, First" cut to 18 (institutional) or 22 (professional) characters.
std::string PatientNameText(const PrepareReportRow& row, bool institutional);
// Only "ERR" is printed.
std::string StatusText(std::string_view status);
// "mm/dd/yy", and the through date after a blank when there is one.
std::string ServiceDatesText(platform::delphi::TDateTime from, platform::delphi::TDateTime thru);
// "$#,##0.00;($#,##0.00)".
std::string MoneyText(double amount);
// "Z3M" prints as "3M".
std::string TypeOfBillText(std::string_view typeOfBill);
std::string BatchText(int batch);
// The code, "1" for a blank one; blank when the table has no frequency.
std::string FrequencyText(bool frequencyAvailable, std::string_view frequency);
// "NSF", "ANSI (" + version + ")" or "<< UNKNOWN >>".
std::string OutputFormatText(std::string_view code);
// The product name and " TRANSMISSION DETAIL REPORT" or " TRANSMISSION ERRORS DETAIL REPORT".
std::string PrepareReportTitle(std::string_view productName, bool errors);
// "(700: n   701: n   AMB: n   ESR: n)".
std::string AttachmentKindsText(const PrepareReportTotals& totals);

// The caption of a footer's first count line.
inline const char* FirstCountCaption(const ClaimCounts& counts) {
  return counts.HasReplacementOrVoid() ? "ORIGINAL COUNT:" : "COUNT:";
}

}  // namespace prepare::reports

// The eligibility request as its forms, lists and runs share it: what tells
// the institutional and the professional request apart, the codes of its
// header, the lines as the entry form holds them, and the rules of a line
// that counts, the service period, the line limit, the status a save
// writes and the line numbers a saved request keeps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/recordsets/document_record_sets.h"

namespace core {
struct Settings;
}
namespace edits {
class TEditValidationList;
}

namespace eligibility::document {

// Everything the two kinds of request differ in. The forms and runs take
// one of these and never ask which kind they have.
struct RequestKind {
  bool Institutional = true;
  const char* HeaderTable = "";  // BCELGRQ
  const char* LinesTable = "";   // BCELGRQL
  std::uint8_t SharedSlot = 0;   // the header's shared table slot
  int Counter = 0;               // the system counter of new numbers
  const char* Caption = "";      // the full entry form's
  const char* ActivityLog = "";
  const char* KindName = "";     // "Institutional", as the logs name it
  core::recordsets::DocumentKind RecordSets = core::recordsets::DocumentKind::EligRequestUB92;

  // The settings of a "UB92" / "1500" pair.
  int (*MaxLines)(const core::Settings&) = nullptr;
  bool (*EnforceLineLimit)(const core::Settings&) = nullptr;
  bool (*NonZipPostalCodes)(const core::Settings&) = nullptr;
  bool (*SourceToPayer)(const core::Settings&) = nullptr;
  bool (*ReceiverToProvider)(const core::Settings&) = nullptr;
  // The lines of business of the kind (popup and check).
  std::vector<std::string> (*LobCodes)() = nullptr;

  // Where the receiver comes from and how the lookups look.
  const char* ProviderTable = "";           // BCPROV, BSPROV
  const char* PatientProviderField = "";    // PT_PSQUB92, PT_BLPSQ15
  bool ReceiverFromGroupsAndSolos = false;  // professional: group or person name
  bool ReceiverLookupBillingOnly = false;   // professional: billing providers only
  bool ProcedureLookupChargeMaster = false; // professional, with Use1500ChargeMaster
  bool PlaceOfServiceLookupWithLob = false; // professional
};

const RequestKind& InstitutionalRequests();
const RequestKind& ProfessionalRequests();
inline const RequestKind& RequestKindOf(bool institutional) {
  return institutional ? InstitutionalRequests() : ProfessionalRequests();
}

// "BCELGRQ->" or "BCELGRQL->" and the field: what Alt+F3 copies.
std::string FieldReferenceText(const RequestKind& kind, bool linesTable, std::string_view field);

// Text without leading and trailing blanks; today as "YYYYMMDD".
std::string Trimmed(std::string_view text);
std::string TodayText();

// Header codes.
inline constexpr std::string_view kLocationList = "EL";
inline constexpr std::string_view kLocationTransmitted = "TR";
inline constexpr std::string_view kStatusUnprocessed = "UNP";
inline constexpr std::string_view kStatusClean = "CLN";
inline constexpr std::string_view kStatusErrors = "ERR";
inline constexpr std::string_view kStatusFatal = "ERF";
inline constexpr std::string_view kStatusHeld = "HLD";
inline constexpr std::string_view kRequestTypeRequest = "13";
inline constexpr std::string_view kSourcePayer = "PR";
inline constexpr std::string_view kReceiverProvider = "1P";
// Typed into the procedure code, deletes the line.
inline constexpr std::string_view kDeletedLine = "*DEL*";

// A status in which an opening enters edit mode at once (Save is offered
// without a change).
bool OpensInEditMode(std::string_view status);

// One line as the entry form holds it: its row (0 when it has none yet) and
// its fields as stored texts, trimmed ("" blank; dates "YYYYMMDD").
struct RequestLine {
  std::int32_t recNo = 0;
  std::map<std::string, std::string, std::less<>> values;
  bool beyondLimit = false;
  std::string get(std::string_view field) const;
  void set(std::string_view field, std::string value) { values[std::string(field)] = std::move(value); }
};
using LineBuffer = std::vector<RequestLine>;

// The 13 fields whose content makes a line count; the other line fields
// (additional codes, authorisation, spend-down) do not.
extern const std::vector<std::string_view> kLineRowFields;
// Every field a line holds besides its number and request.
extern const std::vector<std::string_view> kLineHeldFields;

bool IsActiveLine(const RequestLine& line);

// E_SERVFROM and E_SERVTHRU: over the active lines with a row and a "472"
// or "291" date qualifier, the earliest from and the latest thru; one side
// found gives both; none gives the date the request was added.
struct ServicePeriod {
  std::string from, thru;  // "YYYYMMDD"
  friend bool operator==(const ServicePeriod&, const ServicePeriod&) = default;
};
ServicePeriod ComputeServicePeriod(const LineBuffer& lines, std::string_view dateAdded);

// The line limit: the setting taken as 4..500, and whether more active
// lines than that are a fatal error at save.
inline constexpr int kMinLineLimit = 4;
inline constexpr int kMaxLineNumber = 500;
int EffectiveLineLimit(int setting);
struct LineLimit {
  int max = 99;
  bool enforce = true;
};
LineLimit LineLimitOf(const RequestKind& kind, const core::Settings& settings);

// The status a save writes from the error list it leaves.
std::string_view StatusAtSave(bool fatal, bool errors);
std::string_view StatusAtSave(const edits::TEditValidationList& list);

// A loaded EL_LINE outside 1..500 stops the load with this message.
bool IsValidLineNumber(long line);
std::string InvalidLineNumberMessage(long request, long line);

// At save: rows of lines that no longer count go, the others are numbered
// 1, 2, 3 ... in the order the form holds them.
struct LineNumbering {
  std::vector<std::int32_t> deleted;                     // record numbers
  std::vector<std::pair<std::int32_t, int>> numbers;     // record number, new EL_LINE
};
LineNumbering NumberLinesAtSave(const LineBuffer& lines);

}  // namespace eligibility::document

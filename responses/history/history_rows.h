// The claim status history of one claim without widgets: the rows of the
// response table as the window and the printed history read them, the
// grid's texts, the buttons, the response code texts, the details pages
// and the printed history's lines.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/delphi/date_time.h"
#include "responses/claim_status_history.h"

namespace dbaccess {
class TCBTable;
class TCBDataSource;
class TCBDataSet;
}  // namespace dbaccess
namespace core {
class Core;
}

namespace responses::history {

using platform::delphi::TDateTime;

inline constexpr int kStatusSetCount = 10;
inline constexpr int kTripletCount = 30;
inline constexpr const char* kCodeNotAvailable = "*** Code Description Not Available ***";

// The field names of one status-information set (0-9).
struct StatusSetFields {
  std::string effectiveDate, submittedCharges, paymentAmount, paymentDate, paymentMethod, checkDate, checkNumber;
};
const StatusSetFields& StatusSetFieldNames(int set);
// The field names of one triplet (1-30), and the set it belongs to.
struct TripletFields {
  std::string category, status, entity;
};
const TripletFields& TripletFieldNames(int triplet);
inline int TripletSet(int triplet) { return (triplet - 1) / 3; }

struct StatusSet {
  TDateTime effectiveDate = 0;
  double submittedCharges = 0;
  double paymentAmount = 0;
  TDateTime paymentDate = 0;
  std::string paymentMethod;
  TDateTime checkDate = 0;
  std::string checkNumber;
};

struct StatusTriplet {
  std::string category, status, entity;
};

// One history row as stored; the post date is the stored "YYYYMMDD" text.
struct HistoryRow {
  long claim = 0;
  std::string postDate, postTime, type;
  std::string icnDcn, tob, medicalRecord, pcn, prescription, voucher, clearinghouse;
  std::array<StatusSet, kStatusSetCount> sets;
  std::array<StatusTriplet, kTripletCount> triplets;
  TDateTime createDate = 0;
  std::string createTime, isaControl, gsControl, stControl, fileName;
  // The paid-date column reads the stored text.
  std::string paymentDateText;
};

HistoryRow ReadHistoryRow(dbaccess::TCBDataSource& table);
HistoryRow ReadHistoryRow(dbaccess::TCBDataSet& dataSet);

inline std::string HistoryTableName(bool institutional) { return institutional ? "BCRSPNS" : "BSRSPNS"; }
// The claim's range on BY_ORDER.
std::string HistoryScopeLow(long claim);
std::string HistoryScopeHigh(long claim);

// The grid's columns, the filler last.
enum class HistoryColumn { postDate, time, action, category, status, entity, statusDate, paidAmount, paidDate, filler };
struct HistoryColumnSpec {
  HistoryColumn column;
  const char* title;
  bool centred;
  int width;  // characters
};
const std::vector<HistoryColumnSpec>& HistoryColumns();
std::string HistoryCellText(HistoryColumn column, const HistoryRow& row);

// "MM/DD/YYYY" of a stored "YYYYMMDD" text of 8 characters; else "".
std::string StoredDateText(const std::string& stored);
// The date of a stored "YYYYMMDD" text; 0 when it is none.
TDateTime StoredDate(const std::string& stored);
// "HH:MM" of a time of 4 or 6 characters; else "".
std::string StoredTimeText(const std::string& stored);
// "mm/dd/yyyy", "" for 0 or a value that cannot be formatted.
std::string DateText(TDateTime value);
std::string MoneyText(double value);

struct HistoryButtons {
  bool view = false, remove = false, print = false;
  bool operator==(const HistoryButtons&) const = default;
};
HistoryButtons UpdateHistoryButtons(bool rowCurrent, const std::string& type, bool readOnly);

// The out fields from the last row of the claim's range, or none.
void SetHistoryOutFields(TClaimStatusHistoryInfo& info, const HistoryRow* lastRow);

// The code texts of the code table (tag BY_TYPECD selected).
std::string FormatResponseCode(const std::string& code, bool pad);
std::string GetResponseCodeDescription(dbaccess::TCBTable& codes, char kind, const std::string& code, bool pad);
// Opens RESPCODE on BY_TYPECD; false (after the error box and the reindex
// mark) when it does not open.
bool OpenResponseCodeTable(core::Core& core, dbaccess::TCBTable& codes);
std::string ResponseCodeTableError(const core::Core& core);

// The details window's pages and set texts.
struct DetailPage {
  int set = 0;
  std::string category, status, entity;  // memo texts, "" when the code is empty
};
// The filled pages, in triplet order (the window shows at least three).
std::vector<DetailPage> BuildDetailPages(const HistoryRow& row, dbaccess::TCBTable& codes);
struct DetailSetTexts {
  std::string statusDate, submittedCharges, payment, checkDate, checkNumber;
  bool operator==(const DetailSetTexts&) const = default;
};
// Set s of the page with each zero or empty item taken from set 0.
DetailSetTexts DetailTextsOfSet(const std::array<StatusSet, kStatusSetCount>& sets, int set);
std::string PaymentMethodText(const std::string& code);
// "mm/dd/yyyy  HH:MM" of a date and a stored time.
std::string DateAndTimeText(TDateTime date, const std::string& time, const char* gap = "  ");

// The warning of an attention row, its lines joined by line ends.
std::vector<std::string> AttentionLines(const HistoryRow& row, const std::string& traceNumber);

// The printed history.
struct HistoryHeading {
  std::string patientName, birthDate, gender, pcn, insuredId, traceNumber, lob, typeOfBill, tobLabel, serviceDate,
      totalCharges, payer, provider;
};
HistoryHeading BuildHistoryHeading(const TClaimStatusHistoryInfo& info, bool institutional);

std::string WrapHistoryText(std::string& text);
void AddResponseCodeLines(dbaccess::TCBTable& codes, char kind, const std::string& code,
                          std::vector<std::string>& lines);
void AddGeneralStatusLines(const StatusSet& set, std::vector<std::string>& lines);
void AddStatusResponseLines(dbaccess::TCBTable& codes, const StatusTriplet& triplet, bool heading, int& number,
                            std::vector<std::string>& lines);
// False (and nothing added) for a row that does not qualify.
bool BuildHistoryEntryLines(const HistoryRow& row, const std::string& traceNumber, dbaccess::TCBTable& codes,
                            std::vector<std::string>& lines);
// Every row of the claim, in BY_ORDER order, from the print table.
std::vector<std::string> BuildHistoryLines(bool institutional, const TClaimStatusHistoryInfo& info,
                                           dbaccess::TCBTable& printTable, dbaccess::TCBTable& codes);

}  // namespace responses::history

// What earlier payers adjudicated, from the claim's COB table (*COB on
// BY_CLMTYP: claim adjustments "CP"/"CS", claim amounts "MP"/"MS", line
// adjustments "CL") and its line adjudication table (*LINESC on BY_CLMLN).
// Both libraries read them the same way; a handle of 0 reads nothing.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "libs/prepcore/bound_table.h"
#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"

namespace prepcore {

struct TCasInfoRecord {
  std::string GroupCode, ReasonCode;
  double Amount = 0, Units = 0;
};
struct TAmtMoaInfoRecord {
  std::string AmountCode;
  double Amount = 0;
};
// Keyed by the adjustment sequence "%-5.5d"; the first row of a key stays.
using CasList = std::map<std::string, TCasInfoRecord>;
using AmtMoaList = std::map<std::string, TAmtMoaInfoRecord>;

struct TLineSvdInfoRecord {
  std::string PayerType, RevenueCode, Procedure, ProcedureQualifier, Modifier1, Modifier2, Modifier3, Modifier4;
  double PaidAmount = 0, PaidUnits = 0;
  std::string LineReference, ProcedureDescription;
  platform::delphi::TDateTime PaidDate = 0;
  double PatientAmountOwed = 0;
  CasList Adjustments;
};
// Keyed by the line number and the adjudication sequence, each "%-5.5d".
using LineSvdList = std::map<std::string, TLineSvdInfoRecord>;

// "%-5.5d" of a sequence number.
std::string SequenceKey(int sequence);

class OtherPayerTables {
 public:
  OtherPayerTables() = default;
  OtherPayerTables(CODE4 session, DATA4 cob, DATA4 lineAdjudications);

  bool HasCob() const { return cob_.IsOpen(); }
  bool HasLineAdjudications() const { return lines_.IsOpen(); }

  // Claim adjustments of one payer ("CP" for the primary, "CS" the secondary).
  void LoadClaimAdjustments(double claim, std::string_view type, CasList& list) const;
  // Claim amounts of one payer ("MP", "MS").
  void LoadClaimAmounts(double claim, std::string_view type, AmtMoaList& list) const;
  // The adjudications of one line with their "CL" adjustments.
  void LoadLineAdjudications(double claim, int line, LineSvdList& list) const;

 private:
  TCasInfoRecord adjustment() const;
  static std::string sequenceOf(const BoundTable& table, const char* field);

  BoundTable cob_, lines_;
};

// A "yyyymmdd" text as a date value; 0 when it is not a valid date.
platform::delphi::TDateTime DateFromYmdText(std::string_view text);
// The date as "yyyymmdd"; `blank` for 0 or a value that is no date.
std::string YmdTextFromDate(platform::delphi::TDateTime date, std::string_view blank = "        ");

}  // namespace prepcore

// What one roster line becomes: the rows of one professional claim, built
// from the roster header, the line, the billing provider and the payer. A
// pure function of its arguments; the claim run writes the rows.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "common/dated_rules.h"
#include "libs/roster/control_settings.h"
#include "platform/delphi/date_time.h"

namespace roster {

using platform::delphi::TDateTime;

// The roster line as read from BSROSTLN.
struct TRosterLineInfoRecord {
  bool OK = false;
  std::string PCN, HIC, LName, FName, Init, Gen, Sex;
  TDateTime DOB = 0;
  std::string Addr1, Addr2, City, State, Zip;
  std::string AOB, Src, PRel, ILName, IFName, IInit, IGen, IAddr1, IAddr2, ICity, IState, IZip, Diag, DiagVS;
  std::string ErrorText;
};

// The roster header as read from BSROSTER.
struct TRosterClaimRecord {
  int Roster = 0;
  std::string Clerk;
  TDateTime RunDate = 0;
  std::string PayerID, PayerLob, ProvID;
  int ProvSeq = 0;
  std::string ProvType, ProvPayer;
  int ProvGroupSeq = 0;
  std::string Pos;
  TDateTime ServiceDate = 0;
  std::string Type, Hcpcs, RefNPI, Upin, IdTp;
  std::string RefLName, RefFName, RefMI, RefSx, RefState, RefTaxID, RefTaxTp;
  double Vaccine = 0, Admin = 0;
  std::string FacNPI, FacID, FacName, FacAdd1, FacAdd2, FacCity, FacIdTp, FacTp, FacTaxID, FacTaxTp, FacSt, FacZip;
  std::string ProcDsc;
  bool CentralFluBiller = false;
};

struct TProviderInfo {
  int RecSeq = 0;
  std::string Type, ID, IdTp, Lob, PayerID, GrpNum, NPI, FedTaxID, FedTaxTp, Assigned, SigInd;
  TDateTime SigDate = 0;
  int IndRecSeq = 0;
  std::string IndType, IndID, IndLob, IndPayerID;
};

struct TPayerInfo {
  std::string FullDesc, Addr1, Addr2, City, State, Zip, Source, ClaimEdit;
};

// What the claim depends on besides its records: the run's settings and
// which optional parts the data folder's structure has.
struct RosterClaimContext {
  TRosterControlSettings Settings;
  std::string SInter;  // of the default professional submitter
  bool Icd10Support = false;
  const common::TIcdVersionControlList* IcdRules = nullptr;
  bool RefIdsInUse = false;        // BSRECID exists
  bool RefNamesInUse = false;      // BSRECNM exists and BSCLAIM has no C_REFLNAME
  bool PayerHasPriAut = false;     // BSCPAYER has CP_PRIAUT
  bool PayerHasPriAtp = false;     // BSCPAYER has CP_PRIATP
};

using FieldValue = std::variant<std::string, double>;

struct ClaimField {
  std::string name;
  FieldValue value;
  friend bool operator==(const ClaimField&, const ClaimField&) = default;
};

// One row of one claim table, without its claim key field.
struct ClaimRow {
  std::string table;
  std::vector<ClaimField> fields;
};

// The claim key field of a claim table.
const char* ClaimKeyField(const std::string& table);

struct RosterClaim {
  bool OK = false;
  std::string ErrorText;
  double TotalCharges = 0;  // the sum of the lines written
  int LineCount = 0;
  std::string Lob, PayerID, BillProv, PCN, ServFrom, ServThru;  // the duplicate check's fields
  std::vector<ClaimRow> Rows;  // in writing order, the header last
};

// Whether the default diagnosis is an ICD-10 code.
bool UsesIcd10Diagnosis(const RosterClaimContext& context, const std::string& lob, const std::string& payerId,
                        TDateTime serviceDate);

// The administration procedure code of a roster by submitter, LOB and type.
std::string AdministrationCode(const std::string& sInter, const std::string& lob, const std::string& type,
                               const std::string& hcpcs);

RosterClaim BuildRosterClaim(const TRosterClaimRecord& header, const TRosterLineInfoRecord& line,
                             const TProviderInfo& provider, const TPayerInfo& payer,
                             const RosterClaimContext& context);

// "yyyymmdd" of a date, empty for 0.
std::string DateText(TDateTime date);

}  // namespace roster

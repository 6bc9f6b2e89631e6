// The claim edit session: the claim's context values, its type-of-bill
// lists, the memo, the payer slots and in-memory copies of its child rows,
// read once at the start of a validation pass through read-only clones of
// the tables the claim form holds open.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"

namespace edits {

struct TPayerCacheInfo {
  std::string PayerId, PayerLob;
  std::string TrAuth, TrAuth2, TrAuth3, TrAuthType, TrAuthType2, TrAuthType3;
};

struct TCodesCacheInfo {
  std::string Type, Code;
  double Amount = 0;
};

struct TLinesCacheInfo {
  std::string RevenueCode, PlaceOfService, Hcpcs;
  std::string Modifiers[4];
  platform::delphi::TDateTime FromDate = 0, ThroughDate = 0;
  double InstitutionalUnits = 0, ProfessionalUnits = 0;
  double TotalCharges = 0, Charges = 0, NonCoveredCharges = 0;
  std::string RenderingProvider;
  int RenderingProviderSeq = 0;
  std::string ModifierSummary;
  bool HasExceptionModifier = false;
  std::vector<std::string> DiagnosisPointers;
};

struct TSvdLinesCacheInfo {
  int Line = 0, SvdLine = 0;
  std::string PayerType, RevenueCode, ProcedureType, Procedure;
  std::string Modifiers[4];
  double PaidAmount = 0, PaidUnits = 0;
  std::string LineReference, ProcedureDescription;
  platform::delphi::TDateTime PaidDate = 0;
  double PatientOwed = 0;
};

struct TCasLinesCacheInfo {
  std::string Type;
  int SeqA = 0, SeqB = 0, SeqC = 0;
  std::string GroupCode, ReasonCode, AmountCode;
  double Amount = 0, Units = 0;
};

struct TRefIDsCacheInfo {
  std::string Type;
  int SeqA = 0, SeqB = 0, SeqC = 0;
  std::string Id, IdType;
};

struct TRecNamesCacheInfo {
  std::string Type;
  int SeqB = 0;
  std::string LastName, FirstName, MiddleInitial, Suffix;
};

template <class T>
struct SortedRowCache {
  bool Loaded = false;
  std::map<std::string, T> Rows;  // a second row with a key present is ignored
};

struct ClaimEditSession {
  bool Active = false;  // ClaimEditSessionActive
  std::uint32_t Serial = 0;  // different for every session of the run
  bool Institutional = true;
  int ClaimNo = 0;
  std::string Lob;  // padded to 3
  std::string Tob;  // padded to 3
  std::string CobIndicator, NpiException;
  platform::delphi::TDateTime ServiceFrom = 0, ServiceThru = 0;
  std::string InpatientTobList, OutpatientTobList;
  // The literals the claim literal substitution pastes, made once.
  std::string LobLiteral, TobLiteral, CobLiteral, NpiLiteral, FromLiteral, FromDateLiteral, ThruLiteral;
  std::vector<std::pair<std::string, std::string>> EditFunctionMemo;  // sorted by key, case ignored
  TPayerCacheInfo Payers[3];
  bool PayersLoaded = false;  // the slots were filled from the claim's payer table
  bool CodesLoaded = false;
  std::vector<std::pair<std::string, TCodesCacheInfo>> Codes;  // read order
  SortedRowCache<TLinesCacheInfo> Lines;
  // The lines' NCCI exception flags and modifier keys were computed with the
  // NCCI data loaded (a session begun while the loader ran has none).
  bool LinesNcciModifiersComputed = false;
  SortedRowCache<TSvdLinesCacheInfo> SvdLines;
  SortedRowCache<TCasLinesCacheInfo> CasLines;
  SortedRowCache<TRefIDsCacheInfo> RefIds;
  SortedRowCache<TRecNamesCacheInfo> RecNames;
};

ClaimEditSession& claimEditSession();
inline bool ClaimEditSessionActive() { return claimEditSession().Active; }

void BeginClaimEditSession(bool isInstitutional, int claimNo, const std::string& lob, const std::string& tob,
                           const std::string& payerId, const std::string& cobIndicator,
                           const std::string& npiException, platform::delphi::TDateTime serviceFrom,
                           platform::delphi::TDateTime serviceThru, platform::delphi::TDateTime admissionDate);
void EndClaimEditSession();

// One row of a claim child table in the shape of its cache row.
TSvdLinesCacheInfo ReadSvdLineRow(DATA4 row);
TCasLinesCacheInfo ReadCasLineRow(DATA4 row);
TRefIDsCacheInfo ReadRefIdRow(DATA4 row);
TRecNamesCacheInfo ReadRecNameRow(DATA4 row);

// A new handle on the handle's file for reading: flushed first, refreshed;
// throws when it cannot be opened.
DATA4 OpenReadOnlyClone(DATA4 handle);
// To the first row; one retry after refreshing the buffers; throws then.
void EnsureTableTop(DATA4 handle);

// A clone for the length of a scope.
class ReadOnlyClone {
 public:
  explicit ReadOnlyClone(DATA4 handle) : data_(OpenReadOnlyClone(handle)) {}
  ~ReadOnlyClone();
  ReadOnlyClone(const ReadOnlyClone&) = delete;
  ReadOnlyClone& operator=(const ReadOnlyClone&) = delete;
  DATA4 get() const { return data_; }

 private:
  DATA4 data_;
};

// The diagnosis pointers of a professional line's L_DIAG.
std::vector<std::string> SplitDiagnosisPointers(std::string_view text);
// "|" + sorted distinct modifiers + "|" without the exception modifiers.
// Every cached line's NCCI exception flag and modifier key against the
// exception list; cleared when the NCCI data is not loaded.
void RecomputeLineNcciModifiers(ClaimEditSession& session, std::string_view exceptionList, bool loaded);
void SummarizeLineModifiers(const std::string (&modifiers)[4], std::string_view exceptionList, std::string& summary,
                            bool& hasException);

}  // namespace edits

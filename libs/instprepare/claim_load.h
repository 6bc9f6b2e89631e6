// The real loaders of the institutional run: a claim or a medical
// attachment behind the process row into the run's loaded claim, with the
// claim-level refusals as result codes. They read the claim's tables and
// write only the process row's IP_OP and CP_CERT.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "libs/instprepare/claim_loaders.h"
#include "libs/instprepare/field_source.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/other_payer_lists.h"

namespace instprepare {

inline constexpr int kLoadException = 8;
inline constexpr int kLoadInvalidLine = 9;
inline constexpr int kLoadNoProvider = 11;
inline constexpr int kLoadNoPayer = 12;
inline constexpr int kLoadNoMatchingPayer = 13;
inline constexpr int kLoadNoClaim = 14;
inline constexpr int kLoadLineLimit = 98;

inline constexpr const char* kTooManyAccommodationLines = "Accommodation Line Count Exceeds Maximum 8 Lines.";
inline constexpr const char* kTooManyAncillaryLines = "Ancilliary Line Count Exceeds Maximum 23 Lines.";
inline constexpr const char* kTooManyOutpatientLines = "Outpatient Line Count Exceeds Maximum 29 Lines.";

// The fields the load reads of the claim's rows, bound once per table.
inline constexpr std::array<std::string_view, 6> kLoadClaimFields{"C_COBIND",  "C_PAYER_S", "C_PROVID",
                                                                  "C_HHTRIGR", "C_FACNAME", "C_REMARKS"};
inline constexpr std::array<std::string_view, 27> kLoadPayerFields{
    "CP_PAYSEQ",  "CP_PAYID",   "CP_PAYLOB",  "CP_PROVID",  "CP_PAYREC",  "CP_EAMTDUE", "CP_PAYSRCE",
    "CP_ICNDCN",  "CP_CERT",    "CP_PAYNAME", "CP_PROVSOF", "CP_PRVASSN", "CP_TRAUTH2", "CP_TRAUTP2",
    "CP_TRAUTH3", "CP_TRAUTP3", "CP_ADJDT",   "CP_IREMRK1", "CP_IREMRK2", "CP_IREMRK3", "CP_IREMRK4",
    "CP_IREMRK5", "CP_OREMRK1", "CP_OREMRK2", "CP_OREMRK3", "CP_OREMRK4", "CP_OREMRK5"};
inline constexpr std::array<std::string_view, 5> kLoadLineFields{"LINE", "L_TOTCHGS", "L_NCOVCHGS", "L_UNITS",
                                                                 "L_REVCD"};
inline constexpr std::array<std::string_view, 3> kLoadProviderIdFields{"P_ID_LOB", "P_IDTP", "P_ID"};

// Revenue codes 0420-0449 and 0550-0589.
bool IsCountedVisitRevenueCode(std::string_view code);
// `storedWidth` is CP_PAYSRCE's declared width: 1 stores the one-letter
// code, wider the X12 filing indicator.
std::string ConvertPayerSourceCode(std::string_view code, bool toX12, int storedWidth);

class InstitutionalClaimLoaders : public ClaimLoaders {
 public:
  int LoadPrepareClaim(InstitutionalRunState& run) override;
  int LoadMedicalAttachment(InstitutionalRunState& run) override;

  bool LoadClaimPayerInfo(InstitutionalRunState& run);
  void SetSubmissionPayer(InstitutionalRunState& run, int sequence);
  void LoadOtherPayerInfo(InstitutionalRunState& run, int n);
  static void ClearOtherPayerInfo(LoadedClaim& claim, int n);
  int LoadBillingProviderInfo(InstitutionalRunState& run, long recordSequence);
  bool IsAccommodationRevenueCode(InstitutionalRunState& run, std::string_view lob, std::string_view tob,
                                  std::string_view code);

 private:
  void bind(InstitutionalRunState& run);
  // The load with its exceptions turned into kLoadException.
  int loadGuarded(InstitutionalRunState& run, int (InstitutionalClaimLoaders::*load)(InstitutionalRunState&));
  int loadClaim(InstitutionalRunState& run);
  int loadAttachment(InstitutionalRunState& run);
  void copyRow(InstitutionalRunState& run, std::string_view tob);
  void readPayerRows(InstitutionalRunState& run);
  bool chooseSubmissionPayer(InstitutionalRunState& run);
  int readLines(InstitutionalRunState& run);
  void readLineAdjudications(InstitutionalRunState& run);
  void applyIntermediaryRules(InstitutionalRunState& run);
  void readProviderNumbers(InstitutionalRunState& run, bool zeroZip);

  // A reference row's value as read from its fields, kept with the record
  // number and the stored bytes it was read from: the next claim whose
  // seek lands on the same record with the same bytes takes it as it is.
  template <class Value>
  struct KeptRow {
    bool valid = false;
    long row = 0;
    std::string bytes;
    Value value;
    bool Holds(long at, std::string_view stored) const { return valid && row == at && bytes == stored; }
    void Keep(long at, std::string_view stored) {
      valid = true;
      row = at;
      bytes.assign(stored);
    }
  };
  // The billing provider's row under the receiver and zip rule it was read with.
  struct ProviderRow {
    std::string intermediary;
    bool zeroZip = false;
    TPrepareProviderInfo info;
    long provSeq = 0;
  };
  void readProviderRow(const std::string& ic, bool zeroZip, ProviderRow& row) const;
  void readPayerRow(TPreparePayerInfo& info) const;

  DATA4 boundTo_ = 0;
  prepcore::BoundTable claims_, payers_, lines_, payerTable_, providers_, revCodes_, revLob_, attachments_,
      attachmentLines_;
  prepcore::BoundFieldSet<kLoadClaimFields> claimFields_;
  prepcore::BoundFieldSet<kLoadPayerFields> payerFields_;
  prepcore::BoundFieldSet<kLoadLineFields> lineFields_;
  prepcore::BoundFieldSet<kLoadProviderIdFields> providerIdFields_;
  // The line table's LINE is a numeric field: its digits are read in place.
  bool lineNumeric_ = false;
  // The provider table's P_PROVSEQ tag, found once per table.
  TAG4 provSeqTag_ = 0;
  prepcore::OtherPayerTables cob_;
  RowLayout providerLayout_, payerLayout_, lineLayout_;
  // Whether every field read of the table lies in the row's stored bytes,
  // so equal bytes are an equal row.
  bool providerKept_ = false, payerKept_ = false;
  KeptRow<ProviderRow> provider_;
  KeptRow<TPreparePayerInfo> payer_;
  std::string payerKey_;
  // The load in hand has set the claim's billing provider texts.
  bool providerSet_ = false;
};

}  // namespace instprepare

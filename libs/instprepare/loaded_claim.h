// What the load of a claim or attachment leaves for the breaks and record
// writers: one object of the run, replaced for every process row. The line
// table and the attachment line tables are made once and keep their size.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "libs/prepcore/other_payer_lists.h"
#include "platform/delphi/date_time.h"

namespace instprepare {

inline constexpr int kMaxClaimLines = 1000;
inline constexpr int kMaxAttachmentLines = 100;

struct TPreparePayerInfo {
  std::string PAYFULDESC, PAYSOURCE, PAYRECVID, PAYISA08, CP_PROVSOF, CP_PRVASSN, PAYLOCAL1, PAYLOCAL2, PAYLOCAL3,
      CP_TRAUTH2, CP_TRAUTP2, CP_TRAUTH3, CP_TRAUTP3;

  // Every text above empty; each keeps its storage.
  void Clear() {
    for (std::string* text : {&PAYFULDESC, &PAYSOURCE, &PAYRECVID, &PAYISA08, &CP_PROVSOF, &CP_PRVASSN, &PAYLOCAL1,
                              &PAYLOCAL2, &PAYLOCAL3, &CP_TRAUTH2, &CP_TRAUTP2, &CP_TRAUTH3, &CP_TRAUTP3})
      text->clear();
  }
};

struct TPrepareProviderInfo {
  std::string P_ID, P_IDTP, P_NAME, P_ADDR, P_ADDR2, P_CITY, P_STATE, P_ZIP, P_COUNTRY, P_PHONE, P_FAX, P_CONTACT,
      P_EMAIL, P_NPI, P_FEDTAXID, P_TAXSUBID, P_FEDTAXTP, P_TAXONMY, P_TAXONTP, P_PYNAME, P_PYADDR, P_PYADDR2,
      P_PYCITY, P_PYSTATE, P_PYZIP, P_PYCNTRY, P_PYNPI, P_PYTAXID, P_PYTAXTP, P_PYID, P_PYIDTP, P_PYANID1, P_PYANTP1,
      P_PYANID2, P_PYANTP2, P_ANSIID1, P_ANSITP1, P_ANSIID2, P_ANSITP2, P_FORCLEG, P_LOCAL1, P_LOCAL2;

  // Every text above empty; each keeps its storage.
  void Clear();
};

// Every text of the provider info, for readers that take them all.
inline constexpr std::array<std::string TPrepareProviderInfo::*, 42> kProviderInfoTexts{
    &TPrepareProviderInfo::P_ID,      &TPrepareProviderInfo::P_IDTP,    &TPrepareProviderInfo::P_NAME,
    &TPrepareProviderInfo::P_ADDR,    &TPrepareProviderInfo::P_ADDR2,   &TPrepareProviderInfo::P_CITY,
    &TPrepareProviderInfo::P_STATE,   &TPrepareProviderInfo::P_ZIP,     &TPrepareProviderInfo::P_COUNTRY,
    &TPrepareProviderInfo::P_PHONE,   &TPrepareProviderInfo::P_FAX,     &TPrepareProviderInfo::P_CONTACT,
    &TPrepareProviderInfo::P_EMAIL,   &TPrepareProviderInfo::P_NPI,     &TPrepareProviderInfo::P_FEDTAXID,
    &TPrepareProviderInfo::P_TAXSUBID, &TPrepareProviderInfo::P_FEDTAXTP, &TPrepareProviderInfo::P_TAXONMY,
    &TPrepareProviderInfo::P_TAXONTP, &TPrepareProviderInfo::P_PYNAME,  &TPrepareProviderInfo::P_PYADDR,
    &TPrepareProviderInfo::P_PYADDR2, &TPrepareProviderInfo::P_PYCITY,  &TPrepareProviderInfo::P_PYSTATE,
    &TPrepareProviderInfo::P_PYZIP,   &TPrepareProviderInfo::P_PYCNTRY, &TPrepareProviderInfo::P_PYNPI,
    &TPrepareProviderInfo::P_PYTAXID, &TPrepareProviderInfo::P_PYTAXTP, &TPrepareProviderInfo::P_PYID,
    &TPrepareProviderInfo::P_PYIDTP,  &TPrepareProviderInfo::P_PYANID1, &TPrepareProviderInfo::P_PYANTP1,
    &TPrepareProviderInfo::P_PYANID2, &TPrepareProviderInfo::P_PYANTP2, &TPrepareProviderInfo::P_ANSIID1,
    &TPrepareProviderInfo::P_ANSITP1, &TPrepareProviderInfo::P_ANSIID2, &TPrepareProviderInfo::P_ANSITP2,
    &TPrepareProviderInfo::P_FORCLEG, &TPrepareProviderInfo::P_LOCAL1,  &TPrepareProviderInfo::P_LOCAL2};
static_assert(sizeof(TPrepareProviderInfo) == kProviderInfoTexts.size() * sizeof(std::string),
              "every text of the provider info is in the list");

inline void TPrepareProviderInfo::Clear() {
  for (std::string TPrepareProviderInfo::*text : kProviderInfoTexts) (this->*text).clear();
}

struct TPayerMSPInfoRecord {
  double Payment = 0;
  std::array<std::string, 5> InpatientRemarks, OutpatientRemarks;
  platform::delphi::TDateTime AdjudicationDate = 0;
  prepcore::CasList Adjustments;
  prepcore::AmtMoaList Amounts;

  // As made: no payment, remarks, date or lists.
  void Clear() {
    Payment = 0;
    for (std::string& text : InpatientRemarks) text.clear();
    for (std::string& text : OutpatientRemarks) text.clear();
    AdjudicationDate = 0;
    Adjustments.clear();
    Amounts.clear();
  }
};

// A line row's amounts as the claim's load parsed them for its totals.
struct LineAmounts {
  double Charges = 0, NonCovered = 0, Units = 0;
};

struct ClaimLine {
  long RecNo = 0;
  // The line number the row is stored under; the slot is the line number
  // the file gives it (they differ past a gap in the stored numbers).
  int StoredLine = 0;
  // Of an inpatient claim: the revenue code is an accommodation code.
  bool Accommodation = false;
  prepcore::LineSvdList Adjudications;
  // The row KeptOf names (0: none) as the load read it: its amounts, and
  // its stored bytes (as RowLayout lays them out). The line writers read
  // them instead of reading the row again.
  long KeptOf = 0;
  LineAmounts Amounts;
  std::string Stored;
};

// A provider number of one payer kind: 13 characters (blank: none).
struct ProviderNumber {
  std::string Id = std::string(13, ' ');
  std::string Qualifier;
};

struct ProviderNumbers {
  ProviderNumber MCA, MCD, CHA, COM, BC, ClaimLob;

  // Each number blank again, its storage kept.
  void Clear() {
    for (ProviderNumber* number : {&MCA, &MCD, &CHA, &COM, &BC, &ClaimLob}) {
      number->Id.assign(13, ' ');
      number->Qualifier.clear();
    }
  }
};

struct LoadedClaim {
  LoadedClaim() : LineTable(kMaxClaimLines + 1), AttachmentLineRecNo(kMaxAttachmentLines + 1),
                  AttachmentLtLineRecNo(kMaxAttachmentLines + 1) {}

  std::string Lob, Payer, BillingProvider, TypeOfBill, TobUse, Certificate;
  std::string BillFrequency = " ";
  std::string PatientControlNumber;  // 20 characters
  double Number = 0;
  std::string AttachmentKind;  // "01" to "04"
  std::int32_t ProviderSequence = 0;
  int LobIndex = -1;
  bool CobIndicator = true;
  TPreparePayerInfo PayerInfo;
  // The PAYER row PayerInfo was read from (0: none) and the key that found
  // it: the writers look the same key up again for the claim.
  long PayerTableRecNo = 0;
  std::string PayerTableKey;
  long SubmissionPayerRecNo = 0;
  int SubmissionPayerSeq = 0;
  std::array<long, 4> PayerRecNo{};  // payer sequences 1 to 3
  std::array<std::string, 4> PayerIdBySeq, PayerLobBySeq, PayerProviderIdBySeq;
  // The ANSI payer identification each payer's record 30 wrote.
  std::array<std::string, 4> PayerAnsiIdBySeq;
  double PriorPayments = 0, EstimatedAmountDue = 0;
  std::string PrimarySourceOfPayment, PrimaryIcnDcn;
  std::array<TPayerMSPInfoRecord, 4> OtherPayerInfo;  // 1 to 3
  std::vector<ClaimLine> LineTable;  // 1 to 1000
  double TotalUnits = 0, TotalCharges = 0, NonCoveredCharges = 0;
  int AccommodationLines = 0, AncillaryLines = 0, OutpatientLines = 0;
  bool HasFacility = false;
  bool HomeHealth = false;
  std::string PayerProviderKey;
  std::string Remarks;
  std::string UsedCodeList = "|";
  TPrepareProviderInfo BillingProviderInfo;
  ProviderNumbers ProviderIds;
  std::vector<long> AttachmentLineRecNo, AttachmentLtLineRecNo;  // 1 to 100 by ML_LINE
  // The writers' record sequences of the claim and attachment records.
  int AccommodationRecordSequence = 1, AncillaryRecordSequence = 1, OutpatientRecordSequence = 1;
  int LabRecordSequence = 1, MedicationRecordSequence = 1, TherapyRecordSequence = 1;
  bool RemarksContinuationDue = false;
  std::string RunErrorText;

  // Empty again for the next row, as a claim is made; the texts and tables
  // keep their storage. A member added above is set back here too.
  void Reset() {
    ResetAllButProvider();
    BillingProviderInfo.Clear();
  }
  // The same, the billing provider's texts left as the claim before had
  // them: a loader that compares them with the provider it reads, and sets
  // them all itself (blank where it reads none).
  void ResetAllButProvider() {
    for (std::string* text : {&Lob, &Payer, &BillingProvider, &TypeOfBill, &TobUse, &Certificate,
                              &PatientControlNumber, &AttachmentKind, &PayerTableKey, &PrimarySourceOfPayment,
                              &PrimaryIcnDcn, &PayerProviderKey, &Remarks, &RunErrorText})
      text->clear();
    BillFrequency.assign(1, ' ');
    Number = 0;
    ProviderSequence = 0;
    LobIndex = -1;
    CobIndicator = true;
    PayerInfo.Clear();
    PayerTableRecNo = 0;
    SubmissionPayerRecNo = 0;
    SubmissionPayerSeq = 0;
    PayerRecNo.fill(0);
    for (auto* texts : {&PayerIdBySeq, &PayerLobBySeq, &PayerProviderIdBySeq, &PayerAnsiIdBySeq})
      for (std::string& text : *texts) text.clear();
    PriorPayments = EstimatedAmountDue = 0;
    for (TPayerMSPInfoRecord& other : OtherPayerInfo) other.Clear();
    // Only the lines handed out for change can hold anything.
    const std::size_t used = std::min(LineTable.size(), static_cast<std::size_t>(linesHandedOut_) + 1);
    for (std::size_t n = 0; n < used; ++n) {
      ClaimLine& line = LineTable[n];
      line.RecNo = 0;
      line.Accommodation = false;
      line.Adjudications.clear();
      line.KeptOf = 0;
    }
    linesHandedOut_ = 0;
    TotalUnits = TotalCharges = NonCoveredCharges = 0;
    AccommodationLines = AncillaryLines = OutpatientLines = 0;
    HasFacility = false;
    HomeHealth = false;
    UsedCodeList.assign(1, '|');
    ProviderIds.Clear();
    std::fill(AttachmentLineRecNo.begin(), AttachmentLineRecNo.end(), 0);
    std::fill(AttachmentLtLineRecNo.begin(), AttachmentLtLineRecNo.end(), 0);
    AccommodationRecordSequence = AncillaryRecordSequence = OutpatientRecordSequence = 1;
    LabRecordSequence = MedicationRecordSequence = TherapyRecordSequence = 1;
    RemarksContinuationDue = false;
  }

  ClaimLine& Line(int n) {
    linesHandedOut_ = std::max(linesHandedOut_, n);
    return LineTable[static_cast<std::size_t>(n)];
  }
  const ClaimLine& Line(int n) const { return LineTable[static_cast<std::size_t>(n)]; }

 private:
  int linesHandedOut_ = 0;  // the highest line number Line gave for change
};

}  // namespace instprepare

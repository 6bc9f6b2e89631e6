// The in-memory claim of a professional prepare run: one object of the run,
// refilled by the claim load for every process-table row and read by the
// record writers. The 500 line records and the three payer slots are made
// once; the per-line lists keep their storage from claim to claim.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/rec_id_list.h"
#include "platform/delphi/date_time.h"

namespace profprepare {

inline constexpr int kMaxClaimLines = 500;
inline constexpr int kAttachmentKinds = 14;
inline constexpr const char* kClinicNotSet = "###NOT_SET_YET###";

// Empties each text and keeps its storage: a store or two for each, with
// no list of them to walk.
template <typename... Texts>
void ClearTexts(Texts&... texts) {
  (texts.clear(), ...);
}

// A line provider as the fixed NSF fields report it.
// Clear() empties every text and keeps its storage, for the next claim.
struct LineProviderTexts {
  std::string Id, SecondId, LastName, FirstName, MiddleInitial, Suffix, State;
  void Clear() {
    ClearTexts(Id, SecondId, LastName, FirstName, MiddleInitial, Suffix, State);
  }
};

struct PurchasedServiceTexts {
  std::string Id, Name, FirstName, MiddleInitial, Suffix, Address1, Address2, City, State, Zip, Country, Phone;
  void Clear() {
    ClearTexts(Id, Name, FirstName, MiddleInitial, Suffix, Address1, Address2, City, State, Zip, Country, Phone);
  }
};

struct FacilityTexts {
  std::string Id, Name, Address1, Address2, City, State, Zip, Country, TypeCode;
  void Clear() {
    ClearTexts(Id, Name, Address1, Address2, City, State, Zip, Country, TypeCode);
  }
};

struct TLineInfo {
  long LineRow = 0, ExtensionRow = 0, AttachmentRow = 0, DmeAttachmentRow = 0;
  // The line number the line's rows are stored under; the slot is the line
  // number the file gives it (they differ past a gap in the stored numbers).
  int StoredLine = 0;
  std::string Procedure, TypeOfService, Modifiers, RenderingId;
  std::int32_t RenderingSequence = 0;
  LineProviderTexts Supervising, Ordering, Referring;
  PurchasedServiceTexts PurchasedService;
  double PurchasedServiceCharge = 0;
  FacilityTexts Facility;
  std::string NarrativeFlag;
  std::array<std::string, kAttachmentKinds> AttachmentFlags;
  std::string PodiatryPhysicianId, TherapyPhysicianId, NarrativeType, Narrative;
  prepcore::LineSvdList Adjudications;
  prepcore::RecNameList Names;
  prepcore::RecIdList References;  // owner type "MSCL"
  // While a load fills the line: how many of Names it filled. The entries
  // past them are an earlier claim's, filled again in place (a claim's
  // lines mostly have the same entries as the last one's) and cut off when
  // the load ends.
  std::size_t NamesFilled = 0;
  // Whether a load may have set the line providers' or the purchased
  // service's texts: the next load clears them only then.
  bool ProviderTextsSet = false;
  bool AttachmentFlagsSet = false;  // the same for the attachment flags

  // Numbers 0, texts and lists empty (the lists keep their storage).
  void Clear();
  // The same, but Names keeps its entries for a load to fill again.
  void ClearKeepingNames();
};

struct PayerSlot {
  long Row = 0;
  std::string PayerId, Lob;
  prepcore::RecIdList Ids;  // owner type "MSCP"
};

// The billing provider's identifiers per payer category.
struct ProviderIdSlots {
  std::string Medicare, MedicareQualifier, Medicaid, MedicaidQualifier, Champus, ChampusQualifier, Commercial,
      CommercialQualifier, BlueShield, BlueShieldQualifier, ClaimLob, ClaimLobQualifier;
};

struct TProviderInfoRecord {
  std::int32_t RecordSequence = 0;
  std::string ProviderType, OrganizationName, LastName, FirstName, MiddleName, Suffix, Address1, Address2, City,
      State, Zip, Country, Phone, Fax, Contact, Email, Npi, TaxId, TaxIdType, Assigned, Specialty, Taxonomy,
      TaxonomyQualifier, OrganizationType, Participating, GroupNumber;
  std::int32_t GroupReference = 0;
  std::string ProviderId, IdQualifier, Lob, IdPayer, Upin, SignatureIndicator;
  platform::delphi::TDateTime SignatureDate = 0;
  std::string PayToOrganizationName, PayToLastName, PayToFirstName, PayToMiddleName, PayToSuffix, PayToAddress1,
      PayToAddress2, PayToCity, PayToState, PayToZip, PayToTaxId, PayToTaxIdType, PayToCountry, PayToNpi, PayToId,
      PayToIdQualifier, PayToAnsiId1, PayToAnsiIdQualifier1, PayToAnsiId2, PayToAnsiIdQualifier2, AnsiId1,
      AnsiIdQualifier1, AnsiId2, AnsiIdQualifier2, ForceLegacy;
  std::array<std::string, 6> Local;
  std::int32_t ProviderSequence = 0;  // P_PROVSEQ of the row, the key of its identifier rows

  bool operator==(const TProviderInfoRecord&) const = default;
};

struct TPayerInfoRecord {
  std::int32_t Found = 0;  // -1 when a row was read
  std::string PayerName, ReceiverId, InterchangeReceiverId, SourceCode, ClaimEditCode, Local1, Local2;

  bool operator==(const TPayerInfoRecord&) const = default;
};

struct TUPINSelection {
  bool Found = false;
  std::string LastName, FirstName, MiddleInitial, Address1, Address2, City, State, Zip, Phone;
};

struct TPayerMSPInfoRecord {
  std::string MspType;
  double Discount = 0, Disallowed = 0, Allowed = 0, Deductible = 0, Coinsurance = 0, Paid = 0, OtherAmount = 0;
  std::string ZeroPay;
  std::array<std::string, 3> Adjudication;
  std::array<std::string, 5> Remark;
  platform::delphi::TDateTime AdjudicationDate = 0;
  prepcore::CasList Adjustments;
  prepcore::AmtMoaList AmountCodes;
};

struct ReferringTexts {
  std::string Id, TaxId, TaxIdType, LastName, FirstName, MiddleInitial, Suffix, State;
};

struct HospiceTexts {
  bool Present = false;
  std::string Hospice, MedicalDirector, Attending;
};

// What the claim record writers keep of their own per claim; the load
// empties it.
struct ClaimWriterValues {
  bool SupervisingPresent = false;
  std::string SupervisingId, SupervisingSecondId, SupervisingLastName, SupervisingFirstName,
      SupervisingMiddleInitial, SupervisingSuffix, SupervisingState, AmbulanceLastName, AmbulanceFirstName,
      AmbulanceMiddleInitial;
  std::string Ea1ImpId;
  bool NarrativeSwitch = false;
  bool OtherInsuranceNarrative = false;
  std::string OtherInsuranceText1, OtherInsuranceText2;
  // What the patient and payer records hold for the line records.
  std::string OrderingProviderId, OrderingProviderState;
  std::array<std::string, 4> AnsiPayerIds;  // payer sequences 1 to 3
};

struct PreparedClaim {
  PreparedClaim() : Lines(kMaxClaimLines + 1) {}

  std::string ClaimKey;  // "%-10.10d" of the claim number
  bool CobIndicator = false;
  prepcore::RecNameList ClaimNames;  // "REFC", "FACC", "RF2C", "SUPC", "ASTC"
  ReferringTexts Referring;
  FacilityTexts Facility;
  std::array<PayerSlot, 4> Payers;  // 1 to 3
  long SubmissionPayerRow = 0;
  int SubmissionPayerSlot = 0;      // 0: none
  std::array<TPayerMSPInfoRecord, 4> OtherPayers;  // 1 to 3
  TPayerInfoRecord Payer;
  TProviderInfoRecord BillingProvider;
  ProviderIdSlots Slots;
  std::vector<TLineInfo> Lines;  // 1 to 500; element 0 stays empty
  int LineCount = 0;
  int LinesInUse = 0;  // the highest line a load filled: the next load clears up to it
  double TotalCharge = 0, PurchasedServiceTotal = 0;
  platform::delphi::TDateTime EarliestServiceDate = 0, LatestServiceDate = 0;
  bool InvalidFromDate = false, InpatientPlaceOfService = false, HospitalAdmission = false;
  HospiceTexts Hospice;
  std::string RenderingProviderId;
  std::int32_t RenderingProviderSequence = 0;
  double AmountPaid = 0;
  ClaimWriterValues Writer;
  std::string ClinicOfFile = kClinicNotSet;  // carries from claim to claim
  std::string RunTimeMessage;

  TLineInfo& Line(int number) { return Lines[static_cast<std::size_t>(number)]; }
  const TLineInfo& Line(int number) const { return Lines[static_cast<std::size_t>(number)]; }
  // Does line `number` (1 to 500) have a service line row?
  bool HasLine(int number) const { return number >= 1 && number <= kMaxClaimLines && Line(number).LineRow != 0; }
  // The end of every scan over the lines: lines 1 .. LastScannedLine().
  int LastScannedLine() const;
  // After the line tables are read: the service lines moved down over any
  // gap in their stored numbers, so that lines 1 .. LineCount are the
  // claim's lines in order.
  void CloseLineGaps();
};

}  // namespace profprepare

// The records through which the program reads patients, payers, providers
// and physicians. Plain values owned by the caller, fields in the order the
// callers rely on; every result begins with Found. Dates are day counts,
// 0 = none.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/delphi/date_time.h"

namespace reference::parties {

using platform::delphi::TDateTime;

struct TPatientSelectionOptions {
  std::uint8_t SortOrder = 0;  // 0 by name (BY_ACTNAME), 1 by PCN (BY_ACTPCN)
  bool AllowMaintenance = false;
  std::string StartPCN;
};

// One insured set, read from "PT_" + set prefix + suffix.
struct TPatientPayerInfo {
  std::string PayerID, PayerName, LOB, GroupName, GroupNumber, ClaimOffice, InsuredLastName, InsuredFirstName,
      InsuredMiddleName, InsuredGeneration, InsuredID, InsuredAddress1, InsuredAddress2, InsuredCity, InsuredState,
      InsuredZip, InsuredCountry, InsuredPhone, InsuredSex;
  TDateTime InsuredBirthDate = 0;
  std::string RelationshipToInsured, EmploymentStatus, AssignmentOfBenefits, ReleaseOfInfo;
  TDateTime ReleaseOfInfoDate = 0;
  TDateTime RetirementDate = 0;
  std::string EmployerName;
};

struct TPatientSelection {
  bool Found = false;
  std::string PCN, LastName, FirstName, MiddleInitial, Generation, Address1, Address2, City, State, Zip, Country,
      Phone, Sex, MaritalStatus;
  TDateTime BirthDate = 0;
  std::string DischargeStatus, EmploymentStatus, StudentStatus, DeathIndicator;
  TDateTime DeathDate = 0;
  std::string SignatureOnFile, ReleaseOfInfo;
  TDateTime ReleaseOfInfoDate = 0;
  std::string CbsaCode, LegalRepLastName, LegalRepFirstName, LegalRepMiddle, LegalRepAddress1, LegalRepAddress2,
      LegalRepCity, LegalRepState, LegalRepZip, LegalRepCountry, LegalRepPhone, ProviderUB92ID;
  std::int32_t ProviderUB92Seq = 0;
  std::string BillingProviderID, BillingProviderType;
  std::int32_t BillingProviderSeq = 0;
  std::string RenderingProviderID;
  std::int32_t RenderingProviderSeq = 0;
  std::array<TPatientPayerInfo, 3> Payers{};  // primary, secondary, tertiary
};

struct TPayerSelectionOptions {
  bool Institutional = false;
  bool Professional = false;
  bool BothOnly = false;
  std::uint8_t SortOrder = 0;  // 0 by description, 1 by payer ID
  bool AllowMaintenance = false;
  std::string LobFrom, LobTo, FilterExpression, StartPayerID, StartLOB;
};

struct TPayerSelection {
  bool Found = false;
  std::string PayerID, Description, Source, Media, Address1, Address2, City, State, Zip, LOB, Usage, ContactName,
      ContactPhone, ContactExtension, ContactFax;
};

struct TProviderSelectionOptions {
  std::uint8_t ReturnKind = 0;  // 0 record number, 1 P_RECSEQ, 2 P_PROVSEQ, 3 P_ID
  std::uint8_t SortOrder = 0;   // 0 by name (PROVNAME), 1 by ID (PROVID)
  bool ShowSortPanel = false;
  bool AllowMaintenance = false;
  std::string FilterExpression;
  std::int32_t StartRecSeq = 0;
  std::string StartKey;
  std::int32_t StartRecNo = 0;
};

struct TProviderSelection {
  bool Found = false;
  std::int32_t RecNo = 0;
  std::int32_t RecSeq = 0;
  std::int32_t ProvSeq = 0;
  std::string ProviderID, IDType, LOB, PayerID, Name, Address1, Address2, City, State, Zip, Country, Contact, Phone,
      Fax, NPI, FedTaxID, FedTaxIDType, Taxonomy, AcceptsAssignment, SignatureOnFile;
};

struct TProvider1500SelectionOptions {
  std::uint8_t ReturnKind = 0;  // as above, 4 P_GRPNUM
  std::uint8_t SortOrder = 0;   // 0 by provider/group name, 1 by ID
  bool ShowSortPanel = false;
  bool AllowMaintenance = false;
  bool SelectMode = false;
  std::string RoleBill, ProviderType, LOB, PayerID, GroupNumber, FilterExpression;
  std::int32_t StartRecSeq = 0;
  std::string StartText;
  std::int32_t StartRecNo = 0;
};

struct TProvider1500RetrievalOptions {
  std::int32_t RecSeq = 0;  // 0: not used
  std::string LOB;
  std::string ProviderType;  // one character
  std::string ProviderID;
  std::string PayerID;
  bool MatchPayer = false;  // compare the payer even when PayerID is empty
  std::string GroupNumber;  // empty: any group
};

struct TProvider1500Selection {
  bool Found = false;
  std::int32_t RecNo = 0;
  std::int32_t RecSeq = 0;
  std::string ProviderType;
  std::int32_t ProvSeq = 0;
  std::string ProviderID, IDType, LOB, PayerID, GroupNumber, GroupName, LastName, FirstName, MiddleName, Suffix,
      Address1, Address2, City, State, Zip, Country, Contact, Phone, Fax, NPI, FedTaxID, FedTaxIDType, Assigned,
      SignatureIndicator;
  TDateTime SignatureDate = 0;
  std::string Dental, CliaNumber, MammographyNumber, Taxonomy;
};

struct TUPINSelectionOptions {
  std::uint8_t SortKind = 0;  // 0 by ID (BYNPI for a valid NPI, else BYUPIN), 1 by name
  bool AllowMaintenance = false;
  std::string StartID, StartIDType, StartLastName, StartFirstName, StartMI;
};

struct TUPINSelection {
  bool Found = false;
  std::string UPIN, IDType, LastName, FirstName, MI, Suffix, FullName, Address1, Address2, City, State, Zip, Phone,
      TaxID, TaxType, NPI, Taxonomy;
};

}  // namespace reference::parties

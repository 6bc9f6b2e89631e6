// The option and result records through which other forms read the code
// tables. Plain values owned by the caller; results begin with Found.
#pragma once

#include <cstdint>
#include <string>

namespace reference::codes {

struct TICDSelectionOptions {
  std::uint8_t Version = 2;   // 1 ICD-9 (table ICD); any other value ICD-10
  std::uint8_t CodeType = 0;  // 0 diagnosis ("1"), 1 procedure ("2")
  std::string StartCode;
  bool AllowGEM = false;
  bool AllowCombination = false;
};

struct THCPCSSelectionOptions {
  bool ShowGlobalLocal = false;
  std::uint8_t List = 1;  // 0 local (HCPCSL), 1 global (HCPCS)
  std::string StartCode;
};

struct THCPCSSelection {
  bool Found = false;
  std::string Code;
  std::string Description;
};

struct TChgMastSelectionOptions {
  bool AllowMaintenance = false;
  std::string StartCode;
  std::string LOB;
};

struct TChgMastSelection {
  bool Found = false;
  bool HasOtherEntries = false;  // no row applied, but the code has rows
  bool Unique = false;           // the row found is the only candidate
  std::string LOB;
  std::string PayerID;
  std::string Code;
  std::string Description;
  double Charge = 0;
};

struct TFacilitySelectionOptions {
  std::uint8_t SortOrder = 0;  // 0 by ID (BY_ID), 1 by name (BY_NAME)
  bool AllowMaintenance = false;
  std::string StartID, StartIDType, StartName;
};

struct TFacilitySelection {
  bool Found = false;
  std::string ID, IDType, Name, Address1, Address2, City, State, Zip, FacilityType, TaxID, TaxIDType, NPI;
};

struct TRevCodeSelectionOptions {
  std::string LOB;
  std::string TOB;  // its first two characters count
  std::string StartCode;
  bool OnlyWithAmount = false;
};

struct TRevCodeSelection {
  bool Found = false;
  std::string Code;
  std::string Description;
  double Charges = 0;
};

}  // namespace reference::codes

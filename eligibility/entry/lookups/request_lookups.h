// The request form's lookups by the lookup kind of a control's tag, the
// facility fill of the information receiver, the diagnosis codes with
// their ICD version flags, the request's ICD version, and an ICD-10
// combination put in place with the lines' diagnosis pointers renumbered.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "eligibility/entry/fills/request_fills.h"
#include "eligibility/entry/request_form.h"

namespace eligibility::entry::lookups {

enum class IcdVersion { None, Icd9, Icd10 };

inline constexpr const char* kModifierLobWarning =
    "The Information Source LOB field must be specified before performing modifier lookups.";
inline constexpr const char* kPosLobWarning =
    "The Information Source LOB field must be specified before performing POS lookups.";
inline constexpr const char* kCombinationWarning =
    "Unable to save the selected ICD-10 combination code. There are not enough empty code fields available to "
    "accommodate this selection.";

// The moves that make room for a combination of count codes at code place
// (1-8) among codes (index 0 = code 1): from and to places, in walk order;
// empty when there is not enough room (room false).
struct CombinationPlan {
  bool room = false;
  std::vector<std::pair<int, int>> moves;
};
CombinationPlan PlanCombination(const std::vector<std::string>& codes, int place, int count);

// The pointer's digits 1-8 (at most four), each moved place replaced by
// its new one in one pass.
std::string RenumberPointer(std::string_view pointer, const std::map<int, int>& moved);

// The provider filter of the institutional lookup; the LOB enters as a literal.
std::string ProviderLookupFilter(std::string_view lob);

// Primary and two additional receiver IDs from a facility.
struct FacilityIds {
  struct Id {
    std::string id, qualifier;
  };
  Id primary, additional1, additional2;
};
FacilityIds PlaceFacilityIds(const reference::codes::TFacilitySelection& facility, bool withNpi, bool withTaxId);

class RequestLookups {
 public:
  // Hooks itself into the form over the fills.
  RequestLookups(RequestForm& form, fills::RequestFills& fills);

  // The lookup popup of a control (right click or F2).
  void PopupEventHookPopup(std::string_view control);
  void DiagEnter(std::string_view control);
  void DiagChange(std::string_view control);
  void DiagIcdCheckExit(std::string_view control);

  IcdVersion RequestIcdVersion();
  IcdVersion versionFound() const { return versionFound_; }
  void FillReceiverFromFacility(const reference::codes::TFacilitySelection& facility);
  // Puts a chosen combination at DiagCode place; false after the warning.
  bool InsertCombination(int place, const std::vector<std::string>& codes);

 private:
  RequestDialogs& dialogs() { return fills_.dialogs(); }
  bool Institutional() const { return form_.kind().Institutional; }
  std::string Text(std::string_view control) const { return fills_.Text(control); }
  void Choose(std::string_view control, const std::string& value, bool moveOn = true);
  void PatientLookup(std::string_view control, bool byPcn);
  void PayerLookup(bool byId);
  void ReceiverLookup(bool byId);
  void ProcedureLookup(std::string_view control);
  void DiagnosisLookup(std::string_view control);
  void ModifierLookup(std::string_view control);
  void PosLookup(std::string_view control);
  void TaxonomyLookup(std::string_view control);
  char Flag(int n) const;
  void SetFlag(int n, char flag);
  bool Icd10() const;

  RequestForm& form_;
  fills::RequestFills& fills_;
  IcdVersion versionFound_ = IcdVersion::None;
  bool diagChanged_ = false;
  std::function<void(std::string_view)> exitProcessing_;
};

// The diagnosis code number (1-8) of a DiagCode control, 0 for others.
int DiagCodeNumber(std::string_view control);

}  // namespace eligibility::entry::lookups

// The ICD code list without its widgets: one code-table member whose table
// switches between ICD (ICD-9) and ICD10 by the tab strip, the settings that
// hide the tabs and offer the mapping chooser, the start key, the GEM button
// rule, where the containing search runs, the dialog's POA rules and the
// select routine's result.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "reference/codes/frame/code_list_controller.h"
#include "reference/codes/frame/code_member.h"
#include "reference/codes/icd/icd_records.h"

namespace core {
class Core;
}

namespace reference::codes {

struct ICDSettings {
  bool Icd10Support = true;     // EnableIcd10CodeSupport
  bool GEMSelections = false;   // EnableIcd10GEMSelections
  bool LoadIcd10Local = true;   // ClientLoadIcd10DatabaseLocal
  bool ClientInstall = false;   // IsClientInstall
  std::string PrivateDir;       // the workstation's private folder
};
ICDSettings ICDSettingsOf(const core::Core& core);

// The dialog's field order.
enum ICDField { kIcdCode, kIcdDesc, kIcdEffDt, kIcdTrmDt, kIcdType, kIcdPoa, kIcdFieldCount };

// The member for the ICD-9 table; SetIcdTable turns it into the ICD-10 one
// and back (table, column labels, description length).
frame::CodeMember MakeICDMember();
void SetIcdTable(frame::CodeMember& member, bool icd9);

inline constexpr const char* kPoaMessage =
    "The Present On Admission (POA) exemption indicator must be 'Y' or 'N' when specified.";

// The POA check of the dialog's close query (after the frame's checks).
std::optional<frame::EntryProblem> CheckPoa(const std::vector<frame::FieldValue>& values, bool diagnosis);

using GEMChooser = std::function<bool(const TICDGEMSelectionOptions&, TICDGEMSelectionResults&)>;

class ICDList {
 public:
  ICDList(frame::CodeMember& member, const ICDSettings& settings);

  // Wires the list to the controller over the member.
  void Attach(frame::CodeListController& controller);
  frame::CodeListController& Controller() { return *controller_; }

  const ICDSettings& Settings() const { return settings_; }
  bool TabsVisible() const { return settings_.Icd10Support; }
  int TabIndex() const { return tabIndex_; }
  std::string Table() const { return member_.FileAlias; }
  std::string Caption = "ICD Codes";
  bool PanelCodeTypeVisible = true;
  bool GEMAllowed = false, CombinationAllowed = false;
  TICDGEMSelectionResults Results;

  // The select routine's steps 2-4.
  void PrepareSelect(const TICDSelectionOptions& Options);
  // The list on the ICD-9 table (or the ICD-10 one), at the start key.
  void OpenList(bool icd9);
  // The tab strip: the other table, filter reset to "Show all codes".
  void ChangeTab(int index);
  // The type buttons: the type's range, filter reset.
  void ChangeCodeType(char type);

  bool GEMButtonVisible();
  // The database of the containing search: the workstation's private copy of
  // ICD10 only while the list cannot write, so no change goes into a copy
  // the next sync replaces.
  std::string ContainingDataBase() const;
  TICDGEMSelectionOptions MappingOptions();
  // The mapping choice: true when the chooser returned codes and the list
  // closes with OK.
  bool MappingChoice(const GEMChooser& chooser);

  // The dialog as the list shows it: the POA check on OK (the dialog is
  // shown again on a bad indicator) and a procedure code's POA blanked.
  bool ExecuteEdit(const std::function<bool(frame::EditRequest&)>& show, frame::EditRequest& request);
  bool DiagnosisType() const;

  // Step 6 of the select routine; ok: the list closed with OK.
  void SelectResult(bool ok, std::uint8_t& Version, TICDGEMSelectionResults& GEM, std::string& Code);

 private:
  frame::CodeMember& member_;
  ICDSettings settings_;
  frame::CodeListController* controller_ = nullptr;
  int tabIndex_ = 0;
};

// The options of the simple select routine: combinations never offered.
inline TICDSelectionOptions SelectOptionsWithoutCombination(TICDSelectionOptions Options) {
  Options.AllowCombination = false;
  return Options;
}

// The select routine's step 1.
void ClearSelectOutputs(std::uint8_t& Version, TICDGEMSelectionResults& GEM, std::string& Code);

}  // namespace reference::codes

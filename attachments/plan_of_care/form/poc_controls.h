// TfrmPlanOfCareUB92 as data: its five pages with their scroll boxes, every
// control with its binding, class, width, mask and tag, in tab order; the
// frequency rows (two visible) and narrative rows (three visible) as row
// groups.
#pragma once

#include <string>
#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"
#include "dbaccess/mask_text.h"

namespace attachments::plan_of_care::form {

inline constexpr std::string_view kFormName = "frmPlanOfCareUB92";
inline constexpr const char* kFormCaption = "Home Health Plan of Care Form (485/486)";
inline constexpr int kPlanOfCareHelpContext = 74;

inline constexpr int kHeaderTableCode = 1;     // "T"
inline constexpr int kFreqDurTableCode = 2;    // "TF"
inline constexpr int kNarrativeTableCode = 3;  // "TN"

inline constexpr std::string_view kPageControl = "PageControl1";
inline constexpr std::string_view kPage485_1 = "tab485_1";
inline constexpr std::string_view kPage485_2 = "tab485_2";
inline constexpr std::string_view kPage486_1 = "tab486_1";
inline constexpr std::string_view kPage486_2 = "tab486_2";
inline constexpr std::string_view kPageMisc = "tabMisc";
inline constexpr std::string_view kButtonPanel = "PanelButton";

inline constexpr std::string_view kFreqRows = "FreqDurLines";
inline constexpr std::string_view kNarrRows = "NarrativeLines";
inline constexpr int kVisibleFreqRows = 2;
inline constexpr int kVisibleNarrRows = 3;
inline constexpr int kFirstFreqRowCode = 200;
inline constexpr int kFirstNarrRowCode = 300;
// The controls of one visible frequency row, and how many of them make its
// first visual line (discipline and the two visit counts).
inline constexpr int kFreqRowControls = 40;
inline constexpr int kFreqFirstLineControls = 3;

inline constexpr std::string_view kZipMask = dbaccess::kZipEditMask;

// Lookup kinds of the form.
enum PocLookup : int {
  lkNone = 0,
  lkPatientPcn = 1,
  lkPatientName = 2,
  lkProvider = 9,
  lkDiagnosis = 15,
  lkProcedure = 16,
  lkPhysicianId = 17,
  lkPhysicianName = 18,
  lkTreatmentCode = 21,
};

const claims::framework::ControlTable& PlanOfCareControls();
claims::framework::LinkedPrefixTable PlanOfCarePrefixes();

// The row-r control names of the line rows.
std::string FreqDurControl(int row, int code);    // FreqDur<r><n>
std::string TreatCodeControl(int row, int code);  // TreatCode<r><n>

}  // namespace attachments::plan_of_care::form

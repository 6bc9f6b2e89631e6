/*
 * Describes the professional form's COB frames as tables of controls and hands them to the shared
 * frame classes. The two design functions mix controls placed here with repeating rows added by
 * the shared helpers, and the constructors pass the finished list to their base class. The name
 * functions at either end let callers reach the same controls by payer or by row, so control names
 * have to agree between the designs and those lists.
 */
#include "claims/professional/cobframes/cob_frames.h"

#include <utility>

#include "core/forms/control_tag.h"

namespace claims::professional::cobframes {

using framework::ControlClass;
using framework::ControlTable;

namespace {

using claims::cobframes::CasRows;
using claims::cobframes::QualifiedFrameControl;
using claims::cobframes::FrameCell;
using claims::cobframes::FrameField;
using claims::cobframes::FrameLabel;
using claims::cobframes::FramePanel;
// Names are built and parsed with this one stem, and the frame's constructor passes it on too, so
// a payer's number can be read back from a qualified control name.
constexpr const char* kFrameStem = "FrameCobPayer";

// Keeps the order of the stems, which the callers below rely on for tab order. The row number goes
// in at the "#": "ExtMspCasGroup#" with row 2 gives "ExtMspCasGroup2".
std::vector<std::string> Row(std::initializer_list<std::string_view> stems, int row) {
  std::vector<std::string> names;
  for (std::string_view s : stems) names.push_back(framework::ExpandRowText(s, row));
  return names;
}

}  // namespace

std::string CobPayerFrameName(int payer) { return claims::cobframes::PayerFrameName(kFrameStem, payer); }

// Payer 2 with "ExtMspOTAF" gives "FrameCobPayer2.ExtMspOTAF".
std::string CobPayerControl(int payer, std::string_view control) {
  return QualifiedFrameControl(CobPayerFrameName(payer), control);
}

int CobPayerOfControl(std::string_view control) { return claims::cobframes::PayerOfFrameControl(kFrameStem, control); }

// One design serves both payers, so the names here stay unqualified. Each control names its parent
// panel, and the outermost scroll box has an empty parent.
std::vector<ControlSpec> CobPayerFrameDesign() {
  ControlTable t;
  t.add(FramePanel("ScrollBoxExtPayerMSP", "", 0));
  t.add(FramePanel("grpPayerMspInfo", "ScrollBoxExtPayerMSP", 0));
  t.add(FrameLabel("lblPayerMspInfo", "grpPayerMspInfo", 0, 0, " Common Payer MSP Information ", 4));
  t.add(FrameLabel("lblExtMspOTAF", "grpPayerMspInfo", 1, 0, "OTAF"));
  t.add(FrameField("ExtMspOTAF", ControlClass::NumEdit, "grpPayerMspInfo", 1, 1, 0, 0, "CP_OTAF", 12, 2));
  t.add(FrameLabel("lblExtMspZeroPay", "grpPayerMspInfo", 1, 2, "Zero Pay"));
  t.add(FrameField("ExtMspZeroPay", ControlClass::Edit, "grpPayerMspInfo", 1, 3, 0, 0, "CP_ZROPAY", 1));
  t.add(FramePanel("grpPayerMspInfoAnsi", "ScrollBoxExtPayerMSP", 1));
  const std::string ansi = "grpPayerMspInfoAnsi";
  t.add(FrameLabel("lblPayerMspInfoAnsi", ansi, 0, 0,
              " Additional Adjustment / COB Amounts / MOA Information (ANSI-837 Only) ", 6));
  claims::cobframes::AddPayerAdjustmentRows(t, ansi, kReasonLookup);
  // The positions 10 and 12 are set by hand, not derived from the adjustment rows added before
  // them, so a change in the number of those rows has to be carried over here.
  claims::cobframes::AddRemarkCodes(t, ansi, 10, "ExtMspMoaRemark",
                                    "Medicare Outpatient Adjudication (MOA) Remarks Codes", "CP_REMRK");
  claims::cobframes::AddAdjudicationDate(t, ansi, 12);
  return t.controls();
}

std::vector<ControlSpec> CobLineFrameDesign() {
  ControlTable t;
  t.add(FramePanel("ScrollBoxLineMSP", "", 0));
  const std::string common = "grpLineMspInfo";
  t.add(FramePanel(common, "ScrollBoxLineMSP", 0));
  t.add(FrameLabel("lblLineMspInfo", common, 0, 0, " Common Line MSP Amounts ", 4));
  t.add(FrameLabel("lblLineMspApproved", common, 1, 0, "Approved"));
  t.add(FrameField("LineMspApproved", ControlClass::NumEdit, common, 1, 1, kCommonLineAmounts, 0, "LA_APPROV", 12, 2));
  t.add(FrameLabel("lblLineMspObligatedAccept", common, 1, 2, "OTAF"));
  t.add(FrameField("LineMspObligatedAccept", ControlClass::NumEdit, common, 1, 3, kCommonLineAmounts, 0, "LA_OBLIGAC",
              12, 2));
  const std::string svd = "grpLineMspInfoAnsi";
  t.add(FramePanel(svd, "ScrollBoxLineMSP", 1));
  t.add(FrameLabel("lblSvdPayerType", svd, 0, 1, "P/S"));
  // The headings follow the controls of SvdRowControls across columns 1 to 10: payer type in 1,
  // this caption over the two procedure controls in 2 and 3, the next over four modifiers in 4 to
  // 7, then amount, units and line reference.
  t.add(FrameLabel("lblSvdProc", svd, 0, 2, "Proc. Qual / Code", 2));
  t.add(FrameLabel("lblSvdMods", svd, 0, 4, "Modifiers", 4));
  t.add(FrameLabel("lblSvdPaidAmount", svd, 0, 8, "Paid Amt"));
  t.add(FrameLabel("lblSvdPaidUnits", svd, 0, 9, "Paid Units"));
  t.add(FrameLabel("lblSvdLineRef", svd, 0, 10, "B/U Line"));
  claims::cobframes::AddSvdRows(t, svd, 1, {});
  const std::string misc = "grpLineMspInfoAnsiMisc";
  t.add(FramePanel(misc, "ScrollBoxLineMSP", 2));
  t.add(FrameLabel("grpLineMspInfoAnsiMiscCaption", misc, 0, 0,
              " Line Adjustment (CAS) && Miscellaneous Adjudication Info ", 6));
  claims::cobframes::AddLineAdjustmentRows(t, misc, kReasonLookup);
  return t.controls();
}

// "ExtMspOTAF" has to remain the name of a control in CobPayerFrameDesign; renaming it there means
// changing it here as well.
TFrameCobPayer::TFrameCobPayer(int payer, std::string parentPage)
    : CobPayerFrame(kFrameStem, payer, std::move(parentPage), CobPayerFrameDesign(), "ExtMspOTAF") {}

TFrameCobLine::TFrameCobLine(std::string parentPage)
    : CobLineFrame(std::move(parentPage), CobLineFrameDesign(), "LineMspApproved") {}

// Both payer frames hold these names, so a caller working on the whole form has to qualify each
// one with CobPayerControl first.
std::vector<std::string> PayerCasRowControls(int row) {
  return Row({"ExtMspCasGroup#", "ExtMspCasReason#", "ExtMspCasAmount#", "ExtMspCasUnits#"}, row);
}
std::vector<std::string> PayerMoaRowControls(int row) {
  return Row({"ExtMspMoaAmtCode#", "ExtMspMoaAmtAmount#"}, row);
}
std::vector<std::string> SvdRowControls(int row) {
  return Row({"LineSvdPayerType#", "LineSvdProcType#", "LineSvdProcCode#", "LineSvdMod1#", "LineSvdMod2#",
              "LineSvdMod3#", "LineSvdMod4#", "LineSvdPaidAmount#", "LineSvdPaidUnits#", "LineSvdLineRef#"},
             row);
}
// Same group, reason, amount and units order as PayerCasRowControls, but under the LineSvd prefix,
// so line and payer adjustments never share a name.
std::vector<std::string> SvdCasRowControls(int row) {
  return Row({"LineSvdCasGroup#", "LineSvdCasReason#", "LineSvdCasAmount#", "LineSvdCasUnits#"}, row);
}

}  // namespace claims::professional::cobframes

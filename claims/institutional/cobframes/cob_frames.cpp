/*
 * Describes the payer and line COB frames as control tables, put together from row, remark and
 * date builders that the claim forms share. The design functions give the controls as drawn; the
 * frame constructors pass them to the shared base classes, which bind a payer frame's controls to
 * payer 1 or 2. CobFrameFormControls builds all three frames just to collect the finished controls
 * for the form's table.
 */
#include "claims/institutional/cobframes/cob_frames.h"

namespace claims::institutional::cobframes {

namespace {

using claims::cobframes::CasRows;
using claims::cobframes::FrameCell;
using claims::cobframes::FrameField;
using claims::cobframes::FrameLabel;
using claims::cobframes::FramePanel;
using claims::cobframes::kPayerCasRow;
using claims::cobframes::kPayerMoaRow;
using claims::cobframes::kSvdCasRow;
using claims::cobframes::kSvdDetails;
using claims::cobframes::kSvdRow;
using framework::ControlClass;
using framework::ControlTable;

// Used both to build a payer frame's name and to recognise its controls, so the two directions
// agree: payer 2 gives "FrameUB92CobPayer2".
constexpr const char* kFrameStem = "FrameUB92CobPayer";

}  // namespace

std::string CobPayerFrameName(int payer) { return claims::cobframes::PayerFrameName(kFrameStem, payer); }

std::string CobPayerControl(int payer, std::string_view control) {
  return claims::cobframes::QualifiedFrameControl(CobPayerFrameName(payer), control);
}

int CobPayerOfControl(std::string_view control) { return claims::cobframes::PayerOfFrameControl(kFrameStem, control); }

std::vector<ControlSpec> CobPayerFrameDesign() {
  ControlTable t;
  t.add(FramePanel(std::string(kPayerFrameRoot), "", 0));
  const std::string g = "grpPayerMspInfoAnsi";
  t.add(FramePanel(g, std::string(kPayerFrameRoot), 0));
  t.add(FrameLabel("lblPayerMspInfoAnsi", g, 0, 0,
                   " Claim Adjustments / COB Amounts / MIA - MOA Information (ANSI-837 Only) ", 6));
  claims::cobframes::AddPayerAdjustmentRows(t, g, kReasonLookup);
  // The last argument is the stem of the bound field, so remark 2 of payer 1 ends up on
  // CP_IREMRK2(1). Swapping the two stems would put MIA codes in the MOA fields.
  claims::cobframes::AddRemarkCodes(t, g, 10, "ExtMspMiaRemark", "MIA Remark Codes", "CP_IREMRK");
  claims::cobframes::AddRemarkCodes(t, g, 12, "ExtMspMoaRemark", "MOA Remark Codes", "CP_OREMRK");
  claims::cobframes::AddAdjudicationDate(t, g, 14);
  return t.controls();
}

std::vector<ControlSpec> CobLineFrameDesign() {
  ControlTable t;
  t.add(FramePanel(std::string(kLineFrameRoot), "", 0));
  const std::string svd = "grpLineMspInfoAnsi";
  t.add(FramePanel(svd, std::string(kLineFrameRoot), 0));
  t.add(FrameLabel("lblLineMspInfoAnsi", svd, 0, 0, " Line-level Adjudication / COB Information (ANSI-837 Use Only) ",
                   12));
  const char* heads[] = {"P/S", "Rev", "Qual", "Proc. Code", "M1", "M2", "M3", "M4", "Paid Amt", "Paid Units",
                         "Line Ref"};
  // Headings 0 to 10 go to columns 1 to 11. The bound is written out, so a heading added to the
  // array also needs it raised.
  for (int c = 0; c < 11; ++c) t.add(FrameLabel("lblSvdHead" + std::to_string(c), svd, 1, c + 1, heads[c]));
  claims::cobframes::AddSvdRows(
      t, svd, 2, {FrameCell("LineSvdRevCode#", ControlClass::Edit, svd, 2, kSvdRow, 0, "LC_REVCD(#)", 48)});
  const std::string misc = "grpLineMspInfoAnsiMisc";
  t.add(FramePanel(misc, std::string(kLineFrameRoot), 1));
  t.add(FrameLabel("lblLineMspInfoAnsiMisc", misc, 0, 0, " Line Adjustment (CAS) && Miscellaneous Adjudication Info ",
                   6));
  claims::cobframes::AddLineAdjustmentRows(t, misc, kReasonLookup);
  return t.controls();
}

TFrameUB92CobPayer::TFrameUB92CobPayer(int payer, std::string parentPage)
    : CobPayerFrame(kFrameStem, payer, std::move(parentPage), CobPayerFrameDesign(), "ExtMspCasGroup1") {}

TFrameUB92CobLine::TFrameUB92CobLine(std::string parentPage)
    : CobLineFrame(std::move(parentPage), CobLineFrameDesign(), "LineSvdPayerType1") {}

std::vector<ControlSpec> CobFrameFormControls() {
  std::vector<ControlSpec> all;
  // These frames are temporary: their controls are copied out in the order payer 1, payer 2, line,
  // and nothing returned refers to them.
  const TFrameUB92CobPayer primary(1, std::string(kPrimaryCobPage));
  const TFrameUB92CobPayer secondary(2, std::string(kSecondaryCobPage));
  const TFrameUB92CobLine line{std::string(kLineCobPage)};
  for (const claims::cobframes::CobFrame* f :
       std::initializer_list<const claims::cobframes::CobFrame*>{&primary, &secondary, &line})
    all.insert(all.end(), f->controls().begin(), f->controls().end());
  return all;
}

}  // namespace claims::institutional::cobframes

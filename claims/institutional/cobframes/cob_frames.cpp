#include "claims/institutional/cobframes/cob_frames.h"

namespace claims::institutional::cobframes {

namespace {

using claims::cobframes::CasRows;
using claims::cobframes::FrameButton;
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

constexpr const char* kFrameStem = "FrameUB92CobPayer";

}  // namespace

std::string CobPayerFrameName(int payer) { return kFrameStem + std::to_string(payer); }

std::string CobPayerControl(int payer, std::string_view control) {
  return claims::cobframes::QualifiedFrameControl(CobPayerFrameName(payer), control);
}

int CobPayerOfControl(std::string_view control) {
  for (int p = 1; p <= claims::cobframes::kCobPayers; ++p)
    if (control.starts_with(CobPayerFrameName(p) + ".")) return p;
  return 0;
}

std::vector<ControlSpec> CobPayerFrameDesign() {
  ControlTable t;
  t.add(FramePanel(std::string(kPayerFrameRoot), "", 0));
  const std::string g = "grpPayerMspInfoAnsi";
  t.add(FramePanel(g, std::string(kPayerFrameRoot), 0));
  t.add(FrameLabel("lblPayerMspInfoAnsi", g, 0, 0,
                   " Claim Adjustments / COB Amounts / MIA - MOA Information (ANSI-837 Only) ", 6));
  claims::cobframes::AddPayerAdjustmentRows(t, g, kReasonLookup);
  t.add(FrameLabel("lblExtMspMiaRemarks", g, 10, 0, "MIA Remark Codes", 6));
  for (int r = 1; r <= 5; ++r)
    t.add(FrameField("ExtMspMiaRemark" + std::to_string(r), ControlClass::Edit, g, 11, r - 1, 0, kRemarkLookup,
                     "CP_IREMRK" + std::to_string(r), 7));
  t.add(FrameLabel("lblExtMspMoaRemarks", g, 12, 0, "MOA Remark Codes", 6));
  for (int r = 1; r <= 5; ++r)
    t.add(FrameField("ExtMspMoaRemark" + std::to_string(r), ControlClass::Edit, g, 13, r - 1, 0, kRemarkLookup,
                     "CP_OREMRK" + std::to_string(r), 7));
  t.add(FrameLabel("lblExtMspClaimAdjDate", g, 14, 0, "Claim Adjudication Date", 2));
  t.add(FrameField("ExtMspClaimAdjDate", ControlClass::DateEdit, g, 14, 2, 0, 0, "CP_ADJDT", 0));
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
  for (int c = 0; c < 11; ++c) t.add(FrameLabel("lblSvdHead" + std::to_string(c), svd, 1, c + 1, heads[c]));
  t.addRows({.group = "Svd",
             .columns = {{.cell = FrameLabel("lblSvdLN#", svd, 0, 0, "#")},
                         FrameCell("LineSvdPayerType#", ControlClass::Edit, svd, 1, kSvdRow, 0, "LC_PAYTP(#)", 1),
                         FrameCell("LineSvdRevCode#", ControlClass::Edit, svd, 2, kSvdRow, 0, "LC_REVCD(#)", 48),
                         FrameCell("LineSvdProcType#", ControlClass::Edit, svd, 3, kSvdRow, 0, "LC_PROCTP(#)", 2),
                         FrameCell("LineSvdProcCode#", ControlClass::Edit, svd, 4, kSvdRow, 0, "LC_PROC(#)", 48),
                         FrameCell("LineSvdMod1#", ControlClass::Edit, svd, 5, kSvdRow, 0, "LC_MOD1(#)", 2),
                         FrameCell("LineSvdMod2#", ControlClass::Edit, svd, 6, kSvdRow, 0, "LC_MOD2(#)", 2),
                         FrameCell("LineSvdMod3#", ControlClass::Edit, svd, 7, kSvdRow, 0, "LC_MOD3(#)", 2),
                         FrameCell("LineSvdMod4#", ControlClass::Edit, svd, 8, kSvdRow, 0, "LC_MOD4(#)", 2),
                         FrameCell("LineSvdPaidAmount#", ControlClass::NumEdit, svd, 9, kSvdRow, 0, "LC_PAIDAMT(#)", 12,
                                   2),
                         FrameCell("LineSvdPaidUnits#", ControlClass::NumEdit, svd, 10, kSvdRow, 0, "LC_PDUNITS(#)",
                                   12, 3),
                         FrameCell("LineSvdLineRef#", ControlClass::Edit, svd, 11, kSvdRow, 0, "LC_LNREF(#)", 6)},
             .count = 3,
             .firstGridRow = 2});
  t.add(FrameButton("BtnLineSvdUp", svd, 2, 12, "^"));
  t.add(FrameButton("BtnLineSvdDown", svd, 4, 12, "v"));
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
  const TFrameUB92CobPayer primary(1, std::string(kPrimaryCobPage));
  const TFrameUB92CobPayer secondary(2, std::string(kSecondaryCobPage));
  const TFrameUB92CobLine line{std::string(kLineCobPage)};
  for (const claims::cobframes::CobFrame* f :
       std::initializer_list<const claims::cobframes::CobFrame*>{&primary, &secondary, &line})
    all.insert(all.end(), f->controls().begin(), f->controls().end());
  return all;
}

}  // namespace claims::institutional::cobframes

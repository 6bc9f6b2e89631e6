// The containers and formulas of the two claim forms' screen positions.
#include "claims/framework/screen_position.h"

namespace claims::framework {

namespace {

// 10 * M equals kContainerCodeStep, so code n * 10 * M is rank n; a code between two steps would
// be cut to the lower rank by the division in ScreenPositionKey.
constexpr std::int64_t M = 1'000'000;

using C = TabCompare;

struct Builder {
  ScreenPositionLayout layout;

  void Box(std::int64_t code, std::initializer_list<const char*> parents, int frame = kFormFrame) {
    for (const char* p : parents) layout.Containers.push_back({p, frame, code});
  }
  // The reference points into a vector that the next Add may reallocate, so finish one formula
  // before adding another. A low without a high takes that single group. Group formulas must go in
  // ahead of the catch-all for the same parent and frame, because FormulaFor stops at the first
  // fit.
  PositionFormula& Add(const char* parent, int low = kAnyGroup, int high = kAnyGroup, int frame = kFormFrame) {
    PositionFormula f;
    f.Parent = parent;
    f.Frame = frame;
    f.GroupLow = low;
    f.GroupHigh = high == kAnyGroup ? low : high;
    layout.Formulas.push_back(std::move(f));
    return layout.Formulas.back();
  }
  // A row of a repeated group: its column by the anchor's remainder.
  PositionFormula& Column(const char* parent, int low, int high, std::int64_t constant, PositionColumn column,
                          const char* anchor, int modulus, int frame = kFormFrame) {
    // With the anchor at tab 40 and modulus 3, a control at tab 47 is column 7 % 3 = 1. FromAnchor
    // adds 1; AnchorThenRemainder adds 41, which keeps repeated rows comparable with single
    // controls placed by their own tab order.
    PositionFormula& f = Add(parent, low, high, frame);
    f.Constant = constant;
    f.Column = column;
    f.Anchor = anchor;
    f.Modulus = modulus;
    return f;
  }
  // The rest of a container, its bands by the tab orders that separate them.
  PositionFormula& Banded(const char* parent, std::int64_t constant, std::vector<PositionBand> bands,
                          int frame = kFormFrame) {
    PositionFormula& f = Add(parent, kAnyGroup, kAnyGroup, frame);
    f.Constant = constant;
    f.Bands = std::move(bands);
    return f;
  }
  // A container whose other controls all share its base.
  void BaseOnly(const char* parent) {
    PositionFormula& f = Add(parent);
    f.RowFactor = f.SubRowFactor = 0;
    f.Column = PositionColumn::None;
  }
  // The row given by S alone, scaled as a line.
  PositionFormula& ByLine(const char* parent, std::int64_t constant = 0, std::vector<PositionBand> bands = {}) {
    PositionFormula& f = Banded(parent, constant, std::move(bands));
    // R is dropped and S takes its scale: S 2 at tab 5 gives 200,005 plus the constant. Group
    // formulas with the default factors scale R by 100,000 instead, so the query must carry the
    // line in S here and in R there.
    f.RowFactor = 0;
    f.SubRowFactor = 100'000;
    return f;
  }
};

// Strictly after, so the named control stays with the block it ends; From includes it, for a
// control that opens a block.
PositionBand After(std::int64_t add, const char* anchor) { return {add, {{C::Greater, anchor}}}; }
PositionBand From(std::int64_t add, const char* anchor) { return {add, {{C::GreaterEqual, anchor}}}; }

// The COB line frame's adjudication rows: a line takes lineStep, an SVD
// row svdStep; CAS rows come after the SVD row's own columns.
void CobLineRows(Builder& b, std::int64_t lineStep, std::int64_t svdStep, std::int64_t lineSplit, int svdModulus,
                 std::int64_t casConstant, std::int64_t otherConstant) {
  for (const char* parent : {"grpLineMspInfoAnsi", "grpLineMspInfoAnsiMisc"}) {
    PositionFormula& svd =
        b.Column(parent, 300, 302, 0, PositionColumn::FromAnchor, "LineSvdPayerType1", svdModulus, kCobLineFrame);
    // For both forms lineStep is 25 times svdStep (25 × 2,397 = 59,925 and 25 × 2,396 = 59,900),
    // so SVD rows 0 to 24 fit in a line and row 25 would land on the next one.
    svd.RowFactor = lineStep;
    svd.SubRowFactor = svdStep;
    PositionFormula& cas =
        b.Column(parent, 310, 312, casConstant, PositionColumn::FromAnchor, "LineSvdCasGroup1", 4, kCobLineFrame);
    cas.RowFactor = lineStep;
    cas.RowSplit = lineSplit;
    cas.SplitFactor = svdStep;
    cas.SubRowFactor = 4;
    // Without a modulus the full distance from the anchor counts. In the institutional form this
    // starts at 11, behind SVD columns 0 to 10, and leaves ten places before the CAS rows at 21.
    PositionFormula& other = b.Column(parent, kAnyGroup, kAnyGroup, otherConstant, PositionColumn::FromAnchor,
                                      "LineSvdProcDesc", 0, kCobLineFrame);
    other.RowFactor = lineStep;
    other.SubRowFactor = svdStep;
  }
}

// A COB payer frame's adjudication group: CAS rows, amount rows, the rest.
void CobPayerRows(Builder& b, int frame) {
  // Within one R, S 0 to 29 of the CAS rows end at 2,903 and S 0 to 49 of the amount rows at
  // 7,901, so both stay below the next constant, 3,000 and 8,000.
  b.Column("grpPayerMspInfoAnsi", 100, 102, 0, PositionColumn::FromAnchor, "ExtMspCasGroup1", 4, frame);
  b.Column("grpPayerMspInfoAnsi", 105, 107, 3'000, PositionColumn::FromAnchor, "ExtMspMoaAmtCode1", 2, frame);
  b.Banded("grpPayerMspInfoAnsi", 8'000, {}, frame);
}

ScreenPositionLayout Institutional() {
  Builder b;
  b.Box(10 * M, {"ScrollBoxPatient"});
  b.Box(20 * M, {"ScrollBoxLines"});
  b.Box(30 * M, {"ScrollBoxLineExt"});
  b.Box(40 * M, {"grpLineDetails", "grpLineDetailsSupProviders"});
  b.Box(50 * M, {"grpLineDetails2", "grpLineDetailsPwk"});
  b.Box(60 * M, {"ScrollBoxLineCOB"}, kCobLineFrame);
  b.Box(70 * M, {"grpLineMspInfoAnsi", "grpLineMspInfoAnsiMisc"}, kCobLineFrame);
  b.Box(80 * M, {"ScrollBoxPayer"});
  b.Box(90 * M, {"ScrollBoxDiagnosis"});
  b.Box(100 * M, {"ScrollBoxDiagnosis2"});
  b.Box(110 * M, {"ScrollBoxExtPatient"});
  b.Box(120 * M, {"grpExtPatientFacility"});
  b.Box(130 * M, {"grpExtPatientClmPwk"});
  b.Box(140 * M, {"grpExtPatientClmNote"});
  b.Box(150 * M, {"grpExtPatientMisc"});
  b.Box(160 * M, {"ScrollBoxExtPatient2"});
  b.Box(170 * M, {"grgAltExtGeneralAdditionalCOSV"});
  b.Box(180 * M, {"grgAltExtGeneralFormLocators"});
  const char* payers[][4] = {
      {"ScrollBoxExtPayerPrimary", "grpExtendedPayerPrimary", "grpExtendedInsuredPrimary",
       "grpExtendedAuthorizationPrimary"},
      {"ScrollBoxExtPayerSecondary", "grpExtendedPayerSecondary", "grpExtendedInsuredSecondary",
       "grpExtendedAuthorizationSecondary"},
      {"ScrollBoxExtPayerTertiary", "grpExtendedPayerTertiary", "grpExtendedInsuredTertiary",
       "grpExtendedAuthorizationTertiary"}};
  const std::int64_t payerBase[] = {190 * M, 260 * M, 330 * M};
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 4; ++k) b.Box(payerBase[p] + k * 10 * M, {payers[p][k]});
  b.Box(400 * M, {"ScrollBoxHomeHealth"});
  // Both COB payer frames use the same parent names, so only the frame number separates their
  // ranks. A control of a frame not in use matches no entry and falls to OtherCode, rank 214.
  b.Box(410 * M, {"ScrollBoxExtPayerMSP"}, kCobPayerFrame1);
  b.Box(420 * M, {"grpPayerMspInfoAnsi"}, kCobPayerFrame1);
  b.Box(430 * M, {"ScrollBoxExtPayerMSP"}, kCobPayerFrame2);
  b.Box(440 * M, {"grpPayerMspInfoAnsi"}, kCobPayerFrame2);

  // Line rows: every column of a row shares the row's place.
  b.Add("ScrollBoxLines", 200, 207).Column = PositionColumn::GroupCode;
  // Must stay behind the grid formula, which takes groups 200 to 207. There the group code stands
  // in for T, so R 1, group 203 gives 100,203.
  b.Banded("ScrollBoxLines", 100'000, {});
  b.ByLine("grpLineDetails");
  const char* lineRoles[][2] = {{"LineOperPhysID", "LineOperPhysIDPayerID"},
                                {"LineOtherOperPhysID", "LineOtherOperPhysIDPayerID"},
                                {"LineRenderPhysID", "LineRenderPhysIDPayerID"},
                                {"LineReferPhysID", "LineReferPhysIDPayerID"}};
  // Each role owns a stretch of 2,100, or 21 steps of 100 for S; k 2 takes group 494 and starts at
  // 4,300.
  for (int k = 0; k < 4; ++k)
    b.Column("grpLineDetailsSupProviders", 490 + 2 * k, 490 + 2 * k, 100 + k * 2'100,
             PositionColumn::AnchorThenRemainder, lineRoles[k][0], 3);
  // The last role's band comes first: with the roles in tab order, a control behind the last is
  // behind the others too, and the first band that holds wins. A control just after the first role
  // gets 100 + 2,100, the constant of the second role's rows.
  b.ByLine("grpLineDetailsSupProviders", 100,
           {After(8'400, lineRoles[3][1]), After(6'300, lineRoles[2][1]), After(4'200, lineRoles[1][1]),
            After(2'100, lineRoles[0][1])});
  b.ByLine("grpLineDetails2");
  b.Column("grpLineDetailsPwk", kAnyGroup, kAnyGroup, 0, PositionColumn::FromAnchor, "LinePwkType1", 3);
  CobLineRows(b, 59'925, 2'397, 1'000, 11, 21, 11);
  CobPayerRows(b, kCobPayerFrame1);
  CobPayerRows(b, kCobPayerFrame2);
  b.Column("grpExtPatientClmPwk", 400, 400, 0, PositionColumn::FromAnchor, "ClmPwkType", 4);
  b.BaseOnly("grpExtPatientClmPwk");
  b.Column("grpExtPatientClmNote", 420, 420, 0, PositionColumn::FromAnchor, "ClmNoteType", 2);
  b.BaseOnly("grpExtPatientClmNote");
  const char* diagnosisRoles[][3][2] = {
      {{"AttPhysID", "AttPhysIDType"}, {"OperPhysID", "OperPhysIDType"}, {"OtherPhysID", "OtherPhysIDType"}},
      {{"OtherOperPhysID", "OtherOperPhysIDType"}, {"RenderPhysID", "RenderPhysIDType"},
       {"ReferPhysID", "ReferPhysIDType"}}};
  const char* diagnosisBoxes[] = {"ScrollBoxDiagnosis", "ScrollBoxDiagnosis2"};
  for (int box = 0; box < 2; ++box) {
    const auto& roles = diagnosisRoles[box];
    // Box 0 takes groups 440, 442 and 444, box 1 takes 446, 448 and 450. A role's stretch is 700,
    // seven steps of S, and the bands below use the same steps.
    for (int k = 0; k < 3; ++k)
      b.Column(diagnosisBoxes[box], 440 + 6 * box + 2 * k, 440 + 6 * box + 2 * k, k * 700,
               PositionColumn::AnchorThenRemainder, roles[k][0], 2);
    b.Banded(diagnosisBoxes[box], 0, {After(2'100, roles[2][1]), After(1'400, roles[1][1]), After(700, roles[0][1])});
  }
  return b.layout;
}

ScreenPositionLayout Professional() {
  Builder b;
  b.Box(10 * M, {"ScrollBoxPatient"});
  b.Box(20 * M, {"ScrollBoxPayer"});
  b.Box(30 * M, {"ScrollBoxLines"});
  b.Box(40 * M, {"ScrollBoxLineExt"});
  b.Box(50 * M, {"grpLineDetails"});
  b.Box(90 * M, {"ScrollBoxLineExt2"});
  b.Box(100 * M, {"grpLineExtMiscInfo"});
  b.Box(110 * M, {"ScrollBoxLineExt3"});
  b.Box(120 * M, {"grpLineExtMiscInfo2", "grpLineExtPwk", "grpLineExtNote"});
  b.Box(130 * M, {"ScrollBoxLineCOB"}, kCobLineFrame);
  b.Box(140 * M, {"grpLineMspInfo"}, kCobLineFrame);
  b.Box(150 * M, {"grpLineMspInfoAnsi", "grpLineMspInfoAnsiMisc"}, kCobLineFrame);
  b.Box(160 * M, {"ScrollBoxLineLocalFields"});
  b.Box(170 * M, {"grpLineLocalFields"});
  std::int64_t code = 180 * M;
  for (const char* page : {"ScrollBoxAttachAMB", "ScrollBoxAttachCLI", "ScrollBoxAttachPOD", "ScrollBoxAttachCHI",
                           "ScrollBoxAttachMAM", "ScrollBoxAttachEPO", "ScrollBoxAttachLPT", "ScrollBoxAttachDEN"}) {
    b.Box(code, {page});
    code += 10 * M;
  }
  code = 270 * M;
  for (const char* page :
       {"ScrollBoxCmnGeneral",       "ScrollBoxCmnHospBeds1",    "ScrollBoxCmnSupSurf1",    "ScrollBoxCmnSupSurf2",
        "ScrollBoxCmnMotorWheel1",   "ScrollBoxCmnManualWheel1", "ScrollBoxCmnCPAP1",       "ScrollBoxCmnLympPump1",
        "ScrollBoxCmnLympPumpA1",    "ScrollBoxCmnOsteoStim1",   "ScrollBoxCmnOsteoStim2",  "ScrollBoxCmnOsteoStimA1",
        "ScrollBoxCmnOsteoStimA2",   "ScrollBoxCmnTENS1",        "ScrollBoxCmnTENS2",       "ScrollBoxCmnTENSA1",
        "ScrollBoxCmnSeatLift1",     "ScrollBoxCmnSeatLiftA1",   "ScrollBoxCmnPOV1",        "ScrollBoxCmnImmDrugs1",
        "ScrollBoxCmnExtInfPump1",   "ScrollBoxCmnExtInfPumpA1", "ScrollBoxCmnParNut1",     "ScrollBoxCmnEntNut1",
        "ScrollBoxCmnEntParNutA1",   "ScrollBoxCmnEntParNutA2",  "ScrollBoxCmnOxygen1",     "ScrollBoxCmnOxygen2",
        "ScrollBoxCmnOxygenA1",      "ScrollBoxCmnOxygenA2"}) {
    // The thirty pages fill 270 M to 560 M exactly; one more would take 570 M, the code of
    // ScrollBoxExtPatient, and mix the two containers' positions.
    b.Box(code, {page}, kDmeFrame);
    code += 10 * M;
  }
  b.Box(570 * M, {"ScrollBoxExtPatient"});
  b.Box(580 * M, {"grpLegalRep"});
  b.Box(590 * M, {"grpFacility"});
  b.Box(600 * M, {"grpMiscPatient"});
  b.Box(610 * M, {"ScrollBoxExtPatient2", "grpExtPatientClmPwk", "grpExtPatientClmNote", "grpExtPatientToothStatus"});
  b.Box(650 * M, {"ScrollBoxLocalFields"});
  b.Box(660 * M, {"grpLocalFields"});
  b.Box(670 * M, {"ScrollBoxExtPayerPrimary"});
  b.Box(680 * M, {"grpExtendedPayer1"});
  b.Box(710 * M, {"ScrollBoxExtPayerSecondary"});
  b.Box(720 * M, {"grpExtendedPayer2"});
  b.Box(750 * M, {"ScrollBoxExtPayerTertiary"});
  b.Box(760 * M, {"grpExtendedPayer3"});
  b.Box(790 * M, {"ScrollBoxPayerLocalFields"});
  b.Box(800 * M, {"grpPriPayerLocalFields"});
  b.Box(810 * M, {"grpSecPayerLocalFields"});
  b.Box(820 * M, {"grpTerPayerLocalFields"});
  for (int frame : {kCobPayerFrame1, kCobPayerFrame2}) {
    const std::int64_t base = (frame == kCobPayerFrame1 ? 830 : 860) * M;
    b.Box(base, {"ScrollBoxExtPayerMSP"}, frame);
    b.Box(base + 10 * M, {"grpPayerMspInfo"}, frame);
    b.Box(base + 20 * M, {"grpPayerMspInfoAnsi"}, frame);
  }

  b.Column("ScrollBoxPatient", 450, 450, 0, PositionColumn::AnchorThenRemainder, "RefPhysID", 2);
  b.Banded("ScrollBoxPatient", 0, {After(700, "RefPhysIDType")});
  // Fifteen columns per line: a control 17 places after ServDateFrom1 is column 2, and with R 2 it
  // gets 200,000 + 100 + 2 = 200,102.
  b.Column("ScrollBoxLines", 200, 205, 100, PositionColumn::FromAnchor, "ServDateFrom1", 15);
  // After the grid: past every line of the longest claim.
  b.Banded("ScrollBoxLines", 0, {From(250'100, "ServDateFrom1")});
  const char* lineIds[][3] = {{"480", "LineRndProvID", "LineRndProvIDPayerID"},
                              {"482", "LinePurSvcsID", "LinePurSvcsIDPayerID"},
                              {"486", "LineSupProvID", "LineSupProvIDPayerID"},
                              {"488", "LineOrdProvID", "LineOrdProvIDPayerID"},
                              {"490", "LineRefProvID", "LineRefProvIDPayerID"},
                              {"492", "LineRef2ndProvID", "LineRef2ndProvIDPayerID"},
                              {"494", "LineAsstSurgID", "LineAsstSurgIDPayerID"}};
  std::vector<PositionBand> idBands;
  for (int k = 0; k < 7; ++k) {
    // The group is text so that it can share the array with the names; std::stoi throws while the
    // layout is being built if that column does not start with a number.
    const int group = std::stoi(lineIds[k][0]);
    b.Column("grpLineDetails", group, group, 100 + k * 2'100, PositionColumn::AnchorThenRemainder, lineIds[k][1], 3);
    // Inserting at the front leaves the bands running from 14,700 down to 2,100. Appended instead,
    // a control after the last ID would meet the 2,100 band first and sort among the second ID's
    // rows.
    idBands.insert(idBands.begin(), After((k + 1) * 2'100, lineIds[k][2]));
  }
  b.ByLine("grpLineDetails", 100, std::move(idBands));
  b.Column("grpLineExtMiscInfo", 484, 484, 0, PositionColumn::AnchorThenRemainder, "LineFacilityID", 3);
  b.Column("grpLineExtMiscInfo", 500, 502, 2'100, PositionColumn::AnchorThenRemainder, "LineMiscRefNo1", 3);
  // The first band needs both comparisons: after the facility's last column and before the first
  // reference. Controls ahead of the facility's last column meet no band and keep their tab order.
  b.Banded("grpLineExtMiscInfo", 0,
           {{2'100, {{C::Greater, "LineFacilityIDPayerID"}, {C::Less, "LineMiscRefNo1"}}},
            After(3'600, "LineMiscRefNoPayerID3")});
  b.Column("grpFacility", 454, 454, 0, PositionColumn::AnchorThenRemainder, "FacilityID", 2);
  b.Banded("grpFacility", 0, {After(700, "FacilityIDType")});
  CobPayerRows(b, kCobPayerFrame1);
  CobPayerRows(b, kCobPayerFrame2);
  CobLineRows(b, 59'900, 2'396, 2'500, 10, 20, 10);
  // These boxes share rank 61 with ScrollBoxExtPatient2, so the constants order them: paperwork
  // from 100, notes from 1,100, tooth status from 3,100. Paperwork rows S 0 to 9 end at 1,002; S
  // 10 would reach the notes. The BaseOnly controls sit at 0, ahead of the rows.
  b.Column("grpExtPatientClmPwk", 400, 400, 100, PositionColumn::FromAnchor, "ClmPwkType", 3);
  b.BaseOnly("grpExtPatientClmPwk");
  b.Column("grpExtPatientClmNote", 420, 420, 1'100, PositionColumn::FromAnchor, "ClmNoteType", 2);
  b.BaseOnly("grpExtPatientClmNote");
  b.Column("grpExtPatientToothStatus", 440, 442, 3'100, PositionColumn::FromAnchor, "ClmToothStatusToothNo1", 2);
  b.BaseOnly("grpExtPatientToothStatus");
  for (auto [group, anchor] : {std::pair{452, "Refer2ndPhysID"}, {456, "SuperPhysID"}, {458, "AstSurgPhysID"}})
    b.Column("ScrollBoxExtPatient2", group, group, 6'600, PositionColumn::AnchorThenRemainder, anchor, 2);
  // From is used because each last name opens its block and must itself be lifted. The lowest
  // band, 6,600, lies 35 steps of S above the tooth status rows' start.
  b.Banded("ScrollBoxExtPatient2", 0,
           {From(8'000, "AstSurgPhysLastName"), From(7'300, "SuperPhysLastName"), From(6'600, "Refer2ndPhysLastName")});
  const char* payerGroups[] = {"grpExtendedPayer1", "grpExtendedPayer2", "grpExtendedPayer3"};
  const char* payerRefs[] = {"PayerInsRefNo11", "PayerInsRefNo21", "PayerInsRefNo31"};
  for (int j = 0; j < 3; ++j) {
    // Payer j takes three groups: 510 to 512, 513 to 515 or 516 to 518.
    b.Column(payerGroups[j], 510 + 3 * j, 512 + 3 * j, 0, PositionColumn::AnchorThenRemainder, payerRefs[j], 2);
    // The three payer groups share one layout.
    b.Banded(payerGroups[j], 0, {After(1'500, "PayerInsRefNoType13")});
  }
  b.Column("grpLineExtPwk", kAnyGroup, kAnyGroup, 100, PositionColumn::FromAnchor, "LinePwkType", 3);
  b.Column("grpLineExtNote", kAnyGroup, kAnyGroup, 1'600, PositionColumn::FromAnchor, "LineNoteType", 2);
  // Three boxes share rank 12: paperwork starts at 100, notes at 1,600, and controls from
  // grpLineExtPwk on get 3,600 plus their tab order. That leaves 15 steps of S for paperwork and
  // 20 for notes.
  b.ByLine("grpLineExtMiscInfo2", 0, {From(3'600, "grpLineExtPwk")});
  return b.layout;
}

}  // namespace

const ScreenPositionLayout& InstitutionalScreenPositions() {
  // Built on the first call and kept until the program ends, so callers may hold the reference;
  // C++ runs this initialization once even when several threads arrive together.
  static const ScreenPositionLayout layout = Institutional();
  return layout;
}

const ScreenPositionLayout& ProfessionalScreenPositions() {
  static const ScreenPositionLayout layout = Professional();
  return layout;
}

}  // namespace claims::framework

/*
 * Builds, once, the table that ties the professional form's containers and row-group codes to the
 * rows an error entry must carry to be on screen. A rule names a parent container, a frame, a span
 * of codes and its row tests, in which EntryRow::A, B and C pick the entry's row numbers from the
 * outer group to the inner one. The tests name groups by string and the form answers for those
 * names, so no row state is kept here. The ID group table serves both the rules and the lookup by
 * code.
 */
#include "claims/professional/error_display/shown_rows.h"

#include <array>

namespace claims::professional::error_display {

namespace {

using claims::error_display::Current;
using claims::error_display::EntryRow;
using claims::error_display::Window;
using framework::kAnyGroup;

// Codes are unique, with claim groups below 480 and line groups from 480 up. Build() splits the
// two on that bound, so a claim group added with a code of 480 or more would get line rules.
constexpr std::array<IdGroup, 13> kIdGroups = {{
    {1, 450, "REFC", "RefPhysID"},       {2, 452, "RF2C", "Refer2ndPhysID"},  {3, 454, "FACC", "FacilityID"},
    {4, 456, "SUPC", "SuperPhysID"},     {5, 458, "ASTC", "AstSurgPhysID"},   {6, 480, "RNDL", "LineRndProvID"},
    {7, 482, "PSSL", "LinePurSvcsID"},   {8, 484, "FACL", "LineFacilityID"},  {9, 486, "SUPL", "LineSupProvID"},
    {10, 488, "ORDL", "LineOrdProvID"},  {11, 490, "REFL", "LineRefProvID"},  {12, 492, "RF2L", "LineRef2ndProvID"},
    {13, 494, "ASTL", "LineAsstSurgID"},
}};

// The frame comes last here so that rules of the form's own frame can omit it; ShownRule itself
// takes it second.
ShownRule Rule(std::string parent, int low, int high, std::vector<claims::error_display::RowTest> tests,
               int frame = framework::kFormFrame) {
  return {std::move(parent), frame, low, high, std::move(tests)};
}

std::vector<ShownRule> Build() {
  const std::string lines(kLines);
  std::vector<ShownRule> r;
  r.push_back(Rule("ScrollBoxPatient", 450, 450, {Current(RefIdGroup("REFC"), EntryRow::A)}));
  // Six codes, 200 to 205, go with a window of six rows. The other windows agree in the same way,
  // as 300 to 302 with three, so change a span and its window together.
  r.push_back(Rule("ScrollBoxLines", 200, 205, {Window(lines, EntryRow::A, 6)}));
  // The line's groups: only for the current line.
  for (const char* parent : {"grpLineDetails", "grpLineExtMiscInfo"}) {
    // Gives one rule per line ID group: RNDL, code 480, tests row A against the lines and row B
    // against the RNDL group's own row.
    for (const IdGroup& g : kIdGroups)
      if (g.tag >= 480)
        r.push_back(
            Rule(parent, g.tag, g.tag, {Current(lines, EntryRow::A), Current(RefIdGroup(g.type), EntryRow::B)}));
    r.push_back(Rule(parent, 500, 502,
                     {Current(lines, EntryRow::A), Window(std::string(kLineMiscRefs), EntryRow::B, 3)}));
    // The catch-all follows the rules for given codes of the same parent; keep that order when
    // adding one.
    r.push_back(Rule(parent, kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A)}));
  }
  for (const char* parent : {"grpLineExtMiscInfo2", "grpLineExtPwk", "grpLineExtNote"}) {
    r.push_back(Rule(parent, 560, 560, {Current(lines, EntryRow::A), Current(std::string(kLinePwk), EntryRow::B)}));
    r.push_back(Rule(parent, 564, 564, {Current(lines, EntryRow::A), Current(std::string(kLineNote), EntryRow::B)}));
    r.push_back(Rule(parent, kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A)}));
  }
  r.push_back(Rule("grpFacility", 454, 454, {Current(RefIdGroup("FACC"), EntryRow::A)}));
  r.push_back(Rule("grpLineMspInfo", kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A)}, framework::kCobLineFrame));
  const std::string svd(kSvd);
  for (const char* parent : {"grpLineMspInfoAnsi", "grpLineMspInfoAnsiMisc"}) {
    r.push_back(Rule(parent, 300, 302, {Current(lines, EntryRow::A), Window(svd, EntryRow::B, 3)},
                     framework::kCobLineFrame));
    // Three levels deep: the entry's line in A, its SVD row in B and its adjustment row in C, and
    // only the innermost is a window.
    r.push_back(Rule(parent, 310, 312,
                     {Current(lines, EntryRow::A), Current(svd, EntryRow::B),
                      Window(std::string(kSvdCas), EntryRow::C, 3)},
                     framework::kCobLineFrame));
    r.push_back(Rule(parent, kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A), Current(svd, EntryRow::B)},
                     framework::kCobLineFrame));
  }
  r.push_back(Rule("grpLineLocalFields", kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A)}));
  for (const char* page : {"ScrollBoxAttachAMB", "ScrollBoxAttachCLI", "ScrollBoxAttachPOD", "ScrollBoxAttachCHI",
                           "ScrollBoxAttachMAM", "ScrollBoxAttachEPO", "ScrollBoxAttachLPT", "ScrollBoxAttachDEN"})
    r.push_back(Rule(page, kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A)}));
  // A certificate page of the DME frame: every control of the frame.
  r.push_back(Rule("", kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A)}, framework::kDmeFrame));
  // Both payer frames use the same parent name and codes, so the frame is what keeps payer 1's
  // rules from payer 2's.
  for (int payer : {1, 2}) {
    const int frame = payer == 1 ? framework::kCobPayerFrame1 : framework::kCobPayerFrame2;
    r.push_back(Rule("grpPayerMspInfoAnsi", 100, 102, {Window(PayerCasGroup(payer), EntryRow::A, 3)}, frame));
    r.push_back(Rule("grpPayerMspInfoAnsi", 105, 107, {Window(PayerMoaGroup(payer), EntryRow::A, 3)}, frame));
  }
  r.push_back(Rule("grpExtPatientClmPwk", 400, 400, {Current(std::string(kClmPwk), EntryRow::A)}));
  r.push_back(Rule("grpExtPatientClmNote", 420, 420, {Current(std::string(kClmNote), EntryRow::A)}));
  r.push_back(Rule("grpExtPatientToothStatus", 440, 442, {Window(std::string(kTooth), EntryRow::A, 3)}));
  // The lookup result is dereferenced unchecked, so a code added to this list must have its row in
  // kIdGroups.
  for (int tag : {452, 456, 458})
    r.push_back(
        Rule("ScrollBoxExtPatient2", tag, tag, {Current(RefIdGroup(FindIdGroupByTag(tag)->type), EntryRow::A)}));
  // Three codes per payer from 510: payer 1 has 510 to 512, payer 2 has 513 to 515 and payer 3 has
  // 516 to 518.
  for (int payer = 1; payer <= 3; ++payer) {
    const int base = 510 + 3 * (payer - 1);
    r.push_back(Rule("grpExtendedPayer" + std::to_string(payer), base, base + 2,
                     {Window(PayerRefsGroup(payer), EntryRow::A, 3)}));
  }
  return r;
}

}  // namespace

std::string PayerRefsGroup(int payer) { return "PayerRefs" + std::to_string(payer); }

const IdGroup* FindIdGroupByTag(int tag) {
  for (const IdGroup& g : kIdGroups)
    if (g.tag == tag) return &g;
  return nullptr;
}

// Built on the first call and unchanged afterwards, so the reference stays good for callers to
// keep.
const std::vector<ShownRule>& ProfessionalShownRules() {
  static const std::vector<ShownRule> rules = Build();
  return rules;
}

}  // namespace claims::professional::error_display

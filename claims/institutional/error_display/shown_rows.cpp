/*
 * Builds the table that decides which paged rows of the institutional form are on screen for an
 * error entry. Each rule joins a parent panel, a frame and a range of row-group codes to tests on
 * the entry's rows: a row must be its group's current one, or lie in the window of rows now shown.
 * The table is built on the first request and shared from then on, and the role codes name the
 * groups for its reference-ID rules.
 */
#include "claims/institutional/error_display/shown_rows.h"

#include <string>

namespace claims::institutional::error_display {

namespace {

using claims::error_display::Current;
using claims::error_display::EntryRow;
using claims::error_display::Window;
using framework::kAnyGroup;

constexpr struct {
  int tag;
  std::string_view type;
} kRoles[] = {{440, "ATTC"}, {442, "OPRC"}, {444, "OTHC"}, {446, "OOPC"}, {448, "RNDC"},
              {450, "REFC"}, {490, "OPRL"}, {492, "OOPL"}, {494, "RNDL"}, {496, "REFL"}};

// Both ends of the code range count: 200 to 207 covers the eight line rows. A rule that gives no
// frame belongs to the form's own frame.
ShownRule Rule(std::string parent, int low, int high, std::vector<claims::error_display::RowTest> tests,
               int frame = framework::kFormFrame) {
  return {std::move(parent), frame, low, high, std::move(tests)};
}

std::vector<ShownRule> Build() {
  const std::string lines(kLines), svd(kSvd);
  std::vector<ShownRule> r;
  r.push_back(Rule("ScrollBoxLines", 200, 207, {Window(lines, EntryRow::A, 8)}));
  // Stricter than the kAnyGroup rule of the same panel, and listed ahead of it: an OPRL entry
  // needs its line current and also its own row current in that role's group.
  for (int tag = 490; tag <= 496; tag += 2)
    r.push_back(Rule("grpLineDetailsSupProviders", tag, tag,
                     {Current(lines, EntryRow::A), Current(RefIdGroup(RefIdTypeOfTag(tag)), EntryRow::B)}));
  for (const char* parent : {"grpLineDetails", "grpLineDetailsSupProviders", "grpLineDetails2"})
    r.push_back(Rule(parent, kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A)}));
  r.push_back(Rule("grpLineDetailsPwk", 320, 322,
                   {Current(lines, EntryRow::A), Window(std::string(kLinePwk), EntryRow::B, 3)}));
  r.push_back(Rule("grpLineDetailsPwk", kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A)}));
  // The COB line frame: the current line, and there the SVD rows.
  const int lineFrame = framework::kCobLineFrame;
  r.push_back(Rule("", 300, 302, {Current(lines, EntryRow::A), Window(svd, EntryRow::B, 3)}, lineFrame));
  r.push_back(Rule("", 310, 312,
                   {Current(lines, EntryRow::A), Current(svd, EntryRow::B),
                    Window(std::string(kSvdCas), EntryRow::C, 3)},
                   lineFrame));
  r.push_back(Rule("", kAnyGroup, kAnyGroup, {Current(lines, EntryRow::A), Current(svd, EntryRow::B)}, lineFrame));
  for (int payer : {1, 2}) {
    const int frame = payer == 1 ? framework::kCobPayerFrame1 : framework::kCobPayerFrame2;
    // Both payers use the same parent and codes, so only the frame tells payer 1's rows from payer
    // 2's.
    r.push_back(Rule("grpPayerMspInfoAnsi", 100, 102, {Window(PayerCasGroup(payer), EntryRow::A, 3)}, frame));
    r.push_back(Rule("grpPayerMspInfoAnsi", 105, 107, {Window(PayerMoaGroup(payer), EntryRow::A, 3)}, frame));
  }
  for (const char* parent : {"ScrollBoxDiagnosis", "ScrollBoxDiagnosis2"})
    for (int tag = 440; tag <= 450; tag += 2)
      r.push_back(Rule(parent, tag, tag, {Current(RefIdGroup(RefIdTypeOfTag(tag)), EntryRow::A)}));
  r.push_back(Rule("grpExtPatientClmPwk", 400, 400, {Current(std::string(kClmPwk), EntryRow::A)}));
  r.push_back(Rule("grpExtPatientClmNote", 420, 420, {Current(std::string(kClmNote), EntryRow::A)}));
  return r;
}

}  // namespace

std::string_view RefIdTypeOfTag(int tag) {
  for (const auto& role : kRoles)
    if (role.tag == tag) return role.type;
  // An unlisted code, such as 491, gives an empty view.
  return {};
}

const std::vector<ShownRule>& InstitutionalShownRules() {
  static const std::vector<ShownRule> rules = Build();
  return rules;
}

}  // namespace claims::institutional::error_display

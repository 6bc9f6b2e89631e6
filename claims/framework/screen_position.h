// The screen position key of a claim form's control: the number that orders
// the error list the way the claim reads (page and panel, then row, then
// column) and tells Tab-to-error where the user is. Each form describes its
// containers and formulas as data (screen_position_layouts.cpp); one
// evaluator works them out.
//
// A key is the container's rank (its code / 10,000,000) × 10^13 plus the
// offset inside it. The offsets are the forms' own sums, so keys compare as
// they always did where those sums stayed inside their band of 10,000,000;
// a long claim's rows no longer run into the next container or past the
// 32-bit range.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace claims::framework {

inline constexpr std::int64_t kContainerSpan = 10'000'000'000'000;  // 10^13 per container
inline constexpr std::int64_t kContainerCodeStep = 10'000'000;      // the forms' container codes

// The frame a control sits in: the form itself, or one of the frames the
// form embeds (each form numbers its own).
inline constexpr int kFormFrame = 0;

struct PositionContainer {
  std::string Parent;  // the immediate parent's name
  int Frame = kFormFrame;
  std::int64_t Code = 0;  // a multiple of kContainerCodeStep
};

enum class TabCompare { Greater, GreaterEqual, Less };

// T compared with the tab order of a named control.
struct TabCondition {
  TabCompare Compare = TabCompare::Greater;
  std::string Anchor;
};

// An amount added when all its conditions hold; a formula's bands are tried
// in order and the first that holds counts.
struct PositionBand {
  std::int64_t Add = 0;
  std::vector<TabCondition> When;
};

enum class PositionColumn {
  TabOrder,             // + T
  GroupCode,            // + G
  FromAnchor,           // + (T − Tab(Anchor)) mod Modulus (no mod when 0)
  AnchorThenRemainder,  // + Tab(Anchor) + ((T − Tab(Anchor)) mod Modulus)
  None,
};

inline constexpr int kAnyGroup = -1;

// One formula: the controls it is for and its terms. The row terms are
// R × RowFactor + S × SubRowFactor; with RowSplit, R carries two rows
// (L × RowSplit + V) and gives L × RowFactor + V × SplitFactor instead.
struct PositionFormula {
  std::string Parent;
  int Frame = kFormFrame;
  int GroupLow = kAnyGroup, GroupHigh = kAnyGroup;  // the Tag groups it takes, both ends in
  std::int64_t Constant = 0;
  std::int64_t RowFactor = 100'000;
  std::int64_t SubRowFactor = 100;
  std::int64_t RowSplit = 0;
  std::int64_t SplitFactor = 0;
  PositionColumn Column = PositionColumn::TabOrder;
  std::string Anchor;
  int Modulus = 0;
  std::vector<PositionBand> Bands;
};

struct ScreenPositionLayout {
  std::vector<PositionContainer> Containers;  // first match wins
  std::int64_t OtherCode = 2'140'000'000;     // any other parent: last
  std::vector<PositionFormula> Formulas;      // first match wins
  PositionFormula Default;                    // R × 100,000 + S × 100 + T
};

// What the evaluator needs of one control.
struct PositionQuery {
  std::string_view Parent;
  int Frame = kFormFrame;
  bool FrameInUse = true;  // an embedded frame counts only while in use
  int TabOrder = 0;
  int Group = 0;  // the Tag's group
  int Row = 0, SubRow = 0;
  // The tab order of a control of the same frame by name; none when the
  // form has no such control (its band condition fails, its anchor is 0).
  std::function<std::optional<int>(std::string_view name)> TabOf;
};

std::int64_t ScreenPositionKey(const ScreenPositionLayout& layout, const PositionQuery& query);

// The container code a control falls in (OtherCode when none).
std::int64_t ContainerCode(const ScreenPositionLayout& layout, const PositionQuery& query);

// Every control name the layout's formulas and bands read a tab order from,
// once each, sorted: a form's control table should hold them all, since a
// missing anchor silently counts as none.
std::vector<std::string> AnchorNames(const ScreenPositionLayout& layout);

// The two claim forms' layouts. Institutional frames: 1 and 2 the COB payer
// frames of payers 1 and 2, 3 the COB line frame. Professional frames: 1 and
// 2 the primary and secondary COB payer frames, 3 the COB line frame, 4 the
// DME frame.
const ScreenPositionLayout& InstitutionalScreenPositions();
const ScreenPositionLayout& ProfessionalScreenPositions();

inline constexpr int kCobPayerFrame1 = 1;
inline constexpr int kCobPayerFrame2 = 2;
inline constexpr int kCobLineFrame = 3;
inline constexpr int kDmeFrame = 4;

}  // namespace claims::framework

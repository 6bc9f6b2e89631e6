/*
 * Turns a control's description into one 64-bit sort key. ScreenPositionKey takes the container's
 * rank from ContainerCode and a formula from FormulaFor, then Offset sums that formula's row,
 * column and band terms. Both lookups return the first entry whose parent and frame fit, so the
 * order of a layout's lists matters. The tab orders of other controls come through the query's
 * callback, and AnchorNames lists beforehand the names it may be asked for.
 */
#include "claims/framework/screen_position.h"

#include <algorithm>

namespace claims::framework {

namespace {

// An offset stays inside its container whatever rows a caller hands in:
// small negative column remainders keep their place before the first row,
// a row past every form limit saturates instead of reaching the next rank.
constexpr std::int64_t kOffsetFloor = -kContainerSpan / 10;
// One below the next rank's floor: rank 1 spans 9 × 10^12 to 19 × 10^12 − 1 and rank 2 starts
// right there, so clamped offsets cannot cross ranks.
constexpr std::int64_t kOffsetCeiling = kContainerSpan - kContainerSpan / 10 - 1;

bool InFrame(int frame, const PositionQuery& q) {
  return frame == q.Frame && (frame == kFormFrame || q.FrameInUse);
}

std::optional<int> TabOf(const PositionQuery& q, const std::string& name) {
  if (name.empty() || !q.TabOf) return std::nullopt;
  return q.TabOf(name);
}

bool Holds(const TabCondition& c, const PositionQuery& q) {
  const std::optional<int> anchor = TabOf(q, c.Anchor);
  if (!anchor) return false;
  switch (c.Compare) {
    case TabCompare::Greater:
      return q.TabOrder > *anchor;
    case TabCompare::GreaterEqual:
      return q.TabOrder >= *anchor;
    case TabCompare::Less:
      return q.TabOrder < *anchor;
  }
  return false;
}

const PositionFormula& FormulaFor(const ScreenPositionLayout& layout, const PositionQuery& q) {
  for (const PositionFormula& f : layout.Formulas) {
    if (f.Parent != q.Parent || !InFrame(f.Frame, q)) continue;
    // Both ends are included; kAnyGroup in GroupLow alone turns the test off, whatever GroupHigh
    // says.
    if (f.GroupLow != kAnyGroup && (q.Group < f.GroupLow || q.Group > f.GroupHigh)) continue;
    return f;
  }
  return layout.Default;
}

std::int64_t Offset(const PositionFormula& f, const PositionQuery& q) {
  const std::int64_t row = q.Row, subRow = q.SubRow;
  std::int64_t off = f.Constant + subRow * f.SubRowFactor;
  if (f.RowSplit > 0)
    off += row / f.RowSplit * f.RowFactor + row % f.RowSplit * f.SplitFactor;
  else
    off += row * f.RowFactor;
  const auto remainder = [&](std::int64_t anchor) {
    const std::int64_t d = q.TabOrder - anchor;
    // C++ keeps the dividend's sign: a control two places before the anchor gives −2 with modulus
    // 4, not 2.
    return f.Modulus > 0 ? d % f.Modulus : d;
  };
  switch (f.Column) {
    case PositionColumn::TabOrder:
      off += q.TabOrder;
      break;
    case PositionColumn::GroupCode:
      off += q.Group;
      break;
    case PositionColumn::FromAnchor:
      off += remainder(TabOf(q, f.Anchor).value_or(0));
      break;
    case PositionColumn::AnchorThenRemainder: {
      const std::int64_t anchor = TabOf(q, f.Anchor).value_or(0);
      off += anchor + remainder(anchor);
      break;
    }
    case PositionColumn::None:
      break;
  }
  for (const PositionBand& band : f.Bands) {
    // Bands do not add up: the first that holds ends the search. An empty When holds for every
    // control.
    if (std::all_of(band.When.begin(), band.When.end(), [&](const TabCondition& c) { return Holds(c, q); })) {
      off += band.Add;
      break;
    }
  }
  return std::clamp(off, kOffsetFloor, kOffsetCeiling);
}

}  // namespace

std::int64_t ContainerCode(const ScreenPositionLayout& layout, const PositionQuery& query) {
  for (const PositionContainer& c : layout.Containers)
    if (c.Parent == query.Parent && InFrame(c.Frame, query)) return c.Code;
  return layout.OtherCode;
}

std::vector<std::string> AnchorNames(const ScreenPositionLayout& layout) {
  std::vector<std::string> names;
  for (const PositionFormula& f : layout.Formulas) {
    if (!f.Anchor.empty()) names.push_back(f.Anchor);
    for (const PositionBand& b : f.Bands)
      for (const TabCondition& c : b.When) names.push_back(c.Anchor);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::int64_t ScreenPositionKey(const ScreenPositionLayout& layout, const PositionQuery& query) {
  const std::int64_t rank = ContainerCode(layout, query) / kContainerCodeStep;
  return rank * kContainerSpan + Offset(FormulaFor(layout, query), query);
}

}  // namespace claims::framework

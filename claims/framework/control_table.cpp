/*
 * Builds the list of controls behind a form and answers lookups on it. Single controls and
 * expanded rows go into one vector, and each is indexed right after its push, because the index
 * stores vector positions. Automatic tab orders continue from the highest one already in the
 * vector, so the order of the calls decides the numbers handed out.
 */
#include "claims/framework/control_table.h"

#include <algorithm>

#include "core/forms/control_tag.h"

namespace claims::framework {

bool IsDataClass(ControlClass cls) {
  switch (cls) {
    case ControlClass::Edit:
    case ControlClass::DateEdit:
    case ControlClass::NumEdit:
    case ControlClass::PhoneEdit:
    case ControlClass::Memo:
    case ControlClass::ComboBox:
    case ControlClass::CheckBox:
    case ControlClass::Anchor:
      return true;
    default:
      return false;
  }
}

std::string ExpandRowText(std::string_view text, int rowNumber) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '#')
      out += std::to_string(rowNumber);
    else
      out += c;
  }
  return out;
}

int ControlTable::nextTabOrder() const {
  int last = -1;
  for (const auto& c : controls_) last = std::max(last, c.tabOrder);
  return last + 1;
}

void ControlTable::indexLast() { byName_.add(controls_.back().name, controls_.size() - 1); }

// The returned reference holds until the next add or addRows, which may move the vector's storage.
ControlSpec& ControlTable::add(ControlSpec spec) {
  if (spec.tabOrder == kNextTabOrder) spec.tabOrder = nextTabOrder();
  controls_.push_back(std::move(spec));
  indexLast();
  return controls_.back();
}

void ControlTable::addRows(const RowStem& stem) {
  for (int r = 1; r <= stem.count; ++r) {
    bool first = true;
    for (const auto& column : stem.columns) {
      ControlSpec c = column.cell;
      c.name = ExpandRowText(c.name, r);
      c.linkedField = ExpandRowText(c.linkedField, r);
      c.fieldName = ExpandRowText(c.fieldName, r);
      c.caption = ExpandRowText(c.caption, r);
      c.rowGroup = stem.group;
      c.rowNumber = r;
      // With firstGridRow 2, a span of 2 and a cell row of 0, row 3 lands on 2 + 2 * 2 = 6.
      c.place.row = stem.firstGridRow + (r - 1) * std::max(1, column.cell.place.rowSpan) + column.cell.place.row;
      if (column.tagGroupStep != 0) {
        // A cell in group 200 with step 1 gets 202 in row 3; the old low ten bits are cleared
        // before the OR, which would otherwise mix both groups.
        int group = core::forms::GetControlTagValue(c.tag, core::forms::tsGroup) + column.tagGroupStep * (r - 1);
        c.tag = (c.tag & ~std::uint32_t{0x3FF}) | (static_cast<std::uint32_t>(group) & 0x3FF);
      }
      if (stem.firstRowFlag && r == 1 && first && IsDataClass(c.cls)) c.tag |= std::uint32_t{1} << 28;
      // Any order but -1 is replaced, so a number written in the cell is not used.
      if (c.tabOrder != -1) c.tabOrder = nextTabOrder();
      // Labels ahead of the first data control leave the flag open for it.
      first = first && !IsDataClass(c.cls);
      controls_.push_back(std::move(c));
      indexLast();
    }
  }
}

const ControlSpec* ControlTable::find(std::string_view name) const {
  const std::size_t at = byName_.find(name);
  return at == NameIndex::npos ? nullptr : &controls_[at];
}

std::vector<const ControlSpec*> ControlTable::row(std::string_view group, int rowNumber) const {
  std::vector<const ControlSpec*> out;
  for (const auto& c : controls_)
    if (c.rowNumber == rowNumber && c.rowGroup == group) out.push_back(&c);
  return out;
}

int ControlTable::rowCount(std::string_view group) const {
  int n = 0;
  for (const auto& c : controls_)
    if (c.rowGroup == group) n = std::max(n, c.rowNumber);
  return n;
}

}  // namespace claims::framework

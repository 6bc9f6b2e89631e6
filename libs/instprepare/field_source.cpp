#include "libs/instprepare/field_source.h"

#include <langinfo.h>

#include <algorithm>
#include <cstdlib>

#include "common/text_util.h"
#include "libs/instprepare/line_row_fields.h"
#include "libs/prepcore/keyed_rows.h"

namespace instprepare {

std::string_view MapFieldSource::TextView(std::string_view field) const {
  const auto it = values_.find(field);
  return it == values_.end() ? std::string_view() : common::TrimView(it->second);
}

double MapFieldSource::Number(std::string_view field) const {
  const std::string text = Text(field);
  return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

int MapFieldSource::Width(std::string_view field) const {
  if (const auto it = widths_.find(field); it != widths_.end()) return it->second;
  return Has(field) ? 1 : 0;
}

RowLayout::RowLayout(DATA4 data) : data_(data) {
  const int count = data != 0 ? d4numFields(data) : 0;
  std::vector<const char*> bytes;
  for (int j = 1; j <= count; ++j) {
    const FIELD4 f = d4fieldJ(data, j);
    index_.emplace(f4name(f), static_cast<int>(fields_.size()));
    const int type = f4type(f);
    fields_.push_back({f, static_cast<int>(f4len(f)), type == 'M'});
    bytes.push_back(type != 'M' && type != 'I' ? f4ptr(f) : nullptr);
  }
  const char* end = nullptr;
  for (std::size_t j = 0; j < fields_.size(); ++j) {
    if (bytes[j] == nullptr) continue;
    if (stored_ == nullptr || bytes[j] < stored_) stored_ = bytes[j];
    if (end == nullptr || bytes[j] + fields_[j].width > end) end = bytes[j] + fields_[j].width;
  }
  storedSize_ = stored_ != nullptr ? static_cast<std::size_t>(end - stored_) : 0;
  for (std::size_t j = 0; j < fields_.size(); ++j) {
    if (bytes[j] != nullptr) {
      fields_[j].stored = true;
      fields_[j].offset = static_cast<std::size_t>(bytes[j] - stored_);
    } else {
      unstored_.push_back(j);
    }
  }
}

bool KeptRow::GoTo() const {
  return table_.IsOpen() && row_ != 0 && prepcore::GoToRow(table_.data(), row_) == 0;
}

bool DecimalPointIsDot() {
  const char* const radix = nl_langinfo(RADIXCHAR);
  return radix[0] == '.' && radix[1] == '\0';
}

void LineRowFields::bindKept() {
  const prepcore::BoundTable& table = kept_->Bound();
  fields_.BindTo(table);
  const std::string_view base = kept_->Layout().StoredBytes();
  const auto from = reinterpret_cast<std::uintptr_t>(base.data());
  const bool dot = DecimalPointIsDot();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const prepcore::BoundField& f = fields_.At(i);
    Slot& s = slots_[i];
    s = Slot{};
    s.has = f.Has();
    // As the bound field reads: bytes of its own in the record, or none.
    const std::string_view bytes = f.StoredBytes();
    const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
    if (bytes.data() == nullptr || bytes.empty() || base.data() == nullptr || at < from ||
        at - from + bytes.size() > base.size())
      continue;
    s.offset = static_cast<std::uint32_t>(at - from);
    s.width = static_cast<std::uint32_t>(bytes.size());
    const int type = f4type(f.field());
    s.numberInPlace = (type == 'N' || type == 'F' || type == 'C') && dot;
  }
  keptBound_ = true;
  keptData_ = table.data();
  keptBase_ = base.data();
  keptSize_ = base.size();
}

std::string_view LineRowFields::textOfRow(std::size_t at) const {
  return kept_->GoTo() ? fields_.At(at).TextView() : std::string_view();
}

double LineRowFields::numberOfRow(std::size_t at) const { return kept_->GoTo() ? fields_.At(at).Number() : 0.0; }

int RowLayout::find(std::string_view field) const {
  if (const int* at = overflow_.Find(field)) return *at;
  auto it = index_.find(field);
  if (it == index_.end()) it = index_.emplace(std::string(field), -1).first;
  Recent* open = nullptr;
  if (field.size() <= kRecentName) {
    std::size_t i = recentHome(field.data());
    for (std::size_t probe = 0; probe < kRecentProbes && open == nullptr; ++probe, i = (i + 1) % kRecentSlots)
      if (recent_[i].at == nullptr) open = &recent_[i];
  }
  if (open != nullptr) {
    open->at = field.data();
    open->size = static_cast<std::uint32_t>(field.size());
    open->index = it->second;
    std::copy(field.begin(), field.end(), open->name.begin());
  } else {
    overflow_.Put(field, it->first, it->second);
  }
  return it->second;
}

void RowCopy::Take(const RowLayout& layout) {
  layout_ = &layout;
  stored_.assign(layout.stored_ != nullptr ? layout.stored_ : "", layout.storedSize_);
  others_.resize(layout.Size());
  // Row numbers run on; past the last one every span is marked unread anew.
  if (spans_.size() != layout.Size() || ++row_ == 0) {
    spans_.assign(layout.Size(), Span{});
    row_ = 1;
  }
  for (const std::size_t j : layout.unstored_) {
    const RowLayout::Field& f = layout.fields_[j];
    const char* text = f.memo ? f4memoStr(f.field) : f4str(f.field);
    others_[j].assign(common::TrimView(text != nullptr ? text : ""));
  }
}

std::string_view RowCopy::TextView(std::string_view field) const {
  return TextAt(layout_ != nullptr ? layout_->IndexOf(field) : -1);
}

std::string_view RowCopy::firstRead(int at) const {
  const RowLayout::Field& f = layout_->fields_[static_cast<std::size_t>(at)];
  if (!f.stored) return others_[static_cast<std::size_t>(at)];
  // Most of a payer's fields are blank: told so without the trim.
  const std::string_view bytes(stored_.data() + f.offset, static_cast<std::size_t>(f.width));
  const std::string_view text = AllBlankBytes(bytes) ? bytes.substr(0, 0) : prepcore::StoredText(bytes.data(), bytes.size());
  spans_[static_cast<std::size_t>(at)] = {static_cast<std::uint32_t>(text.data() - stored_.data()),
                                          static_cast<std::uint32_t>(text.size()), row_};
  return text;
}

double RowCopy::Number(std::string_view field) const {
  return NumberAt(layout_ != nullptr ? layout_->IndexOf(field) : -1);
}

double RowCopy::NumberAt(int at) const {
  const std::string text(TextAt(at));
  return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

int RowCopy::Width(std::string_view field) const {
  const int at = layout_ != nullptr ? layout_->IndexOf(field) : -1;
  return at < 0 ? 0 : layout_->WidthAt(at);
}

}  // namespace instprepare

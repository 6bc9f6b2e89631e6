#include "libs/instprepare/field_source.h"

#include <cstdlib>

#include "common/text_util.h"

namespace instprepare {

std::string MapFieldSource::Text(std::string_view field) const {
  const auto it = values_.find(field);
  return it == values_.end() ? std::string() : common::Trim(it->second);
}

double MapFieldSource::Number(std::string_view field) const {
  const std::string text = Text(field);
  return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

int MapFieldSource::Width(std::string_view field) const {
  if (const auto it = widths_.find(field); it != widths_.end()) return it->second;
  return Has(field) ? 1 : 0;
}

int TableFieldSource::Width(std::string_view field) const {
  const FIELD4 f = table_.Field(field);
  return f != 0 ? static_cast<int>(f4len(f)) : 0;
}

}  // namespace instprepare

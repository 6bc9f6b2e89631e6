// One row's fields by name, as the claim record writers read them: a field
// the site's table lacks is absent and reads as empty text and 0. The run
// hands them the table's current row; a test hands them a few values.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/row_field_set.h"
#include "libs/profprepare/field_formats.h"

namespace profprepare {

class RowFields {
 public:
  virtual ~RowFields() = default;
  virtual bool Has(std::string_view field) const = 0;
  // Trimmed; dates as "yyyymmdd" or empty. The view is valid until the row
  // changes or the field is read again.
  virtual std::string_view TextView(std::string_view field) const = 0;
  std::string Text(std::string_view field) const { return std::string(TextView(field)); }
  virtual double Number(std::string_view field) const = 0;
  // The declared width; 0 when the table lacks the field.
  virtual int Width(std::string_view field) const = 0;
  // The table whose current row these are; none for values set by hand.
  virtual const prepcore::BoundTable* Table() const { return nullptr; }
};

class TableRowFields : public RowFields {
 public:
  explicit TableRowFields(const prepcore::BoundTable& table) : t_(table) {}
  bool Has(std::string_view field) const override { return t_.Has(field); }
  std::string_view TextView(std::string_view field) const override { return t_.TextView(field); }
  double Number(std::string_view field) const override { return t_.Number(field); }
  int Width(std::string_view field) const override {
    const FIELD4 f = t_.Field(field);
    return f != 0 ? static_cast<int>(f4len(f)) : 0;
  }
  const prepcore::BoundTable* Table() const override { return &t_; }

 private:
  const prepcore::BoundTable& t_;
};

// The fields of a fixed list read from a RowFields by slot.
template <const auto& Names>
using RowFieldSet = prepcore::RowFieldSet<Names, RowFields>;

// Values by field name; a field's width is its value's length unless set.
class ValueRowFields : public RowFields {
 public:
  ValueRowFields() = default;
  ValueRowFields(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}

  ValueRowFields& Set(const std::string& field, std::string value) {
    values_[field] = std::move(value);
    return *this;
  }
  ValueRowFields& SetWidth(const std::string& field, int width) {
    widths_[field] = width;
    values_.try_emplace(field);
    return *this;
  }
  bool Has(std::string_view field) const override { return values_.find(field) != values_.end(); }
  std::string_view TextView(std::string_view field) const override {
    const auto found = values_.find(field);
    return found != values_.end() ? std::string_view(found->second) : std::string_view();
  }
  double Number(std::string_view field) const override { return std::strtod(Text(field).c_str(), nullptr); }
  int Width(std::string_view field) const override {
    if (const auto w = widths_.find(field); w != widths_.end()) return w->second;
    const auto found = values_.find(field);
    return found != values_.end() ? static_cast<int>(found->second.size()) : 0;
  }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, int, std::less<>> widths_;
};

}  // namespace profprepare

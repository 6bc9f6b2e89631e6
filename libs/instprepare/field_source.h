// The fields of one table row as the record writers read them: trimmed
// text, a number, and whether the site's structure has the field at all.
// The run reads the current row of a session table; tests give a map.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "libs/prepcore/bound_table.h"

namespace instprepare {

class FieldSource {
 public:
  virtual ~FieldSource() = default;
  virtual bool Has(std::string_view field) const = 0;
  // Trimmed; empty for a field the structure lacks.
  virtual std::string Text(std::string_view field) const = 0;
  virtual double Number(std::string_view field) const = 0;
  // The field's declared width; 0 when the structure lacks it.
  virtual int Width(std::string_view field) const = 0;
};

class TableFieldSource : public FieldSource {
 public:
  explicit TableFieldSource(const prepcore::BoundTable& table) : table_(table) {}
  bool Has(std::string_view field) const override { return table_.Has(field); }
  std::string Text(std::string_view field) const override { return table_.Text(field); }
  double Number(std::string_view field) const override { return table_.Number(field); }
  int Width(std::string_view field) const override;

 private:
  const prepcore::BoundTable& table_;
};

// The fields named are those of the structure; the others are missing.
class MapFieldSource : public FieldSource {
 public:
  MapFieldSource() = default;
  explicit MapFieldSource(std::map<std::string, std::string, std::less<>> values) : values_(std::move(values)) {}
  bool Has(std::string_view field) const override { return values_.find(field) != values_.end(); }
  std::string Text(std::string_view field) const override;
  double Number(std::string_view field) const override;
  // 1 for a field present, unless set.
  int Width(std::string_view field) const override;
  void Set(const std::string& field, std::string value) { values_[field] = std::move(value); }
  void SetWidth(const std::string& field, int width) { widths_[field] = width; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, int, std::less<>> widths_;
};

}  // namespace instprepare

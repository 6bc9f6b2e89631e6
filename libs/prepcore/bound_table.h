// A table of a prepare run whose fields are found by name on first use and
// kept: a field the site's structure lacks reads as empty text and 0, so one
// reader serves the older and the newer structures of a table.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/include/engine4.h"

namespace prepcore {

class BoundTable {
 public:
  BoundTable() = default;
  BoundTable(CODE4 session, DATA4 data) : session_(session), data_(data) {}

  DATA4 data() const { return data_; }
  bool IsOpen() const { return data_ != 0; }
  // 0 when the table (or the table itself) is missing.
  FIELD4 Field(std::string_view name) const;
  bool Has(std::string_view name) const { return Field(name) != 0; }
  // Trimmed text; a memo field's whole text.
  std::string Text(std::string_view name) const;
  double Number(std::string_view name) const;
  long Whole(std::string_view name) const { return static_cast<long>(Number(name)); }
  long Row() const { return data_ != 0 ? d4recNo(data_) : 0; }

 private:
  CODE4 session_ = 0;
  DATA4 data_ = 0;
  mutable std::map<std::string, FIELD4, std::less<>> fields_;
};

}  // namespace prepcore

// The fields of the session tables that the loaders and record writers
// read, bound by name once when the session opens. A field the site's table
// lacks (an older structure) has an empty handle, so it reads as empty text,
// false or 0. An optional table that is absent has no handles at all.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/prepcore/prepare_table.h"
#include "platform/engine/include/engine4.h"

namespace instprepare {

class BoundFields {
 public:
  BoundFields() = default;
  BoundFields(CODE4 session, DATA4 data, const std::vector<std::string>& names);

  // 0 for a field the table lacks or a name not in the table's list.
  FIELD4 operator[](std::string_view name) const;
  std::size_t size() const { return fields_.size(); }

 private:
  std::vector<std::pair<std::string, FIELD4>> fields_;  // sorted by name
};

struct SessionTable {
  prepcore::PrepareTable table;
  bool open = false;  // an optional table that is absent stays closed
  BoundFields fields;

  FIELD4 operator[](std::string_view name) const { return fields[name]; }
};

// The tables of the session the loaders and writers read, with their fields.
struct SessionTables {
  SessionTable Claim, ClaimPayer, Lines, Codes, Cob, LinesCob, RecRn, RecNm, RecId, MedicalAttachment,
      MedicalAttachmentLines, Payer, Provider, RevenueCode, RevenueCodeByLob;
};

// The names of the fields bound for a session table ("BCCLAIM" ...); empty
// for a table without a list.
std::vector<std::string> SessionFieldNames(std::string_view table);

}  // namespace instprepare

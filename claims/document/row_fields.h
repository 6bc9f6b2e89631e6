// How an in-memory child row of a claim document maps to its table's fields:
// one entry per field, text or number (dates as day numbers, 0 for none).
// Both claim kinds read their rows through these tables.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"

namespace claims::document {

template <class Row>
struct RowField {
  const char* field;
  std::string Row::*text = nullptr;
  double Row::*number = nullptr;  // a date field keeps its day number
};

struct FieldSlot {
  FIELD4 handle = 0;
  char type = 0;
};

// The engine's handles of a fixed list of fields on one open table, found
// by name at the first use and again only when the table is another open
// or the list another one. An engine handle value never comes back once
// freed, so a table closed and opened again is always seen as another.
class FieldSlots {
 public:
  // Every entry of the list; find(i) gives the handle of field i (or throws).
  template <class Find>
  std::span<const FieldSlot> On(DATA4 data, const void* list, std::size_t count, Find find) {
    for (std::size_t i = 0; i < count; ++i) At(data, list, count, i, [&] { return find(i); });
    return {slots_.data(), count};
  }
  // Entry i alone, found at its first use.
  template <class Find>
  const FieldSlot& At(DATA4 data, const void* list, std::size_t count, std::size_t i, Find find) {
    if (data != data_ || list != list_ || slots_.size() != count) {
      slots_.assign(count, {});
      data_ = data;
      list_ = list;
    }
    FieldSlot& s = slots_[i];
    if (!s.handle) {
      const FIELD4 f = find();
      s = {f, static_cast<char>(f4type(f))};
    }
    return s;
  }

 private:
  DATA4 data_ = 0;
  const void* list_ = nullptr;
  std::vector<FieldSlot> slots_;
};

// A field whose record image is its text: read in place, without a copy.
inline bool HasTextImage(char type) {
  return type == 'C' || type == 'N' || type == 'F' || type == 'D' || type == 'L';
}

// The image of such a field without its trailing blanks.
inline std::string_view TrimmedImage(FIELD4 f) {
  const char* p = f4ptr(f);
  if (!p) return {};
  std::string_view s(p, f4len(f));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads the row as FieldAsString, FieldAsDate and FieldAsFloat would, the
// field handles found once for the table the rows come from.
template <class Row>
void ReadRowFields(dbaccess::TCBTable& table, Row& row, std::span<const RowField<Row>> fields) {
  thread_local FieldSlots handles;
  const std::span<const FieldSlot> found = handles.On(table.DataHandle(), fields.data(), fields.size(),
                                                    [&](std::size_t i) { return table.GetFieldHandle(fields[i].field); });
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const RowField<Row>& f = fields[i];
    const FieldSlot& s = found[i];
    if (!HasTextImage(s.type)) {
      if (f.text) row.*f.text = table.FieldAsString(f.field);
      else row.*f.number = table.FieldAsFloat(f.field);
      continue;
    }
    const std::string_view image = TrimmedImage(s.handle);
    if (f.text) {
      (row.*f.text).assign(image);
    } else if (s.type == 'D') {
      row.*f.number = dbaccess::DateFromYYYYMMDD(image);
    } else {
      row.*f.number = dbaccess::NumberFromDbfText(image);
    }
  }
}

// True when any text of the row is not blank or any number not 0.
template <class Row>
bool AnyRowFieldSet(const Row& row, std::span<const RowField<Row>> fields) {
  for (const RowField<Row>& f : fields) {
    if (f.text) {
      if ((row.*f.text).find_first_not_of(' ') != std::string::npos) return true;
    } else if (row.*f.number != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace claims::document

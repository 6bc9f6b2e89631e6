// What the reference lookups share: a read-only table of the main database
// opened for one call, the key images they build, and the reading of one
// row, from an open data file (the engine's record handle) or from a
// dataset's current record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"

namespace dbaccess {
class TCBDataSet;
}

namespace reference::lookups {

// Format("%-Ns"): blank-padded on the right to width, never cut.
std::string PadKey(std::string_view text, int width);
// Format("%-N.Ns"): padded and cut to width.
std::string PadCutKey(std::string_view text, int width);
std::string TrimRight(std::string_view text);
// The high bound of a starting-with range: text cut to width and filled
// with "Z" up to it.
std::string ZFillKey(std::string_view text, int width);

// Opens alias of the main database read-only in table (no lock is taken);
// the table closes itself when it goes out of scope, whatever happened.
// Aliases are the file names as created (upper case), so the open finds the
// files without listing the folder.
void OpenLookupTable(dbaccess::TCBTable& table, const char* alias);

// One row: a field's raw image and the values the fill routines take from
// it. A field the table lacks raises the data access layer's field error.
class RowFields {
 public:
  explicit RowFields(DATA4 data) : data_(data) {}
  explicit RowFields(dbaccess::TCBDataSet& dataSet) : dataSet_(&dataSet) {}

  std::string Raw(const char* name) const;
  std::string Trimmed(const char* name) const;       // both ends
  std::string TrimmedRight(const char* name) const;  // trailing blanks only
  // The numeric value truncated to an integer.
  std::int32_t Integer(const char* name) const;
  double Number(const char* name) const;
  bool Logical(const char* name) const;
  // From the "YYYYMMDD" image; blank or not a date gives 0.
  platform::delphi::TDateTime Date(const char* name) const;

 private:
  DATA4 data_ = 0;
  dbaccess::TCBDataSet* dataSet_ = nullptr;
};

// An open data file on a row that is there to read: not at the end, not
// marked deleted.
bool OnLiveRow(DATA4 data);

}  // namespace reference::lookups

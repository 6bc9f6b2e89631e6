/*
 * Looks a result code up in the library's table by linear search, the first match winning.
 */
#include "libs/prepcore/message_table.h"

namespace prepcore {

const char* PrepareMessageTable::Text(int code) const {
  if (code == kPrepareRuntimeMessage) return runtime_.c_str();
  for (const auto& [c, text] : texts_)
    if (c == code) return text;
  return kUnknownPrepareError;
}

}  // namespace prepcore

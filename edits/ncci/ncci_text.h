// The text of the NCCI archive (EXTREDIT.TXT): a heading line, the
// rationale texts, "[Dates]", "[Details]" and "[Edits]" with key lines (a
// 5-character column 2 code) and pair lines (column 1 code, separator,
// detail index; a 6-character line repeats the previous pair's detail).
#pragma once

#include <functional>
#include <string_view>

#include "edits/ncci/ncci_data.h"

namespace edits {

enum class NcciTextOutcome {
  Loaded,   // read to its end and sorted
  Stopped,  // a stop came during [Edits]: the keys read so far, sorted
  Invalid,  // a missing section line, missing tab, bad number or short line
};

// Fills data (which should be empty) from text. stopRequested is polled
// before [Edits] and within it whenever the keys read are a multiple of 100.
// After Invalid, what was added stays in data unsorted.
NcciTextOutcome ParseNcciText(std::string_view text, NcciData& data, const std::function<bool()>& stopRequested);

}  // namespace edits

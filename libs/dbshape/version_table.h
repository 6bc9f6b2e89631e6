// Which update number a structure update run begins with, by the installed
// program's version; and the version texts the update program may pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/fileversion/file_version.h"

namespace dbshape {

// "a.b.c.d" with blanks and control characters allowed around the text and
// around each part; every part 0..65535.
std::optional<platform::FileVersion> ParseVersionText(std::string_view text);

struct FirstUpdate {
  enum class Kind { invalid, nothingToDo, from } kind = Kind::invalid;
  int number = 0;  // with Kind::from
};

FirstUpdate FirstUpdateNumber(const platform::FileVersion& version);

// "[a.b.c.d]" in the invalid-version text.
std::string InvalidVersionText(const platform::FileVersion& version);

}  // namespace dbshape

// Which settings-file lines of the technical report hold secrets, and their
// withheld form.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// True for a key whose name says it holds a secret (holds PASSWORD, PASSWD,
// PWD, SECRET, TOKEN or CREDENTIAL in any case, or is PASS, PW or PIN).
bool IsSecretSettingKey(std::string_view key);

// A "key=value" line with the value replaced by kWithheldSecretMarker when
// the key is secret or the value is a stored password hash; other lines
// (sections, comments, plain values) unchanged.
std::string WithholdSecretValue(std::string_view line);

}  // namespace shell

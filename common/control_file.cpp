#include "common/control_file.h"

#include <fstream>
#include <sstream>

#include "common/text_util.h"

namespace common {

std::optional<std::string> ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

bool NameValueFile::Load(const std::string& path) {
  entries_.clear();
  const auto text = ReadFileText(path);
  if (!text) return false;
  LoadText(*text);
  return true;
}

void NameValueFile::LoadText(std::string_view text) {
  entries_.clear();
  ForEachLine(text, [this](std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos) entries_.push_back(Entry{Trim(line.substr(0, eq)), std::string(line.substr(eq + 1))});
  });
}

std::optional<std::string> NameValueFile::Value(std::string_view name) const {
  const std::string_view key = TrimView(name);
  for (const Entry& e : entries_)
    if (CompareTextAscii(e.name, key) == 0) return e.value;
  return std::nullopt;
}

std::optional<std::string> NameValueFile::UpperValue(std::string_view name) const {
  auto value = Value(name);
  if (value) *value = UpperCase(*value);
  return value;
}

}  // namespace common

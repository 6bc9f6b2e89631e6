// The INI reader and writer on arbitrary text: never crashes; what it reads
// it reads again from its own text, and a value it accepts to write reads
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/profile/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::IniDocument doc = platform::IniDocument::fromText(bytes);
  const platform::IniDocument again = platform::IniDocument::fromText(doc.text());
  if (again.sectionNames() != doc.sectionNames()) std::abort();
  for (const std::string& section : doc.sectionNames()) {
    if (again.sectionEntries(section) != doc.sectionEntries(section)) std::abort();
    for (const std::string& key : doc.sectionKeys(section)) {
      if (!doc.value(section, key)) std::abort();
      if (doc.readString(section, key, "", 8).size() > 7) std::abort();
    }
  }
  // A value from the input's tail written to a key of its first section.
  const std::string value(bytes.substr(size / 2, 40));
  const auto names = doc.sectionNames();
  const std::string section = names.empty() ? "General" : names.front();
  if (doc.setValue(section, "FuzzKey", value).ok()) {
    if (doc.value(section, "FuzzKey") != value) std::abort();
    const platform::IniDocument saved = platform::IniDocument::fromText(doc.text());
    if (saved.value(section, "FuzzKey") != value) std::abort();
  }
  doc.removeKey(section, "FuzzKey");
  doc.eraseSection(section);
  if (doc.hasSection(section)) std::abort();
  return 0;
}

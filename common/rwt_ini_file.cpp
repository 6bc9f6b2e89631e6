/*
 * Reads and writes one INI file, named at construction, through the platform's profile functions.
 * Reads go through a parsed copy of the file that is loaded on first use and then kept; writes go
 * straight to the file and drop that copy, so the next read loads it again. The typed readers and
 * writers are thin layers over the string ones. Even const reads may fill the shared copy, so
 * threads sharing an object need a lock of their own.
 */
#include "common/rwt_ini_file.h"

#include <limits>
#include <utility>

namespace common {


namespace {

// A line feed is not counted as blank.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }


}  // namespace

TRwtIniFile::TRwtIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
TRwtIniFile::~TRwtIniFile() = default;

// The reference holds only until the next write or UpdateFile, which destroy the document. The
// cache is set before the load, so a failed load is kept too and not tried again until the cache
// is dropped.
const platform::IniDocument& TRwtIniFile::document() const {
  if (!cache_) {
    cache_ = std::make_unique<platform::IniDocument>();
    loadResult_ = cache_->load(fileName_);
  }
  return *cache_;
}

// The load result means something only after a load, so one is forced first.
bool TRwtIniFile::Unreadable() const {
  document();
  return loadResult_.status == platform::ProfileStatus::unreadable;
}

// Writes nothing: it only drops the parsed copy, so that the next read sees changes made by
// others.
void TRwtIniFile::UpdateFile() { cache_.reset(); }

// Every write and erase ends here. The cache goes even when the write failed, and the full result
// is kept in lastWrite_ while the caller gets only success or failure.
bool TRwtIniFile::record(platform::ProfileResult result) {
  // The next read must see what was just written, and what others wrote.
  cache_.reset();
  lastWrite_ = std::move(result);
  return lastWrite_.ok();
}

std::optional<std::string> TRwtIniFile::find(std::string_view section, std::string_view ident) const {
  return document().value(section, ident);
}

// bufferSize counts a terminator, as in a C buffer: with 4, "abcdef" comes back as "abc". Only a
// default loses its trailing blanks here; a value that was found is not trimmed.
std::string TRwtIniFile::read(std::string_view section, std::string_view ident, std::string_view defaultValue,
                              std::size_t bufferSize) const {
  auto value = find(section, ident);
  if (!value) {
    // The platform's read gives the default without its trailing blanks.
    while (!defaultValue.empty() && isBlank(defaultValue.back())) defaultValue.remove_suffix(1);
    value = std::string(defaultValue);
  }
  // Tested before the subtraction below, which would wrap round for an unsigned 0.
  if (bufferSize == 0) return {};
  if (value->size() > bufferSize - 1) value->resize(bufferSize - 1);
  return *value;
}

std::string TRwtIniFile::ReadString(std::string_view section, std::string_view ident,
                                    std::string_view defaultValue) const {
  return read(section, ident, defaultValue, platform::kProfileBufferSize);
}

void TRwtIniFile::ReadLongString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue, std::string& value) const {
  value = read(section, ident, defaultValue, platform::kProfileLongBufferSize);
}

std::string TRwtIniFile::ReadLongString(std::string_view section, std::string_view ident,
                                        std::string_view defaultValue) const {
  std::string value;
  ReadLongString(section, ident, defaultValue, value);
  return value;
}

// Unlike ReadString, tells a missing key (nullopt) from an empty value, and takes no default.
std::optional<std::string> TRwtIniFile::ReadValue(std::string_view section, std::string_view ident,
                                                  std::size_t bufferSize) const {
  auto value = find(section, ident);
  if (!value) return std::nullopt;
  if (bufferSize == 0) return std::string();
  if (value->size() > bufferSize - 1) value->resize(bufferSize - 1);
  return value;
}

// The default stands in both for a missing key and for text that does not parse as an integer.
int TRwtIniFile::ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const {
  const auto text = ReadValue(section, ident);
  if (!text) return defaultValue;
  return TryStrToInt(*text).value_or(defaultValue);
}

// Any integer other than 0 counts as true, not just the "1" that WriteBool stores.
bool TRwtIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

bool TRwtIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  return record(platform::writeProfileString(fileName_, section, ident, value));
}

bool TRwtIniFile::WriteInteger(std::string_view section, std::string_view ident, long long value) {
  return WriteString(section, ident, std::to_string(value));
}

bool TRwtIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  return WriteString(section, ident, value ? "1" : "0");
}

void TRwtIniFile::ReadSection(std::string_view section, std::vector<std::string>& keys) const {
  keys = document().sectionKeys(section);
}

void TRwtIniFile::ReadSections(std::vector<std::string>& sections) const {
  sections = document().sectionNames();
}

void TRwtIniFile::ReadSectionValues(std::string_view section, std::vector<std::string>& lines) const {
  lines = document().sectionLines(section);
}

// A section is known by its keys, so one whose header stands alone counts as absent.
bool TRwtIniFile::SectionExists(std::string_view section) const {
  return !document().sectionKeys(section).empty();
}

bool TRwtIniFile::ValueExists(std::string_view section, std::string_view ident) const {
  return find(section, ident).has_value();
}

bool TRwtIniFile::EraseSection(std::string_view section) {
  return record(platform::eraseProfileSection(fileName_, section));
}

// Passing no value is what removes the key; an empty string would be passed on as a value to
// store.
bool TRwtIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  return record(platform::writeProfileString(fileName_, section, ident, std::nullopt));
}

}  // namespace common

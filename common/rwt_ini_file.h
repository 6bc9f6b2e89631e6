// The settings-file class of every deliverable: an INI file read and written
// with the private-profile rules of the platform layer, plus a long read for
// the rule strings that outgrow the ordinary 2,047-character read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile.h"

#include "platform/delphi/number_text.h"

namespace common {

// Integer text as the settings file class reads it (Delphi's StrToInt rules).
using platform::delphi::TryStrToInt;

class TRwtIniFile {
 public:
  explicit TRwtIniFile(std::string fileName);
  ~TRwtIniFile();
  TRwtIniFile(const TRwtIniFile&) = delete;
  TRwtIniFile& operator=(const TRwtIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }

  // The ordinary read: at most 2,047 characters come back.
  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view defaultValue) const;
  // The long read: at most 32,767 characters come back.
  void ReadLongString(std::string_view section, std::string_view ident, std::string_view defaultValue,
                      std::string& value) const;
  std::string ReadLongString(std::string_view section, std::string_view ident,
                             std::string_view defaultValue) const;
  // A missing key or a value that is not an integer gives the default.
  int ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const;
  // Any integer but 0 is true; "1" and "0" are what WriteBool stores.
  bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;

  // The value cut to bufferSize - 1 characters, nullopt when the key is missing.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view ident,
                                       std::size_t bufferSize = platform::kProfileBufferSize) const;

  // Writes rewrite the file at once (atomically); false when the file could
  // not be written or the name or value cannot be held (see LastError).
  bool WriteString(std::string_view section, std::string_view ident, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view ident, long long value);
  bool WriteBool(std::string_view section, std::string_view ident, bool value);

  // Key names of a section in file order.
  void ReadSection(std::string_view section, std::vector<std::string>& keys) const;
  // Section names in file order.
  void ReadSections(std::vector<std::string>& sections) const;
  // "key=value" lines of a section.
  void ReadSectionValues(std::string_view section, std::vector<std::string>& lines) const;
  // True when the section holds at least one key.
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view ident) const;
  bool EraseSection(std::string_view section);
  bool DeleteKey(std::string_view section, std::string_view ident);

  // Drops what was read so far, so the next read sees the file as it is now.
  void UpdateFile();

  // True when the file exists but could not be read (reads then give defaults).
  bool Unreadable() const;
  // The outcome of the last write or erase.
  const platform::ProfileResult& LastError() const { return lastWrite_; }

 private:
  const platform::IniDocument& document() const;
  std::optional<std::string> find(std::string_view section, std::string_view ident) const;
  std::string read(std::string_view section, std::string_view ident, std::string_view defaultValue,
                   std::size_t bufferSize) const;
  bool record(platform::ProfileResult result);

  std::string fileName_;
  mutable std::unique_ptr<platform::IniDocument> cache_;
  mutable platform::ProfileResult loadResult_;
  platform::ProfileResult lastWrite_;
};

}  // namespace common

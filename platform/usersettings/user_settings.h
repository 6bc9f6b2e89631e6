// The per-user settings store: what the original kept under a key of the
// current user's registry.
//
// A root key path such as "Software\Corvane Technologies\Kestr32" is one
// INI-format file, $XDG_CONFIG_HOME/Corvane Technologies/Kestr32.ini
// (~/.config when XDG_CONFIG_HOME is unset, empty or not absolute): the
// leading "Software" component is dropped, the middle components are folders
// and the last one names the file. Each subkey below the root is one section
// named by its path relative to the root, with "\" between components
// ("[General]", "[Claim\Field List UB92\Pre-Transmit Claims]"); a named value
// is a key of that section. Subkeys are derived from the section names: a key
// exists when its section or any section below it does, so an empty section
// keeps an emptied key in existence.
//
// Values are strings. Integers are stored as decimal text; Booleans are
// written "1" and "0" and read from any integer (non-zero is true) or from
// "True"/"False" in any letter case. Names compare ignoring ASCII case, as the
// registry's did. Every write rewrites the file atomically (temporary file +
// rename); a new store file is created readable by its owner only.
//
// Reads follow the file: each call notices a change made by another process
// or by an import (by the file's identity, size and time) and reloads; a
// missing file is an empty store. Between beginUpdate() and endUpdate() writes
// collect in memory and the file is written once at the end.
//
// Machine-wide keys that other vendors' products keep (the install paths of
// other programs that some operations look up) are not in this store: on this
// platform those values are ordinary settings of this program.
//
// All operations are thread-safe within one process.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile.h"

namespace platform {

inline constexpr std::string_view kProductKeyPath = "Software\\Corvane Technologies\\Kestr32";

// The store file for a root key path, or "" when the path cannot name a file
// (empty, or a component that is not a plain file name). A leading
// "HKEY_CURRENT_USER\" is accepted.
std::string userSettingsFileFor(std::string_view rootKeyPath);

class UserSettings {
 public:
  // The store of a root key path (the product's key by default).
  explicit UserSettings(std::string_view rootKeyPath = kProductKeyPath);

  struct File {
    std::string path;
  };
  // A store kept in the given file.
  explicit UserSettings(File file);

  ~UserSettings();
  UserSettings(const UserSettings&) = delete;
  UserSettings& operator=(const UserSettings&) = delete;

  const std::string& filePath() const;

  // The outcome of the latest read of the file: unreadable when it exists but
  // cannot be read (every read then gives defaults and writes are refused).
  ProfileResult status() const;

  // `subkey` is a path relative to the root, components separated by "\"
  // (leading, trailing and doubled separators are ignored).
  std::optional<std::string> readValue(std::string_view subkey, std::string_view name) const;
  std::string readString(std::string_view subkey, std::string_view name,
                         std::string_view defaultValue = {}) const;
  // A missing value or one that is not a 32-bit decimal integer gives the default.
  int readInteger(std::string_view subkey, std::string_view name, int defaultValue) const;
  bool readBool(std::string_view subkey, std::string_view name, bool defaultValue) const;

  ProfileResult writeString(std::string_view subkey, std::string_view name, std::string_view value);
  ProfileResult writeInteger(std::string_view subkey, std::string_view name, long long value);
  ProfileResult writeBool(std::string_view subkey, std::string_view name, bool value);

  bool valueExists(std::string_view subkey, std::string_view name) const;
  ProfileResult deleteValue(std::string_view subkey, std::string_view name);
  // Value names of the subkey in the order they were stored.
  std::vector<std::string> valueNames(std::string_view subkey) const;

  // "" is the root key itself, which exists once the store file does.
  bool keyExists(std::string_view subkey) const;
  // Direct subkeys, each once, sorted ignoring case as the registry lists them.
  std::vector<std::string> subkeyNames(std::string_view subkey) const;
  // Creates the subkey (empty) when it does not exist.
  ProfileResult createKey(std::string_view subkey);
  // Erases the subkey and every key below it; "" empties the whole store.
  ProfileResult eraseKey(std::string_view subkey);

  // A copy of the whole store (an empty file when the store is empty).
  ProfileResult exportTo(const std::string& path) const;
  // Replaces the whole store with the file's contents, atomically.
  ProfileResult importFrom(const std::string& path);

  // Batches writes: nested calls allowed; the outermost endUpdate writes the
  // file when anything changed and reports the outcome.
  void beginUpdate();
  ProfileResult endUpdate();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform

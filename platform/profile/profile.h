// Private-profile (INI) files with the semantics of the original platform:
// KESTR32.INI, the control files, and the per-user settings store.
//
// Reading rules
// - Section and key names compare ignoring ASCII case. The first section of a
//   name wins (later sections of the same name are never read), and inside it
//   the first matching key wins.
// - A line is a section header when its first non-blank character is '['; the
//   name runs to the first ']' (to the end of the line when there is none) and
//   is trimmed. A line whose first non-blank character is ';' is a comment.
//   Other lines with an '=' are entries; lines without one are ignored.
//   Entries before the first header belong to no section and are never read.
// - An entry's key is the text before its first '=', its value the text after
//   it. Both are trimmed of blanks (space, tab, CR, VT, FF) on reading, then
//   one pair of matching surrounding quotes (" or ') is stripped from the value.
// - Keys whose name ends in a blank: such a name is a key of its own. "Key "
//   finds only an entry written with the same trailing blanks ("Key =1"), never
//   "Key=1"; a name without trailing blanks takes the first trimmed match, so
//   "Key" also finds "Key =1". Reads, writes and deletes follow the same rule.
// - Read values are cut like the platform's fixed buffers: with bufferSize n a
//   value of more than n - 1 characters comes back as its first n - 1
//   characters (the cut is applied after trimming and quote stripping). A
//   default is cut the same way and loses its trailing blanks. n = 0 gives "".
// - Files are Windows-1252 bytes; LF and CR LF line ends are both read.
//
// Writing rules
// - Writing a key replaces the value of the entry a read would find, in place
//   (the text up to and including its '=' stays as it was); a missing key is
//   added after the last entry of the first section of the name, a missing
//   section is added at the end of the file. Every other line keeps its bytes
//   and its place. New lines take the line end of the file's first line
//   (CR LF for a new file).
// - A value that a read would change (leading or trailing blanks, or a pair of
//   surrounding quotes of its own) is written inside double quotes, so that
//   what was written reads back unchanged.
// - Deleting a key removes every entry of that (trimmed) name from the first
//   section of the name; erasing a section removes every section of the name
//   with all their lines. Either way a read afterwards gives the default.
// - Names and values that the format cannot hold are refused with
//   invalidArgument rather than written: line breaks anywhere, an empty name,
//   ']' in a section name, '=' in a key, a key starting with '[' or ';'.
// - A file is rewritten through a temporary file in its own folder that is
//   renamed over it, so readers see the old or the new file, never a mix. The
//   old file's permission bits are kept. A file without any write permission
//   bit counts as read-only (as the read-only attribute did), even for root.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The buffer sizes the system's reads use.
inline constexpr std::size_t kProfileBufferSize = 2048;      // 2,047 characters
inline constexpr std::size_t kProfileLongBufferSize = 32768;  // 32,767 characters

enum class ProfileStatus {
  ok,
  missing,          // the file does not exist: reads give defaults
  unreadable,       // the file exists but cannot be read (permissions, a folder)
  unwritable,       // the file or its folder cannot be written
  invalidArgument,  // a name or value the format cannot hold
};

struct ProfileResult {
  ProfileStatus status = ProfileStatus::ok;
  std::string message;  // for the user or the log; empty when ok

  // A missing file is not a failure: it reads as empty.
  bool ok() const { return status == ProfileStatus::ok || status == ProfileStatus::missing; }
  explicit operator bool() const { return ok(); }
};

// The parsed form of one file: load once, read many times, change in memory,
// save once. Not thread-safe; callers that share one guard it themselves.
class IniDocument {
 public:
  IniDocument();
  ~IniDocument();
  IniDocument(const IniDocument&);
  IniDocument& operator=(const IniDocument&);
  IniDocument(IniDocument&&) noexcept;
  IniDocument& operator=(IniDocument&&) noexcept;

  static IniDocument fromText(std::string_view bytes);

  // Replaces the contents with the file's. A missing file gives an empty
  // document and status missing; an unreadable one leaves the document as it
  // was and gives unreadable.
  ProfileResult load(const std::string& path);

  // Writes the whole document to path atomically (temporary file + rename).
  // newFileMode applies only when the file does not exist yet (umask applies).
  ProfileResult save(const std::string& path, unsigned newFileMode = 0666) const;

  // The file's bytes as save would write them.
  std::string text() const;

  // Whether any change was made since the last load, fromText or markSaved.
  bool modified() const { return modified_; }
  void markSaved() { modified_ = false; }

  // The whole value (trimmed, quotes stripped), or nullopt when the section or
  // key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;

  // As the platform's string read: the value cut to bufferSize - 1 characters,
  // or the default (without trailing blanks, cut likewise) when missing.
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view defaultValue,
                         std::size_t bufferSize = kProfileBufferSize) const;

  bool hasSection(std::string_view section) const;
  bool hasKey(std::string_view section, std::string_view key) const;

  // Section names in file order, each name once (first spelling).
  std::vector<std::string> sectionNames() const;
  // The first section's key names (trimmed) in file order, duplicates kept.
  std::vector<std::string> sectionKeys(std::string_view section) const;
  // The same entries as "key=value" with the value as a read gives it, so
  // keys and lines correspond index for index.
  std::vector<std::string> sectionLines(std::string_view section) const;
  std::vector<std::pair<std::string, std::string>> sectionEntries(std::string_view section) const;

  // Writes one value (see the writing rules above).
  ProfileResult setValue(std::string_view section, std::string_view key, std::string_view value);
  // Adds an empty section at the end when none of that name exists.
  ProfileResult addSection(std::string_view section);
  // True when something was removed.
  bool removeKey(std::string_view section, std::string_view key);
  bool eraseSection(std::string_view section);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool modified_ = false;
};

// One-shot functions in the manner of the platform's private-profile calls.
// Each reads the file afresh; each write rewrites the file (atomically) only
// when something changed. Writes are serialised within the process and,
// through a lock file beside the file (".NAME.lock"), with every other
// process: each write reads the file afresh under that lock, so writers of
// different keys never lose each other's. When
// `result` is given it receives the outcome of reading the file (missing,
// unreadable); reads never fail otherwise.
std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue,
                              std::size_t bufferSize = kProfileBufferSize,
                              ProfileResult* result = nullptr);
std::vector<std::string> readProfileSectionNames(const std::string& path,
                                                 ProfileResult* result = nullptr);
std::vector<std::string> readProfileSectionKeys(const std::string& path, std::string_view section,
                                                ProfileResult* result = nullptr);
std::vector<std::string> readProfileSectionLines(const std::string& path, std::string_view section,
                                                 ProfileResult* result = nullptr);

// value nullopt deletes the key (the platform's null value).
ProfileResult writeProfileString(const std::string& path, std::string_view section,
                                 std::string_view key, std::optional<std::string_view> value);
ProfileResult eraseProfileSection(const std::string& path, std::string_view section);

// Writes bytes to path through a temporary file in the same folder renamed
// over it, keeping an existing file's permission bits. The building block of
// every rewrite; usable for copies that must replace a file atomically.
ProfileResult replaceFileAtomically(const std::string& path, std::string_view bytes,
                                    unsigned newFileMode = 0666);

// Fault injection for tests: called by a one-shot write while it holds the
// locks, after the change and before the rename. Empty: none.
void SetProfileEditHook(std::function<void()> hook);

// Reads a whole file: status ok, missing or unreadable. A FIFO, a device or
// a file past 64 MiB is unreadable, and is never waited on.
ProfileResult readWholeFile(const std::string& path, std::string& bytes);

// The program's folders. A file these calls read or write that is a symbolic
// link is followed only into its own folder or one of these (a link the
// site made between its folders); one leading anywhere else is refused with
// a message, as another user of a shared folder may have planted it.
void SetProfileLinkFolders(const std::vector<std::string>& folders);

}  // namespace platform

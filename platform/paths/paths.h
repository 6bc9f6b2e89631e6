// Folders and paths, with the rules of the original platform carried over:
// every folder value ends in '/', '\' is a separator, a "drive" is a folder,
// and a file name inside a folder is found whatever its case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// File names compare without regard to ASCII case, as on the original platform.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);

// '\' → '/'; nothing else changes.
std::string toSlashes(std::string_view path);

// A folder value: slashes converted and exactly one trailing '/'.
// An empty value stays empty (it means "no folder").
std::string folderPath(std::string_view folder);

// Joins a folder and a relative name with one '/' between them.
std::string joinPath(std::string_view folder, std::string_view name);

// The last component of a path ("a/b/C.DBF" → "C.DBF"); '\' counts as a separator.
std::string fileNameOf(std::string_view path);

// The folder part including its trailing '/' ("a/b/C.DBF" → "a/b/"), "" when none.
std::string folderOf(std::string_view path);

// The name without its last extension ("C.DBF" → "C"); folders are kept.
std::string withoutExtension(std::string_view path);

// The canonical long form (realpath) of an existing path; folders keep the
// trailing '/'. nullopt when the path does not exist.
std::optional<std::string> canonicalPath(std::string_view path);

// True when both name the same existing file or folder (compared canonically),
// or, when either does not exist, when their normalised texts are equal.
bool samePath(std::string_view a, std::string_view b);

// True when name is a plain file name: not empty, no '/' or '\', not "." or "..".
bool isPlainFileName(std::string_view name);

// Finds the entry of `folder` whose name equals `name` ignoring ASCII case.
// An exact match wins over a case-folded one. Returns the full path of the
// entry found, or nullopt when there is none (or the folder cannot be read).
std::optional<std::string> resolveCaseInsensitive(std::string_view folder, std::string_view name);

// As above for a whole path: the folder part is taken as it stands, the file
// name is resolved inside it. A path whose file is missing comes back as given
// (with slashes converted), so it can be created with the spelling asked for.
std::string resolvePath(std::string_view path);

// True for an existing entry that is not a folder; the file name part is
// matched ignoring case, as resolvePath does.
bool fileExists(std::string_view path);
// True for an existing folder (the name taken as it stands).
bool folderExists(std::string_view path);

// Writes every byte to the descriptor, retrying short and interrupted
// writes; false when a write fails.
bool writeAll(int fd, std::string_view bytes);

// Moves a file to a name that must not exist yet, atomically where the file
// system can: an existing target is never replaced. 0 when moved, else the
// errno (EEXIST: the name is taken; EXDEV: another file system, so the
// caller must copy).
int renameNoReplace(const std::string& from, const std::string& to);

// Renames `from` over `to` (as rename(2)); 0 when moved, else the errno.
// A regular file it replaces is let go on a worker thread: freeing the
// blocks of a file of a few hundred megabytes holds the caller for a tenth
// of a second, and nothing the caller does next needs them freed.
int renameReleasingReplaced(const std::string& from, const std::string& to);

// The machine's host name ("" when it cannot be read).
std::string hostName();

// Random bits for a new file name (seeded per thread from the system's
// random source and the process).
std::uint64_t randomNameBits();

// A new, unused file name in `folder` made of prefix + random part + extension
// (extension with its dot, e.g. ".TMP"). The file is created empty so the name
// stays reserved (mode 0666 less the umask, as it is often renamed over a
// shared file). The random part is 8 upper-case hex digits; an empty folder
// means the current one. nullopt when the folder cannot be written, or when
// prefix or extension holds a separator (the name must stay in the folder).
std::optional<std::string> createTempFile(std::string_view folder, std::string_view prefix,
                                          std::string_view extension);

}  // namespace platform

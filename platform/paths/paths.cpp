#include "platform/paths/paths.h"

#include <dirent.h>
#include <stdio.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>
#include <thread>

namespace platform {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equalsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Position just after the last separator, 0 when there is none.
std::size_t nameStart(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) return i;
    }
    return 0;
}

bool statPath(std::string_view path, struct stat& st) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    const std::string p = toSlashes(path);
    return ::stat(p.c_str(), &st) == 0;
}

// Slashes converted, runs of '/' collapsed, no trailing '/' (except for the root).
std::string normalisedText(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (isSeparator(c)) {
            if (!out.empty() && out.back() == '/') continue;
            out += '/';
        } else {
            out += c;
        }
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

std::uint64_t randomNameBits() {
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), static_cast<unsigned>(::getpid()),
                           static_cast<unsigned>(std::time(nullptr))};
        return std::mt19937_64(seed);
    }();
    return generator();
}

std::string toSlashes(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string folderPath(std::string_view folder) {
    if (folder.empty()) return {};
    std::string out = toSlashes(folder);
    while (out.size() > 1 && out.back() == '/' && out[out.size() - 2] == '/') out.pop_back();
    if (out.back() != '/') out += '/';
    return out;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    while (!name.empty() && isSeparator(name.front())) name.remove_prefix(1);
    if (folder.empty()) return toSlashes(name);
    std::string out = folderPath(folder);
    out += toSlashes(name);
    return out;
}

std::string fileNameOf(std::string_view path) { return std::string(path.substr(nameStart(path))); }

std::string folderOf(std::string_view path) { return toSlashes(path.substr(0, nameStart(path))); }

std::string withoutExtension(std::string_view path) {
    const std::size_t start = nameStart(path);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < start) return toSlashes(path);
    return toSlashes(path.substr(0, dot));
}

std::optional<std::string> canonicalPath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string p = toSlashes(path);
    char* resolved = ::realpath(p.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string out(resolved);
    std::free(resolved);
    struct stat st {};
    if (::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && out.back() != '/') out += '/';
    return out;
}

bool samePath(std::string_view a, std::string_view b) {
    const auto ca = canonicalPath(a);
    const auto cb = canonicalPath(b);
    if (ca && cb) return *ca == *cb;
    return normalisedText(a) == normalisedText(b);
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A NUL would cut the name short at the system call.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::string> resolveCaseInsensitive(std::string_view folder, std::string_view name) {
    if (!isPlainFileName(name)) return std::nullopt;
    const std::string dir = folderPath(folder);
    if (dir.find('\0') != std::string::npos) return std::nullopt;

    std::string exact = dir;
    exact += name;
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    // Tables are mostly asked for in lower case and stored in upper case:
    // the upper-case spelling is the smallest of all, so when it is there it
    // is what the scan below would pick, without reading the whole folder
    // (which must still be readable, as for the scan).
    std::string upper = dir;
    for (const char c : name) upper += asciiUpper(c);
    if (upper != exact && ::lstat(upper.c_str(), &st) == 0)
        return ::faccessat(AT_FDCWD, dir.empty() ? "." : dir.c_str(), R_OK, AT_EACCESS) == 0 ? std::optional(upper)
                                                                                            : std::nullopt;

    DIR* stream = ::opendir(dir.empty() ? "." : dir.c_str());
    if (stream == nullptr) return std::nullopt;
    // Several entries may differ only in case; the smallest name is taken so
    // the answer does not depend on the directory's order.
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view entryName(entry->d_name);
        if (!equalsIgnoringAsciiCase(entryName, name)) continue;
        if (!best || entryName < *best) best = std::string(entryName);
    }
    ::closedir(stream);
    if (!best) return std::nullopt;
    return dir + *best;
}

std::string resolvePath(std::string_view path) {
    const std::size_t start = nameStart(path);
    const std::string_view name = path.substr(start);
    if (!isPlainFileName(name)) return toSlashes(path);
    if (auto found = resolveCaseInsensitive(path.substr(0, start), name)) return *found;
    return toSlashes(path);
}

bool fileExists(std::string_view path) {
    struct stat st {};
    if (statPath(path, st)) return !S_ISDIR(st.st_mode);
    const std::string resolved = resolvePath(path);
    return resolved != toSlashes(path) && statPath(resolved, st) && !S_ISDIR(st.st_mode);
}

bool folderExists(std::string_view path) {
    struct stat st {};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

std::string hostName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return std::string(buffer);
}

std::optional<std::string> createTempFile(std::string_view folder, std::string_view prefix,
                                          std::string_view extension) {
    // The name must stay inside the folder.
    const auto hasSeparatorOrNul = [](std::string_view s) {
        return s.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
    };
    if (hasSeparatorOrNul(prefix) || hasSeparatorOrNul(extension)) return std::nullopt;
    const std::string dir = folderPath(folder);
    if (dir.find('\0') != std::string::npos) return std::nullopt;

    static constexpr char kHex[] = "0123456789ABCDEF";
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::uint64_t bits = randomNameBits();
        std::string path = dir;
        path += prefix;
        for (int i = 0; i < 8; ++i, bits >>= 4) path += kHex[bits & 0xF];
        path += extension;
        // 0666 before the umask: the file is often renamed over a shared one.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // A file system without the flag: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int unlinkError = errno;
    ::unlink(to.c_str());
    return unlinkError;
  }
  return 0;
}

int renameReleasingReplaced(const std::string& from, const std::string& to) {
  // Holding the replaced file open keeps its blocks past the rename; the
  // last close, on the worker, frees them. Not a link (rename replaces the
  // link itself) and never a FIFO or device (the open must not block).
  int replaced = ::open(to.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (replaced >= 0 && (::fstat(replaced, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
    ::close(replaced);
    replaced = -1;
  }
  const int error = ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (replaced >= 0) {
    if (error == 0) {
      try {
        std::thread([replaced] { ::close(replaced); }).detach();
        return 0;
      } catch (const std::system_error&) {
        // No thread to be had: the caller waits for the release.
      }
    }
    ::close(replaced);
  }
  return error;
}

}  // namespace platform

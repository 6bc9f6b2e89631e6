// Shared pieces of the MDX tests: a temporary folder and tag walks.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/mdx/mdx.h"

namespace mdxtest {

using Entry = std::pair<std::string, std::uint32_t>;

// Owns one directory for the object's lifetime. Declare it before any file handle, so that the
// handle is destroyed first and the directory goes last.
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp writes the generated name over the X's, so this must be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/mdx_test_XXXXXX";
    const char* p = ::mkdtemp(pattern);
    if (p) path = p;
  }
  ~TempDir() {
    // The error_code overload reports filesystem errors here instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

inline std::vector<Entry> walkForward(platform::mdx::Tag& tag, platform::mdx::Status* end = nullptr) {
  std::vector<Entry> out;
  platform::mdx::Cursor c(tag);
  platform::mdx::Status st = c.first();
  while (st == platform::mdx::Status::ok) {
    out.emplace_back(std::string(c.key()), c.recno());
    st = c.next();
  }
  // The status that stopped the loop tells a complete walk (Status::end) from one cut short by an
  // error.
  if (end) *end = st;
  return out;
}

inline std::vector<Entry> walkBackward(platform::mdx::Tag& tag) {
  std::vector<Entry> out;
  platform::mdx::Cursor c(tag);
  platform::mdx::Status st = c.last();
  while (st == platform::mdx::Status::ok) {
    out.emplace_back(std::string(c.key()), c.recno());
    st = c.prev();
  }
  // Entries were collected last to first; reversing lets callers compare against the same expected
  // list as walkForward.
  std::reverse(out.begin(), out.end());
  return out;
}

// Tag order as the index must give it: key value (reversed for descending
// tags), equal keys by record number.
inline void sortLikeTag(std::vector<Entry>& v, platform::mdx::KeyType type, bool descending) {
  std::sort(v.begin(), v.end(), [&](const Entry& a, const Entry& b) {
    int c = platform::mdx::compareKeys(type, a.first, b.first);
    // Only the key comparison flips; record numbers still ascend. Entries A/1, A/2, B/3 become
    // B/3, A/1, A/2.
    if (descending) c = -c;
    if (c != 0) return c < 0;
    return a.second < b.second;
  });
}

inline platform::mdx::TagDefinition def(const std::string& name, platform::mdx::KeyType type, int len,
                                        bool unique = false, bool descending = false,
                                        const std::string& filter = "") {
  platform::mdx::TagDefinition d;
  d.name = name;
  d.expression = name;
  d.filter = filter;
  d.type = type;
  d.keyLength = len;
  d.unique = unique;
  d.descending = descending;
  return d;
}

}  // namespace mdxtest

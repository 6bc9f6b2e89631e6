/*
 * Turns a dotted version text into four numbers and maps a version to the update a run begins
 * with. ParseVersionText() trims and checks the text through part(); FirstUpdateNumber() picks one
 * of two constant tables by the build number and searches it row by row. A version that no row
 * covers ends as FirstUpdate's default, which is invalid, and InvalidVersionText() words the
 * message for a version.
 */
#include "libs/dbshape/version_table.h"

#include <array>
#include <charconv>

namespace dbshape {
namespace {

// One row of the version table: the first update number for builds 100,
// 200 and 300 of a release major.minor.0 (0: that build is invalid).
struct BuildRow {
  std::uint16_t major, minor;
  std::array<int, 3> byBuild;
};

constexpr BuildRow kBuildRows[] = {
    {1, 65, {91, 91, 0}},     {1, 66, {94, 0, 0}},      {1, 67, {94, 94, 0}},     {1, 68, {97, 0, 0}},
    {1, 69, {99, 99, 0}},     {1, 70, {105, 0, 0}},     {1, 71, {110, 110, 0}},   {1, 72, {118, 0, 0}},
    {1, 73, {119, 119, 0}},   {1, 74, {121, 0, 0}},     {1, 75, {122, 122, 0}},   {1, 76, {127, 0, 0}},
    {1, 77, {127, 127, 0}},   {1, 78, {128, 0, 0}},     {1, 79, {128, 128, 0}},   {1, 80, {133, 0, 0}},
    {1, 81, {134, 134, 0}},   {1, 82, {136, 0, 0}},     {1, 83, {136, 139, 139}}, {1, 84, {141, 0, 0}},
    {1, 85, {143, 143, 143}}, {1, 86, {145, 0, 0}},     {1, 87, {146, 147, 0}},   {1, 88, {147, 0, 0}},
    {1, 89, {148, 150, 0}},   {1, 90, {150, 0, 0}},     {1, 91, {150, 150, 0}},   {1, 92, {152, 0, 0}},
    {1, 93, {152, 152, 0}},   {1, 94, {152, 0, 0}},     {1, 95, {152, 152, 0}},   {1, 96, {153, 0, 0}},
    {1, 97, {153, 153, 0}},   {1, 98, {153, 0, 0}},     {2, 11, {165, 165, 0}},   {2, 12, {165, 0, 0}},
    {2, 13, {165, 165, 0}},   {2, 14, {165, 0, 0}},     {2, 15, {165, 165, 0}},   {2, 16, {177, 0, 0}},
    {2, 17, {177, 179, 0}},   {2, 18, {179, 0, 0}},     {2, 19, {179, 179, 0}},   {2, 20, {180, 0, 0}},
    {2, 21, {180, 180, 0}},   {2, 22, {181, 0, 0}},     {2, 23, {181, 181, 0}},   {2, 24, {187, 192, 0}},
    {2, 25, {192, 192, 0}},   {2, 26, {192, 192, 0}},   {2, 27, {192, 192, 0}},   {2, 28, {192, 0, 0}},
    {2, 29, {192, 192, 0}},   {2, 30, {194, 0, 0}},     {2, 31, {194, 0, 0}},     {2, 32, {199, 0, 0}},
    {2, 33, {199, 199, 0}},   {2, 34, {199, 0, 0}},     {2, 35, {199, 199, 0}},   {2, 36, {200, 0, 0}},
    {2, 37, {200, 200, 0}},   {2, 38, {200, 0, 0}},     {2, 39, {200, 200, 0}},   {2, 40, {200, 0, 0}},
    {2, 41, {200, 200, 0}},   {2, 42, {200, 0, 0}},     {2, 43, {200, 200, 0}},   {2, 44, {200, 0, 0}},
    {2, 45, {200, 200, 201}}, {2, 46, {201, 0, 0}},     {2, 47, {201, 201, 0}},   {2, 48, {201, 0, 0}},
    {2, 49, {202, 202, 0}},   {2, 50, {202, 0, 0}},     {2, 51, {202, 202, 0}},   {2, 52, {202, 0, 0}},
    {2, 53, {202, 202, 0}},   {2, 54, {202, 0, 0}},     {2, 55, {202, 202, 0}},   {2, 56, {202, 0, 0}},
    {2, 57, {202, 202, 202}}, {2, 58, {202, 0, 0}},     {2, 60, {202, 0, 0}},
};

// Releases whose only valid build is 0; -1: nothing to do.
struct ZeroBuildRow {
  std::uint16_t major, minor;
  int first;
};

constexpr ZeroBuildRow kZeroBuildRows[] = {
    {2, 7, 202}, {2, 8, 203}, {2, 9, 203}, {3, 0, 203}, {3, 1, 203}, {3, 2, -1}, {3, 3, -1}, {3, 4, -1},
    {3, 5, -1},  {3, 6, -1},  {3, 7, -1},  {3, 8, -1},  {3, 9, -1},  {4, 0, 203}, {4, 1, 203}, {4, 2, 203},
};

// The cast keeps bytes above 127 from counting as negative, and so as blanks, where char is
// signed.
bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::uint16_t> part(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  // For an unsigned value from_chars takes no sign and no leading blank, and it stops at the first
  // character that is no digit; the check of end then refuses texts such as 12a or 1 2.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<platform::FileVersion> ParseVersionText(std::string_view text) {
  text = trim(text);
  std::uint16_t parts[4];
  // Only the first three parts end at a dot. What is left is the fourth, so 1.2.3.4.5 leaves 4.5,
  // which part() refuses, and 1.2.3 fails for want of a third dot.
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const auto p = part(text.substr(0, dot));
    if (!p) return std::nullopt;
    parts[i] = *p;
    text.remove_prefix(dot + 1);
  }
  const auto build = part(text);
  if (!build) return std::nullopt;
  parts[3] = *build;
  return platform::FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

FirstUpdate FirstUpdateNumber(const platform::FileVersion& v) {
  // Both tables describe release 0 only, so another release is invalid before any search.
  if (v.release != 0) return {};
  if (v.build == 100 || v.build == 200 || v.build == 300) {
    for (const BuildRow& row : kBuildRows) {
      if (row.major != v.major || row.minor != v.minor) continue;
      const int first = row.byBuild[v.build / 100 - 1];
      if (first == 0) return {};
      return {FirstUpdate::Kind::from, first};
    }
    return {};
  }
  // Other builds, such as 150, match neither branch and fall through to the invalid result at the
  // end.
  if (v.build == 0) {
    for (const ZeroBuildRow& row : kZeroBuildRows) {
      if (row.major != v.major || row.minor != v.minor) continue;
      if (row.first < 0) return {FirstUpdate::Kind::nothingToDo, 0};
      return {FirstUpdate::Kind::from, row.first};
    }
  }
  return {};
}

std::string InvalidVersionText(const platform::FileVersion& v) {
  return "Invalid KESTR32.EXE version number [" + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
         std::to_string(v.release) + "." + std::to_string(v.build) + "].";
}

}  // namespace dbshape

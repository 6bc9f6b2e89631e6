/*
 * Turns layout tables with 1-based positions into string offsets, to cut records into fields,
 * build expected records and compare them with written ones. RecordLayoutOf picks a table from
 * AllRecordLayouts, and the other functions work on the layout they are given. Misuse, such as an
 * unknown field name, is raised as a non-fatal gtest failure, after which the function still
 * returns something usable; differences and layout faults come back as text, empty when there are
 * none.
 */
#include "libs/prepcore/testing/record_layout.h"

#include <gtest/gtest.h>

namespace prepcore::testing {

const LayoutField* RecordLayout::Find(std::string_view name) const {
  for (const auto& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

std::vector<RecordLayout> NsfAndAnsiLayouts(const std::string& recordId, std::vector<LayoutField> fields,
                                            int ansiLength, const std::vector<LayoutField>& extension) {
  // Copies the fields before the extension is appended, so the NSF layout ends without it; only
  // the ANSI layout takes the grown list.
  RecordLayout nsf{recordId, OutputKind::Nsf, 320, fields};
  for (const LayoutField& f : extension) fields.push_back(f);
  return {std::move(nsf), RecordLayout{recordId, OutputKind::Ansi, ansiLength, std::move(fields)}};
}

const RecordLayout& RecordLayoutOf(std::string_view recordId, OutputKind kind) {
  for (const auto& layout : AllRecordLayouts())
    if (layout.recordId == recordId && layout.kind == kind) return layout;
  ADD_FAILURE() << "No layout of record " << recordId;
  // ADD_FAILURE does not leave the function, so a reference must still be returned. The static
  // object outlives the call; it has no fields and length 0.
  static const RecordLayout none;
  return none;
}

std::string CheckLayoutContiguous(const RecordLayout& layout) {
  int next = 1;
  for (const auto& f : layout.fields) {
    if (f.position != next)
      return layout.recordId + ": " + f.name + " starts at " + std::to_string(f.position) + ", expected " +
             std::to_string(next);
    if (f.length <= 0) return layout.recordId + ": " + f.name + " has no length";
    next += f.length;
  }
  // next is one past the last field: a field at 317 of length 4 leaves 321, so the record must
  // state 320.
  if (next - 1 != layout.length)
    return layout.recordId + ": fields end at " + std::to_string(next - 1) + ", the record is " +
           std::to_string(layout.length) + " long";
  return {};
}

std::vector<std::pair<std::string, std::string>> SplitRecord(const RecordLayout& layout, std::string_view record) {
  std::vector<std::pair<std::string, std::string>> parts;
  for (const auto& f : layout.fields) {
    const auto start = static_cast<std::size_t>(f.position - 1);
    // substr throws when the start lies beyond the end, hence the test. With 74 characters, a
    // field at 71 of length 7 gives the last 4, and later fields give empty text.
    const std::string_view value =
        start < record.size() ? record.substr(start, static_cast<std::size_t>(f.length)) : std::string_view{};
    parts.emplace_back(f.name, std::string(value));
  }
  return parts;
}

std::string FieldValue(const RecordLayout& layout, std::string_view record, std::string_view name) {
  const LayoutField* f = layout.Find(name);
  EXPECT_NE(f, nullptr) << layout.recordId << " has no field " << name;
  // EXPECT_NE lets the function go on, so the null pointer must be caught before it is used below.
  if (f == nullptr) return {};
  const auto start = static_cast<std::size_t>(f->position - 1);
  std::string value(start < record.size() ? record.substr(start, static_cast<std::size_t>(f->length)) : "");
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

std::string FirstFieldDifference(const RecordLayout& layout, std::string_view expected, std::string_view actual) {
  const auto want = SplitRecord(layout, expected);
  const auto got = SplitRecord(layout, actual);
  // Both lists come from the same layout and so have equal length, which makes the shared index
  // valid.
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].second != got[i].second) {
      const auto& f = layout.fields[i];
      return layout.recordId + " " + f.name + " (position " + std::to_string(f.position) + ", length " +
             std::to_string(f.length) + "): expected '" + want[i].second + "', got '" + got[i].second + "'";
    }
  }
  // Reached when the fields agree, for instance when one record has extra characters after the
  // layout's last field.
  if (expected.size() != actual.size())
    return layout.recordId + ": expected " + std::to_string(expected.size()) + " characters, got " +
           std::to_string(actual.size());
  return {};
}

// Even the record ID stays blank unless values names it. A bad entry is reported and skipped while
// the rest are still written.
std::string BuildGoldenRecord(const RecordLayout& layout, const std::map<std::string, std::string>& values) {
  std::string record(static_cast<std::size_t>(layout.length), ' ');
  for (const auto& [name, value] : values) {
    const LayoutField* f = layout.Find(name);
    if (f == nullptr) {
      ADD_FAILURE() << layout.recordId << " has no field " << name;
      continue;
    }
    if (value.size() > static_cast<std::size_t>(f->length)) {
      ADD_FAILURE() << layout.recordId << " " << name << ": '" << value << "' is longer than " << f->length;
      continue;
    }
    // Replaces as many characters as the value has, so the record keeps its length: "12" in a
    // field at 23 fills 23 and 24, and the blanks after it remain.
    record.replace(static_cast<std::size_t>(f->position - 1), value.size(), value);
  }
  return record;
}

}  // namespace prepcore::testing

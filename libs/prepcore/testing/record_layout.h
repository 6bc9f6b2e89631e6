// Test support: the flat-file record layouts as data, transcribed position
// by position, and the tools that check written records against them.
// Each record's table lists its fields (name, 1-based position, length) in
// order; the expected records of a test are assembled from a table and the
// values of the fields that matter, never typed out in full.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prepcore::testing {

enum class OutputKind { Nsf, Ansi };

struct LayoutField {
  std::string name;
  int position = 0;
  int length = 0;
};

struct RecordLayout {
  std::string recordId;
  OutputKind kind = OutputKind::Nsf;
  int length = 0;  // the record length its layout states
  std::vector<LayoutField> fields;

  const LayoutField* Find(std::string_view name) const;
};

// A record's NSF layout, 320 long, and its ANSI layout, `ansiLength` long:
// the same fields, then those of the ANSI extension.
std::vector<RecordLayout> NsfAndAnsiLayouts(const std::string& recordId, std::vector<LayoutField> fields,
                                            int ansiLength, const std::vector<LayoutField>& extension = {});

// Every transcribed layout.
const std::vector<RecordLayout>& AllRecordLayouts();
// The layout of a record ID and output kind; fails the test when there is none.
const RecordLayout& RecordLayoutOf(std::string_view recordId, OutputKind kind = OutputKind::Nsf);

// "" when the fields follow each other from position 1 without gap or
// overlap and end at the stated length; otherwise what is wrong.
std::string CheckLayoutContiguous(const RecordLayout& layout);

// The record cut into its named fields (a short record gives short fields).
std::vector<std::pair<std::string, std::string>> SplitRecord(const RecordLayout& layout, std::string_view record);

// The named field of the record without its trailing blanks; an unknown
// name fails the test.
std::string FieldValue(const RecordLayout& layout, std::string_view record, std::string_view name);

// "" when equal; otherwise the first field that differs, with both values,
// or the difference in length.
std::string FirstFieldDifference(const RecordLayout& layout, std::string_view expected, std::string_view actual);

// The record with the given field values, every other field blank. A value
// shorter than its field is filled with blanks; a longer one or an unknown
// name fails the test.
std::string BuildGoldenRecord(const RecordLayout& layout, const std::map<std::string, std::string>& values);

}  // namespace prepcore::testing

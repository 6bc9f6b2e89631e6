// An in-memory stand-in for open tables: a Binder and RecordView over a few
// named sources whose fields hold text exactly as a DBF record stores it.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/expr/expression.h"

namespace platform::expr::testing {

// bytes comes last and has a default, so a table definition lists just the first four values and
// add() fills in the contents.
struct TestField {
  std::string name;
  char type;
  int length;
  int decimals;
  std::string bytes = {};  // as stored (memo: the memo text)
};

// A table's position in tables_ is its source number, and a field's position in fields is its
// index.
struct TestTable {
  std::string alias;
  std::vector<TestField> fields;
};

// Serves as both Binder and RecordView, so the source and index that resolve() hands to the parser
// are the very positions fieldBytes() and memoText() look up later. The setters change the stored
// bytes between evaluations.
class TestRecords : public Binder, public RecordView {
 public:
  TestRecords() {
    // Source 0: the expression's own table.
    add("BCCLAIM", {{"C_PCN", 'C', 20, 0},
                    {"C_NAME", 'C', 20, 0},
                    {"C_LOB", 'C', 3, 0},
                    {"C_TOB", 'C', 3, 0},
                    {"STATUS", 'C', 3, 0},
                    {"C_PAYER_I", 'C', 9, 0},
                    {"C_AMT", 'N', 10, 2},
                    {"C_SEQ", 'N', 5, 0},
                    {"C_RATE", 'F', 12, 4},
                    {"C_DATE", 'D', 8, 0},
                    {"C_DATE2", 'D', 8, 0},
                    {"C_OK", 'L', 1, 0},
                    {"C_NOTES", 'M', 10, 0}});
    add("BCLINES", {{"L_HCPCS", 'C', 5, 0}, {"L_AMT", 'N', 9, 2}, {"L_FROM", 'D', 8, 0}});
  }

  void add(const std::string& alias, std::vector<TestField> fields) {
    // Fields start out blank at their full width, as in a record never filled in; a memo starts as
    // empty text.
    for (auto& f : fields) f.bytes.assign(f.type == 'M' ? 0 : f.length, ' ');
    tables_.push_back({alias, std::move(fields)});
  }

  // An unknown name aborts the test run at once, so a misspelled field cannot pass as a blank one.
  TestField& field(const std::string& name, int source = 0) {
    for (auto& f : tables_[source].fields)
      if (f.name == name) return f;
    std::abort();
  }

  void setC(const std::string& name, const std::string& value, int source = 0) {
    TestField& f = field(name, source);
    if (f.type == 'M') {
      f.bytes = value;
      return;
    }
    // Cut first, then padded: with width 3, 'MEDICARE' is stored as 'MED' and 'A' as 'A' with two
    // blanks.
    f.bytes = value.substr(0, f.length);
    f.bytes.resize(f.length, ' ');
  }
  void setN(const std::string& name, double value, int source = 0) {
    TestField& f = field(name, source);
    char buf[64];
    // Right-aligned in the field's width: 12.5 in a 10,2 field becomes five blanks and '12.50'.
    // The width is a minimum, so a number too wide for the field is stored longer, not cut.
    std::snprintf(buf, sizeof buf, "%*.*f", f.length, f.decimals, value);
    f.bytes = buf;
  }
  void setD(const std::string& name, const std::string& yyyymmdd, int source = 0) {
    // A text that is not empty is stored unchecked, so malformed dates can be tested as well.
    field(name, source).bytes = yyyymmdd.empty() ? std::string(8, ' ') : yyyymmdd;
  }
  void setL(const std::string& name, char stored, int source = 0) {
    field(name, source).bytes = std::string(1, stored);
  }

  Lookup resolve(std::string_view alias, std::string_view name, FieldInfo& out) override {
    // A bare name is looked up in source 0 alone. Names are compared exactly and arrive
    // upper-cased, so test tables need upper-case names.
    int source = 0;
    if (!alias.empty()) {
      source = -1;
      for (std::size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].alias == alias) source = static_cast<int>(i);
      if (source < 0) return Lookup::UnknownAlias;
    }
    const auto& fields = tables_[source].fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name == name) {
        out = {source, static_cast<int>(i), fields[i].type, fields[i].length, fields[i].decimals};
        return Lookup::Found;
      }
    }
    return Lookup::UnknownField;
  }

  std::string_view fieldBytes(int source, int index) override {
    return tables_[source].fields[index].bytes;
  }
  bool memoText(int source, int index, std::string_view& out) override {
    if (failMemo) return false;
    out = tables_[source].fields[index].bytes;
    return true;
  }
  std::int32_t recordNumber() override { return recNo; }
  bool deleted() override { return isDeleted; }

  std::int32_t recNo = 1;
  bool isDeleted = false;
  // Makes each memo read fail, to exercise the kExprMemoRead path.
  bool failMemo = false;

 private:
  std::vector<TestTable> tables_;
};

}  // namespace platform::expr::testing

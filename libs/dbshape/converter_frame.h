// What every record converter shares: a table opened with its index and a
// tag, fields looked up once, trimmed texts, claim keys, rows added and
// written, and the close that always follows.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine4.h"
#include "libs/dbshape/engine_context.h"

namespace dbshape {

// Blanks and control characters gone from both ends.
std::string TrimmedText(const std::string& text);
// The claim number right-aligned in 10 characters, then the row type.
std::string ClaimKey(long claim, const std::string& type = {});

// Called after every row a converter writes, with the table's file; tests
// stop a run there, in the middle of a converter.
using ConverterRowHook = std::function<void(const std::string& dbf)>;
void SetConverterRowHook(ConverterRowHook hook);
// Tests make the engine refuse a converter's append or write of a row in a
// table's file (operation "append" or "write"; true: refuse it).
using ConverterRefusalHook = std::function<bool(const std::string& dbf, const char* operation)>;
void SetConverterRefusalHook(ConverterRefusalHook hook);

class ConverterTable {
 public:
  // Opens folder + base + ".dbf" and its ".mdx", selects `tag` (none:
  // record order) and goes to the first row.
  ConverterTable(const EngineContext& c4, const std::string& folder, const std::string& base, const char* tag);
  // Opened, and the first row (or an empty table) reached.
  bool ok() const { return ok_; }
  DATA4 data() const { return t_.data(); }
  bool has(const char* name) { return field(name) != 0; }
  FIELD4 field(const char* name);
  // The trimmed text of a field (a memo's whole text); "" when missing.
  std::string text(const char* name);
  long number(const char* name);
  double amount(const char* name);
  void set(const char* name, const std::string& value);
  void set(const char* name, long value);
  void setAmount(const char* name, double value);
  // The live rows from the first on: `each` gives false to stop (the
  // result then false).
  bool forEachLive(const std::function<bool()>& each);
  // The live rows whose key begins with `key` (numeric tags: `claim`).
  bool forEachKeyed(const std::string& key, const std::function<bool()>& each);
  bool forEachClaim(long claim, const std::function<bool()>& each);
  // A blank row, filled by `fill`, written.
  bool append(const std::function<void()>& fill);
  // A blank row to fill and write; false when the engine refuses it.
  bool appendBlank();
  bool write();
  // Marks deleted every live row whose `field` is one of `values`.
  bool deleteWhere(const char* field, const std::vector<std::string>& values);
  // The end: a pack when rows were deleted, then the reindex of a table
  // that was written (one only read stays as it was, byte for byte); the
  // close.
  bool finish();

 private:
  const EngineContext& c4_;
  std::string dbf_;
  OpenTable t_;
  TAG4 tag_ = 0;
  bool ok_ = false;
  bool deleted_ = false;
  bool written_ = false;
  std::unordered_map<std::string, FIELD4> fields_;
};

}  // namespace dbshape

/*
 * Wraps one open table so that record converters can walk, read, change and append rows, then
 * close it. The constructor sets the ok flag that callers check before touching rows; the walks
 * move the table's current record, and the getters and setters act on that record. Writes and
 * deletions leave flags behind, from which the closing step decides whether to pack and reindex.
 * Two process-wide hooks can observe or refuse row writes.
 */
#include "libs/dbshape/converter_frame.h"

#include <cstdio>

#include "libs/dbshape/file_sets.h"

namespace dbshape {
namespace {

ConverterRowHook& rowHook() {
  static ConverterRowHook h;
  return h;
}

ConverterRefusalHook& refusalHook() {
  static ConverterRefusalHook h;
  return h;
}

bool refused(const std::string& dbf, const char* operation) { return refusalHook() && refusalHook()(dbf, operation); }

}  // namespace

void SetConverterRowHook(ConverterRowHook hook) { rowHook() = std::move(hook); }
void SetConverterRefusalHook(ConverterRefusalHook hook) { refusalHook() = std::move(hook); }

std::string TrimmedText(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

std::string ClaimKey(long claim, const std::string& type) {
  char digits[32];
  // Claim 4711 with type "A" gives six blanks, "4711", "A". A number longer than 10 characters is
  // not cut, so the type then starts further right.
  std::snprintf(digits, sizeof digits, "%10ld", claim);
  return digits + type;
}

ConverterTable::ConverterTable(const EngineContext& c4, const std::string& folder, const std::string& base,
                               const char* tag)
    : c4_(c4), dbf_(TableFile(folder, base, ".dbf")), t_(c4, dbf_, TableFile(folder, base, ".mdx")) {
  if (!t_.data() || !t_.index()) return;
  if (tag) {
    tag_ = d4tag(t_.data(), tag);
    if (!tag_) return;
    d4tagSelect(t_.data(), tag_);
  }
  const int rc = d4top(t_.data());
  // An empty table reports r4eof here and still counts as opened; the early returns above leave
  // ok_ false.
  ok_ = rc == 0 || rc == r4eof;
  c4_.clearError();
}

FIELD4 ConverterTable::field(const char* name) {
  auto found = fields_.find(name);
  if (found != fields_.end()) return found->second;
  const FIELD4 f = t_.data() ? d4field(t_.data(), name) : 0;
  c4_.clearError();
  // A missing field is remembered as 0 too, so each name is looked up once per table.
  fields_.emplace(name, f);
  return f;
}

std::string ConverterTable::text(const char* name) {
  const FIELD4 f = field(name);
  if (!f) return {};
  if (f4type(f) == 'M') return TrimmedText(std::string(f4memoStr(f), f4memoLen(f)));
  return TrimmedText(f4str(f));
}

long ConverterTable::number(const char* name) {
  const FIELD4 f = field(name);
  return f ? f4long(f) : 0;
}

double ConverterTable::amount(const char* name) {
  const FIELD4 f = field(name);
  return f ? f4double(f) : 0.0;
}

void ConverterTable::set(const char* name, const std::string& value) {
  if (const FIELD4 f = field(name)) {
    if (f4type(f) == 'M')
      f4memoAssignN(f, value.data(), static_cast<unsigned>(value.size()));
    else
      f4assign(f, value.c_str());
  }
}

void ConverterTable::set(const char* name, long value) {
  if (const FIELD4 f = field(name)) f4assignLong(f, value);
}

void ConverterTable::setAmount(const char* name, double value) {
  if (const FIELD4 f = field(name)) f4assignDouble(f, value);
}

// `each` must leave this table's current record in place, since the skip starts from it. An engine
// error gives false, just as a stop does.
bool ConverterTable::forEachLive(const std::function<bool()>& each) {
  const DATA4 d = t_.data();
  int rc = d4top(d);
  for (; rc == 0; rc = d4skip(d, 1)) {
    if (d4deleted(d) > 0) continue;
    if (!each()) return false;
  }
  return rc == r4eof;
}

bool ConverterTable::forEachKeyed(const std::string& key, const std::function<bool()>& each) {
  const DATA4 d = t_.data();
  // A key without a match ends the loop at once, and the result is true.
  for (int rc = d4seek(d, key.c_str()); rc == 0; rc = d4seekNext(d, key.c_str())) {
    if (d4deleted(d) > 0) continue;
    if (!each()) return false;
  }
  c4_.clearError();
  return true;
}

bool ConverterTable::forEachClaim(long claim, const std::function<bool()>& each) {
  const DATA4 d = t_.data();
  const double key = static_cast<double>(claim);
  for (int rc = d4seekDouble(d, key); rc == 0; rc = d4seekNextDouble(d, key)) {
    if (d4deleted(d) > 0) continue;
    if (!each()) return false;
  }
  c4_.clearError();
  return true;
}

bool ConverterTable::append(const std::function<void()>& fill) {
  if (!appendBlank()) return false;
  fill();
  return write();
}

bool ConverterTable::appendBlank() {
  // Set before the attempt, so even a refused append makes finish() reindex.
  written_ = true;
  return !refused(dbf_, "append") && d4appendBlank(t_.data()) == 0;
}

bool ConverterTable::write() {
  written_ = true;
  if (refused(dbf_, "write") || d4writeLow(t_.data(), d4recNoLow(t_.data()), 0, 1) != 0) return false;
  if (rowHook()) rowHook()(dbf_);
  return true;
}

bool ConverterTable::deleteWhere(const char* name, const std::vector<std::string>& values) {
  const DATA4 d = t_.data();
  // In record order: a tag that leaves deleted rows out moves under a skip.
  d4tagSelect(d, 0);
  int rc = d4top(d);
  for (; rc == 0; rc = d4skip(d, 1)) {
    if (d4deleted(d) > 0) continue;
    // The value is trimmed before comparing, so an entry of `values` with outer blanks never
    // matches; case counts.
    const std::string value = text(name);
    for (const std::string& v : values)
      if (value == v) {
        d4delete(d);
        if (!write()) return false;
        deleted_ = true;
        break;
      }
  }
  d4tagSelect(d, tag_);
  c4_.clearError();
  return rc == r4eof;
}

bool ConverterTable::finish() {
  if (!ok_) return false;
  const DATA4 d = t_.data();
  bool good = true;
  if (deleted_) good = d4pack(d) == 0;
  if (written_) good = good && d4reindex(d) == 0;
  // close() stands first so that it runs even after a failed pack or reindex.
  return t_.close() == 0 && good;
}

}  // namespace dbshape

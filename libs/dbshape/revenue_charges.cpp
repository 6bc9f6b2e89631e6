/*
 * Carries the nonzero revenue-code charges over a refresh of the revenue-code table by way of a
 * text dump in the private folder. BackupCharges must run before the table is replaced and
 * RestoreCharges after it; the dump file is all that links the two. Backup walks the table and
 * formats amounts with ChargeText, while restore splits the dump into lines, reads them with
 * ParseChargeLine and seeks each code in the new table. Both return an empty string on success.
 */
#include "libs/dbshape/revenue_charges.h"

#include <charconv>
#include <vector>

#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/file_sets.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"
#include "platform/safefile/safe_file.h"

namespace dbshape {
namespace {

constexpr const char* kOpenFailure = "Unable to open Revenue Codes reference file.";
constexpr const char* kBackupFailure = "Unable to back up Revenue Codes charges data.";

// Strips blanks and control characters from both ends. The cast keeps bytes above 127 from
// comparing as negative and being stripped too.
std::string trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return std::string(s);
}

// An existing dump is found whatever the case of its name, so backup and restore agree on one
// file; without one, the constant's own spelling is used.
std::string dumpPath(const UpdateFolders& folders) {
  const auto found = platform::resolveCaseInsensitive(folders.privateDir, kChargeDumpName);
  return found ? *found : folders.privateDir + kChargeDumpName;
}

}  // namespace

// to_chars ignores the locale, so the separator stays a point. Fifteen digits hide binary
// rounding: 125.50 gives "125.5", and 0.1 + 0.2 gives "0.3".
std::string ChargeText(double charge) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, charge, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

std::optional<ChargeLine> ParseChargeLine(std::string_view line) {
  // The length test must come first, as it makes reading the fifth character valid. "0450|125.5"
  // passes and gives code "0450" and charge 125.5.
  if (line.size() < 5 || line[4] != '|') return std::nullopt;
  ChargeLine l;
  l.code = std::string(line.substr(0, 4));
  const std::string text = trimmed(line.substr(5));
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars does not accept a leading plus sign, so it is stepped over.
  if (first != last && *first == '+') ++first;
  const auto r = std::from_chars(first, last, value, std::chars_format::fixed);
  // The whole text must be consumed: "12abc" stops before the end and reads as 0, as does an empty
  // text.
  l.charge = (r.ec == std::errc() && r.ptr == last && first != last) ? value : 0;
  return l;
}

std::string BackupCharges(const UpdateFolders& folders) {
  // The old dump goes first: a backup that fails after this leaves none, so
  // a later restore cannot put stale charges back.
  const std::string base = platform::withoutExtension(kChargeDumpName);
  if (!DeleteTableFiles(folders.privateDir, base, {std::string(kChargeDumpName).substr(base.size())}))
    return "Unable to delete temporary Revenue Code charge data file.";
  EngineContext c4;
  if (!c4) return kOpenFailure;
  std::string lines;
  {
    OpenTable t(c4, TableFile(folders.data, "revcode", ".dbf"), TableFile(folders.data, "revcode", ".mdx"));
    if (!t.data() || !t.index()) return kOpenFailure;
    d4tagSelectP(t.data(), d4tag(t.data(), "BY_CODE"));
    const FIELD4 code = d4field(t.data(), "REV_CODE");
    const FIELD4 charge = d4field(t.data(), "REV_CHGS");
    if (!code || !charge) return kOpenFailure;
    int rc = d4top(t.data());
    for (; rc == 0; rc = d4skip(t.data(), 1)) {
      if (d4deleted(t.data()) > 0) continue;
      double value = 0;
      f4double2(charge, &value);
      // Zero charges are not saved, so a restore leaves whatever the refreshed table holds for
      // those codes.
      if (value == 0) continue;
      lines += trimmed(f4str(code)) + "|" + ChargeText(value) + "\r\n";
    }
    // Only the end of the file is a good end of the walk. Any other code means rows may be
    // missing, so no dump is written; an empty table ends here properly and gives an empty dump.
    if (rc != r4eof) return kBackupFailure;
  }
  // Written whole or not at all: a crash leaves no dump rather than half of one.
  if (!WriteFileDurably(dumpPath(folders), lines)) return kBackupFailure;
  return {};
}

std::string RestoreCharges(const UpdateFolders& folders) {
  // No dump means there is nothing to put back, which counts as success.
  if (!platform::fileExists(dumpPath(folders))) return {};
  // The private folder is shared: only a regular file at the dump's name is
  // read, never a FIFO waited on nor a device read without end.
  platform::ReadResult dump = platform::ReadRegularFile(dumpPath(folders), platform::kTextFileReadCap);
  if (!dump.ok()) return "Unable to restore Revenue Codes charges data.";
  const std::string bytes = std::move(dump.bytes);
  EngineContext c4;
  if (!c4) return kOpenFailure;
  OpenTable t(c4, TableFile(folders.data, "revcode", ".dbf"), TableFile(folders.data, "revcode", ".mdx"));
  if (!t.data() || !t.index()) return kOpenFailure;
  const DATA4 d = t.data();
  // The seeks below look codes up through this tag, so it has to be selected first.
  d4tagSelectP(d, d4tag(d, "BY_CODE"));
  const FIELD4 charge = d4field(d, "REV_CHGS");
  const int top = d4top(d);
  if (!charge || (top != 0 && top != r4eof)) return "Unable to restore Revenue Codes charges data.";
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    // A last line without a newline runs to the end of the text; `at` then passes the size and
    // ends the loop.
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto parsed = ParseChargeLine(line);
    // A charge that could not be read is 0 too, so a garbled amount never overwrites the table's
    // value.
    if (!parsed || parsed->charge == 0) continue;
    // A code that the refreshed table no longer has is passed over, not reported.
    if (d4seek(d, parsed->code.c_str()) != 0) continue;
    if (d4lockInternal(d, d4recNo(d), 0, 1) != 0) return "Unable to restore Revenue Codes charges data.";
    f4assignDouble(charge, parsed->charge);
    // The engine writes the changed record out when its lock is released, so a failure here can
    // mean a lost charge. Charges from earlier lines stay in the table.
    if (d4unlock(d) != 0) return "Unable to restore Revenue Codes charges data.";
  }
  return {};
}

}  // namespace dbshape

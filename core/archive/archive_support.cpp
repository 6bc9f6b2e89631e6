/*
 * Does the row and handle work on which claim archiving is built. A step opens the archive tables,
 * takes the next archive number from the header, and copies the rows of a claim under that number.
 * Copies go through one append routine, which writes the key itself and takes the other fields
 * from the source row. Failures come back as false or an empty table, and the caller reports them
 * through LogFailure. Seeks, counts and copies move the position of the handles they are given.
 */
#include "core/archive/archive_support.h"

#include <string>

#include "core/archive/claim_archive.h"

namespace core::archive {

// Blanks and control characters at both ends go, and the result ends in a slash, so that a file
// name can be added directly: " data\arc " becomes "data/arc/". A text of blanks only gives an
// empty string, which the batch refuses as no folder.
std::string NormalizeArchiveDir(const std::string& archiveDir) {
  std::size_t first = 0, last = archiveDir.size();
  while (first < last && static_cast<unsigned char>(archiveDir[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(archiveDir[last - 1]) <= ' ') --last;
  std::string dir = archiveDir.substr(first, last - first);
  for (char& ch : dir)
    if (ch == '\\') ch = '/';
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace core::archive

namespace core::archive::detail {

// Built at the first call and kept until the program ends, so callers may hold the reference, as a
// batch run does.
const ClaimKind& InstitutionalKind() {
  static const ClaimKind kind{true, recordsets::kArchiveTablesUB92};
  return kind;
}

const ClaimKind& ProfessionalKind() {
  static const ClaimKind kind{false, recordsets::kArchiveTables1500};
  return kind;
}

namespace {

// Own handles of archive tables get an alias of their own, so that a later
// look-up of the live table's alias in the session never finds them.
void GivePrivateAlias(RecordSetTable& t, const TDatabaseFileIndexInfo& info) {
  // Clones and callers' handles are left alone: they belong to a table that others look up by its
  // present alias.
  if (t && !t.cloned && !t.callers) d4aliasSet(t.data, (std::string("ARCHIVE_") + info.TableName).c_str());
}

}  // namespace

RecordSetTable OpenArchiveHeader(const RecordSetContext& ctx, const std::string& dir,
                                 const TDatabaseFileIndexInfo& info) {
  if (info.ArchiveAlias && *info.ArchiveAlias) {
    if (DATA4 open = code4data(ctx.code, info.ArchiveAlias)) {
      RecordSetTable t;
      // A clone has its own position and tag, so work on the archive does not move the session's
      // handle.
      t.data = d4openClone(open);
      t.cloned = true;
      const TAG4 tag = t.data ? d4tag(t.data, info.TagName) : 0;
      if (!tag) {
        if (t.data) d4close(t.data);
        // Clears the error of the failed look-up, which would otherwise hamper later calls on this
        // engine. The folder is not tried after this.
        code4errorCode(ctx.code, 0);
        return {};
      }
      d4tagSelect(t.data, tag);
      d4top(t.data);
      return t;
    }
  }
  RecordSetTable t = recordsets::OpenRecordSetTableIn(ctx, dir, info.TableName, info.TagName);
  GivePrivateAlias(t, info);
  return t;
}

RecordSetTable OpenArchiveChild(const RecordSetContext& ctx, const std::string& dir,
                                const TDatabaseFileIndexInfo& info) {
  RecordSetTable t = recordsets::OpenRecordSetTableIn(ctx, dir, info.TableName, info.TagName);
  GivePrivateAlias(t, info);
  return t;
}

RecordSetTable CallerTableWithTag(DATA4 caller, std::string_view tagName) {
  RecordSetTable t;
  const TAG4 tag = d4tag(caller, std::string(tagName).c_str());
  if (!tag) return t;
  // The caller's handle stays on this tag afterwards. The callers mark records that the handle is
  // borrowed.
  d4tagSelect(caller, tag);
  t.data = caller;
  t.callers = true;
  return t;
}

bool NextNumberAfterLast(DATA4 header, long& next) {
  // Relies on the selected tag being in claim number order: a last row of 41 gives 42. The number
  // is only good while nobody else appends, which the batch ensures by locking the archive header
  // file.
  const int rc = d4bottom(header);
  if (rc == r4eof) {
    next = 1;
    return true;
  }
  if (rc != 0) return false;
  const FIELD4 claim = d4fieldJ(header, 1);
  if (!claim) return false;
  next = f4long(claim) + 1;
  return true;
}

namespace {

// AppendCopiedRow once the change is allowed and the key field found.
bool AppendRowKeyed(DATA4 from, DATA4 to, FIELD4 key, long number) {
  // The row is built in the buffer and reaches the table only with d4append. The key is set by
  // hand because the copy starts at field 2.
  if (d4appendStart(to, 0) != 0) return false;
  // The buffer may hold a row marked deleted; the copy starts from blanks.
  if (d4blank(to) != 0 || f4assignLong(key, number) != 0 || !recordsets::CopyFields2ToN(from, to)) {
    // Marks the buffer as unchanged, so that a half-filled row is not written by a later move or
    // flush.
    d4changed(to, 0);
    return false;
  }
  return d4append(to) == 0;
}

}  // namespace

bool AppendCopiedRow(DATA4 from, DATA4 to, std::string_view keyField, long number) {
  if (!recordsets::RowChangeAllowed()) return false;
  const FIELD4 key = d4field(to, std::string(keyField).c_str());
  return key && AppendRowKeyed(from, to, key, number);
}

bool CopyKeyRows(DATA4 from, const std::string& fromKey, DATA4 to, std::string_view keyField, long toNumber) {
  return CopyKeyRowsFound(from, d4seek(from, fromKey.c_str()), fromKey, to, keyField, toNumber);
}

bool CopyKeyRowsFound(DATA4 from, int seekResult, const std::string& fromKey, DATA4 to, std::string_view keyField,
                      long toNumber) {
  FIELD4 key = 0;  // looked up once, at the first row
  // Any result but 0 ends the walk with true, also when no row was found. A caller that must tell
  // an error from "no rows" looks at the seek result first, as the batch does.
  for (int rc = seekResult; rc == 0; rc = d4seekNext(from, fromKey.c_str())) {
    if (d4deleted(from)) continue;
    // Asked again for each row. On a refusal the rows already appended stay in the table.
    if (!recordsets::RowChangeAllowed()) return false;
    if (!key && !(key = d4field(to, std::string(keyField).c_str()))) return false;
    // The append moves nothing on `from`, so the walk goes on from its row.
    if (!AppendRowKeyed(from, to, key, toNumber)) return false;
  }
  return true;
}

// Comparing two such counts shows whether a copy was cut short: 3 archive rows against 5 live ones
// means it has to be made again.
long CountKeyRows(DATA4 d, const std::string& key) {
  long n = 0;
  for (int rc = d4seek(d, key.c_str()); rc == 0; rc = d4seekNext(d, key.c_str()))
    if (!d4deleted(d)) ++n;
  return n;
}

// Number 0 is used by batch steps that concern no single claim, for example "Batch archive of
// professional claim 0: archive folder check failed (no folder given)".
void LogFailure(const RecordSetContext& ctx, const ClaimKind& kind, std::string_view operation, long number,
                std::string_view what, std::string_view detail) {
  std::string msg(operation);
  msg += kind.institutional ? " of institutional claim " : " of professional claim ";
  msg += std::to_string(number);
  msg += ": ";
  msg += what;
  msg += " failed";
  if (!detail.empty()) {
    msg += " (";
    msg += detail;
    msg += ")";
  }
  recordsets::LogRecordSetFailure(ctx, kind.institutional, msg);
}

}  // namespace core::archive::detail

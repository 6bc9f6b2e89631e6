/*
 * Walks the rows of one claim in a child table and hands them to a visitor, which can stop the
 * load by returning false. The payer and line walks are built on ForEachRow and check a row's slot
 * or line number before the visitor sees it. Refusals go to the reporter and come back as false,
 * so callers can pass the result straight on.
 */
#include "claims/document/child_row_loading.h"

#include <atomic>
#include <utility>

namespace claims::document {

ClaimRowLoader::ClaimRowLoader(std::int32_t claim, LoadReport report, RowLocker lock, ScopeAfterWalk scopeAfter)
    : claim_(claim), report_(std::move(report)), lock_(std::move(lock)), scopeAfter_(scopeAfter) {}

bool ClaimRowLoader::ForEachRow(dbaccess::TCBTable& table, const std::string& claimTag,
                                const std::function<bool(dbaccess::TCBTable&)>& visit) {
  table.SetTag(claimTag);
  const std::string key = std::to_string(claim_);
  // Both ends are the same key, which limits the walk to this claim's rows.
  table.SetScope(key, key);
  bool ok = true;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    if (!visit(table)) {
      ok = false;
      break;
    }
  }
  // Also reached after a stopped walk, so a refused load leaves the scope the same way as a
  // complete one.
  if (scopeAfter_ == ScopeAfterWalk::Clear) table.ClearScope();
  return ok;
}

std::string LockFailureText(std::string_view prefix, CODE4 engine, int result) {
  // May be null, which a std::string cannot be built from; the brackets then stay empty.
  const char* text = error4text(engine, result);
  std::string message(prefix);
  message += "rc = " + std::to_string(result) + " [" + (text ? text : "") + "].";
  return message;
}

bool ClaimRowLoader::LockCurrent(dbaccess::TCBTable& table, std::string_view prefix) {
  const DATA4 d = table.DataHandle();
  const long recNo = table.RecNo();
  const int rc = lock_ ? lock_(d, recNo) : d4lock(d, recNo);
  if (rc >= 0) {
    d4refreshRecord(d);  // what another workstation wrote before the lock
    return true;
  }
  const std::string message = LockFailureText(prefix, table.EngineHandle(), rc);
  // CodeBase functions can return early while an error code is set, so it is reset before the load
  // goes on to report.
  code4errorCode(table.EngineHandle(), 0);
  return Refuse(message);
}

void ClaimRowLoader::Report(std::string_view message) {
  if (report_) report_(message);
}

bool ClaimRowLoader::Refuse(std::string_view message) {
  Report(message);
  return false;
}

RememberedHeader RememberHeader(dbaccess::TCBTable& header) {
  // Raised before use, so the first load gets 1 and 0 remains the value of a header never loaded.
  static std::atomic<std::uint64_t> loads{0};
  return {header.FieldAsString("C_PAYER_I"), header.FieldAsString("C_LOB"), header.FieldAsString("C_PAYER_S"),
          header.FieldAsString("MEDIA"), ++loads};
}

bool ClaimRowLoader::SeekHeader(dbaccess::TCBTable& header, std::string_view tag) {
  header.SetTag(std::string(tag));
  if (header.Seek(std::to_string(claim_))) return true;
  return Refuse("Unable to locate claim record [" + std::to_string(claim_) + "].");
}

bool ClaimRowLoader::ForEachPayerRow(dbaccess::TCBTable& table,
                                     const std::function<bool(dbaccess::TCBTable&, int slot)>& visit) {
  return ForEachRow(table, "CP_CLAIM", [&](dbaccess::TCBTable& t) {
    const std::string seq = t.FieldAsString("CP_PAYSEQ");
    const int slot = PayerSlotOfSeq(seq);
    if (slot < 0) {
      Report("Invalid claim payer record (update) ... PAYSEQ = '" + seq + "'");
      // True passes over the row and keeps walking, so one bad sequence does not fail the load.
      return true;
    }
    return visit(t, slot);
  });
}

bool ClaimRowLoader::ForEachLineRow(dbaccess::TCBTable& table, long maxLines,
                                    const std::function<bool(dbaccess::TCBTable&, long line)>& visit) {
  return ForEachRow(table, "L_CLAIM", [&](dbaccess::TCBTable& t) {
    const long line = t.FieldAsInteger("LINE");
    if (line < 1 || line > maxLines)
      return Refuse("An invalid claim line number has been found. [Claim: " + std::to_string(claim_) +
                    " ; Line: " + std::to_string(line) + "].");
    return visit(t, line);
  });
}

}  // namespace claims::document

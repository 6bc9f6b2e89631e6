#include "claims/document/child_row_loading.h"

#include <utility>

namespace claims::document {

ClaimRowLoader::ClaimRowLoader(std::int32_t claim, LoadReport report, RowLocker lock, ScopeAfterWalk scopeAfter)
    : claim_(claim), report_(std::move(report)), lock_(std::move(lock)), scopeAfter_(scopeAfter) {}

bool ClaimRowLoader::ForEachRow(dbaccess::TCBTable& table, const std::string& claimTag,
                                const std::function<bool(dbaccess::TCBTable&)>& visit) {
  table.SetTag(claimTag);
  const std::string key = std::to_string(claim_);
  table.SetScope(key, key);
  bool ok = true;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    if (!visit(table)) {
      ok = false;
      break;
    }
  }
  if (scopeAfter_ == ScopeAfterWalk::Clear) table.ClearScope();
  return ok;
}

std::string LockFailureText(std::string_view prefix, CODE4 engine, int result) {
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

}  // namespace claims::document

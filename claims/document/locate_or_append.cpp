/*
 * Puts a table on an element's stored row, or appends and locks a new one. A positive record
 * number alone selects the first path, whatever append says.
 */
#include "claims/document/locate_or_append.h"

#include <string>


namespace claims::document {

bool LocateOrAppendChildRow(const LocateOrAppendRequest& r) {
  dbaccess::TCBTable& table = *r.table;
  const CODE4 engine = table.EngineHandle();
  if (*r.recNo > 0) {
    // An error left by an earlier call must not pass for this read's.
    if (r.onReadError) code4errorCode(engine, 0);
    table.Go(*r.recNo);
    const bool valid = table.ValidRecord();
    if (r.onReadError)
      if (const int rc = code4errorCode(engine, 0); rc < 0) r.onReadError(rc);
    return valid;
  }
  // An element without a row is no failure here, so nothing is reported.
  if (!r.append) return false;
  if (r.beforeAppend) r.beforeAppend();
  const framework::AppendedRow added = framework::AppendAndLockClaimChildRow(table, r.keys, r.lock);
  if (added.recNo == 0) {
    if (r.report) r.report(r.words.append);
    // The engine's calls fail at once while a negative error code stands, so it is cleared after
    // the report.
    code4errorCode(engine, 0);
    return false;
  }
  if (added.lockResult < 0) {
    const char* text = error4text(engine, added.lockResult);
    if (r.report)
      r.report(std::string(r.words.lock) + std::to_string(added.lockResult) + " [" + (text ? text : "") + "].");
    code4errorCode(engine, 0);
    return false;
  }
  *r.recNo = added.recNo;
  return true;
}

}  // namespace claims::document

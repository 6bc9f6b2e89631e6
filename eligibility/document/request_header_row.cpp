/*
 * Appends a request's header row with its fields already in it, then locks that row by record
 * number, turning an engine failure into one line of text for the caller's report callback. The
 * append has to come first, since the lock step takes the record number the table then stands on.
 * On failure both steps also reset the engine's error code.
 */
#include "eligibility/document/request_header_row.h"

#include "core/recordsets/record_set_helpers.h"

namespace eligibility::document {

namespace {

std::string EngineErrorText(CODE4 engine, int rc) {
  const char* text = error4text(engine, rc);
  return text ? text : "";
}

}  // namespace

bool AppendRequestHeader(dbaccess::TCBTable& header, int number, const std::function<void()>& fill, bool failing,
                         const ReportError& report) {
  const CODE4 engine = header.EngineHandle();
  bool appended = false;
  {
    core::recordsets::LockAttemptsRaiser raised(engine);
    header.AppendStart();
    header.ReplaceInteger("E_REQNUM", number);
    if (fill) fill();
    if (failing) header.AbandonEdits();
    else appended = header.AppendEndLocked();
  }
  if (!appended) {
    // Passing 0 returns the old code and clears it in one call, so the text must be made from rc.
    const int rc = code4errorCode(engine, 0);
    report("Eligibility Request append failed (append) ... Error = [" + EngineErrorText(engine, rc) + "].");
  }
  return appended;
}

std::int32_t LockAppendedHeader(dbaccess::TCBTable& header, bool unlockFirst, bool failing, const ReportError& report) {
  const CODE4 engine = header.EngineHandle();
  const std::int32_t recNo = header.RecNo();
  header.FlushRecord();
  if (unlockFirst) d4unlock(header.DataHandle());
  const int rc = failing ? e4lock : d4lock(header.DataHandle(), recNo);
  if (rc == 0) return recNo;
  // A positive rc such as r4locked is a status and no error code, so it is reported as e4lock.
  const int code = rc < 0 ? rc : e4lock;
  report("Eligibility Request lock failed (append) ... rc = " + std::to_string(code) + " [" +
         EngineErrorText(engine, code) + "].");
  code4errorCode(engine, 0);
  return 0;
}

}  // namespace eligibility::document

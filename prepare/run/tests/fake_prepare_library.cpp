// A prepare library for the tests of the library call. Its behaviour is
// chosen by the request's output file name:
//   "RESULT7"         fails with 7;
//   "CANCEL"          reports three rows, returns 1 when cancelled;
//   "CANCEL_IGNORED"  the same, but finishes with 0 anyway;
//   "NOFILE"          returns 0 without writing a file;
//   anything else     reports one row and returns 0.
// Finishing with 0 it writes a small output file in the server folder (when
// the request names one) and reports its rows as prepared, valued at $1.25
// each, with serial 42.
// The number of cancel calls it saw goes into the request's skipped count.
// Built without the message export (KESTR_FAKE_NO_MESSAGE) it marks the
// request when its prepare export is called at all.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/prepare_records.h"

namespace {

[[maybe_unused]] int cancelCalls = 0;

std::int32_t Prepare(common::TPrepareClaimsRequest* request, common::TPrepareStatusCallback callback, void* user) {
#ifdef KESTR_FAKE_NO_MESSAGE
  (void)callback;
  (void)user;
  request->SkippedCount = std::int32_t{99};
  return 0;
#else
  cancelCalls = 0;
  const std::string mode = request->OutputFileName.Get();
  if (mode == "RESULT7") return 7;
  const int rows = mode.rfind("CANCEL", 0) == 0 ? 3 : 1;
  common::TPrepareStatusInfo status;
  std::memset(&status, 0, sizeof status);
  status.TotalRows = std::int32_t{rows};
  for (int row = 1; row <= rows; ++row) {
    status.PreparedCount = std::int32_t{row};
    status.PreparedAmount = std::int64_t{row * 125000};
    status.Message.Set("  Row " + std::to_string(row) + "  ");
    if (callback != nullptr) callback(user, &status);
  }
  request->PreparedCount = std::int32_t{rows};
  request->SkippedCount = std::int32_t{cancelCalls};
  if (mode == "CANCEL" && cancelCalls > 0) return 1;
  request->PreparedAmount = 1.25 * rows;
  request->FirstSerialNumber = std::int32_t{42};
  request->SerialNumber = std::int32_t{43};
  const std::string server = request->Head.ServerDir.Get();
  if (mode != "NOFILE" && !server.empty()) {
    if (std::FILE* out = std::fopen((server + mode).c_str(), "wb")) {
      std::fputs("FLAT FILE\r\n", out);
      std::fclose(out);
    }
  }
  return 0;
#endif
}

void Cancel() { ++cancelCalls; }

}  // namespace

extern "C" {
__attribute__((visibility("default"))) std::int32_t PrepareUB92Claims(common::TPrepareClaimsRequest* r,
                                                                      common::TPrepareStatusCallback c, void* u) {
  return Prepare(r, c, u);
}
__attribute__((visibility("default"))) std::int32_t Prepare1500Claims(common::TPrepareClaimsRequest* r,
                                                                      common::TPrepareStatusCallback c, void* u) {
  return Prepare(r, c, u);
}
__attribute__((visibility("default"))) void CancelPrepareUB92Claims() { Cancel(); }
__attribute__((visibility("default"))) void CancelPrepare1500Claims() { Cancel(); }
#ifndef KESTR_FAKE_NO_MESSAGE
__attribute__((visibility("default"))) const char* GetPrepareStatusMessage(std::int32_t code) {
  return code == 7 ? "Fake failure seven" : "Unknown";
}
#endif
}

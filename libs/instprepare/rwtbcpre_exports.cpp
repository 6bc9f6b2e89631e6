// The four exports of RWTBCPRE. Everything else in the library is hidden,
// so a process that loads both prepare libraries keeps their states apart.
#include <cstdint>

#include "common/prepare_records.h"
#include "libs/instprepare/institutional_messages.h"
#include "libs/instprepare/institutional_run.h"
#include "libs/prepcore/export_frame.h"

#define RWTBCPRE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

prepcore::PrepareLibrary& library() {
  static prepcore::PrepareLibrary instance(instprepare::InstitutionalPrepareMessages());
  return instance;
}

}  // namespace

RWTBCPRE_EXPORT std::int32_t PrepareUB92Claims(common::TPrepareClaimsRequest* request,
                                               common::TPrepareStatusCallback callback, void* user) noexcept {
  return library().Prepare(request, callback, user, instprepare::MakeInstitutionalRun);
}

RWTBCPRE_EXPORT std::int32_t CancelPrepareUB92Claims() noexcept { return library().Cancel(); }

RWTBCPRE_EXPORT const char* GetPrepareStatusMessage(std::int32_t code) noexcept {
  return library().StatusMessage(code);
}

RWTBCPRE_EXPORT std::int32_t PrepareBuildFileName(common::TPrepareBuildFileNameRequest* request) noexcept {
  return library().BuildFileName(request, prepcore::BuildFileNameKind{'I', "XBCLOG", 'U'});
}

// The four exports of RWTBSPRE. Everything else in the library is hidden,
// so a process that loads both prepare libraries keeps their states apart.
#include <cstdint>

#include "common/prepare_records.h"
#include "libs/prepcore/export_frame.h"
#include "libs/profprepare/professional_messages.h"
#include "libs/profprepare/professional_run.h"

#define RWTBSPRE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

prepcore::PrepareLibrary& library() {
  static prepcore::PrepareLibrary instance(profprepare::ProfessionalPrepareMessages());
  return instance;
}

}  // namespace

RWTBSPRE_EXPORT std::int32_t Prepare1500Claims(common::TPrepareClaimsRequest* request,
                                               common::TPrepareStatusCallback callback, void* user) noexcept {
  return library().Prepare(request, callback, user, profprepare::MakeProfessionalRun);
}

RWTBSPRE_EXPORT std::int32_t CancelPrepare1500Claims() noexcept { return library().Cancel(); }

RWTBSPRE_EXPORT const char* GetPrepareStatusMessage(std::int32_t code) noexcept {
  return library().StatusMessage(code);
}

RWTBSPRE_EXPORT std::int32_t PrepareBuildFileName(common::TPrepareBuildFileNameRequest* request) noexcept {
  return library().BuildFileName(request, prepcore::BuildFileNameKind{'P', "XBSLOG", '1'});
}

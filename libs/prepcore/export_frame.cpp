/*
 * Puts a prepare run between fixed opening and closing steps and turns exceptions into result
 * codes. Prepare checks the request and sets the running mark; runFrame then makes the run object,
 * lets it open its tables and do its work, and closes output and tables. A message is stored
 * before its code is returned, since StatusMessage looks it up afterwards.
 */
#include "libs/prepcore/export_frame.h"

#include "common/site_credentials.h"
#include "platform/paths/paths.h"

namespace prepcore {

namespace {

// Clears the running mark on every way out.
class RunningMark {
 public:
  explicit RunningMark(bool& running) : running_(running) { running_ = true; }
  ~RunningMark() { running_ = false; }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  bool& running_;
};

}  // namespace

int PrepareLibrary::Prepare(common::TPrepareClaimsRequest* request, common::TPrepareStatusCallback callback,
                            void* user, const std::function<std::unique_ptr<PrepareRunHooks>()>& makeRun) noexcept {
  try {
    // Tested before the mark and the cancel flag are touched, so a call from the callback can
    // neither end the outer call's mark nor withdraw its cancel.
    if (running_) {
      SetRuntimeMessage(kPrepareAlreadyRunning);
      return kPrepareRuntimeMessage;
    }
    if (request == nullptr) return kPrepareOpenFailed;
    if (!platform::isPlainFileName(request->OutputFileName.Get())) {
      SetRuntimeMessage(kInvalidOutputFileName);
      return kPrepareRuntimeMessage;
    }
    // Declared before the context, so the mark is cleared only after the context is gone, also
    // when an exception unwinds.
    RunningMark mark(running_);
    cancel_ = false;
    PrepareRunContext ctx(*this, *request, common::PrepareStatusCallback{callback, user});
    return runFrame(ctx, makeRun);
  } catch (...) {
    return kPrepareException;
  }
}

int PrepareLibrary::BuildFileName(common::TPrepareBuildFileNameRequest* request,
                                  const BuildFileNameKind& kind) noexcept {
  if (request == nullptr) return kPrepareOpenFailed;
  try {
    const BuildFileNameResult result = PrepareBuildFileName(*request, kind);
    if (result.code == kPrepareRuntimeMessage) SetRuntimeMessage(result.message);
    return result.code;
  } catch (...) {
    request->ResultFileName = request->ProposedFileName;
    return kPrepareOpenFailed;
  }
}

int PrepareLibrary::runFrame(PrepareRunContext& ctx,
                             const std::function<std::unique_ptr<PrepareRunHooks>()>& makeRun) {
  ctx.SetStatusMessage("Performing claim prepare setup ...");
  ctx.CallPrepareStatusCallback();

  // Outside the try blocks: an exception here goes to Prepare, which gives kPrepareException, and
  // no table has been opened yet.
  std::unique_ptr<PrepareRunHooks> run = makeRun();
  int result = kPrepareSuccess;
  try {
    result = run->OpenTables(ctx);
  } catch (const common::CredentialError& e) {
    SetRuntimeMessage(e.what());
    result = kPrepareRuntimeMessage;
  } catch (...) {
    // The session's error code is reset because CodeBase calls refuse work while one is set, and
    // the tables still have to be closed.
    code4errorCode(ctx.session, 0);
    result = kPrepareOpenFailed;
  }
  // The opening's own code is kept whatever CloseAll gives, and the completion callback is not
  // made.
  if (result != kPrepareSuccess) {
    ctx.tables.CloseAll();
    return result;
  }

  ctx.SetStatusMessage("Preparing claims");
  try {
    result = run->Run(ctx);
  } catch (const common::CredentialError& e) {
    // A host ID that cannot be revealed is not written as something else.
    SetRuntimeMessage(e.what());
    result = kPrepareRuntimeMessage;
  } catch (...) {
    code4errorCode(ctx.session, 0);
    result = kPrepareException;
  }
  // Whatever the run left open goes now.
  if (ctx.output.IsOpen() && !ctx.output.Close(result != kPrepareSuccess) && result == kPrepareSuccess)
    result = kPrepareException;

  ctx.SetStatusMessage("Claim prepare complete");
  try {
    // Caught here so that a throwing callback still lets the tables be closed.
    ctx.CallPrepareStatusCallback();
  } catch (...) {
    result = kPrepareException;
  }
  // A failed close replaces even an earlier failure code.
  if (!ctx.tables.CloseAll()) result = kPrepareCloseFailed;
  return result;
}

}  // namespace prepcore

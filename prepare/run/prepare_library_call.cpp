/*
 * Runs one claim prepare inside a dynamically loaded library and turns failures on this side into
 * an error message and a result code. The progress object travels through the library as an opaque
 * pointer and comes back in the status callback, so a status update can lead to RequestCancel
 * while the prepare export is still working. The cancel pointer in that object is set only around
 * the export call, and the library stays loaded for longer than that. Afterwards the library's
 * result, not the button, decides whether the run counts as cancelled.
 */
#include "prepare/run/prepare_library_call.h"

#include <cstdint>
#include <exception>

#include "core/core_state.h"
#include "core/settings.h"
#include "platform/dynlib/dynamic_library.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"

namespace prepare::run {

using PrepareExport = std::int32_t(common::TPrepareClaimsRequest*, common::TPrepareStatusCallback, void*);
using CancelExport = void();
using MessageExport = const char*(std::int32_t);

// The library-running mark: the cancel export is reachable only while the
// prepare export is on the stack.
class LibraryRunningMark {
 public:
  // Setting the pointer makes LibraryRunning() true. The destructor clears it even when the
  // prepare export throws, so no pointer into a freed library stays behind.
  LibraryRunningMark(PrepareProgress& progress, CancelExport* cancel) : progress_(progress) {
    progress_.cancelExport_ = cancel;
  }
  ~LibraryRunningMark() { progress_.cancelExport_ = nullptr; }
  LibraryRunningMark(const LibraryRunningMark&) = delete;
  LibraryRunningMark& operator=(const LibraryRunningMark&) = delete;

 private:
  PrepareProgress& progress_;
};

void PrepareProgress::RequestCancel() {
  if (cancelExport_ != nullptr) {
    // This can run inside the library's own status callback, so an exception of the cancel export
    // ends here and the flag below is set regardless.
    try {
      cancelExport_();
    } catch (...) {
    }
  }
  cancelled_ = true;
}

namespace {

constexpr const char* kNothingPrepared = "No claims have been prepared for transmission. ";

// The library calls this with the window as its object; nothing may be
// thrown back into the library.
void UpdateStatusCallback(void* user, common::TPrepareStatusInfo* status) {
  if (user == nullptr || status == nullptr) return;
  try {
    const common::TPrepareStatusInfo copy = *status;
    static_cast<PrepareProgress*>(user)->UpdatePrepareStatus(copy);
  } catch (...) {
  }
}

}  // namespace

int CallPrepareLibrary(const core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                       PrepareProgress& progress, common::TPrepareClaimsRequest& request,
                       const std::string& programFolder) {
  const std::string persistent = core::ComposeSupportPersistText(core.settings);
  messages.Log(std::string("Calling ") + family.kindWord + " claim prepare library routine ...");
  int result = kPrepareCallFailed;
  try {
    std::string error;
    platform::DynamicLibrary library =
        platform::DynamicLibrary::load(programFolder, family.libraryName, family.libraryFolder, error);
    if (!library.isLoaded()) {
      messages.Error("Unable to load prepare library. " + std::string(kNothingPrepared) + persistent);
      return kPrepareCallFailed;
    }
    auto* prepare = library.function<PrepareExport>(family.prepareExport, error);
    auto* cancel = library.function<CancelExport>(family.cancelExport, error);
    auto* message = library.function<MessageExport>("GetPrepareStatusMessage", error);
    // All three exports are required before the run starts, so a missing message export shows up
    // now and not when a failure needs its text.
    if (prepare == nullptr || cancel == nullptr || message == nullptr) {
      messages.Error("Unable to retrieve function addresses from prepare library. " + std::string(kNothingPrepared) +
                     persistent);
      return kPrepareCallFailed;
    }
    {
      // The inner block ends the mark as soon as the export returns, while the library is still
      // loaded.
      LibraryRunningMark running(progress, cancel);
      result = prepare(&request, &UpdateStatusCallback, &progress);
    }
    // The real outcome replaces a cancel request: a click that came too late for the library
    // (result 0) leaves the run uncancelled, while result 1 sets the flag even without a click.
    progress.SetCancelled(result == kPrepareCancelled);
    if (result != kPrepareDone && result != kPrepareCancelled) {
      // The text comes from the library and is copied into the message while the library is still
      // loaded; a null text gives empty brackets.
      const char* text = message(result);
      messages.Error("Error during claim preparation [" + std::string(text != nullptr ? text : "") + "]. " +
                     kNothingPrepared + persistent);
    }
    return result;
  } catch (...) {
    // An exception that leaves the prepare export also ends here. The cancelled flag then keeps
    // what RequestCancel made of it.
    messages.Error("Unable to locate and/or load the claim prepare library. " + std::string(kNothingPrepared) +
                   persistent);
    return kPrepareCallFailed;
  }
}

int CallPrepareLibrary(const core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                       PrepareProgress& progress, common::TPrepareClaimsRequest& request) {
  return CallPrepareLibrary(core, family, messages, progress, request, core.programFolder());
}

}  // namespace prepare::run

// Posting the claim status responses of an archived 277 file onto the
// claims: each response matched to its claim by the claim trace number,
// appended to the claim's request/response history, the claim marked as
// answered, and the posting table kept beside the file as its detail.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"

namespace core {
class Core;
}

namespace responses {

// 0 done (stored as an empty text), 1 cancelled, 3 no claim; 2 has its own
// text per row; anything else "Unknown error ...".
void ClaimStatusPostingResultText(int code, std::string& text);

// What the posting uses of the world; tests stand in for parts of it.
struct PostingServices {
  // Runs the import run of the 277 report program and waits.
  std::function<bool(const core::Core& core, const std::string& commandLine, std::uint32_t timeoutMs,
                     std::uint32_t& exitCode)>
      run;
  // Called before each write: "posting" (a row of the posting table),
  // "claim" (the claim's mark), "history" (its history row) and "detail"
  // (the detail copy that marks the file posted).
  std::function<void(const char* step)> beforeWrite;
};
PostingServices DefaultPostingServices();

// Posts every response of one archived 277 file. True when the posting
// completed (skipped responses included). The caller holds the claim status
// lock. Messages go to the activity log and are shown when interactive.
// A posting that stopped part way is completed by the next one: a response
// already in its claim's history from this same file is not posted again,
// and only the detail copy, written last, marks the file posted.
bool PostClaimStatusResponseFile(core::Core& core, platform::UserInteraction& interaction,
                                 const PostingServices& services, bool isInstitutional,
                                 const std::string& archiveName, bool interactive);
bool PostClaimStatusResponseFile(bool isInstitutional, const std::string& archiveName, bool interactive);

// Lets the 277 archive load post the files it archives.
void InstallClaimStatusPosting();

}  // namespace responses

// How many claims refer to a provider row: the claims of one folder read
// claim by claim with a seek into the child table (institutional claim
// payers, professional service lines), by claim location; the claim
// archive folders; and the whole check the delete confirmation runs, with
// its question, its archive lock and its result text.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace reference::parties::providers {

struct ProviderUsageCounts {
  int PreTransmit = 0;  // "CL"
  int Transmitted = 0;  // "TR"
  int Paid = 0;         // any other location
  int Processed = 0;
  bool Any() const { return PreTransmit > 0 || Transmitted > 0 || Paid > 0; }
};

// A negative engine result while moving through the claims.
class ProviderUsageAbort : public std::runtime_error {
 public:
  explicit ProviderUsageAbort(int code) : std::runtime_error("provider usage aborted"), Code(code) {}
  int Code;
};

class ProviderUsageCounter {
 public:
  ProviderUsageCounter(std::int32_t recSeq, bool institutional) : recSeq_(recSeq), institutional_(institutional) {}

  ProviderUsageCounts Counts;
  int LastResult = 0;
  bool CancelRequested = false;
  // Every ten claims processed (the window shows the count and lets
  // messages run: a Cancel click is seen here).
  std::function<void(int processed)> OnProgress;

  // One claims folder (ending in '/'); current: the data folder, whose
  // tables may already be open in the engine context under their alias.
  // False when a table could not be opened (its message is in Failure).
  // Throws ProviderUsageAbort on an engine error while moving.
  bool CountFolder(CODE4 engine, bool current, const std::string& folder);
  std::string Failure;

 private:
  std::int32_t recSeq_;
  bool institutional_;
};

// The archive folders (each ending in '/'): subfolders of "archub92" or
// "arch1500" in the data folder that hold both claim files of the kind.
std::vector<std::string> ListClaimArchiveFolders(const std::string& dataDir, bool institutional);

// The whole check of the confirmation window, without the window.
struct ProviderUsageCheckServices {
  CODE4 Engine = 0;
  std::string DataDir;
  bool RequireExclusiveClaimArchiveAccess = true;
  std::function<int()> AcquireArchiveLock;  // >= 0 granted
  std::function<void()> ReleaseArchiveLock;
  std::function<void(int processed)> Progress;  // may request the cancel
};

class ProviderUsageCheck {
 public:
  ProviderUsageCheck(std::int32_t recSeq, bool institutional, ProviderUsageCheckServices services);
  // Runs it: asks about the archives, takes the lock, counts, and shows the
  // result box (or the error). False when no result box followed.
  bool Run();
  void RequestCancel() { counter_.CancelRequested = true; }
  const ProviderUsageCounts& Counts() const { return counter_.Counts; }
  const std::string& ResultText() const { return result_; }

 private:
  ProviderUsageCounter counter_;
  bool institutional_;
  ProviderUsageCheckServices services_;
  std::string result_;
};

// The result box's text.
std::string ProviderUsageResultText(const ProviderUsageCounts& counts, bool cancelled, bool archivesLeftOut,
                                    const std::string& incompleteFolder);

}  // namespace reference::parties::providers

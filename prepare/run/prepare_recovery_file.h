// The recovery marker of a run (BCPREPPR.CFG / BSPREPPR.CFG in the data
// folder): an INI file with the section PREPARE that exists while the run may
// have changed something. Besides the run's request it carries what the
// recovery needs to put the data back: the submitter's serial and file
// sequence as they were before the run and as the library moved them on, the
// transmission log file name once it is known, and the split folder with the
// files it held before the split and those the split added. It is rewritten
// whole through a temporary file and a rename each time.
#pragma once

#include <string>
#include <vector>

namespace core {
class Core;
}
namespace common {
struct TPrepareClaimsRequest;
}

namespace prepare::run {

struct PrepareFamily;
class PrepareMessageSink;

inline constexpr const char* kRecoverySection = "PREPARE";

inline constexpr const char* kRunEndedKey = "RunEnded";

std::string PrepareRecoveryFilePath(const core::Core& core, const PrepareFamily& family);
bool PrepareRecoveryFileExists(const core::Core& core, const PrepareFamily& family);
// A marker of a run that did not reach its end: one the site keeps after
// the end (PrepareUB92LeaveStatusFile) says RunEnded=1 and needs no recovery.
bool InterruptedPrepareRunMarkerExists(const core::Core& core, const PrepareFamily& family);

class PrepareRecoveryFile {
 public:
  PrepareRecoveryFile(core::Core& core, const PrepareFamily& family, const common::TPrepareClaimsRequest& request);

  // Takes the serial and file sequence of the request as they were read from
  // the default submitter, before the library moves them on.
  void RememberSubmitterSequence();

  // Deletes an old marker and writes the new one; reported on failure.
  bool Create(PrepareMessageSink& messages);
  // Rewrites the marker with the log file name of the request and the serial
  // and file sequence the library moved on to.
  bool RecordLogFileName();
  // Before the split runs: its folder and the files already there, so that
  // a run killed during the split still tells which files are its own.
  bool RecordSplitStart(const std::string& folder, const std::vector<std::string>& present);
  // Rewrites the marker with the split folder and the files the split added.
  bool RecordSplitFiles(const std::string& folder, const std::vector<std::string>& added);
  // Deletes the marker, or marks it ended when the site keeps it; reported
  // on failure.
  bool Remove(PrepareMessageSink& messages);

 private:
  bool Write();
  bool ended_ = false;

  core::Core& core_;
  const PrepareFamily& family_;
  const common::TPrepareClaimsRequest& request_;
  int serial_ = 0, fileSequence_ = 0;
  int preparedSerial_ = 0, preparedFileSequence_ = 0;
  bool created_ = false, splitPending_ = false;
  std::string logFileName_, splitFolder_;
  std::vector<std::string> splitFiles_, splitPresent_;
};

}  // namespace prepare::run

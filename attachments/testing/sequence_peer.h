// A second workstation of the attachment tests: its own process, engine
// and access-lock state on the tests' folders, driven over standard input
// by lines "COMMAND N"; "quit" ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/access_lock.h"
#include "core/core_state.h"

namespace attachments::testing {

class PeerWorkstation {
 public:
  // The peer's folders (DATA_DIR SERVER_DIR) and its user session.
  PeerWorkstation(const char* dataDir, const char* serverDir);
  bool registered() const { return registered_; }

  // A document's program services: errors to standard error, the sequence
  // lock the access-lock file's.
  template <class Services>
  Services services() {
    Services s;
    s.reportDatabaseError = [](std::string_view m) { ReportError(m); };
    s.showError = s.reportDatabaseError;
    s.sequenceLock.acquire = [this] { return access.AcquireDocumentSequenceLock(false) >= 0; };
    s.sequenceLock.release = [this] { access.ReleaseDocumentSequenceLock(); };
    return s;
  }

  core::Core core;
  core::UserAccessControl access{core};

 private:
  static void ReportError(std::string_view message);
  bool registered_ = false;
};

// Answers "ready", then each command line with answer(command, number), or
// "-1" when that throws; returns the process's exit code.
int ServePeerCommands(const std::function<std::string(const std::string& command, long number)>& answer);

}  // namespace attachments::testing

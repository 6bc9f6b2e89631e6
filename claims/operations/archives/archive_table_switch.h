// The claim tables switched to the open archive for one action on an
// archived claim (view, purge, payments, status history, print). The record
// sets and the claim forms find their tables by engine alias, so for the
// length of the action the archive's header answers to the current header's
// name ("BCCLAIM" / "BSCLAIM"), the current header to "BZCLAIM", and the
// archive's child tables are open under their own names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace claims::operations::archives {

// Runs action only when toArchive succeeds, and calls back after it (also
// when it throws). False when the action did not run.
bool RunSwitchedToArchive(const std::function<bool()>& toArchive, const std::function<void()>& back,
                          const std::function<void()>& action);

class ClaimArchiveTableSwitch {
 public:
  using TableOpener = std::function<DATA4(CODE4 code, const std::string& path)>;

  // folder: the archive folder; archiveHeader: its header, open under
  // "BXCLAIM" in the session code.
  ClaimArchiveTableSwitch(CODE4 code, bool institutional, std::string folder, DATA4 archiveHeader);
  ~ClaimArchiveTableSwitch();  // switches back when still switched
  ClaimArchiveTableSwitch(const ClaimArchiveTableSwitch&) = delete;
  ClaimArchiveTableSwitch& operator=(const ClaimArchiveTableSwitch&) = delete;

  // False when any step fails; the tables are then switched back already.
  bool SwitchToArchive();
  void SwitchBack();
  bool Switched() const { return switched_; }

  // Runs action only when the switch succeeds, and always switches back
  // after (also when it throws). False when the action did not run.
  bool Run(const std::function<void()>& action);

  // Opens an archive child table (d4open by default); tests make it fail.
  TableOpener openTable;

 private:
  struct Child {
    DATA4 data = 0;
    INDEX4 index = 0;
  };

  CODE4 code_;
  bool institutional_;
  std::string folder_;
  DATA4 archiveHeader_;
  std::vector<DATA4> movedCurrent_;  // the current header's handles, renamed aside
  std::vector<Child> children_;
  bool switched_ = false;
};

}  // namespace claims::operations::archives

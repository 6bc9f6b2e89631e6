// The ANSI 270 prepare run of one claim type below its window: the process
// table built from the clean requests, the eligibility library called, the
// sent requests moved to location "TR", and the table kept for the reports.
// Everything it says goes through its host (activity log, boxes, progress).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dated_rules.h"
#include "common/request_file_journal.h"
#include "eligibility/library/ansi_version.h"
#include "eligibility/library/eligibility_records.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/interaction.h"

namespace eligibility {

// What the institutional and professional runs differ in.
struct EligibilityPrepareKind {
  bool institutional = true;
  const char* word;           // "Institutional" / "Professional"
  const char* requestTable;   // BCELGRQ / BSELGRQ
  const char* processTable;   // BCELIGPR / BSELIGPR
  const char* activityLog;    // BCCLMACT.LOG / BSCLMACT.LOG
  char submitterType;         // 'U' / '1'
  const char* medicareLob;    // "MCA" / "MCB"
};
const EligibilityPrepareKind& EligibilityPrepareKindOf(bool institutional);

// The settings of the claim type the run reads, and the advice texts.
struct EligibilityPrepareSettings {
  bool ignorePayerExtension = true;
  bool disallowMultipleMedicarePayers = true;
  bool directToCms = false;
  std::string restrictedLobsAndPayers;      // Prepare...RestrictedLOBsAndPayers
  std::string separatePrepareSubmitters;    // the separate-prepare submitter list
  std::vector<std::string> lobCodes;        // the claim type's LOB list (without Medigap)
  common::TPrepare5010ControlList versionRules;  // the claim type's 270 rule list
  bool separateFile = false, separateAddenda = false;
  std::string supportSentence, consistencySentence, exitAdvice;
};

// Where the run's words and waits go.
class EligibilityPrepareHost {
 public:
  virtual ~EligibilityPrepareHost() = default;
  // A line of the claim type's activity log.
  virtual void Log(std::string_view text) = 0;
  // A box with an OK button; its text is logged too.
  virtual void Show(std::string_view text, platform::MessageKind kind) = 0;
  // A yes/no question; its text is logged too.
  virtual bool AskYesNo(std::string_view text) = 0;
  virtual void Status(std::string_view text) = 0;
  virtual void Progress(const TEligibilityPrepareStatus& status) = 0;
  // Lets the window repaint and take a Cancel click.
  virtual void Breathe() = 0;
  // The Cancel button stops the library while armed.
  virtual void ArmLibraryCancel(bool armed) = 0;
  // The next start rebuilds the indexes.
  virtual void MarkDatabaseError() = 0;
};

struct TRestrictedPrepareViolationInfo {
  bool Found = false;
  std::string LOB, PayerID;
};

struct TSeparateFilePrepareAnsiVersionInfo {
  bool Chosen = false;
  std::string AnsiVersion;
};

struct EligibilityPrepareFolders {
  std::string data, server, install, program;  // '/' separators, closing '/'
};

// The journal of the kind's run in the data folder: while it is there, the
// request file and the moves to "TR" are one change not yet committed.
std::string EligibilityPrepareJournalPath(const EligibilityPrepareKind& kind, const std::string& dataDir);

// Rolls back a run of the kind that died after it began to write its request
// file: the requests it moved go back to "EL" as they were, and the file it
// wrote goes. requestTable: an open request table. A run still going
// elsewhere is left alone. Each request put back is logged through log. A
// journal naming anything but a request file in serverDir is set aside
// untouched, and the log says what it named.
common::DeadRunRecovery RecoverInterruptedEligibilityPrepare(const EligibilityPrepareKind& kind, CODE4 session,
                                                             DATA4 requestTable, const std::string& dataDir,
                                                             const std::string& serverDir,
                                                             const std::function<void(std::string_view)>& log);

class EligibilityPrepareRun {
 public:
  // requestTable: the caller's open request table (its tag is restored at the end).
  EligibilityPrepareRun(const EligibilityPrepareKind& kind, const EligibilityPrepareSettings& settings,
                        EligibilityPrepareHost& host, CODE4 session, DATA4 requestTable,
                        EligibilityPrepareFolders folders);

  // The request record filled by the window; true when the run completed.
  bool RunEligibilityRequestPrepare(TEligibilityPrepareRequest& request);

  bool BuildEligibilityProcessTable(TEligibilityPrepareRequest& request, bool& multipleMedicarePayers,
                                    TRestrictedPrepareViolationInfo& violation,
                                    TSeparateFilePrepareAnsiVersionInfo& versionChoice);
  std::int32_t CallEligibilityRequestLibrary(TEligibilityPrepareRequest& request);
  bool UpdateEligibilityRequestDetails(TEligibilityPrepareRequest& request);
  bool FinishEligibilityProcessTable(TEligibilityPrepareRequest& request, bool keepTable);

  // Cancel pressed: the library is stopped while it runs; the run counts as
  // cancelled unless the library has already finished.
  void Cancel();
  bool Cancelled() const { return cancelled_; }

  std::string ProcessTablePath() const;
  std::string RequestFilePath(const TEligibilityPrepareRequest& request) const;

 private:
  void abortText();
  // Puts back the requests the run moved and removes its file.
  bool rollBackRun();

  const EligibilityPrepareKind& kind_;
  const EligibilityPrepareSettings& settings_;
  EligibilityPrepareHost& host_;
  CODE4 session_;
  DATA4 requests_;
  EligibilityPrepareFolders folders_;
  bool cancelled_ = false;
  bool libraryRunning_ = false;
  bool libraryDone_ = false;
  // Open from before the library writes the file until the moves commit.
  common::RequestFileJournal journal_;
};

}  // namespace eligibility

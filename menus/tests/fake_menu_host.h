// A host of the claims menus for tests: records what the menu starts; each
// call may be made to throw, to refuse a lock, or to run a nested action
// while it is "on screen".
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/settings_catalogue.h"
#include "eligibility/medicare_hets.h"
#include "menus/claim_menu_controller.h"
#include "prepare/run/process_table.h"

namespace claims::operations::menus::testing {

// The settings as a new installation has them.
inline core::Settings defaultSettings() {
  core::Settings s;
  // A setting with no catalogue entry keeps whatever constructing Settings gave it, since only
  // catalogue entries are applied here.
  for (const core::SettingEntry& e : core::settingsCatalogue()) core::applySettingDefault(e, s);
  return s;
}

// Records what the menu starts; each call may be made to throw, to refuse
// a lock, or to run a nested action while it is "on screen".
struct FakeHost : ClaimMenuHost {
  // In call order, with arguments appended to the name, so a test has to compare the whole string,
  // such as "LockRoster:7".
  std::vector<std::string> calls;
  // Matched against the whole recorded string, suffix included, and only for methods that go
  // through call(). Those that push straight onto calls, such as ReleaseLock or UnlockRoster,
  // ignore this set.
  std::set<std::string> failing;                 // calls that throw
  std::set<MenuLock> refused;                    // locks held elsewhere
  // A release without an acquisition leaves -1, which anyLockHeld() also reports.
  std::map<MenuLock, int> held;                  // acquisitions minus releases
  std::set<std::uint8_t> alreadyOpen;            // slots someone else opened
  std::set<std::string> missingTables;           // aliases the probe cannot read
  std::set<std::string> files;                   // files that exist
  // Must never be empty, because EnterClaim reads the front unconditionally. The last value stays:
  // {3, 0} answers 3, then 0 from then on.
  std::vector<long> claimsEntered{0};            // EnterClaim's answers, in turn
  // Each answer is used once. When the list has run out, an entry answers false and a response
  // answers true.
  std::vector<bool> hetsEntries, hetsResponses;  // the HETS loop's answers, in turn
  bool printerReady = true, setupOk = true, signedOn = true, programFound = true;
  std::optional<int> attachmentType;
  int newRoster = 0;
  std::optional<std::string> rosterStatus = "CLN";
  bool queueEmpty = false;
  std::function<void()> during;  // runs inside the next action that shows something
  std::string parsedCommand;
  std::vector<ProgramStart> started;
  std::vector<LastRunReport> reports;

  // The name is recorded before the throw, so a failed call still shows in calls. A throw also
  // leaves during pending for the next call that succeeds.
  void call(const std::string& name) {
    calls.push_back(name);
    if (failing.count(name)) throw std::runtime_error(name + " failed");
    if (during) {
      // Moved out and cleared before it runs, because the nested action usually comes back through
      // call() and would otherwise start itself again. The explicit nullptr is needed since a
      // moved-from std::function has no guaranteed state.
      auto nested = std::move(during);
      during = nullptr;
      nested();
    }
  }
  bool has(const std::string& name) const { return std::count(calls.begin(), calls.end(), name) > 0; }
  bool anyLockHeld() const {
    return std::any_of(held.begin(), held.end(), [](const auto& h) { return h.second != 0; });
  }

  bool OpenSharedTable(std::uint8_t slot) override {
    // The slot is promoted to int, so slot 5 is recorded as "open:5" and not as a character.
    calls.push_back("open:" + std::to_string(slot));
    return !alreadyOpen.count(slot);
  }
  void CloseSharedTable(std::uint8_t slot) override { calls.push_back("close:" + std::to_string(slot)); }
  void EndInterruptedImportRuns() override { calls.push_back("endInterrupted"); }
  int AcquireLock(MenuLock lock, bool warn) override {
    // Recorded before the refusal is decided, so refused attempts appear too. The entry does not
    // say which lock was asked for; held does.
    calls.push_back(std::string("acquire") + (warn ? "+warn" : ""));
    // A refusal leaves held untouched, so the caller must not release after it.
    if (refused.count(lock)) return -4;
    ++held[lock];
    return 0;
  }
  void ReleaseLock(MenuLock lock) override {
    calls.push_back("release");
    --held[lock];
  }
  void ImportClaims() override { call("ImportClaims"); }
  long EnterClaim() override {
    call("EnterClaim");
    // Read only after call() returns: a throw uses up no answer, and a nested EnterClaim takes its
    // answer first. With {5, 7} the nested one gets 5 and the outer one 7.
    const long n = claimsEntered.front();
    if (claimsEntered.size() > 1) claimsEntered.erase(claimsEntered.begin());
    return n;
  }
  void ShowClaimList() override { call("ShowClaimList"); }
  void ProcessClaims(bool interactive, bool details) override {
    // The flags are written as digits: interactive without details gives "ProcessClaims:10".
    call("ProcessClaims:" + std::to_string(interactive) + std::to_string(details));
  }
  bool RunPrepareSetup(common::TPrepareClaimsRequest&, prepare::run::TLocalPrepareClaimsInfo& info) override {
    call("RunPrepareSetup");
    // A mark that ExecutePrepare records, so "ExecutePrepare:SETUP" proves that the info filled in
    // here was passed on. It is set even when setupOk is false.
    info.UserIDFilter = "SETUP";
    return setupOk;
  }
  void ExecutePrepare(common::TPrepareClaimsRequest&, prepare::run::TLocalPrepareClaimsInfo& info) override {
    call("ExecutePrepare:" + info.UserIDFilter);
  }
  void ReverseClaimImport() override { call("ReverseClaimImport"); }
  void ShowTransmitLog() override { call("ShowTransmitLog"); }
  void ShowAcknowledgmentLog() override { call("ShowAcknowledgmentLog"); }
  void ShowClaimStatusResponseLog() override { call("ShowClaimStatusResponseLog"); }
  void ShowEligibilityResponseLog() override { call("ShowEligibilityResponseLog"); }
  void RunEligibilityPrepare() override { call("RunEligibilityPrepare"); }
  void RunClaimStatusRequestPrepare() override { call("RunClaimStatusRequestPrepare"); }
  bool ClaimStatusQueueEmpty() override { return queueEmpty; }
  void RunSilentReportArchive(const std::string& command, bool checkMailbox) override {
    call("RunSilentReportArchive:" + command + (checkMailbox ? "+mailbox" : ""));
  }
  void LoadEligibilityResponseArchive() override { call("LoadEligibilityResponseArchive"); }
  void ShowEligibilityRequestList() override { call("ShowEligibilityRequestList"); }
  void EnterPlanOfCare() override { call("EnterPlanOfCare"); }
  void ShowPlanOfCareList() override { call("ShowPlanOfCareList"); }
  std::optional<int> SelectMedicalAttachmentType() override {
    call("SelectMedicalAttachmentType");
    return attachmentType;
  }
  void EnterMedicalAttachment(int type) override { call("EnterMedicalAttachment:" + std::to_string(type)); }
  void ShowMedicalAttachmentList() override { call("ShowMedicalAttachmentList"); }
  bool SignOnUser() override {
    call("SignOnUser");
    return signedOn;
  }
  bool EnterMedicareHETSRequest(eligibility::TMedicareHETSRequestInfo& info) override {
    // Records the ID as it arrived, before it is overwritten below. Two entries sharing one blank
    // info give "EnterHETS:" and then "EnterHETS:KEPT"; a fresh info would show no "KEPT".
    call("EnterHETS:" + info.SubscriberID);
    info.SubscriberID = "KEPT";  // what the user keyed survives to the next entry
    const bool answer = !hetsEntries.empty() && hetsEntries.front();
    if (!hetsEntries.empty()) hetsEntries.erase(hetsEntries.begin());
    return answer;
  }
  bool ShowMedicareHETSResponse(eligibility::TMedicareHETSRequestInfo&) override {
    call("ShowHETS");
    const bool answer = hetsResponses.empty() || hetsResponses.front();
    if (!hetsResponses.empty()) hetsResponses.erase(hetsResponses.begin());
    return answer;
  }
  int EnterNewRoster() override {
    call("EnterNewRoster");
    return newRoster;
  }
  std::optional<std::string> LockRoster(int n) override {
    call("LockRoster:" + std::to_string(n));
    return rosterStatus;
  }
  void GenerateRosterClaims(int n) override { call("GenerateRosterClaims:" + std::to_string(n)); }
  // Bypasses call(), so the unlock can neither throw nor run the nested action.
  void UnlockRoster() override { calls.push_back("UnlockRoster"); }
  void ShowRosterList() override { call("ShowRosterList"); }
  bool CheckDefaultPrinter() override { return printerReady; }
  std::optional<TDateTime> ProbeWorkTable(const WorkTableProbe& probe) override {
    // Comes first, so a missing alias wins over the fixed times below. Those differ by whole days,
    // which lets a test tell from the time which group of probes it came from.
    if (missingTables.count(probe.alias)) return std::nullopt;
    if (probe.alias == "BCIMPPR" || probe.alias == "BSIMPPR") return 46000.0;
    if (probe.tag == "ELIST") return 46001.0;
    return 46002.0;
  }
  void PreviewLastRunReport(const LastRunReport& report) override {
    // Stored before call(), so the report can be examined even when the preview is made to throw.
    reports.push_back(report);
    call("PreviewLastRunReport");
  }
  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  // Only recorded: files is unchanged, so FileExists still answers true for the path.
  void DeleteFile(const std::string& path) override { calls.push_back("delete:" + path); }
  void OpenDocument(const std::string& path) override { calls.push_back("open:" + path); }
  bool ParseProgramCommand(const std::string& command, std::string& program, std::string& parameters,
                           int& show) override {
    parsedCommand = command;
    // Splits at the first blank: "view a b" gives program "view" and parameters "a b". Without a
    // blank, find returns npos and substr takes the whole command as the program.
    const std::size_t blank = command.find(' ');
    program = command.substr(0, blank);
    parameters = blank == std::string::npos ? "" : command.substr(blank + 1);
    show = 3;
    // The outputs are filled in even when the answer is false.
    return programFound;
  }
  void StartProgram(const ProgramStart& start) override {
    started.push_back(start);
    calls.push_back("StartProgram");
  }
};

}  // namespace claims::operations::menus::testing

/*
 * Builds the control table of the generation dialog and drives one billing run. GenerateClick
 * confirms and fills the request head, run resets the counts and writes the log, and callLibrary
 * holds the roster's header record while the runner loads and calls the library. During that call
 * the library reports through progressCallback to Progress, which writes the totals into the view.
 * The request belongs to the caller and is shared with the library; the counts left in it decide
 * which report button appears afterwards.
 */
#include "roster/generation/roster_generation.h"

#include <exception>
#include <memory>
#include <utility>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/number_text.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/interaction/interaction.h"
#include "roster/document/roster_document.h"
#include "roster/library/roster_library.h"
#include "roster/lines/roster_line_fields.h"

namespace rosterbilling {

namespace fw = claims::framework;

namespace {

fw::ControlSpec control(const char* name, fw::ControlClass cls, const char* parent, fw::GridPlace place,
                        const char* caption = "") {
  fw::ControlSpec s;
  s.name = name;
  s.cls = cls;
  s.parent = parent;
  s.place = place;
  s.caption = caption;
  return s;
}

fw::ControlTable build() {
  using C = fw::ControlClass;
  fw::ControlTable t(kGenerationFormName);
  t.add(control(kRosterMessage, C::Label, "", {0, 0, 1, 4}, "Roster Generation Progress"));
  t.add(control("pnlProgress", C::Panel, "", {1, 0, 1, 4}));
  t.add(control("grpTotals", C::Panel, "", {2, 0, 1, 4}, " Roster Claim Totals "));
  t.add(control("lblCount", C::Label, "grpTotals", {0, 1}, "Count"));
  t.add(control("lblDollars", C::Label, "grpTotals", {0, 2}, "Dollar Value"));
  t.add(control("lblGenerated", C::Label, "grpTotals", {1, 0}, "Generated Claims"));
  t.add(control("lblRejected", C::Label, "grpTotals", {2, 0}, "Rejected Claims"));
  // Row and column match the heading labels above: GeneratedDollars at row 1, column 2 sits beside
  // "Generated Claims" and under "Dollar Value".
  const struct {
    const char* name;
    int row, column, length;
  } totals[] = {{"GeneratedClaims", 1, 1, 7}, {"GeneratedDollars", 1, 2, 11}, {"RejectedClaims", 2, 1, 7},
                {"RejectedDollars", 2, 2, 11}};
  for (const auto& e : totals) {
    fw::ControlSpec s = control(e.name, C::Edit, "grpTotals", {e.row, e.column});
    s.length = e.length;
    t.add(s);
  }
  const std::pair<const char*, const char*> buttons[] = {{kBtnViewResults, "&View Results"},
                                                         {kBtnViewErrors, "View &Rejects"},
                                                         {kBtnGenerate, "&Generate"},
                                                         {kBtnGenerationClose, "&Close"}};
  int column = 0;
  for (const auto& [name, caption] : buttons) {
    // Array order sets the place: View Results takes column 0 and Close column 3 of grid row 3.
    fw::ControlSpec b = control(name, C::Button, "", {3, column++}, caption);
    b.tabOrder = fw::ControlTable::kNextTabOrder;
    b.handlers = fw::hrClick;
    t.add(b);
  }
  return t;
}

// The stored support text wins; only when it is empty is one composed from the settings.
std::string advice() {
  std::string text = core::globalLists().SupportPersistText;
  return text.empty() ? core::ComposeSupportPersistText(core::settings()) : text;
}

std::string money(double amount) { return platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", amount); }

// The user pointer is the RosterGeneration that callLibrary passes as this, so the cast holds only
// for that caller. A null in either argument drops the report.
void progressCallback(void* user, roster::TRosterStatusInfo* status) {
  if (user && status) static_cast<RosterGeneration*>(user)->Progress(*status);
}

// A field the table does not have reads as empty text, which makes waiting() refuse the roster
// instead of failing.
std::string fieldText(DATA4 d, const char* name) {
  const FIELD4 f = d4field(d, name);
  return f ? TrimText(f4str(f)) : std::string();
}

// The roster read again under its header lock: the caller's lock when the
// request carries the caller's handle (its position is kept), else one taken
// here on the shared table and handed to the library. Released at the end
// of the call.
class RosterHold {
 public:
  RosterHold(roster::TRosterClaimsRequest& request, dbaccess::TCBTable* shared) : request_(request) {
    const std::int32_t number = request.RosterNumber;
    const auto handle = static_cast<DATA4>(static_cast<std::int32_t>(request.RosterTableHandle));
    if (handle != 0) {
      // Each early return leaves eligible_ false, so a missing record or a failed refresh counts
      // as a refusal. The refresh rereads the record, so that the status tested is the stored one
      // and not a buffered copy.
      if (d4recNo(handle) <= 0 || d4refreshRecord(handle) != 0) return;
      // The caller's table is not moved, so its current record must already be the requested
      // roster; the number is compared to prove it.
      eligible_ = d4field(handle, "R_ROSTER") && f4long(d4field(handle, "R_ROSTER")) == number && waiting(handle);
      return;
    }
    if (!shared) return;
    // A scope left on the shared table could hide the roster from the seek.
    shared->ClearScope();
    shared->SetTag(kTagRoster);
    if (!shared->Seek(std::to_string(number)) || !shared->RecordLock()) return;
    // Set as soon as the lock is held and before the refresh, so that the destructor unlocks even
    // when the refresh fails.
    own_ = shared;
    const DATA4 d = shared->DataHandle();
    // Read after locking: a status read earlier could have been changed by another user before the
    // lock was taken.
    if (d4refreshRecord(d) != 0) return;
    eligible_ = waiting(d);
    request.RosterTableHandle = static_cast<std::int32_t>(d);
  }
  // Undoes only what this object took. Clearing the handle matters because a later hold would
  // otherwise take it for the caller's own and skip the lock.
  ~RosterHold() {
    if (!own_) return;
    own_->Unlock();
    request_.RosterTableHandle = 0;
  }
  // A copy would unlock the record and clear the handle a second time.
  RosterHold(const RosterHold&) = delete;
  RosterHold& operator=(const RosterHold&) = delete;
  bool eligible() const { return eligible_; }

 private:
  static bool waiting(DATA4 d) {
    const std::string status = fieldText(d, "R_STATUS");
    return fieldText(d, "R_LOCATION") == kLocationRosterList &&
           (status == kStatusClean || status == kStatusErrors);
  }
  roster::TRosterClaimsRequest& request_;
  dbaccess::TCBTable* own_ = nullptr;
  bool eligible_ = false;
};

}  // namespace

// The function is empty until one is assigned through this reference, and calling an empty
// std::function throws.
RosterGenerationDialog& RosterGenerationDialogs() {
  static RosterGenerationDialog dialog;
  return dialog;
}

const fw::ControlTable& RosterGenerationControls() {
  static const fw::ControlTable table = build();
  return table;
}

// The folder is moved into the returned function, which therefore does not depend on the caller's
// string. Each call loads the library anew.
RosterClaimsRunner LibraryClaimsRunner(std::string programFolder) {
  return [folder = std::move(programFolder)](roster::TRosterClaimsRequest& request,
                                             roster::TRosterStatusCallback callback, void* user) {
    RosterClaimsCall call;
    std::string why;
    platform::DynamicLibrary library =
        platform::DynamicLibrary::load(folder, kRosterLibraryName, kRosterLibraryFolder, why);
    if (!library.isLoaded()) {
      call.bound = RosterClaimsCall::Bound::notLoaded;
      return call;
    }
    std::string ignored;
    auto* generate = library.function<RosterLibrary::ClaimsExport>("Generate1500RosterClaims", ignored);
    auto* message = library.function<RosterLibrary::MessageExport>("GetRosterStatusMessage", ignored);
    if (!generate || !message) {
      call.bound = RosterClaimsCall::Bound::missingExports;
      return call;
    }
    call.code = generate(&request, callback, user);
    // Code 13 gets no status text because callLibrary words that case itself.
    if (call.code != 0 && call.code != 13) {
      const char* text = message(call.code);
      // Copied into a string while the library is still loaded; its pointer must not be used after
      // the unload.
      call.statusMessage = text ? text : "";
    }
    return call;  // the library is freed here
  };
}

// Both references are kept, so view and request must outlive this object. The runner set here is a
// default that can be replaced before GenerateClick.
RosterGeneration::RosterGeneration(fw::FormView& view, roster::TRosterClaimsRequest& request)
    : view_(view), request_(request) {
  view_.setValue(kRosterMessage, "Roster Generation Progress");
  view_.setVisible(kBtnViewResults, false);
  view_.setVisible(kBtnViewErrors, false);
  for (const char* c : {"GeneratedClaims", "RejectedClaims", "GeneratedDollars", "RejectedDollars"})
    view_.setReadOnly(c, true);
  runner = LibraryClaimsRunner(core::core().programFolder());
}

void RosterGeneration::log(const std::string& text) const {
  core::WriteActivityLog(core::kProfessionalActivityLog, text);
}

void RosterGeneration::fail(const std::string& text) {
  log(text);
  platform::currentInteraction().message(text, platform::MessageKind::error);
}

void RosterGeneration::GenerateClick() {
  // A started run hides Generate and nothing here shows it again, so the visibility test limits
  // each object to one confirmed run.
  if (busy_ || running_ || !view_.visible(kBtnGenerate)) return;
  // Set before the question, so that a second click arriving while it is open is ignored.
  // Cancelling clears it and leaves Generate available.
  busy_ = true;
  if (platform::currentInteraction().confirm(kStartQuestion, platform::MessageKind::confirmation,
                                             platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok) {
    busy_ = false;
    return;
  }
  view_.setVisible(kBtnGenerate, false);
  view_.setEnabled(kBtnGenerationClose, false);
  running_ = true;
  const core::Core& c = core::core();
  request_.Head.DataDir.Set(c.folders.DataDir);
  request_.Head.ProgramDir.Set(c.programFolder());
  request_.Head.ServerDir.Set(c.folders.ServerDir);
  request_.Head.InstallDir.Set(c.folders.InstallDir);
  request_.Head.CodeBaseHandle = static_cast<std::int32_t>(c.CodeBaseSession);
  request_.CenturyDatePivotYear = static_cast<std::int32_t>(c.settings.CenturyDatePivotYear);
  // Cut to ten characters: "ADMINISTRATOR" is passed as "ADMINISTRA".
  request_.UserID.Set(c.SessionUserID.substr(0, 10));
  run();
  running_ = false;
  view_.setEnabled(kBtnGenerationClose, true);
  // At most one report button appears: 12 generated and 0 rejected shows the results, 12 and 3
  // shows the rejects, 0 and 0 shows neither.
  view_.setVisible(kBtnViewResults, request_.ClaimsGenerated > 0 && request_.LinesRejected == 0);
  view_.setVisible(kBtnViewErrors, request_.LinesRejected > 0);
  busy_ = false;
}

void RosterGeneration::run() {
  log("");
  log("Starting Professional roster billing claim generation");
  request_.RunDateTime = platform::delphi::Now();
  // The button choice in GenerateClick reads these counts even when the library was never called,
  // so values from an earlier use must not remain.
  request_.ClaimsGenerated = 0;
  request_.LinesRejected = 0;
  // Opened before callLibrary, which looks the shared table up, and closed only after it returns,
  // when the hold has released its lock. A false answer here leaves the table open at the end.
  const bool opened = core::OpenSharedTable(core::kSharedBSRoster);
  result_ = callLibrary();
  if (result_ == 0) {
    log("Professional roster billing claim generation results:");
    log(" Generated " + std::to_string(request_.ClaimsGenerated) + " claims valued at $" +
        money(request_.AmountGenerated));
    log("  Rejected " + std::to_string(request_.LinesRejected) + " claims valued at $" +
        money(request_.AmountRejected));
    successful_ = true;
    view_.setValue(kRosterMessage, "Roster claim generation complete");
  }
  if (opened) core::CloseSharedTable(core::kSharedBSRoster);
  // Failures have already been reported by callLibrary through fail.
  if (!successful_) return;
  if (request_.ClaimsGenerated == 0) {
    const std::string text = "The roster is empty. No claims have been generated.";
    log(text);
    platform::currentInteraction().message(text, platform::MessageKind::warning);
  } else {
    const std::string text = "The roster claim generation operation has completed successfully.";
    log(text);
    platform::currentInteraction().message(text, platform::MessageKind::information);
  }
}

// Returns the library's code, or 1 when the roster is refused, the library cannot be bound or an
// exception is caught.
std::int32_t RosterGeneration::callLibrary() {
  log("Calling Professional roster billing library routine ...");
  try {
    RosterHold hold(request_, core::SharedTable(core::kSharedBSRoster));
    if (!hold.eligible()) {
      fail(kNoLongerEligible);
      return 1;
    }
    const RosterClaimsCall call = runner(request_, &progressCallback, this);
    // Tested before the code, which stays 0 when binding fails and would otherwise look like
    // success.
    switch (call.bound) {
      case RosterClaimsCall::Bound::notLoaded:
        fail("Unable to load roster billing library. " + advice() + " No roster claims have been generated.");
        return 1;
      case RosterClaimsCall::Bound::missingExports:
        fail("Unable to retrieve function addresses from roster billing library. " + advice() +
             " No roster claims have been generated.");
        return 1;
      case RosterClaimsCall::Bound::ok:
        break;
    }
    if (call.code == 13) {
      fail("One or more roster claims from this roster were rejected. No claims have been generated for this "
           "roster. Review the reject report and correct all problems before attempting to generate claims for "
           "this roster again.");
    } else if (call.code == 2 || call.code == 4) {
      // The reversal of a failed run may itself have failed: claims may remain.
      fail("Error during roster claim generation [" + call.statusMessage + "]. " +
           "Please review generated claims manually for " + "accuracy.");
    } else if (call.code != 0) {
      fail("Error during roster claim generation [" + call.statusMessage + "]. " + "No claims have been generated.");
    }
    return call.code;
  } catch (const std::exception&) {
    // Unwinding has already destroyed the hold, so a lock taken there is released before this
    // message appears.
    fail("Unable to locate and/or load the roster billing library. " + advice() +
         " No roster claims have been generated.");
    return 1;
  }
}

void RosterGeneration::Progress(const roster::TRosterStatusInfo& status) {
  progress_.maximum = status.LinesFound;
  progress_.generated = status.ClaimsGenerated;
  progress_.rejected = status.LinesRejected;
  // Each line counts once it is generated or rejected: 7 and 2 put the bar at 9 of LinesFound.
  progress_.position = progress_.generated + progress_.rejected;
  // The amounts arrive as integers scaled by 10,000: 1234500 becomes 123.45.
  progress_.generatedDollars = static_cast<double>(static_cast<std::int64_t>(status.AmountGenerated)) / 10000.0;
  progress_.rejectedDollars = static_cast<double>(static_cast<std::int64_t>(status.AmountRejected)) / 10000.0;
  view_.setValue("GeneratedClaims", std::to_string(progress_.generated));
  view_.setValue("RejectedClaims", std::to_string(progress_.rejected));
  view_.setValue("GeneratedDollars", platform::delphi::FormatFloat("0.00", progress_.generatedDollars));
  view_.setValue("RejectedDollars", platform::delphi::FormatFloat("0.00", progress_.rejectedDollars));
  view_.setValue(kRosterMessage, TrimText(status.Message.Get()));
  // Clicks delivered while messages are processed do no harm to the run: GenerateClick and
  // ViewClick return on busy_, and CloseClick answers false on running_.
  if (processMessages) processMessages();
}

void RosterGeneration::ViewClick(bool results) {
  if (busy_ || reportRunning_ || !showReport) return;
  busy_ = reportRunning_ = true;
  // Clears both flags on every way out, including an exception from showReport; otherwise CanClose
  // would go on refusing.
  struct Done {
    RosterGeneration& g;
    ~Done() { g.busy_ = g.reportRunning_ = false; }
  } done{*this};
  showReport(results);
}

}  // namespace rosterbilling

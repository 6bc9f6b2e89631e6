/*
 * Runs one claim print action from the list: options, printing, optional attachments, and the move
 * of paper claims from CL to TR. Run opens the header table, builds the request, shows the options
 * and turns them into payer codes; it then hands over to runSingle for one claim with one code, or
 * to runMultiple otherwise. A State object carries the request, the flags and the open header
 * table through these steps. Several of its methods work on the current header record, so a seek
 * to the claim has to come first. The gathered flags decide the closing messages and how the list
 * is refreshed.
 */
#include "claims/operations/printing/claim_print_run.h"

#include <algorithm>
#include <set>
#include <utility>

#include "claims/operations/list/actions/claim_action_run.h"
#include "claims/operations/list/actions/claim_list_action_host.h"
#include "claims/operations/printing/claim_print_library.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/recordsets/edit_sessions.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"

namespace claims::operations::printing {
namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

constexpr const char* kStockPaperQuestion =
    "Install stock paper in the claim form printer for claim attachments if necessary. Click the 'OK' button when "
    "the printer is ready to receive the attachments.";
constexpr const char* kPreviewAttachmentsQuestion =
    "Do you want to print the associated attachments for the claim that was just previewed?";
constexpr const char* kFatalPaperWarning =
    "At least one of the printed claims was designated for paper submission but had fatal errors. Such claims are "
    "not eligible for assignment to the 'TR' (transmitted) location and therefore remain in the 'CL' (to be "
    "transmitted) location.";
constexpr const char* kNoEligiblePaperClaims =
    "Based on the specified filter criteria, there are no claims eligible for paper submission at this time.";
constexpr const char* kClaimsCancelled =
    "The claim print operation has been cancelled at the user's request. Not all claims were printed.";
constexpr const char* kAttachmentsCancelled =
    "The claim attachment print operation has been cancelled at the user's request. Not all checked claim "
    "attachments were printed.";

platform::UserInteraction& ui() { return platform::currentInteraction(); }

bool confirmOk(const std::string& text) {
  return ui().confirm(text, MessageKind::confirmation, platform::kOkCancel, Button::ok) == ModalResult::ok;
}

std::string trimmed(dbaccess::TCBTable& t, const char* name) { return common::Trim(t.FieldAsString(name)); }

// The key that orders the claims as the list's sort choice does; texts
// untrimmed and dates as stored, so that the keys line up.
std::string sortKey(dbaccess::TCBTable& t, list::ClaimListSort sort, const std::string& location) {
  const auto raw = [&](const char* name) { return t.FieldAsStringRaw(name); };
  const std::string name = raw("C_PATLNAME") + raw("C_PATFNAME");
  // The second key of the name and PCN orders depends on where the list is: DT_ENTERED at CL,
  // C_PROCDATE at TR and C_SERVFROM elsewhere.
  const std::string date = location == list::kLocationCL   ? raw("DT_ENTERED")
                           : location == list::kLocationTR ? raw("C_PROCDATE")
                                                           : raw("C_SERVFROM");
  switch (sort) {
    case list::ClaimListSort::PatientName: return name + date;
    case list::ClaimListSort::Pcn: return raw("C_PCN") + date;
    case list::ClaimListSort::EntryDate: return raw("DT_ENTERED") + name;
    case list::ClaimListSort::ServiceDate: return raw("C_SERVFROM") + name;
    case list::ClaimListSort::TransmitDate: return raw("C_PROCDATE") + name;
    // No sort choice gives an empty key, so only the claim number that runMultiple appends is left
    // to order by, compared as text: "|10" comes before "|9".
    case list::ClaimListSort::None: break;
  }
  return {};
}

// Orders and also identifies the entries of the set in runMultiple: keys that differ only in case
// count as equal, and the claim number at the end keeps different claims apart.
struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return common::UpperCase(a) < common::UpperCase(b);
  }
};

}  // namespace

common::TClaimPrintRequest BuildClaimPrintRequest(const core::Core& core, bool professional, std::int32_t session,
                                                  platform::delphi::TDateTime started) {
  const core::Settings& s = core.settings;
  common::TClaimPrintRequest r{};
  FillPrintRequestHead(core, session, started, r.Head, r.UserID, r.RequestDateTime, r.ProductVersion);
  // Holds the print method at this stage, 0 for preprinted forms and 1 for the complete image.
  // Later steps reuse the field for payer codes.
  r.PrintCode = (professional ? s.ClaimPrintPreprintedMethod1500 : s.ClaimPrintPreprintedMethod) ? 0 : 1;
  r.PrinterName.Set(professional ? s.ClaimPrintPrinter1500 : s.ClaimPrintPrinter);
  r.FontName.Set(professional ? s.ClaimPrintFontName1500 : s.ClaimPrintFontName);
  r.FontSize = professional ? s.ClaimPrintFontSize1500 : s.ClaimPrintFontSize;
  r.AcrobatExePath.Set(s.AcrobatExePath);
  r.Preview = 0;
  r.MarginTop = professional ? s.ClaimPrintMarginTop1500 : s.ClaimPrintMarginTop;
  r.MarginLeft = professional ? s.ClaimPrintMarginLeft1500 : s.ClaimPrintMarginLeft;
  r.PrintSignatureDate = (professional ? s.ClaimPrintSignatureDate1500 : s.ClaimPrintSignatureDate) ? 1 : 0;
  r.SignatureDate = platform::delphi::Date();
  r.ShowDecimal = (professional ? s.ClaimPrintShowDecimal1500 : s.ClaimPrintShowDecimal) ? 1 : 0;
  // The && binds before the conditional, so an institutional request gets 0 whatever the
  // professional setting says.
  r.DoubleLineCount = professional && s.ClaimPrintEnableDoubleLineCount1500 ? 1 : 0;
  r.IncludePayerSource = (professional ? s.ClaimPrintIncludePayerSource1500 : s.ClaimPrintIncludePayerSource) ? 1 : 0;
  r.IncludePayerID = (professional ? s.ClaimPrintIncludePayerID1500 : s.ClaimPrintIncludePayerID) ? 1 : 0;
  r.FormVersion = professional ? s.ClaimPrintFormVersion1500 : s.ClaimPrintFormVersion;
  r.PrintLegacyProviderIDs = 0;
  return r;
}

// The paper run takes its candidates from the listed claims, so a list narrowed by status, line of
// business or an advanced filter would hide claims from it. Run refuses the paper action with a
// warning unless this holds.
bool PaperSubmissionAllowed(const ClaimPrintListView& view) {
  return view.location == list::kLocationCL && view.status == list::kAllItem && view.lob == list::kAllItem &&
         !view.advancedFilter;
}

// One print action's flags and its tables.
struct ClaimPrintRun::State {
  explicit State(const core::Core& c) : core(c) {}
  const core::Core& core;
  bool professional = false, paper = false, single = false;
  platform::delphi::TDateTime started = 0;
  common::TClaimPrintRequest request{};
  ClaimPrintDialogState dialog;
  std::vector<std::uint8_t> codes;
  bool submissionPrinted = false, includeAttachments = false, groupAtEnd = false;
  // The flags on this line are only raised during a run, not lowered again, so one occurrence
  // among many claims is enough for its closing message.
  bool printed = false, moved = false, fatalPaperClaim = false, selectedNotEligible = false, someNotProcessed = false;
  bool yesToAll = false, noToAll = false, noEligiblePaper = false, payerNotOnClaim = false;
  dbaccess::TCBTable header;

  // The claim there, not deleted, and its record free: the lock is only a test.
  enum class Ready { Yes, Gone, Locked };
  Ready ready(long claim) {
    // A successful seek leaves the header on the claim, which summary relies on afterwards.
    if (!header.Seek(std::to_string(claim)) || trimmed(header, "STATUS") == "DEL") return Ready::Gone;
    if (!core::LockTableRecord(header, "")) return Ready::Locked;
    // Released at once, so the record is not held by this lock while the library prints;
    // moveToTransmitted has to take its own.
    header.Unlock();
    return Ready::Yes;
  }

  // The claim at position j of the run's list into the request; false (and
  // counted) when it cannot be printed now.
  bool startClaim(const std::vector<long>& claims, std::size_t j) {
    if (ready(claims[j]) != Ready::Yes) {
      someNotProcessed = true;
      return false;
    }
    request.ClaimNumber = static_cast<std::int32_t>(claims[j]);
    // Packs the number of claims and the one-based position into one number: the second of three
    // claims gives 3 * 32768 + 2 = 98306. The position stays clear of the count while it is below
    // 32768.
    request.ClaimSequence = static_cast<std::int32_t>(claims.size() * 32768 + j + 1);
    return true;
  }

  // Payer code k of the claim into the request and the progress window;
  // Cancel is live only during the last.
  void showCode(ClaimPrintProgress& progress, std::size_t k, bool attachments, const std::string& summaryText) {
    request.PrintCode = codes[k];
    progress.SetOpsLabel(PrintingOpsLabel(codes[k], attachments));
    // A cancel request is looked at only after the last code, so a claim goes through its
    // remaining payer codes before the run stops.
    progress.EnableCancel(k + 1 == codes.size());
    progress.SetProgressText(summaryText);
  }

  std::string summary() {
    ClaimSummaryFields f;
    f.lob = trimmed(header, "C_LOB");
    // C_TOB is read for institutional claims only, matching the first summary line, which shows it
    // just for them.
    if (!professional) f.tob = trimmed(header, "C_TOB");
    f.lastName = trimmed(header, "C_PATLNAME");
    f.firstName = trimmed(header, "C_PATFNAME");
    f.initial = trimmed(header, "C_PATINIT");
    f.charges = header.FieldAsFloat("C_TOTCHGS");
    return ClaimPrintSummary(!professional, f);
  }

  bool printClaim() {
    std::int32_t result = kPrintProgramFailure;
    // The true lets the library call show its own error box, so callers only need to know whether
    // to go on.
    const bool ok = professional ? Print1500ClaimForm(core, request, true, &result)
                                 : PrintUB92ClaimForm(core, request, true, &result);
    // Kept apart from other failures: if nothing prints in the whole run, Run can then say that
    // the requested payer is missing.
    if (result == kPrintPayerNotOnClaim) payerNotOnClaim = true;
    if (ok) printed = true;
    return ok;
  }

  // Uses the professional library, which fits because Run sets includeAttachments for professional
  // claims only. The callers drop the result: a failure shows its box and the run goes on.
  bool printAttachments() { return Print1500ClaimAttachmentForms(core, request, true); }

  // After a previewed complete image the user decides on its attachments.
  bool previewAllowsAttachments(std::uint8_t code) {
    // Asks only for a preview with an odd code; in other cases it answers true without a question.
    return !(request.Preview != 0 && IsCompleteImageCode(code)) || confirmOk(kPreviewAttachmentsQuestion);
  }

  // The move question for the claim on the header record; true when the
  // user asked to cancel.
  bool askMove(bool yesNoOnly) {
    // Only paper claims still at CL are candidates; others pass without a question and without
    // stopping the run.
    if (trimmed(header, "LOCATION") != "CL" || trimmed(header, "MEDIA") != "P") return false;
    const std::string status = trimmed(header, "STATUS");
    // Fatal errors keep the claim at CL; the flag leads to at most one warning at the end instead
    // of a box for each claim.
    if (status == "ERF") {
      fatalPaperClaim = true;
      return false;
    }
    if (status != "CLN" && status != "ERR") return false;
    bool move = yesToAll;
    // An earlier Yes to All or No to All answers for the later claims: the box is skipped and move
    // keeps the value of yesToAll.
    if (!yesToAll && !noToAll) {
      const platform::Buttons buttons = yesNoOnly ? platform::kYesNo
                                                  : Button::yes | Button::no | Button::cancel | Button::yesToAll |
                                                        Button::noToAll;
      const ModalResult answer =
          ui().confirm("This claim for " + trimmed(header, "C_PATFNAME") + " " + trimmed(header, "C_PATLNAME") +
                           " is designated for paper submission. Would you like to move the claim to the 'TR' "
                           "(transmitted) location at this time?",
                       MessageKind::confirmation, buttons, Button::yes);
      // Returns before the move, so the claim being asked about stays at CL.
      if (answer == ModalResult::cancel) return true;
      if (answer == ModalResult::yesToAll) yesToAll = true;
      if (answer == ModalResult::noToAll) noToAll = true;
      move = answer == ModalResult::yes || answer == ModalResult::yesToAll;
    }
    if (move) moveToTransmitted();
    return false;
  }

  // A claim the user chose to move but that another user holds stays at
  // "CL" and is reported with the skipped claims.
  void moveToTransmitted() {
    if (!core::LockTableRecord(header, "")) {
      someNotProcessed = true;
      return;
    }
    header.ReplaceString("LOCATION", "TR");
    // Takes the start of the action, not the present time, so claims moved after midnight carry
    // the same date as the rest of the run.
    header.ReplaceDate("C_PROCDATE", platform::delphi::DateOf(started));
    header.Unlock();
    moved = true;
  }
};

ClaimPrintRun::ClaimPrintRun(const core::Core& core, list::ClaimListActionHost& host, ClaimPrintListView view,
                             ClaimPrintForms& forms)
    : core_(core), host_(host), view_(std::move(view)), forms_(forms) {}

void ClaimPrintRun::Run(ClaimPrintEntry entry) {
  if (entry == ClaimPrintEntry::PaperSubmission && !PaperSubmissionAllowed(view_)) {
    ui().message(kPaperFiltersWarning, MessageKind::warning);
    return;
  }
  // An edit that did not end is rolled back before its claim is printed.
  core::RollBackInterruptedEdits(core_);
  State s(core_);
  s.started = platform::delphi::Now();
  s.professional = host_.IsProfessional();
  s.paper = entry == ClaimPrintEntry::PaperSubmission;
  s.single = entry == ClaimPrintEntry::SelectedClaim;
  long current = 0;
  list::ClaimRowState row;
  // Read before the options appear, as the claim number also serves to restore the list position
  // at the end; only the selected claim action cannot go on without a row.
  const bool hasRow = host_.CurrentRow(current, row);
  if (s.single && !hasRow) return;

  const list::ClaimHeaderTable where = host_.HeaderTable();
  list::OpenClaimTable(s.header, where.database, where.alias, "C_CLAIM");
  // The request carries the engine handle of the header table as its session, so the table has to
  // be open first.
  s.request = BuildClaimPrintRequest(core_, s.professional, static_cast<std::int32_t>(s.header.EngineHandle()),
                                     s.started);
  s.dialog.institutional = !s.professional;
  s.dialog.includeAttachments = s.professional && core_.settings.ClaimPrintIncludeAttachments1500;
  s.groupAtEnd = s.professional && core_.settings.ClaimPrintGroupAttachmentsAtEnd1500;
  const TClaimPrintOptionsMode optionsMode =
      s.paper ? TClaimPrintOptionsMode::cpomOptionsPaper : TClaimPrintOptionsMode::cpomOptions;
  if (!forms_.ShowOptions(optionsMode, s.request, s.dialog)) return;
  // Tested against professional again after the dialog, so an institutional run prints no
  // attachments whatever the dialog state says.
  s.includeAttachments = s.professional && s.dialog.includeAttachments;
  // The move to TR is offered only when the submission payer was among the choices; printing for
  // alternate payers alone brings no question.
  s.submissionPrinted = s.dialog.payerOptions[0];
  // Has to happen before printing starts, while PrintCode still holds the method and not yet a
  // payer code.
  s.codes = ClaimPrintPayerCodes(s.dialog.payerOptions, s.request.PrintCode);
  if (s.codes.empty()) return;

  {
    // The archive scope covers both kinds of run and ends before the closing messages. If it is
    // not ok, Run ends without printing or refreshing the list.
    list::ClaimTableSwitchScope archive(host_.TableSwitch(), host_.InArchiveView());
    if (!archive.ok()) return;
    // A selected claim with several payer codes goes to runMultiple, which has the loop over
    // codes.
    if (s.single && s.codes.size() == 1) {
      runSingle(s, current);
    } else {
      runMultiple(s, current);
    }
  }

  if (s.selectedNotEligible) ui().message(list::kSingleClaimNotEligible, MessageKind::warning);
  if (s.someNotProcessed) ui().message(list::kSomeClaimsNotProcessed, MessageKind::warning);
  // Shown only when some claim did move, as it explains why others stayed behind.
  if (s.fatalPaperClaim && s.moved) ui().message(kFatalPaperWarning, MessageKind::warning);
  if (s.paper && s.noEligiblePaper) {
    ui().message(kNoEligiblePaperClaims, MessageKind::information);
  } else if (!s.printed && s.payerNotOnClaim) {
    // Only when the library said so: a library that failed has shown its own error.
    const bool several = s.codes.size() > 1;
    std::string text = s.single ? (several ? "Neither of the requested alternate payers exists on the selected claim."
                                           : "The requested alternate payer does not exist on the selected claim.")
                                : (several ? "Neither of the requested alternate payers exists on any of the checked "
                                             "claims."
                                           : "The requested alternate payer does not exist on any of the checked "
                                             "claims.");
    ui().message(text + " No claims have been printed.", MessageKind::information);
  }
  s.header.Close();
  // Checks are cleared only after a move; otherwise the user keeps the selection for another
  // action.
  if (s.moved) host_.ClearCheckedClaims();
  host_.RequeryKeepingPosition(hasRow ? current : 0, s.moved);
  host_.UpdateClaimListActions();
}

void ClaimPrintRun::runSingle(State& s, long claim) {
  // A locked claim gets its own error at once here, while startClaim only raises a flag for a
  // warning at the end.
  switch (s.ready(claim)) {
    case State::Ready::Gone: s.selectedNotEligible = true; return;
    case State::Ready::Locked:
      ui().message("Unable to lock the selected claim record for printing. This record may be locked by another "
                   "user. " + PrintSupportContactText(core_),
                   MessageKind::error);
      return;
    case State::Ready::Yes: break;
  }
  const std::uint8_t code = s.codes.front();
  std::unique_ptr<ClaimPrintProgress> progress =
      forms_.ShowProgress(TClaimPrintOptionsMode::cpomProgressSingle, !s.professional);
  s.request.ClaimNumber = static_cast<std::int32_t>(claim);
  s.request.PrintCode = code;
  // The same packing as in startClaim, for one claim at position one: 32769.
  s.request.ClaimSequence = 32768 + 1;
  progress->SetOpsLabel(PrintingOpsLabel(code, false));
  progress->SetProgressText(s.summary());
  const bool ok = s.printClaim();
  // The order matters: the preview question comes before the paper question, so a user who
  // declines the attachments is not asked to load paper. The paper question is left for even codes
  // with grouping on, for example code 0.
  if (ok && s.includeAttachments && s.previewAllowsAttachments(code) &&
      (IsCompleteImageCode(code) || !s.groupAtEnd || confirmOk(kStockPaperQuestion)))
    s.printAttachments();
  // Seeks again so that askMove reads and changes this claim's record. It offers just Yes and No,
  // since there are no further claims to answer for.
  if (ok && s.submissionPrinted && s.header.Seek(std::to_string(claim))) s.askMove(true);
  progress->Close();
}

bool ClaimPrintRun::cancelled(ClaimPrintProgress& progress, bool moveCancelled, bool claimsRemain,
                              const char* text) {
  // Two things stop a run: Cancel in the move question and a cancel request in the progress
  // window.
  if (!moveCancelled && !progress.CancelRequested()) return false;
  progress.EnableCancel(false);
  progress.ClearCancel();
  progress.Close();
  // A cancel on the last claim closes the window without this message, since no later claim was
  // left out.
  if (claimsRemain) ui().message(text, MessageKind::information);
  return true;
}

void ClaimPrintRun::runMultiple(State& s, long current) {
  std::unique_ptr<ClaimPrintProgress> progress =
      forms_.ShowProgress(TClaimPrintOptionsMode::cpomProgressMultiple, !s.professional);
  // Tied to the scope, so the list display also comes back when an exception leaves the method.
  struct Display {
    list::ClaimListActionHost& host;
    explicit Display(list::ClaimListActionHost& h) : host(h) { host.SuspendDisplay(true); }
    ~Display() { host.SuspendDisplay(false); }
  } display{host_};

  std::vector<long> claims;
  {
    platform::BusyScope hourglass;
    // The set sorts the claims and drops one that is added twice with the same key.
    std::set<std::string, CaseInsensitiveLess> entries;
    const auto add = [&](long claim, const std::string& key) { entries.insert(key + "|" + std::to_string(claim)); };
    if (s.paper) {
      const std::string payerID = common::Trim(s.dialog.payerID), payerLOB = common::Trim(s.dialog.payerLOB);
      // An unset callback counts as an empty list.
      for (const long claim : view_.listedClaims ? view_.listedClaims() : std::vector<long>{}) {
        if (!s.header.Seek(std::to_string(claim))) continue;
        if (trimmed(s.header, "MEDIA") != "P" || trimmed(s.header, "LOCATION") != "CL") continue;
        // Payer ID and line of business must both match, because one ID can be valid for several
        // lines of business; an empty ID lets all payers through.
        if (!payerID.empty() &&
            (trimmed(s.header, "C_PAYER_I") != payerID || trimmed(s.header, "C_LOB") != payerLOB))
          continue;
        const std::string status = trimmed(s.header, "STATUS");
        // CLN passes, ERR only when the dialog asked for claims with nonfatal errors, and other
        // statuses are left out.
        if (status != "CLN" && !(status == "ERR" && s.dialog.includeNonFatalErrors)) continue;
        add(claim, sortKey(s.header, view_.sort, view_.location));
      }
    } else if (s.single) {
      // Added without a test or a sort key: there is just one entry, and startClaim checks the
      // claim before printing.
      add(current, "");
    } else {
      for (const list::CheckedClaim& c : host_.CheckedClaimsInOrder()) {
        if (!s.header.Seek(std::to_string(c.number)) || trimmed(s.header, "STATUS") == "DEL") continue;
        add(c.number, sortKey(s.header, view_.sort, view_.location));
      }
    }
    // Searches from the right because the key text may itself contain a bar: "A|B|1234" gives
    // 1234.
    for (const std::string& e : entries) claims.push_back(std::stol(e.substr(e.rfind('|') + 1)));
  }
  if (s.paper && claims.empty()) s.noEligiblePaper = true;

  const std::size_t n = claims.size();
  bool stopped = false;
  for (std::size_t j = 0; j < n && !stopped; ++j) {
    if (!s.startClaim(claims, j)) continue;
    // Taken once while the header is on the claim and reused for its payer codes.
    const std::string summary = s.summary();
    for (std::size_t k = 0; k < s.codes.size(); ++k) {
      s.showCode(*progress, k, false, summary);
      const bool ok = s.printClaim();
      // Without grouping, attachments follow their claim directly. With grouping, those of even
      // codes wait for the second loop, while complete images do not wait.
      if (ok && s.includeAttachments && s.previewAllowsAttachments(s.codes[k]) &&
          (IsCompleteImageCode(s.codes[k]) || !s.groupAtEnd))
        s.printAttachments();
      // Lets a click on Cancel arrive before the request is looked for.
      ui().processPendingMessages();
    }
    // The seek puts the header back on the claim for askMove. A run for one selected claim offers
    // only Yes and No, a longer one also Cancel and the two answers for all.
    const bool cancel = s.submissionPrinted && s.header.Seek(std::to_string(claims[j])) && s.askMove(s.single);
    stopped = cancelled(*progress, cancel, j + 1 < n, kClaimsCancelled);
  }

  // The last code can speak for the others, because ClaimPrintPayerCodes gives them one parity.
  // Run has made sure that there is at least one.
  if (s.includeAttachments && !IsCompleteImageCode(s.codes.back()) && s.groupAtEnd && s.printed &&
      confirmOk(kStockPaperQuestion)) {
    // After a stop the first window is already closed, so the second loop needs a new one.
    if (stopped) progress = forms_.ShowProgress(TClaimPrintOptionsMode::cpomProgressMultiple, !s.professional);
    for (std::size_t j = 0; j < n; ++j) {
      // Tests the claim again, as it may have been deleted or locked since the first loop.
      if (!s.startClaim(claims, j)) continue;
      const std::string summary = s.summary();
      for (std::size_t k = 0; k < s.codes.size(); ++k) {
        s.showCode(*progress, k, true, summary);
        s.printAttachments();
        ui().processPendingMessages();
      }
      if (cancelled(*progress, false, j + 1 < n, kAttachmentsCancelled)) break;
    }
  }
  // This can be a second Close after a cancelled loop, so an implementation of the progress window
  // has to accept that.
  progress->Close();
}

}  // namespace claims::operations::printing

/*
 * Carries out one print command of the list, from the first checks to the outcome that tells the
 * list which row to find again. Run makes sure that there is something to print and a reader
 * configured, has the options window complete a single request, and sends that request to the
 * print callback once per plan of care with a new number each time. The table's position is shared
 * state: SeekNumber moves it, and SortKey and ProgressTextOfTable read whatever record it is on.
 * Skipped plans among the checked ones are only noted while printing and reported after the
 * progress window has closed.
 */
#include "attachments/printing/poc_print_run.h"

#include <map>
#include <utility>

#include "attachments/printing/poc_print_library.h"
#include "claims/operations/printing/claim_print_library.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/recordsets/edit_sessions.h"
#include "core/settings.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"

namespace attachments::printing {
namespace {

using plan_of_care::list::PocCommandOutcome;
using plan_of_care::list::PocListSort;
using platform::MessageKind;

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return common::UpperCase(a) < common::UpperCase(b);
  }
};

// The names at their full width, the other fields trimmed, dates as their
// stored "yyyymmdd".
std::string SortKey(dbaccess::TCBTable& t, PocListSort sort) {
  const auto trimmed = [&](const char* name) { return common::Trim(t.FieldAsStringRaw(name)); };
  // The padding keeps last and first names apart: LEE ZOE sorts before LEEDS ANN because a blank
  // comes before D, while trimmed they would compare as LEEZOE and LEEDSANN and change places.
  const std::string names = t.FieldAsStringRaw("T_PTLNAME") + t.FieldAsStringRaw("T_PTFNAME");
  switch (sort) {
    case PocListSort::PatientName: return names + trimmed("T_PCNSEQ") + trimmed("T_ADDDT");
    case PocListSort::Pcn: return trimmed("T_PCN") + trimmed("T_PCNSEQ") + trimmed("T_ADDDT");
    case PocListSort::EntryDate: return trimmed("T_ADDDT") + names + trimmed("T_PCNSEQ");
    case PocListSort::SocDate: return trimmed("T_SOC") + names + trimmed("T_PCNSEQ");
  }
  return {};
}

bool SeekNumber(dbaccess::TCBTable& t, long number) {
  // Seek works on the active tag, so it is set each time; on success the table stays on the record
  // for the caller to read.
  t.SetTag("T_POCNUM");
  t.GoTop();
  return t.Seek(std::to_string(number));
}

// Re-enables the other windows on every way out.
class ProgressScope {
 public:
  ProgressScope() = default;
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
  ~ProgressScope() { Close(); }
  void Open(PocPrintForms& forms, TPocPrintOptionsMode mode) { window_ = forms.ShowProgress(mode); }
  PocPrintProgress* operator->() { return window_.get(); }
  // May run twice, once from Run and again from the destructor; the reset makes the later call do
  // nothing.
  void Close() {
    if (window_) window_->Close();
    window_.reset();
  }

 private:
  std::unique_ptr<PocPrintProgress> window_;
};

}  // namespace

std::vector<long> PocPrintOrder(dbaccess::TCBTable& table, PocListSort sort, const std::vector<long>& checked) {
  // The number at the end of the key keeps plans with equal sort fields apart, since the map would
  // drop the second: 12 and 15 then end in |12 and |15. A number checked twice gives the same key
  // and is printed once.
  std::map<std::string, long, CaseInsensitiveLess> order;
  for (const long number : checked)
    if (SeekNumber(table, number)) order.emplace(SortKey(table, sort) + "|" + std::to_string(number), number);
  std::vector<long> out;
  out.reserve(order.size());
  for (const auto& [key, number] : order) out.push_back(number);
  return out;
}

PocPrintRun::PocPrintRun(const core::Core& core, platform::UserInteraction& ui, PocPrintForms& forms,
                         dbaccess::TCBTable& table)
    : core_(core), ui_(ui), forms_(forms), t_(table) {
  // The default binding shows its own error boxes, so Run can go on to the next plan of care
  // without looking at the result.
  print = [this](common::TPocPrintRequest& request) { return PrintPlanOfCareRequest(core_, request, true); };
}

// The lock is only a test that no other workstation holds the plan of care;
// none is held while the library prints.
PocPrintRun::Ready PocPrintRun::ReadyToPrint(long number) {
  if (!SeekNumber(t_, number)) return Ready::Gone;
  if (!core::LockTableRecord(t_, "")) return Ready::Locked;
  t_.Unlock();
  return Ready::Yes;
}

std::string PocPrintRun::ProgressTextOfTable() {
  return PocPrintProgressText(common::Trim(t_.FieldAsString("T_PTLNAME")), common::Trim(t_.FieldAsString("T_PTFNAME")),
                              t_.FieldAsDate("T_SOC"), t_.FieldAsDate("T_CERTFR"), t_.FieldAsDate("T_CERTTO"));
}

PocCommandOutcome PocPrintRun::Run(PocPrintEntry entry, const PocPrintListView& view) {
  const bool selected = entry == PocPrintEntry::Selected;
  if (selected ? view.current.number <= 0 : view.checked.empty()) return {};
  if (!CheckPocPrintReader(core_, ui_)) return {};
  // An edit that did not end is rolled back before its plan of care is printed.
  core::RollBackInterruptedEdits(core_);
  common::TPocPrintRequest request =
      BuildPocPrintRequest(core_, static_cast<std::int32_t>(t_.EngineHandle()), platform::delphi::Now());
  PocPrintOptionsState options;
  if (!forms_.ShowOptions(request, options)) return {};

  const long current = view.current.number;
  bool selectedMissing = false, incomplete = false;
  ProgressScope progress;
  if (selected) {
    switch (ReadyToPrint(current)) {
      case Ready::Gone: selectedMissing = true; break;
      case Ready::Locked:
        ui_.message(kPocLockRefused + claims::operations::printing::PrintSupportContactText(core_), MessageKind::error);
        break;
      case Ready::Yes:
        progress.Open(forms_, TPocPrintOptionsMode::pocpomProgressSingle);
        request.PocNumber = static_cast<std::int32_t>(current);
        progress->SetProgressText(PocPrintProgressText(view.current.lastName, view.current.firstName, view.current.soc,
                                                       view.current.certFrom, view.current.certTo));
        print(request);
        break;
    }
  } else {
    // Numbers gone before the order was built are left out without a word;
    // only those lost or locked during the run make it incomplete.
    const std::vector<long> order = PocPrintOrder(t_, view.sort, view.checked);
    progress.Open(forms_, TPocPrintOptionsMode::pocpomProgressMultiple);
    progress->EnableCancel(true);
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (ReadyToPrint(order[i]) != Ready::Yes) {
        incomplete = true;
      } else {
        request.PocNumber = static_cast<std::int32_t>(order[i]);
        progress->SetProgressText(ProgressTextOfTable());
        print(request);
        // Lets a click on Cancel made during the print be handled, so that the test below can see
        // it.
        progress->ProcessMessages();
      }
      if (progress->CancelRequested()) {
        progress->EnableCancel(false);
        progress->ClearCancel();
        progress.Close();
        // Only when something was left: with three plans, a cancel after the second (i = 1) gives
        // 2 < 3 and the message, while after the third 3 < 3 is false and nothing is said.
        if (i + 1 < order.size()) ui_.message(kPocPrintCancelled, MessageKind::information);
        break;
      }
    }
  }
  progress.Close();
  if (selectedMissing) ui_.message(plan_of_care::list::kPocNotEligible, MessageKind::warning);
  if (incomplete) ui_.message(plan_of_care::list::kPocCheckedSkipped, MessageKind::warning);
  PocCommandOutcome outcome;
  outcome.stillInView = true;
  outcome.keepChecked = true;
  // The current row is the target for both entries, even when only checked plans were printed.
  outcome.target = current;
  return outcome;
}

}  // namespace attachments::printing

/*
 * Holds the behaviour of the prepare set-up dialog, driven by events and free of widgets.
 * Selections cascade: the LOB decides the payer list, LOB and payer decide the provider list, and
 * both choose the submitter whose options and output file name are taken over. A change therefore
 * refills the lists below it first and applies the submitter defaults last. FormCreate must run
 * before FormActivate, which makes the first submitter search and blocks Prepare when that fails.
 * BtnPrepareClick does the final checks, and FillRequest then copies the state into the request.
 */
#include "prepare/gui/prepare_setup_state.h"

#include <cctype>

#include "common/lob_lists.h"
#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "prepare/gui/output_file_name.h"
#include "prepare/gui/prepare_setup_kind.h"
#include "prepare/gui/submitter_search.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/process_table.h"

namespace prepare::gui {
namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

// Brings a LOB to exactly three characters for the table keys: "BC" becomes "BC ", and a longer
// text is cut.
std::string Padded3(const std::string& lob) {
  std::string s = lob;
  s.resize(3, ' ');
  return s;
}

std::string Field(dbaccess::TCBTable& t, const char* name) { return common::Trim(t.FieldAsString(name)); }

// Walks the rows of a tag between two keys; the table is closed on every way out.
void WalkScope(const char* alias, const char* tag, const std::string& low, const std::string& high,
               const std::function<void(dbaccess::TCBTable&)>& row) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(alias);
  // An exception from opening, positioning or the row callback ends the walk quietly. Callers then
  // show the rows gathered so far, possibly none, and cannot tell this from a short table.
  try {
    t.Open();
    t.SetTag(tag);
    t.SetScope(low, high);
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (t.ValidRecord()) row(t);
  } catch (...) {
    // The list keeps what it has; the tables stay closed.
  }
  // Closing has its own try because it may throw as well, and IsOpen covers the case where Open
  // itself failed.
  try {
    if (t.IsOpen()) t.Close();
  } catch (...) {
  }
}

void Error(const std::string& text) { platform::currentInteraction().message(text, MessageKind::error); }

}  // namespace

// "1234 - SMITH" gives "1234". Without a blank, find returns npos and the whole entry comes back.
// An ID that itself contains a blank would be cut at it.
std::string EntryID(const std::string& entry) { return entry.substr(0, entry.find(' ')); }

PrepareSetupState::PrepareSetupState(core::Core& core, const PrepareSetupKind& kind) : Core(core), Kind(kind) {}

void PrepareSetupState::FormCreate() {
  FirstActivation = true;
  Busy = false;
  OutputFileName.clear();
  Format = 'A';
  AnsiVersionText.clear();
  SplitByPayer = false;
  ProviderSequence = kAllProviders;
  ProviderText.clear();
  TypeAheadBuffer.clear();
  // The order matters: the payer list reads the LOB selection, and the provider list reads both.
  FillLobList();
  FillPayerList();
  FillProviderList();
  const core::Settings& s = Core.settings;
  OptionsVisible = s.PermitPrepareOptionsOverride;
  SubmitStatusEnabled = OptionsVisible && s.PermitPrepareProductionTestOverride;
  IncludeErrorsEnabled = OptionsVisible && s.PermitPrepareIncludeErrorsOverride;
  UserIDVisible = s.EnableUserIDPrepareClaimsFilter;
}

void PrepareSetupState::FormActivate() {
  // Later activations must not search again, since that would overwrite options the user has
  // changed in the meantime.
  if (!FirstActivation) return;
  FirstActivation = false;
  if (ApplySubmitterDefaults("", "")) return;
  PrepareEnabled = false;
  Error("The Submitter file is missing or empty ... claim preparation cannot proceed. You must set up a default "
        "Submitter before preparing claims for transmission.");
}

void PrepareSetupState::FillLobList() {
  std::vector<std::string> codes;
  if (Kind.family.institutional)
    common::GetInstitutionalLobCodes(codes);
  else
    common::GetProfessionalLobCodes(codes, false);
  LobEntries.clear();
  // When a single LOB is forced there is no "all" entry and nothing is preselected (-1), so
  // BtnPrepareClick can insist on a choice. Otherwise index 0 is the "all" entry.
  if (!(Core.settings.*Kind.forceSingleLob)) LobEntries.push_back(kAllLobsEntry);
  for (const std::string& code : codes) LobEntries.push_back(code);
  LobIndex = Core.settings.*Kind.forceSingleLob ? -1 : 0;
}

std::string PrepareSetupState::SelectedLob() const { return SpecificLobSelected() ? common::Trim(LobEntries[LobIndex]) : ""; }

bool PrepareSetupState::SpecificLobSelected() const {
  return LobIndex >= 0 && LobIndex < static_cast<int>(LobEntries.size()) && LobEntries[LobIndex] != kAllLobsEntry;
}

std::string PrepareSetupState::SelectedPayerID() const {
  // Index 0 is the "all payers" entry, so it yields an empty ID just as an index out of range
  // does.
  if (PayerIndex <= 0 || PayerIndex >= static_cast<int>(PayerEntries.size())) return "";
  return EntryID(PayerEntries[PayerIndex]);
}

std::vector<std::string> PayerEntriesOfLob(const std::string& lob) {
  std::vector<std::string> entries;
  const std::string lob3 = Padded3(lob);
  // For LOB "BC" the scope runs from "BC" and two blanks to "BC ZZZZZZZZ", which keeps the walk
  // within that LOB's keys.
  WalkScope("PAYER", "BY_LOBID", lob3 + " ", lob3 + "ZZZZZZZZ", [&entries](dbaccess::TCBTable& t) {
    entries.push_back(Field(t, "PAYID") + " - " + Field(t, "PAYFULDESC"));
  });
  return entries;
}

void PrepareSetupState::FillPayerList() {
  PayerEntries = {kAllPayersEntry};
  // Payers are listed for one specific LOB only; with all LOBs or none, the box is disabled and
  // holds just the "all" entry.
  PayerEnabled = SpecificLobSelected();
  if (PayerEnabled) {
    for (std::string& entry : PayerEntriesOfLob(SelectedLob())) PayerEntries.push_back(std::move(entry));
  }
  PayerIndex = 0;
  TypeAheadBuffer.clear();
  ProviderSequence = kAllProviders;
}

void PrepareSetupState::FillProviderList() {
  // These two fixed entries must stay at index 0 and 1. cbProviderChange and FillRequest take
  // everything from index 2 on as a real provider.
  ProviderEntries = {{kAllProvidersEntry, kAllProviders}, {kSelectedProvidersEntry, kSelectedProviders}};
  ProviderEnabled = SpecificLobSelected() && PayerIndex > 0;
  if (ProviderEnabled) {
    const std::string lob = Padded3(SelectedLob()), payer = SelectedPayerID();
    WalkScope(Kind.providerTable, "BY_LOB_ID", lob + " ", lob + std::string(15, 'Z'),
              [this, &payer](dbaccess::TCBTable& t) {
                const std::string providerPayer = Field(t, "P_ID_PAYER");
                // A provider row without a payer ID fits every payer; one with an ID is listed
                // only under that payer, and the ID is shown in brackets after the name.
                if (!providerPayer.empty() && providerPayer != payer) return;
                if (Kind.groupAndSoloOnly) {
                  const std::string type = Field(t, "P_TYPE");
                  if (type != "G" && type != "S") return;
                }
                std::string text = Field(t, "P_ID") + " - " + Field(t, Kind.providerNameField);
                if (!providerPayer.empty()) text += " (" + providerPayer + ")";
                ProviderEntries.push_back({text, t.FieldAsInteger("P_RECSEQ")});
              });
  }
  ProviderIndex = 0;
  // ProviderText is kept on purpose of reuse: FillRequest sends it only while the sequence is
  // kSelectedProviders, and cbProviderChange offers it again.
  ProviderSequence = kAllProviders;
}

// Copying the options and the return value are separate decisions: options are taken whenever the
// search delivers them, but true is returned only for foundKey 1. Of the callers here, only
// FormActivate looks at the result.
bool PrepareSetupState::ApplySubmitterDefaults(const std::string& lob, const std::string& payerID) {
  bool found = false;
  try {
    const SubmitterSearchResult result = FindPrepareSubmitter(Kind.family.submitterType, lob, payerID);
    if (result.options) {
      const SubmitterOptions& o = *result.options;
      Format = o.format;
      Production = o.production;
      IncludeErrors = o.includeErrors;
      OutputFileName = o.outputFileName;
      AnsiVersionText = o.ansiVersion;
      SplitByPayer = o.splitByPayer;
    }
    found = result.foundKey == 1;
  } catch (...) {
    // A table that does not open finds nothing; the options stay.
  }
  // The name is worked out anew even when no submitter was found or the search threw, because it
  // is also built from the LOB, the payer and the current time. The present name goes in as input
  // and is then replaced.
  OutputFileNameRequest name{lob, payerID, OutputFileName, platform::delphi::Now(), ProgramFolder};
  OutputFileName = PrepareOutputFileName(Core, Kind, name);
  return found;
}

void PrepareSetupState::cbLOBChange() {
  FillPayerList();
  FillProviderList();
  ApplySubmitterDefaults(SelectedLob(), "");
}

// Shared by picking from the list and by type-ahead. It leaves TypeAheadBuffer alone, so
// cbPayerKeyPress can continue a search; cbPayerChange clears the buffer itself.
void PrepareSetupState::payerChanged() {
  FillProviderList();
  if (!SpecificLobSelected())
    ApplySubmitterDefaults("", "");
  else
    ApplySubmitterDefaults(SelectedLob(), SelectedPayerID());
}

void PrepareSetupState::cbPayerChange() {
  payerChanged();
  TypeAheadBuffer.clear();
}

char PrepareSetupState::cbPayerKeyPress(char key) {
  const int index = PayerTypeAheadIndex(PayerEntries, TypeAheadBuffer, key);
  // The payer found governs the providers and the submitter at once; the
  // buffer goes on with the next letter.
  if (index != PayerIndex) {
    PayerIndex = index;
    payerChanged();
  }
  return 3;
}

void PrepareSetupState::cbProviderChange() {
  if (ProviderIndex < 0 || ProviderIndex >= static_cast<int>(ProviderEntries.size())) return;
  ProviderSequence = ProviderEntries[ProviderIndex].object;
  if (ProviderSequence != kSelectedProviders) {
    ProviderText.clear();
    return;
  }
  // The saved setting only seeds the first question; text already accepted in this dialog takes
  // precedence.
  if (ProviderText.empty()) ProviderText = Core.settings.*Kind.providerSelection;
  std::string text = ProviderText;
  // Asks until the list is accepted or cancelled. The text lives outside the loop, so after an
  // error the user corrects what was typed instead of starting over.
  for (;;) {
    // A missing AskProviderIDs counts as a cancel. Either way the selection falls back to all
    // providers and the typed text is dropped.
    if (!AskProviderIDs || !AskProviderIDs(text)) {
      ProviderIndex = 0;
      ProviderSequence = kAllProviders;
      ProviderText.clear();
      return;
    }
    std::vector<std::string> parts;
    const std::string all = common::Trim(text);
    for (std::size_t from = 0; from <= all.size();) {
      // The min turns npos into the text's end; otherwise npos + 1 would wrap to 0 and the loop
      // would never finish. "12; 34;" yields "12" and "34", and the empty piece after the last
      // semicolon is skipped.
      const std::size_t semicolon = std::min(all.find(';', from), all.size());
      const std::string part = common::Trim(std::string_view(all).substr(from, semicolon - from));
      if (!part.empty()) parts.push_back(part);
      from = semicolon + 1;
    }
    if (parts.empty()) {
      Error("Please specify at least one Provider ID or cancel the operation.");
      continue;
    }
    std::string invalid;
    for (const std::string& part : parts) {
      bool known = false;
      // IDs are checked against the providers now listed, so one that belongs to another payer is
      // refused. The first unknown ID ends the check and is named in the message.
      for (std::size_t i = 2; i < ProviderEntries.size() && !known; ++i)
        known = EntryID(ProviderEntries[i].text) == part;
      if (!known) {
        invalid = part;
        break;
      }
    }
    if (!invalid.empty()) {
      Error("An invalid Provider ID [" + invalid + "] has been entered. Please correct the Provider ID or cancel "
            "the operation.");
      continue;
    }
    // The text is kept as typed, not rebuilt from the parts, so blanks and empty pieces remain in
    // what FillRequest passes on.
    ProviderText = text;
    return;
  }
}

bool PrepareSetupState::BtnPrepareClick() {
  if (Busy || !PrepareEnabled) return false;
  Busy = true;
  // Clears Busy on every return below, including an exception; without it one refused click would
  // block all later ones.
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{Busy};
  core::Settings& s = Core.settings;
  if (s.*Kind.forceSingleLob && LobIndex < 0) {
    Error("You must select the desired LOB or cancel the prepare operation.");
    return false;
  }
  const std::string kind = Kind.family.kindWord;
  ModalResult answer;
  // The overwrite warning replaces the plain question, so the user is asked once. The file is
  // looked for in the server folder.
  if (s.PrepareWarnOfOverwrite && platform::fileExists(platform::folderPath(Core.folders.ServerDir) + OutputFileName)) {
    answer = platform::currentInteraction().confirm(
        "The previously prepared EMC file [" + OutputFileName + "] will be overwritten by this prepare operation. "
            "Are you sure you want to prepare the selected " + kind + " claims for transmission?",
        MessageKind::warning, platform::kOkCancel, Button::ok);
  } else {
    answer = platform::currentInteraction().confirm(
        "Ready to prepare the selected " + kind + " claims for transmission?", MessageKind::confirmation,
        platform::kOkCancel, Button::ok);
  }
  if (answer != ModalResult::ok) return false;
  // The typed provider list becomes the next default only after the confirmation; a cancelled
  // prepare leaves the setting unchanged.
  if (!ProviderText.empty()) s.*Kind.providerSelection = ProviderText;
  return true;
}

void PrepareSetupState::FillRequest(common::TPrepareClaimsRequest& r, run::TLocalPrepareClaimsInfo& info) const {
  const core::Folders& f = Core.folders;
  r.Head.DataDir.Set(f.DataDir);
  r.Head.ProgramDir.Set(Core.programFolder());
  r.Head.ServerDir.Set(f.ServerDir);
  r.Head.InstallDir.Set(f.InstallDir);
  r.Head.CodeBaseHandle = static_cast<std::int32_t>(Core.CodeBaseSession);
  r.CenturyDatePivotYear = static_cast<std::int32_t>(Core.settings.CenturyDatePivotYear);
  r.UserID.Set(Core.SessionUserID);
  r.ProductVersion.Set(Core.settings.ProductVersion.substr(0, 20));
  r.OutputFileName.Set(OutputFileName);
  r.OutputFormat = Format;
  // The request carries the inverse of the dialog's option: Production true gives TestRun 0.
  r.TestRun = Production ? 0 : 1;
  r.IncludeErrors = IncludeErrors ? 1 : 0;
  r.Lob.Set(SelectedLob());
  r.PayerID.Set(SelectedPayerID());
  // All providers leave the ID empty and the sequence 0. Selected providers send a marker text as
  // ID, sequence 0 and the typed list. A single entry "1234 - SMITH" with object 42 sends "1234"
  // and 42, with an empty list.
  std::string provider;
  std::int32_t sequence = 0;
  if (ProviderSequence == kSelectedProviders) {
    provider = "<< Multiple >>";
  } else if (ProviderSequence != kAllProviders && ProviderIndex >= 2 &&
             ProviderIndex < static_cast<int>(ProviderEntries.size())) {
    provider = EntryID(ProviderEntries[ProviderIndex].text);
    sequence = ProviderSequence;
  }
  r.ProviderID.Set(provider);
  r.ProviderRecordSequence = sequence;
  r.ProviderList.Set(ProviderSequence == kSelectedProviders ? ProviderText : std::string());
  info.AnsiVersion = AnsiVersionText;
  info.SplitByPayer = SplitByPayer;
  // A filter the user cannot see must not restrict the run, so it is emptied when its box is
  // hidden.
  info.UserIDFilter = UserIDVisible ? common::Trim(UserID) : std::string();
}

}  // namespace prepare::gui

/*
 * Counts the claims that refer to one provider record and turns the counts into the text shown
 * before a delete. Run lists the archive folders, asks whether to include them, takes the archive
 * lock if required, then passes the data folder and each archive to CountFolder of the same
 * counter, so the counts add up over the folders. CountFolder reports a table it cannot open by
 * returning false with Failure set, and an engine error while moving by throwing
 * ProviderUsageAbort. The cancel flag sits in the counter; both the claim loop and the folder loop
 * test it.
 */
#include "reference/parties/providers/provider_usage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/settings.h"
#include "platform/interaction/interaction.h"

namespace reference::parties::providers {

namespace {

// A claim table of one folder: a clone of the context's open table of that
// alias for the current folder, else the files; closed at the end.
class ClaimFile {
 public:
  // The clone has a record position and tag of its own, so the walk does not move the table the
  // rest of the program has open. With no open table, or no clone, the file is opened by path. If
  // that fails too, data_ stays null, which callers test through Data(), and the engine's error
  // code is cleared so that it does not spoil later calls.
  ClaimFile(CODE4 engine, bool current, const std::string& folder, const char* alias) : engine_(engine) {
    if (current) {
      if (DATA4 open = code4data(engine, alias)) data_ = d4openClone(open);
    }
    if (!data_) data_ = d4open(engine, (folder + alias + ".DBF").c_str());
    if (!data_) code4errorCode(engine, 0);
  }
  ~ClaimFile() {
    if (data_) {
      d4unlock(data_);
      d4close(data_);
    }
  }
  ClaimFile(const ClaimFile&) = delete;
  ClaimFile& operator=(const ClaimFile&) = delete;

  DATA4 Data() const { return data_; }
  // Needs an open table, so callers test Data() first. False means the tag is in no open index or
  // could not be selected.
  bool SelectTag(const char* name) {
    TAG4 t = d4tag(data_, name);
    if (!t) {
      // Opened without the production index: it is opened here.
      code4errorCode(engine_, 0);
      if (i4open(data_, nullptr)) t = d4tag(data_, name);
    }
    return t && d4tagSelect(data_, t) >= 0;
  }
  FIELD4 Field(const char* name) const { return d4field(data_, name); }

 private:
  CODE4 engine_;
  DATA4 data_ = 0;
};

// Only negative codes are errors. Results such as r4eof, or a seek that finds nothing, come back
// unchanged because the loops decide on them.
int Checked(int rc) {
  if (rc < 0) throw ProviderUsageAbort(rc);
  return rc;
}

// Compares three characters only, as f4str gives the field at its full width, filled with blanks.
bool IsDeletedClaim(FIELD4 status) { return std::strncmp(f4str(status), "DEL", 3) == 0; }

std::int32_t AsSeq(FIELD4 f) { return static_cast<std::int32_t>(f4long(f)); }

}  // namespace

// Adds to Counts without clearing it, so that several folders can be summed; Run clears it once at
// the start.
bool ProviderUsageCounter::CountFolder(CODE4 engine, bool current, const std::string& folder) {
  Failure.clear();
  const char* claimAlias = institutional_ ? "BCCLAIM" : "BSCLAIM";
  const char* childAlias = institutional_ ? "BCCPAYER" : "BSLINES";
  ClaimFile claims(engine, current, folder, claimAlias);
  if (!claims.Data() || !claims.SelectTag("C_CLAIM")) {
    Failure = institutional_ ? "Unable to open Institutional claims table." : "Unable to open Professional claims table.";
    return false;
  }
  LastResult = Checked(d4top(claims.Data()));
  // An empty claims table is a complete answer, so the child table is not even opened and may be
  // missing.
  if (LastResult == r4eof) return true;
  ClaimFile child(engine, current, folder, childAlias);
  if (!child.Data() || !child.SelectTag(institutional_ ? "CP_CLAIM" : "L_CLAIM")) {
    Failure = institutional_ ? "Unable to open Institutional claim payers table."
                             : "Unable to open Professional claim lines table.";
    return false;
  }
  const FIELD4 status = claims.Field("STATUS"), number = claims.Field("CLAIM"), location = claims.Field("LOCATION");
  const FIELD4 billing = institutional_ ? 0 : claims.Field("C_BILLSEQ");
  const FIELD4 pin = institutional_ ? 0 : claims.Field("C_PINPRSEQ");
  const FIELD4 childClaim = child.Field(institutional_ ? "CP_CLAIM" : "CLAIM");
  const FIELD4 childSeq = child.Field(institutional_ ? "CP_PROVREC" : "L_RENDSEQ");
  // The two header fields are looked up for professional claims only; their handles stay 0 for
  // institutional ones, which is why the test exempts them.
  if (!status || !number || !location || !childClaim || !childSeq || (!institutional_ && (!billing || !pin))) {
    Failure = institutional_ ? "Unable to open Institutional claims table." : "Unable to open Professional claims table.";
    return false;
  }
  const DATA4 c = claims.Data(), d = child.Data();
  while (LastResult != r4eof && !d4eof(c) && !CancelRequested) {
    if (!d4deleted(c)) {
      if (!IsDeletedClaim(status)) {
        // A professional claim can name the provider in its own record. That is tested first
        // because it saves the seek into the child table.
        bool refers = !institutional_ && (AsSeq(billing) == recSeq_ || AsSeq(pin) == recSeq_);
        if (!refers) {
          const double claim = f4double(number);
          LastResult = Checked(d4seekDouble(d, claim));
          // Relies on the child tag keeping the rows of a claim together. With rows for claims
          // 120, 120 and 121, a seek for 120 reads two rows and stops at 121; a seek that finds no
          // exact match skips the loop.
          for (int rc = LastResult; rc == r4success && !d4eof(d) && f4double(childClaim) == claim;
               rc = Checked(d4skip(d, 1))) {
            if (!d4deleted(d) && AsSeq(childSeq) == recSeq_) {
              // One match is enough: a claim counts once, however many of its child rows name the
              // provider.
              refers = true;
              break;
            }
          }
        }
        if (refers) {
          const std::string where = common::Trim(std::string_view(f4str(location), 2));
          if (where == "CL")
            ++Counts.PreTransmit;
          else if (where == "TR")
            ++Counts.Transmitted;
          else
            ++Counts.Paid;
        }
      }
      // Counts each claim without a delete mark, including those with a "DEL" status and those
      // that do not refer to the provider.
      ++Counts.Processed;
    }
    LastResult = Checked(d4skip(c, 1));
    // The callback may set CancelRequested; the loop condition sees it before the next claim is
    // read.
    if (Counts.Processed % 10 == 0 && OnProgress) OnProgress(Counts.Processed);
  }
  code4errorCode(engine, 0);
  return true;
}

std::vector<std::string> ListClaimArchiveFolders(const std::string& dataDir, bool institutional) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  const fs::path root = fs::path(dataDir) / (institutional ? "archub92" : "arch1500");
  std::error_code ec;
  // No archive root gives an empty list, and Run then asks no question about archives.
  if (!fs::is_directory(root, ec)) return out;
  const char* a = institutional ? "BCCLAIM.DBF" : "BSCLAIM.DBF";
  const char* b = institutional ? "BCCPAYER.DBF" : "BSLINES.DBF";
  // The engine finds file names ignoring case; so does the archive test.
  const auto holds = [](const fs::path& dir, const char* name) {
    std::error_code e;
    for (const auto& entry : fs::directory_iterator(dir, e)) {
      std::string n = entry.path().filename().string();
      // The cast to unsigned char is needed because toupper is undefined for negative char values.
      std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
      if (n == name && entry.is_regular_file(e)) return true;
    }
    return false;
  };
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (!entry.is_directory(ec)) continue;
    // The slash is required: ClaimFile joins folder, alias and ".DBF" without adding a separator.
    if (holds(entry.path(), a) && holds(entry.path(), b)) out.push_back(entry.path().string() + "/");
  }
  return out;
}

std::string ProviderUsageResultText(const ProviderUsageCounts& counts, bool cancelled, bool archivesLeftOut,
                                    const std::string& incompleteFolder) {
  // Comes first because the counts of a cancelled run are partial and must not be shown as an
  // answer.
  if (cancelled) return "The provider usage check has been cancelled at the user's request.";
  std::string text;
  if (counts.Any()) {
    text = "The selected provider is referenced as follows:\r\n\r\n  Pre-transmit (CL) claims:  " +
           std::to_string(counts.PreTransmit) + "\r\n  Transmitted (TR) claims:  " +
           std::to_string(counts.Transmitted) + "\r\n  Paid (PD) claims:  " + std::to_string(counts.Paid) +
           "\r\n\r\nConsider Options 2 and 3 before deleting the provider record.";
  }
  // A folder that could not be read leaves the answer open: never "safely".
  if (!incompleteFolder.empty()) {
    // The note follows the counts when there are some and stands alone otherwise. Either way this
    // branch returns before the texts that say "not referenced".
    const std::string note = "The provider usage check is incomplete: the claims in " + incompleteFolder +
                             " could not be read. The provider may be referenced on claims that were not "
                             "checked; do not delete it until a complete usage check has been performed.";
    return text.empty() ? note : text + "\r\n\r\n" + note;
  }
  if (!text.empty()) return text;
  if (archivesLeftOut)
    return "The selected provider is not referenced on any claims in the current claims database. It may still "
           "be referenced on claims in one of the claim archives. It is suggested that a usage check including "
           "archives be performed before deleting this provider.";
  return "The selected provider is not referenced on any claims. The provider record may be safely deleted if "
         "desired.";
}

ProviderUsageCheck::ProviderUsageCheck(std::int32_t recSeq, bool institutional, ProviderUsageCheckServices services)
    : counter_(recSeq, institutional), institutional_(institutional), services_(std::move(services)) {
  // Taken from the member, since the services parameter has already been moved from.
  counter_.OnProgress = services_.Progress;
}

bool ProviderUsageCheck::Run() {
  auto& ui = platform::currentInteraction();
  counter_.Counts = {};
  counter_.CancelRequested = false;
  result_.clear();
  const std::vector<std::string> archives = ListClaimArchiveFolders(services_.DataDir, institutional_);
  bool includeArchives = false;
  if (!archives.empty())
    includeArchives =
        ui.confirm("This system has one or more claim archives. Do you want to include archived claims in this search?",
                   platform::MessageKind::confirmation, platform::Button::yes | platform::Button::no,
                   platform::Button::yes) == platform::ModalResult::yes;
  bool locked = false;
  if (includeArchives && services_.RequireExclusiveClaimArchiveAccess) {
    // A missing lock function is treated like a refused lock: the check ends before anything is
    // counted.
    if (!services_.AcquireArchiveLock || services_.AcquireArchiveLock() < 0) {
      ui.message("Unable to obtain exclusive access to the claim archives. Another user may be performing claim "
                 "archive operations at this time. " +
                     core::ComposeSupportContactText(core::settings()),
                 platform::MessageKind::error);
      return false;
    }
    locked = true;
  }
  // Gives the lock back on every way out below, the returns in the catch blocks included. It does
  // nothing when no lock was taken.
  struct Release {
    bool taken;
    const std::function<void()>& release;
    ~Release() {
      if (taken && release) release();
    }
  } release{locked, services_.ReleaseArchiveLock};
  std::string incomplete;
  try {
    // A folder that cannot be read shows its error and is remembered, but does not end Run: the
    // result text still follows, with the note about the incomplete check.
    auto count = [&](bool current, const std::string& folder) {
      if (counter_.CountFolder(services_.Engine, current, folder)) return true;
      core::LogAndShowDatabaseError(counter_.Failure);
      incomplete = folder;
      return false;
    };
    // Archives are read only after the data folder was counted, and the first failure or a cancel
    // ends the list.
    if (count(true, services_.DataDir) && includeArchives)
      for (const std::string& folder : archives)
        if (counter_.CancelRequested || !count(false, folder)) break;
  } catch (const ProviderUsageAbort& abort) {
    code4errorCode(services_.Engine, 0);
    core::LogAndShowDatabaseError("An unexpected exception has occurred checking provider usage [" +
                                  std::to_string(abort.Code) + "].");
    return false;
  } catch (const std::exception&) {
    // code4errorCode returns the old code while setting the new one, so this both reads and clears
    // it.
    const int code = code4errorCode(services_.Engine, 0);
    core::LogAndShowDatabaseError("An unexpected exception has occurred checking provider usage [" +
                                  std::to_string(code) + "].");
    return false;
  }
  result_ = ProviderUsageResultText(counter_.Counts, counter_.CancelRequested, !archives.empty() && !includeArchives,
                                    incomplete);
  ui.message(result_, platform::MessageKind::information);
  return true;
}

}  // namespace reference::parties::providers

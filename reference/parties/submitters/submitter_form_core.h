// The submitter update form without its widgets: the SUBMIT fields of one
// claim kind on the update form frame, the pages the site's settings show,
// the local fields, the read-only rules of default, LOB and payer rows, the
// version and LOB exits, the LOB-and-payer checks, the error weights and
// the Advanced pages an error or the key chord reveals, the payer lookup's
// options, and the new row and the copy of the add routine.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reference/parties/frame/update_form_core.h"
#include "reference/parties/lookups/party_records.h"
#include "reference/parties/submitters/submitter_controls.h"

namespace reference::parties::submitters {

// What the site's settings show of the form.
struct SubmitterFormSettings {
  bool InhibitBluesTruncation = false;
  bool AllowForceSeparatePrepare = false;
  bool SplitByPayer = false;  // Allow837PayerSplitFeature and the claim kind's switch
  bool Eligibility270 = false;
  bool ClaimStatus276 = true;
  static SubmitterFormSettings FromCore(const core::Core& core, bool institutional);
};

struct LocalFieldSlot {
  bool Visible = false;
  std::string Caption;
  int Length = 40;
};

// "4010" gives "004010": a trimmed text of 4 to 7 characters that does not
// begin with "0"; anything else stays as typed.
std::string AnsiVersionText(const std::string& text);

// A lookup item's text for its edit: empty for an item without a code
// ("- ..."), else the text before the first blank.
std::string LookupItemText(const std::string& caption);

class SubmitterFormCore : public frame::UpdateFormMember {
 public:
  // table: the shared SUBMIT handle, open.
  SubmitterFormCore(dbaccess::TCBTable& table, core::Core& core, bool institutional);
  ~SubmitterFormCore() override;

  frame::UpdateFormCore& Frame() { return *frame_; }
  const frame::UpdateFormCore& Frame() const { return *frame_; }
  // The edits, parallel to the frame's fields.
  const std::vector<SubmitterControl>& Controls() const { return controls_; }
  int Field(const std::string& fieldName) const { return frame_->IndexOfField(fieldName); }

  const bool Institutional;
  SubmitterFormSettings Settings;
  std::array<LocalFieldSlot, 6> Locals{};
  std::string ScatteredLOB, ScatteredPayerID;
  // The last save succeeded (the separate-prepare lists follow it).
  bool SavedOnce = false;

  // The routines' openings: false when the lock was refused (the row of a
  // new one is gone again).
  bool Open(std::int32_t recNo, bool canUpdate);
  bool Add(std::int32_t copyFromRecNo);
  // The first activation: the frame's, then the read-only edits.
  void Activate();
  void Release();

  bool PageShown(SubmitterPage page) const;
  // Hidden by a setting or an unused local assignment.
  bool ControlShown(int index) const;
  bool ReadOnly(int index) const { return readOnly_[static_cast<std::size_t>(index)]; }

  void LobExit();
  void AnsiVersionExit(int index);
  // The chord: all Advanced pages of the kind when the first is hidden.
  bool RevealAdvanced();
  // The page an error entry's edit sits on becomes visible.
  void RevealPageOf(int index);

  TPayerSelectionOptions PayerLookupOptions() const;
  void ApplyChosenPayer(const std::string& payerID);
  // A lookup item chosen on edit index; false when the edit takes none.
  bool ApplyLookupItem(int index, const std::string& caption);

  // Hooks of the frame.
  std::string LockLabel() const override { return "Submitter"; }
  std::string FieldPrefix() const override { return "SUBMIT->"; }
  std::string RuleFile() const override { return "SUBMIT"; }
  frame::AuditFields Audit() const override { return {"S_USERID", "S_ADD_DT", "S_CHG_DT"}; }
  bool UpdateNeedsRight() const override { return false; }
  bool StoresWhenLeavingForButton() const override { return false; }
  bool InUse(const frame::FrameField& field) const override;
  int CheckRecord(const frame::FrameField& field, std::string& messages, std::string& fatal) override;
  void AfterWrite() override;
  void Scattered() override;
  // The passwords go into the row protected under the site key.
  void Gather(dbaccess::TCBTable& table) override;

 private:
  void SetReadOnly(const std::string& field);

  dbaccess::TCBTable& table_;
  core::Core& core_;
  std::vector<SubmitterControl> controls_;
  std::vector<bool> readOnly_;
  std::array<bool, 8> advancedShown_{};
  bool rulesApplied_ = false;
  // Stored passwords the site key could not open, by field: shown blank and
  // kept as they are unless the user types a new one.
  std::map<std::string, std::string, std::less<>> unopened_;
  std::unique_ptr<frame::UpdateFormCore> frame_;
};

// The separate-prepare lists of both kinds into the global lists.
void RebuildSeparatePrepareLists();

}  // namespace reference::parties::submitters

// The professional claim form's logic over a FormView: set-up once, the
// preparation of every session (tables, new-claim defaults, read-only
// mode), activation, closing, the lookup-list pick, COB mode with its
// frames, the form's keys, and the host interface the edit cycle drives.
// The Qt form gives it widgets and a master panel; tests drive it headless.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "claims/framework/cycle/claim_host_form.h"
#include "claims/framework/form_view.h"
#include "claims/framework/header_panel.h"
#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/cobframes/cob_row_handlers.h"
#include "claims/professional/form/form_controls.h"
#include "claims/professional/form/professional_form_context.h"
#include "claims/professional/form/row_paging.h"
#include "common/lob_lists.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBTable;
}
namespace platform {
class UserInteraction;
}

namespace claims::professional::save {
class ProfessionalClaimSave;
}
namespace claims::professional::lookups {
struct ProfessionalEntryHandlers;
}
namespace claims::professional::header {
struct HeaderHandlers;
}

namespace claims::professional::form {

// The master panel cbmClaim1500 as the logic drives it.
using HeaderPanel = framework::HeaderPanel;
using HeadlessHeaderPanel = framework::HeadlessHeaderPanel;

// The COB frames, made on first use and kept until the form goes.
class CobFrames {
 public:
  std::unique_ptr<cobframes::TFrameCobPayer> payer1, payer2;
  std::unique_ptr<cobframes::TFrameCobLine> line;
  bool exist() const { return payer1 != nullptr; }
};

class ProfessionalClaimForm : public framework::ClaimHostForm {
 public:
  ProfessionalClaimForm(core::Core& core, platform::UserInteraction& interaction, framework::FormView& view,
                        HeaderPanel& panel);
  ~ProfessionalClaimForm() override;

  // The header table of a session; by default the program's shared
  // professional header or the claim list's table, whichever the session
  // names.
  std::function<dbaccess::TCBTable*(const framework::ClaimSession&)> headerTable;
  // Headless: what happens while the form is shown (a test's user).
  std::function<void(ProfessionalClaimForm&)> whileShown;
  // The Qt form: COB frame widgets scaled to their pages, tab captions.
  std::function<void()> scaleCobFrames;

  ProfessionalFormContext& context() { return ctx_; }
  RowPaging& paging() { return paging_; }
  document::ProfessionalDocument& document() { return doc_; }
  cobframes::CobRowHandlers& cobHandlers() { return cobHandlers_; }
  const framework::ControlTable& controls() const { return table_; }
  CobFrames& cobFrames() { return frames_; }

  // Form events.
  void FormCreate();
  bool PrepareClaim(long claimNo);
  void FormShow();
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();
  // A control's enter, exit, change or click, as the view reports it.
  void ControlEvent(std::string_view control, framework::ControlEvent event);

  // The context popup of a lookup edit: true when it became the active
  // control (its menu then opens).
  bool ContextPopup(std::string_view control);
  // An item of a lookup list picked for the popup's edit.
  void LookupListItemClick(std::string_view control, std::string_view caption);

  // After the header is shown: the first page of every repeating area.
  void Scatter();
  void ClearUnboundEdits();
  void RefreshPayerControls(bool byLinkedField, bool includeCobFrames);
  void SetCobActive(bool active, bool refresh);
  void CreateCobFrames();
  void SetCobFramesReadOnly(bool readOnly);
  void CreateDmeFrame();
  void ApplyLobLineLimit(std::string_view lob);
  void RecalculateClaimTotals(bool includeCharges);
  // Stores a control's text into its field (the form's own store when no
  // field exit processing is registered); false when nothing was stored.
  bool StoreControl(std::string_view control, bool append);

  // Key preview; true when the key was consumed (replaced by 3).
  bool FormKeyDown(framework::FormKey key);
  bool FormKeyPress(int key);
  bool IsFocusableBoundEdit(std::string_view control) const;

  bool readOnly() const { return readOnly_; }
  bool existingClaim() const { return existing_; }
  long claimNumber() const { return claimNumber_; }
  bool activatePending() const { return activatePending_; }
  bool saved() const { return saved_; }

  // ClaimHostForm.
  bool InitializeForm(framework::ClaimSession& session) override;
  void ShowModal(framework::ClaimSession& session) override;
  void SaveSilently(framework::ClaimSession& session) override;
  framework::ClaimValidationOutcome ValidationOutcome() const override { return outcome_; }
  void UnInitializeForm(framework::ClaimSession& session, bool keepTablesOpen) override;
  void ReleaseRunTables() override;
  bool IsVisible() const override { return visible_; }
  bool HasUnsavedChanges() const override { return panel_.Editing(); }
  void SetCancelRunVisible(bool visible) override;
  void RequestClose() override;

 protected:
  // The Qt form shows itself here; headless runs whileShown.
  virtual void RunModal();
  // The window goes once the close was allowed (the Qt form hides itself).
  virtual void CloseWindow() {}
  void Close();

 private:
  bool NewClaim();
  void ExistingClaimShown();
  void ResetClaimRecords();
  void HookControls();
  void RegisterHeaderHandlers(lookups::ProfessionalEntryHandlers& entry);
  void DataControlsReadOnly(bool readOnly);
  // Moves the focus to the next control in tab order that takes it; its name.
  std::string NextTabStop(std::string_view from, const std::function<bool(const framework::ControlSpec&)>& skip) const;
  bool MovePage(std::string_view pageControl, bool forward);
  bool InButtonPanelOrPages(std::string_view control) const;
  void ShowCobPages(bool show);
  std::string HeaderText(std::string_view field) const;
  bool WriteHeader(std::string_view field, std::string_view text);
  void ReportDatabaseError(const std::string& text);

  core::Core& core_;
  platform::UserInteraction& ui_;
  framework::FormView& view_;
  HeaderPanel& panel_;
  const framework::ControlTable& table_;
  framework::FormGuards guards_;
  document::ProfessionalDocument doc_;
  ProfessionalFormContext ctx_;
  RowPaging paging_;
  cobframes::CobRowHandlers cobHandlers_;
  CobFrames frames_;
  bool dmeFrame_ = false;
  common::TSystemLOBInfoList lobs_;
  // Found once: the edits no header field binds, and those of the payer rows.
  std::vector<const framework::ControlSpec*> unboundEdits_;
  struct PayerControl {
    const framework::ControlSpec* control;
    std::size_t slot;
    std::string field;
    bool inFrame;
    // The field as found in the payer table of that handle (0: none).
    DATA4 record;
    FIELD4 handle;
  };
  std::vector<PayerControl> payerControls_;
  static std::string PayerFieldText(DATA4 record, PayerControl& p);

  framework::ClaimSession* session_ = nullptr;
  dbaccess::TCBTable* header_ = nullptr;
  long claimNumber_ = 0;
  bool existing_ = false, readOnly_ = false, useListTable_ = false, validateOnOpen_ = false;
  bool saved_ = false, cancelled_ = false, closing_ = false, forceClose_ = false, tablesOptimised_ = false;
  bool activatePending_ = true, firstActivateChecks_ = true, firstActivateExits_ = true;
  bool pageSwitchFocus_ = true, visible_ = false, closeRequested_ = false;
  // The header panel's scatter ran in this preparation.
  bool scattered_ = false;
  framework::ClaimValidationOutcome outcome_;
  // The claim save behind the Save buttons; its list tells a processing run
  // what the claim holds.
  std::shared_ptr<save::ProfessionalClaimSave> save_;
  // The payer area and header field events.
  std::shared_ptr<header::HeaderHandlers> headerHandlers_;

 public:
  header::HeaderHandlers* headerHandlers() { return headerHandlers_.get(); }
};

// The edits that keep the focus after a lookup-list pick.
const std::set<std::string, std::less<>>& EditsKeepingFocusAfterPick();

}  // namespace claims::professional::form

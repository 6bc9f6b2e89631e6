// The open claim archive of one claim list window: whether one is open and
// shown, its name, folder, details and header, the claim archive lock that
// keeps other workstations out while it is open, the archive database the
// list's archive datasets use, and the commands that open, view and close
// it. The window supplies its parts through ClaimArchiveWindow and keeps
// its own busy flag around each command.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "claims/operations/archives/arcutil.h"
#include "claims/operations/list/actions/claim_action_tables.h"
#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"

namespace core {
class UserAccessControl;
}
namespace dbaccess {
class TCBDataBase;
class TCBEngine;
}

namespace claims::operations::archives {

class ClaimArchiveTableSwitch;

inline constexpr const char* kArchiveDataBaseName = "cdbArchive";
inline constexpr const char* kArchiveHeaderAlias = "BXCLAIM";

struct TransmitDateWindow {
  platform::delphi::TDateTime from = 0;
  platform::delphi::TDateTime thru = 0;
};

// The transmit-date window after a view change: entering archive view drops
// a "from" bound that is only the default display start; coming back puts
// that start back when no bound is set.
TransmitDateWindow TransmitWindowAfterViewChange(TransmitDateWindow window, bool enteringArchiveView,
                                                 platform::delphi::TDateTime defaultStart);

// The parts of the claim list window the archive commands change.
class ClaimArchiveWindow {
 public:
  virtual ~ClaimArchiveWindow() = default;
  // TfrmClaimArchive, modal. True with OK; chosenName the selected archive.
  virtual bool ShowArchiveDialog(bool openMode, bool allowNew, std::string& chosenName) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The grid's dataset (archive or current), ProcessClaimTable and WorkTable
  // to this header's database and alias.
  virtual void ShowClaimsOf(const list::ClaimHeaderTable& header) = 0;
  // Filter boxes rebuilt for the view (no "CL" location in archive view),
  // with the location, status and LOB texts chosen before selected again
  // where they remain; then the columns of the location class and the
  // "Transmit Date" sort button as after a location change.
  virtual void RebuildFilterBoxesAndColumns(bool archiveView) = 0;
  virtual TransmitDateWindow TransmitWindow() const = 0;
  virtual void SetTransmitWindow(const TransmitDateWindow& window) = 0;
  // The default display window start; 0 when there is none.
  virtual platform::delphi::TDateTime DefaultTransmitWindowStart() const = 0;
  // Filter re-applied, check marks cleared.
  virtual void ReapplyFilterAndClearChecks() = 0;
  virtual void RefreshMenuState() = 0;
  // Closes the list's archive dataset (and anything else open on the
  // archive database) before the header is closed.
  virtual void CloseArchiveDatasets() = 0;
  // "Claim Archive Progress" window; shown only while packing.
  virtual void ShowProgress(const std::string& caption, const std::string& text) = 0;
  virtual void HideProgress() = 0;
};

// The File menu's archive items.
struct ClaimArchiveMenuState {
  bool visible = false;  // archiving on for the kind and the Archive right held
  bool openEnabled = false;
  bool viewEnabled = false;
  bool closeEnabled = false;
  bool maintainEnabled = false;
  std::string viewCaption;
};

class ClaimArchiveSession {
 public:
  ClaimArchiveSession(core::Core& core, platform::UserInteraction& ui, core::UserAccessControl& access,
                      dbaccess::TCBEngine& engine, bool institutional, ClaimArchiveWindow& window);
  // Closes an open archive without packing, without calling the window.
  ~ClaimArchiveSession();
  ClaimArchiveSession(const ClaimArchiveSession&) = delete;
  ClaimArchiveSession& operator=(const ClaimArchiveSession&) = delete;

  // "&Open Claim Archive" (openMode) and "&Maintain Claim Archives".
  void ArchiveOperation(bool openMode);
  // "&View Archived Claims" / "&View Current Claims".
  void ToggleView();
  // "&Close Claim Archive" and the list's "&Close" (the pack question; false
  // when it was cancelled: the archive and the window stay open). True also
  // when no archive was open.
  bool CloseWithPackQuestion();
  // The list closed any other way: no pack, no questions.
  void CloseWithoutQuestions();

  ClaimArchiveMenuState MenuState() const;
  // Archiving into the open archive marks it, for the notice at its close.
  void MarkChanged() { changed_ = true; }

  bool ArchiveOpen() const { return open_; }
  bool ArchiveView() const { return view_; }
  bool ArchiveChanged() const { return changed_; }
  const std::string& ArchiveName() const { return name_; }
  const std::string& ArchiveFolder() const { return folder_; }  // ends in '/'
  const TClaimArchiveDetails& Details() const { return details_; }
  DATA4 ArchiveHeader() const { return header_; }
  dbaccess::TCBDataBase& ArchiveDataBase() { return *archiveDb_; }
  // Where ProcessClaimTable points in the current view.
  list::ClaimHeaderTable CurrentHeaderTable() const;
  // The list's caption for the current view.
  std::string Caption() const;

  // The switch of the claim tables to the archive for one action on an
  // archived claim, as the list's actions take it (ClaimListActionHost::
  // TableSwitch): toArchive false means the tables are back already and the
  // action must not run.
  list::ClaimTableSwitchCalls TableSwitchCalls();
  bool SwitchToArchive();
  void SwitchBack();
  // Runs action with the claim tables switched to the archive; false (and
  // the action not run) when the switch failed.
  bool RunSwitchedToArchive(const std::function<void()>& action);
  // Opens the archive's child tables during a switch instead of the engine
  // (tests make it fail); empty: the engine.
  void SetChildTableOpener(std::function<DATA4(CODE4, const std::string&)> opener) { opener_ = std::move(opener); }

 private:
  bool RequireExclusive() const;
  bool OpenArchive(const std::string& name);
  void SetView(bool archiveView);
  void Close(bool pack, bool withWindow);
  void CloseHeader();

  core::Core& core_;
  platform::UserInteraction& ui_;
  core::UserAccessControl& access_;
  dbaccess::TCBEngine& engine_;
  bool institutional_;
  ClaimArchiveWindow& window_;
  std::unique_ptr<dbaccess::TCBDataBase> archiveDb_;
  bool open_ = false, view_ = false, changed_ = false, lockHeld_ = false;
  std::string name_, folder_;
  TClaimArchiveDetails details_;
  DATA4 header_ = 0;
  INDEX4 headerIndex_ = 0;
  std::unique_ptr<ClaimArchiveTableSwitch> switch_;
  std::function<DATA4(CODE4, const std::string&)> opener_;
};

}  // namespace claims::operations::archives

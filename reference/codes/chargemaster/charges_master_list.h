// The charges master list without its widgets: the code-table member over
// CHGMAST, the LOB-filtered select on a private work table, New, View/Update
// and Delete (written through to CHGMAST when the list shows the work
// table), the edit dialog's rules and the select routine's result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/delphi/date_time.h"
#include "reference/codes/frame/code_list_controller.h"
#include "reference/codes/frame/code_member.h"
#include "reference/codes/lookups/code_records.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBTable;
}

namespace reference::codes {

inline constexpr const char* kAllLobsItem = "<< All >>";
inline constexpr const char* kChargesMasterLockLabel = "Charges Master";
inline constexpr const char* kInvalidChargesMasterCode =
    "The specified code is invalid. All Charges Master codes must be present in the HCPCS reference file.";
inline constexpr const char* kChargesMasterRowGone =
    "The Charges Master record was changed or removed at another workstation. Nothing was saved; close the list "
    "and open it again to see the current records.";

// What the edit dialog shows and hands back. LOB "" stands for "<< All >>".
struct ChgMastEntry {
  bool Creating = false;
  bool KeyReadOnly = false;  // LOB, payer and code shown only
  bool ReadOnly = false;     // no OK: every control read-only, Cancel reads "Close"
  std::vector<std::string> LobChoices;  // "<< All >>" first
  std::string LOB, PayerID, Code, Description;
  double Charge = 0;
  bool ChargeBlank = false;  // no charge given: the field stays blank
  std::string AuditUser;
  platform::delphi::TDateTime AuditAdded = 0, AuditChanged = 0;
};

class ChgMastEditDialog {
 public:
  virtual ~ChgMastEditDialog() = default;
  // Shown modally; true when it closed with OK (its close query passed).
  virtual bool Execute(ChgMastEntry& entry) = 0;
};

// The dialog's close query, in order: the code given, the code a procedure
// code, a description given.
enum class ChgMastControl { Code, Description };
struct ChgMastProblem {
  ChgMastControl Control;
  std::string Message;
};
std::optional<ChgMastProblem> CheckChgMastEntry(const ChgMastEntry& entry);

// The payer edit for the LOB chosen ("" for "<< All >>"): enabled only for
// one LOB and while the dialog may change; disabled it is emptied (unless
// read-only), so an all-LOB row never carries a payer.
struct PayerFieldState {
  bool Enabled = false;
  bool Emptied = false;
};
PayerFieldState PayerField(bool readOnly, const std::string& lob);

// The LOB list: "<< All >>" and the professional LOBs, or with a LOB in the
// options "<< All >>" and that LOB.
std::vector<std::string> ChargesMasterLobChoices(const std::string& optionsLob);

frame::CodeMember MakeChargesMasterMember();

class ChargesMasterList {
 public:
  ChargesMasterList(frame::CodeMember& member, core::Core& core, ChgMastEditDialog& dialog);

  // Takes over New, View/Update and Delete of the controller.
  void Attach(frame::CodeListController& controller);
  frame::CodeListController& Controller() { return *controller_; }

  std::string LOB;  // the LOB the list is narrowed to ("" none)
  std::string CloseCaption = "&Close";
  void PrepareSelect(const TChgMastSelectionOptions& Options);

  // Opens CHGMAST, or with a LOB and LOB rows on file the work table for
  // it, positioned on the start code.
  void OpenList();
  // Closes the list; the work table's files are removed.
  void CloseList();
  bool OnWorkTable();
  std::string WorkFileName() const { return workFile_; }

  void New();
  void ViewUpdate();
  void Delete();

  // The select routine's step 3; ok: the list closed with OK.
  bool SelectResult(bool ok, TChgMastSelection& Entry);

 private:
  bool CombinationOnFile(const std::string& key);
  void WriteRow(dbaccess::TCBDataSet& ds, const ChgMastEntry& entry, bool adding);
  // The CHGMAST row behind the work row: its record number when it still
  // carries the work row's code, LOB and payer, else found by key; 0 when gone.
  std::int32_t LocateMasterRow(dbaccess::TCBTable& master);
  std::int32_t AppendMasterRow(const ChgMastEntry& entry);
  void UpdateThroughWorkTable(const ChgMastEntry& entry);
  ChgMastEntry EntryFromRow();

  frame::CodeMember& member_;
  core::Core& core_;
  ChgMastEditDialog& dialog_;
  frame::CodeListController* controller_ = nullptr;
  std::string workFile_;
};

}  // namespace reference::codes

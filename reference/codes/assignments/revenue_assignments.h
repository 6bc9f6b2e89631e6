// The assignments of one revenue code (REVL) without their widgets: the
// query of a LOB with its sort, the button rule, the edit dialog's checks,
// New, View/Update, Delete and Copy from another revenue code.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/date_time.h"

namespace core {
class Core;
}

namespace reference::codes::assignments {

inline constexpr const char* kAllLobsRevItem = "<< All LOBs >>";
// The six control flags in their field and check box order.
inline constexpr std::array<const char*, 6> kRevlFlagFields = {"REVL_VALID", "REVL_UNIT", "REVL_RATE",
                                                                "REVL_HCPC",  "REVL_REMK", "REVL_ACCM"};

struct RevlRequest {
  std::string RevenueCaption;  // trimmed code, " -- ", description
  std::vector<std::string> Lobs;  // "<< All LOBs >>" and the LOB codes
  int LobIndex = 0;
  bool LobEnabled = true;
  std::string Tob;
  std::array<bool, 6> Flags{};
  bool ReadOnly = false;
  std::string AuditUser;
  platform::delphi::TDateTime AuditAdded = 0, AuditChanged = 0;
  // The chosen LOB: empty for all LOBs.
  std::string ChosenLob() const;
};

class RevlDialog {
 public:
  virtual ~RevlDialog() = default;
  virtual bool Execute(RevlRequest& request) = 0;  // TfrmRevL
  // The copy question; nullopt on Cancel.
  virtual std::optional<std::string> AskSourceCode() = 0;
};

// The close query: the message and whether it was about the TOB (focus).
std::optional<std::string> CheckRevl(const RevlRequest& request, bool allowRateAndHcpcs);
// The filter expression of the query; LOB is the trimmed choice, "" for all.
std::string RevlQueryExpr(const std::string& revenueCode, const std::string& lob);
std::string RevlSortExpr();
// The answer of the copy question as a code: trimmed, "0" in front while it
// has 3 characters or fewer; nullopt when not 4 characters then.
std::optional<std::string> CopySourceCode(const std::string& answer);
// "<ALL>" for a blank LOB or TOB; "Yes"/"No" for the flags.
std::string RevlDisplay(const std::string& field, const std::string& raw);

struct RevlButtons {
  bool New = false, Update = false, Delete = false, Copy = false;
  std::string UpdateCaption;
};

class RevenueAssignments {
 public:
  RevenueAssignments(core::Core& core, RevlDialog& dialog);
  ~RevenueAssignments();

  std::string RevenueCode;  // as stored, 4 characters
  std::string RevenueDescription;

  void Open();  // fills the LOB list and runs the query
  void Close();
  const std::vector<std::string>& Lobs() const { return lobs_; }
  int LobIndex() const { return lob_; }
  void SetLob(int index);
  void RunQuery();
  dbaccess::TwwCBQSet& DataSet() { return query_; }
  std::string Caption() const;

  bool HasRow();
  RevlButtons Buttons();
  void New();
  void ViewUpdate();
  void Delete();
  void Copy();

 private:
  bool KeyOnFile(const std::string& lob, const std::string& tob);
  std::string Lob() const;

  core::Core& core_;
  RevlDialog& dialog_;
  dbaccess::TwwCBQSet query_;
  std::vector<std::string> lobs_;
  int lob_ = 0;
  bool busy_ = false;
};

}  // namespace reference::codes::assignments

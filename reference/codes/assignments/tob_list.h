// The types of bill (TOB) without their widgets: the window's two uses
// (maintenance and selection of one TOB of a LOB), the LOB filter, the
// button rule, New and Delete, which empty the cached inpatient TOB list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dbaccess/datasets/ww_sets.h"

namespace core {
class Core;
}

namespace reference::codes::assignments {

struct TTobSelectionOptions {
  std::string LOB;
  std::string StartTOB;
};

struct TobRequest {
  std::vector<std::string> Lobs;
  int LobIndex = -1;
  std::string Tob;
  bool Inpatient = false;  // "Outpatient" chosen at opening
};

class TobDialog {
 public:
  virtual ~TobDialog() = default;
  virtual bool Execute(TobRequest& request) = 0;  // TfrmTobUp
};

// The close query (the TOB is trimmed in place first).
std::optional<std::string> CheckTob(TobRequest& request);
// "INPATIENT", "OUTPATIENT" or "<UNKNOWN>".
std::string TobCategory(const std::string& use);

struct TobButtons {
  bool New = false, Delete = false, Select = false;
};

class TobList {
 public:
  TobList(core::Core& core, TobDialog& dialog);
  ~TobList();

  // The window's state given by SelectTOB.
  std::string Lob;
  std::string StartKey;
  bool SelectMode = false;

  void Prepare();  // fills the LOB list, opens the table, filters and positions
  void Close();
  const std::vector<std::string>& LobItems() const { return lobItems_; }
  int LobIndex() const { return lobIndex_; }
  void SetLob(int index);
  dbaccess::TwwCBTSet& DataSet() { return set_; }
  bool HasRow();
  TobButtons Buttons();
  void New();
  void Delete();
  // The chosen row's TOB, trimmed ("" without a row).
  std::string SelectedTob();

 private:
  core::Core& core_;
  TobDialog& dialog_;
  dbaccess::TwwCBTSet set_;
  std::vector<std::string> lobItems_;
  int lobIndex_ = -1;
  bool busy_ = false;
};

// SelectTOB's preparation of the window state from its options.
void PrepareTobSelection(TobList& list, const TTobSelectionOptions& options);

}  // namespace reference::codes::assignments

// The submitter list without its widgets: the SUBMIT rows of one claim kind
// in key order, both default rows ensured, the LOB, payer and ID/EIN texts
// the grid shows, the buttons' rules with the default-row delete check,
// and New, Copy, View/Update and Delete through the submitter form's entry
// routines, putting the list back on its row afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reference/parties/frame/list_position.h"

namespace dbaccess {
class TCBDataSet;
class TwwCBTSet;
}  // namespace dbaccess

namespace reference::parties::submitters {

// "<< ALL >>" for a blank LOB or payer.
std::string AllWhenBlank(const std::string& value);
// The "Submitter ID/EIN" column: the EIN first in the institutional list,
// the ID first in the professional one.
std::string SubmitterIdEinText(bool institutional, const std::string& id, const std::string& ein);

// False for the last default row of a kind and, among several, for the
// oldest one that has both intermediary and serial number.
bool CanDeleteDefaultSubmitter(bool institutional, std::int32_t recNo);

struct SubmitterButtons {
  bool New = false, Copy = false, Update = false, Delete = false;
  std::string UpdateCaption = "&View";
};

class SubmitterList {
 public:
  // Opens the shared SUBMIT handle (when nobody has) and ensures both
  // default rows; the list shows the institutional rows.
  SubmitterList();
  ~SubmitterList();
  SubmitterList(const SubmitterList&) = delete;
  SubmitterList& operator=(const SubmitterList&) = delete;

  dbaccess::TCBDataSet& DataSet();
  bool Institutional() const { return claimType_ == "U"; }
  void SetClaimType(bool institutional);

  bool HasRow();
  SubmitterButtons Buttons();
  // The current row's texts in the grid's columns.
  std::string LobText();
  std::string PayerText();
  std::string IdEinText();

  // The form's entry routines (the Qt form installs them; tests script them).
  std::function<std::int32_t(std::int32_t copyFromRecNo, bool institutional)> AddSubmitter;
  std::function<void(std::int32_t recNo, bool institutional, bool canUpdate)> ShowSubmitter;
  // Pending window messages run before the list is put back.
  std::function<void()> ProcessMessages;
  // The list was put back on a row (found: the record itself).
  std::function<void(bool found)> OnRepositioned;

  void New(bool copy);
  void ViewUpdate();
  void Delete();

 private:
  void Reposition(const frame::ListPosition& before, std::int32_t recNo);

  std::unique_ptr<dbaccess::TwwCBTSet> set_;
  std::string claimType_ = "U";
  bool openedShared_ = false;
  bool busy_ = false;
};

}  // namespace reference::parties::submitters

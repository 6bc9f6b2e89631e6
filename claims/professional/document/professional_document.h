// One professional claim held by the claim form, headless: the detail
// tables, the working copy, the header source, the write gate and the state
// the loading shares with the row writers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/document/child_row_loading.h"
#include "claims/framework/cycle/claim_write_gate.h"
#include "claims/professional/document/claim_tables.h"
#include "claims/professional/document/working_copy.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace claims::professional::document {

struct RememberedHeader {
  std::string payerId, lob, payerSeq, media;
};

class ProfessionalDocument {
 public:
  ProfessionalDocument(core::Core& core, platform::UserInteraction& interaction);

  core::Core& core() const { return core_; }

  // The header source (the shared BSCLAIM handle or the claim list's table).
  dbaccess::TCBTable* header = nullptr;
  ClaimTables tables;
  WorkingCopy copy;
  framework::ClaimWriteGate gate;
  std::int32_t claim = 0;
  long headerRecNo = 0;
  RememberedHeader remembered;

  // The LOB control's own pop-up entries ("code description").
  std::vector<std::string> lobMenu;

  bool loading = false;
  bool cobActive = false;
  // Shows or hides the COB pages (the form's hook).
  std::function<void(bool active)> showCobPages;
  void SetCobActive(bool active);
  // Creates the DME frame before the first CMN row is read (the form's hook).
  std::function<void()> createDmeFrame;

  // Reads the stored claim into the working copy and locks every row it
  // keeps. False: refused, the reason shown; the rows read before stay
  // locked until the tables are released.
  bool LoadClaim();

  // Messages of the database layer (shown and logged).
  void ReportDatabaseError(std::string_view message);

  // Tests replace the row lock to make it fail.
  claims::document::RowLocker rowLock;

 private:
  core::Core& core_;
  platform::UserInteraction& interaction_;
};

}  // namespace claims::professional::document

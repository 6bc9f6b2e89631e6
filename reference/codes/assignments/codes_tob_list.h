// Condition, occurrence, span and value codes: the Codes/TOB page without
// its widgets. The codes of one LOB, type and type of bill are listed
// through a private work table rebuilt for every selection; New, Delete,
// "Delete &All" and "C&opy" of a whole assignment set work on CTOB. The
// Descriptions page is the code-table frame's list controller.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_tableset.h"
#include "reference/codes/assignments/dyna_work_table.h"
#include "reference/codes/frame/code_member.h"

namespace core {
class Core;
}

namespace reference::codes::assignments {

inline constexpr const char* kAllTypesItem = "<< All Types >>";
// The type names in the order the lists show; a type's letter is its first character.
const std::vector<std::string>& CodeTypeNames();

// The Descriptions page of CODES.
const frame::CodeMember& CodesDescriptionMember();

// The type filter of the Descriptions page: index 0 "<< All Types >>",
// else 1 + the type's index.
void ApplyCodesTypeFilter(dbaccess::TCBTableSet& descriptions, int index);

struct CtobAddRequest {
  std::string Lob, Type, Tob;  // shown read-only
  std::vector<std::string> CodeItems;
  int CodeIndex = -1;
};

struct CtobDeleteRequest {
  std::string Lob, Type, Tob, Code;  // lblLOB, lblType, lblTOB, lblCode
};

// What the copy prompt hands back on "&Copy".
struct CtobCopySource {
  std::string Lob;
  int TypeIndex = 0;  // 0: "<< All Types >>", else 1 + the type's index
  std::string TypeText;
  std::string Tob;
};

class CodesTobDialogs {
 public:
  virtual ~CodesTobDialogs() = default;
  virtual bool Add(CtobAddRequest& request) = 0;             // TfrmCTOBAdd
  virtual bool ConfirmDelete(const CtobDeleteRequest& request) = 0;  // TfrmDeleteCTOB
  virtual std::optional<CtobCopySource> CopyPrompt(const std::vector<std::string>& lobs) = 0;  // TfrmCodesCopyPrompt
};

std::optional<std::string> CheckCtobAdd(const CtobAddRequest& request);
// The TOB_TOB values of a LOB's TOB rows, in BY_LOBTOB order.
std::vector<std::string> TobsOfLob(const std::string& lob);
// The confirmation text of a copy.
std::string CopyConfirmation(const CtobCopySource& source, const std::string& destLob, const std::string& destTob);

struct CodesTobButtons {
  bool New = false, Delete = false, DeleteAll = false, Copy = false;
};

class CodesTobList {
 public:
  CodesTobList(core::Core& core, CodesTobDialogs& dialogs);
  ~CodesTobList();

  // Creation: the LOB list and an empty work table; close removes it.
  void Open();
  void Close();

  const std::vector<std::string>& Lobs() const { return lobs_; }
  const std::vector<std::string>& Tobs() const { return tobs_; }
  int LobIndex() const { return lob_; }
  int TypeIndex() const { return type_; }
  int TobIndex() const { return tob_; }
  bool TypeEnabled() const { return lob_ >= 0; }
  bool TobEnabled() const { return type_ >= 0; }
  void SetLob(int index);
  void SetType(int index);
  void SetTob(int index);

  DynaWorkTable& WorkTable() { return work_; }
  bool HasRow();
  CodesTobButtons Buttons();

  void New();
  void Delete();
  void DeleteAll();
  void Copy();

 private:
  std::string LobKey() const;
  char Letter() const;
  std::string Tob() const;
  void Build(bool fill);
  void OpenCtob();
  // Deletes the rows of the range that lock; the rest stay after the lock message.
  void DeleteRange(const std::string& prefix);

  core::Core& core_;
  CodesTobDialogs& dialogs_;
  DynaWorkTable work_;
  std::unique_ptr<dbaccess::TCBTable> ctob_;
  std::vector<std::string> lobs_, tobs_;
  int lob_ = -1, type_ = -1, tob_ = -1;
  bool busy_ = false;
};

}  // namespace reference::codes::assignments

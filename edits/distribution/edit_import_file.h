// The distribution edit import/export file: a header line, edit blocks and
// delete blocks, and the end line. Read whole before anything is applied:
// a file with any fault is refused as a whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace edits {

// One edit block.
struct TEditInfoRecord {
  std::string File, Field;
  char FfLevel = 'F';
  std::string Seq, Name;
  char Level = '9';
  char Status = 'P';
  bool Fatal = false, StopHere = false, OnceOnly = false;
  std::string Select, Edit, Message;
  platform::delphi::TDateTime DtAdd = 0, DtChg = 0;  // 0: not set
  std::string UserId;
};

struct EditImportFile {
  std::vector<TEditInfoRecord> Edits;
  // FILE "%-8s" + FIELD "%-10s", upper case, sorted, each once.
  std::vector<std::string> ClearList;
  // "ADD: ..." and "CLR: ..." in file order.
  std::vector<std::string> Activities;
  // The number of the last line read (line 1 is the header).
  int LastLine = 0;
};

// False for an invalid file (LastLine then names where reading stopped).
bool ParseEditImportFile(std::string_view text, EditImportFile& file);

}  // namespace edits

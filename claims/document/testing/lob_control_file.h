// Writes a data folder's line-of-business list (bclob.ctl or bslob.ctl) for
// tests and drops the program's cached copy, so the next LOB check reads it.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "common/lob_lists.h"

namespace claims::document::testing_support {

struct LobLine {
  std::string code;
  int maxLines = 0;
};

// The layout: code in 1-3, name in 23-42, the line maximum in 82-85.
inline void WriteLobControlFile(const std::string& dataFolder, bool institutional, const std::vector<LobLine>& lobs) {
  std::ofstream out(dataFolder + (institutional ? "bclob.ctl" : "bslob.ctl"), std::ios::binary);
  for (const LobLine& l : lobs) {
    std::string line(85, ' ');
    line.replace(0, l.code.size(), l.code);
    line.replace(22, 8, "LOB NAME");
    const std::string n = std::to_string(l.maxLines);
    line.replace(85 - n.size(), n.size(), n);
    out << line << "\r\n";
  }
  out.close();
  common::ResetLobInfoCaches();
}

}  // namespace claims::document::testing_support

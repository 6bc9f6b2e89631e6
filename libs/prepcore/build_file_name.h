// The output file name of a prepare run for the receiver that wants its own
// names ("53589"): the number of the day's transmissions logged for the LOB
// and payer, plus one, then the claim-type letter, "_", the last eight
// characters of the submitter ID and ".837". Older files of that naming in
// the server folder are removed, but only those the transmission log names:
// a file of that naming the log does not hold is never deleted, and a run
// that would write over one is refused.
#pragma once

#include <string>

#include "common/prepare_records.h"

namespace prepcore {

struct BuildFileNameKind {
  char letter;           // 'P' professional, 'I' institutional
  const char* logTable;  // XBSLOG, XBCLOG
  char submitterType;    // '1', 'U'
};

struct BuildFileNameResult {
  int code = 0;         // 0, 2, 3, 10 or 98 (with `message`)
  std::string message;  // for 98
};

inline constexpr const char* kNamedReceiver = "53589";

// "%-3.3d" + letter + "_%-8.8s.837".
std::string NumberedFileName(int number, char letter, const std::string& namePart);
// The submitter ID's last eight characters, or "0"s in front up to eight.
std::string FileNamePart(const std::string& submitterId);

BuildFileNameResult PrepareBuildFileName(common::TPrepareBuildFileNameRequest& request, const BuildFileNameKind& kind);

}  // namespace prepcore

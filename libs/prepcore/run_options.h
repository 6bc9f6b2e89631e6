// The options of one prepare run from their three sources: the option file
// of the data folder over the library's defaults (with the per-LOB switches
// kept in each LOB entry), then the submitter row's overrides.
#pragma once

#include <span>
#include <string>

#include "libs/prepcore/prepare_lob_list.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/submitter_info.h"

namespace prepcore {

// A per-LOB switch and the member of the LOB entry that keeps it.
struct LobSwitchBinding {
  const char* key;
  bool TLOBEntry::*member;
};

// The file over the defaults (a missing file leaves them), then each LOB
// entry's own value of every bound switch.
void ReadPrepareOptionFile(PrepareOptions& options, PrepareLobList& lobs, const std::string& path, bool ansiOutput,
                           std::span<const LobSwitchBinding> lobSwitches);

// The submitter row's "Y"/"N" switches and non-empty delimiters over the
// options, then the implications; true when its S_SPLT837 is "Y". A record
// not found changes nothing. With `entry`, the bound per-LOB switches go to
// that entry instead of the options.
bool ApplySubmitterSwitches(PrepareOptions& options, const TSubmitterInfoRecord& info, bool ansiOutput,
                            TLOBEntry* entry = nullptr, std::span<const LobSwitchBinding> lobSwitches = {});

}  // namespace prepcore

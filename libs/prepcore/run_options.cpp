/*
 * Layers the option sources of a run so that a later one overrides an earlier. A switch bound to a
 * LOB entry is written into that entry through its member pointer, any other into the options by
 * key. ReadPrepareOptionFile has to come first, since it assigns the bound members of every entry
 * anew and would undo what ApplySubmitterSwitches put there.
 */
#include "libs/prepcore/run_options.h"

#include <cstring>

#include "common/control_file.h"
#include "common/text_util.h"

namespace prepcore {

void ReadPrepareOptionFile(PrepareOptions& options, PrepareLobList& lobs, const std::string& path, bool ansiOutput,
                           std::span<const LobSwitchBinding> lobSwitches) {
  common::NameValueFile file;
  file.Load(path);
  options.ReadPrepareOptions(file, ansiOutput);
  for (std::size_t i = 0; i < lobs.size(); ++i) {
    TLOBEntry& entry = lobs[i];
    for (const LobSwitchBinding& binding : lobSwitches)
      entry.*binding.member = options.ReadLobSwitch(file, binding.key, entry.SecondCode);
  }
}

bool ApplySubmitterSwitches(PrepareOptions& options, const TSubmitterInfoRecord& info, bool ansiOutput,
                            TLOBEntry* entry, std::span<const LobSwitchBinding> lobSwitches) {
  if (!info.Found) return false;
  const auto boundMember = [&](const char* key) -> bool TLOBEntry::* {
    if (entry == nullptr) return nullptr;
    for (const LobSwitchBinding& binding : lobSwitches)
      if (std::strcmp(binding.key, key) == 0) return binding.member;
    return nullptr;
  };
  for (const auto& def : options.Tables().switches) {
    if (*def.submitField == '\0') continue;
    if (const auto member = boundMember(def.key)) {
      ParseYesNoFlag(info.Switch(def.submitField), entry->*member);
      continue;
    }
    // Starts from the current value, so a parse that leaves the flag alone stores the same value
    // back.
    bool on = options.On(def.key);
    ParseYesNoFlag(info.Switch(def.submitField), on);
    options.Set(def.key, on);
  }
  for (const auto& def : options.Tables().texts) {
    if (*def.submitField == '\0') continue;
    const std::string value = common::Trim(info.Switch(def.submitField));
    if (!value.empty()) options.SetText(def.key, value);
  }
  // Comes after both loops so that the implications work on the overridden values.
  options.ApplyImplications(ansiOutput);
  return info.Switch("S_SPLT837") == "Y";
}

}  // namespace prepcore

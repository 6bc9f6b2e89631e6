// What shapes a professional prepare run: the switches and text options of
// BSPREP.CTL (a table of data, read by the shared option reader), the
// submitter row's switches over them, three KESTR32.INI settings, the main
// program's version and the attachment triggers of BSPRCCTL.CTL.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "libs/prepcore/prepare_lob_list.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/program_version.h"
#include "libs/prepcore/submitter_info.h"

namespace profprepare {

prepcore::PrepareOptionTables ProfessionalOptionTables();
std::span<const prepcore::SwitchFieldGroup> ProfessionalSwitchGroups();

struct ProfessionalIniSettings {
  std::string MandateNpiControl;
  std::string Prepare5010Control;
  bool EnableIcd10 = false;
};
ProfessionalIniSettings ReadPrepareIniSettings(const std::string& installDir);

// BSPREP.CTL of the data folder over the defaults, and each LOB entry's own
// payer break, provider break and DA2 switch.
void ReadPrepareOptions(prepcore::PrepareOptions& options, prepcore::PrepareLobList& lobs, const std::string& dataDir,
                        bool ansiOutput);

// The submitter row's "Y"/"N" switches and non-empty delimiters over the
// options; true when its S_SPLT837 is "Y". A record not found changes nothing.
bool ApplySubmitterRecordSwitches(prepcore::PrepareOptions& options, const prepcore::TSubmitterInfoRecord& info,
                                  bool ansiOutput);

using prepcore::MainProgramVersion;
using prepcore::ReadMainProgramVersion;

inline constexpr int kAttachmentKindCount = 14;
const char* AttachmentKindName(int kind);

struct TAttachmentTriggerInfo {
  std::string FirstFlag, SecondFlag, Code;
  bool Negated = false;
};

// The trigger lines by their columns 1-18 (duplicates kept, sorted), and for
// each attachment kind whether a line with columns 17-18 set names it.
class AttachmentTriggers {
 public:
  // False when the file is missing or unreadable.
  bool Load(const std::string& path);
  void Free();
  const std::multimap<std::string, TAttachmentTriggerInfo>& Triggers() const { return triggers_; }
  bool KindUsed(int kind) const { return kindUsed_[kind]; }

 private:
  std::multimap<std::string, TAttachmentTriggerInfo> triggers_;
  std::array<bool, kAttachmentKindCount> kindUsed_{};
};

}  // namespace profprepare

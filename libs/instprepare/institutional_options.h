// What shapes an institutional prepare run: the switches and text options
// of BCPREP.CTL (a table of data, read by the shared option reader), the
// submitter row's overrides over them, the KESTR32.INI settings, the
// submitter and COMM records with their field widths, and the LOB list with
// the types of bill of each entry.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "libs/prepcore/prepare_lob_list.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/run_options.h"
#include "libs/prepcore/submitter_info.h"
#include "platform/engine/include/engine4.h"

namespace instprepare {

prepcore::PrepareOptionTables InstitutionalOptionTables();
// The per-LOB 10 break switches and the LOB entry members that keep them.
std::span<const prepcore::LobSwitchBinding> InstitutionalLobSwitches();
// The SUBMIT fields of the institutional record, its switch groups and its
// version rule ("004010" in front of the 4010 codes).
const prepcore::SubmitterLayout& InstitutionalSubmitterLayout();

struct InstitutionalIniSettings {
  bool EnableHomeHealth = true;
  std::string HomeHealthTrigger = "|MCA-32|MCA-33|MCA-34|";
  std::string MandateNpiControl;
  std::string Prepare5010Control;
  bool EnableIcd10 = false;
  // The day of the last prepare, which the prepare run writes to the
  // server folder's copy after every run; read there, not from the install
  // copy, which is refreshed only when the program starts.
  int LastPrepareDate = 0;
};
InstitutionalIniSettings ReadPrepareSettings(const std::string& installDir, const std::string& serverDir);

// Defaults, then BCPREP.CTL of the data folder, with each LOB entry's own
// payer, provider and type-of-bill break.
void LoadPrepareSwitches(prepcore::PrepareOptions& options, prepcore::PrepareLobList& lobs, const std::string& dataDir,
                         bool ansiOutput);

// The receivers whose plain flat files take one file group unless a
// submitter override asks for more.
bool HasSingleFileGroup(std::string_view intermediaryCode);
// Both file-group break switches off for those receivers (plain output only).
void ApplyIntermediaryBreakRule(prepcore::PrepareOptions& options, std::string_view intermediaryCode,
                                bool ansiOutput);

// The overrides of the submitter found for the LOB: its switches, the three
// per-LOB break fields on the first entry whose trimmed second code is the
// trimmed LOB, its delimiters. True when it splits the 837 by payer.
bool ApplySubmitterOverrides(prepcore::PrepareOptions& options, prepcore::PrepareLobList& lobs,
                             const prepcore::TSubmitterInfoRecord& info, std::string_view lob, bool ansiOutput);

// A type of bill of a LOB entry (TOB row).
struct TTOBEntry {
  std::string Tob;  // TOB_TOB
  std::string Use;  // TOB_USE: "IP", "OP"
};

// The TOB lists of a run: each LOB entry's types of bill, and the inpatient
// and outpatient "|LOB|TOB|" texts of every row.
struct TobLists {
  std::vector<std::vector<TTOBEntry>> ByLobEntry;  // parallel to the LOB list
  std::string Inpatient, Outpatient;

  // The entry's type of bill of these first two characters; null when none.
  const TTOBEntry* Find(std::size_t lobEntry, std::string_view tob) const;
};
// TOB is on tag BY_LOB.
TobLists BuildTobLists(CODE4 session, DATA4 tob, const prepcore::PrepareLobList& lobs);

// The record layout version the line writers follow: "50" or "60".
std::string RecordVersionCodeFor(std::string_view recordVersion, bool ansiOutput);
// S_EMCVER under the receiver 00220: "60" for MCA and MEA, "50" otherwise.
void ApplyRecordVersionRule(prepcore::TSubmitterInfoRecord& info, std::string_view runIntermediary,
                            std::string_view lob);

}  // namespace instprepare

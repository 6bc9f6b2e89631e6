// What tells the institutional prepare run from the professional one: its
// tables, texts, settings, rule lists and library. Everything else of the run
// is shared code that reads these.
#pragma once

#include <cstdint>
#include <string>

#include "common/dated_rules.h"

namespace core {
struct Settings;
struct GlobalLists;
}  // namespace core

namespace prepare::run {

// One field of a process row copied from the claim (or attachment) record.
struct ProcessFieldSource {
  const char* processField;
  const char* sourceField;
};

struct PrepareFamily {
  bool institutional;
  const char* kindWord;         // "Institutional" / "Professional"
  const char* activityLog;      // BCCLMACT.LOG / BSCLMACT.LOG
  const char* processTable;     // BCPREPPR / BSPREPPR
  std::uint8_t claimSlot;       // shared table slot of the claim table
  const char* medicareLob;      // LOB of the Medicare payer test
  char submitterType;           // 'U' / '1'
  const char* providerSeqField; // single-provider filter field of the claim
  bool hasAttachments;          // the attachment pass exists
  bool hasDentalVersions;       // dental claims ask the dental rules and S_ANSIVDN

  // Claim fields that go into a row as they are, besides the fixed values.
  const ProcessFieldSource* claimFields;
  int claimFieldCount;
  // Fixed texts of a claim row (field, value), e.g. C_SORT "000".
  const ProcessFieldSource* claimConstants;
  int claimConstantCount;

  bool core::Settings::*altStatusClaimFreeze;
  bool core::Settings::*ignorePayerExtension;
  std::string core::Settings::*restrictedLobsAndPayers;
  bool core::Settings::*separateFile5010;
  bool core::Settings::*separateAddendaFiles5010;
  bool core::Settings::*leaveProcessTable;
  common::TPrepare5010ControlList core::GlobalLists::*versionRules;
  std::string core::GlobalLists::*separatePrepareSubmitters;

  const char* libraryName;      // as the program names it
  const char* libraryFolder;    // fallback below the program folder
  const char* prepareExport;
  const char* cancelExport;

  const char* logTable;         // XBCLOG / XBSLOG
  const char* logPrefix;        // "BC" / "BS"

  // The run driver.
  const char* recoveryMarker;      // BCPREPPR.CFG / BSPREPPR.CFG in the data folder
  const char* prepareType;         // "UB92" / "1500"
  const char* markerCreateWord;    // "UB92" / "Professional"
  bool keepsFileSequence;          // the submitter's S_FILESEQ is read and written back
  bool core::Settings::*leaveStatusFile;
  bool core::Settings::*disallowMultipleMedicarePayers;
  bool core::Settings::*autoPrintReport;

  // The translation and the split.
  std::string core::Settings::*translatorCommand;
  std::string core::Settings::*translatorOutput;
  bool core::Settings::*saveFlatFile;
  const char* savedFlatFile;       // SAVENSFU.DAT / SAVENSFH.DAT
  bool core::Settings::*splitEnabled;
  std::string core::Settings::*splitProgram;
  std::string core::Settings::*splitOptions;
  std::string core::Settings::*splitFolder;

  // The commit.
  bool core::Settings::*archiveProcessTable;
  char traceLetter;                // 'U' / 'H'
  std::string core::Settings::*lastPrepareLob;
  std::string core::Settings::*lastPreparePayer;
  int core::Settings::*lastPrepareDate;
  const char* lastPrepareLobKey;
  const char* lastPreparePayerKey;
  const char* lastPrepareDateKey;
};

const PrepareFamily& InstitutionalPrepare();
const PrepareFamily& ProfessionalPrepare();
const PrepareFamily& PrepareFamilyOf(bool institutional);

}  // namespace prepare::run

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
};

const PrepareFamily& InstitutionalPrepare();
const PrepareFamily& ProfessionalPrepare();
const PrepareFamily& PrepareFamilyOf(bool institutional);

}  // namespace prepare::run

// The state of one institutional prepare run that the loaders and record
// writers read and feed: options, settings, the submitter and COMM records,
// intermediary codes, the LOB and TOB lists, the counters and trailer state
// of the file, the process row in hand and the loaded claim.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/dated_rules.h"
#include "libs/instprepare/institutional_options.h"
#include "libs/instprepare/loaded_claim.h"
#include "libs/instprepare/session_fields.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/npi_control.h"
#include "libs/prepcore/payer_id_map.h"
#include "libs/prepcore/prepare_lob_list.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/program_version.h"
#include "libs/prepcore/run_context.h"
#include "libs/prepcore/submitter_info.h"

namespace instprepare {

// The process row in hand, as read before its load.
struct ProcessRowValues {
  std::string Sort, Lob, Payer, BillingProvider, Tob, Pcn, IpOp, Certificate;
  std::int32_t ProviderSequence = 0;  // C_PROVID
  double Claim = 0;
  double TotalCharges = 0;
  bool IsAttachment = false;  // IP_OP "01" to "04"
};

// The groups of a claim's record counts, as its trailer prints them.
enum ClaimCountGroup { kCount20s, kCount30s, kCount40s, kCount50s, kCount60s, kCount70s, kCount80s };

// Record counts and the four amount sums of a claim, a batch or a file group.
struct RecordTotals {
  std::int32_t Records = 0, Claims = 0;
  std::int32_t Attachments = 0, AttachmentSections = 0, Batches = 0;
  std::array<std::int32_t, 7> Groups{};  // by ClaimCountGroup
  std::array<double, 4> Amounts{};
};

// The counts, flags and totals of the row state.
struct MutableRowCounts {
  bool FirstFileHeaderPending = true, FileGroupOpen = false, BatchOpen = false;
  std::int32_t SubmitterBreakNumber = 0, ProviderBreakNumber = 0, BatchNumber = 0;
  bool RestartBatchNumber = false;
  bool FirstSerialReported = false;
  bool BatchHasFacility = false;
  bool RemarksDue = false;  // set by the claim writers when a 91 must follow the 90
  RecordTotals Claim, Batch, File;
  std::int32_t FileRecordCount = 0;
  // Of the previous claim, for the break rules.
  bool PreviousClaim = false;
  std::int32_t PrevProviderSequence = 0;
};

// The texts of the row state.
struct MutableRowTexts {
  std::string ClaimIntermediary = "     ";
  // Set by the file and batch headers; their trailers and record 10 read them.
  std::string FileSubmitterId, FileReceiverId, FileSubmitterCode, FileHeaderLob, SubmitterPrimaryId,
      AnsiReceiverId;
  std::string BatchTypeOfBill, BatchFederalTaxNumber, BatchLob;
  // The previous claim's values for the break rules.
  std::string PrevVersion, PrevLob, PrevPayer, PrevProvider, PrevTob, PrevPayerProviderKey;
};

inline constexpr std::array<std::string MutableRowTexts::*, 16> kMutableRowTexts{
    &MutableRowTexts::ClaimIntermediary,     &MutableRowTexts::FileSubmitterId,
    &MutableRowTexts::FileReceiverId,        &MutableRowTexts::FileSubmitterCode,
    &MutableRowTexts::FileHeaderLob,         &MutableRowTexts::SubmitterPrimaryId,
    &MutableRowTexts::AnsiReceiverId,        &MutableRowTexts::BatchTypeOfBill,
    &MutableRowTexts::BatchFederalTaxNumber, &MutableRowTexts::BatchLob,
    &MutableRowTexts::PrevVersion,           &MutableRowTexts::PrevLob,
    &MutableRowTexts::PrevPayer,             &MutableRowTexts::PrevProvider,
    &MutableRowTexts::PrevTob,               &MutableRowTexts::PrevPayerProviderKey};
static_assert(sizeof(MutableRowTexts) == kMutableRowTexts.size() * sizeof(std::string),
              "every text of the row state is in the list");

// What a refused row must find again, but the submitter record: the run
// copies this part before every row, that record only after a row found
// the submitter anew (nothing else changes it).
struct MutableRowState : MutableRowCounts, MutableRowTexts {
  prepcore::TCommInfoRecord CurrentComm;
  prepcore::MandatedNpiControl Npi;

  // The state as `from` holds it; from row to row most texts stay as they
  // were, and are compared rather than copied.
  void KeepFrom(const MutableRowState& from) {
    static_cast<MutableRowCounts&>(*this) = from;
    for (std::string MutableRowTexts::*text : kMutableRowTexts) prepcore::KeepText(this->*text, from.*text);
    CurrentComm = from.CurrentComm;
    Npi = from.Npi;
  }
};

struct MutableRunState : MutableRowState {
  prepcore::TSubmitterInfoRecord CurrentSubmitter;
};

struct InstitutionalRunState {
  explicit InstitutionalRunState(prepcore::PrepareRunContext& context)
      : ctx(context), options(InstitutionalOptionTables()) {}

  prepcore::PrepareRunContext& ctx;
  bool AnsiOutput = false;
  prepcore::PrepareOptions options;
  InstitutionalIniSettings ini;
  common::TMandatedNPIControlList npiRules;
  common::TPrepare5010ControlList versionRules;
  SessionTables tables;
  prepcore::PrepareLobList lobs;
  TobLists tobs;
  prepcore::SubmitterTable submitters;
  prepcore::CommTable comms;
  prepcore::TSubmitterInfoRecord DefaultSubmitter;
  prepcore::TCommInfoRecord DefaultComm, RunComm;
  std::string RunIntermediary = "     ", RunLobPayerIntermediary = "     ";
  std::string RecordVersionCode = "60";
  prepcore::PayerIdMap PayerIds;
  prepcore::MainProgramVersion ProgramVersion;
  ProcessRowValues row;
  LoadedClaim claim;
  MutableRunState m;
  // The process row's fields the load writes.
  FIELD4 RowIpOp = 0, RowCertificate = 0;

  // FindSubmitterInfo with the record version rules.
  void FindSubmitterInfo(prepcore::TSubmitterInfoRecord& info, std::string_view lob, std::string_view payer);
  std::string FindAnsiVersion(std::string_view lob, std::string_view payer) const {
    return submitters.LookupAnsiVersionWithFallback(lob, payer, false, DefaultSubmitter.AnsiVersion);
  }

  // One line of the file, counted.
  void WriteRecordLine(const prepcore::FlatRecord& record);
  void AddClaimTotalsToBatch();
  void AddBatchTotalsToFile();
};

}  // namespace instprepare

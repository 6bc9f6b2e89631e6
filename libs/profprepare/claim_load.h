// The claim load of the professional prepare run: one process-table row
// into the in-memory claim, with the result code that refuses the claim.
// It reads the claim's tables and never writes one.
#pragma once

#include <string>
#include <string_view>

#include "common/prepare_records.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/npi_control.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/prepare_lob_list.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/supplemental_tables.h"
#include "libs/profprepare/attachment_data.h"
#include "libs/profprepare/claim_data.h"
#include "libs/profprepare/claim_tables.h"
#include "libs/profprepare/professional_options.h"
#include "libs/profprepare/professional_run_state.h"
#include "libs/profprepare/provider_ids.h"

namespace profprepare {

// Result codes of the load besides 0.
inline constexpr int kLoadInvalidLob = 6;
inline constexpr int kLoadException = 8;
inline constexpr int kLoadInvalidLine = 9;
inline constexpr int kLoadNoProvider = 11;
inline constexpr int kLoadNoPayer = 12;
inline constexpr int kLoadInvalidSubmissionPayer = 13;
inline constexpr int kLoadNoClaim = 14;
inline constexpr int kLoadRunTimeMessage = 98;

inline constexpr const char* kNeedsBlueShieldId = "Commercial claim requires Blue Shield Provider ID/No.";
inline constexpr const char* kOneClinicOnly = "Claims for only one clinic are allowed in ANSI-837 file.";

struct ClaimLoadSettings {
  const prepcore::PrepareOptions* Options = nullptr;
  const prepcore::PrepareLobList* Lobs = nullptr;
  const AttachmentTriggers* Triggers = nullptr;
  const prepcore::NpiReportingSwitches* Switches = nullptr;
  common::TPrepareClaimsRequest* Request = nullptr;
  bool AnsiOutput = false;
  int Level = 0;  // ANSI version level of the claim's envelope
  std::string IntermediaryCode;
};

// "200" for a dental claim, else "100" or empty by receiver and output.
std::string ClaimFormatCodeFor(bool dental, std::string_view intermediaryCode, bool ansiOutput);

class ClaimLoader {
 public:
  ClaimLoader(ClaimTables& tables, PreparedClaim& claim) : t_(tables), claim_(claim) {}

  int LoadClaimForPrepare(ProcessRowValues& row, const ClaimLoadSettings& settings);

  // The identifier rules' view of the loaded claim.
  IdRuleContext RuleContext() const { return ruleContext(true); }
  ClaimAttachments Attachments() const;
  std::string BuildLineItemControlNumber(int line) const;

 private:
  int load();
  // Without the scan for a certificate of medical necessity when `cmn` is off.
  IdRuleContext ruleContext(bool cmn) const;
  // The same over a context's texts, with the load's row and settings set.
  void fillRuleContext(IdRuleContext& ctx, bool cmn) const;
  void readReferring();
  void readFacility();
  void readClaimSupplementalNames();
  void readPayerSlots();
  bool chooseSubmissionPayer();
  void readOtherPayers();
  void clearLines();
  // Clears the texts clearLines left to be set again on the lines the load
  // did not find rows for.
  void clearUnfilled();
  int readLines();
  // Without `anyRows` the claim has no name or identifier rows.
  void addLineNames(int n, TLineInfo& line, bool anyRows);
  int readExtensions();
  // With `blank` the row's texts are known to read empty: none is read.
  void readExtension(int n, TLineInfo& line, bool blank);
  int readAttachments();
  void readAdjudications();
  void readPhysicians();
  void fillProviderIdSlots();
  int applyIntermediaryRules();
  // The hospice texts the extension walk found.
  void readHospice();
  void chooseRenderingProvider();
  // Lines 1 to 500, each once, and every line of a child table a service line.
  int checkLineNumber(long number, long TLineInfo::*row);

  // The loads build their entries in place at the end of the list (no
  // entry moved in and destroyed), then finish them. With `addressFollows`
  // the caller sets the entry's six address texts itself.
  struct NameTexts {
    std::string_view Last, First, Middle, Suffix;
    static NameTexts Of(const prepcore::TRecNameInfoLiteRecord& n) {
      return {n.LastName, n.FirstName, n.MiddleInitial, n.Suffix};
    }
  };
  prepcore::TRecNameInfoRecord& newEntry(TLineInfo& line, std::string_view type, int sequenceB,
                                         std::string_view entityCode, std::string_view entityType,
                                         const NameTexts& name, bool addressFollows = false);
  prepcore::TRecNameInfoRecord& newEntry(prepcore::RecNameList& list, std::size_t& filled, std::string_view type,
                                         int sequenceB, std::string_view entityCode, std::string_view entityType,
                                         const NameTexts& name, bool addressFollows = false);
  prepcore::TRecNameInfoRecord& newClaimEntry(std::string_view type, std::string_view entityCode,
                                              std::string_view entityType, const NameTexts& name,
                                              bool addressFollows = false) {
    return newEntry(claim_.ClaimNames, claimNamesFilled_, type, 0, entityCode, entityType, name, addressFollows);
  }
  // The first filled entry of the type, or null.
  static prepcore::TRecNameInfoRecord* filledEntry(TLineInfo& line, std::string_view type);
  // Cuts every line's names to the ones this load filled.
  void cutLineNames();
  // The default identifier qualifiers, as every entry gets them.
  void finishEntry(prepcore::TRecNameInfoRecord& entry);
  std::string purchasedServiceId(const prepcore::TRecNameInfoRecord& entry) const;
  void pickLinePair(const prepcore::TRecNameInfoRecord& entry, LineProviderTexts& texts) const;

  ClaimTables& t_;
  PreparedClaim& claim_;
  ProcessRowValues* row_ = nullptr;
  const ClaimLoadSettings* s_ = nullptr;
  ClaimLoadFields* f_ = nullptr;  // the tables' own, bound for this load
  bool entryContextSet_ = false;  // whether the fields' EntryContext is this claim's
  int hospiceLine_ = 0;           // the first service line with hospice texts, 0: none
  int namedLines_ = 0;            // the lines that may hold entries past the filled ones
  std::size_t claimNamesFilled_ = 0;  // the claim-level entries this load filled
  int refillLines_ = 0;           // the lines that may hold the last claim's row texts
  bool flaggedLines_ = false;     // whether a line read may have an attachment flag
  HospiceTexts hospice_;
};

}  // namespace profprepare

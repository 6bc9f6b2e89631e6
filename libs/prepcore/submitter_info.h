// The submitter and communication rows of a prepare run: SUBMIT and COMM,
// both on their tag BY_TYLOBPY with the key claim type + "%-3s" LOB +
// "%-9s" payer, looked up by one fallback order (LOB and payer, LOB and the
// payer's first five, the payer alone, its first five alone, the LOB alone,
// then the default row). Deleted rows are skipped.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/dated_rules.h"
#include "common/site_credentials.h"
#include "platform/engine/include/engine4.h"

namespace prepcore {

// 0 for the 4010 family ("", "D", "004010", "004010D"), 1 for "A1" texts and
// anything unknown, 2 to 4 for "005010", "005010A1", "005010A2".
int AnsiVersionOrdinal(std::string_view version);

// A group of switch fields present when its first field is.
using SwitchFieldGroup = std::span<const char* const>;

struct TSubmitterInfoRecord {
  bool Found = false;
  bool ExactMatch = false;
  std::string SubmitterId, SubmitterEin, Name, Address1, Address2, City, State, Zip, Phone, Fax, Country,
      Region, Contact, Email, Vendor, IntermediaryCode, SubmissionType, VersionNational, VersionLocal,
      AnsiVersion;
  int AnsiVersionOrdinal = 0;
  std::string Password, AckRequested, SenderIdQualifier, ReceiverIdQualifier, AuthorizationInfo, SecurityInfo,
      InterchangeSenderId, InterchangeReceiverId, GroupSenderCode, GroupReceiverCode, SubmitterNm109,
      ReceiverName, ReceiverId, AnsiAckRequested;
  std::string EdiContact1, EdiContactType1, EdiContact2, EdiContactType2, EdiContact3, EdiContactType3;
  // The institutional record's own fields (empty in the professional one).
  std::string RecordVersion, MultiProvider, CodeNumber, Local1, Local2;
  // The row's switch fields by name (S_SPLT837, the one-character switches,
  // the two-character delimiters), each cut to its width.
  std::map<std::string, std::string, std::less<>> Switches;

  std::string Switch(std::string_view field) const;
};

struct TCommInfoRecord {
  bool Found = false;
  bool ExactMatch = false;
  std::string HostId;  // decoded when the row's COMMSECFLG is set
  std::string LocalValue1;
};

// One text field of the submitter record: its SUBMIT field, the record's
// width, and the field whose presence decides this one's (itself when alone).
struct SubmitterFieldDef {
  const char* field;
  std::size_t width;
  std::string TSubmitterInfoRecord::*member;
  const char* presence;
};

// How a library reads a SUBMIT row into its record.
struct SubmitterLayout {
  std::span<const SubmitterFieldDef> fields;
  std::span<const SwitchFieldGroup> switchGroups;
  // The version as the library keeps it: the row's trimmed S_ANSIVER in,
  // the text to keep out (the professional record keeps it as stored).
  std::string (*normaliseVersion)(std::string version) = nullptr;
};

// The 4010 codes of the first two version groups get "004010" in front, the
// six 5010 codes stay, anything else becomes "004010A1".
std::string NormaliseAnsiVersionWith4010Prefix(std::string version);

// The keys of the fallback order before the default row: (LOB, payer, exact).
struct FallbackKey {
  std::string lob, payer;
  bool exact;
};
std::vector<FallbackKey> SubmitterFallbackKeys(std::string_view lob, std::string_view payer);

// "1" + "%-3s" + "%-9s".
std::string SubmitterKey(char type, std::string_view lob, std::string_view payer);

// Moves to the first row of the key that is not deleted; false when none.
bool SeekLiveRow(DATA4 data, const std::string& key);

// The SUBMIT table of a run, its fields bound by name once. Fields the
// site's table lacks read as empty, by the groups their presence is tested in.
// The passwords are opened with the site key of the server folder (an older
// release's clear value reads as it is); one that cannot be opened throws
// common::CredentialError, never a wrong password.
class SubmitterTable {
 public:
  SubmitterTable() = default;
  // The professional record's fields with the library's switch groups.
  SubmitterTable(CODE4 session, DATA4 data, char type, std::span<const SwitchFieldGroup> switchGroups,
                 const std::string& serverDir = {});
  SubmitterTable(CODE4 session, DATA4 data, char type, const SubmitterLayout& layout,
                 const std::string& serverDir = {});

  DATA4 Data() const { return data_; }
  // The row in hand into the record (the version with the dental rule).
  void ReadRow(TSubmitterInfoRecord& info, bool dental) const;
  std::string RowIntermediaryCode() const;
  std::string RowAnsiVersion(bool dental) const;

  // The record readers and lookups of the fallback order. The rules and the
  // run date give the dated ANSI version when a rule is in force.
  void ReadSubmitterAnsiInfo(TSubmitterInfoRecord& info, std::string_view lob, std::string_view payer,
                             bool dental) const;
  std::string LookupSubmitterCodeWithFallback(std::string_view lob, std::string_view payer,
                                              const std::string& defaultCode) const;
  std::string LookupAnsiVersionWithFallback(std::string_view lob, std::string_view payer, bool dental,
                                            const std::string& defaultVersion) const;

  void SetDatedRules(const common::TPrepare5010ControlList* rules, double runDate) {
    rules_ = rules;
    runDate_ = runDate;
    lookups_.clear();
  }
  // The dated rule's version for the LOB and payer, when one is in force.
  bool DatedVersion(std::string_view lob, std::string_view payer, bool dental, std::string& version) const;

 private:
  // The first key of the fallback order whose row `yields`; false when none.
  bool walk(std::string_view lob, std::string_view payer, const std::function<bool()>& yields,
            bool* exact) const;
  FIELD4 field(const char* name) const;

  CODE4 session_ = 0;
  DATA4 data_ = 0;
  char type_ = '1';
  std::map<std::string, FIELD4, std::less<>> fields_;
  std::span<const SubmitterFieldDef> defs_;
  std::vector<std::string> switchNames_;
  std::string (*normalise_)(std::string) = nullptr;
  std::shared_ptr<const common::SiteCredentials> site_;
  const common::TPrepare5010ControlList* rules_ = nullptr;
  double runDate_ = 0;
  // The code and version lookups by their arguments: the writers ask the
  // same ones for every claim of a receiver, and the run does not change
  // the table.
  mutable std::unordered_map<std::string, std::string> lookups_;
};

// The COMM table: COMMHOSTID and COMMLOCAL1 of the fallback order's row.
// A protected host ID is revealed with the site key of the server folder; one
// that cannot be revealed throws common::CredentialError, never a wrong ID.
class CommTable {
 public:
  CommTable() = default;
  CommTable(CODE4 session, DATA4 data, char type, const std::string& serverDir);
  void ReadCommInfo(TCommInfoRecord& info, std::string_view lob, std::string_view payer) const;

 private:
  void readRow(TCommInfoRecord& info) const;

  DATA4 data_ = 0;
  char type_ = '1';
  FIELD4 hostId_ = 0, secured_ = 0, local1_ = 0;
  std::shared_ptr<const common::SiteCredentials> site_;
};

// PadOrCutText of the trimmed S_INTER to five characters.
std::string IntermediaryCodeText(std::string_view inter);

}  // namespace prepcore

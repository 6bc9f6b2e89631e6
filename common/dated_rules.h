// Dated rule lists: the NPI mandate rules, the ANSI 5010 prepare rules and
// the ICD version rules, each per line of business and payer with an
// effective period, kept as one long rule string in the site settings file.
//
// Rule string: entries separated by "|" (empty entries skipped); fields of
// an entry separated by ":", or by ";" when the string holds a ";" anywhere
// (":" is then ordinary text); every field trimmed. Fields: LOB, payer ID,
// start "yyyymmdd", end "yyyymmdd" or empty, then per kind
//   NPI:  flags, legacy-ID handling list
//   5010: version code ("4A1", "5", "5A1", "5A2"), flags
//   ICD:  "9" for ICD-9 (anything else ICD-10, written "0"), flags
// An entry with an LOB over 3 characters, a payer without an LOB, no valid
// start date, an end before its start or missing flags is dropped; the rest
// of the string is still read. Writers always use ":".
//
// Lists are kept sorted by key: "%-3.3s" LOB, "%-9.9s" payer, for 5010 and
// ICD the dental flag "0"/"1", and the start date "yyyymmdd"; keys compare
// ignoring ASCII case, and entries of equal keys keep the order they were
// added in, so parsing what was built gives back the same list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace common {

using platform::delphi::TDateTime;

struct TMandatedNPIControlInfo {
  std::string LOB;
  std::string PayerID;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;  // 0: open end
  bool RequiredStage3Primary = false;              // bit 12
  bool RequiredStage3Secondary = false;            // bit 13
  bool RequiredStage4Primary = false;              // bit 14
  bool RequiredStage4Secondary = false;            // bit 15
  bool PrimaryReportLegacyIDsWithNPI = false;      // bit 2
  bool PrimaryReportLegacyIDsMissingNPI = false;   // bit 3
  bool SecondaryReportLegacyIDsWithNPI = false;    // bit 4
  bool SecondaryReportLegacyIDsMissingNPI = false; // bit 5
  bool ReportAlternateIDs = false;                 // bit 6
  bool TreatTaxIDsAsLegacyIDs = false;             // bit 7
  std::string LegacyIdHandling;
  friend bool operator==(const TMandatedNPIControlInfo&, const TMandatedNPIControlInfo&) = default;
};

struct TPrepare5010ControlInfo {
  std::string LOB;
  std::string PayerID;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  bool Dental = false;                  // bit 1
  std::string AnsiVersion = "004010A1"; // "004010A1", "005010", "005010A1", "005010A2"
  bool SeparateFile = false;            // bit 0
  bool SeparateAddendaFiles = false;    // bit 2
  friend bool operator==(const TPrepare5010ControlInfo&, const TPrepare5010ControlInfo&) = default;
};

struct TIcdVersionControlInfo {
  std::string LOB;
  std::string PayerID;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  bool Dental = false;  // bit 1
  bool UseIcd9 = false;
  friend bool operator==(const TIcdVersionControlInfo&, const TIcdVersionControlInfo&) = default;
};

// The list keys described above.
std::string RuleListKey(const TMandatedNPIControlInfo& info);
std::string RuleListKey(const TPrepare5010ControlInfo& info);
std::string RuleListKey(const TIcdVersionControlInfo& info);

// A sorted list of rules that owns its records.
template <class Info>
class DatedRuleList {
 public:
  struct Entry {
    std::string key;
    Info info;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }
  const Info& at(std::size_t i) const { return entries_.at(i).info; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Inserted under its key, after the entries of an equal key.
  void Add(Info info) {
    std::string key = RuleListKey(info);
    auto pos = std::upper_bound(entries_.begin(), entries_.end(), key,
                                [](const std::string& k, const Entry& e) { return keyLess(k, e.key); });
    entries_.insert(pos, Entry{std::move(key), std::move(info)});
  }

  void Clear() { entries_.clear(); }

  template <class Predicate>
  void RemoveIf(Predicate pred) {
    std::erase_if(entries_, [&](const Entry& e) { return pred(e.info); });
  }

  // Adds many at once (one sort instead of one insertion each).
  void AddAll(std::vector<Info> infos) {
    entries_.reserve(entries_.size() + infos.size());
    for (auto& info : infos) {
      std::string key = RuleListKey(info);
      entries_.push_back(Entry{std::move(key), std::move(info)});
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return keyLess(a.key, b.key); });
  }

 private:
  static bool keyLess(const std::string& a, const std::string& b);
  std::vector<Entry> entries_;
};

using TMandatedNPIControlList = DatedRuleList<TMandatedNPIControlInfo>;
using TPrepare5010ControlList = DatedRuleList<TPrepare5010ControlInfo>;
using TIcdVersionControlList = DatedRuleList<TIcdVersionControlInfo>;

bool RuleKeyLess(std::string_view a, std::string_view b);

template <class Info>
bool DatedRuleList<Info>::keyLess(const std::string& a, const std::string& b) {
  return RuleKeyLess(a, b);
}

// ---- Parse, build, clear ----
void ParseMandatedNPIControlSettings(std::string_view text, TMandatedNPIControlList& list);
void ParsePrepare5010ControlSettings(std::string_view text, TPrepare5010ControlList& list);
void ParseIcdVersionControlSettings(std::string_view text, TIcdVersionControlList& list);

std::string BuildMandatedNPIControlSettings(const TMandatedNPIControlList& list);
std::string BuildPrepare5010ControlSettings(const TPrepare5010ControlList& list);
std::string BuildIcdVersionControlSettings(const TIcdVersionControlList& list);

void ClearMandatedNPIControlList(TMandatedNPIControlList& list);
void ClearPrepare5010ControlList(TPrepare5010ControlList& list);
void ClearIcdVersionControlList(TIcdVersionControlList& list);

// The flags value of a record (NPI bits 0 and 1 are read-only and never produced).
int GetMandatedNPIControlFlags(const TMandatedNPIControlInfo& info);
int GetPrepare5010ControlFlags(const TPrepare5010ControlInfo& info);
int GetIcdVersionControlFlags(const TIcdVersionControlInfo& info);

// "4A1" → "004010A1", "5" → "005010", "5A1" → "005010A1", "5A2" → "005010A2",
// anything else "004010A1"; and back, any other version as "4A1".
std::string AnsiVersionFromCode(std::string_view code);
std::string AnsiVersionCode(std::string_view version);

// ---- Lookup ----
// The rule of an LOB and payer on a date. From the end of the list the first
// entry (of the asked dental kind) that is the LOB and payer, the LOB and a
// non-empty prefix of a payer longer than 5 characters, the LOB for all
// payers, or the default rule picks the group; within that group (same LOB,
// payer and dental kind, towards the front) the first whose period holds
// the date is the rule. A group without one gives False: a more general
// rule is not tried then. The period is compared by whole days. The out
// values are reset when no rule applies.
bool FindMandatedNPIControl(const TMandatedNPIControlList& list, int flagMask, std::string_view lob,
                            std::string_view payerId, TDateTime date, bool& flagSet);
// The rule itself (the prepare libraries read its switches and its
// legacy-ID handling list); null when none applies. Valid while the list is
// unchanged.
const TMandatedNPIControlInfo* FindMandatedNPIControlRule(const TMandatedNPIControlList& list, std::string_view lob,
                                                          std::string_view payerId, TDateTime date);
bool FindPrepare5010Control(const TPrepare5010ControlList& list, std::string_view lob,
                            std::string_view payerId, bool dental, TDateTime date,
                            std::string& ansiVersion, bool& separateFile, bool& separateAddendaFiles);
// With no rule and a date on or after 2015-10-01: True and ICD-10.
bool FindIcdVersionControl(const TIcdVersionControlList& list, std::string_view lob,
                           std::string_view payerId, bool dental, TDateTime date, bool& useIcd9);

// ---- Merging NPI rules ----
// Removes every rule whose LOB and payer ID equal (exactly) those of a rule of `entries`.
void RemoveMandatedNPIControlEntries(TMandatedNPIControlList& list, const TMandatedNPIControlList& entries);
// The removal above, then a copy of every rule of `entries`.
void MergeMandatedNPIControlEntries(TMandatedNPIControlList& list, const TMandatedNPIControlList& entries);

// ---- Legacy-ID handling list ----
// An item: a qualifier of 1 to 3 digits or upper-case letters, optionally
// ending in one suffix: "+@", "-@", "+#", "-#", "@", "#", "+", "-", or "+"/"-"
// followed by four digits and up to two upper-case letters. No blanks.
bool IsValidLegacyIdHandlingItem(std::string_view item);
// Items separated by ","; empty is valid, and so is one trailing ",".
bool IsValidLegacyIdHandlingList(std::string_view text);

// ---- Tokens ----
// token = trimmed text before the first separator, text = trimmed rest;
// without a separator token = the trimmed whole and text becomes empty.
void ExtractControlToken(std::string& text, std::string_view separator, std::string& token);

}  // namespace common

/*
 * Finds the SUBMIT or COMM row that best fits a LOB and payer and turns it into a record, an
 * intermediary code or an ANSI version. SubmitterFallbackKeys lists the keys to try, SubmitterKey
 * gives each its index text, and a seek leaves the table on the row that the field readers then
 * read, so nothing may move the table between the two steps. A dated rule takes precedence over
 * the row's own version. Code and version lookups are cached until SetDatedRules clears them.
 */
#include "libs/prepcore/submitter_info.h"

#include <algorithm>
#include <cstdio>

#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/prepcore/prepare_table.h"

namespace prepcore {

namespace {

using R = TSubmitterInfoRecord;
// The last column drives the binding in the SubmitterTable constructor: S_GS02 to S_NM109B are
// bound only where S_ISA08 exists, and the other contact fields only where S_EDICT1 does.
// SubmitterTable keeps a span over this array, not a copy, so it needs static lifetime.
const SubmitterFieldDef kSubmitterFields[] = {
    {"S_ID", 16, &R::SubmitterId, "S_ID"},
    {"S_SUBEIN", 16, &R::SubmitterEin, "S_SUBEIN"},
    {"S_NAME", 60, &R::Name, "S_NAME"},
    {"S_ADDR", 30, &R::Address1, "S_ADDR"},
    {"S_ADDR2", 30, &R::Address2, "S_ADDR2"},
    {"S_CITY", 20, &R::City, "S_CITY"},
    {"S_STATE", 2, &R::State, "S_STATE"},
    {"S_ZIP", 9, &R::Zip, "S_ZIP"},
    {"S_PHONE", 10, &R::Phone, "S_PHONE"},
    {"S_FAX", 10, &R::Fax, "S_FAX"},
    {"S_COUNTRY", 4, &R::Country, "S_COUNTRY"},
    {"S_REGION", 5, &R::Region, "S_REGION"},
    {"S_CONTACT", 33, &R::Contact, "S_CONTACT"},
    {"S_EMAIL", 80, &R::Email, "S_EMAIL"},
    {"S_VENDOR", 6, &R::Vendor, "S_VENDOR"},
    {"S_INTER", 5, &R::IntermediaryCode, "S_INTER"},
    {"S_SUBTYPE", 6, &R::SubmissionType, "S_SUBTYPE"},
    {"S_VERNAT", 5, &R::VersionNational, "S_VERNAT"},
    {"S_VERLOC", 5, &R::VersionLocal, "S_VERLOC"},
    {"S_PASSWD", 8, &R::Password, "S_PASSWD"},
    {"S_ACKREQ", 1, &R::AckRequested, "S_ACKREQ"},
    {"S_INTIDQS", 2, &R::SenderIdQualifier, "S_INTIDQS"},
    {"S_INTIDQR", 2, &R::ReceiverIdQualifier, "S_INTIDQR"},
    {"S_AUTHINF", 10, &R::AuthorizationInfo, "S_AUTHINF"},
    {"S_SECINFO", 10, &R::SecurityInfo, "S_SECINFO"},
    {"S_ISA06", 15, &R::InterchangeSenderId, "S_ISA06"},
    {"S_ISA08", 15, &R::InterchangeReceiverId, "S_ISA08"},
    {"S_GS02", 15, &R::GroupSenderCode, "S_ISA08"},
    {"S_GS03", 15, &R::GroupReceiverCode, "S_ISA08"},
    {"S_NM109A", 30, &R::SubmitterNm109, "S_ISA08"},
    {"S_NM103B", 60, &R::ReceiverName, "S_ISA08"},
    {"S_NM109B", 30, &R::ReceiverId, "S_ISA08"},
    {"S_ANSIACK", 1, &R::AnsiAckRequested, "S_ANSIACK"},
    {"S_EDICT1", 254, &R::EdiContact1, "S_EDICT1"},
    {"S_EDITP1", 2, &R::EdiContactType1, "S_EDICT1"},
    {"S_EDICT2", 254, &R::EdiContact2, "S_EDICT1"},
    {"S_EDITP2", 2, &R::EdiContactType2, "S_EDICT1"},
    {"S_EDICT3", 254, &R::EdiContact3, "S_EDICT1"},
    {"S_EDITP3", 2, &R::EdiContactType3, "S_EDICT1"},
};

std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The position in this list is the version's ordinal, so the order must stay. Bars enclose each
// code so that only a whole one matches: "|005010|" is not found in the list of "005010A1". The
// "||" at the start lets an empty version match ordinal 0.
const char* const kVersionLists[] = {
    "||D|004010|004010D|", "|A1|DA1|004010A1|004010DA1|", "|005010|005010D|", "|005010A1|005010DA1|",
    "|005010A2|005010DA2|",
};

// The ordinal of a dated rule's version: the four known ones, else 004010A1.
int ruleVersion(std::string& version) {
  // Takes exact codes only and rewrites the caller's text when none fits, so "004010" comes back
  // as "004010A1" with ordinal 1.
  if (version == "005010") return 2;
  if (version == "005010A1") return 3;
  if (version == "005010A2") return 4;
  version = "004010A1";
  return 1;
}

}  // namespace

int AnsiVersionOrdinal(std::string_view version) {
  const std::string item = "|" + common::Trim(version) + "|";
  for (int i = 0; i < 5; ++i)
    if (std::string_view(kVersionLists[i]).find(item) != std::string_view::npos) return i;
  return 1;
}

std::string TSubmitterInfoRecord::Switch(std::string_view field) const {
  const auto it = Switches.find(field);
  return it == Switches.end() ? std::string() : it->second;
}

// LOB "AB" with payer "1234567" gives AB/1234567, AB/12345, blank/1234567, blank/12345 and
// AB/blank. A payer of five characters or fewer adds no shortened keys, as they would repeat the
// full ones. Only the first key is marked exact; with LOB and payer both blank it is the sole key
// and equals that of the default row.
std::vector<FallbackKey> SubmitterFallbackKeys(std::string_view lob, std::string_view payer) {
  const std::string l = common::Trim(lob), p = common::Trim(payer);
  const std::string p5 = p.substr(0, 5);
  std::vector<FallbackKey> keys{{l, p, true}};
  if (p.size() > 5) keys.push_back({l, p5, false});
  if (!p.empty()) keys.push_back({"", p, false});
  if (p.size() > 5) keys.push_back({"", p5, false});
  if (!l.empty()) keys.push_back({l, "", false});
  return keys;
}

// Both parts are padded and cut to fixed widths, so the key has 13 characters: type '1', LOB "AB"
// and payer "12345" give "1AB 12345" and four spaces. A payer longer than nine characters is
// matched by its first nine.
std::string SubmitterKey(char type, std::string_view lob, std::string_view payer) {
  char key[64];
  std::snprintf(key, sizeof key, "%c%-3.3s%-9.9s", type, std::string(lob).c_str(), std::string(payer).c_str());
  return key;
}

// On true the table stands on the row found, ready to be read. Any nonzero seek result ends the
// search, so an engine error also counts as no row.
bool SeekLiveRow(DATA4 data, const std::string& key) {
  int rc = d4seek(data, key.c_str());
  while (rc == 0) {
    if (d4deleted(data) == 0) return true;
    rc = d4seekNext(data, key.c_str());
  }
  return false;
}

std::string NormaliseAnsiVersionWith4010Prefix(std::string version) {
  const int ordinal = AnsiVersionOrdinal(version);
  if (ordinal >= 2) return version;
  // Ordinal 1 covers both the known A1 codes and unknown texts, and this test tells them apart:
  // "A1" goes on to get its prefix, while "XYZ" is replaced.
  if (ordinal == 1 && std::string_view("|A1|DA1|004010A1|004010DA1|").find("|" + version + "|") == std::string::npos)
    return "004010A1";
  return version.starts_with("004010") ? version : "004010" + version;
}

SubmitterTable::SubmitterTable(CODE4 session, DATA4 data, char type, std::span<const SwitchFieldGroup> switchGroups,
                               const std::string& serverDir)
    : SubmitterTable(session, data, type, SubmitterLayout{kSubmitterFields, switchGroups, nullptr}, serverDir) {}

// The layout's field definitions are kept as a span and must outlive the table; its switch groups
// are read only here, and their names are copied.
SubmitterTable::SubmitterTable(CODE4 session, DATA4 data, char type, const SubmitterLayout& layout,
                               const std::string& serverDir)
    : session_(session),
      data_(data),
      type_(type),
      defs_(layout.fields),
      normalise_(layout.normaliseVersion),
      site_(std::make_shared<const common::SiteCredentials>(serverDir)) {
  const auto switchGroups = layout.switchGroups;
  for (const auto& def : defs_) {
    // A field whose presence field is missing gets handle 0 without being bound itself.
    const FIELD4 presence = BindField(session, data, def.presence);
    fields_[def.field] = presence != 0 ? BindField(session, data, def.field) : 0;
  }
  fields_["S_ANSIVER"] = BindField(session, data, "S_ANSIVER");
  fields_["S_ANSIVDN"] = BindField(session, data, "S_ANSIVDN");
  fields_["S_SPLT837"] = BindField(session, data, "S_SPLT837");
  switchNames_.push_back("S_SPLT837");
  for (const SwitchFieldGroup& group : switchGroups) {
    // The first name decides for the whole group. The names of an absent group are still listed,
    // so ReadRow gives each an empty entry in Switches.
    const bool present = !group.empty() && BindField(session, data, group.front()) != 0;
    for (const char* name : group) {
      fields_[name] = present ? BindField(session, data, name) : 0;
      switchNames_.push_back(name);
    }
  }
}

FIELD4 SubmitterTable::field(const char* name) const {
  const auto it = fields_.find(name);
  return it == fields_.end() ? 0 : it->second;
}

// The dental version replaces the general one only when it is filled in. Normalising comes before
// the cut to ten characters and can turn an empty field into text:
// NormaliseAnsiVersionWith4010Prefix makes "" into "004010".
std::string SubmitterTable::RowAnsiVersion(bool dental) const {
  std::string version = GetFieldText(field("S_ANSIVER"));
  if (dental) {
    std::string dentalVersion = GetFieldText(field("S_ANSIVDN"));
    if (!dentalVersion.empty()) version = std::move(dentalVersion);
  }
  if (normalise_ != nullptr) version = normalise_(std::move(version));
  return cut(version, 10);
}

std::string SubmitterTable::RowIntermediaryCode() const { return GetFieldText(field("S_INTER")); }

void SubmitterTable::ReadRow(TSubmitterInfoRecord& info, bool dental) const {
  for (const auto& def : defs_) {
    std::string text = GetFieldText(field(def.field));
    // Sealed fields are opened before the cut to the record's width, because the reveal needs the
    // stored text whole.
    if (std::find(common::kSealedSubmitterFields.begin(), common::kSealedSubmitterFields.end(), def.field) !=
        common::kSealedSubmitterFields.end())
      text = site_->RevealSealedOrTyped(text);
    info.*def.member = cut(std::move(text), def.width);
  }
  info.AnsiVersion = RowAnsiVersion(dental);
  info.AnsiVersionOrdinal = AnsiVersionOrdinal(info.AnsiVersion);
  info.Switches.clear();
  for (const std::string& name : switchNames_) {
    const FIELD4 f = field(name.c_str());
    info.Switches[name] = f != 0 ? cut(GetFieldText(f), f4len(f)) : std::string();
  }
}

// On true the table is left on the row that yielded, which the callers then read, and exact is
// written only in that case. The default row is not tried here; each caller settles what happens
// when no key yields.
bool SubmitterTable::walk(std::string_view lob, std::string_view payer, const std::function<bool()>& yields,
                          bool* exact) const {
  for (const FallbackKey& key : SubmitterFallbackKeys(lob, payer)) {
    const std::string text = SubmitterKey(type_, key.lob, key.payer);
    int rc = d4seek(data_, text.c_str());
    while (rc == 0) {
      if (d4deleted(data_) == 0 && yields()) {
        if (exact != nullptr) *exact = key.exact;
        return true;
      }
      // A row that does not yield ends this key for the code and version
      // lookups (the first live row counts); the walk goes on.
      if (d4deleted(data_) == 0) break;
      rc = d4seekNext(data_, text.c_str());
    }
  }
  return false;
}

// The caller's version is changed only on true. The other two results of the rule search are not
// used here.
bool SubmitterTable::DatedVersion(std::string_view lob, std::string_view payer, bool dental,
                                  std::string& version) const {
  if (rules_ == nullptr || rules_->empty()) return false;
  bool separate = false, addenda = false;
  std::string found;
  if (!common::FindPrepare5010Control(*rules_, common::Trim(lob), common::Trim(payer), dental, runDate_, found,
                                      separate, addenda))
    return false;
  version = found;
  return true;
}

void SubmitterTable::ReadSubmitterAnsiInfo(TSubmitterInfoRecord& info, std::string_view lob,
                                           std::string_view payer, bool dental) const {
  info = TSubmitterInfoRecord{};
  bool exact = false;
  // The default row is sought only when no key of the fallback order has a live row; exact then
  // stays false.
  if (walk(lob, payer, [] { return true; }, &exact) ||
      SeekLiveRow(data_, SubmitterKey(type_, "", ""))) {
    ReadRow(info, dental);
    info.Found = true;
    info.ExactMatch = exact;
  }
  // Comes after ReadRow, which sets the same two fields and would overwrite the rule's version. A
  // rule applies even without a row, so a record can carry a version while Found is false.
  std::string version;
  if (DatedVersion(lob, payer, dental, version)) {
    // Has to precede the assignment below, as it may rewrite the version text.
    info.AnsiVersionOrdinal = ruleVersion(version);
    info.AnsiVersion = version;
  }
}

namespace {

// One cache serves all the lookups, so the kind letter keeps codes, dental versions and other
// versions apart. The separator after each part keeps "AB" with "C" from making the same key as
// "A" with "BC".
std::string lookupKey(char kind, std::string_view lob, std::string_view payer, std::string_view fallback) {
  std::string key(1, kind);
  for (const std::string_view part : {lob, payer, fallback}) {
    key += part;
    key += '\x1f';
  }
  return key;
}

}  // namespace

// A live row with an empty S_INTER does not count, and the next fallback key is tried before the
// default code is used. A cached answer leaves the table where it was, so callers cannot rely on
// its position afterwards.
std::string SubmitterTable::LookupSubmitterCodeWithFallback(std::string_view lob, std::string_view payer,
                                                            const std::string& defaultCode) const {
  const std::string key = lookupKey('C', lob, payer, defaultCode);
  if (const auto found = lookups_.find(key); found != lookups_.end()) return found->second;
  std::string code = walk(lob, payer, [this] { return !RowIntermediaryCode().empty(); }, nullptr)
                         ? IntermediaryCodeText(RowIntermediaryCode())
                         : IntermediaryCodeText(defaultCode);
  lookups_.emplace(key, code);
  return code;
}

// A dated rule is asked first and, when one is in force, the table is not searched at all. The
// default version is part of the cache key because it can be the answer itself.
std::string SubmitterTable::LookupAnsiVersionWithFallback(std::string_view lob, std::string_view payer, bool dental,
                                                          const std::string& defaultVersion) const {
  const std::string key = lookupKey(dental ? 'D' : 'V', lob, payer, defaultVersion);
  if (const auto found = lookups_.find(key); found != lookups_.end()) return found->second;
  std::string version;
  if (!DatedVersion(lob, payer, dental, version))
    version = walk(lob, payer, [&] { return !RowAnsiVersion(dental).empty(); }, nullptr) ? RowAnsiVersion(dental)
                                                                                         : defaultVersion;
  lookups_.emplace(key, version);
  return version;
}

CommTable::CommTable(CODE4 session, DATA4 data, char type, const std::string& serverDir)
    : data_(data),
      type_(type),
      hostId_(BindField(session, data, "COMMHOSTID")),
      secured_(BindField(session, data, "COMMSECFLG")),
      local1_(BindField(session, data, "COMMLOCAL1")),
      site_(std::make_shared<const common::SiteCredentials>(serverDir)) {}

void CommTable::readRow(TCommInfoRecord& info) const {
  info.Found = true;
  std::string host = GetFieldText(hostId_);
  // Any non-empty flag text counts as set, whatever its letter. The host ID is revealed whole and
  // cut to 20 characters afterwards.
  if (!GetFieldText(secured_).empty()) host = site_->Reveal(host);
  info.HostId = cut(std::move(host), 20);
  info.LocalValue1 = cut(GetFieldText(local1_), 40);
}

// The first key with a live row settles the result, even if that row's fields are empty. The
// default row comes last and leaves ExactMatch false.
void CommTable::ReadCommInfo(TCommInfoRecord& info, std::string_view lob, std::string_view payer) const {
  info = TCommInfoRecord{};
  for (const FallbackKey& key : SubmitterFallbackKeys(lob, payer)) {
    if (SeekLiveRow(data_, SubmitterKey(type_, key.lob, key.payer))) {
      readRow(info);
      info.ExactMatch = key.exact;
      return;
    }
  }
  if (SeekLiveRow(data_, SubmitterKey(type_, "", ""))) readRow(info);
}

std::string IntermediaryCodeText(std::string_view inter) {
  // Trimming first keeps leading blanks from using up the five characters.
  return common::flatfile::PadOrCutText(common::TrimView(inter), 5);
}

}  // namespace prepcore

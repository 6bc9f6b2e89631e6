/*
 * Reads, writes, searches and merges three lists of dated rules, which give NPI, ANSI version and
 * ICD version settings by LOB, payer and date. In a settings string the entries stand between
 * bars, each with LOB, payer, start, end and two fields that differ by list. The Parse functions
 * go through parseInto and readCommon, and the Build functions go the other way through buildFrom.
 * The lookups share findRule, which walks backwards and so depends on the order that the
 * RuleListKey functions describe: LOB, payer, dental kind, start date. A date of 0 means no date
 * throughout.
 */
#include "common/dated_rules.h"

#include <array>
#include <cstdio>
#include <optional>

#include "common/text_util.h"
#include "platform/delphi/number_text.h"

namespace common {

namespace {

using platform::delphi::DateOf;
using platform::delphi::TryDecodeDate;
using platform::delphi::TryEncodeDate;

// The next token of `rest` up to `sep`, trimmed; rest moves past the separator.
std::string_view nextToken(std::string_view& rest, char sep) {
  const std::size_t at = rest.find(sep);
  std::string_view token;
  if (at == std::string_view::npos) {
    token = rest;
    // Emptying rest is what ends the callers' loops after the last token.
    rest = {};
  } else {
    token = rest.substr(0, at);
    // A separator at the very end leaves rest empty, so no empty token follows it: "A|" gives just
    // "A".
    rest = rest.substr(at + 1);
  }
  return TrimView(token);
}

// The six fields of one entry; missing ones are empty, text after a sixth
// separator is ignored.
std::array<std::string_view, 6> splitEntry(std::string_view entry, char sep) {
  std::array<std::string_view, 6> fields{};
  std::string_view rest = TrimView(entry);
  for (auto& field : fields) {
    if (rest.empty()) break;
    field = nextToken(rest, sep);
  }
  return fields;
}

// Year, month and day from the first eight characters; anything else is no date.
TDateTime readDate(std::string_view field) {
  // Text after the eighth character is ignored. The 0 returned for a bad field is the same value
  // as for an empty one, so callers cannot tell the two apart.
  if (field.size() < 8) return 0;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t at = 0;
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < widths[p]; ++i, ++at) {
      const char c = field[at];
      if (c < '0' || c > '9') return 0;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  }
  return TryEncodeDate(parts[0], parts[1], parts[2]).value_or(0);
}

// The form yyyymmdd is what readDate takes back, and as text it sorts in date order, which keyOf
// relies on. No date gives an empty field.
std::string writeDate(TDateTime date) {
  if (date == 0) return {};
  const auto parts = TryDecodeDate(date);
  if (!parts) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", parts->year, parts->month, parts->day);
  return text;
}

int readFlags(std::string_view field) {
  // Text that is no integer becomes -1, which readCommon takes as the sign to drop the entry.
  return platform::delphi::TryStrToInt(field).value_or(-1);
}

// One separator is chosen for the whole string, not entry by entry, so a single ";" turns every
// ":" into ordinary text.
char chooseSeparator(std::string_view text) {
  return text.find(';') != std::string_view::npos ? ';' : ':';
}

// The common part of an entry: false when the entry is to be dropped.
template <class Info>
bool readCommon(const std::array<std::string_view, 6>& f, int flags, Info& info) {
  const std::string_view lob = f[0];
  const std::string_view payer = f[1];
  // keyOf keeps three characters of the LOB, so a longer one could not be told apart in the key.
  if (lob.size() > 3) return false;
  // findRule accepts a rule without an LOB only when its payer is empty too, so a payer alone
  // would never match.
  if (lob.empty() && !payer.empty()) return false;
  const TDateTime start = readDate(f[2]);
  const TDateTime end = readDate(f[3]);
  if (start == 0) return false;
  // An end of 0 leaves the rule open-ended. An end equal to the start is allowed and makes a rule
  // for one day.
  if (end != 0 && end < start) return false;
  if (flags < 0) return false;
  info.LOB = std::string(lob);
  info.PayerID = std::string(payer);
  info.StartDate = start;
  info.EndDate = end;
  return true;
}

bool bit(int flags, int n) { return (flags & (1 << n)) != 0; }

template <class Info, class ReadEntry>
void parseInto(std::string_view text, DatedRuleList<Info>& list, ReadEntry readEntry) {
  // The old rules go first, so an empty text leaves an empty list.
  list.Clear();
  const char sep = chooseSeparator(text);
  std::vector<Info> infos;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view entry = nextToken(rest, '|');
    // The bars at the start of a built string and any doubled ones give empty tokens, which are no
    // entries.
    if (entry.empty()) continue;
    Info info;
    if (readEntry(splitEntry(entry, sep), info)) infos.push_back(std::move(info));
  }
  list.AddAll(std::move(infos));
}

template <class Info>
void writeCommon(std::string& out, const Info& info, char sep) {
  // Writes the first four fields in the order readCommon takes them. The closing separator lets
  // the list's own tail follow directly.
  out += TrimView(info.LOB);
  out += sep;
  out += TrimView(info.PayerID);
  out += sep;
  out += writeDate(info.StartDate);
  out += sep;
  out += writeDate(info.EndDate);
  out += sep;
}

// A ";" anywhere makes the readers split at ";", so a field holding one can
// never be read back: such a rule is left out rather than spoiling the
// whole string.
template <class Info>
bool writable(const Info& info) {
  return info.LOB.find(';') == std::string::npos && info.PayerID.find(';') == std::string::npos;
}

// ":" as the readers expect, unless an LOB or payer ID holds one: then the
// whole string is written with ";", which the readers also take, so that
// such a payer ID survives being saved.
template <class Info>
char buildSeparator(const DatedRuleList<Info>& list) {
  for (const auto& entry : list) {
    const auto& info = entry.info;
    // Rules that will not be written have no say in the choice of separator.
    if (writable(info) &&
        (info.LOB.find(':') != std::string::npos || info.PayerID.find(':') != std::string::npos))
      return ';';
  }
  return ':';
}

template <class Info, class WriteTail>
std::string buildFrom(const DatedRuleList<Info>& list, WriteTail writeTail) {
  std::string out;
  // An empty list, or one in which no rule is writable, gives an empty string without bars.
  if (list.empty()) return out;
  const char sep = buildSeparator(list);
  for (const auto& entry : list) {
    if (!writable(entry.info)) continue;
    // The opening bar is written once, before the first rule written; after that each rule adds
    // its closing bar, which also parts it from the next, as in
    // "|A:1:20070101::0|B:2:20080101::0|".
    if (out.empty()) out += '|';
    writeCommon(out, entry.info, sep);
    writeTail(out, entry.info, sep);
    out += '|';
  }
  return out;
}

// Pads each part to a fixed width so that comparing keys as text compares LOB, then payer, then
// kind, then start. LOB "MC", payer "123", dental and 1 January 2008 give "MC 123      120080101".
// An empty LOB or payer becomes blanks and sorts ahead of filled ones. Payers that differ only
// after the ninth character share that part of the key.
std::string keyOf(std::string_view lob, std::string_view payer, int dental, TDateTime start) {
  std::string key;
  key.reserve(22);
  const std::string_view l = lob.substr(0, 3);
  const std::string_view p = payer.substr(0, 9);
  key += l;
  key.append(3 - l.size(), ' ');
  key += p;
  key.append(9 - p.size(), ' ');
  // A negative value leaves the mark out, for lists without a dental kind. The mark must stand
  // before the date: otherwise the two kinds would interleave by date, and findRule would stop at
  // the first rule of the other kind.
  if (dental >= 0) key += dental ? '1' : '0';
  std::string date = writeDate(start);
  date.resize(8, ' ');
  key += date;
  return key;
}

bool coversDate(TDateTime start, TDateTime end, TDateTime date) {
  // The time of day is cut off so that a rule still covers the afternoon of its last day: 45000.75
  // becomes 45000, which an end of 45000 includes.
  const TDateTime day = DateOf(date);
  return start <= day && (end == 0 || end >= day);
}

bool payerPrefix(std::string_view entryPayer, std::string_view payer) {
  // Only an asked payer of six characters or more may match by prefix: a rule for "12345" covers
  // "1234567", while "12345" itself needs an exact match. Empty rule payers are kept out here,
  // since findRule tests for them separately.
  return payer.size() > 5 && !entryPayer.empty() && entryPayer.size() <= payer.size() &&
         payer.substr(0, entryPayer.size()) == entryPayer;
}

// The index of the rule that applies, or nullopt. `sameKind` filters the
// entries of the asked dental kind.
template <class Info, class SameKind>
std::optional<std::size_t> findRule(const DatedRuleList<Info>& list, std::string_view lobArg,
                                    std::string_view payerArg, TDateTime date, SameKind sameKind) {
  // Works in two steps: first pick the group of rules by LOB and payer, whatever their dates, then
  // look for the date within that group alone.
  const std::string_view lob = TrimView(lobArg);
  const std::string_view payer = TrimView(payerArg);
  std::size_t i = list.size();
  std::optional<std::size_t> group;
  // Going from the end meets filled payers before the empty one of the same LOB, and longer
  // prefixes before shorter ones, so the most specific rule is met first. The rule with neither
  // LOB nor payer comes last.
  while (i-- > 0) {
    const Info& e = list[i].info;
    if (!sameKind(e)) continue;
    const bool sameLob = e.LOB == lob;
    if ((sameLob && e.PayerID == payer) || (sameLob && payerPrefix(e.PayerID, payer)) ||
        (sameLob && e.PayerID.empty()) || (e.LOB.empty() && e.PayerID.empty())) {
      group = i;
      break;
    }
  }
  if (!group) return std::nullopt;
  const Info& first = list[*group].info;
  // Goes on backwards from the latest start in the group, so where ranges overlap the later rule
  // wins. Counting from one above and decrementing in the test lets the unsigned index reach 0
  // without wrapping.
  for (std::size_t j = *group + 1; j-- > 0;) {
    const Info& e = list[j].info;
    // Leaving the group ends the search without falling back to a more general rule. With "MCB"
    // rules for payer "12345" from 2008 and for any payer from 2000, a 2007 date for payer
    // "1234567" picks the "12345" group and finds nothing.
    if (e.LOB != first.LOB || e.PayerID != first.PayerID || !sameKind(e)) return std::nullopt;
    if (coversDate(e.StartDate, e.EndDate, date)) return j;
  }
  return std::nullopt;
}

bool isQualifierChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool isValidSuffix(std::string_view s) {
  if (s.empty()) return true;
  if (s == "+@" || s == "-@" || s == "+#" || s == "-#" || s == "@" || s == "#" || s == "+" || s == "-")
    return true;
  // What remains is a sign, four digits and up to two capital letters, such as "+0123" or
  // "-0123AB", hence the length of 5 to 7.
  if (s[0] != '+' && s[0] != '-') return false;
  if (s.size() < 5 || s.size() > 7) return false;
  for (std::size_t i = 1; i < 5; ++i)
    if (!isDigit(s[i])) return false;
  for (std::size_t i = 5; i < s.size(); ++i)
    if (!isUpper(s[i])) return false;
  return true;
}

}  // namespace

// The order ignores ASCII case, whereas findRule compares LOB and payer exactly.
bool RuleKeyLess(std::string_view a, std::string_view b) { return CompareTextAscii(a, b) < 0; }

std::string RuleListKey(const TMandatedNPIControlInfo& info) {
  // These rules have no dental kind, so -1 leaves the mark out of the key.
  return keyOf(info.LOB, info.PayerID, -1, info.StartDate);
}
std::string RuleListKey(const TPrepare5010ControlInfo& info) {
  return keyOf(info.LOB, info.PayerID, info.Dental ? 1 : 0, info.StartDate);
}
std::string RuleListKey(const TIcdVersionControlInfo& info) {
  return keyOf(info.LOB, info.PayerID, info.Dental ? 1 : 0, info.StartDate);
}

std::string AnsiVersionFromCode(std::string_view code) {
  if (code == "5") return "005010";
  if (code == "5A1") return "005010A1";
  if (code == "5A2") return "005010A2";
  // Every other code lands here, including "4A1", the one AnsiVersionCode writes for this version,
  // and an empty field.
  return "004010A1";
}

std::string AnsiVersionCode(std::string_view version) {
  if (version == "005010") return "5";
  if (version == "005010A1") return "5A1";
  if (version == "005010A2") return "5A2";
  return "4A1";
}

// ---- Parse ----

void ParseMandatedNPIControlSettings(std::string_view text, TMandatedNPIControlList& list) {
  parseInto(text, list, [](const std::array<std::string_view, 6>& f, TMandatedNPIControlInfo& info) {
    // The flags are the fifth field here but the sixth in the other two lists, so each reader
    // fetches them itself and passes them to readCommon.
    const int flags = readFlags(f[4]);
    if (!readCommon(f, flags, info)) return false;
    // Bit 0 stands for both stage 3 options and bit 1 for both stage 4 ones. Building writes only
    // the separate bits, so flags of 1 are read and then saved as 12288, which is 4096 + 8192.
    info.RequiredStage3Primary = bit(flags, 12) || bit(flags, 0);
    info.RequiredStage3Secondary = bit(flags, 13) || bit(flags, 0);
    info.RequiredStage4Primary = bit(flags, 14) || bit(flags, 1);
    info.RequiredStage4Secondary = bit(flags, 15) || bit(flags, 1);
    info.PrimaryReportLegacyIDsWithNPI = bit(flags, 2);
    info.PrimaryReportLegacyIDsMissingNPI = bit(flags, 3);
    info.SecondaryReportLegacyIDsWithNPI = bit(flags, 4);
    info.SecondaryReportLegacyIDsMissingNPI = bit(flags, 5);
    info.ReportAlternateIDs = bit(flags, 6);
    info.TreatTaxIDsAsLegacyIDs = bit(flags, 7);
    // A bad handling list is dropped, the rule itself kept.
    if (IsValidLegacyIdHandlingList(f[5])) info.LegacyIdHandling = std::string(f[5]);
    return true;
  });
}

void ParsePrepare5010ControlSettings(std::string_view text, TPrepare5010ControlList& list) {
  parseInto(text, list, [](const std::array<std::string_view, 6>& f, TPrepare5010ControlInfo& info) {
    const int flags = readFlags(f[5]);
    if (!readCommon(f, flags, info)) return false;
    info.AnsiVersion = AnsiVersionFromCode(f[4]);
    info.SeparateFile = bit(flags, 0);
    info.Dental = bit(flags, 1);
    info.SeparateAddendaFiles = bit(flags, 2);
    return true;
  });
}

void ParseIcdVersionControlSettings(std::string_view text, TIcdVersionControlList& list) {
  parseInto(text, list, [](const std::array<std::string_view, 6>& f, TIcdVersionControlInfo& info) {
    const int flags = readFlags(f[5]);
    if (!readCommon(f, flags, info)) return false;
    // Anything but "9" means not ICD-9; the builder writes "0" for that.
    info.UseIcd9 = f[4] == "9";
    info.Dental = bit(flags, 1);
    return true;
  });
}

// ---- Build ----

std::string BuildMandatedNPIControlSettings(const TMandatedNPIControlList& list) {
  return buildFrom(list, [](std::string& out, const TMandatedNPIControlInfo& info, char sep) {
    // Flags first and handling list second, to match the fifth and sixth fields the reader
    // expects.
    out += std::to_string(GetMandatedNPIControlFlags(info));
    out += sep;
    // A list the readers would drop is not written (a ";" in it would spoil the string).
    if (IsValidLegacyIdHandlingList(TrimView(info.LegacyIdHandling))) out += TrimView(info.LegacyIdHandling);
  });
}

std::string BuildPrepare5010ControlSettings(const TPrepare5010ControlList& list) {
  return buildFrom(list, [](std::string& out, const TPrepare5010ControlInfo& info, char sep) {
    out += AnsiVersionCode(info.AnsiVersion);
    out += sep;
    out += std::to_string(GetPrepare5010ControlFlags(info));
  });
}

std::string BuildIcdVersionControlSettings(const TIcdVersionControlList& list) {
  return buildFrom(list, [](std::string& out, const TIcdVersionControlInfo& info, char sep) {
    out += info.UseIcd9 ? '9' : '0';
    out += sep;
    out += std::to_string(GetIcdVersionControlFlags(info));
  });
}

void ClearMandatedNPIControlList(TMandatedNPIControlList& list) { list.Clear(); }
void ClearPrepare5010ControlList(TPrepare5010ControlList& list) { list.Clear(); }
void ClearIcdVersionControlList(TIcdVersionControlList& list) { list.Clear(); }

// ---- Flags ----

int GetMandatedNPIControlFlags(const TMandatedNPIControlInfo& info) {
  // The bit numbers must agree with those in ParseMandatedNPIControlSettings and with the masks
  // passed to FindMandatedNPIControl. Bits 0 and 1 are never set here.
  int flags = 0;
  if (info.RequiredStage3Primary) flags |= 1 << 12;
  if (info.RequiredStage3Secondary) flags |= 1 << 13;
  if (info.RequiredStage4Primary) flags |= 1 << 14;
  if (info.RequiredStage4Secondary) flags |= 1 << 15;
  if (info.PrimaryReportLegacyIDsWithNPI) flags |= 1 << 2;
  if (info.PrimaryReportLegacyIDsMissingNPI) flags |= 1 << 3;
  if (info.SecondaryReportLegacyIDsWithNPI) flags |= 1 << 4;
  if (info.SecondaryReportLegacyIDsMissingNPI) flags |= 1 << 5;
  if (info.ReportAlternateIDs) flags |= 1 << 6;
  if (info.TreatTaxIDsAsLegacyIDs) flags |= 1 << 7;
  return flags;
}

int GetPrepare5010ControlFlags(const TPrepare5010ControlInfo& info) {
  // The same bits as the reader takes: separate file and separate addenda files together give 1 +
  // 4 = 5.
  return (info.SeparateFile ? 1 : 0) | (info.Dental ? 2 : 0) | (info.SeparateAddendaFiles ? 4 : 0);
}

// Dental is bit 1, as in the 5010 flags, so the value is 2 or 0.
int GetIcdVersionControlFlags(const TIcdVersionControlInfo& info) { return info.Dental ? 2 : 0; }

// ---- Lookup ----

const TMandatedNPIControlInfo* FindMandatedNPIControlRule(const TMandatedNPIControlList& list, std::string_view lob,
                                                          std::string_view payerId, TDateTime date) {
  const auto rule = findRule(list, lob, payerId, date, [](const TMandatedNPIControlInfo&) { return true; });
  // The pointer leads into the list, so it must not be kept past the list's life or a change to
  // it.
  return rule ? &list.at(*rule) : nullptr;
}

bool FindMandatedNPIControl(const TMandatedNPIControlList& list, int flagMask, std::string_view lob,
                            std::string_view payerId, TDateTime date, bool& flagSet) {
  flagSet = false;
  const TMandatedNPIControlInfo* rule = FindMandatedNPIControlRule(list, lob, payerId, date);
  if (rule == nullptr) return false;
  // One matching bit of the mask is enough. The result says only that a rule was found, so true
  // with flagSet false means a rule applies and has the option off.
  flagSet = (GetMandatedNPIControlFlags(*rule) & flagMask) != 0;
  return true;
}

bool FindPrepare5010Control(const TPrepare5010ControlList& list, std::string_view lob,
                            std::string_view payerId, bool dental, TDateTime date,
                            std::string& ansiVersion, bool& separateFile, bool& separateAddendaFiles) {
  // The outputs are reset before the search, so a caller who finds no rule does not see values
  // from an earlier call.
  ansiVersion.clear();
  separateFile = false;
  separateAddendaFiles = false;
  const auto rule = findRule(list, lob, payerId, date,
                             [dental](const TPrepare5010ControlInfo& e) { return e.Dental == dental; });
  if (!rule) return false;
  const auto& info = list.at(*rule);
  ansiVersion = info.AnsiVersion;
  separateFile = info.SeparateFile;
  separateAddendaFiles = info.SeparateAddendaFiles;
  return true;
}

bool FindIcdVersionControl(const TIcdVersionControlList& list, std::string_view lob,
                           std::string_view payerId, bool dental, TDateTime date, bool& useIcd9) {
  useIcd9 = false;
  const auto rule = findRule(list, lob, payerId, date,
                             [dental](const TIcdVersionControlInfo& e) { return e.Dental == dental; });
  if (rule) {
    useIcd9 = list.at(*rule).UseIcd9;
    return true;
  }
  // ICD-10 became mandatory on 1 October 2015.
  static const TDateTime icd10Start = platform::delphi::EncodeDate(2015, 10, 1);
  // Without a rule the date decides: from that day on the answer is true with useIcd9 false,
  // meaning ICD-10. Before it the result is false and the version is left undecided.
  return DateOf(date) >= icd10Start;
}

// ---- Merging ----

void RemoveMandatedNPIControlEntries(TMandatedNPIControlList& list, const TMandatedNPIControlList& entries) {
  // Dates are not compared, so one entry removes all rules of its LOB and payer, whatever period
  // they cover.
  list.RemoveIf([&](const TMandatedNPIControlInfo& info) {
    for (const auto& e : entries)
      if (e.info.LOB == info.LOB && e.info.PayerID == info.PayerID) return true;
    return false;
  });
}

void MergeMandatedNPIControlEntries(TMandatedNPIControlList& list, const TMandatedNPIControlList& entries) {
  // Removal must come before adding, or the new rules would be taken out again with the old. If
  // the list holds 2007 and 2008 rules for a payer and the entries one for 2009, only the 2009
  // rule remains for it.
  RemoveMandatedNPIControlEntries(list, entries);
  std::vector<TMandatedNPIControlInfo> copies;
  copies.reserve(entries.size());
  for (const auto& e : entries) copies.push_back(e.info);
  list.AddAll(std::move(copies));
}

// ---- Legacy-ID handling ----

bool IsValidLegacyIdHandlingItem(std::string_view item) {
  std::size_t q = 0;
  while (q < item.size() && isQualifierChar(item[q])) ++q;
  // One to three qualifier characters must come first, and the rest must be a known suffix: "1C+@"
  // splits into "1C" and "+@", while "1234" fails with four.
  if (q < 1 || q > 3) return false;
  return isValidSuffix(item.substr(q));
}

bool IsValidLegacyIdHandlingList(std::string_view text) {
  if (text.empty()) return true;
  // One closing comma is allowed, so "1C,G2," passes and so does "," alone. An empty item
  // elsewhere, as in "1C,,G2", fails.
  if (text.back() == ',') text.remove_suffix(1);
  if (text.empty()) return true;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!IsValidLegacyIdHandlingItem(item)) return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// ---- Tokens ----

void ExtractControlToken(std::string& text, std::string_view separator, std::string& token) {
  // An empty separator counts as not found, so the whole text becomes the token and text is left
  // empty.
  const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
  if (at == std::string::npos) {
    token = Trim(text);
    text.clear();
    return;
  }
  // The token is taken before text is overwritten with the remainder. With "," as separator, "A,
  // B, C" gives the token "A" and leaves "B, C".
  token = Trim(std::string_view(text).substr(0, at));
  text = Trim(std::string_view(text).substr(at + separator.size()));
}

}  // namespace common

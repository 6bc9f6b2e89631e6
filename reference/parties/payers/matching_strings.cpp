/*
 * Keeps the strings that tie a print image's payer description to a payer, and decides which
 * string a description matches. Matching, parsing and the clipboard text work on plain values; the
 * table operations each open a PAYPM handle that is closed again when the function returns.
 * Changes to one payer's strings first collect its record numbers through the key tag, then visit,
 * lock and change the rows one by one. Stored and pasted strings are cut to the same 40 characters
 * that searching and sorting pad to.
 */
#include "reference/parties/payers/matching_strings.h"

#include <algorithm>
#include <cstdio>

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties::payers {

namespace {

constexpr int kStringWidth = 40;

// A handle of its own on PAYPM.
struct PaypmTable {
  dbaccess::TCBTable t;
  // With a null tag no order is selected here, which is enough for appending. Callers that seek or
  // need an order pass a tag or set one afterwards.
  explicit PaypmTable(const char* tag) {
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("PAYPM");
    t.Open();
    if (tag) t.SetTag(tag);
  }
  // An exception leaving a destructor would end the program, so errors while unlocking or closing
  // are dropped.
  ~PaypmTable() {
    try {
      t.Unlock();
      t.Close();
    } catch (...) {
    }
  }
  PayerKey Key() {
    return {common::Trim(t.FieldAsString("PM_PAYID")), common::Trim(t.FieldAsString("PM_PAYLOB")), common::Trim(t.FieldAsString("PM_PAYUSE"))};
  }
  // Only trailing blanks go; leading ones belong to the pattern.
  std::string Text() { return lookups::TrimRight(t.FieldAsString("PM_DESC")); }
  // The record numbers of the payer's rows, collected before any change.
  std::vector<std::int32_t> RowsOf(const PayerKey& payer) {
    std::vector<std::int32_t> rows;
    // Needs BY_IDLOBUS as the current tag, since the search text is built in that order. The walk
    // goes on while the tag value still begins with it. Collecting first matters because changing
    // a key field moves the row within the tag and would upset a walk in progress.
    const std::string key = PayerKeyText(payer);
    if (!t.Seek(key)) return rows;
    while (!t.Eof() && t.ValidRecord() && t.TagKeyValueAsString().compare(0, key.size(), key) == 0) {
      rows.push_back(t.RecNo());
      t.Skip(1);
    }
    return rows;
  }
  void Append(const PayerKey& payer, const std::string& text) {
    t.AppendStart();
    t.ReplaceString("PM_PAYID", payer.ID);
    t.ReplaceString("PM_PAYLOB", payer.LOB);
    t.ReplaceString("PM_PAYUSE", payer.Usage);
    t.ReplaceString("PM_DESC", text.substr(0, std::min<std::size_t>(text.size(), kStringWidth)));
    t.AppendEnd();
  }
};

}  // namespace

// Fixed widths keep the parts apart: ID 04412, LOB MCA and usage U give "04412", four blanks,
// "MCA" and "U", 13 characters in all.
std::string PayerKeyText(const PayerKey& key) { return lookups::PadKey(key.ID, 9) + lookups::PadKey(key.LOB, 3) + lookups::PadKey(key.Usage, 1); }

std::string EntryText(const MatchEntry& e) { return e.Key.ID + "|" + e.Key.LOB + "|" + e.Key.Usage + "|" + e.Text; }

std::optional<MatchEntry> ParseEntry(std::string_view text) {
  MatchEntry e;
  // Each round takes the text up to the next bar and removes it with the bar.
  // "04412|MCA|U|MEDICARE|" leaves "MEDICARE|" as the string, so the closing bar that means
  // "begins with" survives. Fewer than three bars give no entry.
  std::string* parts[] = {&e.Key.ID, &e.Key.LOB, &e.Key.Usage};
  for (std::string* part : parts) {
    const auto bar = text.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    *part = std::string(text.substr(0, bar));
    text.remove_prefix(bar + 1);
  }
  e.Text = std::string(text);
  return e;
}

bool StringMatches(std::string_view matchString, std::string_view description) {
  // An empty string matches nothing; the check also protects back() and the size minus one below.
  if (matchString.empty()) return false;
  std::string padded(description);
  // The padding lets a pattern with a blank at its end match a short description: "AETNA ~" is
  // found in "AETNA" because blanks follow it. Longer descriptions are not cut.
  if (padded.size() < static_cast<std::size_t>(kStringWidth)) padded.resize(kStringWidth, ' ');
  const char last = matchString.back();
  const std::string_view rest = matchString.substr(0, matchString.size() - 1);
  if (last == '~') return padded.find(rest) != std::string::npos;
  if (last == '|') return padded.compare(0, rest.size(), rest) == 0;
  return lookups::TrimRight(padded) == lookups::TrimRight(matchString);
}

int TestMatch(const std::vector<MatchEntry>& entries, std::string_view description, bool institutional,
              const std::vector<std::string>& lobs) {
  // The order of the entries decides when several match, so the caller's sorting matters. An empty
  // lobs list matches nothing.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MatchEntry& e = entries[i];
    if (std::find(lobs.begin(), lobs.end(), common::Trim(e.Key.LOB)) == lobs.end()) continue;
    // Only the opposite usage is ruled out; entries with usage "B" or a blank one serve both kinds
    // of claim.
    if (e.Key.Usage == (institutional ? "H" : "U")) continue;
    if (StringMatches(e.Text, description)) return static_cast<int>(i);
  }
  return -1;
}

std::string ClipboardText(const std::vector<MatchEntry>& entries) {
  std::string out(kMatchListMarker);
  for (const MatchEntry& e : entries) out += e.Text + "\r\n";
  return out;
}

std::vector<std::string> PastedStrings(std::string_view clipboard) {
  std::vector<std::string> out;
  // Text without the marker was not copied from such a list and gives no strings.
  if (clipboard.substr(0, kMatchListMarker.size()) != kMatchListMarker) return out;
  std::string_view rest = clipboard.substr(kMatchListMarker.size());
  while (!rest.empty()) {
    const auto end = rest.find_first_of("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (!common::Trim(line).empty()) out.emplace_back(line.substr(0, std::min<std::size_t>(line.size(), kStringWidth)));
    if (end == std::string_view::npos) break;
    // CR LF is taken as one line end. A lone CR or LF, also as the very last character, counts as
    // one character.
    const std::size_t skip = rest.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    rest.remove_prefix(end + skip);
  }
  return out;
}

std::vector<MatchEntry> ReadEntries(const PayerKey* payer) {
  PaypmTable pm("PM_DESC");
  std::vector<MatchEntry> out;
  if (payer) {
    // The payer's rows through its key, then in string order.
    pm.t.SetTag("BY_IDLOBUS");
    for (std::int32_t row : pm.RowsOf(*payer)) {
      pm.t.Go(row);
      out.push_back({pm.Key(), pm.Text()});
    }
    // The key tag does not return the rows in string order. Comparing at the full 40 characters
    // makes short strings sort as if padded with blanks, and the stable sort keeps equal ones in
    // the order they were read.
    std::stable_sort(out.begin(), out.end(), [](const MatchEntry& a, const MatchEntry& b) {
      return lookups::PadKey(a.Text, kStringWidth) < lookups::PadKey(b.Text, kStringWidth);
    });
    return out;
  }
  for (pm.t.GoTop(); !pm.t.Eof(); pm.t.Skip(1))
    if (pm.t.ValidRecord()) out.push_back({pm.Key(), pm.Text()});
  return out;
}

void AddString(const PayerKey& payer, const std::string& text) {
  PaypmTable pm(nullptr);
  pm.Append(payer, text);
}

namespace {

// Shared by change and delete: a null newText means delete. Only one row is touched, so further
// rows with the same text stay.
bool ChangeFirst(const PayerKey& payer, const std::string& oldText, const std::string* newText) {
  PaypmTable pm("BY_IDLOBUS");
  for (std::int32_t row : pm.RowsOf(payer)) {
    pm.t.Go(row);
    // The text is compared first, so a lock is tried only on rows that match. A matching row that
    // is locked elsewhere is passed over in favour of the next one.
    if (pm.Text() != lookups::TrimRight(oldText) || !pm.t.RecordLock()) continue;
    if (newText)
      pm.t.ReplaceString("PM_DESC", newText->substr(0, std::min<std::size_t>(newText->size(), kStringWidth)));
    else
      pm.t.Delete();
    pm.t.FlushRecord();
    pm.t.Unlock();
    return true;
  }
  return false;
}

}  // namespace

bool ChangeString(const PayerKey& payer, const std::string& oldText, const std::string& newText) {
  return ChangeFirst(payer, oldText, &newText);
}

bool DeleteString(const PayerKey& payer, const std::string& text) { return ChangeFirst(payer, text, nullptr); }

std::optional<PayerKey> FindString(const std::string& text) {
  PaypmTable pm("PM_DESC");
  // The text is padded and cut to 40, as the stored strings are, so that a longer one can still be
  // found.
  if (!pm.t.Seek(lookups::PadCutKey(text, kStringWidth))) return std::nullopt;
  return pm.Key();
}

int ReplaceStrings(const PayerKey& payer, const std::vector<std::string>& strings) {
  PaypmTable pm("BY_IDLOBUS");
  int stuck = 0;
  for (std::int32_t row : pm.RowsOf(payer)) {
    pm.t.Go(row);
    // A locked row stays and is counted, and the new strings are added all the same, so old and
    // new ones may then stand side by side.
    if (!pm.t.RecordLock()) {
      ++stuck;
      continue;
    }
    pm.t.Delete();
    pm.t.FlushRecord();
    pm.t.Unlock();
  }
  for (const std::string& s : strings) pm.Append(payer, s);
  return stuck;
}

CarryOverResult CarryOverStrings(const PayerKey& from, const PayerKey& to) {
  CarryOverResult result;
  // With equal keys there is nothing to move, and no row is locked or rewritten.
  if (from == to) return result;
  PaypmTable pm("BY_IDLOBUS");
  for (std::int32_t row : pm.RowsOf(from)) {
    pm.t.Go(row);
    // Rows moved before this one keep the new key and remain counted in Moved, so a stuck result
    // can be a partial move.
    if (!pm.t.RecordLock()) {
      result.Stuck = true;
      result.StuckString = pm.Text();
      break;
    }
    pm.t.ReplaceString("PM_PAYID", to.ID);
    pm.t.ReplaceString("PM_PAYLOB", to.LOB);
    pm.t.ReplaceString("PM_PAYUSE", to.Usage);
    pm.t.FlushRecord();
    pm.t.Unlock();
    ++result.Moved;
  }
  return result;
}

bool UsagesCompatible(std::string_view a, std::string_view b) {
  const std::string x = common::Trim(a), y = common::Trim(b);
  // "B" with blank is compatible in either order; "U" with "B" is not.
  return x == y || (x.empty() && y == "B") || (x == "B" && y.empty());
}

int CleanupOrphanStrings() {
  core::WriteClaimActivityLog("");
  core::WriteClaimActivityLog("Starting Printmorph Matching String Cleanup ...");
  core::WriteClaimActivityLog("  Deleting Records (LOB, Payer ID, Usage, Description):");
  PaypmTable pm(nullptr);
  pm.t.SetTag("");
  dbaccess::TCBTable payer;
  lookups::OpenLookupTable(payer, "PAYER");
  payer.SetTag("BY_LOBID");
  int deleted = 0;
  for (pm.t.GoTop(); !pm.t.Eof(); pm.t.Skip(1)) {
    if (!pm.t.ValidRecord()) continue;
    const PayerKey key = pm.Key();
    const std::string text = pm.Text();
    bool keep = false;
    // The payer tag has the LOB before the ID, the reverse of PayerKeyText: "MCA", then "04412"
    // padded to nine.
    const std::string seek = lookups::PadKey(key.LOB, 3) + lookups::PadKey(key.ID, 9);
    if (payer.Seek(seek)) {
      // Several payer rows can share LOB and ID and differ in usage. The walk ends at the first
      // compatible one, or where LOB or ID changes.
      for (; !payer.Eof() && payer.ValidRecord() && !keep; payer.Skip(1)) {
        if (common::Trim(payer.FieldAsString("PAYLOB")) != key.LOB || common::Trim(payer.FieldAsString("PAYID")) != key.ID) break;
        keep = UsagesCompatible(payer.FieldAsString("PAYUSAGE"), key.Usage);
      }
    }
    if (keep) continue;
    // A string whose row is locked elsewhere is logged and left in place, and it is not part of
    // the returned number.
    if (!pm.t.RecordLock()) {
      core::WriteClaimActivityLog("    ERROR: Unable to lock record (LOB: " + key.LOB + " ; Payer ID: " + key.ID +
                                  " ; Usage: " + key.Usage + " ; Desc: " + text + ")");
      continue;
    }
    pm.t.Delete();
    pm.t.FlushRecord();
    ++deleted;
    char line[64];
    // The precisions cut each part, so the line has at most 20 characters and fits the buffer; the
    // string itself is added outside it.
    std::snprintf(line, sizeof line, "    %-3.3s %-9.9s %-1.1s ", key.LOB.c_str(), key.ID.c_str(), key.Usage.c_str());
    core::WriteClaimActivityLog(line + text);
  }
  payer.Close();
  pm.t.Unlock();
  core::WriteClaimActivityLog("Completed Printmorph Matching String Cleanup (" + std::to_string(deleted) +
                              " Records Deleted)");
  return deleted;
}

}  // namespace reference::parties::payers

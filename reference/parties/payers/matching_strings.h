// The payers' print-image matching strings (PAYPM): the three patterns a
// string stands for, the list entries and the clipboard exchange text, and
// the changes of the table: add, change, delete, replace a payer's set,
// carry a payer's strings to its new key, and clean out strings whose payer
// is gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reference::parties::payers {

inline constexpr std::string_view kMatchListMarker = "%%PAYER_PM_MATCH_LIST%%";

// A payer key as the matching strings carry it (trimmed texts).
struct PayerKey {
  std::string ID, LOB, Usage;
  friend bool operator==(const PayerKey&, const PayerKey&) = default;
};
// "%-9s%-3s%-1s"
std::string PayerKeyText(const PayerKey& key);

// One list entry: ID|LOB|usage|string.
struct MatchEntry {
  PayerKey Key;
  std::string Text;
};
std::string EntryText(const MatchEntry& entry);
// Splits at the first three "|" (the string may hold more).
std::optional<MatchEntry> ParseEntry(std::string_view text);

// Whether the description matches the string: "~" at the end contains, "|"
// begins with, else equal without trailing blanks. The description is
// padded with blanks to 40 characters first.
bool StringMatches(std::string_view matchString, std::string_view description);

// The first entry that matches the description for the claim kind
// (institutional: usage "H" skipped; professional: "U" skipped; entries whose
// LOB is not in lobs skipped); -1 when none.
int TestMatch(const std::vector<MatchEntry>& entries, std::string_view description, bool institutional,
              const std::vector<std::string>& lobs);

// The marker, then each string and CR LF.
std::string ClipboardText(const std::vector<MatchEntry>& entries);
// The strings of a clipboard text that begins with the marker: the lines
// after it, ended by CR LF, CR or LF; blank lines skipped, each cut to 40.
std::vector<std::string> PastedStrings(std::string_view clipboard);

// The table operations; each opens its own handle on PAYPM and record-locks
// the rows it changes.
// A payer's entries (payer mode) or all of them, in string order.
std::vector<MatchEntry> ReadEntries(const PayerKey* payer);
void AddString(const PayerKey& payer, const std::string& text);
// The first lockable row of the payer holding oldText; false when none.
bool ChangeString(const PayerKey& payer, const std::string& oldText, const std::string& newText);
bool DeleteString(const PayerKey& payer, const std::string& text);
// A row found for the text (any payer), through the string tag.
std::optional<PayerKey> FindString(const std::string& text);
// Deletes the payer's lockable rows and adds one per string; the number of
// old rows that could not be locked and stay.
int ReplaceStrings(const PayerKey& payer, const std::vector<std::string>& strings);

// Moves the rows of the old key to the new one: first collects them, then
// locks and moves each; a row that cannot be locked stays and ends the move.
struct CarryOverResult {
  int Moved = 0;
  bool Stuck = false;  // a row could not be locked
  std::string StuckString;
};
CarryOverResult CarryOverStrings(const PayerKey& from, const PayerKey& to);

// The orphan cleanup: deletes every string whose payer row (by LOB and ID,
// with a compatible usage) is gone; writes its log lines. The number deleted.
int CleanupOrphanStrings();

// Usages that may stand for each other: equal, or one blank and one "B".
bool UsagesCompatible(std::string_view a, std::string_view b);

}  // namespace reference::parties::payers

/*
 * Drives the validation list through its free routines and checks what each run leaves behind:
 * which entries exist, in what order, and under which key they are found. The helper set fills in
 * a complete run from a few named fields, and positions and messages read the list back in its
 * current order. Later cases go after the state that must stay in step with the entries, namely
 * the keyed index, the sorted state and the marks, by removing, sorting, copying, moving and
 * clearing between lookups. The last cases cover stepping by position, the flag queries and the
 * search by message text.
 */
#include "edits/validation_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace edits {
namespace {

// Only the addresses of these two integers matter: ControlRef compares the pointers it holds, so
// the pair stands for two distinct controls without any GUI object.
int controlA = 0;
int controlB = 0;
const ControlRef kControlA{&controlA};
const ControlRef kControlB{&controlB};

// One run's outcome for a control; unset fields take the defaults below.
struct Outcome {
  // Code 2 appends or overwrites an entry with both flags clear, so a case that names no result
  // gets a plain error.
  int result = 2;
  std::int64_t position = 100;
  bool fieldLevel = true;
  bool onceOnly = false;
  std::string linkedName = "C_LOB";
  std::string messages = "Message";
  std::string fatalList = "";
  // The row keys are part of the entry's key; two outcomes that differ only in a, b or c make two
  // entries.
  int a = 0, b = 0, c = 0;
  ControlRef control = kControlA;
};

// The routine takes its arguments in another order than Outcome declares them, so the mapping is
// kept in this one place.
void set(TEditValidationList& list, const Outcome& r) {
  SetEditValidationEntry(list, r.control, r.position, r.linkedName, r.result, r.fieldLevel, r.onceOnly, r.messages,
                         r.fatalList, r.a, r.b, r.c);
}

// Gives the positions in list order, sorted or not, so a case can check the order itself.
std::vector<std::int64_t> positions(const TEditValidationList& list) {
  std::vector<std::int64_t> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list[i].Position);
  return out;
}

// Most cases give each entry its own message, which makes this list of texts a readable record of
// which entries remain and in what order.
std::vector<std::string> messages(const TEditValidationList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list[i].Messages);
  return out;
}

// The key text is pinned exactly because other cases look entries up by literal keys. A negative
// row keeps its minus sign: rows -1, 0 and 12 of a once-only record-level run give
// *%-1|0|12|L_HCPCS.
TEST(EditValidationList, KeysTellLevelOnceOnlyAndRowsApart) {
  EXPECT_EQ(EditValidationKey(true, false, 0, 0, 0, "C_LOB"), "!0|0|0|C_LOB");
  EXPECT_EQ(EditValidationKey(false, false, 3, 1, 2, "CD_CODE(1),C"), "*3|1|2|CD_CODE(1),C");
  EXPECT_EQ(EditValidationKey(false, true, -1, 0, 12, "L_HCPCS"), "*%-1|0|12|L_HCPCS");
}

// Runs each code once with an entry of that key present and once without. Codes outside 0 to 4 are
// covered too: 7 leaves the existing entry untouched and -1 adds nothing.
TEST(EditValidationList, EachResultCodeAgainstAnExistingAndAMissingEntry) {
  // The seed differs from the new run in position, message, fatal list and control but shares its
  // key, !1|0|0|C_LOB, so the second call meets this very entry.
  const Outcome fatal{.result = 3, .position = 10, .messages = "Old", .fatalList = "|0|", .a = 1};
  const struct {
    int result;
    bool existing;
    std::size_t size;     // entries afterwards
    bool overwritten;     // the one entry holds the new run's fields
    bool fatal, info;     // its flags
  } cases[] = {
      {0, true, 0, false, false, false},  {1, true, 1, true, false, true},   {2, true, 1, true, false, false},
      {3, true, 1, true, true, false},    {4, true, 1, false, true, false},  {0, false, 0, false, false, false},
      {1, false, 1, true, false, true},   {2, false, 1, true, false, false}, {3, false, 1, true, true, false},
      {4, false, 0, false, false, false}, {7, true, 1, false, true, false},  {-1, false, 0, false, false, false},
  };
  for (const auto& c : cases) {
    TEditValidationList list;
    // Starting from a fatal entry shows that an overwrite also clears a flag: after code 2 neither
    // flag is set, while after code 4 the fatal flag remains.
    if (c.existing) set(list, fatal);
    set(list, {.result = c.result, .position = 20, .messages = "New", .fatalList = "|i0|", .a = 1,
               .control = kControlB});
    // Names the table row in each failure message, since the loop reports the same source line for
    // all of them.
    const std::string where = "result " + std::to_string(c.result) + (c.existing ? " existing" : " missing");
    ASSERT_EQ(list.size(), c.size) << where;
    // With no entry left, list[0] below would read past the end.
    if (c.size == 0) continue;
    const TEditValidationRecord& e = list[0];
    EXPECT_EQ(e.IsFatal, c.fatal) << where;
    EXPECT_EQ(e.IsInfo, c.info) << where;
    EXPECT_EQ(e.Messages, c.overwritten ? "New" : "Old") << where;
    EXPECT_EQ(e.FatalList, c.overwritten ? "|i0|" : "|0|") << where;
    EXPECT_EQ(e.Position, c.overwritten ? 20 : 10) << where;
    EXPECT_EQ(e.Control, c.overwritten ? kControlB : kControlA) << where;
    // Level, name and row are the same in both runs, so these last checks hold whether the entry
    // was overwritten or kept.
    EXPECT_TRUE(e.FieldLevel) << where;
    EXPECT_EQ(e.LinkedName, "C_LOB") << where;
    EXPECT_EQ(e.RowKeyA, 1) << where;
  }
}

// Five runs share the linked name C_LOB and differ only in level, once-only flag or row, so none
// may replace another.
TEST(EditValidationList, LevelsOnceOnlyAndRowsOfOneControlStayApart) {
  TEditValidationList list;
  set(list, {.fieldLevel = true, .messages = "field"});
  set(list, {.fieldLevel = false, .messages = "record"});
  set(list, {.fieldLevel = false, .onceOnly = true, .messages = "once"});
  set(list, {.fieldLevel = true, .messages = "row 2", .a = 2});
  set(list, {.fieldLevel = true, .messages = "adjustment 1", .a = 2, .c = 1});
  EXPECT_EQ(messages(list), (std::vector<std::string>{"field", "record", "once", "row 2", "adjustment 1"}));

  // The key ignores letter case: another spelling of the name is the same entry.
  set(list, {.fieldLevel = false, .linkedName = "c_lob", .messages = "record again"});
  EXPECT_EQ(messages(list), (std::vector<std::string>{"field", "record again", "once", "row 2", "adjustment 1"}));
  // An overwrite stores the new spelling in LinkedName, while the stored key keeps the spelling it
  // was created with.
  EXPECT_EQ(list[1].LinkedName, "c_lob");

  // Removing the record-level entry leaves the others, still found by key.
  set(list, {.result = 0, .fieldLevel = false});
  EXPECT_EQ(messages(list), (std::vector<std::string>{"field", "once", "row 2", "adjustment 1"}));
  // Taking out index 1 shifts the later entries down by one, so the adjustment entry goes from 4
  // to 3. A lookup would still say 4 if the items were not renumbered.
  EXPECT_EQ(list.IndexOfKey("!2|0|1|c_lob"), 3);
  EXPECT_EQ(list.IndexOfKey("*%0|0|0|C_LOB"), 1);
  EXPECT_EQ(list.IndexOfKey("*0|0|0|C_LOB"), -1);
  set(list, {.fieldLevel = true, .messages = "adjustment 1 again", .a = 2, .c = 1});
  // The overwrite must land on the shifted entry and not append a fifth one.
  EXPECT_EQ(list[3].Messages, "adjustment 1 again");
  EXPECT_EQ(list.size(), 4u);
}

// Covers ties, a negative position and one beyond 32 bits, then checks that lookup and later
// changes still work on the reordered list.
TEST(EditValidationList, SortKeepsEqualPositionsInInsertionOrder) {
  TEditValidationList list;
  const std::vector<std::pair<std::int64_t, std::string>> runs = {
      {30, "a"}, {10, "b"}, {30, "c"}, {20, "d"}, {10, "e"}, {5'000'000'000LL, "f"}, {30, "g"}, {-1, "h"}};
  // The names double as messages and keep the keys apart. The second run, at 10 after 30, already
  // puts the list out of order.
  for (const auto& [position, name] : runs) set(list, {.position = position, .linkedName = name, .messages = name});
  SortEditValidationList(list);
  // Position 10 keeps b before e and position 30 keeps a, c, g, as they were added; 5,000,000,000
  // sorts last, which a value cut to 32 bits would not ensure.
  EXPECT_EQ(messages(list), (std::vector<std::string>{"h", "b", "e", "d", "a", "c", "g", "f"}));
  // The keyed index follows the entries to their new places.
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list.IndexOfKey(list.Key(i)), static_cast<int>(i));

  // An overwrite that moves an entry out of order is sorted again; removal keeps the order.
  set(list, {.position = 15, .linkedName = "f", .messages = "f"});
  set(list, {.result = 0, .linkedName = "d"});
  // Entry f moved from the last place to position 15 while its neighbour g stands at 30, so this
  // call has to sort again and puts f between e at 10 and a at 30.
  SortEditValidationList(list);
  EXPECT_EQ(messages(list), (std::vector<std::string>{"h", "b", "e", "f", "a", "c", "g"}));
  EXPECT_EQ(list.IndexOfKey("!0|0|0|F"), 3);

  ClearEditValidationList(list);
  EXPECT_TRUE(list.empty());
  // The index must be emptied along with the entries, or this lookup would follow a pointer to a
  // destroyed item.
  EXPECT_EQ(list.IndexOfKey("!0|0|0|a"), -1);

  // Long enough that an unstable sort would show: many entries on few positions.
  for (int i = 0; i < 200; ++i)
    set(list, {.position = (i * 7) % 5, .messages = std::to_string(i), .a = i});
  SortEditValidationList(list);
  // The 200 entries fall on positions 0 to 4, 40 on each. RowKeyA holds the insertion number, so
  // within one position it has to rise strictly.
  for (std::size_t i = 1; i < list.size(); ++i) {
    ASSERT_LE(list[i - 1].Position, list[i].Position);
    if (list[i - 1].Position == list[i].Position) {
      EXPECT_LT(list[i - 1].RowKeyA, list[i].RowKeyA) << i;
    }
  }
}

// The index holds pointers to items and views of their keys, so a copy has to build its own.
// Removing A from the original and then overwriting it in the copy would fail on a shared index.
TEST(EditValidationList, ACopyKeepsItsOwnKeyedIndex) {
  TEditValidationList list;
  set(list, {.position = 20, .linkedName = "A", .messages = "a"});
  set(list, {.position = 10, .linkedName = "B", .messages = "b"});
  TEditValidationList copy = list;
  set(list, {.result = 0, .linkedName = "A"});
  // Sorting only the copy moves its A from index 0 to 1, where the overwrite below must find it.
  SortEditValidationList(copy);
  set(copy, {.position = 30, .linkedName = "a", .messages = "a again"});
  EXPECT_EQ(messages(list), (std::vector<std::string>{"b"}));
  EXPECT_EQ(messages(copy), (std::vector<std::string>{"b", "a again"}));
  EXPECT_EQ(copy.IndexOfKey("!0|0|0|A"), 1);
}

// A clean run takes its entry off under any spelling of its linked name, on
// the list it was set in, on a copy, on a list moved from it, and after the
// list was cleared and filled again.
TEST(EditValidationList, ACleanRunTakesItsEntryOffWhereverTheListWent) {
  const auto fill = [](TEditValidationList& list) {
    // The quotient i / 7 and the remainder i % 7 together identify i, so all 300 keys differ. For
    // i = 15 the run is record level, row keys 2 and 0, name Cd_Code(1),c.
    for (int i = 0; i < 300; ++i)
      set(list, {.fieldLevel = i % 2 == 0, .linkedName = "Cd_Code(" + std::to_string(i % 7) + "),c",
                 .messages = std::to_string(i), .a = i / 7, .b = i % 3});
  };
  // Repeats the same 300 keys in upper case with code 0. The marks as well as the index must
  // ignore case, since a mark computed differently would make the removal return early and leave
  // the entry.
  const auto emptyAfterCleanRuns = [](TEditValidationList& list) {
    for (int i = 0; i < 300; ++i)
      set(list, {.result = 0, .fieldLevel = i % 2 == 0, .linkedName = "CD_CODE(" + std::to_string(i % 7) + "),C",
                 .a = i / 7, .b = i % 3});
    return list.empty();
  };
  TEditValidationList list;
  fill(list);
  // Confirms that no two runs shared a key; otherwise the removals would prove less.
  ASSERT_EQ(list.size(), 300u);
  TEditValidationList copy = list;
  TEditValidationList source = list;
  // A move hands over the items themselves, so the moved index still points at live entries.
  TEditValidationList moved = std::move(source);
  EXPECT_TRUE(emptyAfterCleanRuns(list));
  EXPECT_TRUE(emptyAfterCleanRuns(copy));
  EXPECT_TRUE(emptyAfterCleanRuns(moved));
  fill(list);
  // Clearing resets the marks, and the refill has to set them again for the clean runs to get past
  // the early exit.
  ClearEditValidationList(list);
  fill(list);
  EXPECT_TRUE(emptyAfterCleanRuns(list));
}

// The table covers a step, a wrap at either end, a start between entries, ties and the empty list.
// With positions 20 and 20, stepping from 20 gives -1, because the entry to wrap to sits at the
// start position itself.
TEST(EditValidationList, FindNextStepsAndWrapsRound) {
  const struct {
    std::vector<std::int64_t> positions;
    std::int64_t from;
    bool forward;
    int expected;
  } cases[] = {
      {{10, 20, 30}, 20, true, 2},   {{10, 20, 30}, 20, false, 0}, {{10, 20, 30}, 30, true, 0},
      {{10, 20, 30}, 10, false, 2},  {{10, 20, 30}, 5, true, 0},   {{10, 20, 30}, 35, false, 2},
      {{10, 20, 30}, 15, true, 1},   {{10, 20, 30}, 25, false, 1}, {{20}, 20, true, -1},
      {{20}, 20, false, -1},         {{20}, 10, true, 0},          {{20, 20}, 20, true, -1},
      {{}, 0, true, -1},             {{}, 0, false, -1},           {{10, 20, 20, 30}, 10, true, 1},
      {{10, 20, 20, 30}, 30, false, 2},
      {{3'000'000'000LL, 6'000'000'000LL}, 3'000'000'000LL, true, 1},
  };
  for (const auto& c : cases) {
    // Added in order, added backwards and sorted, and in order after an
    // out-of-order entry came and went (which leaves the list to a plain scan).
    for (int variant : {0, 1, 2}) {
      TEditValidationList list;
      const std::size_t n = c.positions.size();
      // Everything added after the largest possible position is out of order, and removing the
      // stray does not restore the sorted state, so the search takes its scanning branch.
      if (variant == 2) set(list, {.position = INT64_MAX, .linkedName = "STRAY"});
      for (std::size_t i = 0; i < n; ++i) {
        // Variant 1 adds from the last position to the first. The row key is this same index,
        // which keeps entries with equal positions under separate keys.
        const std::size_t at = variant == 1 ? n - 1 - i : i;
        set(list, {.position = c.positions[at], .a = static_cast<int>(at)});
      }
      if (variant == 1) SortEditValidationList(list);
      if (variant == 2) set(list, {.result = 0, .linkedName = "STRAY"});
      // All variants must reach the same order before searching, so one expected index serves for
      // each of them.
      ASSERT_EQ(positions(list), c.positions);
      EXPECT_EQ(FindNextEditValidationEntry(list, c.from, c.forward), c.expected)
          << "from " << c.from << (c.forward ? " forward" : " backward") << " variant " << variant;
    }
  }
}

// Adds entries of rising severity and asks again after each one; an empty list answers false to
// every question.
TEST(EditValidationList, FlagQueries) {
  TEditValidationList list;
  EXPECT_FALSE(EditValidationListHasInfo(list));
  EXPECT_FALSE(EditValidationListHasErrors(list));
  EXPECT_FALSE(EditValidationListHasFatal(list));

  set(list, {.result = 1, .linkedName = "L_HCPCS"});
  EXPECT_TRUE(EditValidationListHasInfo(list));
  // An informational entry alone does not count as an error.
  EXPECT_FALSE(EditValidationListHasErrors(list));
  EXPECT_FALSE(EditValidationListHasFatal(list));

  set(list, {.result = 2, .linkedName = "C_TOB"});
  EXPECT_TRUE(EditValidationListHasErrors(list));
  EXPECT_FALSE(EditValidationListHasFatal(list));
  // The entry for C_TOB exists but is not fatal, so the name by itself is not enough.
  EXPECT_FALSE(EditValidationListHasFatalFor(list, "C_TOB"));

  set(list, {.result = 3, .linkedName = "C_PCN"});
  EXPECT_TRUE(EditValidationListHasFatal(list));
  EXPECT_TRUE(EditValidationListHasFatalFor(list, "C_PCN"));
  // Unlike the key lookup, this query compares the linked name byte for byte: neither another
  // letter case nor a trailing blank matches.
  EXPECT_FALSE(EditValidationListHasFatalFor(list, "c_pcn"));
  EXPECT_FALSE(EditValidationListHasFatalFor(list, "C_PCN "));
}

TEST(EditValidationList, FindByMessageIgnoresCaseAndWantsTheWholeText) {
  TEditValidationList list;
  set(list, {.linkedName = "A", .messages = "First Condition Code Must Be Present (Unless All Are Empty)"});
  set(list, {.linkedName = "B", .messages = "Invalid code\r\nSecond message"});
  set(list, {.linkedName = "C", .messages = "first condition code must be present (unless all are empty)"});
  // The entries at 0 and 2 both match when case is ignored; the first one is returned.
  EXPECT_EQ(FindEditValidationEntryByMessage(list, "FIRST CONDITION CODE MUST BE PRESENT (UNLESS ALL ARE EMPTY)"), 0);
  EXPECT_EQ(FindEditValidationEntryByMessage(list, "invalid code\r\nsecond MESSAGE"), 1);
  // The first line of a two-line text is not the whole text, so it finds nothing.
  EXPECT_EQ(FindEditValidationEntryByMessage(list, "Invalid code"), -1);
  EXPECT_EQ(FindEditValidationEntryByMessage(list, ""), -1);
}

}  // namespace
}  // namespace edits

/*
 * Checks ChooseSubmissionPayer with a payer file held in memory and a scripted dialog. The
 * request's lookup goes to the map, and its select call records the texts and default it was
 * offered before returning the scripted answer, so the tests can assert both the choice and
 * whether the user was asked. They cover the candidates, the dialog texts, the preference between
 * an earlier answer, the loaded payer and the first match, and the media.
 */
#include "claims/save/submission_payer.h"

#include <gtest/gtest.h>

#include <map>

namespace claims::save {
namespace {

// A payer file: id|lob -> name, media.
struct PayerFile {
  std::map<std::string, FoundPayer> rows;
  std::optional<FoundPayer> operator()(const std::string& id, const std::string& lob) const {
    // Needs an exact match of id and LOB; nothing is trimmed.
    auto it = rows.find(id + "|" + lob);
    if (it == rows.end()) return std::nullopt;
    return it->second;
  }
};

struct Dialog {
  // An index into the offered candidates: 0 takes the first, -1 cancels.
  int answer = 0;
  int calls = 0;
  std::array<std::string, 3> items;
  // Starts at -2 to differ from -1, which the dialog receives when there is no default.
  int defaultIndex = -2;
};

// The request refers to the file and the dialog, so both must outlive it. The loaded id and
// sequence stay empty, so no payer counts as the loaded one until a test sets them.
SubmissionPayerRequest Request(const PayerFile& file, Dialog& dialog) {
  SubmissionPayerRequest r;
  r.claimLob = "MCR";
  r.loadedMedia = "E";
  r.loadedLob = "MCR";
  r.retrieve = [&file](const std::string& id, const std::string& lob) { return file(id, lob); };
  r.select = [&dialog](const std::string& a, const std::string& b, const std::string& c, int d) {
    ++dialog.calls;
    dialog.items = {a, b, c};
    dialog.defaultIndex = d;
    return dialog.answer;
  };
  return r;
}

const PayerFile kFile{{{"111|MCR", {"MEDICARE", "E"}},
                       {"222|MCR", {"MEDICARE", "P"}},
                       {"333|BCB", {"BLUE", "E"}},
                       {"444|MCR", {"OTHER", "E"}}}};

TEST(SubmissionPayer, CandidatesAndCount) {
  struct Case {
    const char* name;
    std::array<PayerSlotInput, 3> slots;
    std::string lob;
    int slot;
    std::string count;
    bool asked;
  };
  // The flags are the stored row, then data in the panel. The id of unknown is not in kFile, so
  // that payer is counted but gives no candidate.
  const PayerSlotInput p1{true, true, "111", "MCR"}, p2{true, true, "222", "MCR"}, other{true, true, "333", "BCB"},
      unknown{true, true, "999", "MCR"}, noRow{false, true, "111", "MCR"}, empty{true, false, "111", "MCR"};
  // The last case ends at slot 0 because the dialog's answer defaults to 0.
  const Case cases[] = {
      {"one candidate", {p1, {}, {}}, "MCR", 0, "1", false},
      {"a payer of another LOB counts but is never chosen", {other, p1, {}}, "MCR", 1, "2", false},
      {"only other LOBs", {other, {}, {}}, "MCR", -1, "1", false},
      {"a payer the file does not know", {unknown, {}, {}}, "MCR", -1, "1", false},
      {"a payer without a stored row", {noRow, {}, {}}, "MCR", -1, "", false},
      {"an empty panel", {empty, {}, {}}, "MCR", -1, "", false},
      {"no LOB", {p1, {}, {}}, "  ", -1, "", false},
      {"two candidates ask", {p1, p2, {}}, "MCR", 0, "2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog dialog;
    SubmissionPayerRequest r = Request(kFile, dialog);
    r.slots = c.slots;
    r.claimLob = c.lob;
    const SubmissionPayerChoice got = ChooseSubmissionPayer(r);
    EXPECT_FALSE(got.cancelled);
    EXPECT_EQ(got.slot, c.slot);
    EXPECT_EQ(got.count, c.count);
    EXPECT_EQ(got.asked, c.asked);
  }
}

TEST(SubmissionPayer, AlikeItemsGetTheirSuffixes) {
  PayerFile file = kFile;
  Dialog dialog;
  SubmissionPayerRequest r = Request(file, dialog);
  // Slots 0 and 1 give the same text and get suffixes; slot 2 is unique and stays bare.
  r.slots = {PayerSlotInput{true, true, "111", "MCR"}, PayerSlotInput{true, true, "111", "MCR"},
             PayerSlotInput{true, true, "444", "MCR"}};
  dialog.answer = 1;
  const SubmissionPayerChoice got = ChooseSubmissionPayer(r);
  EXPECT_EQ(dialog.items[0], "111 - MEDICARE (PRI)");
  EXPECT_EQ(dialog.items[1], "111 - MEDICARE (SEC)");
  EXPECT_EQ(dialog.items[2], "444 - OTHER");
  EXPECT_EQ(dialog.defaultIndex, -1);
  EXPECT_EQ(got.slot, 1);
  EXPECT_TRUE(got.userChose);
}

TEST(SubmissionPayer, PreviousLoadedAndProcessingMode) {
  Dialog dialog;
  SubmissionPayerRequest r = Request(kFile, dialog);
  r.slots = {PayerSlotInput{true, true, "111", "MCR"}, PayerSlotInput{true, true, "222", "MCR"}, {}};

  // A second save after the user chose takes the choice without asking.
  r.chosenBefore = true;
  // Id and sequence must both match: 222 sits in slot 1, whose sequence is 02.
  r.previousId = "222";
  r.previousSeq = "02";
  EXPECT_EQ(ChooseSubmissionPayer(r).slot, 1);
  EXPECT_EQ(dialog.calls, 0);

  // A new load asks again, offering the stored payer.
  r.chosenBefore = false;
  r.previousId.clear();
  r.previousSeq.clear();
  r.loadedId = "222";
  r.loadedSeq = "02";
  dialog.answer = 0;
  EXPECT_EQ(ChooseSubmissionPayer(r).slot, 0);
  EXPECT_EQ(dialog.calls, 1);
  EXPECT_EQ(dialog.defaultIndex, 1);

  // Processing mode: the stored payer, else the first match.
  r.interactive = false;
  EXPECT_EQ(ChooseSubmissionPayer(r).slot, 1);
  // No slot holds 999, so the first candidate is taken, still without a dialog.
  r.loadedId = "999";
  EXPECT_EQ(ChooseSubmissionPayer(r).slot, 0);
  EXPECT_EQ(dialog.calls, 1);

  // Cancel.
  r.interactive = true;
  dialog.answer = -1;
  // chosenBefore is still false, so the dialog is shown again.
  const SubmissionPayerChoice cancelled = ChooseSubmissionPayer(r);
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_EQ(cancelled.slot, -1);
}

TEST(SubmissionPayer, Media) {
  struct Case {
    const char* name;
    std::string loadedId, loadedSeq, loadedMedia;
    bool lobListed, paperSupport;
    std::string slot1Id;
    std::string media;
  };
  // The first case keeps E though the file has P for 222, since id, sequence and LOB are as
  // loaded. The second goes from 111 to 222 and takes P. With the LOB off the list, paper
  // overrides the E of 111.
  const Case cases[] = {
      {"unchanged payer keeps the stored media", "222", "01", "E", true, true, "222", "E"},
      {"another payer takes the payer file's media", "111", "01", "E", true, true, "222", "P"},
      {"stored blank media is electronic", "111", "01", "", true, true, "111", "E"},
      {"a LOB off the list is paper", "111", "01", "E", false, true, "111", "P"},
      {"unless paper claims are off", "111", "01", "E", false, false, "111", "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog dialog;
    SubmissionPayerRequest r = Request(kFile, dialog);
    // A single candidate keeps the dialog out of the media cases.
    r.slots = {PayerSlotInput{true, true, c.slot1Id, "MCR"}, {}, {}};
    r.loadedId = c.loadedId;
    r.loadedSeq = c.loadedSeq;
    r.loadedMedia = c.loadedMedia;
    r.lobListed = c.lobListed;
    r.paperSupport = c.paperSupport;
    EXPECT_EQ(ChooseSubmissionPayer(r).media, c.media);
  }
}

}  // namespace
}  // namespace claims::save

#include "claims/professional/attachments/trigger_matching.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/text_util.h"

namespace claims::professional::attachments {
namespace {

core::AttachmentTrigger Entry(const std::string& key, std::string flag1, std::string flag2, std::string modifier,
                              bool exclude) {
  return {core::PadAttachmentTriggerKey(key), {std::move(flag1), std::move(flag2), std::move(modifier), exclude}};
}

TEST(AttachmentTriggerKey, ColumnsOfTheFile) {
  EXPECT_EQ(AttachmentTriggerKey("MB", "A0425", "AMB", 'C'), "MB  A0425 AMB C   ");
  EXPECT_EQ(AttachmentTriggerKey("MB", "J1", "CLI", 'L'), "MB  J1    CLI L   ");
}

TEST(MatchAttachmentTrigger, ModifiersExclusionsAndTheFirstHit) {
  const std::string amb = AttachmentTriggerKey("MB", "A0425", "AMB", 'C');
  const std::string cli = AttachmentTriggerKey("MB", "80053", "CLI", 'C');
  const std::string blank = AttachmentTriggerKey("MB", "99213", "POD", 'L');
  core::AttachmentTriggerList list = {
      Entry(amb, "1", "2", "", false),     Entry(amb, "9", "9", "QN", true),
      Entry(cli, "A", "", "RR", false),    Entry(cli, "B", "", "NU", true),
      Entry(blank, "X", "", "", true),
  };
  // As the shell loads it: sorted by key without regard to case, file order kept.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return common::CompareTextAscii(a.Key, b.Key) < 0;
  });
  struct Case {
    std::string key;
    LineModifiers modifiers;
    bool matched;
    std::string flag1, flag2;
  };
  const Case cases[] = {
      // The exclusion's modifier in any of the four places: no attachment.
      {amb, {"QN", "", "", ""}, false, "", ""},
      {amb, {"", "", "", "QN"}, false, "", ""},
      // Without it: the first entry's flags.
      {amb, {"25", "", "", ""}, true, "1", "2"},
      // RR hits, NU negates, neither: no hit (no entry without a modifier).
      {cli, {"RR", "", "", ""}, true, "A", ""},
      {cli, {"NU", "", "", ""}, false, "", ""},
      {cli, {"RR", "NU", "", ""}, false, "", ""},
      {cli, {"25", "59", "", ""}, false, "", ""},
      // An exclusion without a modifier: an empty modifier on the line equals it.
      {blank, {"25", "", "", ""}, false, "", ""},
      {blank, {"25", "59", "76", "77"}, true, "X", ""},
      // No entry for the key.
      {AttachmentTriggerKey("MB", "00000", "AMB", 'C'), {"", "", "", ""}, false, "", ""},
  };
  for (const Case& c : cases) {
    const TriggerMatch m = MatchAttachmentTrigger(list, c.key, c.modifiers);
    EXPECT_EQ(m.matched, c.matched) << c.key << " " << c.modifiers[0] << "/" << c.modifiers[1];
    EXPECT_EQ(m.flag1, c.flag1) << c.key;
    EXPECT_EQ(m.flag2, c.flag2) << c.key;
  }
}

TEST(AnyAttachmentTriggerFor, AnswersAsTheFullMatchWould) {
  core::AttachmentTriggerList list = {
      Entry(AttachmentTriggerKey("MB", "A0425", "AMB", 'C'), "1", "", "", false),
      Entry(AttachmentTriggerKey("MB", "A04", "CLI", 'L'), "1", "", "", false),
      Entry(AttachmentTriggerKey("BC", "E0650", "CMN", 'L'), "1", "", "", false),
  };
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return common::CompareTextAscii(a.Key, b.Key) < 0;
  });
  struct Case {
    std::string lob, hcpcs;
    bool any;
  };
  const Case cases[] = {
      {"MB", "A0425", true},
      {"mb", "a0425", true},  // the lookup ignores case
      {"MB", "A04", true},    // a shorter code is its own key, not a prefix of A0425
      {"MB", "A042", false},
      {"MB", "A04251", false},
      {"BC", "E0650", true},
      {"BC", "E0651", false},
      {"ZZ", "E0650", false},
      {"MEDICARE1", "A0425ABC", true},  // past the key's columns: left to the full match
  };
  for (const Case& c : cases) EXPECT_EQ(AnyAttachmentTriggerFor(list, c.lob, c.hcpcs), c.any) << c.lob << " " << c.hcpcs;
}

}  // namespace
}  // namespace claims::professional::attachments

/*
 * Pins two rules of the document lists: checked numbers come back in text order with the state
 * read last, and only some statuses pass as ones a save can clear.
 */
#include "attachments/document_list/document_list.h"

#include <gtest/gtest.h>

namespace attachments::document_list {
namespace {

TEST(DocumentCheckedSet, KeepsTextOrderAndTheStateReadWhenChecked) {
  DocumentCheckedSet s;
  EXPECT_TRUE(s.Toggle({9, "CL", "HLD"}));
  EXPECT_TRUE(s.Toggle({10, "TR", "CLN"}));
  s.Add({9, "CL", "UNP"});  // checked again: the state read now
  ASSERT_EQ(s.Count(), 2);
  EXPECT_EQ(s.Numbers(), (std::vector<long>{10, 9}));  // "10" sorts before "9"
  const std::vector<TSelectionListInfo> e = s.Entries();
  EXPECT_EQ(e[0].location, "TR");
  EXPECT_EQ(e[1].status, "UNP");
  // Toggle answers whether the number is checked afterwards, so taking 10 out gives false.
  EXPECT_FALSE(s.Toggle(10));
  EXPECT_FALSE(s.Contains(10));
  EXPECT_TRUE(s.Contains(9));
}

TEST(QuickSaveStatus, OnlyStatusesASaveCanClear) {
  for (const char* s : {"UNP", "ERR", "ERF"}) EXPECT_TRUE(QuickSaveStatus(s)) << s;
  for (const char* s : {"CLN", "HLD", ""}) EXPECT_FALSE(QuickSaveStatus(s)) << s;
}

}  // namespace
}  // namespace attachments::document_list

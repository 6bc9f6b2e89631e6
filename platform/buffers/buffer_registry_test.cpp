/*
 * Checks that handles resolve to their own buffer and size, and that a released handle stays dead
 * even after its slot is reused.
 */
#include "platform/buffers/buffer_registry.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PlatformBufferRegistry, HandlesResolveUntilReleasedAndNeverAgain) {
  char a[16], b[4];
  const std::uint32_t ha = registerBuffer(a, sizeof a);
  const std::uint32_t hb = registerBuffer(b, sizeof b);
  ASSERT_NE(ha, 0u);
  ASSERT_NE(hb, ha);
  EXPECT_EQ(lookupBuffer(ha).data, a);
  EXPECT_EQ(lookupBuffer(ha).size, 16u);
  EXPECT_EQ(lookupBuffer(hb).size, 4u);
  releaseBuffer(ha);
  EXPECT_FALSE(lookupBuffer(ha));
  const std::uint32_t again = registerBuffer(a, 8);  // reuses the slot, not the value
  // The slot index is the same, but the generation went from 1 to 2.
  EXPECT_NE(again, ha);
  EXPECT_FALSE(lookupBuffer(ha));
  EXPECT_EQ(lookupBuffer(again).size, 8u);
  releaseBuffer(again);
  releaseBuffer(hb);
  EXPECT_EQ(registerBuffer(nullptr, 5), 0u);
  EXPECT_FALSE(lookupBuffer(0));
  // Its index 0x3FFFFF lies beyond the slots in use.
  EXPECT_FALSE(lookupBuffer(0xFFFFFFFFu));
}

}  // namespace
}  // namespace platform

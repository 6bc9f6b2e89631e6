#include "claims/framework/name_index.h"

#include <gtest/gtest.h>

#include <string>

namespace claims::framework {
namespace {

// Names that share their start, differ only past the part a slot holds, or
// in length, each find their own position; the first position of a name
// added twice stays; through many growths of the table.
TEST(NameIndex, EachNameFindsItsOwnPositionAndTheFirstOfTwoStays) {
  NameIndex index;
  EXPECT_EQ(index.find("PCN"), NameIndex::npos);
  const std::string longName = "LineOtherOperPhysIDPayerID";
  const std::string names[] = {"PCN", "PCN1", "PC", "", longName, longName + "2", "LineOtherOperPhysIDPayerIE"};
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(index.add(names[i], i * 10), i * 10) << names[i];
  for (int n = 0; n < 5000; ++n) index.add("Revcd" + std::to_string(n), 100000 + static_cast<std::size_t>(n));
  EXPECT_EQ(index.add("PCN", 99), 0u);
  EXPECT_EQ(index.add("Revcd7", 1), 100007u);
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(index.find(names[i]), i * 10) << names[i];
  for (int n = 0; n < 5000; n += 499) EXPECT_EQ(index.find("Revcd" + std::to_string(n)), 100000u + n);
  for (const char* absent : {"PCN2", "P", "Revcd5000", "LineOtherOperPhysIDPayerIDX", "LineOtherOperPhysIDPayerIC"})
    EXPECT_EQ(index.find(absent), NameIndex::npos) << absent;
  EXPECT_EQ(index.size(), std::size(names) + 5000);
}

}  // namespace
}  // namespace claims::framework

#include "common/control_file.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(CommonControlFile, FirstLineOfANameCountsWhateverItsCase) {
  NameValueFile file;
  file.LoadText("[PREPARE]\r\nZero_Fill_Zip_Codes=yes\r\nzero_fill_zip_codes=NO\r\n"
                "no equals sign here\r\n Padded_Name =Value with = sign \r\nEmpty=\r\n");
  EXPECT_EQ(file.Value("ZERO_FILL_ZIP_CODES"), "yes");
  EXPECT_EQ(file.UpperValue("Zero_Fill_Zip_Codes"), "YES");
  EXPECT_EQ(file.Value("Padded_Name"), "Value with = sign ");
  EXPECT_EQ(file.Value("Empty"), "");
  EXPECT_FALSE(file.Value("[PREPARE]"));
  EXPECT_FALSE(file.Value("Missing"));
}

TEST(CommonControlFile, AMissingFileHasNoEntries) {
  NameValueFile file;
  EXPECT_FALSE(file.Load("/nonexistent/BSPREP.CTL"));
  EXPECT_TRUE(file.empty());
}

}  // namespace
}  // namespace common

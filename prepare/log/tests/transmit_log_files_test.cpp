// The files of a logged run: the detail names shared with the purge, and
// the temporary copy the reports and the claim list read.
#include "prepare/log/transmit_log_files.h"

#include <gtest/gtest.h>

#include "prepare/log/tests/log_fixture.h"

namespace prepare::log {
namespace {

using testing::LogFixture;

class TransmitLogFiles : public LogFixture {};

TEST_F(TransmitLogFiles, DetailNamesFollowTheLogNameAndRefuseAnythingButPlainNames) {
  const struct {
    bool institutional;
    const char* logName;
    std::string table, index;  // relative to the data folder; "" for none
  } cases[] = {
      {true, "BC091215.003", "XBCLOG/DETAIL/BC091215.D03", "XBCLOG/DETAIL/BC091215.I03"},
      {false, "BS091215.012", "XBSLOG/DETAIL/BS091215.D12", "XBSLOG/DETAIL/BS091215.I12"},
      {true, "  BC091215.001  ", "XBCLOG/DETAIL/BC091215.D01", "XBCLOG/DETAIL/BC091215.I01"},
      {true, "BC091215.", "", ""},
      {true, "BC091215", "", ""},
      {true, "..\\BC091215.001", "", ""},
      {true, "../BC091215.001", "", ""},
      {true, "", "", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.logName);
    // The old content shows that a refused name clears both outputs instead of leaving them as
    // they were.
    std::string table = "stale", index = "stale";
    GetTransmitLogDetailFileNames(*c, k.institutional, k.logName, table, index);
    EXPECT_EQ(table, k.table.empty() ? "" : data + k.table);
    EXPECT_EQ(index, k.index.empty() ? "" : data + k.index);
  }
}

TEST_F(TransmitLogFiles, TheCopyTakesTheNextFreeNameAndHoldsTheDetailRows) {
  AddDetail(true, "BC260105.001", {{11, "PCN11", true}, {12, "PCN12", false}});
  std::string first, second;
  ASSERT_TRUE(CopyTransmitLogDetailToTemp(*c, true, true, "BC260105.001", first));
  ASSERT_TRUE(CopyTransmitLogDetailToTemp(*c, true, true, "BC260105.001", second));
  // The first copy is still in the folder when the second is made, so the second has to move on to
  // the next number.
  EXPECT_EQ(first, "dyna0001");
  EXPECT_EQ(second, "dyna0002");
  const std::string priv = install + "private/";
  // The content is copied byte for byte; just the extensions change, from D01 and I01 to DBF and
  // MDX, so that the copy opens as an ordinary table.
  EXPECT_EQ(ReadFile(priv + "dyna0002.DBF"), ReadFile(data + "XBCLOG/DETAIL/BC260105.D01"));
  EXPECT_EQ(ReadFile(priv + "dyna0002.MDX"), ReadFile(data + "XBCLOG/DETAIL/BC260105.I01"));
  // The copy opens with its index.
  dbaccess::TCBTable copy;
  copy.DataBaseName = "cdbPrivate";
  copy.SetFileAlias(second);
  copy.Open();
  // The tag lives in the copied index file, so selecting it fails if the index did not come along
  // under the new name.
  copy.SetTag("CLIST");
  int rows = 0;
  for (copy.GoTop(); !copy.Eof(); copy.Skip(1)) ++rows;
  copy.Close();
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(DeleteTransmitLogTempCopy(*c, second));
  // Deleting takes both files of the named copy and leaves the other copy alone.
  EXPECT_EQ(FilesIn(priv), (std::vector<std::string>{"dyna0001.DBF", "dyna0001.MDX"}));
  EXPECT_TRUE(ui.texts().empty());
}

TEST_F(TransmitLogFiles, MissingDetailFilesFailWithoutAMessage) {
  AddDetail(false, "BS260105.001", {{11, "PCN11", true}});
  // Only the index goes; the table stays. A run counts as having details when both files are
  // there.
  fs::remove(data + "XBSLOG/DETAIL/BS260105.I01");
  std::string name = "stale";
  EXPECT_FALSE(TransmitLogDetailExists(*c, false, "BS260105.001"));
  // Messages are asked for here, yet none may appear: a missing source is reported through the
  // return value alone.
  EXPECT_FALSE(CopyTransmitLogDetailToTemp(*c, false, true, "BS260105.001", name));
  EXPECT_EQ(name, "");
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_TRUE(FilesIn(install + "private/").empty());
}

// A copy that cannot be written leaves no half of it behind, and says so
// only when asked.
TEST_F(TransmitLogFiles, AFailedCopyIsTakenBackAndReportedOnlyWhenAsked) {
  AddDetail(true, "BC260105.001", {{11, "PCN11", true}});
  // The index copy's name is taken by a folder.
  fs::create_directories(install + "private/dyna0001.MDX");
  for (const bool showError : {false, true}) {
    SCOPED_TRACE(showError);
    // Cleared on each pass, so the count of one below belongs to this pass.
    ui.clear();
    std::string name = "stale";
    EXPECT_FALSE(CopyTransmitLogDetailToTemp(*c, true, showError, "BC260105.001", name));
    EXPECT_EQ(name, "");
    // The table half must not stay behind once the index half has failed.
    EXPECT_FALSE(fs::exists(install + "private/dyna0001.DBF"));
    if (showError) {
      ASSERT_EQ(ui.texts().size(), 1u);
      EXPECT_EQ(ui.texts()[0].rfind("Unable to retrieve temporary copy of EMC detail table files. Contact ", 0), 0u);
    } else {
      EXPECT_TRUE(ui.texts().empty());
    }
  }
}

}  // namespace
}  // namespace prepare::log

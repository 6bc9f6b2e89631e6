#include "libs/prepcore/flat_file_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/flatfile/numeric_fields.h"
#include "libs/prepcore/testing/record_layout.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace prepcore {
namespace {

using common::flatfile::FormatImpliedDecimalAmount;
using common::flatfile::FormatSignedInteger;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file a writer is still building: the folder's one entry.
std::string fileInTheMaking(const std::string& folder) {
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_TRUE(found.empty()) << entry.path();
    found = entry.path().string();
  }
  return found;
}

// The first 77 positions of an FA0 line record: enough to reach its charges.
FlatRecord fa0Head(std::string_view pcn, double charges) {
  FlatRecord r("FA0");
  r.Text("01", 2).Text(pcn, 17).Text("01", 17).Text("20240102", 8).Text("20240102", 8).Text("11", 2).Text("1", 2);
  r.Text("99213", 5).Blank(6).Number(FormatImpliedDecimalAmount(5, charges), 7);
  return r;
}

TEST(PrepcoreFlatFile, RecordsAreCleanedUpperCasedAndEndInCrLf) {
  testing::ScratchFolder folder;
  FlatFileWriter writer;
  writer.Create(folder.path() + "OUT.TXT");
  FlatRecord r("CA0");
  r.Text("  smith\tjohn", 14).Text("caf\xe9", 4);
  writer.WriteFlatRecord(r);
  writer.Close(false);
  EXPECT_EQ(readFile(folder.path() + "OUT.TXT"), "CA0  SMITH JOHN  CAF \r\n");
}

TEST(PrepcoreFlatFile, RecordsOfARowAreCleanedWhereverTheByteLies) {
  struct Case {
    const char* value;
    int width;
    const char* written;
  } cases[] = {
      {"ABC 12", 6, "XA0ABC 12\r\n"},            // nothing to clean
      {"ab", 4, "XA0AB  \r\n"},                  // lower case
      {"A\x01\x7f", 3, "XA0A  \r\n"},           // unprintable
      {"ABCdef", 3, "XA0ABC\r\n"},               // the lower case is cut away
      {"A\xe9", 2, "XA0A \r\n"},                 // above 126
      {"@[`{~ ", 6, "XA0@[`{~ \r\n"},          // next to the letters and the ends: clean
      {"\x1fz", 2, "XA0 Z\r\n"},                 // just below a blank, the last lower case
  };
  for (const Case& c : cases) {
    testing::ScratchFolder folder;
    FlatFileWriter writer;
    writer.Create(folder.path() + "OUT.TXT");
    writer.BeginRow();
    FlatRecord r("XA0");
    r.Text(c.value, c.width);
    writer.WriteFlatRecord(r);
    FlatRecord number("xa1");
    number.Number(FormatImpliedDecimalAmount(3, 1.5), 5);
    writer.WriteFlatRecord(number);
    writer.CommitRow();
    writer.Close(false);
    EXPECT_EQ(readFile(folder.path() + "OUT.TXT"), std::string(c.written) + "XA100150\r\n") << c.value;
  }
}

TEST(PrepcoreFlatFile, FieldsLandAtTheLayoutsPositions) {
  const auto& layout = testing::RecordLayoutOf("FA0");
  FlatRecord r = fa0Head("PCN-1", 125.5);
  r.Blank(320 - static_cast<int>(r.text().size()));
  const std::string expected = testing::BuildGoldenRecord(layout, {{"record ID", "FA0"},
                                                                   {"line sequence", "01"},
                                                                   {"patient control number", "PCN-1"},
                                                                   {"line item value", "01"},
                                                                   {"L_FROM", "20240102"},
                                                                   {"L_TO", "20240102"},
                                                                   {"L_POS", "11"},
                                                                   {"type of service", "1"},
                                                                   {"L_HCPCS", "99213"},
                                                                   {"L_CHARGES", "0012550"}});
  EXPECT_EQ(testing::FirstFieldDifference(layout, expected, CleanFlatRecordText(r.text())), "");
  // The checker names the field that differs.
  const std::string wrong = CleanFlatRecordText(fa0Head("PCN-1", 125.4).text()) + std::string(243, ' ');
  EXPECT_EQ(testing::FirstFieldDifference(layout, expected, wrong),
            "FA0 L_CHARGES (position 71, length 7): expected '0012550', got '0012540'");
}

TEST(PrepcoreFlatFile, AValueThatDoesNotFitNamesItsRecordAndPosition) {
  const struct {
    FlatRecord record;
    const char* message;
  } cases[] = {
      {fa0Head("PCN", 123456.78), "Value too large for record FA0 position 71."},
      {FlatRecord("XA0").Text("X", 19).Number(FormatSignedInteger(100, 2), 2), "Value too large for record XA0 position 23."},
      // A number formatted for another width is refused the same way.
      {FlatRecord("YA0").Number(FormatSignedInteger(5, 3), 4), "Value too large for record YA0 position 4."},
  };
  FlatFileWriter writer;
  for (const auto& c : cases) {
    try {
      writer.WriteFlatRecord(c.record);
      ADD_FAILURE() << c.message;
    } catch (const ValueTooLarge& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(PrepcoreFlatFile, ARowsRecordsStayInMemoryUntilTheRowIsComplete) {
  testing::ScratchFolder folder;
  const std::string path = folder.path() + "OUT.TXT";
  FlatFileWriter writer;
  writer.Create(path);
  writer.BeginRow();
  writer.WriteFlatRecord(FlatRecord("CA0").Text("ONE", 3));
  const std::string building = fileInTheMaking(folder.path());
  EXPECT_EQ(readFile(building), "");
  writer.CommitRow();
  writer.BeginRow();
  writer.WriteFlatRecord(FlatRecord("CA0").Text("TWO", 3));
  writer.DiscardRow();
  writer.WriteFlatRecord(FlatRecord("ZA0"));
  EXPECT_EQ(readFile(building), "CA0ONE\r\nZA0\r\n");
  writer.Close(true);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(PrepcoreFlatFile, TheFileIsPutInPlaceWhenClosedAndAFailedRunLeavesNone) {
  testing::ScratchFolder folder;
  const std::string path = folder.path() + "OUT.TXT";
  {
    std::ofstream(path) << "EARLIER RUN";
  }
  FlatFileWriter writer;
  writer.Create(path);
  writer.WriteFlatRecord(FlatRecord("AA0"));
  EXPECT_EQ(readFile(path), "EARLIER RUN");
  EXPECT_TRUE(writer.Close(false));
  EXPECT_EQ(readFile(path), "AA0\r\n");
  EXPECT_EQ(fileInTheMaking(folder.path()), path);

  writer.Create(path);
  writer.WriteFlatRecord(FlatRecord("BA0"));
  writer.Close(true);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(PrepcoreFlatFile, APlantedLinkIsReplacedNotFollowedAndOnlyOwnerAndGroupMayRead) {
  struct Case {
    const char* what;
    bool targetExists;
  } cases[] = {{"a link to a file of the user", true}, {"a link to a name not yet there", false}};
  for (const Case& c : cases) {
    testing::ScratchFolder folder, elsewhere;
    const std::string path = folder.path() + "N0000042.NSF";
    const std::string target = elsewhere.path() + "victim";
    if (c.targetExists) std::ofstream(target) << "KEEP";
    std::filesystem::create_symlink(target, path);
    FlatFileWriter writer;
    writer.Create(path);
    writer.WriteFlatRecord(FlatRecord("AA0").Text("SECRET", 6));
    ASSERT_TRUE(writer.Close(false)) << c.what;
    if (c.targetExists) EXPECT_EQ(readFile(target), "KEEP") << c.what;
    else EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
    EXPECT_EQ(st.st_mode & 07777, 0660u) << c.what;
    EXPECT_EQ(readFile(path), "AA0SECRET\r\n") << c.what;
  }
}

TEST(PrepcoreFlatFile, AFailedWriteIsAnError) {
  testing::ScratchFolder folder;
  FlatFileWriter writer;
  writer.Create(folder.path() + "FULL.TXT");
  // A file that may not grow fails its write as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  EXPECT_THROW(writer.WriteFlatRecord(FlatRecord("AA0")), FlatFileError);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  writer.Close(true);
  EXPECT_THROW(writer.Create(folder.path() + "NOFOLDER/OUT.TXT"), FlatFileError);
}

TEST(PrepcoreFlatFile, CommittedRowsThatCannotBeWrittenAtCloseLeaveNoFile) {
  testing::ScratchFolder folder;
  const std::string path = folder.path() + "OUT.TXT";
  {
    std::ofstream(path) << "EARLIER RUN";
  }
  FlatFileWriter writer;
  writer.Create(path);
  for (const char* pcn : {"ONE", "TWO"}) {
    writer.BeginRow();
    writer.WriteFlatRecord(FlatRecord("CA0").Text(pcn, 3));
    writer.CommitRow();
  }
  // The rows are still in memory: the write at Close is the one that fails.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  const bool closed = writer.Close(false);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(closed);
  EXPECT_EQ(readFile(path), "EARLIER RUN");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace prepcore

// Listing lines, archive names and their extensions: the rules that decide
// which file a line names and under which name a file is archived.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/delphi/date_time.h"
#include "responses/archives/response_archive.h"

namespace responses {
namespace {

using platform::delphi::EncodeDate;
using platform::delphi::EncodeTime;

// Each kind has a fixed number of fields, with the file name last: 12 for 997, 13 for 824, 12 for
// 277 and 9 for 271. One more or one fewer makes the line invalid. A count that is no number also
// does so for 997 and 824, while 277 reads it as 0.
TEST(ResponseListingLine, FieldsOfEachKindAndWhatMakesALineInvalid) {
  struct Case {
    ResponseKind kind;
    const char* line;
    bool valid;
  };
  const Case cases[] = {
      {ResponseKind::Ack997, "20240601|0930|000123|000000101|CLEARHOUSE|KESTRDEMO|0001|A|1|1|1|AU240601.001", true},
      {ResponseKind::Ack997, "  20240601|0930|000123||CH|KD|0001|A|1|1|1|AU240601.001  ", true},  // empty text
      {ResponseKind::Ack997, "20240601|0930|000123|X|CH|KD|0001|A|1|1|1|9|AU240601.001", false},   // one too many
      {ResponseKind::Ack997, "20240601|0930|000123|X|CH|KD|0001|A|1|1|AU240601.001", false},       // one too few
      {ResponseKind::Ack997, "20240601|0930|000123|X|CH|KD|0001|A|1|x|1|AU240601.001", false},     // bad count
      {ResponseKind::Ack997, "20240631|0930|000123|X|CH|KD|0001|A|1|1|1|AU240601.001", false},     // no such day
      {ResponseKind::Ack997, "20240601|2460|000123|X|CH|KD|0001|A|1|1|1|AU240601.001", false},     // no such time
      {ResponseKind::Ack997, "20240601|0930|000123|X|CH|KD|0001|A|1|1|1|", false},                 // no name
      {ResponseKind::Ack997, "20240601", false},                                                   // no separator
      {ResponseKind::Ack824, "20240603|1400|PAYER|KD|1|2|3|11|TR|456001|0001|2|AU240603.001", true},
      {ResponseKind::Ack824, "20240603|1400|PAYER|KD|1|2|3|11|TR|456001|0001|two|AU240603.001", false},
      {ResponseKind::ClaimStatus277, "20240604|0800|P|K|301|301|0001|3|4|0|0|RU240604.001", true},
      {ResponseKind::ClaimStatus277, "20240604|0800|P|K|301|301|0001|x|y||z|RU240604.001", true},  // counts 0
      {ResponseKind::ClaimStatus277, "20240604|0800|P|K|301|301|0001|3|4|0|0|0|RU240604.001", false},
      {ResponseKind::Eligibility271, "20240606|1100|P|K|501|501|0001|2|RU240606.001", true},
      // Names that would reach outside the archive folder, or look like a full path.
      {ResponseKind::Ack997, "20240601|0930|000123|X|CH|KD|0001|A|1|1|1|../x", false},
      {ResponseKind::Ack997, "20240601|0930|000123|X|CH|KD|0001|A|1|1|1|sub/AU240601.001", false},
      {ResponseKind::Ack997, "20240601|0930|000123|X|CH|KD|0001|A|1|1|1|C:AU240601.001", false},
      {ResponseKind::Ack997, "20240601|0930|000123|X|CH|KD|0001|A|1|1|1|..", false},
  };
  for (const Case& c : cases) {
    ListingEntry entry;
    EXPECT_EQ(ParseListingLine(c.kind, c.line, entry), c.valid) << c.line;
  }
}

// The overloads for each record type fill the fields of that kind, where the test above looks only
// at the verdict.
TEST(ResponseListingLine, TypedRecordsCarryTheirFields) {
  TAnsi997DirectoryListingInfo ack;
  ASSERT_TRUE(ParseListingLine("20240601|0930|000123|101|CLEARHOUSE|KESTRDEMO|0001|R|3|2|1|AU240601.001", ack));
  // Date and time are separate fields in the line and are added into one value, whole days plus
  // the fraction for 9:30.
  EXPECT_EQ(ack.DateTime, EncodeDate(2024, 6, 1) + EncodeTime(9, 30, 0, 0));
  EXPECT_EQ(ack.SerialNumber, "000123");
  EXPECT_EQ(ack.Sender, "CLEARHOUSE");
  EXPECT_EQ(ack.FunctionalGroupStatus, "R");
  EXPECT_EQ(ack.TransactionSetsIncluded, 3);
  EXPECT_EQ(ack.TransactionSetsAccepted, 1);
  EXPECT_EQ(ack.FileName, "AU240601.001");

  TAnsi277DirectoryListingInfo status;
  ASSERT_TRUE(ParseListingLine("20240604|0800|P|K|301|302|0001|3|4|x|-2|RU240604.001", status));
  EXPECT_EQ(status.GroupControlNumber, "302");
  EXPECT_EQ(status.ResponseCount, 3);
  EXPECT_EQ(status.TotalResponseCount, 4);
  // Text that is no number becomes 0, but the -2 in the next field is a number and is kept with
  // its sign.
  EXPECT_EQ(status.AcknowledgmentCount, 0);
  EXPECT_EQ(status.TotalAcknowledgmentCount, -2);

  TAnsi271DirectoryListingInfo eligibility;
  ASSERT_TRUE(ParseListingLine("20240606|1100|P|K|501|501|0001|2|RU240606.001", eligibility));
  EXPECT_EQ(eligibility.ResponseCount, 2);
}

// The serial is what stands before a closing 001, filled with zeros to six digits: "123001" gives
// 123 and so "000123". It is "000000" when the ending differs, when nothing stands before it, or
// when the rest is not all digits, as in "X1001".
TEST(ResponseListingLine, The824SerialComesFromTheGroupControlNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"123001", "000123"}, {"123", "000000"}, {"123002", "000000"}, {"1001", "000001"},
      {"001", "000000"},    {"X1001", "000000"}, {"", "000000"},
  };
  for (const auto& [control, serial] : cases) {
    TAnsi824DirectoryListingInfo info;
    // The four empty fields keep the line at 13; empty text is allowed there.
    const std::string line = std::string("20240603|1400|P|K|||||TR|") + control + "|0001|2|AU240603.001";
    ASSERT_TRUE(ParseListingLine(line, info)) << line;
    EXPECT_EQ(info.SerialNumber, serial) << control;
    EXPECT_EQ(info.GroupControlNumber, control);
  }
}

TEST(ResponseListingLine, TakeListingFieldLeavesTheRest) {
  std::string line = "a|b|c", field;
  ASSERT_TRUE(TakeListingField(line, field));
  EXPECT_EQ(field, "a");
  EXPECT_EQ(line, "b|c");
  line = "c";
  // Without a separator the call fails and leaves the line alone, so the last field, the file
  // name, is what remains in it.
  EXPECT_FALSE(TakeListingField(line, field));
  EXPECT_EQ(line, "c");
}

// D replaces the first digit of the extension and the name is put in capitals, so "rh020624.012"
// gives "RH020624.D12". A name without an extension has no detail name.
TEST(ResponseArchiveNames, PostingDetailOfAnArchiveName) {
  EXPECT_EQ(PostingDetailName("RU050601.001"), "RU050601.D01");
  EXPECT_EQ(PostingDetailName("rh020624.012"), "RH020624.D12");
  EXPECT_EQ(PostingDetailName("RU050601"), "");
}

// The answer is the highest number in use plus one, in three digits, or empty once that would pass
// 999. Extensions that are no number are ignored, and so are files whose base name is not exactly
// the one asked for.
TEST(ResponseArchiveNames, NextExtensionTakesTheHighestNumberAndNeverOneTaken) {
  struct Case {
    std::vector<const char*> files;
    const char* next;
  };
  const Case cases[] = {
      {{}, "001"},
      {{"AU050601.001", "AU050601.BAK"}, "002"},
      {{"AU050601.BAK"}, "001"},
      {{"au050601.004", "AU050602.009", "AH050601.007", "AU0506011.003"}, "005"},  // other names do not count
      {{"AU050601.1", "AU050601.002"}, "003"},  // a stray ".1" sorts last but is not the highest
      {{"AU050601.998", "AU050601.1000"}, ""},  // "1000" sorts before "999"
      {{"AU050601.999"}, ""},                   // the base name is full
      {{"AU050601"}, "001"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kestr_next_extension";
    // The folder name is fixed, so files left by an interrupted run would otherwise count in the
    // first case.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* f : c.files) std::ofstream(folder / f) << "x";
    // The base name is passed with blanks around it and in small letters to show that neither
    // affects the match with AU050601.
    EXPECT_EQ(NextArchiveExtension(folder.string() + "/", " au050601 "), c.next) << c.files.size();
    std::filesystem::remove_all(folder);
  }
  // A folder that can't be read is treated like an empty one, and numbering starts at 001.
  EXPECT_EQ(NextArchiveExtension("/no/such/folder/", "AU050601"), "001");
}

}  // namespace
}  // namespace responses

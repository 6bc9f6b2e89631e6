/*
 * Runs the X12 segment reader over small files written to the scratch data folder and compares the
 * segment list and the result. Most cases join a header from isa() with a short body, so the
 * separators are known and the expected list can be written out. They cover separators, line
 * breaks, the segment limit, a trailer without terminator, cut-off or overlong input, and things
 * at the file's name that are not regular files.
 */
#include "core/x12_reader.h"

#include "core/test_support.h"
#include "platform/testing/planted_files.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::writeFile;

// A 106-character header with the given separators.
std::string isa(char element = '*', char component = ':', char terminator = '~') {
  // These are 104 characters; the component separator and the terminator added below become
  // characters 105 and 106. Each '*' is a place for the element separator, while the '^' stays as
  // it is.
  std::string h = "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *260315*1200*^*00501*"
                  "000000001*0*P*";
  for (char& ch : h) {
    if (ch == '*') ch = element;
  }
  h += component;
  h += terminator;
  return h;
}

class CoreX12Reader : public Installation {
 protected:
  // Writes content to a file, reads it back and checks the result. The list starts with an entry,
  // so each call also shows that old entries are cleared.
  std::vector<std::string> read(const std::string& content, bool expectOk, int max = 0) {
    writeFile(data + "R271.X12", content);
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(ReadX12SegmentList(data + "R271.X12", list, max), expectOk);
    return list;
  }
};

TEST_F(CoreX12Reader, HeaderIsOneHundredSixCharacters) { EXPECT_EQ(isa().size(), 106u); }

TEST_F(CoreX12Reader, OneLineAndOneSegmentPerLineGiveTheSameList) {
  const std::string segments = "GS*HB*S*R*20260315*1200*1*X*005010X279A1~ST*271*0001~SE*2*0001~";
  const std::vector<std::string> expected{isa(), "GS*HB*S*R*20260315*1200*1*X*005010X279A1~", "ST*271*0001~",
                                          "SE*2*0001~"};
  EXPECT_EQ(read(isa() + segments, true), expected);
  // The line breaks and the control character are dropped as unprintable, and the blanks before ST
  // because a segment has not begun. The literal is split after \x01, since the hex escape would
  // otherwise take in the following zeros.
  EXPECT_EQ(read(isa() + "\r\nGS*HB*S*R*20260315*1200*1*X*005010X279A1~\r\n  ST*271*0001~\nSE*2*\x01" "0001~\r\n",
                 true),
            expected);
}

TEST_F(CoreX12Reader, SeparatorsComeFromTheHeader) {
  // A CR or LF that is the terminator ends a segment and stays in it. In the third case it is not,
  // so the line break inside "ST^2", "71!" vanishes and the segment reads "ST^271!".
  const struct {
    char element, component, terminator;
    std::string body;
    std::vector<std::string> segments;
  } cases[] = {
      {'|', '>', '\r', "ST|271|0001\rSE|2|0001\r", {"ST|271|0001\r", "SE|2|0001\r"}},
      {'*', ':', '\n', "ST*271\nSE*2\n", {"ST*271\n", "SE*2\n"}},
      {'^', '\\', '!', "ST^2\r\n71!SE^2!", {"ST^271!", "SE^2!"}},
  };
  for (const auto& c : cases) {
    const std::string header = isa(c.element, c.component, c.terminator);
    writeFile(data + "R.X12", header + c.body);
    std::vector<std::string> list;
    X12Separators sep;
    ASSERT_TRUE(ReadX12SegmentList(data + "R.X12", list, 0, &sep)) << c.element;
    EXPECT_EQ(sep.element, c.element);
    EXPECT_EQ(sep.component, c.component);
    EXPECT_EQ(sep.segment, c.terminator);
    std::vector<std::string> expected{header};
    expected.insert(expected.end(), c.segments.begin(), c.segments.end());
    EXPECT_EQ(list, expected) << c.element;
  }
}

TEST_F(CoreX12Reader, LineBreaksInsideTheHeaderAreSkipped) {
  const std::string header = isa();
  // The break falls after character 40, well before the two separators at the end, so the header
  // still comes out at 106 characters.
  const std::string broken = header.substr(0, 40) + "\r\n" + header.substr(40);
  EXPECT_EQ(read(broken + "ST*1~", true), (std::vector<std::string>{header, "ST*1~"}));
}

TEST_F(CoreX12Reader, MaxSegmentsStopsTheRead) {
  // The limit counts the header: 2 gives the header and one segment.
  EXPECT_EQ(read(isa() + "GS*1~ST*2~SE*3~", true, 2), (std::vector<std::string>{isa(), "GS*1~"}));
  // With a limit of 1 the read stops after the header, so the cut-off "ST*2" is not reached and
  // the result is True.
  EXPECT_EQ(read(isa() + "GS*1~ST*2", true, 1), (std::vector<std::string>{isa()}));
}

TEST_F(CoreX12Reader, AClosingTrailerWithoutItsTerminatorIsRead) {
  // The missing terminator is added to a closing IEA, whichever character it is. In the third case
  // the final CR LF is skipped, so the trailer still counts as unterminated. A bare "IEA" is
  // refused, because the trailer needs its element separator and some content.
  const struct {
    char terminator;
    std::string body;
    bool ok;
    std::vector<std::string> segments;
  } cases[] = {
      {'~', "GS*1~GE*1*1~IEA*1*000000001", true, {"GS*1~", "GE*1*1~", "IEA*1*000000001~"}},
      {'\n', "GS*1\nGE*1*1\nIEA*1*000000001", true, {"GS*1\n", "GE*1*1\n", "IEA*1*000000001\n"}},
      {'~', "GS*1~IEA*1*000000001\r\n", true, {"GS*1~", "IEA*1*000000001~"}},
      // Only the trailer: any other segment at the end was cut off.
      {'~', "GS*1~GE*1*1", false, {"GS*1~"}},
      {'~', "GS*1~IEA", false, {"GS*1~"}},
  };
  for (const auto& c : cases) {
    const std::string header = isa('*', ':', c.terminator);
    std::vector<std::string> expected{header};
    expected.insert(expected.end(), c.segments.begin(), c.segments.end());
    EXPECT_EQ(read(header + c.body, c.ok), expected) << c.body;
  }
}

// What another user may plant at a response file's name: the read ends in
// time and gives nothing.
TEST_F(CoreX12Reader, APlantAtTheFilesNameIsNeverWaitedOnNorReadWithoutEnd) {
  using platform::testing::Plant;
  platform::testing::Outside outside(root + "/outside/");
  for (const Plant plant : platform::testing::kAllPlants) {
    if (plant == Plant::linkOut) continue;  // a link to a regular file reads as that file
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(data + "R.X12", plant, outside);
    // The read runs under a deadline, so one that blocks shows up as a missing result instead of
    // hanging the test run.
    const auto ended = platform::testing::RunWithDeadline([&] {
      std::vector<std::string> list;
      return ReadX12SegmentList(data + "R.X12", list, 0) ? 1 : 0;
    });
    ASSERT_TRUE(ended.has_value()) << "the read did not end";
    EXPECT_EQ(*ended, 0);
    // Clears the name for the next plant.
    std::filesystem::remove(data + "R.X12");
  }
}

TEST_F(CoreX12Reader, BadInputGivesFalse) {
  // Not an interchange, or the header ends early: nothing in the list.
  for (const std::string& bad : {std::string("\xEF\xBB\xBF") + isa(), " " + isa(), isa().substr(0, 105),
                                 std::string("IS"), std::string("GS*1~"), std::string()}) {
    // A byte order mark or a blank before "ISA" already spoils the start, and 105 characters are
    // one short of a header.
    EXPECT_TRUE(read(bad, false).empty()) << bad;
  }
  // A cut-off last segment keeps the earlier ones.
  EXPECT_EQ(read(isa() + "GS*1~ST*2", false), (std::vector<std::string>{isa(), "GS*1~"}));
  // A segment longer than 1,024 characters.
  EXPECT_EQ(read(isa() + "GS*1~" + std::string(1030, 'A') + "~", false),
            (std::vector<std::string>{isa(), "GS*1~"}));
  // The limit includes the terminator: 1,023 characters and the '~' make 1,024, which still
  // passes.
  EXPECT_EQ(read(isa() + "GS*1~" + std::string(1023, 'A') + "~", true).size(), 3u);
  // Trailing line breaks and blanks are no segment.
  EXPECT_EQ(read(isa() + "GS*1~\r\n  \r\n", true).size(), 2u);
  // The list is cleared before the file is looked for, so a missing file also leaves it empty.
  std::vector<std::string> list{"stale"};
  EXPECT_FALSE(ReadX12SegmentList(data + "MISSING.X12", list, 0));
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace core

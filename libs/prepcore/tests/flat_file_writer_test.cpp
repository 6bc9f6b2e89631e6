#include "libs/prepcore/flat_file_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "common/flatfile/numeric_fields.h"
#include "libs/prepcore/field_formats.h"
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

// A run of texts is each text in turn: cut, filled, skipped at no width,
// and past the buffer's end.
TEST(PrepcoreFlatFile, ARunOfTextsIsEachTextInTurn) {
  const std::string long40(40, 'L');
  const struct {
    std::string value;
    int width;
  } fields[] = {{"", 3}, {"A", 1}, {"AB", 5}, {"ABC", 2}, {"ABCD", 4}, {"ABCDEFG", 9}, {"ABCDEFGH", 8},
                {"0123456789ABCDEF", 16}, {"0123456789ABCDEFG", 12}, {long40, 45}, {"NONE", 0}, {"NEG", -2}};
  for (const std::size_t lead : {std::size_t{3}, std::size_t{1000}}) {
    SCOPED_TRACE(lead);
    FlatRecord each("ID0"), run("ID0");
    each.Blank(static_cast<int>(lead));
    run.Blank(static_cast<int>(lead));
    for (const auto& f : fields) each.Text(f.value, f.width);
    // Two runs of six.
    for (std::size_t from = 0; from < std::size(fields); from += 6) {
      const auto f = [&](std::size_t i) {
        return FlatRecord::TextField{fields[from + i].value, fields[from + i].width};
      };
      run.Texts({f(0), f(1), f(2), f(3), f(4), f(5)});
    }
    EXPECT_EQ(run.text(), each.text());
    EXPECT_EQ(run.text().size(), 3 + lead + 105);
    run.Text("END", 3);
    EXPECT_EQ(run.text().substr(run.text().size() - 9), "L     END");
  }
}

TEST(PrepcoreFlatFile, NumbersWrittenInPlaceAreTheFormattersFields) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    int digits, decimals;
    double value;
  } decimals[] = {{5, 2, 125.5}, {5, 2, 0}, {5, 2, -0.0}, {5, 2, -12.5}, {1, 2, -0.05},
                  {0, 2, 0.05}, {5, 2, 99999.99}, {5, 2, 100000}, {5, 2, -99999.99},
                  {5, 2, 1.005}, {5, 2, 0.001}, {3, 1, 12.3}, {6, 3, -1.234}, {7, 3, 1e20},
                  {5, 2, nan}, {2, 4, 0.0001}, {5, 0, 12}, {0, 0, 1}, {9, 2, -1234567.89},
                  {6, 2, 123456.78}, {13, 2, 12.5}, {14, 4, -98765432.1},
                  // zeros at every width of the word fills
                  {1, 1, 0}, {1, 2, -0.0}, {3, 1, 0}, {2, 3, 0}, {5, 3, -0.0}, {7, 2, 0}, {12, 4, 0},
                  // halves, just under and over them, and sums that round up
                  {5, 2, 0.125}, {5, 2, -0.125}, {5, 2, 2.675}, {5, 2, -2.675}, {3, 1, 0.05},
                  {3, 1, 0.49999999999999994}, {3, 1, -0.49999999999999994}, {5, 2, 0.0049999999999999999},
                  {5, 2, 0.005000000000000001}, {4, 4, 0.00005}, {4, 4, -0.00015}, {1, 1, 0.95},
                  // widths the value overflows, at the minus as well
                  {3, 2, 1234.5}, {3, 2, -999.99}, {1, 2, -1.0}, {1, 1, 9.95}, {2, 2, 99.995},
                  // the largest the digits take and past them
                  {13, 2, 9999999999999.99}, {11, 4, 99999999999.9999}, {11, 4, 100000000000.0001},
                  {13, 2, -1e13}, {16, 2, 1e15}, {14, 1, 99999999999999.9}, {15, 4, 1e300}, {15, 4, -1e-300},
                  {5, 2, std::numeric_limits<double>::infinity()}, {5, 2, -std::numeric_limits<double>::infinity()}};
  const std::int64_t integers[] = {0, 7, -7, 99, 100, -10, 12345, -9999, 123456789012345, -1234567,
                                   // each side of the powers the widths end at
                                   9999999, 10000000, -99999999, 999999999999999999, 1000000000000000000,
                                   -1000000000000000000, std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min() + 1};
  for (const bool signLast : {false, true}) {
    for (const auto& c : decimals) {
      FlatRecord direct("X"), formatted("X");
      direct.Text("A", 1).Decimal(c.digits, c.decimals, c.value, signLast).Text("B", 1);
      formatted.Text("A", 1)
          .Number(common::flatfile::FormatAnsiSignedValue(c.digits, c.decimals, c.value, signLast),
                  c.digits + c.decimals)
          .Text("B", 1);
      EXPECT_EQ(direct.text(), formatted.text()) << c.value << " " << signLast;
      EXPECT_EQ(direct.OverflowPosition(), formatted.OverflowPosition()) << c.value << " " << signLast;
      // Cut: the formatter's text at the width, a value too large as well.
      FlatRecord cut("X"), cutFormatted("X");
      cut.Text("A", 1).CutDecimal(c.digits, c.decimals, c.value, signLast).Text("B", 1);
      cutFormatted.Text("A", 1)
          .Text(common::flatfile::FormatAnsiSignedValue(c.digits, c.decimals, c.value, signLast).text,
                c.digits + c.decimals)
          .Text("B", 1);
      EXPECT_EQ(cut.text(), cutFormatted.text()) << c.value << " " << signLast;
      EXPECT_EQ(cut.OverflowPosition(), 0) << c.value << " " << signLast;
    }
    for (const std::int64_t value : integers)
      for (const int width : {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 18, 19, 20, 21}) {
        FlatRecord direct("X"), formatted("X");
        direct.Integer(value, width, signLast).Text("B", 1);
        formatted.Number(common::flatfile::FormatAnsiSignedInteger(value, width, signLast), width).Text("B", 1);
        EXPECT_EQ(direct.text(), formatted.text()) << value << " " << width << " " << signLast;
        EXPECT_EQ(direct.OverflowPosition(), formatted.OverflowPosition()) << value << " " << width;
      }
  }
  // The overpunched amounts and counts of the UB-92 layouts, by every
  // sign rule: the field routines' texts, refusals at the same positions.
  for (int k = 0; k < 8; ++k) {
    const common::flatfile::NumericSignRules rules{(k & 1) != 0, (k & 2) != 0, (k & 4) != 0};
    for (const auto& c : decimals) {
      if (c.decimals != 2) continue;
      FlatRecord direct("X"), formatted("X");
      direct.Text("A", 1).Overpunched(c.digits, c.value, rules).Text("B", 1);
      formatted.Text("A", 1)
          .Number(common::flatfile::FormatOverpunchedAmount(c.digits, c.value, rules), c.digits + 2)
          .Text("B", 1);
      EXPECT_EQ(direct.text(), formatted.text()) << c.value << " " << c.digits << " rules " << k;
      EXPECT_EQ(direct.OverflowPosition(), formatted.OverflowPosition()) << c.value << " rules " << k;
    }
    for (const std::int64_t value : integers)
      for (const int width : {0, 1, 2, 3, 5, 8, 18, 19, 20}) {
        FlatRecord direct("X"), formatted("X");
        direct.Overpunched(static_cast<long long>(value), width, rules).Text("B", 1);
        formatted.Number(common::flatfile::FormatOverpunchedInteger(value, width, rules), width).Text("B", 1);
        EXPECT_EQ(direct.text(), formatted.text()) << value << " " << width << " rules " << k;
        EXPECT_EQ(direct.OverflowPosition(), formatted.OverflowPosition()) << value << " rules " << k;
      }
  }
  // Counters keep their last digits.
  {
    FlatRecord r("X");
    r.Counter(7, 3).Counter(1234567, 3).Counter(0, 1).Counter(42, 6).Counter(5, 0).Counter(99, 2);
    EXPECT_EQ(r.text(), "X007567000004299");
  }
  // Stored numeric texts zero-filled: the formatter's field, refused where
  // it is, for plain digits and every other text alike.
  for (const char* text : {"42", " 42 ", "007", "0", "000000", "123456", "1234567", "99", "", "ABC", "-12", "+5",
                           "0x1F", "1 2", "12345678"})
    for (const int width : {-1, 0, 1, 2, 3, 6, 9}) {
      FlatRecord direct("X"), formatted("X");
      direct.ZeroFilledText(text, width).Text("B", 1);
      formatted.Number(common::flatfile::ZeroFillNumericText(text, width), width).Text("B", 1);
      EXPECT_EQ(direct.text(), formatted.text()) << "'" << text << "' at " << width;
      EXPECT_EQ(direct.OverflowPosition(), formatted.OverflowPosition()) << "'" << text << "' at " << width;
    }
  for (const bool signLast : {false, true}) {
    // Stored amounts of every size and their neighbouring doubles, which are
    // not exact: the written text is the formatter's.
    std::uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      const int decimals = 1 + static_cast<int>((seed >> 60) % 4);
      const int digits = static_cast<int>((seed >> 40) % 12);
      const auto units = static_cast<std::int64_t>((seed >> 16) % 100000000000ull) >> ((seed >> 8) % 36);
      double value = static_cast<double>(i % 2 == 0 ? units : -units) / std::pow(10.0, decimals);
      if (i % 3 == 1) value = std::nextafter(value, 1e300);
      if (i % 5 == 4) value = (static_cast<double>(units) + 0.5) / std::pow(10.0, decimals);
      FlatRecord direct("X"), formatted("X");
      direct.Decimal(digits, decimals, value, signLast);
      formatted.Number(common::flatfile::FormatAnsiSignedValue(digits, decimals, value, signLast), digits + decimals);
      ASSERT_EQ(direct.text(), formatted.text()) << value << " " << digits << "," << decimals << " " << signLast;
      ASSERT_EQ(direct.OverflowPosition(), formatted.OverflowPosition()) << value << " " << digits;
    }
  }
}

// Each byte the file does not take as it stands is found wherever it lies:
// in the long vector steps, the short ones, or the bytes left after them;
// the file gets it cleaned and every other byte as it was. The records make
// one row far larger than a write, so the row's buffer grows under them.
TEST(PrepcoreFlatFile, EveryByteToCleanIsFoundAtEveryPlace) {
  // Records in buffers of their own, and built in the room the row lends.
  for (const bool lend : {false, true}) {
  testing::ScratchFolder folder;
  FlatFileWriter writer;
  writer.LendRoomInRows(lend);
  writer.Create(folder.path() + "OUT.TXT");
  writer.BeginRow();
  std::string expectedFile;
  for (const std::size_t length : {1, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 95, 100, 128, 130, 200, 256, 701})
    for (const std::size_t at : {std::size_t{0}, length / 2, length - 1})
      for (int u = 0; u < 256; ++u) {
        std::string text(length, 'A');
        text[at] = static_cast<char>(u);
        {
          FlatRecord r("");
          r.Text(text, static_cast<int>(length));
          const bool expected = u < 32 || u > 126 || (u >= 'a' && u <= 'z');
          EXPECT_EQ(r.NeedsCleaning(), expected) << "byte " << u << " at " << at << " of " << length;
          writer.WriteFlatRecord(r);
          // Again by the path that takes the record and blanks its buffer
          // as it copies it.
          writer.WriteFlatRecord(std::move(r));
          EXPECT_EQ(r.View(), "");
        }
        expectedFile += CleanFlatRecordText(text) + "\r\n";
        expectedFile += CleanFlatRecordText(text) + "\r\n";
        // The next record gets that buffer, blank.
        FlatRecord next("");
        next.Blank(static_cast<int>(length));
        EXPECT_EQ(next.text(), std::string(length, ' ')) << "byte " << u << " at " << at << " of " << length;
      }
  writer.CommitRow();
  ASSERT_TRUE(writer.Close(false));
  EXPECT_TRUE(readFile(folder.path() + "OUT.TXT") == expectedFile) << lend;
  }
}

// A record built in the room a row lends keeps its text whatever the
// file does first: other records written before it, a row dropped, a write
// of the file, a move, growth, a refusal; and the file gets only what it
// was given, in the order given.
TEST(PrepcoreFlatFile, ARecordBuiltInTheRowsRoomKeepsItsTextWhateverTheFileDoesFirst) {
  testing::ScratchFolder folder;
  const std::string path = folder.path() + "OUT.TXT";
  std::string expected;
  {
    FlatFileWriter writer;
    writer.LendRoomInRows(true);
    writer.Create(path);
    // Built first, written after another.
    writer.BeginRow();
    FlatRecord first("AA0");
    first.Text("first", 5);
    FlatRecord second("BA0");
    second.Text("SECOND", 6);
    writer.WriteFlatRecord(std::move(second));
    first.Text("MORE", 4);
    writer.WriteFlatRecord(std::move(first));
    expected += "BA0SECOND\r\nAA0FIRSTMORE\r\n";
    // Kept in a list that grows, copied in twice, then moved in.
    std::vector<FlatRecord> list;
    list.push_back(FlatRecord("CA0").Text("LISTED", 6));
    for (int i = 0; i < 20; ++i) list.push_back(FlatRecord("CB0"));
    writer.WriteFlatRecord(list.front());
    list.front().Text("AGAIN", 5);
    writer.WriteFlatRecord(list.front());
    writer.WriteFlatRecord(std::move(list.front()));
    expected += "CA0LISTED\r\nCA0LISTEDAGAIN\r\nCA0LISTEDAGAIN\r\n";
    // Grown past the room, and assigned over.
    FlatRecord grown("DA0");
    grown.Text(std::string(1500, 'G'), 1500);
    FlatRecord assigned("EA0");
    assigned.Text("LOST", 4);
    assigned = FlatRecord("EB0").Text("KEPT", 4);
    writer.WriteFlatRecord(std::move(assigned));
    writer.WriteFlatRecord(std::move(grown));
    expected += "EB0KEPT\r\nDA0" + std::string(1500, 'G') + "\r\n";
    writer.CommitRow();
    // A row dropped while a record of it is still being built.
    writer.BeginRow();
    writer.WriteFlatRecord(FlatRecord("FA0").Text("DROPPED", 7));
    FlatRecord pending("GA0");
    pending.Text("PENDING", 7);
    writer.DiscardRow();
    writer.BeginRow();
    pending.Text("!", 1);
    writer.WriteFlatRecord(std::move(pending));
    writer.CommitRow();
    expected += "GA0PENDING!\r\n";
    // Refused: nothing of the row reaches the file.
    writer.BeginRow();
    FlatRecord refused("HA0");
    refused.Number(common::flatfile::FormatSignedInteger(100, 2), 2);
    EXPECT_THROW(writer.WriteFlatRecord(std::move(refused)), ValueTooLarge);
    writer.DiscardRow();
    // A record outside a row writes the file while one is being built.
    writer.BeginRow();
    FlatRecord open("IA0");
    open.Text("OPEN", 4);
    writer.CommitRow();
    writer.WriteFlatRecord(FlatRecord("ZA0"));
    expected += "ZA0\r\n";
    EXPECT_EQ(open.text(), "IA0OPEN");
    // The file closed, and gone, under a record still being built.
    writer.BeginRow();
    FlatRecord last("JA0");
    last.Text("LAST", 4);
    ASSERT_TRUE(writer.Close(false));
    EXPECT_EQ(last.text(), "JA0LAST");
    FlatRecord outlives("KA0");
    {
      FlatFileWriter other;
      other.LendRoomInRows(true);
      other.Create(folder.path() + "OTHER.TXT");
      other.BeginRow();
      outlives = FlatRecord("KA0").Text("OUTLIVES", 8);
    }
    EXPECT_EQ(outlives.text(), "KA0OUTLIVES");
  }
  EXPECT_EQ(readFile(path), expected);
}

// Records copied in from the room a row lent them go on reading their text
// where the file took it: more of them alive than the file follows at once,
// each keeps its own text, lower case and all, through a field more, a move,
// a copy, a second write, the row's growth past its buffer, its cleaning,
// its writing out, and a row dropped and built over; the file gets each
// record as it was when written.
TEST(PrepcoreFlatFile, RecordsCopiedFromTheRoomKeepTheirTextWhileTheyLive) {
  testing::ScratchFolder folder;
  const std::string path = folder.path() + "OUT.TXT";
  std::string expected;
  const auto line = [](std::string_view text) { return CleanFlatRecordText(text) + "\r\n"; };
  {
    FlatFileWriter writer;
    writer.LendRoomInRows(true);
    writer.Create(path);
    writer.BeginRow();
    constexpr int kAlive = 20;
    std::vector<std::optional<FlatRecord>> kept(kAlive);
    std::vector<std::string> texts(kAlive);
    for (int i = 0; i < kAlive; ++i) {
      kept[i].emplace("R" + std::to_string(i));
      kept[i]->Text("lower" + std::to_string(i), 8);
      texts[i] = std::string(kept[i]->View());
      writer.WriteFlatRecord(*kept[i]);
      expected += line(texts[i]);
    }
    for (int i = 0; i < kAlive; ++i) EXPECT_EQ(kept[i]->View(), texts[i]) << i;
    kept[19]->Text("more", 4);
    texts[19] += "more";
    FlatRecord moved(std::move(*kept[18]));
    kept[18].reset();
    const FlatRecord copied(*kept[17]);
    writer.WriteFlatRecord(*kept[17]);
    expected += line(texts[17]);
    writer.WriteFlatRecord(std::move(*kept[16]));
    expected += line(texts[16]);
    EXPECT_EQ(kept[16]->View(), "");
    kept[15].reset();
    writer.CommitRow();
    for (const int i : {0, 1, 14, 17, 19}) EXPECT_EQ(kept[i]->View(), texts[i]) << i;
    EXPECT_EQ(moved.View(), texts[18]);
    EXPECT_EQ(copied.View(), texts[17]);
    // Taken in the next row, which grows past its buffer and goes out.
    writer.BeginRow();
    for (const int i : {3, 4, 5}) {
      kept[i] = FlatRecord("S" + std::to_string(i));
      kept[i]->Text("second", 6);
      texts[i] = std::string(kept[i]->View());
      writer.WriteFlatRecord(*kept[i]);
      expected += line(texts[i]);
    }
    for (int i = 0; i < 3000; ++i) {
      FlatRecord fill("FILL");
      fill.Text(std::string(500, 'f'), 500);
      writer.WriteFlatRecord(fill);
      expected += "FILL" + std::string(500, 'F') + "\r\n";
    }
    writer.CommitRow();
    for (const int i : {3, 4, 5}) EXPECT_EQ(kept[i]->View(), texts[i]) << i;
    writer.BeginRow();
    writer.WriteFlatRecord(*kept[19]);
    writer.WriteFlatRecord(moved);
    writer.WriteFlatRecord(*kept[4]);
    expected += line(texts[19]) + line(texts[18]) + line(texts[4]);
    writer.CommitRow();
    // A row dropped under a record it took, and its bytes built over.
    writer.BeginRow();
    FlatRecord dropped("D1");
    dropped.Text("dropped", 7);
    writer.WriteFlatRecord(dropped);
    writer.DiscardRow();
    writer.BeginRow();
    writer.WriteFlatRecord(FlatRecord("N1").Text("OVER", 4));
    writer.WriteFlatRecord(dropped);
    writer.CommitRow();
    EXPECT_EQ(dropped.View(), "D1dropped");
    expected += "N1OVER\r\nD1DROPPED\r\n";
    ASSERT_TRUE(writer.Close(false));
    EXPECT_EQ(kept[0]->View(), texts[0]);
  }
  EXPECT_TRUE(readFile(path) == expected);
}

// Random call sequences on two files, against the plain rule: each record
// written is its text cleaned and ended with CR LF, in write order; a
// dropped row's records vanish; a record's text changes only by its own
// field calls, whatever the files do with the room they lend.
TEST(PrepcoreFlatFile, RandomCallsGiveEachRecordsCleanedTextInWriteOrder) {
  const auto clean = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) {
      const auto u = static_cast<unsigned char>(c);
      c = u < 32 || u > 126 ? ' ' : u >= 'a' && u <= 'z' ? static_cast<char>(u - 32) : c;
    }
    return out + "\r\n";
  };
  struct Model {
    std::string text;
    bool refused = false;
  };
  struct File {
    FlatFileWriter writer;
    std::string path, written, row;
    int runs = 0;
  };
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    testing::ScratchFolder folder;
    File files[2];
    const auto create = [&](int f) {
      File& file = files[f];
      file.path = folder.path() + "F" + std::to_string(f) + "R" + std::to_string(file.runs++) + ".TXT";
      file.writer.Create(file.path);
      file.written.clear();
      file.row.clear();
    };
    const auto closeAndCheck = [&](int f) {
      File& file = files[f];
      ASSERT_TRUE(file.writer.Close(false));
      EXPECT_EQ(readFile(file.path), file.written) << file.path;
    };
    for (int f = 0; f < 2; ++f) {
      files[f].writer.LendRoomInRows(f == 0 || seed % 2 == 0);
      create(f);
    }
    constexpr int kSlots = 4;
    std::optional<FlatRecord> slots[kSlots];
    std::optional<Model> models[kSlots];
    std::vector<FlatRecord> list;
    std::vector<Model> listModels;
    const auto value = [&](std::size_t length) {
      static constexpr char kBytes[] = "ABCXYZ019 -abcxyz{}~\t\r\n\x7f\xe9\x01";
      std::string text(length, ' ');
      for (char& c : text) c = kBytes[pick(sizeof kBytes - 1)];
      return text;
    };
    const auto write = [&](int f, const FlatRecord& record, Model& model, bool move) {
      File& file = files[f];
      if (model.refused) {
        EXPECT_THROW(move ? file.writer.WriteFlatRecord(std::move(const_cast<FlatRecord&>(record)))
                          : file.writer.WriteFlatRecord(record),
                     ValueTooLarge);
        return;
      }
      if (move)
        file.writer.WriteFlatRecord(std::move(const_cast<FlatRecord&>(record)));
      else
        file.writer.WriteFlatRecord(record);
      (file.writer.InRow() ? file.row : file.written) += clean(model.text);
      if (move) model.text.clear();
    };
    for (int step = 0; step < 4000; ++step) {
      const int f = pick(4) == 0 ? 1 : 0;
      File& file = files[f];
      const int s = pick(kSlots), t = pick(kSlots);
      switch (pick(16)) {
        case 0:
          if (!file.writer.InRow()) file.writer.BeginRow();
          break;
        case 1:
          if (file.writer.InRow()) {
            file.writer.CommitRow();
            file.written += file.row;
            file.row.clear();
          }
          break;
        case 2:
          file.writer.DiscardRow();
          file.row.clear();
          break;
        case 3: {
          const std::string id = value(static_cast<std::size_t>(1 + pick(5)));
          if (pick(2) == 0)
            slots[s].emplace(id);
          else if (slots[s])
            *slots[s] = FlatRecord(id);
          else
            slots[s] = FlatRecord(id);
          models[s] = Model{id};
          break;
        }
        case 4:
        case 5:
        case 6:
          if (slots[s]) {
            const int width = pick(40) == 0 ? 200 + pick(1200) : pick(40);
            const std::string text = value(static_cast<std::size_t>(pick(width + 2)));
            if (pick(4) == 0) {
              slots[s]->Blank(width);
              models[s]->text.append(static_cast<std::size_t>(std::max(width, 0)), ' ');
            } else {
              slots[s]->Text(text, width);
              std::string field = text.substr(0, static_cast<std::size_t>(width));
              field.resize(static_cast<std::size_t>(width), ' ');
              models[s]->text += field;
            }
          }
          break;
        case 7:
          if (slots[s] && pick(30) == 0) {
            slots[s]->Number({"99", false}, 2);
            models[s]->text += "99";
            models[s]->refused = true;
          } else if (slots[s]) {
            const int number = pick(1000);
            slots[s]->Integer(number, 4, false);
            char digits[5];
            std::snprintf(digits, sizeof digits, "%04d", number);
            models[s]->text += digits;
          }
          break;
        case 8:
        case 9:
          if (slots[s]) write(f, *slots[s], *models[s], false);
          break;
        case 10:
        case 11:
          if (slots[s]) write(f, *slots[s], *models[s], true);
          break;
        case 12:
          if (slots[s] && s != t) {
            if (pick(2) == 0 || !slots[t])
              slots[t].emplace(*slots[s]);
            else
              *slots[t] = *slots[s];
            models[t] = models[s];
          }
          break;
        case 13:
          if (slots[s] && s != t) {
            if (pick(2) == 0 || !slots[t])
              slots[t].emplace(std::move(*slots[s]));
            else
              *slots[t] = std::move(*slots[s]);
            models[t] = models[s];
            *models[s] = Model{};
          } else if (slots[s]) {
            slots[s].reset();
            models[s].reset();
          }
          break;
        case 14:
          if (slots[s] && pick(2) == 0) {
            list.push_back(std::move(*slots[s]));
            listModels.push_back(*models[s]);
            *models[s] = Model{};
          } else if (!list.empty()) {
            write(f, list.front(), listModels.front(), pick(2) == 0);
            list.erase(list.begin());
            listModels.erase(listModels.begin());
          }
          break;
        case 15:
          if (pick(8) == 0) {
            // A file closed and begun again under the records being built.
            files[f].row.clear();
            closeAndCheck(f);
            create(f);
          } else if (file.writer.InRow()) {
            // Enough rows to send the pending bytes out.
            for (int i = 0; i < 150; ++i) {
              Model model{"FILL" + value(static_cast<std::size_t>(pick(1000)))};
              FlatRecord fill("FILL");
              fill.Text(model.text.substr(4), static_cast<int>(model.text.size() - 4));
              if (pick(4) == 0) {
                // Copied in, then more fields over the room it moved on to.
                write(f, fill, model, false);
                const int width = pick(300);
                fill.Text("z", width);
                model.text += std::string(width == 0 ? "" : "z") + std::string(static_cast<std::size_t>(std::max(width - 1, 0)), ' ');
              }
              write(f, fill, model, true);
            }
          }
          break;
      }
      for (int i = 0; i < kSlots; ++i)
        if (slots[i]) ASSERT_EQ(slots[i]->View(), models[i]->text) << "slot " << i << " step " << step;
      for (std::size_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i].View(), listModels[i].text) << "listed " << i;
    }
    for (int f = 0; f < 2; ++f) {
      files[f].row.clear();
      closeAndCheck(f);
    }
  }
}

// A record moved from is empty and starts over: a refusal of the text it
// had goes with that text, however it was moved.
TEST(PrepcoreFlatFile, ARecordMovedFromIsNotRefusedForTheTextItGaveAway) {
  testing::ScratchFolder folder;
  const std::string path = folder.path() + "OUT.TXT";
  FlatFileWriter writer;
  writer.Create(path);
  for (const bool assign : {false, true}) {
    FlatRecord refused("AA0");
    refused.Number(common::flatfile::FormatSignedInteger(100, 2), 2);
    std::optional<FlatRecord> taken;
    if (assign)
      taken.emplace("XX0") = std::move(refused);
    else
      taken.emplace(std::move(refused));
    EXPECT_NE(taken->OverflowPosition(), 0) << assign;
    EXPECT_EQ(refused.OverflowPosition(), 0) << assign;
    refused.Text("BA0", 3);
    writer.WriteFlatRecord(refused);
  }
  ASSERT_TRUE(writer.Close(false));
  EXPECT_EQ(readFile(path), "BA0\r\nBA0\r\n");
}

TEST(PrepcoreFlatFile, ARecordStartsBlankWhateverBufferItGets) {
  // Records dropped, grown past the usual size, moved and assigned leave
  // their buffers to later records: each of those reads as blanks alone.
  {
    FlatRecord grown("AA0");
    grown.Text(std::string(3000, 'Q'), 3000);
    FlatRecord kept("BA0");
    kept.Text(std::string(900, 'R'), 900);
    std::vector<FlatRecord> moved;
    moved.push_back(std::move(kept));
    kept = FlatRecord("CA0");
    kept.Text("S", 1);
    FlatRecord other("DA0");
    other.Text(std::string(500, 'T'), 500);
    kept = std::move(other);
    other.Text("U", 1).Blank(2);
    EXPECT_EQ(other.text(), "U  ");
    EXPECT_EQ(kept.text(), "DA0" + std::string(500, 'T'));
    EXPECT_EQ(moved.front().text(), "BA0" + std::string(900, 'R'));
    // IDs that fill the usual buffer or pass it.
    for (const std::size_t length : {1024, 1025, 3000}) {
      FlatRecord id(std::string(length, 'I'));
      id.Text("J", 1);
      EXPECT_EQ(id.text(), std::string(length, 'I') + "J") << length;
      EXPECT_EQ(id.RecordId(), std::string(length, 'I')) << length;
    }
  }
  for (int i = 0; i < 8; ++i) {
    FlatRecord r("XA0");
    r.Blank(4000);
    EXPECT_EQ(r.text(), "XA0" + std::string(4000, ' ')) << i;
  }
}

// Rows of records built in the room a row lends: one that fills the buffer
// exactly, one a byte past it, then the row committed, dropped after a
// record refused for a value too large, or dropped with a record half
// built still alive. Rows enough to be written out several times, so that
// records are made both where the room is blank already and where it must
// be blanked first.
TEST(PrepcoreFlatFile, RecordsBuiltInTheRoomFillExactlyPassItAndGoWithTheirRow) {
  testing::ScratchFolder folder;
  const std::string path = folder.path() + "OUT.TXT";
  std::string expected;
  {
    FlatFileWriter writer;
    writer.Create(path);
    for (int row = 0; row < 3000; ++row) {
      writer.BeginRow();
      const std::string mark = std::to_string(row);
      std::string rowText;
      // The mark moves from row to row: blanks where a dropped row's text
      // lay are blanks again.
      const int shift = row % 7;
      FlatRecord full("FA0");
      full.Blank(shift).Text(mark, 10).Blank(1000 - shift).Text("end", 11);
      ASSERT_EQ(full.View().size(), FlatRecord::kBufferSize);
      writer.WriteFlatRecord(std::move(full));
      rowText += "FA0" + std::string(shift, ' ') + mark + std::string(10 - mark.size() + 1000 - shift, ' ') + "END" +
                 std::string(8, ' ') + "\r\n";
      FlatRecord past("FB0");
      past.Text(mark, 1021).Text("Z", 1);
      writer.WriteFlatRecord(std::move(past));
      rowText += "FB0" + mark + std::string(1021 - mark.size(), ' ') + "Z\r\n";
      if (row % 3 == 0) {
        writer.CommitRow();
        expected += rowText;
      } else if (row % 3 == 1) {
        FlatRecord refused("FC0");
        refused.Text(mark, 5).Number(FormatSignedInteger(100, 2), 2);
        EXPECT_THROW(writer.WriteFlatRecord(std::move(refused)), ValueTooLarge) << row;
        writer.DiscardRow();
      } else {
        FlatRecord half("FD0");
        half.Text(mark, 4);
        writer.DiscardRow();
        EXPECT_EQ(half.text(), "FD0" + mark + std::string(4 - mark.size(), ' ')) << row;
      }
    }
    ASSERT_TRUE(writer.Close(false));
  }
  const std::string written = readFile(path);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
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
      // The amounts and counts of the writers name the value refused.
      {FlatRecord("FA0").Decimal(5, 2, 123456.78, false), "Value too large for record FA0 position 4: 123456.78."},
      {FlatRecord("XA0").Integer(-12345, 4, false), "Value too large for record XA0 position 4: -12345."},
      {FlatRecord("90").ZeroFilledText("123456", 4), "Value too large for record 90 position 3: 123456."},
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

// A row of a few kilobytes, numbered, as a claim's records are.
void writeNumberedRow(FlatFileWriter& writer, int row) {
  writer.BeginRow();
  for (int r = 0; r < 8; ++r)
    writer.WriteFlatRecord(FlatRecord("LX0").Integer(row, 7, false).Integer(r, 2, false).Blank(400));
  writer.CommitRow();
}

std::string numberedRowsText(int rows) {
  std::string text;
  for (int row = 0; row < rows; ++row)
    for (int r = 0; r < 8; ++r) {
      char head[16];
      std::snprintf(head, sizeof head, "LX0%07d%02d", row, r);
      text += head + std::string(400, ' ') + "\r\n";
    }
  return text;
}

TEST(PrepcoreFlatFile, ManyPiecesWrittenBesideTheRunComeOutWholeAndInOrder) {
  // Twelve megabytes: pieces queued while others are built, a record
  // outside a row between them, and what is pending at Close.
  testing::ScratchFolder folder;
  const std::string path = folder.path() + "OUT.TXT";
  FlatFileWriter writer;
  writer.Create(path);
  constexpr int kRows = 3600;
  for (int row = 0; row < kRows / 2; ++row) writeNumberedRow(writer, row);
  writer.WriteFlatRecord(FlatRecord("BT0"));
  for (int row = kRows / 2; row < kRows; ++row) writeNumberedRow(writer, row);
  ASSERT_TRUE(writer.Close(false));
  const std::string expected =
      numberedRowsText(kRows / 2) + "BT0\r\n" + numberedRowsText(kRows).substr(numberedRowsText(kRows / 2).size());
  const std::string written = readFile(path);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
  // A second file over the first, by the same writer, replaces it whole.
  writer.Create(path);
  for (int row = 0; row < 300; ++row) writeNumberedRow(writer, row);
  ASSERT_TRUE(writer.Close(false));
  EXPECT_TRUE(readFile(path) == numberedRowsText(300));
}

TEST(PrepcoreFlatFile, APieceThatFailsBesideTheRunFailsTheFile) {
  testing::ScratchFolder folder;
  const std::string path = folder.path() + "OUT.TXT";
  {
    std::ofstream(path) << "EARLIER RUN";
  }
  // The file may not pass two megabytes: a piece written beside the run
  // fails as on a full disk, and a later row or the close says so.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 2 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool thrown = false, closed = true;
  {
    FlatFileWriter writer;
    writer.Create(path);
    try {
      for (int row = 0; row < 3000; ++row) writeNumberedRow(writer, row);
    } catch (const FlatFileError&) {
      thrown = true;
    }
    closed = writer.Close(false);
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(thrown);
  EXPECT_FALSE(closed);
  EXPECT_EQ(readFile(path), "EARLIER RUN");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// Zips saved while the forms kept the mask's hyphen go out as their digits,
// a hyphen alone as a blank zip; a foreign postal code as it is.
TEST(PrepcoreFlatFile, ZipsSavedWithTheMaskHyphenGoOutAsTheirDigits) {
  const struct {
    const char* stored;
    bool zeroFill;
    const char* field;
  } cases[] = {{"78664-", false, "78664    "},     {"78664-", true, "786640000"},
               {"     -", false, "         "},     {"     -", true, "000000000"},
               {"78701-1234", false, "787011234"}, {"787011234", false, "787011234"},
               {"K1A 0B6", false, "K1A 0B6  "},    {"SW1A-1AA", false, "SW1A-1AA "}};
  for (const auto& c : cases) {
    FlatRecord r("ZZ0");
    WriteZip(r, c.stored, c.zeroFill);
    EXPECT_EQ(r.View().substr(3, 9), c.field) << c.stored << " " << c.zeroFill;
  }
}

}  // namespace
}  // namespace prepcore

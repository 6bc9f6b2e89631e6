/*
 * Pins the byte layout and the edge behaviour of the records that a caller outside this code fills
 * in or reads. The layout tests set fields through their accessors, copy the whole record out as
 * raw bytes and look for each value at a fixed offset, so a moved or resized field fails here. The
 * remaining tests cover records at odd addresses, over-long short strings, the conversion of
 * dollars to currency units, and a callback without a code pointer.
 */
#include "common/prepare_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace common {
namespace {

template <class Record>
std::vector<unsigned char> bytesOf(const Record& r) {
  std::vector<unsigned char> bytes(sizeof r);
  std::memcpy(bytes.data(), &r, sizeof r);
  return bytes;
}

// A text field is a length byte followed by its characters, so the text starts at offset + 1 and
// takes its size from the byte at offset. No terminator is looked for.
std::string textAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(&bytes[offset + 1]), bytes[offset]);
}

// Copies the bytes out instead of casting the pointer, since an offset in the byte vector need not
// suit T's alignment.
template <class T>
T valueAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  T v;
  std::memcpy(&v, &bytes[offset], sizeof v);
  return v;
}

TEST(CommonPrepareRecords, RequestFieldsWrittenThroughTheAccessorsLandAtTheirOffsets) {
  TPrepareClaimsRequest r;
  // Zeroed first so that padding and fields the test leaves unset have known bytes in the copy.
  std::memset(&r, 0, sizeof r);
  r.Head.DataDir.Set("/data/");
  r.Head.ServerDir.Set("/server/");
  r.Head.InstallDir.Set("/install/");
  // Four different bytes, so that a swapped byte order or a shifted offset shows up in the value
  // read back.
  r.Head.CodeBaseHandle = std::int32_t{0x01020304};
  r.RunDateTime = 46000.5;
  r.ProductVersion.Set("4.2.0.0");
  r.ProcessRowCount = std::int32_t{12};
  r.SerialNumber = std::int32_t{999999};
  r.ProcessTableName.Set("BSPREPPR");
  r.OutputFileName.Set("OUT.TXT");
  r.OutputFormat = 'A';
  r.TestRun = 1;
  r.Lob.Set("MCB");
  r.PayerID.Set("12345");
  r.PreparedCount = std::int32_t{7};
  r.PreparedAmount = 123.45;
  r.SkippedAmount = 6.5;
  r.FirstSerialNumber = std::int32_t{42};
  r.PayerName.Set("MEDICARE PART B");
  r.TransmitLogFileName.Set("XLOG.TXT");

  const auto b = bytesOf(r);
  EXPECT_EQ(textAt(b, 0), "/data/");
  EXPECT_EQ(textAt(b, 512), "/server/");
  EXPECT_EQ(textAt(b, 768), "/install/");
  EXPECT_EQ(valueAt<std::int32_t>(b, 1024), 0x01020304);
  EXPECT_EQ(valueAt<double>(b, 1048), 46000.5);
  EXPECT_EQ(textAt(b, 1056), "4.2.0.0");
  EXPECT_EQ(valueAt<std::int32_t>(b, 1080), 12);
  EXPECT_EQ(valueAt<std::int32_t>(b, 1088), 999999);
  // Neighbouring offsets also fix the field sizes: this text starts at 1092 and the next at 1113,
  // which leaves 21 bytes, a length byte and 20 characters.
  EXPECT_EQ(textAt(b, 1092), "BSPREPPR");
  EXPECT_EQ(textAt(b, 1113), "OUT.TXT");
  EXPECT_EQ(b[1369], 'A');
  EXPECT_EQ(b[1370], 1);
  EXPECT_EQ(textAt(b, 1372), "MCB");
  EXPECT_EQ(textAt(b, 1376), "12345");
  EXPECT_EQ(valueAt<std::int32_t>(b, 1664), 7);
  EXPECT_EQ(valueAt<double>(b, 1672), 123.45);
  EXPECT_EQ(valueAt<double>(b, 1688), 6.5);
  EXPECT_EQ(valueAt<std::int32_t>(b, 1696), 42);
  EXPECT_EQ(textAt(b, 1700), "MEDICARE PART B");
  EXPECT_EQ(textAt(b, 1741), "XLOG.TXT");
}

TEST(CommonPrepareRecords, StatusAndFileNameFieldsLandAtTheirOffsets) {
  TPrepareStatusInfo s;
  std::memset(&s, 0, sizeof s);
  s.Message.Set("Preparing claims");
  s.TotalRows = 12;
  // Amounts here are whole ten-thousandths of a dollar in 64 bits: 10.5 becomes 105000 and -2.25
  // becomes -22500. The request record above holds its amounts as doubles instead.
  s.PreparedAmount = CurrencyUnits(10.5);
  s.WrittenCount = 3;
  s.SkippedAmount = CurrencyUnits(-2.25);
  const auto b = bytesOf(s);
  EXPECT_EQ(textAt(b, 0), "Preparing claims");
  EXPECT_EQ(valueAt<std::int32_t>(b, 256), 12);
  EXPECT_EQ(valueAt<std::int64_t>(b, 264), 105000);
  EXPECT_EQ(valueAt<std::int32_t>(b, 272), 3);
  EXPECT_EQ(valueAt<std::int64_t>(b, 312), -22500);

  TPrepareBuildFileNameRequest f;
  std::memset(&f, 0, sizeof f);
  f.RunDateTime = 45000.25;
  f.Lob.Set("COM");
  f.PayerID.Set("999999999");
  f.ProposedFileName.Set("PROP.TXT");
  f.ResultFileName.Set("RESULT.TXT");
  const auto fb = bytesOf(f);
  EXPECT_EQ(valueAt<double>(fb, 1032), 45000.25);
  EXPECT_EQ(textAt(fb, 1040), "COM");
  EXPECT_EQ(textAt(fb, 1044), "999999999");
  EXPECT_EQ(textAt(fb, 1054), "PROP.TXT");
  EXPECT_EQ(textAt(fb, 1075), "RESULT.TXT");
}

TEST(CommonPrepareRecords, ARecordAtAnOddAddressIsReadAndWrittenSafely) {
  // The buffer is aligned to 8 and one byte longer than the record, so buffer + 1 is sure to be
  // misaligned for doubles and integers.
  alignas(8) unsigned char buffer[sizeof(TPrepareClaimsRequest) + 1] = {};
  auto* r = reinterpret_cast<TPrepareClaimsRequest*>(buffer + 1);  // the caller's record may lie anywhere
  r->PreparedAmount = 12.5;
  // Reads and writes the same misaligned field; the buffer starts zeroed, so the result is 0 + 7.
  r->SerialNumber = r->SerialNumber + 7;
  r->PayerName.Set("PAYER");
  double amount;
  std::memcpy(&amount, buffer + 1 + 1672, sizeof amount);
  EXPECT_EQ(amount, 12.5);
  EXPECT_EQ(r->SerialNumber, 7);
  EXPECT_EQ(r->PayerName.Get(), "PAYER");
}

TEST(CommonPrepareRecords, ShortStringsCutLongTextsAndClampAStrayLengthByte) {
  ShortString<3> lob{};
  lob.Set("MCBX");
  EXPECT_EQ(lob.Get(), "MCB");
  lob.length = 200;  // a caller's garbage: never read past the field
  EXPECT_EQ(lob.Get(), "MCB");
  ShortString<255> folder{};
  // 255 is the most a one-byte length can state, so 300 characters must be cut to that.
  folder.Set(std::string(300, 'x'));
  EXPECT_EQ(folder.Get().size(), 255u);
}

// Halves go away from zero: 1.00005 dollars is 10000.5 units and gives 10001, its negative -10001.
// 0.00004 is 0.4 of a unit and gives 0. Amounts beyond 64 bits stop at the nearest limit instead
// of overflowing.
TEST(CommonPrepareRecords, CurrencyUnitsRoundOnTheDecimalValue) {
  struct Case {
    double dollars;
    std::int64_t units;
  } cases[] = {
      {0, 0},           {1.00005, 10001},  {-1.00005, -10001}, {123456.78, 1234567800},
      {0.00004, 0},     {2.675, 26750},    {1e300, INT64_MAX}, {-1e300, INT64_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(CurrencyUnits(c.dollars), c.units) << c.dollars;
}

TEST(CommonPrepareRecords, TheCallbackIsCalledOnlyWithACodePointer) {
  TPrepareStatusInfo status{};
  int calls = 0;
  PrepareStatusCallback none;
  // Without a code pointer the call must simply return.
  none(&status);
  PrepareStatusCallback cb{[](void* user, TPrepareStatusInfo* s) {
                             ++*static_cast<int*>(user);
                             s->TotalRows = 9;
                           },
                           &calls};
  cb(&status);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(status.TotalRows, 9);
}

}  // namespace
}  // namespace common

/*
 * Pins the byte layout of the records that cross the library boundary by pointer. The tests fill a
 * record through its named fields and then read it back as raw bytes at fixed offsets, so a field
 * that is moved, resized or padded differently fails even though the C++ code still compiles. The
 * common head is filled and checked by one pair of helpers, and the last test covers texts that do
 * not fit their fields.
 */
#include "eligibility/library/eligibility_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace eligibility {
namespace {

// Copies n bytes of the record's memory without regard to field types; offset plus n must stay
// inside the record.
template <class Record>
std::string bytesAt(const Record& r, std::size_t offset, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(&r) + offset, n);
}

// The expected form of a text field is one length byte followed by the characters, so "MCA"
// becomes 3, M, C, A. The single byte limits the text to 255 characters.
std::string shortString(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

// Gives the value's bytes in the machine's own order, the same order in which the record holds
// them.
template <class T>
std::string raw(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

void fillHead(TEligibilityRequestHead& h) {
  h.Head.DataDir.Set("D\\");
  h.Head.ProgramDir.Set("P\\");
  h.Head.ServerDir.Set("S\\");
  h.Head.InstallDir.Set("I\\");
  h.Head.CodeBaseHandle = 77;
  h.CenturyDatePivotYear = 30;
  h.UserID.Set("CLERK");
  h.RunDateTime = 45200.5;
  h.ProductVersion.Set("4.1.2");
}

// Takes an untyped pointer because the request types differ; this works only while the head is the
// first member of the record. The four folders take 256 bytes each, which puts the handle at 1024.
void expectHead(const void* record) {
  const auto& r = *static_cast<const TEligibilityRequestHead*>(record);
  EXPECT_EQ(bytesAt(r, 0, 3), shortString("D\\"));
  EXPECT_EQ(bytesAt(r, 256, 3), shortString("P\\"));
  EXPECT_EQ(bytesAt(r, 512, 3), shortString("S\\"));
  EXPECT_EQ(bytesAt(r, 768, 3), shortString("I\\"));
  EXPECT_EQ(bytesAt(r, 1024, 4), raw<std::int32_t>(77));
  EXPECT_EQ(bytesAt(r, 1028, 4), raw<std::int32_t>(30));
  EXPECT_EQ(bytesAt(r, 1032, 6), shortString("CLERK"));
  EXPECT_EQ(bytesAt(r, 1048, 8), raw<double>(45200.5));
  EXPECT_EQ(bytesAt(r, 1056, 6), shortString("4.1.2"));
}

TEST(EligibilityRecordsTest, PrepareRequestAndStatusReadBackAtTheirOffsets) {
  TEligibilityPrepareRequest r{};
  fillHead(r.Head);
  r.Institutional = 1;
  r.ProcessRowCount = 12;
  r.ProcessTableName.Set("BCELIGPR");
  r.RequestFileName.Set("BCREQ270.DAT");
  r.TestSubmission = 1;
  r.IncludeErrors = 1;
  r.Lob.Set("MCA");
  r.PayerID.Set("12345");
  r.WrittenCount = 9;
  r.SkippedCount = 3;
  expectHead(&r);
  // The offsets follow from the field sizes. Lob at 1363 takes a length byte and 3 characters, so
  // PayerID starts at 1367; its 10 bytes end before 1377, and the next number waits for 1380, a
  // multiple of 4.
  const std::pair<std::size_t, std::string> cases[] = {
      {1077, "\x01"},
      {1080, raw<std::int32_t>(12)},
      {1084, shortString("BCELIGPR")},
      {1105, shortString("BCREQ270.DAT")},
      {1361, "\x01\x01"},
      {1363, shortString("MCA")},
      {1367, shortString("12345")},
      {1380, raw<std::int32_t>(9)},
      {1392, raw<std::int32_t>(3)},
  };
  // Only as many bytes as the expected text has are compared; what lies behind a short text is not
  // looked at.
  for (const auto& [offset, bytes] : cases) EXPECT_EQ(bytesAt(r, offset, bytes.size()), bytes) << offset;

  TEligibilityPrepareStatus s{};
  s.Message.Set("Working");
  s.TotalRows = 5;
  s.WrittenCount = 2;
  s.SkippedCount = 1;
  EXPECT_EQ(bytesAt(s, 0, 8), shortString("Working"));
  // One comparison of 12 bytes also shows that the three counters lie side by side in this order.
  EXPECT_EQ(bytesAt(s, 256, 12), raw<std::int32_t>(5) + raw<std::int32_t>(2) + raw<std::int32_t>(1));
}

TEST(EligibilityRecordsTest, ServiceTypeAndHetsRequestsReadBackAtTheirOffsets) {
  TServiceTypeEligibilityRequest q{};
  fillHead(q.Head);
  q.Institutional = 0;
  q.RequestNumber = 123456;
  expectHead(&q);
  // A zero byte needs an explicit length, since a string built from a literal would end before it.
  EXPECT_EQ(bytesAt(q, 1077, 1), std::string(1, '\0'));
  EXPECT_EQ(bytesAt(q, 1080, 4), raw<std::int32_t>(123456));

  TMedicareHETSPrepareRequest h{};
  fillHead(h.Head);
  h.RequestFileName.Set("HETS270.DAT");
  h.TestSubmission = 1;
  h.SubmitterID.Set("SUBMIT01");
  h.ProviderNPI.Set("1234567893");
  h.ProviderType.Set("1P");
  h.PsychiatricData = 1;
  h.SubscriberLastName.Set("DOE");
  h.SubscriberFirstName.Set("JANE");
  h.SubscriberNameSuffix.Set("JR");
  h.SubscriberGender.Set("F");
  h.SubscriberBirthDate = 20000;
  h.SubscriberID.Set("123456789A");
  h.PeriodFrom = 45000;
  h.PeriodThru = 45010;
  expectHead(&h);
  // The gender at 1473 takes 2 bytes, and the birth date is a double, so it starts at 1480, the
  // next multiple of 8.
  const std::pair<std::size_t, std::string> cases[] = {
      {1077, shortString("HETS270.DAT")}, {1333, "\x01"},
      {1334, shortString("SUBMIT01")},    {1350, shortString("1234567893")},
      {1361, shortString("1P")},          {1364, "\x01"},
      {1365, shortString("DOE")},         {1426, shortString("JANE")},
      {1462, shortString("JR")},          {1473, shortString("F")},
      {1480, raw<double>(20000)},         {1488, shortString("123456789A")},
      {1544, raw<double>(45000)},         {1552, raw<double>(45010)},
  };
  for (const auto& [offset, bytes] : cases) EXPECT_EQ(bytesAt(h, offset, bytes.size()), bytes) << offset;
}

TEST(EligibilityRecordsTest, LongTextsAreCutAndAStrayLengthByteIsClamped) {
  TEligibilityPrepareRequest r{};
  r.Lob.Set("MCAX");
  r.PayerID.Set("1234567890123");
  EXPECT_EQ(r.Lob.Get(), "MCA");
  EXPECT_EQ(r.PayerID.Get(), "123456789");
  // The byte after the payer field is reserved; it stays zero.
  EXPECT_EQ(bytesAt(r, 1377, 1), std::string(1, '\0'));

  TMedicareHETSPrepareRequest h{};
  std::memset(&h, 'Z', sizeof h);
  // The field holds one character but claims 200. Get must stop at the field's capacity, or it
  // would return bytes of the fields behind it.
  h.SubscriberGender.length = 200;
  EXPECT_EQ(h.SubscriberGender.Get(), "Z");
  h.SubscriberID.length = 255;
  EXPECT_EQ(h.SubscriberID.Get().size(), 50u);
}

}  // namespace
}  // namespace eligibility

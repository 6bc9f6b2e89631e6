// The built library loaded by path, its records filled byte by byte at the
// offsets the program uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "libs/prepcore/testing/table_fixture.h"
#include "libs/roster/tests/roster_fixture.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/test_paths.h"

namespace {

using Export = std::int32_t(void*);
using ClaimsExport = std::int32_t(void*, void (*)(void*, void*), void*);
using MessageExport = const char*(std::int32_t);

// gtest builds a new fixture for each test, so each one loads the library itself. A failed load is
// a fatal failure in SetUp, which keeps the test body from running.
class RosterLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library_ = platform::DynamicLibrary::loadFile(std::string(kestr::testing::kBinFolder) + "RWTBSRST.so", error);
    ASSERT_TRUE(library_.isLoaded()) << error;
  }
  template <class F>
  F* fn(const char* name) {
    std::string error;
    F* f = library_.function<F>(name, error);
    // ASSERT_NE needs a function returning void, so a missing export is only recorded here and
    // null goes back to the caller.
    EXPECT_NE(f, nullptr) << error;
    return f;
  }
  platform::DynamicLibrary library_;
};

// Writes a length-prefixed text: putText(r, 560, "R") sets byte 560 to 1 and byte 561 to 'R'. The
// length has one byte, so text may have at most 255 characters, and the caller must make sure it
// fits the field.
void putText(std::vector<unsigned char>& record, std::size_t offset, const std::string& text) {
  record[offset] = static_cast<unsigned char>(text.size());
  std::memcpy(record.data() + offset + 1, text.data(), text.size());
}
std::string getText(const std::vector<unsigned char>& record, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(record.data() + offset + 1), record[offset]);
}
// Uses memcpy because a byte buffer gives no promise of alignment for T. Calls name T outright,
// since its size decides how many bytes change.
template <class T>
void put(std::vector<unsigned char>& record, std::size_t offset, T value) {
  std::memcpy(record.data() + offset, &value, sizeof value);
}
template <class T>
T get(const std::vector<unsigned char>& record, std::size_t offset) {
  T value;
  std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}
// A record with one extra guard byte past the caller's size, filled with a pattern.
std::vector<unsigned char> record(std::size_t size) { return std::vector<unsigned char>(size + 1, 0xA5); }

std::string dosFolder(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// Codes 0 to 15 each have a text of their own. Numbers outside that range, tried here with 16 and
// -1, get the same text as code 1 instead of null.
TEST_F(RosterLibrary, StatusMessagesForEveryCode) {
  auto* message = fn<MessageExport>("GetRosterStatusMessage");
  ASSERT_NE(message, nullptr);
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {0, "Roster claim generation completed successfully."},
      {1, "Unknown error during roster claim generation."},
      {2, "Unable to reverse roster claim generation after error. Check all databases before attempting this operation again."},
      {3, "Unable to open claims database tables for roster claim generation."},
      {4, "Error closing claims database following roster claim generation."},
      {5, "Unable to build claim validation list."},
      {6, "Unable to locate the roster billing record."},
      {7, "Invalid Billing Provider (not on file)."},
      {8, "Invalid Payer (not on file)."},
      {9, "Unexpected exception generating roster claim."},
      {10, "Unable to generate unique Claim ID."},
      {11, "Unexpected exception saving roster claim to database."},
      {12, "Unexpected exception validating roster claim."},
      {13, "One or more roster claims were rejected."},
      {14, "Unable to update the roster billing record."},
      {15, "Unable to update the roster billing line record."},
      {16, "Unknown error during roster claim generation."},
      {-1, "Unknown error during roster claim generation."},
  };
  for (const auto& c : cases) EXPECT_STREQ(message(c.code), c.text) << c.code;
}

TEST_F(RosterLibrary, InfoReadsTheControlFile) {
  prepcore::testing::ScratchFolder folder;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the library opens it.
  std::ofstream(folder.path() + "BSRSTER.CTL")
      << "Max_Lines_Per_Roster_Billing=150\r\nauto_generate_patient_control_numbers=no\r\n"
         "Allow_Non_Medicare_Roster_Billing=Yes\r\n";
  // The record is 268 bytes: folder text from 0, a flag at 256, a 32-bit line limit at 260 and a
  // flag at 264. Byte 268 is the guard. Because the buffer starts as 0xA5, a 0 or 1 read back must
  // have been written by the library.
  auto r = record(268);
  putText(r, 0, dosFolder(folder.path()));
  ASSERT_EQ(fn<Export>("Retrieve1500RosterInfo")(r.data()), 0);
  EXPECT_EQ(r[256], 0);
  EXPECT_EQ(get<std::int32_t>(r, 260), 150);
  EXPECT_EQ(r[264], 1);
  EXPECT_EQ(r[268], 0xA5);

  // A folder that doesn't exist still returns 0; the record then holds the defaults: first flag
  // on, 99 lines, last flag off.
  auto defaults = record(268);
  putText(defaults, 0, "C:\\NO\\SUCH\\FOLDER\\");
  ASSERT_EQ(fn<Export>("Retrieve1500RosterInfo")(defaults.data()), 0);
  EXPECT_EQ(defaults[256], 1);
  EXPECT_EQ(get<std::int32_t>(defaults, 260), 99);
  EXPECT_EQ(defaults[264], 0);
}

TEST_F(RosterLibrary, VaccineCodeListAndDiagnosisFlag) {
  prepcore::testing::ScratchFolder folder;
  std::ofstream(folder.path() + "BSRSTER.CTL") << "Pneumonia_Hcpcs_Override=90732 - ppsv|90670\n";
  const struct {
    const char* type;
    std::vector<std::string> firstEntries;
    std::size_t count;
  } cases[] = {
      {"P", {"90732 - PPSV", "90670"}, 2},
      {"D", {"S0315 - DISEASE MANAGEMENT PROGRAM"}, 1},
      {"I", {}, 32},
      {"Z", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Folder at 0, type text at 289, then 40 slots of 129 bytes from 291, one length byte and room
    // for 128 characters each: 291 + 40 * 129 = 5451, the guard byte.
    auto r = record(5451);
    putText(r, 0, dosFolder(folder.path()));
    putText(r, 289, c.type);
    ASSERT_EQ(fn<Export>("Retrieve1500RosterHCPCS")(r.data()), 0);
    std::size_t n = 0;
    while (n < 40 && r[291 + n * 129] != 0) ++n;
    EXPECT_EQ(n, c.count);
    for (std::size_t i = n; i < 40; ++i) EXPECT_EQ(r[291 + i * 129], 0);
    for (std::size_t i = 0; i < c.firstEntries.size(); ++i) EXPECT_EQ(getText(r, 291 + i * 129), c.firstEntries[i]);
    EXPECT_EQ(r[5451], 0xA5);
  }
  for (const char* type : {"R", "r", "I"}) {
    auto r = record(5728);
    putText(r, 0, dosFolder(folder.path()));
    putText(r, 256, dosFolder(folder.path()));
    putText(r, 560, type);
    ASSERT_EQ(fn<Export>("Retrieve1500RosterDiagnosis")(r.data()), 0);
    EXPECT_EQ(r[562], std::string(type) == "R" ? 1 : 0) << type;
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(r[563 + i * 129], 0);
    // The slots end at 563 + 40 * 129 = 5723. The five record bytes from there and the guard at
    // 5728 must keep the fill pattern.
    for (std::size_t i = 5723; i <= 5728; ++i) EXPECT_EQ(r[i], 0xA5) << "byte " << i;
  }
}

TEST_F(RosterLibrary, PatientControlNumber) {
  auto r = record(80);
  put<std::int32_t>(r, 0, 3);
  put<std::int32_t>(r, 4, 12345);
  putText(r, 22, "1234567");
  put<double>(r, 48, 45092.0);  // 15 June 2023
  ASSERT_EQ(fn<Export>("Generate1500RosterPCN")(r.data()), 0);
  // The first six characters of the provider, then month, day and the last digit of the year (06,
  // 15, 3), four letters worked out from the roster number, and the line as 03.
  EXPECT_EQ(getText(r, 58), "12345606153CFSB03");
  EXPECT_EQ(r[79], 0xA5);
  EXPECT_EQ(r[80], 0xA5);

  // The same record is used again, so byte 58 still holds 17, the length of the first number,
  // until a line of 0 makes the library write an empty text over it.
  put<std::int32_t>(r, 0, 0);
  ASSERT_EQ(fn<Export>("Generate1500RosterPCN")(r.data()), 0);
  EXPECT_EQ(r[58], 0);
}

// Callback is static so that it fits the export's plain function pointer; the user pointer brings
// the collector back in. The status record begins with a length byte and text, copied at once into
// messages.
struct Progress {
  std::vector<std::string> messages;
  static void Callback(void* user, void* status) {
    auto* bytes = static_cast<unsigned char*>(status);
    static_cast<Progress*>(user)->messages.emplace_back(reinterpret_cast<char*>(bytes + 1), bytes[0]);
  }
};

TEST_F(RosterLibrary, ClaimRunThroughTheExport) {
  roster::testing::RosterDataFolder data;
  data.AddStandardRoster(5, "I", 2);
  auto r = record(1096);
  std::memset(r.data(), 0, 1096);
  putText(r, 0, dosFolder(data.dir()));
  putText(r, 768, dosFolder(data.dir()));
  put<std::int32_t>(r, 1024, static_cast<std::int32_t>(data.session()));
  put<double>(r, 1048, roster::testing::kRunTime);
  put<std::int32_t>(r, 1056, 5);
  Progress progress;
  const std::int32_t rc = fn<ClaimsExport>("Generate1500RosterClaims")(r.data(), &Progress::Callback, &progress);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(get<std::int32_t>(r, 1064), 2);
  EXPECT_DOUBLE_EQ(get<double>(r, 1072), 50.0);
  EXPECT_EQ(get<std::int32_t>(r, 1080), 0);
  EXPECT_EQ(r[1096], 0xA5);
  ASSERT_FALSE(progress.messages.empty());
  EXPECT_EQ(progress.messages.front(), "Pre-processing roster billing file ...");
  EXPECT_EQ(progress.messages.back(), "Roster claim generation complete");
  EXPECT_EQ(code4errorCode(data.session(), -5), 0);

  // Bad input changes nothing.
  const auto before = data.ClaimTables();
  put<std::int32_t>(r, 1024, 987654);
  EXPECT_EQ(fn<ClaimsExport>("Generate1500RosterClaims")(r.data(), nullptr, nullptr), 3);
  // With the good session back, the 6 below can only come from the roster number.
  put<std::int32_t>(r, 1024, static_cast<std::int32_t>(data.session()));
  for (std::int32_t roster : {0, -5}) {
    put<std::int32_t>(r, 1056, roster);
    EXPECT_EQ(fn<ClaimsExport>("Generate1500RosterClaims")(r.data(), nullptr, nullptr), 6);
  }
  EXPECT_EQ(data.ClaimTables(), before);
}

// The library asks through the interaction the program installed.
TEST_F(RosterLibrary, CentralFluQuestionReachesTheProgramsInteraction) {
  roster::testing::RosterDataFolder data;
  data.Write("BSRSTER.CTL", "Needs_Central_Flu_Biller_Prompt=YES\n");
  data.AddStandardRoster(5, "I", 1);
  platform::RecordingInteraction recording;
  recording.answerNext(platform::ModalResult::yes);
  platform::ScopedInteraction scoped(recording);
  auto request = data.Request(5);
  // The typed request passes through the same void pointer as the byte record above, so its layout
  // must agree with those offsets.
  EXPECT_EQ(fn<ClaimsExport>("Generate1500RosterClaims")(&request, nullptr, nullptr), 0);
  ASSERT_EQ(recording.calls().size(), 1u);
  EXPECT_EQ(recording.calls()[0].text, "Is this a Central Flu Biller roster?");
  EXPECT_EQ(recording.unusedAnswers(), 0u);
  // Yes: the claim carries the project code.
  d4refresh(data.table("BSRECID"));
  const auto ids = roster::testing::TableRows(data.session(), data.table("BSRECID"));
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].at("ID_TYPE"), "MSCP");
}

}  // namespace

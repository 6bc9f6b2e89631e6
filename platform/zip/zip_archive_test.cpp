// Reading one member of archives written here with each kind of encryption,
// and the failures a site's archive can show.
#include "platform/zip/zip_archive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

// Gives each test a new folder and removes it afterwards with everything in it. The trailing slash
// lets tests append file names directly.
class ZipArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/kestr-zip-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = std::string(pattern) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string folder;
};

// Compressible text of known length: 5000 lines of 7 fixed characters plus 18,890 digits make
// 53,890 bytes.
std::string SampleText() {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(ZipArchiveTest, ReadsTheMemberOfEachEncryption) {
  const std::string text = SampleText();
  for (ZipEncryption kind : {ZipEncryption::None, ZipEncryption::Traditional, ZipEncryption::Aes256}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::string path = folder + "A.DAT";
    std::string error;
    // The first member has another password, so the read succeeds only if the password is applied
    // to the member that was asked for. The lookup below uses lower case to cover the case-blind
    // match.
    ASSERT_TRUE(WriteZipArchive(path, {{"OTHER.TXT", "x", kind, "pw"}, {"EXTREDIT.TXT", text, kind, "s3cret"}}, &error))
        << error;
    std::string read;
    EXPECT_TRUE(ReadZipMember(path, "extredit.txt", "s3cret", read).ok());
    EXPECT_EQ(read, text);
  }
}

TEST_F(ZipArchiveTest, FailuresSayWhatWentWrongAndLeaveNoContents) {
  const std::string text = SampleText();
  const std::string trad = folder + "T.DAT", aes = folder + "E.DAT", damaged = folder + "D.DAT";
  ASSERT_TRUE(WriteZipArchive(trad, {{"EXTREDIT.TXT", text, ZipEncryption::Traditional, "right"}}, nullptr));
  ASSERT_TRUE(WriteZipArchive(aes, {{"EXTREDIT.TXT", text, ZipEncryption::Aes256, "right"}}, nullptr));
  // The middle of the compressed data overwritten.
  std::filesystem::copy_file(trad, damaged);
  {
    // Opened for both reading and writing so the file is not truncated. Offset 200 lies beyond the
    // 30-byte local header and the 12-byte name, so the headers stay intact and the archive still
    // opens.
    std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(200);
    f.write("\x55\xAA\x55\xAA\x55\xAA\x55\xAA", 8);
  }
  {
    std::ofstream(folder + "NOTZIP.DAT") << "plain text, not an archive";
  }
  struct Case {
    std::string path, member, password;
    ZipReadStatus status;
  };
  // The wrong password on the traditional archive gives the same status whether or not it gets
  // past the one-byte check, so this case does not depend on chance.
  const Case cases[] = {
      {trad, "EXTREDIT.TXT", "wrong", ZipReadStatus::WrongPassword},
      {aes, "EXTREDIT.TXT", "wrong", ZipReadStatus::WrongPassword},
      {aes, "EXTREDIT.TXT", "", ZipReadStatus::WrongPassword},
      {trad, "MISSING.TXT", "right", ZipReadStatus::MemberMissing},
      {damaged, "EXTREDIT.TXT", "right", ZipReadStatus::Damaged},
      {folder + "NOTZIP.DAT", "EXTREDIT.TXT", "right", ZipReadStatus::CannotOpen},
      {folder + "ABSENT.DAT", "EXTREDIT.TXT", "right", ZipReadStatus::CannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.member + " " + c.password);
    // Starts non-empty, so the check for an empty string shows that the read cleared it.
    std::string read = "left over";
    const ZipReadResult r = ReadZipMember(c.path, c.member, c.password, read);
    EXPECT_FALSE(r.ok());
    // Under traditional encryption damage and a wrong password that passed
    // the one-byte check look alike, and both are reported as the password.
    if (c.status != ZipReadStatus::Damaged) {
      EXPECT_EQ(r.status, c.status);
    } else {
      EXPECT_EQ(r.status, ZipReadStatus::WrongPassword);
    }
    EXPECT_TRUE(read.empty());
    // Searching for an empty password would match at position 0 of any text, so a byte not
    // expected in a message is searched for instead.
    EXPECT_EQ(r.error.find(c.password.empty() ? "\x01" : c.password), std::string::npos);
  }
}

// Rewrites the uncompressed size that the local header and the central
// directory claim for the archive's only member.
void ClaimMemberSize(const std::string& path, std::uint32_t size) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  auto put = [&](std::size_t at) {
    // Zip numbers are little-endian: 100 becomes 64 00 00 00 and 0xC0000000 becomes 00 00 00 C0.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  };
  const std::size_t local = bytes.find("PK\x03\x04"), central = bytes.find("PK\x01\x02");
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  // The uncompressed size sits 22 bytes into a local header and 24 bytes into a central one.
  put(local + 22);
  put(central + 24);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(ZipArchiveTest, AMemberPastTheLimitOrItsClaimedSizeIsDamaged) {
  const std::string text = SampleText();
  const std::string path = folder + "L.DAT";
  struct Case {
    const char* what;
    // Signed and 64 bits wide, to hold both the -1 marker and 0xC0000000.
    std::int64_t claimed;  // -1: as written
    std::uint64_t maxSize;
    ZipReadStatus status;
  };
  const auto size = static_cast<std::uint64_t>(text.size());
  // The limits are 53,890 and 53,889. The 3 GiB claim exceeds the default limit and is refused
  // before the member is opened; the claim of 100 is refused once a 101st byte arrives.
  const Case cases[] = {
      {"at the limit", -1, size, ZipReadStatus::Ok},
      {"one byte past the limit", -1, size - 1, ZipReadStatus::Damaged},
      {"claims 3 GiB", 0xC0000000LL, kZipMemberDefaultLimit, ZipReadStatus::Damaged},
      {"claims less than it inflates to", 100, kZipMemberDefaultLimit, ZipReadStatus::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, since ClaimMemberSize alters the file.
    ASSERT_TRUE(WriteZipArchive(path, {{"EXTREDIT.TXT", text, ZipEncryption::None, ""}}, nullptr));
    if (c.claimed >= 0) ClaimMemberSize(path, static_cast<std::uint32_t>(c.claimed));
    std::string read = "left over";
    const ZipReadResult r = ReadZipMember(path, "EXTREDIT.TXT", "", read, c.maxSize);
    EXPECT_EQ(r.status, c.status) << r.error;
    EXPECT_EQ(read, c.status == ZipReadStatus::Ok ? text : "");
  }
  EXPECT_EQ(kZipMemberDefaultLimit, 256u << 20);
}

TEST_F(ZipArchiveTest, AFileArchiveReplacesTheOldOneAndItsEntryComesBack) {
  const std::string source = folder + "BCTRANS.DAT", archive = folder + "BC250104.001";
  { std::ofstream(source, std::ios::binary) << SampleText(); }
  ASSERT_TRUE(WriteZipArchive(archive, {{"OLD.DAT", "old", ZipEncryption::None, ""}}, nullptr));
  std::string error;
  ASSERT_TRUE(WriteZipArchiveFromFile(archive, "BCTRANS.DAT", source, &error)) << error;
  EXPECT_EQ(ListZipEntries(archive), std::vector<std::string>{"BCTRANS.DAT"});
  ASSERT_TRUE(ExtractZipEntry(archive, "BCTRANS.DAT", folder + "BACK.DAT", &error)) << error;
  std::ifstream back(folder + "BACK.DAT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), SampleText());
  // Nothing of the writes is left beside the archive.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  // The source, the archive and BACK.DAT; a temporary file left behind would make it four.
  EXPECT_EQ(files, 3);

  // A missing source leaves the old archive as it was.
  EXPECT_FALSE(WriteZipArchiveFromFile(archive, "X.DAT", folder + "MISSING.DAT", &error));
  EXPECT_EQ(ListZipEntries(archive), std::vector<std::string>{"BCTRANS.DAT"});
  EXPECT_EQ(ListZipEntries(folder + "MISSING.ZIP"), std::nullopt);
}

TEST_F(ZipArchiveTest, AnEntryThatIsNoPlainFileNameIsNotExtracted) {
  const std::string archive = folder + "A.ZIP";
  std::filesystem::create_directories(folder + "in");
  // WriteZipArchive stores names unchecked, which lets the test build entries that extraction has
  // to refuse.
  ASSERT_TRUE(WriteZipArchive(archive, {{"../EVIL.DAT", "x", ZipEncryption::None, ""}, {"sub/IN.DAT", "y", ZipEncryption::None, ""},
                                        {"OK.DAT", "z", ZipEncryption::None, ""}}, nullptr));
  for (const char* name : {"../EVIL.DAT", "sub/IN.DAT", "..", ""}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(ExtractZipEntry(archive, name, folder + "in/OUT.DAT", &error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "in/OUT.DAT"));
  // "../EVIL.DAT" taken relative to the "in" folder would land here.
  EXPECT_FALSE(std::filesystem::exists(folder + "EVIL.DAT"));
  EXPECT_TRUE(ExtractZipEntry(archive, "OK.DAT", folder + "in/OUT.DAT", nullptr));
}

}  // namespace
}  // namespace platform

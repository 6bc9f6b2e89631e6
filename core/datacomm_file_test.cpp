/*
 * Checks the parameter file from its search keys up to the bytes on disk. In-memory maps stand in
 * for SUBMIT and COMM, so a test decides which key finds a row and sees from the file which row
 * won. The pure key and line functions are tested alone; the writing tests use the server folder
 * of an Installation. Credentials are covered with a fake reveal function, with the older
 * reversible form and with a real site key, including what happens when that key is lost or
 * replaced.
 */
#include "core/datacomm_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "common/legacy_text.h"
#include "common/site_credentials.h"
#include "core/test_support.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;

// SUBMIT and COMM rows by their BY_TYLOBPY key.
struct Tables {
  std::map<std::string, DataCommSubmitter> submit;
  std::map<std::string, DataCommConnection> comm;
  std::vector<std::string> searched;

  // The searches hold a pointer to this object, so it must outlive the sources. Rows added or
  // erased after this call are still seen by them.
  DataCommSources sources() {
    DataCommSources s;
    s.findSubmitter = [this](const std::string& key) -> std::optional<DataCommSubmitter> {
      searched.push_back("S" + key);
      auto it = submit.find(key);
      return it == submit.end() ? std::nullopt : std::optional(it->second);
    };
    s.findConnection = [this](const std::string& key) -> std::optional<DataCommConnection> {
      searched.push_back("C" + key);
      auto it = comm.find(key);
      return it == comm.end() ? std::nullopt : std::optional(it->second);
    };
    // The prefix marks each value that went through the reveal step, so a test can tell revealed
    // fields from those copied as stored.
    s.revealCredential = [](std::string_view stored) { return "plain:" + std::string(stored); };
    return s;
  }
};

// COMMSECFLG stays blank here, so the credentials count as plain until a test sets the flag.
DataCommConnection connection(const std::string& desc) {
  DataCommConnection c;
  c.COMMDESC = desc;
  c.COMMHOSTID = "HOST";
  c.COMMUSERID = "USER";
  c.COMMPASSWD = "SECRET";
  c.COMMHOSTFN = "INBOX";
  c.COMMHPREFX = "9,";
  c.COMMHAREAC = "555";
  c.COMMHPHONE = "1234567";
  c.COMMHSUFFX = "#";
  // A different text per local line lets a test notice swapped or missing ones.
  for (int i = 0; i < 6; ++i) c.COMMLOCAL[i] = "L" + std::to_string(i + 1);
  return c;
}

class CoreDataCommFile : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
  }
  std::string file(char type) { return readFile(server + DataCommParameterFileName(type)); }
  Tables t;
};

// The payer length decides how many keys there are. Eight characters give the submitter six keys,
// three characters drop the two five-character prefixes and leave four, and an empty payer leaves
// two. The blanks inside the expected strings count, since every key is 13 characters long.
TEST(CoreDataCommKeys, SearchOrderOfSubmitterAndConnection) {
  EXPECT_EQ(DataCommSubmitterKeys('U', "MCR", "12345678"),
            (std::vector<std::string>{"UMCR12345678 ", "UMCR12345    ", "U   12345678 ", "U   12345    ",
                                      "UMCR         ", "U            "}));
  EXPECT_EQ(DataCommSubmitterKeys('1', "BC", ""), (std::vector<std::string>{"1BC          ", "1            "}));
  EXPECT_EQ(DataCommSubmitterKeys('U', "MCR", "123"),
            (std::vector<std::string>{"UMCR123      ", "U   123      ", "UMCR         ", "U            "}));
  EXPECT_EQ(DataCommConnectionKeys('U', "MCR", "12345678"),
            (std::vector<std::string>{"UMCR12345678 ", "UMCR12345    ", "UMCR         ", "U            "}));
  EXPECT_EQ(DataCommConnectionKeys('1', "BC", "12"),
            (std::vector<std::string>{"1BC 12       ", "1BC          ", "1            "}));
}

TEST(CoreDataCommLine, FieldsSitAtTheirPositions) {
  DataCommSubmitter submitter{"A", "005010X222"};
  const std::string line = BuildDataCommParameterLine("MCR", "12345678", connection("Medicare"), submitter);
  ASSERT_EQ(line.size(), kDataCommLineLength);
  // Positions count from 1, so the comparison below subtracts 1. Each one is the sum of the widths
  // before it plus 1: the host at 53 follows 3 + 9 + 40.
  const struct {
    std::size_t from, width;  // 1-based position
    const char* value;
  } fields[] = {
      {1, 3, "MCR"},    {4, 9, "12345678"}, {13, 40, "Medicare"}, {53, 20, "HOST"}, {73, 20, "USER"},
      {93, 20, "SECRET"}, {113, 20, "INBOX"}, {133, 15, "9,"},    {148, 3, "555"},  {151, 7, "1234567"},
      {158, 15, "#"},   {173, 40, "L1"},    {373, 40, "L6"},      {413, 1, "A"},    {414, 5, "A1"},
      {419, 10, "005010X222"},
  };
  for (const auto& f : fields) {
    std::string expected = f.value;
    // Compares the whole field including its padding, so a neighbour spilling into it would show.
    expected.resize(f.width, ' ');
    EXPECT_EQ(line.substr(f.from - 1, f.width), expected) << f.from;
  }
  // The 50-character description must lose 10 characters, or all later fields would move.
  const std::string none = BuildDataCommParameterLine("MCR", "1", connection(std::string(50, 'D')), std::nullopt);
  EXPECT_EQ(none.size(), kDataCommLineLength);  // an over-long value is cut to its field
  // Offset 412 holds one blank for the missing output flag, then "A1" with 3 blanks of padding and
  // 10 blanks for the version: 13 blanks after "A1".
  EXPECT_EQ(none.substr(412), " A1" + std::string(13, ' '));
}

// Sets up two competing rows in each table. For the connection the five-character prefix is tried
// before the LOB alone; for the submitter the payer alone is the third key and the LOB alone the
// fifth, so row "B" must win over "C".
TEST_F(CoreDataCommFile, PayerPrefixConnectionAndPayerOnlySubmitterAreFound) {
  t.comm["UMCR12345    "] = connection("first five");
  t.comm["UMCR         "] = connection("lob only");
  t.submit["U   12345678 "] = {"B", "004010X096"};
  t.submit["UMCR         "] = {"C", "005010X223"};
  ASSERT_TRUE(WriteDataCommParameterFile(*c, t.sources(), 'U', "MCR", "12345678"));
  const std::string text = file('U');
  ASSERT_EQ(text.size(), kDataCommLineLength + 2);
  EXPECT_EQ(text.substr(kDataCommLineLength), "\r\n");
  // The description starts at offset 12, behind the LOB (3) and the payer (9).
  EXPECT_EQ(text.substr(12, 10), "first five");
  EXPECT_EQ(text.substr(412, 1), "B");
  EXPECT_EQ(text.substr(418, 10), "004010X096");

  struct stat st{};
  ASSERT_EQ(::stat((server + "BCDATCOM.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // credentials in clear: the owner's only

  // With the prefix row gone, the same call must fall through to the LOB row and replace the
  // existing file.
  t.comm.erase("UMCR12345    ");
  ASSERT_TRUE(WriteDataCommParameterFile(*c, t.sources(), 'U', "MCR", "12345678"));
  EXPECT_EQ(file('U').substr(12, 8), "lob only");
}

TEST_F(CoreDataCommFile, NoConnectionLeavesTheOldFile) {
  writeFile(server + "BSDATCOM.DAT", "previous\r\n");
  // Every key for type '1' starts with that character, so this row of type 'U' cannot match.
  t.comm["UMCR         "] = connection("other type");
  EXPECT_FALSE(WriteDataCommParameterFile(*c, t.sources(), '1', "MCR", "12345678"));
  EXPECT_EQ(file('1'), "previous\r\n");
}

TEST_F(CoreDataCommFile, ProtectedCredentialsAreRevealedOthersWrittenAsStored) {
  // The key with only the claim type is the last one tried; LOB "BC" with no payer ends up here.
  t.comm["1            "] = connection("default");
  ASSERT_TRUE(WriteDataCommParameterFile(*c, t.sources(), '1', "BC", ""));
  // The three credentials sit at offsets 52, 72 and 92, each 20 wide.
  EXPECT_EQ(file('1').substr(52, 20), "HOST                ");
  EXPECT_EQ(file('1').substr(92, 20), "SECRET              ");
  t.comm["1            "].COMMSECFLG = "Y";
  ASSERT_TRUE(WriteDataCommParameterFile(*c, t.sources(), '1', "BC", ""));
  EXPECT_EQ(file('1').substr(52, 20), "plain:HOST          ");
  EXPECT_EQ(file('1').substr(72, 20), "plain:USER          ");
  EXPECT_EQ(file('1').substr(92, 20), "plain:SECRET        ");
  EXPECT_EQ(file('1').substr(112, 20), "INBOX               ");  // not a credential
  // Values of earlier installations are in the old reversible form.
  auto sources = t.sources();
  // An empty function makes the writer fall back to the site credentials of the server folder.
  sources.revealCredential = nullptr;
  t.comm["1            "].COMMPASSWD = common::LegacyShiftAndReverseSeekKey("OLDPASS");
  ASSERT_TRUE(WriteDataCommParameterFile(*c, sources, '1', "BC", ""));
  EXPECT_EQ(file('1').substr(92, 20), "OLDPASS             ");
}

TEST_F(CoreDataCommFile, SiteProtectedCredentialsReachTheFileInClearOrNothingIsWritten) {
  common::EnsureSiteKey(server);
  const common::SiteCredentials site(server);
  DataCommConnection row = connection("protected");
  row.COMMHOSTID = site.Protect("HostName");
  row.COMMUSERID = site.Protect("User01");
  row.COMMPASSWD = site.Protect("pa55word");
  row.COMMSECFLG = "Y";
  t.comm["U            "] = row;
  auto sources = t.sources();
  sources.revealCredential = nullptr;  // the site key of the core's server folder
  ASSERT_TRUE(WriteDataCommParameterFile(*c, sources, 'U', "MCA", ""));
  // One 60-character slice covers host, user and password together with their padding.
  EXPECT_EQ(file('U').substr(52, 60), "HostName            User01              pa55word            ");
  struct stat st{};
  ASSERT_EQ(::stat((server + "BCDATCOM.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Without the key that protected them, the values are not guessed at: the
  // error is reported and the file of the last good write stays as it was.
  const std::string before = file('U');
  std::filesystem::remove(site.KeyPath());
  // The first pass has no key file at all; the second has a newly made key that did not protect
  // these values. Both must fail.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) common::EnsureSiteKey(server);  // a different key
    try {
      WriteDataCommParameterFile(*c, sources, 'U', "MCA", "");
      ADD_FAILURE() << "written without its key";
    } catch (const DataCommFileError& e) {
      // The error text may reach a screen or a log, so it must not carry the password.
      EXPECT_EQ(std::string(e.what()).find("pa55word"), std::string::npos);
    }
    // Holds because the reveal step comes before the old file is unlinked.
    EXPECT_EQ(file('U'), before);
  }
}

TEST_F(CoreDataCommFile, AFileThatCannotBeWrittenIsReported) {
  t.comm["U            "] = connection("inst");
  // Something that is not a file stands in the way.
  std::filesystem::create_directories(server + "BCDATCOM.DAT/x");
  // unlink cannot remove a directory and rename cannot put a file over one, so the write fails.
  EXPECT_THROW(WriteDataCommParameterFile(*c, t.sources(), 'U', "MCA", ""), DataCommFileError);
  // Both flags are set, so the values come from the arguments and no INI file is needed.
  EXPECT_THROW(WriteDataCommParameterFiles(*c, t.sources(), true, "MCA", "", true, "BC", ""), DataCommFileError);
}

TEST_F(CoreDataCommFile, BothFilesTakeTheLastPreparedValuesUnlessGiven) {
  writeFile(server + "KESTR32.INI",
            "[Claim]\r\nLastUB92PrepareLOB=MCA\r\nLastUB92PreparePayerID=00430\r\nLast1500PrepareLOB=BC\r\n"
            "Last1500PreparePayerID=77\r\n");
  // The institutional side takes MCA and 00430 from the INI file and matches on its first key.
  t.comm["UMCA00430    "] = connection("inst last");
  t.comm["1XYZ         "] = connection("prof given");
  // Only the professional side is given values, so BC and 77 of the INI file must be ignored. Its
  // first key, with payer 99, finds nothing and the LOB key does.
  WriteDataCommParameterFiles(*c, t.sources(), false, "", "", true, "XYZ", "99");
  EXPECT_EQ(file('U').substr(0, 12), "MCA00430    ");
  // The file carries the payer asked for, not the blank payer of the row that matched.
  EXPECT_EQ(file('1').substr(0, 12), "XYZ99       ");
  EXPECT_EQ(file('1').substr(12, 10), "prof given");
}

}  // namespace
}  // namespace core

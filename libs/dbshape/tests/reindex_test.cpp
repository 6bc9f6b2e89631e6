/*
 * Rebuilds the indexes of a small installation and repairs table headers, checking the outcome on
 * disk. The reindex works through the tables listed in the settings file, then through the claim
 * archives, and returns an empty text or the message for the first table it cannot handle. Each of
 * its cases damages a fresh copy of the data folder. The header repair is given files whose count,
 * end mark and length disagree, and must settle on the number of whole records in the file.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "libs/dbshape/engine_context.h"
#include "libs/dbshape/reindex.h"
#include "libs/dbshape/tests/dbshape_fixture.h"

namespace fs = std::filesystem;

namespace dbshape::testing {
namespace {

// An installation with three catalogued tables and one claim archive. The archive is in no list,
// so a failure there shows that the reindex finds archives by itself. Its folder name has a space
// in it, and one catalogue entry is in small letters.
class DbshapeReindex : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    createTables(data, {struBlock("UTILMAST"), struBlock("BCRECID"), struBlock("BCRECNM")});
    createTables(data + "archub92/Old Claims/", {struBlock("BCRECID")});
    fillRows(data + "BCRECID.DBF", 5);
    fillRows(data + "archub92/Old Claims/BCRECID.DBF", 3);
    writeFile(install + "KESTR32.INI",
              "[Database Tables]\r\nUTILMAST.DBF=\r\nBCRECID.DBF=\r\nbcrecnm.dbf=\r\n");
    ASSERT_TRUE(LocateUpdateDirectories(folders));
  }
  UpdateFolders folders;
};

TEST_F(DbshapeReindex, ReindexesTheCatalogueThenTheArchivesAndNamesTheFirstTableItCannot) {
  const std::string archive = data + "archub92/Old Claims/";
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string failure;
  };
  // An empty failure text means success. The messages use the catalogue's spelling of the name, so
  // the file BCRECNM.MDX is reported as bcrecnm.MDX.
  const std::vector<Case> cases{
      {"sound installation", [] {}, ""},
      {"index garbled", [&] { writeFile(data + "BCRECNM.MDX", std::string(2048, 'x')); },
       "Unable to reindex database file: bcrecnm.DBF [Unable to open index file.]"},
      {"catalogued table missing", [&] { fs::remove(data + "BCRECID.DBF"); },
       "Unable to locate database file: BCRECID.DBF"},
      {"index missing", [&] { fs::remove(data + "BCRECNM.MDX"); },
       "Unable to locate index file: bcrecnm.MDX\r\nPerform a reindex of all database files in the File Maintenance "
       "module before attempting this update again."},
      {"archive index missing", [&] { fs::remove(archive + "BCRECID.MDX"); },
       "Unable to locate claim archive index file: " + archive +
           "BCRECID.MDX\r\nThe claim archive is corrupt and will require manual repair or removal."},
      {"empty catalogue", [&] { writeFile(install + "KESTR32.INI", "[Database Tables]\r\n"); },
       "Database files list is empty."},
      {"no settings file", [&] { fs::remove(install + "KESTR32.INI"); },
       "Unable to locate system configuration file (KESTR32.INI)."},
      {"the server's settings file", [&] { fs::rename(install + "KESTR32.INI", server + "KESTR32.INI"); }, ""},
  };
  const std::string ini = readFile(install + "KESTR32.INI");
  const fs::path keep = root + "keep";
  // The copy is taken before any case runs, because a case removes or overwrites files and a
  // reindex rewrites them.
  fs::copy(data, keep, fs::copy_options::recursive);
  for (const Case& c : cases) {
    fs::remove_all(data);
    fs::copy(keep, data, fs::copy_options::recursive);
    // The last case moves the settings file to the server folder. Both places are reset, so that
    // the cases do not depend on their order.
    fs::remove(server + "KESTR32.INI");
    writeFile(install + "KESTR32.INI", ini);
    c.change();
    EXPECT_EQ(ReindexAllTables(folders), c.failure) << c.what;
  }
  // A reindex rebuilds a broken tag from the rows.
  EXPECT_EQ(rowsOf(data + "BCRECID.DBF").size(), 5u);
}

// The header: count at 4, header length at 8, record length at 10.
struct Header {
  std::uint32_t count;
  std::uint16_t headerLength, recordLength;
};

// The fields are copied one by one from their offsets, so padding in the struct does not matter.
// The numbers are stored low byte first and are taken as they are, which needs a little-endian
// machine.
Header headerOf(const std::string& path) {
  const std::string bytes = readFile(path);
  Header h{};
  std::memcpy(&h.count, bytes.data() + 4, 4);
  std::memcpy(&h.headerLength, bytes.data() + 8, 2);
  std::memcpy(&h.recordLength, bytes.data() + 10, 2);
  return h;
}

TEST_F(DbshapeReindex, TheHeaderRepairKeepsEveryWholeRecord) {
  const std::string path = data + "BCRECID.DBF";
  const std::string sound = readFile(path);
  const Header h = headerOf(path);
  const std::size_t records = h.headerLength + std::size_t{h.count} * h.recordLength;  // bytes up to the end mark
  // The one byte more is the end mark, 0x1A. The sizes in the cases below are all built on this.
  ASSERT_EQ(sound.size(), records + 1);
  // Takes the bytes by value, so the sound file stays unchanged for the other cases.
  auto withCount = [&](std::string bytes, std::uint32_t count) {
    std::memcpy(bytes.data() + 4, &count, 4);
    return bytes;
  };
  const std::string record = sound.substr(h.headerLength, h.recordLength);
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t count;
    std::size_t size;
  };
  // The length of the file decides, not the stored count. With five rows, a stored 6 goes back to
  // 5, and a sixth whole record behind them raises it to 6. In the last case two whole records and
  // 10 bytes follow: the count becomes 7 and the 10 bytes are cut off. Every result ends with one
  // end mark.
  const std::vector<Case> cases{
      {"sound", sound, h.count, sound.size()},
      {"count one too many, no end mark", withCount(sound.substr(0, records), h.count + 1), h.count, records + 1},
      {"no end mark", sound.substr(0, records), h.count, records + 1},
      {"5 bytes behind the end mark", sound + "ABCDE", h.count, records + 1},
      {"one more whole record", sound.substr(0, records) + record + "\x1a", h.count + 1, records + h.recordLength + 1},
      // A stale count below two whole records and a partial one: the whole
      // records stay, only the partial one goes.
      {"stale count and a partial record",
       withCount(sound.substr(0, records) + record + record + record.substr(0, 10), h.count),
       h.count + 2, records + 2 * std::size_t{h.recordLength} + 1},
  };
  EngineContext c4;
  for (const Case& c : cases) {
    writeFile(path, c.bytes);
    EXPECT_TRUE(RepairDbfHeader(c4, path)) << c.what;
    EXPECT_EQ(headerOf(path).count, c.count) << c.what;
    const std::string after = readFile(path);
    EXPECT_EQ(after.size(), c.size) << c.what;
    EXPECT_EQ(after.back(), '\x1a') << c.what;
    // Compares the original records byte for byte and leaves out the header, where the repair may
    // change the count.
    EXPECT_EQ(after.substr(h.headerLength, records - h.headerLength), sound.substr(h.headerLength, records - h.headerLength))
        << c.what;
  }
}

}  // namespace
}  // namespace dbshape::testing

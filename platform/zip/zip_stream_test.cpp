// Backup archives of many files: what we write opens in Python's zipfile and
// the other way round, progress and cancel, CRC failures, leftovers of a
// killed write, and the stored-name check.
#include "platform/zip/zip_stream.h"

#include "platform/testing/planted_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string and raises no error, so comparing with
// non-empty bytes also catches a missing file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Missing parent folders are made first, so a test can name a deep path directly. The stream is a
// temporary that closes at the end of its statement, so the bytes can be read back as soon as this
// returns.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Text that deflates, but not to nothing, so the write takes many steps.
std::string TableLikeBytes(std::size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated, while different
  // seeds keep the files of one archive distinct.
  std::mt19937 random(seed);
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    bytes += "CLAIM" + std::to_string(random() % 100000) + "  SMITH JOHN   " + std::to_string(random()) + "\r\n";
  }
  // The loop stops only after a whole record has reached or passed the wanted size, so the surplus
  // is cut to make the length exact.
  bytes.resize(size);
  return bytes;
}

// Runs a command; its output comes back.
bool RunCommand(const std::string& commandLine, std::string* output) {
  // mkstemp replaces the six X characters in place, so the array must be writable and holds the
  // real file name afterwards.
  char pattern[] = "/tmp/kestr-py-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) return false;
  ::close(fd);
  // The order of the redirections matters: standard output goes to the file first, then standard
  // error joins it there, so a Python traceback ends up in the output that a failed test prints.
  const std::string command = commandLine + " > " + pattern + " 2>&1";
  const int status = std::system(command.c_str());
  if (output) *output = ReadAll(pattern);
  std::remove(pattern);
  // Zero means that the shell ran and the command exited with 0. A failure to start it, a signal
  // or any other exit code counts as failure.
  return status == 0;
}

// Runs a Python snippet (no single quotes in it).
bool Python(const std::string& script, std::string* output = nullptr) {
  std::string ignored;
  // Inside single quotes the shell leaves newlines, double quotes and backslashes alone, so a
  // script of several lines arrives as written. A single quote in the script would end the
  // argument early.
  return RunCommand("python3 -c '" + script + "'", output ? output : &ignored);
}

// Gives each test its own new folder under /tmp and removes it afterwards, so archives, sources
// and leftovers of one test cannot be seen by another. The helpers build sources in that folder
// and run a whole write over them.
class ZipStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-zipstream-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The trailing slash lets the tests form paths by plain concatenation, as in folder +
    // "OUT.DBF".
    folder = std::string(pattern) + "/";
  }
  void TearDown() override { fs::remove_all(folder); }

  // The files of a small data folder and the stored names they go under.
  std::vector<std::pair<std::string, std::string>> DataFiles() {
    // Each pair is the stored name, then the source path relative to the test folder. The order
    // matters: tests expect entry i of the archive to be pair i, and use index 0 for BCCLAIM.DBF
    // and index 1 for B0001.LOG.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"datazen/BCCLAIM.DBF", "data/BCCLAIM.DBF"},
        {"datazen/XBCLOG/DETAIL/B0001.LOG", "data/XBCLOG/DETAIL/B0001.LOG"},
        {"winkestr/IMPUB92/MAPCNTLU.WIN", "server/IMPUB92/MAPCNTLU.WIN"},
        {"BACKMAP.TXT", "private/BACKMAP.TXT"},
        {"datazen/EMPTY.CTL", "data/EMPTY.CTL"},
    };
    unsigned seed = 1;
    for (const auto& [stored, source] : files) {
      // The sizes are 70000, 140000, 210000 and 280000 bytes, and the last file is empty. Even the
      // smallest non-empty one is larger than 64 KiB (65536 bytes), so it cannot be streamed in a
      // single piece, and the empty file covers an entry without data.
      WriteFile(folder + source, source == "data/EMPTY.CTL" ? std::string() : TableLikeBytes(70000 * seed, seed));
      ++seed;
    }
    return files;
  }

  bool WriteArchive(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& files,
                    const ZipProgress& progress, ZipError* error) {
    // The writer lives only for this call, so each early return abandons the write through its
    // destructor, and error keeps what the failing step reported.
    ZipArchiveWriter writer;
    if (!writer.Open(archive, error)) return false;
    for (const auto& [stored, source] : files) {
      if (!writer.Add(stored, folder + source, error)) return false;
    }
    return writer.Commit(progress, error);
  }

  std::string folder;
};

TEST_F(ZipStreamTest, WhatWeWriteAnIndependentReaderTestsAndListsAndWeReadBack) {
  const auto files = DataFiles();
  const std::string archive = folder + "KESTRPBK.ZIP";
  std::vector<int> seen;
  ZipError error;
  // The null second member leaves the cancel callback empty, so this write is never asked to stop.
  ASSERT_TRUE(WriteArchive(archive, files, {[&](int p) { seen.push_back(p); }, nullptr}, &error)) << error.message;
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  // Equal neighbours would pass this check; what it rules out is progress that goes backwards.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FALSE(fs::exists(ZipArchiveWriter::TemporaryPathOf(archive)));

  std::string output;
  ASSERT_TRUE(RunCommand("python3 -m zipfile -t " + archive, &output)) << output;
  // Python's test command names a bad entry in its text and prints "Done testing" in either case,
  // so the exit status alone is not enough: one string must be there and the other must not.
  EXPECT_NE(output.find("Done testing"), std::string::npos) << output;
  EXPECT_EQ(output.find("corrupted"), std::string::npos) << output;
  ASSERT_TRUE(Python("import zipfile\nfor i in zipfile.ZipFile(\"" + archive +
                         "\").infolist(): print(i.filename, i.file_size, i.compress_type)",
                     &output))
      << output;
  for (const auto& [stored, source] : files) {
    // The expected line for the first file is "datazen/BCCLAIM.DBF 70000 8", where 8 is the zip
    // method number of deflate. The empty file must be listed with that method too.
    const std::string line = stored + " " + std::to_string(fs::file_size(folder + source)) + " 8";
    EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
  }

  ZipArchiveReader reader;
  ASSERT_TRUE(reader.Open(archive, &error)) << error.message;
  ASSERT_EQ(reader.Entries().size(), files.size());
  // Entries are expected in the order they were added, which is why one index serves both lists.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ZipEntryInfo& entry = reader.Entries()[i];
    EXPECT_EQ(entry.name, files[i].first);
    EXPECT_EQ(entry.kind, ZipEntryKind::RegularFile);
    const std::string expected = ReadAll(folder + files[i].second);
    EXPECT_EQ(entry.size, expected.size());
    std::string streamed;
    // Keeps the size of the largest piece, to show that the reader holds to its 64 KiB limit while
    // the pieces still join up to the whole file.
    std::size_t largest = 0;
    ASSERT_TRUE(reader.StreamEntry(i, [&](std::string_view piece) {
      largest = std::max(largest, piece.size());
      streamed.append(piece);
      return true;
    }, &error)) << error.message;
    EXPECT_EQ(streamed, expected);
    EXPECT_LE(largest, 64u * 1024);
  }
  // Found with either separator and any case; extracted whole.
  const std::optional<std::size_t> detail = reader.Find("DATAZEN\\xbclog\\detail\\b0001.log");
  ASSERT_EQ(detail, std::optional<std::size_t>(1));
  EXPECT_EQ(reader.Find("datazen/NOPE.DBF"), std::nullopt);
  ASSERT_TRUE(reader.ExtractEntry(*detail, folder + "B0001.OUT", &error)) << error.message;
  EXPECT_EQ(ReadAll(folder + "B0001.OUT"), ReadAll(folder + "data/XBCLOG/DETAIL/B0001.LOG"));
}

// A backup holds every claim and patient: the archive, and every file a
// restore takes out of it, are owner and group only under the usual umask.
TEST_F(ZipStreamTest, ArchivesAndWhatIsTakenOutOfThemAreNotWorldReadable) {
  // Under this mask a file made with the common mode 0666 would end up as 0644, readable by
  // everyone. The missing access for others must therefore come from the modes the zip code sets
  // itself.
  const mode_t saved = ::umask(022);
  const std::string archive = folder + "KESTRCBK.ZIP";
  ZipError error;
  // The mask belongs to the whole process and an ASSERT leaves the test at once. The results are
  // therefore kept in variables and checked only after the old mask is back.
  const bool written = WriteArchive(archive, DataFiles(), {}, &error);
  ZipArchiveReader reader;
  // The chain stops at the first step that fails, so error still describes that step when it is
  // printed below.
  const bool extracted = written && reader.Open(archive, &error) && reader.ExtractEntry(0, folder + "OUT.DBF", &error);
  ::umask(saved);
  ASSERT_TRUE(written) << error.message;
  ASSERT_TRUE(extracted) << error.message;
  for (const std::string& path : {archive, folder + "OUT.DBF"}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & 0007, 0u) << path << " has mode " << std::oct << (st.st_mode & 0777);
    EXPECT_NE(st.st_mode & 0040, 0u) << path << ": the site's other users read it through the group";
  }
}

TEST_F(ZipStreamTest, ArchivesAnotherToolWritesOpenWithTheirKinds) {
  const std::string archive = folder + "OTHER.ZIP";
  // The four entries are a deflated file with a backslash in its name, an uncompressed file, a
  // folder and a symbolic link. The four backslashes here become two in the script and one in the
  // stored name. The link is marked by create_system 3, which is Unix, and by the mode 0120777 in
  // the upper 16 bits of the external attributes.
  const std::string script =
      "import zipfile\n"
      "z = zipfile.ZipFile(\"" + archive + "\", \"w\")\n"
      "z.writestr(zipfile.ZipInfo(\"datazen\\\\PATIENT.DBF\"), b\"patients\" * 1000, zipfile.ZIP_DEFLATED)\n"
      "z.writestr(\"datazen/STORED.DBF\", b\"stored bytes\", zipfile.ZIP_STORED)\n"
      "z.writestr(\"datazen/SUB/\", b\"\")\n"
      "link = zipfile.ZipInfo(\"datazen/LINK\")\n"
      "link.create_system = 3\n"
      "link.external_attr = 0o120777 << 16\n"
      "z.writestr(link, b\"/etc/passwd\")\n"
      "z.close()\n";
  std::string output;
  ASSERT_TRUE(Python(script, &output)) << output;
  ZipArchiveReader reader;
  ZipError error;
  ASSERT_TRUE(reader.Open(archive, &error)) << error.message;
  const auto& entries = reader.Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].kind, ZipEntryKind::RegularFile);
  EXPECT_EQ(entries[1].kind, ZipEntryKind::RegularFile);
  EXPECT_EQ(entries[2].kind, ZipEntryKind::Directory);
  EXPECT_EQ(entries[3].kind, ZipEntryKind::SymbolicLink);
  std::string data;
  ASSERT_TRUE(reader.StreamEntry(0, [&](std::string_view p) { return data.append(p), true; }, &error));
  // "patients" has 8 characters and is written 1000 times, which makes 8000 bytes once inflated.
  EXPECT_EQ(data.size(), 8000u);
  // The stored name has a backslash and capitals, so this match needs both the separator and the
  // case to be ignored.
  EXPECT_EQ(reader.Find("datazen/patient.dbf"), std::optional<std::size_t>(0));
  // Neither the folder nor the link passes the entry check, nor extracts.
  for (std::size_t i : {2u, 3u}) {
    std::string reason;
    EXPECT_FALSE(CheckStoredEntry(entries[i], &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(reader.ExtractEntry(i, folder + "OUT", &error));
    // Refusing the kind of an entry is reported as BadName, the same class as a refused name,
    // although both names here would be found by Find.
    EXPECT_EQ(error.kind, ZipErrorKind::BadName);
  }
  EXPECT_FALSE(fs::exists(folder + "OUT"));
}

TEST_F(ZipStreamTest, ACancelledOrFailedWriteKeepsTheOldArchiveAndLeavesNoTemporaryFile) {
  auto files = DataFiles();
  const std::string archive = folder + "KESTRPBK.ZIP";
  // The old content is deliberately no zip archive: a write must leave it alone without having to
  // understand it.
  WriteFile(archive, "the previous archive");
  const std::string before = ReadAll(archive);

  ZipError error;
  int last = 0;
  // The two callbacks work together: progress records the last percentage, and cancel answers true
  // once that is 50 or more. The stop thus falls in the middle of the compression, which the
  // bounds on last confirm below.
  EXPECT_FALSE(WriteArchive(archive, files, {[&](int p) { last = p; }, [&] { return last >= 50; }}, &error));
  EXPECT_EQ(error.kind, ZipErrorKind::Cancelled);
  EXPECT_GE(last, 50);
  EXPECT_LT(last, 100);
  EXPECT_EQ(ReadAll(archive), before);

  // A source that vanishes before the write fails it, naming its entry.
  ZipArchiveWriter writer;
  ASSERT_TRUE(writer.Open(archive, &error));
  ASSERT_TRUE(writer.Add("datazen/BCCLAIM.DBF", folder + "data/BCCLAIM.DBF", &error));
  // The source still exists here, so Add accepts it. It is removed before Commit, which is the
  // step that reads it, so the failure must come from there and carry the stored name, not the
  // source path.
  ASSERT_TRUE(writer.Add("datazen/GONE.DBF", folder + "data/EMPTY.CTL", &error));
  fs::remove(folder + "data/EMPTY.CTL");
  EXPECT_FALSE(writer.Commit({}, &error));
  // A source lost after Add is reported as OpenFailed, while one that is already absent when it is
  // added gives Missing.
  EXPECT_EQ(error.kind, ZipErrorKind::OpenFailed);
  EXPECT_EQ(error.entry, "datazen/GONE.DBF");
  EXPECT_EQ(ReadAll(archive), before);

  // An abandoned write too.
  {
    // Neither Commit nor Discard is called, so leaving the block makes the destructor do the
    // clean-up.
    ZipArchiveWriter abandoned;
    ASSERT_TRUE(abandoned.Open(archive, &error));
    ASSERT_TRUE(abandoned.Add("datazen/BCCLAIM.DBF", folder + "data/BCCLAIM.DBF", &error));
  }
  EXPECT_EQ(ReadAll(archive), before);
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(ZipStreamTest, TheNextWriteRemovesWhatAKilledWriteLeft) {
  DataFiles();
  const std::string archive = folder + "KESTRSBK.ZIP";
  const std::string temp = ZipArchiveWriter::TemporaryPathOf(archive);
  WriteFile(temp, "half an archive");
  // The suffix has six characters, like the XXXXXX pattern the zip library fills in, so it must be
  // removed. ".keep" has only four and must survive, which shows that the clean-up does not take
  // everything that starts with the temporary name.
  WriteFile(temp + ".a1B2c3", "the zip library's own temporary file");
  WriteFile(temp + ".keep", "not one of ours");
  ZipError error;
  ASSERT_TRUE(WriteArchive(archive, {{"datazen/BCCLAIM.DBF", "data/BCCLAIM.DBF"}}, {}, &error)) << error.message;
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_FALSE(fs::exists(temp + ".a1B2c3"));
  EXPECT_TRUE(fs::exists(temp + ".keep"));
  ZipArchiveReader reader;
  ASSERT_TRUE(reader.Open(archive, &error));
  EXPECT_EQ(reader.Entries().size(), 1u);
}

// A write killed anywhere (in each progress step, just before and just after
// its rename) leaves the previous archive byte for byte or the new one whole.
TEST_F(ZipStreamTest, AKilledWriteLeavesThePreviousArchiveOrTheWholeNewOne) {
  const auto files = DataFiles();
  const std::string archive = folder + "KESTRCBK.ZIP";
  const std::string previous = "the previous archive";
  // One point at which the child process kills itself; the name only labels failures.
  struct Kill {
    std::string name;
    int step;  // progress step, -1 before the rename, -2 after it
  };
  std::vector<Kill> kills;
  // A step kills at the first report that reaches or passes it, so a percentage that is skipped
  // still has its effect. Step 0 stops the write at its first report.
  for (int step : {0, 1, 10, 25, 50, 75, 99, 100}) kills.push_back({"at " + std::to_string(step) + " %", step});
  kills.push_back({"before the rename", -1});
  kills.push_back({"after the rename", -2});
  int old = 0, whole = 0;
  for (const Kill& k : kills) {
    SCOPED_TRACE(k.name);
    // Each round starts from the same old archive, while the temporary file of the round before is
    // left in place, so the next write also has to cope with it.
    WriteFile(archive, previous);
    // The write runs in a child because SIGKILL cannot be caught: no destructor or other clean-up
    // runs, just as when a real process is killed, and the parent stays alive to look at the
    // files.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ZipProgress progress;
      progress.progress = [&](int p) {
        // The test for k.step >= 0 is needed because each percentage is above -1 and -2, so
        // without it the two rename cases would die at their first progress report.
        if (p >= k.step && k.step >= 0) ::raise(SIGKILL);
      };
      progress.beforeRename = [&] {
        if (k.step == -1) ::raise(SIGKILL);
      };
      progress.afterRename = [&] {
        if (k.step == -2) ::raise(SIGKILL);
      };
      ZipError error;
      WriteArchive(archive, files, progress, &error);
      ::_exit(0);  // not killed: a failure of the test
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that gets through to _exit(0) was never killed, whether its write worked or failed.
    // Requiring SIGKILL proves that the chosen point was really reached.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    if (ReadAll(archive) == previous) {
      ++old;
      // The old archive is right for each case but the kill after the rename. This includes step
      // 100, so the final progress report has to come before the rename.
      EXPECT_NE(k.step, -2);
      continue;
    }
    ++whole;
    EXPECT_EQ(k.step, -2);
    // Being different from the old content is not enough: the new archive must open, list each
    // file and give back its bytes, or a half-written one could pass.
    ZipArchiveReader reader;
    ZipError error;
    ASSERT_TRUE(reader.Open(archive, &error)) << error.message;
    ASSERT_EQ(reader.Entries().size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::string bytes;
      ASSERT_TRUE(reader.StreamEntry(*reader.Find(files[i].first),
                                     [&](std::string_view piece) {
                                       bytes.append(piece);
                                       return true;
                                     },
                                     &error))
          << error.message;
      EXPECT_EQ(bytes, ReadAll(folder + files[i].second)) << files[i].first;
    }
  }
  EXPECT_EQ(whole, 1);
  // Eight progress steps and two rename points make ten kills: one leaves the new archive and nine
  // leave the old one.
  EXPECT_EQ(old, static_cast<int>(kills.size()) - 1);
  // What the killed writes left beside it goes with the next one.
  ZipError error;
  ASSERT_TRUE(WriteArchive(archive, files, {}, &error)) << error.message;
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(ZipStreamTest, SourcesThatAreNoRegularFilesAreRefused) {
  DataFiles();
  // The link points to a good regular file, so the refusal below can only be due to the link
  // itself and not to its target.
  fs::create_symlink(folder + "data/BCCLAIM.DBF", folder + "data/LINK.DBF");
  ZipArchiveWriter writer;
  ZipError error;
  ASSERT_TRUE(writer.Open(folder + "A.ZIP", &error));
  struct Case {
    std::string stored, source;
    ZipErrorKind kind;
  };
  // The first three cases have a valid stored name and an unsuitable source; the last has a good
  // source and a name that climbs out of its root.
  const Case cases[] = {
      {"datazen/LINK.DBF", folder + "data/LINK.DBF", ZipErrorKind::BadName},
      {"datazen/XBCLOG", folder + "data/XBCLOG", ZipErrorKind::BadName},
      {"datazen/MISSING.DBF", folder + "data/MISSING.DBF", ZipErrorKind::Missing},
      {"../BCCLAIM.DBF", folder + "data/BCCLAIM.DBF", ZipErrorKind::BadName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_FALSE(writer.Add(c.stored, c.source, &error));
    EXPECT_EQ(error.kind, c.kind);
  }
  // The refusals before this must not spoil the writer: a good file can still be added to it.
  ASSERT_TRUE(writer.Add("datazen/BCCLAIM.DBF", folder + "data/BCCLAIM.DBF", &error));
  // This is the name just added, in other case and with the other separator. It counts as a
  // duplicate and is refused, so the count stays at 1.
  EXPECT_FALSE(writer.Add("DATAZEN\\bcclaim.dbf", folder + "data/BCCLAIM.DBF", &error));
  EXPECT_EQ(writer.Count(), 1u);
}

// A backup reads the data folder's files at its commit, well after they
// were added: a FIFO, or a link to one or to /dev/zero, put at a name in
// between fails that entry at once, and what stood at the temporary's name
// is never written through.
TEST_F(ZipStreamTest, APlantAtAnAddedSourcesNameFailsTheCommitAtOnce) {
  using platform::testing::Plant;
  DataFiles();
  const platform::testing::Outside outside(folder + "outside");
  for (const Plant plant : {Plant::fifo, Plant::linkToFifo, Plant::linkToDevZero}) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    const std::string source = folder + "data/PLANTED.DBF";
    // This removes a link itself, not what it points to. If the plant stayed, WriteFile would
    // write through the link or wait on a FIFO that nobody reads. In the first round there is
    // nothing to remove, which is no error.
    fs::remove(source);  // the last case's plant
    WriteFile(source, "table bytes");
    // The codes tell the outcomes apart: 2 means that the set-up failed, 1 that the commit wrongly
    // succeeded, and 0 that it failed as it should. No value at all means that the deadline
    // passed.
    const auto code = platform::testing::RunWithDeadline([&] {
      ZipArchiveWriter writer;
      ZipError error;
      if (!writer.Open(folder + "B.ZIP", &error) || !writer.Add("datazen/PLANTED.DBF", source, &error)) return 2;
      // The swap comes after Add has accepted a regular file, so only a check made while Commit
      // opens the source can notice it.
      platform::testing::PlantAt(source, plant, outside);
      return writer.Commit({}, &error) ? 1 : 0;
    });
    ASSERT_TRUE(code.has_value()) << "the commit did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(fs::exists(folder + "B.ZIP"));
    EXPECT_TRUE(outside.Unchanged());
  }
}

// Flips one byte in the middle of the named entry's data.
void FlipByteOf(const std::string& archive, const std::string& name) {
  std::string bytes = ReadAll(archive);
  const std::size_t header = bytes.find("PK\x03\x04");
  // Searching on from the first local header finds the name there and not in the central
  // directory, which stands at the end of the archive. If no header is found the search starts
  // past the end and fails too, so the assertion below covers both.
  const std::size_t at = bytes.find(name, header);
  ASSERT_NE(at, std::string::npos);
  // The entry's data follows the name in the local header, after an optional extra field. With no
  // extra field this is offset 40 of the data: in "0123456789" repeated, the character 0 (0x30),
  // which becomes 0x10. The length stays the same, so only the content is damaged.
  bytes[at + name.size() + 40] ^= 0x20;
  WriteFile(archive, bytes);
}

TEST_F(ZipStreamTest, AFlippedByteFailsTheEntryWithAClearError) {
  const std::string stored = folder + "STORED.ZIP";
  std::string output;
  ASSERT_TRUE(Python("import zipfile\nz = zipfile.ZipFile(\"" + stored +
                         "\", \"w\")\nz.writestr(\"datazen/BCCLAIM.DBF\", b\"0123456789\" * 100, zipfile.ZIP_STORED)\n"
                         "z.close()\n",
                     &output))
      << output;
  FlipByteOf(stored, "datazen/BCCLAIM.DBF");
  const auto files = DataFiles();
  const std::string deflated = folder + "DEFLATED.ZIP";
  ZipError error;
  ASSERT_TRUE(WriteArchive(deflated, {files[0]}, {}, &error));
  FlipByteOf(deflated, "datazen/BCCLAIM.DBF");

  // Both archives still open because their directories are untouched; the damage shows only when
  // the data is read. In the uncompressed entry just the CRC can reveal it, so its message must
  // say so. Deflated data may already fail to inflate, so there the wording is left open.
  for (const std::string& archive : {stored, deflated}) {
    SCOPED_TRACE(archive);
    ZipArchiveReader reader;
    ASSERT_TRUE(reader.Open(archive, &error)) << error.message;
    EXPECT_FALSE(reader.StreamEntry(0, [](std::string_view) { return true; }, &error));
    EXPECT_EQ(error.kind, ZipErrorKind::Damaged);
    EXPECT_EQ(error.entry, "datazen/BCCLAIM.DBF");
    EXPECT_NE(error.message.find("datazen/BCCLAIM.DBF"), std::string::npos) << error.message;
    if (archive == stored) {
      EXPECT_NE(error.message.find("CRC"), std::string::npos) << error.message;
    }
    // Nothing is left where the extract was to go.
    EXPECT_FALSE(reader.ExtractEntry(0, folder + "OUT.DBF", &error));
    EXPECT_FALSE(fs::exists(folder + "OUT.DBF"));
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
  }
}

TEST(StoredNameTest, RefusesNamesThatLeaveTheirRootAndSplitsTheRest) {
  struct Case {
    std::string name;
    bool allowed;
  };
  // A trailing separator counts as an empty last component, so "datazen/" is refused like "a//b".
  // "c:x" is refused for its drive letter even without a separator. "..x" is allowed because only
  // a component that is exactly ".." climbs.
  const Case cases[] = {
      {"../x", false},
      {"/etc/x", false},
      {"\\etc\\x", false},
      {"C:\\x", false},
      {"c:x", false},
      {"datazen\\..\\..\\x", false},
      {"datazen/sub/..", false},
      {"a//b", false},
      {"datazen/", false},
      {"", false},
      {std::string("datazen/a\x01.DBF"), false},
      {std::string("datazen/a\n.DBF"), false},
      {std::string("datazen/a\x7F.DBF"), false},
      {"datazen/BCCLAIM.DBF", true},
      {"datazen\\XBCLOG\\DETAIL\\B0001.LOG", true},
      {"BACKMAP.TXT", true},
      {"winkestr/ansi997/ackub92/archive/..x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    const auto parts = CheckStoredName(c.name, &reason);
    EXPECT_EQ(parts.has_value(), c.allowed) << reason;
    if (!c.allowed) {
      EXPECT_FALSE(reason.empty());
    }
  }
  // Both separators are mixed in one name to show that they split alike and that the components
  // keep their order and case.
  EXPECT_EQ(CheckStoredName("datazen\\XBCLOG/DETAIL\\B0001.LOG"),
            (std::vector<std::string>{"datazen", "XBCLOG", "DETAIL", "B0001.LOG"}));
  ZipEntryInfo entry;
  // The name is a valid one, so each refusal in the loop comes from the kind alone, and the same
  // entry passes once it is a regular file.
  entry.name = "datazen/SUB";
  for (ZipEntryKind kind : {ZipEntryKind::Directory, ZipEntryKind::SymbolicLink, ZipEntryKind::Other}) {
    entry.kind = kind;
    EXPECT_FALSE(CheckStoredEntry(entry));
  }
  entry.kind = ZipEntryKind::RegularFile;
  EXPECT_TRUE(CheckStoredEntry(entry));
}

}  // namespace
}  // namespace platform

/*
 * Checks the profile reader and writer at three levels: documents parsed from literal text,
 * one-shot calls on real files in a scratch folder, and several processes changing one file. The
 * in-memory tests feed tables of byte strings through fromText and compare exact answers or the
 * whole of text(), so a stray byte anywhere shows. The file tests write a starting file, set its
 * mode or links, make a call, then look at the bytes on disk and at what else is left in the
 * folder. Checks that depend on permissions root would ignore run in an unprivileged child. The
 * last tests fork writers to show that the lock file keeps changes from being lost and is freed
 * when its holder dies.
 */
#include "platform/profile/profile.h"

#include "platform/testing/planted_files.h"
#include "platform/testing/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::IniDocument;
using platform::ProfileResult;
using platform::ProfileStatus;

// Owns a fresh folder for one test and removes it with its contents at the end of the scope. Paths
// handed out by file() are plain strings and mean nothing once the object is gone.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and path_
    // takes the finished name from the same string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestr-profile-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    // mkdtemp makes the folder with mode 0700, which would keep a child running as another user
    // from reaching the files inside.
    chmod(path_.c_str(), 0755);  // reachable for the unprivileged child below
  }
  ~TempFolder() {
    std::error_code ec;
    // Entries can only be removed from a folder its owner may write and search. This restores the
    // top folder only, so a test that locks a subfolder has to unlock it itself. The error_code
    // forms keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Binary mode keeps CR LF and LF exactly as given, and trunc drops any earlier contents. The
// stream closes on return, so a chmod, stat or read that follows sees the finished file.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Returns the raw bytes. A file that cannot be opened gives an empty string, the same as an empty
// file, so existence has to be checked separately.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The folder's files but the writers' lock files, which stay.
std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename();
    // Drops names such as ".KESTR32.INI.lock" but keeps temporary names, which also start with a
    // dot but end in ".tmp", so a leftover from a rewrite shows up in the list. The order of a
    // directory listing is unspecified; callers here expect a single name.
    if (!(name.front() == '.' && name.size() > 5 && name.ends_with(".lock"))) names.push_back(name);
  }
  return names;
}

using platform::testing::runUnprivileged;

// ---------------------------------------------------------------- reading

struct ReadCase {
  // Printed when the row fails; all rows share one loop, so this label is what identifies the row.
  const char* what;
  std::string text;
  std::string section;
  std::string key;
  std::string defaultValue;
  std::size_t bufferSize;
  std::string expected;
};

// Each row is parsed on its own and read once with readString. Where a value should be found, the
// default differs from the expected text, so falling back to the default by mistake cannot pass.
TEST(ProfileRead, ValuesFollowThePlatformRules) {
  const std::string v2047(2047, 'x');
  // 2,047 times 'y' and one 'Z', 2,048 characters in all. A buffer of 2048 keeps 2,047, so exactly
  // the 'Z' must go; a cut one character too late would let it through.
  const std::string v2048 = std::string(2047, 'y') + "Z";
  const std::string v32767(32767, 'r');
  // The row with buffer 4 fixes the order of the steps: "abcd" in quotes is stripped to abcd and
  // then cut to abc, while cutting first would leave the opening quote and ab. The Skip271 rows
  // show both directions of the trailing-blank rule: the name with a blank needs that exact
  // spelling, the name without one takes whichever entry comes first.
  const std::vector<ReadCase> cases = {
      {"plain", "[General]\r\nKey=abc\r\n", "General", "Key", "d", 2048, "abc"},
      {"section and key ignore case", "[GENERAL]\r\nkEY=abc\r\n", "general", "KEY", "d", 2048, "abc"},
      {"blanks around key and value", "[General]\r\n  Key \t=  a b  \r\n", "General", "Key", "d", 2048, "a b"},
      {"blanks around the section name", "[ General ]\r\nKey=1\r\n", " General", "Key", "d", 2048, "1"},
      {"first matching key wins", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "d", 2048, "1"},
      {"first matching section wins", "[S]\r\nA=1\r\n[s]\r\nA=2\r\nB=3\r\n", "S", "A", "d", 2048, "1"},
      {"later section of the same name is never read", "[S]\r\nA=1\r\n[s]\r\nB=3\r\n", "S", "B", "d", 2048, "d"},
      {"double quotes stripped", "[S]\r\nK=\"  a  \"\r\n", "S", "K", "d", 2048, "  a  "},
      {"single quotes stripped", "[S]\r\nK='x'\r\n", "S", "K", "d", 2048, "x"},
      {"only one pair stripped", "[S]\r\nK=\"\"x\"\"\r\n", "S", "K", "d", 2048, "\"x\""},
      {"mismatched quotes kept", "[S]\r\nK=\"x'\r\n", "S", "K", "d", 2048, "\"x'"},
      {"inner quotes kept", "[S]\r\nK=\"a\" /b\r\n", "S", "K", "d", 2048, "\"a\" /b"},
      {"lone quote kept", "[S]\r\nK=\"\r\n", "S", "K", "d", 2048, "\""},
      {"empty value is not the default", "[S]\r\nK=\r\n", "S", "K", "d", 2048, ""},
      {"value keeps later equals signs", "[S]\r\nK=a=b\r\n", "S", "K", "d", 2048, "a=b"},
      {"missing key gives the default", "[S]\r\nK=1\r\n", "S", "Other", "dflt", 2048, "dflt"},
      {"missing section gives the default", "[S]\r\nK=1\r\n", "T", "K", "dflt", 2048, "dflt"},
      {"default loses trailing blanks", "", "S", "K", "  d  ", 2048, "  d"},
      {"LF-only file", "[S]\nK=lf\n[T]\nK=t\n", "T", "K", "d", 2048, "t"},
      {"last line without line end", "[S]\r\nK=end", "S", "K", "d", 2048, "end"},
      {"comment line is not a key", "[S]\r\n;K=1\r\nK=2\r\n", "S", ";K", "d", 2048, "d"},
      {"comment does not hide the key", "[S]\r\n;K=1\r\nK=2\r\n", "S", "K", "d", 2048, "2"},
      {"keys before any section are not read", "K=0\r\n[S]\r\n", "", "K", "d", 2048, "d"},
      {"line without equals sign is no key", "[S]\r\nK\r\n", "S", "K", "d", 2048, "d"},
      {"header without closing bracket", "[S\r\nK=1\r\n", "S", "K", "d", 2048, "1"},
      {"text after the bracket ignored", "[S] ; note\r\nK=1\r\n", "S", "K", "d", 2048, "1"},
      {"byte-order mark before the first header", "\xEF\xBB\xBF[S]\r\nK=1\r\n", "S", "K", "d", 2048, "1"},
      {"Windows-1252 bytes pass through", "[S]\r\nK=Kestr\x99 \xA9\r\n", "S", "K", "d", 2048, "Kestr\x99 \xA9"},
      // Keys whose name ends in a blank.
      {"trailing-blank key written with its blank", "[G]\r\nSkip271 =0\r\n", "G", "Skip271 ", "1", 2048, "0"},
      {"trailing-blank key is not the key without it", "[G]\r\nSkip271=0\r\n", "G", "Skip271 ", "1", 2048, "1"},
      {"trailing blank prefers the exact spelling", "[G]\r\nSkip271=0\r\nSkip271 =2\r\n", "G", "Skip271 ", "1", 2048, "2"},
      {"plain name takes the first trimmed match", "[G]\r\nSkip271 =2\r\nSkip271=0\r\n", "G", "Skip271", "1", 2048, "2"},
      // The buffer cut.
      {"2047 characters fit a 2048 buffer", "[S]\r\nK=" + v2047 + "\r\n", "S", "K", "d", 2048, v2047},
      {"2048 characters are cut to 2047", "[S]\r\nK=" + v2048 + "\r\n", "S", "K", "d", 2048, v2048.substr(0, 2047)},
      {"long buffer keeps 32767", "[S]\r\nK=" + v32767 + "x\r\n", "S", "K", "d", 32768, v32767},
      {"cut applies after quote stripping", "[S]\r\nK=\"abcd\"\r\n", "S", "K", "d", 4, "abc"},
      {"cut applies to the default", "", "S", "K", "abcdef", 3, "ab"},
      {"buffer of one gives empty", "[S]\r\nK=abc\r\n", "S", "K", "d", 1, ""},
      {"buffer of zero gives empty", "[S]\r\nK=abc\r\n", "S", "K", "d", 0, ""},
  };
  for (const ReadCase& c : cases) {
    IniDocument doc = IniDocument::fromText(c.text);
    EXPECT_EQ(doc.readString(c.section, c.key, c.defaultValue, c.bufferSize), c.expected) << c.what;
  }
}

// value() separates an entry with nothing after its '=' (an empty string) from a missing key or
// section (nullopt). A section with no entries, like Bare, still exists for hasSection.
TEST(ProfileRead, ValueTellsMissingFromEmpty) {
  IniDocument doc = IniDocument::fromText("[S]\r\nEmpty=\r\n[Bare]\r\n");
  EXPECT_EQ(doc.value("S", "Empty"), std::optional<std::string>(""));
  EXPECT_EQ(doc.value("S", "None"), std::nullopt);
  EXPECT_EQ(doc.value("Nope", "Empty"), std::nullopt);
  EXPECT_TRUE(doc.hasKey("s", "EMPTY"));
  EXPECT_TRUE(doc.hasSection("bare"));
  EXPECT_FALSE(doc.hasSection("Nope"));
}

TEST(ProfileRead, SectionListings) {
  // Mixes what the listings must skip (an entry before the first header, a comment, a line without
  // '=') with what they must keep (a duplicate key), and repeats the section name later in another
  // case.
  IniDocument doc = IniDocument::fromText(
      "Loose=1\r\n[DATAZEN]\r\n; comment\r\nBCCLAIM.DBF=0\r\n  HCPCS.DBF = 1 \r\nnot a key\r\n"
      "XBCLOG\\*.*=\r\nbcclaim.dbf='dup'\r\n[Install]\r\n[datazen]\r\nLATER=1\r\n[WINKESTR]\r\n");
  // The second header, [datazen], adds no name of its own because names are compared without case
  // and the first spelling stays. Its LATER key is likewise absent from the key list below.
  EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"DATAZEN", "Install", "WINKESTR"}));
  EXPECT_EQ(doc.sectionKeys("DataZen"),
            (std::vector<std::string>{"BCCLAIM.DBF", "HCPCS.DBF", "XBCLOG\\*.*", "bcclaim.dbf"}));
  // Index for index the same entries as sectionKeys, with values as a read gives them: "
  // HCPCS.DBF = 1 " becomes "HCPCS.DBF=1" and the quotes around dup are gone.
  EXPECT_EQ(doc.sectionLines("DATAZEN"),
            (std::vector<std::string>{"BCCLAIM.DBF=0", "HCPCS.DBF=1", "XBCLOG\\*.*=", "bcclaim.dbf=dup"}));
  // An empty section and a missing one both list as empty; hasSection is what tells them apart.
  EXPECT_TRUE(doc.sectionKeys("Install").empty());
  EXPECT_TRUE(doc.sectionLines("Missing").empty());
  auto entries = doc.sectionEntries("datazen");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"HCPCS.DBF", "1"}));
}

// ---------------------------------------------------------------- writing

struct WriteCase {
  const char* what;
  std::string before;
  // Applied to the document parsed from before. It may carry expectations of its own, such as the
  // result of removeKey or the state of modified().
  std::function<void(IniDocument&)> edit;
  std::string after;
};

TEST(ProfileWrite, KeepsEveryOtherLineByteForByte) {
  // Builds the edit for rows that set one value. The inner lambda copies the three strings because
  // it runs long after this call has returned. A failed ASSERT leaves only that lambda, so the
  // row's text is still compared.
  auto set = [](std::string s, std::string k, std::string v) {
    return [=](IniDocument& d) { ASSERT_TRUE(d.setValue(s, k, v).ok()); };
  };
  // In the first row everything up to '=' stays, giving "  Key =new", and " old ;x" goes as a
  // whole since ';' starts a comment only at the beginning of a line. A new key follows the
  // section's last entry rather than its last line, so the "; about B" comment stays next to [B].
  // Erasing [A] takes "; a" along, as a section's lines run up to the next header.
  const std::vector<WriteCase> cases = {
      {"replace in place keeps the key's spelling",
       "; head\r\n[General]\r\n  Key = old ;x\r\nOther=1\r\n", set("general", "KEY", "new"),
       "; head\r\n[General]\r\n  Key =new\r\nOther=1\r\n"},
      {"replace the first of two", "[S]\r\nK=1\r\nK=2\r\n", set("S", "K", "9"), "[S]\r\nK=9\r\nK=2\r\n"},
      {"new key after the section's last key, before blank and comment",
       "[A]\r\nX=1\r\n; about B\r\n\r\n[B]\r\nY=2\r\n", set("A", "New", "v"),
       "[A]\r\nX=1\r\nNew=v\r\n; about B\r\n\r\n[B]\r\nY=2\r\n"},
      {"new key in an empty section goes after the header", "[A]\r\n\r\n[B]\r\n", set("a", "K", "v"),
       "[A]\r\nK=v\r\n\r\n[B]\r\n"},
      {"new key in the first section of the name", "[A]\r\nX=1\r\n[B]\r\n[a]\r\nZ=1\r\n", set("A", "K", "v"),
       "[A]\r\nX=1\r\nK=v\r\n[B]\r\n[a]\r\nZ=1\r\n"},
      {"new section at the end of a file without final line end", "[A]\r\nX=1", set("B", "K", "v"),
       "[A]\r\nX=1\r\n[B]\r\nK=v\r\n"},
      {"new key at the end of a file without final line end", "[A]\r\nX=1", set("A", "K", "v"),
       "[A]\r\nX=1\r\nK=v\r\n"},
      {"LF file gets LF lines", "[A]\nX=1\n", set("A", "K", "v"), "[A]\nX=1\nK=v\n"},
      {"new file gets CR LF", "", set("General", "K", "v"), "[General]\r\nK=v\r\n"},
      {"trailing-blank key keeps its blank", "[G]\r\n", set("G", "Skip271 ", "1"), "[G]\r\nSkip271 =1\r\n"},
      {"trailing-blank key leaves the trimmed spelling alone", "[G]\r\nSkip271=0\r\n", set("G", "Skip271 ", "1"),
       "[G]\r\nSkip271=0\r\nSkip271 =1\r\n"},
      {"value with edge blanks is quoted", "[S]\r\n", set("S", "K", " a "), "[S]\r\nK=\" a \"\r\n"},
      {"value with its own quotes is quoted", "[S]\r\n", set("S", "K", "'x'"), "[S]\r\nK=\"'x'\"\r\n"},
      {"inner quotes need no quoting", "[S]\r\n", set("S", "K", "\"a\" b"), "[S]\r\nK=\"a\" b\r\n"},
      {"delete removes every entry of the name in the first section",
       "[S]\r\nK=1\r\n;c\r\n k =2\r\nL=3\r\n[s]\r\nK=4\r\n", [](IniDocument& d) { EXPECT_TRUE(d.removeKey("S", "K")); },
       "[S]\r\n;c\r\nL=3\r\n[s]\r\nK=4\r\n"},
      {"delete of a trailing-blank key removes only its own spelling",
       "[S]\r\nK=1\r\n k =2\r\n", [](IniDocument& d) { EXPECT_TRUE(d.removeKey("S", "K ")); }, "[S]\r\nK=1\r\n"},
      {"delete of a missing key changes nothing", "[S]\r\nK=1\r\n",
       [](IniDocument& d) { EXPECT_FALSE(d.removeKey("S", "X")); EXPECT_FALSE(d.modified()); }, "[S]\r\nK=1\r\n"},
      {"erase removes every section of the name with its lines",
       "[A]\r\nX=1\r\n; a\r\n[B]\r\nY=1\r\n[a]\r\nZ=1\r\n[C]\r\n", [](IniDocument& d) { EXPECT_TRUE(d.eraseSection("A")); },
       "[B]\r\nY=1\r\n[C]\r\n"},
      {"erase then write again", "[A]\r\nX=1\r\n[B]\r\n",
       [](IniDocument& d) { d.eraseSection("a"); ASSERT_TRUE(d.setValue("A", "Y", "2").ok()); },
       "[B]\r\n[A]\r\nY=2\r\n"},
      {"add section only when missing", "[A]\r\n",
       [](IniDocument& d) { ASSERT_TRUE(d.addSection("a").ok()); ASSERT_TRUE(d.addSection("B").ok()); },
       "[A]\r\n[B]\r\n"},
      {"delete then add goes after the last live key", "[S]\r\nA=1\r\nB=2\r\n\r\n",
       [](IniDocument& d) { d.removeKey("S", "B"); ASSERT_TRUE(d.setValue("S", "C", "3").ok()); },
       "[S]\r\nA=1\r\nC=3\r\n\r\n"},
      {"unchanged value is no change", "[S]\r\nK=v\r\n",
       [](IniDocument& d) { ASSERT_TRUE(d.setValue("S", "K", "v").ok()); EXPECT_FALSE(d.modified()); },
       "[S]\r\nK=v\r\n"},
  };
  for (const WriteCase& c : cases) {
    IniDocument doc = IniDocument::fromText(c.before);
    c.edit(doc);
    EXPECT_EQ(doc.text(), c.after) << c.what;
  }
}

TEST(ProfileWrite, WrittenValuesReadBackUnchanged) {
  // Covers what a plain write would alter on reading: edge blanks and surrounding quote pairs. The
  // 3,000-character value is longer than the default read buffer and comes back whole because
  // value(), unlike readString, does not cut.
  const std::vector<std::string> values = {"", "plain", " lead", "trail\t", "\"q\"", "'q'", "\"", "a\"b\"",
                                           "x=y", "; not a comment", std::string(3000, 'w')};
  IniDocument doc;
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(doc.setValue("S", "K" + std::to_string(i), values[i]).ok());
  }
  // Goes through text() and a new parse, so the check is on the written bytes and not on what the
  // edited document remembers.
  IniDocument reread = IniDocument::fromText(doc.text());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(reread.value("S", "K" + std::to_string(i)), values[i]) << i;
  }
}

TEST(ProfileWrite, RefusesWhatTheFormatCannotHold) {
  struct Bad {
    std::string section, key, value;
  };
  // Each of these would be read back as something else. Key "K=" with value v gives "K==v", read
  // as key K with value "=v"; section "A]B" would read as A; a key starting with '[' or ';' would
  // turn the line into a header or a comment; a line break in the value would start a line of its
  // own, such as a second entry B=1.
  const std::vector<Bad> cases = {
      {"", "K", "v"},       {"  ", "K", "v"},    {"A]B", "K", "v"},  {"A\nB", "K", "v"},
      {"S", "", "v"},       {"S", "  ", "v"},    {"S", "K=", "v"},   {"S", "[K", "v"},
      {"S", ";K", "v"},     {"S", "K\r", "v"},   {"S", "K", "a\r\nB=1"}, {"S", "K", "\n[X]"},
  };
  IniDocument doc = IniDocument::fromText("[S]\r\nK=1\r\n");
  for (const Bad& c : cases) {
    ProfileResult r = doc.setValue(c.section, c.key, c.value);
    EXPECT_EQ(r.status, ProfileStatus::invalidArgument) << c.section << "|" << c.key << "|" << c.value;
    EXPECT_FALSE(r.message.empty());
  }
  EXPECT_EQ(doc.addSection("x]").status, ProfileStatus::invalidArgument);
  // A refusal has to come before any change: after all the bad calls the text is the same and the
  // document does not count as modified.
  EXPECT_EQ(doc.text(), "[S]\r\nK=1\r\n");
  EXPECT_FALSE(doc.modified());
}

// Many edits on one document: the in-memory answers must equal those of the
// text it would save.
TEST(ProfileWrite, ManyEditsStayConsistentWithTheSavedText) {
  IniDocument doc = IniDocument::fromText("; site\r\n[General]\r\nA=1\r\n\r\n[Claim]\r\n; rules\r\n");
  for (int i = 0; i < 3000; ++i) {
    // Spreads the edits over General, Claim (addressed in lower case) and Sect0 to Sect6, which
    // come into being with their first key.
    std::string section = i % 3 == 0 ? "General" : (i % 3 == 1 ? "claim" : "Sect" + std::to_string(i % 7));
    ASSERT_TRUE(doc.setValue(section, "Key" + std::to_string(i), std::to_string(i * 7)).ok());
    // Key i/2 may never have been put in this section, so the result is ignored; removing nothing
    // is part of the mix. The rewrite of key i/3 below likewise either replaces an entry or adds
    // one.
    if (i % 5 == 0) doc.removeKey(section, "Key" + std::to_string(i / 2));
    if (i % 11 == 0) {
      ASSERT_TRUE(doc.setValue(section, "Key" + std::to_string(i / 3), "re").ok());
    }
    // Sect3 comes back later in the loop, first at i = 2012 (2012 % 3 is 2 and 2012 % 7 is 3), so
    // the test also covers a section created again after its erasure.
    if (i == 2000) doc.eraseSection("Sect3");
  }
  IniDocument reread = IniDocument::fromText(doc.text());
  EXPECT_EQ(reread.text(), doc.text());
  EXPECT_EQ(reread.sectionNames(), doc.sectionNames());
  for (const std::string& section : doc.sectionNames()) {
    EXPECT_EQ(reread.sectionLines(section), doc.sectionLines(section)) << section;
  }
  for (int i = 0; i < 3000; ++i) {
    // Compares missing keys too: both sides must then give nullopt. Sect3 is among the four
    // because it was erased and made again.
    for (const char* section : {"General", "Claim", "Sect1", "Sect3"}) {
      std::string key = "Key" + std::to_string(i);
      ASSERT_EQ(reread.value(section, key), doc.value(section, key)) << section << key;
    }
  }
  EXPECT_EQ(doc.readString("General", "A", ""), "1");
  // At i = 0 all three steps hit Key0: it is set to 0, removed, then written again as "re". It
  // goes after A=1, the last entry left, and ahead of the blank line, and no later step touches
  // it.
  EXPECT_TRUE(doc.text().starts_with("; site\r\n[General]\r\nA=1\r\nKey0=re\r\n"));
}

// ---------------------------------------------------------------- files

TEST(ProfileFile, MissingFileReadsAsDefaultsAndWriteCreatesIt) {
  TempFolder tmp;
  const std::string path = tmp.file("KESTR32.INI");
  ProfileResult r;
  EXPECT_EQ(platform::readProfileString(path, "General", "K", "dflt", 2048, &r), "dflt");
  EXPECT_EQ(r.status, ProfileStatus::missing);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(platform::readProfileSectionNames(path).empty());

  // A missing file loads as an empty document and counts as ok. Erasing and deleting then change
  // nothing, and editFile returns before saving when modified() is false.
  EXPECT_TRUE(platform::eraseProfileSection(path, "General").ok());
  EXPECT_TRUE(platform::writeProfileString(path, "General", "K", std::nullopt).ok());
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing to change creates no file";

  ASSERT_TRUE(platform::writeProfileString(path, "General", "K", "v").ok());
  ASSERT_TRUE(platform::writeProfileString(path, "Claim", "R", "x").ok());
  EXPECT_EQ(readFile(path), "[General]\r\nK=v\r\n[Claim]\r\nR=x\r\n");
  EXPECT_EQ(platform::readProfileString(path, "general", "k", "", 2048, &r), "v");
  EXPECT_EQ(r.status, ProfileStatus::ok);
  EXPECT_EQ(platform::readProfileSectionKeys(path, "Claim"), std::vector<std::string>{"R"});
  EXPECT_EQ(platform::readProfileSectionLines(path, "Claim"), std::vector<std::string>{"R=x"});

  ASSERT_TRUE(platform::writeProfileString(path, "General", "K", std::nullopt).ok());
  ASSERT_TRUE(platform::eraseProfileSection(path, "claim").ok());
  // Deleting the last key keeps its header, while erasing a section takes the header as well.
  EXPECT_EQ(readFile(path), "[General]\r\n");
  EXPECT_EQ(folderEntries(tmp.path()), std::vector<std::string>{"KESTR32.INI"}) << "no temporary file left";
}

TEST(ProfileFile, RewriteReplacesTheFileAndKeepsItsMode) {
  TempFolder tmp;
  const std::string path = tmp.file("BCPREP.CTL");
  const std::string original = "; switches\nCreate_01_on_Payer_Break=YES\n[PREPARE]\nX=1\n";
  writeFile(path, original);
  // 0640 differs from what a new file would usually get (0666 under umask 022 gives 0644), so the
  // check below fails if the old mode is not carried over to the temporary file.
  chmod(path.c_str(), 0640);
  struct stat before {};
  stat(path.c_str(), &before);

  ASSERT_TRUE(platform::writeProfileString(path, "prepare", "Y", "2").ok());
  EXPECT_EQ(readFile(path), original + "Y=2\n");
  struct stat after {};
  stat(path.c_str(), &after);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // Both files exist at the moment of the rename, so they cannot share an inode number; an
  // in-place rewrite would have kept the old one.
  EXPECT_NE(after.st_ino, before.st_ino) << "written as a new file renamed over the old one";
}

TEST(ProfileFile, WriteThroughALinkReplacesItsTarget) {
  TempFolder tmp;
  const std::string target = tmp.file("real.ini");
  const std::string link = tmp.file("link.ini");
  writeFile(target, "[S]\r\nK=1\r\n");
  std::filesystem::create_symlink(target, link);
  // The target lies in the link's own folder, so it is followed without any call to
  // SetProfileLinkFolders. Renaming over the link's own name would turn it into a regular file and
  // leave real.ini unchanged.
  ASSERT_TRUE(platform::writeProfileString(link, "S", "K", "2").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readFile(target), "[S]\r\nK=2\r\n");
}

// What another user of a shared folder may plant at a settings file's name:
// the read and the write end in time and leave the plant's target as it
// was, a link leading out of the program's folders refused with a message.
// A link the site made into another of its folders keeps working.
TEST(ProfileFile, APlantAtTheSettingsFilesNameIsRefusedALinkWithinTheSiteWorks) {
  using platform::testing::Plant;
  TempFolder tmp;
  const std::string server = tmp.file("server/"), install = tmp.file("install/");
  std::filesystem::create_directories(server);
  std::filesystem::create_directories(install);
  // The folders must exist by now: they are stored as real paths, and one that cannot be resolved
  // is dropped. The list is shared by the whole process, hence the reset to none at the end of the
  // test.
  platform::SetProfileLinkFolders({server, install});
  const std::string path = install + "KESTR32.INI";
  platform::testing::Outside outside(tmp.file("outside/"));
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(path, plant, outside);
    // The result says which check failed: 1 when the read was not reported unreadable or the write
    // succeeded or gave no message, 2 when a link leading out was refused without saying so, 0
    // when all held.
    const auto ended = platform::testing::RunWithDeadline([&] {
      ProfileResult read;
      platform::readProfileString(path, "General", "DataDir", "", platform::kProfileBufferSize, &read);
      const ProfileResult written = platform::writeProfileString(path, "General", "DataDir", "/srv/data/");
      if (read.status != ProfileStatus::unreadable || written.ok() || written.message.empty()) return 1;
      if (plant == Plant::linkOut && written.message.find("leading out of the program's folders") == std::string::npos)
        return 2;
      return 0;
    });
    ASSERT_TRUE(ended.has_value()) << "the read or the write did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    // Removes the entry at the name itself and does not follow a link, which frees the name for
    // the next round.
    std::filesystem::remove(path);
  }
  // The install folder's copy linked to the server's master copy.
  writeFile(server + "KESTR32.INI", "[General]\r\nDataDir=/old/\r\n");
  // A relative link is resolved from the folder it stands in, so this leads from install to
  // server. That is outside the link's own folder and is accepted only because server is in the
  // list set above.
  std::filesystem::create_symlink("../server/KESTR32.INI", path);
  EXPECT_EQ(platform::readProfileString(path, "General", "DataDir", ""), "/old/");
  ASSERT_TRUE(platform::writeProfileString(path, "General", "DataDir", "/new/").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(readFile(server + "KESTR32.INI"), "[General]\r\nDataDir=/new/\r\n");
  platform::SetProfileLinkFolders({});
}

TEST(ProfileFile, ReadOnlyFileIsNotWritten) {
  TempFolder tmp;
  const std::string path = tmp.file("KESTR32.INI");
  writeFile(path, "[S]\r\nK=1\r\n");
  // With no write bit set the file is refused from its mode alone, before the access check that
  // root would pass, so this test needs no unprivileged child.
  chmod(path.c_str(), 0444);
  ProfileResult r = platform::writeProfileString(path, "S", "K", "2");
  EXPECT_EQ(r.status, ProfileStatus::unwritable);
  EXPECT_NE(r.message.find("read-only"), std::string::npos) << r.message;
  EXPECT_EQ(readFile(path), "[S]\r\nK=1\r\n");
  EXPECT_EQ(platform::eraseProfileSection(path, "S").status, ProfileStatus::unwritable);
  EXPECT_EQ(readFile(path), "[S]\r\nK=1\r\n");
}

TEST(ProfileFile, ReadOnlyFolderFailsAndKeepsTheOldFile) {
  TempFolder tmp;
  const std::string folder = tmp.file("ro");
  mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/KESTR32.INI";
  writeFile(path, "[S]\r\nK=1\r\n");
  // The file itself is open to everyone, so the refusal can only come from the folder, where the
  // temporary file cannot be created. The lock file cannot be made there either; EditLock then
  // lets the write go on, and the save reports the reason.
  chmod(path.c_str(), 0666);
  chmod(folder.c_str(), 0555);
  EXPECT_TRUE(runUnprivileged([&] {
    ProfileResult r = platform::writeProfileString(path, "S", "K", "2");
    return r.status == ProfileStatus::unwritable && r.message.find(path) != std::string::npos;
  }));
  EXPECT_EQ(readFile(path), "[S]\r\nK=1\r\n");
  EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"KESTR32.INI"});
  // TempFolder restores only the top folder's permissions, and the file in here cannot be removed
  // while its folder is read-only.
  chmod(folder.c_str(), 0755);
}

TEST(ProfileFile, UnreadableFileIsReportedAndNeverOverwritten) {
  TempFolder tmp;
  const std::string path = tmp.file("KESTR32.INI");
  writeFile(path, "[S]\r\nK=1\r\n");
  // Write permission without read permission: a write could open the file but not learn what it
  // holds. editFile stops at the failed load, as saving from an empty document would drop every
  // existing entry.
  chmod(path.c_str(), 0200);
  EXPECT_TRUE(runUnprivileged([&] {
    ProfileResult r;
    std::string v = platform::readProfileString(path, "S", "K", "dflt", 2048, &r);
    // Gives the document contents before the load, to show that a failed load leaves them in
    // place.
    IniDocument doc = IniDocument::fromText("[Kept]\r\n");
    ProfileResult loaded = doc.load(path);
    ProfileResult w = platform::writeProfileString(path, "S", "K", "2");
    return v == "dflt" && r.status == ProfileStatus::unreadable && !r.ok() && !r.message.empty() &&
           loaded.status == ProfileStatus::unreadable && doc.hasSection("Kept") &&
           w.status == ProfileStatus::unreadable;
  }));
  chmod(path.c_str(), 0600);
  EXPECT_EQ(readFile(path), "[S]\r\nK=1\r\n");

  // A folder where the file should be is unreadable for everyone, root too.
  const std::string folder = tmp.file("DIR.INI");
  // Opening a folder for reading can succeed, so it is the regular-file check after the open that
  // reports it as unreadable, whoever runs the test.
  mkdir(folder.c_str(), 0755);
  ProfileResult r;
  EXPECT_EQ(platform::readProfileString(folder, "S", "K", "d", 2048, &r), "d");
  EXPECT_EQ(r.status, ProfileStatus::unreadable);
  EXPECT_EQ(platform::writeProfileString(folder, "S", "K", "v").status, ProfileStatus::unreadable);
}

TEST(ProfileFile, DocumentSaveAndLoadRoundTrip) {
  TempFolder tmp;
  const std::string path = tmp.file("a.ini");
  IniDocument doc;
  ASSERT_TRUE(doc.setValue("General", "ProductName", "Kestr").ok());
  // The mode counts here because the file does not exist yet; a later save over it would keep the
  // file's own mode.
  ASSERT_TRUE(doc.save(path, 0600).ok());
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  IniDocument again;
  EXPECT_EQ(again.load(path).status, ProfileStatus::ok);
  EXPECT_EQ(again.readString("GENERAL", "productname", ""), "Kestr");
  EXPECT_FALSE(again.modified());
}

}  // namespace

// ------------------------------------------------------ several processes

namespace {

// The K between the numbers keeps names distinct: writer 1 with key 11 gives W1K11, writer 11 with
// key 1 gives W11K1.
std::string keyName(int writer, int n) { return "W" + std::to_string(writer) + "K" + std::to_string(n); }

// Writers in processes of their own, each its own keys of one file at the
// same time: every key is there at the end.
TEST(ProfileSharedFile, WritersInSeveralProcessesKeepEachOthersKeys) {
  TempFolder tmp;
  const std::string path = tmp.file("KESTR32.INI");
  writeFile(path, "[General]\r\nFirst=1\r\n");
  constexpr int kWriters = 4, kKeys = 60;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    if (child == 0) {
      // Even n go to Claim, which the starting file lacks, and odd n to General. The writers
      // therefore also compete to create a section, not only to add keys.
      for (int n = 0; n < kKeys; ++n)
        if (!platform::writeProfileString(path, n % 2 ? "General" : "Claim", keyName(w, n), std::to_string(n)))
          _exit(1);
      // _exit runs no destructors; leaving the child normally would have its copy of TempFolder
      // delete the folder the others are still using.
      _exit(0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int lost = 0;
  for (int w = 0; w < kWriters; ++w)
    for (int n = 0; n < kKeys; ++n)
      lost += platform::readProfileString(path, n % 2 ? "General" : "Claim", keyName(w, n), "-") != std::to_string(n);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(platform::readProfileString(path, "General", "First", "-"), "1");
  EXPECT_EQ(folderEntries(tmp.path()), std::vector<std::string>{"KESTR32.INI"});
}

// A writer killed while it holds the lock leaves the file as it was and
// keeps nobody from writing after it.
TEST(ProfileSharedFile, AWriterKilledHoldingTheLockBlocksNobody) {
  TempFolder tmp;
  const std::string path = tmp.file("KESTR32.INI");
  writeFile(path, "[General]\r\nFirst=1\r\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Set after the fork, so it exists only in the child. It runs once the lock is held and the
    // change made in memory, but before the save; the byte in the pipe tells the parent that this
    // point is reached.
    platform::SetProfileEditHook([&] {
      if (write(ready[1], "l", 1) != 1) _exit(2);
      pause();  // holding the lock, until killed
    });
    platform::writeProfileString(path, "General", "Lost", "1");
    _exit(3);
  }
  ASSERT_GT(child, 0);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  // While it holds the lock another process's write waits for it.
  const pid_t waiter = fork();
  // Forked from the parent, not from the lock holder, so it has no copy of the holder's
  // descriptor. An OFD lock lasts until every copy is closed, and an inherited one would outlive
  // the kill.
  if (waiter == 0) _exit(platform::writeProfileString(path, "General", "Second", "2") ? 0 : 1);
  ASSERT_GT(waiter, 0);
  // 200 ms spans about ten of the 20 ms lock attempts, far below the 15 seconds after which the
  // waiter would give up as busy.
  usleep(200000);
  int status = 0;
  EXPECT_EQ(waitpid(waiter, &status, WNOHANG), 0) << "the second writer waits for the lock";
  // SIGKILL leaves no chance to clean up; the kernel closes the descriptor and so frees the lock,
  // and the waiter gets it on its next attempt.
  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(ready[0]);
  close(ready[1]);
  // Lost is absent because it was only in the killed writer's memory; Second was added to the file
  // as read after the lock was gained.
  EXPECT_EQ(readFile(path), "[General]\r\nFirst=1\r\nSecond=2\r\n");
  EXPECT_TRUE(platform::writeProfileString(path, "General", "Third", "3"));
  EXPECT_EQ(platform::readProfileString(path, "General", "Third", "-"), "3");
  EXPECT_EQ(folderEntries(tmp.path()), std::vector<std::string>{"KESTR32.INI"});
}

}  // namespace

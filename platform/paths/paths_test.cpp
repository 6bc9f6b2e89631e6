/*
 * Checks the path helpers in two ways. Functions that only rework text run through tables of
 * inputs and expected results, with the input printed when a row fails. Those that touch the disk
 * run on the TempFolder fixture, which gives each test a fresh folder, and the aliases of that
 * fixture only give each group its own suite name. Paths are built by appending to dir_, which
 * must therefore end in '/'. The rename tests check the returned errno and also what the files
 * hold afterwards.
 */
#include "platform/paths/paths.h"

#include "platform/testing/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::canonicalPath;
using platform::createTempFile;
using platform::fileExists;
using platform::fileNameOf;
using platform::folderExists;
using platform::folderOf;
using platform::folderPath;
using platform::isPlainFileName;
using platform::joinPath;
using platform::resolveCaseInsensitive;
using platform::resolvePath;
using platform::samePath;
using platform::toSlashes;
using platform::withoutExtension;

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(PathsText, ToSlashes) {
    const std::vector<TextCase> cases = {
        {"", ""},
        {"C:\\KESTR\\DATA\\", "C:/KESTR/DATA/"},
        {"a/b\\c", "a/b/c"},
        {"\\", "/"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(toSlashes(c.input), c.expected) << c.input;
}

// Only the end of the text is trimmed: "data//" loses one '/' because its last two characters are
// both slashes, while the leading pair of "//server/share/" stays. A lone "/" is already a folder
// value and gains nothing.
TEST(PathsText, FolderPath) {
    const std::vector<TextCase> cases = {
        {"", ""},
        {"data", "data/"},
        {"data/", "data/"},
        {"data//", "data/"},
        {"\\\\server\\share\\", "//server/share/"},
        {"/", "/"},
        {"\\", "/"},
        {"a\\b", "a/b/"},
    };
    for (const auto& c : cases) EXPECT_EQ(folderPath(c.input), c.expected) << c.input;
}

// Separators at the front of the name are dropped before joining, so an absolute-looking "\X.DBF"
// still lands inside the folder. With an empty folder no '/' is put in front, which keeps the
// result relative.
TEST(PathsText, JoinPath) {
    struct Case {
        std::string folder, name, expected;
    };
    const std::vector<Case> cases = {
        {"data", "X.DBF", "data/X.DBF"},
        {"data/", "X.DBF", "data/X.DBF"},
        {"data\\", "\\X.DBF", "data/X.DBF"},
        {"data//", "//X.DBF", "data/X.DBF"},
        {"", "X.DBF", "X.DBF"},
        {"data/", "", "data/"},
        {"/srv", "private\\W.TMP", "/srv/private/W.TMP"},
    };
    for (const auto& c : cases) EXPECT_EQ(joinPath(c.folder, c.name), c.expected) << c.folder << " + " << c.name;
}

// An extension counts only when its dot lies in the last component. In "a.d/FILE" the dot is at 1
// and the name starts at 4, so nothing is cut; in "/C." the dot at 2 follows the start at 1,
// leaving "/C". Only the last dot matters, so "ARCH.TAR.GZ" keeps ".TAR".
TEST(PathsText, FileNameFolderAndExtension) {
    struct Case {
        std::string path, name, folder, stem;
    };
    const std::vector<Case> cases = {
        {"a/b/C.DBF", "C.DBF", "a/b/", "a/b/C"},
        {"a\\b\\C.DBF", "C.DBF", "a/b/", "a/b/C"},
        {"C.DBF", "C.DBF", "", "C"},
        {"a/b/", "", "a/b/", "a/b/"},
        {"", "", "", ""},
        {"a.d/FILE", "FILE", "a.d/", "a.d/FILE"},
        {"x/ARCH.TAR.GZ", "ARCH.TAR.GZ", "x/", "x/ARCH.TAR"},
        {"/C.", "C.", "/", "/C"},
        {"\\", "", "/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(withoutExtension(c.path), c.stem) << c.path;
    }
}

// The NUL row needs its explicit length of 3: built from the bare literal, the string would end at
// the NUL and become "a", which is a plain name.
TEST(PathsText, PlainFileNames) {
    struct Case {
        std::string name;
        bool plain;
    };
    const std::vector<Case> cases = {
        {"BCCLAIM.DBF", true},
        {"a b.txt", true},
        {"..x", true},
        {"...", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/..", false},
        {"../x", false},
        {"\\", false},
        {"a\\b", false},
        {"/etc/passwd", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name;
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/kestr-paths-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
    }
    void TearDown() override {
        // The error_code overloads keep a failed cleanup step from throwing out of TearDown.
        std::error_code ec;
        // Restore permissions a test may have taken away, or removal fails.
        for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // The mode is restored while the iterator stands on the folder, before increment()
            // tries to enter it; a folder left at mode 0 could not be listed otherwise.
            if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
        }
        ::chmod(dir_.c_str(), 0700);
        std::filesystem::remove_all(dir_, ec);
    }
    // The temporary stream closes at the end of the statement, so the byte is on file before the
    // next line runs. A missing parent folder goes unreported here, so subfolders must be made
    // first.
    void touch(const std::string& name) { std::ofstream(dir_ + name) << "x"; }
    std::string dir_;
};

using PathsCanonical = TempFolder;

// Both sides go through realpath, which follows the link and drops "./". A folder gets a trailing
// '/' whether or not it was given one, which is why "link" equals "real/".
TEST_F(PathsCanonical, SymlinkComparesEqualToItsTarget) {
    ::mkdir((dir_ + "real").c_str(), 0700);
    touch("real/A.DBF");
    ASSERT_EQ(::symlink((dir_ + "real").c_str(), (dir_ + "link").c_str()), 0);

    EXPECT_TRUE(samePath(dir_ + "link/A.DBF", dir_ + "real/A.DBF"));
    EXPECT_TRUE(samePath(dir_ + "link", dir_ + "real/"));
    EXPECT_TRUE(samePath(dir_ + "link\\A.DBF", dir_ + "real/./A.DBF"));
    EXPECT_FALSE(samePath(dir_ + "link/A.DBF", dir_ + "real"));

    const auto folder = canonicalPath(dir_ + "link");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->back(), '/');
    EXPECT_EQ(*folder, *canonicalPath(dir_ + "real/"));
    const auto file = canonicalPath(dir_ + "link/A.DBF");
    ASSERT_TRUE(file);
    EXPECT_EQ(fileNameOf(*file), "A.DBF");
}

// realpath fails for these names, so the comparison falls back to text: "none\X.DBF" and
// "none//X.DBF" both become "none/X.DBF", and a trailing '/' is dropped.
TEST_F(PathsCanonical, MissingPathsCompareByText) {
    EXPECT_FALSE(canonicalPath(dir_ + "none"));
    EXPECT_FALSE(canonicalPath(""));
    EXPECT_TRUE(samePath(dir_ + "none\\X.DBF", dir_ + "none//X.DBF"));
    EXPECT_TRUE(samePath(dir_ + "none/", dir_ + "none"));
    EXPECT_FALSE(samePath(dir_ + "none/X.DBF", dir_ + "none/Y.DBF"));
}

using PathsCaseInsensitive = TempFolder;

// The lookups take different routes: "BCCLAIM.DBF" is found by scanning the folder, while
// "Dup.Dbf" is answered by the direct try of its upper-case spelling. DUP.DBF and dup.dbf must be
// two separate files, so the temporary folder has to be on a case-sensitive file system.
TEST_F(PathsCaseInsensitive, ResolvesNamesIgnoringCase) {
    touch("bcclaim.dbf");
    touch("Other.MDX");
    touch("DUP.DBF");
    touch("dup.dbf");

    EXPECT_EQ(resolveCaseInsensitive(dir_, "BCCLAIM.DBF"), dir_ + "bcclaim.dbf");
    EXPECT_EQ(resolveCaseInsensitive(dir_, "other.mdx"), dir_ + "Other.MDX");
    // Exact spelling wins over a folded match.
    EXPECT_EQ(resolveCaseInsensitive(dir_, "dup.dbf"), dir_ + "dup.dbf");
    EXPECT_EQ(resolveCaseInsensitive(dir_, "DUP.DBF"), dir_ + "DUP.DBF");
    // Folded match among several is stable.
    EXPECT_EQ(resolveCaseInsensitive(dir_, "Dup.Dbf"), dir_ + "DUP.DBF");
    EXPECT_FALSE(resolveCaseInsensitive(dir_, "MISSING.DBF"));
    EXPECT_FALSE(resolveCaseInsensitive(dir_ + "nofolder/", "BCCLAIM.DBF"));
    // Only a plain name is looked up; nothing escapes the folder.
    EXPECT_FALSE(resolveCaseInsensitive(dir_, "../x"));
    EXPECT_FALSE(resolveCaseInsensitive(dir_, ".."));
    EXPECT_FALSE(resolveCaseInsensitive(dir_, ""));

    // Folder given without '/' and with '\'.
    std::string backslashed = dir_;
    backslashed.pop_back();
    EXPECT_EQ(resolveCaseInsensitive(backslashed, "bcClaim.DBF"), dir_ + "bcclaim.dbf");
    EXPECT_EQ(resolveCaseInsensitive(backslashed + "\\", "bcClaim.DBF"), dir_ + "bcclaim.dbf");
}

// Mode 0 blocks even a lookup by exact name. Mode 0111 allows that lookup but no listing, so
// "a.dbf" must fail although the upper-case try does find A.DBF: the folder's read permission is
// checked before that hit is accepted.
TEST_F(PathsCaseInsensitive, UnreadableFolderFindsNothing) {
    ::chmod(dir_.c_str(), 0755);
    ::mkdir((dir_ + "locked").c_str(), 0700);
    touch("locked/A.DBF");
    ::chmod((dir_ + "locked").c_str(), 0);
    // A folder that can be searched but not listed gives its names only as spelled.
    ::mkdir((dir_ + "unlisted").c_str(), 0700);
    touch("unlisted/A.DBF");
    ::chmod((dir_ + "unlisted").c_str(), 0111);
    const std::string locked = dir_ + "locked";
    const std::string unlisted = dir_ + "unlisted";
    // Permission bits do not stop root, so these checks mean something only without its
    // privileges.
    EXPECT_TRUE(platform::testing::runUnprivileged([&] {
        return !resolveCaseInsensitive(locked, "a.dbf") && !resolveCaseInsensitive(locked, "A.DBF") &&
               !resolveCaseInsensitive(unlisted, "a.dbf") &&
               resolveCaseInsensitive(unlisted, "A.DBF") == unlisted + "/A.DBF";
    }));
}

TEST_F(PathsCaseInsensitive, ResolvePathAndExistence) {
    ::mkdir((dir_ + "Data").c_str(), 0700);
    touch("Data/bsclaim.dbt");

    EXPECT_EQ(resolvePath(dir_ + "Data\\BSCLAIM.DBT"), dir_ + "Data/bsclaim.dbt");
    // Missing file: the spelling asked for, ready to be created.
    EXPECT_EQ(resolvePath(dir_ + "Data\\NEW.DBF"), dir_ + "Data/NEW.DBF");
    // The folder part is taken as it stands.
    EXPECT_EQ(resolvePath(dir_ + "DATA/BSCLAIM.DBT"), dir_ + "DATA/BSCLAIM.DBT");

    EXPECT_TRUE(fileExists(dir_ + "Data/bsclaim.dbt"));
    EXPECT_TRUE(fileExists(dir_ + "Data\\BSCLAIM.DBT"));
    EXPECT_FALSE(fileExists(dir_ + "Data/NEW.DBF"));
    // An existing folder is settled by the first stat and gives false; the search ignoring case
    // runs only when that stat fails.
    EXPECT_FALSE(fileExists(dir_ + "Data"));
    EXPECT_FALSE(fileExists(""));
    EXPECT_TRUE(folderExists(dir_ + "Data"));
    EXPECT_TRUE(folderExists(dir_ + "Data\\"));
    EXPECT_FALSE(folderExists(dir_ + "Data/bsclaim.dbt"));
    EXPECT_FALSE(folderExists(dir_ + "None"));
}

using PathsTempFiles = TempFolder;

// The files stay in place during the loop, so a repeated random part would meet EEXIST and be
// drawn again, and insert() should never see a name twice.
TEST_F(PathsTempFiles, NamesAreUniqueCreatedAndInsideTheFolder) {
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        const auto path = createTempFile(dir_, "_$", ".TMP");
        ASSERT_TRUE(path);
        EXPECT_TRUE(names.insert(*path).second) << *path;
        EXPECT_EQ(folderOf(*path), dir_);
        const std::string name = fileNameOf(*path);
        EXPECT_EQ(name.rfind("_$", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
        struct stat st {};
        ASSERT_EQ(::stat(path->c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 0);
    }
    std::string noSlash = dir_;
    noSlash.pop_back();
    // With empty prefix and extension the name is just the 8 hex digits, and the missing '/' is
    // added before them.
    const auto path = createTempFile(noSlash, "", "");
    ASSERT_TRUE(path);
    EXPECT_EQ(folderOf(*path), dir_);
}

// Only EEXIST leads to another attempt; a missing folder, a file used as a folder or a denied
// write ends the call at once. Separators in the prefix or extension are refused before anything
// is created.
TEST_F(PathsTempFiles, UnwritableFolderOrUnsafePartsGiveNothing) {
    EXPECT_FALSE(createTempFile(dir_ + "missing/", "T", ".TMP"));
    touch("file");
    EXPECT_FALSE(createTempFile(dir_ + "file/", "T", ".TMP"));
    EXPECT_FALSE(createTempFile(dir_, "../T", ".TMP"));
    EXPECT_FALSE(createTempFile(dir_, "T", "/.TMP"));
    ::chmod(dir_.c_str(), 0755);
    ::mkdir((dir_ + "ro").c_str(), 0555);
    const std::string readOnly = dir_ + "ro";
    EXPECT_TRUE(platform::testing::runUnprivileged([&] { return !createTempFile(readOnly, "T", ".TMP"); }));
}

TEST(PathsHostName, IsTheSystemsName) {
    // One byte is held back from gethostname, so the zeroed buffer stays terminated even if the
    // name is cut.
    char buffer[256] = {};
    ASSERT_EQ(::gethostname(buffer, sizeof buffer - 1), 0);
    EXPECT_EQ(platform::hostName(), std::string(buffer));
    EXPECT_FALSE(platform::hostName().empty());
}


using PathsRenameNoReplace = TempFolder;

TEST_F(PathsRenameNoReplace, MovesButNeverReplaces) {
    std::ofstream(dir_ + "A") << "first";
    std::ofstream(dir_ + "B") << "second";
    std::filesystem::create_directory(dir_ + "sub");
    EXPECT_EQ(platform::renameNoReplace(dir_ + "A", dir_ + "B"), EEXIST);
    EXPECT_TRUE(fileExists(dir_ + "A"));
    std::ifstream kept(dir_ + "B");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "second");
    // The subfolder is on the same file system, so the move cannot fail with EXDEV.
    EXPECT_EQ(platform::renameNoReplace(dir_ + "A", dir_ + "sub/A"), 0);
    EXPECT_FALSE(fileExists(dir_ + "A"));
    EXPECT_TRUE(fileExists(dir_ + "sub/A"));
    EXPECT_EQ(platform::renameNoReplace(dir_ + "missing", dir_ + "C"), ENOENT);
}

using PathsRenameReleasingReplaced = TempFolder;

TEST_F(PathsRenameReleasingReplaced, ReplacesTheNameAndNothingBehindIt) {
    // Reads a single word, so the contents written in this test must hold no spaces.
    const auto text = [](const std::string& path) {
        std::ifstream in(path);
        std::string t;
        in >> t;
        return t;
    };
    // A plain file, a link (replaced, its target kept), a FIFO (the open of
    // the file being replaced must not wait for a writer) and no file.
    std::ofstream(dir_ + "plain") << "old";
    std::ofstream(dir_ + "target") << "kept";
    std::filesystem::create_symlink(dir_ + "target", dir_ + "link");
    ASSERT_EQ(::mkfifo((dir_ + "fifo").c_str(), 0600), 0);
    for (const char* name : {"plain", "link", "fifo", "none"}) {
        // Each successful rename uses up "new", so it is written again for every name, with
        // contents that tell the rounds apart.
        std::ofstream(dir_ + "new") << "new-" << name;
        ASSERT_EQ(platform::renameReleasingReplaced(dir_ + "new", dir_ + name), 0) << name;
        struct stat st {};
        // lstat and not stat: stat would follow a surviving link to its regular target, and the
        // check would pass although nothing was replaced.
        ASSERT_EQ(::lstat((dir_ + name).c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(text(dir_ + name), std::string("new-") + name);
        EXPECT_FALSE(fileExists(dir_ + "new"));
    }
    EXPECT_EQ(text(dir_ + "target"), "kept");
    // A file still open elsewhere reads as it was.
    std::ofstream(dir_ + "held") << "before";
    // Opened before the rename, this stream stays tied to the old file, whose data lives until its
    // last descriptor is closed; the name already leads to the new one.
    std::ifstream held(dir_ + "held");
    std::ofstream(dir_ + "new") << "after";
    ASSERT_EQ(platform::renameReleasingReplaced(dir_ + "new", dir_ + "held"), 0);
    std::string was;
    held >> was;
    EXPECT_EQ(was, "before");
    EXPECT_EQ(text(dir_ + "held"), "after");
    // When the rename fails, the descriptor taken on the target is simply closed and the target
    // keeps its contents.
    EXPECT_EQ(platform::renameReleasingReplaced(dir_ + "missing", dir_ + "held"), ENOENT);
    EXPECT_EQ(text(dir_ + "held"), "after");
}

}  // namespace

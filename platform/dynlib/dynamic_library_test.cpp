/*
 * Checks the library loader against real files: each fixture test gets its own temporary folder
 * tree, into which copies of one small test library are installed under chosen names. The tests
 * then load by name, compare the path that was picked and call an export to prove that the code
 * really runs. Whether a library is still in the process is asked of the dynamic loader itself,
 * not of the object under test. Broken libraries are imitated by text files with a library's name.
 */
#include "platform/dynlib/dynamic_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;
using AnswerFn = int(int);

class DynamicLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/kestr-dynlib-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    program_ = root_ + "/prog/";
    // Creates prog, prog/dll and prog/dll/prepare in one go; the tests use all three as install
    // targets.
    fs::create_directories(program_ + "dll/prepare");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Puts a copy of the test library at folder/fileName.
  std::string install(const std::string& folder, const std::string& fileName) {
    // The folder must end with a slash, as the two parts are simply joined.
    const std::string target = folder + fileName;
    // Overwriting lets a test replace a broken file of the same name by a good copy.
    fs::copy_file(KESTR_TEST_LIBRARY, target, fs::copy_options::overwrite_existing);
    return target;
  }
  static bool stillMapped(const std::string& path) {
    // RTLD_NOLOAD loads nothing: it yields a handle only if the library is already in the process.
    // That handle adds a reference, which must be dropped again or the check itself would keep the
    // library mapped.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  }
  static int callAnswer(const DynamicLibrary& lib) {
    std::string error;
    AnswerFn* answer = lib.function<AnswerFn>("KestrTestAnswer", error);
    EXPECT_NE(answer, nullptr) << error;
    // The export returns x * 2 + 1, so 20 gives the 41 the tests expect; -1 stands for a missing
    // export.
    return answer ? answer(20) : -1;
  }

  std::string root_;
  std::string program_;
};

TEST(DynamicLibraryNameTest, MapsWindowsNamesToSharedObjects) {
  // "X.SO" shows that the ending is matched in any case but its spelling is kept, and "A.B.DLL"
  // that only the last ending is replaced.
  const std::pair<const char*, const char*> cases[] = {
      {"RWTBSPRE.DLL", "RWTBSPRE.so"}, {"RWTBSPRE", "RWTBSPRE.so"}, {"rwtbcpre.dll", "rwtbcpre.so"},
      {"dbshape.so", "dbshape.so"},    {"X.SO", "X.SO"},            {"A.B.DLL", "A.B.so"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(libraryFileName(given), expected) << given;
}

TEST_F(DynamicLibraryTest, LoadsFromTheProgramFolderUnderAnySpellingOfItsName) {
  const std::string installed = install(program_, "KTestLib.so");
  for (const char* name : {"KTESTLIB.DLL", "KTESTLIB", "ktestlib.dll", "KTestLib.so", "KTESTLIB.SO"}) {
    SCOPED_TRACE(name);
    std::string error;
    DynamicLibrary lib = DynamicLibrary::load(program_, name, "dll/prepare/", error);
    ASSERT_TRUE(lib.isLoaded()) << error;
    EXPECT_EQ(lib.path(), installed);
    EXPECT_EQ(callAnswer(lib), 41);
  }
  // A folder written without its final separator, or with '\', is the same folder.
  std::string error;
  std::string windowsStyle = program_;
  for (char& c : windowsStyle) c = c == '/' ? '\\' : c;
  // Drops the final separator, which has become a backslash by now.
  windowsStyle.pop_back();
  EXPECT_TRUE(DynamicLibrary::load(windowsStyle, "KTESTLIB.DLL", "", error).isLoaded()) << error;
}

TEST_F(DynamicLibraryTest, FallsBackToTheSubfolderButPrefersTheProgramFolder) {
  const std::string inSub = install(program_ + "dll/prepare/", "KTESTLIB.so");
  std::string error;
  DynamicLibrary fromSub = DynamicLibrary::load(program_, "KTESTLIB.DLL", "dll/prepare/", error);
  ASSERT_TRUE(fromSub.isLoaded()) << error;
  EXPECT_EQ(fromSub.path(), inSub);
  EXPECT_EQ(callAnswer(fromSub), 41);

  // The only copy lies in the subfolder, so without a fallback the load must fail.
  EXPECT_FALSE(DynamicLibrary::load(program_, "KTESTLIB.DLL", "", error).isLoaded());

  // A copy in the program folder that will not load gives way to the subfolder's.
  std::ofstream(program_ + "KTESTLIB.so") << "not a shared object";
  DynamicLibrary pastBroken = DynamicLibrary::load(program_, "KTESTLIB.DLL", "dll/prepare/", error);
  ASSERT_TRUE(pastBroken.isLoaded()) << error;
  EXPECT_EQ(pastBroken.path(), inSub);

  // Replaces the text file written above with a real library; now both folders hold a loadable
  // copy and the order decides.
  const std::string inProgram = install(program_, "KTESTLIB.so");
  // The subfolder is given with a backslash and no final separator here, unlike above.
  DynamicLibrary fromProgram = DynamicLibrary::load(program_, "KTESTLIB.DLL", "dll\\prepare", error);
  ASSERT_TRUE(fromProgram.isLoaded()) << error;
  EXPECT_EQ(fromProgram.path(), inProgram);
}

TEST_F(DynamicLibraryTest, NeverSearchesTheCurrentFolderOrTheSystemPath) {
  // The copy lies beside the program folder, in what becomes the current folder, so a search from
  // there would find it.
  install(root_ + "/", "KTESTLIB.so");
  const fs::path before = fs::current_path();
  fs::current_path(root_);
  struct Case {
    std::string folder, name;
  };
  const Case cases[] = {
      {program_, "KTESTLIB.DLL"},        // only the current folder has it
      {"", "KTESTLIB.DLL"},              // no program folder
      {"prog/", "KTESTLIB.DLL"},         // relative program folder
      {program_, "./KTESTLIB.DLL"},      // relative paths are refused
      {program_, "..\\KTESTLIB.DLL"},
      {program_, "libc.so.6"},           // system libraries are not ours
      {program_, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " | " + c.name);
    std::string error;
    // EXPECT rather than ASSERT lets the loop run on, so the current folder is restored below even
    // after a failed case.
    EXPECT_FALSE(DynamicLibrary::load(c.folder, c.name, "dll/prepare/", error).isLoaded());
    EXPECT_FALSE(error.empty());
  }
  fs::current_path(before);

  std::string error;
  EXPECT_FALSE(DynamicLibrary::loadFile("KTESTLIB.so", error).isLoaded());
  // The folder comes from the path and not from `program_`, which has no copy; the file name is
  // still mapped from .DLL to .so.
  DynamicLibrary byPath = DynamicLibrary::load(program_, root_ + "/KTESTLIB.DLL", "", error);
  EXPECT_TRUE(byPath.isLoaded()) << error;  // an absolute path is taken as it stands
}

TEST_F(DynamicLibraryTest, ErrorsSayWhatIsMissingAndWhy) {
  std::string error;
  EXPECT_FALSE(DynamicLibrary::load(program_, "RWTBSPRE.DLL", "dll/prepare/", error).isLoaded());
  EXPECT_NE(error.find("RWTBSPRE.so"), std::string::npos) << error;
  EXPECT_NE(error.find(program_ + "dll/prepare/"), std::string::npos) << error;

  std::ofstream(program_ + "BROKEN.so") << "not a shared object";
  EXPECT_FALSE(DynamicLibrary::load(program_, "BROKEN.DLL", "", error).isLoaded());
  EXPECT_NE(error.find(program_ + "BROKEN.so: "), std::string::npos) << error;
  // Looks for text after the first ": ", which shows that the loader's own reason was appended.
  EXPECT_GT(error.size(), error.find(": ") + 2) << "loader text expected: " << error;

  install(program_, "KTESTLIB.so");
  DynamicLibrary lib = DynamicLibrary::load(program_, "KTESTLIB", "", error);
  ASSERT_TRUE(lib.isLoaded()) << error;
  EXPECT_EQ(lib.symbol("PrepareClaims", error), nullptr);
  EXPECT_NE(error.find("PrepareClaims"), std::string::npos) << error;
  EXPECT_NE(error.find(lib.path()), std::string::npos) << error;

  DynamicLibrary none;
  EXPECT_EQ(none.symbol("KestrTestAnswer", error), nullptr);
  EXPECT_NE(error.find("KestrTestAnswer"), std::string::npos) << error;
}

TEST_F(DynamicLibraryTest, UnloadsExplicitlyOnDestructionAndAfterMoves) {
  const std::string path = install(program_, "KTESTLIB.so");
  std::string error;
  {
    DynamicLibrary lib = DynamicLibrary::load(program_, "KTESTLIB.DLL", "", error);
    ASSERT_TRUE(stillMapped(path));
    EXPECT_TRUE(lib.unload(error)) << error;
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_FALSE(stillMapped(path));
    EXPECT_TRUE(lib.unload(error));  // a second unload is harmless
  }
  {
    DynamicLibrary outer;
    {
      DynamicLibrary lib = DynamicLibrary::load(program_, "KTESTLIB.DLL", "", error);
      outer = std::move(lib);
      EXPECT_FALSE(lib.isLoaded());
    }
    // The inner object has been destroyed by now; the library stays because the move left that
    // object without a handle.
    ASSERT_TRUE(stillMapped(path));
    EXPECT_EQ(callAnswer(outer), 41);
    DynamicLibrary moved(std::move(outer));
    EXPECT_TRUE(stillMapped(path));
    // A copy is a separate file, so the loader maps it as a second library and the two can be told
    // apart.
    const std::string other = install(program_ + "dll/", "OTHER.so");
    moved = DynamicLibrary::load(program_, "OTHER.DLL", "dll", error);  // the first one goes
    EXPECT_FALSE(stillMapped(path));
    EXPECT_TRUE(stillMapped(other));
  }
  EXPECT_FALSE(stillMapped(path));
}

}  // namespace
}  // namespace platform

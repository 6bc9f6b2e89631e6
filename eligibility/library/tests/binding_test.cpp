/*
 * Checks the library binding against real shared libraries built for the tests, copied into a
 * temporary program folder. The test library appends its events to a log file named by an
 * environment variable, and the tests compare that log with the expected order of load, call and
 * unload. Because some cases change the current folder and the environment, both are set up and
 * put back around each test.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "eligibility/library/eligibility_library.h"

namespace eligibility {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder tree, so an installed library or a log line cannot carry over to
// the next test.
class EligibilityBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kestr-eligbind-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Ends in a slash because install and the path checks append the file name directly.
    program_ = root_ + "/prog/";
    fs::create_directories(program_ + "dll/eligreq");
    fs::create_directories(root_ + "/cwd");
    log_ = root_ + "/calls.log";
    ::setenv("KESTR_ELIG_TESTLIB_LOG", log_.c_str(), 1);
    oldCwd_ = fs::current_path();
  }
  void TearDown() override {
    // Leaves the temporary tree before it is deleted, in case a test ended while inside it.
    fs::current_path(oldCwd_);
    ::unsetenv("KESTR_ELIG_TESTLIB_LOG");
    fs::remove_all(root_);
  }

  void install(const char* library, const std::string& folder) {
    // The file is installed with the .so ending although the binding asks for the .DLL name, so
    // these tests also cover the change of ending.
    fs::copy_file(library, folder + "RWTBXELG.so", fs::copy_options::overwrite_existing);
  }
  // Joins the log lines with blanks, so each event ends in one. A log that was never written reads
  // as an empty string, meaning nothing was loaded.
  std::string calls() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    for (char& c : text)
      if (c == '\n') c = ' ';
    return text;
  }
  template <class Record>
  Record request() const {
    // Zero-fills the record, so a test sets only the fields it cares about.
    Record r{};
    r.Head.Head.ProgramDir.Set(program_);
    return r;
  }
  static bool mapped(const std::string& path) {
    // RTLD_NOLOAD finds a library only if it is already in the process and never loads it. A
    // handle found this way adds a reference, which the dlclose gives back.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) ::dlclose(handle);
    return handle != nullptr;
  }

  std::string root_, program_, log_;
  fs::path oldCwd_;
};

TEST_F(EligibilityBindingTest, EachOperationLoadsCallsAndUnloads) {
  install(KESTR_ELIG_TESTLIB_FULL, program_);
  auto prepare = request<TEligibilityPrepareRequest>();
  // The value set here is expected back as the result code, which proves that the field is read at
  // the offset the record gives it.
  prepare.SkippedCount = 42;
  EligibilityLibraryResult r = CallPrepareEligibilityRequest(prepare, {});
  EXPECT_EQ(r.failure, EligibilityLibraryFailure::None);
  EXPECT_EQ(r.code, 42);
  EXPECT_EQ(r.message, "forty-two");
  // Asked by full path, because a library left loaded would still be found under it.
  EXPECT_FALSE(mapped(program_ + "RWTBXELG.so"));

  auto quick = request<TServiceTypeEligibilityRequest>();
  quick.RequestNumber = 0;
  r = CallGenerateServiceTypeEligibilityRequest(quick);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.message, "");

  auto hets = request<TMedicareHETSPrepareRequest>();
  hets.TestSubmission = 1;
  r = CallPrepareMedicareHETSEligibilityRequest(hets);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.message, "hets text");
  // Every load is paired with an unload before the next load, so no operation reuses the library
  // of the one before.
  EXPECT_EQ(calls(), "load prepare unload load generate unload load hets unload ");
  EXPECT_FALSE(mapped(program_ + "RWTBXELG.so"));
}

// The progress method may cancel the running prepare through the binding.
TEST_F(EligibilityBindingTest, TheProgressMethodCancelsTheRunningPrepare) {
  install(KESTR_ELIG_TESTLIB_FULL, program_);
  auto prepare = request<TEligibilityPrepareRequest>();
  int progressCalls = 0;
  EligibilityStatusCallback progress;
  progress.user = &progressCalls;
  progress.code = [](void* user, TEligibilityPrepareStatus* status) {
    ++*static_cast<int*>(user);
    EXPECT_EQ(status->Message.Get(), "working");
    // True here shows that the cancel pointer is set while the prepare is still on the stack.
    EXPECT_TRUE(CancelRunningEligibilityPrepare());
  };
  const EligibilityLibraryResult r = CallPrepareEligibilityRequest(prepare, progress);
  EXPECT_EQ(r.code, kEligibilityCancelled);
  EXPECT_EQ(progressCalls, 1);
  // The pointer must be cleared once the call has returned.
  EXPECT_FALSE(CancelRunningEligibilityPrepare());
  EXPECT_EQ(calls(), "load prepare cancel unload ");
}

TEST_F(EligibilityBindingTest, MissingLibraryOrExportGivesFiveAndUnloads) {
  struct Case {
    const char* name;
    const char* library;      // nullptr: none installed
    std::string folder;       // where it is installed
    std::int32_t code;
    EligibilityLibraryFailure failure;
    const char* log;
  };
  const Case cases[] = {
      {"none", nullptr, "", 5, EligibilityLibraryFailure::NotLoaded, ""},
      {"fallback folder", KESTR_ELIG_TESTLIB_FULL, program_ + "dll/eligreq/", 0,
       EligibilityLibraryFailure::None, "load prepare unload "},
      {"current folder only", KESTR_ELIG_TESTLIB_FULL, root_ + "/cwd/", 5, EligibilityLibraryFailure::NotLoaded, ""},
      {"no cancel export", KESTR_ELIG_TESTLIB_PARTIAL, program_, 5, EligibilityLibraryFailure::NoExports,
       "load unload "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears all three places and the log, so that each case sees only the library it installs.
    fs::remove(program_ + "RWTBXELG.so");
    fs::remove(program_ + "dll/eligreq/RWTBXELG.so");
    fs::remove(root_ + "/cwd/RWTBXELG.so");
    fs::remove(log_);
    if (c.library != nullptr) install(c.library, c.folder);
    // Makes the folder that holds the decoy library current, so the case "current folder only"
    // would fail if the loader looked there.
    fs::current_path(root_ + "/cwd");
    auto prepare = request<TEligibilityPrepareRequest>();
    const EligibilityLibraryResult r = CallPrepareEligibilityRequest(prepare, {});
    fs::current_path(oldCwd_);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.failure, c.failure);
    // "load unload " without "prepare" shows that a missing export stops the operation before the
    // library is called.
    EXPECT_EQ(calls(), c.log);
  }
  // The quick request needs only its two exports: the partial library serves it.
  auto quick = request<TServiceTypeEligibilityRequest>();
  // The partial library of the last case is still installed in the program folder.
  quick.RequestNumber = 0;
  EXPECT_EQ(CallGenerateServiceTypeEligibilityRequest(quick).failure, EligibilityLibraryFailure::None);
}

// From the root folder, "cwd\" would lead to the installed library if it were resolved, so an
// empty log proves that the path was refused and not merely wrong.
TEST_F(EligibilityBindingTest, ARelativeProgramFolderLoadsNothing) {
  install(KESTR_ELIG_TESTLIB_FULL, root_ + "/cwd/");
  fs::current_path(root_);
  TEligibilityPrepareRequest prepare{};
  prepare.Head.Head.ProgramDir.Set("cwd\\");
  const EligibilityLibraryResult r = CallPrepareEligibilityRequest(prepare, {});
  fs::current_path(oldCwd_);
  EXPECT_EQ(r.code, kEligibilityLibraryMissing);
  EXPECT_EQ(r.failure, EligibilityLibraryFailure::NotLoaded);
  EXPECT_EQ(calls(), "");
}

}  // namespace
}  // namespace eligibility

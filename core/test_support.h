// A scratch installation for the core tests: server, install and data
// folders under a temporary folder, and the per-user store inside it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/core_state.h"
#include "platform/paths/paths.h"
#include "platform/usersettings/user_settings.h"

namespace core::test_support {

// Replaces the whole file. Binary mode keeps CR, LF and control bytes exactly as the test gives
// them.
inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own folder tree and a fresh Core. The server, install and data paths end in
// '/', so a file name can be appended directly; root does not. A derived SetUp calls this one
// first, and a derived TearDown calls it last.
class Installation : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp fills in the six X characters in place.
    char pattern[] = "/tmp/core_tests_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    root = made;
    server = root + "/server/";
    install = root + "/install/";
    data = server + "datazen/";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(install);
    std::filesystem::create_directories(root + "/config");
    const char* old = getenv("XDG_CONFIG_HOME");
    // Null means the variable was not set, so TearDown can tell that from a set but empty value
    // and unset it again.
    savedXdg = old ? std::make_unique<std::string>(old) : nullptr;
    // Set before Core is made, so the user store is looked for in the scratch folder.
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    c = std::make_unique<Core>();
    c->environment.programPath = install + "KESTR32";
  }

  void TearDown() override {
    // Core is destroyed before the environment is restored and its folders are deleted.
    c.reset();
    if (savedXdg) {
      setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(root);
  }

  // Folders as a loaded start would have them.
  void useFolders() {
    c->folders.ServerDir = server;
    c->folders.InstallDir = install;
    c->folders.DataDir = data;
    c->folders.PrivateDir = install + "private/";
  }

  // Puts three of the folders in the user store, where useFolders sets them in Core directly.
  void storeFolderKeys() {
    auto& u = c->userStore();
    u.writeString("General", "ServerDirectory", server);
    u.writeString("General", "InstallDirectory", install);
    u.writeString("General", "DataDirectory", data);
  }

  // The site file as both copies (a refreshed start reads the install copy).
  void writeSite(const std::string& text) {
    writeFile(server + "KESTR32.INI", text);
    writeFile(install + "KESTR32.INI", text);
  }

  platform::UserSettings& user() { return c->userStore(); }

  std::string root, server, install, data;
  std::unique_ptr<std::string> savedXdg;
  std::unique_ptr<Core> c;
};

}  // namespace core::test_support

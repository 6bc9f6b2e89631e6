/*
 * Tests the settings store through its public interface, each test in a config home of its own.
 * The fixture makes a temporary folder and points XDG_CONFIG_HOME at it, so a default-constructed
 * UserSettings opens a file there and not the user's own. The tests check what the store returns
 * and the bytes it leaves on disk, and several open a second store on the same file to see what
 * another reader would see.
 */
#include "platform/usersettings/user_settings.h"

#include "platform/testing/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::ProfileResult;
using platform::ProfileStatus;
using platform::UserSettings;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Sets a variable or, for a null value, unsets it, and puts the former state back at the end of
// the scope. Nested objects for one name work because they are destroyed in reverse order.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied, because the setenv that follows may invalidate the pointer getenv gave.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Every test gets its own config home.
class UserSettingsTest : public ::testing::Test {
 protected:
  UserSettingsTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestr-usersettings-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's in pattern. Without a folder of its own
    // the run stops, so no test can reach the real settings.
    if (!mkdtemp(pattern.data())) std::abort();
    home_ = pattern;
    // mkdtemp makes the folder for its owner only, but the child that runUnprivileged switches to
    // another user must be able to pass through it.
    chmod(home_.c_str(), 0755);
    xdg_.emplace("XDG_CONFIG_HOME", home_.c_str());
  }
  ~UserSettingsTest() override {
    xdg_.reset();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  std::string storeFile() const { return home_ + "/Corvane Technologies/Kestr32.ini"; }

  std::string home_;
  std::optional<ScopedEnv> xdg_;
};

// Checks the mapping from key paths to files. The last four keys must give no file: two leave no
// component to name it, and two hold a component that is not a plain file name.
TEST_F(UserSettingsTest, StoreFileFollowsTheConfigHome) {
  EXPECT_EQ(platform::userSettingsFileFor(platform::kProductKeyPath), storeFile());
  EXPECT_EQ(UserSettings().filePath(), storeFile());
  struct Case {
    std::string key;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Software\\Other Vendor\\Tool", home_ + "/Other Vendor/Tool.ini"},
      {"HKEY_CURRENT_USER\\Software\\Corvane Technologies\\Kestr32\\", storeFile()},
      {"\\SOFTWARE\\Solo", home_ + "/Solo.ini"},
      {"Software", ""},
      {"", ""},
      {"Software\\..\\x", ""},
      {"Software\\a/b\\c", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::userSettingsFileFor(c.key), c.expected) << c.key;

  // An empty or relative XDG_CONFIG_HOME must be passed over in favour of HOME. Both guards end
  // with each round, which restores the fixture's value.
  for (const char* unusable : {"", "relative/dir"}) {
    ScopedEnv xdg("XDG_CONFIG_HOME", unusable);
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(platform::userSettingsFileFor(platform::kProductKeyPath),
              "/home/someone/.config/Corvane Technologies/Kestr32.ini");
  }
}

// Writes values of each type, compares the file byte for byte and reads them back through a second
// store.
TEST_F(UserSettingsTest, ValuesAndTheirTextForms) {
  UserSettings store;
  EXPECT_FALSE(store.keyExists(""));
  EXPECT_EQ(store.readString("General", "DataDirectory", "none"), "none");

  ASSERT_TRUE(store.writeString("General", "DataDirectory", "C:\\winkestr\\datazen\\").ok());
  ASSERT_TRUE(store.writeInteger("General", "PopupBlinkColor", 16776960).ok());
  ASSERT_TRUE(store.writeBool("General", "AutoTabInForms", true).ok());
  ASSERT_TRUE(store.writeBool("General", "EnterKeySavesClaim", false).ok());
  ASSERT_TRUE(store.writeString("Data Comm", "DataComm1Caption", "  Send | hint ").ok());
  EXPECT_EQ(readFile(storeFile()),
            "[General]\r\nDataDirectory=C:\\winkestr\\datazen\\\r\nPopupBlinkColor=16776960\r\n"
            "AutoTabInForms=1\r\nEnterKeySavesClaim=0\r\n[Data Comm]\r\nDataComm1Caption=\"  Send | hint \"\r\n");
  struct stat st {};
  stat(storeFile().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  UserSettings again;  // a fresh reader sees the same values
  EXPECT_TRUE(again.keyExists(""));
  EXPECT_EQ(again.readString("general", "datadirectory"), "C:\\winkestr\\datazen\\");
  EXPECT_EQ(again.readInteger("General", "PopupBlinkColor", 0), 16776960);
  EXPECT_TRUE(again.readBool("General", "AutoTabInForms", false));
  EXPECT_FALSE(again.readBool("General", "EnterKeySavesClaim", true));
  EXPECT_EQ(again.readString("Data Comm", "DataComm1Caption"), "  Send | hint ");
  EXPECT_TRUE(again.valueExists("GENERAL", "AutoTabInForms"));
  EXPECT_EQ(again.valueNames("General"),
            (std::vector<std::string>{"DataDirectory", "PopupBlinkColor", "AutoTabInForms", "EnterKeySavesClaim"}));

  // Deleted through one store under another letter case, the value must be gone for the other
  // store as well, which has to notice the changed file.
  ASSERT_TRUE(again.deleteValue("General", "popupblinkcolor").ok());
  EXPECT_FALSE(store.valueExists("General", "PopupBlinkColor"));
  EXPECT_EQ(store.readInteger("General", "PopupBlinkColor", -1), -1);
  EXPECT_EQ(store.writeString("", "X", "1").status, ProfileStatus::invalidArgument);
  EXPECT_EQ(store.writeString("General", "Bad=Name", "1").status, ProfileStatus::invalidArgument);
}

// The integer default -7 occurs in none of the texts, so reading it means the number was refused.
// "2147483648" is refused as one above the int range, while the quoted 3 loses its quotes in the
// document and its spaces in the number parser.
TEST_F(UserSettingsTest, NumbersAndBooleansReadLeniently) {
  struct Case {
    std::string text;
    int integer;   // read with default -7
    bool boolean;  // read with default true
  };
  const std::vector<Case> cases = {
      {"1", 1, true},         {"0", 0, false},       {"-1", -1, true},          {"42", 42, true},
      {"+5", 5, true},        {"True", -7, true},    {"FALSE", -7, false},      {"false", -7, false},
      {"abc", -7, true},      {"", -7, true},        {"12abc", -7, true},       {"2147483647", 2147483647, true},
      {"2147483648", -7, true}, {"-2147483648", -2147483647 - 1, true}, {"+-3", -7, true}, {"\" 3 \"", 3, true},
  };
  UserSettings store;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(std::filesystem::create_directories(home_ + "/Corvane Technologies") ||
                std::filesystem::exists(home_ + "/Corvane Technologies"));
    // Rewrites the file in place behind the store's back. "1" and "0" give files of equal size
    // within moments, so the store must read a file this recent again instead of relying on its
    // size and time.
    writeFile(storeFile(), "[Claim]\r\nV=" + cases[i].text + "\r\n");
    EXPECT_EQ(store.readInteger("Claim", "V", -7), cases[i].integer) << cases[i].text;
    EXPECT_EQ(store.readBool("Claim", "V", true), cases[i].boolean) << cases[i].text;
  }
  EXPECT_FALSE(store.readBool("Claim", "Missing", false));
}

// Stores values at several depths and checks that the key tree follows from the section names
// alone.
TEST_F(UserSettingsTest, SubkeysAreSections) {
  UserSettings store;
  const std::string list = "Claim\\Field List UB92\\Pre-Transmit Claims";
  ASSERT_TRUE(store.writeInteger(list + "\\C_PATLNAME", "Index", 1).ok());
  ASSERT_TRUE(store.writeInteger(list + "\\C_CLAIM", "Index", 0).ok());
  ASSERT_TRUE(store.writeString("\\Claim\\\\Field List UB92\\Paid Claims\\", "X", "1").ok());
  ASSERT_TRUE(store.writeInteger("Claim", "MaxWaitXlate276", 180000).ok());
  ASSERT_TRUE(store.writeString("General", "ServerDirectory", "s").ok());

  const std::string text = readFile(storeFile());
  EXPECT_NE(text.find("[Claim\\Field List UB92\\Pre-Transmit Claims\\C_CLAIM]\r\nIndex=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Claim\\Field List UB92\\Paid Claims]\r\nX=1\r\n"), std::string::npos);

  EXPECT_EQ(store.subkeyNames(""), (std::vector<std::string>{"Claim", "General"}));
  EXPECT_EQ(store.subkeyNames("claim"), std::vector<std::string>{"Field List UB92"});
  EXPECT_EQ(store.subkeyNames("Claim\\Field List UB92"),
            (std::vector<std::string>{"Paid Claims", "Pre-Transmit Claims"}));
  // C_PATLNAME was stored first, so this order shows the sorting.
  EXPECT_EQ(store.subkeyNames(list), (std::vector<std::string>{"C_CLAIM", "C_PATLNAME"}));
  EXPECT_TRUE(store.subkeyNames(list + "\\C_CLAIM").empty());
  EXPECT_TRUE(store.keyExists("CLAIM\\field list ub92")) << "a key with only subkeys exists";
  EXPECT_FALSE(store.keyExists("Claim\\Field List 1500"));
  // Shares its letters with "Claim\Field List UB92" but ends inside a component, so it names no
  // key.
  EXPECT_FALSE(store.keyExists("Claim\\Field"));
  EXPECT_EQ(store.readInteger(list + "\\c_claim", "INDEX", -1), 0);
}

TEST_F(UserSettingsTest, EraseKeyTakesTheWholeSubtreeAndNothingElse) {
  UserSettings store;
  const std::string list = "Claim\\Field List UB92\\Pre-Transmit Claims";
  ASSERT_TRUE(store.writeInteger("Claim", "Keep", 1).ok());
  ASSERT_TRUE(store.writeInteger(list, "Own", 1).ok());
  ASSERT_TRUE(store.writeInteger(list + "\\C_CLAIM", "Index", 0).ok());
  ASSERT_TRUE(store.writeInteger(list + "\\C_CLAIM\\Deeper", "Index", 0).ok());
  // Its name begins with the erased key's whole path but goes on without a backslash, so a plain
  // prefix test would take it along.
  ASSERT_TRUE(store.writeInteger(list + " Extra", "Index", 5).ok());
  ASSERT_TRUE(store.writeInteger("Claim\\Field List UB92\\Paid Claims\\C_CLAIM", "Index", 3).ok());

  ASSERT_TRUE(store.eraseKey("claim\\field list ub92\\pre-transmit claims").ok());
  EXPECT_FALSE(store.keyExists(list));
  EXPECT_FALSE(store.valueExists(list + "\\C_CLAIM", "Index"));
  EXPECT_EQ(store.readInteger(list + " Extra", "Index", -1), 5) << "a sibling sharing the prefix stays";
  EXPECT_EQ(store.readInteger("Claim\\Field List UB92\\Paid Claims\\C_CLAIM", "Index", -1), 3);
  EXPECT_EQ(store.readInteger("Claim", "Keep", -1), 1);

  // Saving an empty list leaves an empty key that still exists.
  ASSERT_TRUE(store.createKey(list).ok());
  UserSettings reader;
  EXPECT_TRUE(reader.keyExists(list));
  EXPECT_TRUE(reader.subkeyNames(list).empty());
  EXPECT_NE(readFile(storeFile()).find("[" + list + "]\r\n"), std::string::npos);

  ASSERT_TRUE(store.eraseKey("").ok());
  EXPECT_TRUE(store.subkeyNames("").empty());
}

// Takes a backup, changes the store and brings the backup back, then tries a missing source and a
// user without a store.
TEST_F(UserSettingsTest, ExportAndImportCopyTheWholeStore) {
  UserSettings store;
  ASSERT_TRUE(store.writeString("General", "InstallDirectory", "C:\\winkestr\\").ok());
  ASSERT_TRUE(store.writeInteger("Claim\\Field List 1500\\Paid Claims\\C_CLAIM", "Width", 12).ok());
  const std::string backup = home_ + "/BACKREG.REG";
  ASSERT_TRUE(store.exportTo(backup).ok());
  EXPECT_EQ(readFile(backup), readFile(storeFile()));

  ASSERT_TRUE(store.eraseKey("Claim").ok());
  ASSERT_TRUE(store.writeString("General", "InstallDirectory", "changed").ok());
  struct stat before {};
  stat(storeFile().c_str(), &before);

  ASSERT_TRUE(store.importFrom(backup).ok());
  EXPECT_EQ(readFile(storeFile()), readFile(backup));
  EXPECT_EQ(store.readString("General", "InstallDirectory"), "C:\\winkestr\\");
  EXPECT_EQ(store.readInteger("Claim\\Field List 1500\\Paid Claims\\C_CLAIM", "Width", 0), 12);
  struct stat after {};
  stat(storeFile().c_str(), &after);
  // The new file is written while the old one still exists, so the two cannot share an inode
  // number; an equal number would mean the file was overwritten in place.
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by rename";

  ProfileResult missing = store.importFrom(home_ + "/nothing.reg");
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.message.empty());
  EXPECT_EQ(store.readString("General", "InstallDirectory"), "C:\\winkestr\\");

  // Importing into a user who has no store yet creates it.
  ScopedEnv other("XDG_CONFIG_HOME", (home_ + "/fresh").c_str());
  // The folder "fresh" does not exist, so the import has to make it and the folder below it before
  // it can write.
  UserSettings fresh;
  ASSERT_TRUE(fresh.importFrom(backup).ok());
  EXPECT_EQ(fresh.readInteger("Claim\\Field List 1500\\Paid Claims\\C_CLAIM", "Width", 0), 12);
}

// Two stores on one file act like two processes. Each write must start from what the other has
// saved, since saving a stale copy would undo the other's change.
TEST_F(UserSettingsTest, ReadsFollowChangesFromElsewhere) {
  UserSettings first;
  UserSettings second;
  ASSERT_TRUE(first.writeString("General", "K", "one").ok());
  EXPECT_EQ(second.readString("General", "K"), "one");
  ASSERT_TRUE(second.writeString("General", "K", "two-longer").ok());
  EXPECT_EQ(first.readString("General", "K"), "two-longer");
  ASSERT_TRUE(first.writeString("General", "L", "x").ok());
  EXPECT_EQ(second.valueNames("General"), (std::vector<std::string>{"K", "L"})) << "no lost update";
  std::filesystem::remove(storeFile());
  EXPECT_EQ(first.readString("General", "K", "gone"), "gone");
}

// Opens two nested batches: the inner endUpdate must leave the file as it was, and only the outer
// one may write the 500 values.
TEST_F(UserSettingsTest, BatchedWritesReachTheFileOnce) {
  UserSettings store;
  ASSERT_TRUE(store.writeString("General", "Before", "1").ok());
  const std::string before = readFile(storeFile());
  store.beginUpdate();
  store.beginUpdate();
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(store.writeInteger("Claim", "K" + std::to_string(i), i).ok());
  EXPECT_EQ(store.readInteger("Claim", "K499", -1), 499) << "reads see pending writes";
  EXPECT_TRUE(store.endUpdate().ok());
  EXPECT_EQ(readFile(storeFile()), before);
  EXPECT_TRUE(store.endUpdate().ok());
  UserSettings reader;
  EXPECT_EQ(reader.readInteger("Claim", "K0", -1), 0);
  EXPECT_EQ(reader.valueNames("Claim").size(), 500u);
}

// A write replaces the whole file, so two threads doing this unlocked could overwrite each other's
// values. All 50 names of each thread must be there at the end.
TEST_F(UserSettingsTest, ThreadsWritingTogetherLoseNothing) {
  UserSettings store;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 50; ++i) {
        store.writeInteger("T" + std::to_string(t), "K" + std::to_string(i), i);
        store.readInteger("T0", "K0", 0);
      }
    });
  }
  for (auto& th : threads) th.join();
  UserSettings reader;
  for (int t = 0; t < 4; ++t) EXPECT_EQ(reader.valueNames("T" + std::to_string(t)).size(), 50u) << t;
}

// An unreadable file must give defaults, and no write may replace it.
TEST_F(UserSettingsTest, UnreadableStoreGivesDefaultsAndIsNotOverwritten) {
  std::filesystem::create_directories(home_ + "/Corvane Technologies");
  chmod((home_ + "/Corvane Technologies").c_str(), 0755);
  writeFile(storeFile(), "[General]\r\nK=stored\r\n");
  // Write permission without read permission: the owner could still overwrite the file, so it is
  // the store itself that must refuse.
  chmod(storeFile().c_str(), 0200);
  // The conditions are joined into one bool because gtest failures recorded in a forked child
  // would not reach the parent.
  auto check = [&] {
    UserSettings store;
    return store.readString("General", "K", "dflt") == "dflt" &&
           store.status().status == ProfileStatus::unreadable &&
           store.writeString("General", "K", "new").status == ProfileStatus::unreadable &&
           store.eraseKey("General").status == ProfileStatus::unreadable &&
           !store.exportTo(home_ + "/out.reg").ok();
  };
  EXPECT_TRUE(platform::testing::runUnprivileged(check));
  chmod(storeFile().c_str(), 0600);
  EXPECT_EQ(readFile(storeFile()), "[General]\r\nK=stored\r\n");
}

}  // namespace

/*
 * Creates the process's Core and works out where its stores, program file and site settings lie.
 * The two stores are opened on first use and then kept, while the paths are computed afresh on
 * each call, so a change to folders or environment takes effect at once.
 */
#include "core/core_state.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/paths/paths.h"
#include "platform/usersettings/user_settings.h"

namespace core {

// Defined here because the header only declares UserSettings, and the unique_ptr members need the
// full type to destroy it.
Core::Core() = default;
Core::~Core() = default;

platform::UserSettings& Core::userStore() {
  if (!user_) user_ = std::make_unique<platform::UserSettings>(platform::kProductKeyPath);
  return *user_;
}

platform::UserSettings& Core::protectedStore() {
  if (!protected_) {
    // The name derives from the per-user store's path, so this call opens that store too.
    const std::string file = platform::withoutExtension(userStore().filePath()) + ".protected.ini";
    protected_ = std::make_unique<platform::UserSettings>(platform::UserSettings::File{file});
  }
  return *protected_;
}

std::string Core::programPath() const {
  if (!environment.programPath.empty()) return environment.programPath;
  char buffer[4096];
  // readlink adds no terminating zero; the returned length marks the end.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string Core::programFolder() const {
  const std::string folder = platform::folderOf(programPath());
  if (folder.empty()) return {};
  return platform::canonicalPath(folder).value_or(platform::folderPath(folder));
}

std::string Core::driveRoot(char letter) const {
  if (environment.driveRoot) return platform::folderPath(environment.driveRoot(letter));
  if (letter != '\0') {
    const std::string name = std::string("KESTR_DRIVE_") + letter;
    // A variable set to nothing counts as not set.
    if (const char* value = std::getenv(name.c_str()); value != nullptr && *value != '\0') {
      return platform::folderPath(value);
    }
  }
  return "/";
}

std::string Core::siteReadPath() const {
  // Without this check an unset folder would give a bare file name, looked up in the working
  // folder.
  if (folders.InstallDir.empty()) return {};
  return platform::resolvePath(folders.InstallDir + kSiteSettingsFileName);
}

std::string Core::siteWritePath() const {
  if (folders.ServerDir.empty()) return {};
  return platform::resolvePath(folders.ServerDir + kSiteSettingsFileName);
}

Core& core() {
  static Core instance;
  return instance;
}

}  // namespace core

// What the claim archive dialog does, below its widgets: its texts in open
// and maintain mode, and the New, Rename and Delete commands with their
// checks and messages.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "claims/operations/archives/arcutil.h"
#include "platform/fileversion/file_version.h"

namespace claims::operations::archives {

struct ArchiveDialogTexts {
  std::string caption;
  std::string label;
  std::string cancelCaption;  // "&Cancel", or "&Close" in maintain mode
  bool newVisible = false;
  bool openVisible = false;
  bool renameVisible = false;
  bool deleteVisible = false;
};
ArchiveDialogTexts ArchiveDialogTextsFor(bool institutional, bool openMode, bool allowNew);

// The one-line input box: false when cancelled; value holds the preset and
// receives what was typed.
using ArchiveNamePrompt =
    std::function<bool(const std::string& caption, const std::string& prompt, std::string& value)>;

class ClaimArchiveMaintenance {
 public:
  ClaimArchiveMaintenance(const ArchiveServices& services, bool institutional, ArchiveNamePrompt prompt);

  // The archive names to list, sorted.
  std::vector<std::string> Archives() const;

  // Each returns true when it changed the archives (the list is refilled
  // after every command all the same).
  bool NewArchive();
  bool RenameArchive(const std::string& selected);
  bool DeleteArchive(const std::string& selected);

  // The creating program's version; the running program file's by default.
  std::function<std::optional<platform::FileVersion>()> programVersion;

 private:
  void Error(const std::string& text) const;
  std::string Contact() const;

  ArchiveServices services_;
  bool institutional_;
  ArchiveNamePrompt prompt_;
};

}  // namespace claims::operations::archives

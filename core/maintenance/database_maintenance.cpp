#include "core/maintenance/database_maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/error_reporting.h"
#include "core/file_helpers.h"
#include "dbaccess/cb_dictionary.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace core {
namespace {

std::atomic<bool> maintenanceError{false};

constexpr unsigned char kEndMark = 0x1A;

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

bool readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, static_cast<char*>(buffer) + done, size - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::uint32_t le32(const unsigned char* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// What bringing a file to its whole records would change.
struct RepairPlan {
  bool countChanges = false;
  bool cutsBytes = false;
  bool writesMark = false;
};

enum class Inspection { Sound, Repairable, Unreadable };

// Reads the header and the tail of the file as the repair would see them:
// the whole records are those up to the last one that starts with a
// deletion flag (behind it lie the torn remains of an append).
Inspection inspect(const std::string& path, RepairPlan& plan) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Inspection::Unreadable;
  FdCloser closer{fd};
  struct stat st{};
  if (::fstat(fd, &st) != 0) return Inspection::Unreadable;
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  unsigned char header[12];
  if (size <= sizeof header) return Inspection::Sound;
  if (!readAt(fd, header, sizeof header, 0)) return Inspection::Unreadable;
  const std::uint64_t count = le32(header + 4);
  const std::uint64_t headerLen = le16(header + 8);
  const std::uint64_t recordLen = le16(header + 10);
  const std::uint64_t product = count * recordLen;
  const std::uint64_t expected = (product > 0xFFFFFFFFull ? 0 : product) + headerLen + 1;
  if (expected == size) return Inspection::Sound;
  if (recordLen == 0 || size < headerLen) return Inspection::Sound;  // no table layout to repair to
  std::uint64_t whole = (size - headerLen) / recordLen;
  while (whole > 0) {
    char flag = 0;
    if (!readAt(fd, &flag, 1, headerLen + (whole - 1) * recordLen)) return Inspection::Unreadable;
    if (flag == ' ' || flag == '*') break;
    --whole;
  }
  const std::uint64_t target = headerLen + whole * recordLen + 1;
  plan.countChanges = whole != count;
  plan.cutsBytes = size > target;
  unsigned char last = 0;
  if (size >= target && !readAt(fd, &last, 1, target - 1)) return Inspection::Unreadable;
  plan.writesMark = size < target || last != kEndMark;
  return Inspection::Repairable;
}

// Drops every box: a quiet run shows nothing.
class SilentInteraction : public platform::UserInteraction {
 protected:
  void showMessage(std::string_view, platform::MessageKind, std::string_view) override {}
  platform::ModalResult askQuestion(std::string_view, platform::MessageKind, platform::Buttons,
                                    platform::Button defaultButton, std::string_view) override {
    return platform::resultOf(defaultButton);
  }
  void playSound(platform::Sound) override {}
  void runPendingMessages() override {}
};

// While the dictionary works, a box it raises by itself (a table in use is
// refused with a warning, not an exception) is a failure of the run: it goes
// to the run's error handler, which logs it and shows it when boxes are shown.
class DictionaryBoxes : public platform::UserInteraction {
 public:
  DictionaryBoxes(DataDictHandlers& handlers, platform::UserInteraction& shown)
      : handlers_(handlers), shown_(shown) {}

 protected:
  void showMessage(std::string_view text, platform::MessageKind, std::string_view) override {
    handlers_.DataDictionaryError(std::runtime_error(std::string(text)));
  }
  platform::ModalResult askQuestion(std::string_view text, platform::MessageKind, platform::Buttons,
                                    platform::Button defaultButton, std::string_view) override {
    handlers_.DataDictionaryError(std::runtime_error(std::string(text)));
    return platform::resultOf(defaultButton);
  }
  void playSound(platform::Sound sound) override { shown_.beep(sound); }
  void runPendingMessages() override { shown_.processPendingMessages(); }

 private:
  DataDictHandlers& handlers_;
  platform::UserInteraction& shown_;
};

class MaintenanceRun {
 public:
  MaintenanceRun(const Core& core, platform::UserInteraction& interaction, const TableCatalogList& catalog,
                 bool showErrors, const std::string& databaseName)
      : core_(core),
        catalog_(catalog),
        showErrors_(showErrors),
        databaseName_(databaseName),
        shown_(showErrors ? interaction : silent_),
        handlers_(core, shown_),
        boxes_(handlers_, shown_) {}

  bool reindex() {
    log("");
    log("Reindexing all database files ...");
    const bool ok = guarded("reindex all", [this] {
      dictionary_ = loadDictionary();
      reindexTables();
      if (handlers_.errorOccurred())
        showError("One or more errors have occurred attempting to reindex all database files. " +
                  ComposeDatabaseConsistencyText() +
                  " The specific error messages have been written to the claim activity log. " +
                  ComposeSupportContactText(core_.settings));
    });
    return finish(ok);
  }

  bool pack(bool all) {
    const std::string word = all ? "all" : "selected";
    log("");
    log("Packing " + word + " database files ...");
    const bool ok = guarded("pack " + word, [this, all, &word] {
      dictionary_ = loadDictionary();
      reindexTables();
      if (handlers_.errorOccurred()) {
        log("Pack operation aborted due to reindex errors.");
      } else {
        packTables(all);
      }
      if (handlers_.errorOccurred())
        showError("One or more errors have occurred attempting to pack " + word +
                  " database files. This indicates possible " + "database consistency problems. The specific error " +
                  "messages have been written to the claim activity log. " +
                  ComposeSupportContactText(core_.settings));
    });
    return finish(ok);
  }

 private:
  void log(const std::string& line) { WriteClaimActivityLog(core_, line); }

  void showError(const std::string& text) {
    if (showErrors_)
      ShowLoggedMessage(core_, shown_, text, platform::MessageKind::error, platform::Button::ok, 0, true, true);
  }

  template <typename Work>
  bool guarded(const std::string& what, Work&& work) {
    handlers_.clearError();
    maintenanceError = false;
    try {
      platform::ScopedInteraction routed(boxes_);
      checkRecordCounts();
      work();
      return !handlers_.errorOccurred();
    } catch (...) {
      // An error outside the data layer's per-table handling, of whatever
      // kind, ends the run and counts as its error.
      handlers_.LogRunError(std::current_exception());
      showError("An unexpected exception has occurred attempting to " + what + " database files. " +
                ComposeDatabaseConsistencyText() + " " + ComposeSupportContactText(core_.settings));
      return false;
    }
  }

  bool finish(bool ok) {
    maintenanceError = handlers_.errorOccurred();
    dictionary_.reset();
    CleanUpTempFiles(core_.folders.DataDir, platform::folderPath(core_.folders.ServerDir) + "private/");
    return ok;
  }

  void checkRecordCounts() {
    const Settings& s = core_.settings;
    if (!s.AttemptTableRecordCountFix && !s.AttemptTableFileSizeFix) return;
    log("Starting record count check/repair ...");
    for (const TableCatalogEntry& entry : catalog_)
      if (entry.Info.UserCanMaintain)
        CheckRepairRecordCount(core_, entry.Name, s.AttemptTableRecordCountFix, s.AttemptTableFileSizeFix);
    log("Completed record count check/repair.");
  }

  std::unique_ptr<dbaccess::TCBDataDictionary> loadDictionary() {
    auto dictionary = std::make_unique<dbaccess::TCBDataDictionary>("DataDict1");
    dictionary->SetDataBaseName(databaseName_);
    dictionary->OnFileException = [this](const std::exception& e) { handlers_.DataDictionaryError(e); };
    dictionary->LoadDictionary();
    descriptions_.clear();
    for (const dbaccess::TFileNode& file : dictionary->FileList())
      descriptions_.emplace(common::UpperCase(file.Name), file.Description);
    return dictionary;
  }

  // The dictionary's description of a catalogue table, or nullptr when the
  // dictionary does not know it.
  const std::string* describe(const TableCatalogEntry& entry) const {
    const auto it = descriptions_.find(common::UpperCase(platform::withoutExtension(entry.Name)));
    return it == descriptions_.end() ? nullptr : &it->second;
  }

  template <typename Operation>
  void runOn(const TableCatalogEntry& entry, Operation&& operation) {
    const std::string* description = describe(entry);
    if (!description) return;
    dictionary_->ClearSelection();
    if (!dictionary_->SelectDescription(*description)) return;
    handlers_.setCurrentTableName(entry.Name);
    operation(*dictionary_);
  }

  void reindexTables() {
    log("Starting reindex operation ...");
    for (const TableCatalogEntry& entry : catalog_)
      if (entry.Info.UserCanMaintain) runOn(entry, [](dbaccess::TCBDataDictionary& d) { d.Reindex(); });
    log(handlers_.errorOccurred() ? "Completed reindex operation with errors (see above)."
                                  : "Completed reindex operation succesfully (no errors).");
  }

  void packTables(bool all) {
    log("Starting pack operation ...");
    const std::string ini = platform::folderPath(core_.folders.InstallDir) + kSiteSettingsFileName;
    for (const TableCatalogEntry& entry : catalog_) {
      if (!entry.Info.UserCanMaintain) continue;
      if (!all && (ReadTableAllowFlags(ini, entry.Name) & kPackOnSelectedFlag) == 0) continue;
      runOn(entry, [](dbaccess::TCBDataDictionary& d) { d.Pack(); });
    }
    log(handlers_.errorOccurred() ? "Completed pack operation with errors (see above)."
                                  : "Completed pack operation succesfully (no errors).");
  }

  const Core& core_;
  const TableCatalogList& catalog_;
  bool showErrors_;
  std::string databaseName_;
  SilentInteraction silent_;
  platform::UserInteraction& shown_;
  DataDictHandlers handlers_;
  DictionaryBoxes boxes_;
  std::unique_ptr<dbaccess::TCBDataDictionary> dictionary_;
  std::unordered_map<std::string, std::string> descriptions_;
};

}  // namespace

bool CheckRepairRecordCount(const Core& core, const std::string& fileName, bool repair, bool truncateExcess) {
  if (!repair && !truncateExcess) return true;
  const std::string path = platform::resolvePath(platform::folderPath(core.folders.DataDir) + fileName);
  RepairPlan plan;
  switch (inspect(path, plan)) {
    case Inspection::Sound:
      return true;
    case Inspection::Unreadable:
      return false;
    case Inspection::Repairable:
      break;
  }
  if ((plan.countChanges && !repair) || (plan.cutsBytes && !truncateExcess)) return true;
  if (!plan.countChanges && !plan.cutsBytes && !plan.writesMark) return true;
  const CODE4 engine = code4initP();
  if (!engine) return false;
  const long repaired = d4recCountRepair(engine, path.c_str());
  code4initUndo(engine);
  return repaired >= 0;
}

bool CheckRepairRecordCount(const std::string& fileName, bool repair, bool truncateExcess) {
  return CheckRepairRecordCount(core(), fileName, repair, truncateExcess);
}

bool ReindexDatabaseFiles(const Core& core, platform::UserInteraction& interaction, const TableCatalogList& catalog,
                          bool showErrors, const std::string& databaseName) {
  return MaintenanceRun(core, interaction, catalog, showErrors, databaseName).reindex();
}

bool ReindexDatabaseFiles(bool showErrors) {
  return ReindexDatabaseFiles(core(), platform::currentInteraction(), TableCatalog(), showErrors);
}

bool PackDatabaseFiles(const Core& core, platform::UserInteraction& interaction, const TableCatalogList& catalog,
                       bool all, bool showErrors, const std::string& databaseName) {
  return MaintenanceRun(core, interaction, catalog, showErrors, databaseName).pack(all);
}

bool PackDatabaseFiles(bool all, bool showErrors) {
  return PackDatabaseFiles(core(), platform::currentInteraction(), TableCatalog(), all, showErrors);
}

bool MaintenanceErrorOccurred() { return maintenanceError; }

bool PackTableFile(const Core& core, CODE4 engine, const std::string& fileName) {
  const std::string base = platform::withoutExtension(platform::toSlashes(fileName));
  // A replacement of the table's files that a crash interrupted is finished first.
  try {
    if (platform::FinishFileSetSwap(platform::FileSetSwapJournalPath(base + ".DBF")) ==
        platform::SwapRecovery::InProgress)
      return false;
  } catch (const platform::FileSetSwapError&) {
    return false;
  }
  const bool ownEngine = engine == 0;
  if (ownEngine && (engine = code4initP()) == 0) return false;
  const int accessMode = code4accessMode(engine, 1);
  const int autoOpen = code4autoOpen(engine, 0);
  const DATA4 table = d4open(engine, (base + ".DBF").c_str());
  code4accessMode(engine, accessMode);
  code4autoOpen(engine, autoOpen);
  bool ok = table != 0;
  INDEX4 index = 0;
  const std::string indexFile = base + ".MDX";
  if (ok && platform::fileExists(indexFile)) ok = (index = i4open(table, indexFile.c_str())) != 0;
  ok = ok && d4top(table) >= 0 && d4pack(table) >= 0 && d4memoCompress(table) >= 0;
  if (index) ok = i4close(index) >= 0 && ok;
  if (table) ok = d4close(table) >= 0 && ok;
  if (!ok) code4errorCode(engine, 0);
  if (ownEngine) code4initUndo(engine);
  CleanUpTempFiles(platform::folderOf(base), platform::folderPath(core.folders.ServerDir) + "private/");
  return ok;
}

bool PackTableFile(const std::string& fileName) {
  return PackTableFile(core(), core().CodeBaseSession, fileName);
}

}  // namespace core

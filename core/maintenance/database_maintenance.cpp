/*
 * Reindexes and packs database tables, and can first bring a table's record count or file length
 * back into agreement. A MaintenanceRun does this for the catalogue's user-maintainable tables in
 * a fixed order: count check, reindex, then for a pack the packing itself, which is reached only
 * when no error has been noted. Errors that the data dictionary throws or shows as boxes are
 * gathered in one handlers object, whose state decides the result and the flag that can be asked
 * for afterwards. PackTableFile stands apart from the runs and packs a single table directly
 * through the database engine.
 */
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
#include "platform/safefile/safe_file.h"

namespace core {
namespace {

// Outlives the run object, so it can be read once the run is over. guarded() clears it at the
// start and finish() stores the outcome, so it speaks of the latest run only.
std::atomic<bool> maintenanceError{false};

constexpr unsigned char kEndMark = 0x1A;

// Closes the file on every way out of the caller. The close also gives up the lock from
// lockAgainstOpeners(), which therefore lasts to the end of the check.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// pread may deliver less than was asked for, so this goes on until the buffer is full and repeats
// a call that a signal interrupted. End of file counts as failure, so true means that all bytes
// are there.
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

// Built byte by byte, so the host's byte order and alignment do not matter. Each byte is widened
// before its shift, because a top byte of 0x80 or more would overflow a signed int.
std::uint32_t le32(const unsigned char* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The counterpart of readAt(). On false, part of the data may already be in the file.
bool writeAt(int fd, const void* buffer, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(fd, static_cast<const char*>(buffer) + done, size - done,
                                 static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// The open lock of the engine (byte 2^40 - 1 of the table file), taken
// exclusively: nobody else has the table open while it is held.
bool lockAgainstOpeners(int fd) {
  // This kind of lock belongs to the open file and not to the process, so it also conflicts with a
  // lock held through another descriptor of this same program. The call does not wait: it fails at
  // once if somebody has the byte. The braces zero l_pid, which the call requires.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = (off_t{1} << 40) - 1;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// "done" also covers files that were left unchanged because they agree or cannot be judged;
// "failed" stands for a read, a write or the lock that did not succeed.
enum class CountCheck { done, failed };

// The record-count check and repair on the open file. Every write needs the
// table to itself: a table another workstation has open is refused (its
// count may be moving under an append) and left as it is.
CountCheck checkRecordCount(int fd, bool repair, bool truncateExcess) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return CountCheck::failed;
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  // The fields used are the record count at byte 4, the header length at byte 8 and the record
  // length at byte 10.
  unsigned char header[12];
  if (size <= sizeof header || !readAt(fd, header, sizeof header, 0)) return CountCheck::done;
  const std::uint64_t headerLen = le16(header + 8);
  const std::uint64_t recordLen = le16(header + 10);
  const std::uint64_t product = std::uint64_t{le32(header + 4)} * recordLen;
  // The length the header promises, with one byte for the end mark: 10 records of 50 bytes after a
  // 97-byte header give 598. A product beyond 32 bits is taken as a nonsensical count and replaced
  // by zero; the repair below can then work out the count from the file size.
  const std::uint64_t expected = (product > 0xFFFFFFFFull ? 0 : product) + headerLen + 1;
  // The zero test has to come before the remainders below, which divide by recordLen.
  if (expected == size || recordLen == 0) return CountCheck::done;
  bool alone = false;
  // Takes the lock at the first write and remembers it, so a file that needs no change is never
  // locked and a second write does not lock again.
  auto mayWrite = [&] { return alone || (alone = lockAgainstOpeners(fd)); };
  bool repaired = false;
  if (repair) {
    auto distance = [&] { return size > expected ? size - expected : expected - size; };
    std::uint64_t d = distance();
    // The sizes differ here, so d is at least 1 and d - 1 cannot wrap. With the numbers above, a
    // file of 8 records without its mark has 497 bytes: d is 101, the mark is added, and d becomes
    // 100, a whole number of records.
    if (d % recordLen != 0 && (d - 1) % recordLen == 0) {
      // One byte too few or too many: the end mark, when it is not the last byte.
      unsigned char last = 0;
      if (!readAt(fd, &last, 1, size - 1)) return CountCheck::failed;
      if (last != kEndMark) {
        if (!mayWrite() || !writeAt(fd, &kEndMark, 1, size)) return CountCheck::failed;
        size += 1;
        d = distance();
      }
    }
    // The size test keeps the subtraction below from wrapping. In the same example the count
    // becomes (498 - 97 - 1) / 50 = 8.
    if (d % recordLen == 0 && size >= headerLen + 1) {
      const std::uint64_t count = (size - headerLen - 1) / recordLen;
      // The header has four bytes for the count, so a larger one cannot be stored and the file is
      // left alone.
      if (count > 0xFFFFFFFFull) return CountCheck::done;
      unsigned char raw[4];
      for (int i = 0; i < 4; ++i) raw[i] = static_cast<unsigned char>(count >> (8 * i));
      if (!mayWrite() || !writeAt(fd, raw, sizeof raw, 4)) return CountCheck::failed;
      repaired = true;
    }
  }
  // An excess of whole records is not cut, since it may be rows that the count lacks. Where 598
  // bytes are expected, 610 leave 12 stray bytes, about 2 percent, and these are cut; with the end
  // mark already in its place the share does not matter.
  if (truncateExcess && !repaired && size > expected && (size - expected) % recordLen != 0) {
    const std::uint64_t excess = size - expected;
    unsigned char atMark = 0;
    if (!readAt(fd, &atMark, 1, expected - 1)) return CountCheck::failed;
    const bool markInPlace = atMark == kEndMark;
    // A larger excess is more than stray bytes: it is left for a person to look at.
    if (markInPlace || 100.0 * static_cast<double>(excess) / static_cast<double>(expected) <= 3.0) {
      // The mark is written before the cut. If the cut then fails, the mark is in place, and a
      // later run may cut whatever the size of the excess.
      if (!mayWrite() || (!markInPlace && !writeAt(fd, &kEndMark, 1, expected - 1)) ||
          ::ftruncate(fd, static_cast<off_t>(expected)) != 0)
        return CountCheck::failed;
    }
  }
  return CountCheck::done;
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
    // The question is not put to the user: its text is reported as an error, and the dictionary
    // carries on as if the default button had been pressed.
    handlers_.DataDictionaryError(std::runtime_error(std::string(text)));
    return platform::resultOf(defaultButton);
  }
  void playSound(platform::Sound sound) override { shown_.beep(sound); }
  void runPendingMessages() override { shown_.processPendingMessages(); }

 private:
  DataDictHandlers& handlers_;
  platform::UserInteraction& shown_;
};

// Serves one reindex or pack. It keeps references to the core, the catalogue and the interaction,
// which must outlive it; the functions below create it as a temporary and use it within one
// statement.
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
      // Covers every maintainable table even when only selected ones are to be packed, and a
      // single error in any of them keeps the pack from starting.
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
    // With error display off, this summary is not logged either; the separate errors reach the log
    // through the handlers.
    if (showErrors_)
      ShowLoggedMessage(core_, shown_, text, platform::MessageKind::error, platform::Button::ok, 0, true, true);
  }

  template <typename Work>
  bool guarded(const std::string& what, Work&& work) {
    // Cleared before any work, so that the result speaks of this run alone.
    handlers_.clearError();
    maintenanceError = false;
    try {
      // In force for the count check and the work. It ends with the try block, also when an
      // exception leaves it, so the handler below already runs with the former interaction in
      // place.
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
    // The dictionary is destroyed before the temporary files are cleared away, so it lets go of
    // what it holds first. This also happens after a failed run, because guarded() lets no
    // exception from the work through.
    dictionary_.reset();
    CleanUpTempFiles(core_.folders.DataDir, platform::folderPath(core_.folders.ServerDir) + "private/");
    return ok;
  }

  void checkRecordCounts() {
    const Settings& s = core_.settings;
    if (!s.AttemptTableRecordCountFix && !s.AttemptTableFileSizeFix) return;
    log("Starting record count check/repair ...");
    // The result is not looked at: a table that cannot be checked, for instance because somebody
    // has it open, does not end the run.
    for (const TableCatalogEntry& entry : catalog_)
      if (entry.Info.UserCanMaintain)
        CheckRepairRecordCount(core_, entry.Name, s.AttemptTableRecordCountFix, s.AttemptTableFileSizeFix);
    log("Completed record count check/repair.");
  }

  std::unique_ptr<dbaccess::TCBDataDictionary> loadDictionary() {
    auto dictionary = std::make_unique<dbaccess::TCBDataDictionary>("DataDict1");
    dictionary->SetDataBaseName(databaseName_);
    // Set before LoadDictionary(), as is the database name, so both already apply while the
    // dictionary loads.
    dictionary->OnFileException = [this](const std::exception& e) { handlers_.DataDictionaryError(e); };
    dictionary->LoadDictionary();
    // Keys are in upper case and describe() looks up the same form without the extension, so a
    // catalogue entry "orders.dbf" finds "ORDERS". If two names differ only in case, emplace keeps
    // the first description.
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
    // A table that the dictionary does not know is passed over without an error.
    if (!description) return;
    // The operation works on the dictionary's selection, so the table chosen in the round before
    // has to be dropped first.
    dictionary_->ClearSelection();
    if (!dictionary_->SelectDescription(*description)) return;
    // Set just before the operation, so that an error raised in it is put down to this table.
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
      // For a pack of selected tables, the table's flag in the site settings decides; a pack of
      // all does not read the flags.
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
  // The order of these members matters, since they are initialised as declared: shown_ may refer
  // to silent_, handlers_ takes shown_, and boxes_ takes both.
  SilentInteraction silent_;
  platform::UserInteraction& shown_;
  DataDictHandlers handlers_;
  DictionaryBoxes boxes_;
  std::unique_ptr<dbaccess::TCBDataDictionary> dictionary_;
  std::unordered_map<std::string, std::string> descriptions_;
};

}  // namespace

bool CheckRepairRecordCount(const Core& core, const std::string& fileName, bool repair, bool truncateExcess) {
  // With nothing asked for, the file is not even opened, and that counts as success.
  if (!repair && !truncateExcess) return true;
  const std::string path = platform::resolvePath(platform::folderPath(core.folders.DataDir) + fileName);
  // A pack that a stopped workstation left half-done is finished (or undone)
  // first: between its count and its cut the file reads as rows to count back in.
  {
    // A session of its own, ended before the file is opened below, so that nothing it held stands
    // in the way of the exclusive lock.
    const CODE4 engine = code4initP();
    if (!engine) return false;
    const int pending = d4packFinish(engine, path.c_str());
    code4initUndo(engine);
    if (pending < 0 && pending != e4lock) return false;  // busy: the check below refuses to write then
  }
  // Only the table's own file: never through a link, never a FIFO.
  const int fd = platform::OpenRegularForWrite(path, platform::OpenForWrite::rewriteExisting);
  if (fd < 0) return false;
  FdCloser closer{fd};
  return checkRecordCount(fd, repair, truncateExcess) == CountCheck::done;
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

// Packs one table with its index and memo file; the name may come with or without its extension.
// With engine 0 it opens and ends a session of its own. A session passed in stays open and gets
// its access mode and auto-open setting back.
bool PackTableFile(const Core& core, CODE4 engine, const std::string& fileName) {
  const std::string base = platform::withoutExtension(platform::toSlashes(fileName));
  // A replacement of the table's files that a crash interrupted is finished first.
  try {
    // A swap that is still going on is not waited for: the call gives up before it opens files
    // that are being replaced.
    if (platform::FinishFileSetSwap(platform::FileSetSwapJournalPath(base + ".DBF")) ==
        platform::SwapRecovery::InProgress)
      return false;
  } catch (const platform::FileSetSwapError&) {
    return false;
  }
  const bool ownEngine = engine == 0;
  if (ownEngine && (engine = code4initP()) == 0) return false;
  // Both calls return the old setting, which is put back right after the open. With auto-open off,
  // d4open does not open the index along with the table, so that is done separately below.
  const int accessMode = code4accessMode(engine, 1);
  const int autoOpen = code4autoOpen(engine, 0);
  const DATA4 table = d4open(engine, (base + ".DBF").c_str());
  code4accessMode(engine, accessMode);
  code4autoOpen(engine, autoOpen);
  bool ok = table != 0;
  INDEX4 index = 0;
  const std::string indexFile = base + ".MDX";
  // A missing index file is no error. One that exists but does not open is, because a pack
  // renumbers the records and an index left out would point to the wrong ones.
  if (ok && platform::fileExists(indexFile)) ok = (index = i4open(table, indexFile.c_str())) != 0;
  // Stops at the first step that fails, so the memo file is compressed only after the pack has
  // succeeded.
  ok = ok && d4top(table) >= 0 && d4pack(table) >= 0 && d4memoCompress(table) >= 0;
  // The close stands before "&& ok" so that it is carried out even after a failure; the same holds
  // for the table, which is closed after its index.
  if (index) ok = i4close(index) >= 0 && ok;
  if (table) ok = d4close(table) >= 0 && ok;
  // An error left in a shared session would make its later calls fail, so it is cleared once it is
  // reflected in ok.
  if (!ok) code4errorCode(engine, 0);
  if (ownEngine) code4initUndo(engine);
  CleanUpTempFiles(platform::folderOf(base), platform::folderPath(core.folders.ServerDir) + "private/");
  return ok;
}

bool PackTableFile(const std::string& fileName) {
  return PackTableFile(core(), core().CodeBaseSession, fileName);
}

}  // namespace core

// backup_bench [MB]: a data folder of table-like files (default 2048 MB) is
// backed up, validated and restored; each phase reports its speed and how
// much its peak resident memory grew, and the backup's time is set against
// deflating the same bytes with zlib alone. A backup cancelled at 50 % must
// stop within one progress step and keep the previous archive.
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "admin/backup/backup_engine.h"
#include "admin/backup/backup_roots.h"
#include "bench/temp_folder.h"
#include "platform/zip/zip_stream.h"
#include "core/core_state.h"
#include "platform/interaction/unattended_interaction.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The peak resident set since the last reset, in MB.
double PeakMb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    // The kernel gives this figure in kB after the six characters of the label; atof skips the
    // padding and stops at the unit, so "VmHWM: 20480 kB" yields 20.0.
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}
// Writing 5 to clear_refs makes Linux lower the recorded peak to the present resident size;
// without it, each phase would inherit the highest peak of those before it.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double CurrentMb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// Claim-like rows: fixed-width text with numbers, as .DBF files hold.
void WriteTableFile(const std::string& path, std::size_t bytes, unsigned seed) {
  // A fixed seed per file makes the random sequence repeat from run to run, while different seeds
  // keep the files from being copies of one another.
  std::mt19937 engine(seed);
  auto random = [&] { return static_cast<unsigned>(engine()); };
  std::ofstream out(path, std::ios::binary);
  std::string row(256, ' ');
  static const char* names[] = {"SMITH", "JONES", "GARCIA", "MILLER", "DAVIS", "WILSON", "TAYLOR", "CLARK"};
  // Each pass overwrites the front of the same 256-byte row; the format fills 188 characters and
  // the spaces behind them stay from the start. The last write is cut to the bytes left, so the
  // file has exactly the size asked for.
  for (std::size_t done = 0; done < bytes; done += row.size()) {
    std::snprintf(row.data(), row.size(), " %010u%-20s%-15s%09u.%02u%08u  %-120s", random() % 100000000u,
                  names[random() % 8], names[random() % 8], random() % 100000u, random() % 100u,
                  20200101u + random() % 50000u, random() % 3 ? "" : "NOTE ON THE CLAIM LINE");
    row.back() = '\n';
    out.write(row.data(), static_cast<std::streamsize>(std::min(row.size(), bytes - done)));
  }
}

// Answers the engine's callbacks without a user and doubles as the cancel switch: a negative
// cancelAt lets a run finish, otherwise the first progress report at or past it raises Aborted.
class BenchEvents : public admin::backup::BackupEvents {
 public:
  void Progress(admin::backup::BackupRunState& state, int percent, bool) override {
    last = percent;
    // The Aborted test lets this happen once a run, so cancelledAt keeps the percent of the
    // request while last follows any later reports; the gap between them shows how far the run
    // went on.
    if (cancelAt >= 0 && percent >= cancelAt && !state.Aborted) {
      state.Aborted = true;
      cancelledAt = percent;
    }
  }
  bool ItemFailure(admin::backup::BackupRunState&, const platform::ZipError& e) override {
    std::fprintf(stderr, "item failure: %s\n", e.message.c_str());
    return false;
  }
  bool RequestBlankDisk(admin::backup::BackupRunState&, int) override { return true; }
  bool AskOmitRegistrySettings(admin::backup::BackupRunState&) override { return true; }
  int cancelAt = -1, cancelledAt = -1, last = -1;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 here, which the minimum of one file below turns into a 32 MB
  // run.
  const std::size_t totalMb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2048;
  benchsupport::TempFolder root("kestr-backup-bench");
  const std::string server = root.path + "server/", data = server + "datazen/", install = root.path + "install/";
  fs::create_directories(data);
  fs::create_directories(install + "private");
  fs::create_directories(root.path + "config");
  // Set before the Core is built, so that whatever looks up the user's configuration folder
  // through this variable lands in the temporary tree.
  setenv("XDG_CONFIG_HOME", (root.path + "config").c_str(), 1);
  std::ofstream(server + "KESTR32.INI") << "[General]\r\n";
  std::ofstream(data + "BACKMAP.CTL") << "[DATAZEN]\r\n*.DBF=0\r\n";
  // Whole files only: an argument of 100 gives 3 files, and the speeds are then worked out from
  // the 96 MB really written.
  const std::size_t fileMb = 32, files = std::max<std::size_t>(1, totalMb / fileMb);
  for (std::size_t i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "T%04zu.DBF", i);
    WriteTableFile(data + name, fileMb << 20, static_cast<unsigned>(i + 1));
  }
  const double mb = static_cast<double>(files * fileMb);

  // The peer: zlib alone deflating the same bytes, read in the same pieces.
  ResetPeak();
  auto start = Clock::now();
  {
    std::vector<char> in(64 * 1024), out(64 * 1024);
    for (const auto& e : fs::directory_iterator(data)) {
      if (e.path().extension() != ".DBF") continue;
      std::ifstream file(e.path(), std::ios::binary);
      z_stream z{};
      // Negative window bits give a raw deflate stream without zlib's header and trailer, the form
      // zip entries hold; the CRC a zip needs is therefore computed separately in the loop.
      deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
      uLong crc = crc32(0, Z_NULL, 0);
      for (;;) {
        file.read(in.data(), static_cast<std::streamsize>(in.size()));
        const auto n = static_cast<uInt>(file.gcount());
        crc = crc32(crc, reinterpret_cast<Bytef*>(in.data()), n);
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = n;
        // The end shows as an empty read: a 32 MB file gives 512 full pieces, then a read of 0
        // bytes that finishes the stream.
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again until room is
        // left over; only then is the input used up. The output is overwritten, so no disk writes
        // count in this time.
        do {
          z.next_out = reinterpret_cast<Bytef*>(out.data());
          z.avail_out = static_cast<uInt>(out.size());
          deflate(&z, flush);
        } while (z.avail_out == 0);
        if (n == 0) break;
      }
      deflateEnd(&z);
    }
  }
  const double zlibSeconds = Seconds(start);

  core::Core core;
  core.folders.ServerDir = server;
  core.folders.InstallDir = install;
  core.folders.DataDir = data;
  core.folders.PrivateDir = install + "private/";
  platform::UnattendedInteraction ui([](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  });
  admin::backup::BackupRunState state;
  BenchEvents events;
  admin::backup::BackupContext ctx{core, ui, state, events};
  const std::string destination = root.path + "backups/";
  fs::create_directories(destination);

  // Runs one step and prints its result, returning the seconds for the ratio below. Speed is
  // always taken over the uncompressed table size, so the phases compare directly with each other
  // and with zlib.
  auto phase = [&](const char* name, const std::function<bool()>& run) {
    // Cleared in place because ctx was built from this object; an Aborted flag from an earlier run
    // must not carry over.
    state = admin::backup::BackupRunState{};
    // Read ahead of the run, so the printed growth leaves out what the process already held.
    const double before = CurrentMb();
    ResetPeak();
    const auto t = Clock::now();
    const bool ok = run();
    const double seconds = Seconds(t);
    std::printf("%-9s %s %8.1f MB/s  %7.2f s  peak memory +%.1f MB\n", name, ok ? "ok  " : "FAIL", mb / seconds, seconds,
                PeakMb() - before);
    return seconds;
  };
  const double backupSeconds = phase("backup", [&] {
    return admin::backup::BackupCompleteSystem(ctx, destination, admin::backup::TBackupContentOptions{}, false);
  });
  admin::backup::TBackupDetails details;
  // Validate and restore both read the archive the backup phase has just put in destination, so
  // the order of the three matters.
  phase("validate", [&] { return admin::backup::ValidateCompleteBackup(ctx, destination, details); });
  phase("restore", [&] { return admin::backup::RestoreCompleteSystem(ctx, destination, false); });
  std::printf("zlib      %8.1f MB/s  %7.2f s\n", mb / zlibSeconds, zlibSeconds);
  // For example, 60 s of backup against 40 s of zlib prints 1.50, just within the goal.
  std::printf("backup / zlib: %.2f (goal at most 1.5)\n", backupSeconds / zlibSeconds);

  // Cancel at 50 %: the run stops within one progress step, the archive stays.
  const std::string archive = destination + admin::backup::kCompleteArchiveName;
  // Both calls throw when the archive does not exist, so this part needs the first backup to have
  // succeeded.
  const auto sizeBefore = fs::file_size(archive);
  const auto timeBefore = fs::last_write_time(archive);
  events.cancelAt = 50;
  // The cancelled run starts from a fresh state too, but skips phase because its speed and memory
  // would say nothing about a full backup.
  state = admin::backup::BackupRunState{};
  const bool written =
      admin::backup::BackupCompleteSystem(ctx, destination, admin::backup::TBackupContentOptions{}, false);
  std::printf("cancel at 50 %%: stopped at %d %% (last step seen %d %%), %s, previous archive %s\n", events.cancelledAt,
              events.last, written ? "WRITTEN" : "not written",
              fs::file_size(archive) == sizeBefore && fs::last_write_time(archive) == timeBefore ? "kept" : "CHANGED");
  return 0;
}

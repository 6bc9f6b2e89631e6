#include "shell/about/technical_report.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <stdexcept>

#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/settings_io.h"
#include "core/table_catalogue.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format.h"
#include "platform/delphi/format_date_time.h"
#include "platform/fileversion/file_version.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"
#include "platform/safefile/safe_file.h"
#include "platform/usersettings/user_settings.h"
#include "shell/about/report_secrets.h"

namespace shell {

namespace {

using platform::delphi::Format;

constexpr const char* kCrLf = "\r\n";
constexpr const char* kCommandLineProductName = "BRAVELL | KESTRA";

std::string underline(const std::string& title) { return std::string(title.size(), '-'); }

std::string titled(const std::string& title) { return kCrLf + title + kCrLf + underline(title) + kCrLf; }

// The whole file, or nullopt when it cannot be opened.
std::optional<std::string> readWhole(const std::string& path) {
  platform::ReadResult read = platform::ReadRegularFileFollowingLinks(path, platform::kTextFileReadCap);
  if (!read.ok()) return std::nullopt;
  return std::move(read.bytes);
}

// Lines split at LF with a CR before it dropped; a last line without LF counts.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Writes through a temporary file renamed over the target.
bool replaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  // Made exclusively under a fresh name and written through its own
  // descriptor, never reopened by name.
  return platform::WriteFileDurably(path, bytes, platform::kSharedFileMode, &error);
}

bool folderMissing(const std::string& folder) { return folder.empty() || !platform::folderExists(folder); }

// ------------------------------------------------------------------ header

std::string softwareUpdateLines(const core::Core& core, bool forSwitch, const UpdateAccount& account) {
  const core::Settings& s = core.settings;
  std::string out;
  auto line = [&](const std::string& text) { out += kCrLf + text; };
  if (forSwitch || !s.EnableSoftwareUpdates || s.EnableSoftwareUpdatesTeaser) {
    line(forSwitch ? "  Software Updates = Info Not Available" : "  Software Updates = Disabled");
    line("  Build = " + account.user);
    return out;
  }
  line("  Software Updates = Enabled");
  line("  FTP Base URL = " + s.SoftwareUpdateFtpBase);
  line("  FTP Directory = " + s.SoftwareUpdateFtpDir);
  line("  FTP Port = " + s.SoftwareUpdateFtpPort);
  line("  EXE Check Path = " + s.SoftwareUpdateExeCheckPath);
  line("  Ignore Before Date = " + s.SoftwareUpdateIgnoreBeforeDate);
  line("  Ignore Before Seq = " + s.SoftwareUpdateIgnoreBeforeSequence);
  line("  Online Login (Build) = " + account.user);
  line("  Online Password = " + std::string(account.password.size(), '*'));
  return out;
}

bool isLibraryName(const std::string& name) {
  const bool library = platform::endsWithIgnoringAsciiCase(name, ".dll") ||
                       platform::endsWithIgnoringAsciiCase(name, ".so");
  if (!library) return false;
  const std::string stem = common::UpperCase(platform::withoutExtension(name));
  return stem != "C4DLL" && stem != "RWTSTATS";
}

std::vector<std::string> libraryLines(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (isLibraryName(name) && platform::fileExists(folder + name)) names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return common::CompareTextAscii(a, b) < 0; });
  std::vector<std::string> entries;
  for (const std::string& name : names) {
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const auto version = platform::readFileVersion(folder + name);
    entries.push_back(lower + " " + (version ? "(" + platform::formatVersion(*version) + ")" : "(NOT AVAILABLE)"));
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < entries.size(); i += 2) {
    std::string line = "  DLLs: " + entries[i];
    if (i + 1 < entries.size()) line += " ; " + entries[i + 1];
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string headerBlock(core::Core& core, bool forSwitch, const UpdateAccount& account) {
  const core::Settings& s = core.settings;
  core::Folders& f = core.folders;
  std::string out = (forSwitch ? std::string(kCommandLineProductName) : s.ProductName) + " Technical Information:";
  out += kCrLf;
  auto line = [&](const std::string& text) { out += kCrLf + text; };
  // The version as the About box shows it; the command-line switch runs
  // before the site's settings are read and shows no product version.
  const std::string productVersion = forSwitch ? "N/A" : s.ProductVersion;
  std::string version;
  core::GetProgramVersionText(productVersion, version);
  line("  Version = " + version);
  const std::string servicePack = forSwitch ? "N/A" : s.ServicePackLevel;
  if (!servicePack.empty()) line("  Service Pack = " + servicePack);
  line("  Server Dir = " + f.ServerDir);
  line("  Install Dir = " + f.InstallDir);
  line("  Data Dir = " + f.DataDir);
  if (folderMissing(f.ServerDir) || folderMissing(f.InstallDir) || folderMissing(f.DataDir)) {
    const std::string program = core.programFolder();
    line("  Forced Server Dir = " + program);
    line("  Forced Install Dir = " + program);
    line("  Forced Data Dir = " + program + "Datazen/");
    // Only the start-up switch, which ends the program after the report,
    // takes them for the rest of its run; a running session keeps its own
    // folders (a dropped share must not move it onto the program folder).
    if (forSwitch) {
      f.ServerDir = program;
      f.InstallDir = program;
      f.DataDir = program + "Datazen/";
      f.PrivateDir = program + "private/";
    }
  }
  for (const std::string& l : libraryLines(f.InstallDir)) line(l);
  line(core.modes.ExclusiveSession ? "  Exclusive Access = Yes" : "  Exclusive Access = No");
  out += softwareUpdateLines(core, forSwitch, account);
  return out;
}

// ------------------------------------------------------------ settings blocks

std::string npiRulesBlock(const core::Core& core) {
  std::string inst = core.settings.MasterUB92MandateNPIControlSettings;
  std::string prof = core.settings.Master1500MandateNPIControlSettings;
  if (inst.empty() && prof.empty()) {
    const std::string path = platform::resolvePath(core.folders.ServerDir + core::kSiteSettingsFileName);
    if (!platform::fileExists(path)) {
      inst = prof = "NOT AVAILABLE";
    } else {
      common::TRwtIniFile ini(path);
      inst = ini.ReadLongString("Claim", "MasterUB92MandateNPIControlSettings", "");
      prof = ini.ReadLongString("Claim", "Master1500MandateNPIControlSettings", "");
    }
  }
  return std::string("  National Provider ID (NPI) Rules: ") + kCrLf + "    INST: " + inst + kCrLf + "    PROF: " + prof;
}

std::string nonStandardBlock(const core::Core& core) {
  std::vector<std::string> lines;
  const std::string path = platform::resolvePath(core.folders.ServerDir + "UPDTCFG.INI");
  if (platform::fileExists(path)) {
    common::TRwtIniFile ini(path);
    const std::pair<const char*, const char*> sections[] = {
        {"Reference File Update", "    Reference File Overwrite Blocks:"},
        {"Control File Update", "    Control File Overwrite Blocks:"},
    };
    for (const auto& [section, title] : sections) {
      std::vector<std::string> keys;
      ini.ReadSection(section, keys);
      std::vector<std::string> blocked;
      for (const std::string& key : keys) {
        const std::string value = ini.ReadString(section, key, "");
        if (common::CompareTextAscii(common::TrimView(value), "NO") == 0) blocked.push_back("      " + key + "=" + value);
      }
      if (blocked.empty()) continue;
      lines.push_back(title);
      lines.insert(lines.end(), blocked.begin(), blocked.end());
    }
  }
  if (lines.empty()) lines.push_back("    None");
  std::string out = std::string("  Non-Standard Configuration Settings:") + kCrLf;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? kCrLf : "") + lines[i];
  return out;
}

std::string payerMapBlock(const core::Core& core) {
  std::vector<std::string> lines;
  for (const char* name : {"BCPIDMAP.CTL", "BSPIDMAP.CTL"}) {
    const auto text = readWhole(platform::resolvePath(core.folders.DataDir + name));
    if (!text) continue;
    std::vector<std::string> pairs;
    for (const std::string& line : splitLines(*text)) {
      const std::size_t bar = line.find('|');
      if (bar == std::string::npos) continue;
      const std::string internal = common::Trim(std::string_view(line).substr(0, bar));
      const std::string external = common::Trim(std::string_view(line).substr(bar + 1, 30));
      if (internal.empty() || external.empty()) continue;
      pairs.push_back("      " + Format("%-9.9s", internal) + " --> " + external);
    }
    if (pairs.empty()) continue;
    lines.push_back(std::string("    ") + name + ": (Internal --> External)");
    lines.insert(lines.end(), pairs.begin(), pairs.end());
  }
  if (lines.empty()) lines.push_back("    None");
  std::string out = std::string("  Payer ID Map Control File Settings:") + kCrLf;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? kCrLf : "") + lines[i];
  return out;
}

std::string nsvBlock(const core::Core& core, const TechnicalReportOptions& options) {
  std::string body;
  for (const std::string& name : {std::string("ZN32ABXM.INI"), std::string("ZN32ECXM.INI"), options.dataCommToolIniName}) {
    if (name.empty()) continue;
    const std::string path = platform::resolvePath(core.folders.ServerDir + name);
    if (!platform::fileExists(path)) continue;
    common::TRwtIniFile ini(path);
    body += "    " + name + ":" + kCrLf;
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    for (const std::string& section : sections) {
      body += "      [" + section + "]" + kCrLf;
      std::vector<std::string> values;
      ini.ReadSectionValues(section, values);
      for (const std::string& v : values) body += "        " + WithholdSecretValue(v) + kCrLf;
    }
  }
  if (body.empty()) body = "    None";
  else body.resize(body.size() - 2);
  return std::string("  NSV Configuration Settings:") + kCrLf + body;
}

std::string dataCommBlock(core::Core& core) {
  const std::string sitePath = platform::resolvePath(core.folders.InstallDir + core::kSiteSettingsFileName);
  common::TRwtIniFile site(sitePath);
  const bool haveSite = platform::fileExists(sitePath);
  const platform::UserSettings& user = core.userStore();
  core::Settings defaults;
  const bool enableOnInvalid =
      haveSite ? site.ReadBool("Data Comm", "DataCommEnableButtonOnInvalidPath", defaults.DataCommEnableButtonOnInvalidPath)
               : defaults.DataCommEnableButtonOnInvalidPath;
  const bool allowCaption =
      haveSite ? site.ReadBool("Data Comm", "DataCommAllowCaptionChange", defaults.DataCommAllowCaptionChange)
               : defaults.DataCommAllowCaptionChange;
  const bool allowPath = haveSite ? site.ReadBool("Data Comm", "DataCommAllowPathChange", defaults.DataCommAllowPathChange)
                                  : defaults.DataCommAllowPathChange;
  std::string body;
  for (int n = 1; n <= core::kDataCommSlotCount; ++n) {
    const std::string key = "DataComm" + std::to_string(n);
    std::string caption = user.readString("Data Comm", key + "Caption");
    std::string path = user.readString("Data Comm", key + "Path");
    const std::string siteCaption = haveSite ? site.ReadString("Data Comm", key + "Caption", "") : "";
    const std::string siteSlotPath = haveSite ? site.ReadString("Data Comm", key + "Path", "") : "";
    const bool configured = !siteSlotPath.empty() || (enableOnInvalid && !siteCaption.empty());
    if (configured) {
      if (!(allowCaption && !caption.empty())) caption = siteCaption;
      if (!(allowPath && !path.empty())) path = core::UndoubleQuotes(siteSlotPath);
    }
    if (const std::size_t bar = caption.find('|'); bar != std::string::npos) caption.resize(bar);
    if (caption.empty() && path.empty()) continue;
    const std::string number = Format("%2.2d", n);
    body += "    Button #" + number + " Caption : " + caption + kCrLf;
    body += "    Button #" + number + " Path    : " + path + kCrLf;
  }
  if (body.empty()) body = "    None";
  else body.resize(body.size() - 2);
  return std::string("  Data Comm Launch Button Settings:") + kCrLf + body;
}

std::string miscBlock(const core::Core& core) {
  try {
    std::string out = std::string("  Miscellaneous Settings:") + kCrLf;
    const std::string path = platform::resolvePath(core.folders.ServerDir + core::kSiteSettingsFileName);
    if (!platform::fileExists(path)) return out;
    common::TRwtIniFile ini(path);
    const std::string guid = ini.ReadString("General", "StatGUID", "");
    if (guid.empty()) return out;
    auto date = [&](const char* key) -> std::string {
      const std::string text = common::Trim(ini.ReadString("General", key, ""));
      if (text.empty()) return "N/A";
      return platform::delphi::DateToStr(platform::delphi::StrToDate(text));
    };
    out += "    GUID = " + guid + kCrLf;
    out += "    AU = " + date("StatAttemptedUpdate") + " ; " + "LLU = " + date("StatLastLocUpdate") + " ; " +
           "LSU = " + date("StatLastStatUpdate") + " ; " + "SU = " + date("StatSucceededUpdate") + kCrLf;
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

// -------------------------------------------------------- directory listings

struct ListingTotals {
  long long files = 0;
  long long bytes = 0;
  long long directories = 0;
};

platform::delphi::TDateTime stampOf(const struct stat& st) {
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  return platform::delphi::EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                          std::min(tm.tm_sec, 59), 0);
}

std::string attributesOf(const std::string& name, const struct stat& st) {
  std::string a = "     ";
  if ((st.st_mode & S_IWUSR) == 0) a[0] = 'R';
  if (!name.empty() && name[0] == '.') a[1] = 'H';
  return a;
}

void listTree(const std::string& dir, std::string& out, ListingTotals& totals) {
  out += "Directory of " + dir + kCrLf + kCrLf;
  struct Entry {
    std::string key, name;
    bool directory;
    struct stat st;
  };
  std::vector<Entry> entries;
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    out += std::string(std::strerror(errno)) + kCrLf;
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    Entry entry{{}, name, false, {}};
    if (::lstat((prefix + name).c_str(), &entry.st) != 0) {
      out += prefix + name + ": " + std::strerror(errno) + kCrLf;
      continue;
    }
    entry.directory = S_ISDIR(entry.st.st_mode);
    entry.key = entry.directory ? "~" + name : name;
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return common::CompareTextAscii(a.key, b.key) < 0; });
  long long files = 0, bytes = 0, directories = 0;
  for (const Entry& e : entries) {
    const std::string stamp = platform::delphi::FormatDateTime("mm/dd/yyyy  hh:nn", stampOf(e.st));
    const std::string attrs = attributesOf(e.name, e.st);
    if (e.directory) {
      out += Format("  %s  %sD        -  %s", stamp, attrs, e.name) + kCrLf;
      ++directories;
    } else {
      const long long size = static_cast<long long>(e.st.st_size);
      out += Format("  %s  %s  %8d  %s", stamp, attrs, size, e.name) + kCrLf;
      ++files;
      bytes += size;
    }
  }
  if (files > 0) out += Format("  %14d File(s)%12d Bytes", files, bytes) + kCrLf;
  if (directories > 0) out += Format("  %14d Directory(s)", directories) + kCrLf;
  if (files == 0 && directories == 0) out += std::string("  (Empty)") + kCrLf;
  out += kCrLf;
  totals.files += files;
  totals.bytes += bytes;
  totals.directories += directories;
  for (const Entry& e : entries)
    if (e.directory) listTree(prefix + e.name, out, totals);
}

std::string listing(const std::string& title, const std::string& dir) {
  std::string out = titled(title);
  ListingTotals totals;
  try {
    listTree(dir, out, totals);
  } catch (const std::exception& e) {
    out += std::string(e.what()) + kCrLf;
  }
  out += std::string("  Total Files Listed:") + kCrLf;
  out += Format("  %14d Files%14d Bytes", totals.files, totals.bytes) + kCrLf;
  out += Format("  %14d Directories", totals.directories) + kCrLf;
  return out;
}

// ------------------------------------------------------------------ logs

std::string recentLogBlock(const std::string& path) {
  std::string out = titled(path);
  if (!platform::fileExists(path)) return out + "(Log File Does Not Exist)";
  const auto text = readWhole(platform::resolvePath(path));
  if (!text) return out + std::strerror(errno);
  const double earliest = platform::delphi::Date() - 10;
  bool copying = false;
  for (const std::string& line : splitLines(*text)) {
    if (!copying) {
      const auto date = platform::delphi::TryStrToDate(std::string_view(line).substr(0, 10));
      copying = date && *date >= earliest;
    }
    if (copying) out += line + kCrLf;
  }
  if (!copying) out += "(No recent log entries found)";
  return out;
}

// Every line ending in CR LF: each CR dropped, each LF made CR LF.
std::string withCrLfLineEnds(std::string_view text) {
  std::string fixed;
  fixed.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') fixed += '\r';
    fixed += c;
  }
  return fixed;
}

// Gives a file CR LF line ends in place: the same file is rewritten, never
// replaced, because the VPN client may hold it open and keep writing into
// it (into an unlinked old file its later lines would be lost). Lines it adds
// while the file is read are read again before the rewrite. text is what
// the file holds afterwards; false with error when it cannot be rewritten.
bool rewriteWithCrLfInPlace(const std::string& path, std::string& text, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = false;
  errno = 0;
  for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
    struct stat before{};
    if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) break;
    std::string now(static_cast<std::size_t>(before.st_size), '\0');
    const ssize_t got = ::pread(fd, now.data(), now.size(), 0);
    if (got < 0) break;
    now.resize(static_cast<std::size_t>(got));
    const std::string fixed = withCrLfLineEnds(now);
    struct stat after{};
    if (::fstat(fd, &after) != 0) break;
    if (after.st_size != static_cast<off_t>(now.size())) continue;  // it grew meanwhile: read it again
    text = fixed;
    if (fixed == now) {
      ok = true;
      break;
    }
    ok = ::pwrite(fd, fixed.data(), fixed.size(), 0) == static_cast<ssize_t>(fixed.size()) &&
         ::ftruncate(fd, static_cast<off_t>(fixed.size())) == 0;
    if (!ok) break;
  }
  if (!ok) error = errno != 0 ? std::strerror(errno) : "the file keeps changing";
  ::close(fd);
  return ok;
}

std::string vpnBlock(const std::string& path, const std::string& title, std::string& error) {
  const std::string resolved = platform::resolvePath(path);
  auto text = readWhole(resolved);
  if (!text) return {};
  std::string fixed = withCrLfLineEnds(*text);
  if (fixed != *text && !rewriteWithCrLfInPlace(resolved, fixed, error)) error = resolved + ": " + error;
  std::string out = titled(title);
  for (const std::string& line : splitLines(fixed)) out += "  " + std::string(common::TrimRightView(line)) + kCrLf;
  return out;
}

}  // namespace

TechnicalReportOptions& TechnicalReportDefaults() {
  static TechnicalReportOptions options = [] {
    TechnicalReportOptions o;
    o.updateAccount = [] { return ReadUpdateAccount(core::core()); };
    return o;
  }();
  return options;
}

std::vector<std::string> ComposeTechnicalReport(core::Core& core, const TechnicalReportOptions& options) {
  const bool forSwitch = core.modes.TechReportRequested || core.modes.TechReportQuiet;
  const UpdateAccount account = options.updateAccount ? options.updateAccount() : UpdateAccount{};
  std::vector<std::string> blocks;
  blocks.push_back(headerBlock(core, forSwitch, account));
  blocks.push_back(npiRulesBlock(core));
  blocks.push_back(nonStandardBlock(core));
  blocks.push_back(payerMapBlock(core));
  blocks.push_back(nsvBlock(core, options));
  blocks.push_back(dataCommBlock(core));
  blocks.push_back(miscBlock(core));

  const core::Folders& f = core.folders;
  if (platform::equalsIgnoringAsciiCase(platform::folderPath(f.InstallDir), platform::folderPath(f.ServerDir))) {
    blocks.push_back(listing("Install and Server Directory", f.InstallDir));
  } else {
    blocks.push_back(listing("Install Directory", f.InstallDir));
    blocks.push_back(listing("Server Directory", f.ServerDir));
  }

  blocks.push_back(recentLogBlock(f.InstallDir + "BCCLMACT.LOG"));
  blocks.push_back(recentLogBlock(f.InstallDir + "BSCLMACT.LOG"));
  blocks.push_back(recentLogBlock(f.ServerDir + "autoupdt/AUTOUPDT.LOG"));

  const std::pair<const char*, const char*> vpnFiles[] = {
      {"vpncnct.txt", "Cisco VPN Connection File (VPNCNCT.TXT)"},
      {"vpnstat.txt", "Cisco VPN Status File (VPNSTAT.TXT)"},
      {"vpnlog.txt", "Cisco VPN Log File (VPNLOG.TXT)"},
  };
  const std::string privateDir = f.PrivateDir.empty() ? f.InstallDir + "private/" : f.PrivateDir;
  for (const auto& [name, title] : vpnFiles) {
    std::string error;
    std::string block = vpnBlock(privateDir + name, title, error);
    if (!error.empty()) block += error + kCrLf;
    if (!block.empty()) blocks.push_back(std::move(block));
  }

  const std::string ini = platform::resolvePath(f.InstallDir + core::kSiteSettingsFileName);
  if (platform::fileExists(ini)) {
    if (const auto text = readWhole(ini)) {
      std::string block = titled("Main KESTRA Config File (KESTR32.INI)");
      for (const std::string& line : splitLines(*text)) block += WithholdSecretValue(line) + kCrLf;
      blocks.push_back(std::move(block));
    }
  }
  return blocks;
}

std::string BuildTechnicalReport(core::Core& core, const TechnicalReportOptions& options) {
  const std::vector<std::string> blocks = ComposeTechnicalReport(core, options);
  std::string text;
  for (const std::string& b : blocks) text += b + kCrLf;
  const std::string path = platform::resolvePath(core.folders.InstallDir + kTechnicalReportFileName);
  std::string error;
  if (!replaceFile(path, text, error))
    throw std::runtime_error("Unable to write the technical report " + path + ": " + error);
  return blocks.front();
}

std::string BuildTechnicalReport() { return BuildTechnicalReport(core::core(), TechnicalReportDefaults()); }

}  // namespace shell

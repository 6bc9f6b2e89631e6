// RPTVIEWR [options]: the report manager stand-in. It knows the options the
// program passes it:
//   /ZENTA          the edition switch, always first
//   /EXCLUSIVE      the program runs with exclusive access
//   /UB92_ONLY      institutional reports only
//   /1500_ONLY      professional reports only
//   /SILENTARCHIVE  move the response files of the mailbox to the staging
//                   folders, without a window
// Options are matched without regard to case. Exit codes: 0 done, 2 an
// option it does not know (named on standard error).
//
// The silent archive takes each X12 file lying directly in the server's
// "mailbox" folder (the server folder comes from the per-user store) to the
// staging folder of its kind and claim type: 997/999 and 824 by the claim
// guide they acknowledge, 277 by the letter ending the first claim trace
// number, 271 only when a switch names the claim type (nothing in it does).
// A file it cannot place, or whose name is taken in the staging folder,
// stays in the mailbox. Staging folders are never created.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "outside/x12responses/x12_responses.h"
#include "platform/paths/paths.h"
#include "platform/usersettings/user_settings.h"

namespace {

using x12responses::Kind;

// The staging folder (below the server folder) of a kind and claim type.
std::string stagingFolderOf(Kind kind, bool institutional) {
  switch (kind) {
    case Kind::Ack997:
    case Kind::Ack999:
    case Kind::Advice824: return institutional ? "ansi997/ackub92" : "ansi997/ack1500";
    case Kind::Status277:
    case Kind::Ack277CA: return institutional ? "ansi277/statub92" : "ansi277/stat1500";
    case Kind::Eligibility271: return institutional ? "ansi271/eligub92" : "ansi271/elig1500";
    default: return {};
  }
}

// 'I', 'P' or '\0' when the file cannot be placed.
char claimTypeOf(const x12responses::Interchange& x, Kind kind, char onlyType) {
  switch (kind) {
    case Kind::Ack997:
    case Kind::Ack999:
    case Kind::Advice824: return x12responses::AcknowledgedClaimType(x);
    case Kind::Status277:
    case Kind::Ack277CA: {
      const std::string trace = x12responses::FirstClaimTraceNumber(x);
      const char last = trace.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(trace.back())));
      return last == 'U' ? 'I' : last == 'H' ? 'P' : '\0';
    }
    case Kind::Eligibility271: return onlyType;
    default: return '\0';
  }
}

void silentArchive(char onlyType) {
  platform::UserSettings store;
  const std::string server = platform::folderPath(store.readString("General", "ServerDirectory"));
  if (server.empty()) return;
  const std::string mailbox = server + "mailbox/";
  std::error_code ec;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(mailbox, ec))
    if (entry.is_regular_file(ec)) names.insert(entry.path().filename().string());
  for (const std::string& name : names) {
    x12responses::Interchange x;
    if (!x12responses::LoadInterchange(mailbox + name, x)) continue;
    const Kind kind = x12responses::KindOf(x);
    const char type = claimTypeOf(x, kind, onlyType);
    if (type == '\0' || (onlyType != '\0' && type != onlyType)) continue;
    const std::string folder = stagingFolderOf(kind, type == 'I');
    if (folder.empty() || !platform::folderExists(server + folder)) continue;
    platform::renameNoReplace(mailbox + name, server + folder + "/" + name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  static const char* const known[] = {"/ZENTA", "/EXCLUSIVE", "/UB92_ONLY", "/1500_ONLY", "/SILENTARCHIVE"};
  bool silent = false;
  char onlyType = '\0';
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::transform(option.begin(), option.end(), option.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return option == k; })) {
      std::fprintf(stderr, "RPTVIEWR: unknown option %s\n", argv[i]);
      return 2;
    }
    if (option == "/SILENTARCHIVE") silent = true;
    if (option == "/UB92_ONLY") onlyType = 'I';
    if (option == "/1500_ONLY") onlyType = 'P';
  }
  if (silent) silentArchive(onlyType);
  return 0;
}

/*
 * Writes the fixed-width line that tells the data-communication program how to connect. For a
 * claim type, LOB and payer it tries search keys from the most specific to the most general, once
 * for an optional submitter and once for the connection, which is required. Protected credentials
 * are revealed next, before the old file is removed, and the line then goes through a private
 * temporary file. Finding no connection is a quiet false, while a failed reveal or write throws.
 */
#include "core/datacomm_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/site_credentials.h"
#include "common/rwt_ini_file.h"
#include "platform/paths/paths.h"

namespace core {
namespace {

// Strips blanks and control characters at both ends. The cast to unsigned char keeps bytes above
// 127 from comparing as negative and being stripped too. The result points into the caller's text,
// which must outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Gives exactly width characters: "BC" at width 3 becomes "BC ", and a longer text loses its tail.
std::string padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

void appendField(std::string& line, std::string_view value, std::size_t width) { line += padded(value, width); }

// Written beside the target with owner-only permissions and renamed over it,
// so the credentials are never readable by others, not even for a moment.
bool writePrivateFile(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  // O_EXCL makes the open fail when the temporary name already exists, so a file or link left
  // there is not written through.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The mode given to open is reduced by the umask; fchmod sets exactly 0600 whatever the umask
  // is.
  bool ok = ::fchmod(fd, 0600) == 0 && platform::writeAll(fd, bytes);
  // close comes first in the expression so that the descriptor is released even after a failed
  // write.
  ok = ::close(fd) == 0 && ok;
  // Both names are in one folder, so the rename swaps the complete file in as one step; a reader
  // does not see half a line.
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

// Each key is 13 characters: type 1, LOB 3, payer 9. For 'U', "MCR", "12345678" the order is LOB
// with the payer, LOB with "12345", the payer alone, "12345" alone, the LOB alone, and last the
// type alone. The order matters because the caller stops at the first hit.
std::vector<std::string> DataCommSubmitterKeys(char claimType, std::string_view lob, std::string_view payerId) {
  const std::string t(1, claimType), l = padded(lob, 3), p = padded(payerId, 9);
  const std::string_view payer = trimmed(payerId);
  const std::string first5 = padded(payer.substr(0, 5), 9);
  std::vector<std::string> keys{t + l + p};
  if (payer.size() > 5) keys.push_back(t + l + first5);
  if (!payer.empty()) keys.push_back(t + "   " + p);
  if (payer.size() > 5) keys.push_back(t + "   " + first5);
  // With a blank payer the first key is already LOB plus nine blanks, so this one would only
  // repeat it.
  if (!payer.empty()) keys.push_back(t + l + std::string(9, ' '));
  keys.push_back(t + std::string(12, ' '));
  return keys;
}

// Unlike the submitter search, this one has no keys with a payer but a blank LOB: after the payer
// and its first five characters it falls back to the LOB, then to the claim type.
std::vector<std::string> DataCommConnectionKeys(char claimType, std::string_view lob, std::string_view payerId) {
  const std::string t(1, claimType), l = padded(lob, 3), p = padded(payerId, 9);
  const std::string_view payer = trimmed(payerId);
  std::vector<std::string> keys{t + l + p};
  if (payer.size() > 5) keys.push_back(t + l + padded(payer.substr(0, 5), 9));
  keys.push_back(t + l + std::string(9, ' '));
  keys.push_back(t + std::string(12, ' '));
  return keys;
}

// The order and widths of the fields are the file format. They add up to 172 before the six local
// lines, 412 after them, and 428 with the last 1 + 5 + 10. Changing one width shifts every field
// behind it and must be matched in kDataCommLineLength.
std::string BuildDataCommParameterLine(std::string_view lob, std::string_view payerId,
                                       const DataCommConnection& c,
                                       const std::optional<DataCommSubmitter>& submitter) {
  std::string line;
  line.reserve(kDataCommLineLength);
  appendField(line, lob, 3);
  appendField(line, payerId, 9);
  appendField(line, c.COMMDESC, 40);
  appendField(line, c.COMMHOSTID, 20);
  appendField(line, c.COMMUSERID, 20);
  appendField(line, c.COMMPASSWD, 20);
  appendField(line, c.COMMHOSTFN, 20);
  appendField(line, c.COMMHPREFX, 15);
  appendField(line, c.COMMHAREAC, 3);
  appendField(line, c.COMMHPHONE, 7);
  appendField(line, c.COMMHSUFFX, 15);
  for (const std::string& local : c.COMMLOCAL) appendField(line, local, 40);
  // Without a submitter this field and the last one are filled with blanks, so the length stays
  // the same.
  appendField(line, submitter ? std::string_view(submitter->S_OUTPUT) : std::string_view(), 1);
  appendField(line, "A1", 5);
  appendField(line, submitter ? std::string_view(submitter->S_ANSIVER) : std::string_view(), 10);
  return line;
}

std::string DataCommParameterFileName(char claimType) {
  return claimType == kProfessionalClaimType ? "BSDATCOM.DAT" : "BCDATCOM.DAT";
}

bool WriteDataCommParameterFile(const Core& core, const DataCommSources& sources, char claimType,
                                std::string_view lob, std::string_view payerId) {
  if (core.folders.ServerDir.empty() || !sources.findConnection) return false;
  std::optional<DataCommSubmitter> submitter;
  // A missing submitter does not stop the file; its two fields just stay blank.
  if (sources.findSubmitter) {
    for (const std::string& key : DataCommSubmitterKeys(claimType, lob, payerId)) {
      if ((submitter = sources.findSubmitter(key))) break;
    }
  }
  std::optional<DataCommConnection> connection;
  for (const std::string& key : DataCommConnectionKeys(claimType, lob, payerId)) {
    if ((connection = sources.findConnection(key))) break;
  }
  if (!connection) return false;  // an older file stays in place

  const std::string path =
      platform::resolvePath(platform::joinPath(core.folders.ServerDir, DataCommParameterFileName(claimType)));
  // Revealed before the old file goes: a value that cannot be read stops the
  // program from starting with a wrong connection.
  if (!trimmed(connection->COMMSECFLG).empty()) {
    const common::SiteCredentials site(core.folders.ServerDir);
    const auto reveal = [&](const std::string& stored) {
      try {
        // A supplied function takes precedence over the site key. Only a CredentialError is turned
        // into DataCommFileError here; other exceptions pass through unchanged.
        return sources.revealCredential ? sources.revealCredential(stored) : site.Reveal(stored);
      } catch (const common::CredentialError& e) {
        throw DataCommFileError(std::string("The data communication parameter file was not written. ") + e.what());
      }
    };
    connection->COMMHOSTID = reveal(connection->COMMHOSTID);
    connection->COMMUSERID = reveal(connection->COMMUSERID);
    connection->COMMPASSWD = reveal(connection->COMMPASSWD);
  }
  ::unlink(path.c_str());
  // The line end makes the file 430 bytes. The old file has been unlinked by now, so a failed
  // write does not leave its connection behind for the program to use.
  if (!writePrivateFile(path, BuildDataCommParameterLine(lob, payerId, *connection, submitter) + "\r\n"))
    throw DataCommFileError("The data communication parameter file " + path + " could not be written.");
  return true;
}

void WriteDataCommParameterFiles(const Core& core, const DataCommSources& sources, bool useUB92Args,
                                 std::string_view ub92Lob, std::string_view ub92PayerId, bool use1500Args,
                                 std::string_view lob1500, std::string_view payerId1500) {
  const std::string site = core.siteWritePath();
  common::TRwtIniFile ini(site);
  // The flag decides, not the text: with the flag set, an empty LOB or payer is taken as given and
  // the INI value is not used.
  const std::string instLob = useUB92Args ? std::string(ub92Lob) : ini.ReadString("Claim", "LastUB92PrepareLOB", "");
  const std::string instPayer =
      useUB92Args ? std::string(ub92PayerId) : ini.ReadString("Claim", "LastUB92PreparePayerID", "");
  const std::string profLob = use1500Args ? std::string(lob1500) : ini.ReadString("Claim", "Last1500PrepareLOB", "");
  const std::string profPayer =
      use1500Args ? std::string(payerId1500) : ini.ReadString("Claim", "Last1500PreparePayerID", "");
  // The result is ignored, so a side without a connection keeps its older file and the other side
  // still runs. An exception here, however, ends the call before the professional file is tried.
  WriteDataCommParameterFile(core, sources, kInstitutionalClaimType, instLob, instPayer);
  WriteDataCommParameterFile(core, sources, kProfessionalClaimType, profLob, profPayer);
}

}  // namespace core

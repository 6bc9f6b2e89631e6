// The one-line parameter files BCDATCOM.DAT and BSDATCOM.DAT of the server
// folder that tell an outside data-communication program which connection to
// use. They hold host, user and password in plain text, because that program
// reads them so: they are created readable by their owner only, and their
// contents are never logged.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_state.h"

namespace core {

inline constexpr std::size_t kDataCommLineLength = 428;
inline constexpr char kInstitutionalClaimType = 'U';
inline constexpr char kProfessionalClaimType = '1';

// The fields of a SUBMIT row the file needs.
struct DataCommSubmitter {
  std::string S_OUTPUT;
  std::string S_ANSIVER;
};

// The fields of a COMM row the file needs.
struct DataCommConnection {
  std::string COMMDESC, COMMHOSTID, COMMUSERID, COMMPASSWD, COMMHOSTFN;
  std::string COMMHPREFX, COMMHAREAC, COMMHPHONE, COMMHSUFFX;
  std::string COMMLOCAL[6];
  std::string COMMSECFLG;  // not blank: host, user and password are held in protected form
};

// How the file reaches the two tables (tag BY_TYLOBPY of SUBMIT and COMM,
// key claim type + LOB padded to 3 + payer padded to 9) and the credential
// store. The data layer supplies the searches; a search that cannot be made
// throws, and the caller's handler reports it.
struct DataCommSources {
  std::function<std::optional<DataCommSubmitter>(const std::string& key)> findSubmitter;
  std::function<std::optional<DataCommConnection>(const std::string& key)> findConnection;
  // Turns one credential of a row whose COMMSECFLG is set back into plain
  // text (the protected form or the old scramble of earlier installations);
  // throws when it cannot. Without one the site key of the core's server
  // folder is used.
  std::function<std::string(std::string_view stored)> revealCredential;
};

// The keys tried, in order, for a claim type, LOB and payer.
std::vector<std::string> DataCommSubmitterKeys(char claimType, std::string_view lob, std::string_view payerId);
std::vector<std::string> DataCommConnectionKeys(char claimType, std::string_view lob, std::string_view payerId);

// The 428-character line (without its line end); values longer than their
// field are cut to it.
std::string BuildDataCommParameterLine(std::string_view lob, std::string_view payerId,
                                       const DataCommConnection& plainConnection,
                                       const std::optional<DataCommSubmitter>& submitter);

std::string DataCommParameterFileName(char claimType);  // "BCDATCOM.DAT" / "BSDATCOM.DAT"

// A parameter file that could not be written: the data-communication
// program must not start, it would read an older connection or none.
class DataCommFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the claim type's file from the first connection found; with none,
// leaves an older file as it is and returns false. Throws DataCommFileError
// when the file could not be written or a credential could not be revealed
// (no file is written then).
bool WriteDataCommParameterFile(const Core& core, const DataCommSources& sources, char claimType,
                                std::string_view lob, std::string_view payerId);

// Both files: with its Use flag a side takes the given LOB and payer,
// otherwise the last prepared ones of the server's KESTR32.INI [Claim].
// Throws DataCommFileError when either file could not be written.
void WriteDataCommParameterFiles(const Core& core, const DataCommSources& sources, bool useUB92Args,
                                 std::string_view ub92Lob, std::string_view ub92PayerId, bool use1500Args,
                                 std::string_view lob1500, std::string_view payerId1500);

}  // namespace core

// The file steps of a prepare run: each copy goes through a temporary name
// and a rename, so a run killed half way leaves the old file or the new one,
// never a part; every step passes the record-set injection point, so that
// kill tests reach it.
#pragma once

#include <string>

namespace common {
struct TPrepareClaimsRequest;
}

namespace prepare::run {

// Replaces to with a copy of from. False when from cannot be read or to
// cannot be written; to is then as it was.
bool CopyFileReplacing(const std::string& from, const std::string& to);
// True when the file is gone afterwards (also when it was never there).
bool DeleteFileStep(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool EnsureFolder(const std::string& folder);

// The run's output file: server folder + output file name.
std::string OutputFilePath(const common::TPrepareClaimsRequest& request);
// Deletes it when it exists.
void DeleteOutputFile(const common::TPrepareClaimsRequest& request);

}  // namespace prepare::run

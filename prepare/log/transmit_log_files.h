// The files of one logged transmission: its archived flat file in the log
// folder and the copy of its process table (the detail table and index) in
// the log folder's DETAIL subfolder, named by one rule with the purge of old
// archives and the usage statistics; and the temporary copy of the detail
// files that the reports and the claim list read.
#pragma once

#include <string>

namespace core {
class Core;
}

namespace prepare::log {

// The data folder's XBCLOG/ or XBSLOG/.
std::string TransmitLogFolder(const core::Core& core, bool isUB92);
// The archived file of a log name; "" when the name is not a plain file name.
std::string TransmitLogArchivePath(const core::Core& core, bool isUB92, const std::string& logName);

// The detail table and index of a log name: the first character after its
// "." becomes "D" and "I". Both "" when the name is not a plain file name
// or has no such character.
void GetTransmitLogDetailFileNames(const core::Core& core, bool isUB92, const std::string& logName,
                                   std::string& tableFile, std::string& indexFile);
void GetTransmitLogDetailFileNames(bool isUB92, const std::string& logName, std::string& tableFile,
                                   std::string& indexFile);  // core()

// Both detail files exist.
bool TransmitLogDetailExists(const core::Core& core, bool isUB92, const std::string& logName);
bool TransmitLogDetailExists(bool isUB92, const std::string& logName);

// The workstation's private work folder.
std::string TransmitLogPrivateFolder(const core::Core& core);

// Copies the detail table and index to the first free "dyna" name of the
// private folder (.DBF and .MDX) and fills tempName with it. False, with
// tempName empty, when the detail files are missing (no message) or a copy
// fails (the error only with showError; both copies are removed). The
// caller deletes the two files when done.
bool CopyTransmitLogDetailToTemp(const core::Core& core, bool isUB92, bool showError, const std::string& logName,
                                 std::string& tempName);
bool CopyTransmitLogDetailToTemp(bool isUB92, bool showError, const std::string& logName,
                                 std::string& tempName);  // core()

// Deletes the copy's .DBF and .MDX; true when neither is left.
bool DeleteTransmitLogTempCopy(const core::Core& core, const std::string& tempName);

}  // namespace prepare::log

// The hand-over of an ANSI run's flat file to the outside translator, which
// writes the 837 file, and of that file to the split program, which writes
// one file per payer group. The translator and the split program are started
// with the install folder as their working folder (where TRANS.DAT lies) and
// looked for in the program folder.
#pragma once

#include <string>
#include <vector>

namespace core {
class Core;
}
namespace common {
struct TPrepareClaimsRequest;
}

namespace prepare::run {

struct PrepareFamily;
struct TLocalPrepareClaimsInfo;
class PrepareMessageSink;
class PrepareRecoveryFile;

// True when nothing was to be done or everything succeeded; false after one
// message, with the output file and the payer files of a split that failed
// part way deleted. The marker, when given, learns the files the split added
// to its folder; splitFiles, when given, receives them (whole paths) so a
// run that fails later can take them back.
bool PerformAnsiTranslation(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                            common::TPrepareClaimsRequest& request, const TLocalPrepareClaimsInfo& info,
                            PrepareRecoveryFile* marker, std::vector<std::string>* splitFiles = nullptr);

// Writes ANSI.CTL in the install folder with the check value of the file.
bool WriteAnsiControlFile(const core::Core& core, const std::string& inputFileName);

// The split program's output folder: the kind's folder setting with its
// macros expanded, created when missing.
enum class SplitFolderStatus { Ready, Invalid, NotCreated };
inline constexpr const char* kInvalidSplitFolderText = "Invalid ANSI-837 split-by-payer output folder";
inline constexpr const char* kSplitFolderNotCreatedText = "Unable to create ANSI-837 split-by-payer output folder";
SplitFolderStatus PrepareSplitFolder(const core::Core& core, const PrepareFamily& family, std::string& folder);

// The split program's command line: the program, the output file, the folder
// in double quotes, then the options when there are any.
std::string SplitCommandLine(const std::string& program, const std::string& outputFile, const std::string& folder,
                             const std::string& options);

}  // namespace prepare::run

// The two outside programs an import may start before the library call: the
// site's preprocessor and the print-image translator PMXLATER. Both run in
// the import folder, report progress in its status file, and are watched in
// slices of 500 ms while the dialog stays responsive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/claim_import_records.h"

namespace claims::operations::import {

struct ImportEnvironment;

// The preprocessor's arguments: the parameters split as a command line, then
// every "%INPUT_FILE%" (any case) in them replaced by the trimmed file name as
// it is, so the name never splits or adds an argument; inserted text is not
// searched again.
std::vector<std::string> ExpandInputFileMacro(std::string_view parameters, std::string_view fileName);

// The status file: line 1 the total, line 2 the amount done. False unless
// both convert and done does not exceed total.
bool ReadTranslatorProgress(const std::string& statusFile, int& done, int& total);

// True when the preprocessor ran to its end with exit code 0 and left no
// error code. Failures are reported here.
bool RunImportPreprocessor(const ImportEnvironment& env, const std::string& command, const std::string& fileName,
                           common::TClaimImportRequest& request);

// True when the translator ran to its end with exit code 0.
bool TranslatePrintFile(const ImportEnvironment& env, const std::string& mapFile);

}  // namespace claims::operations::import

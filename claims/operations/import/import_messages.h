// The texts of the import's input checks (F1 to F7), in the words of the
// kind and naming its import folder.
#pragma once

#include <string>
#include <string_view>

namespace claims::operations::import {

struct ImportEnvironment;

std::string MissingEmcFileText(const ImportEnvironment& env);                                // F1
std::string MissingPrintFileText(const ImportEnvironment& env, std::string_view printFile);  // F2
std::string CorruptMapFileText(const ImportEnvironment& env, std::string_view mapFile);      // F3
std::string CorruptMapFileRunText(const ImportEnvironment& env, std::string_view mapFile);   // F4
std::string NoImportFilesText(const ImportEnvironment& env, std::string_view kindWord);      // F5
std::string ReadOnlyEmcFileText(const ImportEnvironment& env, std::string_view emcFile);     // F6
std::string ReadOnlyPrintFileText(const ImportEnvironment& env, std::string_view printFile); // F7

}  // namespace claims::operations::import

/*
 * Composes the texts shown when an import's input files are missing, corrupt or read-only. Each
 * function takes the kind's word, caption and folder from the environment and returns a finished
 * string; showing it is left to the caller. Three small helpers supply the shared pieces, so a
 * change in one of them alters several messages at once.
 */
#include "claims/operations/import/import_messages.h"

#include "claims/operations/import/import_environment.h"
#include "claims/operations/import/import_folder.h"

namespace claims::operations::import {
namespace {

std::string quotedFolder(const ImportEnvironment& env) { return "\"" + ImportFolderText(env.core, env.kind) + "\""; }

// Starts with a blank because it follows a full stop directly, and already ends with the sentence
// that no claims have been imported, so callers add nothing after it. For the institutional kind
// it names the "Institutional Claim Import screen".
std::string helpTail(const ImportEnvironment& env) {
  return " Press the \"F1\" key from the " + std::string(env.kind.DialogCaption) +
         " screen for additional help on importing claims. No claims have been imported.";
}

std::string word(const ImportEnvironment& env) { return env.kind.Word; }

}  // namespace

std::string MissingEmcFileText(const ImportEnvironment& env) {
  return "The " + word(env) +
         " claim import EMC file does not exist. This EMC file must have a \".DAT\" extension and be present in "
         "the " +
         quotedFolder(env) + " directory prior to performing the import operation." + helpTail(env);
}

std::string MissingPrintFileText(const ImportEnvironment& env, std::string_view printFile) {
  return "The " + word(env) + " claim import print file [" + std::string(printFile) +
         "] does not exist. This print file must be present in the " + quotedFolder(env) +
         " directory prior to performing the import operation." + helpTail(env);
}

std::string CorruptMapFileText(const ImportEnvironment& env, std::string_view mapFile) {
  return "The " + word(env) + " claim import map file [" + std::string(mapFile) +
         "] is missing or corrupted. This map file (and the associated print file) must be present in the " +
         quotedFolder(env) + " directory prior to performing the import operation." + helpTail(env);
}

// Differs from CorruptMapFileText in its opening only: the kind's word is left out and the file is
// called "corrupt" instead of "corrupted". The folder and the help text still follow the kind.
std::string CorruptMapFileRunText(const ImportEnvironment& env, std::string_view mapFile) {
  return "The claim import map file [" + std::string(mapFile) +
         "] is missing or corrupt. This map file (and the associated print file) must be present in the " +
         quotedFolder(env) + " directory prior to performing the import operation." + helpTail(env);
}

// The word is used twice and must fit before "files": "EMC" gives "claim import EMC files present.
// These EMC files must be present".
std::string NoImportFilesText(const ImportEnvironment& env, std::string_view kindWord) {
  const std::string k(kindWord);
  return "There are no valid " + word(env) + " claim import " + k + " files present. These " + k +
         " files must be present in the " + quotedFolder(env) + " directory prior to performing the import operation." +
         helpTail(env);
}

// Goes without helpTail, as neither the folder nor the help screen is mentioned, and so carries
// the closing "No claims have been imported." itself. ReadOnlyPrintFileText is built the same way.
std::string ReadOnlyEmcFileText(const ImportEnvironment& env, std::string_view emcFile) {
  return "The " + word(env) + " claim import EMC file [" + std::string(emcFile) +
         "] has its read-only attribute set. The current user does not have permission to clear this attribute. No "
         "claims have been imported.";
}

std::string ReadOnlyPrintFileText(const ImportEnvironment& env, std::string_view printFile) {
  return "The " + word(env) + " claim import print file [" + std::string(printFile) +
         "] has its read-only attribute set. The current user does not have permission to clear this attribute. No "
         "claims have been imported.";
}

}  // namespace claims::operations::import

// What tells the institutional prepare set-up dialog from the professional
// one: captions, LOB list, provider table and rows, settings and names. The
// run's own differences (submitter type, library, activity log) come from
// its prepare family.
#pragma once

#include <string>

namespace core {
struct Settings;
}
namespace prepare::run {
struct PrepareFamily;
}

namespace prepare::gui {

struct PrepareSetupKind {
  const run::PrepareFamily& family;
  const char* caption;
  const char* formName;
  bool core::Settings::*forceSingleLob;
  const char* providerTable;      // BCPROV / BSPROV
  const char* providerNameField;  // P_NAME / P_G_LNAME
  bool groupAndSoloOnly;          // professional: P_TYPE "G" and "S" rows only
  bool core::Settings::*customFileName;
  std::string core::Settings::*defaultOutputFile;
  const char* defaultOutputName;  // when the setting is empty or no plain name
  std::string core::Settings::*providerSelection;
};

const PrepareSetupKind& InstitutionalPrepareSetup();
const PrepareSetupKind& ProfessionalPrepareSetup();

}  // namespace prepare::gui

/*
 * Works out which content options a complete backup starts with and which database file groups an
 * archive can supply. Settings are copied into option flags, and a flag stays on only if its
 * condition holds at that moment, which for the report archives means a look at the disk.
 * Separately, a text table is parsed once into groups of required and optional files, and a group
 * counts as available when an archive's names cover its required ones.
 */
#include "admin/backup/backup_options.h"

#include <sstream>

#include "admin/backup/folder_scan.h"
#include "core/core_state.h"
#include "platform/paths/paths.h"

namespace admin::backup {

// Flags not assigned here stay false, since the array starts zeroed; a new option needs a line
// here as well as its number in the enum. The conditions are not applied yet;
// InitialBackupContentOptions does that.
TBackupContentOptions BackupContentOptionsFromSettings(const core::Settings& s) {
  TBackupContentOptions o;
  o[kIncludeAllFiles] = s.IncludeAllFilesInBackup;
  o[kIncludeClaimArchives] = s.IncludeClaimArchivesInBackup;
  o[kIncludeArchivedEmcFiles] = s.IncludeArchivedEmcFilesInBackup;
  o[kIncludeAnsiResponseFiles] = s.IncludeAnsiResponseFilesInBackup;
  o[kIncludeAutoUpdateFiles] = s.IncludeAutoUpdateFilesInBackup;
  o[kIncludeClaimImportFiles] = s.IncludeClaimImportFilesInBackup;
  o[kIncludeRmtxFiles] = s.IncludeRmtxFilesInBackup;
  o[kIncludeReportArchives] = s.IncludeReportArchivesInBackup;
  return o;
}

bool BackupOptionConditionMet(std::size_t option, const core::Settings& s, const core::Folders& folders) {
  switch (option) {
    case kIncludeClaimArchives:
      return s.EnableUB92ClaimArchiving || s.Enable1500ClaimArchiving;
    case kIncludeRmtxFiles:
      return s.AllowAnsi835AccessUB92 || s.AllowAnsi835Access1500;
    case kIncludeReportArchives:
      // Asked of the disk on each call, so the answer can change while the program runs. The name
      // is found in any case, but a symbolic link does not count, and an empty ServerDir finds
      // nothing.
      return FindSubfolder(folders.ServerDir, "arcrepvw").has_value();
    default:
      return true;
  }
}

TBackupContentOptions InitialBackupContentOptions(const core::Settings& settings, const core::Folders& folders) {
  TBackupContentOptions o = BackupContentOptionsFromSettings(settings);
  for (std::size_t i = 0; i < kBackupContentOptionCount; ++i) {
    // The condition is evaluated only when the setting is on, so the folder lookup for option 7 is
    // skipped otherwise. With IncludeRmtxFilesInBackup on but both 835 accesses off, option 6
    // starts off. The settings themselves are not changed.
    o[i] = o[i] && BackupOptionConditionMet(i, settings, folders);
  }
  return o;
}

namespace {

// The groups as the table of the partial backup lists them; a star marks a
// required file.
constexpr const char* kGroups[kDatabaseFileGroupCount][2] = {
    {"Institutional Claim Database Files",
     "BCCLAIM.DBF* BCCLAIM.MDX* BCCLAIM.DBT* BCCCODES.DBF* BCCCODES.MDX* BCCPAYER.DBF* BCCPAYER.MDX* BCLINES.DBF* "
     "BCLINES.MDX* BCCPYMNT.DBF* BCCPYMNT.MDX* BCCPYMNT.DBT* BCRSPNS.DBF BCRSPNS.MDX BCCOB.DBF BCCOB.MDX BCLINESC.DBF "
     "BCLINESC.MDX BCRECRN.DBF BCRECRN.MDX BCRECNM.DBF BCRECNM.MDX BCRECID.DBF BCRECID.MDX"},
    {"Institutional Plan of Care Database Files",
     "BCPOC.DBF* BCPOC.DBT* BCPOC.MDX* BCPOCFRQ.DBF* BCPOCFRQ.MDX* BCPOCNAR.DBF* BCPOCNAR.DBT* BCPOCNAR.MDX*"},
    {"Institutional Medical Attachment Database Files",
     "BCMEDAT.DBF* BCMEDAT.DBT* BCMEDAT.MDX* BCMEDATL.DBF* BCMEDATL.MDX*"},
    {"Institutional Eligibility Request Database Files", "BCELGRQ.DBF* BCELGRQ.MDX* BCELGRQL.DBF* BCELGRQL.MDX*"},
    {"Professional Claim Database Files",
     "BSCLAIM.DBF* BSCLAIM.MDX* BSCLAIM.DBT* BSCPAYER.DBF* BSCPAYER.MDX* BSLINES.DBF* BSLINES.MDX* BSLINESA.DBF* "
     "BSLINESA.MDX* BSLINESA.DBT BSATTACH.DBF* BSATTACH.MDX* BSATTACH.DBT BSATTCHD.DBF* BSATTCHD.MDX* BSCPYMNT.DBF* "
     "BSCPYMNT.MDX* BSCPYMNT.DBT* BSRSPNS.DBF BSRSPNS.MDX BSCOB.DBF BSCOB.MDX BSLINESC.DBF BSLINESC.MDX BSRECRN.DBF "
     "BSRECRN.MDX BSRECNM.DBF BSRECNM.MDX BSRECID.DBF BSRECID.MDX"},
    {"Professional Roster Billing Database Files", "BSROSTER.DBF* BSROSTER.MDX* BSROSTLN.DBF* BSROSTLN.MDX*"},
    {"Professional Eligibility Request Database Files", "BSELGRQ.DBF* BSELGRQ.MDX* BSELGRQL.DBF* BSELGRQL.MDX*"},
    {"Patient Database Files", "PATIENT.DBF* PATIENT.DBT* PATIENT.MDX*"},
    {"Payer Database Files", "PAYER.DBF* PAYER.MDX* PAYPM.DBF* PAYPM.MDX*"},
    {"Institutional Provider Database Files", "BCPROV.DBF* BCPROV.DBT* BCPROV.MDX*"},
    {"Professional Provider Database Files", "BSPROV.DBF* BSPROV.DBT* BSPROV.MDX*"},
    {"Submitter Database Files", "SUBMIT.DBF* SUBMIT.MDX*"},
    {"Data Communications Database Files", "COMM.DBF* COMM.MDX*"},
    {"Global HCPCS Database Files", "HCPCS.DBF* HCPCS.MDX*"},
    {"Local HCPCS Database Files", "HCPCSL.DBF* HCPCSL.MDX*"},
    {"HCPCS Modifiers Database Files", "MOD.DBF* MOD.MDX* MODL.DBF* MODL.MDX*"},
    {"ICD-9 Codes Database Files", "ICD.DBF* ICD.MDX*"},
    {"ICD-10 Codes Database Files", "ICD10.DBF* ICD10.MDX* ICDGEM.DBF* ICDGEM.MDX*"},
    {"Physician Database Files", "UPIN.DBF* UPIN.MDX*"},
    {"Type of Bill Database Files", "TOB.DBF* TOB.MDX*"},
    {"C/O/S/V Codes Database Files", "CODES.DBF* CODES.MDX* CTOB.DBF* CTOB.MDX*"},
    {"Revenue Codes Database Files", "REVCODE.DBF* REVCODE.MDX* REVL.DBF* REVL.MDX*"},
    {"Place of Service Database Files", "POS.DBF* POS.MDX* POSL.DBF* POSL.MDX*"},
    {"Type of Service Database Files", "TOS.DBF* TOS.MDX* TOSL.DBF* TOSL.MDX*"},
    {"Facility Database Files", "FACILITY.DBF* FACILITY.MDX*"},
    {"Charges Master Database Files", "CHGMAST.DBF* CHGMAST.MDX*"},
    {"Provider Specialties Database Files", "BSPRSPEC.DBF* BSPRSPEC.MDX*"},
    {"Provider Taxonomy Database Files", "TAXONOMY.DBF* TAXONOMY.MDX*"},
    {"Adjustment Reason Code Database Files", "CAREASON.DBF* CAREASON.MDX*"},
    {"Remittance Remark Reason Code Database Files", "REMITREM.DBF* REMITREM.MDX* REMITREM.DBT*"},
    {"Claim Status Code Database Files", "RESPCODE.DBF* RESPCODE.MDX*"},
    {"Eligibility Request Service Type Database Files", "ELSRVTP.DBF* ELSRVTP.MDX*"},
    {"System Security Database Files", "ISEC.DBF* ISEC.MDX*"},
    {"Plan of Care Treatment Codes Database Files", "HHTRTMT.DBF* HHTRTMT.MDX*"},
    {"Claim Edit Validation Database Files", "EDIT.DBF* EDIT.DBT* EDIT.MDX*"},
    {"Lookup List Database Files", "LOOKUP.DBF* LOOKUP.MDX*"},
    {"Local Lookup List Database Files", "LOOKLOCL.DBF* LOOKLOCL.MDX*"},
    {"Local Field Hints Database Files", "FLDHINT.DBF* FLDHINT.MDX*"},
    {"Miscellaneous Statistics Database Files", "STATDATA.DBF* STATDATA.MDX*"},
    {"Utility Master Database Files", "UTILMAST.DBF*"},
    {"Institutional Transmit Log Database Files", "XBCLOG.DBF* XBCLOG.MDX*"},
    {"Professional Transmit Log Database Files", "XBSLOG.DBF* XBSLOG.MDX*"},
};

// The table has a fixed size of kDatabaseFileGroupCount rows, so taking out a row without lowering
// the count would leave null pointers, which the string constructions here cannot take.
std::vector<TDatabaseFileListRecord> BuildGroups() {
  std::vector<TDatabaseFileListRecord> groups;
  for (const auto& row : kGroups) {
    TDatabaseFileListRecord group;
    group.Caption = row[0];
    std::istringstream files(row[1]);
    // Extraction skips runs of blanks and yields no empty word, so back() has a character to read.
    for (std::string name; files >> name;) {
      // "BSLINESA.MDX*" becomes {"BSLINESA.MDX", true} and "BSLINESA.DBT" becomes {"BSLINESA.DBT",
      // false}. The star has to go, or the name would not equal the one in an archive.
      const bool required = name.back() == '*';
      if (required) name.pop_back();
      group.Files.push_back({name, required});
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace

const std::vector<TDatabaseFileListRecord>& DatabaseFileGroups() {
  // Built on the first call, with initialization that C++ makes thread-safe, and kept until the
  // program ends, so callers may hold the reference.
  static const std::vector<TDatabaseFileListRecord> groups = BuildGroups();
  return groups;
}

// Searches the archive list for each required file and stops at the first one absent. The list
// must hold bare names: "patient.dbf" matches PATIENT.DBF, a name with a folder in front does not.
bool DatabaseFileGroupAvailable(const TDatabaseFileListRecord& group, const std::vector<std::string>& archiveFiles) {
  for (const TDatabaseFile& file : group.Files) {
    if (!file.Required) continue;
    bool found = false;
    for (const std::string& name : archiveFiles) found = found || platform::equalsIgnoringAsciiCase(name, file.Name);
    if (!found) return false;
  }
  // Absent optional files do not matter: the institutional claim group passes without BCRSPNS.DBF.
  // A group with no required file would pass even against an empty list.
  return true;
}

}  // namespace admin::backup

// One row of the data-communication set-up table COMM as its record dialog
// holds it, the row's key on tag BY_TYLOBPY, the default rows of the two
// claim types, and the load and store between a row and the dialog's values.
// The host credentials are revealed on load and protected on store with the
// site key (common/site_credentials.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace common {
class SiteCredentials;
}
namespace dbaccess {
class TCBDataSet;
}

namespace prepare::datacomm {

inline constexpr char kInstitutionalType = 'U';
inline constexpr char kProfessionalType = '1';
inline constexpr int kCommLocalCount = 6;

struct CommDialogValues {
  std::string Type;  // the hidden type edit: "U" or "1"
  std::string LOB, PayerID, Desc;
  std::string HostID, UserID, Password;  // plain, as typed
  std::string HostFile, HostPhonePrefix, HostPhoneAreaCode, HostPhoneNumber, HostPhoneSuffix;
  std::array<std::string, kCommLocalCount> Local{};
};

// Type + "%-3s" LOB + "%-9s" payer ID, of the trimmed values.
std::string CommKey(char type, std::string_view lob, std::string_view payerId);
// The description of a claim type's default row.
std::string DefaultCommDescription(char type);
bool IsDefaultCommKey(std::string_view lob, std::string_view payerId);

// The row's type, description, credentials (revealed by COMMSECFLG), host
// file, phone parts and local values; not the LOB and payer. Throws
// common::CredentialError when a protected credential cannot be revealed.
void LoadCommDialog(CommDialogValues& values, dbaccess::TCBDataSet& row, const common::SiteCredentials& site);

// The dialog's type, LOB, payer, description, credentials (protected, with
// COMMSECFLG "Y"), host file, phone parts and local values into the row in
// edit. The credentials are protected first: when that fails
// (common::CredentialError) no field of the row has been touched.
void StoreCommDialog(const CommDialogValues& values, dbaccess::TCBDataSet& row, const common::SiteCredentials& site);

}  // namespace prepare::datacomm

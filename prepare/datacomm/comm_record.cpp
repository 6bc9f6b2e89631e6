/*
 * Maps a data comm record between table row and dialog values and builds the key by which records
 * are found. Loading reveals the host ID, user ID and password through the site credentials, and
 * storing protects them again, while most other text is trimmed and upper-cased on its way to the
 * row. Neither direction posts or locks: the caller puts the row into edit state, adds the audit
 * fields and posts.
 */
#include "prepare/datacomm/comm_record.h"

#include <algorithm>
#include <cctype>

#include "common/site_credentials.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/cb_values.h"

namespace prepare::datacomm {

namespace {

using dbaccess::TrimBlanks;

std::string Padded(std::string text, std::size_t width) {
  // Taking the larger size keeps resize from cutting text that is longer than the width.
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// Slots count from 0 and field names from 1, so slot 0 is COMMLOCAL1.
std::string LocalField(int i) { return "COMMLOCAL" + std::to_string(i + 1); }

}  // namespace

std::string CommKey(char type, std::string_view lob, std::string_view payerId) {
  // Fixed widths keep LOB and payer apart: type '1', LOB "BC" and payer "77" give "1BC 77"
  // followed by seven blanks, 13 characters in all.
  return std::string(1, type) + Padded(TrimBlanks(lob), 3) + Padded(TrimBlanks(payerId), 9);
}

std::string DefaultCommDescription(char type) {
  return type == kProfessionalType ? "DEFAULT PROF DATA COMM SETUP" : "DEFAULT INST DATA COMM SETUP";
}

bool IsDefaultCommKey(std::string_view lob, std::string_view payerId) {
  return TrimBlanks(lob).empty() && TrimBlanks(payerId).empty();
}

// LOB and payer are not loaded; the caller sets them when it wants the row's key, and a copy
// starts without them.
void LoadCommDialog(CommDialogValues& values, dbaccess::TCBDataSet& row, const common::SiteCredentials& site) {
  const std::string flag = row.FieldAsString("COMMSECFLG");
  // Revealed first, so that a value that cannot be read leaves the dialog as it was.
  std::string host = site.RevealStored(flag, row.FieldAsString("COMMHOSTID"));
  std::string user = site.RevealStored(flag, row.FieldAsString("COMMUSERID"));
  std::string password = site.RevealStored(flag, row.FieldAsString("COMMPASSWD"));
  values.Type = TrimBlanks(row.FieldAsString("COMMTYPE"));
  values.Desc = TrimBlanks(row.FieldAsString("COMMDESC"));
  values.HostID = std::move(host);
  values.UserID = std::move(user);
  values.Password = std::move(password);
  values.HostFile = TrimBlanks(row.FieldAsString("COMMHOSTFN"));
  values.HostPhonePrefix = TrimBlanks(row.FieldAsString("COMMHPREFX"));
  values.HostPhoneAreaCode = TrimBlanks(row.FieldAsString("COMMHAREAC"));
  values.HostPhoneNumber = TrimBlanks(row.FieldAsString("COMMHPHONE"));
  values.HostPhoneSuffix = TrimBlanks(row.FieldAsString("COMMHSUFFX"));
  for (int i = 0; i < kCommLocalCount; ++i) values.Local[static_cast<std::size_t>(i)] = TrimBlanks(row.FieldAsString(LocalField(i)));
}

void StoreCommDialog(const CommDialogValues& values, dbaccess::TCBDataSet& row, const common::SiteCredentials& site) {
  // Protected before the first field is replaced, so a credential error leaves the row's fields
  // unchanged. The three values are neither trimmed nor upper-cased, since case and blanks may
  // matter in them.
  const std::string host = site.Protect(values.HostID);
  const std::string user = site.Protect(values.UserID);
  const std::string password = site.Protect(values.Password);
  row.ReplaceString("COMMTYPE", Upper(TrimBlanks(values.Type)));
  row.ReplaceString("COMMLOB", Upper(TrimBlanks(values.LOB)));
  row.ReplaceString("COMMPAYER", Upper(TrimBlanks(values.PayerID)));
  row.ReplaceString("COMMDESC", Upper(TrimBlanks(values.Desc)));
  row.ReplaceString("COMMHOSTID", host);
  row.ReplaceString("COMMUSERID", user);
  row.ReplaceString("COMMPASSWD", password);
  // Loading passes this flag to RevealStored with each credential, so it must be written together
  // with the three protected values.
  row.ReplaceString("COMMSECFLG", "Y");
  row.ReplaceString("COMMHOSTFN", Upper(TrimBlanks(values.HostFile)));
  row.ReplaceString("COMMHPREFX", TrimBlanks(values.HostPhonePrefix));
  row.ReplaceString("COMMHAREAC", TrimBlanks(values.HostPhoneAreaCode));
  row.ReplaceString("COMMHPHONE", TrimBlanks(values.HostPhoneNumber));
  row.ReplaceString("COMMHSUFFX", TrimBlanks(values.HostPhoneSuffix));
  for (int i = 0; i < kCommLocalCount; ++i)
    row.ReplaceString(LocalField(i), Upper(TrimBlanks(values.Local[static_cast<std::size_t>(i)])));
}

}  // namespace prepare::datacomm

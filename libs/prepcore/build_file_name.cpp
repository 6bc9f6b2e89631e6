/*
 * Chooses the file name for a prepare run and clears older numbered files out of the server
 * folder. The request's proposed name stands unless the submitter found for the run's LOB and
 * payer has the named receiver's intermediary code. Then the transmission log is counted for the
 * run's day, the next number goes into the name, and the log decides which files in the folder may
 * be removed. Tables opened on the way are collected in one set, which each way out closes.
 */
#include "libs/prepcore/build_file_name.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "common/text_util.h"
#include "libs/prepcore/message_table.h"
#include "libs/prepcore/prepare_table.h"
#include "libs/prepcore/submitter_info.h"
#include "platform/delphi/date_time.h"
#include "platform/paths/paths.h"

namespace prepcore {

namespace {

// XLDATE as a date; 0 when it does not form one.
double logDate(const std::string& text) {
  // Only the first eight characters are tested and read, as yyyymmdd; the digit test keeps
  // std::stoi from throwing.
  if (text.size() < 8) return 0;
  for (int i = 0; i < 8; ++i)
    if (text[i] < '0' || text[i] > '9') return 0;
  const auto date = platform::delphi::TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                                                   std::stoi(text.substr(6, 2)));
  return date ? *date : 0;
}

struct LogFields {
  FIELD4 lob, payer, date, file;
};

// Every file name the log holds, upper-cased. The log has no tag on it;
// it is read only when a file of the naming is in the way.
std::set<std::string> loggedFileNames(DATA4 log, FIELD4 file) {
  // Walking the log moves its current record, so this must not run inside another loop over the
  // log. Names in deleted records are left out and so count as not logged.
  std::set<std::string> names;
  for (int rc = d4top(log); rc == 0 && d4eof(log) == 0; rc = d4skip(log, 1))
    if (d4deleted(log) == 0) names.insert(common::UpperCase(GetFieldText(file)));
  return names;
}

}  // namespace

std::string NumberedFileName(int number, char letter, const std::string& namePart) {
  // The precision pads the number with zeros to at least three digits and holds the name part to
  // eight characters: 7, 'A' and "00001234" give "007A_00001234.837".
  char name[64];
  std::snprintf(name, sizeof name, "%-3.3d%c_%-8.8s.837", number, letter, namePart.c_str());
  return name;
}

std::string FileNamePart(const std::string& submitterId) {
  // The last eight characters are kept: "1234567890" gives "34567890", while "1234" is filled to
  // "00001234".
  if (submitterId.size() > 8) return submitterId.substr(submitterId.size() - 8);
  return std::string(8 - submitterId.size(), '0') + submitterId;
}

BuildFileNameResult PrepareBuildFileName(common::TPrepareBuildFileNameRequest& request,
                                         const BuildFileNameKind& kind) {
  request.ResultFileName = request.ProposedFileName;
  const CODE4 session = static_cast<CODE4>(request.Head.CodeBaseHandle);
  const std::string dataDir = platform::folderPath(request.Head.DataDir.Get());
  const std::string serverDir = platform::folderPath(request.Head.ServerDir.Get());
  const std::string lob = common::Trim(request.Lob.Get());
  const std::string payer = common::Trim(request.PayerID.Get());

  PrepareTableSet tables;
  BuildFileNameResult result;
  try {
    const PrepareTable submit = OpenPrepareTable(session, dataDir, "SUBMIT", "BY_TYLOBPY", tables);
    const SubmitterTable submitters(session, submit.data, kind.submitterType, std::span<const SwitchFieldGroup>{});
    TSubmitterInfoRecord info;
    // Asked without LOB and payer first: with no such submitter the run ends before the log is
    // opened.
    submitters.ReadSubmitterAnsiInfo(info, "", "", false);
    if (!info.Found) {
      tables.CloseAll();
      return {kPrepareNoDefaultSubmitter, {}};
    }
    const PrepareTable log = OpenPrepareTable(session, dataDir, kind.logTable, "BY_DATE", tables);
    const LogFields fields{BindField(session, log.data, "XLLOB"), BindField(session, log.data, "XLPAYID"),
                           BindField(session, log.data, "XLDATE"), BindField(session, log.data, "XLXMITFILE")};

    submitters.ReadSubmitterAnsiInfo(info, lob, payer, false);
    if (common::Trim(info.IntermediaryCode) == kNamedReceiver) {
      // Cuts off the time of day, as log dates are whole days.
      const double runDate = static_cast<double>(static_cast<long long>(static_cast<double>(request.RunDateTime)));
      int count = 0;
      for (int rc = d4bottom(log.data); rc == 0 && d4bof(log.data) == 0; rc = d4skip(log.data, -1)) {
        if (d4deleted(log.data) != 0) continue;
        const double date = logDate(GetFieldText(fields.date));
        if (date == runDate && GetFieldText(fields.lob) == lob && GetFieldText(fields.payer) == payer) ++count;
        // Going backwards, the first older date ends the count, which relies on the log's date
        // order. An unreadable date is 0 and does not stop the walk.
        if (date != 0 && date < runDate) break;
      }
      const std::string part = FileNamePart(info.SubmitterId);
      // Two matching entries for the day make this number 3.
      const std::string name = NumberedFileName(count + 1, kind.letter, part);
      // A name part that makes no plain file name keeps the proposed name.
      if (platform::isPlainFileName(name) && platform::isPlainFileName(part)) {
        std::set<std::string> logged;
        bool loggedRead = false;
        const auto isLogged = [&](const std::string& file) {
          // Read at most once, and only after the counting loop is done with the log's position.
          if (!loggedRead) logged = loggedFileNames(log.data, fields.file), loggedRead = true;
          return logged.count(common::UpperCase(file)) != 0;
        };
        if (platform::fileExists(serverDir + name) && !isLogged(name)) {
          result = {kPrepareRuntimeMessage, "The file " + name + " in the server folder is not in the transmission "
                                            "log; move it away before preparing again."};
        } else {
          request.ResultFileName.Set(name);
          for (int n = 1; n <= 20; ++n) {
            const std::string other = NumberedFileName(n, kind.letter, part);
            // The chosen name is passed over, whatever its case, so only other numbers are
            // removed.
            if (common::CompareTextAscii(other, name) == 0 || !platform::fileExists(serverDir + other)) continue;
            if (!isLogged(other)) continue;  // a file the log does not hold stays
            std::error_code ignored;
            std::filesystem::remove(serverDir + other, ignored);
          }
        }
      }
    }
  } catch (...) {
    code4errorCode(session, 0);
    tables.CloseAll();
    // The new name may already be set when something throws; files removed by then stay removed.
    request.ResultFileName = request.ProposedFileName;
    return {kPrepareOpenFailed, {}};
  }
  // A failed close replaces the result reached so far, even a message.
  if (!tables.CloseAll()) result = {kPrepareCloseFailed, {}};
  return result;
}

}  // namespace prepcore

/*
 * Sets up the state of one prepare call from the caller's request and turns the running totals
 * into the figures the callback is shown. The constructor resolves the folders, engine session and
 * row count once; the totals then grow on their own and reach the status record when
 * UpdatePrepareStatus copies them. That has to happen before CallPrepareStatusCallback, which
 * passes on the record as it stands.
 */
#include "libs/prepcore/run_context.h"

#include "libs/prepcore/export_frame.h"
#include "platform/paths/paths.h"

namespace prepcore {

PrepareRunContext::PrepareRunContext(PrepareLibrary& lib, common::TPrepareClaimsRequest& req,
                                     common::PrepareStatusCallback cb)
    : library(lib),
      request(req),
      dataDir(platform::folderPath(req.Head.DataDir.Get())),
      programDir(platform::folderPath(req.Head.ProgramDir.Get())),
      serverDir(platform::folderPath(req.Head.ServerDir.Get())),
      installDir(platform::folderPath(req.Head.InstallDir.Get())),
      session(static_cast<CODE4>(req.Head.CodeBaseHandle)),
      callback(cb),
      formats(platform::delphi::DefaultFormatSettings()) {
  status.TotalRows = req.ProcessRowCount;
}

bool PrepareRunContext::CancelRequested() const { return library.CancelRequested(); }

void PrepareRunContext::SetStatusMessage(std::string_view message) { status.Message.Set(message); }

void PrepareRunContext::UpdatePrepareStatus(std::int32_t rowsSeen) {
  // With 5 rows seen of 12 the text is "Preparing claims  (5 of 12 processed)"; the 12 is the
  // request's row count, taken in the constructor.
  SetStatusMessage("Preparing claims  (" + std::to_string(rowsSeen) + " of " + std::to_string(status.TotalRows) +
                   " processed)");
  status.PreparedCount = totals.Prepared.count;
  status.PreparedAmount = common::CurrencyUnits(totals.Prepared.amount);
  status.WrittenCount = totals.Written.count;
  status.WrittenAmount = common::CurrencyUnits(totals.Written.amount);
  status.NonElectronicCount = totals.NonElectronic.count;
  status.NonElectronicAmount = common::CurrencyUnits(totals.NonElectronic.amount);
  status.SkippedCount = totals.Skipped.count;
  status.SkippedAmount = common::CurrencyUnits(totals.Skipped.amount);
}

}  // namespace prepcore

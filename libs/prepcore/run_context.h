// One prepare call: the caller's request, the folders and engine session it
// names, the callback, the status record, the run totals, the tables the run
// opened and its output file. Made fresh for every call.
#pragma once

#include <cstdint>
#include <string>

#include "common/prepare_records.h"
#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/prepare_table.h"
#include "platform/delphi/format_settings.h"
#include "platform/engine/include/engine4.h"

namespace prepcore {

class PrepareLibrary;

struct CountAmount {
  std::int32_t count = 0;
  double amount = 0;
  void Add(double value) {
    ++count;
    amount += value;
  }
};

// The four count and amount pairs of the status record.
struct RunTotals {
  CountAmount Prepared;
  CountAmount Written;
  CountAmount NonElectronic;
  CountAmount Skipped;
};

struct PrepareRunContext {
  PrepareRunContext(PrepareLibrary& library, common::TPrepareClaimsRequest& request,
                    common::PrepareStatusCallback callback);
  PrepareRunContext(const PrepareRunContext&) = delete;
  PrepareRunContext& operator=(const PrepareRunContext&) = delete;

  PrepareLibrary& library;
  common::TPrepareClaimsRequest& request;
  // Each ends in "/"; "\" separators are converted.
  std::string dataDir, programDir, serverDir, installDir;
  CODE4 session = 0;
  common::PrepareStatusCallback callback;
  common::TPrepareStatusInfo status{};
  RunTotals totals;
  PrepareTableSet tables;
  FlatFileWriter output;
  // The run's regional formats, passed to whatever formats dates and amounts.
  platform::delphi::FormatSettings formats;

  bool CancelRequested() const;
  void SetStatusMessage(std::string_view message);
  // The status record from the totals, with "Preparing claims  (n of total processed)".
  void UpdatePrepareStatus(std::int32_t rowsSeen);
  void CallPrepareStatusCallback() { callback(&status); }

  PrepareTable OpenTable(std::string_view name, std::string_view tag) {
    return OpenPrepareTable(session, dataDir, name, tag, tables);
  }
  FIELD4 Field(const PrepareTable& table, const char* name) const { return BindField(session, table.data, name); }
};

}  // namespace prepcore

// The recovery marker of an interrupted prepare run as the recovery reads
// it, and the details text the options dialog shows of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/delphi/date_time.h"

namespace prepare {

struct InterruptedRunMarker {
  std::string PrepareType, ProcessDateTime, UserID, OutputFileName, OutputFormat;
  bool TestSubmission = false, TransmitWithErrors = false;
  std::string PrepareLOB, PreparePayer, PrepareProvider;
  // The submitter's serial and file sequence before the run, and those the
  // library moved on to; absent in markers of older runs.
  std::optional<int> SerialNo, FileSeq, PreparedSerialNo, PreparedFileSeq;
  std::string TransmitLogFileName;
  std::string SplitFolder;
  bool SplitPending = false;                // the split had started, its files were not recorded yet
  std::vector<std::string> SplitFiles;      // the files the split added
  std::vector<std::string> SplitPresent;    // the files of the folder before a pending split
};

InterruptedRunMarker ReadInterruptedRunMarker(const std::string& path);

// The run's start as the marker writes it ("mm/dd/yyyy hh:nn:ss"); nullopt
// when the text is not of that form.
std::optional<platform::delphi::TDateTime> MarkerRunStart(const InterruptedRunMarker& marker);

// Lines separated by CR LF, none after the last.
std::string PrepareRecoveryDetailsText(const InterruptedRunMarker& marker);

}  // namespace prepare

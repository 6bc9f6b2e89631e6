// The prepare progress window without its widgets: the start once it first
// shows, the running and preview flags, what Close gives and which view
// buttons the run has earned; and the automatic printing of both reports at
// the end of a run.
#pragma once

#include <string_view>

namespace prepare::gui {

class PrepareProgressState {
 public:
  bool FirstActivation = true;
  bool Running = false;
  bool Previewing = false;  // a report preview is open
  bool Busy = false;        // a view button is being handled
  bool ResultOK = true;     // what Close gives
  bool ShowViewResults = false, ShowViewErrors = false;

  // True on the first activation only: the kick-off timer starts.
  bool Activate();
  void RunEnded(bool succeeded, int prepared, int skipped);
  // The window closes only while no preview is open (and no run goes on).
  bool CanClose() const { return !Previewing && !Running; }
};

// What automatic printing needs of the program.
class PrepareReportPrinting {
 public:
  virtual ~PrepareReportPrinting() = default;
  virtual bool CheckDefaultPrinter() = 0;  // shows its message when it fails
  virtual void Log(std::string_view text) = 0;
  virtual void Status(std::string_view text) = 0;
  virtual void Print(bool errors) = 0;
};

// Both reports of a run with rows: the prepared claims, then the errors
// when some rows were skipped or the user's setting asks for the error report.
void AutoPrintPrepareReports(int prepared, int skipped, bool printErrorReport, PrepareReportPrinting& printing);

}  // namespace prepare::gui

// The transmission file a demo log row's run would have made, for its
// archive: an NSF flat file for a run logged in NSF format, an X12 837 for an
// ANSI run (the file an ANSI run leaves under its output name). Marked as a
// test file, so a receiver never takes a demo file for a production one.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct DemoSentClaim {
  long claim = 0;
  std::string pcn, lastName, firstName, payerId, billingProvider, serviceFrom, serviceThrough;  // dates yyyymmdd
  std::string charges;  // as stored, "3350.00"
};

struct DemoSentRun {
  bool institutional = true;
  std::string serial, date, time, format;  // date yyyymmdd, time hh:nn:ss, format "E" or an ANSI version
};

std::string DemoTransmissionFile(const DemoSentRun& run, const std::vector<DemoSentClaim>& claims);

}  // namespace shell

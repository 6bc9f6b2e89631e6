// A print library that a test needs to misbehave: the plan of care export
// answers the number it is asked for (666 throws instead) and leaves a mark
// in the install folder. Built with and without GetPrintStatusMessage.
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "common/poc_print_records.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT std::int32_t PrintUB92ExtAttachment(common::TPocPrintRequest* request) {
  std::ofstream(request->Head.InstallDir.Get() + "probe-called.txt", std::ios::app) << request->PocNumber << "\n";
  if (request->PocNumber == 666) throw std::runtime_error("probe failure");
  return request->PocNumber;
}

#ifdef PROBE_WITH_MESSAGE
PROBE_EXPORT const char* GetPrintStatusMessage(std::int32_t) noexcept { return "probe says no"; }
#endif

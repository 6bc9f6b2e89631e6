// ELGRPT71: the report program stand-in (see x12_responses.h for the command lines).
#include "outside/x12responses/x12_responses.h"

int main(int argc, char** argv) {
  return x12responses::RunReportProgram({"ELGRPT71", x12responses::Kind::Eligibility271, false}, argc, argv);
}

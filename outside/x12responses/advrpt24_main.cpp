// ADVRPT24: the report program stand-in (see x12_responses.h for the command lines).
#include "outside/x12responses/x12_responses.h"

int main(int argc, char** argv) {
  return x12responses::RunReportProgram({"ADVRPT24", x12responses::Kind::Advice824, true}, argc, argv);
}

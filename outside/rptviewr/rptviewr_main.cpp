// RPTVIEWR [options]: the report manager stand-in. It knows the options the
// program passes it and has no reports to show or archive yet, so it ends
// at once:
//   /ZENTA          the edition switch, always first
//   /EXCLUSIVE      the program runs with exclusive access
//   /UB92_ONLY      institutional reports only
//   /1500_ONLY      professional reports only
//   /SILENTARCHIVE  archive the response reports without a window
// Options are matched without regard to case. Exit codes: 0 done, 2 an
// option it does not know (named on standard error).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  static const char* const known[] = {"/ZENTA", "/EXCLUSIVE", "/UB92_ONLY", "/1500_ONLY", "/SILENTARCHIVE"};
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::transform(option.begin(), option.end(), option.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return option == k; })) {
      std::fprintf(stderr, "RPTVIEWR: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  return 0;
}

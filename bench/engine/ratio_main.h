// The main of the engine benchmarks: runs them and prints, for every
// Engine_X that has a Sqlite_X twin, the ratio of their times.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace enginebench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nengine / SQLite time ratio (below 1: the engine is faster)\n");
    for (const auto& [name, time] : times_) {
      if (name.rfind("Engine_", 0) != 0) continue;
      const std::string twin = "Sqlite_" + name.substr(7);
      auto it = times_.find(twin);
      if (it != times_.end() && it->second > 0)
        std::printf("  %-28s %.3f\n", name.substr(7).c_str(), time / it->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

inline int runWithRatios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace enginebench

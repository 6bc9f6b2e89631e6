// The edit error list of a long claim: 10,000 entries set in the order the
// edit passes find them (not screen order), the list sorted, then searched as
// the forms search it: 10,000 Tab steps from error to error and 10,000 more
// runs on controls that already have an entry (each a keyed search).
//
// The list lives in memory only, so there is no SQLite peer: the twin in the
// same run is the plain list the forms were first written with (a key search
// that walks the list, a neighbour-swap sort). The goal is the whole work in
// under 10 ms; the run ends with the time and the ratio to the plain list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/text_util.h"
#include "edits/validation_list.h"

namespace {

constexpr int kEntries = 10000;
constexpr double kGoalMs = 10.0;

const char* const kFields[] = {"L_REVCD", "L_HCPCS",  "L_MOD1",  "L_MOD2",  "L_UNITS",
                               "L_CHRG",  "L_NCHRG",  "L_FROMDT", "L_THRUDT", "L_NDC"};

struct Finding {
  bool fieldLevel;
  int line;
  int subRow;
  std::string linkedName;
  std::int64_t position;
  std::string otherSpelling;  // the name as another run spells it
};

// Lines of ten fields, sub-rows of adjustments; the passes visit the lines in
// a scrambled order, as the form's passes and field exits come.
std::vector<Finding> findings() {
  std::vector<Finding> out;
  out.reserve(kEntries);
  std::uint32_t seed = 12345;
  for (int i = 0; i < kEntries; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int line = static_cast<int>(seed % 2500);
    const int field = i % 10;
    const int subRow = (i / 10) % 2;
    // The row bands of a long claim pass 32 bits.
    const std::int64_t position = 20'000'000LL + line * 100'000'000LL + subRow * 100 + field;
    out.push_back({i % 3 != 0, line, subRow, kFields[field], position, common::UpperCase(kFields[field])});
  }
  return out;
}

const std::vector<Finding>& work() {
  static const std::vector<Finding> w = findings();
  return w;
}

std::string keyOf(const Finding& f) {
  return edits::EditValidationKey(f.fieldLevel, false, f.line, f.subRow, 0, f.linkedName);
}

void Edits_SetSortSearch10000(benchmark::State& state) {
  const auto& w = work();
  for (auto _ : state) {
    edits::TEditValidationList list;
    for (const Finding& f : w)
      edits::SetEditValidationEntry(list, {}, f.position, f.linkedName, 3, f.fieldLevel, false, "Invalid value",
                                    "|0|", f.line, f.subRow, 0);
    edits::SortEditValidationList(list);
    std::int64_t at = 0;
    for (int i = 0; i < kEntries; ++i) {
      const int next = edits::FindNextEditValidationEntry(list, at, true);
      if (next >= 0) at = list[static_cast<std::size_t>(next)].Position;
    }
    for (const Finding& f : w)
      edits::SetEditValidationEntry(list, {}, f.position, f.otherSpelling, 2, f.fieldLevel, false, "Invalid value", "",
                                    f.line, f.subRow, 0);
    benchmark::DoNotOptimize(at);
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(Edits_SetSortSearch10000)->Unit(benchmark::kMillisecond);

// The plain list: ordered pairs, a key search that walks them, a bubble sort.
struct PlainEntry {
  std::string key;
  std::int64_t position;
  bool fatal;
};

int plainIndexOf(const std::vector<PlainEntry>& list, const std::string& key) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (common::CompareTextAscii(list[i].key, key) == 0) return static_cast<int>(i);
  return -1;
}

void Plain_SetSortSearch10000(benchmark::State& state) {
  const auto& w = work();
  for (auto _ : state) {
    std::vector<PlainEntry> list;
    for (const Finding& f : w) {
      const std::string key = keyOf(f);
      const int at = plainIndexOf(list, key);
      if (at < 0) list.push_back({key, f.position, true});
      else list[static_cast<std::size_t>(at)] = {key, f.position, true};
    }
    for (std::size_t end = list.size(); end > 1; --end)
      for (std::size_t i = 0; i + 1 < end; ++i)
        if (list[i].position > list[i + 1].position) std::swap(list[i], list[i + 1]);
    std::int64_t at = 0;
    for (int i = 0; i < kEntries; ++i) {
      for (const PlainEntry& e : list)
        if (e.position > at) {
          at = e.position;
          break;
        }
    }
    for (const Finding& f : w) {
      const int found =
          plainIndexOf(list, edits::EditValidationKey(f.fieldLevel, false, f.line, f.subRow, 0, f.otherSpelling));
      if (found >= 0) list[static_cast<std::size_t>(found)].fatal = false;
    }
    benchmark::DoNotOptimize(at);
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(Plain_SetSortSearch10000)->Unit(benchmark::kMillisecond);

class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) ms_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ours = ms_.find("Edits_SetSortSearch10000");
    const auto plain = ms_.find("Plain_SetSortSearch10000");
    if (ours == ms_.end()) return;
    std::printf("\n10,000 entries set, sorted and searched: %.3f ms (goal: under %.0f ms) %s\n", ours->second,
                kGoalMs, ours->second < kGoalMs ? "met" : "MISSED");
    if (plain != ms_.end() && plain->second > 0)
      std::printf("edit error list / plain list time ratio (below 1: faster)  %.4f\n", ours->second / plain->second);
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// ratio_report.h: the benchmarks' console output plus a closing table of ratios. Every
// benchmark is named "kind/implementation" and counts the figures it draws as items; at the end
// each kind's "ours" rate is set against every other implementation of the same kind, with the
// goal that kind must meet. Ratios are taken within one run, since absolute times drift on a
// shared machine, and from the median of repetitions shuffled among each other (see
// run_with_summary).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv::bench {

// What "ours" must reach against one other implementation: at least `min_ratio` times its rate,
// for every kind whose name begins with `kind_prefix` (empty: every kind).
struct Goal {
  std::string implementation;
  double min_ratio;
  const char* wording;  // how the goal reads in the table
  std::string kind_prefix = "";
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Goal> goals) : goals_(std::move(goals)) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& r : reports) {
      // With repetitions, the median of each benchmark's rates; else its one run.
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || (r.run_type != Run::RT_Iteration && !median)) continue;
      const auto it = r.counters.find("items_per_second");
      if (it == r.counters.end()) continue;
      const std::string name = r.run_name.str();
      const auto slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      const std::string kind = name.substr(0, slash);
      const auto [at, fresh] = first_.try_emplace(kind, r.family_index);
      if (!fresh) at->second = std::min(at->second, r.family_index);
      rates_[kind][name.substr(slash + 1)] = it->second.value;
    }
  }

  // Prints the table; returns how many goals were missed.
  int print_summary() const {
    int missed = 0;
    // In the order the kinds were registered, which the shuffled repetitions do not keep.
    std::vector<std::pair<int64_t, std::string>> order;
    for (const auto& [kind, index] : first_) order.emplace_back(index, kind);
    std::sort(order.begin(), order.end());
    std::printf("\n%-28s %14s  %-12s %14s %10s  %s\n", "figure", "ours/s", "against", "its/s",
                "ours:its", "goal");
    for (const auto& [index, kind] : order) {
      const auto& impl = rates_.at(kind);
      const auto ours = impl.find("ours");
      if (ours == impl.end()) continue;
      for (const auto& [name, rate] : impl) {
        if (name == "ours") continue;
        const double ratio = ours->second / rate;
        const Goal* goal = find_goal(kind, name);
        const char* verdict = "";
        if (goal != nullptr) {
          verdict = ratio >= goal->min_ratio ? "met" : "MISSED";
          if (ratio < goal->min_ratio) ++missed;
        }
        std::printf("%-28s %14.0f  %-12s %14.0f %10.2f  %s %s\n", kind.c_str(), ours->second,
                    name.c_str(), rate, ratio, goal ? goal->wording : "", verdict);
      }
    }
    std::fflush(stdout);
    return missed;
  }

 private:
  const Goal* find_goal(const std::string& kind, const std::string& implementation) const {
    for (const Goal& g : goals_) {
      if (g.implementation == implementation && kind.rfind(g.kind_prefix, 0) == 0) return &g;
    }
    return nullptr;
  }

  std::vector<Goal> goals_;
  std::map<std::string, int64_t> first_;  // the least family index of each kind's benchmarks
  std::map<std::string, std::map<std::string, double>> rates_;
};

// The main of every benchmark program: the usual flags, then the runs, then the table. Unless
// the flags say otherwise, each benchmark runs five times, its repetitions shuffled among all the
// others', and is reported by its median: on a shared machine another program's burst then slows
// one repetition of each side, not every run of one side.
inline int run_with_summary(int argc, char** argv, std::vector<Goal> goals) {
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_display_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(goals));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_summary();
  benchmark::Shutdown();
  return 0;
}

}  // namespace qv::bench

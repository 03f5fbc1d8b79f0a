// Times a team program on a pseudo-terminal: start-up (from the start of the process until its
// first page has arrived) and a page turn (from PgDn sent until the next page has arrived),
// the median of many runs, for each program named, so that two builds compare in one run.
//
// usage: gamedays_team_bench PROGRAM... (each a team program, e.g. build/ALE-BAL)
// Environment: GAMEDAYS_TEAM_BENCH_RUNS (default 40) runs of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "tests/e2e/terminal_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using gd::e2e::TerminalHarness;

double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The page number the header shows, "Page 3 of 11" on row 2; 0 while there is none.
int page_shown(TerminalHarness& term) {
  const std::string row = term.row_text(2);
  const std::size_t at = row.find("Page ");
  return at == std::string::npos ? 0 : std::atoi(row.c_str() + at + 5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gamedays_team_bench PROGRAM...\n");
    return 2;
  }
  const char* runs_text = std::getenv("GAMEDAYS_TEAM_BENCH_RUNS");
  const int runs = runs_text != nullptr ? std::max(1, std::atoi(runs_text)) : 40;
  try {
    for (int p = 1; p < argc; ++p) {
      std::vector<double> start_up, page_turn;
      for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        TerminalHarness term(argv[p]);
        if (!term.wait_for(
                [&] {
                  return page_shown(term) == 1 &&
                         term.row_text(25).find("Esc") != std::string::npos;
                },
                std::chrono::seconds(5))) {
          std::fprintf(stderr, "%s: no first page\n", argv[p]);
          return 1;
        }
        start_up.push_back(ms_since(start));
        for (int page = 2; page <= 4; ++page) {
          const Clock::time_point sent = Clock::now();
          term.send("\x1b[6~");
          if (!term.wait_for([&] { return page_shown(term) == page; }, std::chrono::seconds(5))) {
            std::fprintf(stderr, "%s: no page %d\n", argv[p], page);
            return 1;
          }
          page_turn.push_back(ms_since(sent));
        }
        term.send("q");
      }
      std::printf("%-40s start-up %6.2f ms   page turn %6.2f ms   (medians of %d and %zu)\n",
                  argv[p], median_ms(start_up), median_ms(page_turn), runs, page_turn.size());
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "gamedays_team_bench: %s\n", failure.what());
    return 1;
  }
  return 0;
}

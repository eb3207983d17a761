// bench_load: how fast tqvtotal loads catalogues, measured against `wc -l`
// reading the same bytes. Generates the catalogues with make_catalogue,
// runs each command several times on a warm page cache and prints the best
// time of each, their ratio and the peak resident memory of tqvtotal; then
// the same files as CSV (tqvtotal --csv), run in turn with the loading for
// the table, and the ratio of the two best times.
//
//   bench_load [--files N] [--records N] [--runs N] [--keep DIR]
//              [--tqvtotal PATH] [--make-catalogue PATH]
//
// tqvtotal runs with standard input and output on /dev/null, so that it
// ends after loading instead of waiting for keys.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Run {
  double seconds;
  long peak_kib;  // ru_maxrss of the child
  int status;
};

// Runs argv with stdin and stdout on /dev/null; stderr stays.
Run run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::execvp(args[0], args.data());
    std::perror(args[0]);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

Run best_of(const std::vector<std::string>& argv, int runs) {
  Run best{1e9, 0, 0};
  for (int i = 0; i < runs; ++i) {
    Run r = run(argv);
    if (r.status != 0) {
      std::fprintf(stderr, "bench_load: %s ended with status %d\n", argv[0].c_str(), r.status);
      std::exit(1);
    }
    best.seconds = std::min(best.seconds, r.seconds);
    best.peak_kib = std::max(best.peak_kib, r.peak_kib);
  }
  return best;
}

// Runs a and b in turn, runs times each, and returns the best of each.
std::pair<Run, Run> best_of_pair(const std::vector<std::string>& a, const std::vector<std::string>& b, int runs) {
  Run best_a{1e9, 0, 0}, best_b{1e9, 0, 0};
  for (int i = 0; i < runs; ++i) {
    for (auto [argv, best] : {std::pair{&a, &best_a}, std::pair{&b, &best_b}}) {
      Run r = run(*argv);
      if (r.status != 0) {
        std::fprintf(stderr, "bench_load: %s ended with status %d\n", (*argv)[0].c_str(), r.status);
        std::exit(1);
      }
      best->seconds = std::min(best->seconds, r.seconds);
      best->peak_kib = std::max(best->peak_kib, r.peak_kib);
    }
  }
  return {best_a, best_b};
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path here = std::filesystem::absolute(argv[0]).parent_path();
  std::string tqvtotal = (here / ".." / "totalizer" / "tqvtotal").string();
  std::string make_catalogue = (here / "make_catalogue").string();
  int files = 20, records = 32767, runs = 5;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i], value = argv[i + 1];
    if (option == "--files") files = std::stoi(value);
    else if (option == "--records") records = std::stoi(value);
    else if (option == "--runs") runs = std::stoi(value);
    else if (option == "--keep") keep = value;
    else if (option == "--tqvtotal") tqvtotal = value;
    else if (option == "--make-catalogue") make_catalogue = value;
    else {
      std::fprintf(stderr, "bench_load: unknown option %s\n", option.c_str());
      return 2;
    }
  }

  std::string dir = keep;
  if (dir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-load-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    dir = pattern;
  }
  std::filesystem::create_directories(dir);
  std::vector<std::string> names;
  std::uintmax_t bytes = 0;
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/books%02d.tqv", i);
    std::string path = dir + name;
    if (!std::filesystem::exists(path)) {
      Run made = run({make_catalogue, "--random", std::to_string(records), "--seed", std::to_string(i + 1),
                      "--years", "1980-2024", path});
      if (made.status != 0) return 1;
    }
    names.push_back(path);
    bytes += std::filesystem::file_size(path);
  }

  std::vector<std::string> load = {tqvtotal}, count = {"wc", "-l"};
  load.insert(load.end(), names.begin(), names.end());
  count.insert(count.end(), names.begin(), names.end());
  run(count);  // the page cache holds the files from here on
  run(load);
  Run loaded = best_of(load, runs);
  Run counted = best_of(count, runs);

  std::printf("files: %d x %d records, %.1f MB\n", files, records, static_cast<double>(bytes) / 1e6);
  std::printf("tqvtotal load: %.3f s (best of %d)\n", loaded.seconds, runs);
  std::printf("wc -l:         %.3f s (best of %d)\n", counted.seconds, runs);
  std::printf("ratio:         %.2f (target: at most 3)\n", loaded.seconds / counted.seconds);
  std::printf("peak RSS:      %.1f MiB (target: under 16 MiB)\n", static_cast<double>(loaded.peak_kib) / 1024.0);

  std::vector<std::string> csv = {tqvtotal, "--csv"};
  csv.insert(csv.end(), names.begin(), names.end());
  run(csv);
  auto [for_table, as_csv] = best_of_pair(load, csv, runs);
  std::printf("tqvtotal --csv: %.3f s against %.3f s loading for the table (best of %d, in turn)\n",
              as_csv.seconds, for_table.seconds, runs);
  std::printf("csv ratio:     %.2f (target: at most 1.2)\n", as_csv.seconds / for_table.seconds);
  if (keep.empty()) std::filesystem::remove_all(dir);
  return 0;
}

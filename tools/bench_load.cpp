// bench_load: how fast tqvtotal loads catalogues, measured side by side
// with `wc -l` reading the same bytes: a big set (20 catalogues of 32767
// books) and a small set (10,000 catalogues of 3 books), each with --jobs=1
// and with the default threads, and its start-up on one small file against
// /bin/true. Generates the catalogues with make_catalogue, runs the two
// commands in turn on a warm page cache and prints, for wall time and for
// CPU time (user and system), the medians and the ratio of each pair
// (median, least, greatest), and the peak resident memory of tqvtotal on
// the big set, and each goal (the wall goal of the default threads as the
// processors usable here set it). The big set is also written as CSV
// (tqvtotal --csv) side by side with its loading for the table, and as the
// report page (tqvtotal --html) side by side with the CSV. Last, the CPU
// time of a piped key: tqvtotal on one small file with 2,000,000 keys that
// do not end it on standard input, against the same run with none, over
// the keys.
//
//   bench_load [--files N] [--records N] [--small-files N] [--runs N (11)]
//              [--keep DIR] [--tqvtotal PATH] [--make-catalogue PATH]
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
#include <vector>

#include "platform/process/processors.h"

namespace {

struct Run {
  double seconds;
  double cpu_seconds;  // user and system of the child
  long peak_kib;       // ru_maxrss of the child
  int status;
};

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs argv with stdin (input, else /dev/null) and stdout on /dev/null;
// stderr stays.
Run run(const std::vector<std::string>& argv, const std::string& input = "/dev/null") {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    int in = ::open(input.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(null, 1);
    ::execvp(args[0], args.data());
    std::perror(args[0]);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(),
          seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void check(const Run& r, const std::vector<std::string>& argv) {
  if (r.status != 0) {
    std::fprintf(stderr, "bench_load: %s ended with status %d\n", argv[0].c_str(), r.status);
    std::exit(1);
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print_pairs(const char* what, const std::vector<double>& a, const std::vector<double>& b,
                 double target) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.size(); ++i) ratios.push_back(a[i] / b[i]);
  std::printf("  %s %.4f s against %.4f s, ratio median %.2f, %.2f to %.2f", what, median(a),
              median(b), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  if (target > 0) std::printf(" (target: at most %.2f)", target);
  std::printf("\n");
}

// Runs a and b in turn, runs times each (after one run of each to warm the
// page cache), and prints the median wall and CPU times and the ratio a/b
// of each pair: its median, least and greatest, and the targets (none when
// 0). Returns a's peak memory.
long side_by_side(const char* label, const std::vector<std::string>& a,
                  const std::vector<std::string>& b, int runs, double wall_target,
                  double cpu_target = 0) {
  check(run(a), a);
  check(run(b), b);
  std::vector<double> wall_a, wall_b, cpu_a, cpu_b;
  long peak_kib = 0;
  for (int i = 0; i < runs; ++i) {
    Run ra = run(a), rb = run(b);
    check(ra, a);
    check(rb, b);
    wall_a.push_back(ra.seconds);
    wall_b.push_back(rb.seconds);
    // A CPU time below the clock's tick reads 0: a microsecond at least.
    cpu_a.push_back(std::max(ra.cpu_seconds, 1e-6));
    cpu_b.push_back(std::max(rb.cpu_seconds, 1e-6));
    peak_kib = std::max(peak_kib, ra.peak_kib);
  }
  std::printf("%s (medians of %d pairs):\n", label, runs);
  print_pairs("wall", wall_a, wall_b, wall_target);
  print_pairs("CPU ", cpu_a, cpu_b, cpu_target);
  return peak_kib;
}

constexpr long PIPED_KEYS = 2000000;

// The CPU time of one piped key: tqvtotal on file with keys keys (Ctrl-K
// and Ctrl-J, up and down, none of which ends it) against none, medians of
// runs pairs, over the keys.
void piped_keys(const std::string& tqvtotal, const std::string& file, const std::string& dir,
                int runs) {
  const std::string keys = dir + "/keys";
  {
    std::string bytes;
    for (long i = 0; i < PIPED_KEYS / 2; ++i) bytes += "\x0b\x0a";
    FILE* out = std::fopen(keys.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
      std::exit(1);
    }
  }
  std::vector<double> per_key;
  for (int i = 0; i < runs; ++i) {
    Run with = run({tqvtotal, file}, keys), without = run({tqvtotal, file});
    check(with, {tqvtotal});
    check(without, {tqvtotal});
    per_key.push_back((with.cpu_seconds - without.cpu_seconds) / PIPED_KEYS);
  }
  std::printf(
      "piped keys: %.3f us of CPU a key (median of %d pairs of %ld keys against none; target: "
      "under 1 us)\n",
      median(per_key) * 1e6, runs, PIPED_KEYS);
}

// Makes count catalogues of records books each in dir (kept when there);
// returns their paths and adds their sizes to bytes.
std::vector<std::string> catalogues(const std::string& make_catalogue, const std::string& dir,
                                    const char* stem, int count, int records,
                                    std::uintmax_t& bytes) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "/%s%05d.tqv", stem, i);
    std::string path = dir + name;
    if (!std::filesystem::exists(path)) {
      Run made = run({make_catalogue, "--random", std::to_string(records), "--seed",
                      std::to_string(i + 1), "--years", "1980-2024", path});
      if (made.status != 0) std::exit(1);
    }
    names.push_back(path);
    bytes += std::filesystem::file_size(path);
  }
  return names;
}

std::vector<std::string> with(std::vector<std::string> command,
                              const std::vector<std::string>& names) {
  command.insert(command.end(), names.begin(), names.end());
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path here = std::filesystem::absolute(argv[0]).parent_path();
  std::string tqvtotal = (here / ".." / "totalizer" / "tqvtotal").string();
  std::string make_catalogue = (here / "make_catalogue").string();
  int files = 20, records = 32767, runs = 11, small_files = 10000;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i], value = argv[i + 1];
    if (option == "--files")
      files = std::stoi(value);
    else if (option == "--records")
      records = std::stoi(value);
    else if (option == "--small-files")
      small_files = std::stoi(value);
    else if (option == "--runs")
      runs = std::stoi(value);
    else if (option == "--keep")
      keep = value;
    else if (option == "--tqvtotal")
      tqvtotal = value;
    else if (option == "--make-catalogue")
      make_catalogue = value;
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
  std::uintmax_t bytes = 0, small_bytes = 0;
  const std::vector<std::string> big =
      catalogues(make_catalogue, dir, "books", files, records, bytes);
  const std::vector<std::string> small =
      catalogues(make_catalogue, dir, "small", small_files, 3, small_bytes);

  std::printf("big set: %d x %d records, %.1f MB; small set: %d x 3 records, %.1f MB\n", files,
              records, static_cast<double>(bytes) / 1e6, small_files,
              static_cast<double>(small_bytes) / 1e6);
  // The wall goal of the default threads: 0.5 where at least 8 processors
  // are usable, 0.7 with 4 to 7, none with fewer.
  const int usable = platform::processors::usable();
  const double wall_goal = usable >= 8 ? 0.5 : usable >= 4 ? 0.7 : 0;
  std::printf("processors usable here: %d\n", usable);
  long peak_kib = side_by_side("big set, tqvtotal (default threads) against wc -l",
                               with({tqvtotal}, big), with({"wc", "-l"}, big), runs, wall_goal);
  side_by_side("big set, tqvtotal --jobs=1 against wc -l", with({tqvtotal, "--jobs=1"}, big),
               with({"wc", "-l"}, big), runs, 0, 1.6);
  side_by_side("small set, tqvtotal (default threads) against wc -l", with({tqvtotal}, small),
               with({"wc", "-l"}, small), runs, 0.35);
  side_by_side("small set, tqvtotal --jobs=1 against wc -l", with({tqvtotal, "--jobs=1"}, small),
               with({"wc", "-l"}, small), runs, 0.35);
  side_by_side("start-up, tqvtotal on one small file against /bin/true", {tqvtotal, small.front()},
               {"/bin/true"}, runs * 4, 0);
  side_by_side("big set as CSV, tqvtotal --csv against loading it for the table",
               with({tqvtotal, "--csv"}, big), with({tqvtotal}, big), runs, 1.2);
  side_by_side("big set as a page, tqvtotal --html against tqvtotal --csv",
               with({tqvtotal, "--html"}, big), with({tqvtotal, "--csv"}, big), runs, 1.3);
  std::printf("peak RSS of the big set, default threads: %.1f MiB (target: under 16 MiB)\n",
              static_cast<double>(peak_kib) / 1024.0);
  piped_keys(tqvtotal, small.front(), dir, runs);
  if (keep.empty()) std::filesystem::remove_all(dir);
  return 0;
}

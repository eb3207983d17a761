// bench_load: how fast tqvtotal loads catalogues, measured side by side
// with `wc -l` reading the same bytes: a big set (20 catalogues of 32767
// books) and a small set (10,000 catalogues of 3 books), and its start-up on
// one small file against /bin/true. Generates the catalogues with
// make_catalogue, runs the two commands in turn on a warm page cache and
// prints the median times, the ratio of each pair (median, least, greatest)
// and the peak resident memory of tqvtotal on the big set. The big set is
// also written as CSV (tqvtotal --csv) side by side with its loading for the
// table, and as the report page (tqvtotal --html) side by side with the CSV.
//
//   bench_load [--files N] [--records N] [--small-files N] [--runs N]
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

// Runs a and b in turn, runs times each (after one run of each to warm the
// page cache), and prints the median times and the ratio a/b of each pair:
// its median, least and greatest, and the target (none when 0). Returns a's
// peak memory.
long side_by_side(const char* label, const std::vector<std::string>& a, const std::vector<std::string>& b,
                  int runs, double target) {
  check(run(a), a);
  check(run(b), b);
  std::vector<double> times_a, times_b, ratios;
  long peak_kib = 0;
  for (int i = 0; i < runs; ++i) {
    Run ra = run(a), rb = run(b);
    check(ra, a);
    check(rb, b);
    times_a.push_back(ra.seconds);
    times_b.push_back(rb.seconds);
    ratios.push_back(ra.seconds / rb.seconds);
    peak_kib = std::max(peak_kib, ra.peak_kib);
  }
  std::printf("%s: %.4f s against %.4f s (medians of %d pairs), ratio median %.2f, %.2f to %.2f", label,
              median(times_a), median(times_b), runs, median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  if (target > 0) std::printf(" (target: at most %.2f)", target);
  std::printf("\n");
  return peak_kib;
}

// Makes count catalogues of records books each in dir (kept when there);
// returns their paths and adds their sizes to bytes.
std::vector<std::string> catalogues(const std::string& make_catalogue, const std::string& dir, const char* stem,
                                    int count, int records, std::uintmax_t& bytes) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "/%s%05d.tqv", stem, i);
    std::string path = dir + name;
    if (!std::filesystem::exists(path)) {
      Run made = run({make_catalogue, "--random", std::to_string(records), "--seed", std::to_string(i + 1),
                      "--years", "1980-2024", path});
      if (made.status != 0) std::exit(1);
    }
    names.push_back(path);
    bytes += std::filesystem::file_size(path);
  }
  return names;
}

std::vector<std::string> with(std::vector<std::string> command, const std::vector<std::string>& names) {
  command.insert(command.end(), names.begin(), names.end());
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path here = std::filesystem::absolute(argv[0]).parent_path();
  std::string tqvtotal = (here / ".." / "totalizer" / "tqvtotal").string();
  std::string make_catalogue = (here / "make_catalogue").string();
  int files = 20, records = 32767, runs = 5, small_files = 10000;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i], value = argv[i + 1];
    if (option == "--files") files = std::stoi(value);
    else if (option == "--records") records = std::stoi(value);
    else if (option == "--small-files") small_files = std::stoi(value);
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
  std::uintmax_t bytes = 0, small_bytes = 0;
  const std::vector<std::string> big = catalogues(make_catalogue, dir, "books", files, records, bytes);
  const std::vector<std::string> small = catalogues(make_catalogue, dir, "small", small_files, 3, small_bytes);

  std::printf("big set: %d x %d records, %.1f MB; small set: %d x 3 records, %.1f MB\n", files, records,
              static_cast<double>(bytes) / 1e6, small_files, static_cast<double>(small_bytes) / 1e6);
  long peak_kib = side_by_side("big set, tqvtotal against wc -l", with({tqvtotal}, big), with({"wc", "-l"}, big), runs, 2.5);
  side_by_side("small set, tqvtotal against wc -l", with({tqvtotal}, small), with({"wc", "-l"}, small), runs, 1.15);
  side_by_side("start-up, tqvtotal on one small file against /bin/true", {tqvtotal, small.front()}, {"/bin/true"},
               runs * 4, 0);
  side_by_side("big set as CSV, tqvtotal --csv against loading it for the table", with({tqvtotal, "--csv"}, big),
               with({tqvtotal}, big), runs, 1.2);
  side_by_side("big set as a page, tqvtotal --html against tqvtotal --csv", with({tqvtotal, "--html"}, big),
               with({tqvtotal, "--csv"}, big), runs, 1.3);
  std::printf("peak RSS of the big set: %.1f MiB (target: under 16 MiB)\n", static_cast<double>(peak_kib) / 1024.0);
  if (keep.empty()) std::filesystem::remove_all(dir);
  return 0;
}

// bench_start: what a short run of tqvtotal costs to start, against
// /bin/true: `tqvtotal --csv` of the bundled sample (or of FILE), the two
// commands run in turn, pair after pair. For each of three rounds it takes
// the median CPU time (user and system, from the system's accounting of
// each child) of each command and their ratio; it prints each round and the
// median of the three, and beside them the minor page faults of each
// command and, where strace is installed, its system calls by name.
//
//   bench_start [--pairs N (301)] [--tqvtotal PATH] [FILE]
//
// Both commands run with standard input and output on /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Usage {
  double cpu_seconds;  // user and system
  long minor_faults;
};

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

Usage run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_start: %s did not end with 0\n", argv[0].c_str());
    std::exit(1);
  }
  return {seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), usage.ru_minflt};
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The system calls of argv, as `strace -f -c` counts them: the total and
// the three most frequent; empty where strace cannot run.
std::string system_calls(const std::vector<std::string>& argv) {
  if (::access("/usr/bin/strace", X_OK) != 0) return "";
  char log[] = "/tmp/bench_start.XXXXXX";
  const int fd = ::mkstemp(log);
  if (fd < 0) return "";
  ::close(fd);
  std::string command = "/usr/bin/strace -f -c -o " + std::string(log);
  for (const std::string& a : argv) command += " '" + a + "'";
  command += " </dev/null >/dev/null 2>&1";
  std::string counted;
  if (std::system(command.c_str()) == 0) {
    FILE* in = std::fopen(log, "r");
    std::vector<std::pair<long, std::string>> calls;
    long total = 0;
    char line[256];
    while (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
      double percent, seconds;
      long per_call, count;
      char name[64];
      // "% time seconds usecs/call calls [errors] syscall"
      if (std::sscanf(line, "%lf %lf %ld %ld %*[0-9 ] %63s", &percent, &seconds, &per_call, &count,
                      name) == 5 ||
          std::sscanf(line, "%lf %lf %ld %ld %63s", &percent, &seconds, &per_call, &count, name) ==
              5) {
        if (std::strcmp(name, "total") == 0) continue;
        calls.emplace_back(count, name);
        total += count;
      }
    }
    if (in != nullptr) std::fclose(in);
    std::sort(calls.rbegin(), calls.rend());
    counted = std::to_string(total);
    for (std::size_t i = 0; i < std::min<std::size_t>(3, calls.size()); ++i)
      counted += (i == 0 ? " (" : ", ") + calls[i].second + " " + std::to_string(calls[i].first);
    if (!calls.empty()) counted += ")";
  }
  ::unlink(log);
  return counted;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 301;
  std::string tqvtotal;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pairs" && i + 1 < argc) {
      pairs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--tqvtotal" && i + 1 < argc) {
      tqvtotal = argv[++i];
    } else if (arg.starts_with("-")) {
      std::fprintf(stderr, "usage: bench_start [--pairs N] [--tqvtotal PATH] [FILE]\n");
      return 2;
    } else {
      file = arg;
    }
  }
  const std::string here = std::string(argv[0]).substr(0, std::string(argv[0]).rfind('/') + 1);
  if (tqvtotal.empty()) tqvtotal = here + "../totalizer/tqvtotal";
  if (file.empty()) file = here + "../../../examples/sample.tqv";
  const std::vector<std::string> program = {tqvtotal, "--csv", file};
  const std::vector<std::string> baseline = {"/bin/true"};
  std::printf("start-up: %s --csv %s against /bin/true, %d pairs a round\n", tqvtotal.c_str(),
              file.c_str(), pairs);
  std::vector<double> ratios;
  std::vector<long> faults_program, faults_baseline;
  for (int round = 1; round <= 3; ++round) {
    std::vector<double> program_cpu, baseline_cpu;
    for (int pair = 0; pair < pairs; ++pair) {
      const Usage a = run(program);
      const Usage b = run(baseline);
      program_cpu.push_back(a.cpu_seconds);
      baseline_cpu.push_back(b.cpu_seconds);
      faults_program.push_back(a.minor_faults);
      faults_baseline.push_back(b.minor_faults);
    }
    const double a = median(program_cpu), b = median(baseline_cpu);
    ratios.push_back(b > 0 ? a / b : 0);
    std::printf("round %d: CPU %.0f us against %.0f us, ratio %.2f\n", round, a * 1e6, b * 1e6,
                ratios.back());
  }
  std::printf("CPU ratio, median of the three rounds: %.2f (goal: at most 1.5)\n", median(ratios));
  std::printf("minor page faults (median): %ld against %ld\n", median(faults_program),
              median(faults_baseline));
  const std::string program_calls = system_calls(program);
  const std::string baseline_calls = system_calls(baseline);
  if (!program_calls.empty())
    std::printf("system calls: %s against %s\n", program_calls.c_str(), baseline_calls.c_str());
  return 0;
}

// bench_keys: runs a key-reading program on a pseudo-terminal and prints
//   - the CPU seconds it uses while it waits 5 seconds for a key (target < 0.01 s)
//   - the time from a key arriving to the program's answer being written
//     (its next frame; target < 1 ms), median and worst over 200 keys
//   - the bytes of each of those frames (one step of one year), least and most
// usage: bench_keys [PROGRAM [ARGS...]]   (default: key_echo beside this tool)
// The program must show something once it waits ("ready" for key_echo; any
// output for others) and answer the cursor keys up and down.
//
// usage: bench_keys --burst LATEST_YEAR TQVTOTAL CATALOGUE
// Keys in a burst: for 1, 3 and 50 presses of up (normal and application
// cursor mode in turn) followed by p and q, all in one write, runs tqvtotal
// in the current directory and prints which table file p wrote against the
// one that a step per key gives (LATEST_YEAR - N), the exit status and the
// time from the write to the end. The catalogue needs more than 50 years.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int master = -1;
};

Child spawn(std::vector<std::string> args) {
  Child child;
  child.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (child.master < 0 || grantpt(child.master) < 0 || unlockpt(child.master) < 0) return child;
  const char* slave_name = ptsname(child.master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(child.master, TIOCSWINSZ, &size);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  child.pid = fork();
  if (child.pid == 0) {
    setsid();
    int slave = open(slave_name, O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    setenv("TOVIX_AMBIGUOUS_WIDTH", "narrow", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Reads what arrives within timeout_ms; the bytes read.
std::string drain(int fd, int timeout_ms) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, timeout_ms) > 0) {
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    timeout_ms = 20;
  }
  return out;
}

double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  if (fields.size() < 13) return -1;
  // After the state: ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
  double ticks = std::stod(fields[11]) + std::stod(fields[12]);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The *.tbl files in the current directory, removed as they are listed.
std::vector<std::string> take_tables() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().extension() != ".tbl") continue;
    names.push_back(entry.path().filename().string());
    std::filesystem::remove(entry.path());
  }
  return names;
}

int burst(int latest_year, const std::vector<std::string>& args) {
  int failures = 0;
  for (int presses : {1, 3, 50}) {
    take_tables();
    Child child = spawn(args);
    if (child.pid < 0 || drain(child.master, 2000).empty()) {
      std::fprintf(stderr, "bench_keys: %s showed nothing\n", args[0].c_str());
      return 1;
    }
    drain(child.master, 200);
    std::string keys;
    for (int i = 0; i < presses; ++i) keys += i % 2 == 0 ? "\x1b[A" : "\x1bOA";
    keys += "pq";
    auto sent = Clock::now();
    if (write(child.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      return 1;
    int status = -1;
    for (int waited = 0; waited < 10000 && waitpid(child.pid, &status, WNOHANG) == 0; waited += 1) {
      drain(child.master, 1);
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    if (!WIFEXITED(status)) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
    }
    close(child.master);
    std::vector<std::string> tables = take_tables();
    std::string expected = std::to_string(latest_year - presses) + ".tbl";
    std::string written = tables.size() == 1 ? tables[0] : tables.empty() ? "none" : "several";
    bool held = written == expected && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    failures += held ? 0 : 1;
    std::printf(
        "keys in a burst: %d up, p, q in one write: %s written (a step per key: %s), %s, "
        "%.1f ms to the end\n",
        presses, written.c_str(), expected.c_str(),
        WIFEXITED(status) ? ("status " + std::to_string(WEXITSTATUS(status))).c_str()
                          : "did not end",
        ms);
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 4 && std::string(argv[1]) == "--burst") {
    return burst(std::atoi(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
  }
  std::vector<std::string> args;
  if (argc > 1) {
    args.assign(argv + 1, argv + argc);
  } else {
    std::string self = argv[0];
    args.push_back(self.substr(0, self.rfind('/') + 1) + "key_echo");
  }
  Child child = spawn(args);
  if (child.pid < 0) {
    std::perror("bench_keys: pty");
    return 1;
  }
  std::string start = drain(child.master, 2000);
  if (start.empty()) {
    std::fprintf(stderr, "bench_keys: %s showed nothing\n", args[0].c_str());
    return 1;
  }
  drain(child.master, 200);

  double cpu_before = cpu_seconds(child.pid);
  drain(child.master, 5000);
  double idle_cpu = cpu_seconds(child.pid) - cpu_before;

  std::vector<double> latencies;
  std::vector<size_t> frame_bytes;
  const char* keys[] = {"\x1b[A", "\x1b[B"};
  for (int i = 0; i < 200; ++i) {
    std::string key = keys[i % 2];
    auto sent = Clock::now();
    if (write(child.master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) break;
    pollfd p{child.master, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    frame_bytes.push_back(drain(child.master, 5).size());
  }
  kill(child.pid, SIGTERM);
  int status;
  waitpid(child.pid, &status, 0);

  std::printf("program: %s\n", args[0].c_str());
  std::printf("idle 5 s waiting for a key: %.3f CPU seconds (target < 0.01)\n", idle_cpu);
  if (latencies.empty()) {
    std::printf("key to frame: no answer to the cursor keys\n");
    return 1;
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf(
      "key to frame written: median %.3f ms, 95th percentile %.3f ms, worst %.3f ms over %zu keys "
      "(target < 1 ms)\n",
      latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100], latencies.back(),
      latencies.size());
  auto [least, most] = std::minmax_element(frame_bytes.begin(), frame_bytes.end());
  std::printf("bytes written for one step of one year: %zu to %zu over %zu steps\n", *least, *most,
              frame_bytes.size());
  return 0;
}

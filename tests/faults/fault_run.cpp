#include "fault_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace faults {

const char SAVE_DEFAULTS[] = "\r\r\r\r\r\r\r\r\r\r\r\n\r\n\r\r\r\r\ry";

namespace {

[[noreturn]] void child(const FaultRun& run, int in_fd, int out_fd, int err_fd) {
  ::setsid();  // no controlling terminal
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (in_fd >= 0) ::dup2(in_fd, 0);
  else ::close(0);
  if (out_fd >= 0) ::dup2(out_fd, 1);
  else ::close(1);
  ::dup2(err_fd, 2);
  if (::chdir(run.working_dir.c_str()) != 0) ::_exit(201);
  if (run.file_size_limit >= 0) {
    if (run.ignore_xfsz) ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(run.file_size_limit), static_cast<rlim_t>(run.file_size_limit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(202);
  }
  if (run.max_open_files > 0) {
    rlimit limit{static_cast<rlim_t>(run.max_open_files), static_cast<rlim_t>(run.max_open_files)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(203);
  }
  for (const std::string& entry : run.env) {
    size_t equals = entry.find('=');
    ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
  std::vector<char*> argv;
  for (const std::string& word : run.prefix) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(run.program.c_str()));
  for (const std::string& word : run.args) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace

FaultResult run(const FaultRun& run) {
  FaultResult result;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe2(err, O_CLOEXEC) != 0) return result;
  if (!run.stdin_closed && ::pipe2(in, O_CLOEXEC) != 0) return result;
  int child_out = -1;
  if (run.out == Out::capture || run.out == Out::broken_pipe) {
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    child_out = out[1];
    if (run.out == Out::broken_pipe) {
      ::close(out[0]);  // nobody will ever read: the first write breaks
      out[0] = -1;
    }
  } else if (run.out == Out::full) {
    child_out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  }
  // Input of a few kilobytes at most fits the pipe: written before the child
  // runs, it cannot block against the child's output.
  if (in[1] >= 0) {
    ::signal(SIGPIPE, SIG_IGN);
    size_t done = 0;
    while (done < run.input.size()) {
      ssize_t n = ::write(in[1], run.input.data() + done, run.input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(in[1]);
  }
  pid_t pid = ::fork();
  if (pid == 0) child(run, in[0], child_out, err[1]);
  if (in[0] >= 0) ::close(in[0]);
  if (child_out >= 0) ::close(child_out);
  ::close(err[1]);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeout_seconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = (out[0] >= 0 ? 1 : 0) + 1;
  while (open_pipes > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (pollfd& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string catalogue(const std::vector<Book>& books) {
  std::string bytes = "Tessaquilvaran1.3";
  bytes += static_cast<char>(books.size() & 0xFF);
  bytes += static_cast<char>((books.size() >> 8) & 0xFF);
  for (const Book& book : books) {
    for (int line = 1; line <= 19; ++line) {
      if (line == 8) bytes += std::to_string(book.price);
      else if (line == 13) bytes += std::to_string(book.date);
      else if (line == 2) bytes += "Title";
      else if (line == 1 || line == 7 || line == 9 || line == 12 || line == 14) bytes += "0";
      bytes += "\r\n";
    }
  }
  return bytes;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* entry = ::readdir(d)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool strace_works() {
  static const bool works = [] {
    if (::access("/usr/bin/strace", X_OK) != 0) return false;
    FaultRun probe;
    probe.program = "/bin/true";
    probe.working_dir = "/";
    probe.prefix = {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null"};
    FaultResult result = run(probe);
    return result.status == 0;
  }();
  return works;
}

}  // namespace faults

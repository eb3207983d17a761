#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return out;
    }
  }
}

[[noreturn]] void child(const ProgramRun& run, int in_fd, int out_fd, int err_fd) {
  setsid();  // no controlling terminal
  dup2(in_fd, 0);
  dup2(out_fd, 1);
  dup2(err_fd, 2);
  if (chdir(run.working_dir.c_str()) != 0) _exit(201);
  if (run.file_size_limit >= 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {static_cast<rlim_t>(run.file_size_limit),
                          static_cast<rlim_t>(run.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (run.as_uid >= 0) {
    if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(run.as_uid)) != 0 ||
        setuid(static_cast<uid_t>(run.as_uid)) != 0) {
      _exit(202);
    }
  }
  execl(run.program.c_str(), run.program.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

ProgramResult run_setup_program(const ProgramRun& run) {
  ProgramResult result;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    child(run, in[0], out[1], err[1]);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Input of a few kilobytes at most fits the pipe, so writing it all first
  // cannot block against the child's output.
  signal(SIGPIPE, SIG_IGN);
  size_t done = 0;
  while (done < run.input.size()) {
    const ssize_t n = write(in[1], run.input.data() + done, run.input.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(in[1]);
  result.err = read_all(err[0]);
  result.out = read_all(out[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "setup_test.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void remove_tree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> dir_entries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace test_support {
namespace {

[[noreturn]] void child_fails(const char* what) {
  std::string message = std::string(what) + ": " + std::strerror(errno) + "\n";
  (void)!::write(2, message.data(), message.size());
  ::_exit(127);
}

// Moves a descriptor above the standard three, so that setting up 0, 1 and 2
// cannot close it first (the test itself may have been started without them).
int above_standard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

void set_limit(int resource, long value) {
  rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  if (::setrlimit(resource, &limit) != 0) child_fails("setrlimit");
}

[[noreturn]] void run_child(const std::string& program, const ProcessOptions& options, int in_fd,
                            int out_fd, int err_fd) {
  if (options.new_session) ::setsid();
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
    ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  in_fd = above_standard(in_fd);
  out_fd = above_standard(out_fd);
  err_fd = above_standard(err_fd);
  int stderr_fd = options.merge_stderr ? out_fd : err_fd;
  if (stderr_fd >= 0)
    ::dup2(stderr_fd, 2);
  else
    ::close(2);
  if (options.stdin_closed) {
    ::close(0);
  } else {
    if (in_fd < 0) {
      in_fd = above_standard(::open(options.stdin_file.c_str(), O_RDONLY | O_CLOEXEC));
      if (in_fd < 0) child_fails(options.stdin_file.c_str());
    }
    ::dup2(in_fd, 0);
  }
  if (out_fd >= 0)
    ::dup2(out_fd, 1);
  else
    ::close(1);

  if (!options.working_dir.empty() && ::chdir(options.working_dir.c_str()) != 0)
    child_fails("chdir");
  if (options.file_size_limit >= 0) {
    if (options.ignore_xfsz) ::signal(SIGXFSZ, SIG_IGN);
    set_limit(RLIMIT_FSIZE, options.file_size_limit);
  }
  if (options.max_open_files > 0) set_limit(RLIMIT_NOFILE, options.max_open_files);
  for (const std::string& entry : options.env) {
    std::size_t equals = entry.find('=');
    ::setenv(entry.substr(0, equals).c_str(),
             equals == std::string::npos ? "" : entry.c_str() + equals + 1, 1);
  }
  if (options.as_uid >= 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(options.as_uid)) != 0 ||
        ::setuid(static_cast<uid_t>(options.as_uid)) != 0) {
      child_fails("setuid");
    }
  }
  std::vector<char*> argv;
  for (const std::string& word : options.prefix) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : options.args)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  child_fails(argv[0]);
}

// Writes what the pipe takes now; true once all is written or the reader has gone.
bool feed(int fd, const std::string& bytes, std::size_t& done) {
  while (done < bytes.size()) {
    ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return count < 0 && errno != EAGAIN;
    }
  }
  return true;
}

ProcessResult fails_to_start(const char* why) {
  ProcessResult result;
  result.exit_status = 127;
  result.err = why;
  return result;
}

}  // namespace

DetachedRun::DetachedRun() {
  stdin_bytes = "";
  new_session = true;
  timeout_seconds = 30;
}

ProcessResult run_detached(const DetachedRun& run) { return run_process(run.program, run); }

bool strace_works() {
  static const bool works = [] {
    if (::access("/usr/bin/strace", X_OK) != 0) return false;
    DetachedRun probe;
    probe.program = "/bin/true";
    probe.working_dir = "/";
    probe.prefix = {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null"};
    return run_detached(probe).exit_status == 0;
  }();
  return works;
}

namespace {

// The parent's ends of the child's streams; -1 where there is none.
struct Streams {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  int child_out = -1;  // the child's standard output: a pipe's write end, /dev/full or none
  std::size_t fed = 0;
};

// Makes the pipes that options ask for and writes what the input pipe takes
// before the child runs. False when a pipe cannot be made.
bool open_streams(const ProcessOptions& options, Streams& streams) {
  if (::pipe2(streams.err, O_CLOEXEC) != 0) return false;
  bool feeding = options.stdin_bytes.has_value() && !options.stdin_closed;
  if (feeding && ::pipe2(streams.in, O_CLOEXEC) != 0) return false;
  if (options.stdout_mode == StdoutMode::CAPTURE ||
      options.stdout_mode == StdoutMode::BROKEN_PIPE) {
    if (::pipe2(streams.out, O_CLOEXEC) != 0) return false;
    streams.child_out = streams.out[1];
    if (options.stdout_mode == StdoutMode::BROKEN_PIPE) {
      ::close(streams.out[0]);  // nobody will ever read: the first write breaks
      streams.out[0] = -1;
    }
  } else if (options.stdout_mode == StdoutMode::FULL) {
    streams.child_out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  }
  // Input is written before the child runs, so the child finds a few
  // kilobytes of keys there all at once; what the pipe cannot hold follows
  // as the child reads.
  if (feeding) {
    ::signal(SIGPIPE, SIG_IGN);
    ::fcntl(streams.in[1], F_SETFL, O_NONBLOCK);
    if (feed(streams.in[1], *options.stdin_bytes, streams.fed)) {
      ::close(streams.in[1]);
      streams.in[1] = -1;
    }
  }
  return true;
}

// Reads the child's output and feeds the rest of its input until both
// output pipes are at their end or the time is up (the child is then killed).
void exchange(pid_t pid, const ProcessOptions& options, Streams& streams, ProcessResult& result) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  pollfd fds[3] = {
      {streams.out[0], POLLIN, 0}, {streams.err[0], POLLIN, 0}, {streams.in[1], POLLOUT, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = (streams.out[0] >= 0 ? 1 : 0) + 1;
  while (open_pipes > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0 &&
        feed(fds[2].fd, *options.stdin_bytes, streams.fed)) {
      ::close(fds[2].fd);
      fds[2].fd = -1;
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
}

}  // namespace

ProcessResult run_process(const std::string& program, const ProcessOptions& options) {
  Streams streams;
  if (!open_streams(options, streams)) return fails_to_start("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) run_child(program, options, streams.in[0], streams.child_out, streams.err[1]);
  if (streams.in[0] >= 0) ::close(streams.in[0]);
  if (streams.child_out >= 0) ::close(streams.child_out);
  ::close(streams.err[1]);

  ProcessResult result;
  exchange(pid, options, streams, result);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace test_support

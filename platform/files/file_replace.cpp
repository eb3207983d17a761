// Whole-file replacement: temporary file in the same directory, written,
// synced and closed, then renamed over the target. A rename within one
// directory is atomic, so the target is at every moment either the old file
// or the complete new one.
#include "platform/files/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/process/exit_cleanup.h"
#include "platform/process/keyboard_break.h"
#include "platform/process/write_all.h"

namespace platform {
namespace {

struct Injection {
  bool armed = false;
  ReplaceStep step = ReplaceStep::CREATE;
  int error = 0;
};
Injection injection;

// True (with errno set) when a failure is injected at step; uses it up.
bool injected(ReplaceStep step) {
  if (!injection.armed || injection.step != step) return false;
  injection.armed = false;
  errno = injection.error;
  return true;
}

Status failure(const std::string& name, int error) { return Status::from_errno(name, error); }

std::string directory_of(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

std::string temp_pattern(const std::string& name) {
  size_t slash = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  return prefix + "." + base + ".XXXXXX";
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The one write loop, with the injected failure in front of it.
bool write_contents(int fd, std::string_view bytes) {
  if (!bytes.empty() && injected(ReplaceStep::WRITE)) return false;
  return write_all(fd, bytes);
}

// Makes the rename durable; a file system that cannot sync a directory
// is no reason to fail, the data itself is already synced.
void sync_directory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The target as it stands: what mode (and owner) the new file takes, or
// why it must not be replaced.
struct Target {
  bool refused = false;
  Status refusal;
  mode_t mode = 0;
  bool keep_owner = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

Target examine(const std::string& name) {
  Target target;
  target.mode = new_file_mode();
  struct stat status;
  if (::lstat(name.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      target.refused = true;
      target.refusal = failure(name, errno);
    }
    return target;
  }
  if (S_ISDIR(status.st_mode)) {
    target.refused = true;
    target.refusal = failure(name, EISDIR);
  } else if (S_ISREG(status.st_mode)) {
    // A file without write permission is read-only, as the DOS attribute:
    // the mode bits decide even for root, whom access() lets through.
    if ((status.st_mode & 0222) == 0) {
      target.refused = true;
      target.refusal = Status(Status::Kind::DENIED, name, "read-only file");
    } else if (::access(name.c_str(), W_OK) != 0) {
      target.refused = true;
      target.refusal = failure(name, errno);
    } else {
      target.mode = status.st_mode & 0777;
      target.keep_owner = true;
      target.uid = status.st_uid;
      target.gid = status.st_gid;
    }
  }
  // A symbolic link (or any other kind of entry) is replaced by the new file.
  return target;
}

// Creates the temporary file from its pattern and registers it for removal
// by the signal handlers, with every signal that a fault does not raise held
// back in between: a signal that ends the run in that window would otherwise
// find the file unregistered and leave it behind. Held signals arrive once
// it is registered. -1 with errno when it cannot be created.
int create_registered(std::vector<char>& temp) {
  if (injected(ReplaceStep::CREATE)) return -1;
  sigset_t held, old;
  sigfillset(&held);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&held, fault);
  sigprocmask(SIG_BLOCK, &held, &old);
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  int error = errno;
  if (fd >= 0) exit_cleanup::set_temp_file(temp.data());
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return fd;
}

// Gives the temporary file its mode (and owner), writes contents, syncs and
// closes it. False with error the errno of the step that failed; fd is
// closed either way.
bool fill_and_close(int fd, const Target& target, std::string_view contents, int& error) {
  if (::fchmod(fd, target.mode) != 0 || !write_contents(fd, contents)) {
    error = errno;
    ::close(fd);
    return false;
  }
  if (target.keep_owner) {
    // Best effort: only root may give a file away.
    if (::fchown(fd, target.uid, target.gid) != 0) errno = 0;
  }
  if (injected(ReplaceStep::SYNC) || ::fsync(fd) != 0) {
    error = errno;
    ::close(fd);
    return false;
  }
  // A failed close may be the first report of a failed write (NFS, quotas).
  // It is never retried: the descriptor is gone either way. After EINTR the
  // data has already been synced.
  bool close_failed = injected(ReplaceStep::CLOSE);
  error = errno;
  if (::close(fd) != 0 && errno != EINTR) {
    close_failed = true;
    error = errno;
  }
  return !close_failed;
}

}  // namespace

void fail_next_replace(ReplaceStep step, int error) {
  injection.armed = true;
  injection.step = step;
  injection.error = error;
}

Status replace_file(const std::string& name, std::string_view contents) {
  Target target = examine(name);
  if (target.refused) {
    injection.armed = false;
    return target.refusal;
  }

  std::string pattern = temp_pattern(name);
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = create_registered(temp);
  if (fd < 0) {
    int error = errno;
    injection.armed = false;
    return failure(name, error);
  }

  // Undoes the temporary file and reports error against the target's name.
  // The file goes before its registration, so that no signal in between
  // can leave it.
  auto abandon = [&](int error) {
    ::unlink(temp.data());
    exit_cleanup::set_temp_file(nullptr);
    injection.armed = false;
    return failure(name, error);
  };

  if (int error = 0; !fill_and_close(fd, target, contents, error)) return abandon(error);
  // A keyboard break before the commit point gives the replacement up: the
  // run is ending, and the old file must stay as it was.
  if (keyboard_break::pending()) return abandon(EINTR);
  if (injected(ReplaceStep::RENAME) || ::rename(temp.data(), name.c_str()) != 0)
    return abandon(errno);
  exit_cleanup::set_temp_file(nullptr);
  injection.armed = false;
  sync_directory(directory_of(name));
  return Status();
}

}  // namespace platform

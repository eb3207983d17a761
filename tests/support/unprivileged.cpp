/*
 * Runs part of a test in a forked child that gives up root if it has it, and hands the result back
 * as an exit status. The same child probes once, by creating a real file in a read-only folder,
 * whether mode bits bind it. A program for the child is copied to a folder it can reach.
 */
#include "support/unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace test_support {

int refused_uid() { return ::geteuid() == 0 ? 65534 : -1; }

int run_refused(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    const int uid = refused_uid();
    // Groups and gid change before the uid: once setuid has given up root, the child may no longer
    // change them.
    if (uid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(uid)) != 0 ||
                     ::setuid(static_cast<uid_t>(uid)) != 0)) {
      _exit(99);
    }
    // _exit skips the exit handlers and static destructors inherited from the parent, so the
    // parent's clean-up does not run twice.
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return 99;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string why_writes_are_not_refused() {
  static const std::string reason = [] {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0555);
    const std::string probe = dir.file("probe");
    const int status = run_refused([&] {
      int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) return 0;
      ::close(fd);
      ::unlink(probe.c_str());
      return 1;
    });
    ::chmod(dir.path().c_str(), 0755);
    // The probe returns only 0 or 1, so 99 comes from run_refused itself.
    if (status == 99) return std::string("cannot change to uid 65534");
    if (status != 0) return std::string("mode bits do not bind this user (it may override them)");
    return std::string();
  }();
  return reason;
}

std::string program_for_refused(const TempDir& bin_dir, const std::string& program) {
  if (refused_uid() < 0) return program;
  const std::string copy = bin_dir.file(std::filesystem::path(program).filename().string());
  ::chmod(bin_dir.path().c_str(), 0755);
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  ::chmod(copy.c_str(), 0755);
  return copy;
}

}  // namespace test_support

// For tests of a refused write. Mode bits stop an ordinary user but not root,
// so the part of a test that must be refused runs in a child process that
// mode bits bind: as the unprivileged uid and gid 65534 when the tests run as
// root, as the user itself otherwise. The folders and files under test are
// made read-only (0555, 0444), which binds both that user and the owner.
#ifndef TESTS_SUPPORT_UNPRIVILEGED_H_
#define TESTS_SUPPORT_UNPRIVILEGED_H_

#include <functional>
#include <string>

namespace test_support {

// The uid the refused part runs as: 65534 as root, -1 (stay) otherwise.
int refused_uid();

// Runs body in a forked child as refused_uid(). Returns the exit status of
// body, 128 + the signal when it was killed, 99 when the user could not be
// changed.
int run_refused(const std::function<int()>& body);

// Empty when a process run by run_refused cannot create a file in a 0555
// folder here; otherwise the reason why not (a user that mode bits do not
// bind, such as one holding CAP_DAC_OVERRIDE), for GTEST_SKIP.
std::string why_writes_are_not_refused();

class TempDir;

// The program to run as refused_uid(): a copy of program in bin_dir (made
// reachable by every user) when the tests change user, since the build may
// lie where that user cannot reach; program itself otherwise.
std::string program_for_refused(const TempDir& bin_dir, const std::string& program);

}  // namespace test_support

#endif  // TESTS_SUPPORT_UNPRIVILEGED_H_

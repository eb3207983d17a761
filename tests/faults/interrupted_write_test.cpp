// A save of tovix.ini and an export of a year table interrupted at every
// byte and at every system call of the replacement: the old file stays byte
// for byte, the new one is complete or absent, never partial, and after an
// error that the program handles no temporary file is left. Only a kill the
// program cannot catch (SIGKILL) may leave its temporary file behind, and
// then beside an intact old file.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/process.h"
#include "support/sanitizers.h"
#include "support/setup_keys.h"
#include "support/temp_dir.h"

namespace {

using test_support::DetachedRun;
using test_support::ProcessResult;

// The old file, which must survive byte for byte: a whole tovix.ini (the
// settings options change it), every default but simple_screen=yes.
const std::string OLD = [] {
  std::string image;
  for (int word : {9, 1, 1, 1, 2, 1, 1, 2, 1, 1, 0, 5, 9, 13, 16, 2, 1, 0, 0, 0}) {
    image += static_cast<char>(word);
    image += '\0';
  }
  image += std::string(80, '\0') + "\\" + std::string(79, '\0');
  return image;
}();

// One program writing one file: setup saving tovix.ini with every default,
// or tqvtotal exporting 2024.tbl with p (its browser then ends at the end of
// the keys).
struct Writer {
  const char* program;
  std::vector<std::string> args;
  std::string keys;
  std::string file;
  int failed_status;  // the status of a run whose write failed and was handled
};

const Writer SETUP = {SETUP_PATH, {}, test_support::SAVE_DEFAULTS, "tovix.ini", 255};
const Writer EXPORT = {TQVTOTAL_PATH, {"books"}, "p", "2024.tbl", 255};
// The settings options that write tovix.ini, each a read-modify-write.
const Writer SET = {SETUP_PATH, {"--set", "use_ems=no"}, "", "tovix.ini", 255};
const Writer ANSWERS = {SETUP_PATH, {"--answers", "-"}, "f6=3\nuse_ems=no\n", "tovix.ini", 255};
const Writer DEFAULTS = {SETUP_PATH, {"--defaults"}, "", "tovix.ini", 255};
const Writer EDIT = {SETUP_PATH, {"--edit"}, test_support::SAVE_DEFAULTS, "tovix.ini", 255};

// Reports the points that did not hold, the first few in full.
void expect_all_held(const std::vector<std::string>& failures, size_t points, const char* what) {
  std::ostringstream shown;
  for (size_t i = 0; i < failures.size() && i < 8; ++i) shown << "\n  " << failures[i];
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << points << " " << what
                                << " did not hold:" << shown.str();
  // The figure that tools/figures.sh gathers.
  std::printf("figure: %s: %zu of %zu %s held\n",
              ::testing::UnitTest::GetInstance()->current_test_info()->name(),
              points - failures.size(), points, what);
}

class Interrupted : public ::testing::Test {
 public:
  void SetUp() override {
    test_support::write_file(
        dir_.file("books.tqv"),
        test_support::catalogue({{1000, 20240105}, {500, 20240310}, {-1, 0}, {250, 20231224}}));
  }
  DetachedRun base(const Writer& writer) const {
    DetachedRun run;
    run.program = writer.program;
    run.args = writer.args;
    run.working_dir = dir_.path();
    run.stdin_bytes = writer.keys;
    return run;
  }
  // The file as an undisturbed run writes it.
  std::string reference(const Writer& writer) const {
    std::remove(dir_.file(writer.file).c_str());
    ProcessResult result = test_support::run_detached(base(writer));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return test_support::read_file(dir_.file(writer.file));
  }
  void put_old(const Writer& writer) const {
    test_support::write_file(dir_.file(writer.file), OLD);
  }
  // Empty when the directory holds the catalogue and the one file with the
  // expected bytes (and, when allowed, one temporary file of the writer);
  // else what is wrong.
  std::string check_files(const Writer& writer, const std::string& expected,
                          bool temp_allowed) const {
    std::vector<std::string> names = test_support::entries(dir_.path());
    if (temp_allowed) {
      auto temp = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
        return name.rfind("." + writer.file + ".", 0) == 0 && name.size() == writer.file.size() + 8;
      });
      if (temp != names.end()) names.erase(temp);
    }
    std::vector<std::string> wanted = {"books.tqv", writer.file};
    std::sort(wanted.begin(), wanted.end());
    std::string problems;
    if (names != wanted) {
      problems += " entries:";
      for (const std::string& name : names) problems += " " + name;
    }
    std::string bytes = test_support::read_file(dir_.file(writer.file));
    if (bytes != expected) {
      problems += " " + writer.file + " holds " + std::to_string(bytes.size()) + " bytes" +
                  (bytes == OLD ? " (the old file)" : " (neither old nor new)");
    }
    return problems;
  }
  // Leaves only the catalogue in the directory.
  void clean() const {
    for (const std::string& name : test_support::entries(dir_.path()))
      if (name != "books.tqv") std::remove(dir_.file(name).c_str());
  }
  // Removes what a kill may have left before the next point.
  void sweep(const Writer& writer) const {
    for (const std::string& name : test_support::entries(dir_.path()))
      if (name.rfind("." + writer.file + ".", 0) == 0) std::remove(dir_.file(name).c_str());
  }

  // The file size limit at byte n of the new file, for each n of limits: the
  // write comes back short, then fails with EFBIG, and the program reports
  // it, whether the parent left SIGXFSZ ignored or at its default (which the
  // write would otherwise end the program with).
  void cut_at_bytes(const Writer& writer, const std::string& expected,
                    const std::vector<long>& limits) {
    std::vector<std::string> failures;
    for (long limit : limits) {
      for (bool ignored : {true, false}) {
        put_old(writer);
        DetachedRun run = base(writer);
        run.file_size_limit = limit;
        run.ignore_xfsz = ignored;
        ProcessResult result = test_support::run_detached(run);
        std::string problems = check_files(writer, OLD, false);
        if (result.signal != 0) problems += " ended by signal " + std::to_string(result.signal);
        if (result.exit_status != writer.failed_status)
          problems += " status " + std::to_string(result.exit_status);
        if (result.err.find(writer.file + ": " + std::strerror(EFBIG)) == std::string::npos)
          problems += " no message naming the file and the reason";
        if (!problems.empty())
          failures.push_back("limit " + std::to_string(limit) +
                             (ignored ? " ignored:" : " default:") + problems);
        sweep(writer);
      }
    }
    expect_all_held(failures, limits.size() * 2, "interruption points");
    // At the whole size the file is written.
    put_old(writer);
    DetachedRun run = base(writer);
    run.file_size_limit = static_cast<long>(expected.size());
    ProcessResult result = test_support::run_detached(run);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(check_files(writer, expected, false), "");
  }

 protected:
  test_support::TempDir dir_;
};

TEST_F(Interrupted, the_settings_file_cut_at_every_byte) {
  const std::string expected = reference(SETUP);
  ASSERT_EQ(expected.size(), 200u);
  std::vector<long> limits;
  for (long n = test_support::SANITIZER_WRITES_AT_START ? 1 : 0; n < 200; ++n) limits.push_back(n);
  cut_at_bytes(SETUP, expected, limits);
}

// The table goes out in one write, so every byte takes the same path; every
// byte of its 1.8 KB took 16 s here, so the limit is set at the edges and
// at 64 points spread over the file.
TEST_F(Interrupted, the_table_file_cut_at_spread_bytes_and_the_edges) {
  const std::string expected = reference(EXPORT);
  ASSERT_GT(expected.size(), 1000u);
  const long size = static_cast<long>(expected.size());
  std::vector<long> limits = {1, 2, size - 2, size - 1};
  if (!test_support::SANITIZER_WRITES_AT_START) limits.push_back(0);
  for (long i = 1; i <= 64; ++i) limits.push_back(i * size / 65);
  cut_at_bytes(EXPORT, expected, limits);
}

// One system call of the replacement in a trace: its name, its place among
// the calls of that name in the whole run (strace's when=), and whether the
// save must fail when it fails.
struct Call {
  std::string name;
  int ordinal;
  bool must_fail;
  bool after_commit;  // comes after the rename
  std::string line;
};

// The errors made to happen at each kind of call. At the creation: no free
// inode, no free handle, a read-only file system, no permission.
const std::map<std::string, std::vector<int>> INJECTED_ERRORS = {
    {"newfstatat", {EIO}}, {"access", {EACCES}},     {"openat", {ENOSPC, EMFILE, EROFS, EACCES}},
    {"fchmod", {EPERM}},   {"write", {ENOSPC, EIO}}, {"fchown", {EPERM}},
    {"fsync", {EIO}},      {"close", {EIO}},         {"rename", {EXDEV, EPERM}},
};

class Traced : public Interrupted {
 public:
  void SetUp() override {
    if (!test_support::strace_works())
      GTEST_SKIP() << "strace is not installed or may not trace here";
    Interrupted::SetUp();
  }
  // A traced run; a sanitizer's leak check cannot work under a tracer.
  DetachedRun base(const Writer& writer) const {
    DetachedRun run = Interrupted::base(writer);
    const char* asan = std::getenv("ASAN_OPTIONS");
    run.env = {std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
               "detect_leaks=0"};
    return run;
  }
  // A traced run in which strace does action (error=E, signal=S) at the
  // call's ordinal-th occurrence.
  DetachedRun injecting(const Writer& writer, const Call& call, const std::string& action) const {
    DetachedRun run = base(writer);
    run.prefix = {"/usr/bin/strace",
                  "-f",
                  "-qq",
                  "-o",
                  "/dev/null",
                  "-e",
                  "inject=" + call.name + ":" + action + ":when=" + std::to_string(call.ordinal)};
    return run;
  }
  // The file as an undisturbed run writes it over the old one.
  std::string reference(const Writer& writer) const {
    put_old(writer);
    ProcessResult result = test_support::run_detached(base(writer));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return test_support::read_file(dir_.file(writer.file));
  }
  // The calls from the look at the target to the directory sync after the
  // rename, as an undisturbed run makes them.
  std::vector<Call> write_sequence(const Writer& writer) const {
    put_old(writer);
    std::string log = dir_.path() + ".trace";
    DetachedRun run = base(writer);
    std::string names;
    for (const auto& [name, errors] : INJECTED_ERRORS) names += (names.empty() ? "" : ",") + name;
    run.prefix = {"/usr/bin/strace", "-f", "-qq", "-o", log, "-e", "trace=" + names};
    ProcessResult result = test_support::run_detached(run);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::istringstream lines(test_support::read_file(log));
    std::remove(log.c_str());
    std::vector<Call> all;
    std::map<std::string, int> seen;
    for (std::string line; std::getline(lines, line);) {
      size_t start = line.find_first_not_of("0123456789 ");
      size_t paren = line.find('(', start);
      if (start == std::string::npos || paren == std::string::npos) continue;
      std::string name = line.substr(start, paren - start);
      if (!INJECTED_ERRORS.count(name)) continue;
      all.push_back({name, ++seen[name], false, false, line.substr(start)});
    }
    const std::string temp_open = "openat(AT_FDCWD, \"." + writer.file + ".";
    auto temp = std::find_if(all.begin(), all.end(),
                             [&](const Call& c) { return c.line.rfind(temp_open, 0) == 0; });
    if (temp == all.end()) {
      ADD_FAILURE() << "no temporary file in the trace";
      return {};
    }
    // Back to the look at the target just before (lstat, then access).
    auto first = temp;
    while (first != all.begin() && first->name != "newfstatat" &&
           (first - 1)->line.find("\"" + writer.file + "\"") != std::string::npos)
      --first;
    auto renamed = std::find_if(temp, all.end(), [](const Call& c) { return c.name == "rename"; });
    if (renamed == all.end() || renamed + 3 >= all.end()) {
      ADD_FAILURE() << "no rename and directory sync in the trace";
      return {};
    }
    std::vector<Call> sequence(first, renamed + 4);  // up to the directory's close
    for (size_t i = 0; i < sequence.size(); ++i) {
      sequence[i].after_commit = first + static_cast<long>(i) > renamed;
      sequence[i].must_fail = !sequence[i].after_commit && sequence[i].name != "fchown";
    }
    return sequence;
  }
};

TEST_F(Traced, an_error_at_every_call_of_the_replacement) {
  for (const Writer& writer : {SETUP, EXPORT}) {
    SCOPED_TRACE(writer.file);
    clean();
    const std::string expected = reference(writer);
    const std::vector<Call> sequence = write_sequence(writer);
    // lstat, access, create, fchmod, write, fchown, fsync, close, rename,
    // then the directory's open, fsync and close.
    EXPECT_EQ(sequence.size(), 12u);
    std::vector<std::string> failures;
    size_t points = 0;
    for (const Call& call : sequence) {
      for (const int error : INJECTED_ERRORS.at(call.name)) {
        ++points;
        put_old(writer);
        DetachedRun run = injecting(writer, call, std::string("error=") + strerrorname_np(error));
        ProcessResult result = test_support::run_detached(run);
        std::string problems;
        if (call.must_fail) {
          problems = check_files(writer, OLD, false);
          if (result.exit_status != writer.failed_status)
            problems += " status " + std::to_string(result.exit_status);
          if (result.err.find(writer.file + ": " + std::strerror(error)) == std::string::npos)
            problems += " no message naming the file and the reason";
        } else {
          // A failure that cannot matter any more (the owner kept, the
          // directory synced) does not undo a complete save.
          problems = check_files(writer, expected, false);
          if (result.exit_status != 0) problems += " status " + std::to_string(result.exit_status);
        }
        if (!problems.empty())
          failures.push_back(call.line + " " + strerrorname_np(error) + ":" + problems);
      }
    }
    expect_all_held(failures, points, "failed calls");
  }
}

TEST_F(Traced, a_kill_at_every_call_of_the_replacement) {
  for (const Writer& writer : {SETUP, EXPORT}) {
    SCOPED_TRACE(writer.file);
    clean();
    const std::string expected = reference(writer);
    const std::vector<Call> sequence = write_sequence(writer);
    std::vector<std::string> failures;
    for (const Call& call : sequence) {
      put_old(writer);
      DetachedRun run = injecting(writer, call, "signal=SIGKILL");
      ProcessResult result = test_support::run_detached(run);
      // Killed on entry to the call: up to the rename the old file is there,
      // after it the new one; SIGKILL may leave the temporary file.
      std::string problems = check_files(writer, call.after_commit ? expected : OLD, true);
      if (result.signal != SIGKILL)
        problems += " not killed (status " + std::to_string(result.exit_status) + ")";
      if (!problems.empty()) failures.push_back(call.line + ":" + problems);
      sweep(writer);
    }
    expect_all_held(failures, sequence.size(), "killed calls");
  }
}

// A signal that ends the run, sent at the entry of each call of the
// replacement (strace delivers it as the call returns): the run ends by that
// signal, the old file or the complete new one is there, and no temporary
// file is left, not even when the signal comes just as the temporary file is
// created, before the program could register it for removal.
// The same for every path that writes tovix.ini (the questions, --edit,
// --set, --answers, --defaults) and every signal that ends a run. A SIGINT
// in the questions is their keyboard break: the run ends with 255 instead.
TEST_F(Traced, a_signal_at_every_call_of_the_replacement_leaves_no_temporary_file) {
  for (const Writer& writer : {SETUP, EDIT, SET, ANSWERS, DEFAULTS, EXPORT}) {
    SCOPED_TRACE(writer.args.empty() ? writer.file : writer.args[0]);
    clean();
    // A read-modify-write starts from a whole settings file.
    const std::string expected = reference(writer);
    const std::vector<Call> sequence = write_sequence(writer);
    std::vector<std::string> failures;
    size_t points = 0;
    const bool dialogue = writer.program == std::string(SETUP_PATH) &&
                          (writer.args.empty() || writer.args[0] == "--edit");
    for (const Call& call : sequence) {
      for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) {
        if (writer.program == std::string(TQVTOTAL_PATH) && sig != SIGTERM && sig != SIGHUP)
          continue;
        ++points;
        put_old(writer);
        DetachedRun run = injecting(writer, call, std::string("signal=SIG") + sigabbrev_np(sig));
        ProcessResult result = test_support::run_detached(run);
        // The rename itself completes before the signal arrives.
        const bool committed = call.after_commit || call.name == "rename";
        std::string problems = check_files(writer, committed ? expected : OLD, false);
        if (dialogue && sig == SIGINT) {
          if (result.exit_status != 255 || result.err.find("User Break !!") == std::string::npos)
            problems += " no keyboard break (status " + std::to_string(result.exit_status) + ")";
        } else if (result.signal != sig)
          problems +=
              " not ended by the signal (status " + std::to_string(result.exit_status) + ")";
        if (!problems.empty())
          failures.push_back(call.line + " SIG" + sigabbrev_np(sig) + ":" + problems);
        sweep(writer);
      }
    }
    expect_all_held(failures, points, "signalled calls");
  }
}

}  // namespace

// Both programs fed endless or huge input through a pipe: they act on each
// key as it comes and read the rest in bounded pieces, so the peak resident
// memory stays the same whatever the input's size (under 16 MiB; under the
// sanitizers, whose shadow memory and allocator come on top, within 16 MiB
// of a run without input). yes q ends tqvtotal at its first q.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/catalogue_file.h"
#include "support/temp_dir.h"

namespace {

constexpr long MIB = 1024 * 1024;

struct Fed {
  bool exited = false;  // ended by itself before all the input was fed
  int status = -1;      // raw wait status
  long peak_kib = 0;    // peak resident memory (ru_maxrss)
  long fed = 0;         // bytes it took in
};

// Runs program in dir with standard input a pipe fed with head, then with
// repeat over and over up to total bytes (or for as much as it takes in
// `seconds`), then tail, then the end; standard output and standard error go
// to out_file. With endless, the input never ends: a program still running
// when all is fed is killed; else it gets the end of its input and 10 s to
// end (a program that stops reading for 20 s is killed too). Not a timing:
// a slow program is fed less, and the memory asserted never grows with less
// input.
// Starts program in dir, its standard input the read end of in, standard
// output and standard error into out_file, in a session of its own.
pid_t start_reader(const std::string& program, const std::vector<std::string>& args,
                   const std::string& dir, const int in[2], const std::string& out_file) {
  // Under AddressSanitizer freed memory waits in a quarantine of up to
  // 256 MiB before it is used again; without it the peak shows what the
  // program holds.
  std::string asan = "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
  if (const char* given = getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    close(in[0]);
    close(in[1]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setsid();  // no controlling terminal
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  return pid;
}

// Writes bytes into fd while the reader takes them; open_end turns false when
// the reader has gone or has taken nothing for 20 s.
void put(int fd, const std::string& bytes, bool& open_end, long& fed) {
  size_t at = 0;
  while (open_end && at < bytes.size()) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 20000) <= 0) {
      open_end = false;
      break;
    }
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      open_end = false;  // the program has gone
      break;
    }
    at += static_cast<size_t>(n);
    fed += n;
  }
}

// Waits up to 10 s for pid to end (then kills it) and fills in its wait
// status and peak memory.
void reap(pid_t pid, Fed& result) {
  rusage usage{};
  int status = 0;
  bool reaped = false;
  for (int waited = 0; waited < 200 && !reaped; ++waited) {
    reaped = wait4(pid, &status, WNOHANG, &usage) == pid;
    if (!reaped) usleep(50000);
  }
  if (!reaped) {
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
  }
  result.status = status;
  result.peak_kib = usage.ru_maxrss;
}

Fed feed(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
         const std::string& head, const std::string& repeat, long total, const std::string& tail,
         int seconds, bool endless, const std::string& out_file) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = start_reader(program, args, dir, fds, out_file);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  Fed result;
  bool open_end = true;
  put(fds[1], head, open_end, result.fed);
  std::string block;
  while (!repeat.empty() && block.size() < 65536) block += repeat;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (long sent = 0; open_end && sent < total && std::chrono::steady_clock::now() < deadline;
       sent += static_cast<long>(block.size())) {
    put(fds[1],
        total - sent < static_cast<long>(block.size()) ? block.substr(0, total - sent) : block,
        open_end, result.fed);
  }
  put(fds[1], tail, open_end, result.fed);
  result.exited = !open_end;
  if (endless) kill(pid, SIGKILL);
  close(fds[1]);
  sigaction(SIGPIPE, &old, nullptr);
  reap(pid, result);
  return result;
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#else
  return false;
#endif
}

class EndlessInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("books.tqv", test_support::catalogue({{1000, 20240105}, {500, 20231231}}));
  }
  Fed run(const std::string& program, const std::vector<std::string>& args, const std::string& head,
          const std::string& repeat, long total, const std::string& tail = "", int seconds = 600,
          bool endless = false) {
    return feed(program, args, dir_.path(), head, repeat, total, tail, seconds, endless,
                dir_.file("out.txt"));
  }
  // The peak stays bounded: against the run of the same program without input.
  void expect_bounded(const Fed& fed, const Fed& baseline) {
    EXPECT_GT(fed.peak_kib, 0);
    if (sanitized()) {
      // The sanitizer's allocator keeps some of what is freed; a reader that
      // held the input would need some 90 bytes for every byte of it.
      EXPECT_LT(fed.peak_kib - baseline.peak_kib, 16 * 1024) << fed.peak_kib << " KiB";
    } else {
      EXPECT_LT(fed.peak_kib, 16 * 1024) << fed.peak_kib << " KiB";
    }
    std::printf("figure: peak resident memory %.1f MiB after %.0f MiB of input\n",
                static_cast<double>(fed.peak_kib) / 1024, static_cast<double>(fed.fed) / MIB);
  }
  test_support::TempDir dir_;
};

TEST_F(EndlessInput, yes_q_ends_tqvtotal_at_its_first_q) {
  Fed fed = run(TQVTOTAL_PATH, {"books.tqv"}, "", "q\n", 1024 * MIB, "", 600, true);
  ASSERT_TRUE(fed.exited) << "still running after " << fed.fed << " bytes";
  ASSERT_TRUE(WIFEXITED(fed.status));
  EXPECT_EQ(WEXITSTATUS(fed.status), 0);
  EXPECT_LT(fed.fed, 16 * MIB);  // what the pipe held when it ended, not the gigabyte
  EXPECT_FALSE(WIFSIGNALED(fed.status));
}

// Every zero byte is an unlisted key, and the table is drawn again for it,
// so tqvtotal takes them slowly; it is fed what it takes in 3 seconds (a
// reader that read ahead without bound would have taken it all at once).
TEST_F(EndlessInput, zero_bytes_without_end_keep_tqvtotal_bounded) {
  Fed baseline = run(TQVTOTAL_PATH, {"books.tqv"}, "", "", 0);
  Fed fed = run(TQVTOTAL_PATH, {"books.tqv"}, "", std::string(1, '\0'), 64 * MIB, "", 3, true);
  EXPECT_FALSE(fed.exited);  // it still waits for its key
  EXPECT_GT(fed.fed, 0);
  expect_bounded(fed, baseline);
}

// 8 MiB of input (4 under the slower sanitizers) stand for any amount here:
// a reader that held it would need some 700 MiB. tools/figures.sh measures
// 100 MiB.
TEST_F(EndlessInput, setup_stays_bounded_with_yes_and_with_many_zero_bytes) {
  const long amount = sanitized() ? 4 * MIB : 8 * MIB;
  Fed baseline = run(SETUP_PATH, {}, "", "", 0);
  {
    SCOPED_TRACE("yes | setup");
    // y answers the key questions; the number entry never gets its RET.
    Fed fed = run(SETUP_PATH, {}, "", "y\n", amount, "", 600, true);
    EXPECT_FALSE(fed.exited);
    EXPECT_EQ(fed.fed, amount);
    expect_bounded(fed, baseline);
  }
  {
    SCOPED_TRACE("head -c 8M /dev/zero | setup");
    Fed fed = run(SETUP_PATH, {}, "", std::string(1, '\0'), amount);
    ASSERT_TRUE(WIFEXITED(fed.status));
    EXPECT_EQ(WEXITSTATUS(fed.status), 255);  // the end of the input declines the save
    EXPECT_EQ(fed.fed, amount);
    expect_bounded(fed, baseline);
  }
}

TEST_F(EndlessInput, a_huge_directory_line_is_refused_and_asked_again_without_holding_it) {
  Fed baseline = run(SETUP_PATH, {}, "", "", 0);
  // RET at questions 1 to 11, then a temporary directory of 4 MiB, then a
  // good one; the rest by default, and the save.
  Fed fed = run(SETUP_PATH, {}, std::string(11, '\r'), "a", 4 * MIB,
                "\nA:\\TMP\n"
                "\r"
                "D\n"
                "\r\r\r\r\r"
                "y");
  ASSERT_TRUE(WIFEXITED(fed.status));
  EXPECT_EQ(WEXITSTATUS(fed.status), 0);
  expect_bounded(fed, baseline);
  // 長すぎます(79バイトまで)。 once, and the second answer stored.
  const std::string too_long = "\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7(79";
  const std::string out = dir_.read("out.txt");
  EXPECT_NE(out.find(too_long), std::string::npos);
  EXPECT_EQ(out.find(too_long), out.rfind(too_long));
  const std::string image = dir_.read("tovix.ini");
  ASSERT_EQ(image.size(), 200u);
  EXPECT_EQ(image.substr(120, 8), std::string("A:\\TMP\\\0", 8));
  EXPECT_EQ(image.substr(40, 2), std::string("D\0", 2));
}

}  // namespace

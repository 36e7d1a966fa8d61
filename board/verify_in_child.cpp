// verifyInChild: the replay verified by torvak-board-verify in a child
// process, started with fork and exec alone (the server has threads: between
// the two the child makes only system calls), its limits set before exec.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/sandbox.h"
#include "board/verifier_child.h"
#include "board/verify.h"

namespace {

// Start-up (the pictures' headers, the game's first reset) before frames.
constexpr double kStartCpuSeconds = 0.5;
// How often the parent looks at the child's CPU time.
constexpr int kPollMilliseconds = 5;

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int fd) : fd(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void reset() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

Verdict serverFault(const std::string& why) {
  Verdict verdict;
  verdict.serverFault = true;
  verdict.reason = why;
  return verdict;
}

Verdict refused(const std::string& why, uint32_t seed) {
  Verdict verdict;
  verdict.reason = why;
  verdict.seed = seed;
  return verdict;
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(size_t(n));
  }
  return true;
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

std::string secondsText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The child's side between fork and exec: system calls only, no allocation.
[[noreturn]] void becomeVerifier(const char* program, char* const argv[], int input, int output,
                                 int quiet, int execError, const rlimit& cpu,
                                 const rlimit& memory) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // a server that dies takes its verifiers along
  if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(quiet, 2) < 0) _exit(127);
  // Nothing of the server's (its sockets, its database) passes to the child
  // but the pipe that says whether exec failed, closed by exec itself.
  if (execError > 3) {
    if (dup2(execError, 3) < 0) _exit(127);
    fcntl(3, F_SETFD, FD_CLOEXEC);
  }
  syscall(SYS_close_range, 4U, ~0U, 0U);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXCPU, SIG_DFL);
  const rlimit nothing{0, 0};
  setrlimit(RLIMIT_CORE, &nothing);
  setrlimit(RLIMIT_FSIZE, &nothing);  // it writes no file
  setrlimit(RLIMIT_CPU, &cpu);
  if (!kSanitizedBuild) setrlimit(RLIMIT_AS, &memory);
  char* const environment[] = {nullptr};
  execve(program, argv, environment);
  const int error = errno;
  (void)!write(3, &error, sizeof error);
  _exit(127);
}

}  // namespace

VerifyLimits defaultVerifyLimits() {
  // A frame takes about 3.5 us in the verifier, 0.0035 s a thousand: 0.05 s
  // leaves a busy machine fifteen times that, and the cap holds the longest
  // game the board takes at that rate. The verifier runs in less than 64 MiB
  // of address space.
  return {0.05, 120.0, size_t{256} << 20};
}

double cpuSecondsFor(int32_t frames, const VerifyLimits& limits) {
  const double wanted = kStartCpuSeconds + limits.cpuSecondsPerKiloFrame * std::max(frames, 0) / 1000.0;
  return std::min(wanted, limits.cpuSecondsCap);
}

std::string findVerifierProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  for (const std::filesystem::path& candidate :
       {self.parent_path() / "torvak-board-verify",
        self.parent_path() / ".." / "lib" / "torvak-board" / "torvak-board-verify"}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
  }
  return {};
}

Verdict verifyInChild(std::string_view text, const std::string& dataDir,
                      const VerifyLimits& limits) {
  return verifyInChild(text, dataDir, limits, findVerifierProgram());
}

Verdict verifyInChild(std::string_view text, const std::string& dataDir,
                      const VerifyLimits& limits, const std::string& program) {
  // The cheap checks first, here: a refused replay starts no child, and the
  // frames it claims set its CPU time.
  const Precheck precheck = precheckReplay(text);
  if (precheck.status != 0) return refused(precheck.reason, precheck.seed);
  if (program.empty()) return serverFault("the verifier program torvak-board-verify is missing");
  const double cpuAllowed = cpuSecondsFor(precheck.frames, limits);
  // Wall time for a child that waits rather than computes.
  const double wallAllowed = 2 * cpuAllowed + 5;

  // Everything the child needs is made before fork.
  Fd input(memfd_create("torvak-replay", MFD_CLOEXEC));
  if (input.fd < 0 || !writeAll(input.fd, text) || lseek(input.fd, 0, SEEK_SET) != 0) {
    return serverFault("the server could not hand the replay to its verifier");
  }
  int outputPipe[2], errorPipe[2];
  if (pipe2(outputPipe, O_CLOEXEC) != 0) return serverFault("the server has no pipe left");
  Fd output(outputPipe[0]), childOutput(outputPipe[1]);
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return serverFault("the server has no pipe left");
  Fd execError(errorPipe[0]), childExecError(errorPipe[1]);
  Fd quiet(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (quiet.fd < 0) return serverFault("the server cannot open /dev/null");
  std::string dataArgument = dataDir;
  std::string programArgument = program;
  std::string dataOption = "--data";
  char* const argv[] = {programArgument.data(), dataOption.data(), dataArgument.data(), nullptr};
  const rlim_t cpuLimit = static_cast<rlim_t>(std::ceil(cpuAllowed)) + 1;
  const rlimit cpu{cpuLimit, cpuLimit + 1};
  const rlimit memory{limits.memoryBytes, limits.memoryBytes};

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return serverFault("the server could not start its verifier");
  if (child == 0) {
    becomeVerifier(program.c_str(), argv, input.fd, childOutput.fd, quiet.fd, childExecError.fd,
                   cpu, memory);
  }
  childOutput.reset();
  childExecError.reset();
  input.reset();

  int execErrno = 0;
  ssize_t got;
  do {
    got = read(execError.fd, &execErrno, sizeof execErrno);
  } while (got < 0 && errno == EINTR);
  clockid_t childClock;
  const bool clockKnown = clock_getcpuclockid(child, &childClock) == 0;

  // What the child answers, cut one byte past the longest verdict.
  std::string answer;
  const auto take = [&answer](const char* bytes, size_t count) {
    if (answer.size() <= kMaxVerdictBytes) {
      answer.append(bytes, std::min(count, kMaxVerdictBytes + 1 - answer.size()));
    }
  };
  bool outputOpen = true;
  std::string overran;
  bool waitedTooLong = false;  // the wall clock ran out, not the CPU time
  int status = 0;
  rusage usage{};
  for (;;) {
    pollfd wait{output.fd, POLLIN, 0};
    const int ready = poll(&wait, outputOpen ? 1 : 0, kPollMilliseconds);
    if (ready > 0 && outputOpen) {
      char block[4096];
      const ssize_t n = read(output.fd, block, sizeof block);
      if (n > 0) {
        take(block, size_t(n));
      } else if (n == 0 || errno != EINTR) {
        outputOpen = false;
      }
    }
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    timespec used{};
    const double cpuUsed =
        clockKnown && clock_gettime(childClock, &used) == 0 ? double(used.tv_sec) + used.tv_nsec / 1e9
                                                           : 0.0;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (overran.empty() && cpuUsed > cpuAllowed) {
      overran = "the verification took over its " + secondsText(cpuAllowed) + " s of CPU time";
    } else if (overran.empty() && wall > wallAllowed) {
      overran = "the verification took over " + secondsText(wallAllowed) + " s";
      waitedTooLong = true;
    }
    if (!overran.empty()) {
      kill(child, SIGKILL);
      while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
  }
  while (outputOpen) {  // the rest of what the child wrote before it ended
    char block[4096];
    const ssize_t n = read(output.fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    take(block, size_t(n));
  }

  if (got == sizeof execErrno) {
    return serverFault(std::string("the server could not start its verifier: ") +
                       std::strerror(execErrno));
  }
  // A child within its CPU time that ran out of wall time was kept waiting:
  // the game never waits headless, so the machine was too busy to run it.
  if (waitedTooLong) return serverFault(overran + " while within its CPU time");
  if (!overran.empty()) return refused(overran, precheck.seed);
  const double cpuUsed = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (cpuUsed > cpuAllowed) {
    return refused("the verification took over its " + secondsText(cpuAllowed) +
                       " s of CPU time",
                   precheck.seed);
  }
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU) {
      return refused("the verification took over its " + secondsText(cpuAllowed) +
                         " s of CPU time",
                     precheck.seed);
    }
    // Not the parent's kill, nor a limit's: the operator's or the system's.
    if (signal == SIGKILL) return serverFault("the verifier was killed from outside");
    const char* name = sigabbrev_np(signal);
    return refused("the game stopped with signal " + std::to_string(signal) + " (SIG" +
                       (name ? name : "?") + ") while verifying this replay",
                   precheck.seed);
  }
  std::optional<Verdict> verdict = parseVerdictText(answer);
  if (!verdict || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return serverFault("the verifier ended without a verdict (exit status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
  }
  return *verdict;
}

// The verifying child: its limits, its sandbox, its faults contained, and
// many at once from threads, as the server's workers call it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "board/sandbox.h"
#include "board/tests/verify_support.h"
#include "board/verifier_child.h"
#include "board/verify.h"

namespace {

std::string epitaphReplay() {
  return readFile(std::string(TORVAK_REPLAYS_DIR) + "/recorded/epitaph.torvak-replay");
}

// The recorded game with a probe's order in a comment: it still passes the
// cheap checks, and the probe does what it says once in its sandbox.
std::string probing(const std::string& what) {
  return replaced(epitaphReplay(), "seed ", "# probe " + what + "\nseed ");
}

Verdict inProbe(const std::string& text, const VerifyLimits& limits = defaultVerifyLimits()) {
  return verifyInChild(text, TORVAK_DATA_DIR, limits, TORVAK_PROBE_PATH);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(VerifyChild, ALimitOverrunIsRefused) {
  const VerifyLimits limits = defaultVerifyLimits();
  const struct {
    const char* what;
    std::string text;
    VerifyLimits limits;
    const char* said;
  } overruns[] = {
      {"a true game under a tiny CPU cap", epitaphReplay(), {0.0, 0.001, limits.memoryBytes},
       "CPU time"},
      {"a child that computes for ever", probing("spin"), {0.0, 0.3, limits.memoryBytes},
       "CPU time"},
  };
  for (const auto& c : overruns) {
    SCOPED_TRACE(c.what);
    const Verdict verdict = inProbe(c.text, c.limits);
    EXPECT_FALSE(verdict.accepted);
    EXPECT_FALSE(verdict.serverFault);
    EXPECT_TRUE(contains(verdict.reason, c.said)) << verdict.reason;
  }
}

// The game never waits headless: a child that runs out of wall time within
// its CPU time was kept from running, and the run is to be tried again.
TEST(VerifyChild, AChildKeptWaitingIsTheServersFault) {
  const Verdict verdict = inProbe(probing("sleep"), {0.0, 0.3, defaultVerifyLimits().memoryBytes});
  EXPECT_FALSE(verdict.accepted);
  EXPECT_TRUE(verdict.serverFault);
  EXPECT_TRUE(contains(verdict.reason, "within its CPU time")) << verdict.reason;
}

TEST(VerifyChild, MemoryWithoutEndIsRefused) {
  if (kSanitizedBuild) GTEST_SKIP() << "a sanitizer's build runs the child without the memory limit";
  // CPU time to spare, so that the memory runs out first however busy the
  // machine is.
  const Verdict verdict = inProbe(probing("memory"), {10.0, 120.0, size_t{256} << 20});
  EXPECT_FALSE(verdict.accepted);
  EXPECT_FALSE(verdict.serverFault);
  EXPECT_TRUE(contains(verdict.reason, "memory")) << verdict.reason;
}

TEST(VerifyChild, ACrashCostsTheChildOnly) {
  const Verdict verdict = inProbe(probing("crash"));
  EXPECT_FALSE(verdict.accepted);
  EXPECT_FALSE(verdict.serverFault);
  EXPECT_TRUE(contains(verdict.reason, "signal 11 (SIGSEGV)")) << verdict.reason;
  // And the next verification goes on as ever.
  EXPECT_TRUE(inProbe(epitaphReplay()).accepted);
}

TEST(VerifyChild, TheChildHasNoNetwork) {
  // A server on 127.0.0.1 that the child is asked to reach.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);

  const Verdict verdict = inProbe(probing("connect " + std::to_string(port)));
  EXPECT_FALSE(verdict.serverFault);
  EXPECT_TRUE(contains(verdict.reason, "socket refused")) << verdict.reason;
  EXPECT_LT(accept(listener, nullptr, nullptr), 0);  // nobody came
  close(listener);
}

// Whether this machine lets a process make a network namespace at all.
bool namespacesAllowed() {
  const pid_t child = fork();
  if (child == 0) {
    _exit(unshare(CLONE_NEWNET) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(VerifyChild, TheChildIsInANetworkOfItsOwn) {
  if (!namespacesAllowed()) GTEST_SKIP() << "no network namespaces here: the filter alone holds";
  const Verdict verdict = inProbe(probing("interfaces"));
  EXPECT_EQ(verdict.reason, "interfaces: lo");
}

TEST(VerifyChild, AVerifierThatCannotRunIsTheServersFault) {
  const struct {
    const char* what;
    std::string program;
  } faults[] = {
      {"no program", ""},
      {"not there", "/nonexistent/torvak-board-verify"},
      {"not a verifier", "/bin/true"},
  };
  for (const auto& c : faults) {
    SCOPED_TRACE(c.what);
    const Verdict verdict =
        verifyInChild(epitaphReplay(), TORVAK_DATA_DIR, defaultVerifyLimits(), c.program);
    EXPECT_FALSE(verdict.accepted);
    EXPECT_TRUE(verdict.serverFault) << verdict.reason;
  }
}

TEST(VerifyChild, ManyThreadsVerifyAtOnce) {
  const std::string good = epitaphReplay();
  const std::string bad = replaced(good, "check 120 ", "100 Z\ncheck 120 ");
  constexpr int kThreads = 8;
  std::vector<Verdict> verdicts(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      verdicts[size_t(i)] = verifyInChild(i % 2 ? bad : good, TORVAK_DATA_DIR,
                                          defaultVerifyLimits(), TORVAK_VERIFIER_PATH);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(verdicts[size_t(i)].accepted, i % 2 == 0) << verdicts[size_t(i)].reason;
    if (i % 2 == 0) {
      EXPECT_EQ(verdicts[size_t(i)].frames, 3692);
    }
  }
}

TEST(VerifyChild, TheVerdictsTextIsReadBackOrRefused) {
  Verdict verdict;
  verdict.accepted = true;
  verdict.seed = 4294967295u;
  verdict.frames = 2160000;
  verdict.days = 1411;
  verdict.kills = 4000000000u;
  verdict.reason = "two\nlines";
  const std::optional<Verdict> back = parseVerdictText(verdictText(verdict));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->seed, verdict.seed);
  EXPECT_EQ(back->kills, verdict.kills);
  EXPECT_EQ(back->reason, "two lines");
  const std::string text = verdictText(verdict);
  for (const std::string& broken :
       {std::string(), text.substr(0, text.size() - 1), replaced(text, "accepted 1", "accepted 2"),
        replaced(text, "frames 2160000", "frames x"), text + "more\n",
        std::string(kMaxVerdictBytes + 1, '\n')}) {
    EXPECT_FALSE(parseVerdictText(broken)) << broken;
  }
}

}  // namespace

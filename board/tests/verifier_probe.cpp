// torvak-board-verify with faults to order, for the child's tests. A replay
// holding the comment line "# probe WHAT" makes the child, once in its
// sandbox, do WHAT instead of verifying:
//   crash          dies of SIGSEGV, as a fault in the game would
//   spin           computes for ever
//   sleep          waits for ever
//   memory         takes memory until there is none
//   connect PORT   tries to reach 127.0.0.1:PORT; the reason tells how it went
//   interfaces     the reason lists the network interfaces the child sees
// Any other replay is verified as torvak-board-verify does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/verifier_child.h"

namespace {

std::string connectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return std::string("socket refused: ") + std::strerror(errno);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int error = errno;
  close(fd);
  return result == 0 ? "connected" : std::string("connect refused: ") + std::strerror(error);
}

// The names in /proc/self/net/dev, which shows the process's own namespace.
std::string interfaces() {
  std::ifstream dev("/proc/self/net/dev");
  std::string line, names;
  for (int n = 0; std::getline(dev, line); ++n) {
    if (n < 2 || line.find(':') == std::string::npos) continue;  // the two heading lines
    std::string name = line.substr(0, line.find(':'));
    name.erase(0, name.find_first_not_of(' '));
    names += (names.empty() ? "" : " ") + name;
  }
  return names;
}

std::optional<Verdict> probe(std::string_view replay) {
  const std::string_view mark = "\n# probe ";
  const size_t at = replay.find(mark);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view what = replay.substr(at + mark.size());
  what = what.substr(0, what.find('\n'));
  Verdict verdict;
  if (what == "crash") {
    signal(SIGSEGV, SIG_DFL);  // a sanitizer's handler would report and exit instead
    raise(SIGSEGV);
  } else if (what == "spin") {
    for (volatile unsigned long n = 0;;) n = n + 1;
  } else if (what == "sleep") {
    for (;;) pause();
  } else if (what == "memory") {
    std::vector<std::unique_ptr<char[]>> taken;
    for (;;) {
      taken.emplace_back(new char[16 << 20]);
      std::memset(taken.back().get(), 1, 16 << 20);
    }
  } else if (what == "interfaces") {
    verdict.reason = "interfaces: " + interfaces();
  } else if (what.substr(0, 8) == "connect ") {
    verdict.reason = connectTo(std::stoi(std::string(what.substr(8))));
  } else {
    verdict.reason = "no such probe";
  }
  return verdict;
}

}  // namespace

int main(int argc, char** argv) { return runVerifierChild(argc, argv, probe); }

/*
 * Runs the verifying side of the process pair: it enters the sandbox, reads a replay from standard
 * input, gets a verdict and writes it as text to standard output. verdictText and parseVerdictText
 * are the two ends of that text and must change together, since the parser insists on the same
 * first line, names and order. Faults and exceptions are turned into verdicts too, so the reader
 * gets an answer in the same form.
 */
#include "board/verifier_child.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "board/sandbox.h"

namespace {

constexpr std::string_view kVerdictForm = "torvak-board-verdict 1";

// The number must fill the whole text: "12x" fails because parsing stops at the x, and empty or
// out-of-range text fails through the error code.
template <typename Number>
bool readNumber(std::string_view text, Number& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// A single write may take only part of the text, so the loop goes on from the bytes already done.
bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// At most kMaxReplayBytes + 1 bytes: one more says the replay is too long.
std::string readReplay() {
  std::string text;
  std::vector<char> block(65536);
  // The last block can overshoot the limit, so the text is cut afterwards to one byte over it,
  // which is enough for the later length check to refuse it.
  while (text.size() <= kMaxReplayBytes) {
    const ssize_t n = read(0, block.data(), block.size());
    if (n <= 0) break;
    text.append(block.data(), size_t(n));
  }
  if (text.size() > kMaxReplayBytes + 1) text.resize(kMaxReplayBytes + 1);
  return text;
}

// Marks the failure as the server's, which makes the pool hand the run back instead of recording a
// rejection.
Verdict serverFault(const std::string& why) {
  Verdict verdict;
  verdict.serverFault = true;
  verdict.reason = why;
  return verdict;
}

}  // namespace

std::string verdictText(const Verdict& v) {
  std::string text(kVerdictForm);
  text += "\naccepted " + std::to_string(v.accepted ? 1 : 0);
  text += "\nserver-fault " + std::to_string(v.serverFault ? 1 : 0);
  text += "\nseed " + std::to_string(v.seed);
  text += "\nframes " + std::to_string(v.frames);
  text += "\ndays " + std::to_string(v.days);
  text += "\nkills " + std::to_string(v.kills);
  // reasonText turns line breaks into spaces, so a reason cannot add lines of its own to the
  // answer.
  text += "\nreason " + reasonText(v.reason) + "\n";
  return text;
}

std::optional<Verdict> parseVerdictText(std::string_view text) {
  if (text.size() > kMaxVerdictBytes) return std::nullopt;
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Even the last line must end in a newline; otherwise a shortened number or reason could pass
    // for a whole one.
    if (end == std::string_view::npos) return std::nullopt;  // cut off
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  const char* names[] = {"accepted", "server-fault", "seed", "frames", "days", "kills", "reason"};
  if (lines.size() != 8 || lines[0] != kVerdictForm) return std::nullopt;
  std::string_view values[7];
  for (size_t i = 0; i < 7; ++i) {
    const std::string_view line = lines[i + 1], name = names[i];
    // The length is tested before the character after the name is read. The value may be empty
    // here, but only the reason can stay so, because readNumber refuses empty text.
    if (line.substr(0, name.size()) != name || line.size() <= name.size() ||
        line[name.size()] != ' ') {
      return std::nullopt;
    }
    values[i] = line.substr(name.size() + 1);
  }
  Verdict v;
  int accepted = 0, fault = 0;
  if (!readNumber(values[0], accepted) || !readNumber(values[1], fault) ||
      !readNumber(values[2], v.seed) || !readNumber(values[3], v.frames) ||
      !readNumber(values[4], v.days) || !readNumber(values[5], v.kills) || accepted < 0 ||
      accepted > 1 || fault < 0 || fault > 1) {
    return std::nullopt;
  }
  v.accepted = accepted == 1;
  v.serverFault = fault == 1;
  v.reason = reasonText(values[6]);
  return v;
}

int runVerifierChild(int argc, char** argv, const VerifierProbe& probe) {
  Verdict verdict;
  try {
    std::string dataDir;
    // Arguments are taken in pairs; a later --data replaces an earlier one, and a last option
    // without a value is passed over.
    for (int i = 1; i + 1 < argc; i += 2) {
      if (std::string_view(argv[i]) == "--data") dataDir = argv[i + 1];
    }
    // This comes before readReplay so that the replay is read, parsed and played under the filter.
    const SandboxState sandbox = enterSandbox();
    if (!sandbox.filtered) {
      verdict = serverFault("the verifier could not filter its system calls: " + sandbox.problem);
    } else {
      const std::string replay = readReplay();
      std::optional<Verdict> probed;
      if (probe) probed = probe(replay);
      verdict = probed ? *probed : verifyReplayHere(replay, dataDir);
    }
  } catch (const std::bad_alloc&) {
    // Starts from a fresh verdict and leaves serverFault alone, so running out of memory counts as
    // a rejection and not as a reason to hand the run back.
    verdict = Verdict{};
    verdict.reason = "the verification ran out of the memory allowed";
  } catch (const std::exception& error) {
    verdict = serverFault(std::string("the verifier failed: ") + error.what());
  }
  // The exit code tells only whether the verdict was written: a rejected replay also ends with 0.
  return writeAll(1, verdictText(verdict)) ? 0 : 1;
}

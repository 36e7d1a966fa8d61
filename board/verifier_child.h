// The verifying child's side: what torvak-board-verify (and the tests' probe)
// run, and the few lines by which it tells its verdict to verifyInChild.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "board/verify.h"

// The child's answer, at most kMaxVerdictBytes: a first line naming the
// form, then one "name value" line each, the reason last.
constexpr size_t kMaxVerdictBytes = 4096;
std::string verdictText(const Verdict& verdict);
// Empty for an answer not of that form.
std::optional<Verdict> parseVerdictText(std::string_view text);

// Takes the data folder from `--data DIR`, enters the sandbox, reads the
// replay from standard input and writes the verdict on standard output. A
// probe, when given, may answer for the replay instead (the tests' faults).
using VerifierProbe = std::function<std::optional<Verdict>(std::string_view replay)>;
int runVerifierChild(int argc, char** argv, const VerifierProbe& probe = {});

// The verifying child's sandbox, entered by the child itself before it reads
// the replay: a network namespace of its own, with no way out of it, and a
// seccomp filter refusing every socket and every new program.
#pragma once

#include <string>

// A build with AddressSanitizer: its shadow memory takes terabytes of address
// space and its leak check traces its own threads, so the child runs there
// without the memory limit and with ptrace allowed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

struct SandboxState {
  bool ownNetwork = false;  // in a new network namespace (only a down loopback)
  bool filtered = false;    // the seccomp filter is loaded
  std::string problem;      // why the filter could not be loaded, if it was not
};

// Must be called while the process has a single thread. The network
// namespace is best effort (it needs privileges or user namespaces); the
// filter is required: without it the child must not go on.
SandboxState enterSandbox();

#include "board/sandbox.h"

#include <errno.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>

#include <cstring>
#include <memory>

namespace {

// A new user namespace lets an unprivileged user make the network one.
bool unshareNetwork() {
  if (unshare(CLONE_NEWNET) == 0) return true;
  return unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
}

struct FilterDeleter {
  void operator()(void* filter) const { seccomp_release(filter); }
};

// Everything is allowed but what a verification never needs: sockets of any
// kind (io_uring can make them too), other programs, other processes' memory.
std::string loadFilter() {
  std::unique_ptr<void, FilterDeleter> filter(seccomp_init(SCMP_ACT_ALLOW));
  if (!filter) return "seccomp_init failed";
  const struct {
    int call;
    int error;
  } refused[] = {
      {SCMP_SYS(socket), EACCES},          {SCMP_SYS(socketpair), EACCES},
      {SCMP_SYS(io_uring_setup), EPERM},   {SCMP_SYS(execve), EPERM},
      {SCMP_SYS(execveat), EPERM},         {SCMP_SYS(ptrace), EPERM},
      {SCMP_SYS(process_vm_writev), EPERM}, {SCMP_SYS(process_vm_readv), EPERM},
  };
  for (const auto& rule : refused) {
    if (kSanitizedBuild && rule.call == SCMP_SYS(ptrace)) continue;
    const int result = seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(rule.error), rule.call, 0);
    if (result != 0) return std::string("seccomp_rule_add: ") + std::strerror(-result);
  }
  const int result = seccomp_load(filter.get());  // sets no_new_privs first
  if (result != 0) return std::string("seccomp_load: ") + std::strerror(-result);
  return {};
}

}  // namespace

SandboxState enterSandbox() {
  SandboxState state;
  prctl(PR_SET_DUMPABLE, 0);  // no core file, no other process looking in
  state.ownNetwork = unshareNetwork();
  state.problem = loadFilter();
  state.filtered = state.problem.empty();
  return state;
}

// SPDX-License-Identifier: MIT
// The print spooler: one `lp` process a printed copy, fed through a pipe.
//
// lp is found on PATH and started with no arguments, so no text of the user
// ever reaches its command line; its standard output and error go to
// /dev/null, keeping its messages ("request id is ...") off our screen.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix_env.h"

extern char** environ;

namespace velto {

bool PosixEnv::PrinterStart() {
  if (lp_pid_ > 0) return false;  // one copy at a time
  // A spooler that goes away unread gives EPIPE on the next write instead
  // of ending the program: SIGPIPE is ignored for the rest of the run, as
  // the console has it once it is settled.
  ::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  // A pipe end on fd 0 could not be handed to the child by the spawn.
  fds[0] = AboveStdio(fds[0]);
  fds[1] = AboveStdio(fds[1]);
  if (fds[0] < 0 || fds[1] < 0) {
    if (fds[0] >= 0) ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);

  // The child starts with no signal blocked and SIGPIPE at its default,
  // whatever this process does with them.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  char name[] = "lp";
  char* argv[] = {name, nullptr};
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "lp", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return false;
  }
  lp_pid_ = pid;
  lp_fd_ = fds[1];
  return true;
}

bool PosixEnv::PrinterWrite(const char* buf, size_t n) {
  if (lp_fd_ < 0) return false;
  bool ok = true;
  while (n > 0) {
    const ssize_t w = ::write(lp_fd_, buf, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    buf += w;
    n -= static_cast<size_t>(w);
  }
  if (!ok) {
    ::close(lp_fd_);  // nothing more can reach it
    lp_fd_ = -1;
  }
  return ok;
}

bool PosixEnv::PrinterFinish() {
  if (lp_pid_ <= 0) return false;
  const bool wrote = lp_fd_ >= 0;
  if (lp_fd_ >= 0) ::close(lp_fd_);
  lp_fd_ = -1;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(lp_pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  lp_pid_ = -1;
  return wrote && r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace velto

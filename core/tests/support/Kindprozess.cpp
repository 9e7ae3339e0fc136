/*
 * Runs a function in a forked child and turns the child's end into one number or an exception.
 * Both entry points close the database connections before forking, because an SQLite connection
 * must not be carried across a fork. The waiting variant uses two pipes: the child reports
 * readiness on one and blocks on the other until the parent closes it.
 */
#include "core/tests/support/Kindprozess.h"

#include "core/Datenbank.h"

#include <cstdio>
#include <exception>
#include <grp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velkaro::test {
namespace {
// Repeats a wait that a signal interrupted. Exit code 3 gives 3, death by signal 9 gives 137.
int ergebnis(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In the child: never return into the test program's own flow.
[[noreturn]] void ausfuehren(const std::function<int()>& f) {
  // Stays 70 when f throws a std::exception.
  int rc = 70;
  try {
    rc = f();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Kindprozess: %s\n", e.what());
  }
  std::fflush(stderr);
  ::_exit(rc);
}
} // namespace

int Im_Kindprozess(const std::function<int()>& f, uid_t uid, gid_t gruppe) {
  Datenbank::alle_schliessen();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (uid > 0) {
      const gid_t gruppen[] = {gruppe};
      // The order matters: after setuid the process is no longer root and could not change its
      // groups.
      if (::setgroups(1, gruppen) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(71);
      ::umask(022);
    }
    ausfuehren(f);
  }
  return ergebnis(pid);
}

Wartender_Kindprozess::Wartender_Kindprozess(const std::function<void()>& f) {
  int ende[2], bereit[2];
  if (::pipe(ende) != 0 || ::pipe(bereit) != 0) throw std::runtime_error("pipe");
  Datenbank::alle_schliessen();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    ::close(ende[1]);
    ::close(bereit[0]);
    // The child has closed its own copy of the writing end; otherwise its read would never see the
    // pipe's end.
    ausfuehren([&] {
      f();
      char c = 1;
      if (::write(bereit[1], &c, 1) != 1) return 72;
      ::read(ende[0], &c, 1); // returns when the parent ends the pipe
      return 0;
    });
  }
  ::close(ende[0]);
  ::close(bereit[1]);
  ende_ = ende[1];
  char c = 0;
  // Blocks until f is done. A child that dies earlier closes the pipe, so read returns 0.
  const bool ok = ::read(bereit[0], &c, 1) == 1;
  ::close(bereit[0]);
  if (!ok) {
    ::close(ende_);
    ergebnis(pid_);
    throw std::runtime_error("Kindprozess nicht bereit");
  }
}

Wartender_Kindprozess::~Wartender_Kindprozess() {
  ::close(ende_);
  ergebnis(pid_);
}

} // namespace velkaro::test

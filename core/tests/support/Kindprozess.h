#pragma once
#include <functional>
#include <sys/types.h>

namespace velkaro::test {

// Runs f in a forked copy of this process and returns its exit code (f's result),
// or 128 + the signal that ended it. The kept database connections are closed first,
// so the child opens its own. With uid > 0 the child runs as that user (its own
// group, and gruppe as its one supplementary group) under umask 022; that needs root.
int Im_Kindprozess(const std::function<int()>& f, uid_t uid = 0, gid_t gruppe = 0);

// A child that runs f and then waits until it is told to end; f's result is not used.
// Ends it (and waits for it) on destruction.
class Wartender_Kindprozess {
public:
  explicit Wartender_Kindprozess(const std::function<void()>& f);
  ~Wartender_Kindprozess();
  pid_t pid() const { return pid_; }
  Wartender_Kindprozess(const Wartender_Kindprozess&) = delete;
  Wartender_Kindprozess& operator=(const Wartender_Kindprozess&) = delete;

private:
  pid_t pid_ = -1;
  int ende_ = -1; // writing end of the pipe the child waits on
};

} // namespace velkaro::test

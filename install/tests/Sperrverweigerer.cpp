// Preloaded into a child process, this makes the machine behave as the kernel's SMB
// client does on a Samba share: an exclusive byte-range lock in the database engine's
// range of lock bytes is refused (EACCES), so a shared lock cannot become exclusive.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

using Fcntl = int (*)(int, int, ...);

bool verweigert(int befehl, void* arg) {
  if (befehl != F_SETLK && befehl != F_SETLKW && befehl != F_OFD_SETLK && befehl != F_OFD_SETLKW) return false;
  const auto* f = static_cast<const struct flock*>(arg);
  return f->l_type == F_WRLCK && f->l_start >= 0x40000000;
}

int weiter(const char* name, int fd, int befehl, void* arg) {
  static auto echt = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, name));
  if (verweigert(befehl, arg)) {
    errno = EACCES;
    return -1;
  }
  return echt(fd, befehl, arg);
}

} // namespace

extern "C" int fcntl(int fd, int befehl, ...) {
  va_list a;
  va_start(a, befehl);
  void* arg = va_arg(a, void*);
  va_end(a);
  return weiter("fcntl", fd, befehl, arg);
}

extern "C" int fcntl64(int fd, int befehl, ...) {
  va_list a;
  va_start(a, befehl);
  void* arg = va_arg(a, void*);
  va_end(a);
  return weiter("fcntl64", fd, befehl, arg);
}

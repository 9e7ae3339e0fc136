#include "core/Schreibreihe.h"

#include "core/Fehler.h"
#include "core/Textdatei.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velkaro {
namespace {

using Uhr = std::chrono::steady_clock;

// Byte 0 guards the counter (the file's first eight bytes); the places follow it.
constexpr off_t Zaehlersperre = 0;
constexpr off_t Erster_Platz = 16;
constexpr std::chrono::milliseconds Stillstand_vorgabe{10000};
// A turn covers the writes its writer begins within its quantum, each following the
// one before within the grace. Handing over costs the next writer a cross-process
// wake-up and the pages of its cache that the last commit made stale (each read again
// and decrypted); a writer that keeps its turn for a few writes in a row has them
// still. The writers waiting share the wait budget: none waits much more than it for
// the turns of those ahead, however many there are.
constexpr std::chrono::microseconds Zug_hoechstens{16000};
constexpr std::chrono::microseconds Zug_mindestens{2000};
constexpr std::chrono::microseconds Wartebudget{80000};
constexpr std::chrono::microseconds Nachfrist{1000};

// What tests set instead; zero: the above.
std::chrono::microseconds& zug_vorgabe() {
  static std::chrono::microseconds z{0};
  return z;
}
std::chrono::microseconds& nachfrist_vorgabe() {
  static std::chrono::microseconds z{0};
  return z;
}

std::chrono::milliseconds& stillstand_zeit() {
  static std::chrono::milliseconds z = Stillstand_vorgabe;
  return z;
}

off_t platz(int64_t nummer) { return Erster_Platz + static_cast<off_t>(nummer % Schreibreihe::Plaetze); }

// One byte of the queue file.
struct flock byte(short art, off_t anfang) {
  struct flock f {};
  f.l_type = art;
  f.l_whence = SEEK_SET;
  f.l_start = anfang;
  f.l_len = 1;
  return f;
}

int sperren(int fd, int befehl, short art, off_t anfang) {
  struct flock f = byte(art, anfang);
  while (::fcntl(fd, befehl, &f) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// The number the next writer draws (the counter, little-endian).
int64_t naechste_nummer(int fd) {
  unsigned char roh[8] = {};
  int64_t nummer = 0;
  if (::pread(fd, roh, sizeof roh, 0) == static_cast<ssize_t>(sizeof roh))
    for (int i = 7; i >= 0; --i) nummer = (nummer << 8) | roh[i];
  return std::max<int64_t>(nummer, 0);
}

[[noreturn]] void belegt_melden() {
  throw DatenbankFehler(DatenbankFehler::Art::Belegt,
                        QStringLiteral("Die Datenbank wird gerade von einem anderen Arbeitsplatz benutzt. Bitte "
                                       "versuchen Sie es noch einmal."));
}

// A blocking lock request ends when the lock is granted, the kernel (or the share's
// client) waking the waiter the moment the holder lets go; this thread of the process
// ends it at the waiter's time limit instead, by a signal to that thread alone, so that
// a stuck holder is never waited for longer and nobody looks at the lock again and
// again while it is held.
class Wache {
public:
  // Blocks until the lock is granted (0), the time limit has passed (ETIMEDOUT) or
  // the lock cannot work here (its errno).
  static int sperren_bis(int fd, short art, off_t anfang, Uhr::time_point frist) {
    struct flock f = byte(art, anfang);
    if (::fcntl(fd, F_OFD_SETLK, &f) == 0) return 0;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return errno;
    if (Uhr::now() >= frist) return ETIMEDOUT;
    Wache& w = der_prozess();
    w.scharf(frist);
    int grund = 0;
    for (;;) {
      f = byte(art, anfang);
      if (::fcntl(fd, F_OFD_SETLKW, &f) == 0) break;
      grund = errno;
      if (grund != EINTR) break;
      if (Uhr::now() >= frist) {
        grund = ETIMEDOUT;
        break;
      }
    }
    w.entschaerfen();
    return grund;
  }

  // A kept turn: the place at this byte is given up when the grace is over, unless its
  // writer has taken it back before.
  static void behalten(const void* wer, int fd, off_t stelle, std::chrono::microseconds nachfrist) {
    Wache& w = der_prozess();
    const auto bis = Uhr::now() + nachfrist;
    const std::lock_guard<std::mutex> l(w.m_);
    w.behalten_.push_back({wer, fd, stelle, bis});
    w.zuletzt_behalten_ = bis;
    w.nachfrist_ = nachfrist;
    if (bis < w.geweckt_um_) w.cv_.notify_one();
  }

  // True when the kept turn was still held and is the writer's again; false when it has
  // been given up.
  static bool zuruecknehmen(const void* wer) {
    Wache& w = der_prozess();
    const std::lock_guard<std::mutex> l(w.m_);
    const auto n = std::erase_if(w.behalten_, [wer](const Behalten& b) { return b.wer == wer; });
    return n > 0;
  }

private:
  struct Auftrag {
    pthread_t faden;
    Uhr::time_point frist;
  };
  struct Behalten {
    const void* wer;
    int fd;
    off_t stelle;
    Uhr::time_point bis;
  };

  // One per process, as long as it lives; a process forked off gets its own, since
  // the thread does not go with it.
  static Wache& der_prozess() {
    static std::mutex anlegen;
    static Wache* w = nullptr;
    static pid_t fuer = 0;
    const std::lock_guard<std::mutex> l(anlegen);
    if (w == nullptr || fuer != ::getpid()) {
      w = new Wache;
      fuer = ::getpid();
    }
    return *w;
  }

  static int signal() { return SIGRTMIN + 3; }
  static void nichts(int) {}

  Wache() {
    // Without SA_RESTART, so that the interrupted request returns.
    struct sigaction a {};
    a.sa_handler = &Wache::nichts;
    sigemptyset(&a.sa_mask);
    ::sigaction(signal(), &a, nullptr);
    std::thread([this] { wachen(); }).detach();
  }

  void scharf(Uhr::time_point frist) {
    thread_local const bool entsperrt = [] {
      sigset_t s;
      sigemptyset(&s);
      sigaddset(&s, signal());
      return ::pthread_sigmask(SIG_UNBLOCK, &s, nullptr) == 0;
    }();
    (void)entsperrt;
    const std::lock_guard<std::mutex> l(m_);
    auftraege_.push_back({::pthread_self(), frist});
    // Woken only when it would otherwise sleep past this time limit.
    if (frist < geweckt_um_) cv_.notify_one();
  }

  void entschaerfen() {
    const std::lock_guard<std::mutex> l(m_);
    const pthread_t ich = ::pthread_self();
    std::erase_if(auftraege_, [ich](const Auftrag& a) { return ::pthread_equal(a.faden, ich); });
  }

  void wachen() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      const auto jetzt = Uhr::now();
      // A kept turn whose writer did not come back within the grace goes to the next.
      std::erase_if(behalten_, [jetzt](const Behalten& b) {
        if (b.bis > jetzt) return false;
        sperren(b.fd, F_OFD_SETLK, F_UNLCK, b.stelle);
        return true;
      });
      auto frist = Uhr::time_point::max(), frei = Uhr::time_point::max();
      for (const Auftrag& a : auftraege_) frist = std::min(frist, a.frist);
      for (const Behalten& b : behalten_) frei = std::min(frei, b.bis);
      // While a writer keeps its turn write after write, this thread looks again one
      // grace later on its own, so that the writer need not wake it (a system call)
      // at each of its commits.
      if (behalten_.empty() && jetzt < zuletzt_behalten_ + nachfrist_) frei = jetzt + nachfrist_;
      if (frist > jetzt) {
        geweckt_um_ = std::min(frist, frei);
        if (geweckt_um_ == Uhr::time_point::max())
          cv_.wait(l);
        else
          cv_.wait_until(l, geweckt_um_);
        continue;
      }
      // A signal that came just before the request blocked is lost: it is sent again
      // until the waiter has seen its time is up.
      for (const Auftrag& a : auftraege_)
        if (a.frist <= jetzt) ::pthread_kill(a.faden, signal());
      geweckt_um_ = std::min(frei, jetzt + std::chrono::milliseconds(2));
      cv_.wait_until(l, geweckt_um_);
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Auftrag> auftraege_;
  std::vector<Behalten> behalten_;
  Uhr::time_point zuletzt_behalten_{};
  std::chrono::microseconds nachfrist_{0};
  Uhr::time_point geweckt_um_ = Uhr::time_point::max();
};

} // namespace

Schreibreihe::Schreibreihe(QString datenbankpfad) : pfad_(std::move(datenbankpfad)) {}

Schreibreihe::~Schreibreihe() {
  aufgeben();
  if (fd_ >= 0) ::close(fd_);
}

std::chrono::milliseconds Schreibreihe::stillstand() { return stillstand_zeit(); }

void Schreibreihe::stillstand_vorgeben(std::chrono::milliseconds zeit) {
  stillstand_zeit() = zeit.count() > 0 ? zeit : Stillstand_vorgabe;
}

namespace {
bool& ausgeschaltet() {
  static bool aus = false;
  return aus;
}
} // namespace

void Schreibreihe::ausschalten(bool aus) { ausgeschaltet() = aus; }

void Schreibreihe::zug_vorgeben(std::chrono::milliseconds zug, std::chrono::milliseconds nachfrist) {
  zug_vorgabe() = zug;
  nachfrist_vorgabe() = nachfrist;
}

bool Schreibreihe::oeffnen() {
  if (!geoeffnet_) {
    geoeffnet_ = true;
    fd_ = Sperrdatei_oeffnen(pfad_ + QStringLiteral(".reihe"));
    // Opened for reading only, it can neither draw a number nor hold a place.
    if (fd_ >= 0 && (::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  return fd_ >= 0;
}

std::chrono::steady_clock::time_point Schreibreihe::einreihen() {
  if (behalten_) {
    behalten_ = false;
    if (Wache::zuruecknehmen(this)) {
      if (Uhr::now() < zug_ende_) {
        dran_ = true;
        return Uhr::now() + stillstand();
      }
      sperren(fd_, F_OFD_SETLK, F_UNLCK, platz(nummer_));
    }
    nummer_ = -1;
  }
  if (nummer_ >= 0 || ausgeschaltet() || !oeffnen()) return Uhr::time_point::max();
  // The writer's own wait counts, however it is spent: for the counter, behind the
  // writers ahead, and then for the engine's lock.
  const auto frist = Uhr::now() + stillstand();
  const auto warten = [&](short art, off_t stelle) {
    const int grund = Wache::sperren_bis(fd_, art, stelle, frist);
    if (grund == ETIMEDOUT) belegt_melden();
    return grund == 0;
  };
  // Draw a number and take its place under the counter's lock, so that the next one
  // drawn finds this place held.
  for (;;) {
    // Locks that do not work here were refused when the folder was entered.
    if (!warten(F_WRLCK, Zaehlersperre)) return Uhr::time_point::max();
    const int64_t nummer = naechste_nummer(fd_);
    if (sperren(fd_, F_OFD_SETLK, F_WRLCK, platz(nummer)) == 0) {
      unsigned char roh[8];
      for (int i = 0; i < 8; ++i) roh[i] = static_cast<unsigned char>((nummer + 1) >> (8 * i));
      const bool geschrieben = ::pwrite(fd_, roh, sizeof roh, 0) == static_cast<ssize_t>(sizeof roh);
      sperren(fd_, F_OFD_SETLK, F_UNLCK, Zaehlersperre);
      if (!geschrieben) {
        sperren(fd_, F_OFD_SETLK, F_UNLCK, platz(nummer));
        return Uhr::time_point::max();
      }
      nummer_ = nummer;
      break;
    }
    // The writer a whole round of places before still holds this one: wait until it
    // lets go, then draw again.
    sperren(fd_, F_OFD_SETLK, F_UNLCK, Zaehlersperre);
    if (!warten(F_RDLCK, platz(nummer))) return Uhr::time_point::max();
    sperren(fd_, F_OFD_SETLK, F_UNLCK, platz(nummer));
  }
  // Wait for the writer before, woken by its lock the moment it lets go; one that died
  // has let go with its process.
  if (nummer_ > 0) {
    try {
      if (warten(F_RDLCK, platz(nummer_ - 1))) sperren(fd_, F_OFD_SETLK, F_UNLCK, platz(nummer_ - 1));
    } catch (...) {
      aufgeben();
      throw;
    }
  }
  dran_ = true;
  // Those behind, as far as the counter tells without its lock, share the budget.
  auto zug = zug_vorgabe();
  if (zug.count() == 0) {
    const int64_t wartende = naechste_nummer(fd_) - nummer_ - 1;
    zug = wartende <= 0 ? Zug_hoechstens
                        : std::clamp<std::chrono::microseconds>(Wartebudget / wartende, Zug_mindestens, Zug_hoechstens);
  }
  zug_ende_ = Uhr::now() + zug;
  return frist;
}

void Schreibreihe::verlassen() {
  // A write that passed the queue by (beside a read of its own) leaves a kept turn be.
  if (!dran_) return;
  dran_ = false;
  const auto jetzt = Uhr::now();
  if (jetzt < zug_ende_) {
    behalten_ = true;
    Wache::behalten(this, fd_, platz(nummer_), nachfrist_vorgabe().count() > 0 ? nachfrist_vorgabe() : Nachfrist);
    return;
  }
  aufgeben();
}

void Schreibreihe::aufgeben() {
  dran_ = false;
  // Taken back from the watch thread first, so that it never touches the place (nor
  // the file, once closed) again.
  if (behalten_) {
    behalten_ = false;
    if (!Wache::zuruecknehmen(this)) nummer_ = -1;
  }
  if (nummer_ < 0) return;
  sperren(fd_, F_OFD_SETLK, F_UNLCK, platz(nummer_));
  nummer_ = -1;
}

} // namespace velkaro

#include "core/Schreibreihe.h"

#include "core/Fehler.h"
#include "core/Textdatei.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace velkaro {
namespace {

// Byte 0 guards the counter (the file's first eight bytes); the places follow it.
constexpr off_t Zaehlersperre = 0;
constexpr off_t Erster_Platz = 16;
constexpr std::chrono::milliseconds Stillstand_vorgabe{10000};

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

bool belegt(int fd, off_t anfang) {
  struct flock f = byte(F_WRLCK, anfang);
  while (::fcntl(fd, F_OFD_GETLK, &f) != 0)
    if (errno != EINTR) return false;
  return f.l_type != F_UNLCK;
}

[[noreturn]] void belegt_melden() {
  throw DatenbankFehler(DatenbankFehler::Art::Belegt,
                        QStringLiteral("Die Datenbank wird gerade von einem anderen Arbeitsplatz benutzt. Bitte "
                                       "versuchen Sie es noch einmal."));
}

// Short at first, so that a place let go at once is taken at once; never long, for
// every look at a lock on a share is a round trip to the server.
void warten(std::chrono::milliseconds& pause) {
  std::this_thread::sleep_for(pause);
  pause = std::min(pause * 2, std::chrono::milliseconds(8));
}

// Wakes a waiting writer when the place before it is let go: a thread of its own
// blocks on that place through an open of its own, which the kernel (or the share's
// client) grants the moment the writer before lets go. A writer that gives up leaves
// the thread behind; it ends as soon as the place is free.
struct Wecker {
  std::mutex m;
  std::condition_variable cv;
  bool frei = false;
};

std::shared_ptr<Wecker> Vorgaenger_abwarten(const QString& datei, off_t stelle) {
  auto w = std::make_shared<Wecker>();
  const int fd = ::open(QFile::encodeName(datei).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return w; // the look at the lock alone then decides
  std::thread([w, fd, stelle] {
    if (sperren(fd, F_OFD_SETLKW, F_WRLCK, stelle) == 0) sperren(fd, F_OFD_SETLK, F_UNLCK, stelle);
    ::close(fd);
    {
      const std::lock_guard<std::mutex> l(w->m);
      w->frei = true;
    }
    w->cv.notify_all();
  }).detach();
  return w;
}

} // namespace

Schreibreihe::Schreibreihe(QString datenbankpfad) : pfad_(std::move(datenbankpfad)) {}

Schreibreihe::~Schreibreihe() {
  verlassen();
  if (fd_ >= 0) ::close(fd_);
}

std::chrono::milliseconds Schreibreihe::stillstand() { return stillstand_zeit(); }

void Schreibreihe::stillstand_vorgeben(std::chrono::milliseconds zeit) {
  stillstand_zeit() = zeit.count() > 0 ? zeit : Stillstand_vorgabe;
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

int Schreibreihe::wartende_vor(int64_t nummer) const {
  int n = 0;
  for (int64_t k = nummer - 1; k >= 0 && k > nummer - Plaetze && belegt(fd_, platz(k)); --k) ++n;
  return n;
}

void Schreibreihe::einreihen() {
  if (nummer_ >= 0 || !oeffnen()) return;
  auto seit = std::chrono::steady_clock::now();
  auto pause = std::chrono::milliseconds(1);
  const auto stillgestanden = [&seit] { return std::chrono::steady_clock::now() - seit > stillstand(); };
  // Draw a number and take its place under the counter's lock, so that the next one
  // drawn finds this place held.
  for (;;) {
    const int grund = sperren(fd_, F_OFD_SETLK, F_WRLCK, Zaehlersperre);
    if (grund == 0) {
      unsigned char roh[8] = {};
      int64_t nummer = 0;
      if (::pread(fd_, roh, sizeof roh, 0) == static_cast<ssize_t>(sizeof roh))
        for (int i = 7; i >= 0; --i) nummer = (nummer << 8) | roh[i];
      nummer = std::max<int64_t>(nummer, 0);
      const int frei = sperren(fd_, F_OFD_SETLK, F_WRLCK, platz(nummer));
      if (frei == 0) {
        for (int i = 0; i < 8; ++i) roh[i] = static_cast<unsigned char>((nummer + 1) >> (8 * i));
        const bool geschrieben = ::pwrite(fd_, roh, sizeof roh, 0) == static_cast<ssize_t>(sizeof roh);
        sperren(fd_, F_OFD_SETLK, F_UNLCK, Zaehlersperre);
        if (!geschrieben) {
          sperren(fd_, F_OFD_SETLK, F_UNLCK, platz(nummer));
          return;
        }
        nummer_ = nummer;
        break;
      }
      sperren(fd_, F_OFD_SETLK, F_UNLCK, Zaehlersperre);
    } else if (grund != EAGAIN && grund != EACCES) {
      return; // locks that do not work here were refused when the folder was entered
    }
    if (stillgestanden()) belegt_melden();
    warten(pause);
  }
  // Wait for the writer before; a writer that died has let go of its place.
  if (nummer_ == 0 || !belegt(fd_, platz(nummer_ - 1))) return;
  const auto wecker = Vorgaenger_abwarten(pfad_ + QStringLiteral(".reihe.lck"), platz(nummer_ - 1));
  seit = std::chrono::steady_clock::now();
  int vor = Plaetze;
  auto gezaehlt = seit;
  for (;;) {
    {
      std::unique_lock<std::mutex> l(wecker->m);
      // Woken at once when the place is let go on this machine; the look at the lock
      // in between covers shares whose clients are slow to pass a blocked lock on.
      if (wecker->cv.wait_for(l, std::chrono::milliseconds(10), [&] { return wecker->frei; })) return;
    }
    if (!belegt(fd_, platz(nummer_ - 1))) return;
    const auto jetzt = std::chrono::steady_clock::now();
    if (jetzt - gezaehlt > std::chrono::milliseconds(250)) {
      // The queue moves as long as fewer writers stand ahead than last time.
      gezaehlt = jetzt;
      if (const int n = wartende_vor(nummer_); n < vor) {
        vor = n;
        seit = jetzt;
      }
    }
    if (stillgestanden()) {
      verlassen();
      belegt_melden();
    }
  }
}

void Schreibreihe::verlassen() {
  if (nummer_ < 0) return;
  sperren(fd_, F_OFD_SETLK, F_UNLCK, platz(nummer_));
  nummer_ = -1;
}

} // namespace velkaro

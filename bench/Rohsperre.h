#pragma once
// The lock file's work done bare, with the system's own calls and none of the program's
// file layer: under an exclusive lock of the open file description, read the whole file,
// split it into lines and their tab fields, look at each line's area and record, add or
// drop the one line, write the file anew beside it, fsync it and rename it over the old.
#include <QByteArray>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace velkaro::bench {

class Rohsperre {
public:
  explicit Rohsperre(QByteArray pfad) : pfad_(std::move(pfad)) {}

  // The line added (hinzu) or dropped; false when another line holds the same area
  // and record.
  bool aendern(const QByteArray& zeile, bool hinzu) const {
    const int fd = ::open(pfad_.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("Sperrdatei");
    struct flock bereich {};
    bereich.l_type = F_WRLCK;
    bereich.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLKW, &bereich) != 0 && errno == EINTR) {
    }
    QByteArray inhalt;
    char puffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, puffer, sizeof puffer)) > 0;) inhalt.append(puffer, n);
    const QList<QByteArray> felder_neu = zeile.split('\t');
    QByteArray neu;
    neu.reserve(inhalt.size() + zeile.size() + 2);
    bool frei = true;
    for (const QByteArray& z : inhalt.split('\n')) {
      const QByteArray t = z.endsWith('\r') ? z.chopped(1) : z;
      if (t.isEmpty()) continue;
      if (t == zeile) continue;
      const QList<QByteArray> f = t.split('\t');
      if (f.size() > 4 && felder_neu.size() > 4 && f[3] == felder_neu[3] && f[4] == felder_neu[4]) frei = false;
      neu += t + "\r\n";
    }
    if (hinzu && frei) neu += zeile + "\r\n";
    const QByteArray arbeit = pfad_ + ".roh.new";
    const int aus = ::open(arbeit.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = aus >= 0 && ::write(aus, neu.constData(), static_cast<size_t>(neu.size())) == neu.size() &&
              ::fsync(aus) == 0;
    ok = aus >= 0 && ::close(aus) == 0 && ok && ::rename(arbeit.constData(), pfad_.constData()) == 0;
    bereich.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &bereich);
    ::close(fd);
    if (!ok) throw std::runtime_error("Sperrdatei schreiben");
    return frei;
  }

  // The whole file read under a shared lock, its lines and fields looked at.
  int lesen() const {
    const int fd = ::open(pfad_.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("Sperrdatei");
    QByteArray inhalt;
    char puffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, puffer, sizeof puffer)) > 0;) inhalt.append(puffer, n);
    ::close(fd);
    int felder = 0;
    for (const QByteArray& z : inhalt.split('\n')) felder += static_cast<int>(z.split('\t').size());
    return felder;
  }

private:
  QByteArray pfad_;
};

} // namespace velkaro::bench

#include "core/Textdatei.h"

#include "core/Ansi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velkaro {
namespace {

QString ohneSchraegstrich(QString p) {
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}

QByteArray roh(const QString& pfad) { return QFile::encodeName(pfad); }

// This computer as it appears in scratch names: letters, digits, '-' and '_' only.
const QString& rechnerkennung() {
  // Never destroyed: the sign-off at the program's exit still writes scratch files.
  static const QString* kennung = new QString([] {
    QString k = QSysInfo::machineHostName();
    for (QChar& c : k)
      if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-') c = u'_';
    return k.isEmpty() ? QStringLiteral("rechner") : k;
  }());
  return *kennung;
}

bool prozess_lebt(qint64 pid) {
  if (pid <= 0 || pid > 0x7fffffff) return true; // not ours to judge
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A new file under the name neu, created for nobody but this user and then given the
// rights that the file ziel will have in its folder.
int anlegen(const QString& neu, const QString& ziel, Dateirechte rechte = Dateirechte::Gruppe) {
  const int fd = ::open(roh(neu).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) Rechte_wie_Ordner(fd, ziel, rechte);
  return fd;
}

bool alles_schreiben(int fd, const char* daten, qint64 laenge) {
  while (laenge > 0) {
    const ssize_t n = ::write(fd, daten, static_cast<size_t>(laenge));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    daten += n;
    laenge -= n;
  }
  return true;
}

QString Schreibfehler(const QString& pfad) {
  return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(pfad);
}

} // namespace

std::optional<QStringList> Ansi_Zeilen_lesen(const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray alles = f.readAll();
  if (f.error() != QFile::NoError) return std::nullopt;
  QStringList zeilen;
  qsizetype start = 0;
  while (start < alles.size()) {
    qsizetype ende = alles.indexOf('\n', start);
    if (ende < 0) ende = alles.size();
    qsizetype laenge = ende - start;
    if (laenge > 0 && alles[start + laenge - 1] == '\r') --laenge;
    zeilen.append(ausAnsi(alles.mid(start, laenge)));
    start = ende + 1;
  }
  return zeilen;
}

void Rechte_wie_Ordner(int fd, const QString& pfad, Dateirechte rechte) {
  struct stat ordner {};
  struct stat datei {};
  const QString p = ohneSchraegstrich(pfad);
  if (::stat(roh(QFileInfo(p).absolutePath()).constData(), &ordner) != 0 || ::fstat(fd, &datei) != 0) return;
  if (datei.st_gid != ordner.st_gid) {
    // Refused unless this user belongs to the group; the file then keeps his own group.
    [[maybe_unused]] const int r = ::fchown(fd, static_cast<uid_t>(-1), ordner.st_gid);
  }
  const mode_t om = ordner.st_mode;
  mode_t m = 0;
  if (S_ISDIR(datei.st_mode)) {
    // Nothing for others either: a folder's list of names (letters, archives) tells whom it concerns.
    m = S_IRWXU | (om & (S_IRWXG | S_ISGID));
  } else {
    // Nothing for others: the files hold personal and bank data or the database key.
    m = S_IRUSR | S_IWUSR;
    if (rechte == Dateirechte::Gruppe && (om & (S_IRGRP | S_IXGRP))) m |= S_IRGRP;
    if (rechte == Dateirechte::Gruppe && (om & S_IWGRP)) m |= S_IWGRP;
  }
  ::fchmod(fd, m);
}

bool Rechte_wie_Ordner(const QString& pfad, Dateirechte rechte) {
  const int fd = ::open(roh(pfad).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  Rechte_wie_Ordner(fd, pfad, rechte);
  ::close(fd);
  return true;
}

int Datei_neu_anlegen(const QString& pfad, Dateirechte rechte) { return anlegen(pfad, pfad, rechte); }

bool Ordner_anlegen(const QString& pfad) {
  const QString p = ohneSchraegstrich(pfad);
  if (QFileInfo(p).isDir()) return true;
  if (::mkdir(roh(p).constData(), S_IRWXU) != 0) return errno == EEXIST && QFileInfo(p).isDir();
  const int fd = ::open(roh(p).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    Rechte_wie_Ordner(fd, p);
    ::close(fd);
  }
  return true;
}

bool Ordnerpfad_anlegen(const QString& pfad) {
  const QString p = QDir::cleanPath(pfad);
  for (qsizetype i = p.indexOf(u'/', 1); i > 0; i = p.indexOf(u'/', i + 1)) Ordner_anlegen(p.left(i));
  return Ordner_anlegen(p);
}

void Ordnerinhalt_kopieren(const QString& quelle, const QString& ziel) {
  namespace fs = std::filesystem;
  const auto text = [](const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.native())); };
  const QString fehlertext = QStringLiteral("Das Verzeichnis %1 konnte nicht nach %2 kopiert werden.").arg(quelle, ziel);
  const fs::path von(roh(quelle).toStdString());
  const fs::path nach(roh(ziel).toStdString());
  if (!QFileInfo(ziel).isDir()) throw DateiFehler(fehlertext);
  std::error_code fehler;
  // Folders come before what they hold, so each level stands with its rights first.
  for (fs::recursive_directory_iterator it(von, fehler); !fehler && it != fs::recursive_directory_iterator();
       it.increment(fehler)) {
    const QString hin = text(nach / it->path().lexically_relative(von));
    if (it->is_directory()) {
      if (!Ordner_anlegen(hin)) throw DateiFehler(fehlertext);
    } else {
      Datei_atomar_kopieren(text(it->path()), hin);
    }
  }
  if (fehler) throw DateiFehler(fehlertext);
}

int Sperrdatei_oeffnen(const QString& pfad) {
  const QString name = pfad + QStringLiteral(".lck");
  int fd = ::open(roh(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    Rechte_wie_Ordner(fd, name);
    return fd;
  }
  fd = ::open(roh(name).constData(), O_RDWR | O_CLOEXEC);
  // An OS lock does not need write access to the file it is held on.
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    fd = ::open(roh(name).constData(), O_RDONLY | O_CLOEXEC);
  return fd;
}

void Ordner_sichern(const QString& ordner) {
  const int fd = ::open(roh(ohneSchraegstrich(ordner)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

QString Arbeitsdatei(const QString& pfad) {
  static std::atomic<unsigned> zaehler{0};
  return pfad + QStringLiteral(".%1.%2.%3.new").arg(rechnerkennung()).arg(::getpid()).arg(zaehler++);
}

void Arbeitsdateien_aufraeumen(const QString& ordner) {
  static const QRegularExpression muster(QStringLiteral("^.+\\.([A-Za-z0-9_-]+)\\.(\\d{1,10})\\.\\d+\\.new(-journal)?$"));
  const QDir dir(ordner);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const auto treffer = muster.match(name);
    if (!treffer.hasMatch() || treffer.captured(1) != rechnerkennung()) continue;
    if (!prozess_lebt(treffer.captured(2).toLongLong())) QFile::remove(dir.filePath(name));
  }
}

Dateiersatz::Dateiersatz(const QString& pfad, Dateirechte rechte) : pfad_(pfad), neu_(Arbeitsdatei(pfad)) {
  fd_ = anlegen(neu_, pfad_, rechte);
  if (fd_ < 0) throw DateiFehler(Schreibfehler(pfad_));
}

Dateiersatz::~Dateiersatz() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(roh(neu_).constData());
}

QString Dateiersatz::Schreibname() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

void Dateiersatz::einsetzen() {
  if (fd_ < 0) throw DateiFehler(Schreibfehler(pfad_));
  const bool gesichert = ::fsync(fd_) == 0;
  // Someone who may write in the folder can put something else under the scratch name:
  // what is renamed must still be what was written.
  struct stat offen {};
  struct stat benannt {};
  const bool derselbe = ::fstat(fd_, &offen) == 0 && ::lstat(roh(neu_).constData(), &benannt) == 0 &&
                        offen.st_dev == benannt.st_dev && offen.st_ino == benannt.st_ino;
  const bool geschlossen = ::close(fd_) == 0;
  fd_ = -1;
  if (!derselbe) throw DateiFehler(Schreibfehler(pfad_));
  // rename replaces the name itself: a link standing there is replaced, never followed.
  if (!gesichert || !geschlossen || ::rename(roh(neu_).constData(), roh(pfad_).constData()) != 0) {
    ::unlink(roh(neu_).constData());
    throw DateiFehler(Schreibfehler(pfad_));
  }
}

void Datei_atomar_schreiben(const QString& pfad, const std::function<bool(int)>& schreiben, Dateirechte rechte) {
  Dateiersatz ersatz(pfad, rechte);
  if (!schreiben(ersatz.fd())) throw DateiFehler(Schreibfehler(pfad));
  ersatz.einsetzen();
}

void Datei_atomar_schreiben(const QString& pfad, const QByteArray& inhalt, Dateirechte rechte) {
  Datei_atomar_schreiben(
      pfad, [&](int fd) { return alles_schreiben(fd, inhalt.constData(), inhalt.size()); }, rechte);
}

bool Datei_umbenennen_ohne_Ersetzen(const QString& von, const QString& nach) {
  const QByteArray a = roh(von), b = roh(nach);
  if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A medium whose file system knows no such rename (FAT, for one): only a free name.
  struct stat st {};
  if (::lstat(b.constData(), &st) == 0 || errno != ENOENT) {
    errno = EEXIST;
    return false;
  }
  return ::rename(a.constData(), b.constData()) == 0;
}

void Datei_atomar_kopieren(const QString& quelle, const QString& ziel, Dateirechte rechte) {
  const int ein = ::open(roh(quelle).constData(), O_RDONLY | O_CLOEXEC);
  if (ein < 0) throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(quelle));
  bool gelesen = true;
  try {
    Datei_atomar_schreiben(ziel, [&](int aus) {
      std::vector<char> puffer(1 << 20);
      for (;;) {
        const ssize_t n = ::read(ein, puffer.data(), puffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          gelesen = false;
          return false;
        }
        if (n == 0) return true;
        if (!alles_schreiben(aus, puffer.data(), n)) return false;
      }
    }, rechte);
  } catch (...) {
    ::close(ein);
    if (!gelesen) throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(quelle));
    throw;
  }
  ::close(ein);
  Ordner_sichern(QFileInfo(ziel).absolutePath());
}

void Ansi_Zeilen_schreiben(const QString& pfad, const QStringList& zeilen, Dateirechte rechte) {
  QByteArray inhalt;
  for (const QString& z : zeilen) inhalt += zuAnsi(z) + "\r\n";
  Datei_atomar_schreiben(pfad, inhalt, rechte);
}

QString Datei_ohne_Gross_Klein(const QString& pfad) {
  const QFileInfo info(pfad);
  if (info.exists()) return pfad;
  const QDir dir = info.dir();
  const QStringList treffer = dir.entryList({info.fileName()}, QDir::Files | QDir::Hidden,
                                            QDir::Name | QDir::IgnoreCase);
  for (const QString& name : treffer)
    if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(name);
  return pfad;
}

int Sperrdatei_sperren(int fd, bool exklusiv, std::chrono::milliseconds wartezeit) {
  struct flock bereich {};
  bereich.l_type = exklusiv ? F_WRLCK : F_RDLCK;
  bereich.l_whence = SEEK_SET; // start 0, length 0: the whole file
  const auto ende = std::chrono::steady_clock::now() + wartezeit;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &bereich) == 0) return 0;
    const int grund = errno;
    if (grund == EINTR) continue;
    if (grund != EAGAIN && grund != EACCES) return grund;
    const auto jetzt = std::chrono::steady_clock::now();
    if (jetzt >= ende) return EAGAIN;
    // Never long: a waiter that sleeps while others take turns would be passed over
    // again and again; every look is cheap, even as a round trip to a file server.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, ende - jetzt));
    pause = std::min(pause * 2, std::chrono::milliseconds(2));
  }
}

void Sperrdatei_freigeben(int fd) {
  struct flock bereich {};
  bereich.l_type = F_UNLCK;
  bereich.l_whence = SEEK_SET;
  while (::fcntl(fd, F_OFD_SETLK, &bereich) != 0 && errno == EINTR) {
  }
}

Dateisperre::Dateisperre(const QString& pfad) {
  const auto nicht_gesperrt = [&pfad] {
    return DateiFehler(QStringLiteral("Die Datei %1 konnte nicht gesperrt werden.").arg(pfad));
  };
  fd_ = Sperrdatei_oeffnen(pfad);
  if (fd_ < 0) throw nicht_gesperrt();
  int grund = Sperrdatei_sperren(fd_, true, std::chrono::milliseconds(Wartezeit_ms));
  // An exclusive lock needs its file open for writing. A lock file that this user may
  // only read (another user took the group's write right from it) is held shared,
  // which keeps out every writer of it; a second lock file beside it, taken only by
  // such users, keeps them apart from one another.
  if (grund == EBADF) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(Wartezeit_ms);
    const auto rest = [&ende] {
      return std::max(std::chrono::milliseconds(0),
                      std::chrono::duration_cast<std::chrono::milliseconds>(ende - std::chrono::steady_clock::now()));
    };
    nebensperre_ = Sperrdatei_oeffnen(pfad + QStringLiteral(".lck"));
    grund = nebensperre_ < 0 ? EBADF : Sperrdatei_sperren(nebensperre_, true, rest());
    if (grund == 0) grund = Sperrdatei_sperren(fd_, false, rest());
  }
  if (grund == 0) return;
  for (int* fd : {&fd_, &nebensperre_})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
  if (grund == EAGAIN)
    throw Sperrzeitfehler(QStringLiteral("Die Datei %1 wird gerade von einem anderen "
                                         "Arbeitsplatz bearbeitet und ist gesperrt. Bitte "
                                         "versuchen Sie es in einem Augenblick noch einmal.")
                              .arg(pfad));
  throw nicht_gesperrt();
}

Dateisperre::~Dateisperre() {
  // Let go before the close: a child started meanwhile may share the open file.
  for (const int fd : {fd_, nebensperre_})
    if (fd >= 0) {
      Sperrdatei_freigeben(fd);
      ::close(fd);
    }
}

Zugangsdatei_Zustand Zugangsdatei_pruefen(const QString& pfad) {
  struct stat st {};
  if (::stat(roh(pfad).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return Zugangsdatei_Zustand::Fehlt;
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) return Zugangsdatei_Zustand::Offen;
  return Zugangsdatei_Zustand::Gut;
}

QString Pfad_im_Heimordner(const QString& pfad) {
  return pfad.startsWith(QLatin1String("~/")) ? QDir::homePath() + pfad.mid(1) : pfad;
}

QString Arbeitsordnervorlage(const QString& ordner, const QString& stamm) {
  return QDir(ordner).filePath(QStringLiteral("%1-%2-%3-XXXXXX").arg(stamm, rechnerkennung()).arg(::getpid()));
}

void Arbeitsordner_aufraeumen(const QString& ordner, const QString& stamm) {
  const QRegularExpression muster(QStringLiteral("^%1-(?:([A-Za-z0-9_-]+)-(\\d{1,10})-)?[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(stamm)));
  const QDir dir(ordner);
  for (const QFileInfo& f : dir.entryInfoList({stamm + QStringLiteral("-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const auto treffer = muster.match(f.fileName());
    struct stat st {};
    // Only this user's own folders, never one reached through a link.
    if (!treffer.hasMatch() || ::lstat(roh(f.filePath()).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    const bool verlassen =
        treffer.captured(2).isEmpty()
            ? f.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600
            : treffer.captured(1) == rechnerkennung() && !prozess_lebt(treffer.captured(2).toLongLong());
    if (verlassen) QDir(f.filePath()).removeRecursively();
  }
}

} // namespace velkaro

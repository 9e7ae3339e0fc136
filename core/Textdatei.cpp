#include "core/Textdatei.h"

#include "core/Ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velkaro {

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

void Datei_atomar_schreiben(const QString& pfad, const QByteArray& inhalt) {
  static std::atomic<unsigned> zaehler{0};
  const QString neu = pfad + QStringLiteral(".%1.%2.new").arg(::getpid()).arg(zaehler++);
  QFile f(neu);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(pfad));
  const bool ok = f.write(inhalt) == inhalt.size() && f.flush() && ::fsync(f.handle()) == 0;
  f.close();
  if (!ok || ::rename(QFile::encodeName(neu).constData(), QFile::encodeName(pfad).constData()) != 0) {
    QFile::remove(neu);
    throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(pfad));
  }
}

void Ansi_Zeilen_schreiben(const QString& pfad, const QStringList& zeilen) {
  QByteArray inhalt;
  for (const QString& z : zeilen) inhalt += zuAnsi(z) + "\r\n";
  Datei_atomar_schreiben(pfad, inhalt);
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

Dateisperre::Dateisperre(const QString& pfad) {
  const QByteArray name = QFile::encodeName(pfad + QStringLiteral(".lck"));
  fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0)
    throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht gesperrt werden.").arg(pfad));
  int r;
  while ((r = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (r != 0) {
    ::close(fd_);
    fd_ = -1;
    throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht gesperrt werden.").arg(pfad));
  }
}

Dateisperre::~Dateisperre() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

} // namespace velkaro

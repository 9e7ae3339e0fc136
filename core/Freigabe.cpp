#include "core/Freigabe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velkaro {
namespace {

std::optional<QString>& vorgabe() {
  static std::optional<QString> v;
  return v;
}

QString einhaengetabelle() {
  if (vorgabe()) return *vorgabe();
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(f.readAll());
}

// The kernel writes blanks, tabs, line feeds and backslashes in paths as \ and three
// octal digits.
QString entschluesseln(const QString& feld) {
  QByteArray roh = feld.toLocal8Bit(), aus;
  for (qsizetype i = 0; i < roh.size(); ++i) {
    const auto oktal = [&](qsizetype k) { return roh[k] >= '0' && roh[k] <= '7'; };
    if (roh[i] == '\\' && i + 3 < roh.size() && oktal(i + 1) && oktal(i + 2) && oktal(i + 3)) {
      aus += static_cast<char>((roh[i + 1] - '0') * 64 + (roh[i + 2] - '0') * 8 + (roh[i + 3] - '0'));
      i += 3;
    } else {
      aus += roh[i];
    }
  }
  return QString::fromLocal8Bit(aus);
}

bool enthaelt(const QString& punkt, const QString& pfad) {
  if (punkt == u"/") return pfad.startsWith(u'/');
  return pfad == punkt || pfad.startsWith(punkt + u'/');
}

// The nearest folder that exists, with its links resolved.
QString aufgeloest(const QString& ordner) {
  QString p = QDir::cleanPath(QFileInfo(ordner).absoluteFilePath());
  while (!QFileInfo::exists(p) && p != u"/") p = QFileInfo(p).path();
  const QString echt = QFileInfo(p).canonicalFilePath();
  return echt.isEmpty() ? p : echt;
}

const QString Nur_hier = QStringLiteral("; Dateisperren gelten dann nur auf diesem Rechner.");

} // namespace

std::optional<Einhaengung> Einhaengung_fuer(const QString& pfad, const QString& mountinfo) {
  std::optional<Einhaengung> beste;
  for (const QString& zeile : mountinfo.split(u'\n', Qt::SkipEmptyParts)) {
    // ID, parent, device, root, mount point, options, optional fields, "-", type,
    // source, options of the file system.
    const QStringList f = zeile.split(u' ', Qt::SkipEmptyParts);
    const qsizetype trenner = f.indexOf(QStringLiteral("-"), 6);
    if (f.size() < 6 || trenner < 0 || trenner + 2 >= f.size()) continue;
    Einhaengung e;
    e.einhaengepunkt = entschluesseln(f[4]);
    if (!enthaelt(e.einhaengepunkt, pfad)) continue;
    if (beste && beste->einhaengepunkt.size() > e.einhaengepunkt.size()) continue;
    e.typ = f[trenner + 1];
    e.quelle = entschluesseln(f[trenner + 2]);
    e.optionen = f[5].split(u',', Qt::SkipEmptyParts);
    if (trenner + 3 < f.size()) e.optionen += f[trenner + 3].split(u',', Qt::SkipEmptyParts);
    beste = e;
  }
  return beste;
}

std::optional<Sperrmangel> Sperrmangel_der(const Einhaengung& e) {
  const auto option = [&e](const QString& name) { return e.optionen.contains(name); };
  if (e.typ == u"fuse" || e.typ == u"fuseblk" || e.typ.startsWith(u"fuse.")) {
    return Sperrmangel{e.typ, QStringLiteral("ist als FUSE-Dateisystem (%1) eingebunden").arg(e.typ) + Nur_hier,
                       QStringLiteral("Binden Sie die Freigabe über NFS (Version 4.1 oder 4.2) oder über "
                                      "Samba/CIFS ein, nicht über sshfs oder ein anderes FUSE-Dateisystem.")};
  }
  if (e.typ == u"nfs" || e.typ == u"nfs4") {
    if (option(QStringLiteral("nolock")))
      return Sperrmangel{QStringLiteral("nolock"), QStringLiteral("ist mit der Option nolock eingehängt") + Nur_hier,
                         QStringLiteral("Hängen Sie die Freigabe ohne nolock ein (bei NFS Version 3 müssen dazu "
                                        "rpcbind und rpc.statd laufen) oder mit NFS Version 4.1 oder 4.2.")};
    for (const QString& o : e.optionen)
      if (o.startsWith(u"local_lock=") && o != u"local_lock=none")
        return Sperrmangel{o, QStringLiteral("ist mit der Option %1 eingehängt").arg(o) + Nur_hier,
                           QStringLiteral("Hängen Sie die Freigabe mit local_lock=none ein, der Voreinstellung.")};
  }
  if (e.typ == u"cifs" || e.typ == u"smb3") {
    if (option(QStringLiteral("nobrl")))
      return Sperrmangel{QStringLiteral("nobrl"),
                         QStringLiteral("ist mit der Option nobrl eingehängt; Bereichssperren werden dann nicht "
                                        "an den Server gegeben und gelten nur auf diesem Rechner."),
                         QStringLiteral("Hängen Sie die Freigabe ohne nobrl ein.")};
    if (option(QStringLiteral("cache=loose")))
      return Sperrmangel{QStringLiteral("cache=loose"),
                         QStringLiteral("ist mit der Option cache=loose eingehängt; Änderungen anderer "
                                        "Arbeitsplätze werden dann zu spät gesehen, auch unter einer Sperre."),
                         QStringLiteral("Hängen Sie die Freigabe mit cache=strict (der Voreinstellung) oder "
                                        "cache=none ein.")};
  }
  return std::nullopt;
}

QString Freigabe_pruefen(const QString& ordner) {
  const auto e = Einhaengung_fuer(aufgeloest(ordner), einhaengetabelle());
  if (!e) return {};
  const auto mangel = Sperrmangel_der(*e);
  if (!mangel) return {};
  return QStringLiteral("Der Ordner %1 liegt auf der Freigabe %2, eingehängt unter %3 (Dateisystem %4). Die "
                        "Freigabe %5 Zwei Arbeitsplätze könnten so zugleich dieselben Daten ändern; Buchungen "
                        "gingen verloren und die Datenbank würde beschädigt. Velkaro arbeitet deshalb nicht in "
                        "diesem Ordner.\n\n%6 Die README nennt im Abschnitt über Netzwerkfreigaben, was eine "
                        "Freigabe sicher macht.")
      .arg(QDir::toNativeSeparators(ordner), e->quelle, e->einhaengepunkt, e->typ, mangel->grund, mangel->abhilfe);
}

void Einhaengetabelle_vorgeben(std::optional<QString> mountinfo) { vorgabe() = std::move(mountinfo); }

} // namespace velkaro

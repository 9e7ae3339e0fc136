#include "core/Datenbankschaden.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <sys/stat.h>

namespace velkaro {
namespace {

bool Einrichtungsdatenbank(const QString& datenbank) {
  return QFileInfo(datenbank).fileName().compare(QStringLiteral("velkaro.mdb"), Qt::CaseInsensitive) == 0;
}

QString Pruefdatei(const QString& datenbank) {
  // Always written by the program under this name: looked up as it is, one stat a write.
  return QFileInfo(datenbank).absolutePath() + u'/' + QString::fromLatin1(Pruefdatum_Datei);
}

QString Schluessel(const QString& datenbank) { return QFileInfo(datenbank).absoluteFilePath(); }

// Findings of this process, also where the file could not be written.
std::map<QString, QStringList>& vermerkt() {
  static std::map<QString, QStringList> m;
  return m;
}

// The file as last read, so that a write costs one stat while it is unchanged.
struct Gelesen {
  dev_t geraet = 0;
  ino_t knoten = 0;
  off_t groesse = -1;
  timespec zeit{};
  std::optional<Pruefstand> stand;
};
std::map<QString, Gelesen>& gelesen() {
  static std::map<QString, Gelesen> m;
  return m;
}

std::optional<Pruefstand> Datei_lesen(const QString& datei) {
  struct stat st {};
  if (::stat(QFile::encodeName(datei).constData(), &st) != 0) {
    gelesen().erase(datei);
    return std::nullopt;
  }
  Gelesen& g = gelesen()[datei];
  if (g.groesse == st.st_size && g.geraet == st.st_dev && g.knoten == st.st_ino &&
      g.zeit.tv_sec == st.st_mtim.tv_sec && g.zeit.tv_nsec == st.st_mtim.tv_nsec)
    return g.stand;
  g = Gelesen{st.st_dev, st.st_ino, st.st_size, st.st_mtim, std::nullopt};
  if (const auto zeilen = Ansi_Zeilen_lesen(datei); zeilen && !zeilen->isEmpty()) {
    Pruefstand s{zeilen->front().trimmed(), {}};
    for (qsizetype i = 1; i < zeilen->size(); ++i)
      if (!zeilen->at(i).trimmed().isEmpty()) s.befund << zeilen->at(i);
    g.stand = s;
  }
  return g.stand;
}

QString Tag() { return G.Tagesdatum.isEmpty() ? QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) : G.Tagesdatum; }

// False when the file could not be written (or the database is no facility's).
bool Datei_schreiben(const QString& datenbank, const QStringList& befund) {
  if (!Einrichtungsdatenbank(datenbank)) return false;
  try {
    Ansi_Zeilen_schreiben(Pruefdatei(datenbank), QStringList{Tag()} + befund);
    return true;
  } catch (const Fehler&) {
    return false;
  }
}

} // namespace

std::optional<Pruefstand> Pruefstand_lesen(const QString& datenbank) {
  if (!Einrichtungsdatenbank(datenbank)) return std::nullopt;
  return Datei_lesen(Pruefdatei(datenbank));
}

QStringList Schadensbefund(const QString& datenbank) {
  const QString k = Schluessel(datenbank);
  if (const auto it = vermerkt().find(k); it != vermerkt().end() && !it->second.isEmpty()) return it->second;
  if (const auto stand = Pruefstand_lesen(k)) return stand->befund;
  return {};
}

void Schaden_vermerken(const QString& datenbank, const QStringList& befund) {
  QStringList b;
  // One finding per line, as the file keeps them.
  for (const QString& zeile : befund) b << zeile.simplified();
  if (b.isEmpty()) b << QStringLiteral("Die Datei ist beschädigt.");
  const QString k = Schluessel(datenbank);
  // The facility's file is what every workstation goes by; this process keeps a finding
  // itself only where that file is not (or cannot be) written. The same finding met
  // again by the next statement rewrites nothing.
  if (const auto stand = Pruefstand_lesen(k); stand && stand->befund == b) return;
  if (!Datei_schreiben(k, b)) vermerkt()[k] = b;
}

void Pruefung_bestanden(const QString& datenbank) {
  const QString k = Schluessel(datenbank);
  vermerkt().erase(k);
  // Then the next sign-on checks once more.
  Datei_schreiben(k, {});
}

namespace {
// What a finding means and what to do, after the sentence that says where it came from.
QString Schadensrat(const QString& datenbank) {
  return QStringLiteral("Solange sie beschädigt ist, "
                        "wird nichts in sie geschrieben: keine Buchung, kein Lastschrifteinzug, keine Verbuchung, "
                        "keine andere Änderung und kein Programmupdate, damit nichts in die beschädigte Datei "
                        "gebucht wird. Bitte lassen Sie Velkaro an allen anderen Arbeitsplätzen beenden und "
                        "reparieren Sie die Datenbank im Menü \"Datenbank\" unter \"Datenbanktools\" mit "
                        "\"Datenbank reparieren\". Besteht der Schaden danach fort, spielen Sie die letzte "
                        "Sicherung der Datenbank ein (%1 oder %2 im Ordner %3 oder die Sicherung des letzten "
                        "Updates im Ordner \"sicherung\").")
      .arg(QString::fromLatin1(Sicherung_Reparatur), QString::fromLatin1(Sicherung_Komprimierung),
           QFileInfo(datenbank).absolutePath());
}
} // namespace

QString Datenbank_Schadensmeldung(const QString& datenbank, const QStringList& befund) {
  return QStringLiteral("Die Prüfung der Datenbank %1 hat Schäden gefunden:\n\n%2\n\n").arg(datenbank, befund.join(u'\n')) +
         Schadensrat(datenbank);
}

QString Lese_Schadensmeldung(const QString& datenbank, const QString& befund, bool beim_Schreiben) {
  return QStringLiteral("Beim Lesen der Datenbank %1 wurde ein Schaden gefunden:\n\n%2\n\n").arg(datenbank, befund) +
         (beim_Schreiben ? QStringLiteral("Es wurde nichts gespeichert.\n\n") : QString()) + Schadensrat(datenbank);
}

QString Erste_Seite_beschaedigt() {
  return QStringLiteral("Die Datei lässt sich mit dem Datenbankpasswort der Installation nicht öffnen: ihre erste "
                        "Seite ist beschädigt, oder sie ist keine Datenbank dieser Installation.");
}

void Schreiben_bei_Schaden_verweigern(const QString& datenbank) {
  const QStringList befund = Schadensbefund(datenbank);
  if (befund.isEmpty()) return;
  // Found by a check or met by a statement of any workstation: the text names neither.
  throw DatenbankFehler(DatenbankFehler::Art::Beschaedigt,
                        QStringLiteral("Es wurde nichts gespeichert.\n\nDie Datenbank %1 ist beschädigt:\n\n%2\n\n")
                                .arg(datenbank, befund.join(u'\n')) +
                            Schadensrat(datenbank));
}

} // namespace velkaro

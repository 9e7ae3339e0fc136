#include "updater/Schluesselwechsel.h"

#include "core/Benutzerdatei.h"
#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/Zugang.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace velkaro::update {
namespace {

// The new key of a change that was begun, wrapped under the old key: whoever reads the
// old one can read every database until the change ends anyway, and a new run finds
// the key the files already re-keyed hold.
const QString Abschnitt = QStringLiteral("Datenbank");
const QString Begonnen = QStringLiteral("Neuer_Schluessel");
const QString Bindung = QStringLiteral("Umstellung");

bool oeffnet(const QString& pfad, const QString& schluessel) {
  bool ok = false;
  try {
    auto db = Datenbank::oeffnen(pfad, schluessel);
    Abfrage q(*db, QStringLiteral("SELECT count(*) FROM sqlite_master;"));
    ok = q.naechste();
  } catch (const Fehler&) {
    ok = false;
  }
  Datenbank::schliessen(pfad);
  return ok;
}

// Re-keys one file through a scratch file beside it that takes its name in one rename,
// once it holds every row and is sound: a kill leaves the old file or the new one.
void umschluesseln(const QString& pfad, const QString& alt, const QString& neu) {
  // No workstation writes while the file is copied.
  Wartungssperre exklusiv(pfad, 3);
  if (!exklusiv.erhalten())
    throw DateiFehler(QStringLiteral("Die Datenbank %1 wird von angemeldeten Anwendern benutzt.").arg(pfad));
  Datenbank_umschreiben(
      pfad, alt, neu,
      QStringLiteral("Die neu verschlüsselte Datenbank %1 ist unvollständig; die bisherige bleibt.").arg(pfad));
}

// Every database file of the installation: the facilities' databases and every copy
// kept below them (backups, the states before compaction and repair). The registrations
// databases have no key.
QStringList datenbankdateien() {
  QStringList dateien;
  static const QRegularExpression mdb(QStringLiteral("\\.mdb$"), QRegularExpression::CaseInsensitiveOption);
  for (int i = 0; i <= 10; ++i) {
    const QString ordner = G.Programmordner + Einrichtungsname(i);
    if (!QFileInfo(ordner).isDir()) continue;
    QDirIterator it(ordner, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString pfad = it.next();
      const QString name = QFileInfo(pfad).fileName();
      if (!mdb.match(name).hasMatch() || QFileInfo(pfad).isSymLink()) continue;
      if (name.compare(QLatin1String(Anmeldedatenbank_Datei), Qt::CaseInsensitive) == 0) continue;
      dateien << pfad;
    }
  }
  dateien.sort();
  return dateien;
}

QString beschreibung(const Benutzertabelle& t, int i) {
  return QStringLiteral("%1 (Stufe %2)").arg(t.Namen[i][1]).arg(t.Ebenen[i]);
}

} // namespace

bool Darf_umstellen(const Benutzertabelle& t, int nummer) { return nummer == 0 || Verwaltet_alle(t, nummer); }

QStringList Ohne_Zugang_nach_Umstellung(const Benutzertabelle& t, int nummer) {
  QStringList namen;
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i) {
    if (i == nummer || t.Namen[i][1].trimmed().isEmpty()) continue;
    const QString& kennwort = t.Namen[i][2];
    if (kennwort.isEmpty() || Ist_Kennworthash(kennwort)) namen << beschreibung(t, i);
  }
  return namen;
}

std::optional<QString> Begonnener_Schluessel() {
  const QString klar = Klares_Installationskennwort(G.Programmordner);
  const QString verpackt = INI_lesen(Abschnitt, Begonnen, {}, Installationsdatei());
  if (klar.isEmpty() || verpackt.isEmpty()) return std::nullopt;
  return Schluessel_auspacken(verpackt, klar, Bindung);
}

QString Schluessel_umstellen(int nummer, const QString& kennwort, const std::function<void(const QString&)>& schritt) {
  const QString ini = Installationsdatei();
  const QString alt = Klares_Installationskennwort(G.Programmordner);
  if (alt.isEmpty()) throw Fehler(QStringLiteral("Der Datenbankschlüssel steht nicht mehr lesbar in Installation.ini."));
  DB_Seitengroesse_einstellen(ini);
  QString neu = Begonnener_Schluessel().value_or(QString());
  if (neu.isEmpty()) {
    neu = Schluessel_erzeugen();
    INI_schreiben(Abschnitt, Begonnen, Schluessel_verpacken(neu, alt, Bindung), ini);
  }
  if (schritt) schritt(QStringLiteral("Neuer Datenbankschlüssel vorgemerkt."));
  Datenbank::alle_schliessen();
  for (const QString& pfad : datenbankdateien()) {
    if (oeffnet(pfad, neu)) continue;
    // A file that opens with neither key is no database of this installation's key.
    if (!oeffnet(pfad, alt)) continue;
    umschluesseln(pfad, alt, neu);
    if (schritt) schritt(QStringLiteral("Neu verschlüsselt: %1").arg(QDir(G.Programmordner).relativeFilePath(pfad)));
  }
  // The new key for the login that made the change and for every readable password;
  // every other wrapped key holds the old one and goes.
  Benutzertabelle t;
  int fehlgeschlagen = 0;
  Benutzer_lesen(t, fehlgeschlagen);
  std::map<int, QStringList> schluessel;
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i) {
    const QString& gespeichert = t.Namen[i][2];
    if (i == nummer)
      schluessel[i] = {Benutzerschluessel_verpacken(neu, kennwort, i)};
    else if (!t.Namen[i][1].trimmed().isEmpty() && !gespeichert.isEmpty() && !Ist_Kennworthash(gespeichert))
      schluessel[i] = {Benutzerschluessel_verpacken(neu, gespeichert, i)};
    else
      schluessel[i] = {};
  }
  Benutzerschluessel_setzen(schluessel);
  Wartungsschluessel_setzen(nummer == 0 ? kennwort : QString(), neu);
  Installationskennwort_merken(G.Programmordner, neu);
  if (schritt) schritt(QStringLiteral("Neuer Datenbankschlüssel hinterlegt."));
  return neu;
}

void Umstellung_abschliessen() {
  Klares_Installationskennwort_entfernen(G.Programmordner);
  INI_entfernen(Abschnitt, Begonnen, Installationsdatei());
}

QString Notfallschluessel_text(const QString& schluessel) {
  QStringList gruppen;
  for (qsizetype i = 0; i < schluessel.size(); i += 5) gruppen << schluessel.mid(i, 5);
  return gruppen.join(u' ');
}

QString Notfallschluessel_lesen(const QString& text) {
  QString s = text;
  s.remove(QRegularExpression(QStringLiteral("\\s")));
  return s;
}

QString Notfallschluessel_Hinweis(const QString& schluessel) {
  return QStringLiteral(
             "Der Schlüssel der Datenbanken dieser Installation ist der folgende Notfallschlüssel. Bitte schreiben "
             "Sie ihn ab oder drucken Sie ihn aus und bewahren Sie ihn getrennt von der Installation "
             "auf (nicht im Installationsordner):\n\n%1\n\nGehen die Schlüsseldateien (schluessel.dat und der "
             "Wartungszugang in Installation.ini) verloren, stellt der Administrator den Zugang damit wieder "
             "her: velkaro-einrichten INSTALLATIONSORDNER --wartung NAME --notfallschluessel. Der "
             "Notfallschlüssel wird nirgends gespeichert und nicht noch einmal angezeigt.")
      .arg(Notfallschluessel_text(schluessel));
}

bool Schluessel_oeffnet(const QString& schluessel) {
  for (int i = 0; i <= 10; ++i) {
    const QString pfad =
        Datei_ohne_Gross_Klein(G.Programmordner + Einrichtungsname(i) + QStringLiteral("/velkaro.mdb"));
    if (QFileInfo(pfad).isFile()) return oeffnet(pfad, schluessel);
  }
  return false;
}

} // namespace velkaro::update

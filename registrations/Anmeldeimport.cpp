#include "registrations/Anmeldeimport.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "core/Textdatei.h"
#include "core/Zahlwert.h"
#include "registrations/Anmeldedaten.h"
#include "registrations/CEncodedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <utility>

namespace velkaro {

const QString Anmeldekopf_Dienst = QStringLiteral(
    "KursNummer;KursBezeichnung;Created;Anrede;Nachname;Vorname;TeilnehmerNachname;"
    "TeilnehmerVorname;Strasse;Plz;Ort;Geburtstag;TelPrivat;TelDienst;EMail;Bic;Iban;"
    "Geldinstitut;Kontoinhaber;Anmerkung;Id");
const QString Anmeldekopf_Mobil = QStringLiteral(
    "KursNummer;KursBezeichnung;Created;Anrede;Nachname;Vorname;TeilnehmerNachname;"
    "TeilnehmerVorname;Strasse;Plz;Ort;Geburtstag;TelPrivat;TelMobil;EMail;Bic;Iban;"
    "Geldinstitut;Kontoinhaber;Anmerkung;Id");

namespace {

// Blanks only, as the website's blank for a line break is one.
QString ohne_Leerzeichen(const QString& t) {
  qsizetype a = 0, e = t.size();
  while (a < e && t[a] == u' ') ++a;
  while (e > a && t[e - 1] == u' ') --e;
  return t.mid(a, e - a);
}

QString meldung_A(const QString& pfad) {
  return QStringLiteral("Die DateiNr ") + pfad +
         QStringLiteral(" besitzt keine ID, keinen Kurs, keinen Anmeldezeitpunkt, oder keinen "
                        "Teilnehmernamen ODER die Datei besitzt ungültige Trennzeichen im (;) in "
                        "einem Feld. Die Datei wird lediglich archiviert.");
}
QString meldung_B(const QString& pfad) {
  return QStringLiteral("Die DateiNr ") + pfad +
         QStringLiteral(" besitzt eine ID, die bereits in der Anmeldungen-Datenbank existiert. "
                        "Die Datei wird lediglich archiviert.");
}
QString meldung_C(const QString& pfad) {
  return QStringLiteral("Die Datei ") + pfad +
         QStringLiteral(" entspricht nicht dem erforderlichen Inhaltsschema. Bitte entfernen Sie "
                        "die Datei aus dem Anmeldungsordner.");
}

// A file the database refuses (a value too long for its field) stays in the folder:
// the user must learn which one it is to mend or remove it.
QString meldung_D(const QString& pfad, const QString& grund) {
  return QStringLiteral("Die Datei ") + pfad + QStringLiteral(" konnte nicht eingelesen werden: ") + grund +
         QStringLiteral(" Bitte berichtigen Sie die Datei oder entfernen Sie sie aus dem Anmeldungsordner.");
}

} // namespace

std::optional<QStringList> Anmeldung_zerlegen(const QString& text) {
  QString satz = text;
  // Web servers end lines with LF alone, older ones with CR: every line end is one.
  satz.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  satz.replace(u'\r', u' ');
  satz.replace(u'\n', u' ');
  const QString* kopf = nullptr;
  if (satz.startsWith(Anmeldekopf_Dienst, Qt::CaseInsensitive)) kopf = &Anmeldekopf_Dienst;
  else if (satz.startsWith(Anmeldekopf_Mobil, Qt::CaseInsensitive)) kopf = &Anmeldekopf_Mobil;
  if (!kopf) return std::nullopt;
  return ohne_Leerzeichen(satz.mid(kopf->size())).split(u';');
}

Importergebnis Anmeldedatei_einlesen(const QString& pfad, int64_t frueher_bis_id) {
  CEncodedFile datei;
  datei.Load(pfad);
  const auto felder = Anmeldung_zerlegen(datei.Text);
  if (!felder) return Importergebnis::Unbekannt;
  QStringList f = *felder;
  // Empty fields behind the Id are a separator too many at the end; anything else
  // there, or too few fields, shifts the Id.
  if (f.size() < Anmeldefelder_Anzahl) return Importergebnis::Ungueltig;
  for (qsizetype i = Anmeldefelder_Anzahl; i < f.size(); ++i)
    if (!f[i].trimmed().isEmpty()) return Importergebnis::Ungueltig;
  // The website passes control characters through; letters and mails made from the
  // row could not carry them.
  for (QString& feld : f) feld = Steuerzeichen_entfernen(feld);
  const auto erstellt = Zeitpunkt_lesen(f[2]);
  const int64_t nummer = zahlwert(f[20]).ganzzahl();
  if (f[0].isEmpty() || !erstellt || f[4].isEmpty() || nummer == 0) return Importergebnis::Ungueltig;

  const QDate beginn = Kursbeginn_ermitteln(f[0]);
  Datenbank& db = Anmeldedatenbank();
  Transaktion t(db);
  {
    // The same number, time and name as a row of an earlier run: that run stored this
    // file and stopped before it could archive it.
    Abfrage vorhanden(db,
                      QStringLiteral("select [ID], [Kursbeginn], ([ID] <= ? and [Anmeldezeitpunkt] = ? and "
                                     "[Nachname] = ?) as [gespeichert] from [Anmeldungen] where "
                                     "[Extern_ID] = ? order by [ID] limit 1;"),
                      {Wert(static_cast<long long>(frueher_bis_id)), Zeitpunkt_speichern(*erstellt), f[4],
                       Wert(static_cast<long long>(nummer))});
    if (vorhanden.naechste()) {
      const int64_t id = vorhanden.zahl("ID");
      const bool gespeichert = vorhanden.zahl("gespeichert") == 1;
      if (vorhanden.datum("Kursbeginn") != beginn)
        db.ausfuehren(QStringLiteral("update [Anmeldungen] set [Kursbeginn] = ? where [ID] = ?;"),
                      {beginn, Wert(static_cast<long long>(id))});
      t.bestaetigen();
      return gespeichert ? Importergebnis::Gespeichert : Importergebnis::Doppelt;
    }
  }
  const auto geburtstag = Datum_lesen(f[11]);
  db.einfuegen(QStringLiteral("insert into [Anmeldungen] ([Kursbeginn], [extern_id], [Anmeldezeitpunkt], "
                              "[Kursnummer], [Kursbezeichnung], [Anrede], [Nachname], [Vorname], "
                              "[TeilnehmerNachname], [TeilnehmerVorname], [Strasse], [PLZ], [Ort], "
                              "[Geburtstag], [Telpriv], [Telmobil], [eMail], [BIC], [IBAN], [Bank], "
                              "[Kontoinhaber], [Anmerkung], [Status]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0);"),
               std::vector<Wert>{beginn,
                                 Wert(static_cast<long long>(nummer)),
                                 Zeitpunkt_speichern(*erstellt),
                                 f[0],
                                 f[1],
                                 f[3],
                                 f[4],
                                 f[5],
                                 f[6],
                                 f[7],
                                 f[8],
                                 f[9],
                                 f[10],
                                 geburtstag ? Wert(*geburtstag) : Wert(),
                                 f[12],
                                 f[13],
                                 f[14],
                                 f[15],
                                 f[16],
                                 f[17],
                                 f[18],
                                 f[19]});
  t.bestaetigen();
  return Importergebnis::Neu;
}

QStringList Anmeldedateien(const QString& ordner) {
  QDir dir(ordner);
  dir.setNameFilters({QStringLiteral("*.csv")});
  dir.setFilter(QDir::Files | QDir::Hidden);
  dir.setSorting(QDir::Name);
  return dir.entryList();
}

bool Anmeldedatei_archivieren(const QString& pfad, const QString& archivordner) {
  const QFileInfo info(pfad);
  const QString ziel = QDir(archivordner).filePath(info.fileName());
  if (QFileInfo::exists(ziel)) {
    QString frei;
    for (int n = 1;; ++n) {
      frei = QDir(archivordner)
                 .filePath(QStringLiteral("%1_%2%3")
                               .arg(info.completeBaseName())
                               .arg(n)
                               .arg(info.suffix().isEmpty() ? QString() : u'.' + info.suffix()));
      if (!QFileInfo::exists(frei)) break;
    }
    if (!QFile::rename(ziel, frei)) return false;
  }
  if (!QFile::rename(pfad, ziel)) return false;
  // The website's file keeps its own rights through the move.
  Rechte_wie_Ordner(ziel);
  return true;
}

namespace {

// The files of a run are written in batches: each file in a savepoint of its own (a
// failure takes back that file alone), the batch committed at most every 100 ms or
// 500 files, and before any message, so no window waits with the file held. A file
// goes into the archive only after its rows are committed: a run that dies keeps its
// uncommitted files waiting in the folder.
class Importstapel {
public:
  explicit Importstapel(Datenbank& db) : db_(db) {}
  ~Importstapel() { verwerfen(); }
  void oeffnen() {
    if (t_) return;
    t_.emplace(db_);
    uhr_.start();
  }
  void merken(const QString& pfad, bool neu) {
    archiv_ << pfad;
    if (neu) ++neu_;
    if (archiv_.size() >= 500 || uhr_.elapsed() >= 100) abschliessen();
  }
  // Commits and archives what is pending; returns the new rows committed so far.
  int abschliessen() {
    if (t_) {
      t_->bestaetigen();
      t_.reset();
    }
    bestaetigt_ += neu_;
    neu_ = 0;
    const QStringList archiv = std::exchange(archiv_, {});
    for (const QString& pfad : archiv)
      if (!Anmeldedatei_archivieren(pfad, G.Archivordner))
        Meldung(QStringLiteral("Die Datei ") + pfad +
                    QStringLiteral(" konnte nicht in den Archivordner verschoben werden."),
                Kritisch);
    return bestaetigt_;
  }
  // The engine lost the batch (a full disk): its files stay waiting, uncounted.
  void verwerfen() {
    t_.reset();
    archiv_.clear();
    neu_ = 0;
  }
  bool offen() const { return t_.has_value(); }

private:
  Datenbank& db_;
  std::optional<Transaktion> t_;
  QElapsedTimer uhr_;
  QStringList archiv_;
  int neu_ = 0;
  int bestaetigt_ = 0;
};

} // namespace

int Anmeldungen_einlesen() {
  Datenbank& db = Anmeldedatenbank();
  int64_t frueher_bis_id = 0;
  {
    Abfrage q(db, QStringLiteral("select ifnull(max([ID]), 0) from [Anmeldungen];"));
    if (q.naechste()) frueher_bis_id = q.zahl(0);
  }
  Importstapel stapel(db);
  auto melden = [&](const QString& text, int stil) {
    stapel.abschliessen();
    Meldung(text, stil);
  };
  for (const QString& name : Anmeldedateien(G.Anmeldungsordner)) {
    const QString pfad = G.Anmeldungsordner + name;
    Importergebnis ergebnis = Importergebnis::Fehler;
    try {
      stapel.oeffnen();
      ergebnis = Anmeldedatei_einlesen(pfad, frueher_bis_id);
    } catch (const Fehler& f) {
      // This file's savepoint has left nothing behind; it stays where it is.
      if (!db.inTransaktion()) stapel.verwerfen();
      melden(meldung_D(pfad, f.meldung()), Kritisch);
    }
    switch (ergebnis) {
    case Importergebnis::Neu: stapel.merken(pfad, true); break;
    case Importergebnis::Gespeichert: stapel.merken(pfad, false); break;
    case Importergebnis::Doppelt:
      stapel.merken(pfad, false);
      melden(meldung_B(pfad), Information);
      break;
    case Importergebnis::Ungueltig:
      stapel.merken(pfad, false);
      melden(meldung_A(pfad), Information);
      break;
    case Importergebnis::Unbekannt: melden(meldung_C(pfad), Information); break;
    case Importergebnis::Fehler: break;
    }
    QCoreApplication::processEvents();
  }
  const int neu = stapel.abschliessen();
  if (neu > 0)
    Meldung(QStringLiteral("Es wurden %1 Anmeldungen in die Anmeldungsdatenbank übernommen. Die "
                           "Meldedateien wurden in den Archivordner veschoben.")
                .arg(neu),
            Information);
  return neu;
}

} // namespace velkaro

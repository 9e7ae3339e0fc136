/*
 * Grants, refuses, lists and releases locks that are kept as tab-separated lines below a header
 * line in netz.dat. A request is compared with each held line through the table Konflikte, and the
 * first row that applies supplies the refusal text. The functions that change the file take a
 * Dateisperre first, then read, filter and rewrite the whole file, so no other workstation's
 * change can fall between reading and writing. The reading functions take no such lock, so their
 * answer is a snapshot that may be outdated when it is used.
 */
#include "core/Sperren.h"

#include "core/Codes.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"

#include <QFileInfo>
#include <QTime>

#include <array>

namespace velkaro {
namespace {

// Index 0 unused, seven fields, and a slot that takes whatever follows them.
constexpr int Feldplaetze = 9;

QString Kopfzeile() { return QString::fromLatin1(Sperrdatei_Kopf); }

// Every workstation serialises on the lower-case name, whatever spelling the file has.
QString Sperrpfad() { return G.Einrichtungsordner + QStringLiteral("netz.dat"); }

// Eigene_Zeile and Sperren_lesen index the result from 1 to 7 without a bounds check, so the
// vector must never be shorter than Feldplaetze.
std::vector<QString> Felder(const QString& zeile) {
  std::vector<QString> f(Feldplaetze);
  int anzahl = 0;
  Zeile_zerlegen(f, zeile, 9, anzahl);
  return f;
}

// Bounds-checked, because the public Sperre_pruefen accepts a vector of any length from its
// caller.
QString Feld(const std::vector<QString>& felder, size_t i) { return i < felder.size() ? felder[i] : QString(); }

int64_t Zahl(const QString& text) { return zahlwert(text).ganzzahl(); }

// Turns a failed read into an exception. Taken for an empty list instead, it would look as if
// nobody held a lock, and Sperre_setzen would then write a file without the others' lines.
QStringList Zeilen_lesen(const QString& pfad) {
  auto zeilen = Ansi_Zeilen_lesen(pfad);
  if (!zeilen) throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(pfad));
  return *zeilen;
}

// Login and workstation are compared without regard to case, the user number and the record not at
// all. An area below 1 matches every area: with bereich 0 the holder's lines of areas 3 and 7 both
// match, with bereich 3 only the first.
bool Eigene_Zeile(const std::vector<QString>& f, const QString& login, const QString& platz, int bereich) {
  return f[1].toUpper() == login.toUpper() && f[3].toUpper() == platz.toUpper() &&
         (bereich < 1 || Zahl(f[4]) == bereich);
}

// Jede has the value 0, and so has the requested area of a value-initialised row. The size given
// for Konflikte must therefore equal its number of rows, or the surplus rows would refuse any
// request for area 0.
enum class Wenn { Jede, GleicherSatz, AnfrageGanz, GehaltenGanz, Bereich };

// One row covers one direction only: a request for area 4 against a held 7 and a request for 7
// against a held 4 each need their own row. An area pair without a row does not conflict.
struct Konflikt {
  int angefragt;
  int gehalten; // area of the held lock; unused for Wenn::Jede
  Wenn wenn;
  // The texts hold umlauts in UTF-8 and are decoded with fromUtf8; read as Latin-1 they would come
  // out garbled.
  const char* grund;
  const char* bereichswort; // nullptr: the held lock's area text
  const char* schluss;
};

constexpr const char* Keine_Bearbeitung = "Eine Bearbeitung ist nicht möglich.";
constexpr const char* Kein_Einzug = "Der Gebühreneinzug kann nicht gestartet werden.";
constexpr const char* Keine_Sollstellung = "Eine Sollstellung ist nicht möglich.";
constexpr const char* Keine_Bebuchung = "Eine Bebuchung ist nicht möglich.";
constexpr const char* Keine_Abrechnung = "Eine Abrechnung ist nicht möglich.";

// Tried from the top for the requested area; the first that holds refuses.
constexpr std::array<Konflikt, 32> Konflikte{{
    {-1, 0, Wenn::Jede, "Es besteht noch mindestens eine Datensatzsperre durch", nullptr,
     "Eine allgemeine Datenbanksperre konnte nicht gesetzt werden."},
    {1, 1, Wenn::GleicherSatz, "Zu diesem Teilnehmer-Datensatz besteht bereits eine Bearbeitungssperre durch",
     "Teilnehmerbearbeitung", Keine_Bearbeitung},
    {1, 1, Wenn::AnfrageGanz, "Es besteht noch mindestens eine Teilnehmer-Sperre durch", "Teilnehmerbearbeitung",
     "Die allgemeine Teilnehmer-Sperre kann nicht gesetzt werden."},
    {1, 1, Wenn::GehaltenGanz, "Es besteht eine allgemeine Bearbeitungssperre für Teilnehmer durch",
     "allgemeine Teilnehmersperre", Keine_Bearbeitung},
    {1, 8, Wenn::GleicherSatz, "Zu diesem Teilnehmer-Datensatz besteht bereits eine Bearbeitungssperre durch",
     "Buchungen", Keine_Bearbeitung},
    {2, 2, Wenn::GleicherSatz, "Zu diesem Dozenten-Datensatz besteht bereits eine Bearbeitungssperre durch",
     "Dozentenbearbeitung", Keine_Bearbeitung},
    {2, 2, Wenn::AnfrageGanz, "Es besteht noch mindestens eine Dozenten-Sperre durch", "Dozentenbearbeitung",
     "Die allgemeine Dozenten-Sperre kann nicht gesetzt werden."},
    {2, 2, Wenn::GehaltenGanz, "Es besteht eine allgemeine Bearbeitungssperre für Dozenten durch",
     "allgemeine Dozentensperre", Keine_Bearbeitung},
    {2, 9, Wenn::GleicherSatz, "Zu diesem Dozenten-Datensatz besteht bereits eine Bearbeitungssperre durch",
     "Dozentenabrechnung", Keine_Bearbeitung},
    {3, 3, Wenn::GleicherSatz, "Zu diesem Kurs-Datensatz besteht bereits eine Bearbeitungsperre durch",
     "Kursbearbeitung", Keine_Bearbeitung},
    {3, 3, Wenn::AnfrageGanz, "Es besteht noch mindestens eine Kurssperre durch", "allgemeine Kurssperre",
     "Die allgemeine Kurssperre kann nicht gesetzt werden."},
    {3, 3, Wenn::GehaltenGanz, "Es besteht eine allgemeine Bearbeitungssperre für Kurse druch", "allgemeine Kurssperre",
     Keine_Bearbeitung},
    {3, 6, Wenn::Bereich, "Die Kursgruppenstruktur wird bearbeitet und ist daher gesperrt durch", "Kursgruppenstruktur",
     Keine_Bearbeitung},
    {3, 7, Wenn::GleicherSatz, "Zu diesem Kurs-Datensatz besteht bereits eine Bearbeitungssperre durch", "Sollstellung",
     Keine_Bearbeitung},
    {4, 4, Wenn::Bereich, "Der Gebühreneinzug wird bereits durchgeführt und ist gesperrt durch", "Gebühreneinzug",
     Kein_Einzug},
    {4, 7, Wenn::Bereich, "Der Gebühreneinzug ist wegen aktiver Sollstellungen gesperrt durch", "Sollstellung",
     Kein_Einzug},
    {4, 8, Wenn::Bereich, "Der Gebühreneinzug ist wegen aktiver Buchungen gesperrt durch", "Buchungen", Kein_Einzug},
    {5, 5, Wenn::Bereich, "Die Stammdaten werden bereits bearbeitet und sind daher gesperrt durch", "Stammdaten",
     Keine_Bearbeitung},
    {6, 3, Wenn::Bereich, "Es besteht noch mindestens eine Kursbearbeitungssperre durch", "Kursbearbeitung",
     Keine_Bearbeitung},
    {6, 6, Wenn::Bereich, "Die Kursgruppenstruktur wird bereits bearbeitet und ist daher gesperrt durch",
     "Kursgruppenstruktur", Keine_Bearbeitung},
    {7, 3, Wenn::GleicherSatz, "Zu diesem Kurs-Datensatz besteht bereits eine Bearbeitungssperre durch",
     "Kursbearbeitung", Keine_Sollstellung},
    {7, 3, Wenn::GehaltenGanz, "Es besteht eine allgemeine Bearbeitungssperre für Kurse durch", "allgemeine Kurssperre",
     Keine_Sollstellung},
    {7, 4, Wenn::Bereich, "Eine Sollstellung ist auf Grund des aktiven Gebühreneinzugs durch", "Gebühreneinzug",
     Keine_Sollstellung},
    {8, 1, Wenn::GleicherSatz, "Zu diesem Teilnehmer-Datensatz besteht bereits eine Buchungssperre durch",
     "Teilnehmerbearbeitung", Keine_Bebuchung},
    {8, 1, Wenn::GehaltenGanz, "Es besteht eine allgemeine Bearbeitungssperre für Teilnehmer durch",
     "allgemeine Teilnehmersperre", "Eine Bebuchung von Teilnehmern ist generell nicht möglich."},
    {8, 4, Wenn::Bereich, "Es besteht eine allgemeine Buchungssperre durch", "DATA-Abrechnung", Keine_Bearbeitung},
    {8, 8, Wenn::Bereich, "Die Buchungsmaske wird bereits verwendet und ist gesperrt durch", "Buchungen",
     Keine_Bebuchung},
    {9, 2, Wenn::GleicherSatz, "Zu diesem Dozenten-Datensatz besteht bereits eine Sperre durch", "Dozentenbearbeitung",
     Keine_Abrechnung},
    {9, 2, Wenn::GehaltenGanz, "Es besteht eine allgemeine Bearbeitungssperre für Dozenten durch",
     "Dozentenbearbeitung", Keine_Abrechnung},
    {9, 3, Wenn::GleicherSatz, "Zu diesem Kurs-Datensatz besteht bereits eine Bearbeitungssperre durch",
     "Kursbearbeitung", Keine_Abrechnung},
    {9, 9, Wenn::GleicherSatz, "Zu diesem Dozenten-Datensatz besteht bereits eine Abrechnungssperre durch",
     "Dozentenabrechnung", Keine_Abrechnung},
    {10, 10, Wenn::GleicherSatz, "Zu diesem Vorlagen-Datensatz besteht bereits eine Bearbeitungssperre durch",
     "Vorlagen", Keine_Bearbeitung},
}};

// Maintenance needs the database to itself: its lock keeps every other workstation out.
constexpr Konflikt Datenbank_gesperrt{0,
                                      -1,
                                      Wenn::Bereich,
                                      "Die Datenbank wird gewartet und ist daher gesperrt durch",
                                      "allgemeine Datenbanksperre",
                                      Keine_Bearbeitung};

// L and l are area and record of the held line, r is the requested record. Example for area 1: a
// request for record 17 against a held record -1 fails GleicherSatz (17 is not -1) and
// AnfrageGanz, then meets GehaltenGanz. With -1 on both sides GleicherSatz already applies, so the
// order of the rows decides which text appears.
bool Trifft(const Konflikt& k, int64_t L, int64_t l, int64_t r) {
  switch (k.wenn) {
  case Wenn::Jede: return true;
  case Wenn::GleicherSatz: return L == k.gehalten && r == l;
  case Wenn::AnfrageGanz: return L == k.gehalten && r == -1;
  case Wenn::GehaltenGanz: return L == k.gehalten && l == -1;
  case Wenn::Bereich: return L == k.gehalten;
  }
  return false;
}

QString Ablehnung(const Konflikt& k, int64_t L, const std::vector<QString>& f) {
  // Only the row for the whole database has no word of its own, because the lock it meets can be
  // of any area; the word then comes from the held line's area code.
  QString wort = k.bereichswort ? QString::fromUtf8(k.bereichswort) : Bereichscode_Text(static_cast<int>(L));
  if (wort.isEmpty()) wort = QStringLiteral("unbekannt");
  return QString::fromUtf8(k.grund) + QStringLiteral("\n\nBenutzer\t\t") + Feld(f, 1) +
         QStringLiteral("\nArbeitsplatz\t") + Feld(f, 3) + QStringLiteral("\nBereich\t\t") + wort +
         QStringLiteral("\nDatum\t\t") + Feld(f, 6) + QStringLiteral("\nUhrzeit\t\t") + Feld(f, 7) +
         QStringLiteral("\n\n") + QString::fromUtf8(k.schluss);
}

} // namespace

// Looked up anew at each call. If the folder holds NETZ.DAT, that path is returned, while the lock
// file beside it is still named after netz.dat; if nothing is found, the lower-case path is
// returned and a write creates it.
QString Sperrdatei() { return Datei_ohne_Gross_Klein(Sperrpfad()); }

bool Sperre_pruefen(int bereich, int64_t datensatz, const std::vector<QString>& felder, QString& meldung) {
  const int64_t L = Zahl(Feld(felder, 4));
  const int64_t l = Zahl(Feld(felder, 5));
  for (const Konflikt& k : Konflikte) {
    if (k.angefragt != bereich || !Trifft(k, L, l, datensatz)) continue;
    meldung = Ablehnung(k, L, felder);
    return false;
  }
  // Reached when no row of the table has refused. A held database lock refuses other workstations
  // whatever area they ask for, but lets requests from its own workstation through, whoever the
  // login is. Only the texts of Datenbank_gesperrt are used here, its condition is not evaluated.
  if (L == -1 && Feld(felder, 3).toUpper() != Rechnername().toUpper()) {
    meldung = Ablehnung(Datenbank_gesperrt, L, felder);
    return false;
  }
  return true;
}

namespace {
// Whether every held lock line lets the request be granted; the first that refuses
// gives its text into meldung.
bool Vertraeglich(const QStringList& gehaltene, int bereich, int64_t datensatz, QString& meldung) {
  for (const QString& zeile : gehaltene) {
    // A separate string keeps meldung untouched while lines are still being granted.
    QString ablehnung;
    if (!Sperre_pruefen(bereich, datensatz, Felder(zeile), ablehnung)) {
      meldung = ablehnung;
      return false;
    }
  }
  return true;
}
} // namespace

// No Dateisperre is taken, so a granted answer reserves nothing: another workstation may take the
// lock right afterwards, and only Sperre_setzen decides. A half-written file is not seen, since
// writers replace it by a rename.
bool Sperre_pruefen(int bereich, int64_t datensatz, QString& meldung) {
  // Nothing is removed here, so the holder's own lock of this area counts too.
  return Vertraeglich(Zeilen_lesen(Sperrdatei()).mid(1), bereich, datensatz, meldung);
}

void Sperre_setzen(const QString& login, int benutzernummer, int64_t datensatz, int bereich, bool& ok,
                   QString& meldung) {
  // Set first, so that a refusal and an exception both leave the caller with false.
  ok = false;
  const QString platz = Rechnername();
  // Check and append under one lock, so two workstations cannot both be granted.
  Dateisperre sperre(Sperrpfad());
  // Looked up after the lock is held, so that a file another workstation has just created is found
  // and not written a second time in another spelling.
  const QString pfad = Sperrdatei();
  QStringList zeilen;
  if (QFileInfo::exists(pfad)) zeilen = Zeilen_lesen(pfad);

  // The own lock of this area here gives way to the new one, but only once it is granted.
  QStringList neu;
  // Also decides the header below: once an own line has been dropped the standard header is
  // written, otherwise the first line stays as it was read.
  bool eigene_entfernt = false;
  for (qsizetype i = 1; i < zeilen.size(); ++i) {
    // A request for area -1 matches the holder's lines of every area at this workstation. They do
    // not stand in its own way, but any line left over, even one of the same login at another
    // workstation, refuses it.
    if (Eigene_Zeile(Felder(zeilen[i]), login, platz, bereich))
      eigene_entfernt = true;
    else
      neu << zeilen[i];
  }
  // Returns before anything is written, so after a refusal the holder's earlier lock is still in
  // force.
  if (!Vertraeglich(neu, bereich, datensatz, meldung)) return;
  // A file without any line gets its header, or the new lock would stand unseen in line 1.
  neu.prepend(zeilen.isEmpty() || eigene_entfernt ? Kopfzeile() : zeilen[0]);
  // The order is the one in which the fields are read back: login 1, user number 2, workstation 3,
  // area 4, record 5, date 6, time 7. Changing it here would break Eigene_Zeile, Sperre_pruefen
  // and Sperren_lesen.
  neu << QStringList{login,
                     QString::number(benutzernummer),
                     platz,
                     QString::number(bereich),
                     QString::number(datensatz),
                     G.Tagesdatum,
                     QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))}
             .join(u'\t');
  // Throws when the file cannot be replaced, so ok becomes true only for a lock that stands in the
  // file.
  Ansi_Zeilen_schreiben(pfad, neu);
  ok = true;
}

void Sperre_aufheben(const QString& login, int benutzernummer, int bereich, const QString& arbeitsplatz) {
  Dateisperre sperre(Sperrpfad());
  const QString pfad = Sperrdatei();
  if (!QFileInfo::exists(pfad)) {
    Ansi_Zeilen_schreiben(pfad, {Kopfzeile()});
    return;
  }
  // A workstation given by name lets the lock administration release locks that were taken
  // elsewhere.
  const QString platz = arbeitsplatz.isEmpty() ? Rechnername() : arbeitsplatz;
  const QStringList zeilen = Zeilen_lesen(pfad);
  if (zeilen.isEmpty()) return;
  QStringList neu{Kopfzeile()};
  for (qsizetype i = 1; i < zeilen.size(); ++i)
    if (!Eigene_Zeile(Felder(zeilen[i]), login, platz, bereich)) neu << zeilen[i];
  // Both lists count the header, so equal sizes mean that no line matched and the file need not be
  // rewritten. A header with three locks, one of them matching, gives 3 against 4 and is written.
  if (neu.size() == zeilen.size()) return;

  // A share may refuse the replacement for a moment; after that the caller must know.
  for (int versuch = 0;; ++versuch) {
    try {
      Ansi_Zeilen_schreiben(pfad, neu);
      return;
    } catch (const DateiFehler&) {
      // Six attempts with five pauses of one second between them. The Dateisperre stays held
      // throughout, so neu cannot become outdated while waiting.
      if (versuch == 5)
        throw DateiFehler(QStringLiteral("Die Sperre konnte nicht aufgehoben werden, weil die "
                                         "Datei %1 nicht geschrieben werden kann.")
                              .arg(pfad));
      Warten_Sekunden(1);
    }
  }
}

std::vector<Sperreintrag> Sperren_lesen() {
  std::vector<Sperreintrag> eintraege;
  const QString pfad = Sperrdatei();
  if (!QFileInfo::exists(pfad)) return eintraege;
  const QStringList zeilen = Zeilen_lesen(pfad);
  for (qsizetype i = 1; i < zeilen.size(); ++i) {
    const auto f = Felder(zeilen[i]);
    eintraege.push_back({f[1], f[2], f[3], static_cast<int>(Zahl(f[4])), Zahl(f[5]), f[6], f[7]});
  }
  return eintraege;
}

// Release goes by area, not by record: an entry for area 3, record 120 also removes the same
// login's lock on record 121 in area 3 there. The database lock, area -1, is passed on as 0 and so
// takes the login's other locks at that workstation with it.
void Sperreintrag_loeschen(const Sperreintrag& e) {
  const bool bekannt = e.bereich >= 1 && e.bereich <= 10;
  Sperre_aufheben(e.benutzer, 0, bekannt ? e.bereich : 0, e.arbeitsplatz);
}

void Sperren_alle_loeschen() {
  // Waits for a Sperre_setzen in progress, whose rewrite could otherwise bring the old lines back
  // after the clearing.
  Dateisperre sperre(Sperrpfad());
  Ansi_Zeilen_schreiben(Sperrdatei(), {Kopfzeile()});
}

} // namespace velkaro

/*
 * Builds one statistic over many courses, those of a course group or of a course class, and shows
 * it in the preview. The selection becomes head texts and a query with bound values; the courses
 * are then read one by one into a shared set of figures, from which two pages are drawn. The group
 * and class functions check the selection and choose the head. Both return the number of courses,
 * and 0 means that a message has already been shown, so the display code opens no window then.
 */
#include "statistics/Gruppenstatistik.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Fehlerfalle.h"
#include "core/Felder.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"
#include "statistics/Statistik.h"
#include "statistics/Statistikabschnitte.h"

#include <QStringList>
#include <vector>

namespace velkaro {
namespace {
namespace k = db::kurse;
namespace dz = db::dozent;

const QString Meldung_keine_Gruppe = QStringLiteral(
    "Die Gruppenstatistik kann nur für eine Kursgruppe erstellt werden. Bitte wählen Sie eine "
    "Kursgruppe aus.");
const QString Meldung_keine_Kurse = QStringLiteral("Zu diesem Kriterium existieren keine Datensätze.");

// A date range of the head: "von - bis", an open bound as "o.A.".
QString Zeitraum(int32_t von, int32_t bis) {
  // A bound of 0 or less counts as open: with only the upper one set the text starts with "o.A. -
  // ".
  return (von > 0 ? Zahl_in_Datum(von) : QStringLiteral("o.A.")) + QStringLiteral(" - ") +
         (bis > 0 ? Zahl_in_Datum(bis) : QStringLiteral("o.A."));
}

const QString Meldung_keine_Klasse = QStringLiteral(
    "Die Klassenstatistik kann nur für eine Kursklasse erstellt werden. Bitte wählen Sie eine "
    "Kursklasse aus.");

// False for an ID of 0 or less and for one without a row; the && keeps the field from being read
// when there is no row.
bool ist_Klasse(int64_t art_id) {
  if (art_id <= 0) return false;
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [art_klasse] from [kursart] where [art_id] = ?;"), {Wert(art_id)});
  return q.naechste() && q.zahl(db::kursart::art_klasse) != 0;
}

} // namespace

// In the order of the course names: the lecturer count depends on it.
QString Statistik_Kursabfrage(const Gruppenauswahl& a, std::vector<Wert>& werte) {
  // The values are bound by position, so each "?" added to teile needs its value added to werte in
  // the same step.
  QStringList teile;
  werte.clear();
  // A group takes precedence when a class is set as well. A class stands for all groups whose
  // art_zuordnung names it.
  if (a.kursgruppe > 0) {
    teile << QStringLiteral("[kur_kursart_id] = ?");
    werte.push_back(Wert(a.kursgruppe));
  } else if (a.kursklasse > 0) {
    teile << QStringLiteral("[kur_kursart_id] in (select [art_id] from [kursart] where [art_zuordnung] = ?)");
    werte.push_back(Wert(a.kursklasse));
  } else {
    // Keeps the statement valid when no other condition follows, since the word "where" is part of
    // the fixed text.
    teile << QStringLiteral("1 = 1");
  }
  auto teil = [&](const QString& text, std::initializer_list<Wert> w) {
    teile << text;
    werte.insert(werte.end(), w);
  };
  if (a.jahr > 1) {
    // Dates are stored as year, month and day in one number: 2026 gives 20260101 to 20261231. A
    // course belongs to the year if it begins or ends in it; one that runs from 2025 to 2027 does
    // not count for 2026.
    const int64_t von = int64_t{a.jahr} * 10000 + 101, bis = int64_t{a.jahr} * 10000 + 1231;
    teil(QStringLiteral("(([kur_beginndatum_def] >= ? and [kur_beginndatum_def] <= ?) or "
                        "([kur_endedatum_def] >= ? and [kur_endedatum_def] <= ?))"),
         {Wert(von), Wert(bis), Wert(von), Wert(bis)});
  } else {
    // The four single bounds apply only without a year, each on its own, so a range may stay open
    // at either end.
    if (a.beginn_von > 0) teil(QStringLiteral("[kur_beginndatum_def] >= ?"), {Wert(a.beginn_von)});
    if (a.beginn_bis > 0) teil(QStringLiteral("[kur_beginndatum_def] <= ?"), {Wert(a.beginn_bis)});
    if (a.ende_von > 0) teil(QStringLiteral("[kur_endedatum_def] >= ?"), {Wert(a.ende_von)});
    if (a.ende_bis > 0) teil(QStringLiteral("[kur_endedatum_def] <= ?"), {Wert(a.ende_bis)});
  }
  if (a.ort == 1) teil(QStringLiteral("[kur_extern] <> 0"), {});
  else if (a.ort == 2) teil(QStringLiteral("[kur_extern] = 0"), {});
  if (a.dozent > 0) teil(QStringLiteral("[kur_dozent_id] = ?"), {Wert(a.dozent)});
  return QStringLiteral("select * from [kurse] where ") + teile.join(QStringLiteral(" and ")) +
         QStringLiteral(" order by [kur_bezeichnung], [kur_id];");
}

namespace {

// The head texts that come from the selection itself.
void Auswahltexte(Datenbank& db, const Gruppenauswahl& a, Kurstexte& t) {
  std::array<QString, 3> art{};
  // The same precedence as in the query, so the head names the selection whose courses are
  // counted.
  Kursart_Text(a.kursgruppe > 0 ? a.kursgruppe : a.kursklasse, art);
  t[1] = art[1];
  t[2] = art[2];
  if (a.jahr > 1) {
    t[8] = QString::number(a.jahr);
  } else {
    // The sum is above 0 as soon as one bound is set; with none the head line stays empty.
    if (a.beginn_von + a.beginn_bis > 0) t[3] = Zeitraum(a.beginn_von, a.beginn_bis);
    if (a.ende_von + a.ende_bis > 0) t[4] = Zeitraum(a.ende_von, a.ende_bis);
  }
  if (a.ort == 1) t[9] = QStringLiteral("extern");
  else if (a.ort == 2) t[9] = QStringLiteral("intern");
  if (a.dozent <= 0) return;
  Abfrage d(db, QStringLiteral("select * from [dozent] where [doz_id] = ?;"), {Wert(a.dozent)});
  if (!d.naechste()) return;
  if (!d.istNull(dz::doz_name)) t[10] = d.text(dz::doz_name);
  if (!d.istNull(dz::doz_vorname)) t[10] += QStringLiteral(", ") + d.text(dz::doz_vorname);
  if (!d.istNull(dz::doz_plz)) t[11] = d.text(dz::doz_plz) + u' ';
  if (!d.istNull(dz::doz_ort)) t[11] += d.text(dz::doz_ort);
}

} // namespace

// A kind of course with art_zuordnung above 0 belongs to a class and is therefore a group.
bool Gruppenstatistik_moeglich(int64_t art_id) {
  if (art_id <= 0) return false;
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [art_zuordnung] from [kursart] where [art_id] = ?;"),
            {Wert(art_id)});
  // A group that no longer exists still has its courses; only a class is refused.
  return !q.naechste() || q.zahl(db::kursart::art_zuordnung) > 0;
}

namespace {

// The statistic over the courses of the selection, under the head of kopf.
int Sammelstatistik(int ziel, const Gruppenauswahl& auswahl, int kopf) {
  Datenbank& db = Hauptdatenbank();
  Kurstexte texte;
  Auswahltexte(db, auswahl, texte);

  Statistikwerte w;
  int64_t letzter_dozent = 0;
  std::vector<Wert> werte;
  const QString sql = Statistik_Kursabfrage(auswahl, werte);
  Abfrage kurs(db, sql, werte);
  while (kurs.naechste()) {
    w.grundzahlen[0] += 1;
    // Level 0 holds the course at hand and is emptied for each one. The other levels are not
    // cleared here and carry on from course to course.
    w.zahlen.Ebene_leeren(0);
    w.betraege.Ebene_leeren(0);
    // Declared inside the loop, so each course starts from 4 and 0 again and not from the values
    // of the one before.
    int sdk = 4, sitzungen = 0;
    QDate start;
    Kursdaten_lesen(db, kurs, 2, texte, w, sdk, start, sitzungen);
    w.grundzahlen[2] += sitzungen;
    // Lecturers are counted as changes from one course to the next in name order.
    if (!kurs.istNull(k::kur_dozent_id) && kurs.zahl(k::kur_dozent_id) != letzter_dozent) {
      // Lecturers 5, 5, 8, 5 in this order count as 3. A course without a lecturer leaves the last
      // one in place, so 5, none, 5 counts as 1.
      letzter_dozent = kurs.zahl(k::kur_dozent_id);
      w.grundzahlen[1] += 1;
    }
    // Needs the start date that Kursdaten_lesen has just set; the calculation comes last because
    // it works on the figures of both steps.
    Teilnahmen_zaehlen(db, kurs.zahl(k::kur_id), w, start);
    Statistikwerte_berechnen(w, sdk);
  }
  const int kurse = w.grundzahlen[0];
  if (kurse == 0) {
    Meldung(Meldung_keine_Kurse, Information);
    return 0;
  }
  texte[5] = QString::number(w.grundzahlen[0]);
  texte[6] = QString::number(w.grundzahlen[1]);
  texte[7] = QString::number(w.grundzahlen[2]);
  // Another target gets no pages but still the number of courses.
  if (ziel != Ziel_Drucker) return kurse;

  Seitenlayout l{};
  int y = 0;
  Statistikseite_beginnen(ziel, kopf, true, l, y, texte);
  const int c0 = l.links + 2;
  y += 10;
  Abschnitt_Anmeldungen(ziel, w, l, y, true);
  y += 43;
  Abschnitt_Teilnahmeverlauf(ziel, w, l, y, {0, c0 + 46, c0 + 96, c0 + 146}, {0, c0 + 71, c0 + 127, c0 + 177}, 3);
  y += 43;
  Abschnitt_Altersverteilung(ziel, w, l, y, 3);
  // The count is returned even if the output breaks off, because callers take 0 to mean that there
  // are no courses.
  if (!Seite_beenden(ziel)) return kurse;
  Statistikseite_beginnen(ziel, kopf, false, l, y, texte);
  y += 10;
  Abschnitt_Istdaten(ziel, w, l, y, 3);
  Ausgabe_beenden(ziel);
  return kurse;
}

void Statistik_zeigen(int auswertung, int (*statistik)(int, const Gruppenauswahl&), const Gruppenauswahl& auswahl,
                      QWidget* eltern) {
  int kurse = 0;
  G.Seitenzaehler = 0;
  {
    // The block ends the hourglass and the recording before the preview window opens.
    Sanduhr sanduhr;
    // The preview shows the pages as the printer would print them.
    Vorschauaufnahme aufnahme;
    kurse = statistik(Ziel_Drucker, auswahl);
  }
  // Nothing to show has been said already.
  if (kurse == 0) return;
  // Captured by value, because the print button runs this after the function has returned, when a
  // reference to the selection would no longer hold.
  Nachdruck_anmelden(auswertung, [statistik, auswahl] {
    G.Seitenzaehler = 0;
    // Failures are handled here, as the caller that handled them for the preview is no longer
    // involved when the button is pressed.
    Fehler_melden([&] { statistik(Ziel_Drucker, auswahl); });
  });
  G.Anzeige_Auswertung = auswertung;
  G.Anzeige_KursID = 0;
  Anzeige_zeigen(eltern);
}

} // namespace

int Gruppenstatistik(int ziel, const Gruppenauswahl& auswahl) {
  if (!Gruppenstatistik_moeglich(auswahl.kursgruppe)) {
    Meldung(Meldung_keine_Gruppe, Ausrufezeichen);
    return 0;
  }
  return Sammelstatistik(ziel, auswahl, 41);
}

int Klassenstatistik(int ziel, const Gruppenauswahl& auswahl) {
  // A selected group is refused even beside a valid class, because the query would prefer the
  // group and the figures would not fit the class head.
  if (auswahl.kursgruppe > 0 || !ist_Klasse(auswahl.kursklasse)) {
    Meldung(Meldung_keine_Klasse, Ausrufezeichen);
    return 0;
  }
  return Sammelstatistik(ziel, auswahl, 51);
}

void Gruppenstatistik_zeigen(const Gruppenauswahl& auswahl, QWidget* eltern) {
  // 11 here and 12 below tell the two statistics apart, both for the print button and in
  // G.Anzeige_Auswertung.
  Statistik_zeigen(11, Gruppenstatistik, auswahl, eltern);
}

void Klassenstatistik_zeigen(const Gruppenauswahl& auswahl, QWidget* eltern) {
  Statistik_zeigen(12, Klassenstatistik, auswahl, eltern);
}

} // namespace velkaro

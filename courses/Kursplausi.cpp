/*
 * Judges the typed values of a course by a fixed sequence of rules and stops at the first one that
 * refuses. Kurs_pruefen does the sequence; the small helpers parse dates, times and amounts, and
 * ablehnen shows the message and packs rule number, focus and page for the caller. Later rules
 * rely on earlier ones having passed, so their order matters. The answers to the cost questions
 * stay in the caller's array, which lets a repeated check skip questions already answered with
 * Yes.
 */
#include "courses/Kursplausi.h"

#include "core/Datenbank.h"
#include "core/Datensatzbinder.h"
#include "core/Datum.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Zahlwert.h"

namespace velkaro {

bool Kursnummer_vergeben(const QString& nummer, int64_t kur_id) {
  // The field's collation ignores the letter case, umlauts included.
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [kurse] where [kur_nummer] = ? and [kur_id] <> ?;"),
            {Wert(nummer), Wert(static_cast<long long>(kur_id))});
  // A query that delivers no row counts as "not taken".
  return q.naechste() && q.zahl(0) > 0;
}

namespace {
// The date number of a box as it will be stored; 0 for an invalid date.
int32_t datumszahl(QString text) {
  // The text comes in by value, so the typed text in Kurseingabe stays as it is whatever the
  // parser does with its argument.
  QString norm;
  return Datum_pruefen(text, norm) ? Datum_in_Zahl(norm) : 0;
}
bool datum_gueltig(QString text) {
  QString norm;
  return Datum_pruefen(text, norm);
}
bool zeit_gueltig(QString text) {
  QString norm;
  return Zeit_pruefen(text, norm);
}
// The time digits as the stored "h:mm" text gives them (8:05 -> 805).
Zahlwert zeitziffern(QString text) {
  QString norm;
  if (!Zeit_pruefen(text, norm)) return {};
  return zahlwert(Uhrzeit_in_Zahl(norm));
}
bool betrag_null(const QString& text) { return Eingabe_in_Cent(text) == int64_t{0}; }

using F = Kursfeld;

// An empty meldung refuses silently; the cost questions use this because the user has just
// answered a box and needs no second one.
Kurspruefung ablehnen(int regel, const QString& meldung, std::optional<Kursfeld> fokus, int seite = 0) {
  if (!meldung.isEmpty()) Meldung(meldung, Kritisch);
  return {regel, fokus, seite};
}
} // namespace

Kurspruefung Kurs_pruefen(const Kurseingabe& e, std::array<bool, 11>& bestaetigt) {
  if (!e.gruppe_gewaehlt)
    return ablehnen(1, QStringLiteral("Bitte definieren Sie zu diesem Kurs die Kursgruppe."), F::Gruppe);
  if (!e.dozent_gewaehlt)
    return ablehnen(2, QStringLiteral("Bitte legen Sie den Dozenten für diesen Kurs fest."), F::Dozent);
  if (e.beginn.isEmpty()) return ablehnen(3, QStringLiteral("Zu dem Kurszeitraum fehlt das Anfangsdatum."), F::Beginn);
  if (e.ende.isEmpty()) return ablehnen(4, QStringLiteral("Zu dem Kurszeitraum fehlt das Enddatum."), F::Ende);
  if (e.bezeichnung.isEmpty())
    return ablehnen(5, QStringLiteral("Die Kursbezeichnung muß unbedingt erfasst werden."), F::Bezeichnung);
  if (!datum_gueltig(e.beginn)) return ablehnen(6, G.Meldung_Datumsfehler, F::Beginn);
  if (!datum_gueltig(e.ende)) return ablehnen(7, G.Meldung_Datumsfehler, F::Ende);
  // Rules 6 and 7 have passed, so the 0 that datumszahl gives for an invalid date cannot reach the
  // comparison below.
  const int32_t beginn = datumszahl(e.beginn), ende = datumszahl(e.ende);
  if (beginn > ende)
    return ablehnen(8, QStringLiteral("Das Enddatum des Kurses kann nicht vor dem Anfangsdatum liegen."), F::Ende);
  const Zahlwert sitzungen = zahlwert(e.sitzungen);
  // An empty or zero session count passes here and is caught by rule 15.
  if (beginn == ende && sitzungen > 1)
    return ablehnen(9,
                    QStringLiteral("Fallen der Kursbeginn und das Kursende auf einen Tag, kann es sich nur um "
                                   "eine Sitzung handeln."),
                    F::Sitzungen, 1);
  if (e.startzeit.isEmpty())
    return ablehnen(10, QStringLiteral("Bitte erfassen Sie die Anfangszeit der Durchführungstermine."), F::Startzeit, 1);
  if (e.endzeit.isEmpty())
    return ablehnen(11, QStringLiteral("Bitte erfassen Sie die Endzeit der Durchführungstermine."), F::Endzeit, 1);
  // A time typed without leaving its box has not been checked yet.
  if (!zeit_gueltig(e.startzeit)) return ablehnen(101, G.Meldung_Zeitfehler, F::Startzeit, 1);
  if (!zeit_gueltig(e.endzeit)) return ablehnen(102, G.Meldung_Zeitfehler, F::Endzeit, 1);
  // Equal times are refused as well: 8:05 to 8:05 compares 805 <= 805. A course running past
  // midnight fails too, since 22:00 to 1:00 compares 100 <= 2200.
  if (zeitziffern(e.endzeit).mikro <= zeitziffern(e.startzeit).mikro)
    return ablehnen(12, QStringLiteral("Der Endzeit der Veranstaltung kann nicht vor dem Anfangszeitpunkt liegen."),
                    F::Endzeit, 1);
  // The publication dates are stored as dates, so they must be dates like the others.
  if (!e.ab.isEmpty() && !datum_gueltig(e.ab)) return ablehnen(103, G.Meldung_Datumsfehler, F::Ab, 4);
  if (!e.bis.isEmpty() && !datum_gueltig(e.bis)) return ablehnen(104, G.Meldung_Datumsfehler, F::Bis, 4);
  if (!e.ab.isEmpty() && !e.bis.isEmpty() && datumszahl(e.ab) > datumszahl(e.bis))
    return ablehnen(13, QStringLiteral("Der Endzeit der Veröffentlichung kann nicht vor dem Anfangszeitpunkt liegen."),
                    F::Ab, 4);
  // Refuses when exactly one of the two dates is filled; with both empty the course has no
  // publication period and passes.
  if (e.ab.isEmpty() != e.bis.isEmpty())
    return ablehnen(14, QStringLiteral("Der Veröffentlichungszeitraum muss vollständig definiert werden."), F::Ab, 4);
  if (sitzungen.mikro == 0)
    return ablehnen(15, QStringLiteral("Bitte erfassen Sie die Anzahl der Sitzungen."), F::Sitzungen, 1);
  // 40 passes and 41 is refused. The number in the message is plain text and has to be changed
  // together with the constant.
  if (sitzungen > Hoechste_Sitzungszahl)
    return ablehnen(16, QStringLiteral("Ein Kurs kann maximal aus 40 Sitzungen bestehen."), F::Sitzungen, 1);
  const Zahlwert maximal = zahlwert(e.max_teilnehmer);
  if (maximal.mikro == 0)
    return ablehnen(17,
                    QStringLiteral("Bitte erfassen Sie die maximale Anzahl der für diesen Kurs zugelassenen "
                                   "Teilnehmer."),
                    F::MaxTeilnehmer, 3);

  struct Rueckfrage {
    int regel;
    bool gilt;
    const char* text;
    Kursfeld fokus;
  };
  // The conditions are worked out here for all three rows before the first question appears.
  const Rueckfrage fragen[] = {
      {18, betrag_null(e.gebuehr_extern), "Sie haben keine Gebühr für die externen Teilnehmer erfaßt. Ist das korrekt?",
       F::GebuehrExtern},
      {19, betrag_null(e.dozentenkosten), "Sie haben keine Dozentenkosten erfaßt. Ist das korrekt?", F::Dozentenkosten},
      {20, e.extern_ && betrag_null(e.raumkosten),
       "Es handelt sich um einen Kurs mit externem Durchführungsort, es wurden jedoch keine Raumkosten "
       "erfaßt. Ist das korrekt?",
       F::Raumkosten},
  };
  for (const Rueckfrage& f : fragen) {
    // Rule 18 uses element 1 and rule 20 element 3. With 11 elements the offset holds for rule
    // numbers 17 to 27. The reference writes straight into the caller's array.
    bool& ja = bestaetigt[static_cast<size_t>(f.regel - 17)];
    if (!f.gilt || ja) continue;
    // Anything but Yes refuses and leaves the element false, so the question comes again at the
    // next check.
    if (Meldung(QString::fromUtf8(f.text), Frage + JaNein) != AntwortJa) return ablehnen(f.regel, {}, f.fokus, 2);
    ja = true;
  }

  if (e.extern_ && e.ort1.isEmpty())
    return ablehnen(21, QStringLiteral("Bei einer externen Veranstaltung muß der Durchführungsort erfaßt werden."),
                    F::Ort1, 1);
  // Stands last, so an input refused by an earlier rule costs no query. No focus is given, and the
  // cursor stays where it is.
  if (Kursnummer_vergeben(e.nummer, e.kur_id)) return ablehnen(22, Meldung_Kursnummer_doppelt, std::nullopt);
  return {};
}

} // namespace velkaro

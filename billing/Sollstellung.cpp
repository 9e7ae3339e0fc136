/*
 * Charges course fees to participants' accounts, either for a whole course or for one enrolment.
 * The two entry points ending in "_gesperrt" check the right, ask the user and take the locks
 * before they start the work. Both ways meet in Teilnahme_belasten, which reads enrolment and
 * participant afresh, writes the bookings and leaves the transaction to its caller. A course run
 * groups its enrolments into batches and, after an error, rewrites the part of the open batch that
 * had succeeded. A counter triple travels along: handled, debited, participant missing.
 */
#include "billing/Sollstellung.h"

#include "core/Datumsfeld.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Sperrensatz.h"
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Stammdaten.h"
#include "debit/Bankdaten.h"
#include "debit/Sepadatei.h"

#include <chrono>
#include <limits>
#include <optional>
#include <vector>

namespace velkaro {

// One object for the whole process, handed out by reference. A course run asks for it again after
// each enrolment, so a changed limit takes effect even in the middle of a run.
Sollstellungsstapel& Sollstellungsstapel_Grenzen() {
  static Sollstellungsstapel grenzen;
  return grenzen;
}
namespace tn = db::teilnahmen;
namespace tl = db::teilnehmer;
namespace ku = db::kurse;

namespace {

// Needs both the global switch and the master data entry; the entry is compared without regard to
// case.
bool SEPA_Automatik() { return G.SEPA_aktiv && G.Stammdatenwerte[Stammzeile::SEPA_Automatik].toUpper() == u"JA"; }

struct Teilnahme {
  int64_t teilnehmer_id = 0;
  int64_t kurs_id = 0;
  int64_t korrektur = 0;
  QString begruendung;
  bool sollgestellt = false;
};

// zahlungsart_leer keeps a Null payment type apart from a stored number, because only a
// participant with a stored type is switched to direct debit.
struct Teilnehmerdaten {
  bool geloescht = false;
  bool intern = false;
  bool zahlungsart_leer = true;
  int64_t zahlungsart = 0;
  QString iban, bic;
};

} // namespace

// Joins the participant id, padded to five digits, and the course number with a dot: id 42 and
// course K7 give 00042.K7 as input to the spelling step. Longer ids are not shortened. A
// feldbreite of 0 or less means no limit.
QString Mandatsreferenz(int64_t tln_id, const QString& kursnummer, int feldbreite) {
  const QString id = QStringLiteral("%1").arg(tln_id, 5, 10, QChar(u'0'));
  // Spelled as the bank file spells texts, so that the program's own writer takes it.
  QString referenz = Sepa_Mandatsreferenz(id + u'.' + kursnummer, std::numeric_limits<int>::max());
  // The id outranks the width, so that the reference still names the participant: with id 00042 a
  // width of 6 keeps six characters, a width of 3 keeps five.
  if (feldbreite > 0) referenz = referenz.left(std::max<qsizetype>(feldbreite, id.size()));
  return referenz;
}

namespace {

// What every enrolment of a run needs and no enrolment changes: read once per run.
struct Laufdaten {
  Datenbank& db;
  bool sepa = false;
  int textbreite = 0;
  // As with textbreite, a width of 0 means that texts are not cut.
  int mandatsbreite = 0;
};

Laufdaten Laufdaten_lesen() {
  Datenbank& db = Hauptdatenbank();
  return Laufdaten{db, SEPA_Automatik(), db.feldgroesse(db::buchungen::tabelle, db::buchungen::bch_text),
                   db.feldgroesse(tl::tabelle, tl::TLn_SEPA_Mandat_Nr)};
}

// Nichts stands for an enrolment passed over without an error: gone, already debited, or belonging
// to a deleted participant.
enum class Ergebnis { Nichts, Belastet, TeilnehmerFehlt };

// Leaves z[0] to the caller and does not count Nichts, so z[0] can be greater than z[1] and z[2]
// together.
void zaehlen(Sollstellungszaehler& z, Ergebnis e) {
  if (e == Ergebnis::Belastet) ++z[1];
  if (e == Ergebnis::TeilnehmerFehlt) ++z[2];
}

// Writes into the caller's open transaction, which the caller rolls back whole when
// this raises: so the enrolment needs no savepoint of its own.
Ergebnis Teilnahme_belasten(const Laufdaten& lauf, int64_t tna_id, int64_t gebuehr_intern, int64_t gebuehr_extern,
                            const QString& kursnummer, const QString& kursbezeichnung, int art) {
  Datenbank& db = lauf.db;
  Teilnahme tna;
  {
    // The braces end this query before the writes below begin; only the copied values live on.
    Abfrage q(db,
              QStringLiteral("select [tna_teilnehmer_id], [tna_kurs_id], [tna_korrekturbetrag], "
                             "[tna_begründung_korrektur], [tna_sollstellung] from [teilnahmen] where [tna_id] = ?;"),
              {Wert(tna_id)});
    if (!q.naechste()) return Ergebnis::Nichts;
    tna.teilnehmer_id = q.zahl(tn::tna_teilnehmer_id);
    tna.kurs_id = q.zahl(tn::tna_kurs_id);
    tna.korrektur = q.zahl(tn::tna_korrekturbetrag);
    tna.begruendung = q.text(tn::tna_begruendung_korrektur);
    tna.sollgestellt = q.ja(tn::tna_sollstellung);
  }
  // Read again inside the transaction: a first debit never charges an enrolment twice.
  if (art == Erstsollstellung && tna.sollgestellt) return Ergebnis::Nichts;

  Teilnehmerdaten tln;
  {
    Abfrage q(db,
              QStringLiteral("select [Tln_geloescht], [tln_intern_extern], [tln_zahlungsart], [TLn_IBAN], [Tln_BIC] "
                             "from [teilnehmer] where [tln_id] = ?;"),
              {Wert(tna.teilnehmer_id)});
    // Raises nothing, so a run over a course goes on with the next enrolment and reports the gap
    // through the third counter.
    if (!q.naechste()) return Ergebnis::TeilnehmerFehlt;
    tln.geloescht = q.ja(tl::Tln_geloescht);
    tln.intern = q.ja(tl::tln_intern_extern);
    tln.zahlungsart_leer = q.istNull(tl::tln_zahlungsart);
    tln.zahlungsart = q.zahl(tl::tln_zahlungsart);
    tln.iban = q.text(tl::TLn_IBAN);
    tln.bic = q.text(tl::Tln_BIC);
  }
  // Comes before the first write, so a deleted participant gets neither a mandate nor a booking,
  // and the enrolment keeps its mark as it was.
  if (tln.geloescht) return Ergebnis::Nichts;
  const int64_t gebuehr = tln.intern ? gebuehr_intern : gebuehr_extern;

  // Switches the participant to direct debit only if another payment type is stored and IBAN and
  // BIC are filled in and pass the check. The spaces are removed from a copy; the stored IBAN
  // stays as entered. The change shares the transaction of the bookings, so a rollback takes back
  // both.
  if (lauf.sepa && !tln.zahlungsart_leer && tln.zahlungsart != Zahlungsart::Lastschrift && !tln.iban.isEmpty() &&
      !tln.bic.isEmpty() && IBAN_BIC_pruefen(QString(tln.iban).remove(u' '), tln.bic) == 0) {
    const QString referenz = Mandatsreferenz(tna.teilnehmer_id, kursnummer, lauf.mandatsbreite);
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_zahlungsart] = ?, [TLn_SEPA_Mandat_Datum] = ?, "
                                 "[TLn_SEPA_Mandat_Nr] = ?, [Tln_SEPA_Mandatsart] = ?, "
                                 "[Tln_SEPA_ErstFolgeLS] = ? where [tln_id] = ?;"),
                  {Wert(int(Zahlungsart::Lastschrift)), Wert(Datum_aus_Text(G.Tagesdatum)), referenz,
                   Wert(int(Mandatsart::Einzelmandat)), Wert(int(Lastschriftfolge::Erstlastschrift)),
                   Wert(tna.teilnehmer_id)});
  }

  const auto passend = [&lauf](const QString& text) { return lauf.textbreite > 0 ? text.left(lauf.textbreite) : text; };
  Buchungssatz b;
  b.teilnehmer_id = tna.teilnehmer_id;
  b.datum = G.Tagesdatum;
  b.kurs_id = tna.kurs_id;
  // Charges are negative amounts. A fee of 12000 with a correction of -2000 becomes bookings of
  // -12000 and +2000, together -10000.
  b.betrag = -gebuehr;
  b.art = Buchungsart_Code(8);
  b.text = passend(QStringLiteral("Kursgebühr ") + kursnummer + QStringLiteral(" - ") + kursbezeichnung);
  Buchung_im_Rahmen_schreiben(db, b);
  // The same record is used again, so participant, date and course carry over and only amount,
  // kind and text change. A correction of 0 gets no booking.
  if (tna.korrektur != 0) {
    b.betrag = -tna.korrektur;
    b.art = Buchungsart_Code(9);
    b.text = passend(QStringLiteral("Korrektur ") + kursnummer + QStringLiteral(" - ") + tna.begruendung);
    Buchung_im_Rahmen_schreiben(db, b);
  }
  // Stores the correction that was charged along with the mark. A follow-up debit leaves the mark,
  // its date and its user untouched.
  if (art == Erstsollstellung)
    db.ausfuehren(QStringLiteral("update [teilnahmen] set [tna_sollstellung_korrektur] = ?, [tna_sollstellung] = 1, "
                                 "[tna_sollstellung_am] = ?, [tna_sollstellung_durch] = ? where [tna_id] = ?;"),
                  {Wert(tna.korrektur), G.Tagesdatum, G.Benutzername, Wert(tna_id)});
  return Ergebnis::Belastet;
}

} // namespace

// Wraps a single enrolment in its own transaction. The counters change only after the commit, so
// an error that leaves this function has not touched them. The caller sets z[0] itself; the
// unnamed parameter is ignored.
void Teilnahme_sollstellen(int64_t tna_id, int64_t gebuehr_intern, int64_t gebuehr_extern, const QString& kursnummer,
                           const QString& kursbezeichnung, Sollstellungszaehler& zaehler, int, int art) {
  const Laufdaten lauf = Laufdaten_lesen();
  Transaktion t(lauf.db);
  const Ergebnis e = Teilnahme_belasten(lauf, tna_id, gebuehr_intern, gebuehr_extern, kursnummer, kursbezeichnung, art);
  t.bestaetigen();
  zaehlen(zaehler, e);
}

namespace {

QString Zaehlerzeilen(const Sollstellungszaehler& z) {
  return QStringLiteral("zu verarbeitende Teilnahmen: %1\ndavon erfolgreich: %2\ninsgesamt fehlerhaft: %3")
      .arg(z[0])
      .arg(z[1])
      .arg(z[2]);
}

// Each call overwrites date and user, so the course shows the latest run that debited something.
void Kurs_markieren(Datenbank& db, int64_t kur_id) {
  db.ausfuehren(QStringLiteral("update [kurse] set [kur_sollstellung] = 1, [kur_sollstellung_am] = ?, "
                               "[kur_sollstellung_durch] = ? where [kur_id] = ?;"),
                {G.Tagesdatum, G.Benutzername, Wert(kur_id)});
}

} // namespace

// Reports its outcome by message, not by return value. nichts_ausgewaehlt becomes 1 only when no
// enrolment was selected; an unknown course returns silently with 0.
void Kurs_sollstellen(int64_t kur_id, int& nichts_ausgewaehlt, int art) {
  nichts_ausgewaehlt = 0;
  Sollstellungszaehler z{0, 0, 0};
  // Bookings and marks take their date from G.Tagesdatum, so it has to be refreshed before the
  // first write.
  Tagesdatum_auffrischen();
  Datenbank& db = Hauptdatenbank();
  int64_t intern = 0, extern_ = 0;
  QString nummer, bezeichnung;
  {
    Abfrage q(db,
              QStringLiteral("select [kur_gebühr_intern], [kur_gebühr_extern], [kur_nummer], [kur_bezeichnung] "
                             "from [kurse] where [kur_id] = ?;"),
              {Wert(kur_id)});
    if (!q.naechste()) return;
    intern = q.zahl(ku::kur_gebuehr_intern);
    extern_ = q.zahl(ku::kur_gebuehr_extern);
    nummer = q.text(ku::kur_nummer);
    bezeichnung = q.text(ku::kur_bezeichnung);
  }
  // The ids are collected first, so no query stays open across the batch transactions. Enrolments
  // added later are not part of this run.
  std::vector<int64_t> teilnahmen;
  {
    Abfrage q(
        db,
        art == Erstsollstellung
            ? QStringLiteral("select [tna_id] from [teilnahmen] where [tna_kurs_id] = ? and [tna_sollstellung] = 0;")
            : QStringLiteral("select [tna_id] from [teilnahmen] where [tna_kurs_id] = ?;"),
        {Wert(kur_id)});
    while (q.naechste()) teilnahmen.push_back(q.zahl(tn::tna_id));
  }
  // The bank directory is loaded (and a missing one told) before any write begins.
  if (SEPA_Automatik()) Bankdaten_bereitstellen();
  // This return also guarantees that the loop runs at least once and leaves a batch open, which
  // the commit after the loop relies on.
  if (teilnahmen.empty()) {
    nichts_ausgewaehlt = 1;
    Meldung(QStringLiteral("Zu diesem Kurs wurden bereits alle Teilnahmen sollgestellt. Aktion vorzeitig abgebrochen."),
            Kritisch);
    return;
  }
  // The enrolments are written in batches, each batch one transaction: one sync of
  // the journal serves a whole batch, and a batch ends after so many enrolments or so
  // much time, so that other workstations' writes never wait long. A run killed midway
  // loses only whole enrolments of its open batch; the next run debits them.
  const Laufdaten lauf = Laufdaten_lesen();
  // Shared by the loop and the recovery, so a rewritten enrolment is charged with the same fees
  // and texts.
  const auto belasten = [&](size_t i) {
    return Teilnahme_belasten(lauf, teilnahmen[i], intern, extern_, nummer, bezeichnung, art);
  };
  std::optional<Transaktion> stapel;
  size_t anfang = 0, bearbeitet = 0; // the open batch holds the enrolments [anfang, bearbeitet)
  Sollstellungszaehler stand = z;    // the counts when the open batch began
  auto stapelbeginn = std::chrono::steady_clock::now();
  try {
    for (size_t i = 0; i < teilnahmen.size(); ++i) {
      // Counted before the attempt, while bearbeitet moves only after it. If the enrolment at
      // index 4 raises, z[0] is 5 and bearbeitet is 4, and that difference tells the recovery
      // where the error arose.
      ++z[0];
      if (!stapel) {
        stapel.emplace(db);
        anfang = i;
        // z[0] already includes the enrolment about to be written; the recovery therefore takes
        // only z[1] and z[2] from this copy.
        stand = z;
        stapelbeginn = std::chrono::steady_clock::now();
      }
      zaehlen(z, belasten(i));
      bearbeitet = i + 1;
      // The last batch waits for the course mark and is written with it.
      if (bearbeitet < teilnahmen.size() &&
          (bearbeitet - anfang >= static_cast<size_t>(Sollstellungsstapel_Grenzen().teilnahmen) ||
           std::chrono::steady_clock::now() - stapelbeginn >=
               std::chrono::milliseconds(Sollstellungsstapel_Grenzen().millisekunden))) {
        // If this commit raises, anfang and stand still describe the batch, so the recovery writes
        // it again.
        stapel->bestaetigen();
        stapel.reset();
        // Written for good: a failure from here on never writes these again.
        anfang = bearbeitet;
        stand = z;
      }
    }
    // z[1] covers the whole run, so the course is marked even if only earlier batches debited
    // something.
    if (z[1] > 0) Kurs_markieren(db, kur_id);
    stapel->bestaetigen();
  } catch (const Fehler& f) {
    // The open batch is rolled back whole, the failing enrolment with it; the ones
    // before it in the batch are written again, so that exactly they stay debited.
    const bool gescheitert_in_teilnahme = bearbeitet < static_cast<size_t>(z[0]);
    // The failed transaction must end before the next one opens, or the rewriting would happen
    // inside it. The debits of the open batch are then gone, so both counts return to their state
    // at its start; z[0] stays.
    stapel.reset();
    z[1] = stand[1];
    z[2] = stand[2];
    size_t erledigt = anfang;
    try {
      Transaktion wieder(db);
      Sollstellungszaehler neu = stand;
      for (size_t j = anfang; j < bearbeitet; ++j) zaehlen(neu, belasten(j));
      if (neu[1] > 0) {
        // The debits stay even when the course cannot show them.
        try {
          // A transaction of its own inside wieder, so that a failed mark can be given up while
          // the rewritten debits are still committed.
          Transaktion markierung(db);
          Kurs_markieren(db, kur_id);
          markierung.bestaetigen();
        } catch (const Fehler&) {
        }
      }
      wieder.bestaetigen();
      // Taken over only after the commit, so the message counts what is really stored.
      z[1] = neu[1];
      z[2] = neu[2];
      erledigt = bearbeitet;
    } catch (const Fehler&) {
      // The rewriting failed too. A count above 0 now comes from batches committed earlier, so the
      // course still deserves its mark.
      if (z[1] > 0) {
        try {
          Kurs_markieren(db, kur_id);
        } catch (const Fehler&) {
        }
      }
    }
    // Example with batches of 3 and an error at index 5: z[0] is 6, anfang 3, bearbeitet 5. If
    // indexes 3 and 4 are rewritten, one enrolment is lost; if that fails, three are. When only
    // the course mark failed and the rewriting succeeds, the result is 0 and neither sentence
    // appears.
    const size_t verloren = static_cast<size_t>(z[0]) - erledigt;
    QString text = QStringLiteral("Bei der Sollstellung ist ein Fehler aufgetreten:\n") + f.meldung() +
                   QStringLiteral("\n\n");
    if (verloren == 1 && gescheitert_in_teilnahme)
      text += QStringLiteral("Die zuletzt bearbeitete Teilnahme wurde nicht sollgestellt.\n");
    else if (verloren > 0)
      text += QStringLiteral("Die zuletzt bearbeiteten %1 Teilnahmen wurden nicht sollgestellt.\n").arg(verloren);
    Meldung(text + Zaehlerzeilen(z) + QStringLiteral("\n\nAktion abgebrochen."), Kritisch);
    return;
  }
  if (z[1] == 0) return;
  QString text = QStringLiteral("Die Teilnahmegebühren wurden den Teilnehmerkonten belastet.\n\n");
  if (z[2] == 0) text += QStringLiteral("verarbeitete Teilnahmen: %1").arg(z[0]);
  else text += Zaehlerzeilen(z) + QStringLiteral("\n\nBitte führen Sie einen Integrtätstest zur Diagnose durch.");
  Meldung(text, Information);
}

// True means that the run was started, not that anything was debited; Kurs_sollstellen has already
// told the user the outcome.
bool Kurs_sollstellen_gesperrt(int64_t kur_id, int art) {
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return false;
  if (Meldung(QStringLiteral("Möchten Sie die Sollstellung für den markierten Kurs durchführen?"), Frage + JaNein) !=
      AntwortJa)
    return false;
  // Only the two locks of the run go; a form that opened this keeps its own.
  Sperrensatz sperren;
  // Both locks are needed. If the second is refused, the first goes with sperren on return.
  if (!sperren.nehmen(-1, Bereich::Teilnehmer) || !sperren.nehmen(kur_id, Bereich::Sollstellung)) return false;
  int nichts = 0;
  Sanduhr sanduhr;
  Kurs_sollstellen(kur_id, nichts, art);
  return true;
}

// Debits one enrolment with the fees and texts the caller passes in; the course row is neither
// read nor marked. True means that the debit was written.
bool Teilnahme_sollstellen_gesperrt(int64_t kur_id, int64_t tln_id, int64_t tna_id, int64_t intern, int64_t extern_,
                                    const QString& nummer, const QString& bezeichnung) {
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return false;
  if (Meldung(QStringLiteral("Möchten Sie die Teilnahmegebühr zu diesem Teilnehmer sollstellen?\n\nIn diesem Fall "
                             "werden nachträgliche Gebührenänderungen bei diesem Teilnehmer nicht mehr berücksichtigt. "
                             "Gleichzeitig ist eine Änderung der Beitragskorrektur blockiert."),
              Frage + JaNein) != AntwortJa)
    return false;
  Sperrensatz sperren;
  if (!sperren.nehmen(kur_id, Bereich::Sollstellung) || !sperren.nehmen(tln_id, Bereich::Teilnehmer)) return false;
  Tagesdatum_auffrischen();
  if (SEPA_Automatik()) Bankdaten_bereitstellen();
  // Starts with one enrolment to handle, because Teilnahme_sollstellen does not fill the first
  // counter. Afterwards the other two tell the cases apart: debited, participant missing, or
  // neither.
  Sollstellungszaehler z{1, 0, 0};
  Teilnahme_sollstellen(tna_id, intern, extern_, nummer, bezeichnung, z, 0, Erstsollstellung);
  if (z[1] == 1) {
    Meldung(QStringLiteral("Die Sollstellung wurde durchgeführt."), Information);
    return true;
  }
  // Debited meanwhile elsewhere, or the participant is gone: nothing was written.
  Meldung(z[2] == 1 ? QStringLiteral("Ein Teilnehmer mit der ID %1 existiert nicht. Aktion abgebrochen.").arg(tln_id)
                    : QStringLiteral("Die Teilnahmegebühr dieses Teilnehmers wurde bereits sollgestellt. "
                                     "Aktion abgebrochen."),
          Kritisch);
  return false;
}

} // namespace velkaro

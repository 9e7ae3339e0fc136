/*
 * Adds a course's stored lecturer fee and travel costs to the lecturer's totals and flags the
 * course as settled. The form's values are checked first, then both locks are taken, then the
 * stored course row is checked again, and only after that does the transaction run its two
 * updates. The amounts come from the stored row; the form's fee text only decides whether to ask
 * about a missing fee. A database failure travels as an exception to the outer function, which
 * turns it into a message and a result code.
 */
#include "billing/Dozentenabrechnung.h"

#include "core/Sperrensatz.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"

#include <limits>

namespace velkaro {
namespace ku = db::kurse;
namespace dz = db::dozent;

namespace {

const QString Kein_Dozent = QStringLiteral("Diesem Kurs ist kein Dozent zugeordnet. Aktion abgebrochen.");
const QString Schon_abgerechnet = QStringLiteral(
    "Die Dozentenabrechnung wurde bereits durchgeführt. Aktion abgebrochen.");

int abrechnen(const Abrechnungsangaben& a, bool& honorar_fokus) {
  if (!a.doz_id) {
    Meldung(Kein_Dozent, Kritisch);
    return Nicht_abgerechnet;
  }
  if (a.abgerechnet) {
    Meldung(Schon_abgerechnet, Kritisch);
    return Bereits_abgerechnet;
  }
  QString honorar = a.honorar;
  // The question is asked only when the fee text comes to 0 cents; any answer but yes ends here,
  // before a lock is taken.
  if (Betrag_in_Cent(honorar) == 0 &&
      Meldung(QStringLiteral("Es ist kein Dozentenhonorar erfasst, ist dies korrekt?"), Frage + JaNein) != AntwortJa) {
    honorar_fokus = true;
    return Nicht_abgerechnet;
  }

  // The lecturer first: the lock rules compare a settlement's lecturer id with the
  // record ids of course locks, so the own course lock would refuse it.
  Sperrensatz sperren;
  if (!sperren.nehmen(*a.doz_id, Bereich::DozentenAbr)) return Nicht_abgerechnet;
  if (!sperren.nehmen(a.kur_id, Bereich::Kurse)) return Nicht_abgerechnet;
  Datenbank& db = Hauptdatenbank();
  // What counts is the course as it is stored now, not as the form loaded it.
  const int64_t doz_id = *a.doz_id;
  int64_t gebuehr = 0, fahrt = 0;
  {
    Abfrage q(db, QStringLiteral("select * from [kurse] where [kur_id] = ?;"), {Wert(a.kur_id)});
    if (!q.naechste()) {
      Meldung(QStringLiteral("Ein Kurs mit ID %1 existiert nicht. Eine Abrechnung ist nicht möglich.").arg(a.kur_id),
              Kritisch);
      return Nicht_abgerechnet;
    }
    if (q.ja(ku::kur_dozent_abgerechnet)) {
      Meldung(Schon_abgerechnet, Kritisch);
      return Bereits_abgerechnet;
    }
    if (q.zahl(ku::kur_dozent_id) <= 0) {
      Meldung(Kein_Dozent, Kritisch);
      return Nicht_abgerechnet;
    }
    // The lock and the totals below belong to the lecturer chosen in the form, so a course now
    // stored with another one must not be booked on him.
    if (q.zahl(ku::kur_dozent_id) != doz_id) {
      Meldung(QStringLiteral("Der Dozent dieses Kurses wurde inzwischen geändert. Aktion abgebrochen."), Kritisch);
      return Nicht_abgerechnet;
    }
    gebuehr = q.zahl(ku::kur_gebuehr_dozent);
    fahrt = q.zahl(ku::kur_gebuehr_fahrt);
  }

  // A return before bestaetigen rolls back, so the totals and the settled flag are stored together
  // or not at all.
  Transaktion t(db);
  int64_t honorar_summe = 0, fahrt_summe = 0;
  {
    Abfrage q(db, QStringLiteral("select * from [dozent] where [doz_id] = ?;"), {Wert(doz_id)});
    if (!q.naechste()) {
      Meldung(QStringLiteral("Ein Dozent mit ID %1 existiert nicht. Eine Abrechnung ist nicht möglich.").arg(doz_id),
              Kritisch);
      return Nicht_abgerechnet;
    }
    honorar_summe = q.zahl(dz::doz_gesamt_honorar) + gebuehr;
    fahrt_summe = q.zahl(dz::doz_gesamt_fahrtkosten) + fahrt;
  }
  // Sums are formed in 64 bits and then held to the 32-bit range: 2147480000 + 5000 = 2147485000
  // cents exceeds 2147483647 and is refused.
  constexpr int64_t grenze = std::numeric_limits<int32_t>::max();
  if (honorar_summe > grenze || fahrt_summe > grenze || honorar_summe < -grenze || fahrt_summe < -grenze) {
    Meldung(QStringLiteral("Die Summen des Dozenten überschreiten den zulässigen Höchstbetrag. Aktion abgebrochen."),
            Kritisch);
    return Nicht_abgerechnet;
  }
  db.ausfuehren(QStringLiteral("update [dozent] set [doz_gesamt_honorar] = ?, [doz_gesamt_fahrtkosten] = ? "
                               "where [doz_id] = ?;"),
                {Wert(honorar_summe), Wert(fahrt_summe), Wert(doz_id)});
  // The condition on the flag makes the row count the final test: 0 rows means the course is
  // already marked or gone, and the return then discards the totals written just above.
  const int64_t markiert = db.ausfuehren(
      QStringLiteral("update [kurse] set [kur_dozent_abgerechnet] = 1, [kur_dozent_abgerechnet_am] = ?, "
                     "[kur_dozent_abgerechnet_durch] = ? where [kur_id] = ? and "
                     "[kur_dozent_abgerechnet] = 0;"),
      {G.Tagesdatum, G.Benutzername, Wert(a.kur_id)});
  if (markiert != 1) {
    Meldung(Schon_abgerechnet, Kritisch);
    return Bereits_abgerechnet;
  }
  t.bestaetigen();
  return Abgerechnet;
}

} // namespace

int Dozentenabrechnung_durchfuehren(const Abrechnungsangaben& a, bool& honorar_fokus) {
  honorar_fokus = false;
  try {
    return abrechnen(a, honorar_fokus);
  } catch (const Fehler& f) {
    // Rolled back and both locks released by now.
    Meldung(f.meldung(), Kritisch);
    return Nicht_abgerechnet;
  }
}

} // namespace velkaro

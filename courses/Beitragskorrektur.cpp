/*
 * Loads the fee correction of one participant in one course and writes a changed amount and reason
 * back. The read hands out the tna_id that the write takes later. The write does not rely on the
 * debit flag from the read: it fetches the flag again and puts it through Korrektur_bearbeitbar.
 * Its outcome is an enum value, which Korrektur_Fehlertext turns into text.
 */
#include "courses/Beitragskorrektur.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Texte.h"
#include "courses/Teilnahmen.h"

namespace velkaro {
namespace tna = db::teilnahmen;
namespace tn = db::teilnehmer;

bool Korrektur_bearbeitbar(int rechte, bool sollgestellt, bool mehrfach_erlaubt) {
  return rechte >= 1 && rechte <= 4 && (!sollgestellt || mehrfach_erlaubt);
}

Korrekturanzeige Korrektur_lesen(int64_t kur_id, int64_t tln_id) {
  Korrekturanzeige k;
  Datenbank& db = Hauptdatenbank();
  {
    Abfrage p(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {tln_id});
    if (p.naechste()) {
      k.name = Teilnehmername(p);
      k.strasse = p.text(tn::tln_strasse);
      k.plz = p.text(tn::tln_plz);
      k.ort = p.text(tn::tln_ort);
    } else {
      k.name = QStringLiteral("unbekannt");
    }
  }
  // Should a person be enrolled twice in the course, the lowest tna_id wins: of the rows 7 and 12,
  // row 7 is read and its id returned.
  Abfrage t(db,
            QStringLiteral("select * from [teilnahmen] where [tna_kurs_id] = ? and "
                           "[tna_teilnehmer_id] = ? order by [tna_id] limit 1;"),
            {kur_id, tln_id});
  if (t.naechste()) {
    k.tna_id = t.zahl(tna::tna_id);
    k.sollgestellt = t.ja(tna::tna_sollstellung);
    k.betrag = Betrag_aus_Cent(t.zahl(tna::tna_korrekturbetrag));
    k.begruendung = t.text(tna::tna_begruendung_korrektur);
  }
  return k;
}

Korrekturergebnis Korrektur_schreiben(int64_t tna_id, int64_t cent, const QString& begruendung, int rechte,
                                      bool mehrfach_erlaubt) {
  Datenbank& db = Hauptdatenbank();
  Transaktion t(db);
  {
    // The inner block ends this query before the update runs. Both early returns leave before
    // anything has been written.
    Abfrage q(db, QStringLiteral("select [tna_sollstellung] from [teilnahmen] where [tna_id] = ?;"), {tna_id});
    if (!q.naechste()) return Korrekturergebnis::TeilnahmeFehlt;
    if (!Korrektur_bearbeitbar(rechte, q.ja(tna::tna_sollstellung), mehrfach_erlaubt))
      return Korrekturergebnis::Gesperrt;
  }
  db.ausfuehren(QStringLiteral("update [teilnahmen] set [tna_korrekturbetrag] = ?, "
                               "[tna_begründung_korrektur] = ? where [tna_id] = ?;"),
                {cent, begruendung, tna_id});
  t.bestaetigen();
  return Korrekturergebnis::Gespeichert;
}

QString Korrektur_Fehlertext(Korrekturergebnis ergebnis) {
  switch (ergebnis) {
  case Korrekturergebnis::TeilnahmeFehlt:
    return QStringLiteral("Beim Speichern der Korrektur trat ein Fehler auf. Wiederholen Sie Ihre "
                          "Eingabe.");
  case Korrekturergebnis::Gesperrt:
    return QStringLiteral("Diese Teilnahme wurde inzwischen sollgestellt. Die Beitragskorrektur kann "
                          "nicht mehr geändert werden. Aktion abgebrochen.");
  // A successful save has no message; it leaves the switch and yields the empty text.
  case Korrekturergebnis::Gespeichert: break;
  }
  return {};
}

} // namespace velkaro

#include "billing/Sollstellung.h"

#include "billing/Formularhilfen.h"
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "debit/Bankdaten.h"

#include <vector>

namespace velkaro {
namespace tn = db::teilnahmen;
namespace tl = db::teilnehmer;
namespace ku = db::kurse;

namespace {

Wert zahl(int64_t v) { return Wert(static_cast<long long>(v)); }

bool SEPA_Automatik() {
  return G.SEPA_aktiv && G.Stammdatenwerte[14].toUpper() == u"JA";
}

struct Teilnahme {
  int64_t teilnehmer_id = 0;
  int64_t kurs_id = 0;
  int64_t korrektur = 0;
  QString begruendung;
  bool sollgestellt = false;
};

struct Teilnehmerdaten {
  bool geloescht = false;
  bool intern = false;
  bool zahlungsart_leer = true;
  int64_t zahlungsart = 0;
  QString iban, bic;
};

} // namespace

QString Mandatsreferenz(int64_t tln_id, const QString& kursnummer, int feldbreite) {
  const QString id = QStringLiteral("%1").arg(tln_id, 5, 10, QChar(u'0'));
  QString referenz = id + u'.' + kursnummer;
  if (feldbreite > 0) referenz = referenz.left(std::max<qsizetype>(feldbreite, id.size()));
  return referenz;
}

void Teilnahme_sollstellen(int64_t tna_id, int64_t gebuehr_intern, int64_t gebuehr_extern,
                           const QString& kursnummer, const QString& kursbezeichnung,
                           Sollstellungszaehler& zaehler, int, int art) {
  Datenbank& db = Hauptdatenbank();
  Transaktion t(db);
  Teilnahme tna;
  {
    Abfrage q(db, QStringLiteral("select * from [teilnahmen] where [tna_id] = ?;"), {zahl(tna_id)});
    if (!q.naechste()) return;
    tna.teilnehmer_id = q.zahl(tn::tna_teilnehmer_id);
    tna.kurs_id = q.zahl(tn::tna_kurs_id);
    tna.korrektur = q.zahl(tn::tna_korrekturbetrag);
    tna.begruendung = q.text(tn::tna_begruendung_korrektur);
    tna.sollgestellt = q.ja(tn::tna_sollstellung);
  }
  // Read again inside the transaction: a first debit never charges an enrolment twice.
  if (art == Erstsollstellung && tna.sollgestellt) return;

  Teilnehmerdaten tln;
  {
    Abfrage q(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {zahl(tna.teilnehmer_id)});
    if (!q.naechste()) {
      ++zaehler[2];
      return;
    }
    tln.geloescht = q.ja(tl::Tln_geloescht);
    tln.intern = q.ja(tl::tln_intern_extern);
    tln.zahlungsart_leer = q.istNull(tl::tln_zahlungsart);
    tln.zahlungsart = q.zahl(tl::tln_zahlungsart);
    tln.iban = q.text(tl::TLn_IBAN);
    tln.bic = q.text(tl::Tln_BIC);
  }
  if (tln.geloescht) return;
  const int64_t gebuehr = tln.intern ? gebuehr_intern : gebuehr_extern;

  if (SEPA_Automatik() && !tln.zahlungsart_leer && tln.zahlungsart != Zahlungsart::Lastschrift &&
      !tln.iban.isEmpty() && !tln.bic.isEmpty() &&
      IBAN_BIC_pruefen(QString(tln.iban).remove(u' '), tln.bic) == 0) {
    const QString referenz =
        Mandatsreferenz(tna.teilnehmer_id, kursnummer, db.feldgroesse(tl::tabelle, tl::TLn_SEPA_Mandat_Nr));
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_zahlungsart] = ?, [TLn_SEPA_Mandat_Datum] = ?, "
                                 "[TLn_SEPA_Mandat_Nr] = ?, [Tln_SEPA_Mandatsart] = ?, "
                                 "[Tln_SEPA_ErstFolgeLS] = ? where [tln_id] = ?;"),
                  {Wert(int(Zahlungsart::Lastschrift)), Wert(Datum_aus_Text(G.Tagesdatum)), referenz,
                   Wert(int(Mandatsart::Einzelmandat)), Wert(int(Lastschriftfolge::Erstlastschrift)),
                   zahl(tna.teilnehmer_id)});
  }

  const int textbreite = db.feldgroesse(db::buchungen::tabelle, db::buchungen::bch_text);
  const auto passend = [textbreite](const QString& text) { return textbreite > 0 ? text.left(textbreite) : text; };
  Buchungssatz b;
  b.teilnehmer_id = tna.teilnehmer_id;
  b.datum = G.Tagesdatum;
  b.kurs_id = tna.kurs_id;
  b.betrag = -gebuehr;
  b.art = Buchungsart_Code(8);
  b.text = passend(QStringLiteral("Kursgebühr ") + kursnummer + QStringLiteral(" - ") + kursbezeichnung);
  Buchung_schreiben(db, b);
  if (tna.korrektur != 0) {
    b.betrag = -tna.korrektur;
    b.art = Buchungsart_Code(9);
    b.text = passend(QStringLiteral("Korrektur ") + kursnummer + QStringLiteral(" - ") + tna.begruendung);
    Buchung_schreiben(db, b);
  }
  if (art == Erstsollstellung)
    db.ausfuehren(QStringLiteral("update [teilnahmen] set [tna_sollstellung_korrektur] = ?, [tna_sollstellung] = 1, "
                                 "[tna_sollstellung_am] = ?, [tna_sollstellung_durch] = ? where [tna_id] = ?;"),
                  {zahl(tna.korrektur), G.Tagesdatum, G.Benutzername, zahl(tna_id)});
  t.bestaetigen();
  ++zaehler[1];
}

namespace {

QString Zaehlerzeilen(const Sollstellungszaehler& z) {
  return QStringLiteral("zu verarbeitende Teilnahmen: %1\ndavon erfolgreich: %2\ninsgesamt fehlerhaft: %3")
      .arg(z[0])
      .arg(z[1])
      .arg(z[2]);
}

void Kurs_markieren(int64_t kur_id) {
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_sollstellung] = 1, [kur_sollstellung_am] = ?, "
                                             "[kur_sollstellung_durch] = ? where [kur_id] = ?;"),
                              {G.Tagesdatum, G.Benutzername, zahl(kur_id)});
}

} // namespace

void Kurs_sollstellen(int64_t kur_id, int& nichts_ausgewaehlt, int art) {
  nichts_ausgewaehlt = 0;
  Sollstellungszaehler z{0, 0, 0};
  Tagesdatum_auffrischen();
  Datenbank& db = Hauptdatenbank();
  int64_t intern = 0, extern_ = 0;
  QString nummer, bezeichnung;
  {
    Abfrage q(db, QStringLiteral("select * from [kurse] where [kur_id] = ?;"), {zahl(kur_id)});
    if (!q.naechste()) return;
    intern = q.zahl(ku::kur_gebuehr_intern);
    extern_ = q.zahl(ku::kur_gebuehr_extern);
    nummer = q.text(ku::kur_nummer);
    bezeichnung = q.text(ku::kur_bezeichnung);
  }
  std::vector<int64_t> teilnahmen;
  {
    Abfrage q(db,
              art == Erstsollstellung
                  ? QStringLiteral("select [tna_id] from [teilnahmen] where [tna_kurs_id] = ? and [tna_sollstellung] = 0;")
                  : QStringLiteral("select [tna_id] from [teilnahmen] where [tna_kurs_id] = ?;"),
              {zahl(kur_id)});
    while (q.naechste()) teilnahmen.push_back(q.zahl(tn::tna_id));
  }
  // The bank directory is loaded (and a missing one told) before any write begins.
  if (SEPA_Automatik()) Bankdaten_bereitstellen();
  if (teilnahmen.empty()) {
    nichts_ausgewaehlt = 1;
    Meldung(QStringLiteral("Zu diesem Kurs wurden bereits alle Teilnahmen sollgestellt. Aktion vorzeitig abgebrochen."),
            Kritisch);
    return;
  }
  for (int64_t tna_id : teilnahmen) {
    ++z[0];
    try {
      Teilnahme_sollstellen(tna_id, intern, extern_, nummer, bezeichnung, z, 0, art);
    } catch (const Fehler& f) {
      // The enrolments before this one stay debited; the course shows it.
      if (z[1] > 0) {
        try {
          Kurs_markieren(kur_id);
        } catch (const Fehler&) {
        }
      }
      Meldung(QStringLiteral("Bei der Sollstellung ist ein Fehler aufgetreten:\n") + f.meldung() +
                  QStringLiteral("\n\nDie zuletzt bearbeitete Teilnahme wurde nicht sollgestellt.\n") +
                  Zaehlerzeilen(z) + QStringLiteral("\n\nAktion abgebrochen."),
              Kritisch);
      return;
    }
  }
  if (z[1] == 0) return;
  Kurs_markieren(kur_id);
  QString text = QStringLiteral("Die Teilnahmegebühren wurden den Teilnehmerkonten belastet.\n\n");
  if (z[2] == 0)
    text += QStringLiteral("verarbeitete Teilnahmen: %1").arg(z[0]);
  else
    text += Zaehlerzeilen(z) + QStringLiteral("\n\nBitte führen Sie einen Integrtätstest zur Diagnose durch.");
  Meldung(text, Information);
}

bool Kurs_sollstellen_gesperrt(int64_t kur_id, int art) {
  if (Meldung(QStringLiteral("Möchten Sie die Sollstellung für den markierten Kurs durchführen?"), Frage + JaNein) !=
      AntwortJa)
    return false;
  // Only the two locks of the run go; a form that opened this keeps its own.
  Sperrensatz sperren;
  if (!sperren.nehmen(-1, Bereich::Teilnehmer) || !sperren.nehmen(kur_id, Bereich::Sollstellung)) return false;
  int nichts = 0;
  Sanduhr sanduhr;
  Kurs_sollstellen(kur_id, nichts, art);
  return true;
}

bool Teilnahme_sollstellen_gesperrt(int64_t kur_id, int64_t tln_id, int64_t tna_id, int64_t intern, int64_t extern_,
                                    const QString& nummer, const QString& bezeichnung) {
  if (Meldung(QStringLiteral("Möchten Sie die Teilnahmegebühr zu diesem Teilnehmer sollstellen?\n\nIn diesem Fall "
                             "werden nachträgliche Gebührenänderungen bei diesem Teilnehmer nicht mehr berücksichtigt. "
                             "Gleichzeitig ist eine Änderung der Beitragskorrektur blockiert."),
              Frage + JaNein) != AntwortJa)
    return false;
  Sperrensatz sperren;
  if (!sperren.nehmen(kur_id, Bereich::Sollstellung) || !sperren.nehmen(tln_id, Bereich::Teilnehmer)) return false;
  Tagesdatum_auffrischen();
  if (SEPA_Automatik()) Bankdaten_bereitstellen();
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

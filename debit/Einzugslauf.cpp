#include "debit/Einzugslauf.h"

#include "core/AussenProgramme.h"
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datenbankschaden.h"
#include "core/Datum.h"
#include "core/Fehlerfalle.h"
#include "core/Felder.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "debit/Bankdateien.h"
#include "debit/Bankdaten.h"
#include "debit/Bankverzeichnis.h"
#include "debit/Einzugprotokoll.h"
#include "debit/Sepadatei.h"
#include "debit/Sev_Sepa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <map>
#include <unistd.h>

namespace velkaro {
namespace tl = db::teilnehmer;

namespace {

std::function<void(const QString&)>& druckbeobachter() {
  static std::function<void(const QString&)> b;
  return b;
}
std::function<void(Einzugsschritt)>& eingriff() {
  static std::function<void(Einzugsschritt)> e;
  return e;
}
QString kompakt(const QString& t) { return QString(t).remove(u' '); }

// The kind of the next debit: a recurring mandate's first or follow-up debit; every
// other mandate is used up by this one debit.
Sepa_Folge folge_aus(const Abfrage& q) {
  if (q.zahl(tl::Tln_SEPA_Mandatsart) != Mandatsart::Dauermandat) return Sepa_Folge::Einmal;
  return q.zahl(tl::Tln_SEPA_ErstFolgeLS) >= Lastschriftfolge::Folgelastschrift ? Sepa_Folge::Folge : Sepa_Folge::Erst;
}

// One debtor as the run read it.
struct Satz {
  Einzugsposten posten;
  Sepa_Lastschrift lastschrift;
  Protokollzeile zeile;
  // The values as stored, for the reasons of a refusal.
  QString kontoinhaber, iban, bic, mandat;
};

// Every refusal of the writer is named here (no default), so a new one cannot go without its text.
QString ablehnungsgrund(Sepa_Ergebnis r, const Satz& s) {
  switch (r) {
  case Sepa_IBAN_falsch: return QStringLiteral("falsche IBAN - ") + s.iban;
  case Sepa_BIC_falsch: return QStringLiteral("falsche BIC - ") + s.bic;
  case Sepa_Name_fehlt: return QStringLiteral("kein gültiger Name des Zahlungspflichtigen - ") + s.kontoinhaber;
  case Sepa_Betrag_fehlt: return QStringLiteral("kein Betrag");
  case Sepa_Zweck_fehlt: return QStringLiteral("kein Verwendungszweck");
  case Sepa_Mandat_falsch: return QStringLiteral("falsche MandantsID - ") + s.mandat;
  case Sepa_Mandatsdatum_falsch:
  case Sepa_Glaeubiger_falsch:
  case Sepa_OK: break;
  }
  return QStringLiteral("sonstiger Fehler");
}

void Status(const Einzugsauftrag& auftrag, const QString& text, int sekunden) {
  if (auftrag.status) auftrag.status(text, sekunden);
}

// One reading of the clock names the file and dates it; a second run within the same
// second takes the next free one, so that no file ever replaces another.
QDateTime Freier_Dateizeitpunkt(const Einzugsauftrag& auftrag) {
  QDateTime jetzt(Datum_aus_Text(auftrag.tagesdatum), QTime::currentTime());
  const QStringList vorhanden = QDir(auftrag.bankdateiordner).entryList(QDir::Files);
  const auto belegt = [&](const QString& name) {
    return std::any_of(vorhanden.begin(), vorhanden.end(),
                       [&](const QString& f) { return Bankdatei_Stamm(f).compare(name, Qt::CaseInsensitive) == 0; });
  };
  while (belegt(Bankdatei_Name(jetzt.date(), jetzt.time()))) jetzt = jetzt.addSecs(1);
  return jetzt;
}

// The file's message id: facility, time of the run and a random part.
QString Laufkennung(int einrichtung_nr, const QDateTime& jetzt) {
  return QStringLiteral("VELKARO-E%1-%2-%3")
      .arg(einrichtung_nr, 3, 10, QChar(u'0'))
      .arg(jetzt.toString(QStringLiteral("yyyyMMddHHmmss")))
      .arg(QRandomGenerator::global()->bounded(0x10000), 4, 16, QChar(u'0'))
      .toUpper();
}

// A debtor without account holder, BIC, IBAN or mandate is left out.
bool Bankdaten_vollstaendig(const Abfrage& q) {
  return !(q.istNull(tl::tln_kontoinhaber) || q.istNull(tl::Tln_BIC) || q.istNull(tl::TLn_IBAN) ||
           q.istNull(tl::TLn_SEPA_Mandat_Nr) || q.istNull(tl::TLn_SEPA_Mandat_Datum));
}

Satz Satz_lesen(const Abfrage& q, const QString& zweck, Sepa_Folge folge) {
  Satz satz;
  const int64_t id = q.zahl(tl::tln_id), cent = -q.zahl(tl::tln_saldo);
  satz.posten = {id,
                 cent,
                 folge,
                 kompakt(q.text(tl::TLn_IBAN)),
                 kompakt(q.text(tl::TLn_SEPA_Mandat_Nr)),
                 q.text(tl::tln_name),
                 q.text(tl::tln_vorname),
                 q.text(tl::tln_kontoinhaber),
                 q.text(tl::Tln_BIC),
                 q.datum(tl::TLn_SEPA_Mandat_Datum)};
  QString text = QString::number(id) + u'-' + zweck + QStringLiteral(" fuer ");
  if (!q.istNull(tl::tln_vorname)) text += q.text(tl::tln_vorname);
  if (!q.istNull(tl::tln_name)) text += u' ' + q.text(tl::tln_name);
  satz.lastschrift = {QString::number(id), cent, q.text(tl::tln_kontoinhaber),   q.text(tl::TLn_IBAN),
                      q.text(tl::Tln_BIC), text, q.text(tl::TLn_SEPA_Mandat_Nr), q.datum(tl::TLn_SEPA_Mandat_Datum)};
  satz.zeile = {id,
                q.text(tl::tln_vorname),
                q.text(tl::tln_name),
                !q.istNull(tl::tln_vorname),
                !q.istNull(tl::tln_name),
                q.text(tl::tln_kontoinhaber),
                q.text(tl::TLn_IBAN),
                q.text(tl::Tln_BIC),
                cent,
                false};
  // The reasons of a refusal name the values as stored.
  satz.kontoinhaber = q.text(tl::tln_kontoinhaber);
  satz.iban = q.text(tl::TLn_IBAN);
  satz.bic = q.text(tl::Tln_BIC);
  satz.mandat = q.text(tl::TLn_SEPA_Mandat_Nr);
  return satz;
}

// The groups of the file in their order (first, follow-up, single debits), each by
// surname as the query gives them; the rows are read once, front to back.
std::array<std::vector<Satz>, 3> Saetze_lesen(const QString& zweck) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_saldo] < 0 and [tln_zahlungsart] = 1 "
                                             "order by [Tln_SEPA_ErstFolgeLS], [tln_name];"));
  std::array<std::vector<Satz>, 3> saetze;
  while (q.naechste()) {
    if (!Bankdaten_vollstaendig(q)) continue;
    const Sepa_Folge folge = folge_aus(q);
    saetze[int(folge)].push_back(Satz_lesen(q, zweck, folge));
  }
  return saetze;
}

// One debtor into the file; a refusal is shown and marked in the protocol line.
void Lastschrift_eintragen(Sepa_Lastschriftdatei& datei, Satz& satz, Einzugsergebnis& e, int64_t& summe) {
  const Sepa_Ergebnis r = datei.Lastschrift_hinzufuegen(satz.lastschrift);
  if (r == Sepa_OK) {
    summe += satz.posten.cent;
    e.posten.push_back(satz.posten);
  } else {
    e.fehler = true;
    satz.zeile.abgelehnt = true;
    const QString grund = ablehnungsgrund(r, satz);
    Meldung(QStringLiteral("Bei der SEPA-Dateierstellung ist ein Fehler aufgetreten: \n\n") + grund +
                QStringLiteral("\n\nZahlungspflichtiger\t") + satz.kontoinhaber + QStringLiteral("\nMandat\t\t") +
                satz.mandat,
            Kritisch);
  }
}

// Every debtor into the file and the protocol, group by group; false (after the
// message) when a group cannot be begun.
bool Saetze_eintragen(Sepa_Lastschriftdatei& datei, std::array<std::vector<Satz>, 3>& saetze,
                      const std::array<QDate, 2>& faellig, Einzugprotokoll& protokoll, Einzugsergebnis& e,
                      int64_t& summe) {
  for (int g = 0; g < 3; ++g) {
    bool begonnen = false;
    for (Satz& satz : saetze[g]) {
      ++e.anzahl;
      if (!begonnen) {
        const Sepa_Folge folge = Sepa_Folge(g);
        const Sepa_Ergebnis r = datei.Gruppe_beginnen(folge, faellig[folge == Sepa_Folge::Folge ? 1 : 0]);
        if (r != Sepa_OK) {
          e.fehler = true;
          Meldung(QStringLiteral("Fehler bei der SEPA-Re-Initialisierung! (%1)").arg(int(r)), Kritisch);
          if (protokoll.begonnen()) Druck_beenden();
          return false;
        }
        begonnen = true;
      }
      Lastschrift_eintragen(datei, satz, e, summe);
      protokoll.Zeile(satz.zeile);
    }
  }
  return true;
}

// The file: a faulty one is written under its marked name, a complete one under the
// name of a file still to be posted; neither is offered. Only the posting gives it
// its bank name. False (after closing the protocol and the message) when it cannot be written.
bool Bankdatei_schreiben(const QString& ordner, const Sepa_Lastschriftdatei& datei, Einzugprotokoll& protokoll,
                         int64_t summe, Einzugsergebnis& e) {
  Ordnerpfad_anlegen(ordner);
  e.bankdatei = e.fehler ? Bankdatei_fehlerhaft(e.dateiname) : Bankdatei_zur_Verbuchung(e.dateiname);
  e.lauf = datei.nachricht();
  QString grund;
  if (!datei.schreiben(ordner + e.bankdatei, grund)) {
    e.fehler = true;
    protokoll.abschliessen(summe, e.dateiname, true);
    Einzugsdruck_beendet(QStringLiteral("Einzugprotokoll"));
    Meldung(QStringLiteral("Fehler beim Abschluss der SEPA-Datei! (%1)").arg(grund), Kritisch);
    e.bankdatei.clear();
    return false;
  }
  return true;
}

// The file's view beside it, opened for the user when the file is free of faults.
void Ansicht_schreiben(const QString& ordner, const Sepa_Lastschriftdatei& datei, const Einzugsergebnis& e) {
  const QString ansicht = Bankdatei_Ansicht(e.dateiname);
  if (Ansicht_ersetzen(ordner + ansicht, datei.html()) && !e.fehler) {
    bool oeffnen_mit = false;
    Datei_oeffnen_oder_drucken(ansicht, ordner, false, oeffnen_mit);
  }
}

// A file free of faults gets its transmittal note; a faulty one is named as set apart.
void Begleitzettel_oder_Hinweis(const Einzugsauftrag& auftrag, const Sepa_Lastschriftdatei& datei,
                                const Einzugsergebnis& e, QStringList& nicht_gedruckt) {
  if (!e.fehler) {
    Status(auftrag, QStringLiteral("Diskettenbegleitzettel werden erstellt"), 1);
    // What the file holds, recounted from it.
    if (!Begleitzettel_drucken(datei.anzahl(), datei.summe(), e.dateiname))
      nicht_gedruckt << QStringLiteral("der Diskettenbegleitzettel");
    Einzugsdruck_beendet(QStringLiteral("Begleitzettel"));
    Einzugsschritt_erreicht(Einzugsschritt::Begleitzettel);
  } else {
    Meldung(QStringLiteral("Die Bankdatei wurde als fehlerhaft gekennzeichnet (%1) und wird nicht zur Übertragung "
                           "angeboten.")
                .arg(e.bankdatei),
            Ausrufezeichen);
  }
}

// Before the posting is offered: the protocol is the only list of who was debited.
void Nicht_gedruckt_melden(const QStringList& nicht_gedruckt, const QString& dateiname) {
  if (!nicht_gedruckt.isEmpty())
    Meldung(QStringLiteral("Achtung: ") + nicht_gedruckt.join(QStringLiteral(" und ")) +
                (nicht_gedruckt.size() > 1 ? QStringLiteral(" wurden") : QStringLiteral(" wurde")) +
                QStringLiteral(" nicht gedruckt (siehe die Druckermeldung). Die Bankdatei ") + dateiname +
                QStringLiteral(" ist erstellt; das Einzugprotokoll ist die einzige Liste der eingezogenen "
                               "Beträge."),
            Ausrufezeichen);
}

// A debtor's bank data as the bank file spells them: a change the file does not show
// (blanks, letter case, an umlaut written out) is none.
struct Gesendet {
  QString inhaber, iban, bic, mandat;
  QDate mandat_datum;
  bool operator==(const Gesendet&) const = default;
};
Gesendet gesendet(const QString& inhaber, const QString& iban, const QString& bic, const QString& mandat,
                  const QDate& mandat_datum) {
  return {Sepa_Text(inhaber, 70), Bankangabe_kompakt(iban), BIC_elfstellig(Bankangabe_kompakt(bic)), kompakt(mandat),
          mandat_datum};
}

QString Teilnehmer_nennen(int64_t id, const QString& vorname, const QString& name) {
  return QString::number(id).rightJustified(5, u'0') + QStringLiteral(" - ") +
         (vorname.isEmpty() ? name : vorname + u' ' + name);
}

// One debit inside the open batch: booked only as it went into the file (same debt,
// payment type, bank data and mandate), otherwise named in `abweichend`. True when booked.
bool Posten_verbuchen(Datenbank& db, const Einzugsposten& p, const QString& lauf, const QString& tag,
                      QStringList& abweichend) {
  Abfrage q(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {Wert(p.tln_id)});
  const bool da = q.naechste();
  // A file read back knows the account holder only; the row knows the names.
  const bool ohne_namen = p.name.isEmpty() && p.vorname.isEmpty();
  const QString wer = Teilnehmer_nennen(p.tln_id, da && ohne_namen ? q.text(tl::tln_vorname) : p.vorname,
                                        da && ohne_namen ? q.text(tl::tln_name) : p.name);
  // Each named with what now becomes of his debit.
  if (!da) {
    abweichend << wer + QStringLiteral(" (gelöscht): wird nicht eingezogen.");
    return false;
  }
  if (const int art = int(q.zahl(tl::tln_zahlungsart)); art != Zahlungsart::Lastschrift) {
    abweichend << wer + QStringLiteral(" (zahlt nun per %1): wird nicht eingezogen, auch von keinem weiteren Lauf; "
                                       "sein Saldo bleibt offen, bis er gezahlt und gebucht ist.")
                            .arg(Zahlungsart_Text(art));
    return false;
  }
  if (q.zahl(tl::tln_saldo) != -p.cent ||
      q.istNull(tl::TLn_SEPA_Mandat_Datum) || folge_aus(q) != p.folge ||
      gesendet(q.text(tl::tln_kontoinhaber), q.text(tl::TLn_IBAN), q.text(tl::Tln_BIC), q.text(tl::TLn_SEPA_Mandat_Nr),
               q.datum(tl::TLn_SEPA_Mandat_Datum)) != gesendet(p.kontoinhaber, p.iban, p.bic, p.mandat, p.mandat_datum)) {
    abweichend << wer + QStringLiteral(" (geändert): ein nächster Lauf zieht ein, was dann offen ist.");
    return false;
  }
  const bool einzel = p.folge == Sepa_Folge::Einmal;
  // The last mandate is the one the bank got, as the file names it.
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_zahlungsart] = ?, [Tln_SEPA_ErstFolgeLS] = ?, "
                               "[TLn_SEPA_letzte_Mandat_Nr] = ?, [TLn_SEPA_letzte_Mandat_Datum] = ? where [tln_id] = ?;"),
                {Wert(einzel ? int(Zahlungsart::Ueberweisung) : int(Zahlungsart::Lastschrift)),
                 einzel ? (q.istNull(tl::Tln_SEPA_ErstFolgeLS) ? Wert() : Wert(q.zahl(tl::Tln_SEPA_ErstFolgeLS)))
                        : Wert(int(Lastschriftfolge::Folgelastschrift)),
                 kompakt(p.mandat), Wert(p.mandat_datum), Wert(p.tln_id)});
  Buchungssatz b;
  b.teilnehmer_id = p.tln_id;
  b.datum = tag;
  b.betrag = p.cent;
  b.art = Buchungsart_Code(1);
  // The IBAN as the file sent it: no blanks of any kind, upper case.
  b.text = QStringLiteral("Lastschrift IBAN:") + Bankangabe_kompakt(q.text(tl::TLn_IBAN));
  // The payment names its run: the file is offered only when its run is booked.
  b.lastschriftlauf = lauf;
  Buchung_im_Rahmen_schreiben(db, b);
  return true;
}

} // namespace

QString Verbuchungsfrage(const QString& dateiname, const QStringList& nicht_gedruckt) {
  const QString frage = QStringLiteral(" Sollen die überwiesenen Posten jetzt als gezahlt verbucht werden?");
  const QString datei = QStringLiteral("Die Datenträgeraustausch-Datei \n\n") + dateiname + QStringLiteral("\n\n");
  const bool protokoll = !nicht_gedruckt.contains(QStringLiteral("das Einzugprotokoll"));
  const bool zettel = !nicht_gedruckt.contains(QStringLiteral("der Diskettenbegleitzettel"));
  if (protokoll && zettel) return datei + QStringLiteral("und der zugehörige Diskettenbegleitzettel wurde erstellt.") + frage;
  if (protokoll)
    return datei + QStringLiteral("wurde erstellt und das Einzugprotokoll gedruckt; der zugehörige "
                                  "Diskettenbegleitzettel wurde nicht gedruckt.") + frage;
  if (zettel)
    return datei + QStringLiteral("und der zugehörige Diskettenbegleitzettel wurde erstellt; das Einzugprotokoll "
                                  "wurde nicht gedruckt.") + frage;
  return datei + QStringLiteral("wurde erstellt; weder das Einzugprotokoll noch der zugehörige "
                                "Diskettenbegleitzettel wurde gedruckt.") + frage;
}

void Einzugsdruck_beobachten(std::function<void(const QString&)> b) { druckbeobachter() = std::move(b); }
void Einzugsdruck_beendet(const QString& dokument) {
  if (druckbeobachter()) druckbeobachter()(dokument);
}
void Einzug_Eingriff_setzen(std::function<void(Einzugsschritt)> e) { eingriff() = std::move(e); }
void Einzugsschritt_erreicht(Einzugsschritt s) {
  if (eingriff()) eingriff()(s);
}

std::set<int64_t> Lauf_gebuchte_Teilnehmer(const QString& nachricht) {
  std::set<int64_t> ids;
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [bch_teilnehmer_id] from [buchungen] where [bch_lastschriftlauf] = ?;"), {nachricht});
  while (q.naechste()) ids.insert(q.zahl(0));
  return ids;
}

std::vector<Einzugsposten> Einzugsposten_der_Datei(const Sepa_Lastschriftdatei& datei) {
  std::vector<Einzugsposten> posten;
  for (const Sepa_Eintrag& e : datei.lastschriften()) {
    const Sepa_Lastschrift& l = e.lastschrift;
    posten.push_back({l.kennung.toLongLong(), l.cent, e.folge, l.iban, l.mandat, {}, {}, l.name, l.bic,
                      l.mandat_datum});
  }
  return posten;
}

QString Lauf_Buchungstag(const QString& nachricht) {
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [bch_datum] from [buchungen] where [bch_lastschriftlauf] = ? limit 1;"), {nachricht});
  return q.naechste() ? q.text(0) : QString();
}

namespace {

// The old bookings a pre-update file's debits may have: type 1 without a run, on the
// run's day or the next; by participant, in the order they were booked.
std::multimap<int64_t, std::pair<int64_t, Sepa_Lastschrift>> Altbuchungen(const QDate& tag) {
  std::multimap<int64_t, std::pair<int64_t, Sepa_Lastschrift>> alt;
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [bch_id], [bch_teilnehmer_id], [bch_betrag], [bch_text] from [buchungen] "
                           "where [bch_datum_def] in (?, ?) and [bch_bu_art] = ? and [bch_lastschriftlauf] is null "
                           "order by [bch_id];"),
            {Wert(Datum_in_Zahl(tag.toString(QStringLiteral("dd.MM.yyyy")))),
             Wert(Datum_in_Zahl(tag.addDays(1).toString(QStringLiteral("dd.MM.yyyy")))), Wert(Buchungsart_Code(1))});
  q.alle_lesen();
  const QString vorspann = QStringLiteral("Lastschrift IBAN:");
  while (q.naechste()) {
    const QString text = q.text(3);
    if (!text.startsWith(vorspann)) continue;
    Sepa_Lastschrift l;
    l.cent = q.zahl(2);
    l.iban = Bankangabe_kompakt(text.mid(vorspann.size()));
    alt.emplace(q.zahl(1), std::pair{q.zahl(0), l});
  }
  return alt;
}

// Records the run on the given bookings, in short batches; a booking taken meanwhile
// (it carries a run now) is left alone. False when one could not be recorded.
bool Lauf_vermerken(const std::vector<int64_t>& buchungen, const QString& nachricht) {
  Datenbank& db = Hauptdatenbank();
  int64_t vermerkt = 0;
  for (size_t anfang = 0; anfang < buchungen.size();) {
    Transaktion t(db);
    const size_t ende = std::min(buchungen.size(), anfang + size_t(std::max(1, Verbuchungsstapel_Grenzen().posten)));
    for (size_t i = anfang; i < ende; ++i)
      vermerkt += db.ausfuehren(QStringLiteral("update [buchungen] set [bch_lastschriftlauf] = ? where [bch_id] = ? and "
                                               "[bch_lastschriftlauf] is null;"),
                                {nachricht, Wert(buchungen[i])});
    t.bestaetigen();
    anfang = ende;
  }
  return vermerkt == int64_t(buchungen.size());
}

} // namespace

Altdatei_Abgleich Altbankdatei_abgleichen(const QString& pfad, std::set<int64_t>& vergeben) {
  Altdatei_Abgleich a;
  const QString stamm = Bankdatei_Stamm(QFileInfo(pfad).fileName());
  const QDate tag = QDate::fromString(stamm.mid(5, 8), QStringLiteral("yyyyMMdd"));
  auto datei = Sepa_Lastschriftdatei::lesen(pfad, a.fehler);
  if (!datei || !tag.isValid()) {
    if (a.fehler.isEmpty()) a.fehler = QStringLiteral("kein Name einer Bankdatei");
    return a;
  }
  try {
    const std::set<int64_t> im_lauf = Lauf_gebuchte_Teilnehmer(datei->nachricht());
    auto alt = Altbuchungen(tag);
    std::vector<int64_t> nehmen;
    for (const Einzugsposten& p : Einzugsposten_der_Datei(*datei)) {
      bool gefunden = im_lauf.count(p.tln_id) > 0;
      a.laufbuchungen += gefunden ? 1 : 0;
      const auto [von, bis] = alt.equal_range(p.tln_id);
      for (auto it = von; !gefunden && it != bis; ++it) {
        const auto& [bch_id, b] = it->second;
        if (b.cent != p.cent || b.iban != Bankangabe_kompakt(p.iban) || vergeben.count(bch_id)) continue;
        vergeben.insert(bch_id);
        nehmen.push_back(bch_id);
        gefunden = true;
      }
      if (gefunden) {
        ++a.mit;
        continue;
      }
      Abfrage n(Hauptdatenbank(),
                QStringLiteral("select [tln_vorname], [tln_name] from [teilnehmer] where [tln_id] = ?;"),
                {Wert(p.tln_id)});
      a.ohne << (n.naechste() ? Teilnehmer_nennen(p.tln_id, n.text(0), n.text(1))
                              : Teilnehmer_nennen(p.tln_id, QString(), p.kontoinhaber));
    }
    if (a.ohne.isEmpty()) {
      if (!Lauf_vermerken(nehmen, datei->nachricht())) {
        a.fehler = QStringLiteral("der Lauf konnte nicht an allen Buchungen vermerkt werden");
        return a;
      }
      a.stand = Altdatei_Stand::Verbucht;
    } else {
      a.stand = a.mit == 0 ? Altdatei_Stand::Unverbucht : Altdatei_Stand::Teilweise;
    }
  } catch (const Fehler& f) {
    a.fehler = f.meldung();
    a.stand = Altdatei_Stand::Fehler;
  }
  return a;
}

bool Bankdatei_verbucht(const QString& pfad) {
  QString nachricht;
  int anzahl = 0;
  if (!Sepa_Kopf_lesen(pfad, nachricht, anzahl) || anzahl <= 0) return false;
  try {
    Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [buchungen] where [bch_lastschriftlauf] = ?;"),
              {nachricht});
    return q.naechste() && q.zahl(0) == anzahl;
  } catch (const std::exception&) {
    return false; // what cannot be confirmed is not offered
  }
}

Bankdatei_Stand Bankdatei_abschliessen(const QString& ordner, const QString& name, QString& bankname, int& anzahl,
                                       int64_t& summe, QString& fehler) {
  const QDir d(ordner);
  bankname = name;
  if (!Schadensbefund(G.Datenbankpfad).isEmpty()) return Bankdatei_Stand::Zurueckgestellt;
  const QString stamm = Bankdatei_Stamm(name);
  auto datei = Sepa_Lastschriftdatei::lesen(d.filePath(name), fehler);
  if (stamm.isEmpty() || !datei) return Bankdatei_Stand::Fehler;
  const std::set<int64_t> gebucht = Lauf_gebuchte_Teilnehmer(datei->nachricht());
  const auto ist_gebucht = [&](const Sepa_Lastschrift& l) { return gebucht.count(l.kennung.toLongLong()) > 0; };
  const Sepa_Lastschriftdatei bleibt = datei->auswahl(ist_gebucht);
  anzahl = bleibt.anzahl();
  summe = bleibt.summe();
  if (anzahl == 0) {
    const QString neu = Bankdatei_nicht_verbucht(stamm);
    if (!Bankdatei_umbenennen(ordner, name, neu)) {
      fehler = QStringLiteral("%1 konnte nicht umbenannt werden.").arg(name);
      return Bankdatei_Stand::Fehler;
    }
    bankname = neu;
    return Bankdatei_Stand::Verworfen;
  }
  if (anzahl == datei->anzahl()) {
    if (name != stamm && !Bankdatei_umbenennen(ordner, name, stamm)) {
      fehler = QStringLiteral("%1 konnte nicht umbenannt werden.").arg(name);
      return Bankdatei_Stand::Fehler;
    }
    bankname = stamm;
    return Bankdatei_Stand::Angeboten;
  }
  // The bank gets exactly what was booked; the debtors left out stay open for the next run.
  // The mark comes first: papers printed for the whole file must be printed anew even
  // when the program ends before it is done.
  const int marke = Datei_neu_anlegen(d.filePath(Bankdatei_Nachdruck(stamm)));
  if (marke >= 0) ::close(marke);
  if (marke < 0 && !QFileInfo::exists(d.filePath(Bankdatei_Nachdruck(stamm)))) {
    fehler = QStringLiteral("%1 konnte nicht angelegt werden.").arg(Bankdatei_Nachdruck(stamm));
    return Bankdatei_Stand::Fehler;
  }
  if (!bleibt.schreiben(d.filePath(stamm), fehler)) return Bankdatei_Stand::Fehler;
  if (name != stamm) QFile::remove(d.filePath(name));
  Ansicht_ersetzen(d.filePath(Bankdatei_Ansicht(stamm)), bleibt.html());
  bankname = stamm;
  return Bankdatei_Stand::Gekuerzt;
}

Einzugsergebnis Einzugslauf(const Einzugsauftrag& auftrag) {
  Einzugsergebnis e;
  e.lauftag = auftrag.tagesdatum;
  // The creditor is checked as it goes into the file.
  if (!Eigene_Bankdaten_pruefen(auftrag.stammdaten) || !Zahlungslauf_pruefen(2)) {
    e.fehler = true;
    return e;
  }
  const QString zweck = auftrag.zweck.isEmpty() ? QString::fromLatin1(Einzug_Standardzweck) : auftrag.zweck;
  Sanduhr sanduhr;
  const QDateTime jetzt = Freier_Dateizeitpunkt(auftrag);
  e.dateiname = Bankdatei_Name(jetzt.date(), jetzt.time());

  Einzugprotokoll protokoll;
  Status(auftrag, QStringLiteral("Das Einzugprotokoll wird erstellt."), 1);

  const std::array<QDate, 2>& faellig = auftrag.faellig;
  const auto& s = auftrag.stammdaten;
  const QString kennung = Laufkennung(auftrag.einrichtung_nr, jetzt);
  Sepa_Lastschriftdatei datei(
      {s[Stammzeile::Name1], s[Stammzeile::IBAN], s[Stammzeile::BIC], s[Stammzeile::Glaeubiger_ID]}, kennung, jetzt);

  std::array<std::vector<Satz>, 3> saetze = Saetze_lesen(zweck);
  int64_t summe = 0;
  if (!Saetze_eintragen(datei, saetze, faellig, protokoll, e, summe)) return e;
  if (e.anzahl == 0) return e;

  if (!Bankdatei_schreiben(auftrag.bankdateiordner, datei, protokoll, summe, e)) return e;
  QStringList nicht_gedruckt;
  Einzugsschritt_erreicht(Einzugsschritt::Datei);
  if (!protokoll.abschliessen(summe, e.fehler ? e.bankdatei : e.dateiname, e.fehler))
    nicht_gedruckt << QStringLiteral("das Einzugprotokoll");
  Einzugsdruck_beendet(QStringLiteral("Einzugprotokoll"));
  Einzugsschritt_erreicht(Einzugsschritt::Protokoll);

  Ansicht_schreiben(auftrag.bankdateiordner, datei, e);
  Begleitzettel_oder_Hinweis(auftrag, datei, e, nicht_gedruckt);
  Nicht_gedruckt_melden(nicht_gedruckt, e.dateiname);
  e.nicht_gedruckt = nicht_gedruckt;
  Status(auftrag, QStringLiteral("Die Bankdatei wurde erstellt."), 1);
  return e;
}

Verbuchungsstapel& Verbuchungsstapel_Grenzen() {
  // Well under the 100 ms a booking elsewhere may wait, the commit included.
  static Verbuchungsstapel grenzen{2000, 25, 20};
  return grenzen;
}

bool Einzug_verbuchen(const std::vector<Einzugsposten>& posten, const QString& lauf, const QString& lauftag,
                      const Einzugsstatus& melden) {
  const auto status = [&](const QString& text, int sekunden) {
    if (melden) melden(text, sekunden);
  };
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return false;
  // The run checked the database before its file; damage met since then stands and
  // keeps the posting's transaction out.
  status(QStringLiteral("Die Daten werden verbucht."), 2);
  // Booked on the day of the file, which the run took when it started.
  const QString heute = lauftag.isEmpty() ? G.Tagesdatum : lauftag;
  QStringList abweichend;
  std::set<int64_t> schon; // booked under the run before: a posting ended between its batches
  size_t fertig = 0;       // the debits [0, fertig) are committed
  int64_t gebucht = 0;
  const Verbuchungsstapel grenzen = Verbuchungsstapel_Grenzen();
  const size_t hoechstens = size_t(std::max(1, grenzen.posten));
  const size_t boden = std::min(hoechstens, size_t(std::max(1, grenzen.mindestens)));
  const double budget_ms = std::max(1, grenzen.millisekunden);
  // The debits the next batch may take: as many as fitted the budget in the batch before,
  // its commit included (a large file's commit writes and syncs every page the batch
  // changed), never fewer than the floor; it grows at most twofold a batch, from the floor
  // on, so that not even the first batch holds the others long.
  size_t naechster = boden;
  const bool ok = Fehler_melden([&] {
    Datenbank& db = Hauptdatenbank();
    schon = Lauf_gebuchte_Teilnehmer(lauf);
    while (fertig < posten.size()) {
      QStringList stapel_abweichend;
      int64_t stapel_gebucht = 0;
      size_t i = fertig;
      // From the lock taken (not the wait for it) to the commit done: what others wait for.
      std::chrono::steady_clock::time_point gesperrt;
      {
        Transaktion t(db);
        gesperrt = std::chrono::steady_clock::now();
        while (i < posten.size()) {
          const Einzugsposten& p = posten[i++];
          if (!schon.count(p.tln_id) && Posten_verbuchen(db, p, lauf, heute, stapel_abweichend)) ++stapel_gebucht;
          if (i - fertig >= naechster ||
              std::chrono::steady_clock::now() - gesperrt >= std::chrono::milliseconds(grenzen.millisekunden))
            break;
        }
        t.bestaetigen();
      }
      const double dauer_ms =
          std::max(0.05, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gesperrt).count());
      const size_t genommen = i - fertig;
      const auto passend = size_t(double(genommen) * budget_ms / dauer_ms);
      naechster = std::clamp(std::min(passend, 2 * genommen), boden, hoechstens);
      fertig = i;
      gebucht += stapel_gebucht;
      abweichend += stapel_abweichend;
      if (fertig < posten.size()) Einzugsschritt_erreicht(Einzugsschritt::Stapel);
    }
  });
  const int64_t im_lauf = int64_t(schon.size()) + gebucht;
  if (!ok && im_lauf == 0) {
    Meldung(QStringLiteral("Die Lastschriften konnten nicht verbucht werden; es wurde nichts verbucht."), Kritisch);
    status(QStringLiteral("Die Daten wurden nicht verbucht."), 1);
    return false;
  }
  if (!ok && !Schadensbefund(G.Datenbankpfad).isEmpty()) {
    // What the damaged file holds of the run cannot be trusted: nothing goes to the bank yet.
    Meldung(QStringLiteral("Die Verbuchung wurde unterbrochen, weil die Datenbank beschädigt ist. Verbucht: %1 von %2 "
                           "Lastschriften. Die Bankdatei wird nicht zur Übertragung angeboten: sie bleibt zur "
                           "Verbuchung liegen, bis die Datenbank repariert ist und eine Prüfung bestanden hat; danach "
                           "schließt das nächste Öffnen des Gebühreneinzugs ihre Verbuchung ab.")
                .arg(im_lauf)
                .arg(posten.size()),
            Kritisch);
    status(QStringLiteral("Die Daten wurden nur zum Teil verbucht."), 1);
    return true;
  }
  if (!ok) {
    // The batches before the failure stay booked; the file is cut down to them.
    Meldung(QStringLiteral("Die Verbuchung wurde unterbrochen. Verbucht: %1 von %2 Lastschriften. Die Bankdatei "
                           "enthält danach nur die verbuchten; ein nächster Lauf zieht die übrigen ein.")
                .arg(im_lauf)
                .arg(posten.size()),
            Kritisch);
    status(QStringLiteral("Die Daten wurden nur zum Teil verbucht."), 1);
    return true;
  }
  Einzugsschritt_erreicht(Einzugsschritt::Verbucht);
  if (!abweichend.isEmpty())
    Meldung(QStringLiteral("Diese Teilnehmer wurden seit der Erstellung der Bankdatei geändert oder gelöscht und "
                           "daher nicht verbucht:\n\n") +
                abweichend.join(u'\n') + QStringLiteral("\n\nIhre Lastschriften werden aus der Bankdatei genommen."),
            Ausrufezeichen);
  status(QStringLiteral("Die Bankdaten wurden verbucht."), 1);
  return true;
}

} // namespace velkaro

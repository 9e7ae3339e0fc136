#include "debit/Einzugslauf.h"

#include "core/AussenProgramme.h"
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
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
#include "debit/Einzugprotokoll.h"
#include "debit/Sepadatei.h"
#include "debit/Sev_Sepa.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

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
QDateTime Freier_Dateizeitpunkt() {
  QDateTime jetzt(Datum_aus_Text(G.Tagesdatum), QTime::currentTime());
  const QStringList vorhanden = QDir(G.Bankdateiordner).entryList(QDir::Files);
  const auto belegt = [&](const QString& name) {
    return std::any_of(vorhanden.begin(), vorhanden.end(),
                       [&](const QString& f) { return Bankdatei_Stamm(f).compare(name, Qt::CaseInsensitive) == 0; });
  };
  while (belegt(Bankdatei_Name(jetzt.date(), jetzt.time()))) jetzt = jetzt.addSecs(1);
  return jetzt;
}

// The file's message id: facility, time of the run and a random part.
QString Laufkennung(const QDateTime& jetzt) {
  return QStringLiteral("VELKARO-E%1-%2-%3")
      .arg(G.Einrichtung_Nr, 3, 10, QChar(u'0'))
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
                 q.text(tl::tln_vorname)};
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
bool Bankdatei_schreiben(const Sepa_Lastschriftdatei& datei, Einzugprotokoll& protokoll, int64_t summe,
                         Einzugsergebnis& e) {
  QDir().mkpath(G.Bankdateiordner);
  e.bankdatei = e.fehler ? Bankdatei_fehlerhaft(e.dateiname) : Bankdatei_zur_Verbuchung(e.dateiname);
  e.lauf = datei.nachricht();
  QString grund;
  if (!datei.schreiben(G.Bankdateiordner + e.bankdatei, grund)) {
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
void Ansicht_schreiben(const Sepa_Lastschriftdatei& datei, const Einzugsergebnis& e) {
  const QString ansicht = Bankdatei_Ansicht(e.dateiname);
  QFile html(G.Bankdateiordner + ansicht);
  const QByteArray inhalt = datei.html();
  const bool ansicht_da = html.open(QIODevice::WriteOnly | QIODevice::Truncate) && Rechte_wie_Ordner(html.fileName()) &&
                          html.write(inhalt) == inhalt.size();
  html.close();
  if (ansicht_da && !e.fehler) {
    bool oeffnen_mit = false;
    Datei_oeffnen_oder_drucken(ansicht, G.Bankdateiordner, false, oeffnen_mit);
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
  if (!bleibt.schreiben(d.filePath(stamm), fehler)) return Bankdatei_Stand::Fehler;
  if (name != stamm) QFile::remove(d.filePath(name));
  QFile ansicht(d.filePath(Bankdatei_Ansicht(stamm)));
  if (ansicht.open(QIODevice::WriteOnly | QIODevice::Truncate)) ansicht.write(bleibt.html());
  bankname = stamm;
  return Bankdatei_Stand::Gekuerzt;
}

Einzugsergebnis Einzugslauf(const Einzugsauftrag& auftrag) {
  Einzugsergebnis e;
  e.lauftag = G.Tagesdatum;
  if (!Zahlungslauf_pruefen(1) || !Zahlungslauf_pruefen(2)) {
    e.fehler = true;
    return e;
  }
  const QString zweck = auftrag.zweck.isEmpty() ? QString::fromLatin1(Einzug_Standardzweck) : auftrag.zweck;
  Sanduhr sanduhr;
  const QDateTime jetzt = Freier_Dateizeitpunkt();
  e.dateiname = Bankdatei_Name(jetzt.date(), jetzt.time());

  Einzugprotokoll protokoll;
  Status(auftrag, QStringLiteral("Das Einzugprotokoll wird erstellt."), 1);

  const std::array<QDate, 2>& faellig = auftrag.faellig;
  const auto& s = G.Stammdatenwerte;
  const QString kennung = Laufkennung(jetzt);
  Sepa_Lastschriftdatei datei(
      {s[Stammzeile::Name1], s[Stammzeile::IBAN], s[Stammzeile::BIC], s[Stammzeile::Glaeubiger_ID]}, kennung, jetzt);

  std::array<std::vector<Satz>, 3> saetze = Saetze_lesen(zweck);
  int64_t summe = 0;
  if (!Saetze_eintragen(datei, saetze, faellig, protokoll, e, summe)) return e;
  if (e.anzahl == 0) return e;

  if (!Bankdatei_schreiben(datei, protokoll, summe, e)) return e;
  QStringList nicht_gedruckt;
  Einzugsschritt_erreicht(Einzugsschritt::Datei);
  if (!protokoll.abschliessen(summe, e.fehler ? e.bankdatei : e.dateiname, e.fehler))
    nicht_gedruckt << QStringLiteral("das Einzugprotokoll");
  Einzugsdruck_beendet(QStringLiteral("Einzugprotokoll"));
  Einzugsschritt_erreicht(Einzugsschritt::Protokoll);

  Ansicht_schreiben(datei, e);
  Begleitzettel_oder_Hinweis(auftrag, datei, e, nicht_gedruckt);
  Nicht_gedruckt_melden(nicht_gedruckt, e.dateiname);
  e.nicht_gedruckt = nicht_gedruckt;
  Status(auftrag, QStringLiteral("Die Bankdatei wurde erstellt."), 1);
  return e;
}

bool Einzug_verbuchen(const std::vector<Einzugsposten>& posten, const QString& lauf, const QString& lauftag,
                      const Einzugsstatus& melden) {
  const auto status = [&](const QString& text, int sekunden) {
    if (melden) melden(text, sekunden);
  };
  if (!Geld_bewegen_erlaubt(G.Berechtigungen[0])) {
    Meldung(Geldbewegung_verweigert(), Kritisch);
    return false;
  }
  if (!Datenbank_unbeschaedigt()) return false;
  status(QStringLiteral("Die Daten werden verbucht."), 2);
  // Booked on the day of the file, which the run took when it started.
  const QString heute = lauftag.isEmpty() ? G.Tagesdatum : lauftag;
  QStringList abweichend;
  const bool ok = Fehler_melden([&] {
    Datenbank& db = Hauptdatenbank();
    Transaktion t(db);
    for (const Einzugsposten& p : posten) {
      Abfrage q(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {Wert(p.tln_id)});
      const bool da = q.naechste();
      // A file read back knows the account holder only; the row knows the names.
      const QString vorname = da && p.vorname.isEmpty() ? q.text(tl::tln_vorname) : p.vorname;
      const QString name = da && p.vorname.isEmpty() ? q.text(tl::tln_name) : p.name;
      const QString wer = QString::number(p.tln_id).rightJustified(5, u'0') + QStringLiteral(" - ") + vorname + u' ' +
                          name;
      if (!da) {
        abweichend << wer + QStringLiteral(" (gelöscht)");
        continue;
      }
      // Booked only as it went into the file: same debt, same account, same mandate.
      if (q.zahl(tl::tln_saldo) != -p.cent || q.zahl(tl::tln_zahlungsart) != Zahlungsart::Lastschrift ||
          Bankangabe_kompakt(q.text(tl::TLn_IBAN)) != Bankangabe_kompakt(p.iban) ||
          kompakt(q.text(tl::TLn_SEPA_Mandat_Nr)) != p.mandat || folge_aus(q) != p.folge ||
          q.istNull(tl::TLn_SEPA_Mandat_Datum)) {
        abweichend << wer + QStringLiteral(" (geändert)");
        continue;
      }
      const bool einzel = p.folge == Sepa_Folge::Einmal;
      db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_zahlungsart] = ?, [Tln_SEPA_ErstFolgeLS] = ?, "
                                   "[TLn_SEPA_letzte_Mandat_Nr] = [TLn_SEPA_Mandat_Nr], "
                                   "[TLn_SEPA_letzte_Mandat_Datum] = [TLn_SEPA_Mandat_Datum] where [tln_id] = ?;"),
                    {Wert(einzel ? int(Zahlungsart::Ueberweisung) : int(Zahlungsart::Lastschrift)),
                     einzel ? (q.istNull(tl::Tln_SEPA_ErstFolgeLS) ? Wert() : Wert(q.zahl(tl::Tln_SEPA_ErstFolgeLS)))
                            : Wert(int(Lastschriftfolge::Folgelastschrift)),
                     Wert(p.tln_id)});
      Buchungssatz b;
      b.teilnehmer_id = p.tln_id;
      b.datum = heute;
      b.betrag = p.cent;
      b.art = Buchungsart_Code(1);
      b.text = QStringLiteral("Lastschrift IBAN:") + kompakt(q.text(tl::TLn_IBAN));
      // The payment names its run: the file is offered only when its run is booked.
      db.ausfuehren(QStringLiteral("update [buchungen] set [bch_lastschriftlauf] = ? where [bch_id] = ?;"),
                    {lauf, Wert(Buchung_im_Rahmen_schreiben(db, b))});
    }
    t.bestaetigen();
  });
  if (ok) Einzugsschritt_erreicht(Einzugsschritt::Verbucht);
  if (!ok) {
    Meldung(QStringLiteral("Die Lastschriften konnten nicht verbucht werden; es wurde nichts verbucht."), Kritisch);
    status(QStringLiteral("Die Daten wurden nicht verbucht."), 1);
    return false;
  }
  if (!abweichend.isEmpty())
    Meldung(QStringLiteral("Diese Teilnehmer wurden seit der Erstellung der Bankdatei geändert oder gelöscht und "
                           "daher nicht verbucht:\n\n") +
                abweichend.join(u'\n') +
                QStringLiteral("\n\nIhre Lastschriften werden aus der Bankdatei genommen; ein nächster Lauf zieht "
                               "sie ein."),
            Ausrufezeichen);
  status(QStringLiteral("Die Bankdaten wurden verbucht."), 1);
  return true;
}

} // namespace velkaro

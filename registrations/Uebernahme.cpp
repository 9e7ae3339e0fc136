/*
 * Turns registrations into participant records, either by filling the hand-over for the
 * participant form and marking the outcome afterwards, or by a batch run over the open rows. In
 * the batch an open row passes the duplicate check, the test for missing fields and the bank check
 * before a participant is inserted, and the first step that settles the row ends it. Registrations
 * and participants are reached through two separate database connections, so the participant is
 * committed first and the registration marked after it.
 */
#include "registrations/Uebernahme.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "debit/Bankdaten.h"
#include "persons/Mandat.h"
#include "registrations/Anmeldedaten.h"
#include "registrations/Teilnehmer_Pruefung.h"

namespace velkaro {

Anmeldungsdaten Anmeldungsuebergabe_fuellen(int64_t id, const QString& art) {
  namespace u = Uebergabeslot;
  Anmeldungsdaten s{};
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen] where [ID] = ?;"),
            {Wert(static_cast<long long>(id))});
  // Art is set only after this return, so an empty Art tells the caller that the registration is
  // gone.
  if (!q.naechste()) return s;
  s[u::Art] = art;
  // These columns are handed over as stored; the birth date, the IBAN and the registration time
  // need a conversion and follow after the loop.
  constexpr std::pair<int, const char*> felder[] = {
      {u::Anrede, "Anrede"},
      {u::Nachname, "Nachname"},
      {u::Vorname, "Vorname"},
      {u::TlnNachname, "TeilnehmerNachname"},
      {u::TlnVorname, "TeilnehmerVorname"},
      {u::Strasse, "Strasse"},
      {u::PLZ, "PLZ"},
      {u::Ort, "Ort"},
      {u::Telpriv, "Telpriv"},
      {u::Telmobil, "Telmobil"},
      {u::EMail, "eMail"},
      {u::BIC, "BIC"},
      {u::Bank, "Bank"},
      {u::Kontoinhaber, "Kontoinhaber"},
  };
  for (const auto& [slot, feld] : felder) s[slot] = q.text(feld);
  s[u::Geburtstag] = Datum_zeigen(q.text("Geburtstag"));
  // An IBAN stored as "de89 3704" is handed over as "DE893704".
  s[u::IBAN] = q.text("IBAN").remove(u' ').toUpper();
  s[u::Anmeldedatum] = Datum_zeigen(q.text("Anmeldezeitpunkt"));
  return s;
}

bool Uebernahme_kennzeichnen(int64_t id, int status, const QString& bemerkung, bool in_kurs, int64_t tln_id) {
  Datenbank& db = Anmeldedatenbank();
  Transaktion t(db);
  // False means that no registration has this id; the commit runs in that case too, with nothing
  // changed.
  const bool da = db.ausfuehren(QStringLiteral("update [Anmeldungen] set [Status] = ?, "
                                               "[Bearbeitungsbemerkung] = ?, [Uebernahme_in_Kurs] = ?, "
                                               "[Teilnehmer_ID] = ? where [ID] = ?;"),
                                {status, bemerkung, in_kurs, Wert(static_cast<long long>(tln_id)),
                                 Wert(static_cast<long long>(id))}) > 0;
  t.bestaetigen();
  return da;
}

// The result starts as not accepted, and an early return hands it back that way. Look at
// angenommen first, because bic is filled even in a refusal.
Bankpruefung Anmeldebank_pruefen(const QString& iban, const QString& bic) {
  Bankpruefung p;
  p.bic = bic;
  const int code = IBAN_BIC_pruefen(iban, bic);
  // A German IBAN holds the bank code in characters 5 to 12 and the account number in the last
  // ten: DE89370400440532013000 gives 37040044 and 0532013000. The positions count on an IBAN
  // without blanks.
  const QString blz = iban.mid(4, 8);
  // An unknown BIC is not yet a refusal: one computed from bank code and account number replaces
  // it, cut to the eleven characters a BIC has at most. When none can be computed, the listed BIC
  // stays and the lookup below decides.
  if (code == Bank_BIC_unbekannt) {
    QString neu_bic, neu_iban;
    if (IBAN_berechnen(blz, iban.right(10), neu_bic, neu_iban) == Bank_OK && !neu_bic.isEmpty())
      p.bic = neu_bic.left(11);
  } else if (code != Bank_OK) {
    // A refusal, or a result the check does not name: no participant from it.
    return p;
  }
  Bankauskunft bank;
  if (Bank_nachschlagen(blz, bank) != Bank_OK) return p;
  // Control characters go first, so that blanks standing before one at the end of the name are
  // then trimmed as well.
  for (QChar c : bank.name)
    if (c.category() != QChar::Other_Control) p.bankname += c;
  p.bankname = p.bankname.trimmed();
  p.angenommen = true;
  return p;
}

namespace {

// Sets only status and participant; unlike Uebernahme_kennzeichnen it leaves the remark and the
// course mark of the registration as they are.
void kennzeichnen(int64_t id, int status, int64_t tln_id) {
  Anmeldedatenbank().ausfuehren(
      QStringLiteral("update [Anmeldungen] set [Status] = ?, [Teilnehmer_ID] = ? where [ID] = ?;"),
      {status, Wert(static_cast<long long>(tln_id)), Wert(static_cast<long long>(id))});
}

// Insert and mandate number share one transaction, because the number contains the id that only
// the insert yields; without it a participant could remain without a mandate number.
int64_t Teilnehmer_anlegen(const std::array<QString, Anmeldespalten>& s, const Bankpruefung& bank) {
  Datenbank& db = Hauptdatenbank();
  // Cuts to the size the database reports for the field; a size of zero or less means no limit,
  // and the text stays whole.
  auto gekuerzt = [&](const char* feld, const QString& wert) {
    const int n = db.feldgroesse(QStringLiteral("teilnehmer"), QLatin1String(feld));
    return n > 0 ? wert.left(n) : wert;
  };
  const QString bemerkung = (s[5] + u' ' + s[6]).left(50);
  Transaktion t(db);
  // The values bind by position. The literals 1, 1, 2 stand between the mandate date and the
  // remark, so a new column needs its place at the same point in all three lists. The birth date
  // is stored twice, as text and as a number.
  const int64_t id = db.einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_anrede], [tln_strasse], "
                     "[tln_plz], [tln_ort], [tln_geburtsdatum], [tln_geburtsdatum_def], [tln_telefon], "
                     "[tln_mobil], [tln_email], [Tln_BIC], [TLn_IBAN], [tln_bank], [tln_kontoinhaber], "
                     "[TLn_SEPA_Mandat_Datum], [Tln_SEPA_ErstFolgeLS], [Tln_SEPA_Mandatsart], "
                     "[tln_zahlungsart], [tln_bemerkung2]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, 1, 1, 2, ?);"),
      std::vector<Wert>{gekuerzt("tln_name", s[3]), gekuerzt("tln_vorname", s[4]), gekuerzt("tln_anrede", s[7]),
                        gekuerzt("tln_strasse", s[8]), gekuerzt("tln_plz", s[9]), gekuerzt("tln_ort", s[10]),
                        gekuerzt("tln_geburtsdatum", s[11]), Wert(Datum_in_Zahl(s[11])), gekuerzt("tln_telefon", s[12]),
                        gekuerzt("tln_mobil", s[13]), gekuerzt("tln_email", s[14]), bank.bic,
                        QString(s[16]).remove(u' ').toUpper(), gekuerzt("tln_bank", bank.bankname),
                        gekuerzt("tln_kontoinhaber", s[18]), Heute(), bemerkung});
  // Participant 812 gets the mandate number "812.1".
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [TLn_SEPA_Mandat_Nr] = ? where [tln_id] = ?;"),
                {Mandatsnummer(id, QStringLiteral("1")), Wert(static_cast<long long>(id))});
  t.bestaetigen();
  return id;
}

// One open row of the batch run; a database error leaves it to the caller.
void Serienzeile(const Anmeldezeile& z, Serienergebnis& e, bool& bank_bereit, int64_t& Pruef_Teilnehmer_ID) {
  const auto& s = z.spalten;
  Pruefergebnis_Zeilen zeilen_pruefung;
  bool identisch = false;
  if (Teilnehmer_Pruefung(z.id, zeilen_pruefung, Pruef_Teilnehmer_ID, identisch)) {
    // A match with differing data is neither marked nor counted: the row stays open and no second
    // participant is created.
    if (identisch) {
      kennzeichnen(z.id, Status_aktualisiert, Pruef_Teilnehmer_ID);
      ++e.bestehend;
    }
    return;
  }
  // Counter and reason change together, which keeps one reason for each counted row. The arg call
  // with three texts fills them in one pass, so a "%2" inside a name is not replaced.
  const auto abgelehnt = [&](const QString& grund) {
    ++e.nicht_angelegt;
    e.nicht_angelegt_gruende << QStringLiteral("%1, %2: %3").arg(s[3], s[4], grund);
  };
  // The fields a new participant needs, with the names the list shows them by.
  static const std::pair<int, const char*> noetig[] = {{3, "Nachname"}, {4, "Vorname"}, {8, "Straße"},
                                                        {9, "PLZ"},      {10, "Ort"},    {11, "Geburtstag"},
                                                        {15, "BIC"},     {16, "IBAN"}};
  // Collects every missing field instead of stopping at the first: without PLZ and IBAN the reason
  // reads "unvollständig (es fehlt: PLZ, IBAN)".
  QStringList fehlt;
  for (const auto& [i, name] : noetig)
    if (s[static_cast<size_t>(i)].isEmpty()) fehlt << QString::fromUtf8(name);
  if (!fehlt.isEmpty()) {
    abgelehnt(QStringLiteral("unvollständig (es fehlt: %1)").arg(fehlt.join(QStringLiteral(", "))));
    return;
  }
  // The bank data is prepared once in a run, and only when a complete new participant needs it.
  // The flag is set after the call, so a failure lets the next such row try again.
  if (!bank_bereit) {
    Bankdaten_bereitstellen();
    bank_bereit = true;
  }
  const Bankpruefung bank = Anmeldebank_pruefen(s[16], s[15]);
  if (!bank.angenommen) {
    abgelehnt(QStringLiteral("falsche Bankdaten (IBAN %1, BIC %2)").arg(s[16], s[15]));
    return;
  }
  const int64_t neu = Teilnehmer_anlegen(s, bank);
  // Counted once its record is committed.
  Pruef_Teilnehmer_ID = neu;
  ++e.neu;
  // The participant is already committed here. An error must not reach the catch in
  // Serienverarbeitung, which would count the same row as not created as well.
  try {
    kennzeichnen(z.id, Status_uebernommen, neu);
  } catch (const Fehler& f) {
    e.fehler << QStringLiteral("%1, %2: angelegt, die Anmeldung blieb aber offen: %3").arg(s[3], s[4], f.meldung());
  }
}

} // namespace

Serienergebnis Serienverarbeitung(const std::vector<Anmeldezeile>& zeilen, int64_t& Pruef_Teilnehmer_ID) {
  Serienergebnis e;
  bool bank_bereit = false;
  for (const Anmeldezeile& z : zeilen) {
    const auto& s = z.spalten;
    // The status is taken from the rows as passed in, not read again from the database.
    if (s[1] != u"offen") continue;
    try {
      Serienzeile(z, e, bank_bereit, Pruef_Teilnehmer_ID);
    } catch (const Fehler& f) {
      // One registration that cannot be taken over does not stop the others.
      ++e.nicht_angelegt;
      e.nicht_angelegt_gruende << QStringLiteral("%1, %2: %3").arg(s[3], s[4], f.meldung());
    }
  }
  return e;
}

// The two lists are joined on after the arg calls, so a "%1" in a name or error text is not taken
// for a placeholder. An empty list leaves out its heading too.
QString Serienergebnis_Text(const Serienergebnis& e) {
  return QStringLiteral("Es wurden %1 Teilnehmerdatensätze neu angelegt und %2 Datensätze als bestehend "
                        "gekennzeichnet. %3 Datensätze konnten nicht angelegt werde, da sie unvollständig "
                        "waren, oder falsche Bankdaten beinhalteten.")
             .arg(e.neu)
             .arg(e.bestehend)
             .arg(e.nicht_angelegt) +
         (e.nicht_angelegt_gruende.isEmpty()
              ? QString()
              : QStringLiteral("\n\nNicht angelegt wurden:\n") + e.nicht_angelegt_gruende.join(u'\n')) +
         (e.fehler.isEmpty() ? QString() : QStringLiteral("\n\nFehler bei der Übernahme:\n") + e.fehler.join(u'\n'));
}

} // namespace velkaro

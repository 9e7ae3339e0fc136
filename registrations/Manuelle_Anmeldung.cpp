/*
 * Supplies the manual registration with its data: the table of participants to choose from, the
 * courses of a year, and the storing of the chosen pair. Courses and participants come from the
 * main database, while the new row goes into the registrations database. Storing takes only the
 * two ids and reads both records again, so it does not depend on what the lists still show.
 */
#include "registrations/Manuelle_Anmeldung.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "registrations/Anmeldedaten.h"

#include <QDateTime>

namespace velkaro {

namespace {
// Shared by the column count, the bounds checks and the title array; a new column needs a title
// and a branch in data() as well.
constexpr int Personenspalten = 5;
}

// The table is flat: a valid parent is a row, and rows have no children.
int Anmeldepersonenmodell::columnCount(const QModelIndex& eltern) const {
  return eltern.isValid() ? 0 : Personenspalten;
}

QVariant Anmeldepersonenmodell::data(const QModelIndex& index, int rolle) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= Personenspalten) return {};
  // Columns 0 to 2 and every role other than display are left to the base class; only the text of
  // columns 3 and 4 is added here.
  if (rolle != Qt::DisplayRole || index.column() <= 2) return Teilnehmerlistenmodell::data(index, rolle);
  const Zeile& z = zeile(index.row());
  return index.column() == 3 ? z.geburtsdatum : z.strasse;
}

QVariant Anmeldepersonenmodell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
  static const char* const titel[Personenspalten] = {"Nr", "Name", "Vorname", "Geb-Datum", "Straße"};
  if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole || abschnitt < 0 || abschnitt >= Personenspalten)
    return {};
  return QString::fromUtf8(titel[abschnitt]);
}

namespace {
Anmeldekurs kurs_aus(const Abfrage& q) {
  return {q.zahl("kur_id"), q.text("kur_nummer"), q.text("kur_bezeichnung"), q.text("kur_beginndatum"),
          q.text("kur_endedatum")};
}
} // namespace

std::vector<Anmeldekurs> Anmeldekurse_im_Jahr(int jahr) {
  // The dates are compared as numbers of the form yyyymmdd: 2024 gives 20240101 to 20241231. A
  // course running from November 2023 to February 2025 is not found for 2024, since neither its
  // start nor its end lies in that year.
  const int64_t von = int64_t{jahr} * 10000 + 101, bis = int64_t{jahr} * 10000 + 1231;
  std::vector<Anmeldekurs> kurse;
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select * from [kurse] where (([kur_beginndatum_def] >= ? and "
                           "[kur_beginndatum_def] <= ?) or ([kur_endedatum_def] >= ? and "
                           "[kur_endedatum_def] <= ?)) and [kur_kursart_id] is not null and "
                           "[kur_kursart_id] <> -1 and [kur_nummer] is not null order by [kur_nummer];"),
            {Wert(static_cast<long long>(von)), Wert(static_cast<long long>(bis)), Wert(static_cast<long long>(von)),
             Wert(static_cast<long long>(bis))});
  while (q.naechste()) kurse.push_back(kurs_aus(q));
  return kurse;
}

Anmeldekurs Anmeldekurs_lesen(int64_t kur_id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [kurse] where [kur_id] = ?;"),
            {Wert(static_cast<long long>(kur_id))});
  return q.naechste() ? kurs_aus(q) : Anmeldekurs{};
}

bool Manuelle_Anmeldung_speichern(int64_t tln_id, int64_t kur_id) {
  const Anmeldekurs kurs = Anmeldekurs_lesen(kur_id);
  // A missing course comes back as a default Anmeldekurs, whose kur_id is 0.
  if (kurs.kur_id == 0) return false;
  Abfrage p(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"),
            {Wert(static_cast<long long>(tln_id))});
  if (!p.naechste()) return false;
  const QDate beginn = Datum_aus_Text(kurs.beginn);
  const QDate geburt = Datum_aus_Text(p.text("tln_geburtsdatum"));
  // The bound values follow the order of the question marks, not of the columns: extern_id, the
  // two Teilnehmer names, Anmerkung and Status are literals in the statement and take no value. A
  // course start that is no valid date is replaced by today, an invalid birth date by an empty
  // Wert.
  Anmeldedatenbank().einfuegen(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], "
                     "[Kursbeginn], [Kursbezeichnung], [Anrede], [Nachname], [Vorname], "
                     "[TeilnehmerNachname], [TeilnehmerVorname], [Strasse], [PLZ], [Ort], "
                     "[Geburtstag], [Telpriv], [Telmobil], [eMail], [BIC], [IBAN], [Bank], "
                     "[Kontoinhaber], [Anmerkung], [Status], [Status_am]) values (0, ?, ?, ?, ?, "
                     "?, ?, ?, '', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'manuelle Anmeldung', 0, ?);"),
      std::vector<Wert>{Zeitpunkt_speichern(QDateTime(Heute(), QTime::currentTime())), kurs.nummer,
                        beginn.isValid() ? beginn : Heute(), kurs.bezeichnung, p.text("tln_anrede"), p.text("tln_name"),
                        p.text("tln_vorname"), p.text("tln_strasse"), p.text("tln_plz"), p.text("tln_ort"),
                        geburt.isValid() ? Wert(geburt) : Wert(), p.text("tln_telefon"), p.text("tln_mobil"),
                        p.text("tln_email"), p.text("Tln_BIC"), p.text("TLn_IBAN").remove(u' '), p.text("tln_bank"),
                        p.text("tln_kontoinhaber"), Heute()});
  return true;
}

} // namespace velkaro

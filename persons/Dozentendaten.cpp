/*
 * Serves the lecturer form with database work beyond its bound row: amount parsing, width limits,
 * the guarded delete, the held courses and the lecturer list. The list model loads windows of rows
 * by key instead of by offset: holen reads the rows on one side of an anchor, lesen fetches a
 * single row and vorher compares two rows in memory. The SQL order in holen and the comparison in
 * vorher must stay the same. A condition stored by bedingung_setzen goes into both queries, so a
 * window and a single lookup see the same set of lecturers.
 */
#include "persons/Dozentendaten.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Texte.h"


namespace velkaro {
namespace dz = db::dozent;
namespace ku = db::kurse;

std::optional<int64_t> Honorar_in_Cent(const QString& text) {
  const QString t = text.trimmed();
  // Blank input is settled here as 0, so nullopt can only come from the parser.
  if (t.isEmpty()) return 0;
  return Cent_aus_Eingabe(t);
}

QString Feldlaenge_begrenzen(const QString& text, const char* feld) {
  const int groesse = Hauptdatenbank().feldgroesse(QString::fromUtf8(dz::tabelle), QString::fromUtf8(feld));
  // A size of 0 or less counts as no limit; otherwise the excess is cut from the end.
  return groesse > 0 && text.size() > groesse ? text.left(groesse) : text;
}

int Kursarten_Feldgroesse() {
  return Hauptdatenbank().feldgroesse(QString::fromUtf8(dz::tabelle), QString::fromUtf8(dz::doz_kursarten));
}

// grund is written only when the result is false, and both of those paths leave before
// bestaetigen.
bool Dozent_loeschen(int64_t doz_id, int& grund) {
  Datenbank& db = Hauptdatenbank();
  // A course given to the lecturer at another workstation meanwhile is seen.
  Transaktion t(db);
  {
    // The inner block ends the count query before the delete runs on the same connection.
    Abfrage kurse(db, QStringLiteral("select count(*) as [anzahl] from [kurse] where [kur_dozent_id] = ?;"),
                  {Wert(doz_id)});
    if (kurse.naechste() && kurse.zahl("anzahl") > 0) {
      grund = 1;
      return false;
    }
  }
  if (db.ausfuehren(QStringLiteral("delete from [dozent] where [doz_id] = ?;"), {Wert(doz_id)}) == 0) {
    grund = 0;
    return false;
  }
  t.bestaetigen();
  return true;
}

std::vector<Gehaltener_Kurs> Gehaltene_Kurse(int64_t doz_id) {
  std::vector<Gehaltener_Kurs> liste;
  // The left join keeps courses without a group. Sorting uses the separate _def column, while the
  // text shown comes from the plain date columns; kur_id settles equal dates.
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select k.*, a.[art_bezeichnung] as [gruppe] "
                           "from [kurse] k left join [kursart] a on a.[art_id] = k.[kur_kursart_id] "
                           "where k.[kur_dozent_id] = ? order by k.[kur_beginndatum_def], k.[kur_id];"),
            {Wert(doz_id)});
  // Holds q by reference, so each call reads the row the loop currently stands on.
  auto datum = [&q](const char* feld) { return q.istNull(feld) ? QStringLiteral("o.A.") : q.text(feld); };
  while (q.naechste()) {
    Gehaltener_Kurs k;
    k.kur_id = q.zahl(ku::kur_id);
    k.gruppe = q.text("gruppe");
    k.zeitraum = datum(ku::kur_beginndatum) + QStringLiteral(" - ") + datum(ku::kur_endedatum);
    k.nummer = q.text(ku::kur_nummer);
    k.bezeichnung = q.text(ku::kur_bezeichnung);
    liste.push_back(std::move(k));
  }
  return liste;
}

QString Buchstabe(int knopf) {
  if (knopf >= 0 && knopf < 26) return QString(QChar(u'A' + knopf));
  switch (knopf) {
  case 26: return QStringLiteral("Ä");
  case 27: return QStringLiteral("Ö");
  case 28: return QStringLiteral("Ü");
  default: return QStringLiteral("alle");
  }
}

Bedingung Buchstabenfilter(int knopf, const QString& beschriftung, int& filtermodus) {
  Bedingung b;
  // With 30 buttons, index 29 and above give an empty condition and mode 0. Below that the filter
  // is built from the caption, not from the index.
  if (knopf >= Buchstabenknoepfe - 1) {
    filtermodus = 0;
    return b;
  }
  filtermodus = 1;
  Bedingung_beginnt_mit(b, QStringLiteral("[doz_name]"), beschriftung.trimmed(), 0);
  return b;
}

namespace {

const QString Listenauswahl = QStringLiteral("select [doz_id], [doz_name], [doz_vorname] from [dozent]");

// Drops a leading "where " so the clause can be joined to other conditions with "and".
QString ohne_where(const QString& klausel) {
  QString k = klausel.trimmed();
  if (k.startsWith(QStringLiteral("where "), Qt::CaseInsensitive)) k = k.mid(6);
  return k;
}

// Reads by position, so it depends on the column order in Listenauswahl. The null flag keeps a
// missing name apart from an empty one.
Dozentenlistenmodell::Zeile listenzeile(const Abfrage& q) { return {q.zahl(0), q.text(1), q.text(2), q.istNull(1)}; }

} // namespace

Dozentenlistenmodell::Dozentenlistenmodell(QObject* eltern) : Schluesselfenster(eltern, false) {}

// The list's order: no name first (as in the engine's order), then by name, then by id.
bool Dozentenlistenmodell::vorher(const Zeile& a, const Zeile& b) const {
  if (a.name_null != b.name_null) return a.name_null;
  if (!a.name_null)
    if (const int v = Kollation_vergleichen(a.name, b.name); v != 0) return v < 0;
  return a.id < b.id;
}

void Dozentenlistenmodell::bedingung_setzen(const Bedingung* bedingung) {
  // A null pointer or a blank clause removes the filter, and gefiltert() then reports false.
  if (bedingung && !ohne_where(bedingung->klausel).isEmpty()) bedingung_ = *bedingung;
  else bedingung_.reset();
}

// Rows come out nearest to the anchor first: ascending for Nach, descending otherwise.
std::vector<Dozentenlistenmodell::Zeile> Dozentenlistenmodell::holen(const Zeile* anker, Richtung richtung,
                                                                     int anzahl, bool* weiter) const {
  const bool nach = richtung == Richtung::Nach;
  // One more than asked for tells whether the list goes on.
  const int grenze = anzahl + 1;
  std::vector<Zeile> ergebnis;
  // Before a named anchor come the rows without a name: read in a second go, so that
  // the first one walks the name index from the anchor.
  for (int gang = 0; gang < 2 && static_cast<int>(ergebnis.size()) < grenze; ++gang) {
    QStringList teile;
    std::vector<Wert> werte;
    if (bedingung_) {
      // The parentheses keep an "or" inside the filter from escaping the key condition joined
      // behind it.
      teile << u'(' + ohne_where(bedingung_->klausel) + u')';
      werte = bedingung_->werte;
    }
    if (gang == 1) {
      // Without an anchor the first pass has no key condition and already covers unnamed rows; an
      // unnamed anchor looks for them itself.
      if (nach || !anker || anker->name_null) break;
      teile << QStringLiteral("[doz_name] is null");
    } else if (anker && anker->name_null) {
      teile << (nach ? QStringLiteral("([doz_name] is not null or [doz_id] > ?)")
                     : QStringLiteral("[doz_name] is null and [doz_id] < ?"));
      werte.push_back(Wert(anker->id));
    } else if (anker) {
      // After the anchor ("Maier", 12) this accepts "Maier" 13 and "Meier" 1 but not "Maier" 7.
      // The name fills three placeholders and the id the fourth, in that order.
      teile << (nach ? QStringLiteral("[doz_name] >= ? and ([doz_name] > ? or ([doz_name] = ? and [doz_id] > ?))")
                     : QStringLiteral("[doz_name] <= ? and ([doz_name] < ? or ([doz_name] = ? and [doz_id] < ?))"));
      werte.insert(werte.end(), 3, Wert(anker->name));
      werte.push_back(Wert(anker->id));
    }
    QString sql = Listenauswahl;
    if (!teile.isEmpty()) sql += QStringLiteral(" where ") + teile.join(QStringLiteral(" and "));
    sql += nach ? QStringLiteral(" order by [doz_name], [doz_id]")
                : QStringLiteral(" order by [doz_name] desc, [doz_id] desc");
    // The second pass asks only for what is still lacking: for anzahl 20 the limit is 21, and
    // after 15 rows it becomes 6.
    sql += QStringLiteral(" limit %1;").arg(grenze - static_cast<int>(ergebnis.size()));
    Abfrage q(Hauptdatenbank(), sql, werte);
    while (q.naechste()) ergebnis.push_back(listenzeile(q));
  }
  *weiter = static_cast<int>(ergebnis.size()) > anzahl;
  // The surplus row dropped here is the one farthest from the anchor.
  if (*weiter) ergebnis.resize(static_cast<size_t>(anzahl));
  return ergebnis;
}

std::optional<Dozentenlistenmodell::Zeile> Dozentenlistenmodell::lesen(int64_t id) const {
  QString sql = Listenauswahl + QStringLiteral(" where [doz_id] = ?");
  std::vector<Wert> werte{Wert(id)};
  if (bedingung_) {
    sql += QStringLiteral(" and (%1)").arg(ohne_where(bedingung_->klausel));
    // The id is bound first because its placeholder stands before those of the filter.
    werte.insert(werte.end(), bedingung_->werte.begin(), bedingung_->werte.end());
  }
  Abfrage q(Hauptdatenbank(), sql + u';', werte);
  if (!q.naechste()) return std::nullopt;
  return listenzeile(q);
}

// An id of 0 skips the query and is handled like a lecturer that is not listed.
int Dozentenlistenmodell::laden_bei(int64_t id) { return springen(id != 0 ? lesen(id) : std::nullopt); }

QVariant Dozentenlistenmodell::data(const QModelIndex& index, int rolle) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Zeile& z = zeilen_[static_cast<size_t>(index.row())];
  if (rolle == TagRolle) return QVariant::fromValue<qlonglong>(z.id);
  if (rolle != Qt::DisplayRole && rolle != Qt::EditRole) return {};
  // Padding never shortens: 17 shows as "00017", 123456 stays whole.
  return QString::number(z.id).rightJustified(5, u'0') + QStringLiteral("  ") + z.name + QStringLiteral(", ") +
         z.vorname;
}

} // namespace velkaro

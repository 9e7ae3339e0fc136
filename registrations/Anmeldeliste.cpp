/*
 * Builds the registration queries and serves their result to a Qt item view without holding the
 * whole list in memory. Anmeldeabfrage_bauen turns the filter into SQL with bound values; the
 * model counts the hits in laden and keeps a moving window of rows, which holen extends or
 * replaces as the view asks for others. Reading, counting and searching share one list of order
 * keys ending in the ID, so a row's position is the number of rows with smaller keys. Since others
 * may change the table meanwhile, a read that comes up short schedules a recount.
 */
#include "registrations/Anmeldeliste.h"

#include "core/Datum.h"
#include "core/Fehlerfalle.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "registrations/Anmeldedaten.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace velkaro {

// The position here is the column number used throughout: Listenfelder, Spaltenordnung and
// Anmeldezeile_aus go by the same indexes, so a column moved here must be moved there too.
const std::array<Anmeldespalte, Anmeldespalten> Anmeldelistenspalten = {{
    {"Anmeldung", 110},  {"Status", 50},         {"KursNr", 40},    {"Name", 70},          {"Vorname", 70},
    {"Teiln.-Name", 70}, {"Teiln.-Vorname", 70}, {"Anrede", 40},    {"Strasse", 60},       {"PLZ", 35},
    {"Ort", 60},         {"Geburtstag", 60},     {"Tel priv.", 60}, {"Tel mobil", 60},     {"Mail", 100},
    {"BIC", 100},        {"IBAN", 100},          {"Bank", 100},     {"Kontoinhaber", 100}, {"Anmerkung", 200},
    {"in Kurs", 22},     {"Bearbeitung", 200},   {"Teiln-ID", 35},  {"Kursbeginn", 60},
}};

namespace {

// The text fields of the selection, by the selection field's code.
const char* Textfeld(int code) {
  // Codes 1, 7 and 12 are absent because they are no plain text fields; Anmeldeabfrage_bauen
  // handles them itself. The names are pasted into SQL and must stay fixed literals.
  switch (code) {
  case 2: return "Nachname";
  case 3: return "Vorname";
  case 4: return "Strasse";
  case 5: return "PLZ";
  case 6: return "Ort";
  case 8: return "Telpriv";
  case 9: return "Telmobil";
  case 10: return "eMail";
  case 11: return "IBAN";
  default: return nullptr;
  }
}

std::optional<QDate> Datum_des_Textes(const QString& text) {
  QString t = text, normal;
  if (!Datum_pruefen(t, normal)) return std::nullopt;
  return Datum_aus_Text(normal);
}

} // namespace

Anmeldeabfrage Anmeldeabfrage_bauen(const Anmeldefilter& f, const QString& sortierfeld) {
  // Placeholders are bound by position, so values must join a.werte in the order their conditions
  // join the text: status, year, period, course number, selection. With abbruch set, sql stays
  // empty and must not be run.
  Anmeldeabfrage a;
  QString zeitraum;
  std::vector<Wert> zeitraumwerte;
  // True when exactly one end of the period is filled in.
  if (f.von.isEmpty() != f.bis.isEmpty()) {
    a.abbruch = QStringLiteral("Bitte refassen Sie den Kursbeginnzeitraum vollständig");
    return a;
  }
  if (!f.von.isEmpty()) {
    const auto von = Datum_des_Textes(f.von), bis = Datum_des_Textes(f.bis);
    // Only two valid dates make a period condition; equal dates are allowed and mean a single day.
    if (von && bis) {
      if (*bis < *von) {
        a.abbruch = QStringLiteral("Bitte erfassen Sie den Kursbeginnzeitraum chronologisch");
        return a;
      }
      zeitraum = QStringLiteral(" and ([Kursbeginn] >= ? and [Kursbeginn] <= ?) ");
      zeitraumwerte = {*von, *bis};
    }
  }

  QString sql = QStringLiteral("select * from [Anmeldungen]");
  // A comparison with Null is not true in SQL, so rows without a status drop out in both branches.
  if (f.status == Status_alle) {
    sql += QStringLiteral(" where [Status] <> -2 ");
  } else {
    sql += QStringLiteral(" where [Status] = ? ");
    a.werte.emplace_back(f.status);
  }
  if (f.jahr > 0) {
    sql += QStringLiteral(" and cast(strftime('%Y', [Anmeldezeitpunkt]) as integer) = ? ");
    a.werte.emplace_back(f.jahr);
  }
  sql += zeitraum;
  // The period values wait until here so that they follow status and year, as their placeholders
  // do.
  a.werte.insert(a.werte.end(), zeitraumwerte.begin(), zeitraumwerte.end());
  if (f.kursnummer.toUpper() != u"ALLE") {
    sql += QStringLiteral(" and [Kursnummer] = ? ");
    a.werte.emplace_back(f.kursnummer);
  }
  // Each branch below must supply one condition after this "and"; the last one does so with a test
  // meant to let rows pass when no selection is set.
  sql += QStringLiteral(" and ");
  if (const char* feld = Textfeld(f.selektierfeld)) {
    // The percent signs at both ends find the text anywhere in the field, not just at its start.
    sql += QStringLiteral(" ([%1] like ? escape '\\') ").arg(QLatin1String(feld));
    a.werte.emplace_back(u'%' + Like_Text(f.inhalt) + u'%');
  } else if (f.selektierfeld == 1 || f.selektierfeld == 7) {
    const auto datum = Datum_des_Textes(f.inhalt);
    if (datum) {
      // The first ten characters are the date part, so the time of a registration plays no role in
      // the match.
      sql += QStringLiteral(" (substr([%1], 1, 10) = ?) ")
                 .arg(QLatin1String(f.selektierfeld == 1 ? "Anmeldezeitpunkt" : "Geburtstag"));
      a.werte.emplace_back(*datum);
    } else {
      // The query stays valid but looks for ID -1, so the caller can show the hint above an empty
      // list.
      a.hinweis = QStringLiteral("Sie haben kein gültiges Datum erfasst.");
      sql += QStringLiteral(" ( [ID] = -1 ) ");
    }
  } else if (f.selektierfeld == 12) {
    // A row whose field was never set counts as not taken over.
    sql += f.inhalt == u"J" ? QStringLiteral(" ( [Uebernahme_in_Kurs] = 1 ) ")
                            : QStringLiteral(" ( [Uebernahme_in_Kurs] = 0 or [Uebernahme_in_Kurs] is null ) ");
  } else {
    sql += QStringLiteral(" ( [ID] <> -1 ) ");
  }
  // Only the two orders the list offers; the field name is never the user's text.
  a.sortierfeld = sortierfeld == u"Geburtstag" ? QStringLiteral("Geburtstag") : QStringLiteral("Anmeldezeitpunkt");
  // Everything from " where" on, taken before the order is added: the model puts its own select in
  // front and further " and ..." conditions behind.
  a.filter = sql.mid(QStringLiteral("select * from [Anmeldungen]").size());
  sql += QStringLiteral(" order by %1, [ID] ;").arg(Anmeldeordnung(a.sortierfeld));
  a.sql = sql;
  return a;
}

QString Anmeldeordnung(const QString& sortierfeld) {
  // Null becomes an empty text, since a comparison of keys with Null would be neither true nor
  // false and paging would lose the row. The name goes into the SQL as it is, so it must come from
  // code, not from input.
  return QStringLiteral("ifnull(cast([%1] as text), '')").arg(sortierfeld);
}

namespace {
std::vector<Anmeldezeile> alle_lesen(Abfrage& q) {
  std::vector<Anmeldezeile> zeilen;
  // The field positions are the same for the whole result, so the lookup by name is done once, at
  // the first row.
  std::optional<Anmeldefeldstellen> stellen;
  while (q.naechste()) {
    if (!stellen) stellen.emplace(q);
    zeilen.push_back(Anmeldezeile_aus(q, *stellen));
  }
  return zeilen;
}
} // namespace

std::vector<Anmeldezeile> Anmeldungen_lesen(const Anmeldeabfrage& abfrage) {
  Abfrage q(Anmeldedatenbank(), abfrage.sql, abfrage.werte);
  return alle_lesen(q);
}

Anmeldelisteneintrag Anmeldelisteneintrag_aus(const Anmeldezeile& z) {
  Anmeldelisteneintrag e;
  e.id = z.id;
  // The column texts are packed into one string with their end offsets, sparing a string per cell.
  // "AB", "" and "C" give "ABC" with ends 2, 2, 3; column i runs from the end before it (0 for the
  // first) to its own. Summing the lengths first makes one allocation enough.
  qsizetype laenge = 0;
  for (const QString& s : z.spalten) laenge += s.size();
  e.text.reserve(laenge);
  for (int i = 0; i < Anmeldespalten; ++i) {
    e.text += z.spalten[static_cast<size_t>(i)];
    e.ende[static_cast<size_t>(i)] = static_cast<uint32_t>(e.text.size());
  }
  return e;
}

namespace {

// The field of each column, as the schema spells it.
constexpr const char* Listenfelder[Anmeldespalten] = {"Anmeldezeitpunkt",
                                                      "Status",
                                                      "Kursnummer",
                                                      "Nachname",
                                                      "Vorname",
                                                      "TeilnehmerNachname",
                                                      "TeilnehmerVorname",
                                                      "Anrede",
                                                      "Strasse",
                                                      "PLZ",
                                                      "Ort",
                                                      "Geburtstag",
                                                      "Telpriv",
                                                      "Telmobil",
                                                      "eMail",
                                                      "BIC",
                                                      "IBAN",
                                                      "Bank",
                                                      "Kontoinhaber",
                                                      "Anmerkung",
                                                      "Uebernahme_in_Kurs",
                                                      "Bearbeitungsbemerkung",
                                                      "Teilnehmer_ID",
                                                      "Kursbeginn"};

// The shown text of a column as the engine computes it, so that the engine orders the
// rows as their texts compare; empty for the two columns the query orders itself.
QString Spaltenordnung(int spalte) {
  if (spalte < 0 || spalte >= Anmeldespalten) return {};
  const QString feld = QStringLiteral("[%1]").arg(QLatin1String(Listenfelder[spalte]));
  // These expressions must give the text Anmeldezeile_aus shows for the column, or the visible
  // order and the typed search would disagree with the cells.
  switch (spalte) {
  case 0:
  case 11: return {};
  case 1: {
    // Orders by the status label and not by its number; Null or an unknown code gives an empty
    // text.
    QString fall = QStringLiteral("case %1").arg(feld);
    for (int s = Status_offen; s <= Status_abgewiesen; ++s)
      fall += QStringLiteral(" when %1 then '%2'").arg(s).arg(Status_Listentext(s));
    return fall + QStringLiteral(" else '' end");
  }
  case 16: return QStringLiteral("replace(ifnull(%1, ''), ' ', '')").arg(feld);
  case 20: return QStringLiteral("case when cast(%1 as integer) <> 0 then 'Ja' else 'Nein' end").arg(feld);
  // Compared as text, so 10 stands before 9.
  case 22: return QStringLiteral("ifnull(cast(cast(%1 as integer) as text), '')").arg(feld);
  case 23:
    // The date check lets real dates through: 2024-03-05 becomes 05.03.2024, anything else an
    // empty text. The order is thus by day first, as the shown texts compare.
    return QStringLiteral("case when date(substr(%1, 1, 10)) = substr(%1, 1, 10) then substr(%1, 9, 2) || '.' || "
                          "substr(%1, 6, 2) || '.' || substr(%1, 1, 4) else '' end")
        .arg(feld);
  default: return QStringLiteral("ifnull(%1, '')").arg(feld);
  }
}

} // namespace

std::vector<QString> Anmeldelistenmodell::schluesselausdruecke() const {
  std::vector<QString> a;
  // Two keys without a sort column, three with one. The ID at the end makes the order unique,
  // which paging needs so that no row is repeated or skipped between two reads.
  if (spalte_ >= 0) a.push_back(Spaltenordnung(spalte_));
  a.push_back(Anmeldeordnung(abfrage_.sortierfeld));
  a.push_back(QStringLiteral("[ID]"));
  return a;
}

QString Anmeldelistenmodell::auswahl() const {
  const std::vector<QString> a = schluesselausdruecke();
  // The keys except the ID are selected as extra columns behind the table's own; the ID is already
  // among those. eintrag_aus finds them by counting back from the end, so nothing may be added
  // after them.
  QString sql = QStringLiteral("select *");
  for (size_t i = 0; i + 1 < a.size(); ++i) sql += QStringLiteral(", %1 as [Ordnung%2]").arg(a[i]).arg(i);
  return sql + QStringLiteral(" from [Anmeldungen]") + abfrage_.filter;
}

namespace {

// " and first >= ? and (keys) > (?, ...)": the rows after (or before) the anchor; the
// keys are never Null. The bound on the first key alone lets the engine start in the index.
QString nach_anker(const std::vector<QString>& ausdruecke, const std::vector<Wert>& anker, bool nach,
                   std::vector<Wert>& werte) {
  QStringList platz, namen;
  for (const QString& a : ausdruecke) {
    namen << a;
    platz << QStringLiteral("?");
  }
  // The first key is bound twice, for the single bound and for the tuple. With keys (K, ID) and
  // anchor ("M", 7) the condition reads K >= ? and (K, [ID]) > (?, ?), bound to "M", "M", 7.
  werte.push_back(anker.front());
  werte.insert(werte.end(), anker.begin(), anker.end());
  return QStringLiteral(" and %1 %2 ? and (%3) %4 (%5)")
      .arg(ausdruecke.front(), nach ? u">=" : u"<=", namen.join(QStringLiteral(", ")), nach ? u">" : u"<",
           platz.join(QStringLiteral(", ")));
}

} // namespace

Anmeldelistenmodell::Eintrag Anmeldelistenmodell::eintrag_aus(const Abfrage& q, const Anmeldefeldstellen& stellen,
                                                              size_t schluessel) const {
  // With 30 result columns and three keys, the two text keys are read from columns 28 and 29.
  Eintrag e;
  e.zeile = Anmeldelisteneintrag_aus(Anmeldezeile_aus(q, stellen));
  // The order keys follow the table's fields.
  for (size_t i = 0; i + 1 < schluessel; ++i)
    e.schluessel.emplace_back(q.text(q.spaltenanzahl() - static_cast<int>(schluessel) + 1 + static_cast<int>(i)));
  // The ID stays a number, so it compares as one: 9 before 10.
  e.schluessel.emplace_back(static_cast<long long>(e.zeile.id));
  return e;
}

std::vector<Anmeldelistenmodell::Eintrag> Anmeldelistenmodell::lesen(const Eintrag* anker, Richtung richtung,
                                                                     int anzahl, int ueberspringen) const {
  std::vector<Eintrag> ergebnis;
  // Needed because SQLite takes a negative limit as no limit.
  if (anzahl <= 0) return ergebnis;
  const std::vector<QString> a = schluesselausdruecke();
  const bool nach = richtung == Richtung::Nach;
  QString sql = auswahl();
  std::vector<Wert> werte = abfrage_.werte;
  if (anker) sql += nach_anker(a, anker->schluessel, nach, werte);
  QStringList ordnung;
  // Reading backwards reverses every key, so the limit takes the rows nearest the anchor. They
  // arrive nearest first, and callers must turn them round. Without an anchor the read starts at
  // the list's start or end.
  for (const QString& s : a) ordnung << (nach ? s : s + QStringLiteral(" desc"));
  sql += QStringLiteral(" order by %1 limit ? offset ?;").arg(ordnung.join(QStringLiteral(", ")));
  werte.emplace_back(anzahl);
  werte.emplace_back(ueberspringen);
  ergebnis.reserve(static_cast<size_t>(anzahl));
  Abfrage q(Anmeldedatenbank(), sql, werte);
  std::optional<Anmeldefeldstellen> stellen;
  while (q.naechste()) {
    if (!stellen) stellen.emplace(q);
    ergebnis.push_back(eintrag_aus(q, *stellen, a.size()));
  }
  gelesen_ += static_cast<int64_t>(ergebnis.size());
  return ergebnis;
}

std::optional<Anmeldelistenmodell::Eintrag> Anmeldelistenmodell::lesen(int64_t id) const {
  // Yields nothing when the row is gone or no longer meets the filter; zeile_erneuern treats both
  // as a removal.
  const std::vector<QString> a = schluesselausdruecke();
  std::vector<Wert> werte = abfrage_.werte;
  werte.emplace_back(static_cast<long long>(id));
  Abfrage q(Anmeldedatenbank(), auswahl() + QStringLiteral(" and [ID] = ? ;"), werte);
  if (!q.naechste()) return std::nullopt;
  ++gelesen_;
  return eintrag_aus(q, Anmeldefeldstellen(q), a.size());
}

int64_t Anmeldelistenmodell::zaehlen(const Eintrag* vor) const {
  const QString kopf = QStringLiteral("select count(*) as [n] from [Anmeldungen]") + abfrage_.filter;
  auto zahl = [](const QString& sql, const std::vector<Wert>& werte) {
    Abfrage q(Anmeldedatenbank(), sql + u';', werte);
    return q.naechste() ? q.zahl("n") : 0;
  };
  if (!vor) return zahl(kopf, abfrage_.werte);
  // The rows before the anchor: those of a smaller first key, counted in the index alone,
  // and those of the same first key before it, which are few.
  const std::vector<QString> a = schluesselausdruecke();
  // Both counts begin with the filter's values and the anchor's first key; gleich then adds the
  // remaining keys.
  std::vector<Wert> kleiner = abfrage_.werte;
  kleiner.push_back(vor->schluessel.front());
  std::vector<Wert> gleich = kleiner;
  const std::vector<QString> rest(a.begin() + 1, a.end());
  const std::vector<Wert> rest_werte(vor->schluessel.begin() + 1, vor->schluessel.end());
  QStringList platz;
  for (size_t i = 0; i < rest.size(); ++i) platz << QStringLiteral("?");
  gleich.insert(gleich.end(), rest_werte.begin(), rest_werte.end());
  QStringList namen;
  for (const QString& r : rest) namen << r;
  // The sum is the anchor's zero-based position: 40 rows with a smaller first key and 2 with the
  // same one before it put it at 42. The anchor itself is not counted.
  return zahl(kopf + QStringLiteral(" and %1 < ?").arg(a.front()), kleiner) +
         zahl(kopf + QStringLiteral(" and %1 = ? and (%2) < (%3)")
                         .arg(a.front(), namen.join(QStringLiteral(", ")), platz.join(QStringLiteral(", "))),
              gleich);
}

void Anmeldelistenmodell::laden(const Anmeldeabfrage& abfrage, int spalte) {
  // zaehlen and lesen work from the members, so the new query is put in place first and the old
  // one kept to restore if either throws.
  const Anmeldeabfrage alt = abfrage_;
  const int alte_spalte = spalte_;
  abfrage_ = abfrage;
  // A column without an expression of its own falls back to the query's order.
  spalte_ = Spaltenordnung(spalte).isEmpty() ? -1 : spalte;
  int anzahl = 0;
  std::vector<Eintrag> erste;
  const int64_t vorher = gelesen_;
  gelesen_ = 0;
  // The database work is done before beginResetModel, so an error leaves the shown list as it was
  // and the view outside a reset.
  try {
    anzahl = static_cast<int>(zaehlen());
    erste = lesen(nullptr, Richtung::Nach, std::min(Block, anzahl));
  } catch (...) {
    abfrage_ = alt;
    spalte_ = alte_spalte;
    gelesen_ = vorher;
    throw;
  }
  beginResetModel();
  geladen_ = true;
  anzahl_ = anzahl;
  // grenze_ is the first position known to have no row; equal to anzahl_, it rules out nothing.
  grenze_ = anzahl;
  anfang_ = 0;
  gestoert_ = false;
  fenster_.assign(std::make_move_iterator(erste.begin()), std::make_move_iterator(erste.end()));
  endResetModel();
  // Fewer rows than just counted means the table changed between the two queries.
  if (static_cast<int>(fenster_.size()) < std::min(Block, anzahl)) nachzaehlen_spaeter();
}

void Anmeldelistenmodell::sortieren(int spalte) {
  // Before the first load there is no query to run, so only the column is remembered.
  if (geladen_) laden(abfrage_, spalte);
  else spalte_ = Spaltenordnung(spalte).isEmpty() ? -1 : spalte;
}

const Anmeldelisteneintrag* Anmeldelistenmodell::zeile(int i) const {
  // The pointer leads into the window and holds until the window next changes.
  const Eintrag* e = holen(i);
  return e ? &e->zeile : nullptr;
}

const Anmeldelistenmodell::Eintrag* Anmeldelistenmodell::holen(int i) const {
  // Looks in the window first, then extends it at the nearer end, and jumps when the row lies too
  // far away. Const for the view's sake, though it changes the window.
  auto da = [this](int k) { return k >= anfang_ && k < anfang_ + static_cast<int>(fenster_.size()); };
  if (i < 0 || i >= anzahl_ || i >= grenze_) return nullptr;
  if (da(i)) return &fenster_[static_cast<size_t>(i - anfang_)];
  // After a failed read nothing more is fetched until laden or fenster_um clears the flag;
  // otherwise each cell drawn would raise another message.
  if (gestoert_) return nullptr;
  try {
    const int n = static_cast<int>(fenster_.size()), ende = anfang_ + n;
    if (n > 0 && i >= ende && i < ende + 4 * Block) {
      // On from the window's last row.
      const int soll = std::min(i - ende + Block, anzahl_ - ende);
      // Reading on from the last row spares an offset that the engine would have to step over. The
      // amount closes the gap and adds a block: with ende at 300, i at 310 and a Block of 100 it
      // would be 110 rows.
      std::vector<Eintrag> neu = lesen(&fenster_.back(), Richtung::Nach, soll);
      for (Eintrag& e : neu) fenster_.push_back(std::move(e));
      if (static_cast<int>(neu.size()) < soll) {
        // The rows ended early, so positions from here on return null without a query until the
        // recount.
        grenze_ = anfang_ + static_cast<int>(fenster_.size());
        nachzaehlen_spaeter();
      }
      // Trims the far end but leaves Block rows before i, so a small scroll back needs no read.
      while (static_cast<int>(fenster_.size()) > Fenster && anfang_ < i - Block) {
        fenster_.pop_front();
        ++anfang_;
      }
    } else if (n > 0 && i < anfang_ && i >= anfang_ - 4 * Block) {
      // Back from the window's first row.
      const int soll = std::min(anfang_ - i + Block, anfang_);
      std::vector<Eintrag> neu = lesen(&fenster_.front(), Richtung::Vor, soll);
      // The rows come nearest first, so pushing them one by one to the front restores the list's
      // order.
      for (Eintrag& e : neu) fenster_.push_front(std::move(e));
      anfang_ -= static_cast<int>(neu.size());
      if (static_cast<int>(neu.size()) < soll) {
        // Fewer rows before it than counted: these are the first ones.
        anfang_ = 0;
        nachzaehlen_spaeter();
      }
      // The mirror image of the trimming above: row i and Block rows after it stay.
      while (static_cast<int>(fenster_.size()) > Fenster && anfang_ + static_cast<int>(fenster_.size()) - 1 > i + Block)
        fenster_.pop_back();
    } else {
      springen(i);
    }
  } catch (const Fehler& f) {
    // Asked while the view draws: the message waits until the drawing is done.
    gestoert_ = true;
    QTimer::singleShot(0, qApp, [text = f.meldung()] { Meldung(text, Kritisch); });
  }
  // Asked again, because the read may have failed or ended before row i.
  return da(i) ? &fenster_[static_cast<size_t>(i - anfang_)] : nullptr;
}

void Anmeldelistenmodell::springen(int i) const {
  // Puts i in the middle of a block, shifted where the list begins or ends. With 1000 rows, a
  // Block of 100 and i at 700, anfang is 650.
  int anfang = std::max(0, std::min(i - Block / 2, anzahl_ - Block));
  const int soll = std::min(Block, anzahl_ - anfang);
  std::vector<Eintrag> neu;
  bool vorn = false;
  if (anfang > anzahl_ / 2) {
    // Nearer the end: read backwards from there, passing over fewer rows.
    const int ueber = anzahl_ - anfang - soll;
    neu = lesen(nullptr, Richtung::Vor, soll, ueber);
    std::reverse(neu.begin(), neu.end());
    if (static_cast<int>(neu.size()) < soll) {
      // The backward read ran into the start of the list, so its rows are the first ones.
      anfang = 0;
      vorn = true;
    }
  } else {
    neu = lesen(nullptr, Richtung::Nach, soll, anfang);
    if (static_cast<int>(neu.size()) < soll) grenze_ = anfang + static_cast<int>(neu.size());
  }
  fenster_.assign(std::make_move_iterator(neu.begin()), std::make_move_iterator(neu.end()));
  anfang_ = anfang;
  if (vorn || grenze_ < anzahl_) nachzaehlen_spaeter();
}

void Anmeldelistenmodell::nachzaehlen_spaeter() const {
  // Several short reads during one drawing lead to a single recount. It runs from the event loop
  // because row changes must not be signalled while the view is asking for data; the const_cast is
  // needed as the reading methods are const.
  if (nachzaehlen_geplant_) return;
  nachzaehlen_geplant_ = true;
  QTimer::singleShot(0, const_cast<Anmeldelistenmodell*>(this), &Anmeldelistenmodell::nachzaehlen);
}

void Anmeldelistenmodell::nachzaehlen() {
  // Cleared first, so that a short read from now on can schedule the next recount.
  nachzaehlen_geplant_ = false;
  if (!geladen_) return;
  int neu = 0;
  try {
    neu = static_cast<int>(zaehlen());
  } catch (const Fehler&) {
    return; // the list stays as it is; "neu laden" reads it again
  }
  // The count does not tell which rows came or went, so the change is signalled at the end: from
  // 120 to 117, rows 117 to 119 are removed. The dataChanged below then has the rest drawn afresh.
  if (neu < anzahl_) {
    beginRemoveRows({}, neu, anzahl_ - 1);
    anzahl_ = neu;
    endRemoveRows();
  } else if (neu > anzahl_) {
    beginInsertRows({}, anzahl_, neu - 1);
    anzahl_ = neu;
    endInsertRows();
  }
  // The rows at hand may stand a place off now: they are read again where they are shown.
  fenster_.clear();
  // With the window empty, the next request reads its rows anew, and grenze_ no longer blocks any
  // position.
  anfang_ = 0;
  grenze_ = anzahl_;
  if (anzahl_ > 0) emit dataChanged(index(0, 0), index(anzahl_ - 1, Anmeldespalten - 1));
}

namespace {

// The ways of writing a typed text that the engine's binary order keeps apart.
QStringList Schreibweisen(const QString& t) {
  // "ma" gives ma, MA, Ma and mA. For digits the four changes of case yield the same text, and
  // removing duplicates saves the repeated queries.
  QStringList w{t, t.toLower(), t.toUpper(), t.left(1).toUpper() + t.mid(1).toLower(),
                t.left(1).toLower() + t.mid(1).toUpper()};
  w.removeDuplicates();
  return w;
}

bool vor_im_Schluessel(const std::vector<Wert>& a, const std::vector<Wert>& b) {
  // Both key lists stem from the same expressions, so values at the same place are of the same
  // kind.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const Wert& x, const Wert& y) { return x.wert() < y.wert(); });
}

} // namespace

std::optional<Anmeldelistenmodell::Eintrag> Anmeldelistenmodell::erster_treffer(int spalte, const QString& getippt,
                                                                               const Eintrag* anker) const {
  // Finds the first row in list order whose column begins with the text, strictly after the anchor
  // if there is one. The column must have an expression; anfang_finden checks that beforehand.
  const std::vector<QString> a = schluesselausdruecke();
  QStringList ordnung;
  for (const QString& s : a) ordnung << s;
  const QString schluss = QStringLiteral(" order by %1 limit 1;").arg(ordnung.join(QStringLiteral(", ")));
  // The condition's values must already stand behind the filter's in werte, as this only adds
  // order and limit.
  auto erster = [&](const QString& bedingung, std::vector<Wert> werte) -> std::optional<Eintrag> {
    Abfrage q(Anmeldedatenbank(), auswahl() + bedingung + schluss, werte);
    if (!q.naechste()) return std::nullopt;
    ++gelesen_;
    return eintrag_aus(q, Anmeldefeldstellen(q), a.size());
  };
  const QString ausdruck = Spaltenordnung(spalte);
  if (spalte != spalte_) {
    // Not the list's order: the rows are looked at in order until the first that fits.
    std::vector<Wert> werte = abfrage_.werte;
    QString bedingung;
    if (anker) bedingung = nach_anker(a, anker->schluessel, true, werte);
    bedingung += QStringLiteral(" and %1 like ? escape '\\'").arg(ausdruck);
    // The percent sign at the end alone makes this a match at the start of the text.
    werte.emplace_back(Like_Text(getippt) + u'%');
    return erster(bedingung, werte);
  }
  // The rows that begin with one way of writing it stand together in the order's index:
  // one seek each, from its start or from the anchor when that stands further on.
  std::optional<Eintrag> bester;
  for (const QString& w : Schreibweisen(getippt)) {
    std::vector<Wert> werte = abfrage_.werte;
    QString bedingung;
    // For "Me", an anchor at "Meier" already lies within the range, so the search goes on after
    // it; one at "Maier" lies before, so it starts at "Me" itself.
    if (anker && !(anker->schluessel.front().wert() < Wert(w).wert())) {
      bedingung = nach_anker(a, anker->schluessel, true, werte);
    } else {
      bedingung = QStringLiteral(" and %1 >= ?").arg(ausdruck);
      werte.emplace_back(w);
    }
    bedingung += QStringLiteral(" and %1 < ?").arg(ausdruck);
    // U+10FFFF is the highest code point, so texts that go on from w with an ordinary character
    // sort below this bound.
    werte.emplace_back(w + QStringLiteral("\U0010FFFF"));
    std::optional<Eintrag> e = erster(bedingung, werte);
    // Each way of writing gives its own first hit; the one with the smallest keys stands first in
    // the list.
    if (e && (!bester || vor_im_Schluessel(e->schluessel, bester->schluessel))) bester = std::move(e);
  }
  return bester;
}

int Anmeldelistenmodell::anfang_finden(const QString& getippt, int ab, int sonst) {
  if (!geladen_ || getippt.isEmpty() || anzahl_ == 0) return -1;
  // The sort column takes precedence over the caller's column. The two columns without an
  // expression cannot be searched, which gives -1.
  int spalte = spalte_ >= 0 ? spalte_ : sonst;
  if (Spaltenordnung(spalte).isEmpty()) return -1;
  // A start behind the last row, as after a search from the last one, goes round to the top.
  ab = ab >= anzahl_ ? 0 : std::max(ab, 0);
  std::optional<Eintrag> anker;
  if (ab > 0) {
    const Eintrag* e = holen(ab);
    if (!e) return -1;
    // Row ab itself may be the hit, but the search after an anchor leaves the anchor out, so it is
    // tested here. At 0 there is no anchor and the query covers the first row.
    if (e->zeile.spalte(spalte).startsWith(getippt, Qt::CaseInsensitive)) return ab;
    anker = *e;
  }
  std::optional<Eintrag> treffer = erster_treffer(spalte, getippt, anker ? &*anker : nullptr);
  // None further on: round to the top.
  if (!treffer && anker) treffer = erster_treffer(spalte, getippt, nullptr);
  if (!treffer) return -1;
  // Capped because the table may have grown since anzahl_ was counted.
  const int stelle = static_cast<int>(std::min<int64_t>(zaehlen(&*treffer), anzahl_ - 1));
  // A hit already in the window at the counted place needs no new window.
  if (const int da = zeile_von(treffer->zeile.id); da >= 0 && da == stelle) return da;
  fenster_um(std::move(*treffer), stelle);
  return stelle;
}

void Anmeldelistenmodell::fenster_um(Eintrag e, int pos) {
  // Both reads come before the window is cleared, so an error leaves it usable. At position 0 the
  // first asks for no rows and runs no query.
  std::vector<Eintrag> davor = lesen(&e, Richtung::Vor, std::min(Block / 2, pos));
  std::vector<Eintrag> danach = lesen(&e, Richtung::Nach, std::min(Block, anzahl_ - pos - 1));
  fenster_.clear();
  // davor came nearest first and is walked backwards to bring it into list order.
  for (auto i = davor.rbegin(); i != davor.rend(); ++i) fenster_.push_back(std::move(*i));
  fenster_.push_back(std::move(e));
  for (Eintrag& d : danach) fenster_.push_back(std::move(d));
  anfang_ = pos - static_cast<int>(davor.size());
  grenze_ = anzahl_;
  gestoert_ = false;
  // Each position shows the row it showed: only what is at hand changed, and the view
  // is not told (that would make it look at every row). Fewer rows than counted before
  // it: another workstation changed the list, which is counted again.
  if (static_cast<int>(davor.size()) < std::min(Block / 2, pos)) nachzaehlen_spaeter();
}

int Anmeldelistenmodell::zeile_von(int64_t id) const {
  // Searches the window alone: -1 means not at hand, not that the row is missing from the list.
  for (size_t i = 0; i < fenster_.size(); ++i)
    if (fenster_[i].zeile.id == id) return anfang_ + static_cast<int>(i);
  return -1;
}

void Anmeldelistenmodell::zeile_erneuern(int64_t id) {
  if (!geladen_) return;
  // To be called after the row was stored: its old place is taken from the window and its new
  // state from the database.
  const int alt = zeile_von(id);
  std::optional<Eintrag> neu = lesen(id);
  if (alt < 0) {
    // Not at hand (the view went elsewhere): its place is unknown, so the list is read again.
    laden(abfrage_, spalte_);
    return;
  }
  const auto stelle = fenster_.begin() + (alt - anfang_);
  if (!neu) {
    beginRemoveRows({}, alt, alt);
    fenster_.erase(stelle);
    --anzahl_;
    // One row fewer before the known end moves that end up as well.
    if (grenze_ > alt) --grenze_;
    endRemoveRows();
    return;
  }
  // Equal keys mean an unchanged place, which saves the count.
  const bool gleich = std::equal(neu->schluessel.begin(), neu->schluessel.end(), stelle->schluessel.begin(),
                                 stelle->schluessel.end(),
                                 [](const Wert& a, const Wert& b) { return a.wert() == b.wert(); });
  // The stored row already has its new keys and is not counted itself, so ziel is its place after
  // the move. beginMoveRows wants the target with the row still in its old place: from 3 to 7 is
  // passed as 8.
  const int ziel = gleich ? alt : std::clamp(static_cast<int>(zaehlen(&*neu)), 0, anzahl_ - 1);
  if (ziel == alt) {
    *stelle = std::move(*neu);
    emit dataChanged(index(alt, 0), index(alt, Anmeldespalten - 1));
    return;
  }
  // Moved, so that the selection goes with it.
  beginMoveRows({}, alt, alt, {}, ziel > alt ? ziel + 1 : ziel);
  fenster_.erase(stelle);
  const int n = static_cast<int>(fenster_.size());
  // A target before the window pushes the remaining rows one place down. One behind the window
  // leaves the row out, and the window just gets shorter.
  if (ziel < anfang_) ++anfang_;
  else if (ziel <= anfang_ + n) fenster_.insert(fenster_.begin() + (ziel - anfang_), std::move(*neu));
  endMoveRows();
}

std::vector<Anmeldezeile> Anmeldelistenmodell::alle_zeilen() const {
  if (!geladen_) return {};
  // Reads the complete list in its shown order, past the window, so the result holds every hit in
  // memory at once.
  QStringList ordnung;
  for (const QString& s : schluesselausdruecke()) ordnung << s;
  Abfrage q(Anmeldedatenbank(), auswahl() + QStringLiteral(" order by %1;").arg(ordnung.join(QStringLiteral(", "))),
            abfrage_.werte);
  return alle_lesen(q);
}

int Anmeldelistenmodell::rowCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : anzahl_; }

int Anmeldelistenmodell::columnCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : Anmeldespalten; }

QVariant Anmeldelistenmodell::data(const QModelIndex& index, int rolle) const {
  if (!index.isValid() || (rolle != Qt::DisplayRole && rolle != TagRolle)) return {};
  // May read from the database when the row lies outside the window.
  const Anmeldelisteneintrag* e = zeile(index.row());
  if (!e) return {};
  if (rolle == Qt::DisplayRole) return e->spalte(index.column()).toString();
  // The first column carries the row's ID under TagRolle, as text.
  if (index.column() == 0) return QString::number(e->id);
  return {};
}

QVariant Anmeldelistenmodell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
  if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole || abschnitt < 0 || abschnitt >= Anmeldespalten) return {};
  return QString::fromUtf8(Anmeldelistenspalten[static_cast<size_t>(abschnitt)].titel);
}

void Anmeldelistenansicht::keyboardSearch(const QString& text) {
  auto* liste = dynamic_cast<Anmeldelistenmodell*>(model());
  if (text.isEmpty()) {
    // As with the tree view: an empty text ends the typed search.
    getippt_.clear();
    seit_.invalidate();
    return;
  }
  if (!liste && !suche_) return;
  // As the tree view itself takes typed keys: within the input interval they add up, a
  // new text and a repeated letter look from the row after the current one.
  const bool neu = !seit_.isValid() || seit_.restart() > QApplication::keyboardInputInterval();
  // restart() above runs only on a valid timer, so the first key has to start it.
  if (!seit_.isValid()) seit_.start();
  getippt_ = neu ? text : getippt_ + text;
  // "aaa" counts as one letter typed again: the search is for "a" from the next row, so repeating
  // it steps through the hits.
  const bool gleich = getippt_.size() > 1 && getippt_.count(getippt_.back()) == getippt_.size();
  const QString such = gleich ? getippt_.left(1) : getippt_;
  const QModelIndex aktuell = currentIndex();
  // While a text grows, the current row may still fit and is looked at again; a new or repeated
  // one starts a row further on.
  const int ab = aktuell.isValid() ? aktuell.row() + ((neu || gleich) ? 1 : 0) : 0;
  int zeile = -1;
  const int spalte = aktuell.isValid() ? aktuell.column() : 0;
  // suche_ goes before the model's own search. If an error is reported, zeile keeps -1 and the
  // selection stays.
  Fehler_melden([&] { zeile = suche_ ? suche_(such, ab, spalte) : liste->anfang_finden(such, ab, spalte); });
  if (zeile < 0) return;
  const QModelIndex ziel = model()->index(zeile, spalte);
  setCurrentIndex(ziel);
  scrollTo(ziel);
}

Anmeldefeldstellen::Anmeldefeldstellen(const Abfrage& q) : id(q.spalte("ID")) {
  for (int i = 0; i < Anmeldespalten; ++i) feld[static_cast<size_t>(i)] = q.spalte(Listenfelder[i]);
}

Anmeldezeile Anmeldezeile_aus(const Abfrage& q) { return Anmeldezeile_aus(q, Anmeldefeldstellen(q)); }

Anmeldezeile Anmeldezeile_aus(const Abfrage& q, const Anmeldefeldstellen& stellen) {
  Anmeldezeile z;
  // Turns stored values into the texts shown. A change to a case here needs the same change in
  // Spaltenordnung.
  z.id = q.zahl(stellen.id);
  auto& s = z.spalten;
  for (int i = 0; i < Anmeldespalten; ++i) {
    const int feld = stellen.feld[static_cast<size_t>(i)];
    QString& t = s[static_cast<size_t>(i)];
    switch (i) {
    case 0: t = Zeitpunkt_zeigen(q.text(feld)); break;
    // Null is shown as empty and not as the status with number 0; the participant ID below is
    // treated alike.
    case 1: t = q.istNull(feld) ? QString() : Status_Listentext(q.zahl(feld)); break;
    case 11:
    case 23: t = Datum_zeigen(q.text(feld)); break;
    case 16: t = q.text(feld).remove(u' '); break;
    case 20: t = q.zahl(feld) != 0 ? QStringLiteral("Ja") : QStringLiteral("Nein"); break;
    case 22: t = q.istNull(feld) ? QString() : QString::number(q.zahl(feld)); break;
    default: t = q.text(feld);
    }
  }
  return z;
}

namespace {
// " where ..." of the course numbers: by course-start period when both texts are dates,
// else by year of registration (0: all).
QString Kursnummernbedingung(const QString& von, const QString& bis, int jahr, std::vector<Wert>& werte) {
  // A complete period takes precedence and the year is then ignored.
  const auto v = Datum_des_Textes(von), b = Datum_des_Textes(bis);
  if (v && b) {
    werte.insert(werte.end(), {*v, *b});
    return QStringLiteral("where [Kursbeginn] >= ? and [Kursbeginn] <= ? ");
  }
  if (jahr != 0) {
    werte.emplace_back(jahr);
    return QStringLiteral("where cast(strftime('%Y', [Anmeldezeitpunkt]) as integer) = ? ");
  }
  return {};
}
} // namespace

std::vector<QString> Anmeldekursnummern(const QString& von, const QString& bis, int jahr) {
  std::vector<Wert> werte;
  const QString sql = QStringLiteral("select distinct [Kursnummer] from [Anmeldungen] ") +
                      Kursnummernbedingung(von, bis, jahr, werte) + QStringLiteral(" order by [Kursnummer] ;");
  std::vector<QString> nummern;
  Abfrage q(Anmeldedatenbank(), sql, werte);
  while (q.naechste())
    if (!q.istNull(0)) nummern.push_back(q.text(0));
  return nummern;
}

std::optional<QString> Anmeldekursnummer_finden(const QString& nummer, const QString& von, const QString& bis,
                                                int jahr) {
  std::vector<Wert> werte;
  QString bedingung = Kursnummernbedingung(von, bis, jahr, werte);
  // The shared condition may be empty, so this decides whether the number's test opens the where
  // or continues it.
  bedingung += bedingung.isEmpty() ? QStringLiteral("where ") : QStringLiteral("and ");
  werte.emplace_back(nummer);
  Abfrage q(Anmeldedatenbank(),
            QStringLiteral("select [Kursnummer] from [Anmeldungen] ") + bedingung +
                QStringLiteral("[Kursnummer] = ? order by [Kursnummer] limit 1;"),
            werte);
  if (!q.naechste()) return std::nullopt;
  // Gives back the number as stored, not as it was passed in.
  return q.text(0);
}

bool Status_aendern(int64_t id, int status, const QString& bemerkung, bool in_kurs) {
  // False means that no row has this ID any more, for instance because it was deleted meanwhile.
  return Anmeldedatenbank().ausfuehren(
             QStringLiteral("update [Anmeldungen] set [Status] = ?, [Bearbeitungsbemerkung] = ?, "
                            "[Uebernahme_in_Kurs] = ? where [ID] = ?;"),
             {status, bemerkung, in_kurs, Wert(static_cast<long long>(id))}) > 0;
}

int Kursbeginn_auffrischen() {
  struct Stand {
    int64_t id;
    QString nummer;
    QDate beginn;
  };
  Datenbank& db = Anmeldedatenbank();
  // The rows are collected first, so the reading query is finished before the updates to the same
  // table begin.
  std::vector<Stand> staende;
  {
    Abfrage q(db, QStringLiteral("select [ID], [Kursnummer], [Kursbeginn] from [Anmeldungen] "
                                 "where [Kursnummer] is not null order by [ID];"));
    while (q.naechste()) staende.push_back({q.zahl("ID"), q.text("Kursnummer"), q.datum("Kursbeginn")});
  }
  Transaktion t(db);
  int geaendert = 0;
  for (const Stand& s : staende) {
    QDate neu = Kursbeginn_im_Kursbestand(s.nummer);
    // Without a valid course start the stored date stays; an empty one gets today.
    if (!neu.isValid()) {
      if (s.beginn.isValid()) continue;
      neu = Heute();
    }
    // Unchanged rows are left alone, which saves writes and keeps the returned number to real
    // changes.
    if (neu == s.beginn) continue;
    db.ausfuehren(QStringLiteral("update [Anmeldungen] set [Kursbeginn] = ? where [ID] = ?;"),
                  {neu, Wert(static_cast<long long>(s.id))});
    ++geaendert;
  }
  // The updates are confirmed together, after the last row.
  t.bestaetigen();
  return geaendert;
}

} // namespace velkaro

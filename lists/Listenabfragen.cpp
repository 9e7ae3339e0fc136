/*
 * Builds the SQL statements of the person and master list dialog from its choices. Each list kind
 * is one row of a table that ties its title, criteria boxes and fields to a statement builder, an
 * export prefix and a print routine. Listen_SQL_bilden looks the row up and calls its builder,
 * which joins fixed SQL fragments and puts what the user typed into bound values. The values must
 * stand in the order of their "?" in the text, so each condition is appended together with its
 * value.
 */
#include "lists/Listenabfragen.h"

#include "core/Datum.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "lists/ListenDrucken.h"

namespace velkaro {

// Works character by character: "50%*" becomes "50\%%", where the first percent sign is literal
// and the second the wildcard made from "*". The backslash is escaped as well, because it is the
// escape character of the statement and would otherwise swallow the character after it.
QString Like_Muster(const QString& text) {
  QString muster;
  muster.reserve(text.size() + 2);
  for (QChar c : text) {
    if (c == u'*') muster += u'%';
    else if (c == u'?') muster += u'_';
    else {
      if (c == u'%' || c == u'_' || c == u'\\') muster += u'\\';
      muster += c;
    }
  }
  return muster;
}

// "Me?er" gives "Me_er%", and "%Me_er%" as a full-text search. An empty text gives a pattern of
// wildcards alone, which matches any text but still leaves out records whose field is null, since
// LIKE on null is not true.
QString Suchmuster(const QString& text, bool volltext) {
  return (volltext ? QStringLiteral("%") : QString()) + Like_Muster(text) + u'%';
}

// The escape clause belongs to the patterns of Like_Muster; without it the backslashes in the
// pattern might be searched for literally. The field name goes into the SQL text unescaped, so it
// must come from the code and not from user input.
void Bedingung_wie(Bedingung& b, const QString& feld, const QString& text, bool volltext, int verknuepfung) {
  Bedingung_anhaengen(b, feld + QStringLiteral(" like ? escape '\\' "), verknuepfung, {Suchmuster(text, volltext)});
}

namespace {

// Compares the characters, since comparing the two pointers would compare addresses. A row without
// a prefix (nullptr) counts as an empty text and so is not a participant list.
bool teilnehmer(const Listenartzeile& z) { return QLatin1String(z.person) == QLatin1String("tln"); }

// The field of a selection code, empty when the list has no such criterion.
QString Suchfeld(const Listenartzeile& z, int code) {
  // The codes are shared by both person lists and the prefix decides the field: code 3 is
  // [tln_ort] for participants and [doz_ort] for lecturers. Code 9 exists for lecturers alone.
  const bool tln = teilnehmer(z);
  switch (code) {
  case 1: return tln ? QStringLiteral("[tln_name]") : QStringLiteral("[doz_name]");
  case 2: return tln ? QStringLiteral("[tln_vorname]") : QStringLiteral("[doz_vorname]");
  case 3: return tln ? QStringLiteral("[tln_ort]") : QStringLiteral("[doz_ort]");
  case 4: return tln ? QStringLiteral("[tln_plz]") : QStringLiteral("[doz_plz]");
  case 9: return tln ? QString() : QStringLiteral("[doz_ausbildung]");
  }
  return {};
}

// One "order by" term without its comma, or empty when the list has no such sort. The direction is
// repeated after each field because DESC applies to a single column: code 1 for "tln" descending
// gives "[tln_name] DESC, [tln_vorname] DESC ".
QString Sortierteil(const Listenartzeile& z, int code, const QString& d) {
  const bool tln = teilnehmer(z);
  const QString p = QString::fromLatin1(z.person);
  switch (code) {
  case 1: return QStringLiteral("[%1_name] %2, [%1_vorname] %2 ").arg(p, d);
  case 3: return QStringLiteral("[%1_ort] %2 ").arg(p, d);
  case 4: return QStringLiteral("[%1_plz] %2 ").arg(p, d);
  case 10: return tln ? QStringLiteral("[tln_geburtsdatum_def] %1 ").arg(d) : QString();
  case 11: return tln ? QString() : QStringLiteral("[doz_beginndatum_def] %1 ").arg(d);
  }
  return {};
}

// Adds the condition of one selection box to the clause, or nothing when the box is unset or its
// code does not suit the list. zweite tells which of the two boxes is meant, which matters for
// code 7 alone.
void Selektion(Bedingung& b, const Listenwahl& w, const Listenartzeile& z, int code, const QString& text,
               bool zweite) {
  if (code <= 0) return;
  if (code == 7) {
    // The payment type exists for the participant list's second selection only.
    if (w.art == Listenart::Teilnehmer && zweite)
      Bedingung_anhaengen(b, QStringLiteral("[tln_zahlungsart] = ? "), 1, {text.toInt()});
    // Code 7 ends here even where it added nothing, so it does not go on to the text search. The
    // payment type is compared as a number; a text that is no number is bound as 0.
    return;
  }
  const QString feld = Suchfeld(z, code);
  // A criterion the list does not have is passed over, and the list is then not narrowed by it.
  if (!feld.isEmpty()) Bedingung_wie(b, feld, text, w.volltext, 1);
}

// The clause starts with the row's fixed filter, so the selections are linked to it by "and": for
// arrears a name search applies within [tln_saldo] < 0. That filter holds no "?", so the values
// are those of the first selection followed by those of the second.
Listenabfrage Personenabfrage(const Listenwahl& w, const Listenartzeile& z) {
  const QString d = w.absteigend ? QStringLiteral("DESC") : QString();
  Bedingung b;
  b.klausel = QString::fromUtf8(z.filter);
  Selektion(b, w, z, w.selektion1, w.suchtext1, false);
  Selektion(b, w, z, w.selektion2, w.suchtext2, true);
  // Empty terms are left out before joining, so no stray comma arises when one of the two sorts is
  // unset, and "order by" disappears when both are.
  QStringList teile;
  for (int code : {w.sortierung1, w.sortierung2}) {
    const QString teil = code > 0 ? Sortierteil(z, code, d) : QString();
    if (!teil.isEmpty()) teile << teil;
  }
  const QString ordnung = teile.isEmpty() ? QString() : QStringLiteral(" order by ") + teile.join(QStringLiteral(", "));
  return {QString::fromUtf8(z.spalten) + b.klausel + ordnung + u';', b.werte};
}

// The "?" has no value in the result: the list routine binds the art_id for each class. A further
// "?" placed before this one would shift that binding. The secondary sort alone decides the order,
// 5 by name and 6 by short form; other codes leave the groups unordered.
Listenabfrage Kursstrukturabfrage(const Listenwahl& w, const Listenartzeile&) {
  const QString d = w.absteigend ? QStringLiteral("DESC") : QString();
  Listenabfrage a;
  a.sql = QStringLiteral("select * from [kursart] where [art_zuordnung] = ? ");
  if (w.sortierung2 == 5 || w.sortierung2 == 6)
    a.sql += QStringLiteral("order by ") +
             (w.sortierung2 == 5 ? QStringLiteral("[art_bezeichnung] ") : QStringLiteral("[art_kürzel] ")) + d + u' ';
  a.sql += u';';
  return a;
}

// Ignores the sort codes: the order is fixed as course start, course, participant, so that the
// rows of one course stay together, and the direction applies to all three fields. The single
// arg(d) replaces each of the three "%1". Selection 12 binds today's date as a number, in the form
// the _def field is compared with.
Listenabfrage Sollstellungsabfrage(const Listenwahl& w, const Listenartzeile&) {
  const QString d = w.absteigend ? QStringLiteral("DESC") : QString();
  Bedingung b;
  Bedingung_anhaengen(b, QStringLiteral("[tna_sollstellung] = 0 "), 1);
  if (w.selektion1 == 12)
    Bedingung_anhaengen(b, QStringLiteral("[kur_beginndatum_def] <= ? "), 1, {Datum_in_Zahl(G.Tagesdatum)});
  return {QStringLiteral("select [teilnahmen].*, [kurse].* from [teilnahmen] inner join [kurse] on "
                         "( [teilnahmen].[tna_kurs_id] = [kurse].[kur_id] )") +
              b.klausel +
              QStringLiteral(" order by [kur_beginndatum_def] %1, [kur_id] %1, [tna_teilnehmer_id] %1 ;").arg(d),
          b.werte};
}

// Liste_Salden takes an additional art, so it does not fit the drucken pointer of the table; this
// function and the next fix that argument.
Listenergebnis Rueckstaende_drucken(int ziel, const Listenabfrage& a, const QString& pfad) {
  return Liste_Salden(ziel, 1, a, pfad);
}
Listenergebnis Ueberzahlungen_drucken(int ziel, const Listenabfrage& a, const QString& pfad) {
  return Liste_Salden(ziel, 2, a, pfad);
}

// The builder appends the clause or the "order by" directly after the table name, so whatever
// follows these texts must begin with a space.
constexpr const char* Teilnehmerspalten =
    "select [tln_id], [tln_name], [tln_vorname], [tln_anrede], [tln_strasse], [tln_plz], [tln_ort], "
    "[tln_geburtsdatum], [tln_intern_extern], [tln_telefon], [tln_telefon_gesch], [tln_email] from [teilnehmer]";
constexpr const char* Dozentenspalten =
    "select [doz_id], [doz_name], [doz_vorname], [doz_strasse], [doz_plz], [doz_ort], [doz_beginndatum], "
    "[doz_ausbildung], [doz_telefon], [doz_telefax], [doz_email] from [dozent]";
constexpr const char* Saldenspalten = "select [tln_id], [tln_name], [tln_vorname], [tln_strasse], [tln_plz], [tln_ort], "
                                      "[tln_intern_extern], [tln_telefon], [tln_mobil], [tln_saldo] from [teilnehmer]";
constexpr Kriterienbox Personenauswahl{100, 1, 0, true};
constexpr Kriterienbox Keine_Auswahl{110, 0, 0, false};

} // namespace

// The table is built at the first call and kept until the program ends, so pointers to its rows
// stay valid. Rows with nullptr for person, spalten and filter must name a builder that does not
// read the row, as the two used here do. A new person list needs all three, with a filter that is
// empty or starts with " where ".
const std::vector<Listenartzeile>& Listenarten() {
  static const std::vector<Listenartzeile> zeilen = {
      {Listenart::Teilnehmer, "Liste aller Teilnehmer",
       {{{1, 1, 0, true}, {1, 1, 0, true}, Personenauswahl, {100, 3, 0, true}}}, "tln", Teilnehmerspalten, "",
       Personenabfrage, "Teilnehmer_", Liste_Teilnehmer},
      {Listenart::Dozenten, "Liste aller Dozenten",
       {{{1, 2, 0, true}, {1, 2, 0, true}, {100, 2, 0, true}, {100, 2, 0, true}}}, "doz", Dozentenspalten, "",
       Personenabfrage, "Dozentem_", Liste_Dozenten},
      {Listenart::Kursstruktur, "Liste aller Kursklassen und Gruppen",
       {{{3, 1, 1, false}, {3, 2, 0, true}, Keine_Auswahl, Keine_Auswahl}}, nullptr, nullptr, nullptr,
       Kursstrukturabfrage, "Kursklassen_", Liste_Kursarten},
      {Listenart::Rueckstaende, "Rückstandsliste der Teilnehmer",
       {{{1, 1, 0, true}, {1, 1, 0, true}, Personenauswahl, Personenauswahl}}, "tln", Saldenspalten,
       " where [tln_saldo] < 0 ", Personenabfrage, "Rueckstand_", Rueckstaende_drucken},
      {Listenart::Ueberzahlungen, "Überzahlungsliste der Teilnehmer",
       {{{1, 1, 0, true}, {1, 1, 0, true}, Personenauswahl, Personenauswahl}}, "tln", Saldenspalten,
       " where [tln_saldo] > 0 ", Personenabfrage, "Ueberzahlung_", Ueberzahlungen_drucken},
      {Listenart::Offene_Sollstellungen, "Liste der offenen Sollstellungen",
       {{{4, 1, 0, false}, {4, 2, 0, false}, {105, 0, 0, true}, Keine_Auswahl}}, nullptr, nullptr, nullptr,
       Sollstellungsabfrage, "offenSoll_", Liste_offene_Sollstellungen},
  };
  return zeilen;
}

// Returns a pointer into the static table, which the caller must not free.
const Listenartzeile* Listenart_zeile(int art) {
  for (const Listenartzeile& z : Listenarten())
    if (z.art == art) return &z;
  return nullptr;
}

Listenabfrage Listen_SQL_bilden(const Listenwahl& w) {
  const Listenartzeile* z = Listenart_zeile(w.art);
  return z && z->abfrage ? z->abfrage(w, *z) : Listenabfrage{};
}

// G.Tagesdatum is cut by position, as dd.mm.yyyy: the year from position 6, the month from 3, the
// day from the start. Year first makes the names of one kind sort by date. An unknown kind gives
// the name without a prefix.
QString Exportdateiname(int listenart) {
  const Listenartzeile* z = Listenart_zeile(listenart);
  const QString praefix = z ? QString::fromUtf8(z->exportpraefix) : QString();
  const QString& t = G.Tagesdatum;
  return praefix + t.mid(6, 4) + t.mid(3, 2) + t.left(2) + QStringLiteral(".dat");
}

} // namespace velkaro

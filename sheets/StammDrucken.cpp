/*
 * Prints the participant, lecturer and course master sheets, the lecturer's settlement and the
 * attendance list. Each printing function hands two steps to Stammblatt_ausfuehren: the first
 * reads the records, sets up printer and columns and fills the head texts, returning false if the
 * main record is missing; the second draws. A local struct carries the data between them, so the
 * drawing functions below run no queries of their own. Drawing works down the page along b.y, with
 * lines placed at fixed offsets from a section's first line. Amounts stay in whole cents until
 * they are turned into text.
 */
#include "sheets/StammDrucken.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Felder.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"
#include "sheets/Stammblattrahmen.h"

#include <array>
#include <cmath>

namespace velkaro {
namespace {
namespace tn = db::teilnehmer;
namespace dz = db::dozent;
namespace ku = db::kurse;
namespace ka = db::kursart;
namespace ta = db::teilnahmen;

// The engine's alignments, short for the many column tables below.
constexpr int Links = Textausrichtung::Links, Rechts = Textausrichtung::Rechts;

// Table and column names cannot be bound as parameters, so they are put into the statement text
// and have to come from the constants of the db namespaces. Only the id is bound. No matching row
// gives nullopt.
std::optional<Satz> Satz_lesen(const char* tabelle, const char* feld, int64_t id) {
  return Erster_Satz(Abfrage(
      Hauptdatenbank(),
      QStringLiteral("select * from [%1] where [%2] = ?;").arg(QString::fromUtf8(tabelle), QString::fromUtf8(feld)),
      {Wert(id)}));
}

// The record a sheet is about; nullopt, after the message naming the sheet, when it
// does not exist.
std::optional<Satz> Blattsatz(const char* tabelle, const char* feld, int64_t id, const QString& blatt) {
  std::optional<Satz> satz = Satz_lesen(tabelle, feld, id);
  if (!satz) Meldung(Fehlermeldung_Ausgabe(blatt), Kritisch);
  return satz;
}

// Portrait, top margin 5, and the head columns of the course sheet and the settlement.
void Kursblatt_einrichten(Stammblatt& b) {
  b.Drucker(Hochformat, 5);
  // The margin is read after b.Drucker has been told the orientation, and the column positions are
  // built on it; keep that order.
  const int L = b.l.links;
  b.Spalten({{L + 2, Links}, {L + 40, Links}, {L + 125, Links}, {b.l.rechts, Rechts}});
}

// An amount of an optional field; empty for Null.
QString Betrag(const Satz& s, const char* feld) { return s.istNull(feld) ? QString() : Betrag_aus_Cent(s.zahl(feld)); }

// Course class and group of a course-type key into head slots 1 and 2.
void Kursart_in_Kopf(int64_t art_id, Kopftexte& kt) {
  std::array<QString, 3> texte;
  Kursart_Text(art_id, texte);
  kt[1] = texte[1];
  kt[2] = texte[2];
}

// The course head's slots 0 to 12 and 16 from the course row (14 and 15 are the
// lecturer's, 13 stays empty).
void Kurskopf_fuellen(int64_t kur_id, const Satz& k, Kopftexte& kt) {
  // Clearing comes first and also empties the lecturer's slots, so Kursdozent has to run after
  // this function, never before it.
  kt.leeren();
  kt[0] = QString::number(kur_id);
  Kursart_in_Kopf(k.zahl(ku::kur_kursart_id), kt);
  kt[3] = k.text(ku::kur_bezeichnung);
  kt[4] = k.text(ku::kur_nummer);
  kt[5] = k.text(ku::kur_beginndatum);
  kt[6] = k.text(ku::kur_endedatum);
  kt[7] = k.text(ku::kur_startuhrzeit);
  kt[8] = k.text(ku::kur_endeuhrzeit);
  kt[9] = k.text(ku::kur_ort1);
  kt[10] = k.text(ku::kur_ort2);
  kt[11] = k.Zahltext(ku::kur_anzahl_sitzungen);
  kt[12] = k.Zahltext(ku::kur_max_teilnehmer);
  if (!k.istNull(ku::kur_wochentag)) kt[16] = Wochentag_Text(static_cast<int>(k.zahl(ku::kur_wochentag)));
}

// The course's lecturer into head slots 14 (name, "unbekannt" without one) and 15.
std::optional<Satz> Kursdozent(const Satz& k, Kopftexte& kt) {
  // Slot 15 stays as it was when there is no lecturer, which is empty after Kurskopf_fuellen. The
  // course sheet keeps the returned record for address and telephone; the attendance list needs
  // the slots only.
  std::optional<Satz> d = Satz_lesen(dz::tabelle, dz::doz_id, k.zahl(ku::kur_dozent_id));
  if (!d) {
    kt[14] = QStringLiteral("unbekannt");
    return d;
  }
  kt[14] = d->Name_Vorname(dz::doz_name, dz::doz_vorname);
  kt[15] = d->Plz_Ort(dz::doz_plz, dz::doz_ort);
  return d;
}

// ===== Participant master sheet =====

struct Teilnehmerblatt {
  Satz t;
  std::array<std::optional<QString>, 4> warte; // 1..3: the course-group text of a waiting slot
};

// An abbreviation EN with the name Englisch gives "(EN)-Englisch"; with a Null abbreviation the
// name stands alone. A key without a row gives "unbekannt", so a dangling waiting entry still
// shows on the sheet.
QString Wartegruppe(int64_t art_id) {
  const std::optional<Satz> a = Satz_lesen(ka::tabelle, ka::art_id, art_id);
  if (!a) return QStringLiteral("unbekannt");
  QString text;
  if (!a->istNull(ka::art_kuerzel)) text = u'(' + a->text(ka::art_kuerzel) + QStringLiteral(")-");
  return text + a->text(ka::art_bezeichnung);
}

// The head of a person's sheet and its first section, the address, on the lines
// y_s to y_s + 24; returns y_s. The fields in the order salutation, name, first name,
// street, postal code, town.
int Personenkopf(Stammblatt& b, int dokumenttyp, const Satz& p, const std::array<const char*, 6>& f) {
  b.Kopf(dokumenttyp, Hochformat);
  b.y += 7;
  // b.Abschnitt returns the y of the section's first line, and the lines below are offsets from
  // it. b.y is not moved past them here; the caller does that, since the participant sheet adds
  // another line at + 32.
  const int ys = b.Abschnitt(QStringLiteral("Adressdaten"));
  b.Paar(1, QStringLiteral("Anrede"), p.text(f[0]), ys);
  b.Paar(1, QStringLiteral("Name"), p.text(f[1]), ys + 6);
  b.Paar(1, QStringLiteral("Vorname"), p.text(f[2]), ys + 12);
  b.Paar(1, QStringLiteral("Strasse"), p.text(f[3]), ys + 18);
  b.Paar(1, QStringLiteral("Plz / Ort"), p.Plz_Ort(f[4], f[5]), ys + 24);
  return ys;
}

void Teilnehmer_drucken(Stammblatt& b, const Teilnehmerblatt& d) {
  constexpr int Teilnehmerblatt_Typ = 10;
  const Satz& t = d.t;
  // Room for a value in the left half when no caption stands to its right: with columns 2 and 3 at
  // L + 35 and L + 110 it is 110 - 35 - 1 = 74 mm.
  const int w_links = b.kl(3, Kopfslot::X_Drucker) - b.kl(2, Kopfslot::X_Drucker) - 1;
  int ys = Personenkopf(b, Teilnehmerblatt_Typ, t,
                        {tn::tln_anrede, tn::tln_name, tn::tln_vorname, tn::tln_strasse, tn::tln_plz, tn::tln_ort});
  b.Paar(1, QStringLiteral("Geburtsdatum"), t.text(tn::tln_geburtsdatum), ys + 32);
  b.Paar(3, QStringLiteral("Mitglied"),
         t.ja(tn::tln_intern_extern) ? QStringLiteral("interner Teilnehmer") : QStringLiteral("externer Teilnehmer"),
         ys + 32);
  // Sections follow each other 12 mm below the last line: the birth date is at + 32, so the next
  // one starts from + 44. A line added at the end of a section moves this value as well.
  b.y = ys + 44;

  // Each block: its heading, its lines and the height of the last one.
  b.Platz_fuer(2 + 6 + 24 + 5, Teilnehmerblatt_Typ, Hochformat);
  ys = b.Abschnitt(QStringLiteral("Kommunikation"));
  b.Paar(1, QStringLiteral("Telefon (privat)"), t.text(tn::tln_telefon), ys);
  b.Paar(3, QStringLiteral("Telefax"), t.text(tn::tln_telefax), ys);
  b.Paar(1, QStringLiteral("Telefon (gesch.)"), t.text(tn::tln_telefon_gesch), ys + 6);
  b.Paar(1, QStringLiteral("Mobil (Handy)"), t.text(tn::tln_mobil), ys + 12);
  b.Paar(1, QStringLiteral("EMail"), t.text(tn::tln_email), ys + 18);
  b.Paar(1, QStringLiteral("Briefanrede"), t.text(tn::tln_briefanrede), ys + 24);
  b.y = ys + 36;

  b.Platz_fuer(2 + 6 + 6 + 5, Teilnehmerblatt_Typ, Hochformat);
  ys = b.Abschnitt(QStringLiteral("Sonstiges"));
  b.Paar(1, QStringLiteral("Krankenkasse"), t.text(tn::tln_krankenkasse), ys);
  b.Paar(1, QStringLiteral("KK-Nummer"), t.text(tn::tln_krankenkasse_nr), ys + 6);
  b.y = ys + 18;

  b.Platz_fuer(2 + 6 + 33 + 5, Teilnehmerblatt_Typ, Hochformat);
  ys = b.Abschnitt(QStringLiteral("Warteliste / Bemerkung"));
  // A left value beside a right-hand caption ends 1 mm before that caption begins.
  const auto vor_rechter_beschriftung = [&](const QString& beschriftung) {
    // The right-hand caption is right-aligned at column 3, so it begins its own width to the left
    // of it. The width is rounded up to stay clear of it: a caption of 18.3 mm counts as 19 and
    // leaves 110 - 19 - 1 - 35 = 55 mm. It is measured in size 9, normal style, which must match
    // how captions are drawn.
    return b.kl(3, Kopfslot::X_Drucker) - int(std::ceil(Textbreite(Ziel_Drucker, beschriftung, 9, Textstil::Normal))) -
           1 - b.kl(2, Kopfslot::X_Drucker);
  };
  const auto warte = [&](int slot, int spalte, int zeile, int max_breite) {
    b.Beschriftung(spalte, QStringLiteral("Warteliste %1").arg(slot), zeile);
    // An unused waiting slot keeps its caption and leaves the value blank.
    if (d.warte[slot]) b.Wert(spalte + 1, *d.warte[slot], zeile, 9, max_breite);
  };
  warte(1, 1, ys, vor_rechter_beschriftung(QStringLiteral("Warteliste 2")));
  warte(2, 3, ys, b.l.rechts - b.kl(4, Kopfslot::X_Drucker) - 1);
  b.Beschriftung(1, QStringLiteral("Erläuterung"), ys + 6);
  b.Wert(2, t.text(tn::tln_warte1_text), ys + 6, 9, vor_rechter_beschriftung(QStringLiteral("Erläuterung")));
  b.Beschriftung(3, QStringLiteral("Erläuterung"), ys + 6);
  b.Wert(4, t.text(tn::tln_warte2_text), ys + 6, 9, b.l.rechts - b.kl(4, Kopfslot::X_Drucker) - 1);
  // The third slot has nothing beside it, so its texts may use the full left width instead of
  // stopping before a caption.
  warte(3, 1, ys + 13, w_links);
  b.Beschriftung(1, QStringLiteral("Erläuterung"), ys + 19);
  b.Wert(2, t.text(tn::tln_warte3_text), ys + 19, 9, w_links);
  // Both remark lines share one caption and run from column 2 to the right margin.
  const int w_bemerkung = b.l.rechts - b.kl(2, Kopfslot::X_Drucker);
  b.Beschriftung(1, QStringLiteral("Bemerkung"), ys + 27);
  b.Wert(2, t.text(tn::tln_bemerkung1), ys + 27, 9, w_bemerkung);
  b.Wert(2, t.text(tn::tln_bemerkung2), ys + 33, 9, w_bemerkung);
  b.y = ys + 45;

  b.Platz_fuer(2 + 6 + 24 + 5, Teilnehmerblatt_Typ, Hochformat);
  ys = b.Abschnitt(QStringLiteral("Bankdaten"));
  b.Paar(1, QStringLiteral("Bank"), t.text(tn::tln_bank), ys);
  b.Paar(1, QStringLiteral("Kontoinhaber"), t.text(tn::tln_kontoinhaber), ys + 6);
  b.Paar(1, QStringLiteral("BIC"), t.text(tn::Tln_BIC), ys + 12);
  b.Paar(3, QStringLiteral("IBAN"), t.text(tn::TLn_IBAN), ys + 12);
  b.Beschriftung(1, QStringLiteral("SEPA-Mandat"), ys + 18);
  // With no payment method recorded, only the caption is printed. This return and the next leave
  // the whole function, so a section added after the bank data would be skipped for participants
  // without an active mandate.
  if (t.istNull(tn::tln_zahlungsart)) return;
  if (t.zahl(tn::tln_zahlungsart) != 1) {
    b.Wert(2, QStringLiteral("kein aktives SEPA-Mandat"), ys + 18);
    return;
  }
  b.Wert(2, QStringLiteral("aktives SEPA-Mandat"), ys + 18);
  // Type 1 is the single mandate; any other number is printed as a permanent one.
  b.Paar(3, QStringLiteral("Mandatsart"),
         t.zahl(tn::Tln_SEPA_Mandatsart) == 1 ? QStringLiteral("Einzelmandat") : QStringLiteral("Dauermandat"), ys + 18);
  b.Paar(1, QStringLiteral("Mandats-Nr."), t.text(tn::TLn_SEPA_Mandat_Nr), ys + 24);
  // A mandate date that is missing or cannot be read as a date leaves the field blank.
  const QDate datum = t.datum(tn::TLn_SEPA_Mandat_Datum);
  b.Paar(3, QStringLiteral("Datum"), datum.isValid() ? datum.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
         ys + 24);
}

// ===== Lecturer master sheet =====

struct Gruppenzeile {
  QString klasse, gruppe, kuerzel;
};

// Whether the "/"-separated ids of doz_kursarten name the group: each part counts by
// the number it begins with.
bool Gruppe_zugeordnet(const QString& kursarten, int64_t gruppe) {
  // Whole numbers are compared, not text: in "12/7 a/30" group 7 is found through the part "7 a",
  // while group 1 is not found although "12" begins with that digit.
  const QStringList teile = kursarten.split(u'/');
  for (const QString& teil : teile)
    if (zahlwert(teil).ganzzahl() == gruppe) return true;
  return false;
}

// The assigned groups, by class name and group name, each listed once.
std::vector<Gruppenzeile> Zugeordnete_Gruppen(const QString& kursarten) {
  // The order comes from the two queries, not from the order of the ids in the text. As the loops
  // run over the table, an id given twice still yields one line, and an id without a matching
  // group row yields none.
  std::vector<Gruppenzeile> zeilen;
  Datenbank& db = Hauptdatenbank();
  const std::vector<Satz> klassen = Alle_Saetze(
      Abfrage(db, QStringLiteral("select * from [kursart] where [art_klasse] = 1 order by [art_bezeichnung];")));
  for (const Satz& k : klassen) {
    // A group belongs to the class whose art_id stands in its art_zuordnung. There is one query
    // per class, and a class without assigned groups adds no line.
    const std::vector<Satz> gruppen = Alle_Saetze(
        Abfrage(db, QStringLiteral("select * from [kursart] where [art_zuordnung] = ? order by [art_bezeichnung];"),
                {Wert(k.zahl(ka::art_id))}));
    for (const Satz& g : gruppen)
      if (Gruppe_zugeordnet(kursarten, g.zahl(ka::art_id)))
        zeilen.push_back({k.text(ka::art_bezeichnung), g.text(ka::art_bezeichnung), g.text(ka::art_kuerzel)});
  }
  return zeilen;
}

struct Dozentenblatt {
  Satz d;
  std::vector<Gruppenzeile> gruppen;
};

// Draws everything but the group table, which starts on a page of its own. The column pairs 1/2
// and 3/4 carry captions and values, 5/6 and 7/8 amounts and their descriptions.
void Dozent_Seite1(Stammblatt& b, const Satz& d) {
  constexpr int Dozentenblatt_Typ = 20;
  int ys = Personenkopf(b, Dozentenblatt_Typ, d,
                        {dz::doz_anrede, dz::doz_name, dz::doz_vorname, dz::doz_strasse, dz::doz_plz, dz::doz_ort});
  b.y = ys + 36;

  b.Platz_fuer(2 + 6 + 24 + 5, Dozentenblatt_Typ, Hochformat);
  ys = b.Abschnitt(QStringLiteral("Kommunikation"));
  b.Paar(1, QStringLiteral("Telefon"), d.text(dz::doz_telefon), ys);
  b.Paar(3, QStringLiteral("Telefax"), d.text(dz::doz_telefax), ys);
  b.Paar(1, QStringLiteral("Mobl (Handy)"), d.text(dz::doz_mobil), ys + 6);
  b.Paar(1, QStringLiteral("EMail"), d.text(dz::doz_email), ys + 12);
  b.Paar(1, QStringLiteral("Briefanrede"), d.text(dz::doz_briefanrede), ys + 18);
  b.y = ys + 30;

  ys = b.Abschnitt(QStringLiteral("Honorare"));
  // Puts the amount into the given column and its description into the next one, the amount ending
  // at L + 55 or L + 140. A Null amount leaves the figure blank but keeps the description.
  const auto honorar = [&](int betrag_spalte, const char* feld, const char* text, int zeile) {
    b.Wert(betrag_spalte, Betrag(d, feld), zeile);
    b.Beschriftung(betrag_spalte + 1, QString::fromUtf8(text), zeile);
  };
  b.Beschriftung(1, QStringLiteral("Regelhonorar"), ys);
  honorar(5, dz::doz_honorar45, "pro 45 min", ys);
  honorar(5, dz::doz_honorar60, "pro 60 min", ys + 6);
  honorar(5, dz::doz_honorar90, "pro 90 min", ys + 12);
  b.Beschriftung(1, QStringLiteral("sonst. Auslagen"), ys + 18);
  b.Wert(5, Betrag(d, dz::doz_sonst_auslagen), ys + 18);
  // Starts again at ys: the fee totals stand to the right of the standard fees, not below them.
  b.Beschriftung(3, QStringLiteral("Honorarsummen"), ys);
  honorar(7, dz::doz_gesamt_honorar, "Honorar", ys);
  honorar(7, dz::doz_gesamt_fahrtkosten, "Fahrtkosten", ys + 6);
  b.y = ys + 30;

  ys = b.Abschnitt(QStringLiteral("Sonstiges / Bemerkung"));
  b.Paar(1, QStringLiteral("Einstellung am"), d.text(dz::doz_beginndatum), ys);
  b.Paar(1, QStringLiteral("Beruf / Ausbildung"), d.text(dz::doz_ausbildung), ys + 6);
  b.Paar(1, QStringLiteral("Bemerkung"), d.text(dz::doz_bemerkung1), ys + 14);
  b.Wert(2, d.text(dz::doz_bemerkung2), ys + 20);
  b.y = ys + 32;

  b.Platz_fuer(2 + 6 + 24 + 5, Dozentenblatt_Typ, Hochformat);
  ys = b.Abschnitt(QStringLiteral("Bankdaten"));
  b.Paar(1, QStringLiteral("Bank"), d.text(dz::doz_bank), ys);
  b.Paar(1, QStringLiteral("Kontoinhaber"), d.text(dz::doz_kontoinhaber), ys + 6);
  b.Paar(1, QStringLiteral("BIC"), d.text(dz::Doz_BIC), ys + 12);
  b.Paar(3, QStringLiteral("IBAN"), d.text(dz::Doz_IBAN), ys + 12);
}

void Dozent_Gruppenseiten(Stammblatt& b, const std::vector<Gruppenzeile>& gruppen) {
  const int L = b.l.links;
  Spaltendefinition sd;
  // Row 0 of the definition holds the values for the whole table, rows 1 to 4 those of the
  // columns. Alignment is set only for the two right-aligned columns, where X_Drucker is the right
  // edge of the text.
  sd(0, Tabellenslot::Spaltenzahl) = 4;
  sd(0, Tabellenslot::Druckzeilen) = 1;
  sd(0, Tabellenslot::Links) = L;
  sd(0, Tabellenslot::Breite) = b.l.rechts - L;
  sd(0, Tabellenslot::Groesse_Drucker) = 9;
  sd(1, Spaltenslot::X_Drucker) = L + 10;
  sd(1, Spaltenslot::Ausrichtung) = Rechts;
  sd(2, Spaltenslot::X_Drucker) = L + 15;
  sd(3, Spaltenslot::X_Drucker) = L + 70;
  sd(4, Spaltenslot::X_Drucker) = b.l.rechts - 1;
  sd(4, Spaltenslot::Ausrichtung) = Rechts;
  Spaltentitel titel;
  titel(1, 1) = QStringLiteral("lfd Nr");
  titel(2, 1) = QStringLiteral("Kursklasse");
  titel(3, 1) = QStringLiteral("Kursgruppe");
  titel(4, 1) = QStringLiteral("Kürzel");
  // Has to run at the start of each page before any row, since it repeats the sheet head and table
  // titles and leaves b.y at the first row.
  const auto koepfe = [&] {
    b.Kopf(20, Hochformat);
    b.y += 7;
    b.Abschnitt(QStringLiteral("Kurszuordnung"));
    int band = 0;
    Spaltenkoepfe(Ziel_Drucker, sd, titel, b.y, band);
  };
  koepfe();
  int n = 0;
  Zeilenwerte w;
  for (const Gruppenzeile& g : gruppen) {
    w.leeren();
    w(1, 1) = QString::number(++n);
    w(2, 1) = g.klasse;
    w(3, 1) = g.gruppe;
    w(4, 1) = g.kuerzel;
    // Checked before the row is drawn, so a row is never split. With the lower limit at 280, a row
    // at 273 is still printed and one at 274 goes to the next page. The running number carries on
    // across pages.
    if (b.y + 6 >= b.l.unten) {
      Neue_Seite();
      koepfe();
    }
    // This call moves b.y on to the next row; the page check above depends on it, as nothing else
    // in the loop does so.
    Zeile_ausgeben(Ziel_Drucker, sd, w, b.y, 0, 0, 0);
  }
  // The head and titles are already printed by now, so a lecturer without groups gets a page with
  // this sentence instead of an empty table.
  if (n == 0)
    Text_drucken(QStringLiteral("keine Zuordnung definiert"), sd(0, Tabellenslot::Links), b.y, 9, Textstil::Normal, 0,
                 Links);
}

// ===== Course master sheet =====

struct Kursblatt {
  Satz k;
  std::optional<Satz> dozent;
  // (column, row): column 1 enrolments, 2 course begin, 3 middle, 4 end; row 1 internal,
  // 2 external, 3 origin unknown, 4 total.
  std::array<std::array<int, 5>, 5> zahlen{};
  // Per mille of the maximum for the same columns as zahlen, or -1 where the figure is too large
  // to print. Index 0 is unused in both arrays.
  std::array<int, 5> auslastung{};
  int64_t korrektursumme = 0;
};

// Needs d.k to be loaded. Column 1 is counted from the enrolments, columns 2 to 4 are the head
// counts entered in the course record.
void Teilnahmen_zaehlen(int64_t kur_id, Kursblatt& d) {
  const std::array<std::pair<const char*, const char*>, 3> erfasst = {{
      {ku::kur_teilnehmer_beginn_intern, ku::kur_teilnehmer_beginn_extern},
      {ku::kur_teilnehmer_mitte_intern, ku::kur_teilnehmer_mitte_extern},
      {ku::kur_teilnehmer_ende_intern, ku::kur_teilnehmer_ende_extern},
  }};
  for (int i = 0; i < 3; ++i) {
    // i runs from 0 while the columns start at 2 for the course begin. Row 3 stays 0 in these
    // columns, because the course record knows only internal and external heads.
    d.zahlen[i + 2][1] = static_cast<int>(d.k.zahl(erfasst[i].first));
    d.zahlen[i + 2][2] = static_cast<int>(d.k.zahl(erfasst[i].second));
  }
  // An enrolment whose participant is gone counts as origin unknown; its correction counts.
  Abfrage q(
      Hauptdatenbank(),
      QStringLiteral("select [teilnahmen].[tna_korrekturbetrag], [teilnehmer].[tln_id], "
                     "[teilnehmer].[tln_intern_extern] from [teilnahmen] left join [teilnehmer] on "
                     "[teilnehmer].[tln_id] = [teilnahmen].[tna_teilnehmer_id] where [teilnahmen].[tna_kurs_id] = ?;"),
      {Wert(kur_id)});
  while (q.naechste()) {
    d.korrektursumme += q.zahl(ta::tna_korrekturbetrag);
    // The left join returns Null for the participant's columns when the participant is gone, so
    // this is tested before the internal flag, which would be Null as well.
    const int zeile = q.istNull(tn::tln_id) ? 3 : q.ja(tn::tln_intern_extern) ? 1 : 2;
    d.zahlen[1][zeile] += 1;
  }
  const int maximum = static_cast<int>(d.k.zahl(ku::kur_max_teilnehmer));
  for (int i = 1; i <= 4; ++i) {
    d.zahlen[i][4] = d.zahlen[i][1] + d.zahlen[i][2] + d.zahlen[i][3];
    // Uses the total just computed: 9 people in a course for 12 give 750, that is 75.0 percent.
    d.auslastung[i] = Auslastung_Promille(d.zahlen[i][4], maximum);
  }
}

// x and alignment of the body columns 1.. of a section.
struct Spaltenlayout {
  // Entry 0 is a placeholder so that columns can be counted from 1. The first number is the x,
  // which is the right edge for right-aligned columns; values are printed in style 1, captions in
  // style 0.
  std::array<std::pair<int, int>, 6> s{};
  void text(const QString& t, int spalte, int zeile, bool wert) const {
    Text_drucken(t, s[spalte].first, zeile, 9, wert ? 1 : 0, 0, s[spalte].second, 0);
  }
};

// Half the width between the margins from the second column on, halves to the even mm.
int Mitte_gerundet(int R, int L, int versatz) { return int(std::nearbyint((R - L) / 2.0 + (L + 2) + versatz)); }

void Kurs_drucken(Stammblatt& b, const Kursblatt& d) {
  const Satz& k = d.k;
  const int L = b.l.links, R = b.l.rechts;
  b.Kopf(30, Hochformat);

  // Enrolments and head counts.
  b.y += 12;
  int ys = b.Abschnitt(QStringLiteral("Anmeldungen / Teilnahmen"));
  Spaltenlayout s{{{{0, 0}, {L + 2, Links}, {R - 90, Rechts}, {R - 60, Rechts}, {R - 30, Rechts}, {R, Rechts}}}};
  const char* spalten[] = {nullptr, "Anmeldungen", "Kursbeginn", "Kursmitte", "Kursende"};
  const char* zeilen[] = {nullptr, "Interne Teilnehmer", "Externe Teilnehmer", "Herkunft unbestimmt", "Gesamt"};
  // Offsets of the table rows, with entry 0 unused. The total has 6 mm before it instead of 5,
  // making room for the rule at + 20.
  const int versatz[] = {0, 6, 11, 16, 22};
  for (int i = 1; i <= 4; ++i) s.text(QString::fromUtf8(spalten[i]), i + 1, ys, false);
  for (int r = 1; r <= 4; ++r) {
    s.text(QString::fromUtf8(zeilen[r]), 1, ys + versatz[r], false);
    for (int i = 1; i <= 4; ++i) s.text(QString::number(d.zahlen[i][r]), i + 1, ys + versatz[r], true);
  }
  s.text(QStringLiteral("Auslastung (%)"), 1, ys + 30, false);
  // Without a maximum there is nothing to relate the counts to, so only the caption appears.
  if (k.zahl(ku::kur_max_teilnehmer) > 0)
    for (int i = 1; i <= 4; ++i) {
      // Per mille is split into percent and one decimal: 833 becomes "83.3". A negative value is
      // the marker from Auslastung_Promille and is printed as a star.
      const int a = d.auslastung[i];
      s.text(a < 0 ? QStringLiteral("*") : Betrag_formatieren(QStringLiteral("%1.%2").arg(a / 10).arg(a % 10), 1),
             i + 1, ys + 30, true);
    }
  Linienbreite(Ziel_Drucker, 2);
  // One rule below the column titles, one above the total and two below it. R - 120 is where the
  // first number column's share begins, 30 mm before its right edge.
  for (int o : {4, 20, 26, 27}) Linie(Ziel_Drucker, R - 120, ys + o, R, ys + o);
  b.y = ys + 30;

  // Fees and costs.
  b.y += 12;
  ys = b.Abschnitt(QStringLiteral("Kosten"));
  // The axis lies 7 mm left of the centre to give the cost side more room. With L = 20 and R = 195
  // the value is 87.5 + 22 - 7 = 102.5, which becomes 102 because halves go to the even number.
  const int M = Mitte_gerundet(R, L, -7);
  // Columns 1, 5 and 2 form the fee side (caption, count or single fee, sum ending at M); columns
  // 3 and 4 form the cost side.
  s = Spaltenlayout{{{{0, 0}, {L + 2, Links}, {M, Rechts}, {M + 14, Links}, {R, Rechts}, {M - 23, Rechts}}}};
  std::array<int64_t, 3> summen{};
  // Prints two lines, the count 5 mm above zeile and the fee on it. 8 people at 4500 cents give
  // 36000, added to summen[1]. A Null fee prints zeros and adds nothing.
  const auto gebuehr = [&](const char* zahl_text, int anzahl, const char* gebuehr_text, const char* feld, int zeile) {
    s.text(QString::fromUtf8(zahl_text), 1, zeile - 5, false);
    s.text(QString::number(anzahl), 5, zeile - 5, true);
    s.text(QString::fromUtf8(gebuehr_text), 1, zeile, false);
    if (k.istNull(feld)) {
      s.text(Betrag_aus_Cent(0), 5, zeile, true);
      s.text(Betrag_aus_Cent(0), 2, zeile, true);
      return;
    }
    const int64_t summe = k.zahl(feld) * anzahl;
    s.text(Betrag_aus_Cent(k.zahl(feld)), 5, zeile, true);
    s.text(Betrag_aus_Cent(summe), 2, zeile, true);
    summen[1] += summe;
  };
  gebuehr("interne Teilnehmer", d.zahlen[1][1], "Gebühr interne Teilnehmer", ku::kur_gebuehr_intern, ys + 5);
  // Enrolments of unknown origin appear in neither count, so the two may add up to less than the
  // total in the first section; their corrections are still part of korrektursumme.
  gebuehr("externe Teilnehmer", d.zahlen[1][2], "Gebühr externe Teilnehmer", ku::kur_gebuehr_extern, ys + 16);
  s.text(QStringLiteral("Beitragskorrekturen"), 1, ys + 25, false);
  s.text(Betrag_aus_Cent(d.korrektursumme), 2, ys + 25, true);
  // The sheet has always taken the corrections off the fee side, although the fee
  // debit charges a positive correction on top; kept so that old and new sheets agree.
  summen[1] -= d.korrektursumme;
  const std::pair<const char*, const char*> kosten[] = {
      {"Dozentenkosten", ku::kur_gebuehr_dozent}, {"Dozent Fahrtkosten", ku::kur_gebuehr_fahrt},
      {"Raumkosten", ku::kur_gebuehr_raum},       {"Verpflegungskosten", ku::kur_gebuehr_verpflegung},
      {"Sachmittel", ku::kur_gebuehr_sachmittel}, {"sonstige Kosten", ku::kur_gebuehr_sonst}};
  for (int i = 0; i < 6; ++i) {
    const int zeile = ys + 5 * i;
    s.text(QString::fromUtf8(kosten[i].first), 3, zeile, false);
    // A Null cost leaves its amount blank, unlike a Null fee, which is printed as zero.
    if (k.istNull(kosten[i].second)) continue;
    s.text(Betrag_aus_Cent(k.zahl(kosten[i].second)), 4, zeile, true);
    summen[2] += k.zahl(kosten[i].second);
  }
  s.text(QStringLiteral("Summe"), 1, ys + 31, false);
  s.text(Betrag_aus_Cent(summen[1]), 2, ys + 31, true);
  s.text(QStringLiteral("Summe"), 3, ys + 31, false);
  s.text(Betrag_aus_Cent(summen[2]), 4, ys + 31, true);
  Linienbreite(Ziel_Drucker, 2);
  // Runs once for each side: a rule above the sum and a double one below it, 35 mm wide and ending
  // at the amounts' right edge.
  for (int x : {M, R})
    for (int o : {29, 35, 36}) Linie(Ziel_Drucker, x - 35, ys + o, x, ys + o);
  b.y = ys + 36;

  // The lecturer.
  b.y += 12;
  ys = b.Abschnitt(QStringLiteral("Dozentendaten"));
  const int N = Mitte_gerundet(R, L, 7);
  s = Spaltenlayout{{{{0, 0}, {L + 2, Links}, {L + 37, Links}, {N, Links}, {N + 35, Links}}}};
  // Without a lecturer the address fields stay blank, while the name comes from head slot 14,
  // which then reads "unbekannt". The head slots must therefore be filled before this function
  // runs.
  const auto dozent = [&](const char* feld) { return d.dozent ? d.dozent->text(feld) : QString(); };
  const auto paar = [&](int spalte, const char* beschriftung, const QString& wert, int zeile) {
    s.text(QString::fromUtf8(beschriftung), spalte, zeile, false);
    s.text(wert, spalte + 1, zeile, true);
  };
  paar(1, "Anrede", dozent(dz::doz_anrede), ys);
  // Taken from the course and not from the lecturer's record, so the id is printed even if that
  // record no longer exists.
  paar(3, "ID", QString::number(k.zahl(ku::kur_dozent_id)), ys);
  paar(1, "Name", b.kt.wert(14), ys + 5);
  paar(1, "Strasse", dozent(dz::doz_strasse), ys + 10);
  paar(1, "Plz / Ort", b.kt.wert(15), ys + 15);
  paar(1, "Telefon", dozent(dz::doz_telefon), ys + 21);
  paar(3, "Mobil (Handy)", dozent(dz::doz_mobil), ys + 21);
  paar(1, "Telefax", dozent(dz::doz_telefax), ys + 26);
}

// ===== Lecturer settlement sheet =====

struct Abrechnungsblatt {
  // The id and both amounts, in cents, come from the course; the lecturer's own record supplies
  // only the address and bank lines.
  int64_t doz_id = 0, honorar = 0, fahrt = 0;
  std::optional<Satz> dozent;
};

void Abrechnung_drucken(Stammblatt& b, const Abrechnungsblatt& d) {
  // Captions start at x1 and lecturer details at x2; amounts end at xb, which also bounds the
  // rules.
  const int x1 = b.kl(1, Kopfslot::X_Drucker), x2 = b.kl(2, Kopfslot::X_Drucker), xb = x2 + 30;
  b.Kopf(32, Hochformat);
  b.y += 3;
  Text_drucken(QStringLiteral("Der Kurs wurde durchgeführt von:"), x1, b.y, 12, Textstil::Normal, 0, Links);
  b.y += 8;
  const int y = b.y;
  // The bank connection as the lecturers are kept: IBAN and BIC.
  const std::pair<const char*, int> zeilen[] = {{"Dozent ID", 0}, {"Dozent", 6}, {"Strasse", 12},     {"Plz Ort", 18},
                                                {"Telefon", 25},  {"Handy", 31}, {"Telefax", 37},     {"Bank", 45},
                                                {"BIC", 51},      {"IBAN", 57},  {"Kontoinhaber", 63}};
  // Captions and values are printed separately and meet only through equal offsets from y, so an
  // offset changed here has to be changed below too.
  for (const auto& [text, versatz] : zeilen) b.Beschriftung(1, QString::fromUtf8(text), y + versatz, 10);
  b.Wert(2, QString::number(d.doz_id), y, 10);
  if (!d.dozent) {
    // The captions remain and the amounts further down are printed regardless; only the lecturer's
    // details are left blank.
    b.Wert(2, QStringLiteral("unbekannt"), y + 6, 10);
  } else {
    const Satz& z = *d.dozent;
    b.Wert(2, z.Name_Vorname(dz::doz_name, dz::doz_vorname), y + 6, 10);
    b.Wert(2, z.text(dz::doz_strasse), y + 12, 10);
    b.Wert(2, z.Plz_Ort(dz::doz_plz, dz::doz_ort), y + 18, 10);
    b.Wert(2, z.text(dz::doz_telefon), y + 25, 10);
    b.Wert(2, z.text(dz::doz_mobil), y + 31, 10);
    b.Wert(2, z.text(dz::doz_telefax), y + 37, 10);
    b.Wert(2, z.text(dz::doz_bank), y + 45, 10);
    b.Wert(2, z.text(dz::Doz_BIC), y + 51, 10);
    b.Wert(2, z.text(dz::Doz_IBAN), y + 57, 10);
    b.Wert(2, z.text(dz::doz_kontoinhaber), y + 63, 10);
  }
  // 63 is the offset of the last detail line, the account holder. b.y has stayed at y until now.
  b.y += 63;
  b.y += 15;
  Text_drucken(QStringLiteral("Dem Dozenten ist auszuzahlen:"), x1, b.y, 12, Textstil::Normal, 0, Links);
  b.y += 8;
  Text_drucken(QStringLiteral("Dozentenhonorar"), x1, b.y, 10, Textstil::Normal, 0, Links);
  Text_drucken(QStringLiteral("Fahrtkosten"), x1, b.y + 6, 10, Textstil::Normal, 0, Links);
  Text_drucken(Betrag_aus_Cent(d.honorar), xb, b.y, 10, Textstil::Fett, 0, Rechts);
  Text_drucken(Betrag_aus_Cent(d.fahrt), xb, b.y + 6, 10, Textstil::Fett, 0, Rechts);
  b.y += 12;
  Linienbreite(Ziel_Drucker, 3);
  Linie(Ziel_Drucker, x2, b.y, xb, b.y);
  b.y += 1;
  Text_drucken(QStringLiteral("Gesamtauszahlung"), x1, b.y, 10, Textstil::Fett, 0, Links);
  // Added in cents, so no rounding can part the total from the two lines above: 45000 and 3250
  // give 48250.
  Text_drucken(Betrag_aus_Cent(d.honorar + d.fahrt), xb, b.y, 10, Textstil::Fett, 0, Rechts);
  b.y += 6;
  Linie(Ziel_Drucker, x2, b.y, xb, b.y);
  Linie(Ziel_Drucker, x2, b.y + 1, xb, b.y + 1);
  b.y += 20;
  Text_drucken(QStringLiteral("Auszahlung angeordnet:"), x1, b.y, 12, Textstil::Normal, 0, Links);
  b.y += 20;
  Linie(Ziel_Drucker, x1, b.y, xb, b.y);
}

// ===== Attendance list =====

struct Anwesenheitsblatt {
  int sitzungen = 0;
  std::vector<Satz> teilnehmer;
};

// Geometry of the boxes in mm: n boxes of width w between the left edge G and the right edge R,
// with T as the top of the rows on a page. Row height is shared by the text rows and the grid so
// that both stay in step.
struct Raster {
  int n = 0, w = 0, G = 0, R = 0, T = 0;
  static constexpr int Zeilenhoehe = 7;
};

// Prints the table titles and below them a strip with the numbered meetings. y is passed by
// reference and ends 1 mm below that 8 mm strip, where the rows begin.
void Anwesenheit_Spaltenkopf(const Stammblatt& b, const Spaltendefinition& sd, const Spaltentitel& titel, int& y,
                             const Raster& r) {
  int band = 0;
  Spaltenkoepfe(Ziel_Drucker, sd, titel, y, band);
  y += 2;
  Text_drucken(QStringLiteral("Termin"), b.l.links, y + 3, 9, Textstil::Normal, 0, Links);
  Linienbreite(Ziel_Drucker, 2);
  if (r.n > 0) Rahmen(Ziel_Drucker, r.G, y, r.R - r.G, 8);
  for (int i = 1; i <= r.n; ++i) {
    // x is the right edge of box i, so the number is centred half a width to its left: G = 100 and
    // w = 10 put number 1 at 105. The last edge belongs to the frame and gets no line of its own.
    // Dividing by 2.0 keeps the half millimetre of odd widths.
    const int x = r.G + i * r.w;
    if (i < r.n) Linie(Ziel_Drucker, x, y, x, y + 8);
    Text_drucken(QString::number(i), x - r.w / 2.0, y + 2, 9, Textstil::Normal, 0, Textausrichtung::Zentriert);
  }
  y += 9;
}

// Draws one frame and its inner lines for all rows of a page at once, so it can be called only
// when the number of rows on that page is known. Without meetings or rows nothing is drawn.
void Anwesenheit_Raster(const Raster& r, int zeilen) {
  if (r.n <= 0 || zeilen <= 0) return;
  const int H = zeilen * Raster::Zeilenhoehe;
  Linienbreite(Ziel_Drucker, 2);
  Rahmen(Ziel_Drucker, r.G, r.T, r.R - r.G, H);
  for (int i = 1; i < r.n; ++i) Linie(Ziel_Drucker, r.G + i * r.w, r.T, r.G + i * r.w, r.T + H);
  // The 7 equals Zeilenhoehe, from which H is computed; the two have to change together or the
  // lines leave the frame.
  for (int j = 1; j < zeilen; ++j) Linie(Ziel_Drucker, r.G, r.T + 7 * j, r.R, r.T + 7 * j);
}

void Anwesenheit_drucken(Stammblatt& b, const Anwesenheitsblatt& d, int ausrichtung) {
  const int L = b.l.links, R = b.l.rechts;
  Raster r;
  // A negative number of meetings is treated as none, which keeps the box width and the loops at
  // zero.
  r.n = std::max(0, d.sitzungen);
  r.R = R;
  r.w = Anwesenheit_Kastenbreite(R, L, r.n);
  // Without meetings there are no boxes; the caption "Anwesenheit" keeps the room of one.
  r.G = r.n > 0 ? R - r.w * r.n : R - 20;

  Spaltentitel titel;
  titel(1, 1) = QStringLiteral("lfd Nr");
  titel(2, 1) = QStringLiteral("Teilnehmer");
  titel(3, 1) = QStringLiteral("int./ext.");
  titel(4, 1) = QStringLiteral("Anwesenheit");
  Spaltendefinition sd;
  sd(0, Tabellenslot::Spaltenzahl) = 4;
  sd(0, Tabellenslot::Druckzeilen) = 1;
  sd(0, Tabellenslot::Links) = L;
  sd(0, Tabellenslot::Breite) = R - L;
  sd(0, Tabellenslot::Groesse_Drucker) = 9;
  sd(1, Spaltenslot::X_Drucker) = L + 1;
  sd(2, Spaltenslot::X_Drucker) = L + 15;
  sd(3, Spaltenslot::X_Drucker) = r.G - 2;
  sd(3, Spaltenslot::Ausrichtung) = Rechts;
  // Set after column 3, since the names end 2 mm before it. With L = 20 and G = 100 column 3 is at
  // 98 and the names get 98 - 35 - 2 = 61 mm.
  sd(2, Spaltenslot::Breite_Drucker) = sd(3, Spaltenslot::X_Drucker) - sd(2, Spaltenslot::X_Drucker) - 2;
  sd(4, Spaltenslot::X_Drucker) = r.G;

  const auto koepfe = [&] {
    b.Kopf(33, ausrichtung);
    b.y += 6;
    Anwesenheit_Spaltenkopf(b, sd, titel, b.y, r);
  };
  koepfe();
  // Taken once and used for the grid of each page, so koepfe has to end at the same height every
  // time. The 2 mm added afterwards, here and after a page change, set the text into its box row.
  r.T = b.y;
  b.y += 2;
  int lfd = 0, auf_der_Seite = 0;
  Zeilenwerte w;
  for (const Satz& t : d.teilnehmer) {
    w.leeren();
    w(1, 1) = QString::number(++lfd);
    w(2, 1) = t.Name_Vorname(tn::tln_name, tn::tln_vorname);
    w(3, 1) = t.ja(tn::tln_intern_extern) ? QStringLiteral("int") : QStringLiteral("ext");
    // The row must end 4 mm above the lower limit: with 287 a row at 276 still fits, one at 277
    // does not. The grid of the full page is drawn before Neue_Seite, as it could not be added to
    // that page later.
    if (b.y + Raster::Zeilenhoehe > b.l.unten - 4) {
      Anwesenheit_Raster(r, auf_der_Seite);
      Neue_Seite();
      koepfe();
      b.y += 2;
      auf_der_Seite = 0;
    }
    ++auf_der_Seite;
    // Passing the grid's row height makes b.y advance by one box row per participant.
    Zeile_ausgeben(Ziel_Drucker, sd, w, b.y, 0, 0, Raster::Zeilenhoehe);
  }
  // The last page never reaches the break above, so its grid is drawn here.
  Anwesenheit_Raster(r, auf_der_Seite);
}

} // namespace

// With R = 200 and L = 20 there are 107 mm free: 5 meetings would get more than 20 and are held at
// 20, 10 meetings get 10, and 22 meetings would fall below 5 and are held at 5.
int Anwesenheit_Kastenbreite(int R, int L, int n) {
  if (n <= 0) return 0;
  // Whole millimetres of (R - (L + 73)) / n, kept within 5 and 20.
  const int frei = R - (L + 73);
  if (frei > 20 * n) return 20;
  if (frei < 5 * n) return 5;
  // Division drops the fraction, so the boxes never need more than the free width in this case.
  // The caller measures them from the right margin, which leaves the remainder to the names.
  return frei / n;
}

int Auslastung_Promille(int anzahl, int maximum) {
  // Prevents a division by zero; Kurs_drucken prints no occupancy for such a course.
  if (maximum <= 0) return 0;
  // floor(anzahl / maximum * 1000 + 0.49) in whole numbers.
  const int64_t promille = (int64_t{anzahl} * 100000 + int64_t{49} * maximum) / (int64_t{100} * maximum);
  // -1 tells the caller to print a star. With a maximum of 1, 32 people still give 32000, while 33
  // give 33000 and are out of range.
  if (int64_t{anzahl} >= int64_t{1000} * maximum || promille > 32767) return -1;
  return static_cast<int>(promille);
}

// Both steps capture b and d by reference, so they may only be used while this function runs. The
// outcome is reported through status, which Stammblatt_mit_Rueckfrage reads as success when it is
// 0.
void Teilnehmerstammblatt_drucken(int64_t tln_id, int& status) {
  Stammblatt b;
  Teilnehmerblatt d;
  Stammblatt_ausfuehren(
      status,
      [&] {
        b.Drucker(Hochformat, 2);
        const int L = b.l.links;
        // Two pairs of columns: captions end at L + 30 and L + 110, values begin 5 mm further
        // right.
        b.Spalten({{L + 30, Rechts}, {L + 35, Links}, {L + 110, Rechts}, {L + 115, Links}});
        std::optional<Satz> t = Blattsatz(tn::tabelle, tn::tln_id, tln_id, QStringLiteral("Teilnehmerstammdaten"));
        if (!t) return false;
        d.t = std::move(*t);
        // Entry 0 is unused so that the index equals the number of the waiting slot. Null and
        // values up to 0 mean that the slot is not taken.
        const char* plaetze[] = {nullptr, tn::tln_warte1, tn::tln_warte2, tn::tln_warte3};
        for (int i = 1; i <= 3; ++i)
          if (!d.t.istNull(plaetze[i]) && d.t.zahl(plaetze[i]) > 0) d.warte[i] = Wartegruppe(d.t.zahl(plaetze[i]));
        b.kt.leeren();
        b.kt[0] = QString::number(tln_id);
        b.kt[1] = d.t.Name_Vorname(tn::tln_name, tn::tln_vorname);
        return true;
      },
      [&] {
        // One sheet, one page: it is numbered 1.
        G.Seitenzaehler = 0;
        Teilnehmer_drucken(b, d);
      });
}

void Dozentenstammblatt_drucken(int64_t doz_id, int& status) {
  Stammblatt b;
  Dozentenblatt d;
  Stammblatt_ausfuehren(
      status,
      [&] {
        b.Drucker(Hochformat, 5);
        const int L = b.l.links;
        // The first four columns are those of the participant sheet; the last four hold the fee
        // amounts and their descriptions.
        b.Spalten({{L + 30, Rechts},
                   {L + 35, Links},
                   {L + 110, Rechts},
                   {L + 115, Links},
                   {L + 55, Rechts},
                   {L + 60, Links},
                   {L + 140, Rechts},
                   {L + 145, Links}});
        std::optional<Satz> z = Blattsatz(dz::tabelle, dz::doz_id, doz_id, QStringLiteral("Dozentenstammdaten"));
        if (!z) return false;
        d.d = std::move(*z);
        b.kt.leeren();
        b.kt[0] = QString::number(doz_id);
        b.kt[1] = d.d.Name_Vorname(dz::doz_name, dz::doz_vorname);
        d.gruppen = Zugeordnete_Gruppen(d.d.text(dz::doz_kursarten));
        return true;
      },
      [&] {
        G.Seitenzaehler = 0;
        Dozent_Seite1(b, d.d);
        // The group table starts on a new page even if it turns out empty. The page counter is not
        // reset again, as both parts belong to one sheet.
        Neue_Seite();
        Dozent_Gruppenseiten(b, d.gruppen);
      });
}

void Kursstammblatt_drucken(int64_t kur_id, int& status) {
  Stammblatt b;
  Kursblatt d;
  Stammblatt_ausfuehren(
      status,
      [&] {
        Kursblatt_einrichten(b);
        std::optional<Satz> k = Blattsatz(ku::tabelle, ku::kur_id, kur_id, QStringLiteral("Kursstammdaten"));
        if (!k) return false;
        d.k = std::move(*k);
        // The order matters: this clears the head slots, then Kursdozent fills 14 and 15. Both,
        // like the counting after them, read the course record already moved into d.k.
        Kurskopf_fuellen(kur_id, d.k, b.kt);
        d.dozent = Kursdozent(d.k, b.kt);
        Teilnahmen_zaehlen(kur_id, d);
        return true;
      },
      [&] {
        G.Seitenzaehler = 0;
        Kurs_drucken(b, d);
      });
}

// Unlike the other sheets this one returns the result of Stammblatt_ausfuehren to its caller; the
// local status only satisfies that function's parameter.
bool Dozentenabrechnung_drucken(int64_t kur_id) {
  Stammblatt b;
  Abrechnungsblatt d;
  int status = 0;
  return Stammblatt_ausfuehren(
      status,
      [&] {
        Kursblatt_einrichten(b);
        // A settlement of no course is no payment order.
        std::optional<Satz> k = Blattsatz(ku::tabelle, ku::kur_id, kur_id, QStringLiteral("Dozentenabrechnung"));
        if (!k) return false;
        // Kursdozent is not called, so head slots 14 and 15 stay empty; Abrechnung_drucken prints
        // the lecturer in the body instead.
        Kurskopf_fuellen(kur_id, *k, b.kt);
        d.doz_id = k->zahl(ku::kur_dozent_id);
        d.honorar = k->zahl(ku::kur_gebuehr_dozent);
        d.fahrt = k->zahl(ku::kur_gebuehr_fahrt);
        d.dozent = Satz_lesen(dz::tabelle, dz::doz_id, d.doz_id);
        return true;
      },
      [&] {
        // Numbered from 1 like every other sheet, whatever the job before printed.
        G.Seitenzaehler = 0;
        Abrechnung_drucken(b, d);
      });
}

void Anwesenheitsliste_drucken(int64_t kur_id, int& status) {
  Stammblatt b;
  Anwesenheitsblatt d;
  int ausrichtung = Hochformat;
  Stammblatt_ausfuehren(
      status,
      [&] {
        std::optional<Satz> k = Blattsatz(ku::tabelle, ku::kur_id, kur_id, QStringLiteral("Anwesenheitsliste"));
        if (!k) return false;
        Kurskopf_fuellen(kur_id, *k, b.kt);
        Kursdozent(*k, b.kt);
        d.sitzungen = static_cast<int>(k->zahl(ku::kur_anzahl_sitzungen));
        // The inner join drops enrolments whose participant is gone, as they have no name to list.
        // The course sheet does count them, so its total can be higher than the number of rows
        // here.
        d.teilnehmer = Alle_Saetze(
            Abfrage(Hauptdatenbank(),
                    QStringLiteral(
                        "select [teilnehmer].[tln_name], [teilnehmer].[tln_vorname], [teilnehmer].[tln_intern_extern] "
                        "from [teilnahmen] inner join [teilnehmer] on "
                        "[teilnahmen].[tna_teilnehmer_id] = [teilnehmer].[tln_id] where [teilnahmen].[tna_kurs_id] = ? "
                        "order by [teilnehmer].[tln_name], [teilnehmer].[tln_vorname];"),
                    {Wert(kur_id)}));
        // The course has to be read before the printer is set up, because the number of meetings
        // decides the orientation: 20 still print in portrait, 21 in landscape. The margins are
        // read after that.
        ausrichtung = d.sitzungen <= 20 ? Hochformat : Querformat;
        b.Drucker(ausrichtung, 5);
        const int L = b.l.links, R = b.l.rechts;
        b.Spalten({{L + 2, Links}, {L + 40, Links}, {R - 55, Links}, {R, Rechts}});
        return true;
      },
      [&] { Anwesenheit_drucken(b, d, ausrichtung); });
}

// Any answer but Yes ends the call without printing or a further message. The function passed in
// receives status as 0 and must change it on failure, otherwise the confirmation appears.
void Stammblatt_mit_Rueckfrage(const QString& frage, const QString& bestaetigung,
                               const std::function<void(int& status)>& drucken) {
  if (Meldung(frage, Frage + JaNein) != AntwortJa) return;
  int status = 0;
  {
    // The inner block ends the hourglass object's life before the confirmation is shown, so it
    // does not last while the user reads the message.
    Sanduhr sanduhr;
    drucken(status);
  }
  if (status == 0) Meldung(bestaetigung, Information);
}

QString Stammblatt_Frage() {
  return QStringLiteral("Möchten Sie das Stammdatenblatt auf Drucker ") + Druckername() + QStringLiteral(" ausgeben?");
}

} // namespace velkaro

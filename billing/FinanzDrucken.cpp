// The finance reports: the finance overview, the debit proof and the turnover proof.
#include "billing/FinanzDrucken.h"

#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Felder.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "output/Ausgabe.h"

#include <QFile>
#include <cmath>
#include <map>
#include <vector>

namespace velkaro {
namespace {

namespace B = Buchungsart;

// The turnover proof's amount columns 3 to 11, by booking type.
constexpr std::array<int, 9> Umsatzarten = {
    B::SollstellungTeilnahmegebuehr, B::SollstellungKorrekturen, B::Gebuehrenkorrektur, B::Saldokorrektur,
    B::ZahlungseingangLastschrift,   B::Zahlungseingang,         B::Ruecklastschrift,   B::Rueckueberweisung,
    B::Ruecklastschriftgebuehr};

// Both ends of the period count. The two placeholders are filled by position from Zeitraumwerte,
// so a statement may contain this condition once and no other placeholder before it.
const QString Zeitraumbedingung = QStringLiteral(
    "( [buchungen].[bch_datum_def] >= ? and [buchungen].[bch_datum_def] <= ? )");

// The amount of a booking type in one sum column; a booking without amount adds 0.
QString Summenspalte(int art, const QString& name) {
  return QStringLiteral("sum(case when [buchungen].[bch_bu_art] = %1 then coalesce([buchungen].[bch_betrag], 0) "
                        "else 0 end) as [%2]")
      .arg(art)
      .arg(name);
}

// The alias links the statement built in Finanzliste_Auswahl with the reader Umsatzzeilen_lesen;
// both must take it from here, or the sums are not found under their names.
QString Artspalte(int art) { return QStringLiteral("art_%1").arg(art); }

QString Zeitraumtext(const Finanzlistenparameter& p) {
  return Zahl_in_Datum(p[2]) + QStringLiteral(" - ") + Zahl_in_Datum(p[3]);
}

// Name and first name as the proofs print them.
QString Teilnehmertext(const QString& name, const QString& vorname) {
  return vorname.isEmpty() ? name : name + QStringLiteral(", ") + vorname;
}

// An amount as the engine's amount columns take it: a plain number with a decimal point.
QString Zahltext(int64_t cent) { return Betrag_aus_Cent(cent).replace(u',', u'.'); }

int runden_gerade(double v) { return int(std::nearbyint(v)); }

// One row of the debit proof: the debits and corrections of one participant in one course.
struct Sollzeile {
  // An id is 0 where the booking or its course names none. The report compares these ids and not
  // the texts to find a new group or course, so two courses of the same name stay apart.
  int64_t gruppe = 0, kurs = 0, teilnehmer = 0;
  QString gruppentext, kurstext, name;
  int64_t sollstellungen = 0, korrekturen = 0;
};

// One row of the turnover proof: one participant's sums per booking type.
struct Umsatzzeile {
  // Entry i of summen holds the cents of type Umsatzarten[i] and is printed in column 3 + i.
  int64_t teilnehmer = 0;
  QString name;
  std::array<int64_t, 9> summen{};
};

// The left join may find no course group, which leaves both fields empty and the placeholder text
// standing. With short code "EDV" and name "Computer" the result is "(EDV) Computer".
QString Gruppentext(const Abfrage& q) {
  QString text = QStringLiteral("unbekannte Gruppe");
  if (!q.text(db::kursart::art_bezeichnung).isEmpty()) text = q.text(db::kursart::art_bezeichnung);
  const QString kuerzel = q.text(db::kursart::art_kuerzel);
  if (!kuerzel.isEmpty()) text = u'(' + kuerzel + QStringLiteral(") ") + text;
  return text;
}

// Number and name are tested separately: number "12" without a name gives "12 - unbekannter Kurs",
// a name without a number stands alone.
QString Kurstext(const Abfrage& q) {
  QString text = QStringLiteral("unbekannter Kurs");
  if (!q.text(db::kurse::kur_bezeichnung).isEmpty()) text = q.text(db::kurse::kur_bezeichnung);
  if (!q.text(db::kurse::kur_nummer).isEmpty()) text = q.text(db::kurse::kur_nummer) + QStringLiteral(" - ") + text;
  return text;
}

// The order, first day and then last day, has to match the placeholders of Zeitraumbedingung.
std::vector<Wert> Zeitraumwerte(const Finanzlistenparameter& p) {
  return {Wert(static_cast<long long>(p[2])), Wert(static_cast<long long>(p[3]))};
}

// The rows keep the order of the statement. Sollstellungsnachweis_ausgeben depends on it, since it
// only compares neighbouring rows to find the end of a course or group.
std::vector<Sollzeile> Sollzeilen_lesen(const QString& auswahl, const Finanzlistenparameter& p) {
  std::vector<Sollzeile> zeilen;
  Abfrage q(Hauptdatenbank(), auswahl, Zeitraumwerte(p));
  while (q.naechste()) {
    Sollzeile z;
    z.gruppe = q.zahl("gruppe_id");
    z.kurs = q.zahl("kurs_id");
    z.teilnehmer = q.zahl("teilnehmer_id");
    z.gruppentext = Gruppentext(q);
    z.kurstext = Kurstext(q);
    z.name = Teilnehmertext(q.text(db::teilnehmer::tln_name), q.text(db::teilnehmer::tln_vorname));
    z.sollstellungen = q.zahl("sollstellungen");
    z.korrekturen = q.zahl("korrekturen");
    zeilen.push_back(std::move(z));
  }
  return zeilen;
}

std::vector<Umsatzzeile> Umsatzzeilen_lesen(const QString& auswahl, const Finanzlistenparameter& p) {
  std::vector<Umsatzzeile> zeilen;
  Abfrage q(Hauptdatenbank(), auswahl, Zeitraumwerte(p));
  // The names are converted once before the loop, and the array keeps the bytes alive that
  // constData points to during each read.
  std::array<QByteArray, 9> spalten;
  for (size_t i = 0; i < spalten.size(); ++i) spalten[i] = Artspalte(Umsatzarten[i]).toUtf8();
  while (q.naechste()) {
    Umsatzzeile z;
    z.teilnehmer = q.zahl("teilnehmer_id");
    z.name = Teilnehmertext(q.text(db::teilnehmer::tln_name), q.text(db::teilnehmer::tln_vorname));
    for (size_t i = 0; i < spalten.size(); ++i) z.summen[i] = q.zahl(spalten[i].constData());
    zeilen.push_back(std::move(z));
  }
  return zeilen;
}

// Column x on the printer and in the preview, alignment and width limits.
void Spalte(Spaltendefinition& sd, int c, int x_druck, int x_anzeige, int ausrichtung, int breite_druck = 0,
            int breite_anzeige = 0) {
  sd(c, Spaltenslot::X_Drucker) = x_druck;
  sd(c, Spaltenslot::X_Anzeige) = x_anzeige;
  sd(c, Spaltenslot::Ausrichtung) = ausrichtung;
  sd(c, Spaltenslot::Breite_Drucker) = breite_druck;
  sd(c, Spaltenslot::Breite_Anzeige) = breite_anzeige;
}

// The frame that both proofs share: target set-up and geometry, head, page breaks and the
// end of the run with its failure handling.
class Nachweislauf {
public:
  // Eleven columns, the participant's id and name first, their captions on the given line.
  Nachweislauf(int ziel, int dokumenttyp, const Finanzlistenparameter& p, const QString& dateiname,
               int beschriftungszeile)
      : ziel_(ziel), typ_(dokumenttyp), dateiname_(dateiname) {
    // Only the printer gets a geometry. For an export l keeps its defaults and h stays 0, and the
    // methods that break pages or draw rules return early there.
    if (ziel == Ziel_Drucker) {
      Drucker_einrichten(Querformat);
      l = {G.Drucker_Breite, G.Drucker_Hoehe, 16, 2};
      h = 5;
    }
    M = l.links;
    L = l.rechts;
    kl(1, Kopfslot::X_Drucker) = M + 1;
    kl(1, Kopfslot::X_Anzeige) = M;
    kl(2, Kopfslot::X_Drucker) = M + 31;
    kl(2, Kopfslot::X_Anzeige) = M + 25;
    kt[1] = Zeitraumtext(p);
    sd(0, Tabellenslot::Spaltenzahl) = 11;
    sd(0, Tabellenslot::Druckzeilen) = 1;
    sd(0, Tabellenslot::Links) = M;
    sd(0, Tabellenslot::Breite) = L - M;
    sd(0, Tabellenslot::Groesse_Drucker) = 9;
    sd(0, Tabellenslot::Groesse_Anzeige) = 7;
    Spalte(sd, 1, M + 1, M + 1, Textausrichtung::Links);
    titel(1, beschriftungszeile) = QStringLiteral("ID");
    titel(2, beschriftungszeile) = QStringLiteral("Name");
  }

  bool seiten() const { return ziel_ == Ziel_Drucker; }
  Exportdatei* datei() { return ziel_ == Ziel_Export ? &datei_ : nullptr; }
  int ziel() const { return ziel_; }

  // Opens the export file and puts the head and the column heads out.
  bool beginnen() {
    // Columns, captions and any Spaltengruppen must be complete before this call, because the
    // heads are put out here. When the file cannot be opened nothing has been written, and the
    // callers leave without calling beenden.
    if (ziel_ == Ziel_Export && !datei_.oeffnen(dateiname_)) return false;
    koepfe(datei(), gruppen_ ? 2 : 0);
    return true;
  }

  // Starts a new page when the next `bedarf` millimetres do not fit above the foot.
  void platz(int bedarf) {
    // Four millimetres above the foot stay free. With unten = 200 and a need of 5, y = 191 still
    // fits (196), while y = 192 (197) ends the page. It has to be called before drawing, as it may
    // move y to just below the new heads.
    if (!seiten() || y + bedarf <= l.unten - 4) return;
    Seite_beenden(ziel_);
    y = 0;
    koepfe(nullptr, 0);
  }

  void zeile(const Zeilenwerte& werte) {
    // The sign of band alternates from row to row. The debit proof sets it to 1 under each
    // heading; the turnover proof leaves it at 0, where the negation changes nothing.
    Zeile_ausgeben(ziel_, sd, werte, y, band, 0, 0, datei());
    band = -band;
  }

  // The rule above the grand total.
  void summenstrich() {
    if (!seiten()) return;
    Linienbreite(ziel_, 1);
    Linie(ziel_, M, y, L, y);
  }

  // Ends the print job, stores the last preview page or closes the export file; false
  // when anything of the run failed (already reported), and the export file is removed.
  bool beenden() {
    const bool ok = Ausgabe_beenden(ziel_, datei());
    // The output is ended first, so the file is already closed when a failed export is deleted.
    if (!ok && ziel_ == Ziel_Export) QFile::remove(dateiname_);
    return ok;
  }

  // Sets up a line of group titles above the column captions; it must run before beginnen, because
  // gruppen_ decides which heads koepfe draws. Positions are distances from the right edge L: a
  // centre of 152.5 is printed at L - 152.5, rounded, and a separator of 184 at L - 184.
  void Spaltengruppen(const std::array<const char*, 3>& texte, const std::array<double, 3>& mitte_druck,
                      const std::array<double, 3>& mitte_anzeige, const std::array<int, 3>& trenner_druck,
                      const std::array<int, 3>& trenner_anzeige) {
    gruppen_ = true;
    gd(0, Gruppenkopfslot::Anzahl) = 3;
    gd(0, Gruppenkopfslot::Titelzeile) = 1;
    gd(0, Gruppenkopfslot::Groesse_Drucker) = 9;
    gd(0, Gruppenkopfslot::Groesse_Anzeige) = 7;
    gd(0, Gruppenkopfslot::Trennstriche) = -1;
    for (int k = 1; k <= 3; ++k) {
      gt[k] = QString::fromUtf8(texte[k - 1]);
      gd(k, Gruppenslot::X_Drucker) = runden_gerade(L - mitte_druck[k - 1]);
      gd(k, Gruppenslot::X_Anzeige) = runden_gerade(L - mitte_anzeige[k - 1]);
      gd(k, Gruppenslot::Ausrichtung) = Textausrichtung::Zentriert;
      gd(k, Gruppenslot::Strich_Drucker) = L - trenner_druck[k - 1];
      gd(k, Gruppenslot::Strich_Anzeige) = L - trenner_anzeige[k - 1];
    }
  }

  Seitenlayout l{};
  int M = 0, L = 0;
  int h = 0;
  int y = 0;
  int band = 0;
  Kopflayout kl;
  Kopftexte kt;
  Spaltendefinition sd;
  Spaltenueberschriften titel;

private:
  // Both head functions get y by reference, so afterwards it stands where the rows begin. Pages
  // after the first pass no file.
  void koepfe(Exportdatei* d, int exportzeile) {
    Kopf_Finanznachweis(ziel_, typ_, Querformat, l, y, kl, kt, d);
    if (gruppen_) {
      Spaltengruppenkopf(ziel_, sd, titel, gd, gt, y, d, exportzeile);
    } else {
      int bandhoehe = 0;
      Spaltenkoepfe(ziel_, sd, titel, y, bandhoehe, d, exportzeile);
    }
  }

  int ziel_;
  int typ_;
  QString dateiname_;
  Exportdatei datei_;
  bool gruppen_ = false;
  Gruppendefinition gd;
  Gruppentexte gt;
};

// A report reads everything before it draws, so a database failure never leaves half a
// print job behind.
template <class Lesen> bool gelesen(Lesen lesen, int& status) {
  // status is touched only on failure, so a caller's earlier value survives a successful read.
  // Only Fehler is caught; any other exception passes through.
  try {
    lesen();
    return true;
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    status = 1;
    return false;
  }
}

// The debit proof's heading of a course group or a course.
void Ueberschrift(Nachweislauf& n, const QString& beschriftung, const QString& text, int groesse_druck) {
  // In an export the heading is a record of two fields. On paper it uses the x positions of the
  // page head's first two fields, and only there does y move on.
  if (n.ziel() == Ziel_Export) {
    n.datei()->Felder_schreiben({beschriftung, text});
    return;
  }
  Text_ausgeben(n.ziel(), beschriftung, n.kl(1, Kopfslot::X_Drucker), n.y, groesse_druck, Textstil::Normal,
                Textausrichtung::Links);
  Text_ausgeben(n.ziel(), text, n.kl(2, Kopfslot::X_Drucker), n.y, groesse_druck, Textstil::Fett,
                Textausrichtung::Links);
  n.y += n.h;
}

} // namespace

// Builds the statement whose aliases the two readers expect; an unknown list type gives an empty
// string. The sums are formed per id in the inner select and the names joined afterwards, so a
// booking of a deleted participant still counts. Sorting by the id after each name keeps equal
// names from mixing their rows.
QString Finanzliste_Auswahl(int listentyp) {
  if (listentyp == Listentyp::Sollstellungsnachweis) {
    // The type filter also lets through other bookings of an existing course, so a participant
    // with nothing but a payment there gets a row with both sums 0. The closing arg calls fill
    // only the last literal, the one holding the filter.
    return QStringLiteral("select [kursart].[art_bezeichnung], [kursart].[art_kürzel], [kurse].[kur_bezeichnung], "
                          "[kurse].[kur_nummer], [teilnehmer].[tln_name], [teilnehmer].[tln_vorname], [summen].* from "
                          "( select coalesce([kurse].[kur_kursart_id], 0) as [gruppe_id], "
                          "coalesce([buchungen].[bch_kurs_id], 0) as [kurs_id], "
                          "coalesce([buchungen].[bch_teilnehmer_id], 0) as [teilnehmer_id], ") +
           Summenspalte(B::SollstellungTeilnahmegebuehr, QStringLiteral("sollstellungen")) + QStringLiteral(", ") +
           Summenspalte(B::SollstellungKorrekturen, QStringLiteral("korrekturen")) +
           // A booking whose course or course group is gone still counts, under "unbekannt".
           QStringLiteral(" from [buchungen] left join [kurse] on [buchungen].[bch_kurs_id] = [kurse].[kur_id] "
                          "where ") +
           Zeitraumbedingung +
           QStringLiteral(" and ( [buchungen].[bch_bu_art] in (%1, %2) or [kurse].[kur_id] is not null ) "
                          "group by 1, 2, 3 ) as [summen] "
                          "left join [kurse] on [kurse].[kur_id] = [summen].[kurs_id] "
                          "left join [kursart] on [kursart].[art_id] = [summen].[gruppe_id] "
                          "left join [teilnehmer] on [teilnehmer].[tln_id] = [summen].[teilnehmer_id] "
                          "order by [kursart].[art_bezeichnung], [summen].[gruppe_id], [kurse].[kur_bezeichnung], "
                          "[summen].[kurs_id], [teilnehmer].[tln_name], [teilnehmer].[tln_vorname], "
                          "[summen].[teilnehmer_id] ;")
               .arg(B::SollstellungTeilnahmegebuehr)
               .arg(B::SollstellungKorrekturen);
  }
  if (listentyp == Listentyp::Umsatznachweis) {
    QString summen;
    // Adds one sum column per entry of Umsatzarten, each with its leading comma, behind the
    // participant id. There is no filter on the type: a participant whose bookings are all of
    // other types appears with zeros.
    for (int art : Umsatzarten) summen += QStringLiteral(", ") + Summenspalte(art, Artspalte(art));
    return QStringLiteral("select [teilnehmer].[tln_name], [teilnehmer].[tln_vorname], [summen].* from "
                          "( select coalesce([buchungen].[bch_teilnehmer_id], 0) as [teilnehmer_id]") +
           summen + QStringLiteral(" from [buchungen] where ") + Zeitraumbedingung +
           QStringLiteral(" group by 1 ) as [summen] "
                          "left join [teilnehmer] on [teilnehmer].[tln_id] = [summen].[teilnehmer_id] "
                          "order by [teilnehmer].[tln_name], [teilnehmer].[tln_vorname], [summen].[teilnehmer_id] ;");
  }
  return {};
}

void Sollstellungsnachweis_ausgeben(int ziel, const Finanzlistenparameter& p, const QString& auswahl, int& status,
                                    const QString& dateiname) {
  // Any other target is left without output and without a change to status.
  if (ziel != Ziel_Drucker && ziel != Ziel_Export) return;
  std::vector<Sollzeile> zeilen;
  // The read comes before Nachweislauf is built, whose constructor already sets up the printer.
  if (!gelesen([&] { zeilen = Sollzeilen_lesen(auswahl, p); }, status)) return;

  Nachweislauf n(ziel, 10, p, dateiname, 2);
  const int M = n.M, L = n.L;
  auto& sd = n.sd;
  sd(0, Tabellenslot::Titelzeilen) = 2;
  // The name column ends one unit left of the first separator: L - 185 against L - 184 on paper, L
  // - 145 against L - 144 in the preview.
  Spalte(sd, 2, M + 18, M + 13, Textausrichtung::Links, (L - 185) - (M + 18), (L - 145) - (M + 13));
  // Right edges of columns 3 to 11 as distances from L, 20 apart on paper and 16 in the preview.
  // Column 3 ends at L - 161, column 11 at L - 1.
  const int x_druck[] = {161, 141, 121, 101, 81, 61, 41, 21, 1};
  const int x_anzeige[] = {129, 113, 97, 81, 65, 49, 33, 17, 1};
  for (int c = 3; c <= 11; ++c) Spalte(sd, c, L - x_druck[c - 3], L - x_anzeige[c - 3], Textausrichtung::Rechts);
  const char* const titel[] = {"Sollst.", "Korr.", "Gesamt"};
  // The three captions repeat for each group of columns: column 8 gives (8 - 3) % 3 = 2, "Gesamt",
  // the last column of the course group.
  for (int c = 3; c <= 11; ++c) n.titel(c, 2) = QString::fromUtf8(titel[(c - 3) % 3]);
  n.Spaltengruppen({"-- Teilnehmer --", "-- Kurs --", "-- Kursgruppe --"}, {152.5, 90.5, 30}, {120.5, 72.5, 24},
                   {184, 120, 60}, {144, 96, 48});
  if (!n.beginnen()) {
    status = 1;
    return;
  }

  // Sums of the participant, course and course group of the row being built, and of the list.
  struct Summe {
    int64_t soll = 0, korr = 0;
  };
  // Indexed by the enum below, whose order from the inner to the outer level matters to the
  // comparisons in ausgeben.
  std::array<Summe, 4> summe{};
  enum { Teilnehmer, Kurs, Gruppe, Gesamt };
  Zeilenwerte werte;
  // Writes the three amounts of one level and sets it back to 0 for the next participant, course
  // or group. Gesamt never passes through here and so keeps growing to the end.
  auto eintragen = [&](int ebene, int erste_spalte) {
    werte(erste_spalte, 1) = Betrag_aus_Cent(summe[ebene].soll);
    werte(erste_spalte + 1, 1) = Betrag_aus_Cent(summe[ebene].korr);
    werte(erste_spalte + 2, 1) = Betrag_aus_Cent(summe[ebene].soll + summe[ebene].korr);
    summe[ebene] = {};
  };
  // Puts the row out with the sums up to the given level.
  auto ausgeben = [&](int bis) {
    // Course and group sums stand on the row of their last participant. With A at 100,00 and B at
    // 50,00 as the only two of a group, A's row shows 100,00 in column 3 alone of the debit
    // columns, B's row shows 50,00 in column 3 and 150,00 in columns 6 and 9.
    eintragen(Teilnehmer, 3);
    if (bis >= Kurs) eintragen(Kurs, 6);
    if (bis >= Gruppe) eintragen(Gruppe, 9);
    n.platz(n.h);
    n.zeile(werte);
    werte.leeren();
  };

  bool anfang = true;
  bool offen = false; // a participant's row is being built
  // A row is put out only once the next one is known, because only then is it clear whether it
  // closes its course or group as well.
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const Sollzeile& z = zeilen[i];
    if (i == 0 || z.gruppe != zeilen[i - 1].gruppe) {
      // Clearing offen after the flush keeps the course test and the participant test below from
      // putting the same row out twice.
      if (offen) ausgeben(Gruppe);
      offen = false;
      n.band = 1;
      if (!anfang) n.y += 4;
      // Room for the group heading (h), the gap of 2 and the 3 * h the course asks for below, 22
      // mm with h = 5. So the course check that follows cannot tear the two headings apart.
      n.platz(4 * n.h + 2);
      Ueberschrift(n, QStringLiteral("Kursgruppe"), z.gruppentext, 10);
      anfang = false;
    }
    // A new group always starts a course heading too, whatever the course id is.
    if (i == 0 || z.gruppe != zeilen[i - 1].gruppe || z.kurs != zeilen[i - 1].kurs) {
      if (offen) ausgeben(Kurs);
      offen = false;
      n.band = 1;
      n.y += 2;
      // The course heading is kept together with at least two rows' height beneath it.
      n.platz(3 * n.h);
      Ueberschrift(n, QStringLiteral("Kurs"), z.kurstext, 9);
    }
    if (offen) ausgeben(Teilnehmer);
    werte(1, 1) = QString::number(z.teilnehmer);
    werte(2, 1) = z.name;
    offen = true;
    // The amounts go to all four levels at once. This has to follow the flushes above, or they
    // would be counted in the preceding participant's row.
    for (Summe& s : summe) {
      s.soll += z.sollstellungen;
      s.korr += z.korrekturen;
    }
  }
  // The last row has no successor to trigger it. An empty list puts out no row, just a total of
  // zeros.
  if (offen) ausgeben(Gruppe);

  const Summe& g = summe[Gesamt];
  const QString gesamt[] = {Betrag_aus_Cent(g.soll), Betrag_aus_Cent(g.korr), Betrag_aus_Cent(g.soll + g.korr)};
  if (ziel == Ziel_Export) {
    // One label, seven empty fields and three amounts make up the eleven columns, so the totals
    // fall under the course group columns 9 to 11.
    n.datei()->Felder_schreiben(
        {QStringLiteral("Gesamtsumme"), {}, {}, {}, {}, {}, {}, {}, gesamt[0], gesamt[1], gesamt[2]});
  } else {
    // The extra millimetre is the distance between the rule at y and the text at y + 1.
    n.platz(n.h + 1);
    n.summenstrich();
    Text_ausgeben(ziel, QStringLiteral("Gesamtsumme"), sd(1, Spaltenslot::X_Drucker), n.y + 1, 9, Textstil::Fett,
                  sd(1, Spaltenslot::Ausrichtung));
    for (int k = 0; k < 3; ++k)
      Text_ausgeben(ziel, gesamt[k], sd(9 + k, Spaltenslot::X_Drucker), n.y + 1, 9, Textstil::Fett,
                    Textausrichtung::Rechts);
  }
  if (!n.beenden()) status = 1;
}

// Each row read is one finished output row, so no level changes are tracked; the grand total is
// summed along the way.
void Umsatznachweis_ausgeben(int ziel, const Finanzlistenparameter& p, const QString& auswahl, int& status,
                             const QString& dateiname) {
  if (ziel != Ziel_Drucker && ziel != Ziel_Export) return;
  std::vector<Umsatzzeile> zeilen;
  if (!gelesen([&] { zeilen = Umsatzzeilen_lesen(auswahl, p); }, status)) return;

  Nachweislauf n(ziel, 11, p, dateiname, 1);
  const int M = n.M, L = n.L;
  auto& sd = n.sd;
  Spalte(sd, 2, M + 18, M + 13, Textausrichtung::Links, (L - 161) - (M + 18), (L - 137) - (M + 13));
  const char* const titel[] = {"Sollst.",   "Soll.korr.", "Geb.korr.",  "Saldokorr.", "Lastschr.",
                               "Zahlungen", "Rücklast.",  "Rücküberw.", "Rückl.Geb."};
  for (int c = 3; c <= 11; ++c) n.titel(c, 1) = QString::fromUtf8(titel[c - 3]);
  for (int c = 3; c <= 11; ++c) {
    // Nine positions at steps of 20 and 17: column 11 lies at L - 161 + 160 and at L - 137 + 136,
    // thus at L - 1 on both targets.
    Spalte(sd, c, L - 161 + 20 * (c - 3), L - 137 + 17 * (c - 3), Textausrichtung::Rechts);
    // Set for columns that receive plain numbers from Zahltext, unlike the debit proof, which
    // hands over finished amount texts.
    sd(c, Spaltenslot::Stellen_Zeile1) = 2;
  }
  if (!n.beginnen()) {
    status = 1;
    return;
  }

  std::array<int64_t, 9> gesamt{};
  Zeilenwerte werte;
  for (const Umsatzzeile& z : zeilen) {
    werte.leeren();
    werte(1, 1) = QString::number(z.teilnehmer);
    werte(2, 1) = z.name;
    for (size_t i = 0; i < gesamt.size(); ++i) {
      werte(3 + int(i), 1) = Zahltext(z.summen[i]);
      gesamt[i] += z.summen[i];
    }
    n.platz(n.h);
    n.zeile(werte);
  }

  n.platz(n.h + 1);
  werte.leeren();
  werte(1, 1) = QStringLiteral("Gesamtsumme");
  for (size_t i = 0; i < gesamt.size(); ++i) werte(3 + int(i), 1) = Zahltext(gesamt[i]);
  n.summenstrich();
  // Moves the total clear of the rule just drawn at y; an export has neither rule nor position.
  if (n.seiten()) n.y += 1;
  // Called directly with band 0 rather than through zeile, so the total takes no part in the
  // alternation of rows.
  Zeile_ausgeben(ziel, sd, werte, n.y, 0, 0, 0, n.datei());
  if (!n.beenden()) status = 1;
}

void Finanzuebersicht_ausgeben(int ziel, const Finanzlistenparameter& p, int& status) {
  // The overview exists for the printer alone; an export request returns with status unchanged.
  if (ziel != Ziel_Drucker) return;
  std::map<int64_t, int64_t> summe; // by booking type
  const bool ok = gelesen(
      [&] {
        Abfrage q(Hauptdatenbank(),
                  QStringLiteral("select [bch_bu_art], coalesce(sum([bch_betrag]), 0) as [summe] from [buchungen] "
                                 "where ") +
                      Zeitraumbedingung + QStringLiteral(" group by [bch_bu_art] ;"),
                  Zeitraumwerte(p));
        while (q.naechste()) summe[q.zahl(db::buchungen::bch_bu_art)] = q.zahl("summe");
      },
      status);
  if (!ok) return;

  Drucker_einrichten(Hochformat);
  const Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 16, 2};
  const int W = l.rechts;
  // Head fields, and the columns of the statement: texts, inner sum line and amounts,
  // outer sum line and amounts.
  Kopflayout kl;
  // Entry 0 is a filler so that the index equals the field number. Fields 2 and 3 bound the inner
  // sum line, 4 and 5 the outer one, and amounts are set right-aligned at 3 and 5.
  const int x[] = {0, l.links + 1, 75, 125, W - 51, W - 1};
  const int ausrichtung[] = {0, 0, 0, 1, 0, 1};
  for (int f = 1; f <= 5; ++f) {
    kl(f, Kopfslot::X_Drucker) = x[f];
    kl(f, Kopfslot::X_Anzeige) = x[f];
    kl(f, Kopfslot::Ausrichtung) = ausrichtung[f];
  }
  Kopftexte kt;
  kt[1] = Zeitraumtext(p);
  int y = 0;
  Kopf_Finanzuebersicht(ziel, 10, Hochformat, l, y, kl, kt);

  const int g = 11;
  auto text = [&](const QString& t, int yy, int stil) {
    Text_ausgeben(ziel, t, x[1], yy, g, stil, Textausrichtung::Links);
  };
  auto betrag = [&](int64_t cent, int feld, int yy, int stil) {
    Text_ausgeben(ziel, Betrag_aus_Cent(cent), x[feld], yy, g, stil, Textausrichtung::Rechts);
  };
  auto summenstriche = [&](int yy) {
    Linie(ziel, x[2], yy, x[3], yy);
    Linie(ziel, x[4], yy, x[5], yy);
  };
  // Rows of one section with their total in the inner and the outer column.
  auto abschnitt = [&](const QString& ueberschrift, std::initializer_list<int> arten) {
    text(ueberschrift, y, 1);
    y += 8;
    int64_t s = 0;
    int zeile = 0;
    for (int art : arten) {
      const auto it = summe.find(art);
      // A type without bookings in the period has no entry in the map and is shown as 0; find
      // leaves the map as it is.
      const int64_t wert = it == summe.end() ? 0 : it->second;
      text(Buchungsart_Name(art), y + 6 * zeile, 0);
      betrag(wert, 3, y + 6 * zeile, 0);
      s += wert;
      ++zeile;
    }
    summenstriche(y + 6 * zeile);
    betrag(s, 3, y + 6 * zeile + 1, 1);
    betrag(s, 5, y + 6 * zeile + 1, 1);
    // Rows are 6 apart. Four rows put the sum line at y + 24, the sum at y + 25 and the next
    // section at y + 51.
    y += 6 * zeile + 27;
    return s;
  };

  Linienbreite(ziel, 1);
  y += 10;
  const int64_t soll = abschnitt(
      QStringLiteral("Soll-Buchungen"),
      {B::SollstellungTeilnahmegebuehr, B::SollstellungKorrekturen, B::Gebuehrenkorrektur, B::Saldokorrektur});
  const int64_t ist = abschnitt(QStringLiteral("Ist-Buchungen"),
                                {B::ZahlungseingangLastschrift, B::Zahlungseingang, B::Ruecklastschrift,
                                 B::Rueckueberweisung, B::Ruecklastschriftgebuehr});
  text(QStringLiteral("Soll-Ist-Vergleich"), y, 1);
  // The two totals are added, not subtracted, so they cancel when booked with opposite signs:
  // -500,00 and 500,00 give 0,00.
  betrag(soll + ist, 5, y, 1);
  Linie(ziel, x[4], y + 6, x[5], y + 6);
  Linie(ziel, x[4], y + 7, x[5], y + 7);

  if (!Ausgabe_beenden(ziel)) status = 1;
}

} // namespace velkaro

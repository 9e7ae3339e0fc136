/*
 * Draws the sections of a course statistic as texts and rules at fixed millimetre distances.
 * Statistikseite_beginnen fills the layout and draws the head, so it has to run before the
 * sections, which place their columns from l.links and l.rechts. Each section moves y once,
 * through Ueberschrift, and measures its rows from there; it does not move y past its rows, so the
 * caller has to. The figures come ready from Statistikwerte, which Statistikwerte_berechnen must
 * have derived before: a section picks slots and turns them into text, so a wrong index within the
 * bounds prints a wrong figure without an error.
 */
#include "statistics/Statistikabschnitte.h"

#include "core/Global.h"

namespace velkaro {
namespace {

constexpr int Links = Textausrichtung::Links, Rechts = Textausrichtung::Rechts;

void Text(int ziel, const QString& text, int x, int y, int groesse, int stil, int ausrichtung) {
  Text_ausgeben(ziel, text, x, y, groesse, stil, ausrichtung, 0);
}

// A black rule in the given width.
void Strich(int ziel, int breite, int x1, int y, int x2) {
  // The width is set before each line, so no rule depends on what was drawn before it.
  Linienbreite(ziel, breite);
  Linie(ziel, x1, y, x2, y);
}

// The section heading; the rows are measured from 5 mm below what it leaves.
void Ueberschrift(int ziel, const QString& text, const Seitenlayout& l, int& y) {
  Abschnittsueberschrift(ziel, text, l, y);
  // With the 2 mm the heading adds, the rows start 7 mm below the y the caller passed in; the
  // block heights in the header count from that earlier y.
  y += 5;
}

} // namespace

void Statistikseite_beginnen(int ziel, int dokumenttyp, bool erste_seite, Seitenlayout& l, int& y,
                             const Kurstexte& texte) {
  // Any other target leaves l and y as the caller passed them and draws no head.
  if (ziel != Ziel_Drucker) return;
  // The printer is set up once per document; the first page's head starts the job.
  if (erste_seite) Drucker_einrichten(Hochformat);
  // The layout is replaced as a whole before L and R are read, because the head columns below are
  // placed from the new edges.
  l = {G.Drucker_Breite, G.Drucker_Hoehe, 16, 2};
  const int L = l.links, R = l.rechts;
  Kopflayout kl;
  // Entry 0 is a filler, so that the index equals the head column 1 to 4.
  const int x[] = {0, L + 2, L + 40, L + 125, R};
  for (int spalte = 1; spalte <= 4; ++spalte) {
    // Both position slots get the same value, so the head lands in the same place whichever of
    // them is read.
    kl(spalte, Kopfslot::X_Drucker) = x[spalte];
    kl(spalte, Kopfslot::X_Anzeige) = x[spalte];
  }
  kl(4, Kopfslot::Ausrichtung) = Rechts;
  Kopf_Stammdaten(ziel, dokumenttyp, Hochformat, l, y, kl, texte);
}

void Abschnitt_Anmeldungen(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y, bool pro_kurs) {
  const int L = l.links, c0 = L + 2;
  Ueberschrift(ziel, QStringLiteral("Anmeldungen"), l, y);
  // Without the per-course column the share moves into its place. With a left edge of 16 the count
  // ends at 98 and the share at 133; with pro_kurs the per-course figure ends at 133 and the share
  // at 168.
  const int anzahl_x = L + 82, kurs_x = L + 117, anteil_x = pro_kurs ? c0 + 150 : L + 117;
  Text(ziel, QStringLiteral("Anzahl"), anzahl_x, y, 8, Textstil::Normal, Rechts);
  if (pro_kurs) Text(ziel, QStringLiteral("pro Kurs"), kurs_x, y, 8, Textstil::Normal, Rechts);
  Text(ziel, QStringLiteral("Anteil (%)"), anteil_x, y, 8, Textstil::Normal, Rechts);
  Strich(ziel, pro_kurs ? 2 : 1, L + 52, y + 4, anteil_x);
  // The total is index 0 in the figures but stands last on the page, so each row names its origin
  // index instead of using its position.
  const struct {
    int dy;
    const char* text;
    int herkunft;
  } zeilen[] = {{6, "Interne Teilnehmer", 1},
                {11, "Externe Teilnehmer", 2},
                {16, "Herkunft unbestimmt", 3},
                {22, "Gesamtanmeldungen", 0}};
  for (const auto& z : zeilen) {
    Text(ziel, QString::fromUtf8(z.text), c0, y + z.dy, 9, Textstil::Normal, Links);
    Text(ziel, Anzahl_Text(w.zahlen(1, z.herkunft, 1)), anzahl_x, y + z.dy, 9, Textstil::Fett, Rechts);
    // Per-course figures are tenths like the shares, so Anteil_Text fits both: 23 becomes "2,3".
    if (pro_kurs) Text(ziel, Anteil_Text(w.anteile(1, z.herkunft, 2)), kurs_x, y + z.dy, 9, Textstil::Fett, Rechts);
    Text(ziel, Anteil_Text(w.anteile(1, z.herkunft, 1)), anteil_x, y + z.dy, 9, Textstil::Fett, Rechts);
  }
  // One rule above the total row at 22 and a double one beneath it.
  for (int dy : {20, 27, 28}) Strich(ziel, 2, L + 52, y + dy, anteil_x);
}

// Entry 0 of x and p is not read. In group t the captions start at x[t], the count ends at x[t] +
// 6 and the share ends at p[t], so the caller has to leave room for both between neighbouring
// groups.
void Abschnitt_Teilnahmeverlauf(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y,
                                const std::array<int, 4>& x, const std::array<int, 4>& p, int linienbreite) {
  const int c0 = l.links + 2;
  Ueberschrift(ziel, QStringLiteral("tatsächlicher Teilnahmeverlauf"), l, y);
  const char* const gruppen[] = {nullptr, "Kursbeginn", "Kursmitte", "Kursende"};
  for (int t = 1; t <= 3; ++t) {
    Text(ziel, QString::fromUtf8(gruppen[t]), x[t], y, 9, Textstil::Normal, Links);
    Text(ziel, QStringLiteral("Anzahl"), x[t], y + 4, 8, Textstil::Normal, Links);
    Text(ziel, QStringLiteral("%"), p[t], y + 4, 8, Textstil::Normal, Rechts);
  }
  Strich(ziel, linienbreite, x[1] - 10, y + 9, p[3]);
  const struct {
    int dy;
    const char* text;
    int herkunft;
  } zeilen[] = {{10, "Interne Teilnehmer", 1}, {15, "Externe Teilnehmer", 2}, {21, "Gesamtteilnehmer", 0}};
  for (const auto& z : zeilen) {
    Text(ziel, QString::fromUtf8(z.text), c0, y + z.dy, 9, Textstil::Normal, Links);
    for (int t = 1; t <= 3; ++t) {
      // In layer 2 the column is the point in time: 1 begin, 2 middle, 3 end.
      Text(ziel, Anzahl_Text(w.zahlen(2, z.herkunft, t)), x[t] + 6, y + z.dy, 9, Textstil::Fett, Rechts);
      Text(ziel, Anteil_Text(w.anteile(2, z.herkunft, t)), p[t], y + z.dy, 9, Textstil::Fett, Rechts);
    }
  }
  for (int dy : {20, 26, 27}) Strich(ziel, linienbreite, x[1] - 10, y + dy, p[3]);
}

void Abschnitt_Altersverteilung(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y, int linienbreite) {
  const int c0 = l.links + 2, R = l.rechts;
  // Right edges of the nine columns, 18 mm apart: a(1) is R - 144 and a(9) is R itself.
  auto a = [R](int i) { return R - 144 + 18 * (i - 1); };
  Ueberschrift(ziel, QStringLiteral("Altersverteilung"), l, y);
  Text(ziel, QStringLiteral("Alter"), c0, y, 8, Textstil::Normal, Links);
  const char* const spalten[] = {nullptr, "0-10", "11-20", "21-30", "31-40", "41-50", "51-60", ">60", "o.A.", "Ges"};
  for (int i = 1; i <= 9; ++i) Text(ziel, QString::fromUtf8(spalten[i]), a(i), y, 8, Textstil::Normal, Rechts);
  Strich(ziel, linienbreite, c0, y + 5, R);
  // Count and share rows come in pairs with the same origin; the flag decides which of the two
  // arrays is read, at the same layer, row and column.
  const struct {
    int dy;
    const char* text;
    int herkunft;
    bool anteil;
  } zeilen[] = {{7, "Intern Anzahl", 1, false},  {11, "Intern (%)", 1, true},     {16, "Extern Anzahl", 2, false},
                {20, "Extern (%)", 2, true},     {25, "unb. Herkunft", 3, false}, {29, "unb. Herk (%)", 3, true},
                {35, "Gesamt Anzahl", 0, false}, {39, "Gesamt (%)", 0, true}};
  for (const auto& z : zeilen) {
    Text(ziel, QString::fromUtf8(z.text), c0, y + z.dy, 8, Textstil::Normal, Links);
    // Participants of unknown origin have no age: only "o.A." and "Ges".
    for (int i = z.herkunft == 3 ? 8 : 1; i <= 9; ++i) {
      const QString wert = z.anteil ? Anteil_Text(w.anteile(3, z.herkunft, i)) : Anzahl_Text(w.zahlen(3, z.herkunft, i));
      Text(ziel, wert, a(i), y + z.dy, 8, Textstil::Fett, Rechts);
    }
  }
  for (int dy : {33, 44, 45}) Strich(ziel, linienbreite, c0, y + dy, R);
}

// sdk is both the row read in layer 1 and the column drawn, so it must be 1 to 4 (4 is "andere");
// 5 and 6 would land in the columns of the other expenses and the sum.
void Abschnitt_Solldaten(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y, int sdk, int linienbreite) {
  const int c0 = l.links + 2, R = l.rechts;
  // Right edges 25 mm apart: s(1) is R - 125 and s(6) is R. The rule below starts one column width
  // further left.
  auto s = [R](int k) { return R - 150 + 25 * k; };
  const auto& B = w.betraege;
  Ueberschrift(ziel, QStringLiteral("Finanzstatistik - Solldaten"), l, y);
  const char* const spalten[] = {nullptr, "45 Min", "60 Min", "90 Min", "andere", "sonst.Ausg.", "Summe"};
  for (int k = 1; k <= 6; ++k) Text(ziel, QString::fromUtf8(spalten[k]), s(k), y + 2, 8, Textstil::Normal, Rechts);
  Strich(ziel, linienbreite, s(1) - 25, y + 6, R);
  auto zeile = [&](int dy, const char* text) {
    Text(ziel, QString::fromUtf8(text), c0, y + dy, 8, Textstil::Normal, Links);
  };
  // Layer 1 mixes cents and counts, so the caller has to choose the right helper: 10 sessions sent
  // through betrag would read "0,10".
  auto betrag = [&](int k, int dy, int64_t cent) {
    Text(ziel, Betrag_Text(cent), s(k), y + dy, 8, Textstil::Fett, Rechts);
  };
  auto anzahl = [&](int k, int dy, int64_t n) { Text(ziel, Anzahl_Text(n), s(k), y + dy, 8, Textstil::Fett, Rechts); };

  zeile(7, "Dozenthonorare");
  // This row shows the lecturer's rates for all three session lengths, not just the one of this
  // course; "andere" has no rate and stays blank.
  for (int k = 1; k <= 3; ++k) betrag(k, 7, B(1, k, 1));
  betrag(5, 7, B(1, 5, 1));
  // The other rows show column c of the session length's row; the Soll rows also
  // their sum (the lecturer fee with the other expenses beside it).
  const struct {
    int dy;
    const char* text;
    int c;
  } zeilen[] = {{11, "Sitzungen", 2},         {16, "Sollhonorar", 3},       {22, "Gebühr intern", 4},
                {26, "Teilnehmer intern", 5}, {31, "Sollgebühr intern", 6}, {37, "Gebühr extern", 7},
                {41, "Teilnehmer extern", 8}, {46, "Sollgebühr extern", 9}};
  for (const auto& z : zeilen) {
    zeile(z.dy, z.text);
    // The slots run in groups of three: 2, 5 and 8 are counts, 3, 6 and 9 the Soll amounts. A rate
    // of 40,00 over 10 sessions gives 400,00 in slot 3, and with 15,00 of other expenses the sum
    // column shows 415,00.
    if (z.c == 2 || z.c == 5 || z.c == 8) anzahl(sdk, z.dy, B(1, sdk, z.c));
    else betrag(sdk, z.dy, B(1, sdk, z.c));
    if (z.c == 3) betrag(5, z.dy, B(1, 5, 1));
    if (z.c % 3 == 0) betrag(6, z.dy, B(1, 6, z.c));
  }
}

void Abschnitt_Istdaten(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y, int linienbreite) {
  const int L = l.links, c0 = L + 2, R = l.rechts;
  const int kosten_x = L + 82, einnahmen_links = R - 80;
  const auto& B = w.betraege;
  Ueberschrift(ziel, QStringLiteral("Finanzstatistik - Istdaten"), l, y);
  Text(ziel, QStringLiteral("KOSTEN"), c0, y, 10, Textstil::Fett, Links);
  Text(ziel, QStringLiteral("EINNAHMEN"), einnahmen_links, y, 10, Textstil::Fett, Links);
  const char* const kosten[] = {"Dozentenkosten",     "Dozentenfahrtkosten",   "Raumkosten",
                                "Verpflegungskosten", "Sachmittel / Material", "sonstige Kosten"};
  const char* const einnahmen[] = {"Teil.Gebühr intern", "Korrekturen intern",          "Teil.Gebühr extern",
                                   "Korrekturen extern", "Teil.Gebühr unbek. Herkunft", "Korrekturen unbek. Herkunft"};
  // Row 1 of layer 2 holds the costs and row 2 the income; slots 1 to 6 follow the order of the
  // two text lists and slot 7 is the total. Reordering a list without the slots would put amounts
  // beside the wrong text.
  for (int i = 0; i < 6; ++i) {
    const int zy = y + 6 + 5 * i;
    Text(ziel, QString::fromUtf8(kosten[i]), c0 + 2, zy, 9, Textstil::Normal, Links);
    Text(ziel, Betrag_Text(B(2, 1, 1 + i)), kosten_x, zy, 9, Textstil::Fett, Rechts);
    Text(ziel, QString::fromUtf8(einnahmen[i]), R - 78, zy, 9, Textstil::Normal, Links);
    Text(ziel, Betrag_Text(B(2, 2, 1 + i)), R, zy, 9, Textstil::Fett, Rechts);
  }
  auto striche = [&](int dy) {
    Strich(ziel, linienbreite, c0, y + dy, kosten_x);
    Strich(ziel, linienbreite, einnahmen_links, y + dy, R);
  };
  striche(36);
  Text(ziel, QStringLiteral("Gesamtkosten"), c0 + 2, y + 37, 9, Textstil::Fett, Links);
  Text(ziel, Betrag_Text(B(2, 1, 7)), kosten_x, y + 37, 9, Textstil::Fett, Rechts);
  Text(ziel, QStringLiteral("Gesamteinnahmen"), R - 78, y + 37, 9, Textstil::Fett, Links);
  Text(ziel, Betrag_Text(B(2, 2, 7)), R, y + 37, 9, Textstil::Fett, Rechts);
  striche(41);
  striche(42);

  // The lower block hangs on z, 12 mm below the last rule at y + 42. Its lowest row starts at z +
  // 30 = y + 84, so moving z or adding rows means adjusting Hoehe_Istdaten too.
  const int z = y + 54;
  auto einnahme = [&](int dy, const char* text, int64_t cent) {
    Text(ziel, QString::fromUtf8(text), einnahmen_links, z + dy, 9, Textstil::Normal, Links);
    Text(ziel, Betrag_Text(cent), R, z + dy, 9, Textstil::Fett, Rechts);
  };
  auto kosten_zeile = [&](int dy, const char* text, int64_t cent) {
    Text(ziel, QString::fromUtf8(text), c0, z + dy, 9, Textstil::Normal, Links);
    Text(ziel, Betrag_Text(cent), kosten_x, z + dy, 9, Textstil::Fett, Rechts);
  };
  // Row 2 of layer 3: corrections per participant in slots 1 to 3 by origin and 4 overall, then
  // income per participant in 5, the surplus in 6 and the surplus per participant in 7. Row 1 uses
  // 5 to 7 alike for the costs.
  einnahme(0, "Korrekturen pro Teiln. intern", B(3, 2, 1));
  einnahme(4, "Korrekturen pro Teiln. extern", B(3, 2, 2));
  einnahme(8, "Korrekturen pro Teiln. unb.H.", B(3, 2, 3));
  einnahme(13, "Korrekturen pro Teilnehmer", B(3, 2, 4));
  kosten_zeile(18, "Kosten pro Teilnehmer", B(3, 1, 5));
  einnahme(18, "Einnahmen pro Teilnehmer", B(3, 2, 5));
  // The balance: remaining costs, surplus income.
  const char* const bilanz[2][2] = {{"verbleibende Kosten", "verbl. Kosten pro Teilnehmer"},
                                    {"überschüssige Einnahmen", "übersch. Einnah. pro Teilnehmer"}};
  // The first index is the side of the page, the second the line. Both sides are drawn in either
  // case; the one that does not apply shows its slot as 0,00.
  for (int i = 0; i < 2; ++i) {
    Text(ziel, QString::fromUtf8(bilanz[0][i]), c0, z + 25 + 5 * i, 9, Textstil::Normal, Links);
    Text(ziel, QString::fromUtf8(bilanz[1][i]), einnahmen_links, z + 25 + 5 * i, 9, Textstil::Normal, Links);
  }
  auto bilanzbetraege = [&](int x, int64_t betrag, int64_t je_teilnehmer) {
    Text(ziel, Betrag_Text(betrag), x, z + 25, 9, Textstil::Fett, Rechts);
    Text(ziel, Betrag_Text(je_teilnehmer), x, z + 30, 9, Textstil::Fett, Rechts);
  };
  bilanzbetraege(kosten_x, B(3, 1, 6), B(3, 1, 7));
  bilanzbetraege(R, B(3, 2, 6), B(3, 2, 7));
}

} // namespace velkaro

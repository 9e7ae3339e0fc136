#pragma once
#include "output/Ausgabe.h"
#include "statistics/Statistik.h"

#include <array>

namespace velkaro {

// The sections that every course statistic lays out the same way, on the printer (1)
// or in the preview (2). Each starts with its heading at y and leaves y where its
// rows are measured from (heading + 2 + 5); the caller places the next heading at a
// fixed distance from there. Grey boxes and coloured amounts are the preview's only.

// Page set-up and head of a statistic page (portrait, margin 16): fills the layout
// from the printer (set up before the first page only) or preview size and draws the head of `dokumenttyp` with the head
// columns at L + 2, L + 40, L + 125 and the right edge.
void Statistikseite_beginnen(int ziel, int dokumenttyp, bool erste_seite, Seitenlayout& l, int& y,
                             const Kurstexte& texte);

// "Anmeldungen": count and share by origin; `pro_kurs` adds the per-course column of
// the statistics over several courses.
void Abschnitt_Anmeldungen(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y, bool pro_kurs);

// "tatsächlicher Teilnahmeverlauf" with the caption x and share x of its three groups
// (index 1 to 3) and the printer's line width for its rules.
void Abschnitt_Teilnahmeverlauf(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y,
                                const std::array<int, 4>& x, const std::array<int, 4>& p, int linienbreite);

// The millimetres from y that the blocks below take: heading, rows and last line.
inline constexpr int Hoehe_Altersverteilung = 58;
inline constexpr int Hoehe_Istdaten = 96;

// "Altersverteilung" in nine columns ending at the right edge.
void Abschnitt_Altersverteilung(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y, int linienbreite);

// "Finanzstatistik - Solldaten" of one course, in the column of its session length.
void Abschnitt_Solldaten(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y, int sitzungsdauerklasse,
                         int linienbreite);

// "Finanzstatistik - Istdaten": costs, income, per participant and the balance.
void Abschnitt_Istdaten(int ziel, const Statistikwerte& w, const Seitenlayout& l, int& y, int linienbreite);

} // namespace velkaro

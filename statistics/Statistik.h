#pragma once
#include "output/Ausgabe.h"

#include <QDate>
#include <array>
#include <cstdint>

namespace velkaro {

class Abfrage;
class Datenbank;

// A fixed three-index array of the statistics, indexed (layer, row, column); an index
// outside its bounds is a fault of the program and throws.
template <class T, int Ebenen, int Zeilen, int Spalten> struct Statistikfeld {
  std::array<std::array<std::array<T, Spalten>, Zeilen>, Ebenen> w{};
  T& operator()(int e, int z, int s) { return w.at(e).at(z).at(s); }
  T operator()(int e, int z, int s) const { return w.at(e).at(z).at(s); }
  void Ebene_leeren(int e) { w.at(e) = {}; }
};

// The figures of one statistic run. Layer 0 holds the course being gathered, layers 1
// to 3 what the derivation adds up and derives from it. Rows of origin: 0 all,
// 1 internal, 2 external, 3 origin unknown (the participant row is missing); age
// columns 1 to 7 the classes "0-10" … ">60", 8 age unknown, 9 the row's total.
// Counts are whole numbers wide enough for any installation, money whole cents.
struct Statistikwerte {
  // Counts: enrolments by origin and age, head counts at begin, middle and end.
  Statistikfeld<int, 4, 4, 12> zahlen;
  // Shares in tenths of a percent (1000 = 100,0 %), per-course figures in tenths.
  Statistikfeld<int, 4, 4, 11> anteile;
  // Amounts in cents (a few slots of layer 1 are counts).
  Statistikfeld<int64_t, 4, 11, 11> betraege;
  // (0) courses, (1) lecturers, (2) sessions.
  std::array<int, 6> grundzahlen{};
};

// The head texts of a course (slots as the course statistic head reads them).
using Kurstexte = Kopftexte;

// Whole years 0-10 give 1, 11-20 2, … 51-60 6, 61 and above 7; a negative age 0.
int Altersklasse(int alter);

// floor(zaehler / nenner + 0.5), exact for whole numbers (nenner not 0): halves go up,
// also below zero (-2.5 gives -2).
int64_t gerundet(int64_t zaehler, int64_t nenner);

// Reads the course row under `kurs` into layer 0: head counts, the eight fees and
// costs, session times and number; with textmodus 1 also the head texts 1 to 16 and
// the lecturer (name, town, fee rates). Slots whose field is empty keep their value.
// `startdatum` is invalid when the course has no (valid) begin date.
void Kursdaten_lesen(Datenbank& db, const Abfrage& kurs, int textmodus, Kurstexte& texte, Statistikwerte& w,
                     int& sitzungsdauerklasse, QDate& startdatum, int& sitzungsanzahl);

// Adds the course's enrolments to layer 0: by origin, by origin and age class on the
// reference day, and the correction amounts by origin. Without a valid reference day
// every age counts as unknown.
void Teilnahmen_zaehlen(Datenbank& db, int64_t kur_id, Statistikwerte& w, const QDate& bezugsdatum);

// Adds layer 0 into layers 1 to 3 and derives the shares, per-course figures and
// per-participant amounts anew from the totals so far; called once per course.
void Statistikwerte_berechnen(Statistikwerte& w, int sitzungsdauerklasse);

// Display forms: a count, a share from tenths ("33,3"), an amount from cents ("2,50").
QString Anzahl_Text(int64_t zahl);
QString Anteil_Text(int zehntel);
QString Betrag_Text(int64_t cent);

} // namespace velkaro

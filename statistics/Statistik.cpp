/*
 * Gathers the raw figures of a course and derives the statistic's tables from them.
 * Kursdaten_lesen and Teilnahmen_zaehlen put the course's and the participants' values into
 * section 0 of the shared Statistikwerte, and Statistikwerte_berechnen builds sections 1 to 3 from
 * it, so both readers must run first. Money is kept in whole cents and shares in tenths of a
 * percent, rounded in integers by gerundet. The text functions at the end turn such numbers into
 * printable strings.
 */
#include "statistics/Statistik.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Felder.h"
#include "core/Listenfueller.h"
#include "core/Texte.h"

#include <QStringList>

namespace velkaro {
namespace {
namespace k = db::kurse;
namespace dz = db::dozent;
namespace tn = db::teilnahmen;
namespace tl = db::teilnehmer;

// Minutes after midnight of a stored time "h:mm"; an empty or unreadable time is
// midnight, so a course without times has sessions of 0 minutes.
int Minuten(const QString& zeit) {
  // Exactly two parts are required: "9:30" gives 570, while "9:30:00" counts as unreadable and
  // gives 0.
  const QStringList teile = zeit.trimmed().split(u':');
  if (teile.size() != 2) return 0;
  bool ok_h = false, ok_m = false;
  const int h = teile[0].toInt(&ok_h), m = teile[1].toInt(&ok_m);
  return ok_h && ok_m ? h * 60 + m : 0;
}

// Classes 1 to 3 are bands around 45, 60 and 90 minutes and match the slots of the lecturer's
// rates. The rest falls into 4, including sessions under 40 minutes and negative lengths. From
// 9:00 to 10:30 is 90 minutes, class 3.
int Dauerklasse(int minuten) {
  if (minuten >= 40 && minuten <= 50) return 1;
  if (minuten >= 51 && minuten <= 75) return 2;
  if (minuten >= 76 && minuten <= 105) return 3;
  return 4;
}

// Sets a share when its divisor is not 0; otherwise the slot keeps its value.
void Anteil(int& ziel, int64_t teil, int64_t ganzes, int64_t faktor) {
  if (ganzes != 0) ziel = static_cast<int>(gerundet(teil * faktor, ganzes));
}
void Je(int64_t& ziel, int64_t summe, int64_t anzahl) {
  // An average per head; like Anteil it leaves the slot alone when there is nobody to divide by.
  if (anzahl != 0) ziel = gerundet(summe, anzahl);
}

} // namespace

// Ten-year bands that end on the round year: 10 is class 1, 11 gives 10 / 10 + 1 = 2, 60 gives 59
// / 10 + 1 = 6, and from 61 on it is 7. A negative age gives 0, no class.
int Altersklasse(int alter) {
  if (alter < 0) return 0;
  if (alter > 60) return 7;
  return alter <= 10 ? 1 : (alter - 1) / 10 + 1;
}

// Rounds to the nearest whole number with halves going up, also below zero: 5/2 becomes 3, -5/2
// becomes -2. nenner must not be 0; Anteil and Je check that before calling.
int64_t gerundet(int64_t zaehler, int64_t nenner) {
  if (nenner < 0) {
    zaehler = -zaehler;
    nenner = -nenner;
  }
  // floor((2z + n) / 2n) with a floor division also for negative numerators.
  const int64_t a = 2 * zaehler + nenner, b = 2 * nenner;
  int64_t q = a / b;
  // C++ division truncates towards zero, so a negative quotient with a remainder is moved down by
  // one. For -2/3, a is -1 and b is 6: q starts at 0 and becomes -1.
  if (a % b != 0 && a < 0) --q;
  return q;
}

// Values are assigned, not added, and a Null field leaves the slot as the caller passed it. Only
// textmodus 1 fills the descriptive texts, and only then is the lecturer read, so the rates in
// betraege(0, 0, 0..3) keep their old values in other modes.
void Kursdaten_lesen(Datenbank& db, const Abfrage& kurs, int textmodus, Kurstexte& t, Statistikwerte& w,
                     int& sitzungsdauerklasse, QDate& startdatum, int& sitzungsanzahl) {
  auto text = [&](int slot, const char* feld) {
    if (!kurs.istNull(feld)) t[slot] = kurs.text(feld);
  };
  auto zahl = [&](auto& ziel, const char* feld) {
    if (!kurs.istNull(feld)) ziel = static_cast<std::remove_reference_t<decltype(ziel)>>(kurs.zahl(feld));
  };
  text(0, k::kur_id);
  const int64_t kursart = kurs.zahl(k::kur_kursart_id);
  const bool mit_texten = textmodus == 1;
  if (mit_texten) {
    // Kursart_Text works on an array of its own; the current texts go in first, so whatever it
    // does not set survives the copy back.
    std::array<QString, 3> art{};
    art[1] = t[1];
    art[2] = t[2];
    Kursart_Text(kursart, art);
    t[1] = art[1];
    t[2] = art[2];
    const int64_t dozent = kurs.zahl(k::kur_dozent_id);
    // Two cases are kept apart in slot 14: no lecturer id on the course gives "ohne Angabe", an id
    // without a matching row gives "unbekannt".
    if (!kurs.istNull(k::kur_dozent_id) && dozent > 0) {
      Abfrage d(db, QStringLiteral("select * from [dozent] where [doz_id] = ?;"), {static_cast<long long>(dozent)});
      if (!d.naechste()) {
        t[14] = QStringLiteral("unbekannt");
      } else {
        if (!d.istNull(dz::doz_name)) t[14] = d.text(dz::doz_name);
        if (!d.istNull(dz::doz_vorname) && !d.text(dz::doz_vorname).isEmpty())
          t[14] += QStringLiteral(", ") + d.text(dz::doz_vorname);
        if (!d.istNull(dz::doz_plz)) t[15] = d.text(dz::doz_plz);
        if (!d.istNull(dz::doz_ort) && !d.text(dz::doz_ort).isEmpty()) t[15] += u' ' + d.text(dz::doz_ort);
        auto satz = [&](int slot, const char* feld) {
          if (!d.istNull(feld)) w.betraege(0, 0, slot) = d.zahl(feld);
        };
        // Slots 1 to 3 must follow the numbering of Dauerklasse, because the target figures use
        // the class as the row of the rate. Slot 0 holds the other expenses.
        satz(1, dz::doz_honorar45);
        satz(2, dz::doz_honorar60);
        satz(3, dz::doz_honorar90);
        satz(0, dz::doz_sonst_auslagen);
      }
    } else {
      t[14] = QStringLiteral("ohne Angabe");
    }
    text(3, k::kur_bezeichnung);
    text(4, k::kur_nummer);
    text(6, k::kur_endedatum);
    text(9, k::kur_ort1);
    text(10, k::kur_ort2);
    text(12, k::kur_max_teilnehmer);
    if (!kurs.istNull(k::kur_wochentag)) t[16] = Wochentag_Text(static_cast<int>(kurs.zahl(k::kur_wochentag)));
  }

  // Intern and extern alternate for begin, middle and end, filling slots 4 to 9.
  // Statistikwerte_berechnen computes its indexes from this order.
  const char* const koepfe[] = {k::kur_teilnehmer_beginn_intern, k::kur_teilnehmer_beginn_extern,
                                k::kur_teilnehmer_mitte_intern,  k::kur_teilnehmer_mitte_extern,
                                k::kur_teilnehmer_ende_intern,   k::kur_teilnehmer_ende_extern};
  for (int i = 0; i < 6; ++i) zahl(w.zahlen(0, 0, 4 + i), koepfe[i]);

  startdatum = Datum_aus_Text(kurs.text(k::kur_beginndatum));
  if (mit_texten) text(5, k::kur_beginndatum);

  const QString beginn = kurs.text(k::kur_startuhrzeit), ende = kurs.text(k::kur_endeuhrzeit);
  if (mit_texten) {
    text(7, k::kur_startuhrzeit);
    text(8, k::kur_endeuhrzeit);
  }
  sitzungsdauerklasse = Dauerklasse(Minuten(ende) - Minuten(beginn));

  // The order fixes the slots: 1 to 6 are costs, 7 the intern fee and 8 the extern fee, as the
  // calculation expects.
  const char* const gebuehren[] = {k::kur_gebuehr_dozent,      k::kur_gebuehr_fahrt,      k::kur_gebuehr_raum,
                                   k::kur_gebuehr_verpflegung, k::kur_gebuehr_sachmittel, k::kur_gebuehr_sonst,
                                   k::kur_gebuehr_intern,      k::kur_gebuehr_extern};
  for (int i = 0; i < 8; ++i) zahl(w.betraege(0, 1, 1 + i), gebuehren[i]);

  // Reset first, so a course with a Null session count reports 0 and not the caller's previous
  // number.
  sitzungsanzahl = 0;
  if (!kurs.istNull(k::kur_anzahl_sitzungen)) {
    sitzungsanzahl = static_cast<int>(kurs.zahl(k::kur_anzahl_sitzungen));
    if (mit_texten) t[11] = QString::number(sitzungsanzahl);
  }
}

// Adds one per enrolment to the counters already in w. Each enrolment is counted in the total,
// under one origin (1 intern, 2 extern, 3 unknown) and in one age slot; its correction amount goes
// to the same origin.
void Teilnahmen_zaehlen(Datenbank& db, int64_t kur_id, Statistikwerte& w, const QDate& bezugsdatum) {
  // One query with the participant joined: a missing participant row (or an empty
  // participant id) leaves the participant's fields Null.
  Abfrage q(db,
            QStringLiteral("select t.[tna_korrekturbetrag] as [tna_korrekturbetrag], p.[tln_id] as [tln_id], "
                           "p.[tln_intern_extern] as [tln_intern_extern], p.[tln_geburtsdatum] as [tln_geburtsdatum] "
                           "from [teilnahmen] t left join [teilnehmer] p on p.[tln_id] = t.[tna_teilnehmer_id] "
                           "where t.[tna_kurs_id] = ? order by t.[tna_id];"),
            {static_cast<long long>(kur_id)});
  auto& z = w.zahlen;
  auto& b = w.betraege;
  while (q.naechste()) {
    const int64_t korrektur = q.zahl(tn::tna_korrekturbetrag);
    z(0, 0, 0) += 1;
    // Without a participant neither origin nor birth date is known, so the row goes to origin 3
    // and age slot 8.
    if (q.istNull(tl::tln_id)) {
      z(0, 0, 3) += 1;
      z(0, 3, 8) += 1;
      z(0, 3, 9) += 1;
      b(0, 2, 3) += korrektur;
      continue;
    }
    const int herkunft = q.ja(tl::tln_intern_extern) ? 1 : 2;
    z(0, 0, herkunft) += 1;
    b(0, 2, herkunft) += korrektur;
    int klasse = 0;
    const QDate geburt = Datum_aus_Text(q.text(tl::tln_geburtsdatum));
    // The age is taken at bezugsdatum. If either date is invalid the class stays 0, and a negative
    // age gives 0 as well; the next line puts both into slot 8, age unknown.
    if (geburt.isValid() && bezugsdatum.isValid()) klasse = Altersklasse(Jahre_zwischen(bezugsdatum, geburt));
    z(0, herkunft, klasse >= 1 && klasse <= 7 ? klasse : 8) += 1;
  }
}

// Most counts and amounts are added with +=, while totals and shares are formed afresh from the
// result. Calling it twice with the same section 0 therefore counts the course twice. sdk is the
// class from Dauerklasse and selects the row of the target table.
void Statistikwerte_berechnen(Statistikwerte& w, int sdk) {
  auto& Z = w.zahlen;
  auto& A = w.anteile;
  auto& B = w.betraege;
  const auto& G = w.grundzahlen;

  // 1. Enrolments by origin.
  for (int o = 0; o <= 3; ++o) Z(1, o, 1) += Z(0, 0, o);
  // 1000 stands for 100 percent. With 2 of 3 enrolments intern the next line gives 667, that is
  // 66.7 percent.
  A(1, 0, 1) = 1000;
  Anteil(A(1, 1, 1), Z(1, 1, 1), Z(1, 0, 1), 1000);
  Anteil(A(1, 2, 1), Z(1, 2, 1), Z(1, 0, 1), 1000);
  // The rest is the unknown origin's share; without any enrolment there is none.
  A(1, 3, 1) = Z(1, 0, 1) != 0 ? A(1, 0, 1) - A(1, 1, 1) - A(1, 2, 1) : 0;
  for (int o = 0; o <= 3; ++o) Anteil(A(1, o, 2), Z(1, o, 1), G[0], 10);

  // 2. Head counts at begin, middle and end, as shares of the total at begin.
  for (int k = 1; k <= 3; ++k) {
    // For k = 1, 2, 3 the intern slots are 4, 6, 8 and the extern ones 5, 7, 9.
    Z(2, 1, k) += Z(0, 0, 2 + 2 * k);
    Z(2, 2, k) += Z(0, 0, 3 + 2 * k);
    Z(2, 0, k) = Z(2, 1, k) + Z(2, 2, k);
  }
  A(2, 0, 1) = 1000;
  // All shares refer to the total at begin, so they can exceed 1000: 10 at begin and 12 at the end
  // give 1200.
  if (Z(2, 0, 1) != 0) {
    for (int k = 2; k <= 3; ++k) Anteil(A(2, 0, k), Z(2, 0, k), Z(2, 0, 1), 1000);
    for (int o = 1; o <= 2; ++o)
      for (int k = 1; k <= 3; ++k) Anteil(A(2, o, k), Z(2, o, k), Z(2, 0, 1), 1000);
  }

  // 3. Ages.
  for (int k = 1; k <= 8; ++k) {
    for (int o = 1; o <= 3; ++o) Z(3, o, k) += Z(0, o, k);
    Z(3, 0, k) = Z(3, 1, k) + Z(3, 2, k) + Z(3, 3, k);
  }
  for (int o = 0; o <= 3; ++o) {
    // Column 9 is the row total. It is cleared and summed again, as adding to an old total would
    // count earlier values twice.
    Z(3, o, 9) = 0;
    for (int k = 1; k <= 8; ++k) Z(3, o, 9) += Z(3, o, k);
  }
  A(3, 0, 9) = 1000;
  if (Z(3, 0, 9) != 0) {
    const int alle = Z(3, 0, 9);
    for (int k = 1; k <= 8; ++k)
      for (int o : {1, 2, 0}) Anteil(A(3, o, k), Z(3, o, k), alle, 1000);
    // Teilnahmen_zaehlen puts unknown origins into age slot 8 alone, so that is the only age share
    // this row needs.
    Anteil(A(3, 3, 8), Z(3, 3, 8), alle, 1000);
    for (int o = 1; o <= 3; ++o) Anteil(A(3, o, 9), Z(3, o, 9), alle, 1000);
  }

  // 4. Target figures in the column of the session length.
  const int64_t intern = Z(0, 0, 1), extern_ = Z(0, 0, 2);
  // The rates have to be in column 1 before the products below, which read them back from row sdk.
  B(1, 1, 1) += B(0, 0, 1);
  B(1, 2, 1) += B(0, 0, 2);
  B(1, 3, 1) += B(0, 0, 3);
  B(1, 5, 1) += B(0, 0, 0);
  B(1, 5, 3) += B(0, 0, 0);
  B(1, sdk, 2) += G[2];
  B(1, sdk, 3) += G[2] * B(1, sdk, 1);
  B(1, sdk, 4) += B(0, 1, 7);
  B(1, sdk, 5) += intern;
  B(1, sdk, 6) += intern * B(0, 1, 7);
  B(1, sdk, 7) += B(0, 1, 8);
  B(1, sdk, 8) += extern_;
  B(1, sdk, 9) += extern_ * B(0, 1, 8);
  // Only the product columns are totalled; adding up rates or head counts of different rows would
  // give no amount of money.
  for (int c : {3, 6, 9}) {
    B(1, 6, c) = 0;
    for (int r = 1; r <= 5; ++r) B(1, 6, c) += B(1, r, c);
  }

  // 5. Actual figures.
  for (int c = 1; c <= 6; ++c) B(2, 1, c) += B(0, 1, c);
  // Fees are head count times fee, with corrections in a column of their own. Enrolments of
  // unknown origin bring in no fee, only their correction in column 6.
  B(2, 2, 1) += intern * B(0, 1, 7);
  B(2, 2, 2) += B(0, 2, 1);
  B(2, 2, 3) += extern_ * B(0, 1, 8);
  B(2, 2, 4) += B(0, 2, 2);
  B(2, 2, 6) += B(0, 2, 3);
  B(2, 1, 7) = 0;
  B(2, 2, 7) = 0;
  for (int c = 1; c <= 6; ++c) {
    B(2, 1, 7) += B(2, 1, c);
    B(2, 2, 7) += B(2, 2, c);
  }

  // 6. Per participant.
  Je(B(3, 2, 1), B(2, 2, 2), Z(1, 1, 1));
  Je(B(3, 2, 2), B(2, 2, 4), Z(1, 2, 1));
  Je(B(3, 2, 3), B(2, 2, 6), Z(1, 3, 1));
  const int64_t alle = Z(1, 0, 1);
  Je(B(3, 2, 4), B(2, 2, 2) + B(2, 2, 4) + B(2, 2, 6), alle);
  Je(B(3, 1, 5), B(2, 1, 7), alle);
  Je(B(3, 2, 5), B(2, 2, 7), alle);

  // 7. Balance: remaining costs or surplus income.
  const int64_t kosten = B(2, 1, 7), einnahmen = B(2, 2, 7);
  // Cleared first, so at most one side shows a balance and equal sums leave all four at 0. Costs
  // of 50000 against income of 42000 with 8 enrolments give 8000 remaining and 1000 per head.
  B(3, 1, 6) = B(3, 1, 7) = B(3, 2, 6) = B(3, 2, 7) = 0;
  if (kosten > einnahmen) {
    B(3, 1, 6) = kosten - einnahmen;
    Je(B(3, 1, 7), B(3, 1, 6), alle);
  } else if (kosten < einnahmen) {
    B(3, 2, 6) = einnahmen - kosten;
    Je(B(3, 2, 7), B(3, 2, 6), alle);
  }
}

QString Anzahl_Text(int64_t zahl) { return QString::number(zahl); }

QString Anteil_Text(int zehntel) {
  // The sign is handled apart because -5 / 10 is 0 and would lose it: -5 becomes "-0.5". A zero
  // tenth is dropped before formatting, so 500 becomes "50" and 667 "66.7".
  const int betrag = zehntel < 0 ? -zehntel : zehntel;
  QString t = QString::number(betrag / 10);
  if (betrag % 10 != 0) t += u'.' + QString::number(betrag % 10);
  if (zehntel < 0) t.prepend(u'-');
  return Betrag_formatieren(t, 1);
}

QString Betrag_Text(int64_t cent) { return Betrag_aus_Cent(cent); }

} // namespace velkaro

#include "statistics/Einzelkursstatistik.h"

#include "core/Datenbank.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"
#include "statistics/Statistik.h"
#include "statistics/Statistikabschnitte.h"

namespace velkaro {

bool Einzelkursstatistik(int ziel, int64_t kur_id) {
  Datenbank& db = Hauptdatenbank();
  Statistikwerte w;
  Kurstexte texte;
  int sdk = 4, sitzungen = 0;
  QDate start;
  {
    // The course row is read and its statement finished before anything is drawn.
    Abfrage kurs(db, QStringLiteral("select * from [kurse] where [kur_id] = ?;"), {static_cast<long long>(kur_id)});
    if (!kurs.alle_lesen().naechste()) return false;
    w.grundzahlen[0] = 1;
    w.grundzahlen[1] = 1;
    Kursdaten_lesen(db, kurs, 1, texte, w, sdk, start, sitzungen);
  }
  w.grundzahlen[2] = sitzungen;
  Teilnahmen_zaehlen(db, kur_id, w, start);
  Statistikwerte_berechnen(w, sdk);
  if (ziel != Ziel_Drucker) return false;

  Seitenlayout l{};
  int y = 0;
  Statistikseite_beginnen(ziel, 31, true, l, y, texte);
  const int R = l.rechts;
  y += 10;
  Abschnitt_Anmeldungen(ziel, w, l, y, false);
  y += 43;
  // The columns follow the page's right edge.
  const std::array<int, 4> x{0, R - 131, R - 81, R - 31};
  const std::array<int, 4> p{0, x[1] + 25, x[2] + 31, R};
  // A block that would reach the footer rule (wide printer margins) goes onto a page
  // of its own, as the lists move their rows.
  const auto platz_fuer = [&](int hoehe) {
    if (y + hoehe <= Fussgrenze(l)) return true;
    if (!Seite_beenden(ziel)) return false;
    Statistikseite_beginnen(ziel, 31, false, l, y, texte);
    y += 10;
    return true;
  };
  Abschnitt_Teilnahmeverlauf(ziel, w, l, y, x, p, 2);
  y += 43;
  if (!platz_fuer(Hoehe_Altersverteilung)) return false;
  Abschnitt_Altersverteilung(ziel, w, l, y, 2);
  if (!Seite_beenden(ziel)) return false;

  Statistikseite_beginnen(ziel, 31, false, l, y, texte);
  y += 10;
  Abschnitt_Solldaten(ziel, w, l, y, sdk, 2);
  y += 62;
  if (!platz_fuer(Hoehe_Istdaten)) return false;
  Abschnitt_Istdaten(ziel, w, l, y, 2);
  return Ausgabe_beenden(ziel);
}

void Einzelkursstatistik_zeigen(int64_t kur_id, QWidget* eltern) {
  // The print button runs the statistic of the shown course again, on the printer.
  Nachdruck_anmelden(10, [] { Fehler_melden([] { Einzelkursstatistik(Ziel_Drucker, G.Anzeige_KursID); }); });
  G.Seitenzaehler = 0;
  {
    Sanduhr sanduhr;
    // The preview shows the pages as the printer would print them.
    Vorschauaufnahme aufnahme;
    Einzelkursstatistik(Ziel_Drucker, kur_id);
  }
  G.Anzeige_KursID = kur_id;
  G.Anzeige_Auswertung = 10;
  Anzeige_zeigen(eltern);
}

} // namespace velkaro

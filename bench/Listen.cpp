// The participant list of 100,000 participants through the list frame, to PDF and to an
// export file, against the same list written by hand: the bare query and the engine's
// own calls for the same rows and pages. The frame's overhead is the ratio of the two.
// The preview of the long list against the preview of a list just long enough for the
// preview's pages: both show the same pages, so the run must cost the same.
#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"
#include "lists/ListenDrucken.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace velkaro;
namespace tl = db::teilnehmer;

namespace {
constexpr int Teilnehmer = 100000;

struct Bestand {
  QTemporaryDir dir;
  Listenabfrage abfrage;
  Bestand() {
    G.Datenbankpfad = dir.filePath(QStringLiteral("velkaro.mdb"));
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Benutzername = QStringLiteral("BENCH");
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    G.Einrichtungsnamen[0][1] = QStringLiteral("Volkshochschule Musterstadt");
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Datenbank& db = Hauptdatenbank();
    Transaktion t(db);
    db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_strasse], "
                                 "[tln_plz], [tln_ort], [tln_geburtsdatum], [tln_intern_extern], [tln_telefon], "
                                 "[tln_email]) "
                                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                 "select i, 'Müller-' || (i % 1000), 'Anna' || (i % 7), 'Hauptstraße ' || i, "
                                 "'5' || (i % 10000), 'Köln', '01.02.1980', i % 2, '0221 ' || i, "
                                 "'a' || i || '@example.org' from n;"),
                  {Teilnehmer});
    t.bestaetigen();
    Listenwahl w;
    w.art = 1;
    w.sortierung1 = 1;
    abfrage = Listen_SQL_bilden(w);
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

// The participant list written straight against the engine, cell by cell as the frame does.
bool Roh(int ziel, const QString& pfad) {
  Bestand& b = bestand();
  Exportdatei datei;
  Exportdatei* d = nullptr;
  Seitenlayout l{};
  if (ziel == Ziel_Drucker) {
    G.Seitenzaehler = 0;
    Drucker_einrichten(Querformat);
    l = {0, G.Drucker_Breite, G.Drucker_Hoehe, 10, 0};
  } else {
    if (!datei.oeffnen(pfad)) return false;
    d = &datei;
  }
  const int L = l[3], R = l[1];
  Spaltendefinition sd;
  Spaltentitel titel;
  sd(0, 0) = 4;
  sd(0, 1) = d ? 4 : 3;
  sd(0, 2) = L;
  sd(0, 3) = R - L;
  sd(0, 4) = 9;
  sd(0, 5) = 7;
  const int x[] = {0, L + 1, L + 80, L + 160, R - 1};
  const int breite[] = {0, 78, 78, R - 1 - L - 160 - 50, 0};
  const char* t[5][4] = {{},
                         {"lfd Nr", "ID", "Name", "Vorname"},
                         {"Strasse", "Postleitzahl", "Ort", "Anrede"},
                         {"Geburtsdatum", "extern / intern", "", ""},
                         {"Telefon (priv.)", "Telefon (gesch.)", "Email", ""}};
  for (int c = 1; c <= 4; ++c) {
    sd(c, 0) = sd(c, 1) = x[c];
    sd(c, 3) = breite[c];
    for (int z = 0; z < 4; ++z) titel(c, z + 1) = QString::fromUtf8(t[c][z]);
  }
  sd(4, 2) = 1;
  Kopflayout kl;
  Kopftexte kt;
  int y = 0, band = 0;
  auto koepfe = [&](Exportdatei* e) {
    Listenkopf(ziel, 11, Querformat, l, y, kl, kt, e);
    Spaltenkoepfe(ziel, sd, titel, y, band, e, 0);
  };
  koepfe(d);
  Abfrage q(Hauptdatenbank(), b.abfrage.sql, b.abfrage.werte);
  Zeilendaten w;
  int nummer = 0;
  while (q.naechste()) {
    w.leeren();
    w(1, 1) = QString::number(++nummer);
    w(1, 2) = QString::number(q.zahl(tl::tln_id));
    if (d) {
      w(1, 3) = q.text(tl::tln_name);
      w(1, 4) = q.text(tl::tln_vorname);
      w(2, 4) = q.text(tl::tln_anrede);
    } else {
      w(1, 3) = q.text(tl::tln_name) + QStringLiteral(", ") + q.text(tl::tln_vorname);
    }
    w(2, 1) = q.text(tl::tln_strasse);
    w(2, 2) = q.text(tl::tln_plz);
    w(2, 3) = q.text(tl::tln_ort);
    w(3, 1) = q.text(tl::tln_geburtsdatum);
    w(3, 2) = q.ja(tl::tln_intern_extern) ? QStringLiteral("interner Teilnehmner") : QStringLiteral("externer Teilnehmer");
    w(4, 1) = q.text(tl::tln_telefon);
    w(4, 2) = q.text(tl::tln_telefon_gesch);
    w(4, 3) = q.text(tl::tln_email);
    if (!d && y + 12 > l[2] - 4) {
      if (!Seite_beenden(ziel)) return false;
      y = 0;
      koepfe(nullptr);
    }
    Zeile_ausgeben(ziel, sd, w, y, 0, d ? 0 : 1, 0, d);
  }
  return Ausgabe_beenden(ziel, d);
}

void Rahmen_Export(benchmark::State& state) {
  const QString pfad = bestand().dir.filePath(QStringLiteral("Teilnehmer.dat"));
  for (auto _ : state)
    if (Liste_Teilnehmer(Ziel_Export, bestand().abfrage, pfad) != Listenergebnis::Ausgegeben)
      state.SkipWithError("the list failed");
}

void Roh_Export(benchmark::State& state) {
  const QString pfad = bestand().dir.filePath(QStringLiteral("roh.dat"));
  for (auto _ : state)
    if (!Roh(Ziel_Export, pfad)) state.SkipWithError("the list failed");
}

void Rahmen_PDF(benchmark::State& state) {
  test::Anwendung();
  Druck_in_PDF_umleiten(bestand().dir.filePath(QStringLiteral("Teilnehmer.pdf")));
  for (auto _ : state) {
    if (Liste_Teilnehmer(Ziel_Drucker, bestand().abfrage, {}) != Listenergebnis::Ausgegeben)
      state.SkipWithError("the list failed");
    state.counters["Seiten"] = G.Seitenzaehler;
  }
  Druck_in_PDF_umleiten({});
}

void Roh_PDF(benchmark::State& state) {
  test::Anwendung();
  Druck_in_PDF_umleiten(bestand().dir.filePath(QStringLiteral("roh.pdf")));
  for (auto _ : state) {
    if (!Roh(Ziel_Drucker, {})) state.SkipWithError("the list failed");
    state.counters["Seiten"] = G.Seitenzaehler;
  }
  Druck_in_PDF_umleiten({});
}

void Vorschau(benchmark::State& state, const Listenabfrage& abfrage) {
  test::Anwendung();
  // The preview's note that it keeps only its first pages is answered at once.
  Meldungsantworter_setzen([](const QString&, int, const QString&) { return int{AntwortOK}; });
  for (auto _ : state) {
    G.Seitenzaehler = 0;
    if (Liste_Teilnehmer(Ziel_Anzeige, abfrage, {}) != Listenergebnis::Ausgegeben)
      state.SkipWithError("the list failed");
    state.counters["Seiten"] = G.Seitenzaehler;
    Vorschauseiten_freigeben();
  }
}

void Vorschau_lang(benchmark::State& state) { Vorschau(state, bestand().abfrage); }

// Only as many participants as fill the preview's pages.
void Vorschau_seitenvoll(benchmark::State& state) {
  static const Listenabfrage kurz = [] {
    test::Anwendung();
    Listenabfrage a = bestand().abfrage;
    const QString sql = a.sql.trimmed();
    Druck_in_PDF_umleiten(bestand().dir.filePath(QStringLiteral("probe.pdf")));
    a.sql = (sql.endsWith(u';') ? sql.chopped(1) : sql) + QStringLiteral(" limit 1000;");
    G.Seitenzaehler = 0;
    Liste_Teilnehmer(Ziel_Drucker, a, {});
    Druck_in_PDF_umleiten({});
    const int je_seite = 1000 / std::max(1, G.Seitenzaehler);
    a.sql = (sql.endsWith(u';') ? sql.chopped(1) : sql) +
            QStringLiteral(" limit %1;").arg(je_seite * Anzeige_Seitenplaetze);
    return a;
  }();
  Vorschau(state, kurz);
}

} // namespace

BENCHMARK(Vorschau_seitenvoll)->Unit(benchmark::kMillisecond);
BENCHMARK(Vorschau_lang)->Unit(benchmark::kMillisecond);
BENCHMARK(Roh_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(Rahmen_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(Roh_PDF)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Rahmen_PDF)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();

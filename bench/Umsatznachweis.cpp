// The turnover proof over 500,000 bookings of 5,000 participants in one year, against the
// bare aggregate query that any such list needs at least (sums per participant and booking
// type). Besides: the same list made the plain way, every booking read in the list's order
// and added up while walking, to show what summing in the database saves.
#include "billing/FinanzDrucken.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "install/Anlage.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

using namespace velkaro;

namespace {
constexpr const char* Passwort = "Bench";
constexpr int Buchungen = 500000;
constexpr int Teilnehmer = 5000;

struct Bestand {
  QTemporaryDir dir;
  Finanzlistenparameter p{};
  Bestand() {
    G.Datenbankpfad = dir.filePath(QStringLiteral("velkaro.mdb"));
    G.Datenbankpasswort = QString::fromLatin1(Passwort);
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Benutzername = QStringLiteral("BENCH");
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    G.Einrichtungsnamen[0][1] = QStringLiteral("Volkshochschule Musterstadt");
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Datenbank& db = Hauptdatenbank();
    Transaktion t(db);
    // Names repeat, as they do: 1,000 family names over 5,000 participants.
    db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname]) "
                                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                 "select i, 'Müller-' || (i % 1000), 'Anna' || (i % 7) from n;"),
                  {Teilnehmer});
    db.ausfuehren(
        QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_kurs_id], [bch_datum], [bch_datum_def], "
                       "[bch_betrag], [bch_bu_art], [bch_text]) "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                       "select (i * 7919) % ? + 1, i % 300 + 1, '', "
                       "20240000 + (i % 12 + 1) * 100 + i % 28 + 1, i % 1000 - 500, "
                       "case i % 9 when 0 then 10 when 1 then 11 when 2 then 4 when 3 then 5 when 4 then 1 "
                       "when 5 then 2 when 6 then 3 when 7 then 6 else 7 end, 'Buchung' from n;"),
        {Buchungen, Teilnehmer});
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = (select coalesce(sum([bch_betrag]), 0) "
                                 "from [buchungen] where [bch_teilnehmer_id] = [tln_id]);"));
    t.bestaetigen();
    p[1] = Listentyp::Umsatznachweis;
    p[2] = 20240101;
    p[3] = 20241231;
  }
  std::vector<Wert> zeitraum() const { return {Wert(long(p[2])), Wert(long(p[3]))}; }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

void Aggregat(benchmark::State& state) {
  Bestand& b = bestand();
  for (auto _ : state) {
    int64_t summe = 0, zeilen = 0;
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select [bch_teilnehmer_id], [bch_bu_art], sum([bch_betrag]) from [buchungen] "
                             "where [bch_datum_def] >= ? and [bch_datum_def] <= ? "
                             "group by [bch_teilnehmer_id], [bch_bu_art];"),
              b.zeitraum());
    while (q.naechste()) {
      summe += q.zahl(2);
      ++zeilen;
    }
    benchmark::DoNotOptimize(summe);
    state.counters["Zeilen"] = double(zeilen);
  }
}

void Umsatznachweis_Export(benchmark::State& state) {
  Bestand& b = bestand();
  const QString datei = b.dir.filePath(QStringLiteral("UmsatzNachweis.dat"));
  const QString auswahl = Finanzliste_Auswahl(Listentyp::Umsatznachweis);
  for (auto _ : state) {
    int status = 0;
    G.Seitenzaehler = 0;
    Umsatznachweis_ausgeben(Ziel_Export, b.p, auswahl, status, datei);
    if (status != 0) state.SkipWithError("the list failed");
  }
}

void Umsatznachweis_PDF(benchmark::State& state) {
  test::Anwendung();
  Bestand& b = bestand();
  Druck_in_PDF_umleiten(b.dir.filePath(QStringLiteral("UmsatzNachweis.pdf")));
  const QString auswahl = Finanzliste_Auswahl(Listentyp::Umsatznachweis);
  for (auto _ : state) {
    int status = 0;
    G.Seitenzaehler = 0;
    Umsatznachweis_ausgeben(Ziel_Drucker, b.p, auswahl, status, {});
    if (status != 0) state.SkipWithError("the list failed");
    state.counters["Seiten"] = G.Seitenzaehler;
  }
  Druck_in_PDF_umleiten({});
}

// Every booking in the list's order (names, participant, booking), added up while walking.
void Buchungen_einzeln(benchmark::State& state) {
  Bestand& b = bestand();
  for (auto _ : state) {
    std::map<int64_t, int64_t> summen;
    int64_t teilnehmer = -1, zeilen = 0;
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select [teilnehmer].[tln_name], [teilnehmer].[tln_vorname], [buchungen].* "
                             "from [buchungen] left join [teilnehmer] on [buchungen].[bch_teilnehmer_id] = "
                             "[teilnehmer].[tln_id] where [bch_datum_def] >= ? and [bch_datum_def] <= ? "
                             "order by [tln_name], [tln_vorname], [bch_teilnehmer_id], [bch_id];"),
              b.zeitraum());
    while (q.naechste()) {
      const int64_t t = q.zahl("bch_teilnehmer_id");
      if (t != teilnehmer) {
        teilnehmer = t;
        ++zeilen;
      }
      summen[q.zahl("bch_bu_art")] += q.zahl("bch_betrag");
    }
    benchmark::DoNotOptimize(summen);
    state.counters["Zeilen"] = double(zeilen);
  }
}

} // namespace

BENCHMARK(Aggregat)->Unit(benchmark::kMillisecond);
BENCHMARK(Umsatznachweis_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(Umsatznachweis_PDF)->Unit(benchmark::kMillisecond);
BENCHMARK(Buchungen_einzeln)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

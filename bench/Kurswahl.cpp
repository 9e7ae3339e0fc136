// The course overview opened and filled with 20,000 courses of 300 groups, against
// the same list made on the bare engine and a plain tree.
#include "Kursstruktur.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "courses/Kursabfrage.h"
#include "courses/Kurswahl.h"
#include "install/Anlage.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QStyle>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include "bench/Nachweis.h"
#include "bench/Rohverbindung.h"

#include <array>
#include <memory>

using namespace velkaro;

namespace {
constexpr int Kurse = 20000, Klassen = 30, Gruppen_je_Klasse = 10, Dozenten = 60;

struct Bestand {
  QTemporaryDir dir;
  Bestand() {
    G.Einrichtungsordner = dir.path() + u'/';
    G.Datenbankpfad = G.Einrichtungsordner + QStringLiteral("velkaro.mdb");
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Berechtigungen[0] = 1;
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Datenbank& db = Hauptdatenbank();
    Transaktion t(db);
    const std::vector<int64_t> gruppen = bench::Kursstruktur_anlegen(db, Klassen, Gruppen_je_Klasse);
    for (int d = 0; d < Dozenten; ++d)
      db.einfuegen("insert into [dozent] ([doz_name], [doz_vorname]) values (?, ?);",
                   {QStringLiteral("Dozent-%1").arg(d), QStringLiteral("Vorname")});
    // Every course begins within the year, so the opening lists all of them.
    for (int i = 0; i < Kurse; ++i) {
      const int monat = 1 + i % 12, tag = 1 + i % 28;
      const int beginn = 20260000 + monat * 100 + tag;
      db.einfuegen("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_kursart_id], [kur_dozent_id], "
                   "[kur_beginndatum], [kur_beginndatum_def], [kur_endedatum_def]) values (?, ?, ?, ?, ?, ?, ?);",
                   {QStringLiteral("26-%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Kurs Nummer %1").arg(i),
                    Wert(static_cast<long long>(gruppen[static_cast<size_t>(i) % gruppen.size()])), 1 + i % Dozenten,
                    QStringLiteral("%1.%2.2026").arg(tag, 2, 10, QLatin1Char('0')).arg(monat, 2, 10, QLatin1Char('0')),
                    beginn, beginn + 100});
    }
    t.bestaetigen();
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

// The filters of the first opening: courses that begin within the year.
Filter_Termin jahr() {
  Filter_Termin t{};
  t[3] = 20260101;
  t[4] = 20261231;
  return t;
}

// The bare side of the list: the same query on a bare connection, the rows into the
// same texts in the order the list first shows, one item per row
// that shows its row's texts, all added to a plain tree of four columns.
class Roheintrag : public QTreeWidgetItem {
public:
  explicit Roheintrag(std::array<QString, 4> t, int64_t id, const QIcon& bild)
      : QTreeWidgetItem(UserType), t_(std::move(t)), id_(id), bild_(bild) {}
  QVariant data(int spalte, int rolle) const override {
    if ((rolle == Qt::DisplayRole || rolle == Qt::EditRole) && spalte >= 0 && spalte < 4) return t_[size_t(spalte)];
    if (spalte == 0 && rolle == Qt::DecorationRole) return bild_;
    if (spalte == 0 && rolle == Qt::UserRole) return QString::number(id_);
    return QTreeWidgetItem::data(spalte, rolle);
  }

private:
  std::array<QString, 4> t_;
  int64_t id_;
  QIcon bild_;
};

// Every course of the year is listed.
void Kurse_nachweisen(benchmark::State& state) {
  bench::Nachweis_Anzahl(state, int64_t(state.counters["Kurse"]), Kurse, "Kurse in der Liste");
}

void Liste_fuellen_roh(benchmark::State& state) {
  bestand();
  bench::Rohverbindung roh(G.Datenbankpfad, G.Datenbankpasswort);
  const Bedingung b = Kursbedingung({}, jahr());
  const QByteArray sql = Kursliste_SQL(b, 0).toUtf8(); // ordered as the list first shows it
  QTreeWidget baum;
  baum.setColumnCount(4);
  const QIcon bild = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  for (auto _ : state) {
    baum.setUpdatesEnabled(false);
    baum.clear();
    sqlite3_stmt* st = roh.vorbereiten(sql.constData());
    bench::Werte_binden(st, b.werte);
    int spalte[7];
    const char* const namen[] = {"kur_id",          "kur_nummer", "gruppe",  "kur_beginndatum",
                                 "kur_bezeichnung", "dozent",     "doz_name"};
    for (int f = 0; f < 7; ++f)
      for (int i = 0; i < sqlite3_column_count(st); ++i)
        if (qstricmp(sqlite3_column_name(st, i), namen[f]) == 0) spalte[f] = i;
    int vorname = -1;
    for (int i = 0; i < sqlite3_column_count(st); ++i)
      if (qstricmp(sqlite3_column_name(st, i), "doz_vorname") == 0) vorname = i;
    struct Zeile {
      int64_t id;
      std::array<QString, 4> t;
    };
    std::vector<Zeile> zeilen;
    const auto leer = [&](int i) { return sqlite3_column_type(st, i) == SQLITE_NULL; };
    while (sqlite3_step(st) == SQLITE_ROW) {
      Zeile z{sqlite3_column_int64(st, spalte[0]), {}};
      if (!leer(spalte[1])) z.t[0] = bench::Rohtext(st, spalte[1]);
      else if (leer(spalte[2])) z.t[0] = QStringLiteral("unb.");
      z.t[1] = leer(spalte[3]) ? QStringLiteral("o.A.") : bench::Rohtext(st, spalte[3]);
      z.t[2] = bench::Rohtext(st, spalte[4]);
      if (!leer(spalte[5])) {
        z.t[3] = bench::Rohtext(st, spalte[6]);
        if (!leer(vorname)) z.t[3] += QStringLiteral(", ") + bench::Rohtext(st, vorname);
      }
      zeilen.push_back(std::move(z));
    }
    sqlite3_finalize(st);
    QList<QTreeWidgetItem*> eintraege;
    eintraege.reserve(qsizetype(zeilen.size()));
    for (Zeile& z : zeilen) eintraege.push_back(new Roheintrag(std::move(z.t), z.id, bild));
    baum.addTopLevelItems(eintraege);
    baum.setUpdatesEnabled(true);
    state.counters["Kurse"] = baum.topLevelItemCount();
  }
  Kurse_nachweisen(state);
}

void Liste_fuellen(benchmark::State& state) {
  bestand();
  Kurswahl form;
  for (auto _ : state) {
    form.Kursliste_laden({}, jahr(), 0);
    state.counters["Kurse"] = form.ListView1->topLevelItemCount();
  }
  Kurse_nachweisen(state);
}

// Opening as the main window does it: the load step, then the activation that
// fills the list. Closing the form is not part of it.
void Uebersicht_oeffnen(benchmark::State& state) {
  bestand();
  for (auto _ : state) {
    G.Kurs_ID = 0;
    auto form = std::make_unique<Kurswahl>();
    form->aktivieren();
    state.counters["Kurse"] = form->ListView1->topLevelItemCount();
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  Kurse_nachweisen(state);
}

BENCHMARK(Liste_fuellen_roh)->Unit(benchmark::kMillisecond);
BENCHMARK(Liste_fuellen)->Unit(benchmark::kMillisecond);
BENCHMARK(Uebersicht_oeffnen)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

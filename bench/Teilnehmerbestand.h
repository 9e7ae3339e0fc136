#pragma once
// The participant stock of the list and form benchmarks: a new main database in a
// temporary folder with so many participants, written by one statement. The family
// names spread as an institution's do: 1,760 names (80 common ones, alone and with a
// suffix), a few very frequent and many rare (the k-th name is drawn with a weight
// falling as 1/sqrt(k): "Müller" about 2.4 %, most names under 0.05 %); every field a
// list shows is filled, the business phone is left empty; all pay in cash.
// With VELKARO_BENCH_VORRAT naming a folder, each stock is kept there once it is built
// (under a name that changes with the schema and the statement) and copied from there
// in later runs: a stock of 200,000 takes a while to build.
#include "core/Datenbank.h"
#include "install/Anlage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace velkaro::bench {

inline constexpr const char* Benchpasswort = "Bench";

// The family names and how they are drawn, as common table expressions for a query
// that counts its rows in n(i): zug(i, k) draws the k-th name for row i, stamm holds
// the 80 common names and endung the suffixes (k % 80 and k / 80), so that
// "stamm.name || endung.text" joined on them is the name.
inline QString Familiennamen() {
  return QStringLiteral(
            "stamm(k, name) as (values (0, 'Müller'), (1, 'Schmidt'), (2, 'Schneider'), (3, 'Fischer'), (4, 'Weber'), (5, 'Meyer'), "
            "(6, 'Wagner'), (7, 'Becker'), (8, 'Schulz'), (9, 'Hoffmann'), (10, 'Schäfer'), (11, 'Koch'), "
            "(12, 'Bauer'), (13, 'Richter'), (14, 'Klein'), (15, 'Wolf'), (16, 'Schröder'), (17, 'Neumann'), "
            "(18, 'Schwarz'), (19, 'Zimmermann'), (20, 'Braun'), (21, 'Krüger'), (22, 'Hofmann'), "
            "(23, 'Hartmann'), (24, 'Lange'), (25, 'Schmitt'), (26, 'Werner'), (27, 'Schmitz'), (28, 'Krause'), "
            "(29, 'Meier'), (30, 'Lehmann'), (31, 'Schmid'), (32, 'Schulze'), (33, 'Maier'), (34, 'Köhler'), "
            "(35, 'Herrmann'), (36, 'König'), (37, 'Walter'), (38, 'Mayer'), (39, 'Huber'), (40, 'Kaiser'), "
            "(41, 'Fuchs'), (42, 'Peters'), (43, 'Lang'), (44, 'Scholz'), (45, 'Möller'), (46, 'Weiß'), "
            "(47, 'Jung'), (48, 'Hahn'), (49, 'Schubert'), (50, 'Vogel'), (51, 'Friedrich'), (52, 'Keller'), "
            "(53, 'Günther'), (54, 'Frank'), (55, 'Berger'), (56, 'Winkler'), (57, 'Roth'), (58, 'Beck'), "
            "(59, 'Lorenz'), (60, 'Baumann'), (61, 'Franke'), (62, 'Albrecht'), (63, 'Schuster'), (64, 'Simon'), "
            "(65, 'Ludwig'), (66, 'Böhm'), (67, 'Winter'), (68, 'Kraus'), (69, 'Martin'), (70, 'Schumacher'), "
            "(71, 'Krämer'), (72, 'Vogt'), (73, 'Stein'), (74, 'Jäger'), (75, 'Otto'), (76, 'Sommer'), "
            "(77, 'Groß'), (78, 'Seidel'), (79, 'O''Brien')), "
            "endung(j, text) as (values (0, ''), (1, 'mann'), (2, 'er'), (3, 's'), (4, 'hofer'), (5, 'berg'), "
            "(6, 'bauer'), (7, 'ke'), (8, 'ner'), (9, 'dorf'), (10, 'meier'), (11, 'huber'), (12, 'ing'), "
            "(13, 'feld'), (14, 'hagen'), (15, 'brink'), (16, 'kamp'), (17, 'stedt'), (18, 'ow'), (19, 'itz'), "
            "(20, 'inger'), (21, 'haus')), "
            "zug(i, k) as (select i, ((i * 2654435761) % 1000003) * ((i * 2654435761) % 1000003) / 568183523 "
            "from n), ");
}

struct Teilnehmerbestand {
  QTemporaryDir dir;
  QString pfad = dir.filePath(QStringLiteral("velkaro.mdb"));
  explicit Teilnehmerbestand(int anzahl) {
    const QString sql = Fuellung();
    const QString vorrat = qEnvironmentVariable("VELKARO_BENCH_VORRAT");
    QString kopie;
    if (!vorrat.isEmpty()) {
      QCryptographicHash h(QCryptographicHash::Sha256);
      h.addData((Schema_Hauptdatenbank() + sql + QString::number(anzahl)).toUtf8());
      kopie = QDir(vorrat).filePath(QStringLiteral("teilnehmer-%1-%2.mdb")
                                        .arg(anzahl)
                                        .arg(QString::fromLatin1(h.result().toHex().left(16))));
      if (QFile::copy(kopie, pfad)) return;
    }
    Datenbank_anlegen(pfad, QString::fromLatin1(Benchpasswort), Schema_Hauptdatenbank());
    {
      auto db = Datenbank::oeffnen(pfad, QString::fromLatin1(Benchpasswort));
      Transaktion t(*db);
      db->ausfuehren(sql, {anzahl});
      t.bestaetigen();
    }
    if (kopie.isEmpty() || !QDir().mkpath(vorrat)) return;
    // Copied whole from a closed file, then renamed: a run cut short leaves no half stock.
    Datenbank::schliessen(pfad);
    if (QFile::copy(pfad, kopie + QStringLiteral(".neu"))) QFile::rename(kopie + QStringLiteral(".neu"), kopie);
  }

private:
  static QString Fuellung() {
    return QStringLiteral(
            "insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_anrede], [tln_strasse], [tln_plz], "
            "[tln_ort], [tln_geburtsdatum], [tln_geburtsdatum_def], [tln_intern_extern], [tln_telefon], [tln_email], "
            "[tln_zahlungsart]) "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?), ") +
            Familiennamen() +
            QStringLiteral(
            "vornamen(k, vorname) as (values (0, 'Anna'), (1, 'Meinhard'), (2, 'Jörg'), (3, 'Liam'), (4, 'Eva'), "
            "(5, 'Paul')) "
            "select zug.i, stamm.name || endung.text, vorname, case zug.i % 2 when 0 then 'Frau' else 'Herr' "
            "end, 'Hauptstraße ' || (zug.i % 300 + 1), printf('5%04d', zug.i % 10000), 'Köln', '01.02.1980', 19800201, "
            "zug.i % 2, '0221 ' || zug.i, 'a' || zug.i || '@example.org', 3 "
            "from zug join stamm on stamm.k = zug.k % 80 join endung on endung.j = zug.k / 80 "
            "join vornamen on vornamen.k = zug.i % 6;");
  }
};

} // namespace velkaro::bench

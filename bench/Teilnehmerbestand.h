#pragma once
// The participant stock of the list and form benchmarks: a new main database in a
// temporary folder with so many participants, written by one statement (100,000 in
// about a second). Family names repeat as they do (eight names with 997 numbers), every
// field a list shows is filled, the business phone is left empty.
#include "core/Datenbank.h"
#include "install/Anlage.h"

#include <QTemporaryDir>

namespace velkaro::bench {

inline constexpr const char* Benchpasswort = "Bench";

struct Teilnehmerbestand {
  QTemporaryDir dir;
  QString pfad = dir.filePath(QStringLiteral("velkaro.mdb"));
  explicit Teilnehmerbestand(int anzahl) {
    Datenbank_anlegen(pfad, QString::fromLatin1(Benchpasswort), Schema_Hauptdatenbank());
    auto db = Datenbank::oeffnen(pfad, QString::fromLatin1(Benchpasswort));
    Transaktion t(*db);
    db->ausfuehren(
        QStringLiteral(
            "insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_anrede], [tln_strasse], [tln_plz], "
            "[tln_ort], [tln_geburtsdatum], [tln_geburtsdatum_def], [tln_intern_extern], [tln_telefon], [tln_email]) "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?), "
            "namen(k, name) as (values (0, 'Meier'), (1, 'Schmidt'), (2, 'Müller'), (3, 'O''Brien'), (4, 'Becker'), "
            "(5, 'Weber'), (6, 'Wagner'), (7, 'Kaiser')), "
            "vornamen(k, vorname) as (values (0, 'Anna'), (1, 'Meinhard'), (2, 'Jörg'), (3, 'Liam'), (4, 'Eva'), "
            "(5, 'Paul')) "
            "select i, name || (i % 997), vorname, case i % 2 when 0 then 'Frau' else 'Herr' end, "
            "'Hauptstraße ' || (i % 300 + 1), '5' || (i % 10000), 'Köln', '01.02.1980', 19800201, i % 2, "
            "'0221 ' || i, 'a' || i || '@example.org' "
            "from n join namen on namen.k = i % 8 join vornamen on vornamen.k = i % 6;"),
        {anzahl});
    t.bestaetigen();
  }
};

} // namespace velkaro::bench

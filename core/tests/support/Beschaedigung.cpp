#include "core/tests/support/Beschaedigung.h"

#include "core/Datenbank.h"

#include <QFile>
#include <stdexcept>

namespace velkaro::test {

void Datenbank_fuellen(const QString& pfad, const QString& passwort) {
  {
    auto db = Datenbank::oeffnen(pfad, passwort);
    Transaktion t(*db);
    for (int i = 0; i < 3000; ++i)
      db->einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name]) values (?);"),
                    {QStringLiteral("Teilnehmer %1 aus Musterstadt").arg(i)});
    t.bestaetigen();
  }
  Datenbank::alle_schliessen();
}

void Datenbank_beschaedigen(const QString& pfad, Schaden art) {
  Datenbank::alle_schliessen();
  QFile f(pfad);
  if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("Datenbank nicht beschreibbar");
  constexpr qint64 Seite = 4096;
  if (art == Schaden::Ende_fehlt) {
    f.resize(f.size() - 3 * Seite);
  } else {
    f.seek(f.size() / 2 / Seite * Seite + 100);
    f.write(QByteArray(600, '\x5a'));
  }
}

} // namespace velkaro::test

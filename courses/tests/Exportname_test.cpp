#include "courses/Exportname.h"

#include <gtest/gtest.h>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace velkaro;

TEST(Exportdateiname, Faelle) {
  struct Fall {
    const char* praefix;
    QString nummer;
    QString datum;
    QString name;
  };
  const std::vector<Fall> faelle = {
      {Praefix_Sollstellung, QStringLiteral("24/K 07"), QStringLiteral("15.01.2024"),
       QStringLiteral("Sollstellung_24K07_20240115.dat")},
      {Praefix_Teilnehmer, QString(), QStringLiteral("26.12.2026"), QStringLiteral("Teilnehmer_0_20261226.dat")},
      {Praefix_Teilnehmer_Kurz, QStringLiteral("Über-Größe ß"), QStringLiteral("01.02.2025"),
       QStringLiteral("Teilnehmer_Kurz_ber-Gre_20250201.dat")},
      {Praefix_Teilnehmer_Kurz_Uebersicht, QStringLiteral("K 12/3a"), QStringLiteral("05.03.2024"),
       QStringLiteral("TeilnehmerKurz_K123a_20240305.dat")},
      // Only left-out characters: the prefix runs straight into "_".
      {Praefix_Sollstellung, QStringLiteral("/\\.,;:!\" \t"), QStringLiteral("15.01.2024"),
       QStringLiteral("Sollstellung__20240115.dat")},
      {Praefix_Sollstellung, QStringLiteral("K-12/3.b"), QStringLiteral("15.01.2024"),
       QStringLiteral("Sollstellung_K-123b_20240115.dat")},
      // Characters the file system takes stay, DEL and other control characters go.
      {Praefix_Teilnehmer, QStringLiteral("A*?<>|~\x7f\x01"), QStringLiteral("15.01.2024"),
       QStringLiteral("Teilnehmer_A*?<>|~_20240115.dat")},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Exportdateiname_bilden(QString::fromUtf8(f.praefix), f.nummer, f.datum), f.name) << qPrintable(f.nummer);
}

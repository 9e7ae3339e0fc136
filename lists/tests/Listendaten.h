#pragma once
// One shared installation with known contents for the list tests, and readers of what
// the lists wrote.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Abfragehilfen.h"
#include "core/tests/support/Testdaten.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>

namespace velkaro::test {

inline int64_t Buchung_anlegen(int64_t tln, int64_t betrag, const QString& text,
                               const QString& datum = QStringLiteral("01.02.2026")) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_betrag], [bch_text], [bch_datum], "
                     "[bch_bu_art]) values (?, ?, ?, ?, 2);"),
      {Wert(tln), Wert(betrag), text, datum});
}

// The lines of an export file without their CR LF ({"<fehlt>"} when there is none).
inline QStringList Exportzeilen(const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<fehlt>")};
  QString text = QString::fromLatin1(f.readAll());
  if (text.isEmpty()) return {};
  EXPECT_TRUE(text.endsWith(u"\r\n"));
  text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

// The installation with the printer going to a PDF file in a scratch folder.
class Listentest : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    pdf = ordner.filePath(QStringLiteral("liste.pdf"));
    Druck_in_PDF_umleiten(pdf);
    G.Seitenzaehler = 0;
  }
  void TearDown() override {
    Druck_in_PDF_umleiten({});
    Vorschauseiten_freigeben();
  }
  QString datei(const char* name) const { return ordner.filePath(QString::fromLatin1(name)); }

  Testinstallation installation;
  Meldungsrekorder meldungen;
  QTemporaryDir ordner;
  QString pdf;
};

} // namespace velkaro::test

#pragma once
// What the master-sheet tests share: a fresh installation printing to a PDF file, rows
// written field by field, and the printed pages read back.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Testdaten.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace velkaro::test {

inline int64_t Kursart_anlegen(const QString& name, const QString& kuerzel, int64_t klasse = 0) {
  Felder f{{"art_bezeichnung", name},
           {"art_klasse", klasse == 0 ? 1 : 0},
           {"art_zuordnung", Wert(static_cast<long long>(klasse))}};
  if (!kuerzel.isNull()) f.push_back({"art_kürzel", kuerzel});
  return einfuegen("kursart", f);
}

// Whether the texts occur in this order (each after the end of the one before).
inline ::testing::AssertionResult in_Reihenfolge(const QString& text, const QStringList& teile) {
  qsizetype ab = 0;
  for (const QString& t : teile) {
    const qsizetype i = text.indexOf(t, ab);
    if (i < 0)
      return ::testing::AssertionFailure() << "\"" << t.toStdString() << "\" fehlt nach Stelle " << ab << " in:\n"
                                           << text.toStdString();
    ab = i + t.size();
  }
  return ::testing::AssertionSuccess();
}

// "Page size: w x h pts" of the first page.
inline QSizeF PDF_Seitengroesse(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  p.waitForFinished(30000);
  static const QRegularExpression r(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
  const auto m = r.match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

class Stammblatttest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Anwendung(); }
  void SetUp() override {
    ASSERT_TRUE(ordner.isValid());
    pdf = ordner.filePath(QStringLiteral("blatt.pdf"));
    Druck_in_PDF_umleiten(pdf);
  }
  void TearDown() override { Druck_in_PDF_umleiten({}); }
  QStringList seiten() const { return PDF_Seiten(pdf); }
  QString alles() const { return seiten().join(u'\f'); }

  Testinstallation installation;
  Meldungsrekorder meldungen;
  QTemporaryDir ordner;
  QString pdf;
};

} // namespace velkaro::test

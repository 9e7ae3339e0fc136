// The manual: built from its chapters with their pictures, laid out in every new
// installation, and opened by "Datei" -> "Handbuch".
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "install/Anlage.h"
#include "shell/Fensteranmeldung.h"
#include "shell/Main.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

QString Ausgabe(const QString& programm, const QStringList& argumente) {
  QProcess p;
  p.start(programm, argumente);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray Inhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Titles and picture references of the chapter sources.
struct Quellen {
  QStringList titel;
  int bilder = 0;
};

Quellen Quellen_lesen() {
  Quellen q;
  const QDir ordner(QStringLiteral(VELKARO_QUELLORDNER "/handbuch"));
  for (const QString& name : ordner.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
    const QString text = QString::fromUtf8(Inhalt(ordner.filePath(name)));
    static const QRegularExpression titel(QStringLiteral("^#{1,2} (.+)$"), QRegularExpression::MultilineOption);
    for (auto it = titel.globalMatch(text); it.hasNext();) q.titel << it.next().captured(1);
    q.bilder += int(text.count(QStringLiteral("](bild/")));
  }
  return q;
}

TEST(Handbuch, hatJedesKapitelUndJedesBild) {
  const Quellen q = Quellen_lesen();
  ASSERT_GE(q.titel.size(), 10);
  const QString pdf = QStringLiteral(VELKARO_HANDBUCH);
  const QString info = Ausgabe(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpression seiten(QStringLiteral("Pages:\\s+(\\d+)"));
  const auto m = seiten.match(info);
  ASSERT_TRUE(m.hasMatch()) << info.toStdString();
  EXPECT_GE(m.captured(1).toInt(), 12);
  EXPECT_TRUE(info.contains(QStringLiteral("595 x 842"))) << "A4";
  // Line breaks inside a title count as blanks.
  const QString text = Ausgabe(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
  for (const QString& t : q.titel) EXPECT_TRUE(text.contains(t.simplified())) << t.toStdString();
  // One image a picture reference (the header line of the list does not count).
  const QStringList bilder =
      Ausgabe(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(bilder.size() - 2, q.bilder);
}

TEST(Handbuch, liegtInJederNeuenInstallation) {
  QTemporaryDir ordner;
  const QString ziel = ordner.filePath(QStringLiteral("inst"));
  QProcess p;
  p.start(QStringLiteral(VELKARO_EINRICHTEN), {ziel});
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QByteArray gebaut = Inhalt(QStringLiteral(VELKARO_HANDBUCH));
  ASSERT_FALSE(gebaut.isEmpty());
  EXPECT_EQ(Inhalt(ziel + QStringLiteral("/handbuch/handbuch.pdf")), gebaut);
}

TEST(Handbuch, derMenuepunktOeffnetEs) {
  test::Testanwendung();
  Fenster_anmelden();
  test::Testinstallation inst;
  Handbuch_einlegen(inst.programmordner(), QStringLiteral(VELKARO_HANDBUCH));
  test::Meldungsrekorder rekorder;
  test::Aussenrekorder aussen;
  Main haupt;
  haupt.Menue_Berechtigung(5, 1);
  haupt.Menue_aktiv();
  haupt.Element(QStringLiteral("MDatei(3)"))->trigger();
  ASSERT_EQ(aussen.auftraege().size(), 1u);
  const QString pfad = aussen.auftraege().front().ziel;
  EXPECT_EQ(QFileInfo(pfad).canonicalFilePath(),
            QFileInfo(inst.programmordner() + QStringLiteral("/handbuch/handbuch.pdf")).canonicalFilePath());
  EXPECT_EQ(Inhalt(pfad), Inhalt(QStringLiteral(VELKARO_HANDBUCH)));
  EXPECT_TRUE(rekorder.texte().isEmpty()) << rekorder.texte().join(u'|').toStdString();
}

} // namespace

// A file written into a shared folder takes its place by a rename: a link that a
// colleague plants at its name, before or during the write, is replaced and never
// written through; what one user makes for himself is his alone.
#include "core/Textdatei.h"
#include "core/tests/support/Testinstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace velkaro;

namespace {

QByteArray lesen(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

void anlegen(const QString& pfad, const QByteArray& inhalt, mode_t rechte) {
  QFile f(pfad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(inhalt);
  f.close();
  ASSERT_EQ(::chmod(QFile::encodeName(pfad).constData(), rechte), 0);
}

void verlinken(const QString& ziel, const QString& name) {
  QFile::remove(name);
  ASSERT_EQ(::symlink(QFile::encodeName(ziel).constData(), QFile::encodeName(name).constData()), 0);
}

// The only scratch file standing beside the target, empty when none.
QString arbeitsdatei(const QString& ordner) {
  const QStringList namen = QDir(ordner).entryList({QStringLiteral("*.new")}, QDir::Files | QDir::System);
  return namen.size() == 1 ? ordner + u'/' + namen[0] : QString();
}

class Dateiersatz_Test : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(geteilt_.isValid() && fremd_.isValid());
    test::Geteilter_Ordner(geteilt_.path());
    ziel_ = geteilt_.filePath(QStringLiteral("Brief_17.pdf"));
    opfer_ = fremd_.filePath(QStringLiteral("eigenes.txt"));
    anlegen(opfer_, "meins", 0640);
  }
  // The colleague's bait is left as it was, and the target holds the new content
  // under a name of its own, with the rights given.
  void unberuehrt_und_geschrieben(const QByteArray& inhalt, int rechte) {
    EXPECT_EQ(lesen(opfer_), QByteArray("meins"));
    EXPECT_EQ(test::Rechte(opfer_), 0640);
    EXPECT_FALSE(QFileInfo(ziel_).isSymLink());
    EXPECT_EQ(lesen(ziel_), inhalt);
    EXPECT_EQ(test::Rechte(ziel_), rechte);
    EXPECT_EQ(arbeitsdatei(geteilt_.path()), QString());
  }

  QTemporaryDir geteilt_, fremd_;
  QString ziel_, opfer_;
};

TEST_F(Dateiersatz_Test, RechteFuerDieGruppeOderNurDenBesitzer) {
  ::umask(022);
  for (const auto& [rechte, modus] : {std::pair{Dateirechte::Gruppe, 0660}, std::pair{Dateirechte::Besitzer, 0600}}) {
    SCOPED_TRACE(modus);
    Datei_atomar_schreiben(ziel_, QByteArray("neu"), rechte);
    unberuehrt_und_geschrieben("neu", modus);
    // An existing file of the other kind takes the new one's rights.
    Datei_atomar_kopieren(opfer_, ziel_, rechte);
    EXPECT_EQ(test::Rechte(ziel_), modus);
  }
}

TEST_F(Dateiersatz_Test, EinVorherGelegterLinkWirdErsetztNichtBeschrieben) {
  for (const QString& link_ziel : {opfer_, fremd_.filePath(QStringLiteral("gibt-es-noch-nicht"))}) {
    SCOPED_TRACE(link_ziel.toStdString());
    verlinken(link_ziel, ziel_);
    Datei_atomar_schreiben(ziel_, QByteArray("Brief"), Dateirechte::Besitzer);
    unberuehrt_und_geschrieben("Brief", 0600);
    EXPECT_FALSE(QFileInfo::exists(fremd_.filePath(QStringLiteral("gibt-es-noch-nicht"))));
  }
}

TEST_F(Dateiersatz_Test, EinWaehrendDesSchreibensGelegterLinkWirdErsetzt) {
  anlegen(ziel_, "alt", 0600);
  Datei_atomar_schreiben(
      ziel_,
      [&](int fd) {
        verlinken(opfer_, ziel_);
        return ::write(fd, "neu", 3) == 3;
      },
      Dateirechte::Besitzer);
  unberuehrt_und_geschrieben("neu", 0600);
}

// A library that opens its file by name writes through the scratch file's descriptor:
// a link put in place of the scratch file leads nowhere, and nothing is set in place.
TEST_F(Dateiersatz_Test, EinLinkAnStelleDerArbeitsdateiFuehrtNirgendwohin) {
  anlegen(ziel_, "alt", 0600);
  {
    Dateiersatz ersatz(ziel_, Dateirechte::Besitzer);
    const QString arbeit = arbeitsdatei(geteilt_.path());
    ASSERT_FALSE(arbeit.isEmpty());
    EXPECT_EQ(test::Rechte(arbeit), 0600);
    ASSERT_TRUE(QFile::rename(arbeit, geteilt_.filePath(QStringLiteral("weggelegt"))));
    verlinken(opfer_, arbeit);
    std::FILE* f = std::fopen(QFile::encodeName(ersatz.Schreibname()).constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Brief", f);
    std::fclose(f);
    EXPECT_EQ(lesen(opfer_), QByteArray("meins"));
    EXPECT_EQ(lesen(geteilt_.filePath(QStringLiteral("weggelegt"))), QByteArray("Brief"));
    EXPECT_THROW(ersatz.einsetzen(), DateiFehler);
  }
  EXPECT_EQ(lesen(opfer_), QByteArray("meins"));
  EXPECT_EQ(lesen(ziel_), QByteArray("alt"));
}

TEST_F(Dateiersatz_Test, OhneEinsetzenBleibtDieAlteDateiUndKeineArbeitsdatei) {
  anlegen(ziel_, "alt", 0600);
  {
    Dateiersatz ersatz(ziel_, Dateirechte::Besitzer);
    ASSERT_EQ(::write(ersatz.fd(), "halb", 4), 4);
  }
  EXPECT_EQ(lesen(ziel_), QByteArray("alt"));
  EXPECT_EQ(arbeitsdatei(geteilt_.path()), QString());
  EXPECT_THROW(Datei_atomar_schreiben(ziel_, [](int) { return false; }), DateiFehler);
  EXPECT_EQ(lesen(ziel_), QByteArray("alt"));
  EXPECT_EQ(arbeitsdatei(geteilt_.path()), QString());
}

TEST_F(Dateiersatz_Test, UmbenennenOhneErsetzenNimmtKeinenBelegtenNamen) {
  const QString von = geteilt_.filePath(QStringLiteral("SEPA.XML.entsteht"));
  for (const QString& belegt : {opfer_, fremd_.filePath(QStringLiteral("gibt-es-noch-nicht"))}) {
    anlegen(von, "bank", 0600);
    verlinken(belegt, ziel_);
    EXPECT_FALSE(Datei_umbenennen_ohne_Ersetzen(von, ziel_));
    EXPECT_TRUE(QFileInfo(ziel_).isSymLink());
    EXPECT_EQ(lesen(opfer_), QByteArray("meins"));
  }
  QFile::remove(ziel_);
  EXPECT_TRUE(Datei_umbenennen_ohne_Ersetzen(von, ziel_));
  EXPECT_EQ(lesen(ziel_), QByteArray("bank"));
  EXPECT_FALSE(QFileInfo::exists(von));
}

} // namespace

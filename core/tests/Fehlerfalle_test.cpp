#include "core/Fehlerfalle.h"
#include "core/Fehler.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace velkaro;

namespace {
struct Meldungen_aufzeichnen {
  std::vector<QString> texte;
  Meldungen_aufzeichnen() {
    Meldungsantworter_setzen([this](const QString& text, int, const QString&) {
      texte.push_back(text);
      return 1;
    });
  }
  ~Meldungen_aufzeichnen() { Meldungsantworter_setzen({}); }
};

class Werfer : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::out_of_range("slot 9 of 4");
    return QObject::event(e);
  }
};
} // namespace

// Core's own errors and every other exception end in a German message, whichever
// way the handler was reached: the handler's trap, or the guard of the event loop.
TEST(Fehlerfalle, JedeAusnahmeEndetInEinerMeldung) {
  test::Testanwendung();
  Meldungen_aufzeichnen m;
  EXPECT_FALSE(Fehler_melden([] { throw Fehler(QStringLiteral("Datei fehlt.")); }));
  EXPECT_FALSE(Fehler_melden([] { throw std::out_of_range("vector::at"); }));
  EXPECT_TRUE(Fehler_melden([] {}));
  ASSERT_EQ(m.texte.size(), 2u);
  EXPECT_EQ(m.texte[0], QStringLiteral("Datei fehlt."));
  EXPECT_TRUE(m.texte[1].startsWith(QStringLiteral("Die Aktion wurde wegen eines unerwarteten Programmfehlers")));
  EXPECT_TRUE(m.texte[1].contains(QStringLiteral("vector::at")));
}

TEST(Fehlerfalle, DieAnwendungFaengtWasKeinHandlerFing) {
  test::Testanwendung();
  Meldungen_aufzeichnen m;
  Werfer w;
  QEvent e(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&w, &e));

  // A slot without a trap, reached by a click and by a timer in the event loop.
  QPushButton knopf;
  QObject::connect(&knopf, &QPushButton::clicked, [] { throw std::out_of_range("Tabellenslot"); });
  QTest::mouseClick(&knopf, Qt::LeftButton);
  bool gelaufen = false;
  QTimer::singleShot(0, [&] {
    gelaufen = true;
    throw Fehler(QStringLiteral("Die Datei ist gesperrt."));
  });
  QTest::qWait(50);
  EXPECT_TRUE(gelaufen);
  ASSERT_EQ(m.texte.size(), 3u);
  EXPECT_TRUE(m.texte[0].contains(QStringLiteral("slot 9 of 4")));
  EXPECT_TRUE(m.texte[1].contains(QStringLiteral("Tabellenslot")));
  EXPECT_EQ(m.texte[2], QStringLiteral("Die Datei ist gesperrt."));
}

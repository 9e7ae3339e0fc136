// The menu command table against the built main window: every entry is an item of
// the menus, every item of the menus an entry, and every command a click reaches
// does something, whichever menu or icon it sits on.
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Fensteranmeldung.h"
#include "shell/Main.h"
#include "shell/Menuestatus.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

QString Name(const Menue& m, const Menuepunkt& p) { return Elementname(QString::fromUtf8(m.feld), p.index); }

TEST(Befehlstabelle, TabelleUndGebauteMenuesStimmenUeberein) {
  test::Testanwendung();
  test::Testinstallation inst;
  Main haupt;
  QSet<QString> eintraege;
  QSet<int> ziele;
  for (const Menue& m : Menuetabelle()) {
    for (const Menuepunkt& p : m.punkte) {
      const QString name = Name(m, p);
      eintraege.insert(name);
      QAction* aktion = haupt.Element(name);
      ASSERT_NE(aktion, nullptr) << name.toStdString();
      // Separators and sub-menu headers run nothing; every other item shown runs a command.
      const bool trenner = QLatin1String(p.text) == QLatin1String("-");
      EXPECT_EQ(aktion->isSeparator(), trenner) << name.toStdString();
      EXPECT_EQ(aktion->menu() != nullptr, *p.untermenue != 0) << name.toStdString();
      if (!trenner) {
        EXPECT_EQ(aktion->text(), QString::fromUtf8(p.text)) << name.toStdString();
      }
      const bool befehl = p.befehl.ziel != Befehlsziel::Keins;
      EXPECT_EQ(befehl, !trenner && !*p.untermenue && p.sichtbar) << name.toStdString();
      EXPECT_EQ(Menuebefehl(QString::fromUtf8(m.feld), p.index), befehl ? &p : nullptr) << name.toStdString();
      if (befehl) ziele.insert(static_cast<int>(p.befehl.ziel));
    }
  }
  // No item of the built menus lacks an entry.
  int items = 0;
  for (QAction* aktion : haupt.findChildren<QAction*>()) {
    const QString name = aktion->objectName();
    if (!name.startsWith(u'M') || !name.endsWith(u')')) continue;
    ++items;
    EXPECT_TRUE(eintraege.contains(name)) << name.toStdString();
  }
  EXPECT_EQ(items, eintraege.size());
  // Every window and step has its item, and every icon offers an item's command.
  for (int z = static_cast<int>(Befehlsziel::Keins) + 1; z <= static_cast<int>(Befehlsziel::Datenbankwerkzeuge); ++z)
    EXPECT_TRUE(ziele.contains(z)) << z;
  for (const Symbol& s : Symboltabelle())
    EXPECT_NE(Menuebefehl(QString::fromUtf8(s.feld), s.menuepunkt), nullptr) << s.name;
}

// An icon is seen where its item is: one rule for both. Only the eye icon has a rule
// of its own: it goes with the database menu, its item is level 1's.
TEST(Befehlstabelle, SymbolFolgtDerRegelSeinesMenuepunkts) {
  const auto regeln = Sichtregeln();
  auto regel = [&](const QString& element) {
    for (const Sichtelement& e : regeln)
      if (e.element == element) return e.regel;
    return Sichtregel{};
  };
  QStringList eigene;
  for (const Symbol& s : Symboltabelle()) {
    const Sichtregel punkt = regel(Elementname(QString::fromUtf8(s.feld), s.menuepunkt));
    const Sichtregel symbol = regel(Elementname(QStringLiteral("Picture1"), s.index));
    if (s.regel.art != Sichtregel::Keine) eigene << QString::fromUtf8(s.name);
    const Sichtregel erwartet = s.regel.art != Sichtregel::Keine ? s.regel : punkt;
    for (int ebene = 0; ebene <= 5; ++ebene)
      for (int nummer : {0, 1})
        EXPECT_EQ(Sichtbar(symbol, ebene, nummer), Sichtbar(erwartet, ebene, nummer)) << s.name << " " << ebene;
  }
  EXPECT_EQ(eigene, QStringList{QStringLiteral("eye")});
}

// Each command of the table, clicked, opens a window, asks, tells or starts an outside
// program; an item without one does nothing.
TEST(Befehlstabelle, JederBefehlWirdAusgefuehrt) {
  test::Testanwendung();
  Fenster_anmelden();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  test::Aussenrekorder aussen;
  G.Berechtigungen[0] = 1;
  G.Berechtigungen[1] = 1;
  Main haupt;
  haupt.Menue_Berechtigung(1, 1);
  haupt.Menue_aktiv();
  auto klicken = [&](const Menue& m, const Menuepunkt& p) {
    int fenster = 0;
    Modalanzeiger_setzen([&](QDialog&) {
      ++fenster;
      return int(QDialog::Rejected);
    });
    const qsizetype meldungen = rekorder.texte().size();
    const size_t auftraege = aussen.auftraege().size();
    rekorder.antworten({AntwortNein});
    haupt.Menue_Click(QString::fromUtf8(m.feld), p.index);
    Modalanzeiger_setzen({});
    return fenster > 0 || rekorder.texte().size() > meldungen || aussen.auftraege().size() > auftraege;
  };
  // The user change signs off and ends with the sign-on cancelled: it comes last.
  const Menue* wechselmenue = nullptr;
  const Menuepunkt* wechsel = nullptr;
  for (const Menue& m : Menuetabelle()) {
    for (const Menuepunkt& p : m.punkte) {
      if (p.befehl.ziel == Befehlsziel::Benutzerwechsel) {
        wechselmenue = &m;
        wechsel = &p;
        continue;
      }
      const std::string name = Name(m, p).toStdString();
      EXPECT_EQ(klicken(m, p), p.befehl.ziel != Befehlsziel::Keins) << name;
      EXPECT_FALSE(haupt.beendet()) << name;
      EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Datei"))->isEnabled()) << name;
    }
  }
  ASSERT_NE(wechsel, nullptr);
  EXPECT_TRUE(klicken(*wechselmenue, *wechsel));
}

} // namespace

/*
 * Loads Qt's German translations and checks them on two pieces of Qt's own interface, an open file
 * chooser and the context menu of a line edit. The texts are read from the live widgets, so a
 * missing or unloaded translation shows up as English.
 */
#include "core/Meldungen.h"
#include "core/Uebersetzungen.h"
#include "core/tests/support/Testinstallation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace velkaro;

namespace {
// Every visible text of a window: labels, buttons and menu entries.
QStringList texte(const QWidget& w) {
  // findChildren also searches nested widgets, so texts deep inside the layout are found.
  QStringList t;
  for (const auto* l : w.findChildren<QLabel*>()) t << l->text();
  for (const auto* b : w.findChildren<QAbstractButton*>()) t << b->text();
  return t;
}
} // namespace

TEST(Uebersetzungen, DateiwahlUndKontextmenueSprechenDeutsch) {
  test::Testanwendung();
  ASSERT_TRUE(Qt_Uebersetzungen_laden()) << "Qt's German translations are not installed";

  // The program's own chooser, shown for real and read while it is open.
  QStringList dialog;
  // Must be queued before Datei_waehlen blocks. It fires in the chooser's event loop, reads the
  // texts and rejects the dialog, which lets the call return.
  QTimer::singleShot(0, [&dialog] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      dialog = texte(*d);
      d->reject();
    }
  });
  Datei_waehlen(Eingabeart::DateiOeffnen, QStringLiteral("Vorlage wählen"), QDir::tempPath());
  EXPECT_TRUE(dialog.contains(QStringLiteral("Suchen in:"))) << dialog.join(u'|').toStdString();
  EXPECT_TRUE(dialog.contains(QStringLiteral("Abbrechen"))) << dialog.join(u'|').toStdString();
  EXPECT_FALSE(dialog.contains(QStringLiteral("Look in:")));

  QLineEdit feld;
  // The caller owns this menu. Declared after feld, it is deleted before it.
  std::unique_ptr<QMenu> menue(feld.createStandardContextMenu());
  QStringList eintraege;
  // Qt may append the shortcut after a tab; only the part before it is compared.
  for (const auto* a : menue->actions()) eintraege << a->text().section(u'\t', 0, 0);
  EXPECT_TRUE(eintraege.contains(QStringLiteral("&Rückgängig"))) << eintraege.join(u'|').toStdString();
  EXPECT_TRUE(eintraege.contains(QStringLiteral("Alles auswählen"))) << eintraege.join(u'|').toStdString();
}

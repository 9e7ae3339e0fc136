#pragma once
// What the course form's tests share: a demo installation, recorded messages and a
// way to find the form's controls by their names.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/tests/support/Testinstallation.h"
#include "courses/Kursbearbeitung.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace velkaro::test {

// The item of a list with that text in its first column, selected, and its picture.
inline QTreeWidgetItem* eintrag(QTreeWidget* liste, const QString& text) {
  for (int i = 0; i < liste->topLevelItemCount(); ++i)
    if (liste->topLevelItem(i)->text(0) == text) return liste->topLevelItem(i);
  ADD_FAILURE() << qPrintable(text);
  return nullptr;
}
inline void waehlen(QTreeWidget* liste, const QString& text) {
  liste->clearSelection();
  if (auto* e = eintrag(liste, text)) e->setSelected(true);
}
inline int bild(QTreeWidgetItem* e) { return e->data(0, BildRolle).toInt(); }

class Kursformulartest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Testanwendung(); }
  void SetUp() override { G.Berechtigungen[0] = 1; }

  // The form opened as the main menu or the overview opens it.
  std::unique_ptr<Kursbearbeitung> oeffnen(int64_t kurs_id, int aufrufmodus = 0) {
    G.Kurs_ID = kurs_id;
    G.Aufrufmodus_Kurs = aufrufmodus;
    auto f = std::make_unique<Kursbearbeitung>();
    EXPECT_TRUE(f->aktivieren());
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
  }
  static QLineEdit* text(Kursbearbeitung& f, const char* name) {
    auto* t = f.findChild<QLineEdit*>(QString::fromUtf8(name));
    EXPECT_TRUE(t) << name;
    return t;
  }
  static QWidget* element(Kursbearbeitung& f, const char* name) {
    auto* w = f.findChild<QWidget*>(QString::fromUtf8(name));
    EXPECT_TRUE(w) << name;
    return w;
  }
  static QString fokus(Kursbearbeitung& f) { return f.focusWidget() ? f.focusWidget()->objectName() : QString(); }
  // One stored field of a course as text.
  static QString gespeichert(int64_t kur_id, const char* feld) {
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select [%1] from [kurse] where [kur_id] = ?;").arg(QString::fromUtf8(feld)),
              {Wert(static_cast<long long>(kur_id))});
    if (!q.naechste()) return QStringLiteral("<keine Zeile>");
    return q.istNull(0) ? QStringLiteral("<Null>") : q.text(0);
  }
  // A new course that passes the validation without a question.
  static void gueltig_ausfuellen(Kursbearbeitung& f) {
    f.Combo1->setCurrentIndex(0);
    f.Combo2->setCurrentIndex(0);
    f.textfeld(Kursfeld::Nummer)->setText(QStringLiteral("27-NEU-01"));
    f.textfeld(Kursfeld::Bezeichnung)->setText(QStringLiteral("Neuer Kurs"));
    f.textfeld(Kursfeld::Beginn)->setText(QStringLiteral("01.03.2027"));
    f.textfeld(Kursfeld::Ende)->setText(QStringLiteral("31.03.2027"));
    f.textfeld(Kursfeld::Startzeit)->setText(QStringLiteral("18:00"));
    f.textfeld(Kursfeld::Endzeit)->setText(QStringLiteral("19:30"));
    f.textfeld(Kursfeld::Sitzungen)->setText(QStringLiteral("5"));
    f.textfeld(Kursfeld::MaxTeilnehmer)->setText(QStringLiteral("12"));
    f.textfeld(Kursfeld::GebuehrExtern)->setText(QStringLiteral("95,00"));
    f.textfeld(Kursfeld::Dozentenkosten)->setText(QStringLiteral("100,00"));
  }

  Testinstallation inst{true};
  Meldungsrekorder rekorder;
};

} // namespace velkaro::test

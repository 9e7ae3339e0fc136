/*
 * These tests drive the two lock administration dialogs through real key presses and mouse clicks.
 * Each one writes a tab-separated file, opens the dialog through Modal_zeigen with a scripted walk
 * in place of the modal display, and compares list, messages and file with what is expected. The
 * walk runs while Modal_zeigen is on the stack, so the file can be checked both in the middle and
 * after closing. A separate test without any window pins the mapping between area numbers, texts
 * and abbreviations.
 */
#include "core/Benutzersperren.h"
#include "core/Global.h"
#include "core/Netzwerksperren.h"
#include "core/Textdatei.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must sit in the
// namespace of the Qt types, which these macros open if Qt was built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* o) { *o << l.join(u'|').toStdString(); }
QT_END_NAMESPACE

namespace {
// Reads all columns of a top-level row. Row i must exist, as topLevelItem gives null otherwise;
// the tests therefore assert the row count first.
QStringList zeile(const QTreeWidget* l, int i) {
  QStringList z;
  for (int s = 0; s < l->columnCount(); ++s) z << l->topLevelItem(i)->text(s);
  return z;
}

// A file that cannot be read looks like an empty one here, so a comparison with expected lines
// fails instead of crashing.
QStringList datei(const QString& pfad) { return Ansi_Zeilen_lesen(pfad).value_or(QStringList()); }

// Moves the selection to row i with the keyboard, as the user does.
void zeile_waehlen(QTreeWidget* l, int i) {
  // Home makes the target independent of where the current row was left by a deletion; row 0 needs
  // no Down key at all.
  l->setFocus();
  QTest::keyClick(l, Qt::Key_Home);
  for (int k = 0; k < i; ++k) QTest::keyClick(l, Qt::Key_Down);
}

// Replaces the modal display for as long as the object lives; the destructor puts an empty handler
// back so that the script, with its references to test locals, is not called later.
class Fensterfuehrung {
public:
  explicit Fensterfuehrung(std::function<void(QDialog&)> schritte) {
    // The steps are captured by copy because the handler is called long after the constructor has
    // returned. They run synchronously on the shown dialog, and its result afterwards becomes the
    // result of Modal_zeigen.
    Modalanzeiger_setzen([schritte](QDialog& d) {
      d.show();
      schritte(d);
      return d.result();
    });
  }
  ~Fensterfuehrung() { Modalanzeiger_setzen({}); }
};
} // namespace

// The members are built in this order, the application first, and destroyed in reverse.
class Verwaltung : public ::testing::Test {
protected:
  QApplication& anwendung = test::Testanwendung();
  test::Testinstallation installation;
  test::Meldungsrekorder meldungen;
};

TEST_F(Verwaltung, NetzwerksperrenEinzelnUndAlleLoeschen) {
  const QString netz = Sperrdatei();
  // Six locks, but one belongs to TESTER on PLATZ1. The lower-case tester on PLATZ9 must survive,
  // which shows that the same user on another workstation does not count as the own lock.
  Ansi_Zeilen_schreiben(netz, {QStringLiteral("[Datensatzsperren]"),
                               QStringLiteral("MEIER\t2\tPLATZ2\t5\t0\t26.12.2026\t08:01:02"),
                               QStringLiteral("MEIER\t2\tPLATZ2\t7\t12\t26.12.2026\t08:01:03"),
                               QStringLiteral("SCHULZ\t3\tPLATZ3\t-1\t-1\t26.12.2026\t08:02:00"),
                               QStringLiteral("TESTER\t1\tPLATZ1\t1\t17\t26.12.2026\t08:03:00"),
                               QStringLiteral("SCHULZ\t3\tPLATZ3\t2\t9\t26.12.2026\t08:04:00"),
                               QStringLiteral("tester\t1\tPLATZ9\t3\t4\t26.12.2026\t08:05:00")});
  Netzwerksperren fenster;
  const QString frage = QStringLiteral("Vor dem Löschen der Netzwerksperre muss Velkaro an dem betreffenden "
                                       "Arbeitsplatz beendet werden. Bei Löschung einer aktuellen Sperre kann es zu "
                                       "Datenkonflikten oder auch zu Datenverlusten kommen.\n\nMöchten Sie trotzdem "
                                       "die markiert Netzwerksperre löschen?");
  // ASSERT macros inside the walk leave only the lambda, which must return void for them; the
  // checks after Modal_zeigen still run.
  Fensterfuehrung fuehrung([&](QDialog& d) {
    auto* liste = d.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    auto* einzeln = d.findChild<QPushButton*>(QStringLiteral("Command2"));
    auto* alle = d.findChild<QPushButton*>(QStringLiteral("Command3"));
    // The administrator's own lock on this computer went with the activation.
    ASSERT_EQ(liste->topLevelItemCount(), 5);
    // The user number is not shown. Area 5 becomes its text, and the key 0 becomes a single blank
    // instead of an abbreviation with a number.
    EXPECT_EQ(zeile(liste, 0), QStringList({"MEIER", "Stammdaten", " ", "PLATZ2", "26.12.2026", "08:01:02"}));
    EXPECT_EQ(zeile(liste, 1)[1], QStringLiteral("Sollstellung"));
    EXPECT_EQ(zeile(liste, 1)[2], QStringLiteral("KRS 12"));
    EXPECT_EQ(zeile(liste, 2)[1], QStringLiteral("unbekannt"));
    // Area -1 has no text of its own, yet its row stays visible and can be deleted.
    EXPECT_EQ(zeile(liste, 2)[2], QStringLiteral("UBK -1"));
    EXPECT_FALSE(einzeln->isEnabled());
    EXPECT_TRUE(alle->isEnabled());

    zeile_waehlen(liste, 1);
    ASSERT_TRUE(einzeln->isEnabled());
    // Only one answer is queued, so the first click is refused and the second one runs with Yes.
    meldungen.antworten({AntwortNein});
    QTest::mouseClick(einzeln, Qt::LeftButton);
    EXPECT_EQ(liste->topLevelItemCount(), 5);
    QTest::mouseClick(einzeln, Qt::LeftButton); // answered Yes
    EXPECT_EQ(meldungen.texte(), QStringList({frage, frage}));
    EXPECT_EQ(meldungen.meldungen()[0].stil, Frage + JaNein);
    ASSERT_EQ(liste->topLevelItemCount(), 4);
    // After a deletion no row counts as chosen, so the button is locked until the next selection.
    EXPECT_FALSE(einzeln->isEnabled());

    // The whole-database row takes every lock of that holder on that workstation.
    zeile_waehlen(liste, 1);
    // With the row of area 7 gone, row 1 is SCHULZ with -1. Deleting it also takes SCHULZ's lock
    // 2/9 on PLATZ3, so four rows become two.
    EXPECT_EQ(zeile(liste, 1)[0], QStringLiteral("SCHULZ"));
    QTest::mouseClick(einzeln, Qt::LeftButton);
    EXPECT_EQ(datei(netz), QStringList({QStringLiteral("[Datensatzsperren]"),
                                        QStringLiteral("MEIER\t2\tPLATZ2\t5\t0\t26.12.2026\t08:01:02"),
                                        QStringLiteral("tester\t1\tPLATZ9\t3\t4\t26.12.2026\t08:05:00")}));
    ASSERT_EQ(liste->topLevelItemCount(), 2);

    QTest::mouseClick(alle, Qt::LeftButton);
    EXPECT_EQ(meldungen.texte().back(),
              QStringLiteral("Vor dem Löschen aller Netzwerksperren muss Velkaro an allen "
                             "Arbeitsplätzen beendet werden. Bei Löschung von aktuellen Sperren "
                             "kann es zu Datenkonflikten oder auch zu Datenverlust kommen.\n\n"
                             "Möchten Sie trotzdem alle bestehende Netzwerksperren löschen?"));
    EXPECT_EQ(liste->topLevelItemCount(), 0);
    EXPECT_FALSE(alle->isEnabled());
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
  });
  EXPECT_EQ(Modal_zeigen(fenster), QDialog::Rejected);
  // Deleting everything keeps the section header; the file is not removed or emptied completely.
  EXPECT_EQ(datei(netz), QStringList({QStringLiteral("[Datensatzsperren]")}));
}

TEST(Bereiche, TexteUndKuerzel) {
  EXPECT_EQ(Bereich_Text(5), QStringLiteral("Stammdaten"));
  EXPECT_EQ(Bereich_Text(-1), QStringLiteral("unbekannt"));
  EXPECT_EQ(Bereich_Kuerzel(9), QStringLiteral("DOZ"));
  EXPECT_EQ(Bereich_Kuerzel(4), QString());
  EXPECT_EQ(Bereich_Kuerzel(11), QStringLiteral("UBK"));
  // The round trip needs ten distinct texts; two areas sharing one would give the wrong number
  // back.
  for (int b = 1; b <= 10; ++b) EXPECT_EQ(Bereich_Code(Bereich_Text(b)), b);
  // 0 means that no area has this text. The comparison is case-sensitive, so stammdaten is not
  // found either.
  EXPECT_EQ(Bereich_Code(QStringLiteral("unbekannt")), 0);
  EXPECT_EQ(Bereich_Code(QStringLiteral("stammdaten")), 0);
}

TEST_F(Verwaltung, AnmeldungenEinzelnUndAlleLoeschen) {
  const QString login = Anmeldedatei();
  Ansi_Zeilen_schreiben(login, {QStringLiteral("[angemeldete User]"),
                                QStringLiteral("PLATZ1\tTESTER\t1\t1\t26.12.2026\t07:00:00"),
                                QStringLiteral("PLATZ2\tMEIER\t2\t3\t26.12.2026\t07:10:00"),
                                QStringLiteral("PLATZ3\tSCHULZ\t3\t5\t26.12.2026\t07:20:00")});
  Benutzersperren fenster;
  Fensterfuehrung fuehrung([&](QDialog& d) {
    auto* liste = d.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    auto* einzeln = d.findChild<QPushButton*>(QStringLiteral("Command2"));
    ASSERT_EQ(liste->topLevelItemCount(), 3);
    // The list puts the user before the workstation, the reverse of the file, and shows the fourth
    // field, here 3, but not the third, here 2.
    EXPECT_EQ(zeile(liste, 1), QStringList({"MEIER", "PLATZ2", "3", "26.12.2026", "07:10:00"}));
    EXPECT_FALSE(einzeln->isEnabled());

    // Row 0 is the own sign-on. It can be selected, but the click ends in an error message instead
    // of the question.
    zeile_waehlen(liste, 0);
    QTest::mouseClick(einzeln, Qt::LeftButton);
    EXPECT_EQ(meldungen.texte().back(),
              QStringLiteral("Die eigene Anmeldung kann nicht gelöscht werden. Aktion abgebrochen."));
    EXPECT_EQ(meldungen.meldungen().back().stil, Kritisch);
    EXPECT_EQ(liste->topLevelItemCount(), 3);

    zeile_waehlen(liste, 2);
    QTest::mouseClick(einzeln, Qt::LeftButton);
    EXPECT_EQ(meldungen.texte().back(),
              QStringLiteral("Vor dem Löschen der Benutzersperre muss Velkaro an dem betreffenden "
                             "Arbeitsplatz beendet werden. Bei Löschung einer aktuellen Anmeldung "
                             "kann es zu Datenkonflikten oder auch zu Datenverlusten kommen.\n\n"
                             "Möchten Sie trotzdem die markiert Anmeldung löschen?"));
    ASSERT_EQ(liste->topLevelItemCount(), 2);
    EXPECT_EQ(zeile(liste, 1)[0], QStringLiteral("MEIER"));

    // Deleting all spares the own sign-on, so one of the two remaining rows stays.
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
    ASSERT_EQ(liste->topLevelItemCount(), 1);
    EXPECT_EQ(zeile(liste, 0).mid(0, 3), QStringList({"TESTER", "PLATZ1", "1"}));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
  });
  EXPECT_EQ(Modal_zeigen(fenster), QDialog::Rejected);
  const QStringList danach = datei(login);
  ASSERT_EQ(danach.size(), 2);
  EXPECT_EQ(danach[0], QStringLiteral("[angemeldete User]"));
  // The comparison stops after the date and its tab, so the time of the own record is left open.
  EXPECT_TRUE(danach[1].startsWith(QStringLiteral("PLATZ1\tTESTER\t1\t1\t26.12.2026\t")));
}

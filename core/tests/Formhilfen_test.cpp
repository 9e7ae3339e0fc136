/*
 * Checks the shared form helpers on real Qt widgets, from placing and closing forms to prompts,
 * modal display, painting and the busy window. The fixture provides the main window that the
 * helpers work against and withdraws it and the picture source after each test. Prompts are
 * answered by Meldungsrekorder from a queue, in order, and modal display goes through a function
 * set with Modalanzeiger_setzen, so no test waits for a user. Sizes given to the helpers in twips
 * are expected as pixels at 15 twips each.
 */
#include "core/Fenster.h"
#include "core/Formhilfen.h"
#include "core/Eingabesteuerung.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

using namespace velkaro;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own
// namespace; the macros open that namespace if Qt was built inside one. Failures then print
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {
// A picture per number that tells the numbers apart.
QPixmap bild(int n) {
  QPixmap p(25, 17);
  // The hue moves 20 degrees per number and repeats after 18, so bild(1) and bild(19) look the
  // same. Only numbers that differ by no multiple of 18 can be told apart.
  p.fill(QColor::fromHsv((n * 20) % 360, 255, 255));
  return p;
}

// Compares pixels, since two pixmaps painted separately have different cache keys even when they
// look alike.
bool gleich(const QPixmap& a, const QPixmap& b) { return a.toImage() == b.toImage(); }
} // namespace

class Formhilfen : public ::testing::Test {
protected:
  void SetUp() override {
    haupt.setWindowIcon(QIcon(bild(1)));
    Hauptfenster_setzen(&haupt);
  }
  void TearDown() override {
    // The main window is a member of the fixture and is destroyed after this, so the global
    // pointer must be cleared first.
    Hauptfenster_setzen(nullptr);
    Befehlsbilder_setzen({});
  }
  // Members are initialised in the order of declaration: the application has to exist before the
  // screen is queried and before the first widget is built.
  QApplication& anwendung = test::Testanwendung();
  QRect schirm = QGuiApplication::primaryScreen()->geometry();
  QWidget haupt;
};

TEST_F(Formhilfen, ZentriertUeberDemHauptfensterUndBleibtAufDemSchirm) {
  // The first case is plain centring: x = 100 + 400/2 - 200/2 = 200 and y = 100 + 300/2 - 100/2 =
  // 200. In the second the centred form would start at width - 500 and stick out by 100, so it
  // moves left to width - 600. In the last the centred position is (-200, -100), which is raised
  // to (0, 0).
  struct {
    QRect haupt;
    QSize form;
    QPoint erwartet;
  } faelle[] = {
      {{100, 100, 400, 300}, {200, 100}, {200, 200}},
      // wider than the room to the right of the main window: ends at the screen's edge
      {{schirm.width() - 400, 100, 400, 300}, {600, 100}, {schirm.width() - 600, 200}},
      // larger than the screen
      {{0, 0, 400, 300}, {schirm.width() + 50, schirm.height() + 50}, {0, 0}},
      // main window partly off the screen
      {{-300, -200, 400, 300}, {200, 100}, {0, 0}},
  };
  for (const auto& f : faelle) {
    haupt.setGeometry(f.haupt);
    QDialog form;
    form.resize(f.form);
    Form_zentrieren(&form);
    EXPECT_EQ(form.pos(), f.erwartet) << f.haupt.x() << "," << f.haupt.y();
    // Equal cache keys show that the form took over the main window's icon itself, not a
    // lookalike.
    EXPECT_EQ(form.windowIcon().cacheKey(), haupt.windowIcon().cacheKey());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  }
  QDialog form;
  Form_initialisieren(&form, 9620, 5400);
  // Twips become pixels by integer division: 9620 / 15 gives 641, the remainder is dropped, and
  // 5400 / 15 gives 360.
  EXPECT_EQ(form.size(), QSize(9620 / 15, 5400 / 15));
}

void vom_Fenstersystem_schliessen(QWidget* form) {
  QCloseEvent vomSystem;
  // A close event built in code does not count as spontaneous, and QEvent has no public setter for
  // that flag; this QtTest helper sets it.
  QSpontaneKeyEvent::setSpontaneous(&vomSystem);
  QApplication::instance()->notify(form, &vomSystem); // as the window system delivers it
  QApplication::processEvents();
}

// The window manager's close presses the window's own cancel button (not a panel's
// button of the same name) and does nothing while it is disabled; Escape does nothing.
TEST_F(Formhilfen, FensterSchliesstUeberSeineKnoepfe) {
  QDialog form;
  auto* tafel = new QGroupBox(&form);
  // Created before the form's own cancel button and with the same caption, so a search through all
  // descendants would come upon this one first.
  auto* tafel_abbrechen = new QPushButton(QStringLiteral("&Abbrechen"), tafel);
  auto* schliessen = new QPushButton(QStringLiteral("&Schließen"), &form);
  auto* abbrechen = new QPushButton(QStringLiteral("&Abbrechen"), &form);
  // Picture buttons carry blanks before their text.
  Button_gestalten(abbrechen, Bild_Abbrechen, new QLabel(&form));
  auto* l = new QVBoxLayout(&form);
  for (QWidget* w : {static_cast<QWidget*>(tafel), static_cast<QWidget*>(schliessen), static_cast<QWidget*>(abbrechen)})
    l->addWidget(w);
  QStringList gedrueckt;
  QObject::connect(tafel_abbrechen, &QPushButton::clicked, [&] { gedrueckt << QStringLiteral("Tafel"); });
  QObject::connect(schliessen, &QPushButton::clicked, [&] { gedrueckt << QStringLiteral("Schließen"); });
  QObject::connect(abbrechen, &QPushButton::clicked, [&] {
    gedrueckt << QStringLiteral("Abbrechen");
    form.reject();
  });
  Schliessen_entfernen(&form);
  form.show();
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  // With the cancel button disabled the request is swallowed: it does not fall back to the close
  // button either, so the list stays empty.
  abbrechen->setEnabled(false);
  vom_Fenstersystem_schliessen(&form);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(gedrueckt, QStringList{});
  abbrechen->setEnabled(true);
  vom_Fenstersystem_schliessen(&form);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(gedrueckt, QStringList{QStringLiteral("Abbrechen")});

  // Without a cancel button its close button, without either the dialog's rejection.
  abbrechen->hide();
  form.show();
  vom_Fenstersystem_schliessen(&form);
  EXPECT_EQ(gedrueckt, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Schließen")}));
  // The close button's handler only records the click and never ends the dialog, so the form stays
  // open: closing is left to the button's handler.
  EXPECT_TRUE(form.isVisible());
  QDialog leer;
  Schliessen_entfernen(&leer);
  leer.show();
  vom_Fenstersystem_schliessen(&leer);
  EXPECT_FALSE(leer.isVisible());
}

TEST_F(Formhilfen, BildzwillingFolgtDemKnopf) {
  Befehlsbilder_setzen(bild);
  QDialog form;
  auto* knopf = new QPushButton(QStringLiteral(" &OK "), &form);
  knopf->setGeometry(10, 10, 120, 30);
  auto* picture = new QLabel(&form);
  Button_gestalten(knopf, Bild_OK, picture);
  // Blanks already around the caption are replaced by the fixed run in front. That is why the
  // second call with the same button further down leaves the text unchanged instead of indenting
  // it more.
  EXPECT_EQ(knopf->text(), QStringLiteral("       &OK"));
  ASSERT_TRUE(gleich(picture->pixmap(), bild(Bild_OK)));
  // Only the button is switched here; the label must change its picture and its own enabled state
  // without another call to Button_gestalten.
  knopf->setEnabled(false);
  EXPECT_TRUE(gleich(picture->pixmap(), bild(Bild_OK_grau)));
  EXPECT_FALSE(picture->isEnabled());
  knopf->setEnabled(true);
  EXPECT_TRUE(gleich(picture->pixmap(), bild(Bild_OK)));
  Button_gestalten(knopf, Bild_OK, picture);
  EXPECT_EQ(knopf->text(), QStringLiteral("       &OK"));

  int klicks = 0;
  QObject::connect(knopf, &QPushButton::clicked, [&] { ++klicks; });
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The click goes to the label, not the button, and must still count as a press of the button.
  QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
  EXPECT_EQ(klicks, 1);
}

TEST_F(Formhilfen, ComboAuswahl) {
  QComboBox box;
  box.addItem(QStringLiteral("Sprachen"), 7);
  box.addItem(QStringLiteral("Kurs"), 12);
  // Mode 2 selects by index, where 2 is already past the end of two entries; mode 3 by the number
  // stored with the entry, so 12 finds index 1. Modes 0 and 1 compare the text without regard to
  // case but in full: "KURS" matches, "Kur" does not. Whatever is not found clears the selection
  // to -1.
  struct {
    int modus;
    const char* text;
    int index;
    int64_t nummer;
    int erwartet;
  } faelle[] = {{2, "", 1, 0, 1},   {2, "", -1, 0, -1},   {2, "", 2, 0, -1},        {3, "", 0, 12, 1},
                {3, "", 0, 99, -1}, {1, "KURS", 0, 0, 1}, {0, "sprachen", 0, 0, 0}, {1, "Kur", 0, 0, -1}};
  for (const auto& f : faelle) {
    // Starting from entry 0 makes a cleared selection visible; the one case that expects 0 shows
    // only that the selection was kept.
    box.setCurrentIndex(0);
    Combo_auswaehlen(&box, f.modus, QString::fromUtf8(f.text), f.index, f.nummer);
    EXPECT_EQ(box.currentIndex(), f.erwartet) << f.modus << " " << f.text;
  }
}

TEST_F(Formhilfen, AbbruchNurNachFrage) {
  test::Meldungsrekorder rekorder;
  bool darf = false;
  Abbruch_bestaetigen(darf, false);
  EXPECT_TRUE(darf);
  EXPECT_TRUE(rekorder.meldungen().empty());
  rekorder.antworten({AntwortNein, AntwortJa});
  Abbruch_bestaetigen(darf, true);
  // The flag went in as true from the first call and comes back false, so a refusal overwrites it.
  EXPECT_FALSE(darf);
  Abbruch_bestaetigen(darf, true);
  EXPECT_TRUE(darf);
  ASSERT_EQ(rekorder.meldungen().size(), 2u);
  EXPECT_EQ(rekorder.meldungen()[0].text,
            QStringLiteral("Sie haben Daten erfasst, die noch nicht gespeichert sind. Möchten Sie "
                           "trotzdem abbrechen?"));
  EXPECT_EQ(rekorder.meldungen()[0].stil, Frage + JaNein);
}

TEST_F(Formhilfen, SchliessenFragtNurEinmal) {
  test::Meldungsrekorder rekorder;
  rekorder.antworten({AntwortNein, AntwortJa});
  bool bestaetigt = false;
  EXPECT_FALSE(Schliessen_bestaetigen(bestaetigt, true));
  EXPECT_FALSE(bestaetigt);
  EXPECT_TRUE(Schliessen_bestaetigen(bestaetigt, true));
  EXPECT_TRUE(bestaetigt);
  // Once confirmed, unsaved input asks no more.
  EXPECT_TRUE(Schliessen_bestaetigen(bestaetigt, true));
  // Only two answers were queued and only two questions asked: the third call returned on the flag
  // alone.
  EXPECT_EQ(rekorder.meldungen().size(), 2u);
  bool ohne = false;
  EXPECT_TRUE(Schliessen_bestaetigen(ohne, false));
  EXPECT_TRUE(ohne);
  EXPECT_EQ(rekorder.meldungen().size(), 2u);
}

TEST_F(Formhilfen, EingabenUndAuswahlGehenUeberDieNaht) {
  test::Meldungsrekorder rekorder;
  // Four answers serve five requests. A missing value is a cancelled prompt and an empty string an
  // empty entry, which Eingabe keeps apart; the last request finds the queue empty and yields an
  // empty path.
  rekorder.eingaben({QStringLiteral("Meier"), std::nullopt, QString(), QStringLiteral("/tmp/ablage")});
  EXPECT_EQ(Eingabe(QStringLiteral("Name?"), QStringLiteral("Suche"), QStringLiteral("M")), QStringLiteral("Meier"));
  EXPECT_EQ(Eingabe(QStringLiteral("Name?")), std::nullopt);
  EXPECT_EQ(Eingabe(QStringLiteral("Name?")), QString());
  // The folder comes back with a slash at its end, though the answer had none.
  EXPECT_EQ(Ordner_waehlen(QStringLiteral("Zielordner"), QStringLiteral("/tmp")), QStringLiteral("/tmp/ablage/"));
  EXPECT_EQ(Datei_waehlen(Eingabeart::DateiSpeichern, QStringLiteral("Export"), {}), QString());
  ASSERT_EQ(rekorder.anfragen().size(), 5u);
  EXPECT_EQ(rekorder.anfragen()[0].text, QStringLiteral("Name?"));
  EXPECT_EQ(rekorder.anfragen()[0].titel, QStringLiteral("Suche"));
  EXPECT_EQ(rekorder.anfragen()[0].vorgabe, QStringLiteral("M"));
  EXPECT_EQ(rekorder.anfragen()[3].art, Eingabeart::Ordner);
  EXPECT_EQ(rekorder.anfragen()[4].art, Eingabeart::DateiSpeichern);
  EXPECT_TRUE(rekorder.meldungen().empty());
}

namespace {
struct Oeffner : Aktivierbar {
  int aktivierungen = 0;
  bool aktivieren() override {
    ++aktivierungen;
    return true;
  }
};

// A form with one filtered input field; the constructor argument decides whether its activation
// step agrees to being shown.
class Kind : public QDialog, public Aktivierbar {
public:
  explicit Kind(bool zeigen) : zeigen_(zeigen) {
    auto* l = new QVBoxLayout(this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(7);
    Eingabefeld_einrichten(Text1, QStringLiteral("-32"));
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    l->addWidget(Text1);
    l->addWidget(Command1);
    connect(Command1, &QPushButton::clicked, this, [this] {
      // The text is taken before the dialog is accepted, so the value can be read once the modal
      // call has returned.
      betrag = Text1->text();
      accept();
    });
  }
  bool aktivieren() override {
    ++aktivierungen;
    // Clears the field, so activation has to happen before the user types; afterwards it would
    // wipe the input.
    Text1->clear();
    return zeigen_;
  }
  QLineEdit* Text1;
  QPushButton* Command1;
  int aktivierungen = 0;
  QString betrag;

private:
  bool zeigen_;
};
} // namespace

TEST_F(Formhilfen, ModalZeigenAktiviertKindUndDanachDenOeffner) {
  Oeffner oeffner;
  Kind kind(true);
  int gezeigt = 0;
  // Runs in place of the modal loop, the one moment at which the order can be observed: the form
  // has been activated, its opener not yet.
  Modalanzeiger_setzen([&](QDialog& d) {
    ++gezeigt;
    EXPECT_EQ(&d, &kind);
    EXPECT_EQ(kind.aktivierungen, 1);
    EXPECT_EQ(oeffner.aktivierungen, 0);
    d.show();
    auto* feld = d.findChild<QLineEdit*>(QStringLiteral("Text1"));
    QTest::keyClicks(feld, QStringLiteral("12x,5"));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    // The click runs accept() synchronously, so the result is already set without an event loop.
    return d.result();
  });
  EXPECT_EQ(Modal_zeigen(kind, &oeffner), QDialog::Accepted);
  // Of the keys "12x,5" the letter is dropped and the comma becomes a point.
  EXPECT_EQ(kind.betrag, QStringLiteral("12.5"));
  EXPECT_EQ(oeffner.aktivierungen, 1);

  Kind verschlossen(false);
  EXPECT_EQ(Modal_zeigen(verschlossen, &oeffner), QDialog::Rejected);
  // A form whose activation returns false never reaches the display function, but its opener is
  // activated all the same.
  EXPECT_EQ(gezeigt, 1);
  EXPECT_EQ(oeffner.aktivierungen, 2);
  // The function captures locals of this test, and the fixture's TearDown does not remove it.
  Modalanzeiger_setzen({});
}

TEST_F(Formhilfen, RahmenMittigImFormular) {
  QDialog form;
  form.resize(600, 400);
  QWidget rahmen(&form);
  Rahmen_zentrieren(&form, &rahmen, 3000, 1500);
  // 3000 x 1500 twips are 200 x 100 pixels, which leaves (600 - 200) / 2 = 200 and (400 - 100) / 2
  // = 150 at the sides.
  EXPECT_EQ(rahmen.geometry(), QRect(200, 150, 200, 100));
  // Less than 400 twips of room: 200 twips higher.
  Rahmen_zentrieren(&form, &rahmen, 3000, 5700);
  // 5700 twips are 380 pixels, leaving 20 pixels or 300 twips. The centred top of 10 therefore
  // rises by 200 / 15 = 13 pixels to -3.
  EXPECT_EQ(rahmen.geometry(), QRect(200, 10 - 13, 200, 380));
}

TEST_F(Formhilfen, RahmenVerdecktDieBeschriftungenDarunter) {
  // The same panel over an empty form and over a form with a caption beneath it.
  QImage bilder[2];
  for (int mit = 0; mit < 2; ++mit) {
    QDialog form;
    form.resize(600, 400);
    if (mit)
      (new QLabel(QStringLiteral("Kursgruppe Kurs Nr Bezeichnung Kurszeitraum"), &form))->setGeometry(150, 180, 300, 30);
    auto* rahmen = new QGroupBox(QStringLiteral("Teilnehmerauswahl"), &form);
    // The panel becomes 300 x 200 pixels at (150, 100), so the caption at (150, 180) lies wholly
    // beneath it.
    Rahmen_zentrieren(&form, rahmen, 4500, 3000);
    form.show();
    QApplication::processEvents();
    // Grabs the region from the form rather than from the panel, so anything shining through from
    // below would be in the picture.
    bilder[mit] = form.grab(rahmen->geometry()).toImage();
  }
  EXPECT_EQ(bilder[0], bilder[1]);
}

TEST_F(Formhilfen, FarbverlaufVonUntenNachOben) {
  // Colours are packed with red in the lowest byte, then green, then blue.
  const uint32_t oben = 160 | 191u << 8 | 255u << 16, unten = 192 | 223u << 8 | 255u << 16;
  EXPECT_EQ(Farbanteil_Rot(oben), 160);
  EXPECT_EQ(Farbanteil_Gruen(oben), 191);
  EXPECT_EQ(Farbanteil_Blau(oben), 255);
  QImage bild(20, 512, QImage::Format_ARGB32);
  bild.fill(Qt::black);
  {
    // The painter lives in its own block so that it has finished with the image before pixels are
    // read.
    QPainter maler(&bild);
    Farbverlauf(maler, bild.size(), oben, unten, 1);
  }
  const QColor u = bild.pixelColor(0, 511), o = bild.pixelColor(0, 0);
  EXPECT_NEAR(u.red(), 192, 1);
  EXPECT_NEAR(u.green(), 223, 1);
  EXPECT_NEAR(o.red(), 160, 3);
  EXPECT_NEAR(o.green(), 191, 3);
  EXPECT_EQ(o.blue(), 255);
  int stufen = 0;
  // Goes up from the second-lowest row and compares each with the one below: red may only fall or
  // stay, and both edges of a row must match.
  for (int y = 510; y >= 0; --y) {
    const QColor c = bild.pixelColor(0, y), darunter = bild.pixelColor(0, y + 1);
    ASSERT_LE(c.red(), darunter.red()) << y;
    stufen += c != darunter;
    ASSERT_EQ(bild.pixelColor(19, y), c);
  }
  // Red and green each span 32 levels, so more than 20 changes call for a gradual transition, not
  // a few broad bands.
  EXPECT_GT(stufen, 20);
}

// While a long step runs, a window in front says what is done; it goes with the step.
TEST_F(Formhilfen, ArbeitsanzeigeNenntDenSchrittSolangeErLaeuft) {
  QDialog form;
  form.show();
  {
    Arbeitsanzeige anzeige(QStringLiteral("Die E-Mails werden versandt …"));
    // The constructor is given no window, yet the label is found among the children of the form on
    // show, while being a window of its own.
    auto* l = form.findChild<QLabel*>(QStringLiteral("Arbeitsanzeige"));
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->isVisible());
    EXPECT_TRUE(l->isWindow());
    EXPECT_EQ(l->text(), QStringLiteral("Die E-Mails werden versandt …"));
    EXPECT_EQ(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::WaitCursor);
  }
  QApplication::processEvents();
  EXPECT_FALSE(form.findChild<QLabel*>(QStringLiteral("Arbeitsanzeige")));
  // No override cursor may remain, or the wait cursor would stay after the step has ended.
  EXPECT_FALSE(QGuiApplication::overrideCursor());
}

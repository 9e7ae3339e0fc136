/*
 * Builds the main window from the tables in Menuestatus and runs the session from sign-on to the
 * end of the program. Form_Load fills the shared state G and sets G.Startlauf_offen; the next
 * Form_Activate then runs Anmeldelauf, and a user change sets the same flag to run it again. Menu
 * items and icons lead to Menue_Click, which writes the presets into G and passes the target to
 * Befehl_ausfuehren. Window commands switch the menus off and come back through Form_Activate,
 * which refreshes status boxes, menus and icons. Programmende sets beendet_, which aktivieren and
 * closeEvent read.
 */
#include "shell/Main.h"

#include "billing/Buchungen.h"
#include "billing/FinanzListen.h"
#include "billing/KursSollstellung.h"
#include "debit/DATA.h"
#include "debit/Sepa_Umstellung.h"
#include "core/AussenProgramme.h"
#include "core/Benutzersperren.h"
#include "core/Datum.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Freigabe.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Netzwerksperren.h"
#include "core/Texte.h"
#include "core/Wartung.h"
#include "courses/Kursart.h"
#include "courses/Kursbearbeitung.h"
#include "courses/Kurswahl.h"
#include "integrity/Datenintegritaet.h"
#include "lists/DruckListen.h"
#include "lists/KursListen.h"
#include "lists/PersonenWahl.h"
#include "lists/WarteListe.h"
#include "persons/Dozenten.h"
#include "persons/Teilnehmer.h"
#include "registrations/Anmeldungen.h"
#include "registrations/Anmeldungen_importieren.h"
#include "shell/Datenbankwerkzeuge.h"
#include "shell/Drucker.h"
#include "shell/Einrichtungswahl.h"
#include "shell/Login.h"
#include "shell/Passwort.h"
#include "shell/Proginformation.h"
#include "shell/Stammdaten.h"
#include "shell/Startlauf.h"
#include "shell/Symbole.h"
#include "shell/User.h"
#include "statistics/KursStatistik.h"
#include "templates/Vorlagen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace velkaro {

// A plain area painted with the program's blue gradient, lighter towards the bottom;
// it tells its owner when its size changes.
class Flaeche : public QWidget {
public:
  using QWidget::QWidget;
  // May stay empty; a size change then passes without a call. Main hangs its layout methods here,
  // so the area needs to know nothing about the window around it.
  std::function<void()> bei_Groesse;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Farbverlauf(p, size(), 0xFFBFA0, 0xFFDFC0, 1);
  }
  void resizeEvent(QResizeEvent*) override {
    if (bei_Groesse) bei_Groesse();
  }
};

namespace {

// The window's measures are kept in twips, 15 to the pixel.
constexpr int px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

// All in twips: px turns 795 into 53 pixels and 540 into 36. Each value is rounded by itself, so
// px(100) is 7 but px(200) is 13, and sums of converted values can differ by a pixel from a
// converted sum.
constexpr int Frame1_Hoehe = 795;
constexpr int Picture2_Oben = 1080;
constexpr int Frame2_Hoehe = 735;
constexpr int Label1_Hoehe = 300;
constexpr int Symbol_Seite = 540;
constexpr int Symbol_Oben = 180;
constexpr int Symbol_Links = 120;
constexpr QSize Logo_Bildgroesse(690, 439);

const QString Frage_Verlassen = QStringLiteral("Möchten Sie Velkaro jetzt verlassen?");

} // namespace

Main::Main(QWidget* eltern) : QMainWindow(eltern) {
  setObjectName(QStringLiteral("Main"));
  setWindowIcon(Programmsymbol());
  Hauptfenster_setzen(this);
  Befehlsbilder_setzen(Befehlsbild_zeichnen);
  flaeche_ = new Flaeche(this);
  // Fenster_anordnen uses the frames, labels and boxes created further down. Qt holds the resize
  // event of a hidden widget back until it is shown, so the handler can be set before they exist.
  flaeche_->bei_Groesse = [this] { Fenster_anordnen(); };
  setCentralWidget(flaeche_);

  Frame1 = new QFrame(flaeche_);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::StyledPanel);
  Picture2 = new Flaeche(flaeche_);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Image1 = new QLabel(Picture2);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(Programmlogo());
  Image1->setScaledContents(true);
  Image1->resize(Logo_Bildgroesse);
  Picture2->bei_Groesse = [this] { Bild_einpassen(); };

  menues_anlegen();
  symbole_anlegen();
  status_anlegen();
  // The status line tells how far the database check in the background is.
  Datenbankpruefung_anzeige_setzen(
      [this](const QString& text) { Label1->setText(QStringLiteral("  Status:") + (text.isEmpty() ? QString() : u' ' + text)); });
}

Main::~Main() {
  // The display function set in the constructor holds this window's pointer and writes to Label1.
  // It has to be taken back here, or a later progress text would reach a destroyed window.
  Datenbankpruefung_anzeige_setzen({});
  if (Hauptfenster() == this) Hauptfenster_setzen(nullptr);
}

// False tells the caller that the activation ended the program, for example because the sign-on
// was cancelled, and that there is no window to go on with.
bool Main::aktivieren() {
  Form_Activate();
  return !beendet_;
}

// Connected from here, not by the menu loop; the tool checks the level itself.
std::span<const Schreibbefehl<Main>> Main::Schreibbefehle() {
  // Static, because the returned span only points at the array and must stay valid after the call.
  // The names must match what Elementname builds from the field and index in the menu table.
  static constexpr Schreibbefehl<Main> befehle[] = {
      {"MDBTools(1)", [](Main& m) { m.Menue_Click(QStringLiteral("MDBTools"), 1); }, Datenbank_Ebene},
      {"MDBTools(2)", [](Main& m) { m.Menue_Click(QStringLiteral("MDBTools"), 2); }, Datenbank_Ebene},
  };
  return befehle;
}

void Main::menues_anlegen() {
  // Keyed by the table's feld, which sub-menus have too; name is empty for them. The first loop
  // creates every menu, so the second can look up a sub-menu whose row comes later, as MTListe
  // does after MTeilnehmer.
  QHash<QString, QMenu*> menues;
  // Sub-menus first, so that their headers can take them in.
  for (const Menue& m : Menuetabelle()) {
    auto* menue = new QMenu(QString::fromUtf8(m.text), this);
    menue->setObjectName(*m.name ? QString::fromUtf8(m.name) : QString::fromUtf8(m.feld));
    menues.insert(QString::fromUtf8(m.feld), menue);
  }
  for (const Menue& m : Menuetabelle()) {
    const QString feld = QString::fromUtf8(m.feld);
    QMenu* menue = menues.value(feld);
    for (const Menuepunkt& punkt : m.punkte) {
      const QString text = QString::fromUtf8(punkt.text);
      QAction* aktion = nullptr;
      if (*punkt.untermenue) {
        QMenu* unter = menues.value(QString::fromUtf8(punkt.untermenue));
        // The window flags are passed on explicitly because setParent with a parent alone clears
        // the window type, and the pop-up menu would become an ordinary child widget.
        unter->setParent(menue, unter->windowFlags());
        aktion = menue->addMenu(unter);
      } else if (text == u"-") {
        aktion = menue->addSeparator();
      } else {
        aktion = menue->addAction(text);
        const int index = punkt.index;
        const QString name = Elementname(feld, index);
        const auto befehle = Schreibbefehle();
        // Items listed in Schreibbefehle get their connection from Schreibbefehle_verbinden below.
        // Connecting them here as well would run the command twice for one click.
        if (std::none_of(befehle.begin(), befehle.end(),
                         [&](const auto& b) { return name == QLatin1String(b.steuerelement); }))
          connect(aktion, &QAction::triggered, this, [this, feld, index] { Menue_Click(feld, index); });
      }
      aktion->setObjectName(Elementname(feld, punkt.index));
      aktion->setVisible(punkt.sichtbar);
      // Separators and sub-menu headers are entered as well, so that Menue_Berechtigung can hide
      // them by name like any command.
      elemente_.insert(aktion->objectName(), aktion);
    }
    if (*m.name) {
      menuBar()->addMenu(menue);
      menue->menuAction()->setObjectName(QString::fromUtf8(m.name));
      elemente_.insert(QString::fromUtf8(m.name), menue->menuAction());
    }
  }
  Schreibbefehle_verbinden(this, Schreibbefehle());
}

void Main::symbole_anlegen() {
  for (int i = 0; i <= Hoechster_Symbolindex; ++i) {
    auto* knopf = new QToolButton(Frame1);
    knopf->setObjectName(Elementname(QStringLiteral("Picture1"), i));
    knopf->setAutoRaise(true);
    knopf->setIconSize(QSize(px(Symbol_Seite) - 4, px(Symbol_Seite) - 4));
    knopf->setGeometry(px(Symbol_Links), px(Symbol_Oben), px(Symbol_Seite), px(Symbol_Seite));
    // Indices 9 and 13 have no row in the symbol table. They still get a button, so that loops
    // over Picture1 need no null check.
    const Symbol* s = Symbol_mit_Index(i);
    if (s) {
      knopf->setToolTip(QString::fromUtf8(s->tipp));
      connect(knopf, &QToolButton::clicked, this, [this, i] { Picture1_Click(i); });
    } else {
      knopf->hide(); // the two empty places are never shown
    }
    Picture1[i] = knopf;
  }
}

void Main::status_anlegen() {
  Frame2 = new QFrame(flaeche_);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setFrameShape(QFrame::StyledPanel);
  const QString texte[3] = {QStringLiteral("Benutzer"), QStringLiteral("Arbeitsplatz"), QStringLiteral("Berechtigung")};
  const int breiten[3] = {150, 150, 40};
  for (int i = 0; i < 3; ++i) {
    Label2[i] = new QLabel(texte[i], Frame2);
    Label2[i]->setObjectName(Elementname(QStringLiteral("Label2"), i));
    Label2[i]->adjustSize();
    Text1[i] = new QLineEdit(Frame2);
    Text1[i]->setObjectName(Elementname(QStringLiteral("Text1"), i));
    Text1[i]->setReadOnly(true);
    Text1[i]->setFocusPolicy(Qt::NoFocus);
    Text1[i]->resize(breiten[i], 22);
  }
  Text1[2]->setAlignment(Qt::AlignCenter);
  Label1 = new QLabel(flaeche_);
  Label1->setObjectName(QStringLiteral("Label1"));
}

void Main::Form_Load() {
  G.Programmtitel = QStringLiteral("Velkaroplan");
  setWindowTitle(G.Programmtitel + Programmversion_Text());
  G.Startlauf_offen = true;
  G.Programmordner = QDir::currentPath();
  // Paths are built by plain appending, as in G.Programmordner + "handbuch/handbuch.pdf". A root
  // directory already ends in a slash and must not get a second one.
  if (!G.Programmordner.endsWith(u'/')) G.Programmordner += u'/';
  Installation_lesen();

  const QScreen* schirm = screen();
  // On a screen 1024 pixels wide the fixed size would fill the whole width, so the window is
  // maximised there. Elsewhere it is centred: on a 1920 x 1080 screen starting at 0,0 the centre
  // is 959,539 and the window moves to 447,155.
  if (schirm && schirm->geometry().width() == 1024) {
    setWindowState(Qt::WindowMaximized);
  } else {
    setWindowState(Qt::WindowNoState);
    resize(1024, 768);
    if (schirm) move(schirm->geometry().center() - QPoint(width() / 2, height() / 2));
  }
  // The size just set is also the smallest one allowed, so the user can enlarge the window but not
  // shrink it below the layout it starts with.
  setMinimumSize(size());
  Fenster_anordnen();

  G.Tagesdatum = heute_als_Text();
  Menue_freigeben(true);
  Versionsabfrage_lesen();
  G.Datenbankpasswort = DB_Passwort();
  DB_Seitengroesse_einstellen(Installationsdatei());
  Meldungstexte_setzen();
  Label1->setText(QStringLiteral("  Status:"));
}

void Main::Form_Activate() {
  // Tells the catch block where an error came from. Out of the sign-on run it ends the program;
  // out of Einstellungen_lesen it is reported and the window is still filled and enabled.
  bool im_Anmeldelauf = false;
  try {
    if (G.Startlauf_offen) {
      im_Anmeldelauf = true;
      // On false, Anmeldelauf has already called Programmende, so nothing may be shown or enabled
      // any more.
      if (!Anmeldelauf()) return;
      im_Anmeldelauf = false;
    }
    Einstellungen_lesen();
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    if (im_Anmeldelauf) {
      // A facility that cannot be entered leaves nothing to work with.
      try {
        // An error while removing the entry is dropped: the first error has been shown and the
        // program ends either way.
        Anmeldung_austragen();
      } catch (const Fehler&) {
      }
      Programmende();
      return;
    }
  }
  Text1[0]->setText(G.Benutzername);
  Text1[1]->setText(Rechnername());
  Text1[2]->setText(QString::number(G.Berechtigungen[0]));
  Menue_aktiv();
  // Index 7 is the printer icon. Its tip is fetched again on each activation because the printer
  // may have been changed in a window that has just closed.
  Picture1[7]->setToolTip(Druckersymbol_Tipp());
}

bool Main::Anmeldelauf() {
  // Cleared before any dialog opens, so that an activation reached during the run does not start a
  // second sign-on. Only Form_Load and Benutzerwechsel set it again.
  G.Startlauf_offen = false;
  Menue_inaktiv();
  // Elsewhere no password could be right; say where the program was started instead.
  QString fehlt = Installation_fehlt();
  // Nor is a folder worked in whose locks would not reach the other workstations.
  if (fehlt.isEmpty()) fehlt = Freigabe_pruefen(G.Programmordner);
  if (!fehlt.isEmpty()) {
    Meldung(fehlt, Kritisch);
    Programmende();
    return false;
  }
  {
    Login anmelden(this);
    Modal_zeigen(anmelden);
  }
  if (!G.Anmeldung_ok) {
    Programmende();
    return false;
  }
  // The flag now means more than a correct password: the sign-on must also have been entered. The
  // exits above this line have no entry to remove; the later ones call Anmeldung_austragen first.
  G.Anmeldung_ok = Anmeldung_eintragen();
  if (!G.Anmeldung_ok) {
    Programmende();
    return false;
  }
  // With a single facility there is nothing to choose, but the check below still decides whether
  // this user may enter it.
  if (G.Einrichtungsanzahl == 1) {
    G.Einrichtung_Nr = 1;
  } else {
    Einrichtungswahl wahl(this);
    Modal_zeigen(wahl);
  }
  // Cancelled, or after a user change the facility kept: only one the user may enter.
  G.Einrichtung_Nr = Berechtigte_Einrichtung(G.Einrichtung_Nr);
  if (G.Einrichtung_Nr == 0) {
    Meldung(Meldung_keine_Einrichtung, Kritisch);
    // Nobody works here under this sign-on, so its entry goes as well.
    Anmeldung_austragen();
    Programmende();
    return false;
  }
  // The facility's directory must stand, filled from the template, before it is set up.
  Einrichtungsordner_bereitstellen(G.Einrichtung_Nr);
  // A database of another version would fail in the middle of the work.
  if (const QString stand = Datenbankstand_Fehler(G.Einrichtung_Nr); !stand.isEmpty()) {
    Meldung(stand, Kritisch);
    Anmeldung_austragen();
    Programmende();
    return false;
  }
  Einrichtung_einrichten(G.Einrichtung_Nr);
  Anmeldung_Berechtigung_zeigen();
  Eigene_Sperren_aufheben();
  Datenbank_taeglich_pruefen();
  // Sets visibility only. The gaps left by hidden icons are closed afterwards, when Form_Activate
  // reaches Icon_Steuerung through Menue_aktiv.
  Menue_Berechtigung(G.Berechtigungen[0], G.Benutzernummer);
  Menue_freigeben(true);
  int druckerfehler = 0;
  Drucker_voreinstellen(druckerfehler);
  Einrichtungsordner_alle_bereitstellen();
  G.SEPA_aktiv = true;
  Versionshinweis_zeigen();
  return true;
}

void Main::Menue_aktiv() {
  Image1->setVisible(G.Anmeldung_ok);
  // Must come before Icon_Steuerung, which picks each picture by whether its button is enabled at
  // that moment. The same order holds in Menue_inaktiv.
  Menue_freigeben(true);
  Icon_Steuerung(false);
}

void Main::Menue_inaktiv() {
  Image1->hide();
  Menue_freigeben(false);
  Icon_Steuerung(false);
}

// Switches the icons and the top menus; the items below keep their own state. Items marked
// immer_frei are enabled even when freigabe is false. The lookups need no null check because
// menues_anlegen filled elemente_ from the same table.
void Main::Menue_freigeben(bool freigabe) {
  for (QToolButton* knopf : Picture1) knopf->setEnabled(freigabe);
  for (const Menue& m : Menuetabelle()) {
    if (*m.name) elemente_.value(QString::fromUtf8(m.name))->setEnabled(freigabe);
    for (const Menuepunkt& punkt : m.punkte)
      if (punkt.immer_frei) elemente_.value(Elementname(QString::fromUtf8(m.feld), punkt.index))->setEnabled(true);
  }
}

void Main::Menue_Berechtigung(int ebene, int nummer) {
  // Each rule is applied in both directions, so a user change also brings back what the previous
  // user could not see. Elements without a rule are not touched, which keeps the items created
  // invisible hidden.
  for (const Sichtelement& e : Sichtregeln()) {
    const bool sichtbar = Sichtbar(e.regel, ebene, nummer);
    // Icons are not in elemente_, so their names, such as Picture1(8), find nothing here and are
    // searched among the buttons below.
    if (QAction* aktion = elemente_.value(e.element)) {
      aktion->setVisible(sichtbar);
      continue;
    }
    for (QToolButton* knopf : Picture1)
      if (knopf->objectName() == e.element) knopf->setVisible(sichtbar);
  }
}

void Main::Icon_Steuerung(bool nur_anordnen) {
  std::array<bool, Hoechster_Symbolindex + 1> sichtbar{};
  // isHidden reports only what was set on the button itself. isVisible would also be false while
  // the main window is not yet shown, and every icon would then lose its place.
  for (int i = 0; i <= Hoechster_Symbolindex; ++i) sichtbar[i] = !Picture1[i]->isHidden();
  // Icon_Position reckons in twips, so the frame's pixel width goes in times 15 and the results
  // come back through px. A result of -1 means the icon gets no place and is not moved.
  const auto links = Icon_Position(sichtbar, Symbol_Links, Symbol_Seite, Frame1->width() * 15);
  for (int i = 0; i <= Hoechster_Symbolindex; ++i)
    if (links[i] >= 0) Picture1[i]->move(px(links[i]), px(Symbol_Oben));
  if (nur_anordnen) return;
  for (const Symbol& s : Symboltabelle()) {
    QToolButton* knopf = Picture1[s.index];
    if (knopf->isHidden()) continue;
    const QPixmap bild = Symbolbild(QString::fromUtf8(s.name), knopf->isEnabled());
    QIcon symbol;
    // The picture already fits the button's state. Giving it to both modes keeps Qt from greying
    // the disabled one a second time.
    symbol.addPixmap(bild, QIcon::Normal);
    symbol.addPixmap(bild, QIcon::Disabled);
    knopf->setIcon(symbol);
  }
}

void Main::Fenster_anordnen() {
  const int w = flaeche_->width();
  const int h = flaeche_->height();
  const int rand = px(100);
  Frame1->setGeometry(rand, 0, w - 2 * rand, px(Frame1_Hoehe));
  // Laid out upwards from the bottom edge. With an area 700 pixels high the status frame starts at
  // 700 - 49 - 20 - 13 = 618, and the logo area gets 618 - 72 - 7 = 539 pixels. In a very low area
  // that height would turn negative, hence the lower bound of 0.
  const int frame2_oben = h - px(Frame2_Hoehe) - px(Label1_Hoehe) - px(200);
  Frame2->setGeometry(rand, frame2_oben, w - 2 * rand, px(Frame2_Hoehe));
  // A box 22 pixels high in the 49 pixel frame starts at 13, its caption at 16.
  const int zeile = (px(Frame2_Hoehe) - Text1[0]->height()) / 2;
  // Captions sit on the text line of their boxes.
  auto setzen = [zeile](QWidget* feld, int links) { feld->move(links, zeile + (qobject_cast<QLabel*>(feld) ? 3 : 0)); };
  setzen(Label2[0], px(360));
  setzen(Text1[0], Label2[0]->geometry().right() + 1 + px(150));
  setzen(Label2[1], Text1[0]->geometry().right() + 1 + px(400));
  setzen(Text1[1], Label2[1]->geometry().right() + 1 + px(150));
  // The third pair hangs on the right edge, so its box is placed first and the caption then
  // measured back from it. The two pairs before it run from left to right, each starting where the
  // last one ended.
  setzen(Text1[2], Frame2->width() - Text1[2]->width() - px(360));
  setzen(Label2[2], Text1[2]->x() - px(150) - Label2[2]->width());
  const int p2_oben = px(Picture2_Oben);
  Picture2->setGeometry(rand, p2_oben, w - 2 * rand, std::max(0, frame2_oben - p2_oben - rand));
  Label1->setGeometry(rand, h - px(Label1_Hoehe) - rand, w - 2 * rand, px(Label1_Hoehe));
  Icon_Steuerung(true);
}

void Main::Bild_einpassen() {
  // 80 % of the logo area, the logo's proportions kept, centred.
  const QSize flaeche = Picture2->size();
  // A logo area of 1000 x 500 allows 800 x 400. Height is the tighter limit, so the logo becomes
  // 628 x 400 and sits at 186,50.
  QSize groesse = Logo_Bildgroesse.scaled(flaeche * 0.8, Qt::KeepAspectRatio);
  Image1->setGeometry((flaeche.width() - groesse.width()) / 2, (flaeche.height() - groesse.height()) / 2,
                      groesse.width(), groesse.height());
}

void Main::Programm_beenden(int& Abbruch) {
  if (Meldung(Frage_Verlassen, Frage + JaNein) == AntwortJa) {
    try {
      Eigene_Sperren_aufheben();
      Anmeldung_austragen();
    } catch (const Fehler& f) {
      // A failed release is reported, but the program still ends, since the user has already said
      // Yes.
      Meldung(f.meldung(), Kritisch);
    }
    Abbruch = 0;
    Programmende();
    return;
  }
  Abbruch = -1;
  // Callers may have switched the menus off before asking, as closeEvent does; the activation
  // switches them on again.
  Form_Activate();
}

void Main::Vom_System_beendet() {
  Sitzung_abmelden();
  Programmende();
}

void Main::closeEvent(QCloseEvent* ereignis) {
  // After Programmende the question has been answered or does not apply, so a further close
  // request goes through without asking.
  if (beendet_) {
    ereignis->accept();
    return;
  }
  Menue_inaktiv();
  int abbruch = 0;
  Programm_beenden(abbruch);
  if (abbruch) ereignis->ignore();
  else ereignis->accept();
}

void Main::Menue_Click(const QString& feld, int index) {
  // Items without a command of their own do nothing.
  const Menuepunkt* punkt = Menuebefehl(feld, index);
  if (!punkt) return;
  try {
    // The presets must be in G before the command runs, because the windows are created without
    // any parameter but their parent.
    Vorgaben_setzen(punkt->befehl);
    Befehl_ausfuehren(punkt->befehl.ziel, index);
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    // The error may have left a command after it switched the menus off. Without this activation
    // they would stay off.
    Form_Activate();
  }
}

void Main::Befehl_ausfuehren(Befehlsziel ziel, int index) {
  // There is no default branch, so a compiler that checks switches over enums can point out a
  // target that was added but not handled.
  switch (ziel) {
  case Befehlsziel::Keins: break;
  case Befehlsziel::Drucker: Fenster_oeffnen<Drucker>(); break;
  case Befehlsziel::Proginformation: Fenster_oeffnen<Proginformation>(); break;
  case Befehlsziel::Handbuch:
    // No window of this program opens here whose closing would re-activate the menus, so both
    // steps are done by hand.
    Menue_inaktiv();
    Datei_oeffnen(G.Programmordner + QStringLiteral("handbuch/handbuch.pdf"));
    Form_Activate();
    break;
  case Befehlsziel::Einrichtungswechsel: Einrichtungswechsel(); break;
  case Befehlsziel::Benutzerwechsel: Benutzerwechsel(); break;
  case Befehlsziel::Beenden: {
    // The answer is not needed here: Programm_beenden has already ended the program or
    // re-activated the window. Only closeEvent has to pass it on.
    int abbruch = 0;
    Programm_beenden(abbruch);
    break;
  }
  case Befehlsziel::Dozenten: Fenster_oeffnen<Dozenten>(); break;
  case Befehlsziel::Teilnehmer: Fenster_oeffnen<Teilnehmer>(); break;
  case Befehlsziel::Anmeldungen_importieren: Fenster_oeffnen<Anmeldungen_importieren>(); break;
  case Befehlsziel::Anmeldungen: Fenster_oeffnen<Anmeldungen>(); break;
  case Befehlsziel::WarteListe: Fenster_oeffnen<WarteListe>(); break;
  case Befehlsziel::Buchungen: Fenster_oeffnen<Buchungen>(); break;
  case Befehlsziel::DATA: Fenster_oeffnen<DATA>(); break;
  case Befehlsziel::Kurswahl: Fenster_oeffnen<Kurswahl>(); break;
  case Befehlsziel::Kursbearbeitung: Fenster_oeffnen<Kursbearbeitung>(); break;
  case Befehlsziel::KursSollstellung: Fenster_oeffnen<KursSollstellung>(); break;
  case Befehlsziel::KursStatistik: Fenster_oeffnen<KursStatistik>(); break;
  case Befehlsziel::DruckListen: Fenster_oeffnen<DruckListen>(); break;
  case Befehlsziel::KursListen: Fenster_oeffnen<KursListen>(); break;
  case Befehlsziel::PersonenWahl: Fenster_oeffnen<PersonenWahl>(); break;
  case Befehlsziel::FinanzListen: Fenster_oeffnen<FinanzListen>(); break;
  case Befehlsziel::Stammdaten: Fenster_oeffnen<Stammdaten>(); break;
  case Befehlsziel::Kursart: Fenster_oeffnen<Kursart>(); break;
  case Befehlsziel::Vorlagen: Fenster_oeffnen<Vorlagen>(); break;
  case Befehlsziel::User: Fenster_oeffnen<User>(); break;
  case Befehlsziel::Passwort: Fenster_oeffnen<Passwort>(); break;
  case Befehlsziel::Netzwerksperren: Fenster_oeffnen<Netzwerksperren>(); break;
  case Befehlsziel::Benutzersperren: Fenster_oeffnen<Benutzersperren>(); break;
  case Befehlsziel::Datenintegritaet: Fenster_oeffnen<Datenintegritaet>(); break;
  case Befehlsziel::Sepa_Umstellung: Fenster_oeffnen<Sepa_Umstellung>(); break;
  case Befehlsziel::Datenbankwerkzeuge:
    MDBTools_ausfuehren(
        index, [this] { Menue_inaktiv(); }, [this] { Form_Activate(); });
    break;
  }
}

void Main::Picture1_Click(int index) {
  const Symbol* s = Symbol_mit_Index(index);
  // Checked before the logo is hidden. For an icon without a command nothing would follow that
  // shows the logo again.
  if (!s || !Menuebefehl(QString::fromUtf8(s->feld), s->menuepunkt)) return;
  Image1->hide();
  Menue_Click(QString::fromUtf8(s->feld), s->menuepunkt);
}

// The window lives on the stack and is gone when this method returns. Passing this to Modal_zeigen
// names the form to re-activate; the sign-on and facility dialogs are shown without it, and their
// callers continue by themselves.
template <class Fenster> void Main::Fenster_oeffnen() {
  Menue_inaktiv();
  Fenster fenster(this);
  Modal_zeigen(fenster, this);
}

void Main::Einrichtungswechsel() {
  Menue_inaktiv();
  {
    Einrichtungswahl wahl(this);
    Modal_zeigen(wahl);
  }
  Anmeldung_Berechtigung_zeigen();
  Datenbank_taeglich_pruefen();
  // The level can differ from one facility to the next, so the visibility rules are applied again
  // before Form_Activate arranges the icons.
  Menue_Berechtigung(G.Berechtigungen[0], G.Benutzernummer);
  Form_Activate();
}

void Main::Benutzerwechsel() {
  Menue_inaktiv();
  try {
    // The previous user's locks go with the sign-on, not only the next user's.
    Eigene_Sperren_aufheben();
    Anmeldung_austragen();
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
  }
  // Sends the following activation through the whole sign-on run again. If that is cancelled, the
  // program ends rather than going back to the previous user.
  G.Startlauf_offen = true;
  Form_Activate();
}

void Main::Programmende() {
  // Set before anything else, so that a close event arriving from now on is accepted without the
  // question.
  beendet_ = true;
  hide();
  // Before the event loop runs, the caller of the first activation sees beendet().
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

} // namespace velkaro

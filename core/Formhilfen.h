#pragma once
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QPainter;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QLabel;
class QWidget;

namespace velkaro {

// The hourglass while a long step runs, back to normal however the step ends.
class Sanduhr {
public:
  Sanduhr();
  ~Sanduhr();
  Sanduhr(const Sanduhr&) = delete;
  Sanduhr& operator=(const Sanduhr&) = delete;
};

// Says in a small window over the window in front what the program is doing while a
// long step holds it (a mail run), with the hourglass; gone when the step ends.
class Arbeitsanzeige {
public:
  explicit Arbeitsanzeige(const QString& text);
  ~Arbeitsanzeige();
  Arbeitsanzeige(const Arbeitsanzeige&) = delete;
  Arbeitsanzeige& operator=(const Arbeitsanzeige&) = delete;

private:
  Sanduhr sanduhr_;
  QPointer<QWidget> fenster_;
};

// Form sizes are given in twips, as the forms were designed: 15 twips per pixel.
inline constexpr int Twips_je_Pixel = 15;
constexpr int Pixel(int twips) { return twips / Twips_je_Pixel; }

// The main window that dialogs centre over and take their icon from.
void Hauptfenster_setzen(QWidget* fenster);
QWidget* Hauptfenster();

// Sizes a form (twips) and centres it over the main window.
void Form_initialisieren(QWidget* form, int breite, int hoehe);
// Centres over the main window (over the screen without one), keeps the form on the
// screen, gives it the main window's icon and removes its close box.
void Form_zentrieren(QWidget* form);
// The window closes only through its own buttons: no close box; a close from the
// window system (Alt+F4, a close box the window manager draws anyway) presses the
// window's cancel or close button, and Escape reaching the window is ignored.
void Schliessen_entfernen(QWidget* form);

// The pictures of the command buttons in pairs: odd number enabled, the next even
// number the same picture disabled (1/2 cancel, 3/4 OK, 5/6 save or export,
// 7/8 delete, 9/10 print, 11/12 show, 13/14 statistics, 15/16 debit, 17/18 lecturer
// settlement). The main window registers where they come from.
using Befehlsbildquelle = std::function<QPixmap(int nummer)>;
void Befehlsbilder_setzen(Befehlsbildquelle quelle);
QPixmap Befehlsbild(int nummer);

// The numbers of the button pictures: each odd one, and after it its grey look.
enum Befehlsbildnummer : int {
  Bild_Abbrechen = 1,
  Bild_Abbrechen_grau = 2,
  Bild_OK = 3,
  Bild_OK_grau = 4,
  Bild_Speichern = 5,
  Bild_Speichern_grau = 6,
  Bild_Loeschen = 7,
  Bild_Loeschen_grau = 8,
  Bild_Drucken = 9,
  Bild_Drucken_grau = 10,
  Bild_Anzeigen = 11,
  Bild_Anzeigen_grau = 12,
  Bild_Statistik = 13,
  Bild_Statistik_grau = 14,
  Bild_Sollstellung = 15,
  Bild_Sollstellung_grau = 16,
  Bild_Dozentenabrechnung = 17,
  Bild_Dozentenabrechnung_grau = 18,
};

// A picture button (no caption): picture nummer, the next even one while it is disabled;
// the button is at least as large as its picture.
void Bildknopf_gestalten(QAbstractButton* knopf, int nummer);

// Lays the picture twin on a button: room in the caption, the picture box on the
// button showing picture nummer; a click on it is a click on the button. When the
// button is later enabled or disabled the twin follows with the odd or even picture.
void Button_gestalten(QAbstractButton* knopf, int nummer, QLabel* bildfeld);

// A command button of a form, named as its control, with its picture twin named
// bildname showing picture nummer.
QPushButton* Befehlsknopf(QWidget* form, const QString& name, const QString& text, int nummer, const QString& bildname);
// The buttons of a form in one row at its right edge.
QHBoxLayout* Knopfleiste(std::initializer_list<QWidget*> knoepfe);

// How Combo_auswaehlen finds its entry: by text without regard to case (also any
// other value), by position, or by item data (Qt::UserRole).
namespace Combowahl {
enum : int { Text = 1, Position = 2, Daten = 3 };
}
// Selects an entry as modus says; nothing selected when nothing matches.
void Combo_auswaehlen(QComboBox* box, int modus, const QString& text, int index, int64_t nummer);

// Makes room in a form laid out by position: every child standing at or right of
// ab_x (pixels) moves breiter to the right and the form widens by as much.
void Platz_schaffen(QWidget* form, int ab_x, int breiter);

// Sizes an inner frame (twips) and centres it on the form, in front and opaque.
void Rahmen_zentrieren(QWidget* form, QWidget* rahmen, int breite, int hoehe);

// Asks before unsaved input is thrown away; darf_abbrechen is true without unsaved
// input or on Yes.
void Abbruch_bestaetigen(bool& darf_abbrechen, bool ungespeichert);
// Whether a form may close: the close was confirmed already, or Abbruch_bestaetigen
// allows it; then the close counts as confirmed.
bool Schliessen_bestaetigen(bool& bestaetigt, bool ungespeichert);

// Colours as the settings keep them: red in the low byte, then green, then blue.
int Farbanteil_Rot(uint32_t farbe);
int Farbanteil_Gruen(uint32_t farbe);
int Farbanteil_Blau(uint32_t farbe);
// The main window's background: horizontal bands from about farbe2 at the bottom to
// about farbe1 at the top over flaeche, as many bands as the display's colour depth
// shows apart (measured on the first call of the run). Only direction 1 is painted.
void Farbverlauf(QPainter& maler, const QSize& flaeche, uint32_t farbe1, uint32_t farbe2, int richtung);

// A control created in its parent and named as its control; the arguments before the
// parent are the control's own (its caption, its title).
template <class Element, class... Angaben>
Element* Steuerelement(QWidget* eltern, const char* name, Angaben&&... angaben) {
  auto* element = new Element(std::forward<Angaben>(angaben)..., eltern);
  element->setObjectName(QLatin1String(name));
  return element;
}

} // namespace velkaro

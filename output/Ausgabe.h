#pragma once
#include "core/Textdatei.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The report engine: every report draws through these calls, in millimetres from the
// top left corner of the drawable area (y is the top of a text line), onto one of two
// targets chosen by the first argument `ziel`:
//   1 the printer (a CUPS printer, or a PDF file when the system has none),
//   3 the export file (TAB-separated, Windows-1252, CR LF).
// A call given a target it does not serve does nothing. Target 2, the preview (the window
// `Anzeige`, at most 90 pages), is what a starter asks for; it runs the report for the
// printer inside a Vorschauaufnahme, which records the pages instead of printing them.
//
// A report run, in short:
//   G.Seitenzaehler = 0;                                  // the starter
//   Drucker_einrichten(2)                                  // or open an Exportdatei
//   Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 12, 5};
//   Listenkopf(ziel, 21, 2, l, y, kl, kt, &datei);
//   Spaltenkoepfe(ziel, sd, titel, y, band, &datei, 0);
//   for each record: if (y + 12 > l.unten - 4) { Seite_beenden(ziel); y = 0; heads again }
//                    Zeile_ausgeben(ziel, sd, werte, y, band, 0, 0, &datei);
//   if (!Ausgabe_beenden(ziel, &datei)) return;           // failure already reported
//   preview: { Vorschauaufnahme a; the run for ziel 1 } G.Anzeige_Auswertung = 0; Anzeige_zeigen();
//   ziel 3: Meldung("Die Liste wurde exportiert. " + Exportmeldung(pfad, 0), 64);
// Every failure (printer, PDF, export file) is shown once as a critical message and the
// rest of the run draws nothing, so the end call tells the report whether to announce
// success.

namespace velkaro {

enum Ausgabeziel : int { Ziel_Drucker = 1, Ziel_Anzeige = 2, Ziel_Export = 3 };
enum Seitenausrichtung : int { Querformat = 1, Hochformat = 2 };

// Alignment of a text at its x and of a table column; the style bits of a text.
namespace Textausrichtung {
enum : int { Links = 0, Rechts = 1, Zentriert = 2 };
}
namespace Textstil {
enum : int { Normal = 0, Fett = 1, Kursiv = 2, Unterstrichen = 4 };
}

// A report's page geometry in mm, filled by the report and read by every head and page call.
struct Seitenlayout {
  int rechts = 0; // right edge (usable width)
  int unten = 0;  // bottom edge (usable height)
  int links = 0;  // left margin
  int oben = 0;   // top margin
};

// Table description: first index the column, second the slot: row 0 holds the table
// settings (Tabellenslot), rows 1..11 the columns (Spaltenslot). Printed lines per
// record are 1..4; caption lines <= 0 mean as many as printed lines; a max width of 0
// means none.
namespace Tabellenslot {
enum : int {
  Spaltenzahl = 0,
  Druckzeilen = 1,
  Links = 2,
  Breite = 3,
  Groesse_Drucker = 4,
  Groesse_Anzeige = 5,
  Titelzeilen = 6,
};
}
namespace Spaltenslot {
enum : int {
  X_Drucker = 0,
  X_Anzeige = 1,
  Ausrichtung = 2, // Textausrichtung
  Breite_Drucker = 3,
  Breite_Anzeige = 4,
  Stellen = 4, // + l: the decimals of printed line l (1..3)
  Stellen_Zeile1 = 5,
  Stellen_Zeile2 = 6,
  Stellen_Zeile3 = 7,
  Fettzeile = 8,      // the line printed bold, 0 none
  Stellen_Zeile4 = 8, // the same slot
};
}
struct Spaltendefinition {
  std::array<std::array<int, 9>, 12> w{};
  // The participant and lecturer lists print an empty amount cell as the formatted zero
  // ("0,00") on the printer; every other table leaves it empty on every target.
  bool leerer_Betrag_als_Null_drucken = false;
  int& operator()(int spalte, int slot) { return w.at(spalte).at(slot); }
  int operator()(int spalte, int slot) const { return w.at(spalte).at(slot); }
  void leeren() { *this = Spaltendefinition{}; }
};

// Captions and record values, indexed (column 1..11, line 1..4); index 0 unused.
struct Tabellentexte {
  std::array<std::array<QString, 5>, 12> t{};
  QString& operator()(int spalte, int zeile) { return t.at(spalte).at(zeile); }
  const QString& operator()(int spalte, int zeile) const { return t.at(spalte).at(zeile); }
  void leeren() { t = {}; }
};
using Spaltenueberschriften = Tabellentexte;
using Spaltentitel = Tabellentexte;
using Zeilenwerte = Tabellentexte;
using Zeilendaten = Tabellentexte;

// Column groups over a caption band: row 0 holds the band (Gruppenkopfslot; separators
// on at -1), row k group k (Gruppenslot).
namespace Gruppenkopfslot {
enum : int { Anzahl = 0, Titelzeile = 1, Groesse_Drucker = 4, Groesse_Anzeige = 5, Trennstriche = 6 };
}
namespace Gruppenslot {
enum : int { X_Drucker = 0, X_Anzeige = 1, Ausrichtung = 2, Strich_Drucker = 3, Strich_Anzeige = 4 };
}
struct Gruppendefinition {
  std::array<std::array<int, 7>, 12> w{};
  int& operator()(int gruppe, int slot) { return w.at(gruppe).at(slot); }
  int operator()(int gruppe, int slot) const { return w.at(gruppe).at(slot); }
};
struct Gruppentexte {
  std::array<QString, 12> t{};
  QString& operator[](int k) { return t.at(k); }
  const QString& operator[](int k) const { return t.at(k); }
};

// Head-field layout: (field, Kopfslot). Reports may use the other rows and columns
// for their own body layout.
namespace Kopfslot {
enum : int { X_Drucker = 0, X_Anzeige = 1, Ausrichtung = 2 };
}
struct Kopflayout {
  std::array<std::array<int, 8>, 16> w{};
  int& operator()(int feld, int spalte) { return w.at(feld).at(spalte); }
  int operator()(int feld, int spalte) const { return w.at(feld).at(spalte); }
  void leeren() { w = {}; }
};
// Head values from slot 0; a slot beyond the array reads as empty.
struct Kopftexte {
  std::array<QString, 24> t{};
  QString& operator[](int i) { return t.at(i); }
  QString wert(int i) const { return i >= 0 && i < int(t.size()) ? t[i] : QString(); }
  void leeren() { t = {}; }
};

// The open export file of a report run (the "file number").
class Exportdatei {
public:
  Exportdatei() = default;
  ~Exportdatei();
  Exportdatei(const Exportdatei&) = delete;
  Exportdatei& operator=(const Exportdatei&) = delete;
  // Starts the file, for this user only; it replaces one of that name when it is closed
  // complete. False (after the message) when it cannot be started.
  bool oeffnen(const QString& pfad);
  // One line in the code page with CR LF.
  void Zeile_schreiben(const QString& zeile);
  // Fields joined by TAB; TAB and line breaks inside a value become blanks.
  void Felder_schreiben(const QStringList& felder);
  // False when any write of this file failed (reported once, when it happened).
  bool schliessen();
  bool in_Ordnung() const { return ok_; }
  bool offen() const { return datei_.isOpen(); }

private:
  void fehler();
  std::unique_ptr<Dateiersatz> ersatz_;
  QFile datei_;
  bool ok_ = true;
};

// ---- Printer ---------------------------------------------------------------------------
// Reports print to G.Druckername (chosen from drucker.dat and the printer dialog);
// empty = the system default.
// When the chosen printer is no longer installed, a job goes to the default printer (or
// to a PDF file when there is none), and the user is told so before its first page.
// Without any printer every job writes its own PDF file into the workstation's temp
// folder, named after the report and the time, and the user is told which file it was.
// A job for a printer queue is checked before it starts (the queue must take jobs) and
// when it is handed over (the scheduler must accept it); a refusal is shown and the job
// counts as failed.
// Test seam and fallback: with a path, every print job is written to that PDF file.
void Druck_in_PDF_umleiten(const QString& pdfpfad);
// The top and bottom margins (mm) of the PDF page, for trying layouts on other printers'
// drawable areas; takes effect with the next job.
void PDF_Raender_setzen(double oben, double unten);
// The device a job would go to now, for questions and tooltips ("PDF-Datei" and its path
// or folder for PDF); when the chosen printer has gone, it says so.
QString Druckername();
// The installed printers by device name, for the printer choices of the dialogs.
QStringList Druckerliste();
// Where a printer queue sends its jobs (its device), empty when unknown.
QString Druckeranschluss(const QString& drucker);
// The name of the next print job: its title in the printer queue and the beginning of its
// PDF file's name. The report heads name their reports; a report without such a head
// names itself before its first page. Has no effect while a job is running.
// Without a printer the job's PDF file is for the user who prints alone, unless the job
// says that the office keeps it (the protocols of a direct-debit run): then it is the
// group's, as the folder says.
void Druckauftrag_benennen(const QString& name, Dateirechte rechte = Dateirechte::Besitzer);
// A file of its own, "<stamm>_<date>_<time><endung>" with a counter when that name is
// taken; claimed by creating it, so two workstations sharing the folder never take the
// same one. "" when the folder takes no file.
QString Neue_Datei(const QString& stamm_mit_ordner, const QString& endung);
void Drucker_einrichten(int seitenausrichtung);
bool Neue_Seite();
// Ends the document and sends it; false when the job failed anywhere (already reported).
bool Druck_beenden();

// ---- Preview ---------------------------------------------------------------------------
constexpr int Anzeige_Seitenplaetze = 90;

// One stored preview page: the recorded drawing in pieces, with the page head's logo
// placed between them from the one shared picture rather than copied into every page.
struct Gespeicherte_Seite {
  struct Teil {
    QPicture aufzeichnung; // a piece of drawing, or
    QImage logo;           // the logo (shared, not copied) drawn into `ziel`
    QRectF ziel;
  };
  std::vector<Teil> teile;
  QSize groesse;       // the sheet in device units of the drawing
  QPointF rand;        // where the drawing's origin lies on the sheet (a printer's drawable area)
  double pxProMm = 1;  // device units of the drawing per mm
  // Replays the page with its top left corner at `ursprung` (device units).
  void zeichnen(QPainter& maler, QPointF ursprung = {}) const;
  // The sheet in mm.
  QSizeF Format() const { return QSizeF(groesse) / pxProMm; }
  // Bytes of recorded drawing the page holds.
  qint64 Umfang() const;
};
// The preview's measure of a page on the screen: its millimetres at a 96 dpi screen.
constexpr double Bildschirm_pxProMm = 56.7 / 15;
// The stored pages of the preview window, 1..90 (null when the slot is empty).
const Gespeicherte_Seite* Vorschauseite(int seite);
QSize Vorschauseite_Groesse(int seite);
// The page on white at `pxProMm` screen pixels per mm (0: at Bildschirm_pxProMm).
QImage Vorschauseite_als_Bild(int seite, double pxProMm = 0);
void Vorschauseiten_freigeben();
// Whether a recorded preview page is being drawn. Once a recording has passed the page
// limit, nothing opens one again: every further drawing call returns at once.
bool Vorschau_zeichnet();
// False once the recording has passed the preview's page limit: nothing more is stored.
bool Vorschau_nimmt_Seiten();

// While it lives, print jobs are not printed: each page a job would print, laid out on the
// printer's page as for printing (size, drawable area, head and foot), becomes the next
// page of the preview, up to its 90 pages over all jobs of the recording. Nothing reaches
// a printer or a file and nothing is announced but the page limit. Starting it drops the
// pages of an earlier preview; at its end G.Seitenzaehler holds the number of pages the
// preview shows (91 once the limit was passed).
class Vorschauaufnahme {
public:
  Vorschauaufnahme();
  ~Vorschauaufnahme();
  Vorschauaufnahme(const Vorschauaufnahme&) = delete;
  Vorschauaufnahme& operator=(const Vorschauaufnahme&) = delete;
};
// Whether print jobs are being recorded for the preview now.
bool Vorschau_nimmt_auf();

// ---- One report step for any target ----------------------------------------------------
// Page break: printer new page (in a recording, the page stored).
bool Seite_beenden(int ziel);
// End of the run: printer ends the job (in a recording, the last page stored), export closes.
bool Ausgabe_beenden(int ziel, Exportdatei* datei = nullptr);
// False once a printer or export failure of the current run has been reported.
bool Ausgabe_in_Ordnung(int ziel, const Exportdatei* datei = nullptr);

// ---- Page heads and text primitives ----------------------------------------------------
void Logo_setzen(const QImage& logo);
void Seitenkopf_Drucker(int seitenausrichtung, const Seitenlayout& layout, int& y);

// style bits 1 bold, 2 italic, 4 underlined; align 0 from x, 1 ending at x, 2 centred.
void Text_drucken(const QString& text, double x, double y, int groesse, int stil, int unterdruecken, int ausrichtung,
                  int max_breite, float& ende_x);
void Text_drucken(const QString& text, double x, double y, int groesse, int stil, int unterdruecken = 0,
                  int ausrichtung = 0, int max_breite = 0);
// Text_drucken for target 1.
void Text_ausgeben(int ziel, const QString& text, double x, double y, int groesse, int stil, int ausrichtung = 0,
                   int max_breite = 0);
// The text as the primitives place it with a maximum width (>= 1): its longest beginning
// that is at most that wide in the target's font; the whole text with 0 or less.
QString Text_gekuerzt(int ziel, const QString& text, int groesse, int stil, int max_breite);
// Width and line height of a text in the target's current font state, in mm.
double Textbreite(int ziel, const QString& text, int groesse, int stil);
double Texthoehe(int ziel, int groesse);
void Abschnittsueberschrift(int ziel, const QString& text, const Seitenlayout& layout, int& y);

// Direct drawing besides the primitives (master sheets, statistics, protocols).
// Line width in pixels of a 600 dpi printer.
void Linienbreite(int ziel, int breite);
void Linie(int ziel, double x1, double y1, double x2, double y2, QColor farbe = Qt::black);
void Rahmen(int ziel, double x, double y, double breite, double hoehe, QColor farbe = Qt::black);
void Textfarbe(int ziel, QColor farbe);
void Schriftgroesse(int ziel, int groesse);

// ---- Tables ----------------------------------------------------------------------------
void Spaltenkoepfe(int ziel, const Spaltendefinition& sd, const Spaltenueberschriften& titel, int& y, int& bandhoehe,
                   Exportdatei* datei = nullptr, int export_zeile = 0);
void Spaltengruppenkopf(int ziel, const Spaltendefinition& sd, const Spaltenueberschriften& titel,
                        const Gruppendefinition& gd, const Gruppentexte& gt, int& y, Exportdatei* datei = nullptr,
                        int export_zeile = 0);
// The millimetres Zeile_ausgeben moves y on for one row of the table with that rule and
// row height: its printed lines, its rule and their gaps.
int Zeilenbedarf(int ziel, const Spaltendefinition& sd, int strich = 0, int zeilenhoehe = 0);
// y of the footer rule of a page; nothing of the body may reach below it.
inline int Fussgrenze(const Seitenlayout& layout) { return layout.unten - 4; }
// band: unused (kept by the callers); strich 1 single, 2 double rule; zeilenhoehe < 1 auto.
void Zeile_ausgeben(int ziel, const Spaltendefinition& sd, const Zeilenwerte& werte, int& y, int band = 0,
                    int strich = 0, int zeilenhoehe = 0, Exportdatei* datei = nullptr);

// ---- Report heads ----------------------------------------------------------------------
void Kopf_Stammdaten(int ziel, int dokumenttyp, int seitenausrichtung, const Seitenlayout& layout, int& y,
                     const Kopflayout& kl, const Kopftexte& kt);
void Kopf_Finanzuebersicht(int ziel, int dokumenttyp, int seitenausrichtung, const Seitenlayout& layout, int& y,
                           const Kopflayout& kl, const Kopftexte& kt);
void Kopf_Finanznachweis(int ziel, int dokumenttyp, int seitenausrichtung, const Seitenlayout& layout, int& y,
                         const Kopflayout& kl, const Kopftexte& kt, Exportdatei* datei = nullptr);
void Listenkopf(int ziel, int dokumenttyp, int seitenausrichtung, const Seitenlayout& layout, int& y,
                const Kopflayout& kl, const Kopftexte& kt, Exportdatei* datei = nullptr);

// ---- Watching the engine (tests) ------------------------------------------------------
// Called with the target whenever a page is finished (a printer page before the next one
// or the end of the job, a preview page stored); empty: nobody watches.
void Seitenende_beobachten(std::function<void(int ziel)> beobachter);
// The rules and frames the engine drew while recording is on, in mm of the page; the
// page heads' own lines are marked as such.
struct Gezeichnete_Linie {
  int ziel = 0;
  int seite = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool seitenkopf = false;
};
void Linien_aufzeichnen(bool an);
const std::vector<Gezeichnete_Linie>& Aufgezeichnete_Linien();

// ---- Export files ----------------------------------------------------------------------
// In: the bare file name; out: the full path in the facility's "Export" directory.
// Status (caller sets 0): 1 cannot be prepared (user told), 2 user declined to overwrite.
void Exportdatei_vorbereiten(QString& dateiname, int& status);
QString Exportmeldung(const QString& vollpfad, int ohne_dateizeile);
// The joining rule of export lines: one TAB between fields, also before and after empty
// ones, so every value stays in its column.
QString Exportzeile(const QStringList& felder);

} // namespace velkaro

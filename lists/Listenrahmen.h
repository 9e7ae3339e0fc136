#pragma once
#include "output/Ausgabe.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace velkaro {

class Abfrage;

// How a list run ended. Only Ausgegeben lets the caller show the preview or announce
// the list; the other two have told the user already.
enum class Listenergebnis { Ausgegeben, Nicht_gefunden, Abgebrochen };

class Listenlauf;

// The slot of row 0 of a list's head layout (no head field) that keeps the gap below its head.
inline constexpr int Kopfabstand = 2;

// What a list is: its page, head, table and texts. The routines of ListenDrucken fill
// one each and hand it with their hooks to Liste_ausgeben, which runs the frame.
struct Listenrahmen {
  int ausrichtung = Querformat;
  int rand_drucker_links = 10, rand_drucker_oben = 0;
  int kopfcode = 0;
  // Targets the list serves, as bits 1 << ziel.
  // The preview is the printout recorded (Vorschauaufnahme), so no list runs for ziel 2.
  unsigned ziele = (1u << Ziel_Drucker) | (1u << Ziel_Export);
  // Columns, captions and head layout for the run's target; the layout is set already.
  std::function<void(Listenlauf&)> tabelle;
  // Drawn right after the list head on every page (export lines on the first only).
  std::function<void(Listenlauf&, Exportdatei*)> nach_kopf;
  // y added below the head: on the first page and on later ones (-1: kl(0, Kopfabstand)).
  int kopfabstand = -1;
  int kopfabstand_folgeseite = -1;
  // A thin rule under every printed row.
  bool striche = true;
  // Written once when the body found nothing; empty = nothing. The export may differ.
  QString leertext;
  QString leertext_export; // empty: leertext
  int leertext_groesse_drucker = 8, leertext_groesse_anzeige = 7;
  int leertext_einzug = 0; // mm right of the left margin
};

// The state of one list run, handed to the hooks.
class Listenlauf {
public:
  Listenlauf(int ziel, const Listenrahmen& rahmen) : ziel(ziel), rahmen(rahmen) {}
  const int ziel;
  const Listenrahmen& rahmen;
  Seitenlayout layout{};
  Spaltendefinition sd;
  Spaltentitel titel;
  Kopflayout kl;
  Kopftexte kt;
  int y = 0;
  int band = 0;   // shading flag of the next row
  int strich = 0; // rule kind of the rows
  int nummer = 0; // running number over the whole list
  Exportdatei* datei = nullptr;

  int L() const { return layout.links; }
  int R() const { return layout.rechts; }
  int H() const { return layout.unten; }
  bool drucker() const { return ziel == Ziel_Drucker; }
  bool export_() const { return ziel == Ziel_Export; }
  // False once the printer or the export file has failed (the user has been told).
  bool ok() const { return Ausgabe_in_Ordnung(ziel, datei); }

  // Page head, list head and caption band; later pages without export lines.
  void koepfe(bool folgeseite);
  // A new page with its heads when `bedarf` more millimetres do not fit above the
  // footer rule. Every page break of a list is decided here.
  bool umbruch_falls(int bedarf);
  // The room one row of the table takes with the list's rule.
  int zeilenbedarf() const { return Zeilenbedarf(ziel, sd, strich); }
  // One record block: the page-break test of the list, the row, the shading turns.
  bool zeile(const Zeilendaten& werte);
  // True once the preview stores no more pages: the rest of the run would draw nothing.
  bool voll() const;
  // Every row of a query, read whole before the first is drawn: fuellen fills the cells and may skip a row (false) or draw
  // rows of its own; the running number counts the rows drawn. A full preview ends the
  // rows. True when the query returned any row.
  bool zeilen(Abfrage& q, const std::function<bool(const Abfrage&, Zeilendaten&)>& fuellen);
  void text(const QString& text, int x, int groesse_drucker, int groesse_anzeige, int stil = 0, int ausrichtung = 0);
};

// Runs a list through the frame: set-up by target, the record check (before any file
// or page exists; false = not found, the check has told the user), heads, the body
// (which returns whether it found anything, else the empty text follows), the closing
// block, the end. A printer run numbers its pages from 1. A failure of the database,
// the printer or the file ends the run: the user is told ("… Aktion abgebrochen."),
// the preview pages are dropped and a partly written export file is removed.
Listenergebnis Liste_ausgeben(int ziel, const Listenrahmen& rahmen, const QString& exportpfad,
                              const std::function<bool(Listenlauf&)>& satzpruefung,
                              const std::function<bool(Listenlauf&)>& inhalt,
                              const std::function<void(Listenlauf&)>& abschluss = {});

// The table row of the column definition (left edge L, width R - L), captions cleared.
void Tabelle(Listenlauf& l, int spalten, int zeilen, int groesse_drucker = 9, int groesse_anzeige = 7);
// One column: x and maximum width on printer and preview, alignment, captions by line.
void Spalte(Listenlauf& l, int c, int x_drucker, int x_anzeige, int breite_drucker, int breite_anzeige, int ausrichtung,
            std::initializer_list<const char*> titel);
// One head item: x on printer and preview, alignment.
void Kopffeld(Kopflayout& kl, int feld, int x_drucker, int x_anzeige, int ausrichtung);

// Cents as the row writer takes amounts: plain decimal notation with a point.
QString Dezimal(int64_t cent);
// The name text of the lists: name, and ", " and the first name when there is one.
QString Name_mit_Vorname(const Abfrage& q, const char* name, const char* vorname);
// The origin of a participant as the yes/no field holds it.
QString Herkunft_Text(bool intern);

} // namespace velkaro

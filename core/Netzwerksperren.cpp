/*
 * Shows the program's network locks as rows of a list and releases them after a confirmation.
 * Activation checks the right first, then drops the user's own locks, and only then hands over to
 * the base class. Rows keep no lock object: deleting one reads the holder, area and workstation
 * back from its displayed texts, so the column order and the area texts are part of the logic.
 * Both deletions reload the list afterwards.
 */
#include "core/Netzwerksperren.h"

#include "core/Codes.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace velkaro {
namespace {
constexpr int Breite = 9620, Hoehe = 5400;
} // namespace

QString Bereich_Text(int bereich) {
  const QString t = Bereichscode_Text(bereich);
  return t.isEmpty() ? QStringLiteral("unbekannt") : t;
}

// An empty result tells zeilen_laden to show a single blank instead of a record number. With
// record 17, Kurse gives "KRS 17", Buchungen a blank and an unknown area "UBK 17".
QString Bereich_Kuerzel(int bereich) {
  switch (bereich) {
  case Bereich::Teilnehmer: return QStringLiteral("TLN");
  case Bereich::Dozenten:
  case Bereich::DozentenAbr: return QStringLiteral("DOZ");
  case Bereich::Kurse:
  case Bereich::Sollstellung: return QStringLiteral("KRS");
  case Bereich::Vorlagen: return QStringLiteral("VOR");
  case Bereich::Gebuehreneinzug:
  case Bereich::Stammdaten:
  case Bereich::Kursstruktur:
  case Bereich::Buchungen: return {};
  default: return QStringLiteral("UBK");
  }
}

// Inverts Bereich_Text by trying the codes in ascending order, so the area texts must stay
// distinct: of two equal ones, the lower code would win.
int Bereich_Code(const QString& text) {
  for (int b = 1; b <= 10; ++b)
    if (Bereichscode_Text(b) == text) return b;
  return 0;
}

Netzwerksperren::Netzwerksperren(QWidget* eltern)
    : Eintragsliste(eltern, "Netzwerksperren", QStringLiteral("bestehende Netzwerksperren"),
                    QStringLiteral("Sperre löschen")) {
  Command4 = new QPushButton(QStringLiteral("A&ktualisieren"), this);
  knopf_einfuegen(Command4, "Command4");
  connect(Command4, &QPushButton::clicked, this, [this] { gefangen([this] { liste_laden(); }); });

  if (QWidget* haupt = Hauptfenster()) setWindowIcon(haupt->windowIcon());
  resize(Pixel(Breite), Pixel(Hoehe));
  // Needs the size set just before, since rect() supplies half the window's extent. A 640 x 360
  // window on a 1920 x 1080 screen at the origin goes to (959, 539) - (319, 179) = (640, 360).
  if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
  Berichtsliste_einrichten(
      ListView1,
      {{"Benutzer", 160}, {"Bereich", 160}, {"Datensatz", 100}, {"Arbeitsplatz", 150}, {"Datum", 120}, {"Uhrzeit", 120}},
      Breite);
}

bool Netzwerksperren::aktivieren() {
  if (!Recht_pruefen(Verwaltung_Ebene)) return false;
  gefangen([] { Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, {}); });
  return Eintragsliste::aktivieren();
}

int Netzwerksperren::zeilen_laden() {
  const auto eintraege = Sperren_lesen();
  for (const auto& s : eintraege) {
    const QString kuerzel = Bereich_Kuerzel(s.bereich);
    const QString datensatz = kuerzel.isEmpty() ? QStringLiteral(" ") : kuerzel + u' ' + QString::number(s.datensatz);
    auto* e = new QTreeWidgetItem(ListView1,
                                  {s.benutzer, Bereich_Text(s.bereich), datensatz, s.arbeitsplatz, s.datum, s.uhrzeit});
    e->setData(0, BildRolle, s.bereich);
    // Area codes start at 1 and list indexes at 0, so code 1 takes ImageList1[0]. The size check
    // also covers an empty or shorter picture list.
    if (s.bereich >= 1 && s.bereich <= ImageList1.size()) e->setIcon(0, ImageList1[s.bereich - 1]);
  }
  return static_cast<int>(eintraege.size());
}

// Column 2, the record, is not passed on, so the release is by holder, area and workstation.
void Netzwerksperren::eintrag_loeschen(QTreeWidgetItem* zeile) {
  if (Meldung(QStringLiteral("Vor dem Löschen der Netzwerksperre muss Velkaro an dem betreffenden "
                             "Arbeitsplatz beendet werden. Bei Löschung einer aktuellen Sperre "
                             "kann es zu Datenkonflikten oder auch zu Datenverlusten kommen.\n\n"
                             "Möchten Sie trotzdem die markiert Netzwerksperre löschen?"),
              Frage + JaNein) != AntwortJa)
    return;
  // A row of an unknown area converts to 0 and so takes every lock of that holder there.
  Sperre_aufheben(zeile->text(0), 0, Bereich_Code(zeile->text(1)), zeile->text(3));
  liste_laden();
}

void Netzwerksperren::alle_loeschen() {
  if (Meldung(QStringLiteral("Vor dem Löschen aller Netzwerksperren muss Velkaro an allen "
                             "Arbeitsplätzen beendet werden. Bei Löschung von aktuellen Sperren "
                             "kann es zu Datenkonflikten oder auch zu Datenverlust kommen.\n\n"
                             "Möchten Sie trotzdem alle bestehende Netzwerksperren löschen?"),
              Frage + JaNein) != AntwortJa)
    return;
  Sperren_alle_loeschen();
  liste_laden();
}

} // namespace velkaro

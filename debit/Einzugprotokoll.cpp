/*
 * Prints the two papers of a direct-debit run: the landscape protocol with a row per debtor, and
 * the portrait transmittal note in two copies. The protocol object sets up printer and columns
 * when constructed, takes its rows one by one through Zeile and ends with abschliessen, which
 * closes the print document. Its position y_ stays 0 until the first page header, and both the
 * page breaks and begonnen() rest on that. The note is a free function that shares no state with
 * the protocol object and opens and closes its own document.
 */
#include "debit/Einzugprotokoll.h"

#include "core/Global.h"
#include "core/Stammdaten.h"
#include "debit/Sepadatei.h"

namespace velkaro {

Einzugprotokoll::Einzugprotokoll() {
  Drucker_einrichten(Querformat);
  // Kept for the office with the bank file.
  Druckauftrag_benennen(QStringLiteral("DATA-Einzugprotokoll"), Dateirechte::Gruppe);
  // Taken after the printer is set up for landscape, because the page size is read from G; keep
  // this order.
  layout_ = {G.Drucker_Breite, G.Drucker_Hoehe, 12, 2};
  const int links = layout_.links, rechts = layout_.rechts;
  sd_.leeren();
  // Row 0 of sd_ holds the settings of the whole table; the columns start at 1, as c does below.
  sd_(0, Tabellenslot::Spaltenzahl) = 5;
  sd_(0, Tabellenslot::Druckzeilen) = 1;
  sd_(0, Tabellenslot::Links) = links;
  sd_(0, Tabellenslot::Breite) = rechts - links;
  sd_(0, Tabellenslot::Groesse_Drucker) = 8;
  sd_(0, Tabellenslot::Groesse_Anzeige) = 8;
  // Positions and widths belong together: Teilnehmer starts at links + 1 and is 80 wide, so it
  // ends just before Kontoinhaber at links + 82. Moving one column means checking its neighbours.
  const struct {
    const char* titel;
    int x, ausrichtung, breite, stellen;
  } spalten[] = {{"Teilnehmer", links + 1, 0, 80, 0},
                 {"Kontoinhaber", links + 82, 0, 70, 0},
                 {"IBAN", links + 175, 1, 0, 0},
                 {"BIC", rechts - 30, 1, 0, 0},
                 {"Betrag", rechts - 1, 1, 0, 2}};
  int c = 1;
  for (const auto& s : spalten) {
    titel_(c, 1) = QString::fromUtf8(s.titel);
    sd_(c, Spaltenslot::X_Drucker) = s.x;
    sd_(c, Spaltenslot::Ausrichtung) = s.ausrichtung;
    sd_(c, Spaltenslot::Breite_Drucker) = s.breite;
    sd_(c, Spaltenslot::Stellen_Zeile1) = s.stellen;
    ++c;
  }
}

void Einzugprotokoll::Seitenkopf() {
  // The first page is already there, so only later headers ask for a new one.
  if (y_ != 0) Neue_Seite();
  Seitenkopf_Drucker(Querformat, layout_, y_);
  Listenkopf(Ziel_Drucker, 40, Querformat, layout_, y_, Kopflayout{}, Kopftexte{});
  y_ += 5;
  int band = 0;
  Spaltenkoepfe(Ziel_Drucker, sd_, titel_, y_, band);
}

// Participant 42 gives "00042 - Anna Muster", or "00042 Muster" when vorname_da is false. A
// forename that is present but empty still prints the " - ".
QString Einzugprotokoll::Teilnehmertext(const Protokollzeile& z) {
  QString t = QString::number(z.tln_id).rightJustified(5, u'0');
  if (z.vorname_da) t += QStringLiteral(" - ") + z.vorname;
  if (z.name_da) t += u' ' + z.name;
  return t;
}

void Einzugprotokoll::Zeile(const Protokollzeile& z) {
  // y_ == 0 brings the first header, so a run without rows prints none here.
  if (y_ == 0 || y_ > layout_.unten - 10) Seitenkopf();
  Zeilenwerte w;
  // The mark stands before the padded number, as in "#00042"; the total line refers to it.
  w(1, 1) = (z.abgelehnt ? QStringLiteral("#") : QString()) + Teilnehmertext(z);
  w(2, 1) = z.kontoinhaber.trimmed();
  w(3, 1) = QString(z.iban).remove(u' ');
  w(4, 1) = z.bic;
  w(5, 1) = Sepa_Betrag(z.cent);
  Zeile_ausgeben(Ziel_Drucker, sd_, w, y_);
}

// The total comes from the caller and is not added up from the rows. Einzugslauf counts only
// accepted debits: rows of 5000 and, refused, 3000 cents give a total of 5000. No row may follow,
// since the document ends here and column 1 stays widened.
bool Einzugprotokoll::abschliessen(int64_t summe, const QString& dateiname, bool fehlerhaft) {
  // The block needs about 12 mm: it does not run into the foot of the page.
  if (y_ == 0 || y_ + 12 > layout_.unten - 4) Seitenkopf();
  const int links = layout_.links, rechts = layout_.rechts;
  // The long total text may run across the Kontoinhaber column, which stays empty in this line.
  sd_(1, Spaltenslot::Breite_Drucker) = 150;
  y_ += 2;
  Linienbreite(Ziel_Drucker, 2);
  Linie(Ziel_Drucker, links, y_ - 1, rechts - 1, y_ - 1);
  Zeilenwerte w;
  w(1, 1) = QStringLiteral("Gesamtsumme     ( Archivdatei: ") + dateiname + QStringLiteral(" )");
  if (fehlerhaft) w(1, 1) += QStringLiteral("  -  die Datei ist fehlerbehaftet (siehe #)");
  w(5, 1) = Sepa_Betrag(summe);
  Zeile_ausgeben(Ziel_Drucker, sd_, w, y_);
  y_ += 1;
  Linienbreite(Ziel_Drucker, 2);
  Linie(Ziel_Drucker, links, y_, rechts - 1, y_);
  Linie(Ziel_Drucker, links, y_ + 1, rechts - 1, y_ + 1);
  return Druck_beenden();
}

QString Betrag_mit_Gruppen(int64_t cent) {
  QString ganz = QString::number(cent / 100);
  // Dots go in from the right, so an insertion does not shift the places still to come: 123456789
  // cents gives "1234567", then "1234.567", then "1.234.567", and finally "1.234.567,89". Three
  // digits or fewer get no dot.
  for (int i = ganz.size() - 3; i > 0; i -= 3) ganz.insert(i, u'.');
  return ganz + u',' + QString::number(cent % 100).rightJustified(2, u'0');
}

bool Begleitzettel_drucken(int anzahl, int64_t summe, const QString& dateiname) {
  const auto& s = G.Stammdatenwerte;
  G.Seitenzaehler = 0;
  Drucker_einrichten(Hochformat);
  Druckauftrag_benennen(QStringLiteral("Diskettenbegleitzettel"), Dateirechte::Gruppe);
  const Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 12, 2};
  const int x1 = l.links + 10, x2 = l.rechts - 40;
  for (int kopie = 1; kopie <= 2; ++kopie) {
    int y = 0;
    Seitenkopf_Drucker(Hochformat, l, y);
    // A fixed start, whatever the page header left in y, keeps both copies laid out alike.
    y = 35;
    // Both helpers capture y by reference: each y += below moves the block that follows, and dy
    // counts from there.
    const auto links = [&](int x, int dy, int groesse, int stil, const QString& t) {
      Text_drucken(t, x, y + dy, groesse, stil, 0, Textausrichtung::Links, 0);
    };
    const auto rechts = [&](int dy, const QString& t) {
      Text_drucken(t, x2, y + dy, 10, Textstil::Normal, 0, Textausrichtung::Rechts, 0);
    };
    Text_drucken(kopie == 1 ? QStringLiteral("Orginal") : QStringLiteral("Kopie"), l.rechts, y, 12, Textstil::Normal, 0,
                 Textausrichtung::Rechts, 0);
    y += 30;
    links(x1, 0, 18, Textstil::Fett, QStringLiteral("DISKETTEN - BEGLEITZETTEL"));
    y += 20;
    links(x1, 0, 12, Textstil::Normal, QStringLiteral("Belegloser Datenträgeraustausch"));
    links(x1, 15, 10, Textstil::Fett, QStringLiteral("Sammel-Lastschriftauftrag"));
    links(x1, 20, 10, Textstil::Fett, QStringLiteral("an  "));
    links(x1 + 20, 20, 10, Textstil::Fett, s[Stammzeile::Bank]);
    links(x1, 25, 10, Textstil::Fett, QStringLiteral("von "));
    links(x1 + 20, 25, 10, Textstil::Fett, s[Stammzeile::Name1]);
    links(x1 + 20, 30, 10, Textstil::Fett, s[Stammzeile::Name2]);
    y += 45;
    links(x1, 0, 10, Textstil::Normal, QStringLiteral("Dateiname:"));
    // Only the second copy also names the archive file, which links the handed-over SEPA.XML to
    // the file in the bank-file folder.
    rechts(0, kopie == 1 ? QStringLiteral("SEPA.XML") : QStringLiteral("SEPA.XML / ") + dateiname);
    links(x1, 5, 10, Textstil::Normal, QStringLiteral("Erstellungsdatum:"));
    rechts(5, G.Tagesdatum);
    links(x1, 10, 10, Textstil::Normal, QStringLiteral("Anzahl der Datensätze:"));
    rechts(10, QString::number(anzahl));
    links(x1, 15, 10, Textstil::Normal, QStringLiteral("Summe der Beträge (EUR):"));
    rechts(15, Betrag_mit_Gruppen(summe));
    links(x1, 20, 10, Textstil::Normal, QStringLiteral("Kontrollsumme Konto-Nummern:"));
    links(x1, 25, 10, Textstil::Normal, QStringLiteral("Kontrollsumme Bankleitzahlen:"));
    y += 40;
    links(x1, 0, 10, Textstil::Normal, QStringLiteral("IBAN"));
    rechts(0, s[Stammzeile::IBAN]);
    links(x1, 5, 10, Textstil::Normal, QStringLiteral("BIC"));
    rechts(5, s[Stammzeile::BIC]);
    links(x1, 10, 10, Textstil::Normal, QStringLiteral("Gläubiger-ID"));
    rechts(10, s[Stammzeile::Glaeubiger_ID]);
    y += 20;
    links(x1, 0, 10, Textstil::Normal, s[Stammzeile::Ort] + QStringLiteral(", den ") + G.Tagesdatum);
    y += 25;
    Linienbreite(Ziel_Drucker, 3);
    Linie(Ziel_Drucker, x2, y, x2 - 80, y);
    links(x2 - 80, 1, 8, Textstil::Normal, QStringLiteral("(Stempel / rechtsverbindliche Unterschrift)"));
    y += 11;
    links(x1, 0, 8, Textstil::Fett, QStringLiteral("bei Rückfragen:"));
    links(x1, 5, 10, Textstil::Normal, s[Stammzeile::Ansprechpartner]);
    links(x1, 10, 10, Textstil::Normal, QStringLiteral("Telefon:"));
    links(x1 + 20, 10, 10, Textstil::Normal, s[Stammzeile::Telefon]);
    links(x1, 15, 10, Textstil::Normal, QStringLiteral("Telefax:"));
    links(x1 + 20, 15, 10, Textstil::Normal, s[Stammzeile::Telefax]);
    // Only between the copies; after the second it would add an empty page.
    if (kopie == 1) Neue_Seite();
  }
  return Druck_beenden();
}

} // namespace velkaro

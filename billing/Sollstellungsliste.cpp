/*
 * Writes the debit list of one course to the printer, the preview or an export file. The target
 * decides how the output is opened and which set of positions is used. The course row then
 * supplies the heading texts and both fees, and a second query supplies the enrolments, which go
 * out row by row with page changes between them. The layout and the running height y pass through
 * the helpers by reference, so the headings must be out before the rows that continue below them.
 */
#include "billing/Sollstellungsliste.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "output/Ausgabe.h"

namespace velkaro {
namespace tl = db::teilnehmer;
namespace tn = db::teilnahmen;
namespace ku = db::kurse;

namespace {

Wert zahl(int64_t v) { return Wert(static_cast<long long>(v)); }

// Cents as the row writer takes amounts: plain decimal notation with a point.
QString Dezimal(int64_t cent) {
  // The sign is taken off first, because quotient and remainder of a negative number would both
  // carry it. The cents are padded to two digits: -5 gives "-0.05" and -1250 gives "-12.50".
  const int64_t betrag = cent < 0 ? -cent : cent;
  return QStringLiteral("%1%2.%3")
      .arg(cent < 0 ? QStringLiteral("-") : QString())
      .arg(betrag / 100)
      .arg(betrag % 100, 2, 10, QChar(u'0'));
}

// What stays the same from page to page of one run, so that a page change can repeat the headings
// from it.
struct Listenform {
  Seitenlayout layout{};
  Kopflayout kl;
  Kopftexte kt;
  Spaltendefinition sd;
  Spaltentitel titel;
  int zeileneinheit = 0;
  int strich = 0;
};

// Fills everything in f except the heading texts kt, which come from the course row later. Only
// the printer is told apart here, so the export uses the preview's numbers.
void Form_einrichten(int ziel, Listenform& f) {
  const bool druck = ziel == Ziel_Drucker;
  if (druck) f.layout = {0, G.Drucker_Breite, G.Drucker_Hoehe, 10, 0};
  else f.layout = {0, G.Anzeige_Breite, G.Anzeige_Hoehe, 20, 12};
  f.zeileneinheit = druck ? 5 : 4;
  f.strich = druck ? 1 : 0;
  const int L = f.layout[3], R = f.layout[1];
  f.kl.leeren();
  // Row 0 is a filler, so that the row index equals the field number.
  const int kopf[5][3] = {{0, 0, 0}, {L + 2, L + 2, 0}, {L + 40, L + 35, 0}, {L + 200, L + 150, 0}, {R - 1, R - 1, 1}};
  for (int feld = 1; feld <= 4; ++feld)
    for (int s = 0; s < 3; ++s) f.kl(feld, s) = kopf[feld][s];
  // Koepfe also adds this value to y, as the gap between list heading and column titles.
  f.kl(0, 2) = druck ? 7 : 2;

  f.sd.leeren();
  f.sd(0, 0) = 5;
  f.sd(0, 1) = 2;
  f.sd(0, 2) = L;
  f.sd(0, 3) = R - L;
  f.sd(0, 4) = 9;
  f.sd(0, 5) = 7;
  // printer x, preview x, alignment, printer max width, decimals of lines 1 and 2
  const int spalten[6][5] = {{0, 0, 0, 0, 0},           {L + 1, L + 1, 0, 0, 0},   {L + 25, L + 20, 0, 90, 0},
                             {L + 120, L + 100, 0, 30, 0}, {R - 40, R - 30, 1, 0, 2}, {R - 1, R - 1, 1, 0, 0}};
  for (int c = 1; c <= 5; ++c) {
    f.sd(c, 0) = spalten[c][0];
    f.sd(c, 1) = spalten[c][1];
    f.sd(c, 2) = spalten[c][2];
    f.sd(c, 3) = spalten[c][3];
    f.sd(c, 5) = spalten[c][4];
    f.sd(c, 6) = spalten[c][4];
  }
  f.sd(5, 6) = 2;  // "Betrag" under "Sollstellung am"

  f.titel.leeren();
  const char* texte[6][2] = {{"", ""},
                             {"lfd Nr", "ID"},
                             {"Name", "Plz Ort"},
                             {"intern/extern", "Telefon"},
                             {"Kursgebühr", "Korrektur"},
                             {"Sollstellung am", "Betrag"}};
  for (int c = 1; c <= 5; ++c)
    for (int l = 1; l <= 2; ++l) f.titel(c, l) = QString::fromUtf8(texte[c][l - 1]);
}

// Serves the first page and each later one. It moves y on to where the rows start, so the caller
// sets y to 0 before a new page.
void Koepfe(int ziel, Listenform& f, int& y, Exportdatei* datei) {
  Listenkopf(ziel, 34, Querformat, f.layout, y, f.kl, f.kt, datei);
  y += f.kl(0, 2);
  int band = 0;
  Spaltenkoepfe(ziel, f.sd, f.titel, y, band, datei, 0);
}

} // namespace

QString Exportdateiname(const QString& kursnummer) {
  QString name = QStringLiteral("Sollstellung_");
  static const QString weg = QStringLiteral("/\\.,;:!\"");
  // Blanks, umlauts and the listed signs drop out without a substitute: "K 12/3ü" becomes "K123".
  for (QChar c : kursnummer)
    if (!weg.contains(c) && c.unicode() > 32 && c.unicode() <= 127) name += c;
  // The cuts rely on the form dd.mm.yyyy: 25.12.2026 becomes 20261225.
  const QString& t = G.Tagesdatum;
  return name + u'_' + t.right(4) + t.mid(3, 2) + t.left(2) + QStringLiteral(".dat");
}

bool Sollstellungsliste_Kurs(int ziel, int64_t kur_id, const QString& exportpfad) {
  Exportdatei datei;
  // Stays null unless the target is the export, so the code below tests it to recognise an export.
  Exportdatei* d = nullptr;
  if (ziel == Ziel_Drucker) Drucker_einrichten(Querformat);
  else if (ziel == Ziel_Anzeige) Anzeige_einrichten(Querformat);
  else if (ziel == Ziel_Export) {
    if (!datei.oeffnen(exportpfad)) return false;
    d = &datei;
  } else {
    return false;
  }
  Listenform f;
  Form_einrichten(ziel, f);
  f.kt[0] = QString::number(kur_id);

  Datenbank& db = Hauptdatenbank();
  int64_t intern = 0, extern_ = 0;
  {
    Abfrage q(db, QStringLiteral("select * from [kurse] where [kur_id] = ?;"), {zahl(kur_id)});
    if (!q.naechste()) {
      // Nothing to show; the export file stays empty. The printer job never started.
      if (d) return datei.schliessen();
      if (ziel == Ziel_Anzeige) Vorschauseiten_freigeben();
      return true;
    }
    std::array<QString, 3> art;
    Kursart_Text(q.zahl(ku::kur_kursart_id), art);
    f.kt[1] = art[1];
    f.kt[2] = art[2];
    f.kt[3] = q.text(ku::kur_bezeichnung);
    f.kt[4] = q.text(ku::kur_nummer);
    intern = q.zahl(ku::kur_gebuehr_intern);
    extern_ = q.zahl(ku::kur_gebuehr_extern);
  }

  int y = 0;
  Koepfe(ziel, f, y, d);
  // The inner join leaves out enrolments whose participant row is missing; participants marked as
  // deleted are still listed.
  Abfrage q(db,
            QStringLiteral("select [teilnehmer].[tln_name], [teilnehmer].[tln_vorname], [teilnehmer].[tln_plz], "
                           "[teilnehmer].[tln_ort], [teilnehmer].[tln_intern_extern], [teilnehmer].[tln_telefon], "
                           "[teilnahmen].* from [teilnahmen] inner join [teilnehmer] on "
                           "[teilnahmen].[tna_teilnehmer_id] = [teilnehmer].[tln_id] where [tna_kurs_id] = ? "
                           "order by [tln_name], [tln_vorname];"),
            {zahl(kur_id)});
  int nummer = 0;
  int band = ziel == Ziel_Anzeige ? -1 : 0;
  Zeilendaten w;
  while (q.naechste() && Ausgabe_in_Ordnung(ziel, d)) {
    ++nummer;
    w.leeren();
    w(1, 1) = QString::number(nummer);
    w(1, 2) = QString::number(q.zahl(tn::tna_teilnehmer_id));
    const int64_t korrektur = q.zahl(tn::tna_korrekturbetrag);
    w(4, 2) = Dezimal(korrektur);
    w(5, 1) = q.text(tn::tna_sollstellung_am);
    w(2, 1) = q.text(tl::tln_name);
    if (!q.istNull(tl::tln_vorname)) w(2, 1) += QStringLiteral(", ") + q.text(tl::tln_vorname);
    w(2, 2) = q.text(tl::tln_plz);
    if (!q.istNull(tl::tln_ort)) w(2, 2) += u' ' + q.text(tl::tln_ort);
    const bool ist_intern = q.ja(tl::tln_intern_extern);
    w(3, 1) = ist_intern ? QStringLiteral("interner Teilnehmer") : QStringLiteral("externer Teilnehmer");
    w(3, 2) = q.text(tl::tln_telefon);
    // The amount is worked out from the course's present fees, not read from the bookings: fee
    // 1000 and correction 250 give 12.50.
    const int64_t gebuehr = ist_intern ? intern : extern_;
    w(4, 1) = Dezimal(gebuehr);
    w(5, 2) = Dezimal(gebuehr + korrektur);
    // A row needs two lines plus 3, and 4 stay free at the bottom. On a printer page 190 high that
    // is 13, so a row due at y 173 or lower down starts a new page. The export has no pages.
    if (y + 2 * f.zeileneinheit + 3 >= f.layout[2] - 4 && ziel != Ziel_Export) {
      // Leaving the loop here still reaches Ausgabe_beenden, which supplies the result.
      if (!Seite_beenden(ziel)) break;
      y = 0;
      Koepfe(ziel, f, y, nullptr);
      band = -1;
    }
    Zeile_ausgeben(ziel, f.sd, w, y, band, f.strich, 0, d);
    band = -band;
  }
  if (nummer == 0) {
    if (d) datei.Zeile_schreiben(QStringLiteral("Es existieren keine Sollstellungen zu diesem Kurs."));
    else
      Text_ausgeben(ziel, QStringLiteral("Es existieren noch keine Sollstellungen zu diesem Kurs."), f.layout[3], y,
                    ziel == Ziel_Drucker ? 9 : 7, 0);
  }
  return Ausgabe_beenden(ziel, d);
}

} // namespace velkaro

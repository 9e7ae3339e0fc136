/*
 * Turns registrations into .xlsx workbooks with libxlsxwriter. Course data and matching rows are
 * first gathered in an Anmeldemappe, a plain value without file or library handles;
 * Anmeldemappe_schreiben then lays it out in a scratch file and swaps that in. Kursmappen spreads
 * one read of the table over many courses, while Kursmappe asks the database for a single course.
 * Both must pick the same rows, so a change to how one trims or compares course numbers has to be
 * made in the other as well.
 */
#include "registrations/Anmeldeexcel.h"

#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "registrations/Anmeldedaten.h"

#include <QDir>
#include <QFile>
#include <xlsxwriter.h>

#include <cstdio>
#include <optional>
#include <unordered_map>
#include <functional>

namespace velkaro {
namespace {

// Widths of the first 22 columns, in Excel's character units. The list has 24 columns, so the last
// two keep the default width; the loop that applies these counts to a literal 22 and must stay
// within this array.
constexpr double Spaltenbreiten[] = {20, 12, 10, 18, 18, 18, 18, 10, 22, 8,  20,
                                     12, 18, 18, 22, 14, 24, 26, 20, 30, 10, 30};
// Excel's colour 16769152 (&HFFE080: blue FF, green E0, red 80) as RGB.
constexpr lxw_color_t Kopffarbe = 0x80E0FF;
// Points to the inches of the page set-up.
constexpr double Zoll(double punkte) { return punkte / 72.0; }

} // namespace

bool Anmeldemappe_schreiben(const QString& pfad, const Anmeldemappe& m, QString& fehler, Dateirechte rechte) {
  std::optional<Dateiersatz> ersatz;
  try {
    // The optional lets a failing constructor be caught here while the object itself lives on
    // until the swap at the end.
    ersatz.emplace(pfad, rechte);
  } catch (const DateiFehler&) {
    fehler = QStringLiteral("Die Datei kann nicht angelegt werden.");
    return false;
  }
  // The library opens its file by name: the scratch file's descriptor, so that nothing
  // renamed or planted in the folder meanwhile redirects it.
  const QByteArray arbeit_name = QFile::encodeName(ersatz->Schreibname());
  lxw_workbook* mappe = workbook_new(arbeit_name.constData());
  if (!mappe) {
    fehler = QStringLiteral("Die Datei kann nicht angelegt werden.");
    return false;
  }
  lxw_worksheet* blatt = workbook_add_worksheet(mappe, "Anmeldungen");
  lxw_format* titel = workbook_add_format(mappe);
  format_set_font_size(titel, 15);
  format_set_bold(titel);
  format_set_align(titel, LXW_ALIGN_LEFT);
  lxw_format* links = workbook_add_format(mappe);
  format_set_align(links, LXW_ALIGN_LEFT);
  lxw_format* kopf = workbook_add_format(mappe);
  format_set_bold(kopf);
  format_set_align(kopf, LXW_ALIGN_LEFT);
  format_set_pattern(kopf, LXW_PATTERN_SOLID);
  format_set_bg_color(kopf, Kopffarbe);
  lxw_format* text = workbook_add_format(mappe);
  format_set_align(text, LXW_ALIGN_LEFT);
  // With the text format a postcode such as 01067 keeps its leading zero even when the cell is
  // edited in Excel later.
  format_set_num_format(text, "@");
  lxw_format* schluss = workbook_add_format(mappe);
  format_set_top(schluss, LXW_BORDER_THIN);

  // Values are written as strings, so Excel converts none of them to a number or date. An empty
  // value with a format still gets a blank cell to carry that format; without one the cell is not
  // created.
  auto schreiben = [&](lxw_row_t zeile, lxw_col_t spalte, const QString& wert, lxw_format* format) {
    if (wert.isEmpty()) {
      if (format) worksheet_write_blank(blatt, zeile, spalte, format);
      return;
    }
    const QByteArray u = wert.toUtf8();
    worksheet_write_string(blatt, zeile, spalte, u.constData(), format);
  };

  schreiben(0, 0, QStringLiteral("Kurs-Anmeldungen"), titel);
  lxw_row_t zeile = 1;
  for (const auto& [etikett, wert] : m.info) {
    schreiben(zeile, 0, etikett, links);
    schreiben(zeile, 1, wert, links);
    ++zeile;
  }
  // Zero-based: 6 is Excel's row 7, 8 is row 9. The info pairs start at index 1, so a course file
  // has room for five of them and a list for seven before they would run into the headers.
  const lxw_row_t kopfzeile = m.kursdatei ? 6 : 8;
  for (int s = 0; s < Anmeldespalten; ++s)
    schreiben(kopfzeile, static_cast<lxw_col_t>(s), QString::fromUtf8(Anmeldelistenspalten[s].titel), kopf);
  zeile = kopfzeile;
  // The increment moves zeile on to the notice, so the closing line below lands under it and not
  // on it.
  if (m.kursdatei && m.zeilen.empty()) schreiben(++zeile, 0, QStringLiteral("keine Anmeldungen vorliegend."), nullptr);
  for (const auto& z : m.zeilen) {
    ++zeile;
    // The list: A as shown and left, the rest text cells; a course file: A to J left
    // (B to J as text), K to T as they come.
    for (int s = 0; s < Anmeldespalten; ++s) {
      lxw_format* f = nullptr;
      if (s == 0) f = links;
      else if (!m.kursdatei || s < 10) f = text;
      schreiben(zeile, static_cast<lxw_col_t>(s), z[static_cast<size_t>(s)], f);
    }
  }
  // The closing line is the top border of the row after the last one: three registrations in a
  // course file fill indexes 7 to 9, and the border goes to 10.
  ++zeile;
  for (int s = 0; s < Anmeldespalten; ++s) worksheet_write_blank(blatt, zeile, static_cast<lxw_col_t>(s), schluss);
  for (int s = 0; s < 22; ++s)
    worksheet_set_column(blatt, static_cast<lxw_col_t>(s), static_cast<lxw_col_t>(s), Spaltenbreiten[s], nullptr);
  if (!m.kursdatei) {
    // The order is left, right, top, bottom; 20 points become about 0.28 inches.
    worksheet_set_margins(blatt, Zoll(5), Zoll(5), Zoll(20), Zoll(10));
    worksheet_center_horizontally(blatt);
    worksheet_set_landscape(blatt);
  }
  // Closing is what writes the file, so disk errors show up here. It also frees the workbook with
  // its sheet and formats, on failure too: mappe, blatt and the formats must not be used after
  // this.
  const lxw_error e = workbook_close(mappe);
  if (e != LXW_NO_ERROR) {
    fehler = QString::fromUtf8(lxw_strerror(e));
    return false;
  }
  // The complete file replaces an older one of the name in one step.
  try {
    ersatz->einsetzen();
  } catch (const DateiFehler&) {
    fehler = QStringLiteral("Die Datei kann nicht umbenannt werden.");
    return false;
  }
  return true;
}

QString Anmeldedateiordner() {
  // The parts are joined without a separator, so Einrichtungsordner has to end with one.
  const QString ordner = G.Einrichtungsordner + QStringLiteral("Anmeldedateien/");
  Ordner_anlegen(ordner);
  return ordner;
}

QString Kursdateiname(const QString& kur_id, const QString& nummer, const QString& bezeichnung) {
  QString stamm = QStringLiteral("Anmeldungen_") + nummer + u'_' + bezeichnung;
  // These four get a readable substitute and must go first, as the loop below would turn them into
  // "_". Number "12/3" with title "Yoga <60>" gives "Anmeldungen_12-3_Yoga k60g".
  stamm.replace(u'<', u'k').replace(u'>', u'g').replace(u'/', u'-').replace(u'"', u'\'');
  for (QChar& c : stamm)
    if (!c.isLetterOrNumber() && !QStringLiteral(" -_.,'()").contains(c)) c = u'_';
  while (stamm.startsWith(u'.')) stamm.remove(0, 1);
  // The ID keeps courses of equal number and title apart, so the cut spares it: for ID 77 the
  // ending has 8 characters and the stem may keep 142. Trimming after the cut removes a blank left
  // at its edge.
  const QString ende = u'_' + kur_id + QStringLiteral(".xlsx");
  return stamm.left(150 - ende.size()).trimmed() + ende;
}

namespace {

// What the single course's query trims: blanks, tabs, line ends and no-break spaces.
bool randzeichen(QChar c) {
  // The same characters as the char(...) list in Kursmappe; the two sets must stay equal.
  const char16_t z = c.unicode();
  return z == u' ' || (z >= 9 && z <= 13) || z == 0xA0;
}

QString blanks_gekuerzt(const QString& text) {
  // QString::trimmed would also strip other Unicode spaces, which the SQL trim leaves in place. A
  // text of nothing but such blanks becomes empty.
  qsizetype a = 0, e = text.size();
  while (a < e && randzeichen(text.at(a))) ++a;
  while (e > a && randzeichen(text.at(e - 1))) --e;
  return text.mid(a, e - a);
}

Anmeldemappe mappe_beginnen(const QString& nummer, const QString& bezeichnung, const QString& beginn,
                            const QString& ende) {
  Anmeldemappe m;
  m.kursdatei = true;
  // Four pairs fill rows 2 to 5 of the sheet and leave one row free above the headers.
  m.info = {{QStringLiteral("Kursnummer:"), nummer},
            {QStringLiteral("Bezeichnung:"), bezeichnung},
            {QStringLiteral("Durchführungszeit:"), beginn + QStringLiteral(" bis ") + ende},
            {QStringLiteral("Stand:"), G.Tagesdatum}};
  return m;
}

void zeile_anfuegen(Anmeldemappe& m, std::array<QString, Anmeldespalten> spalten) {
  // The course file leaves the processing columns empty.
  for (int s = 20; s < Anmeldespalten; ++s) spalten[static_cast<size_t>(s)].clear();
  // The row came by value, so one registration can be added to several courses without the
  // clearing above touching the caller's copy.
  m.zeilen.push_back(std::move(spalten));
}

} // namespace

// Each row goes to the courses whose number equals its own, white space at either
// end aside, under the collation (as the query of a single course compares them), in the
// order of ID.
std::vector<Anmeldemappe> Kursmappen(const std::vector<Beginnkurs>& kurse) {
  std::vector<Anmeldemappe> mappen;
  // A multimap, because two courses may share a number and then both receive the row. It holds
  // indexes, which stay valid while mappen grows; mappen[i] belongs to kurse[i].
  std::unordered_multimap<QString, size_t> nach_schluessel;
  for (const Beginnkurs& k : kurse) {
    nach_schluessel.emplace(Vergleichsschluessel(k.nummer.trimmed()), mappen.size());
    mappen.push_back(mappe_beginnen(k.nummer, k.bezeichnung, k.beginn, k.ende));
  }
  Abfrage q(Anmeldedatenbank(),
            QStringLiteral("select * from [Anmeldungen] where [Kursnummer] is not null order by [ID];"));
  while (q.naechste()) {
    const QString nummer = blanks_gekuerzt(q.text("Kursnummer"));
    // The key only narrows the candidates; Kollation_vergleichen below decides. Numbers equal
    // under the collation must therefore yield equal keys, or a row would be missed.
    auto [von, bis] = nach_schluessel.equal_range(Vergleichsschluessel(nummer));
    // Rows of other courses are dropped before the costlier building of their 24 texts.
    if (von == bis) continue;
    const Anmeldezeile z = Anmeldezeile_aus(q);
    for (; von != bis; ++von)
      if (Kollation_vergleichen(nummer, kurse[von->second].nummer.trimmed()) == 0)
        zeile_anfuegen(mappen[von->second], z.spalten);
  }
  return mappen;
}

Anmeldemappe Kursmappe(const QString& nummer, const QString& bezeichnung, const QString& beginn, const QString& ende) {
  Anmeldemappe m = mappe_beginnen(nummer, bezeichnung, beginn, ende);
  Anmeldeabfrage a;
  // Line ends and tabs around a number are no part of it.
  a.sql = QStringLiteral("select * from [Anmeldungen] where trim([Kursnummer], char(9, 10, 11, 12, 13, 32, 160)) = ? "
                         "collate VELKARO order by [ID];");
  a.werte = {nummer.trimmed()};
  for (Anmeldezeile& z : Anmeldungen_lesen(a)) zeile_anfuegen(m, std::move(z.spalten));
  return m;
}

std::vector<Beginnkurs> Kurse_bestimmen_im_Beginnjahr(int32_t von, int32_t bis) {
  std::vector<Beginnkurs> kurse;
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select * from [kurse] where [kur_beginndatum_def] >= ? and "
                           "[kur_beginndatum_def] <= ? order by [kur_id];"),
            {Wert(von), Wert(bis)});
  while (q.naechste())
    kurse.push_back({QString::number(q.zahl("kur_id")), q.text("kur_nummer"), QString::number(q.zahl("kur_kursart_id")),
                     q.text("kur_bezeichnung"), q.text("kur_beginndatum"), q.text("kur_endedatum")});
  return kurse;
}

QStringList Kursdateien_erstellen(const std::vector<Beginnkurs>& kurse, QStringList& fehler,
                                  const std::function<void(int)>& fortschritt) {
  QStringList geschrieben;
  const QString ordner = Anmeldedateiordner();
  // Read once for every course, and finished before the first file is written.
  const std::vector<Anmeldemappe> mappen = Kursmappen(kurse);
  int i = 0;
  for (const Beginnkurs& k : kurse) {
    const Anmeldemappe& mappe = mappen[static_cast<size_t>(i)];
    if (fortschritt) fortschritt(++i);
    const QString name = Kursdateiname(k.kur_id, k.nummer, k.bezeichnung);
    QString grund;
    try {
      if (Anmeldemappe_schreiben(ordner + name, mappe, grund)) {
        geschrieben << name;
        continue;
      }
    } catch (const Fehler& f) {
      grund = f.meldung();
    }
    // A failed course is noted as "name: reason" and the run goes on with the next; earlier
    // entries in fehler are kept.
    fehler << name + QStringLiteral(": ") + grund;
  }
  return geschrieben;
}

} // namespace velkaro

/*
 * Checks typed dates, years and times, brings them to one text form and converts dates to and from
 * the number yyyymmdd. Datum_pruefen comes first: its two-digit day and month put every part at a
 * fixed position, and Datum_in_Zahl and Datum_SQL cut the text by those positions. Date and year
 * checks share the expansion of short years and the range 1900 to 2100. Nothing is kept between
 * calls, but several functions change the caller's string in place.
 */
#include "core/Datum.h"

#include "core/Zahlwert.h"

#include <QComboBox>

namespace velkaro {
namespace {

const char16_t* const monate[] = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                                  u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
const char16_t* const wochentage[] = {u"Montag",  u"Dienstag", u"Mittwoch", u"Donnerstag",
                                      u"Freitag", u"Samstag",  u"Sonntag"};

// Short year forms: 1, 2 or 3 characters; -1 for more than four.
int64_t jahrAusLaenge(int laenge, int64_t y) {
  switch (laenge) {
  // The length of the text decides, not the value alone: "4" gives 2004, "5" gives 1995.
  case 1: return y < 5 ? 2000 + y : 1990 + y;
  case 2: return y < 60 ? 2000 + y : 1900 + y;
  // "024" gives 2024 and "998" gives 1998; "899" gives 2899, which the range check of the callers
  // refuses.
  case 3: return y < 900 ? 2000 + y : 1000 + y;
  default: return laenge > 4 ? -1 : y;
  }
}

QString zweistellig(int64_t v) { return QString::number(v).rightJustified(2, u'0'); }

} // namespace

bool Schaltjahr(int jahr) { return jahr % 400 == 0 || (jahr % 4 == 0 && jahr % 100 != 0); }

// datum is changed even on a refusal: commas are dots by then and separators may have been put in.
// normalisiert is empty after a refusal.
bool Datum_pruefen(QString& datum, QString& normalisiert) {
  normalisiert.clear();
  datum.replace(u',', u'.');
  // Six or eight characters without a dot are split by position: "050324" becomes "05.03.24" and
  // ends as "05.03.2024".
  if (datum.size() == 6 && !datum.contains(u'.'))
    datum = datum.mid(0, 2) + u'.' + datum.mid(2, 2) + u'.' + datum.mid(4, 2);
  if (datum.size() == 8 && !datum.contains(u'.'))
    datum = datum.mid(0, 2) + u'.' + datum.mid(2, 2) + u'.' + datum.mid(4, 4);

  const int p1 = datum.indexOf(u'.');
  if (p1 <= 0) return false;
  const int p2 = datum.indexOf(u'.', p1 + 1);
  if (p2 < 0 || datum.indexOf(u'.', p2 + 1) >= 0) return false;

  const QString tagText = datum.left(p1);
  const QString monatText = datum.mid(p1 + 1, p2 - p1 - 1);
  const QString jahrText = datum.mid(p2 + 1);

  const Zahlwert tw = zahlwert(tagText);
  if (tagText.size() > 2 || tw < 1 || tw > 31) return false;
  const int64_t d = tw.ganzzahl();
  const Zahlwert mw = zahlwert(monatText);
  if (monatText.size() > 2 || mw < 1 || mw > 12) return false;
  const int64_t m = mw.ganzzahl();
  // A year part that does not begin with a number (blanks, letters) has the value
  // 0 and would pass as 2000.
  const Zahlwert jw = zahlwert(jahrText);
  if (!jw.zahl || jw < 0) return false;
  const int64_t y = jahrAusLaenge(jahrText.size(), jw.ganzzahl());
  if (y < 1900 || y > 2100) return false;

  // Needs the expanded year: 29.02.2000 passes, 29.02.1900 does not.
  if (m == 2 && d > (Schaltjahr(static_cast<int>(y)) ? 29 : 28)) return false;
  if ((m == 4 || m == 6 || m == 9 || m == 11) && d > 30) return false;
  datum = zweistellig(d) + u'.' + zweistellig(m) + u'.' + QString::number(y);
  normalisiert = datum;
  return true;
}

bool Datum_pruefen_2(QString& datum, QString& normalisiert) { return Datum_pruefen(datum, normalisiert); }

bool Jahr_pruefen(const QString& jahr, QString& vierstellig) {
  // Blanks go first because the length of the text picks the century.
  const QString t = jahr.trimmed();
  const Zahlwert w = zahlwert(t);
  if (!w.zahl || w < 0) return false;
  const int64_t y = jahrAusLaenge(t.size(), w.ganzzahl());
  if (y < 1900 || y > 2100) return false;
  vierstellig = QString::number(y);
  return true;
}

// The result is in normalisiert; zeit only gets its separators replaced. On a refusal normalisiert
// keeps its old content, unlike in Datum_pruefen.
bool Zeit_pruefen(QString& zeit, QString& normalisiert) {
  if (zeit.isEmpty()) return false;
  int k = zeit.indexOf(u',');
  if (k >= 0) zeit[k] = u':';
  k = zeit.indexOf(u'.');
  if (k >= 0) zeit[k] = u':';
  QString stunden, minuten;
  const int d = zeit.indexOf(u':');
  if (d >= 0) {
    if (zeit.indexOf(u'.', d + 1) >= 0) return false;
    stunden = zeit.left(d);
    minuten = zeit.mid(d + 1);
  } else {
    stunden = zeit;
  }
  const Zahlwert hw = zahlwert(stunden);
  if (stunden.size() > 2 || hw < 0 || hw > 24) return false;
  const int64_t h = hw.ganzzahl();
  if (minuten.size() > 2) return false;
  // A single minute digit counts as tens, so "8,3" becomes "8:30"; a missing minute part becomes
  // "00".
  minuten = minuten.leftJustified(2, u'0');
  const Zahlwert mw = zahlwert(minuten);
  if (mw < 0 || mw > 59) return false;
  const int64_t m = mw.ganzzahl();
  if (h == 24 && m > 0) return false;
  normalisiert = QString::number(h) + u':' + zweistellig(m);
  return true;
}

// "05.03.2024" gives 20240305, so comparing numbers compares dates. Only the length and the two
// dots are tested here, not whether the day exists; 0 means no date.
int32_t Datum_in_Zahl(const QString& datum) {
  if (datum.size() < 10 || datum[2] != u'.' || datum[5] != u'.') return 0;
  const int64_t v = zahlwert(datum.mid(6, 4) + datum.mid(3, 2) + datum.mid(0, 2)).ganzzahl();
  if (v > INT32_MAX || v < INT32_MIN) return 0;
  return static_cast<int32_t>(v);
}

// Cuts by position and so needs a number of eight digits.
QString Zahl_in_Datum(int32_t zahl) {
  const QString z = QString::number(zahl);
  return (z.right(2) + u'.' + z.mid(4, 2) + u'.' + z.left(4)).trimmed();
}

// Takes the separators out of the caller's own text: "8:05" becomes "805", still as text.
QString Uhrzeit_in_Zahl(QString& zeit) {
  for (QChar c : {QChar(u':'), QChar(u'.'), QChar(u' ')}) {
    while (zeit.contains(c)) {
      zeit.remove(zeit.indexOf(c), 1);
      zeit = zeit.trimmed();
    }
  }
  return zeit;
}

// Month first: "05.03.2024" gives #03/05/2024#. datum is left in its normalised form.
QString Datum_SQL(QString& datum) {
  QString norm;
  Datum_pruefen_2(datum, norm);
  datum = norm;
  return u'#' + datum.mid(3, 2) + u'/' + datum.mid(0, 2) + u'/' + datum.right(4) + u'#';
}

// Counts calendar years only: from 31.12.2023 to 01.01.2024 is 1.
int32_t Jahre_zwischen(const QDate& bezug, const QDate& frueher) { return bezug.year() - frueher.year(); }

QString Monat_Text(int monat) { return monat >= 1 && monat <= 12 ? QString::fromUtf16(monate[monat - 1]) : QString(); }

QString Wochentag_Text(int tag) { return tag >= 1 && tag <= 7 ? QString::fromUtf16(wochentage[tag - 1]) : QString(); }

int Wochentag_Nummer(const QString& name) {
  for (int i = 0; i < 7; ++i)
    if (name == QString::fromUtf16(wochentage[i])) return i + 1;
  return 0;
}

// index counts from 0, the item data from 1: January is index 0 with data 1. An index outside the
// list leaves nothing selected.
static void fuellen(QComboBox* box, int anzahl, QString (*text)(int), int index) {
  box->clear();
  for (int i = 1; i <= anzahl; ++i) box->addItem(text(i), i);
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void Jahre_in_Combo(QComboBox* box, int jahr) {
  box->clear();
  for (int j = jahr - 2; j <= jahr + 2; ++j) box->addItem(QString::number(j));
  box->setCurrentIndex(2);
}

void Monate_in_Combo(QComboBox* box, int index) { fuellen(box, 12, Monat_Text, index); }
void Wochentage_in_Combo(QComboBox* box, int index) { fuellen(box, 7, Wochentag_Text, index); }

QString heute_als_Text() { return QDate::currentDate().toString(u"dd.MM.yyyy"); }

// An impossible day such as 31.02.2024 still gets a number; QDate then makes it invalid.
QDate Datum_aus_Text(const QString& datum) {
  const int32_t z = Datum_in_Zahl(datum);
  if (z == 0) return {};
  return QDate(z / 10000, (z / 100) % 100, z % 100);
}

} // namespace velkaro

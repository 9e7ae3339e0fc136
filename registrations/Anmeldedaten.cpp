/*
 * Turns status codes into texts and converts the dates of registrations between typed, stored and
 * shown forms. Reading is tolerant and goes through Zeitpunkt_lesen, while the two functions for
 * display expect the fixed layout that Zeitpunkt_speichern writes. The start date of a course
 * comes from the main database, with today as the fallback.
 */
#include "registrations/Anmeldedaten.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Global.h"

#include <QRegularExpression>
#include <QTime>

namespace velkaro {

// Status_alle is a filter choice and no state of a registration, so it gets the empty text here.
QString Status_Listentext(int64_t status) {
  switch (status) {
  case Status_offen: return QStringLiteral("offen");
  case Status_uebernommen: return QStringLiteral("übernommen");
  case Status_aktualisiert: return QStringLiteral("aktualisiert");
  case Status_abgewiesen: return QStringLiteral("abgewiesen");
  default: return {};
  }
}

QString Status_Auswahltext(int status) {
  switch (status) {
  case Status_offen: return QStringLiteral("unverarbeitete Anmeldungen");
  case Status_uebernommen: return QStringLiteral("in Teilnehmerbestand übernommen");
  case Status_aktualisiert: return QStringLiteral("in Teilnehmerdaten aktualisiert");
  case Status_abgewiesen: return QStringLiteral("abgewiese Anmeldungen");
  case Status_alle: return QStringLiteral("alle Anmeldungen");
  default: return {};
  }
}

QDate Heute() {
  const QDate d = Datum_aus_Text(G.Tagesdatum);
  // Falls back to the system date when Tagesdatum holds no valid date.
  return d.isValid() ? d : QDate::currentDate();
}

QDate Kursbeginn_im_Kursbestand(const QString& kursnummer) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [kur_beginndatum] from [kurse] where [kur_nummer] = ? limit 1;"),
            {kursnummer.trimmed()});
  return q.naechste() ? Datum_aus_Text(q.text("kur_beginndatum")) : QDate();
}

QDate Kursbeginn_ermitteln(const QString& kursnummer) {
  const QDate d = Kursbeginn_im_Kursbestand(kursnummer);
  return d.isValid() ? d : Heute();
}

std::optional<QDateTime> Zeitpunkt_lesen(const QString& text) {
  // Groups: 1 date, 2 hour, 3 minute, 4 second. "2026-03-01T9:05" gives "2026-03-01", "9" and "05"
  // with group 4 empty, and so 09:05:00.
  static const QRegularExpression form(QStringLiteral(
      R"(^\s*([0-9]{1,2}[.,][0-9]{1,2}[.,][0-9]{1,4}|[0-9]{4}-[0-9]{2}-[0-9]{2})(?:[ T]+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?\s*$)"));
  const auto m = form.match(text);
  if (!m.hasMatch()) return std::nullopt;
  QDate datum;
  const QString teil = m.captured(1);
  if (teil.contains(u'-')) {
    datum = QDate::fromString(teil, Qt::ISODate);
  } else {
    QString d = teil, normal;
    if (Datum_pruefen(d, normal)) datum = Datum_aus_Text(normal);
  }
  if (!datum.isValid()) return std::nullopt;
  // Without a time the moment is midnight, which Zeitpunkt_zeigen later leaves out.
  QTime zeit(0, 0);
  if (m.capturedLength(2) > 0) {
    zeit = QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.capturedLength(4) > 0 ? m.captured(4).toInt() : 0);
    // An impossible time such as 25:00 rejects the whole text, and through Datum_lesen the date as
    // well.
    if (!zeit.isValid()) return std::nullopt;
  }
  return QDateTime(datum, zeit);
}

std::optional<QDate> Datum_lesen(const QString& text) {
  const auto z = Zeitpunkt_lesen(text);
  if (!z) return std::nullopt;
  return z->date();
}

QString Zeitpunkt_speichern(const QDateTime& zeitpunkt) {
  return zeitpunkt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

namespace {
// The number of the digits at [von, von + n), -1 when one of them is none. The list
// shows thousands of stored dates: read by hand, not through the date parser.
int ziffern(const QString& t, qsizetype von, int n) {
  int wert = 0;
  for (qsizetype i = von; i < von + n; ++i) {
    // isDigit also accepts digits of other scripts; the comparison with '9' keeps them out,
    // because the subtraction below works only for '0' to '9'.
    if (i >= t.size() || !t[i].isDigit() || t[i].unicode() > u'9') return -1;
    wert = wert * 10 + (t[i].unicode() - u'0');
  }
  return wert;
}
} // namespace

QString Datum_zeigen(const QString& gespeichert) {
  // "yyyy-MM-dd" at the start, as the engine's date text has it.
  if (gespeichert.size() < 10 || gespeichert[4] != u'-' || gespeichert[7] != u'-') return {};
  // "2026-03-01" gives 2026, 3 and 1 and is shown as "01.03.2026".
  const int j = ziffern(gespeichert, 0, 4), m = ziffern(gespeichert, 5, 2), t = ziffern(gespeichert, 8, 2);
  if (j < 0 || m < 0 || t < 0 || !QDate(j, m, t).isValid()) return {};
  return gespeichert.mid(8, 2) + u'.' + gespeichert.mid(5, 2) + u'.' + gespeichert.left(4);
}

QString Zeitpunkt_zeigen(const QString& gespeichert) {
  const QString datum = Datum_zeigen(gespeichert);
  if (datum.isEmpty()) return {};
  // "hh:mm:ss" after the date and one character; midnight or none: the date alone.
  if (gespeichert.size() < 19 || gespeichert[13] != u':' || gespeichert[16] != u':') return datum;
  const int h = ziffern(gespeichert, 11, 2), m = ziffern(gespeichert, 14, 2), s = ziffern(gespeichert, 17, 2);
  // An unreadable time costs only the time; the date is still shown.
  if (h < 0 || m < 0 || s < 0 || !QTime::isValid(h, m, s) || (h == 0 && m == 0 && s == 0)) return datum;
  // Takes exactly eight characters, so anything after the seconds is dropped.
  return datum + u' ' + gespeichert.mid(11, 8);
}

} // namespace velkaro

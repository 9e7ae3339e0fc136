/*
 * Holds what the sheets share. Drucker and Spalten come first, since they fill the layout l and
 * the head columns kl that Kopf, Beschriftung and Wert read. From then on y is the running height
 * in mm: Abschnitt moves it down, and Platz_fuer sets it back when a block needs a new page. On
 * the data side, Erster_Satz and Alle_Saetze step a query and copy its rows into Satz objects.
 */
#include "sheets/Stammblattrahmen.h"

#include "core/Datenbank.h"
#include "core/Global.h"

namespace velkaro {

void Stammblatt::Drucker(int ausrichtung, int oben) {
  Drucker_einrichten(ausrichtung);
  l = {G.Drucker_Breite, G.Drucker_Hoehe, 12, oben};
}

void Stammblatt::Spalten(std::initializer_list<std::pair<int, int>> spalten) {
  kl.leeren();
  int feld = 1;
  for (const auto& [x, ausrichtung] : spalten) {
    kl(feld, Kopfslot::X_Drucker) = x;
    kl(feld, Kopfslot::Ausrichtung) = ausrichtung;
    ++feld;
  }
}

void Stammblatt::Kopf(int dokumenttyp, int ausrichtung) {
  Kopf_Stammdaten(Ziel_Drucker, dokumenttyp, ausrichtung, l, y, kl, kt);
}

void Stammblatt::Platz_fuer(int hoehe, int dokumenttyp, int ausrichtung) {
  // A block ending exactly on the limit stays: with a limit of 260 and y at 250, 10 mm fit and 11
  // mm move on.
  if (y + hoehe <= Fussgrenze(l)) return;
  Neue_Seite();
  // Kopf works with the current y, so the old page's height must be cleared before the head is
  // drawn.
  y = 0;
  Kopf(dokumenttyp, ausrichtung);
  y += 7;
}

int Stammblatt::Abschnitt(const QString& titel) {
  Abschnittsueberschrift(Ziel_Drucker, titel, l, y);
  y += 6;
  return y;
}

void Stammblatt::Beschriftung(int spalte, const QString& text, int zeile, int groesse) const {
  Text_drucken(text, kl(spalte, Kopfslot::X_Drucker), zeile, groesse, Textstil::Normal, 0,
               kl(spalte, Kopfslot::Ausrichtung), 0);
}

void Stammblatt::Wert(int spalte, const QString& text, int zeile, int groesse, int max_breite) const {
  Text_drucken(text, kl(spalte, Kopfslot::X_Drucker), zeile, groesse, Textstil::Fett, 0,
               kl(spalte, Kopfslot::Ausrichtung), max_breite);
}

Satz::Satz(const Abfrage& q) {
  const int n = q.spaltenanzahl();
  felder_.reserve(n);
  for (int i = 0; i < n; ++i) {
    Feld f;
    f.name = q.spaltenname(i);
    f.null = q.istNull(i);
    // A Null column is not read; its Feld keeps the empty text and the 0 it starts with.
    if (!f.null) {
      f.text = q.text(i);
      f.zahl = q.zahl(i);
    }
    felder_.push_back(std::move(f));
  }
}

const Satz::Feld& Satz::feld(const char* name) const {
  const QString gesucht = QString::fromUtf8(name);
  // The first match wins, so of two columns with the same name in a join the left one is returned.
  for (const Feld& f : felder_)
    if (f.name.compare(gesucht, Qt::CaseInsensitive) == 0) return f;
  throw DatenbankFehler(DatenbankFehler::Art::Sonstiges,
                        QStringLiteral("Das Feld %1 fehlt in der Abfrage.").arg(gesucht));
}

bool Satz::istNull(const char* name) const { return feld(name).null; }
QString Satz::text(const char* name) const { return feld(name).text; }
int64_t Satz::zahl(const char* name) const { return feld(name).zahl; }
QDate Satz::datum(const char* name) const {
  const Feld& f = feld(name);
  // The first ten characters are the date part of "2027-01-12 18:00:00"; text that is no ISO date
  // gives an invalid QDate, as Null does.
  return f.null ? QDate() : QDate::fromString(f.text.left(10), Qt::ISODate);
}

QString Satz::Name_Vorname(const char* name, const char* vorname) const {
  QString t = text(name);
  // Only Null drops the comma: an empty first name still gives "Weiß, ", and a Null name gives ",
  // Carla".
  if (!istNull(vorname)) t += QStringLiteral(", ") + text(vorname);
  return t;
}

QString Satz::Plz_Ort(const char* plz, const char* ort) const {
  QString t;
  if (!istNull(plz)) t = text(plz) + u' ';
  return t + text(ort);
}

QString Satz::Zahltext(const char* name) const {
  const Feld& f = feld(name);
  return f.null ? QString() : QString::number(f.zahl);
}

std::optional<Satz> Erster_Satz(Abfrage&& q) {
  if (!q.naechste()) return std::nullopt;
  return Satz(q);
}

std::vector<Satz> Alle_Saetze(Abfrage&& q) {
  std::vector<Satz> saetze;
  while (q.naechste()) saetze.emplace_back(q);
  return saetze;
}

QString Fehlermeldung_Ausgabe(const QString& was) {
  return QStringLiteral("Beim Ausgeben der ") + was + QStringLiteral(" trat ein Fehler auf. Aktion abgebrochen.");
}

} // namespace velkaro

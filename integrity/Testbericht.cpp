/*
 * Collects the report as one growing string and later cuts that string apart again to print it. A
 * Testabschnitt writes its header on construction, runs the examination through pruefen and has to
 * end with abschliessen, which writes the result block and is where a failure reaches the status.
 * Status and counters are the caller's variables, held by reference, so they must outlive the
 * section. Line feeds and TABs link writing and printing: they become lines and columns on paper.
 */
#include "integrity/Testbericht.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "output/Ausgabe.h"

namespace velkaro {

void Testbericht::anhaengen(const QString& stueck) { text_ += stueck; }

void Testbericht::Zeile(std::initializer_list<QString> zellen) {
  QString z;
  for (const QString& zelle : zellen) z += u'\t' + zelle;
  anhaengen(z + u'\n');
}

void Testbericht::Zeile(const QStringList& zellen) {
  QString z;
  for (const QString& zelle : zellen) z += u'\t' + zelle;
  anhaengen(z + u'\n');
}

void Testbericht::Leerzeile() { anhaengen(QStringLiteral("\n")); }

void Testbericht::Trennlinie() { anhaengen(QString(100, u'-') + QStringLiteral("\n\n")); }

// The position is taken before the header is written, so it points at the header's leading TAB.
// Counter row 1 starts over, while row 0 keeps the sum of the run.
Testabschnitt::Testabschnitt(Testbericht& b, int& teststatus, int& berichtsposition, Fehlerzaehler& zaehler,
                             const QString& kopf, const QString& titel)
    : bericht(b), status_(teststatus), z_(zaehler) {
  z_(1, 0) = z_(1, 1) = z_(1, 2) = 0;
  status_ = Teststatus::OK;
  berichtsposition = bericht.laenge();
  bericht.Zeile({kopf, titel});
  bericht.Leerzeile();
}

void Testabschnitt::Fehler(bool unkritisch) {
  ++z_(0, 0);
  ++z_(1, 0);
  if (unkritisch) {
    ++z_(0, 2);
    ++z_(1, 2);
    // The order of the faults does not matter: an uncritical one after a critical one leaves 1,
    // and a critical one after an uncritical one turns 2 into 1.
    if (status_ == Teststatus::OK) status_ = Teststatus::Unkritisch;
  } else if (status_ != Teststatus::Gescheitert) {
    status_ = Teststatus::Fehler;
  }
}

void Testabschnitt::Behoben() {
  ++z_(0, 1);
  ++z_(1, 1);
}

void Testabschnitt::pruefen(const std::function<void()>& pruefung) {
  try {
    pruefung();
  } catch (const velkaro::Fehler& f) {
    // Only remembered here, for abschliessen. Faults counted before the abort stay counted, and an
    // exception of another type passes on to the caller.
    gescheitert_ = true;
    // The message may hold line breaks or TABs; the report keeps it on one line.
    QString meldung = f.meldung().simplified();
    bericht.Zeile({QStringLiteral("Test abgebrochen:"), meldung});
    bericht.Leerzeile();
  }
}

void Testabschnitt::Hinweis(const QString& text) {
  bericht.Zeile({text.simplified()});
  bericht.Leerzeile();
}

void Testabschnitt::abschliessen(const QString& ergebnistitel, const QString& unkritisch_text) {
  bericht.Zeile({ergebnistitel, QStringLiteral("Ergebnis")});
  bericht.Zeile({QStringLiteral("durchsuchte Datensätze"), QString::number(durchsucht)});
  bericht.Zeile({QStringLiteral("gefundene Fehler"), QString(), QString::number(z_(1, 0))});
  bericht.Zeile({QStringLiteral("davon behoben"), QString(), QString::number(z_(1, 1))});
  bericht.Zeile({unkritisch_text, QString(), QString::number(z_(1, 2))});
  bericht.Trennlinie();
  // Comes last so that a failure outranks the faults: a test that counted a critical fault and
  // then broke off ends with 3, not 1.
  if (gescheitert_) status_ = Teststatus::Gescheitert;
}

void Gesamtergebnis(Testbericht& b, int tests, const Fehlerzaehler& z, int gescheitert) {
  b.Trennlinie();
  b.Zeile({QStringLiteral("Test"), QStringLiteral("G E S A M T E R G E B N I S")});
  b.Leerzeile();
  b.Zeile({QStringLiteral("durchgeführte Test"), QString(), QString::number(tests)});
  if (gescheitert > 0) b.Zeile({QStringLiteral("davon abgebrochen"), QString(), QString::number(gescheitert)});
  b.Zeile({QStringLiteral("gefundene Fehler"), QString(), QString::number(z(0, 0))});
  b.Zeile({QStringLiteral("davon behoben"), QString(), QString::number(z(0, 1))});
  b.Zeile({QStringLiteral("davon unkritisch"), QString(), QString::number(z(0, 2))});
  b.Trennlinie();
}

namespace {

constexpr int Zeilenabstand = 5;
constexpr int Schrift = 8;
// Cells beyond the third column follow the previous cell at this distance.
constexpr int Zellenabstand = 3;

struct Drucklage {
  Seitenlayout l{};
  Kopflayout kl;
  Kopftexte kt;
};

void Kopf(Drucklage& d, int& y) {
  Kopf_Stammdaten(Ziel_Drucker, 90, Hochformat, d.l, y, d.kl, d.kt);
  Schriftgroesse(Ziel_Drucker, Schrift);
}

} // namespace

bool Testbericht_drucken(const QString& text) {
  Drucker_einrichten(Hochformat);
  Drucklage d;
  d.l = {G.Drucker_Breite, G.Drucker_Hoehe, 10, 0};
  d.kl(1, Kopfslot::X_Drucker) = G.Drucker_Breite;
  d.kl(1, Kopfslot::Ausrichtung) = Textausrichtung::Rechts;
  d.kl(2, Kopfslot::X_Drucker) = 11;
  d.kl(3, Kopfslot::X_Drucker) = 45;
  d.kl(4, Kopfslot::X_Drucker) = 70;
  constexpr int Letzte_Spalte = 4;
  int y = 0;
  Kopf(d, y);

  // Only lines closed by a line feed are printed; each loses its first character
  // (the leading TAB of a report line, one "-" of the rule).
  const QStringList zeilen = text.split(u'\n');
  for (int i = 0; i + 1 < zeilen.size(); ++i) {
    const QString& zeile = zeilen[i];
    if (y + Zeilenabstand > d.l.unten - 4) {
      // Without a new page the loop ends, but the job is still closed below and its result
      // returned.
      if (!Neue_Seite()) break;
      Kopf(d, y);
    }
    if (!zeile.isEmpty()) {
      const QStringList zellen = zeile.mid(1).split(u'\t');
      int spalte = 2;
      float ende = 0;
      for (const QString& zelle : zellen) {
        if (!zelle.isEmpty()) {
          const double x = spalte <= Letzte_Spalte ? d.kl(spalte, Kopfslot::X_Drucker) : ende + Zellenabstand;
          const int ausrichtung = spalte <= Letzte_Spalte ? d.kl(spalte, Kopfslot::Ausrichtung) : 0;
          Text_drucken(zelle, x, y, Schrift, Textstil::Normal, 0, ausrichtung, 0, ende);
          ++spalte;
          // A text that runs past the start of the next column uses that column up: one ending at
          // 50 mm in the first column sends the next cell to 70 mm instead of 45.
          if (spalte <= Letzte_Spalte && ende > d.kl(spalte, Kopfslot::X_Drucker)) ++spalte;
        } else {
          // An empty cell prints nothing but takes its column, which puts the number of "gefundene
          // Fehler", "", "28" at 70 mm.
          ++spalte;
        }
      }
    }
    y += Zeilenabstand;
  }
  return Druck_beenden();
}

} // namespace velkaro

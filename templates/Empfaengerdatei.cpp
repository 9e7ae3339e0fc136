#include "templates/Empfaengerdatei.h"

#include "core/AussenProgramme.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"

#include <QFile>

namespace velkaro {

QString Empfaengerdatei() {
  QString datei;
  Empfaengerdatei_Name(1, datei, G.Tempordner);
  return datei;
}

bool Empfaengerdatei_loeschen() {
  const QString datei = Empfaengerdatei();
  if (!QFile::exists(datei)) return true;
  // Removing needs no right on the file itself (a read-only one goes too), and removes a
  // link standing at the name, never what it points to.
  if (QFile::remove(datei)) return true;
  Meldung(QStringLiteral("Bei der Dateilöschung trat ein Fehler auf. Aktion abgebrochen."), Kritisch);
  return false;
}

void Empfaengerdatei_schreiben(int personenart, const std::vector<Empfaengereintrag>& liste, int& fehler, int modus,
                               int64_t einzel_id) {
  fehler = 0;
  QStringList zeilen{QString::fromUtf8(Empfaengerdatei_Kopf), QString::number(personenart)};
  if (modus == 2 && einzel_id > 0) zeilen << QString::number(einzel_id);
  else
    for (const auto& e : liste)
      if (modus == 1 || e.markiert) zeilen << e.tag;
  try {
    if (!Empfaengerdatei_loeschen()) {
      fehler = 1;
      return;
    }
    // The recipients of this user's own letter.
    Ansi_Zeilen_schreiben(Empfaengerdatei(), zeilen, Dateirechte::Besitzer);
  } catch (const Fehler&) {
    // The caller's run stops on the flag; a half-known set of recipients must not be
    // written to.
    fehler = 1;
    Meldung(QStringLiteral("Bei der Dateierstellung der gewünschten Empfänger trat ein Fehler auf. Aktion "
                           "abgebrochen."),
            Kritisch);
  }
}

bool Empfaengerdatei_lesen(int& personenart, std::vector<int64_t>& ids) {
  personenart = 0;
  ids.clear();
  const auto zeilen = Ansi_Zeilen_lesen(Empfaengerdatei());
  if (!zeilen || zeilen->size() < 2 || zeilen->at(0).trimmed() != QString::fromUtf8(Empfaengerdatei_Kopf)) return false;
  bool ok = false;
  personenart = zeilen->at(1).trimmed().toInt(&ok);
  if (!ok) return false;
  for (qsizetype i = 2; i < zeilen->size(); ++i) {
    const int64_t id = zeilen->at(i).trimmed().toLongLong(&ok);
    if (ok && id > 0) ids.push_back(id);
  }
  return true;
}

} // namespace velkaro

// Preparing the export file in the facility's export directory and the closing message.
#include "output/Ausgabe.h"

#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Texte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velkaro {

void Exportdatei_vorbereiten(QString& dateiname, int& status) {
  const auto fehler = [&] {
    Meldung(QStringLiteral("Die Exportdatei kann nicht erstellt werden. Aktion abgebrochen."), Kritisch);
    status = 1;
  };
  QString ordner = G.Einrichtungsordner;
  if (!ordner.endsWith(u'/') && !ordner.endsWith(u'\\')) ordner += u'/';
  const QString verzeichnis = ordner + QStringLiteral("Export");
  // The name comes bare from the dialog; one holding a directory part would write elsewhere.
  if (G.Einrichtungsordner.isEmpty() || dateiname.isEmpty() || dateiname.contains(u'/') || dateiname.contains(u'\\') ||
      dateiname == u"." || dateiname == u"..") {
    fehler();
    return;
  }
  if (!QFileInfo(verzeichnis).isDir() && !Ordner_anlegen(verzeichnis)) {
    fehler();
    return;
  }
  const QString pfad = verzeichnis + u'/' + dateiname;
  const QFileInfo info(pfad);
  if (info.exists() || info.isSymLink()) {
    if (info.isDir()) {
      fehler();
      return;
    }
    const QString frage = QStringLiteral("Im Exportverzeichnis existiert bereits eine Datei mit gleichen Dateinamen. "
                                         "Möchten Sie die Datei\n\nPfad:\t") +
                          verzeichnis + QStringLiteral("\nDatei:\t") + dateiname + QStringLiteral("\n\nüberschreiben?");
    if (Meldung(frage, Frage + JaNein) == AntwortJa) {
      // Removing needs no right on the file (a read-only one goes too) and takes a link
      // standing at the name, never what it points to.
      if (!QFile::remove(pfad)) {
        fehler();
        return;
      }
    } else {
      status = 2;
    }
  }
  dateiname = pfad;
}

QString Exportmeldung(const QString& vollpfad, int ohne_dateizeile) {
  const QString verzeichnis = Verzeichnis_aus_Pfad(vollpfad);
  const QString datei = vollpfad.mid(verzeichnis.size());
  QString text = QStringLiteral("Die exportierten Daten wurden unter\n\nPfad:\t") + verzeichnis + u'\n';
  if (ohne_dateizeile == 0) text += QStringLiteral("Datei:\t") + datei + u'\n';
  return text + QStringLiteral("\nabgelegt.");
}

} // namespace velkaro

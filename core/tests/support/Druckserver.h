#pragma once
// A CUPS scheduler of the test's own: cupsd on a private socket in a temporary folder,
// with its own configuration, run by the test's user. Its queues use the cups-pdf driver
// (a PostScript printer description) and hand every job to a backend of the test's own,
// which keeps the job's PostScript and title in the queue's folder, one file per job,
// so the test reads back what the queue would have printed.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace velkaro::test {

// One job as the queue wrote it. Its PostScript keeps text as text in fonts of its own
// encoding, so the words are counted and placed, not read.
struct Gedruckter_Auftrag {
  struct Wort {
    double x0, y0, x1, y1; // points from the top left corner of the sheet
  };
  QString titel;
  int seiten = 0;
  QString papier; // the sheet as pdfinfo names it, e.g. "595 x 842 pts (A4)"
  double breite_pt = 0, hoehe_pt = 0;
  std::vector<Wort> woerter; // of every page
};

class Druckserver {
public:
  // Starts the scheduler and points this process's printing at it (CUPS_SERVER).
  Druckserver();
  // Stops it; the printing of this process points nowhere afterwards.
  ~Druckserver();
  Druckserver(const Druckserver&) = delete;
  Druckserver& operator=(const Druckserver&) = delete;

  // False when the scheduler could not be started here; grund() says why.
  bool laeuft() const { return laeuft_; }
  QString grund() const { return grund_; }

  // Paper of a queue: the driver's own (A4 first), or only US Letter.
  enum class Papier { A4, Nur_Letter };
  // Adds an accepting, enabled queue; false (and grund()) when lpadmin refused.
  bool Warteschlange_anlegen(const QString& name, Papier papier = Papier::A4);
  // Runs a CUPS command-line tool (lpadmin, cupsreject, ...) against this scheduler.
  bool Befehl(const QString& programm, const QStringList& argumente);
  // The jobs the queue has written so far, oldest first, after waiting until `anzahl`
  // have arrived (or 30 s have passed) and the scheduler has nothing left to do.
  std::vector<Gedruckter_Auftrag> Auftraege(const QString& name, int anzahl);
  QString geraet(const QString& name) const;

private:
  QString pfad(const QString& teil) const { return ordner_.filePath(teil); }
  bool ppd_nur_letter(QString& ppd);
  QTemporaryDir ordner_;
  std::unique_ptr<QProcess> cupsd_;
  bool laeuft_ = false;
  QString grund_;
};

} // namespace velkaro::test

#pragma once
#include "core/Schreibbefehle.h"
#include "core/Fenster.h"
#include "core/Sperrensatz.h"
#include "debit/Einzugslauf.h"
#include "debit/Faelligkeiten.h"
#include "debit/Sepadatei.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include <span>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velkaro {

// "Gebühreneinzug": the direct-debit run. It holds the area lock of the run, proposes
// the due dates, writes the bank file with its protocol and transmittal note, and
// books the collected debits when the user confirms.
class DATA : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit DATA(QWidget* eltern = nullptr);
  bool aktivieren() override;
  // Its writing commands, each with the level its handler checks.
  static std::span<const Schreibbefehl<DATA>> Schreibbefehle();

  // The run: the pre-run checks, the bank file, the protocol and, for a file free of
  // faults, the transmittal note. anzahl: debits handled; dateiname: the file's name
  // as the run formed it; fehler 1 when anything failed or a debtor was refused.
  void Bankdatei_erstellen(int& anzahl, QString& dateiname, int& fehler, QString& zweck);
  // Books exactly the debits of the last run's file in one transaction, each payment
  // marked with the run's message id. False (after the message) when nothing could
  // be booked. The file is offered only afterwards (Bankdatei_freigeben).
  bool DATA_verbuchen();
  // Brings the last run's file into the state its bookings demand: offered under its
  // bank name, cut to the booked debits (with a new transmittal note), or marked as
  // not posted. True when it may now go to the bank.
  bool Bankdatei_freigeben();
  // The complete files of runs that were ended before their posting committed (a
  // crash, a killed program): each is set apart and the user asked to post or discard
  // it; leftovers of files being written are removed. Needs the run's lock.
  void Bankdateien_klaeren();
  // The debits the last run put into its file.
  const std::vector<Einzugsposten>& Posten() const { return posten_; }
  // The name the last run's file carries now (marked when faulty or not posted).
  const QString& Bankdatei() const { return bankdatei_; }

  void Command1_Click();
  void Command2_Click();
  void Command3_Click();

  QLabel* Label1;
  QPlainTextEdit* Text1;
  std::array<QLineEdit*, 2> Text3{};
  QLineEdit* Text2;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;

  const Zahlungsverfahren& Einstellungen() const { return einstellungen_; }

protected:
  void reject() override;

private:
  void status(const QString& text, int sekunden);
  bool sperren();
  void freigeben();
  // The checks of the due dates before the start; false: the run does not start.
  bool Faelligkeiten_pruefen();
  void Datei_kennzeichnen(const QString& neuer_name);

  // angeboten: the file lay under its bank name, so it may have gone to the bank.
  void Offene_Bankdatei(const QString& name, bool angeboten = false);
  void Papiere_nachdrucken(const QString& name);
  bool Angebotene_verbuchen(const QString& stamm, const Sepa_Lastschriftdatei& datei);
  void Fruehere_Bankdateien(const QStringList& namen);

  Zahlungsverfahren einstellungen_;
  Sperrensatz sperren_;
  std::vector<Einzugsposten> posten_;
  QString bankdatei_;
  QString lauf_;    // the message id of the last run's file
  QString lauftag_; // the day of the run: file, note and posting share it
  QStringList nicht_gedruckt_; // what of protocol and note the printer refused
};

// The pause after each progress text (seconds); tests put their own in.
void Einzugspause_setzen(std::function<void(int)> pause);

} // namespace velkaro

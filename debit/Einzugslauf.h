#pragma once
#include "core/Stammdaten.h"
#include "debit/Sepadatei.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace velkaro {

// What ties a bank file to its posting: every payment the posting books carries the
// run's message id (bch_lastschriftlauf), written in the posting's transaction. A
// file is offered for the bank only when every debit of it is booked that way.

// The participants whose debit of the run was booked.
std::set<int64_t> Lauf_gebuchte_Teilnehmer(const QString& nachricht);

// Whether the complete file at pfad may go to the bank: its run is booked, each of
// its debits. False for every file that cannot be read (or the database not asked).
bool Bankdatei_verbucht(const QString& pfad);

// The state a file is brought into after its posting (or when a dialog finds it):
enum class Bankdatei_Stand {
  Angeboten, // every debit booked: it carries its bank name now
  Gekuerzt,  // some debits were not booked: it holds only the booked ones now
  Verworfen, // nothing of it was booked: marked as not posted
  Fehler,    // it could not be read or written; it keeps its name, which is not offered
  // A finding of damage stands for the database: the file stays as it is, neither cut
  // nor offered, until a check has passed (what is booked cannot be told for sure).
  Zurueckgestellt,
};
// Brings the complete file `name` of the bank-file folder into the state its run's
// bookings demand. A file it cuts carries a reprint mark (Bankdatei_Nachdruck) until
// the new protocol and note are printed. bankname: the name it carries afterwards; anzahl and summe: what
// it holds then; fehler: the reason of a failure.
Bankdatei_Stand Bankdatei_abschliessen(const QString& ordner, const QString& name, QString& bankname, int& anzahl,
                                       int64_t& summe, QString& fehler);

// The direct-debit run without its window: the dialog hands over what was entered
// and shows the progress; tests call it directly.

// A debit as it went into the bank file: what the posting books, and what it checks
// the participant against before it does.
struct Einzugsposten {
  int64_t tln_id = 0;
  int64_t cent = 0;
  Sepa_Folge folge = Sepa_Folge::Erst;
  QString iban;   // without blanks
  QString mandat; // without blanks
  QString name, vorname; // empty for a debit read back from its file
  QString kontoinhaber, bic;
  QDate mandat_datum;
};

// The debits of a file read back, for a posting from the file's own content.
std::vector<Einzugsposten> Einzugsposten_der_Datei(const Sepa_Lastschriftdatei& datei);

// The day the run's payments were booked on ("TT.MM.JJJJ"); empty when none is booked.
QString Lauf_Buchungstag(const QString& nachricht);

// A bank file of the program from before the run was recorded on its payments: its
// posting wrote one booking of type 1 per debtor on the run's day (or the next, a
// posting after midnight), "Lastschrift IBAN:" with the debtor's IBAN, over the
// debit's amount, without bch_lastschriftlauf. Each debit of the file is matched
// with such a booking (each booking serves one debit; `vergeben` holds those taken
// by files matched before) or with a booking under the file's message id.
enum class Altdatei_Stand {
  Verbucht,   // every debit has its booking: the run is now recorded on them
  Unverbucht, // none has: the file counts as not posted
  Teilweise,  // only some have
  Fehler,     // it cannot be read or the run cannot be recorded
};
struct Altdatei_Abgleich {
  Altdatei_Stand stand = Altdatei_Stand::Fehler;
  int laufbuchungen = 0; // debits booked under the file's message id already
  int mit = 0;           // debits with their booking
  QStringList ohne;      // the participants of the debits without, "00017 - Eva Meier"
  QString fehler;
};
// Also for the updater: it needs no window and asks nothing.
Altdatei_Abgleich Altbankdatei_abgleichen(const QString& pfad, std::set<int64_t>& vergeben);

// The purpose prefix when none was entered.
inline constexpr const char* Einzug_Standardzweck = "KURSTEILNAHMEGEBUEHR";

// A progress text and how long it stands (seconds).
using Einzugsstatus = std::function<void(const QString& text, int sekunden)>;

struct Einzugsauftrag {
  std::array<QDate, 2> faellig; // due dates of first debits, then of follow-up ones
  QString zweck;                // purpose prefix; empty: Einzug_Standardzweck
  Einzugsstatus status;         // may be empty
  Stammdatenfeld stammdaten{};  // the facility's own data: the creditor, checked before the file
  QString tagesdatum;           // the run's day "TT.MM.JJJJ": file, note and posting share it
  QString bankdateiordner;      // where the file is written, ending in '/'
  int einrichtung_nr = 0;       // the facility in the file's message id
};

struct Einzugsergebnis {
  int anzahl = 0;                    // debtors handled, refused ones included
  bool fehler = false;               // anything failed or a debtor was refused
  QString dateiname;                 // the file's name as the run formed it (its bank name)
  QString bankdatei;                 // the name it carries in the folder; empty when none was written
  QString lauf;                      // the file's message id
  QString lauftag;                   // the day of the run: file, note and posting share it
  std::vector<Einzugsposten> posten; // the debits that went into the file
  QStringList nicht_gedruckt;        // "das Einzugprotokoll", "der Diskettenbegleitzettel" when refused
};

// The question whether to post a run's file, saying what of protocol and note was printed.
QString Verbuchungsfrage(const QString& dateiname, const QStringList& nicht_gedruckt);

// The run: the pre-run checks, the bank file, the protocol and, for a file free of
// faults, the transmittal note. Refusals and failures are shown as messages. The file
// is written under a name that is never offered: only its posting gives it its bank name.
Einzugsergebnis Einzugslauf(const Einzugsauftrag& auftrag);

// Books exactly the given debits of a run's file, each payment marked with the run's
// message id in its own row, on the run's day, in short batches of their own (each
// one transaction): other workstations book between them. Debits already booked under
// the run are passed over, so a posting ended between its batches is finished by
// posting the same debits again. Participants changed since the file was written
// (balance, payment type, account holder, IBAN, BIC, mandate, mandate date, kind of
// debit, as far as the file shows them) are reported and left out. False (after the
// message) when the run has no booking at all afterwards; a posting that fails after
// some batches reports what was booked and returns true.
bool Einzug_verbuchen(const std::vector<Einzugsposten>& posten, const QString& lauf, const QString& lauftag,
                      const Einzugsstatus& status = {});

// When a batch of the posting ends: after so many debits or so many milliseconds. The
// milliseconds are the budget of a whole batch, its commit included: after a batch that
// took longer (a slow commit), the next takes fewer debits, down to `mindestens`.
struct Verbuchungsstapel {
  int posten;
  int millisekunden;
  int mindestens = 20;
};
Verbuchungsstapel& Verbuchungsstapel_Grenzen();

// The steps of a run after which tests end it hard; Stapel: a batch of the posting
// has committed and more follow.
enum class Einzugsschritt { Datei, Protokoll, Begleitzettel, Stapel, Verbucht };
void Einzug_Eingriff_setzen(std::function<void(Einzugsschritt)> eingriff);
void Einzugsschritt_erreicht(Einzugsschritt schritt);
// Called when a print document of the run has been ended (the protocol, then the
// note), so that tests can keep each document.
void Einzugsdruck_beobachten(std::function<void(const QString& dokument)> beobachter);
void Einzugsdruck_beendet(const QString& dokument);

} // namespace velkaro

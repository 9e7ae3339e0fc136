#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velkaro {

// The SEPA direct-debit file (pain.008.001.08, local instrument CORE), written by the
// program itself. Debits are collected in groups by sequence type; the file is built
// from what was accepted, so counts and sums always match its content.

// The kind of a debit under its mandate: the first of a recurring mandate, a
// follow-up one, or the one debit of a single mandate.
enum class Sepa_Folge { Erst, Folge, Einmal };
const char* Sepa_Folge_Code(Sepa_Folge folge); // FRST, RCUR, OOFF

// Refusals of a debit; the run names each in its message, by a switch without default.
enum Sepa_Ergebnis : int {
  Sepa_OK = 0,
  Sepa_IBAN_falsch = 301,
  Sepa_BIC_falsch = 302,
  Sepa_Mandatsdatum_falsch = 303,
  Sepa_Name_fehlt = 304,
  Sepa_Betrag_fehlt = 306,
  Sepa_Zweck_fehlt = 308,
  Sepa_Mandat_falsch = 309,
  Sepa_Glaeubiger_falsch = 310,
};

// Texts in the bank files use the SEPA character set: letters a-z and A-Z, digits and
// / - ? : ( ) . , ' + blank. Umlauts and ß are spelled out (Ä Ae, ß ss), other letters
// lose their marks, every other character becomes a blank; the result is cut to the
// maximum length.
QString Sepa_Text(const QString& text, int maximal);
// A mandate reference the program makes: spelled as Sepa_Text spells texts, with
// every blank dropped, cut to the maximum length; a bank file never refuses it.
QString Sepa_Mandatsreferenz(const QString& text, int maximal);
// An amount in cents as "1234.56".
QString Sepa_Betrag(int64_t cent);

struct Sepa_Glaeubiger {
  QString name; // the creditor's name (and the initiating party)
  QString iban;
  QString bic;           // may be empty
  QString glaeubiger_id; // creditor identifier
};

struct Sepa_Lastschrift {
  QString kennung; // end-to-end identifier
  int64_t cent = 0;
  QString name; // account holder
  QString iban;
  QString bic;    // may be empty
  QString zweck;  // purpose text
  QString mandat; // mandate reference
  QDate mandat_datum;
};

// A debit as a file holds it, with its group.
struct Sepa_Eintrag {
  Sepa_Folge folge;
  QDate faellig;
  Sepa_Lastschrift lastschrift;
};

// The message id and the number of debits of a bank file, read from its group
// header only; false when the file has none.
bool Sepa_Kopf_lesen(const QString& pfad, QString& nachricht, int& anzahl);

class Sepa_Lastschriftdatei {
public:
  // nachricht: a message id unique to this file (SEPA character set, at most 32).
  Sepa_Lastschriftdatei(const Sepa_Glaeubiger& glaeubiger, const QString& nachricht, const QDateTime& erstellt);

  // Starts a group of debits; a group of the same kind and due date continues.
  // Sepa_Glaeubiger_falsch when the creditor's data cannot go into a file.
  Sepa_Ergebnis Gruppe_beginnen(Sepa_Folge folge, const QDate& faellig);
  // Adds a debit to the current group; 0 or the refusal code (nothing is added then).
  Sepa_Ergebnis Lastschrift_hinzufuegen(const Sepa_Lastschrift& lastschrift);

  int anzahl() const;
  int64_t summe() const;
  const QString& nachricht() const { return nachricht_; }

  // Reads back a file this writer wrote; nullopt with the reason when it is no such file.
  static std::optional<Sepa_Lastschriftdatei> lesen(const QString& pfad, QString& fehler);
  // The debits in the file's order.
  std::vector<Sepa_Eintrag> lastschriften() const;
  // The same file (message id, creditor, time) with only the debits kept.
  Sepa_Lastschriftdatei auswahl(const std::function<bool(const Sepa_Lastschrift&)>& behalten) const;

  QByteArray xml() const;
  // Writes the file: to a scratch file in the same folder first, renamed to pfad when
  // it is complete. False when it cannot be written; then no file of that name exists.
  bool schreiben(const QString& pfad, QString& fehler) const;
  // A readable view of the file's content as HTML.
  QByteArray html() const;

private:
  // A debit's texts as they go into the file, encoded once when it is taken in: all
  // texts of a group in one buffer, each ended by a zero byte.
  enum Feld { Kennung, Betrag, Mandat, Datum, BIC, Name, IBAN, Zweck, Felder };
  struct Posten {
    int64_t cent;
    std::array<qsizetype, Felder> lage; // where each text begins in the group's buffer
  };
  struct Gruppe {
    Sepa_Folge folge;
    QDate faellig;
    std::vector<Posten> posten;
    QByteArray texte;
    const char* text(const Posten& p, Feld f) const { return texte.constData() + p.lage[f]; }
  };
  Sepa_Glaeubiger glaeubiger_;
  QString nachricht_;
  QDateTime erstellt_;
  std::vector<Gruppe> gruppen_;
};

} // namespace velkaro

#pragma once
#include <QString>
#include <QStringList>

namespace velkaro {

struct Installationsvorgaben {
  QString programmordner; // created when missing
  QString passwort;       // the database password the installation keeps
  int einrichtungen = 1;  // facilities E001.. to lay out besides E000
  bool demodaten = false; // fill E001 with the tests' small fixed data
  int demojahr = 0;       // fill E001 with the generated demo programme of this year
  QStringList namen;      // two name lines per facility, in order
};

// Why the settings file could not carry this text back unchanged as a value (blanks
// at either end, quotes, line breaks or other control characters, characters outside
// its code page, more than 254 characters); empty when it can.
QString Einstellungswert_Fehler(const QString& wert);
// The same for the database password, as the German message that refuses it.
QString Datenbankpasswort_Fehler(const QString& passwort);

// What laying out needs, checked before anything is written: a database password the
// settings file gives back, a folder where the locks hold and this user may write
// (Freigabe_pruefen), room for the files, and no installation there yet. Throws
// Fehler with the reason.
void Installation_vorpruefen(const Installationsvorgaben& v);

// Lays out a program directory: Installation.ini, the template facility E000 with
// an empty keyed velkaro.mdb and an unkeyed Anmeldungen.mdb built from their
// schemas, and the facilities with the same two files. Checks first
// (Installation_vorpruefen); a step that fails takes back what the run wrote. Throws
// Fehler.
void Installation_anlegen(const Installationsvorgaben& v);

// Takes back what a run wrote into a program directory unless it is kept: whatever
// stood in the folder when this was made stays, everything else in it goes, and so do
// the folder and those above it that the run created.
class Anlagerueckbau {
public:
  explicit Anlagerueckbau(const QString& programmordner);
  ~Anlagerueckbau();
  void behalten() { behalten_ = true; }
  Anlagerueckbau(const Anlagerueckbau&) = delete;
  Anlagerueckbau& operator=(const Anlagerueckbau&) = delete;

private:
  QString ordner_;
  QString erster_neuer_; // the highest folder that did not stand yet; empty when the folder stood
  QStringList vorher_;
  bool behalten_ = false;
};

// Puts the manual (handbuch.pdf) into the installation's folder handbuch, where
// "Datei" -> "Handbuch" opens it; an older one is replaced whole.
void Handbuch_einlegen(const QString& programmordner, const QString& handbuch);

// Creates a database file (keyed unless the password is empty) from a schema script.
void Datenbank_anlegen(const QString& pfad, const QString& passwort, const QString& skript);
QString Schema_Hauptdatenbank();
QString Schema_Anmeldedatenbank();
QString Demodaten();

} // namespace velkaro

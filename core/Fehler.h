#pragma once
#include <QString>
#include <stdexcept>

namespace velkaro {

// Database and file errors inside core carry a German message for the user;
// the operation that owns the error trap shows it.
class Fehler : public std::runtime_error {
public:
  explicit Fehler(const QString& meldung) : std::runtime_error(meldung.toStdString()), meldung_(meldung) {}
  const QString& meldung() const { return meldung_; }

private:
  QString meldung_;
};

class DateiFehler : public Fehler {
public:
  using Fehler::Fehler;
};

class DatenbankFehler : public Fehler {
public:
  // Beschaedigt: the file is damaged, or a finding of damage stands for it.
  enum class Art { DateiFehlt, FalschesPasswort, KeineDatenbank, TextZuLang, Belegt, Beschaedigt, Sonstiges };
  DatenbankFehler(Art art, const QString& meldung, int code = 0) : Fehler(meldung), art_(art), code_(code) {}
  Art art() const { return art_; }
  int code() const { return code_; }

private:
  Art art_;
  int code_;
};

} // namespace velkaro

#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkaro {

// One bank of the German bank-code directory, as far as the program needs it.
struct Bankeintrag {
  QString blz;
  QString name;
  QString plz; // empty when the file has no postcodes
  QString ort;
  QString kurzname;
  QString bic;     // BIC of the bank's main record; may be empty
  QString methode; // check-digit method of the account numbers
  bool geloescht = false;
  QString nachfolge_blz;
  QString iban_regel; // empty when the file carries no IBAN rule
};

// The bank-code directory read from a file. Two layouts are understood:
// the Bundesbank's fixed-width bank-code file (ISO-8859-1), and the shorter
// TAB-separated file (code, method, name, place) without postcode or BIC.
class Bankverzeichnis {
public:
  enum class Format { Bundesbank, Kurzliste };

  // Reads the file; nullopt with a German reason when it cannot be read or
  // holds no bank code in either layout.
  static std::optional<Bankverzeichnis> lesen(const QString& pfad, QString& fehler);

  // The bank's main record, nullptr when the code is not in the directory.
  const Bankeintrag* bank(const QString& blz) const;
  // Every BIC listed for the code (main record and branches), 11 characters each.
  QStringList bics(const QString& blz) const;
  Format format() const { return format_; }
  qsizetype anzahl() const { return banken_.size(); }

private:
  struct Bank {
    Bankeintrag haupt;
    bool hauptsatz = false; // haupt comes from a record marked as the bank itself
    QStringList bics;
  };
  // bekannt holds code and BIC of every BIC taken so far, so that a code with many
  // branch lines is read in linear time.
  void aufnehmen(const Bankeintrag& e, bool hauptsatz, QSet<QString>& bekannt);

  Format format_ = Format::Bundesbank;
  QHash<QString, Bank> banken_;
};

// A BIC of 8 characters names the bank's main office: the same as "XXX" appended.
QString BIC_elfstellig(const QString& bic);

} // namespace velkaro

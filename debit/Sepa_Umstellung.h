#pragma once
#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace velkaro {

// "SEPA - Prüfung": tests the bank data of every participant and lecturer and the
// institution's own against the bank directory, computes IBAN and BIC from bank code
// and account number and lists every problem; the list can be printed. Changes
// nothing in the database.
class Sepa_Umstellung : public QDialog {
  Q_OBJECT
public:
  explicit Sepa_Umstellung(QWidget* eltern = nullptr);

  void Command2_Click(); // the test run
  void Command3_Click(); // the printout

  // The counts of the last run.
  int Fehler() const { return fehler_; }
  int Hinweise() const { return hinweise_; }

  QTreeWidget* ListView1;
  QLabel* Label1;
  QLineEdit* Text1;
  std::array<QRadioButton*, 2> Option1{};
  QCheckBox* Check1;
  QPushButton* Command3;
  QPushButton* Command2;
  QPushButton* Command1;

protected:
  void reject() override;

private:
  enum class Art { Teilnehmer, Dozent, Eigene };
  struct Satz {
    Art art;
    bool lastschrift = false; // a participant who pays by direct debit
    bool ok = false;
  };
  void zeile(const QString& text, const QString& spalte2 = {}, const QString& spalte3 = {});
  void spalte3(const QString& text);
  // The row of a record that has bank code and account number, counted as tested;
  // false for a record without them, which is not tested.
  bool satz_beginnen(const QString& text, const QString& blz, const QString& konto);
  // A problem: its text in column 3 with the prefix of the record's kind, counted.
  void problem(const Satz& s, const QString& text, bool ohne_praefix = false);
  // Computes IBAN and BIC and compares them with the stored ones; false: the run ends.
  bool berechnen(Satz& s, const QString& blz, const QString& konto, bool iban_da, const QString& iban, bool bic_da,
                 const QString& bic);
  void satz_beenden(const Satz& s);
  bool Teilnehmer_pruefen();
  bool Dozenten_pruefen();
  bool Eigene_pruefen();

  int geprueft_ = 0, fehler_ = 0, hinweise_ = 0;
};

} // namespace velkaro

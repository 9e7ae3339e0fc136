#pragma once
#include "core/Fenster.h"
#include "core/Benutzerdatei.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velkaro {

// A user changes his own password: the old one must be right before the new one
// is stored.
class Passwort : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Passwort(QWidget* eltern = nullptr);
  bool aktivieren() override;
  void Buttom_aktivieren();

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
  // nullopt: the check itself failed (its message has been shown).
  std::optional<bool> altesPasswortRichtig();
  void ok();

  Benutzertabelle tabelle_;
  QLineEdit* Text1;
  QLineEdit* Text2;
  QLineEdit* Text3[2] = {};
  QPushButton* Command1;
  QPushButton* Command2;
};

} // namespace velkaro

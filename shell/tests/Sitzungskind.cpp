// The program as the desktop meets it, for the tests that end it by a signal: started
// in the program directory (argument 1), it signs on as Administrator, in mode
// "formular" opens the institution's master data for a change (which holds its lock), and then
// writes "bereit" to its standard output. Messages are answered as a user would (yes,
// OK); the program then waits until something ends it.
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Einrichtungswahl.h"
#include "shell/Fensteranmeldung.h"
#include "shell/Login.h"
#include "shell/Main.h"
#include "shell/Sitzungsende.h"
#include "shell/Stammdaten.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace velkaro;

namespace {
void bereit() {
  std::printf("bereit\n");
  std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
  const bool formular = QString::fromLocal8Bit(argv[2]) == QStringLiteral("formular");
  Fenster_anmelden();
  test::Meldungsrekorder meldungen;
  Main fenster;
  Sitzungsende_einrichten(fenster);
  // The sign-on dialogs as a user fills them in.
  QTimer fahrer;
  fahrer.setInterval(20);
  QObject::connect(&fahrer, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* login = dynamic_cast<Login*>(w); login && login->isVisible()) {
      login->txtUserName->setText(QStringLiteral("Administrator"));
      login->txtPassword->setText(QStringLiteral("adm1n"));
      login->cmdOK->click();
    } else if (auto* wahl = dynamic_cast<Einrichtungswahl*>(w); wahl && wahl->isVisible()) {
      wahl->Command1->click();
    } else if (auto* stamm = dynamic_cast<Stammdaten*>(w); formular && stamm && stamm->isVisible()) {
      // "Ändern" takes the lock of the master data.
      fahrer.stop();
      for (QPushButton* knopf : stamm->findChildren<QPushButton*>())
        if (knopf->text() == QStringLiteral("Ändern")) knopf->click();
      bereit();
    }
  });
  fahrer.start();
  fenster.Form_Load();
  fenster.show();
  fenster.Form_Activate();
  if (fenster.beendet()) return 1;
  if (formular) {
    QTimer::singleShot(0, [&] { fenster.Element(QStringLiteral("MStamm(1)"))->trigger(); });
  } else {
    fahrer.stop();
    QTimer::singleShot(0, bereit);
  }
  const int code = app.exec();
  std::printf("ende\n");
  return code;
}

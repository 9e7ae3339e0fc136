/*
 * Starts Xvfb and then openbox as child processes, directs Qt to the new display through the
 * environment, and looks at the windows with command-line X tools. The constructor takes these
 * steps in order; one that fails leaves its reason in grund_ and returns with laeuft_ still false.
 * The process numbers are also kept at file scope, where the exit handler finds them to stop both
 * programs.
 */
#include "core/tests/support/Bildschirm.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace velkaro::test {
namespace {
qint64 server_pid = 0, verwalter_pid = 0;

void beenden() {
  // The window manager goes first, as it is a client of the server. The check for more than 0
  // skips what was not started and also a failed fork: kill with -1 would signal every process it
  // may reach.
  for (qint64 pid : {verwalter_pid, server_pid})
    if (pid > 0) {
      ::kill(static_cast<pid_t>(pid), SIGTERM);
      ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    }
}
} // namespace

Bildschirm& Bildschirm::starten(int breite, int hoehe) {
  // Never deleted, so stopping the processes is left to beenden. The size counts only in the first
  // call.
  static Bildschirm* b = new Bildschirm(breite, hoehe);
  return *b;
}

Bildschirm::Bildschirm(int breite, int hoehe) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (xvfb.isEmpty() || openbox.isEmpty()) {
    grund_ = QStringLiteral("Xvfb or openbox is not installed (scripts/pakete.sh)");
    return;
  }
  // Xvfb picks a free display itself and names it on the descriptor given.
  int rohr[2];
  if (::pipe(rohr) != 0) {
    grund_ = QStringLiteral("no pipe");
    return;
  }
  const pid_t s = ::fork();
  if (s == 0) {
    ::close(rohr[0]);
    // The child inherits the write end across exec, so its number is all Xvfb needs to report the
    // display.
    const QByteArray fd = QByteArray::number(rohr[1]);
    const QByteArray bild = QByteArray::number(breite) + 'x' + QByteArray::number(hoehe) + "x24";
    const QByteArray pfad = xvfb.toLocal8Bit();
    ::execl(pfad.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", bild.constData(), "-nolisten",
            "tcp", "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(rohr[1]);
  server_ = server_pid = s;
  // Registered before openbox runs; beenden reads the process numbers only at exit and so finds
  // the later one too.
  std::atexit(beenden);
  // The parent has closed its own write end. If Xvfb dies early, the read below therefore meets
  // the end of the pipe instead of blocking, and nummer stays empty.
  QByteArray nummer;
  char c;
  while (::read(rohr[0], &c, 1) == 1 && c != '\n') nummer += c;
  ::close(rohr[0]);
  if (nummer.isEmpty()) {
    grund_ = QStringLiteral("Xvfb did not start");
    return;
  }
  anzeige_ = u':' + QString::fromLatin1(nummer);
  // Set before the second fork, so that openbox inherits the display, and before a QApplication
  // exists, which chooses its platform when it is constructed.
  qputenv("DISPLAY", anzeige_.toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("WAYLAND_DISPLAY");

  const pid_t v = ::fork();
  if (v == 0) {
    const QByteArray pfad = openbox.toLocal8Bit();
    ::execl(pfad.constData(), "openbox", "--sm-disable", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  verwalter_ = verwalter_pid = v;
  // The window manager is ready once it names itself on the root window.
  const QDeadlineTimer frist(15000);
  // Asks every 50 ms for up to 15 seconds.
  while (!frist.hasExpired()) {
    if (werkzeug(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains("window id"))
      break;
    QThread::msleep(50);
  }
  if (frist.hasExpired()) {
    grund_ = QStringLiteral("openbox did not take the display");
    return;
  }
  // It names itself before it has finished setting up; a window mapped in between may
  // stay unmanaged.
  QThread::msleep(1000);
  laeuft_ = true;
}

// Gives an empty result when the tool cannot be started or runs longer than 10 seconds, so a
// caller cannot tell this from a tool that printed nothing.
QByteArray Bildschirm::werkzeug(const QString& programm, const QStringList& argumente) const {
  QProcess p;
  QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
  umgebung.insert(QStringLiteral("DISPLAY"), anzeige_);
  p.setProcessEnvironment(umgebung);
  p.start(programm, argumente);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return p.readAllStandardOutput();
}

QStringList Bildschirm::stapel() const {
  const QString antwort = QString::fromLatin1(
      werkzeug(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
  QStringList ids;
  static const QRegularExpression hex(QStringLiteral("0x[0-9a-f]+"));
  // xprop prints the windows in hexadecimal. They are turned into decimal text to compare equal
  // with fenster_id: 0x1a00007 becomes "27262983".
  for (auto it = hex.globalMatch(antwort); it.hasNext();) ids << QString::number(it.next().captured().toULongLong(nullptr, 16));
  return ids;
}

std::unique_ptr<QMainWindow> Bildschirm::hauptfenster(int breite, int hoehe) {
  auto haupt = std::make_unique<QMainWindow>();
  haupt->setWindowTitle(QStringLiteral("Velkaro"));
  haupt->resize(breite, hoehe);
  haupt->show();
  // Waits 10 seconds before mapping the window again, then up to 30 more. The caller owns the
  // window returned; on failure it is destroyed here.
  if (!QTest::qWaitForWindowExposed(haupt.get(), 10000)) {
    // The first window of a fresh window manager may be lost; mapped again it is not.
    haupt->hide();
    haupt->show();
  }
  if (!QTest::qWaitForWindowExposed(haupt.get(), 30000)) return nullptr;
  return haupt;
}

QString Bildschirm::fenster_id(const QWidget* w) { return QString::number(static_cast<qulonglong>(w->winId())); }

} // namespace velkaro::test

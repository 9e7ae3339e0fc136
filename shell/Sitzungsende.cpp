/*
 * Turns a termination signal into ordinary event-loop work: the handler writes a byte to a socket
 * pair, and a notifier reads it and calls the main window. A function registered with atexit signs
 * off on exit().
 */
#include "shell/Sitzungsende.h"

#include "shell/Main.h"
#include "shell/Startlauf.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velkaro {
namespace {

// Read end and write end; -1 means not yet set up, so a later call only exchanges the window.
int weckrohr[2] = {-1, -1};
Main* hauptfenster = nullptr;

void signal_empfangen(int) {
  // Only what is safe in a signal handler: one byte into the pipe.
  const int fehlernummer = errno;
  const char z = 1;
  [[maybe_unused]] const ssize_t n = ::write(weckrohr[1], &z, 1);
  // The write may change errno, which the interrupted code may still have to read.
  errno = fehlernummer;
}

void beim_exit() { Sitzung_abmelden(); }

} // namespace

void Sitzungsende_einrichten(Main& fenster) {
  hauptfenster = &fenster;
  if (weckrohr[0] < 0) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, weckrohr) != 0) return;
    ::fcntl(weckrohr[1], F_SETFL, ::fcntl(weckrohr[1], F_GETFL) | O_NONBLOCK);
    auto* melder = new QSocketNotifier(weckrohr[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(melder, &QSocketNotifier::activated, melder, [] {
      char z[16];
      [[maybe_unused]] const ssize_t n = ::read(weckrohr[0], z, sizeof z);
      if (hauptfenster) hauptfenster->Vom_System_beendet();
    });
    // The handlers come after the socket pair, so they find a valid descriptor.
    struct sigaction aktion {};
    aktion.sa_handler = signal_empfangen;
    sigemptyset(&aktion.sa_mask);
    aktion.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &aktion, nullptr);
    ::sigaction(SIGHUP, &aktion, nullptr);
    std::atexit(beim_exit);
  }
}

} // namespace velkaro

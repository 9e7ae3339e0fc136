/*
 * Turns an exception that escapes the handling of a Qt event into a critical message, so the event
 * loop can carry on.
 */
#include "core/Fehlerfalle.h"

namespace velkaro {

QString Unerwarteter_Fehler_Text(const std::exception& e) {
  return QStringLiteral("Die Aktion wurde wegen eines unerwarteten Programmfehlers abgebrochen "
                        "und nicht zu Ende geführt.\n\n(%1)")
      .arg(QString::fromLocal8Bit(e.what()));
}

bool Anwendung::notify(QObject* empfaenger, QEvent* ereignis) {
  // Fehler derives from std::exception, so its handler has to come first or its own message would
  // appear as a program fault.
  try {
    return QApplication::notify(empfaenger, ereignis);
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
  } catch (const std::exception& e) {
    Meldung(Unerwarteter_Fehler_Text(e), Kritisch);
  }
  return false;
}

} // namespace velkaro

/*
 * Maps a libcurl result number to one fixed German sentence through a single switch. Codes that
 * mean the same to the user share a sentence, and a number without a case leaves the switch for a
 * general sentence that carries the number. No state is kept and libcurl itself is not called.
 */
#include "core/Uebertragungsfehler.h"

#include <curl/curl.h>

namespace velkaro {

// The parameter is a plain int, so the header needs no curl/curl.h; the cast back to CURLcode
// happens here.
QString Uebertragungsfehler(int code) {
  switch (static_cast<CURLcode>(code)) {
  case CURLE_OK: return QStringLiteral("Die Übertragung war erfolgreich.");
  case CURLE_UNSUPPORTED_PROTOCOL:
  case CURLE_URL_MALFORMAT: return QStringLiteral("Die Adresse des Servers ist ungültig.");
  case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("Der Proxy-Server wurde nicht gefunden.");
  case CURLE_COULDNT_RESOLVE_HOST:
    return QStringLiteral("Der Server wurde nicht gefunden: Der Name ist unbekannt, oder dieser Arbeitsplatz hat keine "
                          "Netzverbindung.");
  case CURLE_COULDNT_CONNECT:
    return QStringLiteral("Der Server nimmt keine Verbindung an: Er ist nicht erreichbar, oder der Anschluss (Port) ist "
                          "falsch.");
  case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
  case CURLE_LOGIN_DENIED: return QStringLiteral("Der Server hat die Anmeldung abgelehnt: Benutzername oder Kennwort stimmt nicht.");
  case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("Der Server verweigert den Zugriff auf das Verzeichnis oder die Datei.");
  case CURLE_UPLOAD_FAILED: return QStringLiteral("Der Server hat die Datei nicht angenommen.");
  case CURLE_REMOTE_DISK_FULL: return QStringLiteral("Auf dem Server ist kein Platz mehr frei.");
  case CURLE_READ_ERROR: return QStringLiteral("Die Datei konnte auf diesem Arbeitsplatz nicht gelesen werden.");
  // libcurl returns this code only when the transfer demanded TLS (CURLUSESSL_CONTROL or
  // CURLUSESSL_ALL); with CURLUSESSL_TRY it goes on in plain text, and the promise about the
  // password would not hold.
  case CURLE_USE_SSL_FAILED:
    return QStringLiteral("Der Server bietet keine verschlüsselte Verbindung (TLS) an; das Kennwort wird nicht "
                          "unverschlüsselt gesendet.");
  case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("Die verschlüsselte Verbindung (TLS) zum Server kam nicht zustande.");
  case CURLE_PEER_FAILED_VERIFICATION:
  // Here the local file of CA certificates could not be read, so the server's certificate stays
  // unconfirmed just the same.
  case CURLE_SSL_CACERT_BADFILE:
    return QStringLiteral("Das Zertifikat des Servers konnte nicht bestätigt werden; es wird nichts übertragen.");
  case CURLE_SEND_ERROR:
  case CURLE_RECV_ERROR:
  case CURLE_GOT_NOTHING:
  case CURLE_PARTIAL_FILE: return QStringLiteral("Die Verbindung zum Server ist während der Übertragung abgebrochen.");
  case CURLE_WEIRD_SERVER_REPLY: return QStringLiteral("Der Server hat unverständlich geantwortet.");
  // FTP opens a second connection for the data: the ACCEPT and PORT codes belong to active mode,
  // the PASV and 227 codes to passive mode.
  case CURLE_FTP_ACCEPT_FAILED:
  case CURLE_FTP_ACCEPT_TIMEOUT:
  case CURLE_FTP_CANT_GET_HOST:
  case CURLE_FTP_PORT_FAILED:
  case CURLE_FTP_WEIRD_PASV_REPLY:
  case CURLE_FTP_WEIRD_227_FORMAT:
    return QStringLiteral("Die Datenverbindung zum Server kam nicht zustande (eine Firewall kann sie sperren).");
  case CURLE_FILESIZE_EXCEEDED: return QStringLiteral("Die Datei ist für den Server zu groß.");
  default: break;
  }
  // Reached through default: 27 (CURLE_OUT_OF_MEMORY), for example, ends in "(Fehlernummer 27)".
  return QStringLiteral("Die Übertragung ist gescheitert (Fehlernummer %1).").arg(code);
}

} // namespace velkaro

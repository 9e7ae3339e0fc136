/*
 * Builds an e-mail and sends it over SMTP with libcurl, taking the server settings from the
 * installation file. Sending is one blocking run: settings and recipient are checked first, then
 * the transfer options, the header lines and the MIME parts are set on one libcurl handle, and the
 * transfer comes last. Every failure found on the way leaves as a thrown Fehler with a German
 * text, so a normal return means that libcurl reported success. The helpers above the public
 * functions encode header text, word the errors and free the libcurl objects.
 */
#include "core/Mail.h"

#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Textdatei.h"
#include "core/Uebertragungsfehler.h"
#include "core/Texte.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <curl/curl.h>
#include <memory>

namespace velkaro {
namespace {
// Blanks around the value are cut, so an entry made of blanks counts as not set in the emptiness
// checks of Mailserver_lesen.
QString einstellung(const char* schluessel) {
  return INI_lesen(QStringLiteral("Mail"), QString::fromLatin1(schluessel), {}, Installationsdatei()).trimmed();
}

// Header words outside ASCII as RFC 2047 encoded words.
QByteArray kopfwort(const QString& text) {
  bool ascii = true;
  // Control characters count as not plain too, so a line break in a subject or name ends up inside
  // the base64 text and cannot begin a header line of its own.
  for (QChar c : text) ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
  if (ascii) return text.toLatin1();
  return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// A display name as one word of the header: quoted when it holds characters that
// would otherwise be read as part of the address ("Bernd <Klein>").
QByteArray anzeigename(const QString& name) {
  const QByteArray wort = kopfwort(name);
  // An encoded word has to stay outside quotes, since mail programs do not decode it within a
  // quoted string.
  if (wort.startsWith("=?")) return wort;
  static const QByteArray sonder = "()<>[]:;@\\,.\"";
  bool quoten = false;
  for (char c : wort) quoten = quoten || sonder.contains(c);
  if (!quoten) return wort;
  QByteArray q = "\"";
  for (char c : wort) {
    // Within quotes a backslash or quote needs a backslash before it: Bernd "B" Klein becomes
    // "Bernd \"B\" Klein".
    if (c == '\\' || c == '"') q += '\\';
    q += c;
  }
  return q + '"';
}

[[noreturn]] void fehler(CURLcode rc, const char* puffer) {
  // The server's own refusal (a reply it gave) says most; else the library's failure
  // in German words.
  const QString antwort = QString::fromUtf8(puffer);
  const bool vom_server = rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR || rc == CURLE_LOGIN_DENIED ||
                          rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_OK;
  QString grund = Uebertragungsfehler(rc);
  if (vom_server && !antwort.isEmpty()) grund += QStringLiteral(" (") + antwort + u')';
  throw Fehler(QStringLiteral("Die E-Mail konnte nicht gesendet werden: %1").arg(grund));
}

// Owns everything libcurl allocates for one mail, so a throw at any point of Mail_senden frees it
// as well. The lists must live until the transfer is over, because libcurl keeps only pointers to
// them. Not to be copied: both copies would free the same objects.
struct Curl {
  CURL* h = curl_easy_init();
  curl_slist* empfaenger = nullptr;
  curl_slist* kopf = nullptr;
  curl_mime* mime = nullptr;
  ~Curl() {
    if (mime) curl_mime_free(mime);
    curl_slist_free_all(empfaenger);
    curl_slist_free_all(kopf);
    if (h) curl_easy_cleanup(h);
  }
};
} // namespace

std::optional<Mailserver> Mailserver_lesen() {
  Mailserver s;
  s.adresse = einstellung("SMTP_Server");
  s.absender = einstellung("SMTP_Absender");
  // "~/…" names a file of each user's own, so every user can keep his own sign-on.
  s.zugangsdatei = Pfad_im_Heimordner(einstellung("SMTP_Zugangsdatei"));
  // Server and sender are both required; the sign-on file may stay empty, which means sending
  // without a login.
  if (s.adresse.isEmpty() || s.absender.isEmpty()) return std::nullopt;
  if (!s.adresse.contains(QLatin1String("://"))) s.adresse = QStringLiteral("smtp://") + s.adresse;
  return s;
}

bool Adresse_mit_Zugangsdaten(const QString& adresse) {
  QString rest = adresse.trimmed();
  if (const qsizetype schema = rest.indexOf(QLatin1String("://")); schema >= 0) rest = rest.mid(schema + 3);
  // The host part ends at the first path, query or fragment; an '@' before it marks user data.
  static const QRegularExpression hostende(QStringLiteral("[/?#]"));
  const qsizetype ende = rest.indexOf(hostende);
  return rest.left(ende < 0 ? rest.size() : ende).contains(u'@');
}

QString Mail_Text(const QString& text, const std::vector<Mailanlage>& anlagen) {
  QString zeile;
  for (const auto& a : anlagen) {
    if (!QFileInfo::exists(a.pfad)) continue;
    zeile += zeile.isEmpty() ? QStringLiteral("\n\nAnlagen: \n") + a.name : QStringLiteral(", ") + a.name;
  }
  // The blanks count all attachments passed in, even those left out of the list: "Hi" with a.pdf
  // present and a second file missing gives "Hi\n\n\nAnlagen: \na.pdf" and three blanks.
  return text + u'\n' + zeile + QString(static_cast<qsizetype>(anlagen.size()) + 1, u' ');
}

void Mail_senden(const std::array<QString, 5>& mail, const std::vector<Mailanlage>& anlagen) {
  const auto server = Mailserver_lesen();
  if (!server)
    throw Fehler(QStringLiteral("Es ist kein Mailserver eingerichtet. Bitte tragen Sie in der "
                                "Installationsdatei im Abschnitt [Mail] die Einträge SMTP_Server "
                                "und SMTP_Absender ein."));
  if (Adresse_mit_Zugangsdaten(server->adresse))
    throw Fehler(QStringLiteral("Die Installationsdatei nennt im Abschnitt [Mail] unter SMTP_Server eine Adresse mit "
                                "Benutzername oder Kennwort. Bitte tragen Sie dort nur den Server ein; Login und "
                                "Kennwort gehören in die Zugangsdatei, die SMTP_Zugangsdatei nennt. Es wurde keine "
                                "E-Mail gesendet."));
  if (mail[1].trimmed().isEmpty())
    throw Fehler(QStringLiteral("Die E-Mail konnte nicht gesendet werden: es ist keine "
                                "Empfängeradresse angegeben."));
  // A line break in the address would let it write commands of its own into the
  // dialogue with the server: only the plain address form goes out.
  const QString adresse = mail[1].trimmed();
  if (!Mailadresse_pruefen(adresse, false)) {
    const QString gezeigt = Steuerzeichen_entfernen(adresse);
    const QString name = Steuerzeichen_entfernen(mail[2]).trimmed();
    throw Fehler(QStringLiteral("Die E-Mail an %1 wurde nicht gesendet: die Adresse \u201E%2\u201C ist keine "
                                "gültige E-Mail-Adresse.")
                     .arg(name.isEmpty() ? gezeigt : name, gezeigt));
  }
  // Runs once per process, at the first mail that gets this far; the result is kept, so a failed
  // initialisation makes later calls throw as well.
  static const bool bereit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  Curl c;
  if (!bereit || !c.h) throw Fehler(QStringLiteral("Die E-Mail konnte nicht gesendet werden."));
  // Zeroed so that fehler finds an empty text when libcurl wrote no message.
  char puffer[CURL_ERROR_SIZE] = {};
  const QByteArray url = server->adresse.toUtf8();
  const QByteArray von = server->absender.toUtf8();
  const QByteArray an = adresse.toUtf8();
  curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, puffer);
  curl_easy_setopt(c.h, CURLOPT_URL, url.constData());
  curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, 30L);
  // The same rule as for the FTP upload: a file of passwords that others may read is not used.
  if (!server->zugangsdatei.isEmpty()) {
    const Zugangsdatei_Zustand z = Zugangsdatei_pruefen(server->zugangsdatei);
    if (z == Zugangsdatei_Zustand::Fehlt)
      throw Fehler(QStringLiteral("Die Zugangsdatei für den Mailversand %1 wurde nicht gefunden. Es wurde keine "
                                  "E-Mail gesendet.")
                       .arg(server->zugangsdatei));
    if (z == Zugangsdatei_Zustand::Offen)
      throw Fehler(QStringLiteral("Die Zugangsdatei für den Mailversand %1 darf nur für ihren Besitzer lesbar sein "
                                  "(Rechte 600). Es wurde keine E-Mail gesendet.")
                       .arg(server->zugangsdatei));
  }
  // Empty when no sign-on file is set; both the encryption demand and the login below depend on
  // that.
  const QByteArray netrc = server->zugangsdatei.toLocal8Bit();
  // A sign-on never goes over an unencrypted line; a plain relay may.
  curl_easy_setopt(c.h, CURLOPT_USE_SSL, static_cast<long>(netrc.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  if (!netrc.isEmpty()) {
    // Required means that libcurl takes the login from this file and ignores any in the URL.
    curl_easy_setopt(c.h, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_REQUIRED));
    curl_easy_setopt(c.h, CURLOPT_NETRC_FILE, netrc.constData());
  }
  // libcurl copies string options, so this temporary may vanish after the call; the recipient list
  // below is not copied and therefore belongs to c.
  curl_easy_setopt(c.h, CURLOPT_MAIL_FROM, ("<" + von + ">").constData());
  c.empfaenger = curl_slist_append(nullptr, ("<" + an + ">").constData());
  curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.empfaenger);

  const QByteArray zeit = QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
  const QByteArray an_kopf = mail[2].isEmpty() ? "<" + an + ">" : anzeigename(mail[2]) + " <" + an + ">";
  const QByteArray kennung = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
  // The part after the '@' of the sender. Without an '@' indexOf gives -1, so mid(0) keeps the
  // whole sender.
  const QByteArray domain = von.mid(von.indexOf('@') + 1);
  // The recipient sees who writes: the given sender name, else the institution's.
  const QString absendername = (mail[0].isEmpty() ? G.Einrichtungsnamen[0][1] : mail[0]).simplified();
  const QByteArray von_kopf = absendername.isEmpty() ? "<" + von + ">" : anzeigename(absendername) + " <" + von + ">";
  for (const QByteArray& k : {"Date: " + zeit, "From: " + von_kopf, "To: " + an_kopf, "Subject: " + kopfwort(mail[3]),
                              "Message-ID: <" + kennung + "@" + domain + ">"})
    c.kopf = curl_slist_append(c.kopf, k.constData());
  curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.kopf);

  c.mime = curl_mime_init(c.h);
  QString text = Mail_Text(mail[4], anlagen);
  // Mail lines end in CR LF. Existing pairs are reduced to LF first, else "a\r\nb" would turn into
  // "a\r\r\nb".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
  const QByteArray koerper = text.toUtf8();
  curl_mimepart* teil = curl_mime_addpart(c.mime);
  curl_mime_data(teil, koerper.constData(), static_cast<size_t>(koerper.size()));
  curl_mime_type(teil, "text/plain; charset=UTF-8");
  curl_mime_encoder(teil, "quoted-printable");
  std::vector<QByteArray> halter;
  for (const auto& a : anlagen) {
    // The same test as in Mail_Text, so that the files attached match the names listed in the
    // text.
    if (!QFileInfo::exists(a.pfad)) continue;
    halter.push_back(a.pfad.toLocal8Bit());
    const QByteArray& pfad = halter.back();
    const QByteArray name = QFileInfo(a.pfad).fileName().toUtf8();
    curl_mimepart* anlage = curl_mime_addpart(c.mime);
    // libcurl reads the file only during the transfer, so it must stay in place until
    // curl_easy_perform returns.
    curl_mime_filedata(anlage, pfad.constData());
    // Has to follow curl_mime_filedata, which sets a file name of its own from the local path. The
    // recipient sees this name on the attachment, while the list in the text shows the name given
    // in Mailanlage.
    curl_mime_filename(anlage, name.constData());
    curl_mime_type(anlage, "application/octet-stream");
    curl_mime_encoder(anlage, "base64");
  }
  curl_easy_setopt(c.h, CURLOPT_MIMEPOST, c.mime);
  const CURLcode rc = curl_easy_perform(c.h);
  if (rc != CURLE_OK) fehler(rc, puffer);
}

} // namespace velkaro

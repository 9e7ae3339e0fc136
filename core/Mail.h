#pragma once
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace velkaro {

// The mail server of the installation, section "Mail" of the installation file:
// SMTP_Server (host, host:port or a smtp:// or smtps:// address), SMTP_Absender
// (the sender address) and, where the server wants a sign-on, SMTP_Zugangsdatei:
// a netrc file with login and password, so that no password stands in the
// installation file.
struct Mailserver {
  QString adresse; // smtp://host:port or smtps://host:port
  QString absender;
  QString zugangsdatei;
};
// nullopt when no server (or no sender) is set.
std::optional<Mailserver> Mailserver_lesen();

// Whether a server address (host, host:port or scheme://…) carries a login or a
// password before its host ("user:password@host"). Such an address is refused: the
// password would stand readable in the settings and go out as the address asks, in
// the clear where the line is not encrypted.
bool Adresse_mit_Zugangsdaten(const QString& adresse);

// One attachment: the name shown in the text and the file.
struct Mailanlage {
  QString name;
  QString pfad;
};

// The text that is sent: the message, a line feed, the list of the attachments that
// exist ("\n\nAnlagen: \nname, name") and one blank per attachment plus one.
QString Mail_Text(const QString& text, const std::vector<Mailanlage>& anlagen);

// Sends a mail: mail[0] the sender's display name (empty: the institution's first
// name line), mail[1] recipient address, [2] display name (may be empty),
// [3] subject, [4] text; attachments whose file is missing are left out. Throws
// Fehler with a German message when no server is set or the server refuses.
void Mail_senden(const std::array<QString, 5>& mail, const std::vector<Mailanlage>& anlagen);

} // namespace velkaro

#pragma once
#include <QHash>
#include <QString>
#include <optional>

namespace velkaro {

// Profile files (sections in brackets, key=value lines), ANSI with CR LF.
// A file name without a directory names this workstation's own profile folder.
// Section and key names are compared without regard to case.
//
// Values are written as they are, except those that would not read back unchanged
// (line breaks, blanks at either end, enclosing quotes): they are written in double
// quotes, with \\, \", \r and \n standing for backslash, quote, CR and LF, so that
// every value stays on its own line.
QString INI_lesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe, const QString& datei);
// Throws DateiFehler when the file cannot be written.
void INI_schreiben(const QString& abschnitt, const QString& schluessel, const QString& wert, const QString& datei);
// Removes every line of the key in that section; a file without it stays untouched.
// Throws DateiFehler when the file cannot be written.
void INI_entfernen(const QString& abschnitt, const QString& schluessel, const QString& datei);

// The values of a profile file as they stood when it was read: a settings read
// that needs several keys opens the file once. A missing file has no keys.
class Ini_Abbild {
public:
  explicit Ini_Abbild(const QString& datei);
  // The value (at most 254 characters), nullopt when the key is missing.
  std::optional<QString> wert(const QString& abschnitt, const QString& schluessel) const;
  // The value, or the default when the key is missing.
  QString lesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe) const;
  // The path of the file read, as INI_schreiben finds it.
  const QString& datei() const { return datei_; }

private:
  QString datei_;
  // Section and key in case-folded form, separated by a line feed (no name holds one).
  QHash<QString, QString> werte_;
};

} // namespace velkaro

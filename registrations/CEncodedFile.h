#pragma once
#include <QByteArray>
#include <QString>

namespace velkaro {

// A whole text file in whatever encoding its byte-order mark names: the import reads
// the registration files of the website through it, whichever editor wrote them.
class CEncodedFile {
public:
  // Codes of the encodings; 0 is a file without a mark: UTF-8 when its bytes are
  // valid UTF-8, else the ANSI code page.
  enum : long { Ansi = 0, Utf8 = 1, Utf16BE = 2, Utf16LE = 3, Utf32BE = 4, Utf32LE = 5 };

  // Reads the whole file; throws DateiFehler when it cannot be read.
  void Load(const QString& pfad);
  // Writes Text in Encoding with its mark; throws DateiFehler.
  void Save() const;

  // Decoding and encoding of bytes alone (the file functions use them).
  static QString dekodieren(const QByteArray& bytes, long& encoding);
  static QByteArray kodieren(const QString& text, long encoding);

  QString Path;
  QString Text;
  long Encoding = Ansi;
};

} // namespace velkaro

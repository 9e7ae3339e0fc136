#pragma once
#include <QByteArray>
#include <QString>

namespace velkaro {

// The shared files are written in the Windows ANSI code page (Windows-1252),
// so that installations that already hold such files keep reading them.
QString ausAnsi(const QByteArray& bytes);
// Characters the code page cannot hold are transliterated as the bank file does
// ("ř" becomes "r"); "?" only where that gives nothing the code page holds.
QByteArray zuAnsi(const QString& text);
// 8-bit code of one character in that code page, -1 when it has none.
int ansiCode(QChar c);
QChar ansiZeichen(int code);

} // namespace velkaro

#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkaro {

// Amounts: stored as whole cents (int64), shown with a decimal comma and two places.
QString Betrag_formatieren(QString zahl, int nachkommastellen);
QString Betrag_in_Cent_Text(QString& betrag);
int64_t Betrag_in_Cent(QString& betrag);
QString Betrag_bereinigen(QString& betrag);
// The one formatter from cents to the shown text ("1234,50", "-0,05", "0,00").
QString Betrag_aus_Cent(int64_t cent);
// The one parser from a typed amount to cents, read as the amount fields take it
// between entry and leaving: a "." before the "," separates thousands
// ("1.234,56"), a lone "." is the decimal point ("12.5"); an empty text is 0.
// nullopt for a text that is no amount (letters, misplaced separators, more than
// two decimals) and for a value outside the fields' 32-bit cent range; the caller
// tells the user.
std::optional<int64_t> Cent_aus_Eingabe(const QString& eingabe);

// Splits a delimited line; parts start at index 1, index 0 stays empty.
// Parts beyond the caller's size are joined into the last element (delimiter kept).
void Zeile_zerlegen(std::vector<QString>& teile, const QString& zeile, int trennzeichen, int& anzahl);

bool Mailadresse_pruefen(const QString& adresse, bool meldungen);
// Text from outside (a registration file, a stored field) without the characters that
// XML 1.0 forbids and that would split a line of a mail dialogue: NUL and the other
// control characters are dropped, tab, line feed, vertical tab, form feed, carriage
// return and the line and paragraph separators become a blank, unpaired surrogates,
// U+FFFE/U+FFFF and the format characters below are dropped. With zeilen_behalten a line break (LF, CR LF, CR, U+2028, U+2029) stays one
// line feed.
QString Steuerzeichen_entfernen(const QString& text, bool zeilen_behalten = false);
// Format characters no text of the program keeps: the bidirectional marks, embeddings,
// overrides and isolates, and the zero-width space, non-joiner, joiner, word joiner and
// byte order mark (U+200B to U+200D, U+2060, U+FEFF).
bool Formatzeichen(char16_t c);
QString Rechnername();
void Warten_Sekunden(int sekunden);
QString Telefon_bereinigen(QString text);
bool Zeichen_erlaubt(int tastencode);
// The account holder is a name: Zeichen_erlaubt and every letter of a name (ß, accents);
// the bank file transliterates what it cannot carry.
bool Inhaberzeichen_erlaubt(int tastencode);
QString Dateiname_aus_Pfad(const QString& pfad);
QString Verzeichnis_aus_Pfad(const QString& pfad);
int Zeichen_letzte_Position(const QString& text, const QString& suche);

} // namespace velkaro

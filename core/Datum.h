#pragma once
#include <QDate>
#include <QString>
#include <cstdint>

class QComboBox;

namespace velkaro {

// Typed dates, years and times: checked, normalised to their stored text forms
// ("TT.MM.JJJJ", "h:mm") and turned into the date number yyyymmdd.

bool Datum_pruefen(QString& datum, QString& normalisiert);
bool Datum_pruefen_2(QString& datum, QString& normalisiert);
bool Jahr_pruefen(const QString& jahr, QString& vierstellig);
bool Zeit_pruefen(QString& zeit, QString& normalisiert);
int32_t Datum_in_Zahl(const QString& datum);
QString Zahl_in_Datum(int32_t zahl);
QString Uhrzeit_in_Zahl(QString& zeit);
QString Datum_SQL(QString& datum);
int32_t Jahre_zwischen(const QDate& bezug, const QDate& frueher);
bool Schaltjahr(int jahr);
QString Monat_Text(int monat);
QString Wochentag_Text(int tag);
int Wochentag_Nummer(const QString& name);
void Monate_in_Combo(QComboBox* box, int index);
// The year jahr with the two before and after it, jahr selected.
void Jahre_in_Combo(QComboBox* box, int jahr);
void Wochentage_in_Combo(QComboBox* box, int index);

// Today's date as a date text.
QString heute_als_Text();
// Date text to a date value; invalid when the text is no valid date.
QDate Datum_aus_Text(const QString& datum);

} // namespace velkaro

/*
 * Gives the SQL and record code one checked spelling for each table and field name, grouped in one
 * namespace per table. A mistyped identifier stops the build, whereas a wrong string compiles and
 * shows up only when the database is asked for it. Renaming an identifier therefore concerns the
 * program alone, while a changed string must go together with the schema. Each namespace calls its
 * table name tabelle, so using-directives for two of them in one scope make that name ambiguous.
 */
#pragma once

// Table and field names of the main database, spelled as the schema spells them.
// Identifiers write umlauts as ae/oe/ue/ss; the strings keep the real names.

namespace velkaro::db {

namespace kursart {
// The constants are plain char pointers: comparing two of them with == compares addresses, not
// text. Being inline, they can sit in a header included by many source files without breaking the
// one-definition rule.
inline constexpr const char* tabelle = "kursart";
inline constexpr const char* art_id = "art_id";
inline constexpr const char* art_bezeichnung = "art_bezeichnung";
// The string holds a real umlaut, so it has to be converted with the encoding the compiler gives
// its literals. Where that is UTF-8, QString::fromUtf8 keeps "art_kürzel" intact, while
// QString::fromLatin1 would turn the ü into two wrong characters.
inline constexpr const char* art_kuerzel = "art_kürzel";
inline constexpr const char* art_klasse = "art_klasse";
inline constexpr const char* art_zuordnung = "art_zuordnung";
// Here the schema itself writes "ae", so identifier and string agree. An umlaut in a string cannot
// be inferred from the identifier: art_kuerzel has one and this field does not.
inline constexpr const char* art_geaendert_durch = "art_geaendert_durch";
inline constexpr const char* art_geaendert_am = "art_geaendert_am";
} // namespace kursart

namespace kurse {
// Field names of this table start with "kur_", with Mehrfachsollstellung as the one exception.
// Code that recognises the table of a field by its prefix would miss that one.
inline constexpr const char* tabelle = "kurse";
inline constexpr const char* kur_id = "kur_id";
inline constexpr const char* kur_nummer = "kur_nummer";
inline constexpr const char* kur_bezeichnung = "kur_bezeichnung";
inline constexpr const char* kur_kursart_id = "kur_kursart_id";
inline constexpr const char* kur_dozent_id = "kur_dozent_id";
inline constexpr const char* kur_beginndatum = "kur_beginndatum";
// The "_def" names are columns of their own beside the date of the same name, as with
// kur_endedatum_def below. A statement that needs both has to list both.
inline constexpr const char* kur_beginndatum_def = "kur_beginndatum_def";
inline constexpr const char* kur_endedatum = "kur_endedatum";
inline constexpr const char* kur_endedatum_def = "kur_endedatum_def";
inline constexpr const char* kur_startuhrzeit = "kur_startuhrzeit";
inline constexpr const char* kur_endeuhrzeit = "kur_endeuhrzeit";
inline constexpr const char* kur_anzahl_sitzungen = "kur_anzahl_sitzungen";
inline constexpr const char* kur_wochentag = "kur_wochentag";
inline constexpr const char* kur_ort1 = "kur_ort1";
inline constexpr const char* kur_ort2 = "kur_ort2";
// One of the names whose string differs from the identifier: "kur_träger" in the database,
// kur_traeger in the code.
inline constexpr const char* kur_traeger = "kur_träger";
inline constexpr const char* kur_extern = "kur_extern";
inline constexpr const char* kur_max_teilnehmer = "kur_max_teilnehmer";
// Six names made of three stages (beginn, mitte, ende) times two groups (intern, extern). They are
// separate columns, so a change to one stage normally has to be considered for both groups.
inline constexpr const char* kur_teilnehmer_beginn_intern = "kur_teilnehmer_beginn_intern";
inline constexpr const char* kur_teilnehmer_beginn_extern = "kur_teilnehmer_beginn_extern";
inline constexpr const char* kur_teilnehmer_mitte_intern = "kur_teilnehmer_mitte_intern";
inline constexpr const char* kur_teilnehmer_mitte_extern = "kur_teilnehmer_mitte_extern";
inline constexpr const char* kur_teilnehmer_ende_intern = "kur_teilnehmer_ende_intern";
inline constexpr const char* kur_teilnehmer_ende_extern = "kur_teilnehmer_ende_extern";
// The eight names from here to kur_gebuehr_sonst all carry the ü in their string. Text built from
// the identifier, such as "kur_gebuehr_raum", would not match the column "kur_gebühr_raum".
inline constexpr const char* kur_gebuehr_intern = "kur_gebühr_intern";
inline constexpr const char* kur_gebuehr_extern = "kur_gebühr_extern";
inline constexpr const char* kur_gebuehr_dozent = "kur_gebühr_dozent";
inline constexpr const char* kur_gebuehr_fahrt = "kur_gebühr_fahrt";
inline constexpr const char* kur_gebuehr_raum = "kur_gebühr_raum";
inline constexpr const char* kur_gebuehr_verpflegung = "kur_gebühr_verpflegung";
inline constexpr const char* kur_gebuehr_sachmittel = "kur_gebühr_sachmittel";
inline constexpr const char* kur_gebuehr_sonst = "kur_gebühr_sonst";
inline constexpr const char* kur_bemerkung = "kur_bemerkung";
// Unlike the fee fields above, these two are spelled with "oe" in the schema too, so the strings
// must not be given an umlaut.
inline constexpr const char* kur_veroeffentlichung_ab = "kur_veroeffentlichung_ab";
inline constexpr const char* kur_veroeffentlichung_bis = "kur_veroeffentlichung_bis";
// No table prefix and a capital first letter, exactly as in the string.
inline constexpr const char* Mehrfachsollstellung = "Mehrfachsollstellung";
// This name and the two after it form a group: the bare name, "_am" and "_durch". The same pattern
// returns in kur_dozent_abgerechnet below and in tna_sollstellung of the table teilnahmen.
inline constexpr const char* kur_sollstellung = "kur_sollstellung";
inline constexpr const char* kur_sollstellung_am = "kur_sollstellung_am";
inline constexpr const char* kur_sollstellung_durch = "kur_sollstellung_durch";
inline constexpr const char* kur_dozent_abgerechnet = "kur_dozent_abgerechnet";
inline constexpr const char* kur_dozent_abgerechnet_am = "kur_dozent_abgerechnet_am";
inline constexpr const char* kur_dozent_abgerechnet_durch = "kur_dozent_abgerechnet_durch";
} // namespace kurse

namespace dozent {
// In this table identifiers and field strings are identical throughout, with no umlaut to convert.
inline constexpr const char* tabelle = "dozent";
inline constexpr const char* doz_id = "doz_id";
inline constexpr const char* doz_name = "doz_name";
inline constexpr const char* doz_vorname = "doz_vorname";
inline constexpr const char* doz_strasse = "doz_strasse";
inline constexpr const char* doz_plz = "doz_plz";
inline constexpr const char* doz_ort = "doz_ort";
inline constexpr const char* doz_telefon = "doz_telefon";
inline constexpr const char* doz_mobil = "doz_mobil";
inline constexpr const char* doz_telefax = "doz_telefax";
inline constexpr const char* doz_email = "doz_email";
inline constexpr const char* doz_intern_extern = "doz_intern_extern";
inline constexpr const char* doz_anrede = "doz_anrede";
inline constexpr const char* doz_briefanrede = "doz_briefanrede";
inline constexpr const char* doz_bank = "doz_bank";
inline constexpr const char* doz_bankleitzahl = "doz_bankleitzahl";
inline constexpr const char* doz_kontonummer = "doz_kontonummer";
inline constexpr const char* doz_kontoinhaber = "doz_kontoinhaber";
// These two begin with a capital D, while their neighbours begin with "doz_". C++ tells the two
// apart, so doz_IBAN would not compile, and a case-sensitive comparison with a column name needs
// the capital as well.
inline constexpr const char* Doz_IBAN = "Doz_IBAN";
inline constexpr const char* Doz_BIC = "Doz_BIC";
inline constexpr const char* doz_beginndatum = "doz_beginndatum";
inline constexpr const char* doz_beginndatum_def = "doz_beginndatum_def";
inline constexpr const char* doz_ausbildung = "doz_ausbildung";
inline constexpr const char* doz_bemerkung1 = "doz_bemerkung1";
inline constexpr const char* doz_bemerkung2 = "doz_bemerkung2";
// The three names differ only in their number, so a mix-up compiles without complaint and reads or
// writes another column.
inline constexpr const char* doz_honorar45 = "doz_honorar45";
inline constexpr const char* doz_honorar60 = "doz_honorar60";
inline constexpr const char* doz_honorar90 = "doz_honorar90";
inline constexpr const char* doz_sonst_auslagen = "doz_sonst_auslagen";
inline constexpr const char* doz_kursarten = "doz_kursarten";
inline constexpr const char* doz_gesamt_honorar = "doz_gesamt_honorar";
inline constexpr const char* doz_gesamt_fahrtkosten = "doz_gesamt_fahrtkosten";
} // namespace dozent

namespace teilnehmer {
// Prefixes occur in three spellings here: "tln_", "Tln_" and "TLn_". Copy the names from this list
// instead of deriving them from a neighbour.
inline constexpr const char* tabelle = "teilnehmer";
inline constexpr const char* tln_id = "tln_id";
inline constexpr const char* tln_name = "tln_name";
inline constexpr const char* tln_vorname = "tln_vorname";
inline constexpr const char* tln_strasse = "tln_strasse";
inline constexpr const char* tln_plz = "tln_plz";
inline constexpr const char* tln_ort = "tln_ort";
inline constexpr const char* tln_geburtsdatum = "tln_geburtsdatum";
inline constexpr const char* tln_geburtsdatum_def = "tln_geburtsdatum_def";
inline constexpr const char* tln_intern_extern = "tln_intern_extern";
inline constexpr const char* tln_anrede = "tln_anrede";
inline constexpr const char* tln_briefanrede = "tln_briefanrede";
inline constexpr const char* tln_telefon = "tln_telefon";
inline constexpr const char* tln_telefon_gesch = "tln_telefon_gesch";
inline constexpr const char* tln_mobil = "tln_mobil";
inline constexpr const char* tln_telefax = "tln_telefax";
inline constexpr const char* tln_email = "tln_email";
inline constexpr const char* tln_krankenkasse = "tln_krankenkasse";
inline constexpr const char* tln_krankenkasse_nr = "tln_krankenkasse_nr";
inline constexpr const char* tln_bemerkung1 = "tln_bemerkung1";
inline constexpr const char* tln_bemerkung2 = "tln_bemerkung2";
inline constexpr const char* Tln_Zusatz1 = "Tln_Zusatz1";
inline constexpr const char* Tln_Zusatz2 = "Tln_Zusatz2";
inline constexpr const char* Tln_Zusatz3 = "Tln_Zusatz3";
inline constexpr const char* tln_bank = "tln_bank";
inline constexpr const char* tln_bankleitzahl = "tln_bankleitzahl";
// Capitalised, although the bank fields around it and doz_kontonummer in the table dozent are not.
inline constexpr const char* Tln_Kontonummer = "Tln_Kontonummer";
inline constexpr const char* tln_kontoinhaber = "tln_kontoinhaber";
// Capital T and L here, but only a capital T in Tln_BIC on the next line.
inline constexpr const char* TLn_IBAN = "TLn_IBAN";
inline constexpr const char* Tln_BIC = "Tln_BIC";
inline constexpr const char* tln_zahlungsart = "tln_zahlungsart";
// The SEPA names mix both spellings: number and date use "TLn_", Mandatsart and ErstFolgeLS use
// "Tln_", and the two "letzte" names return to "TLn_".
inline constexpr const char* TLn_SEPA_Mandat_Nr = "TLn_SEPA_Mandat_Nr";
inline constexpr const char* TLn_SEPA_Mandat_Datum = "TLn_SEPA_Mandat_Datum";
inline constexpr const char* Tln_SEPA_Mandatsart = "Tln_SEPA_Mandatsart";
inline constexpr const char* Tln_SEPA_ErstFolgeLS = "Tln_SEPA_ErstFolgeLS";
// Separate columns from TLn_SEPA_Mandat_Nr and TLn_SEPA_Mandat_Datum; the names differ only by
// "letzte", so check which pair a statement means.
inline constexpr const char* TLn_SEPA_letzte_Mandat_Nr = "TLn_SEPA_letzte_Mandat_Nr";
inline constexpr const char* TLn_SEPA_letzte_Mandat_Datum = "TLn_SEPA_letzte_Mandat_Datum";
// Numbers 1 to 3 pair each name with its "_text" name: tln_warte2 belongs with tln_warte2_text.
// Code that moves one entry to another number has to move both columns.
inline constexpr const char* tln_warte1 = "tln_warte1";
inline constexpr const char* tln_warte2 = "tln_warte2";
inline constexpr const char* tln_warte3 = "tln_warte3";
inline constexpr const char* tln_warte1_text = "tln_warte1_text";
inline constexpr const char* tln_warte2_text = "tln_warte2_text";
inline constexpr const char* tln_warte3_text = "tln_warte3_text";
inline constexpr const char* tln_saldo = "tln_saldo";
inline constexpr const char* Tln_geloescht = "Tln_geloescht";
} // namespace teilnehmer

namespace teilnahmen {
// Differs from the table name "teilnehmer" only in its ending, and the field prefixes "tna_" and
// "tln_" are just as close, so qualify the constants with their namespace.
inline constexpr const char* tabelle = "teilnahmen";
inline constexpr const char* tna_id = "tna_id";
inline constexpr const char* tna_teilnehmer_id = "tna_teilnehmer_id";
inline constexpr const char* tna_kurs_id = "tna_kurs_id";
inline constexpr const char* tna_eingabedatum = "tna_eingabedatum";
inline constexpr const char* tna_eingabedatum_def = "tna_eingabedatum_def";
inline constexpr const char* tna_eingabe_durch = "tna_eingabe_durch";
inline constexpr const char* tna_korrekturbetrag = "tna_korrekturbetrag";
// The only field of this table whose string has an umlaut: "tna_begründung_korrektur".
inline constexpr const char* tna_begruendung_korrektur = "tna_begründung_korrektur";
inline constexpr const char* tna_sollstellung = "tna_sollstellung";
inline constexpr const char* tna_sollstellung_am = "tna_sollstellung_am";
inline constexpr const char* tna_sollstellung_durch = "tna_sollstellung_durch";
// Goes beyond the three-part group above it and has no counterpart among the kurse names.
inline constexpr const char* tna_sollstellung_korrektur = "tna_sollstellung_korrektur";
} // namespace teilnahmen

namespace buchungen {
inline constexpr const char* tabelle = "buchungen";
inline constexpr const char* bch_id = "bch_id";
inline constexpr const char* bch_teilnehmer_id = "bch_teilnehmer_id";
// The same ending occurs in tna_kurs_id; the prefix keeps the two columns apart when a statement
// joins both tables without qualifying its fields.
inline constexpr const char* bch_kurs_id = "bch_kurs_id";
inline constexpr const char* bch_datum = "bch_datum";
inline constexpr const char* bch_datum_def = "bch_datum_def";
inline constexpr const char* bch_betrag = "bch_betrag";
inline constexpr const char* bch_bu_art = "bch_bu_art";
inline constexpr const char* bch_text = "bch_text";
inline constexpr const char* bch_lastschriftlauf = "bch_lastschriftlauf";
} // namespace buchungen

namespace vorlagen {
inline constexpr const char* tabelle = "vorlagen";
inline constexpr const char* vorl_id = "vorl_id";
inline constexpr const char* vorl_bezeichnung = "vorl_bezeichnung";
inline constexpr const char* vorl_beschreibung = "vorl_beschreibung";
inline constexpr const char* vorl_dateiname = "vorl_dateiname";
inline constexpr const char* vorl_kategorie = "vorl_kategorie";
// This string and vorl_dateigroesse below are the two in this table with special letters; the
// latter has both ö and ß, as "vorl_dateigröße".
inline constexpr const char* vorl_empfaenger = "vorl_empfänger";
inline constexpr const char* vorl_dateigroesse = "vorl_dateigröße";
inline constexpr const char* vorl_dateidatum = "vorl_dateidatum";
} // namespace vorlagen

// The registrations database (Anmeldungen.mdb).
namespace anmeldungen {
// Fields here have no table prefix, and the names belong to a different database file from the
// ones above. A statement that uses them has to run on that file's connection.
inline constexpr const char* tabelle = "Anmeldungen";
inline constexpr const char* ID = "ID";
// Not the same column as ID above or Teilnehmer_ID below; the three differ in case and in where
// the "id" stands.
inline constexpr const char* extern_id = "extern_id";
inline constexpr const char* Anmeldezeitpunkt = "Anmeldezeitpunkt";
inline constexpr const char* Kursnummer = "Kursnummer";
inline constexpr const char* Kursbezeichnung = "Kursbezeichnung";
inline constexpr const char* Kursbeginn = "Kursbeginn";
inline constexpr const char* Anrede = "Anrede";
// Nachname and Vorname exist a second time with "Teilnehmer" in front. Both pairs are columns of
// the same record, so the short names do not stand for the long ones.
inline constexpr const char* Nachname = "Nachname";
inline constexpr const char* Vorname = "Vorname";
inline constexpr const char* TeilnehmerNachname = "TeilnehmerNachname";
inline constexpr const char* TeilnehmerVorname = "TeilnehmerVorname";
// Short names such as Strasse, Ort, Bank and Status are easily hidden by a local variable or
// member of the same name; writing anmeldungen:: in front avoids that.
inline constexpr const char* Strasse = "Strasse";
inline constexpr const char* PLZ = "PLZ";
inline constexpr const char* Ort = "Ort";
inline constexpr const char* Geburtstag = "Geburtstag";
inline constexpr const char* Telpriv = "Telpriv";
inline constexpr const char* Telmobil = "Telmobil";
inline constexpr const char* eMail = "eMail";
inline constexpr const char* BIC = "BIC";
inline constexpr const char* IBAN = "IBAN";
inline constexpr const char* Bank = "Bank";
inline constexpr const char* Kontoinhaber = "Kontoinhaber";
inline constexpr const char* Anmerkung = "Anmerkung";
inline constexpr const char* Status = "Status";
inline constexpr const char* Status_am = "Status_am";
inline constexpr const char* Teilnehmer_ID = "Teilnehmer_ID";
// The "Ue" stands in the string as well, so this name needs no conversion of umlauts.
inline constexpr const char* Uebernahme_in_Kurs = "Uebernahme_in_Kurs";
inline constexpr const char* Bearbeitungsbemerkung = "Bearbeitungsbemerkung";
} // namespace anmeldungen

} // namespace velkaro::db

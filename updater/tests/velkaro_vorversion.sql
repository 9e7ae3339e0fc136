-- The main database as the installation of the previous release laid it out: the
-- fields that came later missing, four text fields narrower, texts under the engine's
-- own case rule, a plain participant index of the enrolments, the old temporary field.
CREATE TABLE [kursart] (
  [art_id]              INTEGER PRIMARY KEY AUTOINCREMENT,
  [art_bezeichnung]     TEXT(30) COLLATE NOCASE CONSTRAINT [art_bezeichnung] CHECK (length([art_bezeichnung]) <= 30),
  [art_kürzel]          TEXT(5)  COLLATE NOCASE CONSTRAINT [art_kürzel] CHECK (length([art_kürzel]) <= 5),
  [art_klasse]          INTEGER DEFAULT 0,
  [art_zuordnung]       INTEGER DEFAULT 0,
  [art_geaendert_durch] TEXT(50) COLLATE NOCASE CONSTRAINT [art_geaendert_durch] CHECK (length([art_geaendert_durch]) <= 50),
  [art_geaendert_am]    TEXT(10) COLLATE NOCASE CONSTRAINT [art_geaendert_am] CHECK (length([art_geaendert_am]) <= 10)
);

CREATE TABLE [kurse] (
  [kur_id]                        INTEGER PRIMARY KEY AUTOINCREMENT,
  [kur_nummer]                    TEXT(15)  COLLATE NOCASE CONSTRAINT [kur_nummer] CHECK (length([kur_nummer]) <= 15),
  [kur_bezeichnung]               TEXT(50)  COLLATE NOCASE CONSTRAINT [kur_bezeichnung] CHECK (length([kur_bezeichnung]) <= 50),
  [kur_kursart_id]                INTEGER DEFAULT 0,
  [kur_dozent_id]                 INTEGER DEFAULT 0,
  [kur_beginndatum]               TEXT(10)  COLLATE NOCASE CONSTRAINT [kur_beginndatum] CHECK (length([kur_beginndatum]) <= 10),
  [kur_beginndatum_def]           INTEGER DEFAULT 0,
  [kur_endedatum]                 TEXT(10)  COLLATE NOCASE CONSTRAINT [kur_endedatum] CHECK (length([kur_endedatum]) <= 10),
  [kur_endedatum_def]             INTEGER DEFAULT 0,
  [kur_startuhrzeit]              TEXT(5)   COLLATE NOCASE CONSTRAINT [kur_startuhrzeit] CHECK (length([kur_startuhrzeit]) <= 5),
  [kur_endeuhrzeit]               TEXT(5)   COLLATE NOCASE CONSTRAINT [kur_endeuhrzeit] CHECK (length([kur_endeuhrzeit]) <= 5),
  [kur_anzahl_sitzungen]          INTEGER DEFAULT 0,
  [kur_wochentag]                 INTEGER DEFAULT 0,
  [kur_ort1]                      TEXT(30)  COLLATE NOCASE CONSTRAINT [kur_ort1] CHECK (length([kur_ort1]) <= 30),
  [kur_ort2]                      TEXT(30)  COLLATE NOCASE CONSTRAINT [kur_ort2] CHECK (length([kur_ort2]) <= 30),
  [kur_träger]                    TEXT(30)  COLLATE NOCASE CONSTRAINT [kur_träger] CHECK (length([kur_träger]) <= 30),
  [kur_extern]                    INTEGER NOT NULL DEFAULT 0,
  [kur_max_teilnehmer]            INTEGER DEFAULT 0,
  [kur_teilnehmer_beginn_intern]  INTEGER DEFAULT 0,
  [kur_teilnehmer_beginn_extern]  INTEGER DEFAULT 0,
  [kur_teilnehmer_mitte_intern]   INTEGER DEFAULT 0,
  [kur_teilnehmer_mitte_extern]   INTEGER DEFAULT 0,
  [kur_teilnehmer_ende_intern]    INTEGER DEFAULT 0,
  [kur_teilnehmer_ende_extern]    INTEGER DEFAULT 0,
  [kur_gebühr_intern]             INTEGER DEFAULT 0,
  [kur_gebühr_extern]             INTEGER DEFAULT 0,
  [kur_gebühr_dozent]             INTEGER DEFAULT 0,
  [kur_gebühr_fahrt]              INTEGER DEFAULT 0,
  [kur_gebühr_raum]               INTEGER DEFAULT 0,
  [kur_gebühr_verpflegung]        INTEGER DEFAULT 0,
  [kur_gebühr_sachmittel]         INTEGER DEFAULT 0,
  [kur_gebühr_sonst]              INTEGER DEFAULT 0,
  [kur_bemerkung]                 TEXT(50) COLLATE NOCASE CONSTRAINT [kur_bemerkung] CHECK (length([kur_bemerkung]) <= 50),
  [Temp]                          TEXT(50),
  [kur_sollstellung]              INTEGER NOT NULL DEFAULT 0,
  [kur_sollstellung_am]           TEXT(10)  COLLATE NOCASE CONSTRAINT [kur_sollstellung_am] CHECK (length([kur_sollstellung_am]) <= 10),
  [kur_sollstellung_durch]        TEXT(50)  COLLATE NOCASE CONSTRAINT [kur_sollstellung_durch] CHECK (length([kur_sollstellung_durch]) <= 50),
  [kur_dozent_abgerechnet]        INTEGER NOT NULL DEFAULT 0,
  [kur_dozent_abgerechnet_am]     TEXT(10)  COLLATE NOCASE CONSTRAINT [kur_dozent_abgerechnet_am] CHECK (length([kur_dozent_abgerechnet_am]) <= 10),
  [kur_dozent_abgerechnet_durch]  TEXT(50)  COLLATE NOCASE CONSTRAINT [kur_dozent_abgerechnet_durch] CHECK (length([kur_dozent_abgerechnet_durch]) <= 50)
);
CREATE INDEX [kurse_nummer] ON [kurse] ([kur_nummer]);
CREATE INDEX [kurse_kursart] ON [kurse] ([kur_kursart_id]);
CREATE INDEX [kurse_dozent] ON [kurse] ([kur_dozent_id]);

CREATE TABLE [dozent] (
  [doz_id]                 INTEGER PRIMARY KEY AUTOINCREMENT,
  [doz_name]               TEXT(30)  COLLATE NOCASE CONSTRAINT [doz_name] CHECK (length([doz_name]) <= 30),
  [doz_vorname]            TEXT(20)  COLLATE NOCASE CONSTRAINT [doz_vorname] CHECK (length([doz_vorname]) <= 20),
  [doz_strasse]            TEXT(30)  COLLATE NOCASE CONSTRAINT [doz_strasse] CHECK (length([doz_strasse]) <= 30),
  [doz_plz]                TEXT(5)   COLLATE NOCASE CONSTRAINT [doz_plz] CHECK (length([doz_plz]) <= 5),
  [doz_ort]                TEXT(40)  COLLATE NOCASE CONSTRAINT [doz_ort] CHECK (length([doz_ort]) <= 40),
  [doz_telefon]            TEXT(20)  COLLATE NOCASE CONSTRAINT [doz_telefon] CHECK (length([doz_telefon]) <= 20),
  [doz_mobil]              TEXT(20)  COLLATE NOCASE CONSTRAINT [doz_mobil] CHECK (length([doz_mobil]) <= 20),
  [doz_telefax]            TEXT(20)  COLLATE NOCASE CONSTRAINT [doz_telefax] CHECK (length([doz_telefax]) <= 20),
  [doz_email]              TEXT(50)  COLLATE NOCASE CONSTRAINT [doz_email] CHECK (length([doz_email]) <= 50),
  [doz_intern_extern]      INTEGER NOT NULL DEFAULT 0,
  [doz_anrede]             TEXT(10)  COLLATE NOCASE CONSTRAINT [doz_anrede] CHECK (length([doz_anrede]) <= 10),
  [doz_bank]               TEXT(27)  COLLATE NOCASE CONSTRAINT [doz_bank] CHECK (length([doz_bank]) <= 27),
  [doz_bankleitzahl]       TEXT(8)   COLLATE NOCASE CONSTRAINT [doz_bankleitzahl] CHECK (length([doz_bankleitzahl]) <= 8),
  [doz_kontonummer]        TEXT(10)  COLLATE NOCASE CONSTRAINT [doz_kontonummer] CHECK (length([doz_kontonummer]) <= 10),
  [doz_kontoinhaber]       TEXT(27)  COLLATE NOCASE CONSTRAINT [doz_kontoinhaber] CHECK (length([doz_kontoinhaber]) <= 27),
  [doz_beginndatum]        TEXT(10)  COLLATE NOCASE CONSTRAINT [doz_beginndatum] CHECK (length([doz_beginndatum]) <= 10),
  [doz_beginndatum_def]    INTEGER DEFAULT 0,
  [doz_ausbildung]         TEXT(30)  COLLATE NOCASE CONSTRAINT [doz_ausbildung] CHECK (length([doz_ausbildung]) <= 30),
  [doz_bemerkung1]         TEXT(50)  COLLATE NOCASE CONSTRAINT [doz_bemerkung1] CHECK (length([doz_bemerkung1]) <= 50),
  [doz_bemerkung2]         TEXT(50)  COLLATE NOCASE CONSTRAINT [doz_bemerkung2] CHECK (length([doz_bemerkung2]) <= 50),
  [doz_honorar45]          INTEGER DEFAULT 0,
  [doz_honorar60]          INTEGER DEFAULT 0,
  [doz_honorar90]          INTEGER DEFAULT 0,
  [doz_sonst_auslagen]     INTEGER DEFAULT 0,
  [doz_kursarten]          TEXT(255) COLLATE NOCASE CONSTRAINT [doz_kursarten] CHECK (length([doz_kursarten]) <= 255),
  [doz_gesamt_honorar]     INTEGER DEFAULT 0,
  [doz_gesamt_fahrtkosten] INTEGER DEFAULT 0
);

CREATE TABLE [teilnehmer] (
  [tln_id]                       INTEGER PRIMARY KEY AUTOINCREMENT,
  [tln_name]                     TEXT(50) COLLATE NOCASE CONSTRAINT [tln_name] CHECK (length([tln_name]) <= 50),
  [tln_vorname]                  TEXT(20) COLLATE NOCASE CONSTRAINT [tln_vorname] CHECK (length([tln_vorname]) <= 20),
  [tln_strasse]                  TEXT(30) COLLATE NOCASE CONSTRAINT [tln_strasse] CHECK (length([tln_strasse]) <= 30),
  [tln_plz]                      TEXT(5)  COLLATE NOCASE CONSTRAINT [tln_plz] CHECK (length([tln_plz]) <= 5),
  [tln_ort]                      TEXT(40) COLLATE NOCASE CONSTRAINT [tln_ort] CHECK (length([tln_ort]) <= 40),
  [tln_geburtsdatum]             TEXT(10) COLLATE NOCASE CONSTRAINT [tln_geburtsdatum] CHECK (length([tln_geburtsdatum]) <= 10),
  [tln_geburtsdatum_def]         INTEGER DEFAULT 0,
  [tln_intern_extern]            INTEGER NOT NULL DEFAULT 0,
  [tln_anrede]                   TEXT(10) COLLATE NOCASE CONSTRAINT [tln_anrede] CHECK (length([tln_anrede]) <= 10),
  [tln_telefon]                  TEXT(20) COLLATE NOCASE CONSTRAINT [tln_telefon] CHECK (length([tln_telefon]) <= 20),
  [tln_telefon_gesch]            TEXT(20) COLLATE NOCASE CONSTRAINT [tln_telefon_gesch] CHECK (length([tln_telefon_gesch]) <= 20),
  [tln_mobil]                    TEXT(20) COLLATE NOCASE CONSTRAINT [tln_mobil] CHECK (length([tln_mobil]) <= 20),
  [tln_telefax]                  TEXT(20) COLLATE NOCASE CONSTRAINT [tln_telefax] CHECK (length([tln_telefax]) <= 20),
  [tln_email]                    TEXT(50) COLLATE NOCASE CONSTRAINT [tln_email] CHECK (length([tln_email]) <= 50),
  [tln_krankenkasse]             TEXT(30) COLLATE NOCASE CONSTRAINT [tln_krankenkasse] CHECK (length([tln_krankenkasse]) <= 30),
  [tln_krankenkasse_nr]          TEXT(20) COLLATE NOCASE CONSTRAINT [tln_krankenkasse_nr] CHECK (length([tln_krankenkasse_nr]) <= 20),
  [tln_bemerkung1]               TEXT(50) COLLATE NOCASE CONSTRAINT [tln_bemerkung1] CHECK (length([tln_bemerkung1]) <= 50),
  [tln_bemerkung2]               TEXT(50) COLLATE NOCASE CONSTRAINT [tln_bemerkung2] CHECK (length([tln_bemerkung2]) <= 50),
  [Tln_Zusatz1]                  TEXT(50) COLLATE NOCASE CONSTRAINT [Tln_Zusatz1] CHECK (length([Tln_Zusatz1]) <= 50),
  [Tln_Zusatz2]                  TEXT(50) COLLATE NOCASE CONSTRAINT [Tln_Zusatz2] CHECK (length([Tln_Zusatz2]) <= 50),
  [Tln_Zusatz3]                  TEXT(50) COLLATE NOCASE CONSTRAINT [Tln_Zusatz3] CHECK (length([Tln_Zusatz3]) <= 50),
  [tln_bank]                     TEXT(27) COLLATE NOCASE CONSTRAINT [tln_bank] CHECK (length([tln_bank]) <= 27),
  [tln_bankleitzahl]             TEXT(8)  COLLATE NOCASE CONSTRAINT [tln_bankleitzahl] CHECK (length([tln_bankleitzahl]) <= 8),
  [Tln_Kontonummer]              TEXT(10) COLLATE NOCASE CONSTRAINT [Tln_Kontonummer] CHECK (length([Tln_Kontonummer]) <= 10),
  [tln_kontoinhaber]             TEXT(27) COLLATE NOCASE CONSTRAINT [tln_kontoinhaber] CHECK (length([tln_kontoinhaber]) <= 27),
  [tln_zahlungsart]              INTEGER DEFAULT 0,
  [TLn_SEPA_letzte_Mandat_Nr]    TEXT(20) COLLATE NOCASE CONSTRAINT [TLn_SEPA_letzte_Mandat_Nr] CHECK (length([TLn_SEPA_letzte_Mandat_Nr]) <= 20),
  [tln_warte1]                   INTEGER DEFAULT 0,
  [tln_warte2]                   INTEGER DEFAULT 0,
  [tln_warte3]                   INTEGER DEFAULT 0,
  [tln_warte1_text]              TEXT(50) COLLATE NOCASE CONSTRAINT [tln_warte1_text] CHECK (length([tln_warte1_text]) <= 50),
  [tln_warte2_text]              TEXT(50) COLLATE NOCASE CONSTRAINT [tln_warte2_text] CHECK (length([tln_warte2_text]) <= 50),
  [tln_warte3_text]              TEXT(50) COLLATE NOCASE CONSTRAINT [tln_warte3_text] CHECK (length([tln_warte3_text]) <= 50),
  [tln_saldo]                    INTEGER DEFAULT 0
);
CREATE INDEX [teilnehmer_name] ON [teilnehmer] ([tln_name], [tln_vorname]);

CREATE TABLE [teilnahmen] (
  [tna_id]                     INTEGER PRIMARY KEY AUTOINCREMENT,
  [tna_teilnehmer_id]          INTEGER DEFAULT 0,
  [tna_kurs_id]                INTEGER DEFAULT 0,
  [tna_eingabedatum]           TEXT(10)  COLLATE NOCASE CONSTRAINT [tna_eingabedatum] CHECK (length([tna_eingabedatum]) <= 10),
  [tna_eingabedatum_def]       INTEGER DEFAULT 0,
  [tna_eingabe_durch]          TEXT(50)  COLLATE NOCASE CONSTRAINT [tna_eingabe_durch] CHECK (length([tna_eingabe_durch]) <= 50),
  [tna_korrekturbetrag]        INTEGER DEFAULT 0,
  [tna_begründung_korrektur]   TEXT(255) COLLATE NOCASE CONSTRAINT [tna_begründung_korrektur] CHECK (length([tna_begründung_korrektur]) <= 255),
  [tna_sollstellung]           INTEGER NOT NULL DEFAULT 0,
  [tna_sollstellung_am]        TEXT(10)  COLLATE NOCASE CONSTRAINT [tna_sollstellung_am] CHECK (length([tna_sollstellung_am]) <= 10),
  [tna_sollstellung_durch]     TEXT(50)  COLLATE NOCASE CONSTRAINT [tna_sollstellung_durch] CHECK (length([tna_sollstellung_durch]) <= 50),
  [tna_sollstellung_korrektur] INTEGER DEFAULT 0
);
CREATE INDEX [teilnahmen_kurs] ON [teilnahmen] ([tna_kurs_id]);
CREATE INDEX [teilnahmen_teilnehmer] ON [teilnahmen] ([tna_teilnehmer_id]);

CREATE TABLE [buchungen] (
  [bch_id]            INTEGER PRIMARY KEY AUTOINCREMENT,
  [bch_teilnehmer_id] INTEGER DEFAULT 0,
  [bch_kurs_id]       INTEGER,
  [bch_datum]         TEXT(10) COLLATE NOCASE CONSTRAINT [bch_datum] CHECK (length([bch_datum]) <= 10),
  [bch_datum_def]     INTEGER DEFAULT 0,
  [bch_betrag]        INTEGER DEFAULT 0,
  [bch_bu_art]        INTEGER DEFAULT 0,
  [bch_text]          TEXT(50) COLLATE NOCASE CONSTRAINT [bch_text] CHECK (length([bch_text]) <= 50)
);
CREATE INDEX [buchungen_teilnehmer] ON [buchungen] ([bch_teilnehmer_id], [bch_betrag]);
CREATE INDEX [buchungen_datum] ON [buchungen] ([bch_datum_def], [bch_teilnehmer_id], [bch_bu_art], [bch_betrag]);

CREATE TABLE [vorlagen] (
  [vorl_id]           INTEGER PRIMARY KEY AUTOINCREMENT,
  [vorl_bezeichnung]  TEXT(50)  COLLATE NOCASE CONSTRAINT [vorl_bezeichnung] CHECK (length([vorl_bezeichnung]) <= 50),
  [vorl_beschreibung] TEXT(255) COLLATE NOCASE CONSTRAINT [vorl_beschreibung] CHECK (length([vorl_beschreibung]) <= 255),
  [vorl_dateiname]    TEXT(255) COLLATE NOCASE CONSTRAINT [vorl_dateiname] CHECK (length([vorl_dateiname]) <= 255),
  [vorl_kategorie]    INTEGER DEFAULT 0,
  [vorl_empfänger]    INTEGER DEFAULT 0,
  [vorl_dateigröße]   TEXT(20)  COLLATE NOCASE CONSTRAINT [vorl_dateigröße] CHECK (length([vorl_dateigröße]) <= 20),
  [vorl_dateidatum]   TEXT(20)  COLLATE NOCASE CONSTRAINT [vorl_dateidatum] CHECK (length([vorl_dateidatum]) <= 20)
);

-- Registrations database of a facility (Anmeldungen.mdb), without key. Online
-- registrations arrive here; the course form marks the one taken into a course.
-- Text widths are enforced by named CHECK constraints like in the main database;
-- the remarks are long texts. Yes/No fields are integers 0/1 (Null counts as No).
-- Date fields hold ISO text (YYYY-MM-DD, with " hh:mm:ss" for the moment of entry).
-- Texts compare under the program's collation VELKARO.

CREATE TABLE [Anmeldungen] (
  [ID]                    INTEGER PRIMARY KEY AUTOINCREMENT,
  [extern_id]             INTEGER DEFAULT 0,
  [Anmeldezeitpunkt]      DATETIME,
  [Kursnummer]            TEXT(50)  COLLATE VELKARO CONSTRAINT [Kursnummer] CHECK (length([Kursnummer]) <= 50),
  [Kursbezeichnung]       TEXT(255) COLLATE VELKARO CONSTRAINT [Kursbezeichnung] CHECK (length([Kursbezeichnung]) <= 255),
  [Kursbeginn]            DATE,
  [Anrede]                TEXT(50)  COLLATE VELKARO CONSTRAINT [Anrede] CHECK (length([Anrede]) <= 50),
  [Nachname]              TEXT(100) COLLATE VELKARO CONSTRAINT [Nachname] CHECK (length([Nachname]) <= 100),
  [Vorname]               TEXT(100) COLLATE VELKARO CONSTRAINT [Vorname] CHECK (length([Vorname]) <= 100),
  [TeilnehmerNachname]    TEXT(100) COLLATE VELKARO CONSTRAINT [TeilnehmerNachname] CHECK (length([TeilnehmerNachname]) <= 100),
  [TeilnehmerVorname]     TEXT(100) COLLATE VELKARO CONSTRAINT [TeilnehmerVorname] CHECK (length([TeilnehmerVorname]) <= 100),
  [Strasse]               TEXT(100) COLLATE VELKARO CONSTRAINT [Strasse] CHECK (length([Strasse]) <= 100),
  [PLZ]                   TEXT(20)  COLLATE VELKARO CONSTRAINT [PLZ] CHECK (length([PLZ]) <= 20),
  [Ort]                   TEXT(100) COLLATE VELKARO CONSTRAINT [Ort] CHECK (length([Ort]) <= 100),
  [Geburtstag]            DATE,
  [Telpriv]               TEXT(50)  COLLATE VELKARO CONSTRAINT [Telpriv] CHECK (length([Telpriv]) <= 50),
  [Telmobil]              TEXT(50)  COLLATE VELKARO CONSTRAINT [Telmobil] CHECK (length([Telmobil]) <= 50),
  [eMail]                 TEXT(255) COLLATE VELKARO CONSTRAINT [eMail] CHECK (length([eMail]) <= 255),
  [BIC]                   TEXT(50)  COLLATE VELKARO CONSTRAINT [BIC] CHECK (length([BIC]) <= 50),
  [IBAN]                  TEXT(50)  COLLATE VELKARO CONSTRAINT [IBAN] CHECK (length([IBAN]) <= 50),
  [Bank]                  TEXT(100) COLLATE VELKARO CONSTRAINT [Bank] CHECK (length([Bank]) <= 100),
  [Kontoinhaber]          TEXT(100) COLLATE VELKARO CONSTRAINT [Kontoinhaber] CHECK (length([Kontoinhaber]) <= 100),
  [Anmerkung]             TEXT COLLATE VELKARO,
  [Status]                INTEGER DEFAULT 0,
  [Status_am]             DATE,
  [Teilnehmer_ID]         INTEGER,
  [Uebernahme_in_Kurs]    INTEGER,
  [Bearbeitungsbemerkung] TEXT COLLATE VELKARO
);
-- The course form looks up the registration of a participant for a course.
CREATE INDEX [Anmeldungen_Kurs] ON [Anmeldungen] ([Kursnummer], [Teilnehmer_ID]);
-- The import refuses a file whose website number is already there.
CREATE INDEX [Anmeldungen_extern] ON [Anmeldungen] ([extern_id]);
-- The workbench reads its list a screen at a time in the order it shows: by course
-- number, then time of registration (or by the time alone), for one status or all.
-- The keys are the list's own order expressions, so that they are never Null.
CREATE INDEX [Anmeldungen_Liste] ON [Anmeldungen] ([Status], ifnull([Kursnummer], ''), ifnull(cast([Anmeldezeitpunkt] as text), ''));
CREATE INDEX [Anmeldungen_Liste_alle] ON [Anmeldungen] (ifnull([Kursnummer], ''), ifnull(cast([Anmeldezeitpunkt] as text), ''));
CREATE INDEX [Anmeldungen_Zeitpunkt] ON [Anmeldungen] ([Status], ifnull(cast([Anmeldezeitpunkt] as text), ''));
CREATE INDEX [Anmeldungen_Zeitpunkt_alle] ON [Anmeldungen] (ifnull(cast([Anmeldezeitpunkt] as text), ''));

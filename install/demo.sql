-- Demo data of facility E001: a small course programme to try the program with.
INSERT INTO [kursart] ([art_id],[art_bezeichnung],[art_kürzel],[art_klasse],[art_zuordnung],[art_geaendert_durch],[art_geaendert_am]) VALUES
 (1,'Sprachen','',1,0,'ADMIN','01.12.2026'),
 (2,'Gesundheit','',1,0,'ADMIN','01.12.2026'),
 (3,'Englisch','ENG',0,1,'ADMIN','01.12.2026'),
 (4,'Spanisch','SPA',0,1,'ADMIN','01.12.2026'),
 (5,'Yoga','YOG',0,2,'ADMIN','01.12.2026'),
 (6,'Rückenschule','RUE',0,2,'ADMIN','01.12.2026');

INSERT INTO [dozent] ([doz_id],[doz_name],[doz_vorname],[doz_strasse],[doz_plz],[doz_ort],[doz_telefon],[doz_email],[doz_intern_extern],[doz_anrede],[doz_briefanrede],[doz_bank],[doz_kontoinhaber],[Doz_IBAN],[Doz_BIC],[doz_honorar45],[doz_honorar60],[doz_honorar90],[doz_kursarten]) VALUES
 (1,'Brandt','Helga','Lindenweg 4','12345','Musterstadt','01234 56789','h.brandt@example.org',0,'Frau','Sehr geehrte Frau Brandt','Sparkasse Musterstadt','Helga Brandt','DE02120300000000202051','BYLADEM1001',2500,3200,4800,'3/4'),
 (2,'Özdemir','Kemal','Am Markt 12','12345','Musterstadt','01234 11223','k.oezdemir@example.org',1,'Herr','Sehr geehrter Herr Özdemir','Commerzbank','Kemal Özdemir','DE89370400440532013000','COBADEFFXXX',2200,3000,4500,'5/6');

INSERT INTO [teilnehmer] ([tln_id],[tln_name],[tln_vorname],[tln_strasse],[tln_plz],[tln_ort],[tln_geburtsdatum],[tln_geburtsdatum_def],[tln_intern_extern],[tln_anrede],[tln_briefanrede],[tln_telefon],[tln_email],[tln_bank],[tln_kontoinhaber],[TLn_IBAN],[Tln_BIC],[tln_zahlungsart],[TLn_SEPA_Mandat_Nr],[TLn_SEPA_Mandat_Datum],[Tln_SEPA_Mandatsart],[Tln_SEPA_ErstFolgeLS],[tln_saldo],[Tln_geloescht]) VALUES
 (1,'Müller','Anna','Hauptstraße 1','12345','Musterstadt','14.03.1980',19800314,1,'Frau','Sehr geehrte Frau Müller','01234 1001','anna.mueller@example.org','Sparkasse Musterstadt','Anna Müller','DE02120300000000202051','BYLADEM1001',1,'VK-000001','2026-01-15',2,1,-8500,0),
 (2,'Schäfer','Jürgen','Bahnhofstraße 7','12346','Musterdorf','02.11.1965',19651102,0,'Herr','Sehr geehrter Herr Schäfer','01234 1002','j.schaefer@example.org','Commerzbank','Jürgen Schäfer','DE89370400440532013000','COBADEFFXXX',2,'',NULL,0,0,0,0),
 (3,'Weiß','Sabine','Gartenweg 3','12345','Musterstadt','30.06.1992',19920630,1,'Frau','Sehr geehrte Frau Weiß','01234 1003','sabine.weiss@example.org','','','','',3,'',NULL,0,0,0,0);

INSERT INTO [kurse] ([kur_id],[kur_nummer],[kur_bezeichnung],[kur_kursart_id],[kur_dozent_id],[kur_beginndatum],[kur_beginndatum_def],[kur_endedatum],[kur_endedatum_def],[kur_startuhrzeit],[kur_endeuhrzeit],[kur_anzahl_sitzungen],[kur_wochentag],[kur_ort1],[kur_ort2],[kur_max_teilnehmer],[kur_gebühr_intern],[kur_gebühr_extern],[kur_gebühr_dozent],[kur_gebühr_fahrt],[kur_sollstellung],[kur_sollstellung_am],[kur_sollstellung_durch]) VALUES
 (1,'27-ENG-01','Englisch für Anfänger',3,1,'11.01.2027',20270111,'29.03.2027',20270329,'18:00','19:30',12,1,'Volkshochschule','Raum 101',15,8500,9500,38400,0,1,'20.12.2026','ADMIN'),
 (2,'27-SPA-01','Spanisch Grundkurs',4,1,'13.01.2027',20270113,'31.03.2027',20270331,'18:00','19:30',12,3,'Volkshochschule','Raum 102',15,8500,9500,38400,0,0,'',''),
 (3,'27-YOG-01','Hatha-Yoga am Morgen',5,2,'12.01.2027',20270112,'23.03.2027',20270323,'9:00','10:30',10,2,'Turnhalle Süd','',12,6000,7000,30000,1500,0,'','');

INSERT INTO [teilnahmen] ([tna_id],[tna_teilnehmer_id],[tna_kurs_id],[tna_eingabedatum],[tna_eingabedatum_def],[tna_eingabe_durch],[tna_korrekturbetrag],[tna_begründung_korrektur],[tna_sollstellung],[tna_sollstellung_am],[tna_sollstellung_durch],[tna_sollstellung_korrektur]) VALUES
 (1,1,1,'01.12.2026',20261201,'ADMIN',0,'',1,'20.12.2026','ADMIN',0),
 (2,2,2,'02.12.2026',20261202,'ADMIN',0,'',0,'','',0),
 (3,3,3,'03.12.2026',20261203,'ADMIN',-1000,'Ermäßigung Studentin',0,'','',0);

INSERT INTO [buchungen] ([bch_id],[bch_teilnehmer_id],[bch_kurs_id],[bch_datum],[bch_datum_def],[bch_betrag],[bch_bu_art],[bch_text]) VALUES
 (1,1,1,'20.12.2026',20261220,-8500,10,'Kursgebühr 27-ENG-01 Englisch für Anfänger');

/*
 * Fills one facility with a generated demo programme for a given year. Demo_erzeugen opens the
 * finished database, seeds a Zufall with the year and passes a Demolauf through the steps, which
 * write rows and leave ids and details in it for later ones: groups, lecturers, courses,
 * participants, enrolments with their bookings, and the waiting list. The letter templates follow
 * within the same transaction, and the registration files are written after it is confirmed. The
 * steps draw from one random sequence, so adding, dropping or moving a draw changes the data that
 * comes after it.
 */
#include "install/Demo.h"

#include "core/Ansi.h"
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Fehler.h"
#include "core/Textdatei.h"
#include "debit/Bankdaten.h"
#include "templates/Wordanbindung.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace velkaro {
namespace {

// A small generator of our own: the standard distributions may differ between
// libraries, and the demo must come out the same everywhere.
class Zufall {
public:
  // The + 1 gives a seed of 0 the state 1; from a state of 0 the shifts and XORs below would yield
  // nothing but 0.
  explicit Zufall(uint64_t keim) : z_(keim * 0x9E3779B97F4A7C15ull + 1) {}
  // One xorshift step on the 64-bit state. The result is the 32 bits from bit 11 upwards, so the
  // lowest bits of the state are left out.
  uint32_t naechste() {
    z_ ^= z_ << 13;
    z_ ^= z_ >> 7;
    z_ ^= z_ << 17;
    return static_cast<uint32_t>(z_ >> 11);
  }
  // n is the divisor and must be above 0; an empty list therefore has to be ruled out by the
  // caller.
  int bis(int n) { return static_cast<int>(naechste() % static_cast<uint32_t>(n)); } // 0 .. n-1
  // Both ends are included, and a must not lie above b: zwischen(8, 12) is 8 + bis(5), which gives
  // 8 to 12.
  int zwischen(int a, int b) { return a + bis(b - a + 1); }
  // True for p of the 100 values: prozent(6) holds for 0 to 5. It uses up one draw whatever the
  // outcome.
  bool prozent(int p) { return bis(100) < p; }
  // Entries are equally likely by position, so a table can favour a value by listing it more than
  // once. The reference points into the table itself.
  template <class T, size_t N> const T& wahl(const std::array<T, N>& a) { return a[bis(static_cast<int>(N))]; }

private:
  uint64_t z_;
};

// The name tables are drawn from by index, so reordering, adding or removing an entry changes the
// people of the demo.
constexpr std::array<const char*, 60> Nachnamen{
    "Müller",   "Schmidt",    "Schneider", "Fischer", "Weber",    "Meyer",    "Wagner",    "Becker",   "Schulz",
    "Hoffmann", "Schäfer",    "Koch",      "Bauer",   "Richter",  "Klein",    "Wolf",      "Schröder", "Neumann",
    "Schwarz",  "Zimmermann", "Braun",     "Krüger",  "Hofmann",  "Hartmann", "Lange",     "Schmitt",  "Werner",
    "Schmitz",  "Krause",     "Meier",     "Lehmann", "Schmid",   "Schulze",  "Maier",     "Köhler",   "Herrmann",
    "König",    "Walter",     "Mayer",     "Huber",   "Kaiser",   "Fuchs",    "Peters",    "Lang",     "Scholz",
    "Möller",   "Weiß",       "Jung",      "Hahn",    "Schubert", "Vogel",    "Friedrich", "Keller",   "Günther",
    "Frank",    "Berger",     "Winkler",   "Roth",    "Beck",     "Lorenz"};
constexpr std::array<const char*, 40> Vornamen_weiblich{
    "Anna",     "Maria",    "Ursula",   "Monika",    "Petra",  "Elisabeth", "Sabine", "Renate",
    "Helga",    "Karin",    "Brigitte", "Ingrid",    "Erika",  "Andrea",    "Gisela", "Claudia",
    "Susanne",  "Gabriele", "Christa",  "Christine", "Jutta",  "Julia",     "Birgit", "Barbara",
    "Stefanie", "Lena",     "Sophie",   "Leonie",    "Hannah", "Laura",     "Jana",   "Katharina",
    "Sarah",    "Lisa",     "Nicole",   "Jürgen",    "Anja",   "Martina",   "Doris",  "Heike"};
constexpr std::array<const char*, 40> Vornamen_maennlich{
    "Peter",  "Michael", "Wolfgang",  "Thomas", "Klaus",   "Jürgen", "Günter",    "Stefan",    "Hans",   "Uwe",
    "Werner", "Andreas", "Dieter",    "Horst",  "Manfred", "Frank",  "Gerhard",   "Bernd",     "Karl",   "Helmut",
    "Martin", "Ralf",    "Matthias",  "Jörg",   "Lukas",   "Jonas",  "Felix",     "Paul",      "Tobias", "Florian",
    "Daniel", "Markus",  "Sebastian", "Jan",    "Tim",     "Niklas", "Christian", "Alexander", "Björn",  "Sören"};
constexpr std::array<const char*, 30> Strassen{
    "Hauptstraße",   "Schulstraße",  "Gartenstraße",  "Bahnhofstraße",  "Dorfstraße",     "Bergstraße",
    "Birkenweg",     "Lindenstraße", "Kirchstraße",   "Waldstraße",     "Ringstraße",     "Schillerstraße",
    "Goethestraße",  "Am Markt",     "Mühlenweg",     "Wiesenweg",      "Rosenweg",       "Feldstraße",
    "Blumenstraße",  "Amselweg",     "Lessingstraße", "Parkstraße",     "Eichenweg",      "Brunnenstraße",
    "Am Sportplatz", "Uferstraße",   "Talstraße",     "Friedhofstraße", "Kastanienallee", "Sonnenhang"};
struct Ort {
  const char* plz;
  const char* name;
};
// Musterstadt stands here three times and so is drawn in about 3 of 8 cases. Teilnehmer_anlegen
// compares with this very name to decide who counts as internal, so a change of spelling has to be
// made in both places.
constexpr std::array<Ort, 8> Orte{{{"12345", "Musterstadt"},
                                   {"12345", "Musterstadt"},
                                   {"12345", "Musterstadt"},
                                   {"12346", "Musterdorf"},
                                   {"12347", "Neuhausen"},
                                   {"12349", "Altenbrück"},
                                   {"12350", "Lindenau"},
                                   {"12352", "Grünwalde"}}};
// Bank codes of the bank-code directory; the generator keeps those the directory knows.
constexpr std::array<const char*, 10> Bankleitzahlen{"12030000", "10020890", "20041111", "25050180", "43060967",
                                                     "50010517", "66050101", "76026000", "86055592", "37040044"};

struct Gruppe {
  const char* name;
  const char* kuerzel;
  int klasse; // index into Klassen
  std::array<const char*, 4> titel;
  int gebuehr; // fee of a 10-session course, cents
};
constexpr std::array<const char*, 4> Klassen{"Sprachen", "Gesundheit", "Kultur und Gestalten", "Beruf und EDV"};
// The position in this table is the group's number throughout the demo: gruppen_ids, laufende and
// Kurs::gruppe go by it. Dozentengruppen relies on a class having at least two groups to find a
// lecturer a second one.
constexpr std::array<Gruppe, 12> Gruppen{{
    {"Englisch",
     "ENG",
     0,
     {"Englisch für Anfänger", "Englisch Konversation", "Business English", "Englisch Auffrischung"},
     8900},
    {"Spanisch",
     "SPA",
     0,
     {"Spanisch Grundkurs", "Spanisch für die Reise", "Spanisch Mittelstufe", "Spanisch Konversation"},
     8900},
    {"Französisch",
     "FRA",
     0,
     {"Französisch Grundkurs", "Französisch Aufbaukurs", "Französisch am Vormittag", "Französisch Konversation"},
     8900},
    {"Italienisch",
     "ITA",
     0,
     {"Italienisch für Anfänger", "Italienisch Aufbaukurs", "Italienisch für die Reise", "Italienisch Konversation"},
     8900},
    {"Yoga", "YOG", 1, {"Hatha-Yoga am Morgen", "Yoga für Einsteiger", "Yoga am Abend", "Sanftes Yoga ab 60"}, 6500},
    {"Rückenschule",
     "RUE",
     1,
     {"Rückenfit", "Rückenschule für Berufstätige", "Wirbelsäulengymnastik", "Rückenschule kompakt"},
     6000},
    {"Pilates",
     "PIL",
     1,
     {"Pilates Grundkurs", "Pilates für Fortgeschrittene", "Pilates am Mittag", "Pilates und Faszien"},
     6500},
    {"Malen und Zeichnen", "MAL", 2, {"Aquarellmalerei", "Zeichnen lernen", "Acrylmalerei", "Portraitzeichnen"}, 7500},
    {"Fotografie", "FOT", 2, {"Digitale Fotografie", "Bildbearbeitung am PC", "Porträtfotografie", "Naturfotografie"}, 7900},
    {"Töpfern", "TOE", 2, {"Töpfern an der Scheibe", "Keramik für Einsteiger", "Töpfern für Familien", "Raku-Brand"}, 9500},
    {"Office",
     "OFF",
     3,
     {"Tabellenkalkulation Grundlagen", "Textverarbeitung kompakt", "Präsentationen gestalten", "Office für Senioren"},
     11000},
    {"Programmieren",
     "PRG",
     3,
     {"Programmieren mit Python", "Webseiten mit HTML", "Datenbanken für Einsteiger", "Python Aufbaukurs"},
     12000},
}};
struct Raum {
  const char* ort1;
  const char* ort2;
};
// Kurs_anlegen picks rooms by fixed index: 3 for class 1, 4 for class 2 and 2 for class 3.
// Reordering the list would move those courses to other rooms; courses of class 0 draw from the
// whole list.
constexpr std::array<Raum, 6> Raeume{{{"Volkshochschule", "Raum 101"},
                                      {"Volkshochschule", "Raum 102"},
                                      {"Volkshochschule", "EDV-Raum"},
                                      {"Turnhalle Süd", ""},
                                      {"Werkstatt am Markt", ""},
                                      {"Gemeindehaus Musterdorf", "Saal"}}};

// The tables above hold UTF-8, so their text has to come through here; read as Latin-1, the
// umlauts would break.
QString t(const char* s) { return QString::fromUtf8(s); }

// The text form of dates in the database and the registration files. For the columns ending in
// _def it is passed on to Datum_in_Zahl, so text and number come from the same date.
QString Datum_text(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// "Sehr geehrte Frau Müller"; empty when it would not fit the field (letters then
// build it from the salutation and the name).
QString Brieftext(const QString& anrede, const QString& name) {
  const QString text = Briefanrede(anrede) + u' ' + name;
  return text.size() <= 30 ? text : QString();
}

// Lower-case ASCII for mail addresses.
QString Adressteil(QString s) {
  // Lowering first means the replacements need to know just the small umlauts. "Köhler" becomes
  // "koehler" and "Weiß" becomes "weiss".
  s = s.toLower();
  s.replace(u'ä', QStringLiteral("ae")).replace(u'ö', QStringLiteral("oe")).replace(u'ü', QStringLiteral("ue"));
  s.replace(u'ß', QStringLiteral("ss")).replace(u' ', u'-');
  return s;
}

struct Bankverbindung {
  QString bank, blz, konto, iban, bic;
};

// Valid bank data: an account number that passes its bank's check method.
class Bankquelle {
public:
  // Keeps the banks in table order that the lookup answers with 0. The number kept is the range of
  // the draw in naechste, so a directory that knows other banks leads to other demo data. With
  // none left the draw would have no range, hence the exception.
  Bankquelle() {
    for (const char* blz : Bankleitzahlen) {
      Bankauskunft b;
      if (Bank_nachschlagen(QString::fromLatin1(blz), b) == 0) banken_.push_back({QString::fromLatin1(blz), b.name});
    }
    if (banken_.empty()) throw Fehler(QStringLiteral("Das Bankleitzahlenverzeichnis kennt keine der Banken der Demo."));
  }
  // Guesses ten-digit account numbers, eight digits without a leading zero and two padded ones,
  // until IBAN_berechnen accepts one and also supplies a BIC. Failed guesses use up draws too, so
  // the check method of a bank affects the data that follows.
  Bankverbindung naechste(Zufall& z) {
    const auto& [blz, name] = banken_[z.bis(static_cast<int>(banken_.size()))];
    // The limit turns a bank for which no number passes into an error instead of an endless loop.
    for (int versuch = 0; versuch < 1000; ++versuch) {
      const QString konto = QString::number(z.zwischen(10000000, 99999999)) +
                            QString::number(z.bis(100)).rightJustified(2, u'0');
      QString bic, iban;
      if (IBAN_berechnen(blz, konto, bic, iban) == 0 && !bic.isEmpty())
        return {name.left(27).trimmed(), blz, konto, iban, bic};
    }
    throw Fehler(QStringLiteral("Für die Bank %1 fand sich keine gültige Kontonummer.").arg(blz));
  }

private:
  std::vector<std::pair<QString, QString>> banken_;
};

// What the enrolment steps need of a written course, so that they need not read it back. The two
// fees are in cents, and beginn.year() tells the courses of the demo year from those of the next.
struct Kurs {
  int64_t id;
  int gruppe;
  QString nummer, bezeichnung;
  QDate beginn;
  int max;
  int64_t intern, extern_;
  bool sollgestellt;
};

struct Teilnehmerperson {
  int64_t id;
  bool intern;
  int zahlungsart;
};

// Writes eight files, each with the heading line and one registration for a course of the
// following year. The people are drawn afresh and are not taken from the participants in the
// database.
void Anmeldedateien_schreiben(const QString& ordner, const std::vector<Kurs>& kurse, Zufall& z, Bankquelle& banken,
                              int jahr, Demoumfang& umfang) {
  if (!Ordnerpfad_anlegen(ordner))
    throw DateiFehler(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(ordner));
  const QString kopf = QStringLiteral(
      "KursNummer;KursBezeichnung;Created;Anrede;Nachname;Vorname;TeilnehmerNachname;TeilnehmerVorname;Strasse;"
      "Plz;Ort;Geburtstag;TelPrivat;TelDienst;EMail;Bic;Iban;Geldinstitut;Kontoinhaber;Anmerkung;Id");
  // Holds pointers into kurse, which must not grow or move while they are in use. If no course
  // starts after the demo year, the folder is still created but stays without files.
  std::vector<const Kurs*> offen;
  for (const Kurs& k : kurse)
    if (k.beginn.year() > jahr) offen.push_back(&k);
  if (offen.empty()) return;
  for (int i = 0; i < 8; ++i) {
    const Kurs& k = *offen[z.bis(static_cast<int>(offen.size()))];
    const bool frau = z.prozent(55);
    const QString vorname = t(frau ? z.wahl(Vornamen_weiblich) : z.wahl(Vornamen_maennlich));
    const QString name = t(z.wahl(Nachnamen));
    const Ort& ort = z.wahl(Orte);
    const Bankverbindung b = banken.naechste(z);
    // Days stop at 28, so the date is valid in whatever month is drawn.
    const QDate geboren(z.zwischen(1950, 2005), z.zwischen(1, 12), z.zwischen(1, 28));
    const QDateTime angemeldet(QDate(jahr, 12, z.zwischen(1, 20)), QTime(z.zwischen(7, 22), z.bis(60), z.bis(60)));
    // The order has to match the 21 columns of kopf one for one; unused columns such as TelDienst
    // need their empty entry. Values are joined without quoting, so a semicolon inside one would
    // shift the columns after it.
    const QStringList felder{k.nummer,
                             k.bezeichnung,
                             angemeldet.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                             frau ? QStringLiteral("Frau") : QStringLiteral("Herr"),
                             name,
                             vorname,
                             name,
                             vorname,
                             t(z.wahl(Strassen)) + u' ' + QString::number(z.zwischen(1, 60)),
                             t(ort.plz),
                             t(ort.name),
                             Datum_text(geboren),
                             QStringLiteral("01234 %1").arg(z.zwischen(10000, 99999)),
                             QString(),
                             Adressteil(vorname) + u'.' + Adressteil(name) + QStringLiteral("@example.org"),
                             b.bic,
                             b.iban,
                             b.bank,
                             vorname + u' ' + name,
                             i == 2 ? QStringLiteral("Bitte mit meiner Nachbarin in denselben Kurs.") : QString(),
                             QString::number(40100 + i)};
    // Windows-1252 without a mark, as the website writes them.
    const QByteArray inhalt = zuAnsi(kopf + QStringLiteral("\r\n") + felder.join(u';') + QStringLiteral("\r\n"));
    // QSaveFile puts the content in place at commit(), so a failed write does not leave half a
    // file under the final name. The number in the name is the same as in the Id column, from
    // 40100 to 40107.
    QSaveFile f(ordner + QStringLiteral("Anmeldung_%1.csv").arg(40100 + i));
    if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size() || !f.commit())
      throw DateiFehler(QStringLiteral("Die Anmeldedatei in %1 konnte nicht geschrieben werden.").arg(ordner));
    ++umfang.anmeldedateien;
  }
}

// A letter template in the open Word format, its paragraphs with «Feldname» merge fields.
void Vorlagendatei_schreiben(const QString& pfad, const QStringList& absaetze) {
  QByteArray koerper;
  for (const QString& a : absaetze) {
    // Escaping keeps characters such as & and < from breaking the XML; the marks « and » pass
    // unchanged, so the merge fields survive. An empty entry still gives a paragraph and thus a
    // blank line in the letter.
    QString text = a.toHtmlEscaped();
    koerper += "<w:p><w:r><w:t xml:space=\"preserve\">" + text.toUtf8() + "</w:t></w:r></w:p>";
  }
  Docx d;
  // The smallest set of parts that makes a Word document: the content types, the relationship that
  // names word/document.xml as the main part, and the document itself. The path in all three has
  // to agree.
  d.teile = {{"[Content_Types].xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
              "</Types>"},
             {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                             "Target=\"word/document.xml\"/></Relationships>"},
             {"word/document.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
              "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                  koerper +
                  // A4 with the margins of German letters (25 mm left and top, 20 mm right and bottom).
                  "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1134\" "
                  "w:bottom=\"1134\" w:left=\"1417\" w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/></w:sectPr>"
                  "</w:body></w:document>"}};
  Docx_schreiben(pfad, d);
}

void Vorlagen_anlegen(Datenbank& db, const QString& ordner, Demoumfang& umfang) {
  if (!Ordnerpfad_anlegen(ordner))
    throw DateiFehler(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(ordner));
  struct Vorlage {
    const char* datei;
    const char* bezeichnung;
    const char* beschreibung;
    int kategorie;
    QStringList absaetze;
  };
  // The field names between « and » are plain text here and get their values when a letter is
  // made, so they have to be written exactly as the merge knows them.
  const Vorlage vorlagen[] = {
      {"Zahlungserinnerung.docx",
       "Zahlungserinnerung",
       "Erinnerung an offene Kursgebühren",
       10,
       {QStringLiteral("«stm_name1»"), QString(), QStringLiteral("«tln_anrede_anschrift»"),
        QStringLiteral("«tln_vorname» «tln_name»"), QStringLiteral("«tln_strasse»"),
        QStringLiteral("«tln_plz» «tln_ort»"), QString(), QStringLiteral("«stm_ort», «Datum»"), QString(),
        QStringLiteral("Zahlungserinnerung"), QString(), QStringLiteral("«tln_briefanrede»,"),
        QStringLiteral("auf Ihrem Teilnehmerkonto ist derzeit ein Saldo von «tln_saldo» EUR offen. Wir bitten Sie, "
                       "den Betrag in den nächsten Tagen zu überweisen."),
        QString(), QStringLiteral("Mit freundlichen Grüßen"), QStringLiteral("«stm_name1»")}},
      {"Kursbestaetigung.docx",
       "Kursbestätigung",
       "Bestätigung der Anmeldung zu einem Kurs",
       30,
       {QStringLiteral("«stm_name1»"), QString(), QStringLiteral("«tln_anrede_anschrift»"),
        QStringLiteral("«tln_vorname» «tln_name»"), QStringLiteral("«tln_strasse»"),
        QStringLiteral("«tln_plz» «tln_ort»"), QString(), QStringLiteral("«stm_ort», «Datum»"), QString(),
        QStringLiteral("Anmeldebestätigung «kur_nummer»"), QString(), QStringLiteral("«tln_briefanrede»,"),
        QStringLiteral("wir bestätigen Ihre Anmeldung zum Kurs „«kur_bezeichnung»“. Der Kurs beginnt am "
                       "«kur_beginndatum» um «kur_startuhrzeit» Uhr in «kur_ort1» «kur_ort2» und umfasst "
                       "«kur_anzahl_sitzungen» Termine. Die Kursgebühr beträgt «kur_gebuehr» EUR."),
        QString(), QStringLiteral("Mit freundlichen Grüßen"), QStringLiteral("«stm_name1»")}},
  };
  // The file is written before its row, because size and date in the row are read from the
  // finished file. These files are outside the database transaction: undoing that would leave them
  // in the folder.
  for (const Vorlage& v : vorlagen) {
    const QString pfad = ordner + QString::fromLatin1(v.datei);
    Vorlagendatei_schreiben(pfad, v.absaetze);
    const QFileInfo info(pfad);
    // The size is rounded up to whole KB: 1500 bytes give (1500 + 1023) / 1024 = 2.
    db.einfuegen(QStringLiteral("insert into [vorlagen] ([vorl_bezeichnung], [vorl_beschreibung], [vorl_dateiname], "
                                "[vorl_kategorie], [vorl_empfänger], [vorl_dateigröße], [vorl_dateidatum]) "
                                "values (?, ?, ?, ?, 10, ?, ?);"),
                 {t(v.bezeichnung), t(v.beschreibung), QString::fromLatin1(v.datei), v.kategorie,
                  QStringLiteral("%1 KB").arg((info.size() + 1023) / 1024),
                  info.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"))});
    ++umfang.vorlagen;
  }
}

// What the steps of the demo share: the database, the one random sequence (its order
// makes the data), the banks and what the earlier steps wrote.
struct Demolauf {
  Demolauf(Datenbank& d, Zufall& zufall, Bankquelle& b, int j, Demoumfang& u)
      : db(d), z(zufall), banken(b), jahr(j), umfang(u) {}
  Datenbank& db;
  Zufall& z;
  Bankquelle& banken;
  int jahr;
  Demoumfang& umfang;
  const QString bearbeiter = QStringLiteral("ADMIN");
  // Initialised from jahr, which therefore has to be declared further up, since members are set in
  // the order of their declaration. For 2025 it is "01.12.2024".
  const QString stichtag = Datum_text(QDate(jahr - 1, 12, 1));
  // Database ids in the order of Gruppen, so a group's number leads straight to its row.
  std::array<int64_t, Gruppen.size()> gruppen_ids{};
  std::vector<int64_t> dozenten;
  // Runs parallel to dozenten: entry d of both belongs to the same lecturer, which is why
  // Dozent_anlegen appends to both.
  std::vector<std::vector<int>> dozent_gruppen;
  std::vector<Kurs> kurse;
  // The running number of courses per group. It is not reset for the next year, so numbers and
  // titles continue from there.
  std::array<int, Gruppen.size()> laufende{};
  std::vector<Teilnehmerperson> personen;
};

constexpr int Dozentenzahl = 14;
// Also the upper limit for draws from personen, so that many people have to be written before the
// enrolments. It must exceed the largest course size, 16, or picking different people could not
// finish.
constexpr int Teilnehmerzahl = 300;

// Course classes and their groups.
void Kursarten_anlegen(Demolauf& l) {
  // Classes go in first, because a group's row holds the id of its class in art_zuordnung. Class
  // rows are marked by art_klasse 1 and have 0 there.
  std::array<int64_t, Klassen.size()> klassen_ids{};
  for (size_t k = 0; k < Klassen.size(); ++k)
    klassen_ids[k] = l.db.einfuegen(
        QStringLiteral("insert into [kursart] ([art_bezeichnung],[art_kürzel],[art_klasse],[art_zuordnung],"
                       "[art_geaendert_durch],[art_geaendert_am]) values (?, '', 1, 0, ?, ?);"),
        {t(Klassen[k]), l.bearbeiter, l.stichtag});
  for (size_t g = 0; g < Gruppen.size(); ++g)
    l.gruppen_ids[g] = l.db.einfuegen(
        QStringLiteral("insert into [kursart] ([art_bezeichnung],[art_kürzel],[art_klasse],[art_zuordnung],"
                       "[art_geaendert_durch],[art_geaendert_am]) values (?, ?, 0, ?, ?, ?);"),
        {t(Gruppen[g].name), t(Gruppen[g].kuerzel), klassen_ids[Gruppen[g].klasse], l.bearbeiter, l.stichtag});
}

// The groups of lecturer d: his own, and a second of the same class.
std::vector<int> Dozentengruppen(int d) {
  // Uses no random draw. Lecturer 0 has group 0, and (0 * 5 + 3) % 12 = 3 is of the same class,
  // which gives {0, 3}. Lecturer 4 has group 4, but 23 % 12 = 11 is of another class, so the loop
  // takes the first other group of class 1 and the result is {4, 5}.
  std::vector<int> gruppen{d % static_cast<int>(Gruppen.size())};
  const int zweite = (d * 5 + 3) % static_cast<int>(Gruppen.size());
  if (Gruppen[zweite].klasse == Gruppen[gruppen[0]].klasse && zweite != gruppen[0]) gruppen.push_back(zweite);
  for (size_t g = 0; g < Gruppen.size() && gruppen.size() < 2; ++g)
    if (static_cast<int>(g) != gruppen[0] && Gruppen[g].klasse == Gruppen[gruppen[0]].klasse)
      gruppen.push_back(static_cast<int>(g));
  return gruppen;
}

struct Gezogene_person {
  QString vorname, name, anrede;
  // Refers to an entry of Orte, which lasts as long as the program, so the result may be returned
  // and kept.
  const Ort& ort;
};

// A person's name and place; a woman in prozent_frauen of the cases.
Gezogene_person Person_ziehen(Zufall& z, int prozent_frauen) {
  // Four draws in a fixed order: woman or man, first name, surname, place. The conditional makes
  // one draw from one of the two lists, so the count is the same in both cases.
  const bool frau = z.prozent(prozent_frauen);
  QString vorname = t(frau ? z.wahl(Vornamen_weiblich) : z.wahl(Vornamen_maennlich));
  QString name = t(z.wahl(Nachnamen));
  QString anrede = frau ? QStringLiteral("Frau") : QStringLiteral("Herr");
  return {std::move(vorname), std::move(name), std::move(anrede), z.wahl(Orte)};
}

void Dozent_anlegen(Demolauf& l, int d) {
  Zufall& z = l.z;
  const auto [vorname, name, anrede, ort] = Person_ziehen(z, 50);
  const Bankverbindung b = l.banken.naechste(z);
  const std::vector<int> gruppen = Dozentengruppen(d);
  QStringList arten;
  for (int g : gruppen) arten << QString::number(l.gruppen_ids[g]);
  // The base rate is a multiple of 100 from 2200 to 3000; the 60 and 90 minute rates follow from
  // it. 2400 gives 2400 * 4 / 3 = 3200 and 4800, while 2300 gives 3066, as the division drops the
  // rest.
  const int honorar45 = z.zwischen(22, 30) * 100;
  const QString seit = Datum_text(QDate(z.zwischen(2005, l.jahr - 1), z.zwischen(1, 12), 1));
  // The group ids go into doz_kursarten joined by slashes, so Kursarten_anlegen must have filled
  // gruppen_ids before. The new id is appended at position d, since the lecturers are written in
  // order.
  l.dozenten.push_back(l.db.einfuegen(
      QStringLiteral("insert into [dozent] ([doz_name],[doz_vorname],[doz_strasse],[doz_plz],[doz_ort],"
                     "[doz_telefon],[doz_email],[doz_intern_extern],[doz_anrede],[doz_briefanrede],[doz_bank],"
                     "[doz_kontoinhaber],[Doz_IBAN],[Doz_BIC],[doz_beginndatum],[doz_beginndatum_def],"
                     "[doz_ausbildung],[doz_honorar45],[doz_honorar60],[doz_honorar90],[doz_kursarten]) "
                     "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"),
      {name,
       vorname,
       t(z.wahl(Strassen)) + u' ' + QString::number(z.zwischen(1, 40)),
       t(ort.plz),
       t(ort.name),
       QStringLiteral("01234 %1").arg(z.zwischen(10000, 99999)),
       Adressteil(vorname.left(1)) + u'.' + Adressteil(name) + QStringLiteral("@example.org"),
       z.prozent(30) ? 1 : 0,
       anrede,
       Brieftext(anrede, name),
       b.bank,
       vorname + u' ' + name,
       b.iban,
       b.bic,
       seit,
       Datum_in_Zahl(seit),
       t(Gruppen[gruppen[0]].name),
       honorar45,
       honorar45 * 4 / 3,
       honorar45 * 2,
       arten.join(u'/')}));
  l.dozent_gruppen.push_back(gruppen);
}

// A lecturer qualified for the group, any when none is.
int Kursdozent(Demolauf& l, int gruppe) {
  // The first twelve lecturers cover the twelve groups between them, so with the present numbers
  // somebody suitable is found. Either branch makes one draw.
  std::vector<int> passende;
  for (int d = 0; d < Dozentenzahl; ++d)
    for (int dg : l.dozent_gruppen[d])
      if (dg == gruppe) passende.push_back(d);
  return passende.empty() ? l.z.bis(Dozentenzahl) : passende[l.z.bis(static_cast<int>(passende.size()))];
}

// Draws the details of one course, writes its row and adds it to l.kurse. With sollgestellt the
// row is marked as debited three days before the start, the same date Teilnahme_anlegen uses for
// its enrolments and bookings.
void Kurs_anlegen(Demolauf& l, int gruppe, QDate beginn, bool sollgestellt) {
  Zufall& z = l.z;
  const Gruppe& g = Gruppen[gruppe];
  const int sitzungen = z.zwischen(8, 12);
  const int wochentag = beginn.dayOfWeek();
  // Sessions are weekly and the first falls on beginn, so ten sessions end 63 days later.
  const QDate ende = beginn.addDays(7 * (sitzungen - 1));
  const int dozent = Kursdozent(l, gruppe);
  // The draw for a morning course is made for class 1 alone; other classes go straight to an
  // evening hour between 17 and 19.
  const int stunde = g.klasse == 1 && z.prozent(40) ? 9 : z.zwischen(17, 19);
  const int dauer = z.prozent(50) ? 90 : 60;
  const QTime von(stunde, z.prozent(50) ? 0 : 30);
  const QTime bis = von.addSecs(dauer * 60);
  // The table fee is for ten sessions; the integer divisions scale it and cut it to whole euros.
  // 8900 cents for 9 sessions give 80100 / 10 = 8010, then 80, then 8000 cents. Reordering the
  // divisions would lose the rounding.
  const int64_t intern = static_cast<int64_t>(g.gebuehr) * sitzungen / 10 / 100 * 100;
  const int64_t extern_ = intern + 1000;
  const int64_t honorar = static_cast<int64_t>(sitzungen) * (dauer == 90 ? 4500 : 3000);
  const Raum& r = g.klasse == 1 ? Raeume[3] : g.klasse == 3 ? Raeume[2] : g.klasse == 2 ? Raeume[4] : z.wahl(Raeume);
  const int max = g.klasse == 3 ? 10 : z.zwischen(10, 16);
  // Two digits of the year, the group's short name and the running number: the first English
  // course of 2025 is 25-ENG-01. The counter is raised here, so the title below has to be picked
  // afterwards.
  const QString nummer = QStringLiteral("%1-%2-%3")
                             .arg(beginn.year() % 100, 2, 10, QLatin1Char('0'))
                             .arg(t(g.kuerzel))
                             .arg(++l.laufende[gruppe], 2, 10, QLatin1Char('0'));
  // Takes the titles in turn from the running number just given, and starts again after the
  // fourth.
  const QString titel = t(g.titel[(l.laufende[gruppe] - 1) % g.titel.size()]);
  const int64_t id = l.db.einfuegen(
      QStringLiteral("insert into [kurse] ([kur_nummer],[kur_bezeichnung],[kur_kursart_id],[kur_dozent_id],"
                     "[kur_beginndatum],[kur_beginndatum_def],[kur_endedatum],[kur_endedatum_def],"
                     "[kur_startuhrzeit],[kur_endeuhrzeit],[kur_anzahl_sitzungen],[kur_wochentag],[kur_ort1],"
                     "[kur_ort2],[kur_max_teilnehmer],[kur_gebühr_intern],[kur_gebühr_extern],"
                     "[kur_gebühr_dozent],[kur_gebühr_raum],[kur_gebühr_sachmittel],[kur_sollstellung],"
                     "[kur_sollstellung_am],[kur_sollstellung_durch]) "
                     "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"),
      {nummer,
       titel,
       l.gruppen_ids[gruppe],
       l.dozenten[dozent],
       Datum_text(beginn),
       Datum_in_Zahl(Datum_text(beginn)),
       Datum_text(ende),
       Datum_in_Zahl(Datum_text(ende)),
       von.toString(QStringLiteral("H:mm")),
       bis.toString(QStringLiteral("H:mm")),
       sitzungen,
       wochentag,
       t(r.ort1),
       t(r.ort2),
       max,
       Wert(intern),
       Wert(extern_),
       Wert(honorar),
       g.klasse == 2 ? 3000 : 0,
       g.klasse == 2 ? 2500 : 0,
       sollgestellt ? 1 : 0,
       sollgestellt ? Datum_text(beginn.addDays(-3)) : QString(),
       sollgestellt ? l.bearbeiter : QString()});
  l.kurse.push_back({id, gruppe, nummer, titel, beginn, max, intern, extern_, sollgestellt});
}

// The first date on or after d that falls on tag, counted from Monday = 1 to Sunday = 7. Any other
// value of tag would never match and the loop would not end.
QDate Wochentag_ab(QDate d, int tag) {
  while (d.dayOfWeek() != tag) d = d.addDays(1);
  return d;
}

// Courses: a spring and an autumn term of the year, and the first courses of the next.
void Kurse_anlegen(Demolauf& l) {
  // The 36 courses go through the twelve groups three times, 18 in each term. Starts are spread
  // over three dates, 0, 7 and 14 days after 12 January or 0, 14 and 28 days after 7 September,
  // then moved on to a drawn day from Monday to Friday.
  for (int i = 0; i < 36; ++i) {
    const int gruppe = i % static_cast<int>(Gruppen.size());
    const bool fruehjahr = i < 18;
    const QDate ab = (fruehjahr ? QDate(l.jahr, 1, 12) : QDate(l.jahr, 9, 7)).addDays((i % 3) * (fruehjahr ? 7 : 14));
    // The last autumn courses have not been debited yet.
    Kurs_anlegen(l, gruppe, Wochentag_ab(ab, 1 + l.z.bis(5)), i < 32);
  }
  // Every second group gets one course from 11 January of the next year, not yet debited. These
  // are the courses Anmeldedateien_schreiben registers people for.
  for (int i = 0; i < 6; ++i) Kurs_anlegen(l, i * 2, Wochentag_ab(QDate(l.jahr + 1, 1, 11), 1 + l.z.bis(5)), false);
}

void Teilnehmer_anlegen(Demolauf& l, int p) {
  Zufall& z = l.z;
  const auto [vorname, name, anrede, ort] = Person_ziehen(z, 62);
  const QDate geboren(z.zwischen(1942, 2010), z.zwischen(1, 12), z.zwischen(1, 28));
  // One draw decides the method: 0 to 64 is direct debit, 65 to 89 transfer and 90 to 99 cash.
  const int wahl = z.bis(100);
  const int zahlungsart = wahl < 65   ? Zahlungsart::Lastschrift
                          : wahl < 90 ? Zahlungsart::Ueberweisung
                                      : Zahlungsart::Barzahlung;
  // People from Musterstadt are internal without a further draw, others in 30 of 100 cases. The
  // flag later decides which of the course's two fees is charged. The string_view makes this a
  // comparison of text, not of pointers.
  const bool intern = ort.name == std::string_view("Musterstadt") || z.prozent(30);
  // Direct debit needs an account, so bank data is certain there and given to 40 in 100 of the
  // others. Without it the empty Bankverbindung leaves the bank columns blank.
  const bool mit_bank = zahlungsart == Zahlungsart::Lastschrift || z.prozent(40);
  const Bankverbindung b = mit_bank ? l.banken.naechste(z) : Bankverbindung{};
  const int64_t id = l.db.einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name],[tln_vorname],[tln_strasse],[tln_plz],[tln_ort],"
                     "[tln_geburtsdatum],[tln_geburtsdatum_def],[tln_intern_extern],[tln_anrede],"
                     "[tln_briefanrede],[tln_telefon],[tln_email],[tln_bank],[tln_kontoinhaber],[TLn_IBAN],"
                     "[Tln_BIC],[tln_zahlungsart],[tln_saldo],[Tln_geloescht]) "
                     "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0);"),
      {name, vorname, t(z.wahl(Strassen)) + u' ' + QString::number(z.zwischen(1, 80)), t(ort.plz), t(ort.name),
       Datum_text(geboren), Datum_in_Zahl(Datum_text(geboren)), intern ? 1 : 0, anrede, Brieftext(anrede, name),
       QStringLiteral("01234 %1").arg(z.zwischen(10000, 99999)),
       z.prozent(80)
           ? Adressteil(vorname) + u'.' + Adressteil(name) + QString::number(p % 10) + QStringLiteral("@example.org")
           : QString(),
       b.bank, mit_bank ? vorname + u' ' + name : QString(), b.iban, b.bic, zahlungsart});
  if (zahlungsart == Zahlungsart::Lastschrift) {
    // The mandate number is built from the row's id, so it can be set only after the insert: id 42
    // gives "00042.1". The signature lies one to three years before the demo year, and the mandate
    // starts as a first debit until Teilnahme_buchen records a collection.
    const QDate unterschrieben(l.jahr - 1 - z.bis(3), z.zwischen(1, 12), z.zwischen(1, 28));
    l.db.ausfuehren(QStringLiteral("update [teilnehmer] set [TLn_SEPA_Mandat_Nr] = ?, [TLn_SEPA_Mandat_Datum] = ?, "
                                   "[Tln_SEPA_Mandatsart] = ?, [Tln_SEPA_ErstFolgeLS] = ? where [tln_id] = ?;"),
                    {QString::number(id).rightJustified(5, u'0') + QStringLiteral(".1"), Wert(unterschrieben),
                     int(Mandatsart::Dauermandat), int(Lastschriftfolge::Erstlastschrift), id});
  }
  l.personen.push_back({id, intern, zahlungsart});
}

// The debit of a posted enrolment and, for most, the payment: by direct debit some
// weeks later, or a transfer.
void Teilnahme_buchen(Demolauf& l, const Kurs& kurs, const Teilnehmerperson& person, int64_t korrektur,
                      const QString& am) {
  Zufall& z = l.z;
  // Debits are written as negative amounts and payments as positive ones. A fee of 8000 with a
  // reduction of -1000 is booked as -8000 and +1000, and the payment of 8000 - 1000 = 7000 brings
  // the sum back to 0.
  const int64_t gebuehr = person.intern ? kurs.intern : kurs.extern_;
  Buchungssatz b;
  b.teilnehmer_id = person.id;
  b.datum = am;
  b.kurs_id = kurs.id;
  b.betrag = -gebuehr;
  b.art = Buchungsart::SollstellungTeilnahmegebuehr;
  b.text = (QStringLiteral("Kursgebühr ") + kurs.nummer + QStringLiteral(" - ") + kurs.bezeichnung).left(50);
  Buchung_im_Rahmen_schreiben(l.db, b);
  ++l.umfang.buchungen;
  if (korrektur) {
    // The record is used again: participant, date and course stay, and amount, kind and text are
    // replaced. The minus turns the negative correction into a credit.
    b.betrag = -korrektur;
    b.art = Buchungsart::SollstellungKorrekturen;
    b.text = (QStringLiteral("Korrektur ") + kurs.nummer + QStringLiteral(" - Ermäßigung")).left(50);
    Buchung_im_Rahmen_schreiben(l.db, b);
    ++l.umfang.buchungen;
  }
  const bool spaeter = kurs.beginn.month() >= 11;
  if (spaeter || z.prozent(8)) return; // still open
  Buchungssatz zahlung;
  zahlung.teilnehmer_id = person.id;
  // The payment arrives one to three weeks after the start of the course.
  zahlung.datum = Datum_text(kurs.beginn.addDays(z.zwischen(7, 21)));
  zahlung.betrag = gebuehr + korrektur;
  zahlung.art = person.zahlungsart == Zahlungsart::Lastschrift ? Buchungsart::ZahlungseingangLastschrift
                                                               : Buchungsart::Zahlungseingang;
  zahlung.text = person.zahlungsart == Zahlungsart::Lastschrift ? QStringLiteral("Lastschrifteinzug")
                                                                : QStringLiteral("Überweisung");
  Buchung_im_Rahmen_schreiben(l.db, zahlung);
  ++l.umfang.buchungen;
  // Once a debit has been collected, the next one under the same mandate is a follow-up. Further
  // payments of the person set the same value again.
  if (person.zahlungsart == Zahlungsart::Lastschrift)
    l.db.ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_SEPA_ErstFolgeLS] = ? where [tln_id] = ?;"),
                    {int(Lastschriftfolge::Folgelastschrift), person.id});
}

void Teilnahme_anlegen(Demolauf& l, const Kurs& kurs, const Teilnehmerperson& person) {
  Zufall& z = l.z;
  // At least five days before the start, so the entry lies before the debit date, which is three
  // days before it.
  const QDate eingabe = kurs.beginn.addDays(-z.zwischen(5, 40));
  // A reduction is a negative correction.
  const int64_t korrektur = z.prozent(6) ? -1000 : 0;
  const QString am = kurs.sollgestellt ? Datum_text(kurs.beginn.addDays(-3)) : QString();
  l.db.einfuegen(QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id],[tna_kurs_id],[tna_eingabedatum],"
                                "[tna_eingabedatum_def],[tna_eingabe_durch],[tna_korrekturbetrag],"
                                "[tna_begründung_korrektur],[tna_sollstellung],[tna_sollstellung_am],"
                                "[tna_sollstellung_durch],[tna_sollstellung_korrektur]) values (?,?,?,?,?,?,?,?,?,?,?);"),
                 {person.id, kurs.id, Datum_text(eingabe), Datum_in_Zahl(Datum_text(eingabe)), l.bearbeiter,
                  Wert(korrektur), korrektur ? QStringLiteral("Ermäßigung Schüler/Studenten") : QString(),
                  kurs.sollgestellt ? 1 : 0, am, kurs.sollgestellt ? l.bearbeiter : QString(), Wert(korrektur)});
  ++l.umfang.teilnahmen;
  // Bookings are made just for courses already debited; for the others the enrolment stands
  // without a debit, and its date and user columns stay empty.
  if (kurs.sollgestellt) Teilnahme_buchen(l, kurs, person, korrektur, am);
}

// Enrolments: most courses well booked, a few full, the new ones just starting to fill.
void Teilnahmen_anlegen(Demolauf& l) {
  for (size_t k = 0; k < l.kurse.size(); ++k) {
    const Kurs& kurs = l.kurse[k];
    // Courses of the next year get from 2 people up to half their places. Of the others each
    // seventh, counted from the first, is filled completely, and the rest get from half to one
    // below the limit: 5 to 9 for a limit of 10.
    const int anzahl = kurs.beginn.year() > l.jahr ? l.z.zwischen(2, kurs.max / 2)
                       : k % 7 == 0                ? kurs.max
                                                   : l.z.zwischen(kurs.max / 2, kurs.max - 1);
    std::vector<int> gewaehlt;
    // Draws again on a repeat, so that nobody is enrolled twice in the same course.
    while (static_cast<int>(gewaehlt.size()) < anzahl) {
      const int p = l.z.bis(Teilnehmerzahl);
      if (std::find(gewaehlt.begin(), gewaehlt.end(), p) == gewaehlt.end()) gewaehlt.push_back(p);
    }
    for (int p : gewaehlt) Teilnahme_anlegen(l, kurs, l.personen[p]);
  }
}

// A waiting list for the full courses' groups.
void Warteliste_anlegen(Demolauf& l) {
  // The step of 7 has to match k % 7 == 0 in Teilnahmen_anlegen, so that the waiting list belongs
  // to the full courses.
  for (size_t k = 0; k < l.kurse.size(); k += 7) {
    for (int w = 0; w < 3; ++w) {
      const Teilnehmerperson& person = l.personen[l.z.bis(Teilnehmerzahl)];
      const int64_t gruppe = l.gruppen_ids[l.kurse[k].gruppe];
      // The condition tln_warte1 = 0 keeps an earlier waiting entry from being replaced. If the
      // same person is drawn again, no row changes, the result is not 1 and the person is not
      // counted twice.
      if (l.db.ausfuehren(
              QStringLiteral("update [teilnehmer] set [tln_warte1] = ?, [tln_warte1_text] = ? "
                             "where [tln_id] = ? and [tln_warte1] = 0;"),
              {gruppe, QStringLiteral("gerne wieder %1").arg(t(Gruppen[l.kurse[k].gruppe].name)), person.id}) == 1)
        ++l.umfang.wartende;
    }
  }
}

} // namespace

QStringList Demo_Stammdaten(const QString& name1, const QString& name2) {
  // The position of a line is its meaning, so empty lines must stay. installation_schreiben writes
  // these twenty entries to Stamm.dat in place of the plain list with the two names.
  return {name1,
          name2,
          QStringLiteral("Schulstraße 5"),
          QStringLiteral("12345"),
          QStringLiteral("Musterstadt"),
          QStringLiteral("01234 5000"),
          QStringLiteral("01234 5001"),
          QStringLiteral("Petra Lehmann"),
          QStringLiteral("Sparkasse Musterstadt"),
          QStringLiteral("12030000"),
          QStringLiteral("202051"),
          QStringLiteral("Volkshochschule Musterstadt"),
          QStringLiteral("Frau"),
          QStringLiteral("Nein"),
          QString(),
          QStringLiteral("kurse@example.org"),
          QStringLiteral("DE02120300000000202051"),
          QStringLiteral("BYLADEM1001"),
          QStringLiteral("DE98ZZZ09999999999"),
          QString()};
}

// Expects velkaro.mdb in the folder with its schema laid out. The sequence of steps follows their
// needs: courses refer to groups and lecturers, enrolments to courses and participants, and the
// waiting list to groups and participants.
Demoumfang Demo_erzeugen(const QString& einrichtungsordner, const QString& passwort, int jahr) {
  QString dir = einrichtungsordner;
  if (!dir.endsWith(u'/')) dir += u'/';
  Demoumfang umfang;
  Zufall z(static_cast<uint64_t>(jahr));
  // Set up before the database is opened, so a bank directory that knows none of the demo's banks
  // stops the run before anything is written.
  Bankquelle banken;

  auto db = Datenbank::oeffnen(dir + QStringLiteral("velkaro.mdb"), passwort);
  // The rows of all steps belong to this one transaction, which is confirmed after the last of
  // them; an exception on the way skips the confirmation.
  Transaktion tr(*db);
  Demolauf l{*db, z, banken, jahr, umfang};
  Kursarten_anlegen(l);
  // Lecturers, each qualified for two or three groups.
  for (int d = 0; d < Dozentenzahl; ++d) Dozent_anlegen(l, d);
  Kurse_anlegen(l);
  umfang.kurse = static_cast<int>(l.kurse.size());
  for (int p = 0; p < Teilnehmerzahl; ++p) Teilnehmer_anlegen(l, p);
  umfang.teilnehmer = Teilnehmerzahl;
  umfang.dozenten = Dozentenzahl;
  Teilnahmen_anlegen(l);
  Warteliste_anlegen(l);
  Vorlagen_anlegen(*db, dir + QStringLiteral("vorlagen/"), umfang);
  tr.bestaetigen();

  // Comes after the confirmation, so the files name courses that are in the database for good. It
  // continues the same random sequence and counts its files in umfang.
  Anmeldedateien_schreiben(dir + QStringLiteral("Anmeldungen/"), l.kurse, z, banken, jahr, umfang);
  return umfang;
}

} // namespace velkaro

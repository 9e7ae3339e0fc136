// The database layer against the bare engine. A select of 10,000 rows that fits the
// cache; then, on a database larger than the page cache (50,000 participants, 500,000
// bookings), the name prefix search for a list and for a count, a list sorted by place,
// a list in name order, a search inside the names, the sort by place alone and the
// bookings sum per participant.
// The bare engine runs the same statements on a copy of the data whose texts use its
// own NOCASE and LIKE, through a connection with the same key and cache and nothing of
// ours; rows are read the same way on both sides.
#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Listenfueller.h"
#include "install/Anlage.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/Nachweis.h"
#include <sqlite3.h>

#include <stdexcept>

using namespace velkaro;
namespace tln = velkaro::db::teilnehmer;

namespace {
// Both files of the large comparison are opened with this key: the program's through
// Datenbank::oeffnen, the bare one through sqlite3_key in blosseVerbindung. It is plain ASCII, so
// fromLatin1 on one side and strlen on the other describe the same characters.
constexpr const char* Passwort = "Bench";

// ---- the small select ----

const char* const Sql = "select [tln_id], [tln_name], [tln_vorname], [tln_ort], [tln_saldo] from [teilnehmer];";

// The small file behind Roh and Schicht, built once by the constructor. The directory is declared
// first and so destroyed last; it removes the file from disk when the program ends.
struct Bestand {
  QTemporaryDir dir;
  QString pfad;
  Bestand() {
    pfad = dir.filePath("velkaro.mdb");
    Datenbank_anlegen(pfad, QString::fromLatin1(Passwort), Schema_Hauptdatenbank());
    auto db = Datenbank::oeffnen(pfad, QString::fromLatin1(Passwort));
    // One transaction around all the inserts, since SQLite would otherwise commit each row by
    // itself. It is declared after db and therefore ends before the connection is let go.
    Transaktion t(*db);
    for (int i = 0; i < 10000; ++i)
      db->einfuegen("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_ort], [tln_saldo]) values (?, ?, ?, ?);",
                    {QStringLiteral("Müller-%1").arg(i), QStringLiteral("Anna"), QStringLiteral("Musterstadt"), -i});
    // Has to come after the loop: the rows are meant to be committed together, and the two
    // benchmarks read them through connections they ask for later.
    t.bestaetigen();
  }
};

// Built on the first call, which both callers make before their measured loop, so creating the
// file is not part of a time.
Bestand& bestand() {
  static Bestand b;
  return b;
}

// Reads the small file through the layer, fields by name. The query object is made anew in each
// pass, so preparing and finishing the statement is measured along with the rows, as in Roh.
void Schicht(benchmark::State& state) {
  auto db = Datenbank::oeffnen(bestand().pfad, QString::fromLatin1(Passwort));
  qsizetype gelesen = 0;
  for (auto _ : state) {
    int64_t summe = 0;
    qsizetype laenge = 0;
    Abfrage q(*db, QString::fromLatin1(Sql));
    while (q.naechste()) {
      // The numbers are summed and the texts measured only so that each field is really fetched.
      // The sum goes to DoNotOptimize, or the compiler could drop the reads.
      summe += q.zahl(db::teilnehmer::tln_id) + q.zahl(db::teilnehmer::tln_saldo);
      laenge += q.text(db::teilnehmer::tln_name).size() + q.text(db::teilnehmer::tln_vorname).size() +
                q.text(db::teilnehmer::tln_ort).size();
    }
    benchmark::DoNotOptimize(summe);
    benchmark::DoNotOptimize(gelesen = laenge);
  }
  // Tests the text length and not the sum, because the balances run from 0 down to -9999 and could
  // cancel out the ids. The names are never empty, so a length of 0 means that no row was read.
  bench::Nachweis(state, gelesen > 0, "nichts gelesen");
}

// The counterpart of Schicht: the same file and the same statement, but stepped through the SQLite
// handle that the layer's connection hands out. The difference between the two is what the layer
// itself costs per row.
void Roh(benchmark::State& state) {
  auto db = Datenbank::oeffnen(bestand().pfad, QString::fromLatin1(Passwort));
  sqlite3* roh = db->roh();
  qsizetype gelesen = 0;
  for (auto _ : state) {
    int64_t summe = 0;
    qsizetype laenge = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh, Sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Positions follow the column list of Sql: 0 is tln_id, 4 is tln_saldo, and 1 to 3 are the
      // texts. Whoever changes the order in Sql has to change these numbers as well; Schicht goes
      // by name.
      summe += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 4);
      // The texts are turned into QStrings here too, since the layer delivers QStrings. Without
      // the conversion the bare side would do less work per row.
      for (int i = 1; i <= 3; ++i)
        laenge += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                    sqlite3_column_bytes(st, i))
                      .size();
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(summe);
    benchmark::DoNotOptimize(gelesen = laenge);
  }
  bench::Nachweis(state, gelesen > 0, "nichts gelesen");
}

// ---- the large database ----

constexpr int Teilnehmerzahl = 50000;
// Ten bookings per participant on average, so the grouping in Summen folds 500,000 rows into about
// 50,000.
constexpr int Buchungszahl = 500000;

// 120 surnames, drawn evenly for the 50,000 participants. Five begin with "Mü" and sixteen with
// "Sch", so the prefix searches find roughly 2,100 and 6,700 rows. Adding or removing a name
// changes these hit counts and, through the random draws, the generated data.
const QStringList& Nachnamen() {
  static const QStringList n{"Müller",
                             "Schmidt",
                             "Schneider",
                             "Fischer",
                             "Weber",
                             "Meyer",
                             "Wagner",
                             "Becker",
                             "Schulz",
                             "Hoffmann",
                             "Schäfer",
                             "Koch",
                             "Bauer",
                             "Richter",
                             "Klein",
                             "Wolf",
                             "Schröder",
                             "Neumann",
                             "Schwarz",
                             "Zimmermann",
                             "Braun",
                             "Krüger",
                             "Hofmann",
                             "Hartmann",
                             "Lange",
                             "Schmitt",
                             "Werner",
                             "Schmitz",
                             "Krause",
                             "Meier",
                             "Lehmann",
                             "Schmid",
                             "Schulze",
                             "Maier",
                             "Köhler",
                             "Herrmann",
                             "König",
                             "Walter",
                             "Mayer",
                             "Huber",
                             "Kaiser",
                             "Fuchs",
                             "Peters",
                             "Lang",
                             "Scholz",
                             "Möller",
                             "Weiß",
                             "Jung",
                             "Hahn",
                             "Schubert",
                             "Vogel",
                             "Friedrich",
                             "Keller",
                             "Günther",
                             "Frank",
                             "Berger",
                             "Winkler",
                             "Roth",
                             "Beck",
                             "Lorenz",
                             "Baumann",
                             "Franke",
                             "Albrecht",
                             "Schuster",
                             "Simon",
                             "Ludwig",
                             "Böhm",
                             "Winter",
                             "Kraus",
                             "Martin",
                             "Schumacher",
                             "Krämer",
                             "Vogt",
                             "Stein",
                             "Jäger",
                             "Otto",
                             "Sommer",
                             "Groß",
                             "Seidel",
                             "Heinrich",
                             "Brandt",
                             "Haas",
                             "Schreiber",
                             "Graf",
                             "Schulte",
                             "Dietrich",
                             "Ziegler",
                             "Kuhn",
                             "Kühn",
                             "Pohl",
                             "Engel",
                             "Horn",
                             "Busch",
                             "Bergmann",
                             "Thomas",
                             "Voigt",
                             "Sauer",
                             "Arnold",
                             "Wolff",
                             "Pfeiffer",
                             "Özdemir",
                             "Yılmaz",
                             "Kaya",
                             "Demir",
                             "Şahin",
                             "Çelik",
                             "Öztürk",
                             "Nowak",
                             "Kowalski",
                             "Wiśniewski",
                             "O'Neill",
                             "O'Brien",
                             "Müller-Lüdenscheidt",
                             "Mühlbauer",
                             "Münch",
                             "Mütze",
                             "Ahrens",
                             "Ebert",
                             "Uhlig",
                             "Ullrich"};
  return n;
}

// 34 first names, the second sort key of the lists in name order. With 120 surnames they give only
// 4,080 different pairs for 50,000 rows, so the sorts meet many equal keys.
const QStringList& Vornamen() {
  static const QStringList n{"Anna",   "Jürgen", "Sabine",  "Kemal",    "Jörg",  "Björn",  "Maria",
                             "Thomas", "Andrea", "Michael", "Stefanie", "Peter", "Ursula", "Klaus",
                             "Monika", "Hans",   "Renate",  "Günter",   "Petra", "Dieter", "Brigitte",
                             "Uwe",    "Karin",  "Horst",   "Gisela",   "Frank", "Ayşe",   "Zoë",
                             "Léa",    "Chloé",  "Mehmet",  "Elif",     "Nils",  "Lena"};
  return n;
}

// 58 places for 50,000 rows, about 860 rows each. A sort by place therefore compares equal texts
// very often, and several places begin with an umlaut or contain one, where a collation has more
// to do than with plain ASCII.
const QStringList& Orte() {
  static const QStringList n{"Musterstadt",
                             "Musterdorf",
                             "München",
                             "Münster",
                             "Köln",
                             "Düsseldorf",
                             "Nürnberg",
                             "Lübeck",
                             "Göttingen",
                             "Würzburg",
                             "Osnabrück",
                             "Saarbrücken",
                             "Tübingen",
                             "Fürth",
                             "Bonn",
                             "Berlin",
                             "Hamburg",
                             "Bremen",
                             "Hannover",
                             "Leipzig",
                             "Dresden",
                             "Erfurt",
                             "Jena",
                             "Kassel",
                             "Marburg",
                             "Gießen",
                             "Fulda",
                             "Aachen",
                             "Essen",
                             "Bochum",
                             "Dortmund",
                             "Hagen",
                             "Siegen",
                             "Koblenz",
                             "Mainz",
                             "Wiesbaden",
                             "Darmstadt",
                             "Heidelberg",
                             "Mannheim",
                             "Karlsruhe",
                             "Freiburg im Breisgau",
                             "Konstanz",
                             "Ulm",
                             "Augsburg",
                             "Regensburg",
                             "Passau",
                             "Bad Tölz",
                             "Garmisch-Partenkirchen",
                             "Überlingen",
                             "Ölbronn-Dürrn",
                             "Äpfelbach",
                             "Zweibrücken",
                             "Zwickau",
                             "Görlitz",
                             "Rostock",
                             "Stralsund",
                             "Kiel",
                             "Flensburg"};
  return n;
}

// The 19 placeholders are bound in exactly this column order by the running index in fuellen. The
// key tln_id is left out and given by the database.
const char* const Teilnehmer_einfuegen =
    "insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_strasse], [tln_plz], [tln_ort], "
    "[tln_geburtsdatum], [tln_geburtsdatum_def], [tln_intern_extern], [tln_anrede], [tln_briefanrede], "
    "[tln_telefon], [tln_email], [tln_bank], [tln_kontoinhaber], [TLn_IBAN], [Tln_BIC], "
    "[tln_zahlungsart], [tln_bemerkung1], [tln_saldo]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
// Seven placeholders, bound in fuellen by the fixed numbers 1 to 7.
const char* const Buchung_einfuegen =
    "insert into [buchungen] ([bch_teilnehmer_id], [bch_kurs_id], [bch_datum], [bch_datum_def], "
    "[bch_betrag], [bch_bu_art], [bch_text]) values (?, ?, ?, ?, ?, ?, ?);";

// Lets the three codes through that mean success: OK from prepare and exec, DONE from a finished
// insert, ROW from a step with a result. Anything else throws with the connection's message, which
// must be fetched at once because the next call on the handle may replace it.
void pruefen(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

void ausfuehren(sqlite3* db, const char* sql) { pruefen(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

// The UTF-8 bytes live only until this function returns, but the statement reads them later in
// sqlite3_step. SQLITE_TRANSIENT makes SQLite take its own copy; SQLITE_STATIC would leave it with
// a dangling pointer.
void text_binden(sqlite3_stmt* st, int i, const QString& t) {
  const QByteArray b = t.toUtf8();
  sqlite3_bind_text(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// The same rows into either database, from the same seed.
void fuellen(sqlite3* db) {
  // A fixed seed makes the sequence repeatable, so both files get identical rows only as long as
  // both go through the same draws in the same order. An additional draw anywhere shifts every
  // value after it, in both files alike.
  QRandomGenerator zufall(20261226);
  const auto wahl = [&](const QStringList& l) { return l[zufall.bounded(l.size())]; };
  // All 550,000 inserts run in one transaction that ends with the COMMIT at the bottom; a commit
  // per row would make the generation very slow.
  ausfuehren(db, "BEGIN;");
  sqlite3_stmt* st = nullptr;
  pruefen(db, sqlite3_prepare_v2(db, Teilnehmer_einfuegen, -1, &st, nullptr));
  for (int i = 1; i <= Teilnehmerzahl; ++i) {
    const QString name = wahl(Nachnamen()), vorname = wahl(Vornamen());
    // The upper bound of bounded is excluded: days run from 1 to 28, which exist in every month,
    // months from 1 to 12 and years from 1940 to 2009.
    const int tag = zufall.bounded(1, 29), monat = zufall.bounded(1, 13), jahr = zufall.bounded(1940, 2010);
    int s = 1;
    text_binden(st, s++, name);
    text_binden(st, s++, vorname);
    text_binden(st, s++, QStringLiteral("Lindenstraße %1").arg(zufall.bounded(1, 200)));
    text_binden(st, s++, QString::number(zufall.bounded(10000, 99999)));
    text_binden(st, s++, wahl(Orte()));
    text_binden(st, s++,
                QStringLiteral("%1.%2.%3").arg(tag, 2, 10, QChar(u'0')).arg(monat, 2, 10, QChar(u'0')).arg(jahr));
    // The same birthday as a sortable number: 3 July 1985 gives 1985 * 10000 + 7 * 100 + 3 =
    // 19850703, next to the text 03.07.1985.
    sqlite3_bind_int64(st, s++, jahr * 10000 + monat * 100 + tag);
    sqlite3_bind_int(st, s++, i % 2);
    text_binden(st, s++, i % 2 ? QStringLiteral("Frau") : QStringLiteral("Herr"));
    // The name is cut to 11 characters here: "Müller-Lüdenscheidt" becomes "Sehr geehrte Frau
    // Müller-Lüde".
    text_binden(st, s++,
                (i % 2 ? QStringLiteral("Sehr geehrte Frau ") : QStringLiteral("Sehr geehrter Herr ")) + name.left(11));
    text_binden(st, s++, QStringLiteral("01234 %1").arg(zufall.bounded(100000, 999999)));
    text_binden(st, s++, QStringLiteral("teilnehmer%1@example.org").arg(i));
    text_binden(st, s++, QStringLiteral("Sparkasse Musterstadt"));
    text_binden(st, s++, vorname + u' ' + name);
    // The lower limit of 100,000 keeps the tail at six digits, so every value has the 22
    // characters of a German IBAN. The check digits stay fixed and do not fit the random tail.
    text_binden(st, s++, QStringLiteral("DE02120300000000%1").arg(zufall.bounded(100000, 999999)));
    text_binden(st, s++, QStringLiteral("BYLADEM1001"));
    sqlite3_bind_int(st, s++, zufall.bounded(1, 4));
    text_binden(st, s++, QStringLiteral("Angemeldet über die Geschäftsstelle"));
    sqlite3_bind_int64(st, s++, -zufall.bounded(0, 50000));
    pruefen(db, sqlite3_step(st));
    // Makes the prepared statement ready for the next row. The bindings survive a reset, but each
    // pass sets all of them again, so no value is carried over.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  pruefen(db, sqlite3_prepare_v2(db, Buchung_einfuegen, -1, &st, nullptr));
  for (int i = 0; i < Buchungszahl; ++i) {
    const int tag = zufall.bounded(1, 29), monat = zufall.bounded(1, 13);
    // Gives 1 to 50,000, which assumes that the participants inserted above were numbered from 1
    // without gaps.
    sqlite3_bind_int64(st, 1, zufall.bounded(1, Teilnehmerzahl + 1));
    sqlite3_bind_int64(st, 2, zufall.bounded(1, 5001));
    text_binden(st, 3, QStringLiteral("%1.%2.2026").arg(tag, 2, 10, QChar(u'0')).arg(monat, 2, 10, QChar(u'0')));
    sqlite3_bind_int64(st, 4, 20260000 + monat * 100 + tag);
    // Amounts from -20,000 to 19,999, so that the sums per participant mix both signs.
    sqlite3_bind_int64(st, 5, zufall.bounded(-20000, 20000));
    sqlite3_bind_int(st, 6, i % 3 ? 10 : 2);
    text_binden(st, 7, QStringLiteral("Kursgebühr 26-ENG-%1 Englisch für Anfänger").arg(i % 100, 2, 10, QChar(u'0')));
    pruefen(db, sqlite3_step(st));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  ausfuehren(db, "COMMIT;");
}

// Opens, and on the first call creates, a file with plain SQLite calls only. The order counts: the
// key comes first, then the page size of the cipher, and only then a statement that touches the
// file, because the encryption settings must stand before the first page is read or written.
sqlite3* blosseVerbindung(const QString& pfad) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    throw std::runtime_error("bare open failed");
  sqlite3_key(db, Passwort, static_cast<int>(strlen(Passwort)));
  // The program's page size, so that both sides read the same pages.
  ausfuehren(db, "PRAGMA cipher_page_size = 4096;");
  // A negative cache_size is counted in KiB: 65536 KiB are 64 MiB, or about 16,000 pages of 4096
  // bytes. The setting belongs to the connection and is not stored in the file.
  ausfuehren(db, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=-65536;");
  return db;
}

// Holds the two large files side by side: velkaro.mdb, made and opened by the program's layer, and
// roh.mdb, reached only through the handle roh. Both get their rows from the same fuellen, so a
// pair of benchmarks differs in collation and access path and not in data.
struct Grossbestand {
  QTemporaryDir dir;
  QString pfad;
  sqlite3* roh = nullptr;
  Grossbestand() {
    pfad = dir.filePath("velkaro.mdb");
    Datenbank_anlegen(pfad, QString::fromLatin1(Passwort), Schema_Hauptdatenbank());
    // Filled through the handle of the layer's connection, not through a bare one, because the
    // schema's texts use the program's collation and SQLite must know it to maintain an index on
    // them. The pointer returned by oeffnen lasts until the call is over.
    fuellen(Datenbank::oeffnen(pfad, QString::fromLatin1(Passwort))->roh());
    const QString rohpfad = dir.filePath("roh.mdb");
    roh = blosseVerbindung(rohpfad);
    QString schema = Schema_Hauptdatenbank();
    // NOCASE is built into SQLite, while a program's own collation is unknown on a connection that
    // has not registered it. The replacement is purely textual and needs exactly this spelling,
    // with one space after COLLATE.
    schema.replace(QStringLiteral("COLLATE ") + QString::fromLatin1(Kollation), QStringLiteral("COLLATE NOCASE"));
    ausfuehren(roh, schema.toUtf8().constData());
    fuellen(roh);
  }
};

// The first call builds both files and takes long; main makes it before any benchmark runs.
Grossbestand& gross() {
  static Grossbestand g;
  return g;
}

// schicht_lesen and the benchmarks call this inside their measured loops, so asking the layer for
// the connection counts towards its time.
Datenbank& grosseDatenbank() { return *Datenbank::oeffnen(gross().pfad, QString::fromLatin1(Passwort)); }

// Reads a list row the way the fillers do: by field name through the layer.
qsizetype zeile_lesen(const Abfrage& q) {
  // Lengths and id are added into one number only to force the reads. The overload for the bare
  // statement forms the same sum from the same fields, in QString characters and not in UTF-8
  // bytes.
  return q.text(tln::tln_name).size() + q.text(tln::tln_vorname).size() + q.text(tln::tln_ort).size() +
         q.zahl(tln::tln_id);
}

// ... and by position on the bare engine.
qsizetype zeile_lesen(sqlite3_stmt* st) {
  // Expects the column order of Listenfelder: the id at 0, then the three texts.
  qsizetype n = sqlite3_column_int64(st, 0);
  for (int i = 1; i <= 3; ++i)
    n += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)).size();
  return n;
}

// Prepares, binds the texts in order from parameter 1, reads all rows and folds them into one
// number. A sum does not depend on the order of the rows, which matters because the two collations
// may sort umlauts differently.
int64_t roh_lesen(const char* sql, std::initializer_list<const char*> texte = {}) {
  sqlite3* db = gross().roh;
  sqlite3_stmt* st = nullptr;
  pruefen(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr));
  int i = 1;
  // SQLITE_STATIC copies nothing, so the caller's strings must live until the statement is
  // finalized; here they outlast the whole call.
  for (const char* t : texte) sqlite3_bind_text(st, i++, t, -1, SQLITE_STATIC);
  int64_t n = 0;
  // One column means a count, taken as a number; anything else is read as a row of Listenfelder.
  // The two columns of Summen fit neither case, which is why the booking sums have loops of their
  // own.
  while (sqlite3_step(st) == SQLITE_ROW)
    n += sqlite3_column_count(st) == 1 ? sqlite3_column_int64(st, 0) : zeile_lesen(st);
  sqlite3_finalize(st);
  return n;
}

// The layer's twin of roh_lesen, with the same choice between a count and a list row. The values
// are handed over as parameters and have to match the placeholders in the statement.
int64_t schicht_lesen(const QString& sql, const std::vector<Wert>& werte = {}) {
  Abfrage q(grosseDatenbank(), sql, werte);
  int64_t n = 0;
  while (q.naechste()) n += q.spaltenanzahl() == 1 ? q.zahl(0) : zeile_lesen(q);
  return n;
}

// Ends in a space so that a where or order by can be appended directly.
const char* const Listenfelder = "select [tln_id], [tln_name], [tln_vorname], [tln_ort] from [teilnehmer] ";

// The bare engine's own prefix search: LIKE under NOCASE on the name index.
const char* const RohPraefix = " where [tln_name] like ? ";

// The bare side must search its index too, or the comparison would flatter us.
bool roh_sucht_im_index(const std::string& sql, const std::string& muster) {
  // Asks SQLite for its plan instead of running the query. Column 3 of a plan row holds the
  // description, which begins with SEARCH when an index range is used and with SCAN when
  // everything is read; only the first row is looked at.
  sqlite3_stmt* st = nullptr;
  pruefen(gross().roh, sqlite3_prepare_v2(gross().roh, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr));
  // The pattern must be bound before the step. SQLite can turn LIKE ? into an index range only if
  // it knows that the text does not begin with a wildcard, and it plans the statement again once
  // the value is there.
  sqlite3_bind_text(st, 1, muster.c_str(), -1, SQLITE_STATIC);
  bool gesucht = sqlite3_step(st) == SQLITE_ROW &&
                 std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))).starts_with("SEARCH");
  sqlite3_finalize(st);
  return gesucht;
}

// The statement and the pattern, for example "Sch%", are put together once before the loop. If the
// plan shows no index search, SkipWithError keeps the loop from running, so no misleading time is
// reported.
void Roh_Praefixsuche(benchmark::State& state, const char* praefix) {
  const std::string sql = std::string(Listenfelder) + RohPraefix + "order by [tln_name], [tln_vorname];";
  const std::string muster = std::string(praefix) + '%';
  if (!roh_sucht_im_index(sql, muster)) state.SkipWithError("the bare engine scans");
  int64_t ergebnis = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ergebnis = roh_lesen(sql.c_str(), {muster.c_str()}));
  bench::Nachweis(state, ergebnis > 0, "nichts gelesen");
}

void Schicht_Praefixsuche(benchmark::State& state, const char* praefix) {
  Bedingung b;
  // Fills b with the where clause and its values. The clause is appended to the select as it
  // stands, so it has to bring its own "where".
  Bedingung_beginnt_mit(b, QStringLiteral("[tln_name]"), QString::fromUtf8(praefix), 1);
  const QString sql = QString::fromLatin1(Listenfelder) + b.klausel +
                      QStringLiteral(" order by [tln_name], [tln_vorname];");
  int64_t ergebnis = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ergebnis = schicht_lesen(sql, b.werte));
  bench::Nachweis(state, ergebnis > 0, "nichts gelesen");
}

// The same search without fetching rows: the one count(*) value leaves mostly the work in the
// index, whereas Roh_Praefixsuche also reads the fields and sorts by first name.
void Roh_Praefixzaehlung(benchmark::State& state, const char* praefix) {
  const std::string sql = std::string("select count(*) from [teilnehmer]") + RohPraefix + ';';
  const std::string muster = std::string(praefix) + '%';
  if (!roh_sucht_im_index(sql, muster)) state.SkipWithError("the bare engine scans");
  int64_t ergebnis = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ergebnis = roh_lesen(sql.c_str(), {muster.c_str()}));
  bench::Nachweis(state, ergebnis > 0, "nichts gelesen");
}

// Uses the same condition as Schicht_Praefixsuche, so the two differ only in what is selected.
void Schicht_Praefixzaehlung(benchmark::State& state, const char* praefix) {
  Bedingung b;
  Bedingung_beginnt_mit(b, QStringLiteral("[tln_name]"), QString::fromUtf8(praefix), 1);
  const QString sql = QStringLiteral("select count(*) from [teilnehmer]") + b.klausel + u';';
  int64_t ergebnis = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ergebnis = schicht_lesen(sql, b.werte));
  bench::Nachweis(state, ergebnis > 0, "nichts gelesen");
}

const char* const NachOrt = "order by [tln_ort], [tln_name];";
const char* const NachName = "order by [tln_name], [tln_vorname];";
// The pattern begins with a wildcard, so no index range can narrow the search and every name is
// tested: "Ebert" matches, "König" does not.
const char* const Enthalten = "where [tln_name] like '%er%' order by [tln_name], [tln_vorname];";
// Returns one row per participant who has bookings; the others do not appear.
const char* const Summen = "select [bch_teilnehmer_id], sum([bch_betrag]) from [buchungen] group by [bch_teilnehmer_id];";

// rest is one of the endings above, appended to Listenfelder. Every list reads the same four
// columns, so the times differ by condition and order alone.
void Roh_Liste(benchmark::State& state, const char* rest) {
  const std::string sql = std::string(Listenfelder) + rest;
  int64_t ergebnis = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ergebnis = roh_lesen(sql.c_str()));
  bench::Nachweis(state, ergebnis > 0, "nichts gelesen");
}

void Schicht_Liste(benchmark::State& state, const char* rest) {
  const QString sql = QString::fromLatin1(Listenfelder) + QString::fromUtf8(rest);
  int64_t ergebnis = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ergebnis = schicht_lesen(sql));
  bench::Nachweis(state, ergebnis > 0, "nichts gelesen");
}

// Only the sort by place, through the bare statement on both files: the engine's
// NOCASE against our collation, nothing else in between.
const char* const Ortssortierung = "select [tln_ort] from [teilnehmer] order by [tln_ort];";

// Takes just the byte length of each place, without making a QString, so that the time is nearly
// all sorting.
int64_t sortieren(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  pruefen(db, sqlite3_prepare_v2(db, Ortssortierung, -1, &st, nullptr));
  int64_t n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_bytes(st, 0);
  sqlite3_finalize(st);
  return n;
}

void Roh_Ortssortierung(benchmark::State& state) {
  int64_t ergebnis = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ergebnis = sortieren(gross().roh));
  bench::Nachweis(state, ergebnis > 0, "nichts gelesen");
}

// Borrows the handle from the layer's connection because the column's collation has to be known
// there; the layer's own query class is not involved.
void Kollation_Ortssortierung(benchmark::State& state) {
  int64_t ergebnis = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ergebnis = sortieren(grosseDatenbank().roh()));
  bench::Nachweis(state, ergebnis > 0, "nichts gelesen");
}

// Both numbers of each row as numbers, as the layer's side reads them.
void Roh_Buchungssummen(benchmark::State& state) {
  // The check below relies on the ids: they add up to about 1.25 billion, far more than the random
  // amounts, which nearly cancel out, so a total of 0 means that nothing was read.
  sqlite3* db = gross().roh;
  int64_t gelesen = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    pruefen(db, sqlite3_prepare_v2(db, Summen, -1, &st, nullptr));
    int64_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(gelesen = n);
  }
  bench::Nachweis(state, gelesen > 0, "nichts gelesen");
}

// Reads by position like the bare side, since the sum has no field name in the table.
void Schicht_Buchungssummen(benchmark::State& state) {
  const QString sql = QString::fromLatin1(Summen);
  int64_t gelesen = 0;
  for (auto _ : state) {
    Abfrage q(grosseDatenbank(), sql);
    int64_t n = 0;
    while (q.naechste()) n += q.zahl(0) + q.zahl(1);
    benchmark::DoNotOptimize(gelesen = n);
  }
  bench::Nachweis(state, gelesen > 0, "nichts gelesen");
}
} // namespace

// The bare run and the layer's run of each task are registered one after the other, so their times
// stand next to each other in the output.
BENCHMARK(Roh)->Unit(benchmark::kMillisecond);
BENCHMARK(Schicht)->Unit(benchmark::kMillisecond);
// The second argument becomes part of a C++ identifier and of the reported name,
// Roh_Praefixsuche/Mue, hence the spelling without umlaut; the third is the prefix itself.
BENCHMARK_CAPTURE(Roh_Praefixsuche, Mue, "Mü")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Schicht_Praefixsuche, Mue, "Mü")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Roh_Praefixsuche, Sch, "Sch")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Schicht_Praefixsuche, Sch, "Sch")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Roh_Praefixzaehlung, Sch, "Sch")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Schicht_Praefixzaehlung, Sch, "Sch")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Roh_Liste, nach_Ort, NachOrt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Schicht_Liste, nach_Ort, NachOrt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Roh_Liste, nach_Name, NachName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Schicht_Liste, nach_Name, NachName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Roh_Liste, Namen_mit_er, Enthalten)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Schicht_Liste, Namen_mit_er, Enthalten)->Unit(benchmark::kMillisecond);
BENCHMARK(Roh_Ortssortierung)->Unit(benchmark::kMillisecond);
BENCHMARK(Kollation_Ortssortierung)->Unit(benchmark::kMillisecond);
BENCHMARK(Roh_Buchungssummen)->Unit(benchmark::kMillisecond);
BENCHMARK(Schicht_Buchungssummen)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the options it knows, so whatever is left is a mistake. Stopping here
  // spares the user the long generation of the data.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Generated before the runs, so that the context names its size.
  benchmark::AddCustomContext("Datenbank_MB", std::to_string(QFileInfo(gross().pfad).size() >> 20));
  benchmark::AddCustomContext("Seitenpuffer_MB", "64");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The schema's collation and LIKE: a connection of its own name, the same order on
// every path through the comparison, and prefix ranges that hold every match.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

using namespace velkaro;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {
// A connection as any SQLCipher client makes it: the key, nothing of ours.
class BlosseVerbindung {
public:
  BlosseVerbindung(const QString& pfad, const QString& passwort) {
    if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("open failed");
    const QByteArray pw = passwort.toUtf8();
    sqlite3_key(db_, pw.constData(), static_cast<int>(pw.size()));
    // The page size of the program's files, which their encrypted header cannot tell.
    sqlite3_exec(db_, "PRAGMA cipher_page_size = 4096;", nullptr, nullptr, nullptr);
  }
  ~BlosseVerbindung() { sqlite3_close_v2(db_); }
  // The engine's answer to one statement: its error text, or "" when it ran.
  QString fehler(const char* sql) {
    char* meldung = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &meldung);
    const QString text = meldung ? QString::fromUtf8(meldung) : QString();
    sqlite3_free(meldung);
    return rc == SQLITE_OK ? QString() : text;
  }

private:
  sqlite3* db_ = nullptr;
};

int64_t zahl(Datenbank& db, const QString& sql, std::initializer_list<Wert> werte = {}) {
  Abfrage q(db, sql, werte);
  return q.naechste() ? q.zahl(0) : -1;
}

QString text(Datenbank& db, const QString& sql) {
  Abfrage q(db, sql);
  return q.naechste() ? q.text(0) : QString();
}

// The collation's order written out plainly: key first, then the folded NFC form.
bool vorher(const QString& a, const QString& b) {
  const int k = Vergleichsschluessel(a).compare(Vergleichsschluessel(b));
  if (k != 0) return k < 0;
  return a.normalized(QString::NormalizationForm_C).toCaseFolded() <
         b.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// Texts built from pieces that test every path: ASCII in both cases, precomposed and
// decomposed umlauts, several marks on one letter, ß, marks without a base letter,
// letters outside the BMP.
QStringList zufallstexte(int anzahl, quint32 saat) {
  const QStringList teile{"a", "A", "b", "M",       "m", "u",       "U",       "z", "s",       "S", "ss",
                          "'", "-", " ", "ä",       "Ä", "a\u0308", "A\u0308", "ü", "u\u0308", "ǖ", "u\u0308\u0304",
                          "ß", "ẞ", "ç", "c\u0327", "é", "e\u0301", "\u0301",  "ø", "İ",       "😀", "\uFFFF",
                          "Ω", "ω"};
  QRandomGenerator zufall(saat);
  QStringList texte;
  for (int i = 0; i < anzahl; ++i) {
    QString t;
    const int laenge = zufall.bounded(0, 6);
    for (int j = 0; j < laenge; ++j) t += teile[zufall.bounded(teile.size())];
    texte << t;
  }
  return texte;
}

void teilnehmerAnlegen(Datenbank& db, const QStringList& namen) {
  Transaktion t(db);
  for (const QString& n : namen) db.einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name]) values (?);"), {n});
  t.bestaetigen();
}

// Sorted by the engine (through the name index, so the comparison's early exits are
// taken in every combination), the texts stand in the order of the plain definition,
// and equality through the engine agrees with it pair by pair.
void ordnungPruefen(const QStringList& texte) {
  Datenbank& db = Hauptdatenbank();
  db.ausfuehren(QStringLiteral("delete from [teilnehmer];"));
  teilnehmerAnlegen(db, texte);
  QStringList engine;
  Abfrage q(db, QStringLiteral("select [tln_name] from [teilnehmer] order by [tln_name];"));
  while (q.naechste()) engine << q.text(0);
  ASSERT_EQ(engine.size(), texte.size());
  for (qsizetype i = 1; i < engine.size(); ++i)
    ASSERT_FALSE(vorher(engine[i], engine[i - 1]))
        << i << ": " << engine[i - 1].toStdString() << " / " << engine[i].toStdString();
  EXPECT_EQ(text(db, QStringLiteral("PRAGMA integrity_check;")), u"ok");
  QRandomGenerator zufall(17);
  for (int i = 0; i < 400; ++i) {
    const QString a = texte[zufall.bounded(texte.size())], b = texte[zufall.bounded(texte.size())];
    const int64_t kleiner = vorher(a, b), gleich = !vorher(a, b) && !vorher(b, a);
    EXPECT_EQ(zahl(db, QStringLiteral("select ? < ? collate velkaro;"), {a, b}), kleiner)
        << a.toStdString() << " / " << b.toStdString();
    EXPECT_EQ(zahl(db, QStringLiteral("select ? = ? collate velkaro;"), {a, b}), gleich)
        << a.toStdString() << " / " << b.toStdString();
  }
}

// LIKE written out plainly on the folded NFC forms, '\' escaping.
bool passtSchlicht(QStringView m, QStringView t) {
  if (m.isEmpty()) return t.isEmpty();
  if (m[0] == u'%') return passtSchlicht(m.mid(1), t) || (!t.isEmpty() && passtSchlicht(m, t.mid(1)));
  if (t.isEmpty()) return false;
  if (m[0] == u'\\' && m.size() > 1) return m[1] == t[0] && passtSchlicht(m.mid(2), t.mid(1));
  return (m[0] == u'_' || m[0] == t[0]) && passtSchlicht(m.mid(1), t.mid(1));
}

QString gefaltet(const QString& t) { return t.normalized(QString::NormalizationForm_C).toCaseFolded(); }
} // namespace

TEST(Kollation, FremdeVerbindungScheitertKlarUndUnsereFindetDieIndizesHeil) {
  test::Testinstallation inst(true);
  Datenbank& db = Hauptdatenbank();
  teilnehmerAnlegen(db, {"Özdemir", "Ozdemir", "Mu\u0308ller", "MÜLLER", "Straße", "STRASSE", "Ähm"});
  const int64_t vorher = zahl(db, QStringLiteral("select count(*) from [teilnehmer];"));
  EXPECT_EQ(text(db, QStringLiteral("PRAGMA integrity_check;")), u"ok");
  Datenbank::alle_schliessen();

  BlosseVerbindung blosse(G.Datenbankpfad, G.Datenbankpasswort);
  EXPECT_EQ(blosse.fehler("select * from [teilnehmer];"), u""); // reading the rows works
  const QString fehlt = QStringLiteral("no such collation sequence: VELKARO");
  EXPECT_EQ(blosse.fehler("select count(*) from [teilnehmer];"), fehlt); // through the name index
  EXPECT_EQ(blosse.fehler("select [tln_name] from [teilnehmer] order by [tln_name];"), fehlt);
  EXPECT_EQ(blosse.fehler("select count(*) from [teilnehmer] where [tln_name] = 'müller';"), fehlt);
  // A writer without the collation never gets to put an entry into an index.
  EXPECT_EQ(blosse.fehler("insert into [teilnehmer] ([tln_name]) values ('Fremd');"), fehlt);
  EXPECT_EQ(blosse.fehler("update [teilnehmer] set [tln_name] = 'Fremd';"), fehlt);
  EXPECT_NE(blosse.fehler("PRAGMA integrity_check;"), u"");

  Datenbank& wieder = Hauptdatenbank();
  EXPECT_EQ(zahl(wieder, QStringLiteral("select count(*) from [teilnehmer];")), vorher);
  EXPECT_EQ(text(wieder, QStringLiteral("PRAGMA integrity_check;")), u"ok");
  // The engine's own NOCASE stays what it is (ASCII only); ours is a name of its own.
  EXPECT_EQ(zahl(wieder, QStringLiteral("select 'ä' = 'Ä' collate nocase;")), 0);
  EXPECT_EQ(zahl(wieder, QStringLiteral("select 'ä' = 'Ä' collate velkaro;")), 1);
  // The demo's Anna Müller, the decomposed one and the capitals.
  EXPECT_EQ(zahl(wieder, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] = 'müller';")), 3);
  // ß sorts as ss but stays a letter of its own: Straße lies beside STRASSE, not equal to it.
  EXPECT_EQ(zahl(wieder, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] = 'strasse';")), 1);
  EXPECT_EQ(zahl(wieder, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] >= 'strasse' "
                                        "and [tln_name] < 'strasset';")),
            2);
}

TEST(Kollation, SchluesselAusDerNfcForm) {
  for (const auto& [text, schluessel] :
       std::vector<std::pair<QString, QString>>{{"Mu\u0308ller", "muller"},
                                                {"Müller", "muller"},
                                                {"MÜLLER", "muller"},
                                                {"Straße", "strasse"},
                                                {"STRAẞE", "strasse"},
                                                {"u\u0308\u0304", "u"}, // two marks: the base letter all the same
                                                {"Ǖ", "u"},
                                                {"Œuvre", "œuvre"},
                                                {"O'Neill", "o'neill"}})
    EXPECT_EQ(Vergleichsschluessel(text), schluessel) << text.toStdString();
}

TEST(Kollation, JederWegDurchDenVergleichGibtDieselbeOrdnung) {
  test::Testinstallation inst;
  ordnungPruefen(zufallstexte(1500, 4711));
}

TEST(Kollation, JedesZeichenVorDenMarkenWieSeinSchluessel) {
  test::Testinstallation inst;
  QStringList texte;
  for (char16_t c = 0x20; c < 0x300; ++c) {
    const QString z(QChar{c});
    texte << z << z + u'x' << u'a' + z << z + QStringLiteral("\u0308") << z + u'ä';
  }
  ordnungPruefen(texte);
}

TEST(Kollation, LikeAufJedemWegWieAufDerGefaltetenForm) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  const QStringList texte = zufallstexte(300, 5);
  QStringList muster;
  QRandomGenerator zufall(23);
  const QStringList platzhalter{"%", "_", "\\%", "\\_", "\\\\"};
  for (const QString& t : zufallstexte(300, 6)) {
    QString m = t;
    if (zufall.bounded(2)) m.insert(zufall.bounded(m.size() + 1), platzhalter[zufall.bounded(platzhalter.size())]);
    muster << m + (zufall.bounded(3) ? QStringLiteral("%") : QString());
  }
  muster << "mü%"
         << "MU\u0308%"
         << "a\u0308%"
         << "%ß%"
         << "_\u0308%"
         << "%"
         << "";
  for (const QString& m : muster)
    for (int i = 0; i < 20; ++i) {
      const QString t = texte[zufall.bounded(texte.size())];
      EXPECT_EQ(zahl(db, QStringLiteral("select ? like ? escape '\\';"), {t, m}),
                int64_t{passtSchlicht(gefaltet(m), gefaltet(t))})
          << m.toStdString() << " / " << t.toStdString();
    }
}

TEST(Kollation, PraefixbereichHaeltJedenTrefferVonLike) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  QStringList texte = zufallstexte(1500, 815);
  texte << "Müller"
        << "Mu\u0308ller"
        << "MÜLLER-Lüdenscheidt"
        << "Muller"
        << "Mueller"
        << "O'Neill"
        << "o'neil"
        << "Oneill"
        << "Özdemir"
        << "Ozdemir"
        << "Z\uFFFF"
        << "50%_Rabatt"
        << "50 Rabatt";
  teilnehmerAnlegen(db, texte);
  QStringList praefixe = zufallstexte(300, 99);
  praefixe << "Mü"
           << "mu\u0308"
           << "MÜ"
           << "özd"
           << "O'N"
           << "o'"
           << "50%_"
           << "5"
           << "z"
           << "Z\uFFFF"
           << "~"
           << "\uFFFF"
           << "😀"
           << "ß"
           << "";
  for (const QString& p : praefixe) {
    const QString muster = Like_Text(p) + u'%';
    const int64_t treffer = zahl(
        db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] like ? escape '\\';"), {muster});
    const QString grenze = Praefix_Obergrenze(p);
    const int64_t imBereich = grenze.isEmpty()
                                  ? zahl(db,
                                         QStringLiteral("select count(*) from [teilnehmer] where [tln_name] >= ? and "
                                                        "[tln_name] like ? escape '\\';"),
                                         {p, muster})
                                  : zahl(db,
                                         QStringLiteral("select count(*) from [teilnehmer] where [tln_name] >= ? and "
                                                        "[tln_name] < ? and [tln_name] like ? escape '\\';"),
                                         {p, grenze, muster});
    EXPECT_EQ(imBereich, treffer) << p.toStdString();
  }
  EXPECT_TRUE(Praefix_Obergrenze(QString()).isEmpty());
  EXPECT_EQ(Praefix_Obergrenze(QStringLiteral("Mü")), QStringLiteral("mv"));
}

/*
 * Turns German amounts, with decimal comma and thousands dots, into cents and back, and cleans,
 * checks and splits other texts such as mail addresses, phone numbers and paths. Cent_aus_Eingabe
 * is the strict way in: it checks the grouping and digits through two local helpers and scales to
 * cents, while Betrag_in_Cent and Betrag_in_Cent_Text merely drop the separators.
 * Steuerzeichen_entfernen relies on Formatzeichen, and the path functions on letzterTrenner.
 * Nearly everything works on its arguments alone; Rechnername keeps its result in the global G,
 * and a failed mail check may show a message.
 */
#include "core/Texte.h"

#include "core/Ansi.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Zahlwert.h"

#include <QSysInfo>
#include <QThread>
#include <QTime>

#include <algorithm>

namespace velkaro {

// Turns the first dot into a comma, then sets the minus sign aside so that leading zeros behind it
// can be stripped too. With stellen at 0 or below, decimals already present stay as they are.
QString Betrag_formatieren(QString t, int stellen) {
  if (t.contains(u'.')) {
    t[t.indexOf(u'.')] = u',';
    t = t.trimmed();
  }
  bool negativ = false;
  if (t.startsWith(u'-')) {
    negativ = true;
    t.remove(0, 1);
  }
  while (t.startsWith(u'0')) t.remove(0, 1);
  if (stellen <= 0) {
    if (t.isEmpty()) t = QStringLiteral("0");
  } else {
    if (t.isEmpty()) t = QStringLiteral(",0");
    const int k = t.indexOf(u',');
    if (k < 0) {
      t += u',' + QString(stellen, u'0');
    } else if (k == t.size() - 1) {
      t += QString(stellen, u'0');
    } else if (k == 0) {
      // Stripping the zeros has left nothing before the comma, so one is put back: "0.5" with two
      // places became ",5" and ends as "0,50".
      t = QStringLiteral("0,") + (t.mid(1) + QStringLiteral("000")).left(stellen);
    } else {
      const int nach = t.size() - k - 1;
      // Surplus places are cut off, not rounded: "12,345" with two places gives "12,34".
      if (nach > stellen) t.truncate(k + 1 + stellen);
      else t += QString(stellen - nach, u'0');
    }
  }
  return negativ ? u'-' + t : t;
}

// Removes dots and the first comma without scaling, so the amount must already carry two decimals:
// "-1.234,56" gives "-123456", but "12,5" gives "125". The caller's string stays unchanged despite
// the reference.
QString Betrag_in_Cent_Text(QString& betrag) {
  QString t = betrag;
  bool negativ = false;
  if (t.startsWith(u'-')) {
    negativ = true;
    t.remove(0, 1);
  }
  t.remove(u'.');
  const int k = t.indexOf(u',');
  if (k >= 0) t.remove(k, 1);
  return negativ ? u'-' + t : t;
}

// Counts on two decimals as well, since it only drops comma and dots before the conversion: for
// "12,5" zahlwert receives "125".
int64_t Betrag_in_Cent(QString& betrag) {
  QString t = betrag;
  t.remove(u',');
  t = t.trimmed();
  t.remove(u'.');
  t = t.trimmed();
  return zahlwert(t).ganzzahl();
}

// Changes the caller's string in place and also returns it: "1.250,00" becomes "1250".
QString Betrag_bereinigen(QString& betrag) {
  betrag.remove(u'.');
  // Trailing zeros may go only behind a comma, otherwise "100" would shrink to "1". The comma also
  // stops the loop before it reaches the whole part.
  if (betrag.contains(u',')) {
    while (betrag.endsWith(u'0')) betrag.chop(1);
  }
  if (betrag.endsWith(u',')) betrag.chop(1);
  return betrag;
}

QString Betrag_aus_Cent(int64_t cent) {
  const bool negativ = cent < 0;
  // Magnitude as unsigned so the most negative value prints too.
  const uint64_t b = negativ ? 0 - static_cast<uint64_t>(cent) : static_cast<uint64_t>(cent);
  // The cents are padded to two digits, so -5 gives "-0,05" and not "-0,5".
  QString t = QString::number(b / 100) + u',' + QString::number(b % 100).rightJustified(2, u'0');
  return negativ ? u'-' + t : t;
}

namespace {

// Accepts ASCII digits only, because the caller computes values by subtracting '0'. An empty text
// passes, so the caller must rule out the case where both parts are empty.
bool nurZiffern(QStringView t) {
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The whole part without its thousands separators: one to three digits, then
// groups of exactly three. nullopt when the dots stand anywhere else.
std::optional<QString> ohneTausender(const QString& ganz) {
  // Checks group lengths only; whether the groups consist of digits is tested by the caller
  // afterwards. "1.234.567" gives "1234567", "12.34" gives nullopt.
  const QStringList gruppen = ganz.split(u'.');
  if (gruppen.size() == 1) return ganz;
  if (gruppen.front().isEmpty() || gruppen.front().size() > 3) return std::nullopt;
  for (qsizetype i = 1; i < gruppen.size(); ++i)
    if (gruppen[i].size() != 3) return std::nullopt;
  return gruppen.join(QString());
}

} // namespace

// Reads a typed amount into cents, limited to the 32-bit range; nullopt means the input is not a
// valid amount, which differs from the 0 of an empty field.
std::optional<int64_t> Cent_aus_Eingabe(const QString& eingabe) {
  QString t = eingabe.trimmed();
  if (t.isEmpty()) return 0; // an empty amount field is left as 0,00
  const bool negativ = t.startsWith(u'-');
  if (negativ) t.remove(0, 1);

  QString ganz = t;
  QString bruch;
  const qsizetype komma = t.indexOf(u',');
  const qsizetype punkte = t.count(u'.');
  if (komma >= 0) {
    ganz = t.left(komma);
    bruch = t.mid(komma + 1);
  } else if (punkte == 1) {
    // A single dot without a comma counts as the decimal point: "12.5" gives 1250 cents. "1.234"
    // is therefore refused for its three decimals, whereas "1.234,00" and "1.234.567" are read
    // with thousands dots.
    const qsizetype punkt = t.indexOf(u'.');
    ganz = t.left(punkt);
    bruch = t.mid(punkt + 1);
  }
  if (komma >= 0 || punkte > 1) {
    const auto ohne = ohneTausender(ganz);
    if (!ohne) return std::nullopt;
    ganz = *ohne;
  }
  // One side may be missing, so ",5" and "5," are valid, but a lone comma or minus sign is not. A
  // second comma lands in bruch and fails the digit test.
  if ((ganz.isEmpty() && bruch.isEmpty()) || !nurZiffern(ganz) || !nurZiffern(bruch) || bruch.size() > 2)
    return std::nullopt;

  constexpr int64_t Obergrenze = int64_t{INT32_MAX} + 1; // in cents, with room for the sign
  int64_t cent = 0;
  for (QChar c : ganz) {
    cent = cent * 10 + (c.unicode() - u'0');
    // Here cent still holds whole units. Stopping inside the loop keeps a very long row of digits
    // from overflowing int64_t, also in the multiplication by 100 below.
    if (cent > Obergrenze) return std::nullopt;
  }
  // A single decimal means tens of cents, so it is padded on the right: "5" becomes "50".
  cent = cent * 100 + bruch.leftJustified(2, u'0').toInt();
  if (negativ) cent = -cent;
  if (cent < INT32_MIN || cent > INT32_MAX) return std::nullopt;
  return cent;
}

// Fills teile from index 1; slot 0 stays empty, so a vector of n elements takes n - 1 parts. With
// fewer than two elements nothing is split and anzahl is 0. An empty line counts as one empty
// part. zeile must not refer to an element of teile, since these are cleared first.
void Zeile_zerlegen(std::vector<QString>& teile, const QString& zeile, int trennzeichen, int& anzahl) {
  for (auto& t : teile) t.clear();
  anzahl = 0;
  const QChar trenner(static_cast<char16_t>(trennzeichen));
  const int platz = static_cast<int>(teile.size()) - 1;
  if (platz < 1) return;
  QString rest = zeile;
  for (;;) {
    const int p = rest.indexOf(trenner);
    ++anzahl;
    if (p < 0 || anzahl == platz) {
      // The last slot takes the rest when the line has more parts than slots.
      teile[anzahl] = rest;
      if (p >= 0) {
        // anzahl reports the parts of the line, not the slots filled, and may exceed the last
        // index. With three elements, "a;b;c" gives teile[1] = "a", teile[2] = "b;c" and anzahl =
        // 3.
        int weitere = anzahl;
        for (int q = p; q >= 0; q = rest.indexOf(trenner, q + 1)) ++weitere;
        anzahl = weitere;
      }
      return;
    }
    teile[anzahl] = rest.left(p);
    rest = rest.mid(p + 1);
  }
}

// Stops at the first rule broken, so at most one message appears. The order matters: the later
// steps cut the text at positions which the earlier ones have shown to exist.
bool Mailadresse_pruefen(const QString& adresse, bool meldungen) {
  auto nein = [&](const QString& text) {
    if (meldungen) Meldung(text, Kritisch);
    return false;
  };
  // Letters are tested on the typed characters: upper-casing the whole text first
  // would turn "ß" into "SS" (and a dotless "ı" into "I") and let them pass.
  const QString& a = adresse;
  auto buchstabe = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  // The refused character as the message shows it: upper case, unless that would
  // make it look like a permitted one.
  auto zeichen = [](QChar c) {
    const QChar g = c.toUpper();
    return QString(c.unicode() >= 128 && g.unicode() < 128 ? c : g);
  };
  auto ziffer = [](QChar c) { return c >= u'0' && c <= u'9'; };

  if (a.isEmpty()) return nein(QStringLiteral("Es wurde keine Mail-Adresse eingegeben."));
  if (a.contains(u' ')) return nein(QStringLiteral("In der Mail-Adresse dürfen sich keine Leezeichen befinden."));
  const int at = a.indexOf(u'@');
  if (at >= 0 && at == a.size() - 1)
    return nein(QStringLiteral("Nach dem '@'-Zeichen muss die Domain des Mailhosters folgen."));
  if (at == 0) return nein(QStringLiteral("Vor dem '@'-Zeichen muss der Postfachname stehen."));
  if (at < 0) return nein(QStringLiteral("In der Mail-Adresse muss sich ein '@'-Zeichen befinden."));
  if (a.indexOf(u'@', at + 1) >= 0)
    return nein(QStringLiteral("In der Mail-Adresse muss sich genau ein '@'-Zeichen befinden."));
  const QString domain = a.mid(at + 1);
  if (!domain.contains(u'.'))
    return nein(QStringLiteral("Nach dem '@'-Zeichen muss die Domain des Mailhosters folgen. "
                               "Diese muss mindestens einen Punkt emthalten"));
  {
    int vorher = domain.indexOf(u'.');
    for (int p = domain.indexOf(u'.', vorher + 1); p >= 0; p = domain.indexOf(u'.', p + 1)) {
      if (p == vorher + 1)
        return nein(QStringLiteral("In der Domainendung können Punkte vorkommen, Zwischen zwei "
                                   "Punkten muss aber jeweils mindestens ein Zeichen stehen."));
      vorher = p;
    }
  }
  // The domain is known to contain a dot, so the last dot of the whole address lies behind the '@'
  // and separates the ending from the host.
  const int letzterPunkt = a.lastIndexOf(u'.');
  if (letzterPunkt == at + 1)
    return nein(QStringLiteral("Nach dem '@'-Zeichen muss die Domain des Mailhosters folgen. "
                               "Diese muss aus mindestens einem Zeichen, gefolgt von einem Punkt "
                               "und der Domainendung bestehen."));
  if (a.size() - letzterPunkt - 1 < 2)
    return nein(QStringLiteral("Die Domainendung des Mailhosters muss mindestens aus zwei Zeichen bestehen."));
  const QString postfach = a.left(at);
  static const QString erlaubt = QStringLiteral(".!#$%&'*+-/=?^_`()|~");
  for (QChar c : postfach)
    if (!(ziffer(c) || buchstabe(c) || erlaubt.contains(c)))
      return nein(QStringLiteral("Unerlaubtes Zeichen in Mailbox-Namen: ") + zeichen(c));
  if (postfach.contains(QStringLiteral("..")))
    return nein(QStringLiteral("Unerlaubte Zeichenfolge in Mailbox-Namen: '..'"));
  if (postfach.startsWith(u'.') || postfach.endsWith(u'.'))
    return nein(QStringLiteral("Der Mailbox-Namen darf weder mit '.' beginnen noch aufhören."));
  // The host runs up to the last dot and may contain dots itself; hyphens and digits are allowed
  // here, while the ending after it takes letters only.
  const QString host = a.mid(at + 1, letzterPunkt - at - 1);
  for (QChar c : host)
    if (!(ziffer(c) || buchstabe(c) || c == u'-' || c == u'.'))
      return nein(QStringLiteral("Unerlaubtes Zeichen in Domain-Namen: ") + zeichen(c));
  if (host.startsWith(u'-') || host.endsWith(u'-'))
    return nein(QStringLiteral("Die Domain darf weder mit '-' beginnen noch aufhören."));
  for (QChar c : a.mid(letzterPunkt + 1))
    if (!buchstabe(c)) return nein(QStringLiteral("Unerlaubtes Zeichen in Domain-Namen: ") + zeichen(c));
  return true;
}

// Testing single UTF-16 units is enough, as all these characters lie below 0x10000.
bool Formatzeichen(char16_t c) {
  // The marks, embeddings, overrides and isolates of the bidirectional algorithm turn a
  // name or a letter around; the zero-width ones (space, joiners, word joiner, the byte
  // order mark) are unseen and become blanks where a text is written out.
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
         (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

// Control characters without a line or tab meaning, format characters, and the noncharacters
// 0xFFFE and 0xFFFF vanish with no blank in their place.
QString Steuerzeichen_entfernen(const QString& text, bool zeilen_behalten) {
  QString r;
  r.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // A valid surrogate pair is copied as a whole and both units are consumed; a lone half reaches
    // the last branch and is dropped.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      r += text[i];
      r += text[++i];
    } else if (zeilen_behalten && (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029)) {
      // CR LF counts as one line end, so "a\r\nb" keeps a single break. When lines are not kept,
      // the same text gets two blanks.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      r += u'\n';
    } else if (c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x2028 || c == 0x2029) {
      r += u' ';
    } else if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF &&
               !Formatzeichen(c)) {
      r += text[i];
    }
  }
  return r;
}

// Looks the name up only while G.Arbeitsplatz is empty, the environment variable taking precedence
// over the host name. Once set, later changes to the environment have no effect.
QString Rechnername() {
  if (G.Arbeitsplatz.isEmpty()) {
    G.Arbeitsplatz = qEnvironmentVariable("VELKARO_ARBEITSPLATZ");
    if (G.Arbeitsplatz.isEmpty()) G.Arbeitsplatz = QSysInfo::machineHostName();
    G.Arbeitsplatz.remove(u' ');
    G.Arbeitsplatz = G.Arbeitsplatz.left(255);
  }
  return G.Arbeitsplatz;
}

// Blocks the calling thread, polling every 20 ms. It counts changes of the clock's second, so the
// first one counted may be only partly waited. Zero or less returns at once.
void Warten_Sekunden(int sekunden) {
  const int start = QTime::currentTime().second();
  const int ziel = (start + sekunden) % 60;
  int vergangen = 0;
  int zuletzt = start;
  while (vergangen < sekunden) {
    QThread::msleep(20);
    const int jetzt = QTime::currentTime().second();
    if (jetzt != zuletzt) {
      // Adding 60 carries the difference over the minute: from 58 to 1 gives 3.
      vergangen += (jetzt - zuletzt + 60) % 60;
      zuletzt = jetzt;
    }
    if (jetzt == ziel && vergangen >= sekunden) break;
  }
}

// Removes separators only, so a leading '+' stays: "0123/45-67" becomes "01234567".
QString Telefon_bereinigen(QString text) {
  for (QChar c : {u'/', u' ', u'-', u'(', u')'}) text.remove(c);
  return text;
}

// Besides printable characters, code 8 (backspace) is accepted. 'ß' (223) is not in the list.
bool Zeichen_erlaubt(int code) {
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) return true;
  switch (code) {
  case 196:
  case 214:
  case 220:
  case 228:
  case 246:
  case 252: // Ä Ö Ü ä ö ü
  case 8:
  case ' ':
  case '_':
  case ',':
  case '.':
  case '&':
  case '-':
  case '/':
  case '+':
  case '*':
  case '$':
  case '%': return true;
  default: return false;
  }
}

// Adds every letter of the 16-bit range, 'ß' included. The range test must come before the cast,
// which would otherwise cut 0x10041 down to 'A'.
bool Inhaberzeichen_erlaubt(int code) {
  return Zeichen_erlaubt(code) || (code > 0 && code <= 0xFFFF && QChar(char16_t(code)).isLetter());
}

// Both kinds of slash count on every platform. Without any the result is -1, so that adding 1
// makes the name start at 0.
static int letzterTrenner(const QString& pfad) { return std::max(pfad.lastIndexOf(u'\\'), pfad.lastIndexOf(u'/')); }

// The last part counts as a file name only with a dot and at least five characters: "a.txt" is
// returned, "a.db" gives an empty string.
QString Dateiname_aus_Pfad(const QString& pfad) {
  const QString name = pfad.mid(letzterTrenner(pfad) + 1);
  return name.contains(u'.') && name.size() > 4 ? name : QString();
}

// Keeps the trailing separator, so folder plus name gives the path again. When no file name is
// recognised, the whole path is returned.
QString Verzeichnis_aus_Pfad(const QString& pfad) { return pfad.left(pfad.size() - Dateiname_aus_Pfad(pfad).size()); }

// Positions count from 1: "bc" in "abcabc" gives 5. Not found is -1, not 0, also when suche is
// empty or longer than text.
int Zeichen_letzte_Position(const QString& text, const QString& suche) {
  if (suche.isEmpty()) return -1;
  for (int p = text.size() - suche.size(); p >= 0; --p)
    if (QStringView(text).mid(p, suche.size()) == suche) return p + 1;
  return -1;
}

} // namespace velkaro

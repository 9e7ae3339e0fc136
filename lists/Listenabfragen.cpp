#include "lists/Listenabfragen.h"

#include "core/Datum.h"
#include "core/Global.h"
#include "core/Listenfueller.h"

namespace velkaro {

QString Like_Muster(const QString& text) {
  QString muster;
  muster.reserve(text.size() + 2);
  for (QChar c : text) {
    if (c == u'*') muster += u'%';
    else if (c == u'?') muster += u'_';
    else {
      if (c == u'%' || c == u'_' || c == u'\\') muster += u'\\';
      muster += c;
    }
  }
  return muster;
}

QString Suchmuster(const QString& text, bool volltext) {
  return (volltext ? QStringLiteral("%") : QString()) + Like_Muster(text) + u'%';
}

void Bedingung_wie(Bedingung& b, const QString& feld, const QString& text, bool volltext, int verknuepfung) {
  Bedingung_anhaengen(b, feld + QStringLiteral(" like ? escape '\\' "), verknuepfung, {Suchmuster(text, volltext)});
}

namespace {

bool personen(int art) {
  return art == Listenart::Teilnehmer || art == Listenart::Rueckstaende || art == Listenart::Ueberzahlungen;
}

// The field of a selection code, empty when the list has no such criterion.
QString Suchfeld(int art, int code) {
  const bool tln = personen(art);
  switch (code) {
  case 1: return tln ? QStringLiteral("[tln_name]") : QStringLiteral("[doz_name]");
  case 2: return tln ? QStringLiteral("[tln_vorname]") : QStringLiteral("[doz_vorname]");
  case 3: return tln ? QStringLiteral("[tln_ort]") : QStringLiteral("[doz_ort]");
  case 4: return tln ? QStringLiteral("[tln_plz]") : QStringLiteral("[doz_plz]");
  case 9: return tln ? QString() : QStringLiteral("[doz_ausbildung]");
  }
  return {};
}

QString Sortierteil(int art, int code, const QString& d) {
  const bool tln = personen(art);
  const QString p = tln ? QStringLiteral("tln") : QStringLiteral("doz");
  switch (code) {
  case 1: return QStringLiteral("[%1_name] %2, [%1_vorname] %2 ").arg(p, d);
  case 3: return QStringLiteral("[%1_ort] %2 ").arg(p, d);
  case 4: return QStringLiteral("[%1_plz] %2 ").arg(p, d);
  case 10: return tln ? QStringLiteral("[tln_geburtsdatum_def] %1 ").arg(d) : QString();
  case 11: return tln ? QString() : QStringLiteral("[doz_beginndatum_def] %1 ").arg(d);
  }
  return {};
}

void Selektion(Bedingung& b, const Listenwahl& w, int code, const QString& text, bool zweite) {
  if (code <= 0) return;
  if (code == 7) {
    // The payment type exists for the participant list's second selection only.
    if (w.art == Listenart::Teilnehmer && zweite)
      Bedingung_anhaengen(b, QStringLiteral("[tln_zahlungsart] = ? "), 1, {text.toInt()});
    return;
  }
  const QString feld = Suchfeld(w.art, code);
  if (!feld.isEmpty()) Bedingung_wie(b, feld, text, w.volltext, 1);
}

// The fields a person list prints, and no others: a long list reads no more than it shows.
QString Listenspalten(int art) {
  switch (art) {
  case Listenart::Teilnehmer:
    return QStringLiteral("select [tln_id], [tln_name], [tln_vorname], [tln_anrede], [tln_strasse], [tln_plz], "
                          "[tln_ort], [tln_geburtsdatum], [tln_intern_extern], [tln_telefon], [tln_telefon_gesch], "
                          "[tln_email] from [teilnehmer]");
  case Listenart::Dozenten:
    return QStringLiteral(
        "select [doz_id], [doz_name], [doz_vorname], [doz_strasse], [doz_plz], [doz_ort], "
        "[doz_beginndatum], [doz_ausbildung], [doz_telefon], [doz_telefax], [doz_email] from [dozent]");
  default:
    return QStringLiteral("select [tln_id], [tln_name], [tln_vorname], [tln_strasse], [tln_plz], [tln_ort], "
                          "[tln_intern_extern], [tln_telefon], [tln_mobil], [tln_saldo] from [teilnehmer]");
  }
}

} // namespace

Listenabfrage Listen_SQL_bilden(const Listenwahl& w) {
  const QString d = w.absteigend ? QStringLiteral("DESC") : QString();
  Bedingung b;
  Listenabfrage a;
  switch (w.art) {
  case Listenart::Teilnehmer:
  case Listenart::Dozenten:
  case Listenart::Rueckstaende:
  case Listenart::Ueberzahlungen: {
    if (w.art == Listenart::Rueckstaende) b.klausel = QStringLiteral(" where [tln_saldo] < 0 ");
    if (w.art == Listenart::Ueberzahlungen) b.klausel = QStringLiteral(" where [tln_saldo] > 0 ");
    Selektion(b, w, w.selektion1, w.suchtext1, false);
    Selektion(b, w, w.selektion2, w.suchtext2, true);
    QStringList teile;
    for (int code : {w.sortierung1, w.sortierung2}) {
      const QString teil = code > 0 ? Sortierteil(w.art, code, d) : QString();
      if (!teil.isEmpty()) teile << teil;
    }
    const QString ordnung = teile.isEmpty() ? QString()
                                            : QStringLiteral(" order by ") + teile.join(QStringLiteral(", "));
    a.sql = Listenspalten(w.art) + b.klausel + ordnung + u';';
    a.werte = b.werte;
    break;
  }
  case Listenart::Kursstruktur: {
    a.sql = QStringLiteral("select * from [kursart] where [art_zuordnung] = ? ");
    if (w.sortierung2 == 5 || w.sortierung2 == 6)
      a.sql += QStringLiteral("order by ") +
               (w.sortierung2 == 5 ? QStringLiteral("[art_bezeichnung] ") : QStringLiteral("[art_kürzel] ")) + d + u' ';
    a.sql += u';';
    break;
  }
  case Listenart::Offene_Sollstellungen: {
    Bedingung_anhaengen(b, QStringLiteral("[tna_sollstellung] = 0 "), 1);
    if (w.selektion1 == 12)
      Bedingung_anhaengen(b, QStringLiteral("[kur_beginndatum_def] <= ? "), 1, {Datum_in_Zahl(G.Tagesdatum)});
    a.sql = QStringLiteral("select [teilnahmen].*, [kurse].* from [teilnahmen] inner join [kurse] on "
                           "( [teilnahmen].[tna_kurs_id] = [kurse].[kur_id] )") +
            b.klausel +
            QStringLiteral(" order by [kur_beginndatum_def] %1, [kur_id] %1, [tna_teilnehmer_id] %1 ;").arg(d);
    a.werte = b.werte;
    break;
  }
  default: break;
  }
  return a;
}

QString Exportdateiname(int listenart) {
  QString praefix;
  switch (listenart) {
  case Listenart::Teilnehmer: praefix = QStringLiteral("Teilnehmer_"); break;
  case Listenart::Dozenten: praefix = QStringLiteral("Dozentem_"); break;
  case Listenart::Kursstruktur: praefix = QStringLiteral("Kursklassen_"); break;
  case Listenart::Rueckstaende: praefix = QStringLiteral("Rueckstand_"); break;
  case Listenart::Ueberzahlungen: praefix = QStringLiteral("Ueberzahlung_"); break;
  case Listenart::Offene_Sollstellungen: praefix = QStringLiteral("offenSoll_"); break;
  }
  const QString& t = G.Tagesdatum;
  return praefix + t.mid(6, 4) + t.mid(3, 2) + t.left(2) + QStringLiteral(".dat");
}

} // namespace velkaro

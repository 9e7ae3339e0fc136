#!/usr/bin/python3
"""Cases for the IBAN, BIC and creditor-identifier checks, judged by python-stdnum.

Prints one case a line: kind, text, expected verdict (1 valid, 0 invalid), note;
separated by TAB. Kinds: laenge (country, length of its IBANs), iban, bic, glaeubiger.
The verdicts come from stdnum; where stdnum knows no national check digits of a
country that gives all its accounts one rule (France and Monaco, Italy and San
Marino, Portugal), the rule written out below is applied on top, and the registry's
own example IBANs that ktoblzcheck ships are among the cases.
"""
import random
import re
import sys

try:
    from stdnum import bic, iban, numdb
    from stdnum.be import iban as be_iban
    from stdnum.es import ccc
    from stdnum.eu import at_02
    from stdnum.no import kontonr
except ImportError:
    sys.exit(77)

zufall = random.Random(48)
ZIFFERN = '0123456789'
GROSS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'
ALNUM = ZIFFERN + GROSS


def ausgeben(art, text, gueltig, notiz):
    print('%s\t%s\t%d\t%s' % (art, text, 1 if gueltig else 0, notiz))


# ---- the registry as stdnum holds it ----
laender = {}
for zeile in open(numdb.__file__.replace('numdb.py', 'iban.dat'), encoding='utf-8'):
    treffer = re.match(r'^([A-Z]{2}) .*bban="([^"]*)"', zeile)
    if treffer:
        laender[treffer.group(1)] = [(int(n), a) for n, a in re.findall(r'(\d+)!([nac])', treffer.group(2))]


def wert(c):
    return int(c, 36)


def rib_gueltig(b):
    z = ''.join(c if c.isdigit() else '12345678912345678923456789'[ord(c) - 65] for c in b)
    return (89 * int(z[0:5]) + 15 * int(z[5:10]) + 3 * int(z[10:21]) + int(z[21:23])) % 97 == 0


UNGERADE = [1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23]


def cin(b):
    s = 0
    for i, c in enumerate(b[1:]):
        v = int(c) if c.isdigit() else ord(c) - 65
        s += UNGERADE[v] if i % 2 == 0 else v
    return GROSS[s % 26]


def national_zusatz(land, b):
    """The rules stdnum does not check."""
    if land in ('FR', 'MC'):
        return rib_gueltig(b)
    if land in ('IT', 'SM'):
        return cin(b) == b[0]
    if land == 'PT':
        return 98 - int(b[:19]) * 100 % 97 == int(b[19:])
    return True


def urteil(text):
    x = iban.compact(text)
    if x[:2] == 'BE':
        # stdnum also wants the bank in its own list of Belgian banks; a bank list is
        # not the check digits' business.
        ok = iban.is_valid(x, check_country=False) and len(x) == 16 and x[4:].isdigit() and \
            x[-2:] == be_iban._calc_check_digits(x[4:-2])
    else:
        ok = iban.is_valid(x)
    return ok and national_zusatz(x[:2], x[4:])


def mit_pruefziffern(land, b):
    return land + iban.calc_check_digits(land + '00' + b) + b


def zufallsbban(land):
    teile = []
    for n, art in laender[land]:
        vorrat = ZIFFERN if art == 'n' else GROSS if art == 'a' else ALNUM
        teile.append(''.join(zufall.choice(vorrat) for _ in range(n)))
    b = ''.join(teile)
    # The national check digits, where the country has them.
    if land == 'BE':
        b = b[:10] + be_iban._calc_check_digits(b[:10])
    elif land == 'ES':
        b = b[:8] + ccc.calc_check_digits(b[:8] + '00' + b[10:]) + b[10:]
    elif land == 'NO':
        k = kontonr._calc_check_digit(b[:10])
        if len(k) > 1 or b.startswith('0000'):
            return zufallsbban(land)
        b = b[:10] + k
    elif land == 'ME':
        b = b[:16] + '%02d' % (98 - int(b[:16]) * 100 % 97)
    elif land in ('FR', 'MC'):
        z = ''.join(c if c.isdigit() else '12345678912345678923456789'[ord(c) - 65] for c in b[:21])
        b = b[:21] + '%02d' % (97 - (89 * int(z[0:5]) + 15 * int(z[5:10]) + 3 * int(z[10:21])) % 97)
    elif land in ('IT', 'SM'):
        b = cin(b) + b[1:]
    elif land == 'PT':
        b = b[:19] + '%02d' % (98 - int(b[:19]) * 100 % 97)
    return b


def art_an(land, stelle):
    i = 0
    for n, art in laender[land]:
        if stelle < i + n:
            return art
        i += n
    return None


def gruppiert(x):
    return ' '.join(x[i:i + 4] for i in range(0, len(x), 4))


for land in sorted(laender):
    ausgeben('laenge', land, True, str(4 + sum(n for n, _ in laender[land])))
    for runde in range(6):
        b = zufallsbban(land)
        x = mit_pruefziffern(land, b)
        assert urteil(x), x
        ausgeben('iban', x, True, 'gültig')
        if runde == 0:
            ausgeben('iban', gruppiert(x).lower(), urteil(gruppiert(x).lower()), 'formatiert')
            ausgeben('iban', gruppiert(x), urteil(gruppiert(x)), 'in Gruppen')
            ausgeben('iban', mit_pruefziffern(land, b + '0'), urteil(mit_pruefziffern(land, b + '0')), 'zu lang')
            ausgeben('iban', mit_pruefziffern(land, b[:-1]), urteil(mit_pruefziffern(land, b[:-1])), 'zu kurz')
        # One character changed: as typed (the IBAN's check digits catch it), and with
        # check digits made to fit (only the structure or the national digits can).
        stelle = zufall.randrange(len(b))
        c = b[stelle]
        vorrat = ZIFFERN if c.isdigit() else GROSS
        neu = zufall.choice([v for v in vorrat if v != c])
        geaendert = b[:stelle] + neu + b[stelle + 1:]
        y = land + x[2:4] + geaendert
        ausgeben('iban', y, urteil(y), 'ein Zeichen geändert')
        y = mit_pruefziffern(land, geaendert)
        ausgeben('iban', y, urteil(y), 'ein Zeichen geändert, Prüfziffern passend')
        # A letter in a digit place, a digit in a letter place.
        for soll, fremd in (('n', GROSS), ('a', ZIFFERN)):
            stellen = [i for i in range(len(b)) if art_an(land, i) == soll]
            if stellen:
                i = zufall.choice(stellen)
                y = mit_pruefziffern(land, b[:i] + zufall.choice(fremd) + b[i + 1:])
                ausgeben('iban', y, urteil(y), 'Buchstabe statt Ziffer' if soll == 'n' else 'Ziffer statt Buchstabe')

# The registry's examples as ktoblzcheck ships them.
try:
    for zeile in open('/usr/share/ktoblzcheck/ibandata.txt', encoding='latin-1'):
        treffer = re.match(r'^([A-Z]{2}) .*#([A-Z]{2}\d\d[ 0-9A-Z]+)$', zeile.strip())
        if treffer and treffer.group(1) in laender:
            text = treffer.group(2).strip()
            ausgeben('iban', text, urteil(text), 'Beispiel des Registers')
except OSError:
    pass

# ---- BIC ----
for land in sorted(laender):
    for runde in range(3):
        bank = ''.join(zufall.choice(GROSS) for _ in range(4))
        ort = ''.join(zufall.choice(ALNUM) for _ in range(2))
        filiale = ''.join(zufall.choice(ALNUM) for _ in range(3))
        for text, notiz in ((bank + land + ort, '8 Zeichen'), (bank + land + ort + filiale, '11 Zeichen'),
                            ((bank + land + ort + filiale).lower(), 'klein'),
                            (bank + ' ' + land + ort + ' ' + filiale, 'mit Leerzeichen'),
                            (bank[:3] + '7' + land + ort + filiale, 'Ziffer in der Bank'),
                            (bank + land[0] + '1' + ort + filiale, 'Ziffer im Land'),
                            (bank + land + ort[0], '7 Zeichen'), (bank + land + ort + filiale[0], '9 Zeichen'),
                            (bank + land + ort + filiale[:2], '10 Zeichen'),
                            (bank + land + ort + filiale + 'X', '12 Zeichen'),
                            (bank + land + ort + filiale[:2] + '_', 'Sonderzeichen')):
            ausgeben('bic', text, bic.is_valid(text), notiz)

# ---- creditor identifier ----
OHNE_M = ALNUM.replace('M', '')  # stdnum drops a small m as a separator
for land in sorted(laender):
    for runde in range(3):
        if land == 'DE':
            national = ''.join(zufall.choice(ZIFFERN) for _ in range(11))
        else:
            national = ''.join(zufall.choice(OHNE_M) for _ in range(zufall.randint(1, 28)))
        geschaeft = zufall.choice(['ZZZ', 'ABC', '001'])
        x = land + at_02.calc_check_digits(land + '00' + geschaeft + national) + geschaeft + national
        assert at_02.is_valid(x), x
        formen = [(x, 'gültig'), (gruppiert(x), 'in Gruppen')]
        if 'M' not in x:  # the country codes with an M
            formen.append((x.lower(), 'klein'))
        formen += [(x[:4] + '-' + x[4:7] + '-' + x[7:], 'mit Bindestrichen'),
                   (x[:4] + '/' + x[4:7] + '.' + x[7:], 'mit Schrägstrich und Punkt'),
                   ('(' + x[:4] + ') ' + x[4:7] + ":" + x[7:] + "'", 'mit Klammern'),
                   (x[:4] + 'XYZ' + x[7:], 'andere Geschäftskennung'),
                   (x + '_', 'Sonderzeichen')]
        stelle = zufall.choice([i for i in range(len(x)) if i < 2 or i >= 7] + [2, 3])
        c = x[stelle]
        neu = zufall.choice([v for v in (ZIFFERN if c.isdigit() else GROSS.replace('M', '')) if v != c])
        formen.append((x[:stelle] + neu + x[stelle + 1:], 'ein Zeichen geändert'))
        for text, notiz in formen:
            ausgeben('glaeubiger', text, at_02.is_valid(text), notiz)

/*
 * Translates Portuguese number words into Spanish by running a fixed table of replacements over a
 * text, in table order. TraduzirEspanhol first gives every line a CR LF ending. For each table row
 * it upper-cases copies of the text and the pattern, so matches are found without regard to case,
 * then copies the original text around each hit with the row's replacement and normalises the line
 * ends again. The last step trims blanks and control characters at both ends. Each row sees what
 * the rows before it produced, so a later row can act on an earlier replacement.
 */
#include "modelo/espanhol.h"

#include <array>

namespace ravelo::modelo {

namespace {

// One row of the table: every case-insensitive occurrence of de becomes para, written exactly as
// para gives it.
struct Troca {
    const char16_t *de;
    const char16_t *para;
};

// Order matters: a row scans the text the earlier rows left behind.
constexpr std::array<Troca, 54> kTrocas{{
    {u"Milhoes", u"Millones"},
    {u"Milhões", u"Millones"},
    {u"Milhao", u"Millon"},
    {u" Hum ", u" Uno "},
    {u" Um ", u" Uno "},
    {u" Dois ", u" Dos "},
    {u" tres ", u" Tres "},
    {u" quatro ", u" Cuatro "},
    {u" cinco ", u" Cinco "},
    {u" seis ", u" Seis "},
    {u" oito ", u" Ocho "},
    {u" sete ", u" Siete "},
    {u" nove ", u" Nueve "},
    {u" dez ", u" Diez "},
    {u" cem ", u" Ciento "},
    {u" dez ", u" diez "},
    {u" onze ", u" once "},
    {u" vinte ", u" veinte "},
    {u" trinta ", u" treinta "},
    {u" quarenta ", u" cuarenta "},
    {u" cinquenta ", u" cincuenta "},
    {u" sessenta ", u" sesenta "},
    {u" setenta ", u" setenta "},
    {u" oitenta ", u" ochenta "},
    {u" noventa ", u" noventa "},
    {u" e ", u" y "},
    {u" duzentos ", u" doscientos "},
    {u" trezentos ", u" trescientos "},
    {u" quatrocentos ", u" cuatrocientos "},
    {u" quinhentos ", u" quinientos "},
    {u" seiscentos ", u" seiscientos "},
    {u" setecentos ", u" setecientos "},
    {u" oitocentos ", u" ochocientos "},
    {u" novecentos ", u" novecientos "},
    {u" Cento ", u" Ciento "},
    {u"Um ", u" Un "},
    {u"dois ", u" Dos "},
    {u"sete ", u" Siete "},
    {u"quatro ", u" Cuatro "},
    {u"cinco ", u" Cinco "},
    {u"seis ", u" Seis "},
    {u"oito ", u" Ocho "},
    {u"nove ", u" Nueve "},
    {u"dez ", u" Diez "},
    {u"duzentos ", u" doscientos "},
    {u"trezentos ", u" trescientos "},
    {u"quatrocentos ", u" cuatrocientos "},
    {u"quinhentos ", u" quinientos "},
    {u"seiscentos ", u" seiscientos "},
    {u"setecentos ", u" setecientos "},
    {u"oitocentos ", u" ochocientos "},
    {u"novecentos ", u" novecientos "},
    {u"Cento ", u" Ciento "},
    {u"Onze ", u" Once "},
}};

// Upper case one code unit at a time, so positions in the copy are positions
// in the original (a whole-string conversion may change the length).
QString maiusculas(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        // Surrogate halves are left as they are, so characters outside the basic plane keep their
        // case.
        if (!c.isSurrogate())
            c = c.toUpper();
    }
    return r;
}

// Cut at the first NUL, then every line (CR LF, lone CR or lone LF) ends in CR LF.
QString normalizaLinhas(const QString &texto)
{
    // Anything after a NUL is dropped before splitting; for example "a\rb\nc" becomes
    // "a\r\nb\r\nc\r\n", and an empty text stays empty.
    const qsizetype nul = texto.indexOf(QChar(0));
    const QString s = nul < 0 ? texto : texto.left(nul);
    QString r;
    r.reserve(s.size() + 2);
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        r += QStringView(s).mid(inicio, i - inicio);
        r += u"\r\n";
        // A CR directly followed by an LF is one line end, not two.
        if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n')
            ++i;
        inicio = i + 1;
    }
    // A last line without an ending still gets CR LF.
    if (inicio < s.size()) {
        r += QStringView(s).mid(inicio);
        r += u"\r\n";
    }
    return r;
}

// Every occurrence, left to right, without overlap and without rescanning
// what was put in.
QString trocaTodas(const QString &texto, const QString &de, const QString &para)
{
    const QString alvo = maiusculas(texto);
    const QString padrao = maiusculas(de);
    QString r;
    qsizetype pos = 0;
    for (;;) {
        // The search runs in the upper-cased copy from pos, which is past the last replacement.
        // Example: trocaTodas(" um um ", " Um ", " Uno ") finds the hit at 0, continues at 4,
        // misses the overlapping " UM " at 3, and gives " Uno um ".
        const qsizetype achou = alvo.indexOf(padrao, pos, Qt::CaseSensitive);
        if (achou < 0)
            break;
        r += QStringView(texto).mid(pos, achou - pos);
        r += para;
        pos = achou + padrao.size();
    }
    // With no hit the text comes back as it was.
    if (pos == 0)
        return texto;
    r += QStringView(texto).mid(pos);
    return r;
}

QString aparaControles(const QString &s)
{
    qsizetype ini = 0;
    qsizetype fim = s.size();
    // Code units up to 32 are trimmed: the space and the control characters, including the CR LF
    // left by the last line.
    while (ini < fim && s.at(ini).unicode() <= 32)
        ++ini;
    while (fim > ini && s.at(fim - 1).unicode() <= 32)
        --fim;
    return s.mid(ini, fim - ini);
}

} // namespace

QString TraduzirEspanhol(const QString &Texto)
{
    QString texto = normalizaLinhas(Texto);
    for (const Troca &t : kTrocas) {
        texto = trocaTodas(texto, QString::fromUtf16(t.de), QString::fromUtf16(t.para));
        texto = normalizaLinhas(texto);
    }
    return aparaControles(texto);
}

} // namespace ravelo::modelo

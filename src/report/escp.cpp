/*
 * Chooses a printer family from the printer's name and turns finished pages into an ESC/P byte
 * stream. paraEscP groups each page's texts by line and advances with CR LF. It sorts a line's
 * texts by their start position. For each text it sends an absolute horizontal position, the full
 * style set by estilo, and the text reduced to Latin-1. Pitches come from pitchDe, the same
 * function painting uses, so text positions on paper follow the same column grid as the preview.
 */
#include "report/escp.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ravelo::report {

namespace {

// A family and up to ten keywords; unused keyword slots are null and skipped by the search.
struct Mapa {
    Modelo familia;
    const char *palavras[10];
};

// Rima and Daruma printers take Epson text; PCL and roll printers are left to
// their system drivers.
const Mapa mapeamento[] = {
    {Modelo::Grafico, {"GRAFICO", "HP", "DESKJET", "LASERJET", "INKJET", "STYLUS", "EPL", "USB"}},
    {Modelo::Epson,
     {"EPSON", "GENERIC", "TEXT", "LX-300", "LX-810", "FX-2170", "FX-1170", "LQ-1170", "LQ-2170", "OKIDATA"}},
    {Modelo::Rima, {"RIMA", "EMILIA"}},
    {Modelo::HP, {"PCL"}},
    {Modelo::Daruma, {"DR700"}},
    {Modelo::Bobina, {"DARUMA", "SIGTRON", "SWEDA", "BEMATECH"}},
};

constexpr char ESC = 0x1b;

// ESC followed by the command's bytes.
QByteArray esc(std::initializer_list<char> bytes)
{
    QByteArray out(1, ESC);
    for (char b : bytes)
        out += b;
    return out;
}

// Every text sends all style commands, so nothing carries over from the text before it. The
// expanded bit is stripped before choosing the pitch because ESC W doubles the width on its own.
// Example: comp17 gives 17.14 cpi, so ESC P then SI.
void estilo(QByteArray &out, Fonte fonte, const Configuracao &cfg)
{
    const double cpi = pitchDe(fonte & ~Fonte(expandido), cfg.cpiPadrao);
    out += char(0x12); // condensed off
    // Thresholds sit between the supported pitches: 20, 17.14, 15, 12 and 10 cpi. Example: 15
    // selects ESC g, 12 selects ESC M, and 10 selects ESC P.
    if (cpi >= 19.5)
        out += esc({'M'}) + char(0x0f); // elite condensed: 20 cpi
    else if (cpi >= 17.0)
        out += esc({'P'}) + char(0x0f); // pica condensed: 17.14 cpi
    else if (cpi >= 14.5)
        out += esc({'g'});
    else if (cpi >= 11.5)
        out += esc({'M'});
    else
        out += esc({'P'});
    out += esc({(fonte & negrito) ? 'E' : 'F'});
    out += esc({(fonte & italico) ? '4' : '5'});
    // ESC - and ESC W take a one-byte argument of 0 or 1.
    out += esc({'-', char((fonte & sublinhado) ? 1 : 0)});
    out += esc({'W', char((fonte & expandido) ? 1 : 0)});
}

// Only printable ASCII and 0xA0 to 0xFF pass through, so no control byte from a text reaches the
// printer as a command.
QByteArray textoLatin1(const QString &texto)
{
    QByteArray out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        out += (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xff) ? char(u) : '?';
    }
    return out;
}

} // namespace

// Rows are tried in table order and each row's keywords in order. Example: "GENERIC TEXT USB"
// contains "USB" from the first row, so it prints graphically despite the later keywords.
Modelo familiaDaImpressora(const QString &nomeImpressora)
{
    const QString nome = nomeImpressora.toUpper();
    for (const Mapa &m : mapeamento)
        for (const char *p : m.palavras)
            if (p && nome.contains(QLatin1String(p)))
                return m.familia;
    return Modelo::Grafico;
}

// Personalizado prints as text although no keyword in the table selects it.
bool imprimeComoTexto(Modelo familia)
{
    return familia == Modelo::Epson || familia == Modelo::Rima || familia == Modelo::Daruma ||
           familia == Modelo::Personalizado;
}

QByteArray paraEscP(const QVector<Pagina> &paginas, const Configuracao &cfg)
{
    // Horizontal positions in 1/60 inch, the unit of ESC $.
    const double unidadesColuna = 60.0 / cfg.cpiPadrao;
    QByteArray out;
    out += esc({'@'});                   // reset
    out += esc({'0'});                   // 1/8-inch lines
    // Sets the form length, so the form feed after each page advances exactly cfg.linhas lines.
    out += esc({'C', char(cfg.linhas)}); // page length in lines
    for (const Pagina &pagina : paginas) {
        // The std::map orders lines ascending, so output runs top to bottom. Empty texts and lines
        // outside 1..cfg.linhas are dropped.
        std::map<int, QVector<const Trecho *>> porLinha;
        for (const Trecho &t : pagina.trechos)
            if (t.linha >= 1 && t.linha <= cfg.linhas && !t.texto.isEmpty())
                porLinha[t.linha].append(&t);
        int linhaAtual = 1;
        for (auto &[numero, trechos] : porLinha) {
            for (; linhaAtual < numero; ++linhaAtual)
                out += "\r\n";
            // Same placement as the preview, in 1/60 inch and clamped at 0. Example: at 10 cpi,
            // right-aligned at anchor 20, a 5-character normal text is 30 wide and starts at 120 -
            // 30 = 90.
            auto inicio = [&](const Trecho *t) {
                const double largura = double(t->texto.size()) * 60.0 / pitchDe(t->fonte, cfg.cpiPadrao);
                double x = (t->ancora - 1) * unidadesColuna;
                if (t->alinhamento == Alinhamento::Direita)
                    x = t->ancora * unidadesColuna - largura;
                else if (t->alinhamento == Alinhamento::Centro)
                    x = (t->ancora - 0.5) * unidadesColuna - largura / 2.0;
                return std::max(0, int(std::lround(x)));
            };
            // A stable sort keeps the order of insertion for texts that start at the same place.
            std::stable_sort(trechos.begin(), trechos.end(),
                             [&](const Trecho *a, const Trecho *b) { return inicio(a) < inicio(b); });
            for (const Trecho *t : trechos) {
                const int x = inicio(t);
                // ESC $ nL nH is an absolute position from the left margin, low byte first.
                out += ESC;
                out += '$';
                out += char(x & 0xff);
                out += char((x >> 8) & 0xff);
                estilo(out, t->fonte, cfg);
                out += textoLatin1(t->texto);
            }
        }
        out += "\r\x0c";
    }
    // Restores the default style, so text sent after the report prints in it.
    estilo(out, cfg.fonteEstiloPadrao, cfg);
    return out;
}

} // namespace ravelo::report

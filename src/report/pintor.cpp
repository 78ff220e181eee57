/*
 * Paints pages onto any QPainter device, such as the preview or a PDF, on a grid of columns and
 * lines fitted into the sheet's margins. folhaPara computes the printable area in device pixels
 * and an optional shrink factor. pintarPagina switches the painter into 1/720-inch units through
 * aplicaFolha. It then draws each text at the left edge from posicaoHorizontal in a font from
 * fonteDe. retanguloDo repeats that arithmetic without a painter to give a text's rectangle in
 * device pixels. exportarPdf runs the chain for A4 at 600 dpi.
 */
#include "report/pintor.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace ravelo::report {

namespace {

// Painting works in tenths of a point (1/720 inch), so pitches and line
// heights come out as whole numbers: 12 cpi is a 100-unit font and 60-unit
// columns, 8 lines per inch a 90-unit line.
constexpr double unidadesPorPolegada = 720.0;
constexpr double mmPorPolegada = 25.4;

// Example: 10 cpi gives 72 units per column.
double larguraColuna(const Configuracao &cfg)
{
    return unidadesPorPolegada / cfg.cpiPadrao;
}
double alturaLinha(const Configuracao &cfg)
{
    // cfg.lpp is lines per inch here. Example: 6 lines per inch gives 120 units.
    return unidadesPorPolegada / cfg.lpp;
}

// A monospaced face at the pitch of the style; letter spacing makes the
// advance exact whatever the installed face measures.
QFont fonteDe(Fonte fonte, const Configuracao &cfg)
{
    // The size comes from the unexpanded pitch; stretch 200 doubles the width for expanded text.
    const double cpi = pitchDe(fonte & ~Fonte(expandido), cfg.cpiPadrao);
    QFont f(cfg.fonteGrafica);
    f.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    f.setFixedPitch(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    // This works out to 1200 / cpi. Example: 10 cpi gives a 120-unit face.
    f.setPixelSize(int(std::lround(unidadesPorPolegada * 10.0 / 6.0 / cpi)));
    f.setBold(fonte & negrito);
    f.setItalic(fonte & italico);
    f.setUnderline(fonte & sublinhado);
    if (fonte & expandido)
        f.setStretch(200);
    // The target advance includes expansion. Example: expanded at 10 cpi is 5 cpi, so 144 units
    // per character, and the spacing adds whatever the face measures short.
    const double alvo = unidadesPorPolegada / pitchDe(fonte, cfg.cpiPadrao);
    const double medido = QFontMetricsF(f).horizontalAdvance(QLatin1Char('M'));
    f.setLetterSpacing(QFont::AbsoluteSpacing, alvo - medido);
    return f;
}

// Left edge and width of a text in painting units.
std::pair<double, double> posicaoHorizontal(const Trecho &t, const Configuracao &cfg)
{
    const double col = larguraColuna(cfg);
    // The width uses the text's own pitch, while the anchor uses the default column width.
    const double largura = double(t.texto.size()) * unidadesPorPolegada / pitchDe(t.fonte, cfg.cpiPadrao);
    double x = 0;
    switch (t.alinhamento) {
    case Alinhamento::Esquerda:
        x = (t.ancora - 1) * col;
        break;
    case Alinhamento::Direita:
        x = t.ancora * col - largura;
        break;
    case Alinhamento::Centro:
        x = (t.ancora - 0.5) * col - largura / 2.0;
        break;
    }
    // Only the left edge is clamped at 0; the width stays, so a clamped right-aligned text extends
    // past its anchor.
    return {std::max(0.0, x), largura};
}

// The order matters: the translation is in device pixels, then the scale turns units into pixels.
// Example: 600 dpi at scale 1 gives 600/720 pixels per unit.
void aplicaFolha(QPainter &p, const Folha &folha)
{
    p.translate(folha.area.topLeft());
    p.scale(folha.escala * folha.dpiX / unidadesPorPolegada, folha.escala * folha.dpiY / unidadesPorPolegada);
}

} // namespace

Folha folhaPara(const Configuracao &cfg, const QRectF &papelPx, double dpiX, double dpiY)
{
    // Pixels per millimetre on each axis, used to turn the configured margins into pixels.
    const double mmX = dpiX / mmPorPolegada, mmY = dpiY / mmPorPolegada;
    Folha f;
    f.dpiX = dpiX;
    f.dpiY = dpiY;
    f.area = papelPx.adjusted(cfg.margemEsquerda * mmX, cfg.margemSuperior * mmY, -cfg.margemDireita * mmX,
                              -cfg.margemInferior * mmY);
    // The designed page in pixels. Example: 80 columns at 10 cpi are 8 inches, so 4800 pixels at
    // 600 dpi.
    const double larguraPx = cfg.colunas / cfg.cpiPadrao * dpiX;
    const double alturaPx = double(cfg.linhas) / cfg.lpp * dpiY;
    // The scale never exceeds 1, so the page only shrinks. Without reduzParaCaber it stays 1 and
    // can run past the area.
    if (cfg.reduzParaCaber)
        f.escala = std::min({1.0, f.area.width() / larguraPx, f.area.height() / alturaPx});
    return f;
}

QRectF retanguloDo(const Trecho &t, const Configuracao &cfg, const Folha &folha)
{
    const auto [x, largura] = posicaoHorizontal(t, cfg);
    // k turns units into inches at the sheet's scale; multiplying by dpi then gives pixels,
    // matching aplicaFolha.
    const double k = folha.escala / unidadesPorPolegada;
    const double y = (t.linha - 1) * alturaLinha(cfg);
    return QRectF(folha.area.left() + x * k * folha.dpiX, folha.area.top() + y * k * folha.dpiY,
                  largura * k * folha.dpiX, alturaLinha(cfg) * k * folha.dpiY);
}

void pintarPagina(QPainter &p, const Pagina &pagina, const Configuracao &cfg, const Folha &folha,
                  int destaque)
{
    p.save();
    aplicaFolha(p, folha);
    const double h = alturaLinha(cfg);
    // The highlight is filled before any text, so the text is drawn over it; an index out of range
    // draws none.
    if (destaque >= 0 && destaque < pagina.trechos.size()) {
        const Trecho &t = pagina.trechos.at(destaque);
        const auto [x, largura] = posicaoHorizontal(t, cfg);
        p.fillRect(QRectF(x, (t.linha - 1) * h, largura, h), QColor(255, 230, 0));
    }
    p.setPen(Qt::black);
    // Starts as all bits set, so the first text normally sets a font. Afterwards the font is
    // rebuilt only when the style changes.
    Fonte atual = ~Fonte(0);
    for (const Trecho &t : pagina.trechos) {
        if (t.fonte != atual) {
            p.setFont(fonteDe(t.fonte, cfg));
            atual = t.fonte;
        }
        const double x = posicaoHorizontal(t, cfg).first;
        // Baseline about four fifths down the line.
        p.drawText(QPointF(x, (t.linha - 1) * h + h * 0.8), t.texto);
    }
    p.restore();
}

bool exportarPdf(const QVector<Pagina> &paginas, const Configuracao &cfg, const QString &arquivo,
                 QString *erro)
{
    // The file is opened first so an open failure reports QFile's own error text.
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        if (erro)
            *erro = f.errorString();
        return false;
    }
    QPdfWriter pdf(&f);
    pdf.setTitle(cfg.titulo);
    pdf.setCreator(QStringLiteral("Ravelo"));
    // The page has no margins of its own; the configured margins are applied by folhaPara.
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&pdf)) {
        if (erro)
            *erro = QStringLiteral("não foi possível começar o PDF");
        return false;
    }
    const QRectF papel(0, 0, pdf.width(), pdf.height());
    const Folha folha = folhaPara(cfg, papel, pdf.resolution(), pdf.resolution());
    for (int i = 0; i < paginas.size(); ++i) {
        // A new page before each page except the first, since the writer starts with one page.
        if (i > 0)
            pdf.newPage();
        pintarPagina(p, paginas.at(i), cfg, folha);
    }
    // Ending the painter before closing the file flushes the PDF, so the write error check below
    // covers all output.
    p.end();
    f.close();
    if (f.error() != QFileDevice::NoError) {
        if (erro)
            *erro = f.errorString();
        return false;
    }
    return true;
}

} // namespace ravelo::report

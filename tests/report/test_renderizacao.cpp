/*
 * Checks the out-of-stock report of the demo order 1040 in each form it leaves the program. It is
 * exported to PDF and read back with pdftotext, turned into an ESC/P byte stream for dot-matrix
 * printers, and saved to and read from a report file. The fixture loads the demo data and builds
 * the one-page report in SetUp, so every test starts from rd.paginas() and rd.config(). A separate
 * test maps printer names to printer families.
 */
#include "core/errors.h"
#include "db/query.h"
#include "report/arquivo.h"
#include "report/escp.h"
#include "report/pintor.h"
#include "report/relatoriosemestoque.h"
#include "support/dbfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ravelo;
using namespace ravelo::report;
using ravelo::test::DbTest;

namespace {

// The demo shop's order 1040: three items short, one exactly covered.
class DemoRelatorioTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        loadDemo();
        configuraRDprint4(rd);
        Query qryVer(conn());
        // The list's current order is the same 1040, with a customer name whose accent the report
        // drops.
        RelatorioSemEstoque(qryVer, rd, QStringLiteral("1040"),
                            {QStringLiteral("1040"), QStringLiteral("SUPERMERCADO ÁGUIA")});
        ASSERT_EQ(rd.paginas().size(), 1);
    }

    TRDprint rd;
    QTemporaryDir dir;
};

// Runs pdftotext with -layout and "-" so the text comes on standard output, then splits it into
// lines; a run over 30 s or a non-zero exit fails the test through its expectations.
QStringList pdfComoTexto(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// Index of the first line containing texto, or -1 when none does.
int linhaCom(const QStringList &linhas, const QString &texto)
{
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas.at(i).contains(texto))
            return i;
    return -1;
}

struct Palavra {
    double xMin, xMax, yMin;
    QString texto;
};

// Words of page 1 with their boxes, in points.
QVector<Palavra> palavrasDoPdf(const QString &pdf)
{
    QProcess p;
    // -bbox writes every word with its box, and -l 1 stops after page 1.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    // The attributes come as xMin, yMin, xMax, yMax; yMax is matched but not captured, so groups 1
    // to 4 are xMin, yMin, xMax and the word.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re"));
    QVector<Palavra> out;
    auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        // Palavra holds xMin, xMax, yMin, hence captures 1, 3, 2.
        out.append(
            {m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(), m.captured(4)});
    }
    return out;
}

TEST_F(DemoRelatorioTest, PdfHoldsEveryHeaderAndRowTextAtItsColumn)
{
    const QString arquivo = dir.filePath(QStringLiteral("falta.pdf"));
    QString erro;
    ASSERT_TRUE(exportarPdf(rd.paginas(), rd.config(), arquivo, &erro)) << erro.toStdString();

    const QStringList texto = pdfComoTexto(arquivo);
    for (const char *t :
         {"RELATORIO DE FALTA DE ESTOQUE", "PAGINA 1 de 1", "PEDIDO.: 1040", "CLIENTE: SUPERMERCADO AGUIA",
          "CODIGO", "FEIJAO CARIOCA 1KG", "ACUCAR REFINADO 1KG", "OLEO DE SOJA 900ML"})
        EXPECT_GE(linhaCom(texto, QString::fromLatin1(t)), 0) << t;
    // Items whose stock covers the order must not appear.
    EXPECT_EQ(linhaCom(texto, QStringLiteral("CAFE TORRADO")), -1);
    EXPECT_EQ(linhaCom(texto, QStringLiteral("ARROZ")), -1);
    const QString feijao = texto.at(linhaCom(texto, QStringLiteral("FEIJAO")));
    // Code 2, ordered 5, in stock 4, short 1.
    EXPECT_EQ(feijao.simplified(), QStringLiteral("2 FEIJAO CARIOCA 1KG 5 4 1"));

    // Each text starts and ends where its columns put it on A4 in points.
    const QVector<Palavra> palavras = palavrasDoPdf(arquivo);
    // A4 in points at 72 dpi both ways, so the rectangles from retanguloDo are in the same points
    // pdftotext reports.
    const Folha folha = folhaPara(rd.config(), QRectF(0, 0, 595.276, 841.89), 72, 72);
    const Pagina &pagina = rd.paginas().first();
    // Ten header texts and three rows of five texts each.
    ASSERT_EQ(pagina.trechos.size(), 10 + 3 * 5);
    for (const Trecho &t : pagina.trechos) {
        SCOPED_TRACE(t.texto.toStdString());
        const QRectF r = retanguloDo(t, rd.config(), folha);
        // A text with spaces comes out of pdftotext as several words, so only the first word's
        // left edge and the last word's right edge are checked, each within 0.5 pt.
        const QStringList suas = t.texto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const Palavra *primeira = nullptr, *ultima = nullptr;
        for (const Palavra &w : palavras)
            if (w.yMin >= r.top() - 3 && w.yMin <= r.bottom()) { // larger pitches rise above their line
                if (!primeira && w.texto == suas.first() && std::abs(w.xMin - r.left()) < 0.5)
                    primeira = &w;
                if (w.texto == suas.last() && std::abs(w.xMax - r.right()) < 0.5)
                    ultima = &w;
            }
        EXPECT_TRUE(primeira) << "no word " << suas.first().toStdString() << " at x " << r.left();
        EXPECT_TRUE(ultima) << "no word " << suas.last().toStdString() << " ending at x " << r.right();
    }
}

// Returns up to n bytes ending with the ESC W 0 just before texto, or an empty array when texto is
// not found; with ESC W 0 at index 10 and n = 20 it is mid(0, 13), bytes 0 to 12.
QByteArray antesDe(const QByteArray &bytes, const QByteArray &texto, int n)
{
    // Every text follows its style codes, the last of which is ESC W.
    const qsizetype i = bytes.indexOf(QByteArray("\x1bW\0", 3) + texto);
    return i < 0 ? QByteArray() : bytes.mid(std::max<qsizetype>(0, i + 3 - n), std::min<qsizetype>(n, i + 3));
}

TEST_F(DemoRelatorioTest, EscPStreamSelectsPitchBoldAndPositionForEachText)
{
    const QByteArray b = paraEscP(rd.paginas(), rd.config());
    // Reset, 1/8-inch lines, a page of 88 lines.
    const char inicio[] = {'\x1b', '@', '\x1b', '0', '\x1b', 'C', char(88)};
    EXPECT_TRUE(b.startsWith(QByteArray(inicio, sizeof inicio)));
    // One page, so one form feed.
    EXPECT_EQ(b.count('\x0c'), 1);

    struct Caso {
        QByteArray texto;
        QByteArray pitch;
        bool negrito;
        int posicao; // 1/60 inch
    };
    // Positions are in 1/60 inch and a column is 5 units, so DESCRICAO at column 10 sits at 45.
    // FALTA has 5 characters of 4 units ending at 90 × 5 and starts at 430, PAGINA's 13 of 3 units
    // end at 480 and start at 441, and the centred title's 29 of 5 units around 227.5 start at
    // 155.
    const Caso casos[] = {
        {"RELATORIO DE FALTA DE ESTOQUE", "\x1bM", true, int(std::lround(45.5 * 5 - 29 * 5 / 2.0))},
        {"PAGINA 1 de 1", QByteArray("\x1bM\x0f", 3), false, 96 * 5 - 13 * 3},
        {"CODIGO", "\x1bg", true, 0},
        {"DESCRICAO", "\x1bg", true, 45},
        {"FALTA", "\x1bg", true, 90 * 5 - 5 * 4},
        {"FEIJAO CARIOCA 1KG", "\x1bg", false, 45},
        {"PEDIDO.: 1040", "\x1bg", false, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        const QByteArray estilo = antesDe(b, c.texto, 20);
        ASSERT_FALSE(estilo.isEmpty());
        EXPECT_TRUE(estilo.contains(c.pitch));
        EXPECT_TRUE(estilo.contains(QByteArray(1, '\x1b') + (c.negrito ? 'E' : 'F')));
        // ESC $ takes the position low byte first: 441 is sent as 185 then 1.
        const QByteArray pos = QByteArray("\x1b$", 2) + char(c.posicao & 0xff) + char(c.posicao >> 8);
        EXPECT_TRUE(estilo.contains(pos)) << "expected position " << c.posicao;
    }
    // Five line feeds take the first row from line 1 to line 6.
    const QByteArray ateLinha = b.left(b.indexOf("FEIJAO"));
    EXPECT_EQ(ateLinha.count('\n'), 5);
}

TEST(FamiliaDaImpressora, KeywordOfTheNameChoosesTheFamily)
{
    // The brand alone does not decide: "epson_stylus_c92" gives Grafico while "Epson LX-300+"
    // gives Epson, and "Daruma FS600" gives Bobina while "Daruma DR700" gives Daruma; an empty
    // name gives Grafico.
    const std::pair<const char *, Modelo> casos[] = {
        {"Epson LX-300+", Modelo::Epson},
        {"epson_stylus_c92", Modelo::Grafico},
        {"HP LaserJet 1020", Modelo::Grafico},
        {"Generic / Text Only", Modelo::Epson},
        {"OKIDATA ML320", Modelo::Epson},
        {"RIMA XT-180", Modelo::Rima},
        {"Emilia PC", Modelo::Rima},
        {"Kyocera PCL6", Modelo::HP},
        {"Daruma DR700", Modelo::Daruma},
        {"Daruma FS600", Modelo::Bobina},
        {"BEMATECH MP-4200", Modelo::Bobina},
        {"PDF", Modelo::Grafico},
        {"", Modelo::Grafico},
    };
    for (const auto &[nome, familia] : casos)
        EXPECT_EQ(familiaDaImpressora(QString::fromLatin1(nome)), familia) << nome;
    // Epson and Rima print as text, Grafico and Bobina do not.
    EXPECT_TRUE(imprimeComoTexto(Modelo::Epson));
    EXPECT_TRUE(imprimeComoTexto(Modelo::Rima));
    EXPECT_FALSE(imprimeComoTexto(Modelo::Grafico));
    EXPECT_FALSE(imprimeComoTexto(Modelo::Bobina));
}

TEST_F(DemoRelatorioTest, SavedReportReadsBackAndForeignFilesAreRefused)
{
    const QString arquivo = dir.filePath(QStringLiteral("falta.rrel"));
    // Saved and read back, the title and the texts of the page must match exactly.
    gravarRelatorio(arquivo, {QStringLiteral("Falta de Estoque"), rd.paginas()});
    const RelatorioGravado lido = lerRelatorio(arquivo);
    EXPECT_EQ(lido.titulo, QStringLiteral("Falta de Estoque"));
    ASSERT_EQ(lido.paginas.size(), rd.paginas().size());
    EXPECT_EQ(lido.paginas.first().trechos, rd.paginas().first().trechos);

    // Each must be refused: empty or non-JSON data, another format tag, version 9, a text of five
    // fields instead of six, and alignment 7.
    const std::pair<const char *, QByteArray> ruins[] = {
        {"vazio", ""},
        {"texto", "isto não é um relatório"},
        {"outro json", R"({"formato":"outro","versao":1,"paginas":[]})"},
        {"versao", R"({"formato":"ravelo-relatorio","versao":9,"paginas":[]})"},
        {"trecho curto", R"({"formato":"ravelo-relatorio","versao":1,"paginas":[[[1,1,1,0,0]]]})"},
        {"alinhamento", R"({"formato":"ravelo-relatorio","versao":1,"paginas":[[[1,1,1,7,0,"x"]]]})"},
    };
    for (const auto &[nome, conteudo] : ruins) {
        SCOPED_TRACE(nome);
        // The same file is truncated and rewritten for each case.
        QFile f(dir.filePath(QStringLiteral("ruim.rrel")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        f.close();
        EXPECT_THROW(lerRelatorio(f.fileName()), RaveloError);
    }
    EXPECT_THROW(lerRelatorio(dir.filePath(QStringLiteral("nao-existe.rrel"))), RaveloError);
    // Writing into a folder that does not exist throws too.
    EXPECT_THROW(gravarRelatorio(dir.filePath(QStringLiteral("sem/pasta.rrel")), {}), RaveloError);
}

} // namespace

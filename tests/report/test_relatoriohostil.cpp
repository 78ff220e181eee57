// Saved reports that are damaged, hostile or at the limits: refused with a
// message or opened, and then searched, paged, zoomed, painted, printed and
// exported without a crash or a freeze.
#include "fuzz/relatoriohostil.h"

#include "core/errors.h"
#include "report/arquivo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using ravelo::test::abreRelatorio;

namespace {

// Builds a report file as compact JSON with the format tag and version 1; the title key is left
// out only when titulo is Undefined, which is how NoTitle omits it, and any other value, even the
// number 5, is written as given.
QByteArray relatorio(const QJsonArray &paginas, const QJsonValue &titulo = QStringLiteral("Falta"))
{
    QJsonObject raiz{{"formato", "ravelo-relatorio"}, {"versao", 1}, {"paginas", paginas}};
    if (!titulo.isUndefined())
        raiz.insert("titulo", titulo);
    return QJsonDocument(raiz).toJson(QJsonDocument::Compact);
}

// One text as a six-element array in the order line, column, anchor, alignment, style, text; every
// field is a QJsonValue, so cases can put a string, a fraction or 1e300 where a number belongs.
QJsonArray trecho(QJsonValue linha, QJsonValue coluna, QJsonValue ancora, QJsonValue alin, QJsonValue fonte,
                  QJsonValue texto)
{
    return QJsonArray{linha, coluna, ancora, alin, fonte, texto};
}

// Wraps one text into one page inside a one-page list, ready for relatorio.
QJsonArray umaPagina(const QJsonArray &t)
{
    return QJsonArray{QJsonArray{t}};
}

QJsonArray paginas(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonArray{trecho(1, 1, 1, 0, 16, QStringLiteral("página %1").arg(i + 1))});
    return out;
}

// A page at the limits: as many texts and characters as a page may hold,
// every one in another style, so nothing is reused while painting.
QJsonArray paginaCheia()
{
    // Ten thousand texts: the first 5536 hold 7 characters and the other 4464 hold 6, so 5536 × 7
    // + 4464 × 6 = 65536, the count MostCharactersOnAPage opens; styles run through 0 to 511 and
    // lines cycle through 1 to 88.
    QJsonArray trechos;
    for (int i = 0; i < 10000; ++i)
        trechos.append(trecho(1 + i % 88, 1 + i % 96, 1 + i % 96, i % 3, i % 512,
                              QString(i < 5536 ? 7 : 6, QChar(u'ã' + i % 20))));
    // Returned as a list of one page; callers take at(0) to add more pages.
    return QJsonArray{trechos};
}

// One page holding `caracteres` characters in texts of at most 1,000.
QJsonArray umaPaginaDe(int caracteres)
{
    // Returns the page itself, not a list of pages; 65537 characters give 65 texts of 1000 and a
    // last one of 537.
    QJsonArray trechos;
    for (int i = 0; caracteres > 0; ++i, caracteres -= 1000)
        trechos.append(trecho(1 + i % 88, 1, 1, 0, 0, QString(std::min(caracteres, 1000), QLatin1Char('x'))));
    return trechos;
}

// One table case: the name gtest shows, the bytes to open, and whether they must open.
struct Caso {
    const char *nome;
    QByteArray dados;
    bool abre;
};

// Lets gtest print a failing case by its name instead of dumping its data, which can run to
// megabytes.
void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

// Refusals sit next to the largest value shown to open: a 1001-character text is refused while
// ExtremesAccepted opens 1000, and 65537 characters on a page are refused while 65536 open.
std::vector<Caso> casos()
{
    const QString longo(1001, QLatin1Char('x'));
    return {
        {"NotJson", "nada", false},
        {"Nesting", QByteArray(5000, '['), false},
        {"NoPages", relatorio(QJsonArray{}), false},
        {"PageNotAList", relatorio(QJsonArray{1}), false},
        {"TitleNotText", relatorio(paginas(1), 5), false},
        {"TitleTooLong", relatorio(paginas(1), QString(201, QLatin1Char('t'))), false},
        {"LineZero", relatorio(umaPagina(trecho(0, 1, 1, 0, 0, "x"))), false},
        {"LineMinInt", relatorio(umaPagina(trecho(-2147483648.0, 1, 1, 0, 0, "x"))), false},
        {"LineHuge", relatorio(umaPagina(trecho(1e300, 1, 1, 0, 0, "x"))), false},
        {"LineAsText", relatorio(umaPagina(trecho("1", 1, 1, 0, 0, "x"))), false},
        {"LineFraction", relatorio(umaPagina(trecho(1.5, 1, 1, 0, 0, "x"))), false},
        {"AnchorMinInt", relatorio(umaPagina(trecho(1, 1, -2147483648.0, 1, 0, "x"))), false},
        {"AnchorMaxInt", relatorio(umaPagina(trecho(1, 1, 2147483647, 2, 0, "x"))), false},
        {"AlignmentUnknown", relatorio(umaPagina(trecho(1, 1, 1, 3, 0, "x"))), false},
        {"StyleNegative", relatorio(umaPagina(trecho(1, 1, 1, 0, -1, "x"))), false},
        {"TextTooLong", relatorio(umaPagina(trecho(1, 1, 1, 0, 0, longo))), false},
        {"TooManyPages", relatorio(paginas(3001)), false},
        {"MostPages", relatorio(paginas(3000)), true},
        {"OneCharacterOverAPage", relatorio(QJsonArray{umaPaginaDe(65537)}), false},
        {"MostCharactersOnAPage", relatorio(QJsonArray{umaPaginaDe(65536)}), true},
        {"OnePage", relatorio(paginas(1)), true},
        {"EmptyPages", relatorio(QJsonArray{QJsonArray{}, QJsonArray{}}), true},
        {"NoTitle", relatorio(paginas(2), QJsonValue(QJsonValue::Undefined)), true},
        {"ExtremesAccepted",
         relatorio(QJsonArray{QJsonArray{trecho(1000, -10000, -10000, 1, 511, QString(1000, QChar(0xd800))),
                                         trecho(1, 10000, 10000, 2, 0, QStringLiteral("\u202e\t\r\n\x01"))}}),
         true},
    };
}

class RelatorioHostilTest : public ::testing::TestWithParam<Caso> {};

// Every case must come back with an empty defeito whether it opens or not; when aberto differs
// from the expectation, the refusal message is printed.
TEST_P(RelatorioHostilTest, IsRefusedWithAMessageOrOpenedSafely)
{
    const auto r = abreRelatorio(GetParam().dados);
    EXPECT_EQ(r.defeito, QString());
    EXPECT_EQ(r.aberto, GetParam().abre) << r.recusa.toStdString();
}

// Test names come from nome, so each must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Casos, RelatorioHostilTest, ::testing::ValuesIn(casos()),
                         [](const auto &info) { return std::string(info.param.nome); });

// Inputs the fuzz target (scripts/fuzz.sh) found or was seeded with.
TEST(RelatorioHostil, KeptInputsAreRefusedOrOpenedSafely)
{
    // Files are read from the source tree through RAVELO_SOURCE_DIR; the folder must hold at least
    // one file, so a missing folder fails instead of passing with nothing checked.
    const QDir dir(QStringLiteral(RAVELO_SOURCE_DIR "/tests/report/relatorios"));
    const auto arquivos = dir.entryInfoList(QDir::Files);
    ASSERT_FALSE(arquivos.isEmpty());
    for (const QFileInfo &fi : arquivos) {
        QFile f(fi.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(abreRelatorio(f.readAll()).defeito, QString()) << fi.fileName().toStdString();
    }
}

TEST(RelatorioHostil, FullestPagesOpenWithinSeconds)
{
    // Two copies of the fullest page make a two-page report.
    QJsonArray cheias = paginaCheia();
    cheias.append(paginaCheia().at(0));
    QElapsedTimer t;
    t.start();
    const auto r = abreRelatorio(relatorio(cheias));
    EXPECT_TRUE(r.aberto) << r.recusa.toStdString();
    EXPECT_EQ(r.defeito, QString());
    // Opening must take under 60000 ms; the elapsed time is printed either way.
    EXPECT_LT(t.elapsed(), 60000);
    std::printf("duas páginas cheias: %lld ms\n", t.elapsed());
}

TEST(RelatorioHostil, DeviceWithoutEndIsRefusedAtTheSizeLimit)
{
    // /dev/zero has no size and never ends: reading it whole would never stop.
    EXPECT_THROW(ravelo::report::lerRelatorio(QStringLiteral("/dev/zero")), ravelo::RaveloError);
}

} // namespace

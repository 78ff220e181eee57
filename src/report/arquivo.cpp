/*
 * Saves a finished report's title and pages as compact JSON, and loads such a file back while
 * checking every field. gravarRelatorio writes one object holding a format tag, a version, the
 * title and an array of pages. Each page is an array of six-element arrays, one per text, and the
 * file is replaced only when the write commits. lerRelatorio walks the same layout back. It reads
 * at most one byte past the size limit. Wrong tags, versions or shapes raise the "not a report"
 * error, and counts or lengths over the bounds raise the "too large" error. The element order
 * written must match the indices read.
 */
#include "report/arquivo.h"

#include "core/errors.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <optional>

namespace ravelo::report {

namespace {
// Written into every file and compared exactly on read, so a file with another tag or version is
// refused rather than guessed at.
const QString formato = QStringLiteral("ravelo-relatorio");
constexpr int versao = 1;

// What the preview opens safely: a page of 88 lines by 96 columns holds a few
// hundred texts; these bounds keep memory, painting and the scroll area (at
// most 16,777,215 pixels tall, 400 % zoom) within reach.
constexpr qint64 tamanhoMaximo = 32 * 1024 * 1024;
constexpr int paginasMaximo = 3000;
constexpr int trechosPorPaginaMaximo = 10000;
constexpr int caracteresPorPaginaMaximo = 65536;
// Bounds one text; caracteresPorPaginaMaximo bounds the sum over all texts of a page.
constexpr int textoMaximo = 1000;
constexpr int tituloMaximo = 200;
constexpr int linhaMaxima = 1000;
constexpr int colunaMaxima = 10000;
// Used on read as the inclusive upper bound of a text's fonte number, not as a mask.
constexpr Fonte fontesConhecidas = 0x1ff;

// The error for malformed content; grandeDemais is kept separate so the operator can tell an
// oversized report from a foreign file.
RaveloError invalido(const QString &arquivo)
{
    return RaveloError(QStringLiteral("O arquivo \"%1\" não é um relatório gravado.").arg(arquivo));
}

RaveloError grandeDemais(const QString &arquivo)
{
    return RaveloError(QStringLiteral("O relatório \"%1\" é grande demais para abrir.").arg(arquivo));
}

// A whole number within [minimo, maximo]; nullopt otherwise (text, fraction, out of range).
std::optional<int> inteiro(const QJsonValue &v, int minimo, int maximo)
{
    // QJsonValue keeps every JSON number as a double, so a number written as text, such as "5", is
    // refused here.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Example: 2.0 passes and becomes 2, 3.5 fails the truncation test, and 1001 fails when maximo
    // is linhaMaxima.
    if (!(d >= minimo && d <= maximo) || d != std::trunc(d))
        return std::nullopt;
    return int(d);
}
} // namespace

void gravarRelatorio(const QString &arquivo, const RelatorioGravado &r)
{
    QJsonArray paginas;
    for (const Pagina &p : r.paginas) {
        QJsonArray trechos;
        // Element order is linha, coluna, ancora, alinhamento, fonte, texto; lerRelatorio reads
        // indices 0 to 5 in this order and rebuilds Trecho from them.
        for (const Trecho &t : p.trechos)
            trechos.append(
                QJsonArray{t.linha, t.coluna, t.ancora, int(t.alinhamento), qint64(t.fonte), t.texto});
        paginas.append(trechos);
    }
    const QJsonObject raiz{{QStringLiteral("formato"), formato},
                           {QStringLiteral("versao"), versao},
                           {QStringLiteral("titulo"), r.titulo},
                           {QStringLiteral("paginas"), paginas}};
    // QSaveFile writes aside and replaces the target only on commit. A failure at open, write or
    // commit throws with the device's error text, and the old file stays untouched.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(raiz).toJson(QJsonDocument::Compact)) < 0 ||
        !f.commit())
        throw RaveloError(QStringLiteral("Não foi possível gravar o relatório em \"%1\": %2")
                              .arg(arquivo, f.errorString()));
}

RelatorioGravado lerRelatorio(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw RaveloError(
            QStringLiteral("Não foi possível ler o relatório \"%1\": %2").arg(arquivo, f.errorString()));
    // Read at most one byte past the limit: a device or a pipe has no size.
    const QByteArray dados = f.read(tamanhoMaximo + 1);
    if (dados.size() > tamanhoMaximo)
        throw grandeDemais(arquivo);
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(dados, &erro);
    // A failed parse yields an empty object here, so the lookups below find nothing, and the parse
    // error itself is tested in the same condition.
    const QJsonObject raiz = doc.object();
    const QJsonValue titulo = raiz.value(QStringLiteral("titulo"));
    // The version must equal the JSON number 1. The title may be absent, which reads as an empty
    // title, or a string; any other type is refused.
    if (erro.error != QJsonParseError::NoError ||
        raiz.value(QStringLiteral("formato")).toString() != formato ||
        raiz.value(QStringLiteral("versao")) != QJsonValue(versao) ||
        !raiz.value(QStringLiteral("paginas")).isArray() || !(titulo.isUndefined() || titulo.isString()))
        throw invalido(arquivo);
    const QJsonArray paginas = raiz.value(QStringLiteral("paginas")).toArray();
    // A report needs at least one page, so an empty array counts as malformed, not as small.
    if (paginas.isEmpty())
        throw invalido(arquivo);
    if (paginas.size() > paginasMaximo || titulo.toString().size() > tituloMaximo)
        throw grandeDemais(arquivo);
    RelatorioGravado r;
    r.titulo = titulo.toString();
    // The reserve follows the page-count check, so it never asks for more than paginasMaximo
    // entries.
    r.paginas.reserve(paginas.size());
    for (const QJsonValue &pv : paginas) {
        if (!pv.isArray())
            throw invalido(arquivo);
        const QJsonArray trechos = pv.toArray();
        if (trechos.size() > trechosPorPaginaMaximo)
            throw grandeDemais(arquivo);
        Pagina p;
        p.trechos.reserve(trechos.size());
        qsizetype caracteres = 0;
        for (const QJsonValue &tv : trechos) {
            // A value that is not an array becomes an empty array, which then fails the
            // six-element test.
            const QJsonArray a = tv.toArray();
            if (a.size() != 6 || !a.at(5).isString())
                throw invalido(arquivo);
            const auto linha = inteiro(a.at(0), 1, linhaMaxima);
            // Columns and anchors may be negative within ±colunaMaxima, while lines start at 1.
            const auto coluna = inteiro(a.at(1), -colunaMaxima, colunaMaxima);
            const auto ancora = inteiro(a.at(2), -colunaMaxima, colunaMaxima);
            const auto alin = inteiro(a.at(3), 0, int(Alinhamento::Centro));
            const auto fonte = inteiro(a.at(4), 0, int(fontesConhecidas));
            if (!linha || !coluna || !ancora || !alin || !fonte)
                throw invalido(arquivo);
            QString texto = a.at(5).toString();
            // The running total spans the whole page. Example: 66 texts of 1000 characters reach
            // 66000, over 65536, so the 66th text throws.
            caracteres += texto.size();
            if (texto.size() > textoMaximo || caracteres > caracteresPorPaginaMaximo)
                throw grandeDemais(arquivo);
            // coluna is taken as stored, not recomputed from the anchor and alignment.
            p.trechos.append(
                Trecho{*linha, *coluna, std::move(texto), Fonte(*fonte), Alinhamento(*alin), *ancora});
        }
        r.paginas.append(std::move(p));
    }
    return r;
}

} // namespace ravelo::report

#include "report/arquivo.h"

#include "core/errors.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ravelo::report {

namespace {
const QString formato = QStringLiteral("ravelo-relatorio");
constexpr int versao = 1;
constexpr qint64 tamanhoMaximo = 256 * 1024 * 1024;

RaveloError invalido(const QString &arquivo)
{
    return RaveloError(QStringLiteral("O arquivo \"%1\" não é um relatório gravado.").arg(arquivo));
}
} // namespace

void gravarRelatorio(const QString &arquivo, const RelatorioGravado &r)
{
    QJsonArray paginas;
    for (const Pagina &p : r.paginas) {
        QJsonArray trechos;
        for (const Trecho &t : p.trechos)
            trechos.append(
                QJsonArray{t.linha, t.coluna, t.ancora, int(t.alinhamento), qint64(t.fonte), t.texto});
        paginas.append(trechos);
    }
    const QJsonObject raiz{{QStringLiteral("formato"), formato},
                           {QStringLiteral("versao"), versao},
                           {QStringLiteral("titulo"), r.titulo},
                           {QStringLiteral("paginas"), paginas}};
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
    if (f.size() > tamanhoMaximo)
        throw invalido(arquivo);
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &erro);
    const QJsonObject raiz = doc.object();
    if (erro.error != QJsonParseError::NoError ||
        raiz.value(QStringLiteral("formato")).toString() != formato ||
        raiz.value(QStringLiteral("versao")).toInt() != versao ||
        !raiz.value(QStringLiteral("paginas")).isArray())
        throw invalido(arquivo);
    RelatorioGravado r;
    r.titulo = raiz.value(QStringLiteral("titulo")).toString();
    for (const QJsonValue &pv : raiz.value(QStringLiteral("paginas")).toArray()) {
        if (!pv.isArray())
            throw invalido(arquivo);
        Pagina p;
        for (const QJsonValue &tv : pv.toArray()) {
            const QJsonArray a = tv.toArray();
            if (a.size() != 6 || !a.at(5).isString())
                throw invalido(arquivo);
            const int alin = a.at(3).toInt(-1);
            if (alin < 0 || alin > int(Alinhamento::Centro))
                throw invalido(arquivo);
            p.trechos.append(Trecho{a.at(0).toInt(), a.at(1).toInt(), a.at(5).toString(),
                                    Fonte(a.at(4).toInteger()), Alinhamento(alin), a.at(2).toInt()});
        }
        r.paginas.append(std::move(p));
    }
    return r;
}

} // namespace ravelo::report

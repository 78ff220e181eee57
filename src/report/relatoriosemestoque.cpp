/*
 * Builds the stock-shortage report for one order. sqlSemEstoque checks the order number and
 * returns the statement as lines. RelatorioSemEstoque loads those lines into the query, hooks the
 * page header into the component, opens it, writes one row per record and closes it, which hands
 * control to OnFechar. The global linha holds the page line of the next row between rows. It is
 * set to the first row line at the start and again after each page break. configuraRDprint4 resets
 * the component's settings before a run.
 */
#include "report/relatoriosemestoque.h"

#include "core/errors.h"
#include "db/query.h"

#include <QRegularExpression>

namespace ravelo::report {

// Written only by RelatorioSemEstoque, which sets it to primeiraLinha before the first row.
int linha = 0;

namespace {
constexpr int primeiraLinha = 6;
// The same as the default Configuracao::linhas. After a row on this line, the next row goes to a
// new page.
constexpr int ultimaLinha = 88;
} // namespace

QStringList sqlSemEstoque(const QString &NumPed)
{
    // The number goes into the text, so only plain digits are let through.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,18}$"));
    // An empty number gets its own message. A number that is not empty must be 1 to 18 digits:
    // "00123" passes, while "12a" or "1 or 1=1" throw before any statement exists.
    if (NumPed.isEmpty())
        throw RaveloError(QStringLiteral("Nenhum pedido selecionado."));
    if (!digitos.match(NumPed).hasMatch())
        throw RaveloError(QStringLiteral("Número de pedido inválido: \"%1\"").arg(NumPed.left(40)));
    // falta is the shortage as a positive number. With qt 10 and qtestoque 4 it is (4-10)*(-1) =
    // 6. The last condition keeps only rows where stock is below the ordered quantity.
    return {
        QStringLiteral("select pedidoitens.codprod,pedidoitens.qt,"),
        QStringLiteral("cadprod.descricao,cadprod.qtestoque,(cadprod.qtestoque-pedidoitens.qt)*(-1) falta"),
        QStringLiteral(" from pedidoitens,cadprod"),
        QStringLiteral(" where pedidoitens.numped=") + NumPed,
        QStringLiteral(" and pedidoitens.codprod=cadprod.codprod"),
        QStringLiteral(" and (cadprod.qtestoque-pedidoitens.qt)<0"),
    };
}

void configuraRDprint4(TRDprint &RDprint4)
{
    RDprint4.setObjectName(QStringLiteral("RDprint4"));
    RDprint4.setImpressora(Modelo::Epson);
    Configuracao &c = RDprint4.config();
    // Replaces the whole settings object, so nothing set by an earlier report carries over; only
    // the title is set afterwards.
    c = Configuracao{};
    c.titulo = QStringLiteral("Falta de Estoque");
}

void RDprint4NewPage(TRDprint &RDprint4, int Pagina, const PedidoAtual &atual)
{
    RDprint4.ImpC(1, 46, QStringLiteral("RELATÓRIO DE FALTA DE ESTOQUE"), negrito | comp12);
    RDprint4.ImpC(2, 1, QStringLiteral("PEDIDO.: ") + atual.numped, comp15);
    RDprint4.ImpC(3, 1, QStringLiteral("CLIENTE: ") + atual.cliente, comp15);
    // Right-aligned, ending in column 96. Fechar later replaces the token, so the line reads, for
    // example, "PÁGINA 2 de 5".
    RDprint4.ImpD(1, 96,
                  QStringLiteral("PÁGINA ") + QString::number(Pagina) + QStringLiteral(" de ") +
                      QString::fromUtf16(tokenPaginas),
                  comp20);
    RDprint4.ImpF(4, 1, QStringLiteral("CÓDIGO"), negrito | comp15);
    RDprint4.ImpF(4, 10, QStringLiteral("DESCRIÇÃO"), negrito | comp15);
    // Right-aligned at 70, 80 and 90, the same anchors the row values use, so each heading ends
    // where its numbers end.
    RDprint4.ImpD(4, 70, QStringLiteral("PEDIDO"), negrito | comp15);
    RDprint4.ImpD(4, 80, QStringLiteral("ESTOQUE"), negrito | comp15);
    RDprint4.ImpD(4, 90, QStringLiteral("FALTA"), negrito | comp15);
    // 96 dashes span the default 96 columns.
    RDprint4.Imp(5, 1, QString(96, QLatin1Char('-')));
}

void RelatorioSemEstoque(Query &qryVer, TRDprint &RDprint4, const QString &NumPed, const PedidoAtual &atual,
                         const std::function<void(int, int)> &progresso)
{
    // sqlSemEstoque runs after the query has been closed and cleared. A bad number therefore
    // throws with the query left closed and nothing opened.
    qryVer.close();
    qryVer.clear();
    for (const QString &l : sqlSemEstoque(NumPed))
        qryVer.add(l);
    qryVer.open();

    // Reset here so this report does not start where a previous one stopped.
    linha = primeiraLinha;
    RDprint4.setAcentuacao(Acentuacao::SemAcento);
    // atual is captured by copy, so the header does not depend on the caller's object once this
    // returns. RDprint4 is captured by reference.
    RDprint4.OnNewPage = [&RDprint4, atual](int Pagina) { RDprint4NewPage(RDprint4, Pagina, atual); };
    // A false return means a report was still open and has been dropped. The second call then
    // starts a fresh one.
    if (!RDprint4.Abrir())
        RDprint4.Abrir();

    const int total = qryVer.recordCount();
    int feitas = 0;
    for (qryVer.first(); !qryVer.eof(); qryVer.next()) {
        RDprint4.ImpF(linha, 1, qryVer.fieldByName(QStringLiteral("codprod")).asString(), comp15);
        RDprint4.ImpF(linha, 10, qryVer.fieldByName(QStringLiteral("descricao")).asString(), comp15);
        RDprint4.ImpD(linha, 70, qryVer.fieldByName(QStringLiteral("qt")).asString(), comp15);
        RDprint4.ImpD(linha, 80, qryVer.fieldByName(QStringLiteral("qtestoque")).asString(), comp15);
        RDprint4.ImpD(linha, 90, qryVer.fieldByName(QStringLiteral("falta")).asString(), comp15);
        ++linha;
        if (linha > ultimaLinha) {
            linha = primeiraLinha;
            RDprint4.Novapagina();
        }
        if (progresso)
            progresso(++feitas, total);
    }
    // With no records, this yields one page that holds only the header.
    RDprint4.Fechar();
}

} // namespace ravelo::report

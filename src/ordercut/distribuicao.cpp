/*
 * Reads a set of pending orders with their items in one batched round trip, shapes them as input
 * for the stock-sharing proposal, and later saves an accepted proposal one order at a time.
 * carregarDistribuicao removes repeated order numbers and loads the items through MemTable. Where
 * pending orders reserve stock, it also reads what every pending order asks per product, to work
 * out each product's shared stock. GravaDistribuicao holds that result with the proposal. Each
 * gravarProximo runs one ProcessaCorte whose check, conferir, re-reads items and stock under the
 * save's locks and compares them with m_esperado. After every successful save, m_esperado is moved
 * by what that order changed.
 */
#include "ordercut/distribuicao.h"

#include "core/errors.h"
#include "core/numbertext.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/statementbatch.h"
#include "estoque/faltas.h"
#include "estoque/regra.h"
#include "ordercut/processacorte.h"

#include <map>

namespace ravelo {

using estoque::unidades;

namespace {
// What every pending order asks of the products in `produtos` (a list of
// codes, or a subquery giving them), per product.
QStringList pedidasPendentes(const QString &produtos)
{
    // greatest(qt, 0) keeps negative quantities from lowering the demand. For example, quantities
    // 5 and -2 sum to 5.
    return {QStringLiteral("select pedidoitens.codprod, sum(greatest(pedidoitens.qt, 0)) as pedida") +
                Faltas::pedidosComItens() + Faltas::condicoesPendentes(),
            QStringLiteral(" and pedidoitens.codprod in (") + produtos + QStringLiteral(")"),
            QStringLiteral(" group by pedidoitens.codprod")};
}

// Column 0 is the product code and column 1 the summed demand. A product no pending order asks for
// is absent, so value() on it gives 0.
QHash<qint32, double> lerPedidas(const Query &q)
{
    QHash<qint32, double> pedidas;
    for (int r = 0; r < q.recordCount(); ++r)
        pedidas.insert(qint32(q.fieldAt(r, 0).asInteger()), q.fieldAt(r, 1).asDouble());
    return pedidas;
}
} // namespace

DistribuicaoLida carregarDistribuicao(Connection &conn, const QVector<QPair<qint64, QString>> &pedidos)
{
    QVector<qint64> numeros;
    QHash<qint64, int> posicao;
    DistribuicaoLida lida;
    lida.leitura = estoque::leituraDe(conn);
    QVector<PedidoDistribuido> &out = lida.pedidos;
    // A number repeated in pedidos keeps the slot and customer of its first occurrence; later
    // copies are skipped.
    for (const auto &p : pedidos) {
        if (posicao.contains(p.first))
            continue;
        posicao.insert(p.first, int(out.size()));
        numeros << p.first;
        out.append({p.first, p.second, {}});
    }
    // With no orders nothing is read, but the result still carries the stock reading mode.
    if (numeros.isEmpty())
        return lida;
    // One read for every order, so all see the same stock.
    Query q(conn), pendentes(conn);
    // Both queries are queued on the batch and filled only by run(), so neither may be read before
    // it.
    q.setSQL(itensDosPedidos(numeros));
    StatementBatch leituras(conn);
    leituras.open(q);
    const bool reservam = lida.leitura == estoque::Leitura::PedidosReservam;
    if (reservam) {
        QStringList lista;
        for (qint64 n : numeros)
            lista << QString::number(n);
        // The subquery picks the products of these orders, but the demand is summed over every
        // pending order that asks for them.
        pendentes.setSQL(
            pedidasPendentes(QStringLiteral("select codprod from pedidoitens where numped in (") +
                             lista.join(QLatin1Char(',')) + QStringLiteral(")")));
        leituras.open(pendentes);
    }
    leituras.run();
    MemTable tabela;
    tabela.load(q);
    // MemTable hands the rows back sorted by item code, so each order's items keep that order.
    for (const ItemRow &r : tabela.rows())
        out[posicao.value(r.numped.value_or(0))].itens.append(r);
    if (reservam) {
        const QHash<qint32, double> pedidas = lerPedidas(pendentes);
        // The shared stock of a product is computed once, from its first row. The stock column
        // comes from cadprod, so it is the same on every row of that product. Absent demand counts
        // as 0.
        for (const ItemRow &r : tabela.rows())
            if (r.codprod && !lida.acervos.contains(*r.codprod))
                lida.acervos.insert(
                    *r.codprod, estoque::acervo(lida.leitura, r.qt.value_or(0.0), pedidas.value(*r.codprod)));
    }
    return lida;
}

// Null fields become 0. Orders and items keep their positions, so index i and item k line up with
// the proposal, m_propostas and linhasPropostas.
QVector<estoque::PedidoADistribuir> paraDistribuir(const QVector<PedidoDistribuido> &pedidos)
{
    QVector<estoque::PedidoADistribuir> out;
    out.reserve(pedidos.size());
    for (const PedidoDistribuido &p : pedidos) {
        estoque::PedidoADistribuir d{p.numped, p.cliente, {}};
        d.itens.reserve(p.itens.size());
        for (const ItemRow &r : p.itens)
            d.itens.append({r.codItem.value_or(0), r.codprod.value_or(0), r.descricao, r.QtOrig.value_or(0.0),
                            r.punit.value_or(0.0), r.qt.value_or(0.0)});
        out.append(std::move(d));
    }
    return out;
}

// An order is in only when the proposal has the same numped at the same position and marks it
// incluido; any other order stays Fora. m_esperado starts from the shared stock that was read.
// Where none was read (stock not reserved), it starts from the row's raw stock.
GravaDistribuicao::GravaDistribuicao(Query &qryEu, DistribuicaoLida lida, const estoque::Proposta &proposta,
                                     QString usuario, QString codUsuario)
    : m_qryEu(qryEu), m_pedidos(std::move(lida.pedidos)), m_leitura(lida.leitura),
      m_usuario(std::move(usuario)), m_codUsuario(std::move(codUsuario))
{
    m_resultados.resize(m_pedidos.size());
    m_propostas.resize(m_pedidos.size());
    m_saldosAntes.resize(m_pedidos.size());
    for (int i = 0; i < m_pedidos.size(); ++i) {
        const PedidoDistribuido &p = m_pedidos.at(i);
        m_resultados[i].numped = p.numped;
        const bool dentro = i < proposta.pedidos.size() && proposta.pedidos.at(i).numped == p.numped &&
                            proposta.pedidos.at(i).incluido;
        m_resultados[i].situacao = dentro ? Situacao::AGravar : Situacao::Fora;
        if (dentro) {
            m_propostas[i] = proposta.pedidos.at(i).qt;
            m_saldosAntes[i] = proposta.pedidos.at(i).saldoAntes;
            ++m_aGravar;
        }
        for (const ItemRow &r : p.itens)
            if (r.codprod && !m_esperado.contains(*r.codprod))
                m_esperado.insert(*r.codprod, unidades(lida.acervos.value(*r.codprod, r.qt.value_or(0.0))));
    }
}

QVector<ItemRow> GravaDistribuicao::linhasPropostas(int i) const
{
    QVector<ItemRow> rows = m_pedidos.at(i).itens;
    const QVector<double> &qt = m_propostas.at(i);
    // Only a quantity that differs in units from QtOrig is written. For example, proposal 3 on
    // QtOrig 5 sets qtVendida to 3. Rows past the end of the proposal keep their loaded quantity.
    for (int k = 0; k < rows.size() && k < qt.size(); ++k)
        if (unidades(qt.at(k)) != unidades(rows.at(k).QtOrig.value_or(0.0)))
            rows[k].qtVendida = qt.at(k);
    return rows;
}

// Runs inside the save, through setConferencia, on the save's connection. An empty result lets the
// save go on; any text is the reason for refusing. It first compares the items again in coditem
// order: count, code, product, quantity in units, and whether a price is present together with its
// value.
QString GravaDistribuicao::conferir(Connection &conn, int i) const
{
    const PedidoDistribuido &p = m_pedidos.at(i);
    Query q(conn);
    q.add(
        QStringLiteral("select pedidoitens.coditem, pedidoitens.codprod, pedidoitens.qt, pedidoitens.punit"));
    // The join with cadprod matches the load's query, so an item whose product is gone drops out
    // and the counts differ.
    q.add(QStringLiteral(" from pedidoitens join cadprod on cadprod.codprod = pedidoitens.codprod"));
    q.add(QStringLiteral(" where pedidoitens.numped = ") + QString::number(p.numped));
    q.add(QStringLiteral(" order by pedidoitens.coditem"));
    q.open();
    bool iguais = q.recordCount() == p.itens.size();
    for (int k = 0; iguais && k < q.recordCount(); ++k) {
        const ItemRow &r = p.itens.at(k);
        iguais = q.fieldAt(k, 0).asInteger() == r.codItem.value_or(0) &&
                 q.fieldAt(k, 1).asInteger() == r.codprod.value_or(0) && !q.fieldAt(k, 2).isNull() &&
                 unidades(q.fieldAt(k, 2).asDouble()) == unidades(r.QtOrig.value_or(0.0)) &&
                 q.fieldAt(k, 3).isNull() == !r.punit &&
                 (!r.punit || unidades(q.fieldAt(k, 3).asDouble()) == unidades(*r.punit));
    }
    if (!iguais)
        return QStringLiteral("os itens do pedido mudaram desde a proposta");

    // Per product, what the order asks.
    std::map<qint32, qint64> pede;
    for (const ItemRow &r : p.itens)
        if (r.codprod)
            pede[*r.codprod] += estoque::pedidaUnidades(r.QtOrig.value_or(0.0));
    if (pede.empty())
        return QString();
    QStringList codigos;
    for (const auto &[c, _] : pede)
        codigos << QString::number(c);
    const QString lista = codigos.join(QLatin1Char(','));
    // Locked in code order, as the save locks them.
    q.setSQL({QStringLiteral("select codprod, qtestoque from cadprod"),
              QStringLiteral("where codprod in (") + lista + QStringLiteral(")"),
              QStringLiteral("order by codprod for update")});
    q.open();
    // Fewer locked rows than codes means a product row was deleted.
    if (q.recordCount() != int(pede.size()))
        return QStringLiteral("um produto do pedido não existe mais");
    QHash<qint32, double> pedidas;
    if (m_leitura == estoque::Leitura::PedidosReservam) {
        Query pendentes(conn);
        pendentes.setSQL(pedidasPendentes(lista));
        pendentes.open();
        pedidas = lerPedidas(pendentes);
    }
    // The order is refused only when the stock would now give it something
    // else than the proposal did: a move in a product it gets in full anyway
    // changes nothing for it.
    for (int k = 0; k < q.recordCount(); ++k) {
        const qint32 cod = qint32(q.fieldAt(k, 0).asInteger());
        // Worked example in units: the order asks quer=50000 and the proposal left saldo=30000. If
        // the stock has since moved by desvio=-10000, then dava=30000 and daria=20000, so the
        // order is refused. With saldo=80000, both values are 50000 and the order goes ahead.
        const qint64 agora =
            unidades(estoque::acervo(m_leitura, q.fieldAt(k, 1).asDouble(), pedidas.value(cod)));
        const qint64 desvio = agora - m_esperado.value(cod);
        const qint64 saldo = unidades(m_saldosAntes.at(i).value(cod));
        const qint64 quer = pede.at(cod);
        const qint64 dava = std::min(quer, std::max<qint64>(0, saldo));
        const qint64 daria = std::min(quer, std::max<qint64>(0, saldo + desvio));
        if (dava != daria)
            return QStringLiteral("o estoque do produto %1 mudou desde a proposta: o pedido recebia %2 e "
                                  "agora receberia %3")
                .arg(QString::number(cod), floatToStr(estoque::quantidade(dava)),
                     floatToStr(estoque::quantidade(daria)));
    }
    return QString();
}

bool GravaDistribuicao::gravarProximo()
{
    // m_proximo is advanced before the save runs, so an order that throws is not tried again on
    // the next call.
    while (m_proximo < m_pedidos.size() && m_resultados.at(m_proximo).situacao != Situacao::AGravar)
        ++m_proximo;
    if (m_proximo >= m_pedidos.size())
        return false;
    const int i = m_proximo++;
    Resultado &res = m_resultados[i];
    const QVector<ItemRow> rows = linhasPropostas(i);
    ProcessaCorte corte(m_qryEu);
    corte.setConferencia([this, i](Connection &conn) { return conferir(conn, i); });
    try {
        const auto r = corte.executar(rows, QString::number(m_pedidos.at(i).numped), m_usuario, m_codUsuario);
        // The messages use '\r' as a line break; only their first line is kept as the reason.
        if (r == ProcessaCorte::Result::AlreadyProcessed) {
            res.situacao = Situacao::Alterado;
            res.motivo = corte.mensagem().section(QLatin1Char('\r'), 0, 0);
        } else {
            res.situacao = Situacao::Gravado;
            ++m_feitos;
            // The cut went back to stock: the next orders find it there. Where
            // the pending orders hold their quantities, this one no longer
            // does: what it kept leaves the shared stock.
            for (const ItemRow &r : rows) {
                if (!r.codprod)
                    continue;
                // For example, QtOrig 5 and qtVendida 3 raise the expected stock by the 2 units
                // the cut gave back. Under PedidosReservam, the expected stock then drops by this
                // order's demand on QtOrig.
                if (r.changed())
                    m_esperado[*r.codprod] +=
                        unidades(r.QtOrig.value_or(0.0)) - unidades(r.qtVendida.value_or(0.0));
                if (m_leitura == estoque::Leitura::PedidosReservam)
                    m_esperado[*r.codprod] -= estoque::pedidaUnidades(r.QtOrig.value_or(0.0));
            }
        }
    } catch (const std::exception &e) {
        res.situacao = Situacao::Falhou;
        res.motivo = QString::fromUtf8(e.what()).section(QLatin1Char('\r'), 0, 0);
    }
    return true;
}

// Setting m_proximo to the end makes every later gravarProximo return false; results already set
// stay as they are.
void GravaDistribuicao::interromper()
{
    for (Resultado &r : m_resultados)
        if (r.situacao == Situacao::AGravar)
            r.situacao = Situacao::Interrompido;
    m_proximo = int(m_pedidos.size());
}

int GravaDistribuicao::conta(Situacao s) const
{
    int n = 0;
    for (const Resultado &r : m_resultados)
        n += r.situacao == s;
    return n;
}

// Lines are joined with '\r'. Each listed situation shows at most 10 orders: an 11th adds "..."
// and stops the list. The interrupted line appears only when its count is not zero.
QString GravaDistribuicao::resumo() const
{
    QStringList linhas;
    linhas << QStringLiteral("Gravados: %1").arg(conta(Situacao::Gravado));
    linhas << QStringLiteral("Deixados de fora: %1").arg(conta(Situacao::Fora));
    const auto lista = [&](Situacao s, const QString &titulo) {
        linhas << titulo.arg(conta(s));
        int mostrados = 0;
        for (const Resultado &r : m_resultados) {
            if (r.situacao != s)
                continue;
            if (++mostrados > 10) {
                linhas << QStringLiteral("   ...");
                break;
            }
            linhas << QStringLiteral("   Pedido %1: %2").arg(QString::number(r.numped), r.motivo);
        }
    };
    lista(Situacao::Alterado, QStringLiteral("Alterados enquanto isso, não gravados: %1"));
    lista(Situacao::Falhou, QStringLiteral("Com falha, nada gravado: %1"));
    if (const int n = conta(Situacao::Interrompido))
        linhas << QStringLiteral("Não gravados (gravação interrompida): %1").arg(n);
    return linhas.join(QLatin1Char('\r'));
}

} // namespace ravelo

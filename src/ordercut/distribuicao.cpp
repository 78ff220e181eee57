#include "ordercut/distribuicao.h"

#include "core/errors.h"
#include "core/numbertext.h"
#include "db/connection.h"
#include "db/query.h"
#include "estoque/regra.h"
#include "ordercut/processacorte.h"

#include <set>

namespace ravelo {

using estoque::unidades;

QVector<PedidoDistribuido> carregarDistribuicao(Connection &conn,
                                                const QVector<QPair<qint64, QString>> &pedidos)
{
    QVector<qint64> numeros;
    QHash<qint64, int> posicao;
    QVector<PedidoDistribuido> out;
    for (const auto &p : pedidos) {
        if (posicao.contains(p.first))
            continue;
        posicao.insert(p.first, int(out.size()));
        numeros << p.first;
        out.append({p.first, p.second, {}});
    }
    if (numeros.isEmpty())
        return out;
    Query q(conn);
    q.setSQL(itensDosPedidos(numeros));
    q.open();
    // One read for every order, so all see the same stock.
    MemTable tabela;
    tabela.load(q);
    for (const ItemRow &r : tabela.rows())
        out[posicao.value(r.numped.value_or(0))].itens.append(r);
    return out;
}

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

GravaDistribuicao::GravaDistribuicao(Query &qryEu, QVector<PedidoDistribuido> pedidos,
                                     const estoque::Proposta &proposta, QString usuario, QString codUsuario)
    : m_qryEu(qryEu), m_pedidos(std::move(pedidos)), m_usuario(std::move(usuario)),
      m_codUsuario(std::move(codUsuario))
{
    m_resultados.resize(m_pedidos.size());
    m_propostas.resize(m_pedidos.size());
    for (int i = 0; i < m_pedidos.size(); ++i) {
        const PedidoDistribuido &p = m_pedidos.at(i);
        m_resultados[i].numped = p.numped;
        const bool dentro = i < proposta.pedidos.size() && proposta.pedidos.at(i).numped == p.numped &&
                            proposta.pedidos.at(i).incluido;
        m_resultados[i].situacao = dentro ? Situacao::AGravar : Situacao::Fora;
        if (dentro) {
            m_propostas[i] = proposta.pedidos.at(i).qt;
            ++m_aGravar;
        }
        for (const ItemRow &r : p.itens)
            if (r.codprod && !m_esperado.contains(*r.codprod))
                m_esperado.insert(*r.codprod, unidades(r.qt.value_or(0.0)));
    }
}

QVector<ItemRow> GravaDistribuicao::linhasPropostas(int i) const
{
    QVector<ItemRow> rows = m_pedidos.at(i).itens;
    const QVector<double> &qt = m_propostas.at(i);
    for (int k = 0; k < rows.size() && k < qt.size(); ++k)
        if (unidades(qt.at(k)) != unidades(rows.at(k).QtOrig.value_or(0.0)))
            rows[k].qtVendida = qt.at(k);
    return rows;
}

QString GravaDistribuicao::conferir(Connection &conn, int i) const
{
    const PedidoDistribuido &p = m_pedidos.at(i);
    Query q(conn);
    q.add(
        QStringLiteral("select pedidoitens.coditem, pedidoitens.codprod, pedidoitens.qt, pedidoitens.punit"));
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

    std::set<qint32> produtos;
    for (const ItemRow &r : p.itens)
        if (r.codprod)
            produtos.insert(*r.codprod);
    if (produtos.empty())
        return QString();
    QStringList codigos;
    for (qint32 c : produtos)
        codigos << QString::number(c);
    // Locked in code order, as the save locks them.
    q.setSQL({QStringLiteral("select codprod, qtestoque from cadprod"),
              QStringLiteral("where codprod in (") + codigos.join(QLatin1Char(',')) + QStringLiteral(")"),
              QStringLiteral("order by codprod for update")});
    q.open();
    for (int k = 0; k < q.recordCount(); ++k) {
        const qint32 cod = qint32(q.fieldAt(k, 0).asInteger());
        const qint64 agora = unidades(q.fieldAt(k, 1).asDouble());
        const qint64 antes = m_esperado.value(cod);
        if (agora != antes)
            return QStringLiteral("o estoque do produto %1 mudou desde a proposta (era %2, agora %3)")
                .arg(QString::number(cod), floatToStr(estoque::quantidade(antes)),
                     floatToStr(estoque::quantidade(agora)));
    }
    if (q.recordCount() != int(produtos.size()))
        return QStringLiteral("um produto do pedido não existe mais");
    return QString();
}

bool GravaDistribuicao::gravarProximo()
{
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
        if (r == ProcessaCorte::Result::AlreadyProcessed) {
            res.situacao = Situacao::Alterado;
            res.motivo = corte.mensagem().section(QLatin1Char('\r'), 0, 0);
        } else {
            res.situacao = Situacao::Gravado;
            ++m_feitos;
            // The cut went back to stock: the next orders find it there.
            for (const ItemRow &r : rows)
                if (r.changed() && r.codprod)
                    m_esperado[*r.codprod] +=
                        unidades(r.QtOrig.value_or(0.0)) - unidades(r.qtVendida.value_or(0.0));
        }
    } catch (const std::exception &e) {
        res.situacao = Situacao::Falhou;
        res.motivo = QString::fromUtf8(e.what()).section(QLatin1Char('\r'), 0, 0);
    }
    return true;
}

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

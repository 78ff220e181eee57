#pragma once

#include "estoque/distribuicao.h"
#include "estoque/regra.h"
#include "ordercut/itemtable.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace ravelo {

class Connection;
class Query;

// The pending orders the list shows, read at once with their items as the
// editor loads them, for sharing the stock over all of them.
struct PedidoDistribuido {
    qint64 numped = 0;
    QString cliente;
    QVector<ItemRow> itens; // as the editor loads them, in its order
};

// The orders to share the stock over, with what the stock means for them.
struct DistribuicaoLida {
    QVector<PedidoDistribuido> pedidos; // in the order they take the stock
    estoque::Leitura leitura = estoque::Leitura::EstoqueLivre;
    // Per product, the stock the orders share (estoque::acervo), read with the items.
    QHash<qint32, double> acervos;
    QString prioridade; // how the orders were put in order, as the window says it
};

// Reads the items of the orders (number and customer, in the order they take
// the stock) and, where the pending orders already hold their quantities,
// what every pending order asks of their products.
DistribuicaoLida carregarDistribuicao(Connection &conn, const QVector<QPair<qint64, QString>> &pedidos);
// What the proposal needs of them.
QVector<estoque::PedidoADistribuir> paraDistribuir(const QVector<PedidoDistribuido> &pedidos);

// Saves a proposal order by order, each with the save of a cut; before writing
// an order it checks, under the save's locks, that its items are still what
// the proposal saw and that the stock still gives it what the proposal gave
// (the stock counted as moved by the orders this run saved before it). An
// order that changed is left as it is.
class GravaDistribuicao final {
public:
    enum class Situacao { AGravar, Gravado, Fora, Alterado, Falhou, Interrompido };
    struct Resultado {
        qint64 numped = 0;
        Situacao situacao = Situacao::AGravar;
        QString motivo;
    };

    GravaDistribuicao(Query &qryEu, DistribuicaoLida lida, const estoque::Proposta &proposta, QString usuario,
                      QString codUsuario);

    // Orders the proposal has in.
    int aGravar() const { return m_aGravar; }
    int gravados() const { return m_feitos; }
    // Saves the next order that is in; false when none is left.
    bool gravarProximo();
    // Leaves the orders not saved yet as they are.
    void interromper();

    const QVector<Resultado> &resultados() const { return m_resultados; }
    int conta(Situacao s) const;
    // Saved, left out, changed meanwhile, failed, not reached: counts and the reasons.
    QString resumo() const;

    // The rows the save gets for order i: the proposed quantities.
    QVector<ItemRow> linhasPropostas(int i) const;

private:
    QString conferir(Connection &conn, int i) const;

    Query &m_qryEu;
    QVector<PedidoDistribuido> m_pedidos;
    estoque::Leitura m_leitura;
    QVector<QVector<double>> m_propostas;
    QVector<QHash<qint32, double>> m_saldosAntes; // per order, what the proposal found for it
    QVector<Resultado> m_resultados;
    // product -> the shared stock (estoque::acervo) the next order should find, in ten-thousandths
    QHash<qint32, qint64> m_esperado;
    QString m_usuario, m_codUsuario;
    int m_proximo = 0;
    int m_aGravar = 0;
    int m_feitos = 0;
};

} // namespace ravelo

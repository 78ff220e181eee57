#pragma once

#include "estoque/distribuicao.h"
#include "ordercut/distribuicao.h"

#include <QDialog>
#include <QSet>

#include <memory>

class QLabel;
class QProgressDialog;
class QPushButton;
class QTableWidget;

namespace ravelo {

class Connection;
class Query;

// The stock shared over the orders the list shows, by priority: per order
// what is cut and whether it is served entirely, per product the stock, what
// is asked and what is left; the operator leaves orders out and saves the rest.
class FrmDistribuicao final : public QDialog {
    Q_OBJECT
public:
    FrmDistribuicao(Connection &conn, DistribuicaoLida lida, QWidget *parent = nullptr);
    ~FrmDistribuicao() override;

    const estoque::Proposta &proposta() const { return m_proposta; }
    // Leaves order `row` of the grid out, or takes it back in.
    void alternar(int row);
    // Asks, then saves the orders in one by one with a progress bar that can stop between orders.
    void btnGravarClick();
    // The last save's outcome; empty before one.
    const GravaDistribuicao *gravacao() const { return m_gravacao.get(); }
    bool gravou() const { return m_gravacao != nullptr; }

    QTableWidget *gridPedidos() const { return m_pedidosGrid; }
    QTableWidget *gridItens() const { return m_itensGrid; }
    QTableWidget *gridProdutos() const { return m_produtosGrid; }
    QPushButton *btnGravar() const { return m_btnGravar; }
    QLabel *resumo() const { return m_resumo; }
    // The progress window while the save runs; empty otherwise.
    QProgressDialog *progresso() const { return m_progresso; }

signals:
    // Between two orders of the save (tests stop it here).
    void pedidoGravado(int feitos);

private:
    void recalcular();
    void mostrarPedidos();
    void mostrarItens();
    void mostrarProdutos();
    void mostrarSituacao();

    Connection &m_conn;
    DistribuicaoLida m_lida;
    const QVector<PedidoDistribuido> &m_pedidos = m_lida.pedidos;
    QVector<estoque::PedidoADistribuir> m_entrada;
    QSet<qint64> m_fora;
    estoque::Proposta m_proposta;
    std::unique_ptr<Query> m_qry;
    std::unique_ptr<GravaDistribuicao> m_gravacao;
    QTableWidget *m_pedidosGrid = nullptr;
    QTableWidget *m_itensGrid = nullptr;
    QTableWidget *m_produtosGrid = nullptr;
    QLabel *m_resumo = nullptr;
    QPushButton *m_btnGravar = nullptr;
    QPushButton *m_btnFora = nullptr;
    QProgressDialog *m_progresso = nullptr;
};

} // namespace ravelo

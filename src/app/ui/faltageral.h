#pragma once

#include "app/faltas.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace ravelo {

class Connection;

// Products short across all pending orders: stock, what the orders ask for,
// the shortfall and the orders affected; the orders of the chosen product
// below, any of which can be opened.
class FrmFaltaGeral final : public QDialog {
    Q_OBJECT
public:
    explicit FrmFaltaGeral(Connection &conn, QWidget *parent = nullptr);

    // Reads the figures again.
    void carregar();
    const QVector<Faltas::Produto> &produtos() const { return m_produtos; }
    // The order the operator chose to open; 0 when none.
    qint64 pedidoEscolhido() const { return m_pedidoEscolhido; }
    // The product on the upper grid; 0 when none.
    qint32 produtoAtual() const;
    // Makes that product current when it is still short; the first one stays otherwise.
    void selecionarProduto(qint32 codprod);

    // The name an export is offered under: what and when, in the documents folder.
    static QString nomeSugerido(const QString &extensao);
    void exportarCsv(const QString &path);
    void exportarPdf(const QString &path);

    QTableWidget *gridProdutos() const { return m_produtosGrid; }
    QTableWidget *gridPedidos() const { return m_pedidosGrid; }
    QPushButton *btnAbrir() const { return m_btnAbrir; }
    QPushButton *btnCsv() const { return m_btnCsv; }
    QPushButton *btnPdf() const { return m_btnPdf; }

private:
    void mostrarPedidos();
    void abrirPedido();
    QString htmlRelatorio() const;

    Faltas m_faltas;
    QVector<Faltas::Produto> m_produtos;
    qint64 m_pedidoEscolhido = 0;
    QTableWidget *m_produtosGrid = nullptr;
    QTableWidget *m_pedidosGrid = nullptr;
    QLabel *m_resumo = nullptr;
    QPushButton *m_btnAbrir = nullptr;
    QPushButton *m_btnCsv = nullptr;
    QPushButton *m_btnPdf = nullptr;
};

} // namespace ravelo

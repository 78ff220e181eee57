#pragma once

#include "db/connectionsettings.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

namespace ravelo {

class Connection;

// What the pending orders ask of the stock, computed by the server over the
// same orders the pending list shows.
class Faltas {
public:
    struct Produto {
        qint32 codprod = 0;
        QString descricao;
        double estoque = 0; // stock now
        double pedida = 0;  // what all pending orders ask for
        double falta = 0;   // what the stock cannot give, never more than asked
        int pedidos = 0;    // pending orders that ask for it
    };
    struct PedidoDoProduto {
        qint64 numped = 0;
        QString cliente;
        double qt = 0;
    };

    explicit Faltas(Connection &conn) : m_conn(conn) {}

    // Order number -> its items whose quantity the product's stock cannot
    // cover now; orders without any are absent.
    QHash<qint64, int> porPedido();
    // Products that the pending orders together ask for more than the stock has,
    // largest shortfall first.
    QVector<Produto> geral();
    // The pending orders that ask for one product, oldest first.
    QVector<PedidoDoProduto> pedidosDoProduto(qint32 codprod);

    // The pending orders with their items, as the pending list picks the
    // orders: the joins, then the conditions (other joins go in between).
    static QString pedidosComItens();
    static QString condicoesPendentes();

private:
    Connection &m_conn;
};

// Counts the short items per pending order (Faltas::porPedido) off the
// caller's thread, each count on a connection of its own made and dropped in
// the worker. Only the latest count is delivered: starting another or
// cancelling drops the result of one still running.
class FaltasEmSegundoPlano : public QObject {
    Q_OBJECT
public:
    explicit FaltasEmSegundoPlano(QObject *parent = nullptr) : QObject(parent) {}
    ~FaltasEmSegundoPlano() override; // waits for the counts still running

    void iniciar(const ConnectionSettings &settings);
    void cancelar() { m_entregue = ++m_geracao; }
    // A count whose result is still to be delivered.
    bool pendente() const { return m_entregue != m_geracao; }
    // Waits, running the event loop, until the latest count is delivered or
    // failed; false on time-out.
    bool aguardar(int msecs = 10000);

signals:
    void prontas(const QHash<qint64, int> &faltas);
    void falhou();

private:
    quint64 m_geracao = 0;
    quint64 m_entregue = 0;
    QVector<QFuture<std::optional<QHash<qint64, int>>>> m_emCurso;
};

// CSV as Brazilian spreadsheets read it: UTF-8 with a byte-order mark,
// semicolons, decimal comma, CRLF line ends.
QByteArray faltasCsv(const QVector<Faltas::Produto> &produtos);

} // namespace ravelo

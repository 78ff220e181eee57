#pragma once

#include "db/connectionsettings.h"
#include "estoque/faltas.h"
#include "estoque/rupturas.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

namespace ravelo {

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
// The lost sales the same way, grouped as the view shows them.
QByteArray rupturasCsv(const QVector<Rupturas::Linha> &linhas, Rupturas::Agrupamento por);

} // namespace ravelo

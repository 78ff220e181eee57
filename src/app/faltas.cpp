#include "app/faltas.h"

#include "core/csv.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>

#include <algorithm>

namespace ravelo {

QString Faltas::pedidosComItens()
{
    return QStringLiteral(" from pedido"
                          " join cadcliente on cadcliente.codcli = pedido.codcli"
                          " join pedidoitens on pedidoitens.numped = pedido.numped");
}

QString Faltas::condicoesPendentes()
{
    return QStringLiteral(" where (pedido.numpedtab>0 or pedido.codtab>0)"
                          " and (pedido.lote=0 or pedido.lote is null)"
                          " and pedido.Pronto='N'"
                          " and pedido.dtfatura is null"
                          " and pedido.tipopedido<>'O'"
                          " and pedido.dtcancel is null");
}

namespace {
// Every pending item is read: hash joins take about half the time of one
// index look-up per item.
const QString hashJoins = QStringLiteral("set statement join_cache_level=4 for ");

// Opens a statement that starts with hashJoins; a server that does not know
// the prefix (a syntax error, 1064) runs the statement without it.
void abrir(Query &q)
{
    try {
        q.open();
    } catch (const DatabaseError &e) {
        if (e.code() != 1064 || q.sql().isEmpty() || !q.sql().first().startsWith(hashJoins))
            throw;
        q.sql().first().remove(0, hashJoins.size());
        q.open();
    }
}
} // namespace

QHash<qint64, int> Faltas::porPedido()
{
    Query q(m_conn);
    q.add(hashJoins + QStringLiteral("select pedidoitens.numped, count(*) as faltas"));
    q.add(pedidosComItens());
    q.add(QStringLiteral(" join cadprod on cadprod.codprod = pedidoitens.codprod"));
    q.add(condicoesPendentes());
    q.add(QStringLiteral(" and pedidoitens.qt > cadprod.qtestoque"));
    q.add(QStringLiteral(" group by pedidoitens.numped"));
    abrir(q);
    QHash<qint64, int> result;
    result.reserve(q.recordCount());
    for (int r = 0; r < q.recordCount(); ++r)
        result.insert(q.fieldAt(r, 0).asInteger(), int(q.fieldAt(r, 1).asInteger()));
    return result;
}

QVector<Faltas::Produto> Faltas::geral()
{
    Query q(m_conn);
    // Summed per product first; the products are joined to the sums only.
    q.add(hashJoins + QStringLiteral("select cadprod.codprod, cadprod.descricao, cadprod.qtestoque,"
                                     " pedidas.pedida, pedidas.pedidos from ("));
    q.add(QStringLiteral("select pedidoitens.codprod, sum(pedidoitens.qt) as pedida,"
                         " count(distinct pedido.numped) as pedidos"));
    q.add(pedidosComItens());
    q.add(condicoesPendentes());
    q.add(QStringLiteral(" group by pedidoitens.codprod) pedidas"));
    q.add(QStringLiteral(" join cadprod on cadprod.codprod = pedidas.codprod"));
    q.add(QStringLiteral(" where pedidas.pedida > greatest(cadprod.qtestoque, 0)"));
    q.add(QStringLiteral(" order by pedidas.pedida - greatest(cadprod.qtestoque, 0) desc, cadprod.codprod"));
    abrir(q);
    QVector<Produto> result;
    result.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        Produto p;
        p.codprod = qint32(q.fieldByName(QStringLiteral("codprod")).asInteger());
        p.descricao = q.fieldByName(QStringLiteral("descricao")).asString();
        p.estoque = q.fieldByName(QStringLiteral("qtestoque")).asDouble();
        p.pedida = q.fieldByName(QStringLiteral("pedida")).asDouble();
        p.pedidos = int(q.fieldByName(QStringLiteral("pedidos")).asInteger());
        // A negative stock gives nothing, so the shortfall is at most what is asked.
        p.falta = p.pedida - std::max(p.estoque, 0.0);
        result.append(p);
    }
    return result;
}

QVector<Faltas::PedidoDoProduto> Faltas::pedidosDoProduto(qint32 codprod)
{
    Query q(m_conn);
    q.add(QStringLiteral("select pedido.numped, cadcliente.cliente, sum(pedidoitens.qt) as qt"));
    q.add(pedidosComItens());
    q.add(condicoesPendentes());
    q.add(QStringLiteral(" and pedidoitens.codprod = :codprod"));
    q.add(QStringLiteral(" group by pedido.numped, cadcliente.cliente"));
    q.add(QStringLiteral(" order by pedido.numped"));
    q.setParam(QStringLiteral("codprod"), codprod);
    q.open();
    QVector<PedidoDoProduto> result;
    for (q.first(); !q.eof(); q.next())
        result.append({q.fieldByName(QStringLiteral("numped")).asInteger(),
                       q.fieldByName(QStringLiteral("cliente")).asString(),
                       q.fieldByName(QStringLiteral("qt")).asDouble()});
    return result;
}

namespace {
// Decimal comma, no thousands separator: spreadsheets take it as a number.
QString numero(double v)
{
    QString s = QString::number(v, 'f', 4);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}
} // namespace

QByteArray faltasCsv(const QVector<Faltas::Produto> &produtos)
{
    QString out = QStringLiteral("CÓDIGO;DESCRIÇÃO;ESTOQUE;PEDIDO;FALTA;PEDIDOS\r\n");
    for (const Faltas::Produto &p : produtos)
        out += QString::number(p.codprod) + QLatin1Char(';') + celulaCsv(p.descricao) + QLatin1Char(';') +
               numero(p.estoque) + QLatin1Char(';') + numero(p.pedida) + QLatin1Char(';') + numero(p.falta) +
               QLatin1Char(';') + QString::number(p.pedidos) + QStringLiteral("\r\n");
    return QByteArrayLiteral("\xEF\xBB\xBF") + out.toUtf8();
}

FaltasEmSegundoPlano::~FaltasEmSegundoPlano()
{
    cancelar();
    for (auto &f : m_emCurso)
        f.waitForFinished();
}

void FaltasEmSegundoPlano::iniciar(const ConnectionSettings &settings)
{
    const quint64 geracao = ++m_geracao;
    m_emCurso.removeIf([](const auto &f) { return f.isFinished(); });
    auto futuro = QtConcurrent::run([settings]() -> std::optional<QHash<qint64, int>> {
        try {
            // Made, used and dropped in this thread, as Qt SQL requires.
            Connection conn(settings);
            return Faltas(conn).porPedido();
        } catch (const std::exception &e) {
            // The list does without the column; the error carries no password.
            qWarning("FALTAS não calculadas: %s", e.what());
            return std::nullopt;
        }
    });
    m_emCurso.append(futuro);
    auto *watcher = new QFutureWatcher<std::optional<QHash<qint64, int>>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, geracao] {
        watcher->deleteLater();
        if (geracao != m_geracao)
            return; // a newer search or a cancel superseded it
        m_entregue = geracao;
        const auto resultado = watcher->result();
        if (resultado)
            emit prontas(*resultado);
        else
            emit falhou();
    });
    watcher->setFuture(futuro);
}

bool FaltasEmSegundoPlano::aguardar(int msecs)
{
    QDeadlineTimer prazo(msecs);
    while (pendente()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace ravelo

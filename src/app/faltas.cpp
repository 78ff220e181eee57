/*
 * Writes the short-products and lost-sales lists as CSV, and runs the per-order shortage count on
 * a pool thread. iniciar numbers each run with a generation. Its watcher delivers a result only
 * while that generation is still the latest, so cancelar or a newer iniciar silences older runs.
 * The destructor cancels and then waits for every future still held.
 */
#include "app/faltas.h"

#include "core/csv.h"
#include "db/connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>

#include <algorithm>

namespace ravelo {

namespace {
// Decimal comma, no thousands separator: spreadsheets take it as a number.
QString numero(double v)
{
    // Four decimals, then trailing zeros and the dot are dropped: 2.5 gives "2,5" and 3.0 gives
    // "3". A tiny negative that rounds to "-0.0000" ends as "-0", which becomes "0".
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

QByteArray rupturasCsv(const QVector<Rupturas::Linha> &linhas, Rupturas::Agrupamento por)
{
    // Grouped by day there is no description, so both the header and each row have one cell fewer.
    const bool dia = por == Rupturas::Agrupamento::Dia;
    QString out = dia ? QStringLiteral("DIA;QUANTIDADE;VALOR;CORTES\r\n")
                      : QStringLiteral("CÓDIGO;%1;QUANTIDADE;VALOR;CORTES\r\n").arg(Rupturas::titulo(por));
    for (const Rupturas::Linha &l : linhas) {
        out += celulaCsv(l.chave) + QLatin1Char(';');
        if (!dia)
            out += celulaCsv(l.descricao) + QLatin1Char(';');
        out += numero(l.quantidade) + QLatin1Char(';') + numero(l.valor) + QLatin1Char(';') +
               QString::number(l.cortes) + QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + out.toUtf8();
}

FaltasEmSegundoPlano::~FaltasEmSegundoPlano()
{
    // Waits for the counts still running, so none finishes after the object is gone.
    cancelar();
    for (auto &f : m_emCurso)
        f.waitForFinished();
}

void FaltasEmSegundoPlano::iniciar(const ConnectionSettings &settings)
{
    // The generation is raised before launching, and finished futures are pruned so m_emCurso
    // holds only running ones.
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
    // The watcher is a child of this object; its finished signal compares the run's generation
    // with the current one, so a cancelled or superseded result is dropped.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, geracao] {
        watcher->deleteLater();
        if (geracao != m_geracao)
            return; // a newer search or a cancel superseded it
        // Set before emitting, so pendente() is already false inside the slots.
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
    // processEvents lets the watcher's finished signal reach its slot, which is what clears
    // pendente(); msleep keeps the loop from spinning.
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

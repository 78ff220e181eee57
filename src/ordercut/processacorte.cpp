/*
 * Writes an edited order cut to the database inside one transaction and retries the whole save on
 * lock conflicts. executar drives the tries and gives each one a share of the lock wait.
 * executarUmaVez locks the order row, checks that the order is still pending, locks the changed
 * products in code order and runs the optional check. It then calls processaLinha for each changed
 * row and marks the order ready before committing. processaLinha rewrites or deletes the item,
 * recomputes the order's value, records a ruptura line for a cut and moves the difference back
 * into stock. Every step shares the one query m_qryEu.
 */
#include "ordercut/processacorte.h"

#include "core/errors.h"
#include "core/numbertext.h"
#include "db/connection.h"
#include "db/query.h"
#include "modelo/textohelpers.h"
#include "ordercut/consertavalor.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

namespace ravelo {

using modelo::SoNumeros;
using modelo::TrocaVirgula;

namespace {
// A field's text form with a point, as numbers go into statements.
QString T(const std::optional<double> &v)
{
    return TrocaVirgula(fieldText(v));
}

// A fixed-point result in general format with a point.
QString F(Currency v)
{
    return TrocaVirgula(floatToStr(v.toExtended()));
}

// For plain doubles such as the cut quantity, which goes both into statement text and into a bound
// parameter.
QString N(double v)
{
    return TrocaVirgula(floatToStr(static_cast<Extended>(v)));
}
} // namespace

QStringList ProcessaCorte::itemUpdate(const ItemRow &r, const ResultadoLucro &l)
{
    // Numbers are spliced in as text. vlliq is quantity times unit price rounded to 2 places,
    // vlcusto is not rounded, and coditem keeps only its digits.
    return {
        QStringLiteral("update pedidoitens set "),
        QStringLiteral("qt=") + T(r.qtVendida) + QStringLiteral(","),
        QStringLiteral("vlliq=round(") + T(r.qtVendida) + QStringLiteral("*") + T(r.punit) +
            QStringLiteral(",2),"),
        QStringLiteral("percomissao=round(") + F(l.percomis) + QStringLiteral(",2)"),
        QStringLiteral(",pcusto='") + T(r.pcusto) + QStringLiteral("'"),
        QStringLiteral(",vlcusto=") + T(r.pcusto) + QStringLiteral("*") + T(r.qtVendida),
        QStringLiteral(",vllucro= round(") + F(l.vllucro) + QStringLiteral(",2)"),
        QStringLiteral(",perlucro= round(") + F(l.perclucro) + QStringLiteral(",2)"),
        QStringLiteral(",vllucroreal=round(") + F(l.vllucroreal) + QStringLiteral(",2)"),
        QStringLiteral(",perlucroreal=round(") + F(l.perclucroreal) + QStringLiteral(",2)"),
        QStringLiteral(",vlcomissao=round(") + F(l.vlcomis) + QStringLiteral(",2)"),
        QStringLiteral("where coditem=") + SoNumeros(fieldText(r.codItem)),
    };
}

QStringList ProcessaCorte::itemDelete(const ItemRow &r)
{
    return {QStringLiteral("delete from pedidoitens "),
            QStringLiteral("where coditem=") + SoNumeros(fieldText(r.codItem))};
}

// CodFilial is always 1, date and time come from the server's clock, and the quantity is the cut
// passed in.
QStringList ProcessaCorte::rupturaInsert(const ItemRow &r, double corte)
{
    // The user's name and code are bound, never spliced into the text.
    return {
        QStringLiteral("INSERT INTO ruptura ("),
        QStringLiteral(" CodFilial"),
        QStringLiteral(",CodProd"),
        QStringLiteral(",CodCli"),
        QStringLiteral(",Qt"),
        QStringLiteral(",Data"),
        QStringLiteral(",Hora"),
        QStringLiteral(",CodUsur"),
        QStringLiteral(",Usuario"),
        QStringLiteral(",NumPed"),
        QStringLiteral(",VLUNIT"),
        QStringLiteral(") VALUES ("),
        QStringLiteral("1,"),
        fieldText(r.codprod) + QStringLiteral(","),
        SoNumeros(fieldText(r.codcli)) + QStringLiteral(","),
        N(corte) + QStringLiteral(","),
        QStringLiteral("CURRENT_DATE,"),
        QStringLiteral("CURRENT_TIME,"),
        QStringLiteral(":CodUsur,"),
        QStringLiteral(":Usuario,"),
        SoNumeros(fieldText(r.numped)) + QStringLiteral(","),
        T(r.punit) + QStringLiteral(")"),
    };
}

// Only :qt is left open; processaLinha binds the cut there, and the cut can be negative.
QStringList ProcessaCorte::estoqueUpdate(const ItemRow &r)
{
    return {QStringLiteral("update cadprod set qtestoque=qtestoque+:qt"),
            QStringLiteral("where codprod=") + fieldText(r.codprod)};
}

// numped is spliced in as given; executarUmaVez passes it already reduced to digits.
QStringList ProcessaCorte::marcaPronto(const QString &numped)
{
    return {QStringLiteral("update pedido set pronto='S'"), QStringLiteral("where numped=") + numped};
}

QStringList ProcessaCorte::travaProdutos(const QVector<ItemRow> &rows)
{
    // The set keeps the codes unique and ascending, which gives every save the same locking order.
    std::set<qint32> codigos;
    for (const ItemRow &r : rows)
        if (r.changed() && r.codprod)
            codigos.insert(*r.codprod);
    // No changed product gives an empty list, which executarUmaVez takes as nothing to lock.
    if (codigos.empty())
        return {};
    QStringList lista;
    for (qint32 c : codigos)
        lista << QString::number(c);
    return {QStringLiteral("select codprod from cadprod"),
            QStringLiteral("where codprod in (") + lista.join(QLatin1Char(',')) + QStringLiteral(")"),
            QStringLiteral("order by codprod for update")};
}

void ProcessaCorte::processaLinha(const ItemRow &r, const CadastrosLucro &cadastros, const QString &usuario,
                                  const QString &codUsuario)
{
    // The exception leaves the transaction uncommitted, so rows written before this one are undone
    // too.
    if (!r.qtVendida)
        throw ConversionError(
            QStringLiteral("Informe a quantidade do produto %1 (%2): uma quantidade vazia não "
                           "pode ser gravada. Para cortar o item inteiro, digite 0.")
                .arg(fieldText(r.codprod), r.descricao));
    Connection &conn = m_qryEu.connection();
    const ResultadoLucro lucro =
        cadastros.calcula(fieldText(r.codprod), fieldText(r.punit), fieldText(r.qtVendida), r.codfunc);

    // A quantity of 0 or less deletes the item; any other quantity rewrites the quantity, values
    // and profit figures.
    m_qryEu.setSQL(*r.qtVendida <= 0 ? itemDelete(r) : itemUpdate(r, lucro));
    m_qryEu.execSQL();

    // Runs after each item write, so the order's totals include this row.
    ConsertaValorDoPedido(conn, fieldText(r.numped));

    // Sold 10 and now 7 gives a cut of 3; raised to 12 gives -2. A null original counts as 0.
    const double corte = r.QtOrig.value_or(0.0) - *r.qtVendida;
    if (corte > 0) {
        m_qryEu.setSQL(rupturaInsert(r, corte));
        // An empty user code is bound as SQL null.
        m_qryEu.setParam(QStringLiteral("CodUsur"), codUsuario.isEmpty()
                                                        ? QVariant(QMetaType::fromType<QString>())
                                                        : QVariant(codUsuario));
        m_qryEu.setParam(QStringLiteral("Usuario"), usuario);
        m_qryEu.execSQL();
    }

    // Relative, so stock moved by others meanwhile survives.
    m_qryEu.setSQL(estoqueUpdate(r));
    // Runs for a cut of 0 or less too: a raised quantity takes the difference out of stock.
    m_qryEu.setParam(QStringLiteral("qt"), N(corte));
    m_qryEu.execSQL();
}

namespace {
// A little random spread, so that two saves that just collided do not collide again.
void espera(int tentativa)
{
    static thread_local std::mt19937 gerador{std::random_device{}()};
    // Try 1 sleeps 20–40 ms, try 2 sleeps 40–80 ms, and from try 5 on each sleeps 320–640 ms.
    const int base = 20 << std::min(tentativa - 1, 4); // 20 ms doubling up to 320 ms
    std::uniform_int_distribution<int> extra(0, base);
    std::this_thread::sleep_for(std::chrono::milliseconds(base + extra(gerador)));
}
} // namespace

ProcessaCorte::Result ProcessaCorte::executar(const QVector<ItemRow> &rows, const QString &numped,
                                              const QString &usuario, const QString &codUsuario)
{
    // The statistics and the message describe only this call.
    m_estatisticas = {};
    m_mensagem.clear();
    // The configured lock wait bounds the whole save, spread over the tries.
    const qint64 orcamentoMs = qint64(m_qryEu.connection().settings().lockWaitTimeout) * 1000;
    QElapsedTimer relogio;
    relogio.start();
    for (int tentativa = 1;; ++tentativa) {
        const qint64 restanteMs = orcamentoMs - relogio.elapsed();
        // The remaining time, rounded to whole seconds, is split evenly over the tries left, never
        // below 1 s: 30 000 ms left with 3 tries left gives 30 / 3 = 10 s.
        const int esperaSegundos =
            int(std::max<qint64>(1, (restanteMs + 500) / 1000 / (maxTentativas - tentativa + 1)));
        ++m_estatisticas.tentativas;
        // Set only just before commit, so a lost connection can tell an unknown outcome from a
        // plain failure.
        m_confirmando = false;
        try {
            return executarUmaVez(rows, numped, usuario, codUsuario, esperaSegundos);
        } catch (const DatabaseError &e) {
            // A lost connection is never retried.
            if (e.connectionLost())
                throw DatabaseError(
                    (m_confirmando ? msgConfirmacaoIncerta : msgConexaoPerdida).arg(e.message()), e.code());
            // Either way the server undid the transaction (or the rollback did):
            // the save can run again from the start.
            if (e.deadlock()) {
                ++m_estatisticas.deadlocks;
                if (tentativa == maxTentativas)
                    throw DatabaseError(msgOutroOperador, e.code());
            } else if (e.lockWaitTimeout()) {
                ++m_estatisticas.esperas;
                // A timeout is also final when less than half a second of the budget remains.
                if (tentativa == maxTentativas || orcamentoMs - relogio.elapsed() < 500)
                    throw DatabaseError(msgOutroOperador, e.code());
            } else {
                // Any other database error propagates unchanged.
                throw;
            }
        }
        espera(tentativa);
    }
}

ProcessaCorte::Result ProcessaCorte::executarUmaVez(const QVector<ItemRow> &rows, const QString &numped,
                                                    const QString &usuario, const QString &codUsuario,
                                                    int esperaSegundos)
{
    const QString pedido = SoNumeros(numped);
    Transaction tx(m_qryEu.connection());

    // Each try gets its own share of the lock wait, so all tries together stay within the
    // configured wait.
    m_qryEu.setSQL(
        {QStringLiteral("SET SESSION innodb_lock_wait_timeout = ") + QString::number(esperaSegundos)});
    m_qryEu.execSQL();

    // Another operator may have cut the same order while it was open here.
    m_qryEu.setSQL({QStringLiteral("select Pronto from pedido"),
                    QStringLiteral("where numped=") + pedido + QStringLiteral(" for update")});
    // The lock holds the order row until commit, so a second save of the same order waits here and
    // then finds Pronto set to S.
    m_qryEu.open();
    if (m_qryEu.isEmpty()) {
        m_qryEu.close();
        m_mensagem = msgPedidoInexistente.arg(pedido);
        return Result::AlreadyProcessed; // rolled back: nothing written
    }
    // Flags compare exactly, as the business system writes them.
    const QString pronto = m_qryEu.fieldByName(QStringLiteral("Pronto")).asString();
    m_qryEu.close();
    // Any flag other than N stops the save. S gets the already-processed message, and any other
    // value is named in the message.
    if (pronto != QLatin1String("N")) {
        m_mensagem = pronto == QLatin1String("S") ? msgJaProcessado : msgNaoPendente.arg(pedido, pronto);
        return Result::AlreadyProcessed;
    }

    // Every save takes the stock rows in the same order before writing any of
    // them, so two saves over the same products queue instead of deadlocking.
    const QStringList trava = travaProdutos(rows);
    // The locking select's rows are never read; opening it is what takes the locks.
    if (!trava.isEmpty()) {
        m_qryEu.setSQL(trava);
        m_qryEu.open();
        m_qryEu.close();
    }
    // The optional check runs with both locks held, and any text it returns cancels the save.
    if (m_conferencia) {
        m_mensagem = m_conferencia(m_qryEu.connection());
        if (!m_mensagem.isEmpty())
            return Result::AlreadyProcessed;
    }

    // The products and sellers of every changed item, read once for the whole save.
    QStringList produtos, vendedores;
    for (const ItemRow &r : rows) {
        if (!r.changed())
            continue;
        produtos << fieldText(r.codprod);
        vendedores << r.codfunc;
    }
    const CadastrosLucro cadastros(m_qryEu.connection(), produtos, vendedores);

    for (const ItemRow &r : rows) {
        if (!r.changed())
            continue;
        // Unchanged rows are neither written nor counted as cut.
        processaLinha(r, cadastros, usuario, codUsuario);
    }

    m_qryEu.setSQL(marcaPronto(pedido));
    m_qryEu.execSQL();
    // From here a lost connection means the commit may or may not have reached the server.
    m_confirmando = true;
    tx.commit();
    return Result::Saved;
}

} // namespace ravelo

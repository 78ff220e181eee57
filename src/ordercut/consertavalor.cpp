/*
 * Rebuilds an order's header totals from its item rows in two steps that share one result row.
 * ConsertaValorLeitura builds a grouped SELECT that sums one order's items, with each figure under
 * an alias. ConsertaValorEscrita reads those aliases and builds either an UPDATE of pedido or,
 * when the summed item value is not positive, a DELETE of the order row. ConsertaValorDoPedido
 * runs both steps in order on one connection. A caller that batches statements opens the read
 * itself and passes it to the writer, which needs that read already open.
 */
#include "ordercut/consertavalor.h"

#include "core/money.h"
#include "core/numbertext.h"
#include "db/query.h"
#include "modelo/textohelpers.h"

namespace ravelo {

namespace {

using modelo::SoNumeros;
using modelo::TrocaVirgula;

// A number read back, as text with a point whatever the process formats say.
QString T(const Query &q, const QString &coluna)
{
    // The text is pasted straight into the UPDATE, where a decimal comma would not read as one
    // number.
    return TrocaVirgula(q.fieldByName(coluna).asString());
}

// A null sum reads as 0, so the comparisons below always get a number.
Extended numero(const Query &q, const QString &coluna)
{
    const Field campo = q.fieldByName(coluna);
    return campo.isNull() ? 0 : campo.asFloat();
}

} // namespace

QStringList ConsertaValorLeitura(const QString &NumPed)
{
    const QString pedido = SoNumeros(NumPed);
    QStringList qConserta;
    qConserta.append(QStringLiteral(" SELECT sum(pedidoitens.qt),"));
    qConserta.append(QStringLiteral(" ifnull((pedido.vldesconto),0) Desconto,"));
    qConserta.append(QStringLiteral(" ifnull(sum(pedidoitens.vlliq),0) TotalReal,"));
    qConserta.append(QStringLiteral(
        " ifnull(sum(pedidoitens.vlliq),0) - (ifnull((pedido.vldesconto),0)) TotalLiquido    ,"));
    qConserta.append(QStringLiteral(" ifnull(SUM(pedidoitens.vlcusto),0) vlcusto,"));
    qConserta.append(QStringLiteral(" ifnull(SUM(pedidoitens.vlcomissao),0) vlcomissao,"));
    // Cost of sale per item is qt * (punit - vllucro), summed. For example, qt 2, punit 10 and
    // vllucro 3 give 14.
    qConserta.append(QStringLiteral(
        " ifnull(SUM(pedidoitens.QT*(pedidoitens.PUNIT-pedidoitens.VLLUCRO)),0) VLPCUSTOVENDA,"));
    // Margin over the summed vlliq, rounded to 3 places. For example, vlliq 100 and cost of sale
    // 70 give 30.000; ifnull turns a null result into 0.
    qConserta.append(QStringLiteral(
        " ifnull(round( "
        "(((SUM(pedidoitens.vlliq))-SUM(pedidoitens.QT*(pedidoitens.PUNIT-pedidoitens.VLLUCRO)))"
        "*100)/(SUM(pedidoitens.vlliq)),3),0) PERLUCRO,"));
    qConserta.append(QStringLiteral(" ifnull(SUM(pedidoitens.PCUSTO*pedidoitens.qt),0) VLPCUSTOVENDAREAL,"));
    qConserta.append(QStringLiteral(
        " IFNULL(SUM(pedidoitens.VLLUCROREAL)-pedido.vldesconto*100/SUM(pedidoitens.vlliq),0) PERLUCROREAL"));
    qConserta.append(QStringLiteral(" FROM pedidoitens,pedido"));
    qConserta.append(QStringLiteral(" where pedido.numped=pedidoitens.numped"));
    // With no matching order, the grouped query returns no row at all.
    qConserta.append(QStringLiteral(" and pedido.numped=") + pedido);
    // The discount is one per order; naming it keeps servers with ONLY_FULL_GROUP_BY content.
    qConserta.append(QStringLiteral(" group by pedido.numped, pedido.vldesconto"));
    return qConserta;
}

QStringList ConsertaValorEscrita(const Query &qConserta, const QString &NumPed)
{
    const QString pedido = SoNumeros(NumPed);
    QStringList qInserir;

    // No item row at all also reads as 0 here.
    if (numero(qConserta, QStringLiteral("TotalReal")) <= 0) {
        qInserir.append(QStringLiteral("delete from pedido  "));
        qInserir.append(QStringLiteral(" WHERE numped=      ") + pedido);
        return qInserir;
    }

    // The net total is kept twice: as the server's text, which is pasted into the PercComiss
    // expression and into vlliquido and vlorigin, and as a number, which is used only for the zero
    // test.
    const QString TotalLiquido = qConserta.fieldByName(QStringLiteral("TotalLiquido")).asString();
    const Extended liquido = numero(qConserta, QStringLiteral("TotalLiquido"));

    // Items worth exactly the discount leave no base for the margins: both read 0
    // rather than failing the save on a division by zero.
    QString PercComiss = QStringLiteral("0");
    QString perlucroreal = QStringLiteral("0");
    if (liquido != 0) {
        // PercComiss is not computed here. It is the SQL expression
        // "(vlcomissao*100)/TotalLiquido", written as text so the server evaluates it inside the
        // UPDATE. For example, commission 5 and net 200 give the text "(5*100)/200".
        PercComiss = TrocaVirgula(QStringLiteral("(") +
                                  qConserta.fieldByName(QStringLiteral("vlcomissao")).asString() +
                                  QStringLiteral("*100)/") + TotalLiquido);
        // The fields are read as their double values; only the arithmetic runs
        // at 64-bit-mantissa precision.
        const Extended L = qConserta.fieldByName(QStringLiteral("TotalLiquido")).asDouble();
        const Field custo = qConserta.fieldByName(QStringLiteral("VLPCUSTOVENDAREAL"));
        const Extended C = custo.isNull() ? 0.0 : custo.asDouble();
        // Unlike PercComiss, this margin is computed on the client and goes in as a finished
        // number. For example, net 200 and real cost 150 give (200-150)*100/200 = 25.
        perlucroreal = TrocaVirgula(floatToStr(fdiv((L - C) * 100.0L, L)));
    }

    // Every piece after the first starts with its comma, so joining the pieces yields one valid
    // SET list.
    qInserir.append(QStringLiteral("UPDATE pedido SET   "));
    qInserir.append(QStringLiteral(" vltotal=           ") + T(qConserta, QStringLiteral("TotalReal")));
    qInserir.append(QStringLiteral(",vlliquido=         ") + TrocaVirgula(TotalLiquido));
    qInserir.append(QStringLiteral(",vlorigin=          ") + TrocaVirgula(TotalLiquido));
    qInserir.append(QStringLiteral(",vldesconto=        ") + T(qConserta, QStringLiteral("Desconto")));
    qInserir.append(QStringLiteral(",vlcusto=           ") + T(qConserta, QStringLiteral("vlcusto")));
    qInserir.append(QStringLiteral(",vlcomissao=        ") + T(qConserta, QStringLiteral("vlcomissao")));
    qInserir.append(QStringLiteral(",PercComiss=        ") + PercComiss);
    qInserir.append(QStringLiteral(",perlucro=          ") + T(qConserta, QStringLiteral("PERLUCRO")));
    qInserir.append(QStringLiteral(",perlucroreal =     ") + perlucroreal);
    qInserir.append(QStringLiteral(",vlpcustovenda=     ") + T(qConserta, QStringLiteral("VLPCUSTOVENDA")));
    qInserir.append(QStringLiteral(",vlpcustovendareal= ") +
                    T(qConserta, QStringLiteral("VLPCUSTOVENDAREAL")));
    qInserir.append(QStringLiteral(" WHERE numped=      ") + pedido);
    return qInserir;
}

void ConsertaValorDoPedido(Connection &conn, const QString &NumPed)
{
    Query qConserta(conn);
    qConserta.setSQL(ConsertaValorLeitura(NumPed));
    qConserta.open();
    Query qInserir(conn);
    // The writer reads qConserta's current row, so the read must be open before this line runs.
    qInserir.setSQL(ConsertaValorEscrita(qConserta, NumPed));
    qInserir.execSQL();
}

} // namespace ravelo

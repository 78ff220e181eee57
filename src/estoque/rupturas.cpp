/*
 * Totals the ruptura rows of a date range by product, customer, operator or day. agrupar picks,
 * for each grouping, the key column, the name expression and the join. It builds one grouped
 * statement from them and turns each row into a Linha. titulo gives the heading for the same
 * grouping.
 */
#include "estoque/rupturas.h"

#include "db/query.h"

namespace ravelo {

QString Rupturas::titulo(Agrupamento por)
{
    switch (por) {
    case Agrupamento::Produto:
        return QStringLiteral("PRODUTO");
    case Agrupamento::Cliente:
        return QStringLiteral("CLIENTE");
    case Agrupamento::Operador:
        return QStringLiteral("OPERADOR");
    case Agrupamento::Dia:
        return QStringLiteral("DIA");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QVector<Rupturas::Linha> Rupturas::agrupar(const QDate &de, const QDate &ate, Agrupamento por)
{
    QString chave, descricao, junta;
    bool soPelaChave = false;
    switch (por) {
    case Agrupamento::Produto:
        chave = QStringLiteral("ruptura.CodProd");
        descricao = QStringLiteral("cadprod.descricao");
        // The left join keeps cuts whose product has no cadprod row.
        junta = QStringLiteral(" left join cadprod on cadprod.codprod = ruptura.CodProd");
        break;
    case Agrupamento::Cliente:
        chave = QStringLiteral("ruptura.CodCli");
        descricao = QStringLiteral("cadcliente.cliente");
        junta = QStringLiteral(" left join cadcliente on cadcliente.codcli = ruptura.CodCli");
        break;
    case Agrupamento::Operador:
        // One row per operator code, named as its latest cut names it: a
        // renamed login must not split the operator's totals.
        chave = QStringLiteral("ruptura.CodUsur");
        // <=> is MySQL's null-safe equality, so cuts without an operator code are also named, from
        // the latest such cut.
        descricao =
            QStringLiteral("(select ultimo.Usuario from ruptura ultimo"
                           " where ultimo.CodUsur <=> ruptura.CodUsur"
                           " order by ultimo.Data desc, ultimo.Hora desc, ultimo.codruptura desc limit 1)");
        // The name is a subquery per group, so it is left out of group by.
        soPelaChave = true;
        break;
    case Agrupamento::Dia:
        chave = QStringLiteral("ruptura.Data");
        // A day has no name; the constant keeps the select list the same shape as the other
        // groupings.
        descricao = QStringLiteral("''");
        break;
    }
    Query q(m_conn);
    q.add(QStringLiteral("select ") + chave + QStringLiteral(" as chave, ") + descricao +
          QStringLiteral(" as descricao, sum(ruptura.Qt) as quantidade,"
                         " sum(ruptura.Qt * coalesce(ruptura.VLUNIT, 0)) as valor, count(*) as cortes"));
    q.add(QStringLiteral(" from ruptura") + junta);
    // between includes both ends; the dates are bound as ISO text.
    q.add(QStringLiteral(" where ruptura.Data between :de and :ate"));
    q.add(QStringLiteral(" group by ") + chave +
          (soPelaChave ? QString() : QStringLiteral(", ") + descricao));
    // Ties in value fall back to the key, so the order is fixed.
    q.add(QStringLiteral(" order by valor desc, ") + chave);
    q.setParam(QStringLiteral("de"), de.toString(Qt::ISODate));
    q.setParam(QStringLiteral("ate"), ate.toString(Qt::ISODate));
    q.open();
    QVector<Linha> out;
    out.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        Linha l;
        const Field k = q.fieldByName(QStringLiteral("chave"));
        if (por == Agrupamento::Dia)
            l.chave = k.value().toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else
            l.chave = k.isNull() ? QString() : k.asString();
        l.descricao = q.fieldByName(QStringLiteral("descricao")).asString();
        const Field qt = q.fieldByName(QStringLiteral("quantidade"));
        // A sum over NULL quantities comes back NULL and is read as 0.
        l.quantidade = qt.isNull() ? 0 : qt.asDouble();
        const Field v = q.fieldByName(QStringLiteral("valor"));
        l.valor = v.isNull() ? 0 : v.asDouble();
        l.cortes = int(q.fieldByName(QStringLiteral("cortes")).asInteger());
        out.append(l);
    }
    return out;
}

} // namespace ravelo

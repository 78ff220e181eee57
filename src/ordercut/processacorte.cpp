#include "ordercut/processacorte.h"

#include "core/errors.h"
#include "core/numbertext.h"
#include "db/connection.h"
#include "db/query.h"
#include "modelo/textohelpers.h"
#include "ordercut/consertavalor.h"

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

QString N(double v)
{
    return TrocaVirgula(floatToStr(static_cast<Extended>(v)));
}
} // namespace

QStringList ProcessaCorte::itemUpdate(const ItemRow &r, const ResultadoLucro &l)
{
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

QStringList ProcessaCorte::estoqueUpdate(const ItemRow &r)
{
    return {QStringLiteral("update cadprod set qtestoque=qtestoque+:qt"),
            QStringLiteral("where codprod=") + fieldText(r.codprod)};
}

QStringList ProcessaCorte::marcaPronto(const QString &numped)
{
    return {QStringLiteral("update pedido set pronto='S'"), QStringLiteral("where numped=") + numped};
}


void ProcessaCorte::processaLinha(const ItemRow &r, const QString &usuario, const QString &codUsuario)
{
    if (!r.qtVendida)
        throw ConversionError(
            QStringLiteral("Informe a quantidade do produto %1 (%2): uma quantidade vazia não "
                           "pode ser gravada. Para cortar o item inteiro, digite 0.")
                .arg(fieldText(r.codprod), r.descricao));
    Connection &conn = m_qryEu.connection();
    const ResultadoLucro lucro =
        CalculaLucro(conn, fieldText(r.codprod), fieldText(r.punit), fieldText(r.qtVendida), r.codfunc);

    m_qryEu.setSQL(*r.qtVendida <= 0 ? itemDelete(r) : itemUpdate(r, lucro));
    m_qryEu.execSQL();

    ConsertaValorDoPedido(conn, fieldText(r.numped));

    const double corte = r.QtOrig.value_or(0.0) - *r.qtVendida;
    if (corte > 0) {
        m_qryEu.setSQL(rupturaInsert(r, corte));
        m_qryEu.setParam(QStringLiteral("CodUsur"), codUsuario.isEmpty()
                                                        ? QVariant(QMetaType::fromType<QString>())
                                                        : QVariant(codUsuario));
        m_qryEu.setParam(QStringLiteral("Usuario"), usuario);
        m_qryEu.execSQL();
    }

    // Relative, so stock moved by others meanwhile survives.
    m_qryEu.setSQL(estoqueUpdate(r));
    m_qryEu.setParam(QStringLiteral("qt"), N(corte));
    m_qryEu.execSQL();
}

ProcessaCorte::Result ProcessaCorte::executar(const QVector<ItemRow> &rows, const QString &numped,
                                              const QString &usuario, const QString &codUsuario)
{
    // Two saves that return stock of the same products in another order can
    // deadlock; the server then rolls one back whole, so it can run again.
    constexpr int tentativas = 3;
    for (int i = 1;; ++i) {
        try {
            return executarUmaVez(rows, numped, usuario, codUsuario);
        } catch (const DatabaseError &e) {
            if (!e.deadlock() || i == tentativas)
                throw;
        }
    }
}

ProcessaCorte::Result ProcessaCorte::executarUmaVez(const QVector<ItemRow> &rows, const QString &numped,
                                                    const QString &usuario, const QString &codUsuario)
{
    const QString pedido = SoNumeros(numped);
    Transaction tx(m_qryEu.connection());

    // Another operator may have cut the same order while it was open here.
    m_qryEu.setSQL({QStringLiteral("select Pronto from pedido"),
         QStringLiteral("where numped=") + pedido + QStringLiteral(" for update")});
    m_qryEu.open();
    if (m_qryEu.isEmpty() || m_qryEu.fieldByName(QStringLiteral("Pronto")).asString() != QLatin1String("N")) {
        m_qryEu.close();
        return Result::AlreadyProcessed; // rolled back: nothing written
    }

    for (const ItemRow &r : rows) {
        if (!r.changed())
            continue;
        processaLinha(r, usuario, codUsuario);
    }

    m_qryEu.setSQL(marcaPronto(pedido));
    m_qryEu.execSQL();
    tx.commit();
    return Result::Saved;
}

} // namespace ravelo

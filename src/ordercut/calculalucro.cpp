/*
 * Works out the cost, commission and profit of one sale item from its product row and seller row.
 * CalculaLucro reads the two rows with one query each. CadastrosLucro reads the rows for whole
 * lists of codes in one batch and indexes them by code; its calcula passes each item to the same
 * calculaSobre, or to CalculaLucro when a code is no plain number or a table was not read. Money
 * is fixed point, and the percentage and profit lines work on its raw integers in extended
 * precision.
 */
#include "ordercut/calculalucro.h"

#include "core/errors.h"
#include "core/numbertext.h"
#include "db/query.h"
#include "db/statementbatch.h"
#include "modelo/textohelpers.h"

#include <array>
#include <set>

namespace ravelo {

namespace {

using modelo::SoNumeros;

// The text form under the process formats; empty or invalid text counts as 0.
Currency porTexto(const QString &texto)
{
    // strToFloatDef with default 0 turns both empty and unparsable text into zero, so a blank
    // percentage adds nothing.
    return Currency::fromFloat(strToFloatDef(texto, 0));
}

// One row of a lookup, or none (every column reads as null).
struct Linha {
    const Query &q;
    int row; // -1: no row

    Field fieldByName(const QString &nome) const
    {
        // A missing column raises even for a Linha with no row, so a renamed column stops the
        // calculation instead of reading as zero.
        const int i = q.indexOf(nome);
        if (i < 0)
            throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(nome));
        return q.fieldAt(row, i);
    }
    bool isEmpty() const { return row < 0; }
};

// The column's value itself; a null here is an error the save must not pass over.
Currency porValor(const Linha &produto, const QString &coluna, const QString &codigo)
{
    const Field campo = produto.fieldByName(coluna);
    // Unlike porTexto, a null is never taken as zero here.
    if (campo.isNull())
        throw ConversionError(QStringLiteral("O produto %1 não tem valor em %2.").arg(codigo, coluna));
    return Currency::fromFloat(campo.asFloat());
}

// A percentage of a base, both fixed point: round((per / 100) * base / 10000).
Currency percentual(Currency per, Currency base)
{
    // Taking raw as the value times 10,000: 5% (raw 50000) of 200.00 (raw 2000000) gives 50000 /
    // 100 * 2000000 / 10000 = 100000, that is 10.00.
    const Extended v =
        static_cast<Extended>(per.raw()) / 100.0L * static_cast<Extended>(base.raw()) / 10000.0L;
    return Currency::fromRaw(roundToInt64(v));
}

struct Imposto {
    const char *coluna;
    // True when the rate is read from the field's value, where a null raises, instead of from its
    // text.
    bool porValor;
};

// Every tax is taken on the competitor's price, in this order.
constexpr std::array<Imposto, 6> kImpostos{{
    {"iss", false},
    {"perinss", false},
    {"percsll", false},
    {"perirpj", false},
    {"percofins", true},
    {"percdebpiscofins", true},
}};

// A code as the lookups compare it; false when it is no plain number.
bool codigoNumerico(const QString &texto, qint64 &out)
{
    bool ok = false;
    // toLongLong fails on an empty result or one past qint64, so such codes stay out of the batch
    // and calcula sends them to CalculaLucro.
    out = SoNumeros(texto).toLongLong(&ok);
    return ok;
}

ResultadoLucro calculaSobre(const Linha &qryProduto, const Linha &qryFuncionario, const QString &codigo,
                            const QString &Punitario, const QString &Qt);

} // namespace

ResultadoLucro CalculaLucro(Connection &conn, const QString &CodigoProduto, const QString &Punitario,
                            const QString &Qt, const QString &CodFunc)
{
    const QString codigo = SoNumeros(CodigoProduto);

    Query qryProduto(conn);
    qryProduto.add(QStringLiteral("select * from cadprod where codprod=") + codigo);
    qryProduto.open();

    Query qryFuncionario(conn);
    qryFuncionario.add(QStringLiteral("select * from cadfunc where codfunc=") + SoNumeros(CodFunc));
    qryFuncionario.open();

    // Only the first row of each result is used; an empty result becomes a Linha with no row.
    return calculaSobre(Linha{qryProduto, qryProduto.isEmpty() ? -1 : 0},
                        Linha{qryFuncionario, qryFuncionario.isEmpty() ? -1 : 0}, codigo, Punitario, Qt);
}

CadastrosLucro::CadastrosLucro(Connection &conn, const QStringList &produtos, const QStringList &vendedores)
    : m_conn(conn), m_produtos(conn), m_vendedores(conn)
{
    StatementBatch leituras(conn);
    pede(leituras, produtos, vendedores);
    leituras.run();
    indexa();
}

CadastrosLucro::CadastrosLucro(Connection &conn, StatementBatch &leituras, const QStringList &produtos,
                               const QStringList &vendedores)
    : m_conn(conn), m_produtos(conn), m_vendedores(conn)
{
    // This constructor only queues the reads and builds no index: until indexa() runs after the
    // batch, calcula finds no row for any code.
    pede(leituras, produtos, vendedores);
}

void CadastrosLucro::pede(StatementBatch &leituras, const QStringList &produtos,
                          const QStringList &vendedores)
{
    // Reads only: the rows are the ones each item's own lookup would see.
    auto le = [&leituras](Query &q, const QString &tabela, const QString &coluna,
                          const QStringList &codigos) {
        // The set drops duplicate codes and keeps the IN list sorted; codes that are not plain
        // numbers are left out.
        std::set<qint64> unicos;
        for (const QString &c : codigos) {
            qint64 v = 0;
            if (codigoNumerico(c, v))
                unicos.insert(v);
        }
        // With no code to read, the query stays unopened, so calcula falls back to CalculaLucro
        // for every item.
        if (unicos.empty())
            return;
        QStringList lista;
        for (qint64 v : unicos)
            lista << QString::number(v);
        q.setSQL({QStringLiteral("select * from ") + tabela + QStringLiteral(" where ") + coluna +
                  QStringLiteral(" in (") + lista.join(QLatin1Char(',')) + QStringLiteral(")")});
        leituras.open(q);
    };
    le(m_produtos, QStringLiteral("cadprod"), QStringLiteral("codprod"), produtos);
    le(m_vendedores, QStringLiteral("cadfunc"), QStringLiteral("codfunc"), vendedores);
}

void CadastrosLucro::indexa()
{
    auto indice = [](const Query &q, const QString &coluna, QHash<qint64, int> &linhas) {
        linhas.clear();
        if (!q.active())
            return;
        const int i = q.indexOf(coluna);
        for (int r = 0; r < q.recordCount(); ++r)
            linhas.insert(q.fieldAt(r, i).asInteger(), r); // codes are keys: one row each
    };
    indice(m_produtos, QStringLiteral("codprod"), m_linhaProduto);
    indice(m_vendedores, QStringLiteral("codfunc"), m_linhaVendedor);
}

ResultadoLucro CadastrosLucro::calcula(const QString &CodigoProduto, const QString &Punitario,
                                       const QString &Qt, const QString &CodFunc) const
{
    qint64 produto = 0, vendedor = 0;
    // A code that cannot be a key, or a table that was not read, goes through CalculaLucro's own
    // queries.
    if (!codigoNumerico(CodigoProduto, produto) || !codigoNumerico(CodFunc, vendedor) ||
        !m_produtos.active() || !m_vendedores.active())
        return CalculaLucro(m_conn, CodigoProduto, Punitario, Qt, CodFunc);
    // A code missing from the index gives row -1, the same no-row Linha that CalculaLucro builds
    // for an empty result.
    return calculaSobre(Linha{m_produtos, m_linhaProduto.value(produto, -1)},
                        Linha{m_vendedores, m_linhaVendedor.value(vendedor, -1)}, SoNumeros(CodigoProduto),
                        Punitario, Qt);
}

namespace {

ResultadoLucro calculaSobre(const Linha &qryProduto, const Linha &qryFuncionario, const QString &codigo,
                            const QString &Punitario, const QString &Qt)
{

    const Currency PrecoInterno = porTexto(Punitario);
    const Currency PrecoConcorrente =
        porTexto(qryProduto.fieldByName(QStringLiteral("prconcorrente")).asString());

    Extended quantidade = 0;
    if (!tryStrToFloat(Qt, quantidade)) {
        if (Qt.trimmed().isEmpty())
            throw ConversionError(QStringLiteral("A quantidade do produto %1 está vazia.").arg(codigo));
        throw ConversionError(
            QStringLiteral("A quantidade '%1' do produto %2 não é um número válido.").arg(Qt, codigo));
    }
    const Currency qtde = Currency::fromFloat(quantidade);

    ResultadoLucro r;

    // A seller or product that cannot be read simply earns no commission.
    try {
        if (qryFuncionario.fieldByName(QStringLiteral("tipovendedor")).asString() == QLatin1String("I"))
            r.percomis = porTexto(qryProduto.fieldByName(QStringLiteral("percomis")).asString());
        else
            r.percomis = porTexto(qryProduto.fieldByName(QStringLiteral("PerComissExt")).asString());
        r.vlcomis = percentual(r.percomis, PrecoInterno);
    } catch (const std::exception &) {
        r.percomis = Currency();
        r.vlcomis = Currency();
    }

    std::array<Currency, kImpostos.size()> vlImposto{};
    for (std::size_t i = 0; i < kImpostos.size(); ++i) {
        const QString coluna = QString::fromLatin1(kImpostos[i].coluna);
        const QString texto = qryProduto.fieldByName(coluna).asString();
        // An empty text means the tax does not apply, and its value stays zero.
        if (texto.isEmpty())
            continue;
        const Currency per = kImpostos[i].porValor ? porValor(qryProduto, coluna, codigo) : porTexto(texto);
        vlImposto[i] = percentual(per, PrecoConcorrente);
    }
    // The names bind by position, so they follow the order of kImpostos; reordering that table
    // changes which tax each name holds.
    const auto &[vliss, vl_inss, vl_csll, vl_irpj, vl_cofins, vl_pis] = vlImposto;

    // The stored operating cost is a value per unit; its percentage only says it applies.
    Currency vloperacional;
    // An empty percustoop means no operating cost; when it has text, a null vlcustooperacional
    // raises.
    if (!qryProduto.fieldByName(QStringLiteral("percustoop")).asString().isEmpty())
        vloperacional = porValor(qryProduto, QStringLiteral("vlcustooperacional"), codigo);

    Currency vlicms;
    // ICMS follows the same rule: percdebicms only switches it on, and the value comes from
    // vldebicms.
    if (!qryProduto.fieldByName(QStringLiteral("percdebicms")).asString().isEmpty())
        vlicms = porValor(qryProduto, QStringLiteral("vldebicms"), codigo);

    Currency vlcustocompra;
    if (!qryProduto.fieldByName(QStringLiteral("pcusto")).asString().isEmpty())
        vlcustocompra = porValor(qryProduto, QStringLiteral("pcusto"), codigo);

    // vlcusto is the full unit cost (purchase, ICMS, every tax, commission and operating cost);
    // vlcustoreal below is the purchase cost alone.
    r.vlcusto = vlcustocompra + vlicms + vliss + vl_pis + r.vlcomis + vl_inss + vloperacional + vl_irpj +
                vl_csll + vl_cofins;

    // These checks run after the sum; with no product row, the steps above have read every column
    // through Linha's no-row case.
    if (qryProduto.isEmpty())
        throw ConversionError(QStringLiteral("O produto %1 não está cadastrado.").arg(codigo));
    if (qryProduto.fieldByName(QStringLiteral("pcusto")).isNull())
        throw ConversionError(QStringLiteral("O produto %1 não tem custo (pcusto) cadastrado.").arg(codigo));
    r.vlcustoreal = porValor(qryProduto, QStringLiteral("pcusto"), codigo);

    // Raw integers in extended precision, in this order, rounded once per line.
    const Extended P = static_cast<Extended>(PrecoInterno.raw());
    const Extended Q = static_cast<Extended>(qtde.raw());
    const Extended C = static_cast<Extended>(r.vlcusto.raw());
    const Extended CR = static_cast<Extended>(r.vlcustoreal.raw());
    try {
        // Price 200.00, cost 150.00 and quantity 3 (raws 2000000, 1500000, 30000): vllucro =
        // (2000000*30000 - 1500000*30000) / 10000 = 1500000, that is 150.00; perclucro =
        // 500000*100 / 2000000 = 25, times 10000 is raw 250000, so 25%.
        r.vllucro = Currency::fromRaw(roundToInt64((P * Q - C * Q) / 10000.0L));
        r.perclucro = Currency::fromRaw(roundToInt64(fdiv((P - C) * 100.0L, P) * 10000.0L));
        r.vllucroreal = Currency::fromRaw(roundToInt64((P * Q - CR * Q) / 10000.0L));
        r.perclucroreal = Currency::fromRaw(roundToInt64(fdiv((P - CR) * 100.0L, P) * 10000.0L));
    } catch (const FloatError &e) {
        // Only a zero price gets the message naming the product; any other float error passes on
        // unchanged.
        if (PrecoInterno.raw() != 0)
            throw;
        throw FloatError(
            e.kind(), QStringLiteral("O preço unitário do produto %1 é zero: %2.").arg(codigo, e.message()));
    }
    return r;
}

} // namespace

} // namespace ravelo

/*
 * Holds maintenance statements on the product and invoice-item tables, plus display masks for
 * numeric fields. executa runs a list of SQL texts one after another through the same query
 * object. formata walks a list of datasets and gives each floating-point field of the open ones
 * one mask. The two FormataNumero functions only choose that mask from the currency format.
 */
#include "modelo/manutencao.h"

#include "db/query.h"

#include <initializer_list>

namespace ravelo::modelo {

namespace {

// The money mask that switches the display formats to two decimals.
const QString kFormatoMoedaDuasCasas = QStringLiteral("##,##0.00");

// Each statement replaces the previous SQL of qryEu before it runs, so afterwards qryEu holds the
// last one.
void executa(Query &qryEu, std::initializer_list<const char *> comandos)
{
    for (const char *comando : comandos) {
        qryEu.setSQL({QString::fromUtf8(comando)});
        qryEu.execSQL();
    }
}

void formata(const QList<Query *> &datasets, const QString &mascara)
{
    for (Query *q : datasets) {
        // A null pointer is skipped, as is a closed dataset.
        if (!q || !q->active())
            continue;
        for (int i = 0; i < q->fieldCount(); ++i) {
            const Field f = q->field(i);
            if (f.isFloat())
                q->setDisplayFormat(f.name(), mascara);
        }
    }
}

} // namespace

void ConsertaCustos(Query &qryEu)
{
    executa(qryEu, {
                       "update cadprod set vlmenorpreco=0 where vlmenorpreco is null",
                       "update cadprod set pcusto=0 where pcusto is null",
                       "update cadprod set menorprvarejo=0 where menorprvarejo is null",
                       "update cadprod set prvarejo=0 where prvarejo is null",
                       "update cadprod set percomissvarejo=0 where percomissvarejo is null",
                   });
}

void CorrigeUnidadeMedida(Query &qryEu)
{
    // The three tables get the same four rewrites; a row already holding UN or PC is not touched.
    executa(qryEu, {
                       " update cadprod set und='UN' where und='UND'",
                       " update cadprod set und='UN' where und='PT'",
                       " update cadprod set und='PC' where und='PCA'",
                       " update cadprod set und='UN' where und='FR'",
                       " update nfsaidasitens set und='UN' where und='UND'",
                       " update nfsaidasitens set und='UN' where und='PT'",
                       " update nfsaidasitens set und='PC' where und='PCA'",
                       " update nfsaidasitens set und='UN' where und='FR'",
                       " update nfentradasitens set und='UN' where und='UND'",
                       " update nfentradasitens set und='UN' where und='PT'",
                       " update nfentradasitens set und='PC' where und='PCA'",
                       " update nfentradasitens set und='UN' where und='FR'",
                   });
}

void FormataNumeroQuery(const QList<Query *> &datasets, const QString &FormatoMoeda)
{
    // The comparison is exact: "##,##0.00" gives ",0.00;-,0.00", while "#,##0.00" or an empty
    // FormatoMoeda gives ",0;-,0".
    formata(datasets, FormatoMoeda == kFormatoMoedaDuasCasas ? QStringLiteral(",0.00;-,0.00")
                                                             : QStringLiteral(",0;-,0"));
}

void FormataNumeroTable(const QList<Query *> &datasets, const QString &FormatoMoeda)
{
    formata(datasets, FormatoMoeda == kFormatoMoedaDuasCasas ? QStringLiteral("0.00") : QStringLiteral("0"));
}

void InsereReplica() {}

} // namespace ravelo::modelo

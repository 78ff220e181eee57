#pragma once

#include "ordercut/calculalucro.h"
#include "ordercut/itemtable.h"

#include <QStringList>
#include <QVector>

namespace ravelo {

class Query;

// The save of a cut: for every changed item, its row rewritten or deleted with
// recomputed figures, the order re-totalled, the cut recorded in ruptura and the
// difference returned to stock; then the order marked ready. Everything runs in
// one transaction: on any failure nothing stays written.
class ProcessaCorte final {
public:
    enum class Result { Saved, AlreadyProcessed };

    static inline const QString msgConfirma = QStringLiteral("Deseja processar corte?");
    static inline const QString msgSucesso = QStringLiteral("Corte processado com sucesso.");
    static inline const QString msgJaProcessado = QStringLiteral(
        "Este pedido já foi processado por outro usuário enquanto estava aberto.\rNada foi gravado: abra o "
        "pedido novamente para conferir.");

    // qryEu: the editor's general-purpose query; its connection carries the transaction.
    explicit ProcessaCorte(Query &qryEu) : m_qryEu(qryEu) {}

    // numped: the order being cut (the list's current row). usuario and
    // codUsuario: the session's user, recorded with every cut.
    Result executar(const QVector<ItemRow> &rows, const QString &numped, const QString &usuario,
                    const QString &codUsuario);

    // Statement lines, as the database sees them.
    static QStringList itemUpdate(const ItemRow &row, const ResultadoLucro &lucro);
    static QStringList itemDelete(const ItemRow &row);
    static QStringList rupturaInsert(const ItemRow &row, double corte);
    static QStringList estoqueUpdate(const ItemRow &row);
    static QStringList marcaPronto(const QString &numped);

private:
    Result executarUmaVez(const QVector<ItemRow> &rows, const QString &numped, const QString &usuario,
                          const QString &codUsuario);
    void processaLinha(const ItemRow &row, const QString &usuario, const QString &codUsuario);

    Query &m_qryEu;
};

} // namespace ravelo

#pragma once

#include "ordercut/calculalucro.h"
#include "ordercut/itemtable.h"

#include <QStringList>
#include <QVector>

#include <functional>

namespace ravelo {

class Connection;
class Query;

// The save of a cut: for every changed item, its row rewritten or deleted with
// recomputed figures, the order re-totalled, the cut recorded in ruptura and the
// difference returned to stock; then the order marked ready. Everything runs in
// one transaction: on any failure nothing stays written.
class ProcessaCorte final {
public:
    // AlreadyProcessed: the order was no longer there to cut (gone, or not
    // pending any more); nothing was written and mensagem() says what was found.
    enum class Result { Saved, AlreadyProcessed };

    // How the last executar() went, for the stress runs and the tests.
    struct Estatisticas {
        int tentativas = 0; // transactions started
        int deadlocks = 0;  // rolled back by the server to break a deadlock or a cluster conflict
        int esperas = 0;    // gave up waiting for a row another session held
    };

    static constexpr int maxTentativas = 10;

    static inline const QString msgConfirma = QStringLiteral("Deseja processar corte?");
    static inline const QString msgSucesso = QStringLiteral("Corte processado com sucesso.");
    static inline const QString msgJaProcessado = QStringLiteral(
        "Este pedido já foi processado por outro usuário enquanto estava aberto.\rNada foi gravado: abra o "
        "pedido novamente para conferir.");
    static inline const QString msgPedidoInexistente = QStringLiteral(
        "O pedido %1 não existe mais: foi excluído enquanto estava aberto.\rNada foi gravado.");
    static inline const QString msgNaoPendente = QStringLiteral(
        "O pedido %1 não está pendente de corte: o campo Pronto contém '%2', e só um pedido com Pronto "
        "igual a 'N' pode ser cortado.\rNada foi gravado.");
    static inline const QString msgOutroOperador = QStringLiteral(
        "Outro operador está gravando os mesmos produtos neste momento.\rNada foi gravado: aguarde alguns "
        "segundos e clique em Salvar de novo.");
    static inline const QString msgConexaoPerdida = QStringLiteral(
        "A conexão com o banco de dados caiu durante a gravação do corte.\rNada foi gravado: quando o "
        "servidor voltar, clique em Salvar de novo.\r(%1)");
    static inline const QString msgConfirmacaoIncerta = QStringLiteral(
        "A conexão com o banco de dados caiu no instante em que a gravação do corte era confirmada.\r"
        "Feche o pedido e confira-o na lista: se ainda estiver pendente, nada foi gravado.\r(%1)");

    // qryEu: the editor's general-purpose query; its connection carries the transaction.
    explicit ProcessaCorte(Query &qryEu) : m_qryEu(qryEu) {}

    // numped: the order being cut (the list's current row). usuario and
    // codUsuario: the session's user, recorded with every cut. A deadlock or a
    // lock wait runs the whole save again a few times; when that does not
    // help, or the connection drops, raises DatabaseError with a Portuguese
    // text and nothing stays written.
    Result executar(const QVector<ItemRow> &rows, const QString &numped, const QString &usuario,
                    const QString &codUsuario);

    // Runs inside each try's transaction once the order and its changed stock
    // rows are locked, before anything is written; a text back stops the save
    // with nothing written, and executar() gives AlreadyProcessed with that text.
    void setConferencia(std::function<QString(Connection &)> conferencia)
    {
        m_conferencia = std::move(conferencia);
    }

    // Why the last executar() gave AlreadyProcessed.
    QString mensagem() const { return m_mensagem; }
    const Estatisticas &estatisticas() const { return m_estatisticas; }

    // Statement lines, as the database sees them.
    static QStringList itemUpdate(const ItemRow &row, const ResultadoLucro &lucro);
    static QStringList itemDelete(const ItemRow &row);
    static QStringList rupturaInsert(const ItemRow &row, double corte);
    static QStringList estoqueUpdate(const ItemRow &row);
    static QStringList marcaPronto(const QString &numped);
    // Locks the stock rows of the changed items in product-code order; empty
    // when no item changed.
    static QStringList travaProdutos(const QVector<ItemRow> &rows);

private:
    Result executarUmaVez(const QVector<ItemRow> &rows, const QString &numped, const QString &usuario,
                          const QString &codUsuario, int esperaSegundos);
    void processaLinha(const ItemRow &row, const CadastrosLucro &cadastros, const QString &usuario,
                       const QString &codUsuario);

    Query &m_qryEu;
    QString m_mensagem;
    Estatisticas m_estatisticas;
    bool m_confirmando = false;
    std::function<QString(Connection &)> m_conferencia;
};

} // namespace ravelo

/*
 * Dialog that proposes how the stock is shared among the listed orders and then saves the cut
 * order by order. The constructor builds three grids (orders, the chosen order's items, products)
 * and computes a first proposal. Each include/exclude toggle updates m_fora and calls recalcular,
 * which re-runs estoque::propor and redraws every grid and the summary. Saving creates a
 * GravaDistribuicao once; from then on gravou() is true, so toggles and a second save are refused.
 * The code reads row r of the orders grid, m_pedidos, m_entrada, the proposal's orders and the
 * save results by the same index.
 */
#include "app/ui/distribuicao.h"

#include "core/dialogs.h"
#include "core/formatfloat.h"
#include "core/numbertext.h"
#include "db/query.h"
#include "login/session.h"
#include "ui/grade.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ravelo {

namespace {
// Pale red marks cut orders, cut items and short products; pale green marks orders served in full.
const QColor corteCor(255, 230, 230);
const QColor inteiroCor(223, 245, 223);
} // namespace

FrmDistribuicao::~FrmDistribuicao() = default;

FrmDistribuicao::FrmDistribuicao(Connection &conn, DistribuicaoLida lida, QWidget *parent)
    : QDialog(parent), m_conn(conn), m_lida(std::move(lida)), m_entrada(paraDistribuir(m_pedidos))
{
    setObjectName(QStringLiteral("frmDistribuicao"));
    setWindowTitle(QStringLiteral("Distribuir Estoque"));
    resize(1340, 740);

    m_btnGravar =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Gravar"), this);
    m_btnGravar->setObjectName(QStringLiteral("btnGravar"));
    m_btnGravar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_btnGravar->setToolTip(QStringLiteral("Gravar o corte dos pedidos marcados, um a um (Ctrl+S)"));
    m_btnFora = new QPushButton(style()->standardIcon(QStyle::SP_DialogNoButton),
                                QStringLiteral("Deixar de fora / incluir"), this);
    m_btnFora->setObjectName(QStringLiteral("btnFora"));
    m_btnFora->setToolTip(
        QStringLiteral("Deixar o pedido escolhido fora da distribuição, ou incluí-lo de novo "
                       "(Espaço na lista de pedidos)"));
    auto *btnFechar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                      QStringLiteral("Fechar [ESC]"), this);
    // With auto-default off, Enter in a grid does not press one of these buttons.
    for (QPushButton *b : {m_btnGravar, m_btnFora, btnFechar})
        b->setAutoDefault(false);

    m_resumo = new QLabel(this);
    m_resumo->setObjectName(QStringLiteral("resumo"));
    m_pedidosGrid =
        novaGrade({QStringLiteral("INCLUÍDO"), QStringLiteral("PEDIDO"), QStringLiteral("CLIENTE"),
                   QStringLiteral("ITENS"), QStringLiteral("CORTADOS"), QStringLiteral("VALOR CORTADO"),
                   QStringLiteral("ATENDE TUDO"), QStringLiteral("SITUAÇÃO")},
                  this);
    m_pedidosGrid->setObjectName(QStringLiteral("gridPedidos"));
    m_pedidosGrid->setColumnWidth(0, 70);
    m_pedidosGrid->setColumnWidth(2, 300);
    m_pedidosGrid->setColumnWidth(5, 125);
    m_pedidosGrid->horizontalHeader()->setStretchLastSection(true);
    m_itensGrid = novaGrade({QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("VENDIDA"),
                             QStringLiteral("PROPOSTA"), QStringLiteral("CORTE"), QStringLiteral("VALOR")},
                            this);
    m_itensGrid->setObjectName(QStringLiteral("gridItens"));
    m_itensGrid->setColumnWidth(0, 60);
    m_itensGrid->setColumnWidth(1, 240);
    for (int c = 2; c < 6; ++c)
        m_itensGrid->setColumnWidth(c, 75);
    m_produtosGrid =
        novaGrade({QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("ESTOQUE"),
                   QStringLiteral("PEDIDO"), QStringLiteral("ATENDIDO"), QStringLiteral("RESTA")},
                  this);
    m_produtosGrid->setObjectName(QStringLiteral("gridProdutos"));
    m_produtosGrid->setColumnWidth(0, 60);
    m_produtosGrid->setColumnWidth(1, 240);
    for (int c = 2; c < 6; ++c)
        m_produtosGrid->setColumnWidth(c, 75);

    auto *top = new QHBoxLayout;
    top->addWidget(m_btnGravar);
    top->addWidget(m_btnFora);
    top->addStretch(1);
    top->addWidget(btnFechar);
    auto *baixo = new QSplitter(Qt::Horizontal, this);
    auto *itensBox = new QWidget(baixo);
    auto *itensLayout = new QVBoxLayout(itensBox);
    itensLayout->setContentsMargins(0, 0, 0, 0);
    itensLayout->addWidget(new QLabel(QStringLiteral("Itens do pedido escolhido:"), itensBox));
    itensLayout->addWidget(m_itensGrid);
    auto *produtosBox = new QWidget(baixo);
    auto *produtosLayout = new QVBoxLayout(produtosBox);
    produtosLayout->setContentsMargins(0, 0, 0, 0);
    produtosLayout->addWidget(new QLabel(QStringLiteral("Produtos (os em falta primeiro):"), produtosBox));
    produtosLayout->addWidget(m_produtosGrid);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_resumo);
    layout->addWidget(m_pedidosGrid, 3);
    layout->addWidget(baixo, 2);
    setTabOrder(m_pedidosGrid, m_itensGrid);
    setTabOrder(m_itensGrid, m_produtosGrid);
    setTabOrder(m_produtosGrid, m_btnGravar);
    setTabOrder(m_btnGravar, m_btnFora);
    setTabOrder(m_btnFora, btnFechar);

    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnGravar, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível gravar a distribuição."), [this] { btnGravarClick(); });
    });
    connect(m_btnFora, &QPushButton::clicked, this, [this] { alternar(m_pedidosGrid->currentRow()); });
    // As a widget shortcut, Space toggles only while the orders grid has focus, so other widgets
    // still get Space.
    auto *espaco =
        new QShortcut(QKeySequence(Qt::Key_Space), m_pedidosGrid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(espaco, &QShortcut::activated, this, [this] { alternar(m_pedidosGrid->currentRow()); });
    connect(m_pedidosGrid, &QTableWidget::currentCellChanged, this, &FrmDistribuicao::mostrarItens);
    // A click on the check box in column 0 arrives here. The comparison drops changes whose state
    // already matches m_fora (for example checked and not left out), so only a real change toggles
    // the order.
    connect(m_pedidosGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() != 0 || item->row() >= m_pedidos.size())
            return;
        const qint64 n = m_pedidos.at(item->row()).numped;
        if ((item->checkState() == Qt::Checked) == !m_fora.contains(n))
            return;
        alternar(item->row());
    });

    recalcular();
    if (!m_pedidos.isEmpty())
        m_pedidosGrid->selectRow(0);
    m_pedidosGrid->setFocus();
}

void FrmDistribuicao::alternar(int row)
{
    // Once a save has started the proposal is frozen, and the toggle is ignored. Out-of-range
    // rows, such as -1 when nothing is current, are ignored too.
    if (row < 0 || row >= m_pedidos.size() || gravou())
        return;
    const qint64 n = m_pedidos.at(row).numped;
    // remove returns false when the order was still in, so this one step flips it: in becomes out,
    // and out becomes in.
    if (!m_fora.remove(n))
        m_fora.insert(n);
    recalcular();
}

void FrmDistribuicao::recalcular()
{
    // The proposal is computed each time from the whole input, the current exclusions and
    // m_lida.acervos; it is not patched in place.
    m_proposta = estoque::propor(m_entrada, m_fora, m_lida.acervos);
    mostrarPedidos();
    mostrarItens();
    mostrarProdutos();
    // An empty priority text reads as the list's own order. Example: 3 of 5 pedido(s) na
    // distribuição, 2 served in full.
    m_resumo->setText(
        QStringLiteral("%1 de %2 pedido(s) na distribuição; %3 atendido(s) por inteiro; valor "
                       "cortado %4.\nPrioridade: %5. %6.")
            .arg(m_proposta.incluidos)
            .arg(m_pedidos.size())
            .arg(m_proposta.atendidosPorInteiro)
            .arg(textoValor(m_proposta.valorCortado))
            .arg(m_lida.prioridade.isEmpty() ? QStringLiteral("a ordem da lista") : m_lida.prioridade)
            .arg(estoque::descricao(m_lida.leitura)));
    // Save stays off after a save and whenever every order is left out.
    m_btnGravar->setEnabled(!gravou() && m_proposta.incluidos > 0);
}

void FrmDistribuicao::mostrarPedidos()
{
    // Signals are blocked so that rebuilding the check items does not reach the itemChanged
    // handler and toggle orders again. The blocked currentCellChanged is why recalcular calls
    // mostrarItens itself.
    QSignalBlocker block(m_pedidosGrid);
    // The current row is restored after the items are replaced, so the chosen order stays chosen.
    // Column 1 is used when no column was current.
    const int atual = m_pedidosGrid->currentRow();
    m_pedidosGrid->setRowCount(int(m_pedidos.size()));
    for (int r = 0; r < m_pedidos.size(); ++r) {
        const PedidoDistribuido &p = m_pedidos.at(r);
        const estoque::PropostaPedido &pp = m_proposta.pedidos.at(r);
        auto *check = celula(pp.incluido ? QStringLiteral("Sim") : QStringLiteral("Não"), false);
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(pp.incluido ? Qt::Checked : Qt::Unchecked);
        m_pedidosGrid->setItem(r, 0, check);
        m_pedidosGrid->setItem(r, 1, celula(QString::number(p.numped), true));
        m_pedidosGrid->setItem(r, 2, celula(p.cliente, false));
        m_pedidosGrid->setItem(r, 3, celula(QString::number(p.itens.size()), true));
        m_pedidosGrid->setItem(r, 4,
                               celula(pp.incluido ? QString::number(pp.itensCortados) : QString(), true));
        m_pedidosGrid->setItem(r, 5, celula(pp.incluido ? textoValor(pp.valorCortado) : QString(), true));
        m_pedidosGrid->setItem(r, 6,
                               celula(pp.incluido
                                          ? (pp.atendeTudo() ? QStringLiteral("Sim") : QStringLiteral("Não"))
                                          : QString(),
                                      false));
        // SITUAÇÃO stays blank for included orders until mostrarSituacao writes each order's save
        // outcome here.
        m_pedidosGrid->setItem(r, 7, celula(pp.incluido ? QString() : QStringLiteral("Fora"), false));
        // Grey for left out, green for served in full, red for cut.
        const QColor cor = !pp.incluido ? QColor(235, 235, 235) : pp.atendeTudo() ? inteiroCor : corteCor;
        for (int c = 0; c < m_pedidosGrid->columnCount(); ++c)
            m_pedidosGrid->item(r, c)->setBackground(cor);
    }
    if (atual >= 0 && atual < m_pedidos.size())
        m_pedidosGrid->setCurrentCell(
            atual, m_pedidosGrid->currentColumn() < 0 ? 1 : m_pedidosGrid->currentColumn());
}

void FrmDistribuicao::mostrarItens()
{
    const int row = m_pedidosGrid->currentRow();
    // Cleared first, so with no order chosen the items grid ends up empty.
    m_itensGrid->setRowCount(0);
    if (row < 0 || row >= m_pedidos.size())
        return;
    const auto &itens = m_entrada.at(row).itens;
    const auto &qt = m_proposta.pedidos.at(row).qt;
    m_itensGrid->setRowCount(int(itens.size()));
    for (int k = 0; k < itens.size(); ++k) {
        const auto &i = itens.at(k);
        // The cut is the sold quantity minus the proposed one. For example, sold 10 and proposed 6
        // gives a cut of 4, valued at 4 × unit price; a zero cut leaves both cells blank and the
        // row unpainted.
        const double corte = i.qt - qt.at(k);
        m_itensGrid->setItem(k, 0, celula(QString::number(i.codprod), true));
        m_itensGrid->setItem(k, 1, celula(i.descricao, false));
        m_itensGrid->setItem(k, 2, celula(textoQuantidade(i.qt), true));
        m_itensGrid->setItem(k, 3, celula(textoQuantidade(qt.at(k)), true));
        m_itensGrid->setItem(k, 4, celula(corte > 0 ? textoQuantidade(corte) : QString(), true));
        m_itensGrid->setItem(k, 5, celula(corte > 0 ? textoValor(corte * i.punit) : QString(), true));
        if (corte > 0)
            for (int c = 0; c < m_itensGrid->columnCount(); ++c)
                m_itensGrid->item(k, c)->setBackground(corteCor);
    }
}

void FrmDistribuicao::mostrarProdutos()
{
    m_produtosGrid->setRowCount(int(m_proposta.produtos.size()));
    for (int r = 0; r < m_proposta.produtos.size(); ++r) {
        const estoque::PropostaProduto &p = m_proposta.produtos.at(r);
        m_produtosGrid->setItem(r, 0, celula(QString::number(p.codprod), true));
        m_produtosGrid->setItem(r, 1, celula(p.descricao, false));
        m_produtosGrid->setItem(r, 2, celula(textoQuantidade(p.estoque), true));
        m_produtosGrid->setItem(r, 3, celula(textoQuantidade(p.pedida), true));
        m_produtosGrid->setItem(r, 4, celula(textoQuantidade(p.atendida), true));
        m_produtosGrid->setItem(r, 5, celula(textoQuantidade(p.resta()), true));
        // The row is painted by falta(), not by the RESTA value shown in column 5.
        if (p.falta() > 0)
            for (int c = 0; c < m_produtosGrid->columnCount(); ++c)
                m_produtosGrid->item(r, c)->setBackground(corteCor);
    }
}

void FrmDistribuicao::mostrarSituacao()
{
    // Before a save there is no outcome to show.
    if (!m_gravacao)
        return;
    // The texts are picked by int(situacao), so this list follows the enum's order. Alterado and
    // Falhou get the reason appended after the colon.
    static const QStringList nomes = {
        QStringLiteral("A gravar"), QStringLiteral("Gravado"),
        QStringLiteral("Fora"),     QStringLiteral("Alterado: "),
        QStringLiteral("Falhou: "), QStringLiteral("Não gravado (interrompido)")};
    const auto &res = m_gravacao->resultados();
    // Bounded by both counts, so a result list longer than the grid never reaches a missing row.
    for (int r = 0; r < res.size() && r < m_pedidosGrid->rowCount(); ++r) {
        const auto &x = res.at(r);
        QString texto = nomes.at(int(x.situacao));
        if (x.situacao == GravaDistribuicao::Situacao::Alterado ||
            x.situacao == GravaDistribuicao::Situacao::Falhou)
            texto += x.motivo;
        m_pedidosGrid->item(r, 7)->setText(texto);
        m_pedidosGrid->item(r, 7)->setToolTip(texto);
    }
}

void FrmDistribuicao::btnGravarClick()
{
    // Also guards direct calls, since this method is public: after a save, or with no order
    // included, nothing happens.
    if (gravou() || m_proposta.incluidos == 0)
        return;
    if (!dialogs().question(QStringLiteral("Gravar o corte de %1 pedido(s), um a um?\rValor cortado: %2.")
                                .arg(m_proposta.incluidos)
                                .arg(textoValor(m_proposta.valorCortado)),
                            QStringLiteral("Atenção")))
        return;

    // The query is kept in the dialog beside the GravaDistribuicao that uses it, so it outlives
    // this call. Creating m_gravacao here is what makes gravou() true from now on.
    m_qry = std::make_unique<Query>(m_conn);
    m_gravacao = std::make_unique<GravaDistribuicao>(*m_qry, m_lida, m_proposta, USUARIO, CODUSUARIO);
    m_btnGravar->setEnabled(false);
    m_btnFora->setEnabled(false);
    // The count of orders to write sets the bar's maximum and the "de %2" in its label.
    const int total = m_gravacao->aGravar();
    QProgressDialog progresso(QStringLiteral("Gravando os cortes..."), QStringLiteral("Parar"), 0, total,
                              this);
    progresso.setObjectName(QStringLiteral("progresso"));
    progresso.setWindowTitle(QStringLiteral("Distribuir Estoque"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(0);
    // Auto close and auto reset are off, so reaching the maximum neither hides nor resets the bar
    // before the loop closes it.
    progresso.setAutoClose(false);
    progresso.setAutoReset(false);
    progresso.setValue(0);
    // progresso() exposes this stack object only while the loop runs; the pointer is cleared
    // before the object goes away.
    m_progresso = &progresso;
    int feitos = 0;
    while (true) {
        // Events are processed before each order so the bar repaints and Parar can be pressed. A
        // stop is seen only between two orders, never in the middle of one.
        QApplication::processEvents();
        if (progresso.wasCanceled()) {
            m_gravacao->interromper();
            break;
        }
        // A false result ends the loop, and feitos then holds the number of orders written.
        if (!m_gravacao->gravarProximo())
            break;
        ++feitos;
        progresso.setValue(feitos);
        progresso.setLabelText(
            QStringLiteral("Gravando os cortes: %1 de %2 pedido(s)").arg(feitos).arg(total));
        // Emitted after each written order with the running count, while the progress window is
        // still open.
        emit pedidoGravado(feitos);
    }
    m_progresso = nullptr;
    progresso.close();
    mostrarSituacao();
    // Any Interrompido result means the operator stopped the save, and the message says the
    // remaining orders were not written.
    const bool parou = m_gravacao->conta(GravaDistribuicao::Situacao::Interrompido) > 0;
    dialogs().message(
        (parou ? QStringLiteral("Gravação interrompida: os pedidos que faltavam não foram gravados.\r")
               : QStringLiteral("Distribuição gravada.\r")) +
            m_gravacao->resumo(),
        QStringLiteral("Informação"), MsgIcon::Information);
}

} // namespace ravelo

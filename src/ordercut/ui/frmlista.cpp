/*
 * Implements the order-cut editor: a grid of the order's items in which only the sold quantity can
 * be edited, a delegate that checks the typed quantity against the table, a grid that stays put
 * while refused text sits in the cell, and the form that builds the window, keeps the status bar
 * and saves the cut. A confirm key in the cell goes through the delegate's event filter, which
 * writes the value, closes the editor and emits confirmed, and the form answers by moving to the
 * next row. Both save and "cut by stock" first post the open edit, and either stops if the text is
 * refused. m_outros, the other orders of the same products, feeds the extra column, the shortage
 * rule, the status bar and the cut by stock.
 */
#include "ordercut/ui/frmlista.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "core/formatfloat.h"
#include "core/numbertext.h"
#include "login/session.h"
#include "ordercut/processacorte.h"
#include "ui/copiargrade.h"
#include "ui/janelaprincipal.h"
#include "ui/qtdialogs.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelo {

// A QPointer, so it turns null by itself once the form is deleted.
QPointer<TfrmLista> frmLista;

// ---- sold-quantity editor ----

QWidget *QtVendidaDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const
{
    // The delegate filters the editor's events, so confirm keys and focus loss reach eventFilter
    // before the line edit handles them.
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFrame(false);
    edit->setMaxLength(20);
    edit->installEventFilter(const_cast<QtVendidaDelegate *>(this));
    // createEditor is const, so the editor and its cell go into mutable members; pendingProblem,
    // refuse and the grid's guards all read them.
    m_editor = edit;
    m_index = index;
    return edit;
}

void QtVendidaDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // The pointer is cleared only when the editor being destroyed is the current one, so closing
    // an older editor does not hide a newer one.
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

QWidget *QtVendidaDelegate::currentEditor() const
{
    return m_editor;
}

void QtVendidaDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    // Refused text never reaches the table; the callers keep it in the cell.
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

QString QtVendidaDelegate::pendingProblem() const
{
    // Empty when there is no editor or the persistent index became invalid, for example after the
    // table was reset.
    const QLineEdit *edit = lineEdit();
    if (!edit || !m_index.isValid())
        return QString();
    const auto *table = qobject_cast<const MemTable *>(m_index.model());
    // The check itself belongs to the table, which judges the text for that row; a model that is
    // not a MemTable never refuses anything.
    return table ? table->qtVendidaProblem(m_index.row(), edit->text()) : QString();
}

bool QtVendidaDelegate::postPendingEdit()
{
    // With no editor open there is nothing to post, and the caller goes on.
    if (!m_editor || !m_index.isValid())
        return true;
    if (holdsRefusedText()) {
        refuse();
        return false;
    }
    QWidget *edit = m_editor;
    // Same commit and close as a confirm key, but confirmed is not emitted, so the cursor stays on
    // its row.
    emit commitData(edit);
    emit closeEditor(edit, QAbstractItemDelegate::NoHint);
    return true;
}

void QtVendidaDelegate::refuse()
{
    // The queued flag is cleared first, so a timer that is still waiting does not show the same
    // refusal a second time.
    m_refuseQueued = false;
    if (m_refusing)
        return;
    const QString problem = pendingProblem();
    if (problem.isEmpty())
        return;
    // m_refusing blocks a nested refusal: the message box's own loop moves the focus away from the
    // editor and would call refuse again.
    m_refusing = true;
    // The message box takes the focus and runs its own loop: anything may
    // happen to the editor meanwhile, so it is looked at again afterwards.
    dialogs().message(problem, QStringLiteral("Atenção"), MsgIcon::Warning);
    m_refusing = false;
    if (QLineEdit *edit = lineEdit()) {
        // The editor's parent is the view's viewport, and the viewport's parent is the view, which
        // gets its current cell back.
        if (auto *view = qobject_cast<QAbstractItemView *>(
                edit->parentWidget() ? edit->parentWidget()->parentWidget() : nullptr))
            view->setCurrentIndex(m_index);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

void QtVendidaDelegate::refuseLater()
{
    // Many focus losses in a row queue a single refusal, and none is queued while one is already
    // on screen.
    if (m_refuseQueued || m_refusing)
        return;
    m_refuseQueued = true;
    // A zero timer runs the refusal once the focus change has finished; the lambda checks the flag
    // again because a direct refuse() in between clears it.
    QTimer::singleShot(0, this, [this] {
        if (m_refuseQueued)
            refuse();
    });
}

bool QtVendidaDelegate::eventFilter(QObject *watched, QEvent *event)
{
    QLineEdit *edit = lineEdit();
    // Events for anything other than the open line edit go to the base filter untouched.
    if (!edit || watched != edit)
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // These keys leave the cell; every other key is left to the line edit.
        const bool confirm = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                             key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                             key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        if (!confirm)
            return QStyledItemDelegate::eventFilter(watched, event);
        if (holdsRefusedText()) {
            refuse();
            // Returning true swallows the key, so neither the editor nor the view moves the
            // cursor.
            return true; // stays in edit
        }
        // Every confirm key except Up emits confirmed, so Enter, Down, Tab and Backtab all go on
        // to the next row, while Up only closes the editor.
        const bool down = key->key() != Qt::Key_Up;
        emit commitData(edit);
        // NoHint stops the view from moving by itself; the next row comes only from the confirmed
        // signal.
        emit closeEditor(edit, QAbstractItemDelegate::NoHint);
        if (down)
            emit confirmed();
        return true;
    }
    if (event->type() == QEvent::FocusOut && holdsRefusedText()) {
        // The editor stays open with the text. Losing the focus to another
        // control of the editor form is leaving the cell: say why not, once the
        // focus change is over. A message box, a menu or another application
        // taking the focus is not; a shortcut's own action checks the cell.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (!m_refusing && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::ShortcutFocusReason)
            refuseLater();
        // Returning false lets the line edit still handle its own focus loss.
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// ---- item grid ----

bool ItemGrid::refused()
{
    // Returns true only after the refusal has been shown, and the callers then swallow the event.
    if (!m_delegate || !m_delegate->holdsRefusedText())
        return false;
    m_delegate->refuse();
    return true;
}

void ItemGrid::mousePressEvent(QMouseEvent *event)
{
    // A click anywhere on the grid is swallowed while refused text is pending, so the current cell
    // does not change.
    if (refused())
        return event->accept();
    QTableView::mousePressEvent(event);
}

void ItemGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (refused())
        return event->accept();
    QTableView::mouseDoubleClickEvent(event);
}

void ItemGrid::keyPressEvent(QKeyEvent *event)
{
    // Keys the cell editor leaves alone (a lone Ctrl, Page Down) must not move
    // the cursor; those that leave the cell are refused by the delegate.
    if (m_delegate && m_delegate->holdsRefusedText())
        return event->accept();
    QTableView::keyPressEvent(event);
}

void ItemGrid::commitData(QWidget *editor)
{
    // The view never writes refused text to the model, whatever asked for the commit.
    if (m_delegate && editor == m_delegate->currentEditor() && m_delegate->holdsRefusedText())
        return;
    QTableView::commitData(editor);
}

void ItemGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Whatever asked for it (a cursor move, a lost focus), refused text keeps
    // its editor; only Escape gives the text up.
    if (hint != QAbstractItemDelegate::RevertModelCache && m_delegate &&
        editor == m_delegate->currentEditor() && m_delegate->holdsRefusedText())
        return;
    QTableView::closeEditor(editor, hint);
}

// ---- the editor form ----

TfrmLista::TfrmLista(JanelaPrincipal &main, QWidget *parent)
    : TfrmModelo(main.UniConnection1(), main.settings(), parent), m_main(main)
{
    buildUi();
    FormCreate();
}

void TfrmLista::buildUi()
{
    setObjectName(QStringLiteral("frmLista"));
    setWindowTitle(QStringLiteral("Lista de Produtos"));
    // Wider than designed: room for "Cortar pelo estoque" and "OUTROS PEDIDOS".
    setClientSize(934, 512);

    QFont bold = font();
    bold.setBold(true);
    auto *Label1 = new QLabel(QStringLiteral("CLIENTE"), Panel1());
    Label1->setFont(bold);
    Label1->move(16, 5);
    auto *Label2 = new QLabel(QStringLiteral("FANTASIA"), Panel1());
    Label2->setFont(bold);
    Label2->move(7, 22);
    const QString navy = QStringLiteral("color: navy;");
    m_DBText1 = new QLabel(Panel1());
    m_DBText1->setObjectName(QStringLiteral("DBText1"));
    m_DBText1->setGeometry(64, 5, 268, 17);
    m_DBText1->setStyleSheet(navy);
    m_DBText2 = new QLabel(Panel1());
    m_DBText2->setObjectName(QStringLiteral("DBText2"));
    m_DBText2->setGeometry(64, 22, 268, 17);
    m_DBText2->setStyleSheet(navy);
    // The order being cut, beside its customer.
    auto *Label3 = new QLabel(QStringLiteral("PEDIDO"), Panel1());
    Label3->setFont(bold);
    Label3->move(340, 5);
    m_lblPedido = new QLabel(Panel1());
    m_lblPedido->setObjectName(QStringLiteral("lblPedido"));
    m_lblPedido->setGeometry(340, 20, 78, 19);
    m_lblPedido->setFont(bold);
    m_lblPedido->setStyleSheet(navy);
    // A little air after the bold captions, whatever their font's width.
    m_DBText1->setIndent(6);
    m_DBText2->setIndent(6);
    // Customer, trade name and order number are read once, from the list's current row when the
    // form is built.
    m_DBText1->setText(m_main.qryListaCampo(QStringLiteral("cliente")));
    m_DBText2->setText(m_main.qryListaCampo(QStringLiteral("fantasia")));
    m_numped = m_main.qryListanumped();
    m_lblPedido->setText(m_numped);

    m_btnSalvar = new QPushButton(Imagens().icon(2), QStringLiteral("Salvar"), Panel1());
    m_btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    m_btnSalvar->setGeometry(551, 3, 107, 38);
    m_btnSalvar->setIconSize(QSize(24, 24));
    m_btnSalvar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_btnSalvar->setToolTip(QStringLiteral("Gravar o corte (Ctrl+S)"));
    m_btnSalvar->setAutoDefault(false);
    auto *btnFaltaEstoque = new QPushButton(Imagens().icon(8), QStringLiteral("Falta de Estoque"), Panel1());
    btnFaltaEstoque->setObjectName(QStringLiteral("btnFaltaEstoque"));
    btnFaltaEstoque->setGeometry(421, 3, 126, 38);
    btnFaltaEstoque->setShortcut(QKeySequence(Qt::Key_F8));
    btnFaltaEstoque->setToolTip(QStringLiteral("Itens deste pedido sem estoque (F8)"));
    btnFaltaEstoque->setAutoDefault(false);
    connect(btnFaltaEstoque, &QPushButton::clicked, this, [this] {
        // The report runs for m_numped, the order captured at construction.
        runHandler(QStringLiteral("Não foi possível gerar o relatório de falta de estoque."),
                   [this] { m_main.RelatorioSemEstoque(m_numped); });
    });
    m_btnSair = new QPushButton(Imagens().icon(6), QStringLiteral("Sair [ESC]"), Panel1());
    m_btnSair->setObjectName(QStringLiteral("btnSair"));
    m_btnSair->setGeometry(663, 2, 108, 41);
    m_btnSair->setIconSize(QSize(24, 24));
    m_btnSair->setAutoDefault(false);

    m_btnCortarEstoque = new QPushButton(Imagens().icon(9), QStringLiteral("Cortar pelo estoque"), Panel1());
    m_btnCortarEstoque->setObjectName(QStringLiteral("btnCortarEstoque"));
    m_btnCortarEstoque->setGeometry(775, 3, 155, 38);
    m_btnCortarEstoque->setIconSize(QSize(24, 24));
    m_btnCortarEstoque->setShortcut(QKeySequence(Qt::Key_F6));
    m_btnCortarEstoque->setToolTip(QStringLiteral(
        "Baixar cada item sem estoque suficiente para o que o estoque atende; grave com Salvar (F6)"));
    m_btnCortarEstoque->setAutoDefault(false);
    connect(m_btnCortarEstoque, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível cortar pelo estoque."),
                   [this] { btnCortarEstoqueClick(); });
    });

    m_MemTable = new MemTable(this);
    // The extra column sits after the table's own columns and shows m_outros' text for each row.
    m_MemTable->setExtraColumn(QStringLiteral("OUTROS PEDIDOS"),
                               [this](const ItemRow &row) { return m_outros.texto(row); });
    m_MemTable->setRegra([this](const QVector<ItemRow> &rows) { return faltasPelaRegra(rows, m_outros); });
    // Slots connected to one signal run in the order they were connected, so on a reset the other
    // orders are loaded before the status bar counts shortages with them.
    connect(m_MemTable, &QAbstractItemModel::modelReset, this, &TfrmLista::carregarOutrosPedidos);
    connect(m_MemTable, &QAbstractItemModel::modelReset, this, &TfrmLista::atualizarStatus);
    connect(m_MemTable, &QAbstractItemModel::dataChanged, this, &TfrmLista::atualizarStatus);
    m_DBGrid1 = new ItemGrid(Panel2());
    m_DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_DBGrid1->setModel(m_MemTable);
    m_delegate = new QtVendidaDelegate(m_DBGrid1);
    // Only the sold-quantity column gets the checking delegate.
    m_DBGrid1->setItemDelegateForColumn(MemTable::ColQtVendida, m_delegate);
    m_DBGrid1->setQtDelegate(m_delegate);
    m_DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
    m_DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    m_DBGrid1->verticalHeader()->setFixedWidth(14);
    m_DBGrid1->setColumnWidth(MemTable::ColDescricao, 328);
    m_DBGrid1->setColumnWidth(MemTable::ColQtVendida, 109);
    m_DBGrid1->setColumnWidth(MemTable::ColQtEstoque, 91);
    m_DBGrid1->setColumnWidth(MemTable::ColFalta, 76);
    // Column index ColumnCount is the extra "OUTROS PEDIDOS" column.
    m_DBGrid1->setColumnWidth(MemTable::ColumnCount, 140);
    m_DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_DBGrid1->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #dfe6ef);"
        " border: 1px solid #b8c4d2; padding: 2px; font-weight: bold; }"
        "QTableView::item:selected { background: #2f6db5; color: white; }"));
    copiarPeloMenu(m_DBGrid1);
    auto *grid = new QVBoxLayout(Panel2());
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(m_DBGrid1);

    // Only the sold quantity can change: keep the cursor on that column.
    connect(m_DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // Moving to any other column is turned back to the quantity column of the same
                // row; the second currentChanged this causes is already on that column, so it does
                // not repeat.
                if (current.isValid() && current.column() != MemTable::ColQtVendida)
                    m_DBGrid1->setCurrentIndex(m_MemTable->index(current.row(), MemTable::ColQtVendida));
            });
    connect(m_delegate, &QtVendidaDelegate::confirmed, this, &TfrmLista::nextRow);
    // Enter on a quantity left as it is goes on to the next item too.
    connect(m_DBGrid1, &QTableView::activated, this, &TfrmLista::nextRow);
    // The save's failure is reported inside the editor, which stays open with the edits.
    connect(m_btnSalvar, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível gravar o corte."), [this] { btnSalvarClick(); });
    });
    connect(m_btnSair, &QPushButton::clicked, this, &TfrmLista::btnSairClick);
}

void TfrmLista::showEvent(QShowEvent *event)
{
    TfrmModelo::showEvent(event);
    // The first row's quantity becomes current only when no cell is current yet.
    if (m_MemTable->rowCount() > 0 && !m_DBGrid1->currentIndex().isValid())
        m_DBGrid1->setCurrentIndex(m_MemTable->index(0, MemTable::ColQtVendida));
    m_DBGrid1->setFocus();
}

void TfrmLista::nextRow()
{
    // With no current cell the row is -1, so the cursor goes to row 0; on the last row it stays
    // where it is.
    const int row = m_DBGrid1->currentIndex().row();
    if (row + 1 < m_MemTable->rowCount())
        m_DBGrid1->setCurrentIndex(m_MemTable->index(row + 1, MemTable::ColQtVendida));
}

bool TfrmLista::enterMovesFocus(QWidget *focused) const
{
    // Enter inside the grid confirms the quantity and goes down a row.
    return !(focused == m_DBGrid1 || m_DBGrid1->isAncestorOf(focused));
}

bool TfrmLista::FormKeyDown(int key)
{
    // Escape acts only while Sair is enabled and then counts as handled; any other key is left to
    // the base form.
    if (key == Qt::Key_Escape && m_btnSair->isEnabled()) {
        m_btnSair->click();
        return true;
    }
    return false;
}

bool TfrmLista::haAlteracoes() const
{
    if (m_delegate->editing()) {
        const auto *edit = qobject_cast<QLineEdit *>(m_delegate->currentEditor());
        const QModelIndex at = m_delegate->editedIndex();
        // Typed text counts even before it is committed: a cell holding "10" with "8" in its
        // editor counts as a change.
        if (edit && at.isValid() && edit->text() != at.data(Qt::EditRole).toString())
            return true;
    }
    const auto &rows = m_MemTable->rows();
    return std::any_of(rows.begin(), rows.end(), [](const ItemRow &r) { return r.changed(); });
}

void TfrmLista::btnSairClick()
{
    // Leaving drops the edits: only on the operator's word.
    if (haAlteracoes() && !dialogs().question(msgDescartar, QStringLiteral("Atenção")))
        return;
    close();
}

void TfrmLista::usarOutrosPedidos(const OutrosPedidos &outros, qint64 numped)
{
    // Keeps other orders already read, with the order number they belong to, so the next table
    // reset for that order does not read them again.
    m_outros = outros;
    m_outrosLidos = numped;
}

void TfrmLista::carregarOutrosPedidos()
{
    if (m_MemTable->rowCount() == 0 || !m_MemTable->row(0).numped)
        return;
    // The preloaded data is used once: the marker is cleared either way, so a later reset of the
    // same order reads again.
    const bool lidos = m_outrosLidos == *m_MemTable->row(0).numped;
    m_outrosLidos.reset();
    if (lidos)
        return;
    // Runs inside the table's reset: an error is shown here and the column stays empty.
    try {
        m_outros.carregar(m_main.UniConnection1(), *m_MemTable->row(0).numped);
    } catch (const std::exception &e) {
        m_outros = OutrosPedidos();
        reportError(QStringLiteral("Não foi possível ler os outros pedidos do produto."), e);
    }
}

void TfrmLista::atualizarStatus()
{
    double cortado = 0;
    for (const ItemRow &r : m_MemTable->rows()) {
        if (r.changed())
            cortado += (r.QtOrig.value_or(0.0) - r.qtVendida.value_or(0.0)) * r.punit.value_or(0.0);
    }
    pstatusPanel(0)->setText(QStringLiteral("Itens: %1").arg(m_MemTable->rowCount()));
    pstatusPanel(1)->setText(QStringLiteral("Itens em falta: %1").arg(itensEmFalta(m_MemTable->rows(), m_outros)));
    pstatusPanel(2)->setText(
        QStringLiteral("Valor cortado: %1").arg(formatFloat(cortado, QStringLiteral("##,##0.00"))));
}

void TfrmLista::btnCortarEstoqueClick()
{
    // A quantity being typed counts first; refused text stops here.
    if (!m_delegate->postPendingEdit())
        return;
    // The result lines up with the rows by index; a row with no value is left as it is.
    const auto cortes = cortePeloEstoque(m_MemTable->rows(), m_outros);
    for (int i = 0; i < cortes.size(); ++i) {
        if (cortes.at(i))
            m_MemTable->setQtVendidaText(i, fieldText(cortes.at(i)));
    }
}

QString TfrmLista::confirmacao(const QVector<ItemRow> &rows)
{
    // A raised quantity takes stock away at the save: the operator sees it before saying yes.
    QStringList acima;
    for (const ItemRow &r : rows) {
        // Only rows with both quantities present and the new one above the original are listed.
        if (r.qtVendida && r.QtOrig && *r.qtVendida > *r.QtOrig)
            acima << QStringLiteral("   %1 %2: vendida %3, nova %4")
                         .arg(fieldText(r.codprod), r.descricao, qtTexto(*r.QtOrig), qtTexto(*r.qtVendida));
    }
    if (acima.isEmpty())
        return ProcessaCorte::msgConfirma;
    const QString titulo = acima.size() == 1
                               ? QStringLiteral("Quantidade acima da vendida (o estoque baixa):")
                               : QStringLiteral("Quantidades acima das vendidas (o estoque baixa):");
    // With one raised item this gives the singular heading, the item's line, a blank line, then
    // the usual question, with '\r' between lines like the save's other messages.
    return titulo + QLatin1Char('\r') + acima.join(QLatin1Char('\r')) + QStringLiteral("\r\r") +
           ProcessaCorte::msgConfirma;
}

void TfrmLista::btnSalvarClick()
{
    // A quantity typed but not confirmed counts; refused text stops the save
    // before it starts, with the operator back in the cell.
    if (!m_delegate->postPendingEdit())
        return;
    if (!dialogs().question(confirmacao(m_MemTable->rows()), QStringLiteral("Atenção")))
        return;

    // Made anew for each save, so its message and statistics belong to this save alone; an
    // exception from executar leaves the form open with the edits.
    ProcessaCorte corte(qryEu());
    const ProcessaCorte::Result r =
        corte.executar(m_MemTable->rows(), m_main.qryListanumped(), USUARIO, CODUSUARIO);
    if (r == ProcessaCorte::Result::AlreadyProcessed) {
        dialogs().message(corte.mensagem(), QStringLiteral("Atenção"), MsgIcon::Warning);
        // When the order was cut elsewhere, the list is searched again and the form closes without
        // any of its edits.
        m_main.pesquisarNovamente();
        close();
        return;
    }
    dialogs().message(ProcessaCorte::msgSucesso, QStringLiteral("Atenção"), MsgIcon::Information);
    m_main.pesquisarNovamente();
    // After a save the list is searched again and put back on the saved order, identified by the
    // first row's order number.
    if (m_MemTable->rowCount() > 0)
        m_main.locateNumped(fieldText(m_MemTable->row(0).numped));
    close();
}

} // namespace ravelo

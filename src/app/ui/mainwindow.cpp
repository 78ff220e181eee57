/*
 * Main window of the pending-order list. A query of pending orders feeds a column model, then a
 * shortage model that appends a FALTAS column filled by a background count, then a filter and sort
 * proxy that the grid shows. Each toolbar button runs its work through runHandler, which reports a
 * failure and stops there. The buttons open the order editor, the stock-shortage report, the
 * general shortage view, stock distribution and stockouts. The query's cursor is kept on the
 * grid's current row through the proxy mapping, so code that reads query fields first aligns the
 * two. Geometry and column layout are saved per login, and a saved layout stops the automatic
 * width fitting.
 */
#include "app/ui/mainwindow.h"

#include "app/faltas.h"
#include "app/listafaltas.h"
#include "app/pedidospendentes.h"
#include "app/querytablemodel.h"
#include "app/ui/distribuicao.h"
#include "app/ui/faltageral.h"
#include "app/ui/rupturas.h"
#include "core/dialogs.h"
#include "core/errors.h"
#include "estoque/faltas.h"
#include "estoque/regra.h"
#include "login/ui/loginwindow.h"
#include "modelo/ambiente.h"
#include "ordercut/abrepedido.h"
#include "ordercut/ui/frmlista.h"
#include "report/ui/faltaestoque.h"
#include "ui/application.h"
#include "ui/copiargrade.h"
#include "ui/qtdialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ravelo {

// Points at the window last constructed; the destructor clears it only while it still points at
// that window.
TvuzOduver *vuzOduver = nullptr;

namespace {
// The pending-order list: typing letters changes nothing there; with no row
// shown it says why.
class ListaGrid final : public QTableView {
public:
    using QTableView::QTableView;
    // Called at paint time for the text of an empty list; when it is unset, an empty list paints
    // nothing extra.
    std::function<QString()> avisoVazio;

protected:
    // Left empty because type-ahead would move the current row, and the query cursor with it, on
    // any letter typed into the grid.
    void keyboardSearch(const QString &) override {}
    // The base paint runs first so the hint lands on the cleared viewport; nothing is added when
    // there is no model, when any row exists, or when no hint function is set.
    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        if (!model() || model()->rowCount() > 0 || !avisoVazio)
            return;
        // The view's paint event serves its viewport, so the painter opens on viewport(); the text
        // starts 40 pixels below its top edge.
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(0, 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop, avisoVazio());
    }
};

// Ends a connect attempt without a second message after the missing-file warning.
class ConnectAborted final : public RaveloError {
public:
    // FormCreate catches this type and stays silent, so the warning shown before the throw is the
    // only message.
    ConnectAborted() : RaveloError(QStringLiteral("Conexão cancelada.")) {}
};
} // namespace

// Builds its own Connection from the settings and passes true, so sys.txt is read before each
// connect.
TvuzOduver::TvuzOduver(AppSettings settings, QWidget *parent)
    : TvuzOduver(settings, std::make_unique<Connection>(settings.connection), true, parent)
{
}

// Takes a ready connection and installs no sys.txt hook.
TvuzOduver::TvuzOduver(AppSettings settings, std::unique_ptr<Connection> connection, QWidget *parent)
    : TvuzOduver(std::move(settings), std::move(connection), false, parent)
{
}

// The before-connect hook is installed before any query exists. The designed header state is
// captured after buildUi sets its widths and before restaurarLayout may replace it, so a login
// with no saved layout gets the designed widths back. FormCreate runs the first search last, once
// the grid and models exist.
TvuzOduver::TvuzOduver(AppSettings settings, std::unique_ptr<Connection> connection, bool lookupSysTxt,
                       QWidget *parent)
    : QMainWindow(parent), m_settings(std::move(settings)), m_connection(std::move(connection))
{
    vuzOduver = this;
    if (lookupSysTxt)
        m_connection->setBeforeConnect([this](Connection &c) { UniConnection1BeforeConnect(c); });
    // The parameters query is built once here and reused by every search.
    m_qryParamentro = std::make_unique<Query>(*m_connection);
    m_qryParamentro->add(QStringLiteral("select * from paramgerais"));
    m_qryLista = std::make_unique<Query>(*m_connection);
    m_qryVer = std::make_unique<Query>(*m_connection);
    // The three money fields show thousands separators and two decimals.
    for (const char *money : {"vltotal", "vldesconto", "vlliquido"})
        m_qryLista->setDisplayFormat(QLatin1String(money), QStringLiteral("##,##0.00"));
    buildUi();
    m_layoutPadrao = m_grid->horizontalHeader()->saveState();
    restaurarLayout();
    FormCreate();
}

TvuzOduver::~TvuzOduver()
{
    // Saves under the login in force before anything is torn down.
    salvarLayout();
    // No count may land on the list once the window goes.
    delete m_faltasAsync;
    m_faltasAsync = nullptr;
    // The queries go before the widgets: a grid closing later must not ask them for rows.
    m_grid->setModel(nullptr);
    if (vuzOduver == this)
        vuzOduver = nullptr;
}

// Called once by the constructor. It creates the toolbar, the grid and its model chain, and
// connects every signal, all before any saved layout is restored.
void TvuzOduver::buildUi()
{
    setWindowTitle(QStringLiteral("Ravelo"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    resize(1126, 502);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(45);
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(2, 1, 4, 3);
    const QString buttonStyle = QStringLiteral(
        "QPushButton { background: white; border: 1px solid #9db4d0; border-radius: 8px; padding: 2px 10px; }"
        "QPushButton:hover { background: #e3efff; border-color: #4a7fc1; }"
        "QPushButton:pressed { background: #c9ddf7; }"
        "QPushButton:focus { border: 2px solid #4a7fc1; }");

    // The list's buttons: one look, a key shown in the tooltip.
    const auto button = [&](QStyle::StandardPixmap icon, const QString &text, const QString &name,
                            const QKeySequence &key, const QString &tip) {
        auto *b = new QPushButton(style()->standardIcon(icon), text, Panel1);
        b->setObjectName(name);
        b->setFixedHeight(41);
        b->setIconSize(QSize(24, 24));
        b->setStyleSheet(buttonStyle);
        b->setShortcut(key);
        b->setToolTip(tip);
        return b;
    };
    m_btnPesquisar =
        button(QStyle::SP_BrowserReload, QStringLiteral("Pesquisar"), QStringLiteral("btnPesquisar"),
               QKeySequence(Qt::Key_F5), QStringLiteral("Pesquisar pedidos pendentes (F5)"));
    m_btnPesquisar->setFixedWidth(117);
    // logadoComo and btnLogoffClick replace this button's text and tooltip.
    m_btnLogoff = button(QStyle::SP_DialogCloseButton, QStringLiteral("btnLogoff"),
                         QStringLiteral("btnLogoff"), QKeySequence(), QString());
    m_btnLogoff->setFixedWidth(142);
    m_btnFaltaEstoque = button(QStyle::SP_FileDialogDetailedView, QStringLiteral("Falta de Estoque"),
                               QStringLiteral("btnFaltaEstoque"), QKeySequence(Qt::Key_F8),
                               QStringLiteral("Itens do pedido sem estoque (F8)"));
    m_btnFaltaGeral = button(QStyle::SP_FileDialogListView, QStringLiteral("Faltas Gerais"),
                             QStringLiteral("btnFaltaGeral"), QKeySequence(Qt::Key_F9),
                             QStringLiteral("Produtos em falta em todos os pedidos pendentes (F9)"));
    m_btnDistribuir = button(QStyle::SP_ArrowDown, QStringLiteral("Distribuir estoque"),
                             QStringLiteral("btnDistribuir"), QKeySequence(Qt::Key_F7),
                             QStringLiteral("Repartir o estoque entre os pedidos mostrados, os mais antigos "
                                            "primeiro, ou na ordem em que a lista foi classificada (F7)"));
    m_btnRupturas = button(QStyle::SP_FileDialogInfoView, QStringLiteral("Rupturas"),
                           QStringLiteral("btnRupturas"), QKeySequence(Qt::CTRL | Qt::Key_R),
                           QStringLiteral("Vendas perdidas nos cortes, por período (Ctrl+R)"));

    m_edtFiltro = new QLineEdit(Panel1);
    m_edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
    m_edtFiltro->setPlaceholderText(QStringLiteral("Filtrar: pedido, cliente, fantasia, vendedor, cidade"));
    m_edtFiltro->setToolTip(
        QStringLiteral("Filtrar a lista pelo texto digitado (Ctrl+F; Enter volta à lista)"));
    m_edtFiltro->setClearButtonEnabled(true);
    m_edtFiltro->setMinimumWidth(300);
    m_edtFiltro->setFixedHeight(28);
    // Ctrl+O sorts by the grid's current column, again the other way round:
    // the keyboard's way to a click on a column title.
    auto *ordenar = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    // With no current cell, column 1 (PEDIDO) is used. If that column is already sorted ascending
    // it turns descending; any other column, or a descending one, sorts ascending.
    connect(ordenar, &QShortcut::activated, this, [this] {
        const int coluna = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 1;
        const QHeaderView *h = m_grid->horizontalHeader();
        const bool inverte =
            h->sortIndicatorSection() == coluna && h->sortIndicatorOrder() == Qt::AscendingOrder;
        m_grid->sortByColumn(coluna, inverte ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    auto *focarFiltro = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(focarFiltro, &QShortcut::activated, this, [this] {
        m_edtFiltro->setFocus(Qt::ShortcutFocusReason);
        m_edtFiltro->selectAll();
    });

    top->addWidget(m_btnPesquisar);
    top->addWidget(m_btnFaltaEstoque);
    top->addWidget(m_btnFaltaGeral);
    top->addWidget(m_btnDistribuir);
    top->addWidget(m_btnRupturas);
    top->addSpacing(12);
    top->addWidget(m_edtFiltro);
    top->addStretch(1);
    top->addWidget(m_btnLogoff);

    // The hint asks avisoDaLista each time it paints, so it follows the failure, filter and empty
    // states as they change.
    auto *lista = new ListaGrid(central);
    lista->avisoVazio = [this] { return avisoDaLista(); };
    m_grid = lista;
    copiarPeloMenu(m_grid);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->setFixedWidth(14);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
                       "#fdfdfd, stop:1 #dfe6ef);"
                       " border: 1px solid #b8c4d2; padding: 2px; font-weight: bold; }"
                       "QTableView { selection-background-color: #2f6db5; selection-color: white; }"));

    // Each entry holds a header, a query field and a designed width. The index order matters: code
    // elsewhere refers to DATA, HORA and UF as 2, 3 and 8, and to CLIENTE and FANTASIA as 5 and 6.
    const QVector<QueryTableModel::Column> columns = {
        {QStringLiteral("VENDEDOR"), QStringLiteral("nome"), 136},
        {QStringLiteral("PEDIDO"), QStringLiteral("numped"), 93},
        {QStringLiteral("DATA"), QStringLiteral("dtpedido"), 66},
        {QStringLiteral("HORA"), QStringLiteral("HrPedido"), 66},
        {QStringLiteral("CÓDIGO"), QStringLiteral("codcli"), 78},
        {QStringLiteral("CLIENTE"), QStringLiteral("cliente"), 245},
        {QStringLiteral("FANTASIA"), QStringLiteral("fantasia"), 246},
        {QStringLiteral("CIDADE"), QStringLiteral("cidade"), 118},
        {QStringLiteral("UF"), QStringLiteral("uf"), 20},
        {QStringLiteral("FONE"), QStringLiteral("tel1"), 97},
        {QStringLiteral("BRUTO"), QStringLiteral("vltotal"), 96},
        {QStringLiteral("DESCONTO"), QStringLiteral("vldesconto"), 83},
        {QStringLiteral("LÍQUIDO"), QStringLiteral("vlliquido"), 100},
    };
    m_dscLista = new QueryTableModel(*m_qryLista, columns, this);
    // FALTAS after the list's columns; filter and sort on top. Grid rows map
    // to query rows through the filter.
    m_faltasModel = new ListaFaltasModel(*m_dscLista, *m_qryLista, this);
    // A child of the window, though the destructor deletes it explicitly before the widgets go.
    m_faltasAsync = new FaltasEmSegundoPlano(this);
    // The QPointer drops counts that arrive after the model is gone; faltasProntas is emitted only
    // once the counts are applied.
    connect(m_faltasAsync, &FaltasEmSegundoPlano::prontas, this,
            [this, modelo = QPointer<ListaFaltasModel>(m_faltasModel)](const QHash<qint64, int> &faltas) {
                if (!modelo)
                    return;
                modelo->setFaltas(faltas);
                emit faltasProntas();
            });
    // The proxy sits on the shortage model, so filtering and sorting also cover the FALTAS column.
    m_filtro = new ListaFiltro(this);
    m_filtro->setSourceModel(m_faltasModel);
    m_grid->setModel(m_filtro);
    for (int i = 0; i < columns.size(); ++i)
        m_grid->setColumnWidth(i, columns.at(i).width);
    // Every state code fits in this font, "MG" as well as "SP".
    m_grid->setColumnWidth(
        8, std::max(columns.at(8).width, m_grid->fontMetrics().horizontalAdvance(QStringLiteral("MW")) + 14));
    // Room for the bold title and, beside it, the sort arrow.
    QFont titulo = m_grid->horizontalHeader()->font();
    titulo.setBold(true);
    // The FALTAS width is the header text in bold plus 34 pixels for the sort arrow and padding.
    m_grid->setColumnWidth(m_faltasModel->colFaltas(),
                           QFontMetrics(titulo).horizontalAdvance(QStringLiteral("FALTAS")) + 34);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    // No column starts sorted, so pedidosPorPrioridade uses age order until the operator sorts the
    // list.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_grid->setSortingEnabled(true);

    layout->addWidget(Panel1);
    layout->addWidget(m_grid, 1);
    setCentralWidget(central);
    // Which reading of the stock every shortage figure follows.
    auto *leitura = new QLabel(estoque::descricao(estoque::leituraDe(*m_connection)), this);
    leitura->setObjectName(QStringLiteral("leituraDoEstoque"));
    statusBar()->addPermanentWidget(leitura);

    // Tab goes list -> filter -> "Pesquisar" -> "Falta de Estoque" -> "Faltas Gerais" -> logoff -> list,
    // never cell to cell.
    m_grid->setTabKeyNavigation(false);
    setTabOrder(m_grid, m_edtFiltro);
    setTabOrder(m_edtFiltro, m_btnPesquisar);
    setTabOrder(m_btnPesquisar, m_btnFaltaEstoque);
    setTabOrder(m_btnFaltaEstoque, m_btnFaltaGeral);
    setTabOrder(m_btnFaltaGeral, m_btnDistribuir);
    setTabOrder(m_btnDistribuir, m_btnRupturas);
    setTabOrder(m_btnRupturas, m_btnLogoff);

    // When the new filter hides the current row, selecionarLinha(-1) moves to the first visible
    // row so the grid and the query cursor agree. The repaint refreshes the empty-list hint, whose
    // text depends on the filter.
    connect(m_edtFiltro, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filtro->setFiltro(text);
        if (!m_grid->currentIndex().isValid())
            selecionarLinha(-1);
        m_grid->viewport()->update();
    });
    connect(m_edtFiltro, &QLineEdit::returnPressed, this, [this] { m_grid->setFocus(Qt::OtherFocusReason); });
    connect(m_btnFaltaGeral, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível mostrar as faltas dos pedidos pendentes."),
                   [this] { btnFaltaGeralClick(); });
    });

    connect(m_btnDistribuir, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível distribuir o estoque."),
                   [this] { btnDistribuirClick(); });
    });

    connect(m_btnRupturas, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível mostrar as rupturas."), [this] { btnRupturasClick(); });
    });

    // Each handler is a boundary: its failure is reported and stops there.
    connect(m_btnPesquisar, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível pesquisar os pedidos."), [this] { btnPesquisarClick(); });
    });
    connect(m_btnLogoff, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível trocar de usuário."), [this] { btnLogoffClick(); });
    });
    connect(m_btnFaltaEstoque, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível gerar o relatório de falta de estoque."), [this] {
            // pedidoVisivel also moves the query cursor to the grid's current row before its
            // number is read.
            if (pedidoVisivel())
                RelatorioSemEstoque(qryListanumped());
        });
    });
    // A double click also activates the row, so this covers it and the Enter key.
    connect(m_grid, &QTableView::activated, this, [this](const QModelIndex &) {
        runHandler(QStringLiteral("Não foi possível abrir o pedido."), [this] { DBGrid1DblClick(); });
    });
    // Keeps the query cursor on the source row behind the grid's current row; with no current row
    // it goes to row 0.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                m_qryLista->moveTo(current.isValid() ? m_filtro->mapToSource(current).row() : 0);
            });
}

// fitColumns does nothing while the window is hidden, so the first fit happens here on show.
void TvuzOduver::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitColumns();
    // The operator starts on the list: arrows pick an order, Enter opens it.
    m_grid->setFocus();
    // Also where no window manager gives a new window the keyboard.
    QTimer::singleShot(0, this, [this] { activateWindow(); });
}

void TvuzOduver::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitColumns();
}

// Worked example: the designed CLIENTE and FANTASIA widths are 245 and 246. If the columns come to
// 1500 and the viewport is 1400, over is 100, giving 195 and 196. With over at 101 CLIENTE gives
// 51 and FANTASIA 50. With over at 300 both stop at the 120 floor. Those two columns are counted
// at their designed widths, not their current ones, so repeated fits do not compound and the
// widths grow back when room returns.
void TvuzOduver::fitColumns()
{
    // Every column stays on screen: when the designed widths are wider than the
    // grid, the customer and trade names give up the difference, down to a floor.
    constexpr int cliente = 5, fantasia = 6, floor = 120;
    if (!isVisible() || m_layoutDoUsuario)
        return; // a hidden grid has no room to fit; widths the operator chose stay
    const auto &columns = m_dscLista->columns();
    int total = 0;
    for (int i = 0; i < columns.size(); ++i)
        total += i == cliente || i == fantasia ? columns.at(i).width : m_grid->columnWidth(i);
    // FALTAS sits after the list's own columns, so it is added separately.
    total += m_grid->columnWidth(m_faltasModel->colFaltas());
    const int room = m_grid->viewport()->width();
    const int over = std::max(0, total - room);
    m_grid->setColumnWidth(cliente, std::max(floor, columns.at(cliente).width - (over + 1) / 2));
    m_grid->setColumnWidth(fantasia, std::max(floor, columns.at(fantasia).width - over / 2));
}

// The first search happens at construction. A failure is reported instead of thrown, so the window
// is still built. ConnectAborted is swallowed because its warning was shown and termination
// already requested.
void TvuzOduver::FormCreate()
{
    try {
        btnPesquisarClick();
    } catch (const ConnectAborted &) {
    } catch (const std::exception &e) {
        reportError(QStringLiteral("Não foi possível pesquisar os pedidos."), e);
    }
}

// Runs before each connect of the main connection. The first server read from sys.txt becomes the
// host, and the rest go ahead of the configured fail-over hosts. Example: sys.txt names A and B
// and the settings list C, so the host is A and the fail-over order is B, C.
void TvuzOduver::UniConnection1BeforeConnect(Connection &conn)
{
    const QString path = locateSysTxt(platform::executableDir());
    if (QFileInfo::exists(path)) {
        // sys.txt's further lines come first among the fail-over servers.
        const QStringList servers = readServers(path);
        conn.settings().host = servers.first();
        conn.settings().failoverHosts = servers.mid(1) + m_settings.connection.failoverHosts;
        return;
    }
    // Without the file the user is warned, termination is requested, and the throw stops this
    // connect.
    dialogs().message(QStringLiteral("Arquivo SYS.TXT não encontrado"), QStringLiteral("Atenção"),
                      MsgIcon::Warning);
    Application::requestTerminate();
    throw ConnectAborted();
}

// Flow: remember the current order, cancel the old counts, run the search, refresh the model,
// start the new counts, widen the date, time and UF columns, fit, then reselect the remembered
// order.
void TvuzOduver::btnPesquisarClick()
{
    // The order the operator is on stays current when it is still pending.
    const QString atual = qryListanumped();
    m_faltasAsync->cancelar(); // the counts of the list being replaced
    PedidosPendentes::Result r;
    try {
        // May throw. The flag makes the empty-list hint show the server message, and the refresh
        // empties the grid before the error reaches runHandler.
        r = PedidosPendentes::pesquisar(*m_qryParamentro, *m_qryLista);
        m_listaFalhou = false;
    } catch (...) {
        // A failed list statement leaves the list closed and the grid empty.
        m_listaFalhou = true;
        m_dscLista->refresh();
        throw;
    }
    // Returns before the model refresh and before a new count starts.
    if (r == PedidosPendentes::Result::ParametersForbid) {
        dialogs().message(PedidosPendentes::msgParametros, QStringLiteral("Atenção"), MsgIcon::Warning);
        return;
    }
    m_dscLista->refresh();
    // The list is shown now; FALTAS follow from a connection of their own,
    // made with the settings this one connected with (host already resolved).
    m_faltasAsync->iniciar(m_connection->settings());
    // Dates and times are never cut short, whatever the font and format in force.
    // Neither is the state code.
    for (int col : {2, 3, 8}) {
        if (m_layoutDoUsuario)
            break;
        m_grid->resizeColumnToContents(col);
        m_grid->setColumnWidth(col, std::max(m_dscLista->columns().at(col).width, m_grid->columnWidth(col)));
    }
    fitColumns();
    // An empty number, or one that is no longer in the list, gives -1, which selects the first
    // visible row.
    const bool ficou = !atual.isEmpty() && m_qryLista->locate(QStringLiteral("numped"), atual);
    selecionarLinha(ficou ? m_qryLista->recNo() : -1);
}

// A failed read takes precedence. Otherwise, rows in the query with none shown means the filter
// hid them all.
QString TvuzOduver::avisoDaLista() const
{
    if (m_listaFalhou)
        return QStringLiteral(
            "Não foi possível ler os pedidos pendentes: o servidor não respondeu ou recusou a "
            "leitura.\nVerifique a rede e o servidor e pressione F5 para tentar de novo.");
    return m_dscLista && m_dscLista->rowCount() > 0 ? QStringLiteral("Nenhum pedido corresponde ao filtro")
                                                    : QStringLiteral("Nenhum pedido pendente");
}

bool TvuzOduver::aguardarFaltas(int msecs)
{
    return m_faltasAsync->aguardar(msecs);
}

// Takes a source-model row. For -1, or a row the filter hides, it falls back to the first visible
// row. With no visible row the grid keeps no current row and the query goes to its first record.
// The explicit moveTo also covers the case where setting the current index fires no row change.
void TvuzOduver::selecionarLinha(int row)
{
    QModelIndex at = row >= 0 ? m_filtro->mapFromSource(m_faltasModel->index(row, 0)) : QModelIndex();
    if (!at.isValid() && m_filtro->rowCount() > 0)
        at = m_filtro->index(0, 0);
    if (!at.isValid()) {
        m_qryLista->first();
        return;
    }
    m_grid->setCurrentIndex(at);
    m_grid->selectRow(at.row());
    m_qryLista->moveTo(m_filtro->mapToSource(at).row());
}

// Loops until the view is closed without choosing an order. Each pass builds a fresh view, so the
// figures reflect the order just edited, and it reselects the product that was current. An order
// missing from the list triggers one new search; if the order is still absent, the throw reaches
// runHandler and ends the loop.
void TvuzOduver::btnFaltaGeralClick()
{
    // After each order opened from the view, the view again on the same product.
    qint32 produto = 0;
    for (;;) {
        FrmFaltaGeral view(*m_connection, this);
        view.carregar();
        if (produto)
            view.selecionarProduto(produto);
        const int escolha = view.exec();
        activateWindow();
        if (escolha != QDialog::Accepted || view.pedidoEscolhido() == 0)
            return;
        produto = view.produtoAtual();
        // A pending order is on the list, unless the filter hides it.
        const QString numped = QString::number(view.pedidoEscolhido());
        if (!locateNumped(numped)) {
            btnPesquisarClick();
            if (!locateNumped(numped))
                throw RaveloError(QStringLiteral("O pedido %1 não está mais pendente.").arg(numped));
        }
        DBGrid1DblClick();
    }
}

namespace {
// Each Ravelo login keeps its own layout of the list.
QString chaveLayout(const QString &login, const char *nome)
{
    // The login is hex-encoded, so its characters cannot add key levels; an empty login uses "-".
    // Example: login "abc" and name "colunas" give "lista/616263/colunas".
    return QStringLiteral("lista/%1/%2")
        .arg(login.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(login.toUtf8().toHex()),
             QLatin1String(nome));
}
} // namespace

// Saved geometry is applied when present. A saved column state counts only if restoreState accepts
// it; otherwise the designed state taken in the constructor comes back and is fitted to the
// window.
void TvuzOduver::restaurarLayout()
{
    QSettings s(QStringLiteral("Ravelo"), QStringLiteral("Ravelo"));
    if (const QByteArray g = s.value(chaveLayout(m_login, "geometria")).toByteArray(); !g.isEmpty())
        restoreGeometry(g);
    const QByteArray colunas = s.value(chaveLayout(m_login, "colunas")).toByteArray();
    m_layoutDoUsuario = !colunas.isEmpty() && m_grid->horizontalHeader()->restoreState(colunas);
    if (!m_layoutDoUsuario) {
        m_grid->horizontalHeader()->restoreState(m_layoutPadrao);
        fitColumns();
    }
}

// Called by the destructor and by logadoComo before the login changes, so it is always stored
// under the login that used the layout.
void TvuzOduver::salvarLayout() const
{
    QSettings s(QStringLiteral("Ravelo"), QStringLiteral("Ravelo"));
    s.setValue(chaveLayout(m_login, "geometria"), saveGeometry());
    s.setValue(chaveLayout(m_login, "colunas"), m_grid->horizontalHeader()->saveState());
}

// Has a side effect: on success the query cursor now sits on the grid's current row.
bool TvuzOduver::pedidoVisivel()
{
    // The grid's current row is the order the operator sees; the query's
    // cursor alone may sit on a row the filter hides.
    const QModelIndex at = m_grid->currentIndex();
    if (at.isValid() && m_qryLista->active() && !m_qryLista->eof()) {
        m_qryLista->moveTo(m_filtro->mapToSource(at).row());
        return true;
    }
    // The message is chosen in this order: no rows at all, then every row filtered out, otherwise
    // rows are visible but none is current.
    const QString &motivo = m_dscLista->rowCount() == 0 ? msgListaVazia
                            : m_filtro->rowCount() == 0 ? msgFiltroVazio
                                                        : msgNenhumPedido;
    dialogs().message(motivo, QStringLiteral("Atenção"), MsgIcon::Information);
    return false;
}

QString TvuzOduver::qryListanumped() const
{
    return qryListaCampo(QStringLiteral("numped"));
}

// Returns an empty string when the query is closed, past its end or lacks the field; callers read
// that empty string as no order.
QString TvuzOduver::qryListaCampo(const QString &field) const
{
    if (!m_qryLista->active() || m_qryLista->eof() || !m_qryLista->hasField(field))
        return QString();
    return m_qryLista->fieldByName(field).asString();
}

void TvuzOduver::pesquisarNovamente()
{
    // Going through the button runs the search inside the button's runHandler, so failures are
    // reported there.
    m_btnPesquisar->click();
}

// On a change of user, the previous user's layout is saved (when there was one) and the new user's
// is restored; the button text is updated on every call.
void TvuzOduver::logadoComo(const QString &login)
{
    if (login != m_login) {
        if (!m_login.isEmpty())
            salvarLayout();
        m_login = login;
        restaurarLayout();
    }
    m_btnLogoff->setText(QStringLiteral("Logoff de: ") + login);
    m_btnLogoff->setToolTip(QStringLiteral("Logoff de: ") + login);
}

void TvuzOduver::trazerParaFrente()
{
    raise();
    activateWindow();
}

// When the new login does not succeed, the background count is cancelled as the program ends.
void TvuzOduver::btnLogoffClick()
{
    // Nobody's list shows, nor the user who left, while the login window is
    // up; the same list comes back after a new login. Its counts go only with
    // the session.
    m_grid->hide();
    m_btnLogoff->setText(QStringLiteral("Logoff"));
    m_btnLogoff->setToolTip(QString());
    if (!showLogin())
        m_faltasAsync->cancelar();
}

// The grid is shown again whatever the result. Cancel and refusal both request termination; a
// refusal also closes the window first.
bool TvuzOduver::showLogin()
{
    TLogin Login(*this);
    const int result = Login.exec();
    m_grid->show(); // hidden while a logoff waits for the next user
    raise();
    activateWindow();
    if (result == QDialog::Accepted) {
        // Back on the list, whatever had the focus before: Enter opens an order.
        m_grid->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Cancel ends the program; so does a refused user, by closing the main window.
    if (Login.refused())
        close();
    Application::requestTerminate();
    return false;
}

// Clearing the filter runs the textChanged handler, then the index is mapped again. Returns false
// when the query is closed or has no such number.
bool TvuzOduver::locateNumped(const QString &numped)
{
    if (!m_qryLista->active() || !m_qryLista->locate(QStringLiteral("numped"), numped))
        return false;
    const int row = m_qryLista->recNo();
    QModelIndex at = m_filtro->mapFromSource(m_faltasModel->index(row, 0));
    if (!at.isValid()) {
        m_edtFiltro->clear(); // the filter hid it
        at = m_filtro->mapFromSource(m_faltasModel->index(row, 0));
    }
    m_grid->setCurrentIndex(at);
    m_qryLista->moveTo(row);
    return true;
}

// Opens the editor modally on the grid's current order, loading its items and, when available, the
// other orders in the same query pass.
void TvuzOduver::DBGrid1DblClick()
{
    if (!pedidoVisivel())
        return;
    Query &ver = *m_qryVer;
    // The number comes from the list's own integer column. The items and
    // OUTROS PEDIDOS travel together.
    const QString numped = qryListanumped();
    Query outros(*m_connection);
    abrePedido(ver, outros, numped);

    // The QPointer lets Release skip deleting an editor that was already destroyed.
    QPointer<TfrmLista> editor = new TfrmLista(*this, this);
    frmLista = editor;
    // Its destructor runs on every exit, including a throw from the load or exec, so frmLista is
    // cleared, the editor freed and focus returned to the list.
    struct Release {
        TvuzOduver &main;
        QPointer<TfrmLista> &form;
        ~Release()
        {
            frmLista = nullptr;
            delete form.data();
            // Back on the list, also where no window manager hands the keyboard back.
            main.activateWindow();
            main.m_grid->setFocus();
        }
    } release{*this, editor};
    // Other orders are read only when abrePedido left that query open.
    if (outros.active()) {
        OutrosPedidos lidos;
        lidos.ler(outros, numped.toLongLong(), estoque::leituraDe(*m_connection));
        editor->usarOutrosPedidos(lidos, numped.toLongLong());
    }
    editor->memTable().load(ver);
    editor->exec();
}

// Pairs of order number and customer, in the grid's visible order through the proxy. The customer
// is empty when the field is missing, and the result is empty when the query is closed or has no
// numped field.
QVector<QPair<qint64, QString>> TvuzOduver::pedidosMostrados() const
{
    QVector<QPair<qint64, QString>> out;
    const int fNumped = m_qryLista->indexOf(QStringLiteral("numped"));
    const int fCliente = m_qryLista->indexOf(QStringLiteral("cliente"));
    if (!m_qryLista->active() || fNumped < 0)
        return out;
    out.reserve(m_filtro->rowCount());
    for (int r = 0; r < m_filtro->rowCount(); ++r) {
        const int row = m_filtro->mapToSource(m_filtro->index(r, 0)).row();
        out.append({m_qryLista->fieldAt(row, fNumped).asInteger(),
                    fCliente < 0 ? QString() : m_qryLista->fieldAt(row, fCliente).asString()});
    }
    return out;
}

// When the operator sorted a column, the visible order is the priority and the header names it.
// Otherwise keys from every query row drive a stable sort by estoque::antes, and orders that
// compare equal keep their visible order.
QVector<QPair<qint64, QString>> TvuzOduver::pedidosPorPrioridade(QString &prioridade) const
{
    QVector<QPair<qint64, QString>> pedidos = pedidosMostrados();
    const int coluna = m_filtro->sortColumn();
    if (coluna >= 0) {
        // The operator sorted the list: its order is the priority.
        prioridade = QStringLiteral("a ordem da lista, classificada por %1")
                         .arg(m_faltasModel->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString());
        return pedidos;
    }
    prioridade = QStringLiteral("os pedidos mais antigos primeiro (data, hora e número)");
    QHash<qint64, estoque::Prioridade> chaves;
    for (int r = 0; r < m_qryLista->recordCount(); ++r) {
        const estoque::Prioridade p = Faltas::prioridade(*m_qryLista, r);
        chaves.insert(p.numped, p);
    }
    std::stable_sort(pedidos.begin(), pedidos.end(), [&](const auto &a, const auto &b) {
        return estoque::antes(chaves.value(a.first), chaves.value(b.first));
    });
    return pedidos;
}

// A distribution that was saved triggers a new search, so the list and its counts reflect the new
// stock.
void TvuzOduver::btnDistribuirClick()
{
    QString prioridade;
    const auto pedidos = pedidosPorPrioridade(prioridade);
    if (pedidos.isEmpty()) {
        dialogs().message(QStringLiteral("Nenhum pedido na lista para distribuir o estoque."),
                          QStringLiteral("Atenção"), MsgIcon::Warning);
        activateWindow();
        return;
    }
    DistribuicaoLida lida = carregarDistribuicao(*m_connection, pedidos);
    lida.prioridade = prioridade;
    FrmDistribuicao janela(*m_connection, std::move(lida), this);
    janela.exec();
    activateWindow();
    m_grid->setFocus(Qt::OtherFocusReason);
    if (janela.gravou())
        pesquisarNovamente();
}

// The rupture window loads its figures before it is shown; focus returns to the list afterwards.
void TvuzOduver::btnRupturasClick()
{
    FrmRupturas janela(*m_connection, this);
    janela.carregar();
    janela.exec();
    activateWindow();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// The report receives the number it was given, plus the number and customer under the query
// cursor, and the mail settings built from the application settings.
void TvuzOduver::RelatorioSemEstoque(const QString &NumPed)
{
    report::PedidoAtual atual;
    if (m_qryLista->active() && !m_qryLista->eof()) {
        atual.numped = qryListanumped();
        atual.cliente = m_qryLista->fieldByName(QStringLiteral("cliente")).asString();
    }
    MailSettings mail;
    ConfiguraEmail(mail, m_settings);
    report::mostrarFaltaDeEstoque(*m_qryVer, NumPed, atual, mail, this);
}

} // namespace ravelo

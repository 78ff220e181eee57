/*
 * Dialog listing every product short of stock across all pending orders, and below it the orders
 * that ask for the chosen product. carregar reads the products from m_faltas and fills the upper
 * grid. Each change of the current product reads that product's orders into the lower grid.
 * Choosing an order stores its number and closes the dialog with accept, for the caller to act on.
 * The product list can also be written to CSV or, as an HTML table, to PDF.
 */
#include "app/ui/faltageral.h"

#include "core/errors.h"
#include "core/numbertext.h"
#include "ui/grade.h"
#include "ui/qtdialogs.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace ravelo {

namespace {
} // namespace

// Nothing is read here: both grids stay empty until carregar runs.
FrmFaltaGeral::FrmFaltaGeral(Connection &conn, QWidget *parent) : QDialog(parent), m_faltas(conn)
{
    setObjectName(QStringLiteral("frmFaltaGeral"));
    setWindowTitle(QStringLiteral("Faltas em Todos os Pedidos Pendentes"));
    resize(900, 560);

    m_btnAbrir = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                 QStringLiteral("Abrir Pedido"), this);
    m_btnAbrir->setToolTip(QStringLiteral("Abrir o pedido escolhido na lista de baixo (Enter)"));
    m_btnCsv = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                               QStringLiteral("Exportar CSV"), this);
    m_btnCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_btnCsv->setToolTip(QStringLiteral("Gravar a lista em CSV para planilha (Ctrl+E)"));
    m_btnPdf =
        new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Exportar PDF"), this);
    m_btnPdf->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_btnPdf->setToolTip(QStringLiteral("Gravar a lista em PDF (Ctrl+P)"));
    auto *btnFechar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                      QStringLiteral("Fechar [ESC]"), this);
    // With auto-default off, Enter reaches the grids' activated signal instead of pressing a
    // button.
    for (QPushButton *b : {m_btnAbrir, m_btnCsv, m_btnPdf, btnFechar})
        b->setAutoDefault(false);

    m_resumo = new QLabel(this);
    m_produtosGrid =
        novaGrade({QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("ESTOQUE"),
                   QStringLiteral("PEDIDO"), QStringLiteral("FALTA"), QStringLiteral("PEDIDOS")},
                  this);
    m_produtosGrid->setObjectName(QStringLiteral("gridProdutos"));
    m_produtosGrid->setColumnWidth(1, 330);
    m_pedidosGrid =
        novaGrade({QStringLiteral("PEDIDO"), QStringLiteral("CLIENTE"), QStringLiteral("QUANTIDADE")}, this);
    m_pedidosGrid->setObjectName(QStringLiteral("gridPedidos"));
    m_pedidosGrid->setColumnWidth(1, 400);

    auto *top = new QHBoxLayout;
    top->addWidget(m_btnAbrir);
    top->addWidget(m_btnCsv);
    top->addWidget(m_btnPdf);
    top->addStretch(1);
    top->addWidget(btnFechar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_resumo);
    layout->addWidget(m_produtosGrid, 3);
    layout->addWidget(new QLabel(QStringLiteral("Pedidos pendentes que pedem o produto:"), this));
    layout->addWidget(m_pedidosGrid, 2);
    setTabOrder(m_produtosGrid, m_pedidosGrid);
    setTabOrder(m_pedidosGrid, m_btnAbrir);
    setTabOrder(m_btnAbrir, m_btnCsv);
    setTabOrder(m_btnCsv, m_btnPdf);
    setTabOrder(m_btnPdf, btnFechar);

    // The operator starts on the products: arrows pick one, Enter goes to its orders.
    m_produtosGrid->setFocus();
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of current product calls pedidosDoProduto for the new one, so each arrow step
    // through the list reads the orders again.
    connect(m_produtosGrid, &QTableWidget::currentCellChanged, this, [this] {
        runHandler(QStringLiteral("Não foi possível ler os pedidos do produto."),
                   [this] { mostrarPedidos(); });
    });
    // Enter on a product goes down to its orders; Enter on an order opens it.
    connect(m_produtosGrid, &QTableWidget::activated, this, [this] {
        m_pedidosGrid->setFocus();
        // The first order is selected only when none is current, so coming back down keeps the
        // earlier choice.
        if (m_pedidosGrid->rowCount() > 0 && m_pedidosGrid->currentRow() < 0)
            m_pedidosGrid->selectRow(0);
    });
    // Enter or double-click on an order and the Abrir button both end in abrirPedido.
    connect(m_pedidosGrid, &QTableWidget::activated, this, &FrmFaltaGeral::abrirPedido);
    connect(m_btnAbrir, &QPushButton::clicked, this, &FrmFaltaGeral::abrirPedido);
    connect(m_btnCsv, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível exportar o CSV."), [this] {
            const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar CSV"),
                                                              nomeSugerido(QStringLiteral("csv")),
                                                              QStringLiteral("CSV (*.csv)"));
            activateWindow(); // the keyboard back here, also without a window manager
            // An empty path means the file dialog was cancelled, and nothing is written.
            if (!path.isEmpty())
                exportarCsv(path);
        });
    });
    connect(m_btnPdf, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível exportar o PDF."), [this] {
            const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar PDF"),
                                                              nomeSugerido(QStringLiteral("pdf")),
                                                              QStringLiteral("PDF (*.pdf)"));
            activateWindow();
            if (!path.isEmpty())
                exportarPdf(path);
        });
    });
}

void FrmFaltaGeral::carregar()
{
    // The whole product list is replaced, so the exports and produtoAtual follow the latest read.
    m_produtos = m_faltas.geral();
    // Blocked so that filling rows and selecting row 0 do not fire currentCellChanged along the
    // way; mostrarPedidos is called once at the end instead.
    QSignalBlocker block(m_produtosGrid);
    m_produtosGrid->setRowCount(int(m_produtos.size()));
    for (int r = 0; r < m_produtos.size(); ++r) {
        const Faltas::Produto &p = m_produtos.at(r);
        m_produtosGrid->setItem(r, 0, celula(QString::number(p.codprod), true));
        m_produtosGrid->setItem(r, 1, celula(p.descricao, false));
        m_produtosGrid->setItem(r, 2, celula(textoQuantidade(p.estoque), true));
        m_produtosGrid->setItem(r, 3, celula(textoQuantidade(p.pedida), true));
        m_produtosGrid->setItem(r, 4, celula(textoQuantidade(p.falta), true));
        m_produtosGrid->setItem(r, 5, celula(QString::number(p.pedidos), true));
    }
    // An empty list is reported as the stock covering every pending order.
    m_resumo->setText(
        m_produtos.isEmpty()
            ? QStringLiteral("O estoque atende todos os pedidos pendentes.")
            : QStringLiteral("%1 produto(s) em falta nos pedidos pendentes.").arg(m_produtos.size()));
    // With no products no row is selected, and mostrarPedidos then empties the lower grid.
    if (!m_produtos.isEmpty())
        m_produtosGrid->selectRow(0);
    mostrarPedidos();
}

void FrmFaltaGeral::mostrarPedidos()
{
    const int row = m_produtosGrid->currentRow();
    // Cleared first, so no product chosen or a row out of range leaves the orders grid empty.
    m_pedidosGrid->setRowCount(0);
    if (row < 0 || row >= m_produtos.size())
        return;
    const auto pedidos = m_faltas.pedidosDoProduto(m_produtos.at(row).codprod);
    m_pedidosGrid->setRowCount(int(pedidos.size()));
    for (int r = 0; r < pedidos.size(); ++r) {
        m_pedidosGrid->setItem(r, 0, celula(QString::number(pedidos.at(r).numped), true));
        m_pedidosGrid->setItem(r, 1, celula(pedidos.at(r).cliente, false));
        m_pedidosGrid->setItem(r, 2, celula(textoQuantidade(pedidos.at(r).qt), true));
    }
}

qint32 FrmFaltaGeral::produtoAtual() const
{
    const int row = m_produtosGrid->currentRow();
    // Returns 0 when no product is current.
    return row >= 0 && row < m_produtos.size() ? m_produtos.at(row).codprod : 0;
}

void FrmFaltaGeral::selecionarProduto(qint32 codprod)
{
    // Selects the first row with that code; an unknown code leaves the selection as it was, but
    // focus still moves to the product grid.
    for (int r = 0; r < m_produtos.size(); ++r) {
        if (m_produtos.at(r).codprod == codprod) {
            m_produtosGrid->selectRow(r);
            break;
        }
    }
    m_produtosGrid->setFocus(Qt::OtherFocusReason);
}

void FrmFaltaGeral::abrirPedido()
{
    const int row = m_pedidosGrid->currentRow();
    // Nothing happens with no current order or an empty cell in column 0.
    if (row < 0 || !m_pedidosGrid->item(row, 0))
        return;
    // The order number is read back from the text of column 0, the number written there by
    // mostrarPedidos.
    m_pedidoEscolhido = m_pedidosGrid->item(row, 0)->text().toLongLong();
    // accept ends the dialog with m_pedidoEscolhido set for the caller.
    accept();
}

void FrmFaltaGeral::exportarCsv(const QString &path)
{
    QFile file(path);
    // Truncate replaces an existing file. A failed open or a short write throws with the path and
    // the system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RaveloError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    const QByteArray data = faltasCsv(m_produtos);
    if (file.write(data) != data.size())
        throw RaveloError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
}

QString FrmFaltaGeral::htmlRelatorio() const
{
    // The emission time is written as dd/MM/yyyy hh:mm, with one header row naming the six
    // columns.
    QString html = QStringLiteral("<h3>Faltas em todos os pedidos pendentes</h3><p>Emitido em %1</p>"
                                  "<table border='1' cellspacing='0' cellpadding='3' width='100%' "
                                  "style='border-collapse: collapse'>"
                                  "<tr><th>CÓDIGO</th><th>DESCRIÇÃO</th><th>ESTOQUE</th><th>PEDIDO</th>"
                                  "<th>FALTA</th><th>PEDIDOS</th></tr>")
                       .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    // Each arg fills the lowest remaining marker: codprod takes %1, the four strings take %2 to
    // %5, and the order count takes %6. Only the description is HTML-escaped.
    for (const Faltas::Produto &p : m_produtos)
        html +=
            QStringLiteral("<tr><td align='right'>%1</td><td>%2</td><td align='right'>%3</td>"
                           "<td align='right'>%4</td><td align='right'>%5</td><td align='right'>%6</td></tr>")
                .arg(p.codprod)
                .arg(p.descricao.toHtmlEscaped(), textoQuantidade(p.estoque), textoQuantidade(p.pedida),
                     textoQuantidade(p.falta))
                .arg(p.pedidos);
    return html + QStringLiteral("</table>");
}

void FrmFaltaGeral::exportarPdf(const QString &path)
{
    // The PDF is the same table as htmlRelatorio, so both exports show the products read by the
    // last carregar.
    htmlParaPdf(htmlRelatorio(), QStringLiteral("Faltas em todos os pedidos pendentes"), path);
}

QString FrmFaltaGeral::nomeSugerido(const QString &extensao)
{
    // Suggests faltas-<today's ISO date>.<extensão> and passes it through caminhoParaExportar for
    // the save dialog.
    return caminhoParaExportar(
        QStringLiteral("faltas-%1.%2").arg(QDate::currentDate().toString(Qt::ISODate), extensao));
}

} // namespace ravelo

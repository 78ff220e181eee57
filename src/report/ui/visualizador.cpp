/*
 * Shows report pages in a modal dialog and offers printing, saving and reading report files, PDF
 * export, e-mail and text search. The dialog owns its copy of the pages and settings. FolhasWidget
 * paints them stacked vertically at the chosen zoom and holds references to the dialog's members,
 * so pages read from a file appear without rebuilding the widget. m_pagina, the current page,
 * follows scrolling and drives the page label. Replacing the pages goes through paginasMudaram,
 * which clears any search and resizes the widget.
 */
#include "report/ui/visualizador.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "modelo/ambiente.h"
#include "report/arquivo.h"
#include "report/email.h"
#include "report/escp.h"
#include "report/pintor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelo::report {

namespace {
constexpr int espaco = 16;       // grey gap around the pages, pixels
constexpr double dpiTela = 96.0; // 100 % shows the paper at its size on a 96-dpi screen
// The suffix used for file filters and suggested names when saving or reading a report.
const QString extensao = QStringLiteral("rrel");

// Without a window manager nothing gives the keyboard back after a dialog.
void devolveTeclado(QWidget *w)
{
    if (w && w->isVisible())
        w->activateWindow();
}

// A RaveloError shows its own message. Any other exception shows what() decoded as local 8-bit
// text.
void avisa(const std::exception &e)
{
    const auto *r = dynamic_cast<const RaveloError *>(&e);
    dialogs().message(r ? r->message() : QString::fromLocal8Bit(e.what()), QStringLiteral("Atenção"),
                      MsgIcon::Warning);
}
} // namespace

// The pages one under the other; paints only those in view.
class FolhasWidget : public QWidget {
public:
    // Keeps references, not copies. The dialog that owns the referenced vectors must outlive this
    // widget, which holds as long as the widget stays its child.
    FolhasWidget(const QVector<Pagina> &paginas, const Configuracao &cfg, QWidget *parent)
        : QWidget(parent), m_paginas(paginas), m_cfg(cfg)
    {
        // Opaque because paintEvent fills the whole dirty rectangle itself, grey first and then
        // white pages.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setZoom(int z)
    {
        m_zoom = z;
        atualizaTamanho();
    }
    int destaquePagina() const { return m_destaquePagina; }
    // -1 for either index means nothing is highlighted.
    void setDestaque(int pagina, int trecho)
    {
        m_destaquePagina = pagina;
        m_destaqueTrecho = trecho;
        update();
    }
    void atualizaTamanho()
    {
        const QSizeF p = papelPx();
        // Width is one page plus a gap on each side. Height is one gap plus page-and-gap per page:
        // 3 pages 1123 px tall give 3*(1123+16)+16 = 3433.
        resize(int(p.width()) + 2 * espaco, int(m_paginas.size()) * (int(p.height()) + espaco) + espaco);
        update();
    }
    // Screen dots per inch at the zoom: 150 % gives 144.
    double dpi() const { return dpiTela * m_zoom / 100.0; }
    QSizeF papelPx() const
    {
        // Millimetres to pixels: 100 mm at 144 dpi is 100/25.4*144 ≈ 567 px.
        return QSizeF(papelA4Mm.width() / 25.4 * dpi(), papelA4Mm.height() / 25.4 * dpi());
    }
    QRectF retanguloDaPagina(int i) const
    {
        const QSizeF p = papelPx();
        // The step uses the height truncated to int, as paginaEm and atualizaTamanho do, so page
        // tops land on the same whole pixels everywhere.
        return QRectF(espaco, espaco + i * (int(p.height()) + espaco), p.width(), p.height());
    }
    int paginaEm(int y) const
    {
        const int passo = int(papelPx().height()) + espaco;
        // The -espaco/2 moves each boundary to the middle of the gap. With a step of 1139, y =
        // 1146 is page 0 and y = 1147 is page 1. max(1, passo) guards the division. The clamp
        // keeps the result inside the pages, and yields 0 when there are none.
        return std::clamp((y - espaco / 2) / std::max(1, passo), 0, std::max(0, int(m_paginas.size()) - 1));
    }
    QRectF retanguloDoTrecho(int pagina, int trecho) const
    {
        const QRectF r = retanguloDaPagina(pagina);
        return retanguloDo(m_paginas.at(pagina).trechos.at(trecho), m_cfg, folhaPara(m_cfg, r, dpi(), dpi()));
    }
    // Counts every page painted since creation, which shows that only pages in view get painted.
    qint64 paginasPintadas() const { return m_pintadas; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(128, 128, 128));
        p.setRenderHint(QPainter::TextAntialiasing);
        // Starts at the page at the top of the dirty area and stops at the first page wholly below
        // it.
        for (int i = paginaEm(event->rect().top()); i < m_paginas.size(); ++i) {
            const QRectF r = retanguloDaPagina(i);
            if (r.top() > event->rect().bottom())
                break;
            if (!r.intersects(event->rect()))
                continue;
            p.fillRect(r, Qt::white);
            p.setPen(Qt::black);
            // The border sits one pixel outside the page's top and left edges.
            p.drawRect(r.adjusted(-1, -1, 0, 0));
            // Only the highlighted page gets a piece index; every other page gets -1.
            pintarPagina(p, m_paginas.at(i), m_cfg, folhaPara(m_cfg, r, dpi(), dpi()),
                         i == m_destaquePagina ? m_destaqueTrecho : -1);
            ++m_pintadas;
        }
    }

private:
    const QVector<Pagina> &m_paginas;
    const Configuracao &m_cfg;
    int m_zoom = 100;
    int m_destaquePagina = -1;
    int m_destaqueTrecho = -1;
    qint64 m_pintadas = 0;
};

TfrmVisualizador::TfrmVisualizador(QVector<Pagina> paginas, Configuracao cfg, MailSettings mail,
                                   QWidget *parent)
    : QDialog(parent), m_paginas(std::move(paginas)), m_cfg(std::move(cfg)), m_mail(std::move(mail))
{
    setObjectName(QStringLiteral("frmVisualizador"));
    setWindowTitle(QStringLiteral("Falta de Estoque"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1060, 720);

    auto *barra = new QWidget(this);
    auto *botoes = new QHBoxLayout(barra);
    botoes->setContentsMargins(4, 4, 4, 4);
    // autoDefault is off on every button, so no button becomes the dialog's default and Enter in
    // the search box only runs the search.
    auto botao = [&](QStyle::StandardPixmap icone, const QString &texto, const QString &nome,
                     const QString &dica) {
        auto *b = new QPushButton(style()->standardIcon(icone), texto, barra);
        b->setObjectName(nome);
        b->setToolTip(dica);
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    m_btnImprimir =
        botao(QStyle::SP_DialogOkButton, QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"),
              QStringLiteral("Escolher a impressora e imprimir (Ctrl+P)"));
    m_btnImprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_btnGravar = botao(QStyle::SP_DialogSaveButton, QStringLiteral("Gravar"), QStringLiteral("btnGravar"),
                        QStringLiteral("Gravar o relatório em arquivo"));
    m_btnLer = botao(QStyle::SP_DialogOpenButton, QStringLiteral("Ler"), QStringLiteral("btnLer"),
                     QStringLiteral("Abrir um relatório gravado"));
    m_btnPdf = botao(QStyle::SP_FileIcon, QStringLiteral("PDF"), QStringLiteral("btnPDF"),
                     QStringLiteral("Exportar em PDF"));
    m_btnEmail = botao(QStyle::SP_ArrowForward, QStringLiteral("E-mail"), QStringLiteral("btnEMAIL"),
                       QStringLiteral("Enviar o PDF por e-mail"));
    m_edtProcurar = new QLineEdit(barra);
    m_edtProcurar->setObjectName(QStringLiteral("edtProcurar"));
    m_edtProcurar->setPlaceholderText(QStringLiteral("Procurar texto"));
    m_edtProcurar->setMinimumWidth(150);
    m_edtProcurar->setMaximumWidth(220);
    botoes->addWidget(m_edtProcurar);
    m_btnProcurar = botao(QStyle::SP_FileDialogContentsView, QStringLiteral("Procurar"),
                          QStringLiteral("btnProcurar"), QStringLiteral("Procurar o próximo (F3)"));
    m_btnProcurar->setShortcut(QKeySequence(Qt::Key_F3));
    botoes->addSpacing(12);
    auto *primeira = botao(QStyle::SP_MediaSkipBackward, QString(), QStringLiteral("btnPrimeira"),
                           QStringLiteral("Primeira página"));
    auto *anterior = botao(QStyle::SP_MediaSeekBackward, QString(), QStringLiteral("btnAnterior"),
                           QStringLiteral("Página anterior"));
    m_lblPagina = new QLabel(barra);
    m_lblPagina->setObjectName(QStringLiteral("lblPagina"));
    botoes->addWidget(m_lblPagina);
    auto *proxima = botao(QStyle::SP_MediaSeekForward, QString(), QStringLiteral("btnProxima"),
                          QStringLiteral("Próxima página"));
    auto *ultima = botao(QStyle::SP_MediaSkipForward, QString(), QStringLiteral("btnUltima"),
                         QStringLiteral("Última página"));
    m_cbZoom = new QComboBox(barra);
    m_cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // The percentage is stored as item data. setZoom looks it up with findData.
    for (int z : {50, 75, 100, 125, 150, 200})
        m_cbZoom->addItem(QStringLiteral("%1 %").arg(z), z);
    botoes->addWidget(m_cbZoom);
    botoes->addStretch(1);
    auto *fechar = botao(QStyle::SP_DialogCloseButton, QStringLiteral("Fechar"), QStringLiteral("btnFechar"),
                         QStringLiteral("Fechar a visualização (Esc)"));

    // Built after the member initializers have moved the pages and settings in, so the references
    // point at the dialog's own members.
    m_folhas = new FolhasWidget(m_paginas, m_cfg, this);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("area"));
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setAlignment(Qt::AlignHCenter);
    m_area->setWidget(m_folhas);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barra);
    layout->addWidget(m_area, 1);

    connect(m_btnImprimir, &QPushButton::clicked, this, &TfrmVisualizador::btnImprimirClick);
    connect(m_btnGravar, &QPushButton::clicked, this, &TfrmVisualizador::btnGravarClick);
    connect(m_btnLer, &QPushButton::clicked, this, &TfrmVisualizador::btnLerClick);
    connect(m_btnPdf, &QPushButton::clicked, this, &TfrmVisualizador::btnPDFClick);
    connect(m_btnEmail, &QPushButton::clicked, this, &TfrmVisualizador::btnEMAILClick);
    connect(m_btnProcurar, &QPushButton::clicked, this, &TfrmVisualizador::btnProcurarClick);
    connect(m_edtProcurar, &QLineEdit::returnPressed, this, &TfrmVisualizador::btnProcurarClick);
    connect(primeira, &QPushButton::clicked, this, [this] { irParaPagina(0); });
    // irParaPagina clamps, so Previous on the first page and Next on the last stay where they are.
    connect(anterior, &QPushButton::clicked, this, [this] { irParaPagina(m_pagina - 1); });
    connect(proxima, &QPushButton::clicked, this, [this] { irParaPagina(m_pagina + 1); });
    connect(ultima, &QPushButton::clicked, this, [this] { irParaPagina(int(m_paginas.size()) - 1); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a user choice, not on setZoom's setCurrentIndex, so the two do not
    // call each other in a loop.
    connect(m_cbZoom, &QComboBox::activated, this, [this](int i) { setZoom(m_cbZoom->itemData(i).toInt()); });
    // Any scroll, including the one irParaPagina makes, sets the current page to the page under a
    // point one third down the viewport.
    connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int y) {
        m_pagina = m_folhas->paginaEm(y + m_area->viewport()->height() / 3);
        atualizaPagina();
    });

    // Page keys move between pages wherever the focus is in the preview.
    m_area->installEventFilter(this);
    m_area->setFocusPolicy(Qt::StrongFocus);
    // Sizes the pages and moves to page 1.
    setZoom(100);
}

void TfrmVisualizador::setPedido(const QString &numped)
{
    m_numped = numped;
}

QString TfrmVisualizador::nomeSugerido(const QString &ext) const
{
    // The documents folder where the system has one, the home folder otherwise.
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        pasta = QDir::homePath();
    // For order 123 this suggests, for example, "falta-de-estoque-pedido-123.pdf" in the documents
    // folder.
    const QString nome = m_numped.isEmpty()
                             ? QStringLiteral("falta-de-estoque.%1").arg(ext)
                             : QStringLiteral("falta-de-estoque-pedido-%1.%2").arg(m_numped, ext);
    // With neither folder known, the bare name is left to the file dialog's own directory.
    return pasta.isEmpty() ? nome : pasta + QLatin1Char('/') + nome;
}

QString TfrmVisualizador::assunto() const
{
    // For example "Falta de Estoque - Pedido 123". Without an order, just the title.
    return m_numped.isEmpty() ? m_cfg.titulo : QStringLiteral("%1 - Pedido %2").arg(m_cfg.titulo, m_numped);
}

bool TfrmVisualizador::teclaDePagina(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        irParaPagina(m_pagina + 1);
        return true;
    case Qt::Key_PageUp:
        irParaPagina(m_pagina - 1);
        return true;
    case Qt::Key_Home:
        irParaPagina(0);
        return true;
    case Qt::Key_End:
        irParaPagina(int(m_paginas.size()) - 1);
        return true;
    default:
        return false;
    }
}

bool TfrmVisualizador::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the scroll area are intercepted. Keys teclaDePagina does not handle go
    // on as usual.
    if (watched == m_area && event->type() == QEvent::KeyPress &&
        teclaDePagina(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmVisualizador::keyPressEvent(QKeyEvent *event)
{
    // Keys a button or the zoom box leave alone arrive here.
    if (teclaDePagina(event))
        return event->accept();
    // Esc reaches QDialog here and rejects the dialog.
    QDialog::keyPressEvent(event);
}

void TfrmVisualizador::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_area->setFocus(Qt::OtherFocusReason);
    // Queued so it runs after the show has been processed, when activating the window can take
    // effect.
    QTimer::singleShot(0, this, [this] { activateWindow(); });
}

qint64 TfrmVisualizador::paginasPintadas() const
{
    return m_folhas->paginasPintadas();
}

void TfrmVisualizador::setZoom(int percent)
{
    // Values outside 10..400 are clamped. A value missing from the list, such as 300, is still
    // applied while the box keeps its previous entry.
    m_zoom = std::clamp(percent, 10, 400);
    const int i = m_cbZoom->findData(m_zoom);
    if (i >= 0)
        m_cbZoom->setCurrentIndex(i);
    // Saved first because resizing moves the scroll bar, and the scroll handler rewrites m_pagina.
    const int pagina = m_pagina;
    m_folhas->setZoom(m_zoom);
    irParaPagina(pagina);
}

void TfrmVisualizador::irParaPagina(int indice)
{
    m_pagina = std::clamp(indice, 0, std::max(0, int(m_paginas.size()) - 1));
    // The scroll value is the page top minus the gap, so the grey gap above the page stays
    // visible. For page 3 this is 2 times the step.
    m_area->verticalScrollBar()->setValue(int(m_folhas->retanguloDaPagina(m_pagina).top()) - espaco);
    atualizaPagina();
}

void TfrmVisualizador::atualizaPagina()
{
    m_lblPagina->setText(QStringLiteral("Página %1 de %2").arg(m_pagina + 1).arg(m_paginas.size()));
}

// Search indices point into the old pages, so they and the highlight are dropped before the widget
// is resized.
void TfrmVisualizador::paginasMudaram()
{
    m_achadoPagina = m_achadoTrecho = -1;
    m_termo.clear();
    m_folhas->setDestaque(-1, -1);
    m_folhas->atualizaTamanho();
    irParaPagina(0);
}

void TfrmVisualizador::imprimir(QPrinter &printer)
{
    printer.setDocName(m_cfg.titulo);
    int de = 0, ate = int(m_paginas.size()) - 1;
    // The dialog's pages are 1-based, and a fromPage of 0 means all pages. Asking for pages 2 to 5
    // of 3 gives de 1 and ate min(2, 4) = 2, which prints pages 2 and 3.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        de = printer.fromPage() - 1;
        ate = std::min(ate, printer.toPage() - 1);
    }
    const QVector<Pagina> escolhidas = m_paginas.mid(de, ate - de + 1);
    // With no printer at all the print dialog hands back one without a name or a file.
    if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
        throw RaveloError(QStringLiteral("Nenhuma impressora disponível neste computador.\rInstale uma "
                                         "impressora (ou peça ao suporte) e imprima de novo."));
    const Modelo familia = familiaDaImpressora(printer.printerName());
    // Printers of a text family get ESC/P bytes instead of painted pages. Copies are made by
    // repeating one copy's bytes: 3 copies send them three times in one job, and at least once.
    if (printer.outputFormat() == QPrinter::NativeFormat && imprimeComoTexto(familia)) {
        const QByteArray umaVia = paraEscP(escolhidas, m_cfg);
        QByteArray bytes;
        for (int i = 0; i < std::max(1, printer.copyCount()); ++i)
            bytes += umaVia;
        // An empty string means the job was accepted. Anything else is the reason it failed.
        const QString erro = platform::printRaw(printer.printerName(), m_cfg.titulo, bytes);
        if (!erro.isEmpty())
            throw RaveloError(
                QStringLiteral("Não foi possível imprimir em \"%1\": %2").arg(printer.printerName(), erro));
        return;
    }
    // Full page puts the painter's origin at the paper's corner, which matches the paper rectangle
    // the sheet is laid out on.
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        throw RaveloError(QStringLiteral("Não foi possível imprimir em \"%1\".").arg(printer.printerName()));
    const QRectF papel = printer.paperRect(QPrinter::DevicePixel);
    const Folha folha =
        folhaPara(m_cfg, QRectF(QPointF(0, 0), papel.size()), printer.resolution(), printer.resolution());
    for (int i = 0; i < escolhidas.size(); ++i) {
        // If a new page cannot be started, the remaining pages are skipped.
        if (i > 0 && !printer.newPage())
            break;
        pintarPagina(p, escolhidas.at(i), m_cfg, folha);
    }
    p.end();
}

void TfrmVisualizador::gravar(const QString &arquivo)
{
    // Saves every page and the title, whatever page range was last printed.
    gravarRelatorio(arquivo, {m_cfg.titulo, m_paginas});
}

void TfrmVisualizador::ler(const QString &arquivo)
{
    RelatorioGravado r = lerRelatorio(arquivo);
    m_paginas = std::move(r.paginas);
    // A file without a title keeps the current one.
    if (!r.titulo.isEmpty())
        m_cfg.titulo = r.titulo;
    paginasMudaram();
}

void TfrmVisualizador::exportarPdf(const QString &arquivo)
{
    QString erro;
    if (!report::exportarPdf(m_paginas, m_cfg, arquivo, &erro))
        throw RaveloError(QStringLiteral("Não foi possível gravar o PDF \"%1\": %2").arg(arquivo, erro));
}

void TfrmVisualizador::enviarEmail(const QString &destinatario)
{
    static const QRegularExpression endereco(QStringLiteral(R"(^[^@\s<>,;]+@[^@\s<>,;]+\.[^@\s<>,;]+$)"));
    const QString para = destinatario.trimmed();
    if (!endereco.match(para).hasMatch())
        throw RaveloError(QStringLiteral("Endereço de e-mail inválido: \"%1\"").arg(para.left(80)));
    // The folder and the PDF are deleted when dir goes out of scope as this function returns.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw RaveloError(QStringLiteral("Não foi possível criar a pasta temporária do PDF."));
    const QString pdf = dir.filePath(QStringLiteral("falta-de-estoque.pdf"));
    exportarPdf(pdf);
    // A copy, so the stored account settings keep no recipient, subject or attachment from this
    // send.
    MailSettings mail = m_mail;
    mail.recipients = {para};
    mail.subject = assunto();
    mail.body = {QStringLiteral("Segue em anexo o relatório \"%1\".").arg(m_cfg.titulo)};
    mail.attachments = {pdf};
    report::enviarEmail(mail);
}

int TfrmVisualizador::paginaDestacada() const
{
    return m_folhas->destaquePagina();
}

bool TfrmVisualizador::procurar(const QString &termo)
{
    // Both sides lose accents and case, so "ACUCAR" finds "Açúcar".
    const QString alvo = semAcento(termo.trimmed()).toCaseFolded();
    if (alvo.isEmpty() || m_paginas.isEmpty())
        return false;
    // A new term restarts from the first piece of page 1. The same term goes on after the last
    // hit.
    if (alvo != m_termo) {
        m_termo = alvo;
        m_achadoPagina = m_achadoTrecho = -1;
    }
    const int n = int(m_paginas.size());
    int pagina = std::max(0, m_achadoPagina);
    int trecho = m_achadoTrecho + 1;
    // Once round all pages, coming back to the start after the last.
    for (int volta = 0; volta <= n; ++volta, ++pagina, trecho = 0) {
        const Pagina &p = m_paginas.at(pagina % n);
        for (int t = trecho; t < p.trechos.size(); ++t)
            if (semAcento(p.trechos.at(t).texto).toCaseFolded().contains(alvo)) {
                m_achadoPagina = pagina % n;
                m_achadoTrecho = t;
                m_folhas->setDestaque(m_achadoPagina, t);
                irParaPagina(m_achadoPagina);
                const QRectF r = m_folhas->retanguloDoTrecho(m_achadoPagina, t);
                // Scrolls just enough to show the piece's centre with some room around it,
                // horizontally as well.
                m_area->ensureVisible(int(r.center().x()), int(r.center().y()), int(r.width() / 2) + 20, 80);
                return true;
            }
    }
    // On failure the earlier hit and highlight are left in place. btnProcurarClick clears them.
    return false;
}

void TfrmVisualizador::btnImprimirClick()
{
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(m_cfg.titulo);
        QPrintDialog dlg(&printer, this);
        dlg.setWindowTitle(m_cfg.titulo);
        // Limits the page range the user can enter to the report's pages.
        dlg.setMinMax(1, int(m_paginas.size()));
        // File output is left to the PDF button.
        dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
        const int escolha = dlg.exec();
        devolveTeclado(this);
        if (escolha == QDialog::Accepted)
            imprimir(printer);
    } catch (const std::exception &e) {
        avisa(e);
    }
}

void TfrmVisualizador::btnGravarClick()
{
    try {
        QString arquivo =
            QFileDialog::getSaveFileName(this, QStringLiteral("Gravar relatório"), nomeSugerido(extensao),
                                         QStringLiteral("Relatório (*.%1)").arg(extensao));
        devolveTeclado(this);
        if (arquivo.isEmpty())
            return;
        // An extension is added only when the name has none, so "relatorio.txt" is kept as typed.
        if (QFileInfo(arquivo).suffix().isEmpty())
            arquivo += QLatin1Char('.') + extensao;
        gravar(arquivo);
    } catch (const std::exception &e) {
        avisa(e);
    }
}

void TfrmVisualizador::btnLerClick()
{
    try {
        const QString arquivo = QFileDialog::getOpenFileName(
            this, QStringLiteral("Ler relatório"), QFileInfo(nomeSugerido(extensao)).absolutePath(),
            QStringLiteral("Relatório (*.%1)").arg(extensao));
        devolveTeclado(this);
        if (!arquivo.isEmpty())
            ler(arquivo);
    } catch (const std::exception &e) {
        avisa(e);
    }
}

void TfrmVisualizador::btnPDFClick()
{
    try {
        QString arquivo =
            QFileDialog::getSaveFileName(this, QStringLiteral("Exportar PDF"),
                                         nomeSugerido(QStringLiteral("pdf")), QStringLiteral("PDF (*.pdf)"));
        devolveTeclado(this);
        if (arquivo.isEmpty())
            return;
        if (QFileInfo(arquivo).suffix().isEmpty())
            arquivo += QStringLiteral(".pdf");
        exportarPdf(arquivo);
    } catch (const std::exception &e) {
        avisa(e);
    }
}

void TfrmVisualizador::btnEMAILClick()
{
    try {
        report::exigeConfiguracao(m_mail);
        bool ok = false;
        const QString para =
            QInputDialog::getText(this, QStringLiteral("E-mail"), QStringLiteral("Enviar o relatório para:"),
                                  QLineEdit::Normal, QString(), &ok);
        devolveTeclado(this);
        if (!ok || para.trimmed().isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor on any exit, including an exception from enviarEmail,
        // before avisa shows its message.
        struct Cursor {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        enviarEmail(para);
        dialogs().message(QStringLiteral("E-mail enviado para %1.").arg(para.trimmed()),
                          QStringLiteral("Informação"), MsgIcon::Information);
    } catch (const std::exception &e) {
        avisa(e);
    }
}

void TfrmVisualizador::btnProcurarClick()
{
    const QString termo = m_edtProcurar->text();
    // A blank term only puts the focus in the search box.
    if (termo.trimmed().isEmpty()) {
        m_edtProcurar->setFocus();
        return;
    }
    if (!procurar(termo)) {
        // Nothing marked stays from an earlier search.
        m_termo.clear();
        m_achadoPagina = m_achadoTrecho = -1;
        m_folhas->setDestaque(-1, -1);
        dialogs().message(QStringLiteral("Texto não encontrado: \"%1\"").arg(termo.trimmed()),
                          QStringLiteral("Informação"), MsgIcon::Information);
    }
}

} // namespace ravelo::report

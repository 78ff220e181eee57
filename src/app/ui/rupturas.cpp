/*
 * Shows cuts recorded over a period, grouped, with totals, and exports them. The operator picks a
 * period and grouping, and carregar asks m_rupturas.agrupar for the rows, fills the grid and the
 * total label, and records which grouping and period those rows came from. The CSV and PDF exports
 * and the suggested file name all use those recorded rows and values, not the fields on screen, so
 * an export matches the grid even if the dates were edited without searching again. Every button
 * action is passed to runHandler together with the message for its failure.
 */
#include "app/ui/rupturas.h"

#include "app/faltas.h"
#include "core/errors.h"
#include "core/formatfloat.h"
#include "core/numbertext.h"
#include "ui/grade.h"
#include "ui/qtdialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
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
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelo {

namespace {
// Column headers in the order carregar and htmlRelatorio fill cells: Dia has no description
// column, so it gets four headers, and every other grouping gets five, with the second named by
// Rupturas::titulo.
QStringList titulos(Rupturas::Agrupamento por)
{
    if (por == Rupturas::Agrupamento::Dia)
        return {QStringLiteral("DIA"), QStringLiteral("QUANTIDADE"), QStringLiteral("VALOR"),
                QStringLiteral("CORTES")};
    return {QStringLiteral("CÓDIGO"), Rupturas::titulo(por), QStringLiteral("QUANTIDADE"),
            QStringLiteral("VALOR"), QStringLiteral("CORTES")};
}
// Room for a whole date in the field's own font, its calendar button and
// frame: some styles' hint leaves the button out and cut the year short.
int larguraDeData(const QDateEdit &d)
{
    // Worked example: widest digit 7 px, '/' 4 px, average char 6 px gives a text width of 56 + 8
    // + 12 = 76. A button of 16 and frames of 2 add 16 + 8, giving 100, unless sizeHint is wider.
    const QFontMetrics fm = d.fontMetrics();
    int digito = 0;
    for (char c = '0'; c <= '9'; ++c)
        digito = std::max(digito, fm.horizontalAdvance(QLatin1Char(c)));
    // Eight digits for ddMMyyyy, two separators, and two average characters of slack.
    const int texto = 8 * digito + 2 * fm.horizontalAdvance(QLatin1Char('/')) + 2 * fm.averageCharWidth();
    const QStyle *s = d.style();
    // The scroll bar extent stands in for the width of the calendar button.
    const int botao = s->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &d);
    const int moldura = 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &d) + 4;
    return std::max(d.sizeHint().width(), texto + botao + moldura);
}
} // namespace

// m_rupturas reads through the connection it is given.
FrmRupturas::FrmRupturas(Connection &conn, QWidget *parent) : QDialog(parent), m_rupturas(conn)
{
    setObjectName(QStringLiteral("frmRupturas"));
    setWindowTitle(QStringLiteral("Rupturas (Vendas Perdidas nos Cortes)"));
    resize(900, 560);

    m_de = new QDateEdit(this);
    m_ate = new QDateEdit(this);
    for (QDateEdit *d : {m_de, m_ate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setMinimumWidth(larguraDeData(*d));
        // The filter changes Tab and focus-in handling for both date fields only.
        d->installEventFilter(this);
    }
    const QDate hoje = QDate::currentDate();
    // Opens on the first of the current month through today.
    m_de->setDate(QDate(hoje.year(), hoje.month(), 1));
    m_ate->setDate(hoje);
    m_agrupar = new QComboBox(this);
    m_agrupar->setObjectName(QStringLiteral("cmbAgrupar"));
    // Each item carries its enum value as data. agrupamento and setAgrupamento look it up by data,
    // not by position, so the items can be reordered.
    m_agrupar->addItem(QStringLiteral("Produto"), int(Rupturas::Agrupamento::Produto));
    m_agrupar->addItem(QStringLiteral("Cliente"), int(Rupturas::Agrupamento::Cliente));
    m_agrupar->addItem(QStringLiteral("Operador"), int(Rupturas::Agrupamento::Operador));
    m_agrupar->addItem(QStringLiteral("Dia"), int(Rupturas::Agrupamento::Dia));
    auto *btnPesquisar =
        new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Pesquisar"), this);
    btnPesquisar->setShortcut(QKeySequence(Qt::Key_F5));
    btnPesquisar->setToolTip(QStringLiteral("Ler as rupturas do período (F5)"));
    auto *btnCsv = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                   QStringLiteral("Exportar CSV"), this);
    btnCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    btnCsv->setToolTip(QStringLiteral("Gravar a lista em CSV para planilha (Ctrl+E)"));
    auto *btnPdf =
        new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Exportar PDF"), this);
    btnPdf->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    btnPdf->setToolTip(QStringLiteral("Gravar a lista em PDF (Ctrl+P)"));
    auto *btnFechar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                      QStringLiteral("Fechar [ESC]"), this);
    // With no auto-default button, pressing Enter in a date field does not click one.
    for (QPushButton *b : {btnPesquisar, btnCsv, btnPdf, btnFechar})
        b->setAutoDefault(false);

    // Starts with no columns; carregar sets them for each grouping.
    m_grid = novaGrade({}, this); // its columns follow the grouping
    m_grid->setObjectName(QStringLiteral("gridRupturas"));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("total"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("De"), this));
    top->addWidget(m_de);
    top->addWidget(new QLabel(QStringLiteral("até"), this));
    top->addWidget(m_ate);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Agrupar por"), this));
    top->addWidget(m_agrupar);
    top->addWidget(btnPesquisar);
    top->addStretch(1);
    top->addWidget(btnCsv);
    top->addWidget(btnPdf);
    top->addWidget(btnFechar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_total);

    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Shared by the button and by a change of grouping. setAgrupamento blocks the combo's signals
    // so that it does not trigger this.
    const auto pesquisar = [this] {
        runHandler(QStringLiteral("Não foi possível ler as rupturas."), [this] { carregar(); });
    };
    connect(btnPesquisar, &QPushButton::clicked, this, pesquisar);
    // Choosing a grouping reloads at once, using the period on screen.
    connect(m_agrupar, &QComboBox::currentIndexChanged, this, pesquisar);
    connect(btnCsv, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível exportar o CSV."), [this] {
            const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar CSV"),
                                                              nomeSugerido(QStringLiteral("csv")),
                                                              QStringLiteral("CSV (*.csv)"));
            // An empty path means the dialog was cancelled, so nothing is written.
            if (!path.isEmpty())
                exportarCsv(path);
        });
    });
    connect(btnPdf, &QPushButton::clicked, this, [this] {
        runHandler(QStringLiteral("Não foi possível exportar o PDF."), [this] {
            const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar PDF"),
                                                              nomeSugerido(QStringLiteral("pdf")),
                                                              QStringLiteral("PDF (*.pdf)"));
            if (!path.isEmpty())
                exportarPdf(path);
        });
    });
    m_grid->setFocus();
}

bool FrmRupturas::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two date edits are watched on purpose; anything else passes straight through.
    auto *data = qobject_cast<QDateEdit *>(watched);
    if (!data)
        return QDialog::eventFilter(watched, event);
    // Tab leaves the field at once, instead of walking day, month and year.
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) {
            // Consuming the event keeps QDateEdit from using Tab to step to its next section.
            focusNextPrevChild(tecla == Qt::Key_Tab);
            return true;
        }
    }
    // Coming in, the day is marked: an arrow key then visibly moves the day,
    // never the year out of sight.
    if (event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, data, [data] { data->setSelectedSection(QDateTimeEdit::DaySection); });
    return QDialog::eventFilter(watched, event);
}

// Only fills the fields; nothing is read until carregar.
void FrmRupturas::setPeriodo(const QDate &de, const QDate &ate)
{
    m_de->setDate(de);
    m_ate->setDate(ate);
}

void FrmRupturas::setAgrupamento(Rupturas::Agrupamento por)
{
    // Without the blocker, the index change would fire pesquisar. Callers run carregar themselves.
    QSignalBlocker block(m_agrupar);
    m_agrupar->setCurrentIndex(m_agrupar->findData(int(por)));
}

Rupturas::Agrupamento FrmRupturas::agrupamento() const
{
    return Rupturas::Agrupamento(m_agrupar->currentData().toInt());
}

void FrmRupturas::carregar()
{
    // Throwing before any change keeps the previous rows, grid and recorded period intact. A
    // failing agrupar leaves them intact the same way.
    if (m_de->date() > m_ate->date())
        throw RaveloError(QStringLiteral("A data inicial é posterior à final: corrija o período."));
    m_linhas = m_rupturas.agrupar(m_de->date(), m_ate->date(), agrupamento());
    // Recorded only after the read succeeded, so exports and titles describe these rows.
    m_mostrado = agrupamento();
    m_deMostrado = m_de->date();
    m_ateMostrado = m_ate->date();
    const bool dia = m_mostrado == Rupturas::Agrupamento::Dia;
    const QStringList t = titulos(m_mostrado);
    // clear drops items and header labels, so both are set again below.
    m_grid->clear();
    m_grid->setColumnCount(int(t.size()));
    m_grid->setHorizontalHeaderLabels(t);
    // Widths follow this grouping, not the one shown before.
    for (int c = 0; c < t.size(); ++c)
        m_grid->setColumnWidth(c, m_grid->horizontalHeader()->defaultSectionSize());
    m_grid->setRowCount(int(m_linhas.size()));
    double quantidade = 0, total = 0;
    for (int r = 0; r < m_linhas.size(); ++r) {
        const Rupturas::Linha &l = m_linhas.at(r);
        int c = 0;
        m_grid->setItem(r, c++, celula(l.chave, !dia));
        if (!dia)
            m_grid->setItem(r, c++, celula(l.descricao, false));
        // c has advanced past the description only when it exists, so Dia rows sit one column
        // further left.
        m_grid->setItem(r, c++, celula(textoQuantidade(l.quantidade), true));
        m_grid->setItem(r, c++, celula(textoValor(l.valor), true));
        m_grid->setItem(r, c++, celula(QString::number(l.cortes), true));
        quantidade += l.quantidade;
        total += l.valor;
    }
    // t.size() - 2 is VALOR: 4 - 2 = 2 for Dia, and 5 - 2 = 3 for the other groupings.
    if (!dia)
        m_grid->setColumnWidth(1, 360);
    m_grid->setColumnWidth(t.size() - 2, 110);
    // The totals add up every row read, and the quantity and value are formatted like the cells.
    m_total->setText(m_linhas.isEmpty()
                         ? QStringLiteral("Nenhum corte registrado no período.")
                         : QStringLiteral("%1 linha(s); quantidade cortada %2; valor perdido %3.")
                               .arg(m_linhas.size())
                               .arg(textoQuantidade(quantidade), textoValor(total)));
    if (!m_linhas.isEmpty())
        m_grid->selectRow(0);
}

void FrmRupturas::exportarCsv(const QString &path)
{
    // Truncate replaces any existing file. The rows written are the last ones loaded; before any
    // load they are empty.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RaveloError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    const QByteArray data = rupturasCsv(m_linhas, m_mostrado);
    // A short write is reported like a failed open, using the file's own error text.
    if (file.write(data) != data.size())
        throw RaveloError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
}

QString FrmRupturas::htmlRelatorio() const
{
    // Built from the recorded grouping and period, not from the fields as they are now.
    const bool dia = m_mostrado == Rupturas::Agrupamento::Dia;
    QString html =
        QStringLiteral("<h3>Rupturas por %1: de %2 até %3</h3><p>Emitido em %4</p>"
                       "<table border='1' cellspacing='0' cellpadding='3' width='100%' "
                       "style='border-collapse: collapse'><tr>")
            .arg(Rupturas::titulo(m_mostrado).toLower(), m_deMostrado.toString(QStringLiteral("dd/MM/yyyy")),
                 m_ateMostrado.toString(QStringLiteral("dd/MM/yyyy")),
                 QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    for (const QString &t : titulos(m_mostrado))
        html += QStringLiteral("<th>%1</th>").arg(t);
    html += QStringLiteral("</tr>");
    for (const Rupturas::Linha &l : m_linhas) {
        // Key, description and total come from data and are HTML-escaped. The numbers are produced
        // by the program's own formatters.
        html += QStringLiteral("<tr><td align='right'>%1</td>").arg(l.chave.toHtmlEscaped());
        if (!dia)
            html += QStringLiteral("<td>%1</td>").arg(l.descricao.toHtmlEscaped());
        html +=
            QStringLiteral("<td align='right'>%1</td><td align='right'>%2</td><td align='right'>%3</td></tr>")
                .arg(textoQuantidade(l.quantidade), textoValor(l.valor))
                .arg(l.cortes);
    }
    return html + QStringLiteral("</table><p>") + m_total->text().toHtmlEscaped() + QStringLiteral("</p>");
}

QString FrmRupturas::nomeSugerido(const QString &extensao) const
{
    // Both dates use ISO form. Before any load they are invalid and turn into empty text, giving
    // rupturas--a-.csv.
    return caminhoParaExportar(
        QStringLiteral("rupturas-%1-a-%2.%3")
            .arg(m_deMostrado.toString(Qt::ISODate), m_ateMostrado.toString(Qt::ISODate), extensao));
}

void FrmRupturas::exportarPdf(const QString &path)
{
    // The PDF is the same HTML the report builds, titled Rupturas.
    htmlParaPdf(htmlRelatorio(), QStringLiteral("Rupturas"), path);
}

} // namespace ravelo

/*
 * Shared helpers for list windows and exports. They build read-only table widgets and their cells,
 * format quantities and money values, pick a folder for exported files, and render HTML to an A4
 * PDF with QTextDocument.
 */
#include "ui/grade.h"

#include "core/formatfloat.h"
#include "core/numbertext.h"
#include "ui/copiargrade.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextDocument>

namespace ravelo {

QTableWidget *novaGrade(const QStringList &titulos, QWidget *parent)
{
    // The grid starts with no rows and one column per title. Callers add rows and cells made by
    // celula.
    auto *grid = new QTableWidget(0, int(titulos.size()), parent);
    grid->setHorizontalHeaderLabels(titulos);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->setVisible(false);
    // Every row is 20 px high.
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setAlternatingRowColors(true);
    copiarPeloMenu(grid);
    return grid;
}

QTableWidgetItem *celula(const QString &text, bool numero)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(numero ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

QString textoQuantidade(double v)
{
    // The value is widened to Extended because that is the type floatToStr takes.
    return floatToStr(static_cast<Extended>(v));
}

QString caminhoParaExportar(const QString &nome)
{
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents location, or when the
    // path is not an existing folder.
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        pasta = QDir::homePath();
    return QDir(pasta).filePath(nome);
}

QString textoValor(double v)
{
    // The pattern asks for grouped thousands and exactly two decimals.
    return formatFloat(v, QStringLiteral("##,##0.00"));
}

void htmlParaPdf(const QString &html, const QString &titulo, const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // Sets 300 dpi on the writer. The writer's page size and resolution decide where the document
    // breaks pages.
    writer.setResolution(300);
    writer.setTitle(titulo);
    // Laid out on the writer's own page: the document scales to its resolution.
    QTextDocument doc;
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(9);
    doc.setDefaultFont(f);
    doc.setHtml(html);
    // print lays the document out on the writer's page rectangle and continues on new pages as the
    // text needs.
    doc.print(&writer);
}

} // namespace ravelo

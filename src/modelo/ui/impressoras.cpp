/*
 * Keeps one printer name for the whole process and resolves it against the printers installed now,
 * falling back to the system default. Lookups that need a printer raise RaveloError through
 * exigeImpressora; ImpressoraPadrao returns a message instead. ImprimirMemo selects a printer by
 * xNomeImpressora and prints the memo's text blocks one line each.
 */
#include "modelo/ui/impressoras.h"

#include "core/errors.h"
#include "modelo/modelovalues.h"
#include "modelo/ambiente.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>

namespace ravelo {

namespace {

QString &selecionada()
{
    // A function-local static, shared by every caller; empty means nothing is selected.
    static QString nome;
    return nome;
}

RaveloError semImpressora()
{
    return RaveloError(QStringLiteral("Não há impressora padrão selecionada."));
}

// The selected printer; raises when there is none.
QString exigeImpressora()
{
    const QString nome = impressoraSelecionada();
    if (nome.isEmpty())
        throw semImpressora();
    return nome;
}

} // namespace

QString impressoraSelecionada()
{
    const QStringList instaladas = QPrinterInfo::availablePrinterNames();
    // A selected printer that has since been removed is ignored, and the installed system default
    // is used instead.
    if (!selecionada().isEmpty() && instaladas.contains(selecionada()))
        return selecionada();
    const QString padrao = QPrinterInfo::defaultPrinterName();
    return instaladas.contains(padrao) ? padrao : QString();
}

void selecionaImpressora(const QString &nome)
{
    selecionada() = nome;
}

QString GetDefaultPrinterName()
{
    return exigeImpressora();
}

QString ImpressoraPadrao()
{
    const QString nome = impressoraSelecionada();
    return nome.isEmpty() ? QStringLiteral("Nenhuma impressora Padrão foi detectada") : nome;
}

QString CorrentPrinter()
{
    const QString nome = exigeImpressora();
    return nome + QStringLiteral(" na porta ") + platform::printerPort(nome);
}

void ImprimirMemo(const QPlainTextEdit &Memo)
{
    QString escolhida;
    for (const QString &n : QPrinterInfo::availablePrinterNames())
        if (n.compare(xNomeImpressora, Qt::CaseInsensitive) == 0) {
            escolhida = n;
            break;
        }
    if (escolhida.isEmpty()) {
        // Clearing the selection makes exigeImpressora fall back to the system default, or raise
        // when there is none.
        selecionaImpressora(QString());
        escolhida = exigeImpressora();
    }
    selecionaImpressora(escolhida);

    QPrinter printer(QPrinterInfo::printerInfo(escolhida), QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Memo"));
    QPainter p;
    if (!p.begin(&printer))
        throw RaveloError(QStringLiteral("Não foi possível imprimir em \"%1\".").arg(escolhida));
    // The job ends with the painter, whatever happens below.
    struct Fim {
        QPainter &p;
        ~Fim() { p.end(); }
    } fim{p};

    QFont fonte = Memo.font();
    p.setFont(QFont(fonte, &printer));
    p.setPen(Memo.palette().color(QPalette::Text));
    const QFontMetricsF fm(p.font(), &printer);
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF pagina(0, 0, area.width(), area.height());
    double y = 0;
    for (QTextBlock b = Memo.document()->begin(); b.isValid(); b = b.next()) {
        // The y > 0 test keeps a blank page from being ejected before the first line, even when
        // one line is taller than the page.
        if (y + fm.height() > pagina.height() && y > 0) {
            if (!printer.newPage())
                throw RaveloError(QStringLiteral("Falha ao imprimir em \"%1\".").arg(escolhida));
            y = 0;
        }
        // Each block is drawn as one line, with its baseline an ascent below y, and it is not
        // wrapped to the page width.
        p.drawText(QPointF(0, y + fm.ascent()), b.text());
        y += fm.lineSpacing();
    }
}

} // namespace ravelo

/*
 * Feeds arbitrary bytes to the report preview as a saved report file and records how it fared. The
 * bytes are written to a temporary file and opened in a TfrmVisualizador. A refusal must carry a
 * message in Portuguese. An opened report is then driven through zoom changes, out-of-range and
 * in-range page jumps, page keys, searches, PDF export, two print runs and ESC/P conversion.
 * Finally it is saved and read back, and the pages must come back equal. Any page index outside
 * the report or any std::exception after opening is reported as a defect.
 */
#include "relatoriohostil.h"

#include "core/errors.h"
#include "report/escp.h"
#include "report/relatoriosemestoque.h"
#include "report/ui/visualizador.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPrinter>
#include <QScrollArea>
#include <QTemporaryDir>

#include <climits>

namespace ravelo::test {

using namespace ravelo::report;

namespace {
const QTemporaryDir &pasta()
{
    // One directory for the whole process, so each input overwrites the same entrada.rrel and
    // output files.
    static const QTemporaryDir dir;
    return dir;
}

Configuracao configuracaoDoRelatorio()
{
    // The report configuration is taken from a TRDprint after configuraRDprint4 has set it up.
    TRDprint rd;
    configuraRDprint4(rd);
    return rd.config();
}

bool portugues(const QString &texto)
{
    // A refusal counts as clear only if it names "relatório" or "arquivo".
    return !texto.isEmpty() &&
           (texto.contains(QStringLiteral("relatório")) || texto.contains(QStringLiteral("arquivo")));
}
} // namespace

Resultado abreRelatorio(const QByteArray &dados)
{
    Resultado r;
    const QString arquivo = pasta().filePath(QStringLiteral("entrada.rrel"));
    {
        QFile f(arquivo);
        // A short write counts as a failure, so the preview never reads a truncated input.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size()) {
            r.defeito = QStringLiteral("não gravou a entrada");
            return r;
        }
    }
    // The pages are read from the file with ler() below, not passed in.
    TfrmVisualizador v({}, configuracaoDoRelatorio(), MailSettings{});
    v.resize(1060, 720);
    v.show();
    try {
        v.ler(arquivo);
    } catch (const RaveloError &e) {
        r.recusa = e.message();
        if (!portugues(r.recusa))
            r.defeito = QStringLiteral("recusa sem mensagem clara: ") + r.recusa;
        return r;
    }
    r.aberto = true;
    try {
        const int n = int(v.paginas().size());
        QWidget *vista = v.area()->viewport();
        // The zoom is swept from smallest to largest and ends at 100.
        for (int z : {10, 400, 100}) {
            v.setZoom(z);
            // Each jump outside 0..n-1 must be clamped into it. With no pages (n == 0) only the
            // lower bound is checked.
            for (int p : {INT_MIN, -1, n, INT_MAX}) {
                v.irParaPagina(p);
                if (v.paginaAtual() < 0 || (n > 0 && v.paginaAtual() >= n))
                    r.defeito = QStringLiteral("página fora do relatório: %1").arg(v.paginaAtual());
            }
            // With n == 0 these are 0, 0 and -1, so painting an empty report after a jump is
            // exercised too.
            for (int p : {0, n / 2, n - 1}) {
                v.irParaPagina(p);
                vista->grab();
            }
        }
        // The page keys, as the operator presses them in the pages' view.
        for (int tecla : {Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageUp}) {
            QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
            QApplication::sendEvent(v.area(), &e);
            if (v.paginaAtual() < 0 || (n > 0 && v.paginaAtual() >= n))
                r.defeito = QStringLiteral("página fora do relatório: %1").arg(v.paginaAtual());
        }
        vista->grab();
        for (const QString &termo :
             {QStringLiteral("a"), QStringLiteral("0"), QStringLiteral("ção"), QStringLiteral(" x ")}) {
            // Each term is searched at most three times, stopping at the first miss. The loop body
            // is empty on purpose.
            for (int vez = 0; vez < 3 && v.procurar(termo); ++vez) {
            }
            vista->grab();
        }
        v.exportarPdf(pasta().filePath(QStringLiteral("saida.pdf")));
        // One printer for every input: making one asks the system for its queues.
        static QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pasta().filePath(QStringLiteral("impresso.pdf")));
        printer.setPrintRange(QPrinter::AllPages);
        v.imprimir(printer);
        printer.setPrintRange(QPrinter::PageRange);
        // A from-page after the to-page checks how printing handles an empty range.
        printer.setFromTo(2, 1);
        v.imprimir(printer);
        paraEscP(v.paginas(), configuracaoDoRelatorio());

        // What was opened saves and reads back the same.
        const QString copia = pasta().filePath(QStringLiteral("copia.rrel"));
        v.gravar(copia);
        TfrmVisualizador outro({}, configuracaoDoRelatorio(), MailSettings{});
        outro.ler(copia);
        // Any difference in the pages after the save and read-back is a defect. A later defect
        // overwrites an earlier one, so the last found is reported.
        if (outro.paginas() != v.paginas())
            r.defeito = QStringLiteral("o relatório gravado não lê de volta igual");
    } catch (const std::exception &e) {
        r.defeito = QStringLiteral("erro depois de aberto: ") + QString::fromLocal8Bit(e.what());
    }
    return r;
}

} // namespace ravelo::test

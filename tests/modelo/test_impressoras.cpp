/*
 * Checks the printer helpers against a private CUPS server whose queues write each job to a file,
 * so the tests can read back what was printed. SetUp refuses to run without that server. SetUp and
 * TearDown both clear the selected printer and xNomeImpressora, because the selection is global
 * and outlives each call. A job is found by counting a queue's files before printing and then
 * waiting for the next number. The PDF is read with pdftotext and pdffonts.
 */
#include "core/errors.h"
#include "modelo/modelovalues.h"
#include "modelo/ui/impressoras.h"
#include "report/ui/visualizador.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QThread>

#include <cups/cups.h>
#include <gtest/gtest.h>

using namespace ravelo;

namespace {

// Runs against the private CUPS server of scripts/with-test-cups.sh: queues
// Ravelo_Laser (the default) and EPSON_LX-300, their jobs captured as files.
class ImpressorasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("CUPS_SERVER").isEmpty()) << "run through scripts/test.sh (private CUPS server)";
        m_jobs = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_PRINT_JOBS"));
        ASSERT_FALSE(m_jobs.isEmpty());
        selecionaImpressora(QString());
        xNomeImpressora.clear();
    }
    void TearDown() override
    {
        selecionaImpressora(QString());
        xNomeImpressora.clear();
    }

    QStringList jobs(const QString &fila) const
    {
        // Job files are named queue-N.bin; sorting by name keeps their order for counts below ten.
        return QDir(m_jobs).entryList({fila + QStringLiteral("-*.bin")}, QDir::Files, QDir::Name);
    }

    // Waits for the queue's next job and returns its bytes.
    QByteArray proximoJob(const QString &fila, int antes) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            const QStringList l = jobs(fila);
            if (l.size() > antes) {
                QFile f(QDir(m_jobs).filePath(QStringLiteral("%1-%2.bin").arg(fila).arg(antes + 1)));
                EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
                return f.readAll();
            }
            QThread::msleep(100);
        }
        ADD_FAILURE() << "no job reached " << fila.toStdString();
        return {};
    }

    static QString executa(const QString &prog, const QStringList &args, const QByteArray &entrada)
    {
        QProcess p;
        p.start(prog, args);
        // Closing the write channel sends end of input so the tool reading from "-" can finish;
        // only standard output is returned.
        p.write(entrada);
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString m_jobs;
};

TEST_F(ImpressorasTest, QueriesNameTheDefaultPrinterAndItsDevice)
{
    EXPECT_EQ(ImpressoraPadrao(), QStringLiteral("Ravelo_Laser"));
    EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("Ravelo_Laser"));
    const QString corrente = CorrentPrinter();
    // The server's port changes per run, so only the prefix is checked.
    EXPECT_TRUE(corrente.startsWith(QStringLiteral("Ravelo_Laser na porta socket://127.0.0.1:")))
        << corrente.toStdString();
}

TEST_F(ImpressorasTest, MemoPrintsItsLinesInOrderOnTheNamedPrinterAndTheChoiceStays)
{
    QPlainTextEdit memo;
    memo.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
    memo.setPlainText(QStringLiteral("primeira linha\nsegunda linha\nterceira linha"));

    struct Caso {
        const char *nome;
        QString fila;
    };
    // The name matches a queue regardless of letter case; a name with no match, or an empty one,
    // falls back to the default queue. After printing, both queries report the chosen queue, so
    // the choice stays.
    const Caso casos[] = {
        {"epson_lx-300", QStringLiteral("EPSON_LX-300")},  // other letter case
        {"Nao Instalada", QStringLiteral("Ravelo_Laser")}, // no match: the default
        {"", QStringLiteral("Ravelo_Laser")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        xNomeImpressora = QString::fromLatin1(c.nome);
        const int antes = int(jobs(c.fila).size());
        ImprimirMemo(memo);
        EXPECT_EQ(GetDefaultPrinterName(), c.fila);
        EXPECT_EQ(ImpressoraPadrao(), c.fila);
        const QByteArray job = proximoJob(c.fila, antes);
        ASSERT_TRUE(job.startsWith("%PDF"));
        const QStringList linhas =
            executa(QStringLiteral("pdftotext"), {QStringLiteral("-"), QStringLiteral("-")}, job)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Only the first three non-empty lines are compared.
        EXPECT_EQ(linhas.mid(0, 3),
                  (QStringList{QStringLiteral("primeira linha"), QStringLiteral("segunda linha"),
                               QStringLiteral("terceira linha")}));
        EXPECT_TRUE(
            executa(QStringLiteral("pdffonts"), {QStringLiteral("-")}, job).contains("DejaVuSansMono"));
    }
}

TEST_F(ImpressorasTest, WithoutPrintersQueriesFailAndTheDefaultReportsIt)
{
    const QByteArray servidor = qgetenv("CUPS_SERVER");
    const QByteArray vazio = qgetenv("RAVELO_TEST_CUPS_EMPTY");
    ASSERT_FALSE(vazio.isEmpty());
    qputenv("CUPS_SERVER", vazio);
    // Passing null makes CUPS drop its cached server so the changed variable takes effect.
    cupsSetServer(nullptr); // read CUPS_SERVER again
    // Restores the real server when the test ends, even if an assertion returns early.
    struct Volta {
        QByteArray s;
        ~Volta()
        {
            qputenv("CUPS_SERVER", s);
            cupsSetServer(nullptr);
        }
    } volta{servidor};

    EXPECT_EQ(ImpressoraPadrao(), QStringLiteral("Nenhuma impressora Padrão foi detectada"));
    EXPECT_THROW(GetDefaultPrinterName(), RaveloError);
    EXPECT_THROW(CorrentPrinter(), RaveloError);
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("x"));
    xNomeImpressora = QStringLiteral("Ravelo_Laser");
    EXPECT_THROW(ImprimirMemo(memo), RaveloError);

    // The preview says there is no printer, not that an unnamed one failed.
    report::TfrmVisualizador v({report::Pagina{}}, report::Configuracao{}, MailSettings{});
    // A printer with an empty name, which the error message must report as no printer available.
    QPrinter semNome(QPrinter::HighResolution); // as the print dialog leaves it with none to choose
    ASSERT_TRUE(semNome.printerName().isEmpty());
    try {
        v.imprimir(semNome);
        ADD_FAILURE() << "no error";
    } catch (const RaveloError &e) {
        EXPECT_TRUE(e.message().startsWith("Nenhuma impressora disponível")) << e.message().toStdString();
    }
}

} // namespace

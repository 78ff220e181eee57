/*
 * Drives the report preview TfrmVisualizador and the order list TvuzOduver that opens it, on a
 * real window system: paging, zoom, search, saving and loading, printing through a private CUPS
 * server, and sending mail through a local aiosmtpd server. A modal window blocks inside its own
 * event loop. Each test therefore arranges beforehand, with quandoAbrir or a polling QTimer, what
 * to do with the window once it shows, and only then clicks the button that opens it.
 * RecordingDialogs and ScreenBoxes collect the messages the code shows. VisualizadorTest builds a
 * two-page report in SetUp, while EntradaTest starts from the demo data.
 */
#include "app/ui/mainwindow.h"
#include "core/errors.h"
#include "db/query.h"
#include "ordercut/ui/frmlista.h"
#include "report/arquivo.h"
#include "report/escp.h"
#include "report/relatoriosemestoque.h"
#include "report/ui/visualizador.h"
#include "support/dbfixture.h"
#include "support/recordingdialogs.h"
#include "support/screenboxes.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ravelo;
using namespace ravelo::report;
using ravelo::test::DbTest;
using ravelo::test::RecordingDialogs;
using ravelo::test::ScreenBoxes;

namespace {

// Runs f on the next modal window of type T that opens, from the event loop.
template <typename T = QWidget> void quandoAbrir(std::function<void(T *)> f)
{
    // The timer has no parent and polls every 20 ms until a window of type T is the active modal
    // one; it is stopped and scheduled for deletion before f runs, so f runs once even when f
    // itself opens another modal window.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    // Must be called before the action that opens the window, since that action does not return
    // until the window closes.
    timer->start();
}

// A two-page report: order 500 with 100 items short of stock.
class VisualizadorTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // 100 items at 83 rows a page give 83 rows on page 1 and 17 on page 2; item 90 also
        // carries " FEIJÃO PRETO" for the search tests.
        for (int i = 1; i <= 100; ++i) {
            exec(QStringLiteral(
                     "INSERT INTO cadprod (codprod, descricao, qtestoque) VALUES (%1, 'PRODUTO %1%2', 2)")
                     .arg(1000 + i)
                     .arg(i == 90 ? QStringLiteral(" FEIJÃO PRETO") : QString()));
            exec(QStringLiteral("INSERT INTO pedidoitens (numped, codprod, qt) VALUES (500, %1, 5)")
                     .arg(1000 + i));
        }
        configuraRDprint4(rd);
        Query qryVer(conn());
        RelatorioSemEstoque(qryVer, rd, QStringLiteral("500"),
                            {QStringLiteral("500"), QStringLiteral("CLIENTE")});
        ASSERT_EQ(rd.paginas().size(), 2);
    }

    TRDprint rd;
    QTemporaryDir dir;
};

TEST_F(VisualizadorTest, ShowsPagesAtFullSizeAndMovesBetweenThem)
{
    TfrmVisualizador v(rd.paginas(), rd.config(), MailSettings{});
    v.show();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Falta de Estoque"));
    EXPECT_EQ(v.zoom(), 100);
    // paginaAtual counts from 0 while the label counts from 1.
    auto *pagina = v.findChild<QLabel *>(QStringLiteral("lblPagina"));
    ASSERT_TRUE(pagina);
    EXPECT_EQ(pagina->text(), QStringLiteral("Página 1 de 2"));
    // A4 on a 96-dpi screen plus the grey border.
    EXPECT_NEAR(v.area()->widget()->width(), 794 + 32, 2);
    QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("btnUltima")), Qt::LeftButton);
    EXPECT_EQ(v.paginaAtual(), 1);
    EXPECT_EQ(pagina->text(), QStringLiteral("Página 2 de 2"));
    v.setZoom(50);
    // Half zoom halves the page, 794 / 2 ≈ 397, with the same 32-pixel border, and the current
    // page is kept.
    EXPECT_NEAR(v.area()->widget()->width(), 397 + 32, 2);
    EXPECT_EQ(v.paginaAtual(), 1);
}

TEST_F(VisualizadorTest, SearchFindsAProductIgnoringAccentsAndCaseAndWraps)
{
    TfrmVisualizador v(rd.paginas(), rd.config(), MailSettings{});
    v.show();
    // Searching twice for a term found once must land on the same text both times, the search
    // wrapping back to it.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(v.procurar(QStringLiteral("feijão preto")));
        EXPECT_EQ(v.paginaDoAchado(), 1); // row 90 is the 7th of page 2
        // trechoDoAchado is an index into that page's texts; the found text has no accent while
        // the search term had one.
        EXPECT_EQ(rd.paginas().at(1).trechos.at(v.trechoDoAchado()).texto,
                  QStringLiteral("PRODUTO 1090 FEIJAO PRETO"));
        EXPECT_EQ(v.paginaAtual(), 1);
    }
    // A term found on both pages steps from page 1 to page 2.
    ASSERT_TRUE(v.procurar(QStringLiteral("cliente:")));
    EXPECT_EQ(v.paginaDoAchado(), 0);
    ASSERT_TRUE(v.procurar(QStringLiteral("cliente:")));
    EXPECT_EQ(v.paginaDoAchado(), 1);
    EXPECT_FALSE(v.procurar(QStringLiteral("arroz")));
}

TEST_F(VisualizadorTest, SearchThatFindsNothingSaysSoInAMessageBox)
{
    // QtDialogs shows real message boxes; the dialogs in use before are put back once the click
    // returns.
    QtDialogs telas;
    Dialogs *antes = &dialogs();
    setDialogs(&telas);
    TfrmVisualizador v(rd.paginas(), rd.config(), MailSettings{});
    v.show();
    ASSERT_TRUE(v.procurar(QStringLiteral("cliente:")));
    EXPECT_GE(v.paginaDestacada(), 0);
    // The earlier find is still marked when the failing search starts.
    v.edtProcurar()->setText(QStringLiteral("arroz"));
    QString texto;
    // The box is read and closed from the event loop because the click below blocks while it is
    // open.
    quandoAbrir<QMessageBox>([&](QMessageBox *box) {
        texto = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(v.btnProcurar(), Qt::LeftButton);
    setDialogs(antes);
    EXPECT_EQ(texto, QStringLiteral("Texto não encontrado: \"arroz\""));
    EXPECT_EQ(v.paginaDoAchado(), -1);
    EXPECT_EQ(v.paginaDestacada(), -1); // the earlier find is no longer marked
}

TEST_F(VisualizadorTest, SavedReportLoadsBackIntoThePreview)
{
    const QString arquivo = dir.filePath(QStringLiteral("falta.rrel"));
    TfrmVisualizador v(rd.paginas(), rd.config(), MailSettings{});
    v.gravar(arquivo);

    // Starts with no pages, so everything shown afterwards comes from the file.
    TfrmVisualizador outro({}, rd.config(), MailSettings{});
    outro.ler(arquivo);
    ASSERT_EQ(outro.paginas().size(), 2);
    EXPECT_EQ(outro.paginas().at(1).trechos, rd.paginas().at(1).trechos);
    EXPECT_TRUE(outro.procurar(QStringLiteral("1090")));

    QFile ruim(dir.filePath(QStringLiteral("ruim.rrel")));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("nada");
    ruim.close();
    // A refused file throws and leaves the pages already loaded in place.
    EXPECT_THROW(outro.ler(ruim.fileName()), RaveloError);
    EXPECT_EQ(outro.paginas().size(), 2); // what was shown stays
}

// Printing through the private CUPS server of scripts/with-test-cups.sh.
class ImpressaoTest : public VisualizadorTest {
protected:
    QByteArray imprimeEm(const QString &fila)
    {
        // The folder where the test CUPS backend leaves each job as "<queue>-<n>.bin".
        const QString jobs = QString::fromLocal8Bit(qgetenv("RAVELO_TEST_PRINT_JOBS"));
        EXPECT_FALSE(jobs.isEmpty()) << "run through scripts/test.sh (private CUPS server)";
        const auto lista = [&] { return QDir(jobs).entryList({fila + "-*.bin"}, QDir::Files); };
        // Jobs already there are counted so the new one can be told apart; with 2 earlier jobs on
        // a queue, the new one is read from "-3.bin".
        const int antes = int(lista().size());
        TfrmVisualizador v(rd.paginas(), rd.config(), MailSettings{});
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(fila);
        v.imprimir(printer);
        QElapsedTimer t;
        t.start();
        // Polls every 100 ms for up to 30 s; if no job appears, the open below fails and an empty
        // array is returned.
        while (t.elapsed() < 30000 && lista().size() <= antes)
            QThread::msleep(100);
        QFile f(QDir(jobs).filePath(QStringLiteral("%1-%2.bin").arg(fila).arg(antes + 1)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "no job on " << fila.toStdString();
        return f.readAll();
    }
};

TEST_F(ImpressaoTest, DotMatrixQueueGetsTheEscPBytesAndOthersAGraphicJob)
{
    // The dot-matrix queue gets exactly the ESC/P bytes paraEscP builds.
    EXPECT_EQ(imprimeEm(QStringLiteral("EPSON_LX-300")), paraEscP(rd.paginas(), rd.config()));

    const QByteArray pdf = imprimeEm(QStringLiteral("Ravelo_Laser"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString arquivo = dir.filePath(QStringLiteral("job.pdf"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // The title appears once on each of the two pages.
    EXPECT_EQ(texto.count(QStringLiteral("RELATORIO DE FALTA DE ESTOQUE")), 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("PAGINA 2 de 2")));
    EXPECT_TRUE(texto.contains(QStringLiteral("PRODUTO 1090 FEIJAO PRETO")));
}

// A local SMTP server that keeps what it receives in a mail folder.
class Smtp {
public:
    Smtp()
    {
        // Up to 20 tries, each on a port drawn from 30000 to 49999, since a drawn port may already
        // be taken.
        for (int tentativa = 0; tentativa < 20 && !m_pronto; ++tentativa) {
            m_porta = 30000 + int(QRandomGenerator::global()->bounded(20000));
            // aiosmtpd with the Mailbox handler stores each message as a file in the mail folder
            // "caixa" inside the temporary folder.
            m_proc.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                          QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(m_porta),
                          QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Mailbox"),
                          m_dir.filePath(QStringLiteral("caixa"))});
            m_proc.waitForStarted(10000);
            QElapsedTimer t;
            t.start();
            // Readiness is a TCP connection that succeeds; the wait ends early if the process
            // exits, and after 10 s without one the server is stopped and another port is tried.
            while (t.elapsed() < 10000 && m_proc.state() == QProcess::Running && !(m_pronto = aceita()))
                QThread::msleep(50);
            if (!m_pronto)
                parar();
        }
    }
    ~Smtp() { parar(); }
    bool pronto() const { return m_pronto; }
    int porta() const { return m_porta; }
    // Reads each stored message from the folder's "new" subfolder; a file that cannot be opened is
    // skipped.
    QStringList mensagens() const
    {
        QStringList out;
        const QDir novas(m_dir.filePath(QStringLiteral("caixa/new")));
        for (const QString &n : novas.entryList(QDir::Files)) {
            QFile f(novas.filePath(n));
            if (f.open(QIODevice::ReadOnly))
                out << QString::fromUtf8(f.readAll());
        }
        return out;
    }

private:
    // Plain TCP connect to the loopback address on m_porta; the socket is closed whatever the
    // result.
    bool aceita() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(m_porta));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }
    // terminate first, kill if the process has not ended in 5 s, then wait again, so the process
    // is gone before m_dir is removed.
    void parar()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(5000))
                m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }

    // Declared before m_proc, so it is destroyed after it, once the destructor has stopped the
    // server.
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_porta = 0;
    bool m_pronto = false;
};

TEST_F(VisualizadorTest, EmailWithoutItsSettingsSaysSoBeforeAskingTheAddress)
{
    RecordingDialogs mensagens;
    TfrmVisualizador v(rd.paginas(), rd.config(), MailSettings{});
    v.show();
    bool perguntou = false;
    QTimer vigia; // lives only as long as this test
    // Any input dialog asking for the address is noted and rejected, so the click below cannot
    // stay blocked on it.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto *pergunta = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            perguntou = true;
            pergunta->reject();
        }
    });
    vigia.start(20);
    QTest::mouseClick(v.btnEMAIL(), Qt::LeftButton);
    EXPECT_FALSE(perguntou);
    // Exactly one message, about the missing settings, shown without asking for an address first.
    ASSERT_EQ(mensagens.texts().size(), 1);
    EXPECT_TRUE(mensagens.texts().first().startsWith("O envio de e-mail não está configurado."))
        << mensagens.texts().first().toStdString();
}

TEST_F(VisualizadorTest, EmailButtonDeliversThePdfToTheAskedRecipient)
{
    Smtp smtp;
    ASSERT_TRUE(smtp.pronto()) << "aiosmtpd did not start";
    MailSettings mail;
    mail.host = QStringLiteral("127.0.0.1");
    mail.port = QString::number(smtp.porta());
    mail.from = QStringLiteral("relatorios@loja.test");
    // One attempt only.
    mail.attempts = 1;
    RecordingDialogs mensagens;
    TfrmVisualizador v(rd.paginas(), rd.config(), mail);
    // The order number goes into the subject.
    v.setPedido(QStringLiteral("500"));
    v.show();
    // The address question is answered from the event loop while the click below blocks.
    quandoAbrir<QInputDialog>([](QInputDialog *pergunta) {
        pergunta->setTextValue(QStringLiteral("compras@cliente.test"));
        pergunta->accept();
    });
    QTest::mouseClick(v.btnEMAIL(), Qt::LeftButton);
    EXPECT_EQ(mensagens.texts(), QStringList{QStringLiteral("E-mail enviado para compras@cliente.test.")});

    const QStringList recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    const QString m = recebidas.first();
    EXPECT_TRUE(m.contains(QStringLiteral("To: compras@cliente.test")));
    EXPECT_TRUE(m.contains(QStringLiteral("Subject: Falta de Estoque - Pedido 500")));
    // The standard headers a mail reader sorts and threads by.
    static const QRegularExpression data(
        QStringLiteral(R"(\nDate: \d{1,2} \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}\r?\n)"));
    static const QRegularExpression id(QStringLiteral(R"(\nMessage-ID: <[0-9a-f-]{36}@loja\.test>\r?\n)"));
    EXPECT_TRUE(data.match(m).hasMatch()) << m.left(600).toStdString();
    EXPECT_TRUE(id.match(m).hasMatch()) << m.left(600).toStdString();
    // The attachment decodes to the same PDF the preview exports.
    const qsizetype tipo = m.indexOf(QStringLiteral("Content-Type: application/pdf"));
    ASSERT_GE(tipo, 0);
    // The attachment body starts at the first blank line after its Content-Type, with LF or CRLF
    // line ends, and runs up to the next "--" of the MIME boundary.
    const qsizetype corpo = m.indexOf(QStringLiteral("\n\n"), tipo) >= 0
                                ? m.indexOf(QStringLiteral("\n\n"), tipo)
                                : m.indexOf(QStringLiteral("\r\n\r\n"), tipo);
    const qsizetype fim = m.indexOf(QStringLiteral("--"), corpo);
    const QByteArray anexo = QByteArray::fromBase64(m.mid(corpo, fim - corpo).toLatin1());
    EXPECT_TRUE(anexo.startsWith("%PDF"));
    const QString exportado = dir.filePath(QStringLiteral("x.pdf"));
    v.exportarPdf(exportado);
    // The sizes are compared within 64 bytes instead of the bytes themselves.
    EXPECT_NEAR(double(anexo.size()), double(QFileInfo(exportado).size()), 64.0);

    // A bad address or a server that is gone: a message, nothing sent.
    EXPECT_THROW(v.enviarEmail(QStringLiteral("sem-arroba")), RaveloError);
    EXPECT_THROW(v.enviarEmail(QStringLiteral("a@b.test\r\nBcc: x@y.test")), RaveloError);
}

// Mail not set up, or a server that is not one: the reason in Portuguese,
// never libcurl's English text.
TEST_F(VisualizadorTest, MailProblemsAreToldInPortuguese)
{
    // Each case gives the settings and the exact message, whose lines are separated by '\r'; the
    // first two list only what is missing, host and sender or only the sender.
    const struct {
        const char *name;
        QString host, port, from, expected;
    } cases[] = {
        {"nothing set up", "", "587", "",
         "O envio de e-mail não está configurado.\rInforme em ravelo.ini, na seção [mail]: host (o servidor "
         "de "
         "e-mail), from (o endereço do remetente)."},
        {"no sender", "127.0.0.1", "587", "",
         "O envio de e-mail não está configurado.\rInforme em ravelo.ini, na seção [mail]: from (o endereço "
         "do "
         "remetente)."},
        {"nobody listens", "127.0.0.1", "1", "relatorios@loja.test",
         "Não foi possível enviar o e-mail: o servidor de e-mail não atendeu; confira o host e a rede"},
        {"bad host name", "servidor com espaço", "587", "relatorios@loja.test",
         "Não foi possível enviar o e-mail: o endereço ou a porta do servidor de e-mail (seção [mail] de "
         "ravelo.ini) não é válido"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MailSettings mail;
        // ConfiguraEmail fills the defaults from empty settings; each case then sets host, port
        // and sender itself.
        ConfiguraEmail(mail, AppSettings{});
        mail.host = c.host;
        mail.port = c.port;
        mail.from = c.from;
        mail.attempts = 1;
        TfrmVisualizador v(rd.paginas(), rd.config(), mail);
        try {
            v.enviarEmail(QStringLiteral("compras@cliente.test"));
            // Reaching this line means nothing was thrown.
            ADD_FAILURE() << "no error";
        } catch (const RaveloError &e) {
            EXPECT_EQ(e.message(), c.expected);
        }
    }
}

// Page keys work as soon as the preview opens; files start in the documents
// folder under a name with the order number.
TEST_F(VisualizadorTest, PageKeysAndSuggestedNames)
{
    TfrmVisualizador v(rd.paginas(), rd.config(), MailSettings{});
    v.setPedido(QStringLiteral("500"));
    v.show();
    v.activateWindow();
    // Keys go to the focused widget, so the test waits until the window is active and the page
    // area holds the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == v.area(); }, 2000));
    // The page expected after each key, in sequence: a second PageDown on the last page stays
    // there, and Home and End, with or without Ctrl, go to the first and last page.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int page;
    } keys[] = {{Qt::Key_PageDown, {}, 1},
                {Qt::Key_PageDown, {}, 1},
                {Qt::Key_PageUp, {}, 0},
                {Qt::Key_End, {}, 1},
                {Qt::Key_Home, {}, 0},
                {Qt::Key_End, Qt::ControlModifier, 1},
                {Qt::Key_Home, Qt::ControlModifier, 0}};
    for (const auto &k : keys) {
        QTest::keyClick(QApplication::focusWidget(), k.key, k.mods);
        EXPECT_EQ(v.paginaAtual(), k.page) << QKeySequence(k.key | k.mods).toString().toStdString();
    }
    // Also with the focus on a button.
    v.btnGravar()->setFocus();
    QTest::keyClick(v.btnGravar(), Qt::Key_PageDown);
    EXPECT_EQ(v.paginaAtual(), 1);

    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder the home folder is used.
    if (!QFileInfo(docs).isDir())
        docs = QDir::homePath();
    EXPECT_EQ(v.nomeSugerido("pdf"), docs + "/falta-de-estoque-pedido-500.pdf");
    EXPECT_EQ(v.nomeSugerido("rrel"), docs + "/falta-de-estoque-pedido-500.rrel");
    QString sugerido;
    // The file dialog opened by the PDF button must start on the suggested name; the name is read
    // and the dialog rejected.
    quandoAbrir<QFileDialog>([&](QFileDialog *d) {
        sugerido = d->selectedFiles().value(0);
        d->reject();
    });
    QTest::mouseClick(v.btnPDF(), Qt::LeftButton);
    EXPECT_EQ(sugerido, docs + "/falta-de-estoque-pedido-500.pdf");
    EXPECT_TRUE(QTest::qWaitForWindowActive(&v)); // the keyboard is back in the preview
}

TEST_F(VisualizadorTest, UnreachableMailServerIsReported)
{
    MailSettings mail;
    mail.host = QStringLiteral("127.0.0.1");
    mail.port = QStringLiteral("1"); // nothing listens there
    mail.from = QStringLiteral("relatorios@loja.test");
    // Two attempts; the failure must still come out as the Portuguese message.
    mail.attempts = 2;
    TfrmVisualizador v(rd.paginas(), rd.config(), mail);
    try {
        v.enviarEmail(QStringLiteral("compras@cliente.test"));
        // FAIL ends the test when nothing was thrown.
        FAIL() << "no error";
    } catch (const RaveloError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível enviar o e-mail:"))) << e.what();
    }
}

class EntradaTest : public DbTest {};

TEST_F(EntradaTest, ListButtonShowsThePreviewOfTheCurrentOrder)
{
    loadDemo();
    RecordingDialogs mensagens;
    TvuzOduver w(AppSettings{}, newConnection());
    w.FormCreate();
    w.show();
    // locateNumped makes 1040 the current order before the F8 button is clicked.
    ASSERT_TRUE(w.locateNumped(QStringLiteral("1040")));
    QVector<Pagina> vistas;
    // The preview's pages are copied before it is rejected, so they can be checked after the click
    // returns.
    quandoAbrir<TfrmVisualizador>([&](TfrmVisualizador *v) {
        vistas = v->paginas();
        v->reject();
    });
    EXPECT_EQ(w.btnFaltaEstoque()->shortcut(), QKeySequence(Qt::Key_F8));
    w.btnFaltaEstoque()->click();
    // No message box may come up on the way.
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join(" / ").toStdString();
    ASSERT_EQ(vistas.size(), 1);
    QStringList textos;
    for (const Trecho &t : vistas.first().trechos)
        textos << t.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("PEDIDO.: 1040")));
    EXPECT_TRUE(textos.contains(QStringLiteral("FEIJAO CARIOCA 1KG")));
    // A covered item stays out of the preview.
    EXPECT_FALSE(textos.contains(QStringLiteral("CAFE TORRADO 500G")));
}

// An order whose stock covers every item: F8 says so instead of an empty page.
TEST_F(EntradaTest, F8OnAnOrderWithNothingShortSaysSo)
{
    loadDemo();
    // Every product gets 1000 in stock, so no item of 1040 is short.
    exec("UPDATE cadprod SET qtestoque = 1000");
    RecordingDialogs mensagens;
    TvuzOduver w(AppSettings{}, newConnection());
    w.FormCreate();
    w.show();
    ASSERT_TRUE(w.locateNumped(QStringLiteral("1040")));
    bool abriu = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto *v = qobject_cast<TfrmVisualizador *>(QApplication::activeModalWidget())) {
            abriu = true;
            v->reject();
        }
    });
    vigia.start(20);
    w.btnFaltaEstoque()->click();
    EXPECT_FALSE(abriu);
    // The message comes instead of a preview.
    EXPECT_EQ(mensagens.texts(), QStringList{"O pedido 1040 não tem itens em falta de estoque."});
}

// F8 and opening an order take the order the operator sees: with a filter that
// hides every row, a real message says so and nothing opens.
TEST_F(EntradaTest, F8AndOpeningTakeOnlyAShownOrder)
{
    loadDemo();
    TvuzOduver w(AppSettings{}, newConnection());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(w.locateNumped(QStringLiteral("1040")));
    // Whatever opens is noted and closed.
    QStringList abertos;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto *v = qobject_cast<TfrmVisualizador *>(QApplication::activeModalWidget())) {
            QString pedido;
            for (const Trecho &t : v->paginas().first().trechos)
                if (t.texto.startsWith(QStringLiteral("PEDIDO.: ")))
                    pedido = t.texto.mid(9);
            abertos << QStringLiteral("relatório ") + pedido;
            v->reject();
        } else if (frmLista && frmLista->isVisible()) {
            abertos << QStringLiteral("editor ") + frmLista->numped();
            frmLista->close();
        }
    });
    vigia.start(20);
    ScreenBoxes boxes;

    w.edtFiltro()->setFocus();
    // A filter matching no customer leaves the grid with no rows.
    QTest::keyClicks(w.edtFiltro(), QStringLiteral("nenhum cliente assim"));
    ASSERT_EQ(w.DBGrid1()->model()->rowCount(), 0);
    QTest::keyClick(w.edtFiltro(), Qt::Key_F8);
    // F8 on the empty grid shows one box, and the double click then shows a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 3000));
    w.DBGrid1DblClick(); // Enter or a double click, had there been a row
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() == 2; }, 3000));
    QString filtroVazio = TvuzOduver::msgFiltroVazio;
    // The constant separates lines with '\r', while the recorded boxes hold '\n'.
    filtroVazio.replace('\r', '\n');
    EXPECT_EQ(boxes.texts, QStringList(2, filtroVazio));
    EXPECT_TRUE(abertos.isEmpty()) << abertos.join(" / ").toStdString();

    // A filter that hides the current order: the first order shown is the one.
    w.activateWindow(); // back to the list, as the window system does
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.edtFiltro()->clear();
    // Order 1030 is made current, then the filter "1040" hides it, leaving 1040 as the first row
    // shown.
    ASSERT_TRUE(w.locateNumped(QStringLiteral("1030")));
    QTest::keyClicks(w.edtFiltro(), QStringLiteral("1040"));
    QTest::keyClick(w.edtFiltro(), Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !abertos.isEmpty(); }, 5000))
        << boxes.texts.join(" / ").toStdString();
    EXPECT_EQ(abertos, QStringList{QStringLiteral("relatório 1040")});
    // No new box: still the two from the empty filter.
    EXPECT_EQ(boxes.texts.size(), 2);
}

TEST_F(EntradaTest, OpenOrderButtonShowsThePreviewOfThatOrder)
{
    loadDemo();
    RecordingDialogs mensagens;
    TvuzOduver w(AppSettings{}, newConnection());
    w.FormCreate();
    w.show();
    ASSERT_TRUE(w.locateNumped(QStringLiteral("1030")));
    QStringList cabecalho;
    // The editor opened by the double click is handled from the event loop; inside it a second
    // watcher is set for the preview before its button is clicked, because that click blocks until
    // the preview closes.
    quandoAbrir<QDialog>([&](QDialog *editor) {
        auto *botao = editor->findChild<QPushButton *>(QStringLiteral("btnFaltaEstoque"));
        ASSERT_TRUE(botao);
        EXPECT_EQ(botao->shortcut(), QKeySequence(Qt::Key_F8));
        quandoAbrir<TfrmVisualizador>([&](TfrmVisualizador *v) {
            for (const Trecho &t : v->paginas().first().trechos)
                if (t.linha == 2)
                    cabecalho << t.texto;
            v->reject();
        });
        botao->click();
        editor->reject();
    });
    w.DBGrid1DblClick();
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join(" / ").toStdString();
    // The preview shows order 1030, the one open in the editor.
    EXPECT_EQ(cabecalho, QStringList{QStringLiteral("PEDIDO.: 1030")});
}

} // namespace

/*
 * Exercises the base dialog TfrmModelo through a descendant that adds its widgets, a printing
 * component and an extra query before calling FormCreate, as a real subclass would. Each test
 * builds the form through the fixture, which holds it in a QPointer so destruction can be
 * observed, and TearDown deletes whatever is left and flushes deferred deletes. The tests cover
 * what creation sets up: number formats, size, image lists, ruler strings, mail settings, printer
 * mode and unprepared queries. They also cover Enter, Tab and focus colouring on the shown form,
 * every way of closing it, and the purge of loose files that sys.txt beside the executable
 * controls.
 */
#include "modelo/ui/frmmodelo.h"

#include "core/formatsettings.h"
#include "core/numbertext.h"
#include "modelo/modelovalues.h"
#include "modelo/ambiente.h"
#include "support/dbfixture.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>

namespace ravelo::test {

// A text-mode printing component as a descendant would place it.
class TRdPrint : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

} // namespace ravelo::test

namespace {

using namespace ravelo;

// Three edits and a spin box in the client panel, a default button on top, a
// printing component and a query of its own.
class Descendente final : public TfrmModelo {
public:
    // Widgets are built before FormCreate so the creation steps find them. The optional callback
    // runs last, once every member exists and just before FormCreate, so a test can put the form
    // into the state creation will see.
    Descendente(Connection &conn, const AppSettings &settings,
                const std::function<void(Descendente &)> &antesDoCreate = {})
        : TfrmModelo(conn, settings), qryItens(conn)
    {
        // The edits and the spin box go into Panel2, the client area, so the tab order the focus
        // tests walk is edits[0], edits[1], edits[2], then spin.
        auto *layout = new QVBoxLayout(Panel2());
        for (QLineEdit *&e : edits) {
            e = new QLineEdit(Panel2());
            layout->addWidget(e);
        }
        spin = new QSpinBox(Panel2());
        layout->addWidget(spin);
        // The default button sits in Panel1. Its click counter lets the Enter test show that Enter
        // moved focus without pressing the button.
        botao = new QPushButton(QStringLiteral("OK"), Panel1());
        botao->setDefault(true);
        QObject::connect(botao, &QPushButton::clicked, botao, [this] { ++cliques; });
        // This component has no object name, unlike RDprint1 in the printer test, yet that test
        // expects its preset Epson value to become Grafico.
        impressora = new test::TRdPrint(this);
        impressora->setProperty("Impressora", QStringLiteral("Epson"));
        if (antesDoCreate)
            antesDoCreate(*this);
        FormCreate();
    }

    // Appends qryItens to the base list so form-wide steps reach the descendant's query:
    // unpreparing on creation, number formatting and closing. The tests expect three queries in
    // total.
    QList<Query *> queries() override { return TfrmModelo::queries() << &qryItens; }
    // Returning false only for guardaEnter keeps Enter in that widget; with guardaEnter null,
    // Enter moves focus from every widget.
    bool enterMovesFocus(QWidget *focused) const override { return focused != guardaEnter; }

    using TfrmModelo::setClientSize;

    Query qryItens;
    QLineEdit *edits[3] = {};
    QSpinBox *spin = nullptr;
    QPushButton *botao = nullptr;
    QObject *impressora = nullptr;
    QWidget *guardaEnter = nullptr;
    int cliques = 0;
};

// sys.txt beside the test executable for the life of the object.
class SysTxt {
public:
    // A null pointer makes a folder in place of the file, so reading sys.txt fails. The first
    // check flags a file left by an earlier aborted run, which would change the result.
    explicit SysTxt(const QByteArray *conteudo)
    {
        EXPECT_FALSE(QFileInfo::exists(m_path)) << "remove the leftover " << m_path.toStdString();
        if (conteudo) {
            QFile f(m_path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*conteudo);
        } else {
            // A folder of that name exists but cannot be read as a file.
            EXPECT_TRUE(QDir().mkdir(m_path));
        }
    }
    ~SysTxt()
    {
        // remove succeeds for the file case; when it fails, the path is the folder from the null
        // case and rmdir takes it away.
        if (!QFile::remove(m_path))
            QDir().rmdir(m_path);
    }

private:
    QString m_path = platform::executableDir() + QStringLiteral("/sys.txt");
};

class FrmModeloTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Creation changes the global number and date formats, so SetUp and TearDown both restore
        // them to keep tests independent of each other.
        resetFormatSettings();
        // The mail values the creation test reads back from EnviarMail.
        m_settings.mailFrom = QStringLiteral("naoresponda@exemplo.com.br");
        m_settings.mailHost = QStringLiteral("smtp.exemplo.com.br");
        m_settings.mailPassword = QStringLiteral("senha-de-teste");
        m_settings.mailReplyTo = QStringLiteral("suporte@exemplo.com.br");
    }
    void TearDown() override
    {
        // m_form is a QPointer, so this deletes nothing when a test already destroyed the form.
        // The flush then runs any deleteLater still pending from a close.
        delete m_form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetFormatSettings();
        // FormatoMoeda is global and one test sets it.
        FormatoMoeda.clear();
    }

    // The tests build the form only through criar, so m_form always tracks the current form.
    Descendente *criar(const std::function<void(Descendente &)> &antes = {})
    {
        m_form = new Descendente(conn(), m_settings, antes);
        return m_form;
    }

    // Key clicks go to the focus widget, which only takes focus once the window is active, so the
    // form is shown and activated before returning.
    Descendente *mostrar()
    {
        criar();
        m_form->show();
        QApplication::setActiveWindow(m_form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form));
        return m_form;
    }

    static void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }

    AppSettings m_settings;
    QPointer<Descendente> m_form;
};

TEST_F(FrmModeloTest, CriacaoAjustaFormatosTamanhoReguasEEmail)
{
    // Stale values first, so the checks below prove that creation rewrites all three rulers.
    traco = traco2 = TracoMaior = QStringLiteral("antigo");
    Descendente *f = criar();

    EXPECT_EQ(floatToStr(1234.5L), "1234,5");
    EXPECT_EQ(strToFloat("1,5"), 1.5L);
    EXPECT_EQ(formatSettings().thousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(formatSettings().shortDateFormat, "dd/mm/yyyy");

    EXPECT_EQ(f->windowTitle(), "frmModelo");
    // The designed client height is 407 and creation adds 25. The next test shows the same rule
    // with 512 becoming 537.
    EXPECT_EQ(f->size(), QSize(613, 407 + 25));
    EXPECT_EQ(f->minimumSize(), f->maximumSize());
    EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(f->font().pixelSize(), 11);
    EXPECT_EQ(f->Panel1()->height(), 41);
    EXPECT_EQ(f->pstatus()->height(), 19);
    // Widths of the five status-bar panels, in order.
    for (int i = 0; const int largura : {80, 150, 250, 200, 100})
        EXPECT_EQ(f->pstatusPanel(i++)->width(), largura);
    EXPECT_EQ(f->Imagens().count(), 43);
    EXPECT_EQ(f->ImagensHot().count(), 43);
    // Both lists hold 43 images: 32 px in Imagens and 16 px in ImagensHot. Index 43 is past the
    // end and yields a null icon.
    for (int i = 0; i < 43; ++i) {
        EXPECT_EQ(f->Imagens().pixmap(i).size(), QSize(32, 32)) << i;
        EXPECT_EQ(f->ImagensHot().pixmap(i).size(), QSize(16, 16)) << i;
    }
    EXPECT_TRUE(f->Imagens().icon(43).isNull());

    // Rulers of 96 dashes, 96 equals signs and 136 dashes after a full creation.
    EXPECT_EQ(traco, QString(96, '-'));
    EXPECT_EQ(traco2, QString(96, '='));
    EXPECT_EQ(TracoMaior, QString(136, '-'));

    // A second configuration starts a fresh message: still one reply-to.
    f->ConfiguraEmail();
    const MailSettings &m = f->EnviarMail();
    EXPECT_EQ(m.from, "naoresponda@exemplo.com.br");
    EXPECT_EQ(m.username, m.from);
    EXPECT_EQ(m.host, "smtp.exemplo.com.br");
    EXPECT_EQ(m.password, "senha-de-teste");
    EXPECT_EQ(m.port, "587");
    EXPECT_FALSE(m.tls || m.ssl || m.isHtml);
    EXPECT_EQ(m.priority, MailPriority::High);
    EXPECT_TRUE(m.readingConfirmation);
    ASSERT_EQ(m.replyTo.size(), 1);
    EXPECT_EQ(m.replyTo[0].address, "suporte@exemplo.com.br");
    EXPECT_TRUE(m.replyTo[0].name.isEmpty());
    EXPECT_TRUE(f->IdFTP().passive);
}

TEST_F(FrmModeloTest, TamanhoDoDesenhoGanha25NaAltura)
{
    // A 774 x 512 client becomes a 774 x 537 form. Once shown, Panel2 must end on the row just
    // above the status bar.
    Descendente *f = criar([](Descendente &d) { d.setClientSize(774, 512); });
    EXPECT_EQ(f->size(), QSize(774, 537));
    f->show();
    EXPECT_EQ(f->Panel2()->geometry().bottom() + 1, f->pstatus()->geometry().top());
}

TEST_F(FrmModeloTest, ModeloImpressoraPoeGraficoSoNosComponentesDeImpressao)
{
    QObject *porNome = nullptr;
    QObject *outro = nullptr;
    // Two named children added before creation: RDprint1 must receive Grafico, while Relatorio
    // must get no Impressora property at all.
    Descendente *f = criar([&](Descendente &d) {
        porNome = new QObject(&d);
        porNome->setObjectName(QStringLiteral("RDprint1"));
        outro = new QObject(&d);
        outro->setObjectName(QStringLiteral("Relatorio"));
    });
    EXPECT_EQ(f->impressora->property("Impressora").toString(), "Grafico");
    EXPECT_EQ(porNome->property("Impressora").toString(), "Grafico");
    EXPECT_FALSE(outro->property("Impressora").isValid());
}

TEST_F(FrmModeloTest, EnterPassaOFocoSemApertarOBotaoPadrao)
{
    Descendente *f = mostrar();
    f->edits[0]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f->edits[0]);

    // Return and keypad Enter both advance focus. Four presses walk edits, spin and onto the
    // button with cliques still zero, so none of them fired the default button, and a letter key
    // leaves focus where it is.
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->edits[1]);
    tecla(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), f->edits[2]);
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->spin);
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->botao);
    EXPECT_EQ(f->cliques, 0);
    tecla(Qt::Key_A);
    EXPECT_EQ(QApplication::focusWidget(), f->botao);

    // The descendant keeps Enter where it says so.
    f->guardaEnter = f->edits[1];
    f->edits[1]->setFocus();
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->edits[1]);
}

TEST_F(FrmModeloTest, SoOEditComFocoFicaAmarelo)
{
    Descendente *f = mostrar();
    const QList<QWidget *> campos{f->edits[0], f->edits[1], f->edits[2], f->spin};
    f->edits[0]->setFocus();
    // At each step only the focused field has a yellow base and the others are white; Tab then
    // moves on, so after four steps focus is on the button.
    for (int passo = 0; passo < 4; ++passo) {
        for (QWidget *w : campos) {
            const QColor esperado = w == campos[passo] ? Qt::yellow : Qt::white;
            EXPECT_EQ(w->palette().color(QPalette::Base), esperado) << "passo " << passo;
        }
        tecla(Qt::Key_Tab);
    }
    // Entering from the button side still paints: the spin box goes white.
    EXPECT_EQ(QApplication::focusWidget(), f->botao);
    f->edits[2]->setFocus();
    EXPECT_EQ(f->edits[2]->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(f->spin->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(FrmModeloTest, QueriesDespreparadasNaCriacaoEFormatadas)
{
    // Every query, the descendant's included, is marked prepared before FormCreate, so the loop
    // below shows that creation unprepares all three.
    Descendente *f = criar([](Descendente &d) {
        for (Query *q : d.queries())
            q->setPrepared(true);
    });
    EXPECT_EQ(f->queries().size(), 3);
    for (Query *q : f->queries())
        EXPECT_FALSE(q->prepared());

    // The display formats reach the descendant's own query.
    f->qryItens.add(QStringLiteral("select 1.5 as v"));
    f->qryItens.open();
    // With FormatoMoeda set to ##,##0.00, FormataNumeroQuery gives the float column v the format
    // ,0.00;-,0.00, and FormataNumeroTable then replaces it with 0.00.
    FormatoMoeda = QStringLiteral("##,##0.00");
    f->FormataNumeroQuery();
    EXPECT_EQ(f->qryItens.displayFormatOf("v"), ",0.00;-,0.00");
    f->FormataNumeroTable();
    EXPECT_EQ(f->qryItens.displayFormatOf("v"), "0.00");
}

// Every road out of the form closes its queries and destroys it.
TEST_F(FrmModeloTest, FecharFechaAsQueriesEDestroiOForm)
{
    const struct {
        const char *nome;
        std::function<void(Descendente &)> fechar;
    } casos[] = {
        {"Escape", [](Descendente &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close", [](Descendente &d) { d.close(); }},
        {"accept", [](Descendente &d) { d.accept(); }},
        {"close escondido",
         [](Descendente &d) {
             d.hide();
             d.close();
         }},
    };
    // Each case shows a fresh form and reassigns m_form; the previous form is gone by the end of
    // the last iteration's flush.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Descendente *f = mostrar();
        f->edits[0]->setFocus();
        for (Query *q : {&f->qryEu(), &f->qryItens}) {
            q->add(QStringLiteral("select 1 as um"));
            q->open();
        }
        // These queries are members of the form, so the pointers stay valid only until the
        // deferred delete below runs.
        Query *qryEu = &f->qryEu();
        Query *qryItens = &f->qryItens;
        c.fechar(*f);
        EXPECT_FALSE(f->isVisible());
        // Destroyed only once the close has been handled.
        ASSERT_FALSE(m_form.isNull());
        EXPECT_FALSE(qryEu->active());
        EXPECT_FALSE(qryItens->active());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m_form.isNull());
    }
}

TEST_F(FrmModeloTest, CriadorPodeDestruirLogoAposOExec)
{
    Descendente *f = criar();
    // The timer fires inside exec's event loop and rejects the form. The caller then deletes it as
    // soon as exec returns, and the later flush must leave m_form null.
    QTimer::singleShot(0, f, [f] { f->reject(); });
    EXPECT_EQ(f->exec(), QDialog::Rejected);
    delete f;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_form.isNull());
}

TEST_F(FrmModeloTest, ApagaSoArquivosSoltosQuandoOServidorELocalhost)
{
    struct Caso {
        const char *conteudo;
        bool apaga;
    };
    const Caso casos[] = {
        {"localhost", true},      {"localhost\r\n10.0.0.1\r\n", true},
        {"LOCALHOST\n", false},   {"localhost \n", true},
        {"127.0.0.1\n", false},   {"servidor-remoto\n", false},
        {"\xEF\xBB\xBF localhost\t\r\n", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.conteudo);
        QTemporaryDir pasta1, pasta2, fora;
        ASSERT_TRUE(pasta1.isValid() && pasta2.isValid() && fora.isValid());
        auto arquivo = [](const QString &path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        };
        // Each folder gets a plain file, a hidden file, and a nested subfolder holding a file.
        for (const QTemporaryDir *p : {&pasta1, &pasta2}) {
            QDir d(p->path());
            arquivo(d.filePath("a.tmp"));
            arquivo(d.filePath(".oculto"));
            ASSERT_TRUE(d.mkpath("sub/neta"));
            arquivo(d.filePath("sub/dentro.tmp"));
        }
        arquivo(fora.filePath("alvo.txt"));
        // Links in pasta1 to a file and to a folder outside it; the purge may remove the links,
        // but alvo.txt must survive.
        ASSERT_TRUE(QFile::link(fora.filePath("alvo.txt"), pasta1.filePath("ligacao")));
        ASSERT_TRUE(QFile::link(fora.path(), pasta1.filePath("ligacao-pasta")));
        // The first folder does not exist; the empty dialog list shows it is skipped without a
        // message.
        m_settings.purgeFolders = {pasta1.filePath("nao-existe"), pasta1.path(), pasta2.path()};

        const QByteArray conteudo(c.conteudo);
        test::RecordingDialogs dialogos;
        {
            // The purge runs during creation, so sys.txt can go at the end of this block, before
            // the form is deleted.
            SysTxt sys(&conteudo);
            criar();
        }
        delete m_form;
        EXPECT_TRUE(dialogos.entries.isEmpty());

        const auto todos = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const QStringList restam1 = QDir(pasta1.path()).entryList(todos, QDir::Name);
        const QStringList restam2 = QDir(pasta2.path()).entryList(todos, QDir::Name);
        // When it applies, every top-level entry except the subfolder goes, hidden files and links
        // included. Subfolders and their contents are never touched.
        if (c.apaga) {
            EXPECT_EQ(restam1, QStringList({"sub"}));
            EXPECT_EQ(restam2, QStringList({"sub"}));
        } else {
            EXPECT_EQ(restam1, QStringList({".oculto", "a.tmp", "ligacao", "ligacao-pasta", "sub"}));
            EXPECT_EQ(restam2, QStringList({".oculto", "a.tmp", "sub"}));
        }
        EXPECT_TRUE(QFileInfo::exists(pasta1.filePath("sub/dentro.tmp")));
        EXPECT_TRUE(QFileInfo::exists(pasta2.filePath("sub/neta")));
        EXPECT_TRUE(QFileInfo::exists(fora.filePath("alvo.txt")));
    }
}

TEST_F(FrmModeloTest, SysTxtIlegivelAvisaEInterrompeOSetup)
{
    QTemporaryDir pasta;
    {
        QFile f(pasta.filePath("a.tmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    m_settings.purgeFolders = {pasta.path()};
    traco = QStringLiteral("anterior");
    test::RecordingDialogs dialogos;
    Descendente *f = nullptr;
    {
        // With a folder at the sys.txt path, reading it fails.
        SysTxt sys(nullptr);
        f = criar([](Descendente &d) { d.qryEu().setPrepared(true); });
    }
    // One error dialog naming sys.txt, and setup stops there. traco keeps its old value, qryEu
    // stays prepared and nothing is purged, yet TracoMaior is already 133 dashes rather than the
    // 136 of a full run.
    ASSERT_EQ(dialogos.entries.size(), 1);
    EXPECT_EQ(dialogos.entries[0].icon, MsgIcon::Error);
    EXPECT_TRUE(dialogos.entries[0].text.contains("sys.txt"));
    EXPECT_EQ(TracoMaior, QString(133, '-'));
    EXPECT_EQ(traco, "anterior");
    EXPECT_TRUE(f->qryEu().prepared());
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath("a.tmp")));
    // The steps before the file still ran.
    EXPECT_EQ(floatToStr(1234.5L), "1234,5");
    EXPECT_EQ(f->size(), QSize(613, 432));
}

TEST_F(FrmModeloTest, FreeMemAndNilLiberaUmaVez)
{
    void *p = std::malloc(64);
    // The first call frees and nulls the pointer; the second gets null and must leave it null.
    TfrmModelo::FreeMemAndNil(p, 64);
    EXPECT_EQ(p, nullptr);
    TfrmModelo::FreeMemAndNil(p, 64);
    EXPECT_EQ(p, nullptr);
}

TEST_F(FrmModeloTest, MoedaLigaOTipoComoParametro)
{
    // XQ's type holds a single quote, written doubled in this SQL literal.
    exec("insert into cadmoeda (codmoeda, tipo) values ('BRL', 'REAL'), ('USD', 'DOLAR'), ('XQ', 'D''AGUA')");
    Descendente *f = criar();
    const struct {
        const char *tipo;
        const char *codigo;
    } casos[] = {
        {"REAL", "BRL"}, {"DOLAR", "USD"}, {"D'AGUA", "XQ"}, {"DOLAR'", ""}, {"' or '1'='1", ""}, {"", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(f->moeda(QString::fromUtf8(c.tipo)), QString::fromUtf8(c.codigo));
        // The lookup leaves qryEu open after each call.
        EXPECT_TRUE(f->qryEu().active());
    }
}

} // namespace

#include "test_frmmodelo.moc"

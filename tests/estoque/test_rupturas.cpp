/*
 * Checks the stockout summary. It seeds clients, products and stockout rows, then checks that
 * Rupturas::agrupar totals quantity, value and row count per product, client, operator or day
 * within a period, with the largest value first, and that it never writes to the tables. It then
 * checks that FrmRupturas loads the grid, writes the totals line, exports CSV and PDF, suggests
 * file names and resets column widths. The last tests cover the keyboard behaviour and the width
 * of the two date fields. DbTest supplies conn(), exec() and checksums().
 */
#include "app/faltas.h"
#include "app/ui/faltageral.h"
#include "app/ui/rupturas.h"
#include "core/errors.h"
#include "core/formatsettings.h"
#include "estoque/rupturas.h"
#include "support/dbfixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace ravelo;
using ravelo::test::DbTest;
using Por = Rupturas::Agrupamento;

namespace {

class RupturasTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO cadcliente (codcli, cliente) VALUES (1, 'JOSÉ'), (2, 'MARIA; \"M\"')");
        // Product 30 has no cadprod row, so its grouped line carries an empty name.
        exec(
            "INSERT INTO cadprod (codprod, descricao, qtestoque) VALUES (10, 'ARROZ', 0), (20, 'FEIJÃO', 0)");
        // Value = Qt x VLUNIT; one row outside the period, one without a unit
        // value; operator 7 was renamed from 'ANA P' to 'ANA'.
        exec("INSERT INTO ruptura (CodFilial, CodProd, CodCli, Qt, Data, Hora, CodUsur, Usuario, NumPed, "
             "VLUNIT) "
             "VALUES (1, 10, 1, 2, '2026-03-01', '08:00:00', 7, 'ANA P', 100, 5),"
             " (1, 20, 1, 1.5, '2026-03-01', '09:00:00', 8, 'BIA', 101, 10),"
             " (1, 20, 2, 3, '2026-03-02', '10:00:00', 7, 'ANA', 102, 10),"
             " (1, 10, 2, 1, '2026-03-02', '10:00:00', 8, 'BIA', 102, NULL),"
             " (1, 30, 2, 4, '2026-03-02', '11:00:00', 7, 'ANA', 103, 0.5),"
             " (1, 10, 1, 100, '2026-04-01', '08:00:00', 7, 'ANA', 104, 5)");
    }
};

TEST_F(RupturasTest, GroupsByEachKeyLargestValueFirstWithinThePeriod)
{
    // Checksums taken before and compared after the loop prove that grouping only reads the three
    // tables.
    const QString antes = checksums("ruptura, cadprod, cadcliente");
    const struct {
        Por por;
        QStringList linhas; // key|name|quantity|value|rows
    } cases[] = {
        {Por::Produto, {"20|FEIJÃO|4.5|45|2", "10|ARROZ|3|10|2", "30||4|2|1"}},
        {Por::Cliente, {"2|MARIA; \"M\"|8|32|3", "1|JOSÉ|3.5|25|2"}},
        {Por::Operador, {"7|ANA|9|42|3", "8|BIA|2.5|15|2"}}, // one row per code, its latest name
        {Por::Dia, {"02/03/2026||8|32|3", "01/03/2026||3.5|25|2"}},
    };
    Rupturas r(conn());
    for (const auto &c : cases) {
        QStringList got;
        for (const Rupturas::Linha &l : r.agrupar(QDate(2026, 3, 1), QDate(2026, 3, 31), c.por))
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(l.chave, l.descricao, QString::number(l.quantidade), QString::number(l.valor))
                       .arg(l.cortes);
        // The grouping's title is printed with a failure so the failing case can be told apart.
        EXPECT_EQ(got, c.linhas) << Rupturas::titulo(c.por).toStdString();
    }
    // A period with no rows gives an empty list rather than an error.
    EXPECT_TRUE(r.agrupar(QDate(2026, 5, 1), QDate(2026, 5, 31), Por::Produto).isEmpty());
    EXPECT_EQ(checksums("ruptura, cadprod, cadcliente"), antes);
}

TEST_F(RupturasTest, ViewExportsCsvAsTheShortfallViewDoesAndPdf)
{
    // Switches the global number formats to a comma decimal separator, which the "32,00" and
    // "11,5" below depend on. resetFormatSettings restores them at the end.
    applyShopFormats();
    FrmRupturas view(conn());
    view.setPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
    view.setAgrupamento(Por::Cliente);
    view.carregar();
    ASSERT_EQ(view.grid()->rowCount(), 2);
    EXPECT_EQ(view.grid()->horizontalHeaderItem(1)->text(), "CLIENTE");
    EXPECT_EQ(view.grid()->item(0, 3)->text(), "32,00");
    // The totals add up the two client lines: quantity 8 + 3.5 = 11.5 and value 32 + 25 = 57.
    EXPECT_EQ(view.total()->text(), "2 linha(s); quantidade cortada 11,5; valor perdido 57,00.");
    QTemporaryDir dir;
    view.exportarCsv(dir.filePath("r.csv"));
    QFile csv(dir.filePath("r.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The CSV opens with a UTF-8 byte order mark, uses ';' and CRLF, and prints values without
    // forced decimals ("32", "3,5"). The client name holding ';' and '"' is quoted, with its
    // quotes doubled.
    EXPECT_EQ(csv.readAll(), QByteArray("\xEF\xBB\xBF"
                                        "CÓDIGO;CLIENTE;QUANTIDADE;VALOR;CORTES\r\n"
                                        "2;\"MARIA; \"\"M\"\"\";8;32;3\r\n"
                                        "1;JOSÉ;3,5;25;2\r\n"));
    // Dates changed without searching again, or refused: the exports still
    // name the period the rows are of.
    view.setPeriodo(QDate(2026, 4, 2), QDate(2026, 4, 1));
    // A start date after the end date makes carregar throw and leaves the last loaded rows in
    // place.
    EXPECT_THROW(view.carregar(), RaveloError);
    view.exportarPdf(dir.filePath("r.pdf"));
    QProcess texto;
    texto.start("pdftotext", {dir.filePath("r.pdf"), "-"});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains("de 01/03/2026 até 31/03/2026")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("MARIA")) << pdf.toStdString();
    // The suggested name embeds the period of the loaded rows in ISO form, not the refused dates
    // now in the fields.
    EXPECT_TRUE(view.nomeSugerido("pdf").endsWith("/rupturas-2026-03-01-a-2026-03-31.pdf"))
        << view.nomeSugerido("pdf").toStdString();
    // Both views suggest the same folder, which is not the working directory. The shortfall view's
    // name carries today's date.
    EXPECT_EQ(QFileInfo(view.nomeSugerido("csv")).absolutePath(),
              QFileInfo(FrmFaltaGeral::nomeSugerido("csv")).absolutePath());
    EXPECT_NE(QFileInfo(view.nomeSugerido("csv")).absolutePath(), QDir::currentPath());
    EXPECT_EQ(QFileInfo(FrmFaltaGeral::nomeSugerido("csv")).fileName(),
              "faltas-" + QDate::currentDate().toString(Qt::ISODate) + ".csv");

    // Each grouping's columns start at their own widths.
    view.setPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
    view.setAgrupamento(Por::Produto);
    view.carregar();
    // Widening column 0 under one grouping must not carry over once another grouping is loaded.
    view.grid()->setColumnWidth(0, 400);
    view.setAgrupamento(Por::Dia);
    view.carregar();
    EXPECT_EQ(view.grid()->columnWidth(0), view.grid()->horizontalHeader()->defaultSectionSize());
    resetFormatSettings();
}

// The period's fields by keyboard: Tab leaves a field at once, and an arrow
// moves the day that is marked on the way in, never the year unseen.
TEST_F(RupturasTest, DateFieldsTakeOneTabAndArrowsMoveTheMarkedDay)
{
    FrmRupturas view(conn());
    view.setPeriodo(QDate(2026, 3, 10), QDate(2026, 3, 31));
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const auto campos = view.findChildren<QDateEdit *>();
    ASSERT_EQ(campos.size(), 2);
    // findChildren gives no fixed order, so the "De" field is found by the date it was given.
    QDateEdit *de = campos.at(0)->date() == QDate(2026, 3, 10) ? campos.at(0) : campos.at(1);
    QDateEdit *ate = de == campos.at(0) ? campos.at(1) : campos.at(0);
    // A backtab focus is the entry that used to mark the year section. Key_Down must then take the
    // day from 10 to 9.
    de->setFocus(Qt::BacktabFocusReason); // coming back with Shift+Tab marked the year
    QTest::qWait(20);
    QTest::keyClick(de, Qt::Key_Down);
    EXPECT_EQ(de->date(), QDate(2026, 3, 9));
    // A single Tab must move focus from "De" to "até", and a second Tab must leave "até".
    QTest::keyClick(de, Qt::Key_Tab);
    EXPECT_TRUE(ate->hasFocus()); // one Tab from "De" to "até"
    QTest::keyClick(ate, Qt::Key_Tab);
    EXPECT_FALSE(ate->hasFocus());
}

// A style whose size hint leaves out the calendar button, as Windows' did
// under Wine.
class SemBotao final : public QProxyStyle {
public:
    // Built on the Windows style, so the only difference is the size hint below.
    SemBotao() : QProxyStyle(QStringLiteral("Windows")) {}
    QSize sizeFromContents(ContentsType tipo, const QStyleOption *opcao, const QSize &tamanho,
                           const QWidget *w) const override
    {
        // Spin boxes and combo boxes get back just their contents' size, with no room added for
        // frame or buttons.
        return tipo == CT_ComboBox || tipo == CT_SpinBox
                   ? tamanho
                   : QProxyStyle::sizeFromContents(tipo, opcao, tamanho, w);
    }
};

// The period's fields show a whole date in every style and in a font larger
// than the designed one (Wine's cut the year's last digit).
TEST_F(RupturasTest, DateFieldsShowTheWholeDate)
{
    // The global style and font are saved here and restored after the loops, because every case
    // below replaces both for the whole application.
    const QString estiloAntes = QApplication::style()->name();
    const QFont fonteAntes = QApplication::font();
    for (const char *estilo : {"Fusion", "Windows", "sem botão"})
        for (int pontos : {9, 13}) {
            // QApplication takes ownership of each new style, and the previous one is deleted.
            QApplication::setStyle(QLatin1String(estilo) == QLatin1String("sem botão")
                                       ? new SemBotao
                                       : QStyleFactory::create(QLatin1String(estilo)));
            QFont f = fonteAntes;
            f.setPointSize(pontos);
            QApplication::setFont(f);
            FrmRupturas view(conn());
            // A late-December date pair gives two-digit days and months, the widest text these
            // fields show.
            view.setPeriodo(QDate(2026, 12, 28), QDate(2026, 12, 31));
            view.show();
            QApplication::processEvents();
            const auto campos = view.findChildren<QDateEdit *>();
            ASSERT_EQ(campos.size(), 2);
            for (QDateEdit *d : campos) {
                const QLineEdit *texto = d->findChild<QLineEdit *>();
                ASSERT_TRUE(texto);
                // The 4 pixels leave a margin, so a date that only just fits still counts as cut.
                EXPECT_GE(texto->contentsRect().width() - 4,
                          texto->fontMetrics().horizontalAdvance(d->text()))
                    << estilo << " " << pontos << "pt: " << d->text().toStdString();
            }
        }
    QApplication::setStyle(estiloAntes);
    QApplication::setFont(fonteAntes);
}

} // namespace

#pragma once

#include "db/connection.h"
#include "db/connectionsettings.h"
#include "db/query.h"
#include "ui/janelaprincipal.h"

#include <QMainWindow>

#include <memory>

class QLineEdit;
class QPushButton;
class QTableView;

namespace ravelo {

class QueryTableModel;
class ListaFaltasModel;
class ListaFiltro;
class FaltasEmSegundoPlano;

// The main window: owns the one connection, the pending-order list and the
// queries the order cut and the report use.
class TvuzOduver : public QMainWindow, public JanelaPrincipal {
    Q_OBJECT
public:
    explicit TvuzOduver(AppSettings settings, QWidget *parent = nullptr);
    // With a connection made elsewhere (tests): no sys.txt lookup.
    TvuzOduver(AppSettings settings, std::unique_ptr<Connection> connection, QWidget *parent = nullptr);
    ~TvuzOduver() override;

    // Shared components other forms reach through vuzOduver.
    Connection &UniConnection1() override { return *m_connection; }
    Query &qryLista() { return *m_qryLista; }
    Query &qryVer() { return *m_qryVer; }
    QPushButton *btnPesquisar() const { return m_btnPesquisar; }
    QPushButton *btnLogoff() const { return m_btnLogoff; }
    QTableView *DBGrid1() const { return m_grid; }
    const AppSettings &settings() const override { return m_settings; }

    QString qryListanumped() const override;
    QString qryListaCampo(const QString &field) const override;
    bool locateNumped(const QString &numped) override;
    void pesquisarNovamente() override;
    void logadoComo(const QString &login) override;
    void trazerParaFrente() override;

    // The order the grid shows as current is the one every action takes; with
    // none (empty list, a filter that hides all) says so and gives false.
    bool pedidoVisivel();
    static inline const QString msgListaVazia = QStringLiteral("Nenhum pedido pendente.");
    static inline const QString msgNenhumPedido =
        QStringLiteral("Nenhum pedido escolhido na lista.\rEscolha um pedido e tente de novo.");
    static inline const QString msgFiltroVazio =
        QStringLiteral("O filtro não mostra nenhum pedido.\rLimpe o filtro (Ctrl+F) e escolha um pedido.");

    void FormCreate();
    void btnPesquisarClick();
    void btnLogoffClick();
    void DBGrid1DblClick();
    // The stock shortage report of order NumPed, headed by the list's current order.
    void RelatorioSemEstoque(const QString &NumPed) override;
    QPushButton *btnFaltaEstoque() const { return m_btnFaltaEstoque; }
    // Products short across all pending orders; an order chosen there is opened.
    void btnFaltaGeralClick();
    QPushButton *btnFaltaGeral() const { return m_btnFaltaGeral; }
    // The stock shared over the orders the list shows, oldest first, or in the
    // order shown when the operator sorted the list.
    void btnDistribuirClick();
    QPushButton *btnDistribuir() const { return m_btnDistribuir; }
    // Lost sales: the cuts recorded over a period, grouped.
    void btnRupturasClick();
    QPushButton *btnRupturas() const { return m_btnRupturas; }
    // Orders the grid shows, top to bottom: number and customer.
    QVector<QPair<qint64, QString>> pedidosMostrados() const;
    // The same in the order they take the stock, and that order in words.
    QVector<QPair<qint64, QString>> pedidosPorPrioridade(QString &prioridade) const;
    QLineEdit *edtFiltro() const { return m_edtFiltro; }
    ListaFaltasModel *faltasModel() const { return m_faltasModel; }
    // FALTAS follow the list: counted apart after each search, empty until then.
    FaltasEmSegundoPlano *faltasEmSegundoPlano() const { return m_faltasAsync; }
    // What the empty grid says: no pending order, none matching the filter, or
    // that the list could not be read.
    QString avisoDaLista() const;
    // Waits, running the event loop, for the FALTAS of the latest search; false on time-out.
    bool aguardarFaltas(int msecs = 10000);
    // Runs before each connect: the host comes from sys.txt.
    void UniConnection1BeforeConnect(Connection &conn);

    // Shows a login window modally; false when it was cancelled or refused.
    bool showLogin();

signals:
    // The FALTAS of the latest search are in the list.
    void faltasProntas();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();
    // Makes source row `row` of the list current in the grid (the first shown row when -1).
    void selecionarLinha(int row);
    void restaurarLayout();
    void salvarLayout() const;
    TvuzOduver(AppSettings settings, std::unique_ptr<Connection> connection, bool lookupSysTxt,
               QWidget *parent);
    void buildUi();

    AppSettings m_settings;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Query> m_qryParamentro;
    std::unique_ptr<Query> m_qryLista;
    std::unique_ptr<Query> m_qryVer;
    QueryTableModel *m_dscLista = nullptr;
    QPushButton *m_btnPesquisar = nullptr;
    QPushButton *m_btnLogoff = nullptr;
    QPushButton *m_btnFaltaEstoque = nullptr;
    QTableView *m_grid = nullptr;
    ListaFaltasModel *m_faltasModel = nullptr;
    FaltasEmSegundoPlano *m_faltasAsync = nullptr;
    ListaFiltro *m_filtro = nullptr;
    QLineEdit *m_edtFiltro = nullptr;
    QPushButton *m_btnFaltaGeral = nullptr;
    QPushButton *m_btnDistribuir = nullptr;
    QPushButton *m_btnRupturas = nullptr;
    bool m_layoutDoUsuario = false;
    bool m_listaFalhou = false;
    QByteArray m_layoutPadrao;
    QString m_login;
};

// The main window, from its creation to the end of the process.
extern TvuzOduver *vuzOduver;

} // namespace ravelo

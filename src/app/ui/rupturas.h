#pragma once

#include "estoque/rupturas.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace ravelo {

class Connection;

// Lost sales: the cuts recorded over a period, grouped by product, customer,
// operator or day, largest value first; to CSV or PDF. Writes nothing.
class FrmRupturas final : public QDialog {
    Q_OBJECT
public:
    explicit FrmRupturas(Connection &conn, QWidget *parent = nullptr);

    void setPeriodo(const QDate &de, const QDate &ate);
    void setAgrupamento(Rupturas::Agrupamento por);
    // Reads the figures for the period and grouping on screen.
    void carregar();
    const QVector<Rupturas::Linha> &linhas() const { return m_linhas; }

    void exportarCsv(const QString &path);
    void exportarPdf(const QString &path);
    // The name an export is offered under: what and which period, in the documents folder.
    QString nomeSugerido(const QString &extensao) const;

    QTableWidget *grid() const { return m_grid; }
    QComboBox *cmbAgrupar() const { return m_agrupar; }
    QLabel *total() const { return m_total; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Rupturas::Agrupamento agrupamento() const;
    QString htmlRelatorio() const;

    Rupturas m_rupturas;
    QVector<Rupturas::Linha> m_linhas;
    // What the grid shows: the grouping and the period it was read for.
    Rupturas::Agrupamento m_mostrado = Rupturas::Agrupamento::Produto;
    QDate m_deMostrado, m_ateMostrado;
    QDateEdit *m_de = nullptr;
    QDateEdit *m_ate = nullptr;
    QComboBox *m_agrupar = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_total = nullptr;
};

} // namespace ravelo

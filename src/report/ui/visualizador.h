#pragma once

#include "modelo/componentes.h"
#include "report/rdprint.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace ravelo::report {

class FolhasWidget;

// The report's preview: white pages at 100 %, painted as they come into
// view. Prints (after the printer dialog), saves and loads, searches,
// exports a PDF and mails it.
class TfrmVisualizador : public QDialog {
    Q_OBJECT
public:
    TfrmVisualizador(QVector<Pagina> paginas, Configuracao cfg, MailSettings mail, QWidget *parent = nullptr);

    // The order the report is about: in the suggested file names and the mail's subject.
    void setPedido(const QString &numped);
    // Documents folder and a name that carries the order number.
    QString nomeSugerido(const QString &ext) const;
    QString assunto() const;

    const QVector<Pagina> &paginas() const { return m_paginas; }
    int paginaAtual() const { return m_pagina; }
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    void irParaPagina(int indice);

    // The actions behind the buttons, with their inputs given.
    void imprimir(QPrinter &printer);
    void gravar(const QString &arquivo);
    void ler(const QString &arquivo);
    void exportarPdf(const QString &arquivo);
    void enviarEmail(const QString &destinatario);
    // Next text that holds the term after the last hit (accents and letter
    // case ignored); false when there is none.
    bool procurar(const QString &termo);
    // Page and index of the last hit; -1 when none.
    int paginaDoAchado() const { return m_achadoPagina; }
    // The page whose text is marked as found; -1 when none is.
    int paginaDestacada() const;
    int trechoDoAchado() const { return m_achadoTrecho; }

    QPushButton *btnImprimir() const { return m_btnImprimir; }
    QPushButton *btnGravar() const { return m_btnGravar; }
    QPushButton *btnLer() const { return m_btnLer; }
    QPushButton *btnProcurar() const { return m_btnProcurar; }
    QPushButton *btnPDF() const { return m_btnPdf; }
    QPushButton *btnEMAIL() const { return m_btnEmail; }
    QLineEdit *edtProcurar() const { return m_edtProcurar; }
    QScrollArea *area() const { return m_area; }
    // Pages painted so far (they are painted only when in view).
    qint64 paginasPintadas() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // PgDn, PgUp, Home, End (with or without Ctrl) move between pages.
    bool teclaDePagina(QKeyEvent *event);
    void btnImprimirClick();
    void btnGravarClick();
    void btnLerClick();
    void btnProcurarClick();
    void btnPDFClick();
    void btnEMAILClick();
    void atualizaPagina();
    void paginasMudaram();

    QVector<Pagina> m_paginas;
    Configuracao m_cfg;
    MailSettings m_mail;
    QString m_numped;
    int m_pagina = 0;
    int m_zoom = 100;
    int m_achadoPagina = -1;
    int m_achadoTrecho = -1;
    QString m_termo;
    FolhasWidget *m_folhas = nullptr;
    QScrollArea *m_area = nullptr;
    QLabel *m_lblPagina = nullptr;
    QComboBox *m_cbZoom = nullptr;
    QLineEdit *m_edtProcurar = nullptr;
    QPushButton *m_btnImprimir = nullptr;
    QPushButton *m_btnGravar = nullptr;
    QPushButton *m_btnLer = nullptr;
    QPushButton *m_btnProcurar = nullptr;
    QPushButton *m_btnPdf = nullptr;
    QPushButton *m_btnEmail = nullptr;
};

} // namespace ravelo::report

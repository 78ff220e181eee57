#pragma once

#include "core/datetime.h"
#include "core/numbertext.h"
#include "db/connectionsettings.h"
#include "db/query.h"
#include "modelo/componentes.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVariant>

class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QStatusBar;

namespace ravelo {

class Connection;
class KeyPreview;

// A fixed list of icons of one size; buttons take their pictures by index.
class IconList {
public:
    IconList(QSize size, QList<QIcon> icons) : m_size(size), m_icons(std::move(icons)) {}
    QSize size() const { return m_size; }
    int count() const { return int(m_icons.size()); }
    // An empty icon for an index outside the list.
    QIcon icon(int index) const;
    QPixmap pixmap(int index) const;

private:
    QSize m_size;
    QList<QIcon> m_icons;
};

// Base of the working forms: a button panel on top, a client panel, a
// five-panel status bar, two icon lists, two queries on the main connection,
// mail and FTP settings, and the helpers every form shares.
//
// A base constructor runs before the descendant's widgets exist, so the
// descendant builds its widgets, sets its designed size with setClientSize()
// and then calls FormCreate() itself, last thing in its own constructor.
//
// Closing the form by any route closes its queries and schedules its deletion,
// so create it with new. The creator may still delete it right after exec()
// returns: the pending deletion goes with the object.
class TfrmModelo : public QDialog {
    Q_OBJECT
public:
    TfrmModelo(Connection &conn, const AppSettings &settings, QWidget *parent = nullptr);
    ~TfrmModelo() override;

    // Frame.
    QFrame *Panel1() const { return m_panel1; }
    QFrame *Panel2() const { return m_panel2; }
    QStatusBar *pstatus() const { return m_pstatus; }
    // One of the five status panels, 0 to 4.
    QLabel *pstatusPanel(int index) const;
    const IconList &Imagens() const { return m_imagens; }       // 32 x 32
    const IconList &ImagensHot() const { return m_imagensHot; } // 16 x 16, same indexes
    Query &qryEu() { return m_qryEu; }
    Query &qryRotina() { return m_qryRotina; }
    MailSettings &EnviarMail() { return m_enviarMail; }
    FtpSettings &IdFTP() { return m_idFtp; }
    Connection &connection() const { return m_conn; }
    const AppSettings &appSettings() const { return m_settings; }

    // Sees every key pressed in the form before the focused control; true takes
    // the key. None is taken here.
    virtual bool FormKeyDown(int key);

    // Every query of the form; descendants add theirs.
    virtual QList<Query *> queries();
    // The form's tables; none in the base.
    virtual QList<Query *> tables();

    // Form services.
    void ModeloImpressora();
    void ConfiguraEmail();
    QString ExtractWindowsDir() const;
    void Pinta();
    void FechaQuery();
    void FechaTables();
    // Frees a block from std::malloc once and empties the pointer; size is unused.
    static void FreeMemAndNil(void *&p, int size);

    // Text and number helpers.
    QString SoNumeros(const QString &Texto) const;
    QString TrocaVirgula(const QString &str) const;
    QString lpad(const QString &str, qint32 tamano, const QString &caracter) const;
    // Leaves qryEu open on cadmoeda.
    QString moeda(const QString &moeda);
    QString MySqlDate(const QString &data1) const;
    void PontoDecimal(QChar &Key, const QString &cValor) const;
    void PontoInteiro(QChar &Key, const QString &cValor) const;
    QString RemoveZeros(const QString &S) const;
    QString RetiraMarcas(const QString &StrTxt) const;
    QString RetiraAcentuacao(const QString &str) const;
    QString RetiraPonto(const QString &v) const;
    bool ENumero(const QVariant &cCampo) const;

    // Rounding.
    double Arredondar(double value, int casas) const;
    QString ArredondarVendaMeia(const QString &value) const;

    // Dates and times.
    TDateTime AdicionaDia(TDateTime DT, Extended Ds) const;
    TDateTime AdicionaHora(TDateTime DT, Extended Hrs) const;
    TDateTime AdicionaMinuto(TDateTime DT, Extended Mnts) const;
    TDateTime UltimoDiaMes(TDateTime Mdt) const;
    QString DifHora(const QString &Inicio, const QString &Fim) const;
    int DifDateUtil(const QString &dataini, const QString &datafin) const;
    // Runs on qryEu; the caption shows the second holiday count.
    TDateTime DatafinalDiasUteis(TDateTime dataini, int dias_uteis);

    // Spanish number words and Brazilian documents.
    QString TraduzirEspanhol(const QString &Texto) const;
    QString LimpaCPF_CNPJ(const QString &str) const;
    bool ValidarChaveNFe(const QString &ChaveNFe) const;
    void BuscaCNPJReceitaWS(const QString &CNPJ, QString &RazaoSocial, QString &NomeFantasia,
                            QString &Endereco, QString &Numero, QString &Bairro, QString &Complemento,
                            QString &CEP) const;

    // Database repairs and display formats.
    void ConsertaCustos();
    void CorrigeUnidadeMedida();
    // On queries() and tables(), switched by the global FormatoMoeda.
    void FormataNumeroQuery();
    void FormataNumeroTable();
    void InsereReplica() const;

    // The machine's environment.
    void bloquearUSB();
    void desbloquearUSB();
    // APastaDoAtalho is not used: the shortcut goes to the desktop.
    void CriarAtalho(const QString &ANomeArquivo, const QString &AParametros, const QString &ADiretorioInicial,
                     const QString &ANomedoAtalho, const QString &APastaDoAtalho);
    void EscondeTaskBar(bool Visible);
    QString Func_getComputerName() const;
    QString SysUserName() const;
    QString SysTempDir() const;
    QString SysWinDir() const;
    // Maps drive T: to network/share of ravelo.ini; nothing when none is set.
    void MapearUnidadeRede();
    bool DetectarInternet() const;
    // Refuses a name or parameters over 1024 characters; result not reported.
    void ExecutePrograma(const QString &Nome, const QString &Parametros);
    void TrimAppMemorySize();
    void DeletaArqTemporarios();
    void ListarArquivos(const QString &Diretorio, bool Sub);
    void ShowFolder(const QString &strFolder);
    QString NumeroSerie(const QString &Unidade) const;

    // Remote files, with a progress window that can cancel.
    void BaixaUnico();
    void BaixarAquivo(const QString &Arquivo, const QString &Dest);
    bool DownloadFile(const QString &Source, const QString &Dest);

    // Printers (the process-wide selection; see modelo/ui/impressoras.h).
    QString GetDefaultPrinterName() const;
    QString ImpressoraPadrao() const;
    QString CorrentPrinter() const;
    void ImprimirMemo(const QPlainTextEdit &Memo) const;

public slots:
    void done(int r) override;

protected:
    // The set-up; the descendant calls it at the end of its constructor.
    void FormCreate();
    // Closes the queries and tables and schedules the deletion. An error while
    // closing leaves the form open.
    void FormClose();
    // Enter moves the focus on as Tab does, unless this says no (a grid that is
    // editing keeps its Enter).
    virtual bool enterMovesFocus(QWidget *focused) const;
    // The designed client size; the set-up adds 25 pixels to the height.
    void setClientSize(int width, int height);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Enter (main or keypad) moves the focus to the next control in tab order.
    void FormKeyPress(QWidget *receiver, QKeyEvent *event);
    QList<QWidget *> edits() const;
    QStringList purgeFolders() const;
    QString sysTxtPath() const;

    Connection &m_conn;
    AppSettings m_settings;
    QFrame *m_panel1 = nullptr;
    QFrame *m_panel2 = nullptr;
    QStatusBar *m_pstatus = nullptr;
    QList<QLabel *> m_pstatusPanels;
    IconList m_imagensHot;
    IconList m_imagens;
    FtpSettings m_idFtp;
    Query m_qryEu;
    Query m_qryRotina;
    MailSettings m_enviarMail;
    QObject *m_keyPreview = nullptr;
    bool m_enterMovedFocus = false;

    friend class KeyPreview;
};

} // namespace ravelo

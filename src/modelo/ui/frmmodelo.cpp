/*
 * Base dialog for the application's forms. The constructor builds a fixed-size window from a top
 * panel, a body panel and a five-panel status bar, makes two icon lists and two queries on the
 * shared connection, and installs an application-wide key filter. FormCreate then does the
 * environment set-up, binds the focus colouring to the edits present at that moment and writes the
 * shared rulers. Keys reach FormKeyDown and FormKeyPress through KeyPreview: Enter moves the
 * focus, and keyPressEvent swallows that same Enter. Every way of closing runs FormClose, which
 * closes the datasets and schedules the form's deletion; the remaining members forward to the
 * modelo helpers, passing m_qryEu where a query is needed.
 */
#include "modelo/ui/frmmodelo.h"
#include "modelo/ui/impressoras.h"

#include "core/errors.h"
#include "core/formatsettings.h"
#include "db/connection.h"
#include "modelo/arredondamento.h"
#include "modelo/datas.h"
#include "modelo/documentos.h"
#include "modelo/espanhol.h"
#include "modelo/manutencao.h"
#include "modelo/modelovalues.h"
#include "modelo/moeda.h"
#include "modelo/textohelpers.h"
#include "modelo/ambiente.h"
#include "ui/qtdialogs.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include <array>
#include <cstdlib>

namespace ravelo {

namespace {

// Fixed client size of the form before FormCreate adds kExtraHeight: 613 by 407, then 613 by 432.
constexpr int kClientWidth = 613;
constexpr int kClientHeight = 407;
constexpr int kExtraHeight = 25;
constexpr int kPanel1Height = 41;
constexpr int kStatusHeight = 19;
// Widths of the five status panels; together they come to 780 pixels, wider than the form. On a
// 613-pixel form the fifth panel, starting at 680, lies wholly past the edge, and the fourth,
// starting at 480, is cut.
constexpr std::array kStatusWidths{80, 150, 250, 200, 100};

// Pictures of the two icon lists, one per index in both sizes: save, exit, ok,
// cancel, search, list, new, open, delete, apply, reset, discard, yes, no,
// help, the four message icons, six arrows, first/previous/next/last, stop,
// computer, disk, network, folders, home, desktop, views, new folder, CD,
// file link, play.
constexpr std::array kPictures{
    QStyle::SP_DialogSaveButton,
    QStyle::SP_DialogCloseButton,
    QStyle::SP_DialogOkButton,
    QStyle::SP_DialogCancelButton,
    QStyle::SP_BrowserReload,
    QStyle::SP_FileDialogContentsView,
    QStyle::SP_FileIcon,
    QStyle::SP_DialogOpenButton,
    QStyle::SP_TrashIcon,
    QStyle::SP_DialogApplyButton,
    QStyle::SP_DialogResetButton,
    QStyle::SP_DialogDiscardButton,
    QStyle::SP_DialogYesButton,
    QStyle::SP_DialogNoButton,
    QStyle::SP_DialogHelpButton,
    QStyle::SP_MessageBoxInformation,
    QStyle::SP_MessageBoxWarning,
    QStyle::SP_MessageBoxCritical,
    QStyle::SP_MessageBoxQuestion,
    QStyle::SP_ArrowUp,
    QStyle::SP_ArrowDown,
    QStyle::SP_ArrowLeft,
    QStyle::SP_ArrowRight,
    QStyle::SP_ArrowBack,
    QStyle::SP_ArrowForward,
    QStyle::SP_MediaSkipBackward,
    QStyle::SP_MediaSeekBackward,
    QStyle::SP_MediaSeekForward,
    QStyle::SP_MediaSkipForward,
    QStyle::SP_BrowserStop,
    QStyle::SP_ComputerIcon,
    QStyle::SP_DriveHDIcon,
    QStyle::SP_DriveNetIcon,
    QStyle::SP_DirOpenIcon,
    QStyle::SP_DirClosedIcon,
    QStyle::SP_DirHomeIcon,
    QStyle::SP_DesktopIcon,
    QStyle::SP_FileDialogDetailedView,
    QStyle::SP_FileDialogInfoView,
    QStyle::SP_FileDialogNewFolder,
    QStyle::SP_DialogSaveAllButton,
    QStyle::SP_DialogRetryButton,
    QStyle::SP_RestoreDefaultsButton,
};
// IconList::icon looks pictures up by position, so inserting or reordering a picture shifts every
// later index in both lists.
static_assert(kPictures.size() == 43);

// The constructor builds this twice, at 16 and 32 pixels, from the current application style.
IconList makeIcons(int side)
{
    QList<QIcon> icons;
    const QStyle *style = QApplication::style();
    for (QStyle::StandardPixmap sp : kPictures) {
        QIcon icon = style->standardIcon(sp);
        // Some styles lack a picture; a button never goes blank.
        icons.append(icon.isNull() ? style->standardIcon(QStyle::SP_FileIcon) : icon);
    }
    return IconList(QSize(side, side), icons);
}

QFrame *makePanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return panel;
}

bool isPrinterComponent(const QObject *o)
{
    QString cls = QString::fromLatin1(o->metaObject()->className());
    // Drops any namespace qualifier: "ravelo::TRDprint" becomes "TRDprint". With no colon,
    // lastIndexOf gives -1 and the whole name is kept.
    cls = cls.mid(cls.lastIndexOf(QLatin1Char(':')) + 1);
    // The class name is compared without regard to case; the object name prefix is compared with
    // case.
    return cls.compare(QLatin1String("TRDprint"), Qt::CaseInsensitive) == 0 ||
           o->objectName().startsWith(QLatin1String("RDprint"));
}

// A line edit that belongs to another control (spin box, combo box, grid
// editor) is not one of the form's edits.
bool isOwnEdit(const QLineEdit *edit)
{
    // Walks every ancestor, not only the direct parent, so an editor placed in an item view's
    // viewport is still recognised.
    for (QWidget *p = edit->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p) ||
            qobject_cast<QAbstractItemView *>(p))
            return false;
    }
    return true;
}

void paintBase(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, color);
    w->setPalette(pal);
}

// Status panels side by side at their own widths; those past the right edge
// are cut off rather than squeezed.
class StatusStrip final : public QWidget {
public:
    explicit StatusStrip(QWidget *parent) : QWidget(parent)
    {
        // Ignored horizontally, so the panels' total width does not widen the status bar.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        int x = 0;
        // Each direct child is placed at the running x, at its own width and the strip's full
        // height: 0, 80, 230, 480 and 680 for the five status panels.
        for (QWidget *panel : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            panel->setGeometry(x, 0, panel->width(), height());
            x += panel->width();
        }
    }
};

QString ruler(QChar c, int n)
{
    return QString(n, c);
}

} // namespace

// Sees every key of the application before the focused control does and hands
// those of its form to FormKeyPress.
class KeyPreview final : public QObject {
public:
    // Parented to the form, so it is destroyed with the form, and Qt removes a destroyed object's
    // filter from the application.
    explicit KeyPreview(TfrmModelo *form) : QObject(form), m_form(form) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // Keys of other windows pass untouched, including those of dialogs opened from this form.
        if (w->window() != m_form)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // A key taken here goes no further, so it is seen once.
        if (m_form->FormKeyDown(key->key()))
            return true;
        // A key not taken by its receiver travels up to the parents: act once,
        // on the first delivery.
        QWidget *focus = QApplication::focusWidget();
        // With a focus widget, only the delivery to it counts; with none, only the delivery to the
        // form. Example: an Enter ignored by a line edit inside a group box reaches the group box
        // next, where w differs from focus, so nothing runs again.
        if (focus ? w != focus : w != m_form)
            return false;
        m_form->FormKeyPress(w, key);
        return false; // the key still reaches the control
    }

private:
    TfrmModelo *m_form;
};

QIcon IconList::icon(int index) const
{
    // An index outside the list gives a null icon.
    return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
}

QPixmap IconList::pixmap(int index) const
{
    // Exactly the list's size, the picture centred, as an image list holds it.
    QPixmap out(m_size);
    // Filled transparent first, so a null icon from a bad index yields an empty square of the
    // list's size.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    icon(index).paint(&painter, QRect(QPoint(0, 0), m_size));
    return out;
}

TfrmModelo::TfrmModelo(Connection &conn, const AppSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_conn(conn),
      m_settings(settings), m_imagensHot(makeIcons(16)), m_imagens(makeIcons(32)), m_qryEu(conn),
      m_qryRotina(conn)
{
    setObjectName(QStringLiteral("frmModelo"));
    setWindowTitle(QStringLiteral("frmModelo"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    setSizeGripEnabled(false);

    m_panel1 = makePanel(this, "Panel1");
    m_panel1->setFixedHeight(kPanel1Height);
    m_panel2 = makePanel(this, "Panel2");

    m_pstatus = new QStatusBar(this);
    m_pstatus->setObjectName(QStringLiteral("pstatus"));
    m_pstatus->setFixedHeight(kStatusHeight);
    m_pstatus->setSizeGripEnabled(false);
    auto *strip = new StatusStrip(m_pstatus);
    m_pstatus->addWidget(strip, 1);
    // One fixed-width sunken label per entry of kStatusWidths; pstatusPanel(index) returns them in
    // this order.
    for (int width : kStatusWidths) {
        auto *panel = new QLabel(strip);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panel->setFixedWidth(width);
        m_pstatusPanels.append(panel);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel1);
    layout->addWidget(m_panel2, 1);
    layout->addWidget(m_pstatus);

    // After this the user cannot resize the form; setClientSize keeps it fixed after each change.
    setClientSize(kClientWidth, kClientHeight);
    // From here on, every key press in the application passes through the filter before it reaches
    // its receiver.
    m_keyPreview = new KeyPreview(this);
}

TfrmModelo::~TfrmModelo() = default;

QLabel *TfrmModelo::pstatusPanel(int index) const
{
    // An index out of range gives nullptr through QList::value.
    return m_pstatusPanels.value(index);
}

void TfrmModelo::setClientSize(int width, int height)
{
    setFixedSize(width, height);
}

QList<Query *> TfrmModelo::queries()
{
    return {&m_qryEu, &m_qryRotina};
}

QList<Query *> TfrmModelo::tables()
{
    return {};
}

void TfrmModelo::FormCreate()
{
    ModeloImpressora();
    platform::disableWarningBeep();
    applyShopFormats();
    ConfiguraEmail();
    // A first ruler of 133. It becomes 136 only if FormCreate reaches its end, so a failed sys.txt
    // read leaves 133 and leaves traco and traco2 as they were.
    TracoMaior = ruler(QLatin1Char('-'), 133);
    // Adds 25 to the current height, so 407 becomes 432; calling FormCreate twice would add it
    // twice.
    setClientSize(width(), height() + kExtraHeight);

    const QString path = sysTxtPath();
    QString servidor;
    // Without sys.txt, servidor stays empty, so no folder is purged.
    if (QFileInfo::exists(path)) {
        try {
            servidor = readFirstLine(path);
        } catch (const RaveloError &e) {
            // The form still opens, without the rest of the set-up.
            reportError(e);
            return;
        }
    }

    // An exact, case-sensitive comparison with the first line of sys.txt.
    if (servidor == QLatin1String("localhost")) {
        for (const QString &folder : purgeFolders())
            platform::deletePlainFiles(folder);
    }

    // Everything from here on is skipped when the sys.txt read fails: the queries stay as they
    // were and no edit gets the focus colouring.
    for (Query *q : queries())
        q->setPrepared(false);

    // Only edits that exist now are bound; an edit created later gets no focus colouring from
    // eventFilter.
    for (QWidget *edit : edits())
        edit->installEventFilter(this);

    // Qt 6.4 has no process-wide setting for how soon a tooltip shows or how
    // long it stays, so only its colour follows.
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, Qt::yellow);
    QToolTip::setPalette(tip);

    applyShopFormats();
    traco = ruler(QLatin1Char('-'), 96);
    TracoMaior = ruler(QLatin1Char('-'), 136);
    traco2 = ruler(QLatin1Char('='), 96);
}

QString TfrmModelo::sysTxtPath() const
{
#ifdef Q_OS_WIN
    // The bkp folder at the root of the Windows drive, whatever drive that is.
    return locateSysTxt(platform::executableDir(), ExtractWindowsDir() + QStringLiteral("\\bkp\\sys.txt"));
#else
    return locateSysTxt(platform::executableDir());
#endif
}

QStringList TfrmModelo::purgeFolders() const
{
#ifdef Q_OS_WIN
    // Drive C whatever drive holds Windows.
    return {QStringLiteral("c:\\temp"), QStringLiteral("c:\\windows\\temp")};
#else
    // Elsewhere only what the deployment names.
    return m_settings.purgeFolders;
#endif
}

QList<QWidget *> TfrmModelo::edits() const
{
    QList<QWidget *> out;
    // Spin boxes are added whole; isOwnEdit excludes their inner line edits, as well as combo box
    // and grid editors.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (isOwnEdit(e))
            out.append(e);
    for (QAbstractSpinBox *s : findChildren<QAbstractSpinBox *>())
        out.append(s);
    return out;
}

void TfrmModelo::Pinta()
{
    // Repaints every edit on each call, so the edit that lost focus turns white as the new one
    // turns yellow.
    for (QWidget *w : edits())
        paintBase(w, w->hasFocus() ? QColor(Qt::yellow) : QColor(Qt::white));
}

bool TfrmModelo::eventFilter(QObject *watched, QEvent *event)
{
    // Only the edits bound by FormCreate carry this filter.
    if (event->type() == QEvent::FocusIn)
        Pinta();
    return QDialog::eventFilter(watched, event);
}

void TfrmModelo::FormKeyPress(QWidget *receiver, QKeyEvent *event)
{
    // Cleared on every key, so a stale flag from an earlier Enter cannot swallow a later one.
    m_enterMovedFocus = false;
    const auto key = event->key();
    const auto extra = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // Keypad and Shift are allowed, so Shift+Enter still moves forward, while Ctrl+Enter or
    // Alt+Enter is left to the control and the default button.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || extra != Qt::NoModifier)
        return;
    // The base version returns true for every receiver.
    if (!enterMovesFocus(receiver))
        return;
    focusNextChild();
    // keyPressEvent reads this when the same Enter, not taken by the control, reaches the dialog.
    m_enterMovedFocus = true;
}

bool TfrmModelo::FormKeyDown(int)
{
    // The base form takes no key, so every key goes on to FormKeyPress.
    return false;
}

bool TfrmModelo::enterMovesFocus(QWidget *) const
{
    return true;
}

void TfrmModelo::keyPressEvent(QKeyEvent *event)
{
    // Enter has already moved the focus; it must not also press a default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_enterMovedFocus) {
        m_enterMovedFocus = false;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmModelo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Moves the frame's centre onto the centre of the available area. With that centre at (960,
    // 520), the frame centre at (400, 300) and pos at (100, 100), the form moves to (660, 320).
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - frameGeometry().center() + pos());
}

void TfrmModelo::done(int r)
{
    // FormClose comes first, so the datasets are closed before the dialog result is delivered.
    FormClose();
    QDialog::done(r);
}

void TfrmModelo::closeEvent(QCloseEvent *event)
{
    // A visible dialog turns the close into done(); a hidden one closes here.
    if (!isVisible())
        FormClose();
    QDialog::closeEvent(event);
}

void TfrmModelo::FormClose()
{
    FechaQuery();
    FechaTables();
    // Deletion happens on return to the event loop, so a form must not be used after it closes.
    deleteLater();
}

void TfrmModelo::FechaQuery()
{
    // Only open datasets are closed, so a second call does nothing.
    for (Query *q : queries())
        if (q->active())
            q->close();
}

void TfrmModelo::FechaTables()
{
    for (Query *t : tables())
        if (t->active())
            t->close();
}

void TfrmModelo::ModeloImpressora()
{
    // Every descendant is checked, not only the direct children.
    for (QObject *o : findChildren<QObject *>())
        if (isPrinterComponent(o))
            o->setProperty("Impressora", QStringLiteral("Grafico"));
}

void TfrmModelo::ConfiguraEmail()
{
    ravelo::ConfiguraEmail(m_enviarMail, m_settings);
}

QString TfrmModelo::ExtractWindowsDir() const
{
    // The drive part of the Windows folder, e.g. "C:\Windows" gives "C:\".
    return platform::windowsDirectory().left(3);
}

void TfrmModelo::FreeMemAndNil(void *&p, int)
{
    // A null p does nothing, and p is nulled after freeing, so a repeated call is harmless. p must
    // come from a malloc-family allocation, since it goes to std::free.
    if (!p)
        return;
    std::free(p);
    p = nullptr;
}

QString TfrmModelo::SoNumeros(const QString &Texto) const
{
    return modelo::SoNumeros(Texto);
}

QString TfrmModelo::TrocaVirgula(const QString &str) const
{
    return modelo::TrocaVirgula(str);
}

QString TfrmModelo::lpad(const QString &str, qint32 tamano, const QString &caracter) const
{
    return modelo::lpad(str, tamano, caracter);
}

QString TfrmModelo::moeda(const QString &moeda)
{
    // Runs on m_qryEu, which stays open on the currency result and loses any earlier statement.
    return modelo::moeda(m_qryEu, moeda);
}

QString TfrmModelo::MySqlDate(const QString &data1) const
{
    return modelo::MySqlDate(data1);
}

void TfrmModelo::PontoDecimal(QChar &Key, const QString &cValor) const
{
    modelo::PontoDecimal(Key, cValor);
}

void TfrmModelo::PontoInteiro(QChar &Key, const QString &cValor) const
{
    modelo::PontoInteiro(Key, cValor);
}

QString TfrmModelo::RemoveZeros(const QString &S) const
{
    return modelo::RemoveZeros(S);
}

QString TfrmModelo::RetiraMarcas(const QString &StrTxt) const
{
    return modelo::RetiraMarcas(StrTxt);
}

QString TfrmModelo::RetiraAcentuacao(const QString &str) const
{
    return modelo::RetiraAcentuacao(str);
}

QString TfrmModelo::RetiraPonto(const QString &v) const
{
    return modelo::RetiraPonto(v);
}

bool TfrmModelo::ENumero(const QVariant &cCampo) const
{
    return modelo::ENumero(cCampo);
}

double TfrmModelo::Arredondar(double value, int casas) const
{
    return modelo::Arredondar(value, casas);
}

QString TfrmModelo::ArredondarVendaMeia(const QString &value) const
{
    return modelo::ArredondarVendaMeia(value);
}

TDateTime TfrmModelo::AdicionaDia(TDateTime DT, Extended Ds) const
{
    return modelo::AdicionaDia(DT, Ds);
}

TDateTime TfrmModelo::AdicionaHora(TDateTime DT, Extended Hrs) const
{
    return modelo::AdicionaHora(DT, Hrs);
}

TDateTime TfrmModelo::AdicionaMinuto(TDateTime DT, Extended Mnts) const
{
    return modelo::AdicionaMinuto(DT, Mnts);
}

TDateTime TfrmModelo::UltimoDiaMes(TDateTime Mdt) const
{
    return modelo::UltimoDiaMes(Mdt);
}

QString TfrmModelo::DifHora(const QString &Inicio, const QString &Fim) const
{
    return modelo::DifHora(Inicio, Fim);
}

int TfrmModelo::DifDateUtil(const QString &dataini, const QString &datafin) const
{
    return modelo::DifDateUtil(dataini, datafin);
}

TDateTime TfrmModelo::DatafinalDiasUteis(TDateTime dataini, int dias_uteis)
{
    // Whatever number the helper passes to the callback replaces the window title.
    return modelo::DatafinalDiasUteis(m_qryEu, dataini, dias_uteis,
                                      [this](int n) { setWindowTitle(QString::number(n)); });
}

QString TfrmModelo::TraduzirEspanhol(const QString &Texto) const
{
    return modelo::TraduzirEspanhol(Texto);
}

QString TfrmModelo::LimpaCPF_CNPJ(const QString &str) const
{
    return modelo::LimpaCPF_CNPJ(str);
}

bool TfrmModelo::ValidarChaveNFe(const QString &ChaveNFe) const
{
    return modelo::ValidarChaveNFe(ChaveNFe);
}

void TfrmModelo::BuscaCNPJReceitaWS(const QString &CNPJ, QString &RazaoSocial, QString &NomeFantasia,
                                    QString &Endereco, QString &Numero, QString &Bairro, QString &Complemento,
                                    QString &CEP) const
{
    modelo::BuscaCNPJReceitaWS(CNPJ, RazaoSocial, NomeFantasia, Endereco, Numero, Bairro, Complemento, CEP);
}

void TfrmModelo::ConsertaCustos()
{
    modelo::ConsertaCustos(m_qryEu);
}

void TfrmModelo::CorrigeUnidadeMedida()
{
    modelo::CorrigeUnidadeMedida(m_qryEu);
}

void TfrmModelo::FormataNumeroQuery()
{
    // tables() returns none here, so in this class only m_qryEu and m_qryRotina are formatted; the
    // mask follows the global FormatoMoeda.
    modelo::FormataNumeroQuery(queries() + tables(), FormatoMoeda);
}

void TfrmModelo::FormataNumeroTable()
{
    modelo::FormataNumeroTable(queries() + tables(), FormatoMoeda);
}

void TfrmModelo::InsereReplica() const
{
    modelo::InsereReplica();
}

QString TfrmModelo::GetDefaultPrinterName() const { return ravelo::GetDefaultPrinterName(); }
QString TfrmModelo::ImpressoraPadrao() const { return ravelo::ImpressoraPadrao(); }
QString TfrmModelo::CorrentPrinter() const { return ravelo::CorrentPrinter(); }
void TfrmModelo::ImprimirMemo(const QPlainTextEdit &Memo) const { ravelo::ImprimirMemo(Memo); }

} // namespace ravelo

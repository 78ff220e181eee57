/*
 * Builds and runs the frameless login dialog. buildUi places labels, two edits and two buttons
 * outside the visible area. eventFilter highlights the focused edit, turns leaving the password
 * edit into a click on OK, and makes the support label behave as a link. BitBtn1Click runs
 * LoginCheck with the main window's connection and key. It then stays open for another try,
 * rejects with m_refused set for a blocked user, or passes the login to the main window and
 * accepts.
 */
#include "login/ui/loginwindow.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "db/connectionsettings.h"
#include "login/logincheck.h"
#include "modelo/ambiente.h"
#include "ui/janelaprincipal.h"
#include "ui/qtdialogs.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace ravelo {

namespace {
// Pixel sizes keep the text in step with the dialog's fixed pixel geometry.
QFont tahoma(int px, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QLabel *whiteLabel(QWidget *parent, const QString &text, int px, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setFont(tahoma(px, bold));
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}
} // namespace

TLogin::TLogin(JanelaPrincipal &main, QWidget *parent) : QDialog(parent), m_main(main)
{
    buildUi();
}

void TLogin::buildUi()
{
    setObjectName(QStringLiteral("Login"));
    setWindowTitle(QStringLiteral("Login do Sistema"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The height of 172 leaves the buttons at y 189 outside the window.
    setFixedSize(391, 172);
    // 220 of 255 makes the dialog about 86% opaque.
    setWindowOpacity(220.0 / 255.0);
    setAutoFillBackground(true);
    // The object name selector keeps the gradient on the dialog itself and off its children.
    setStyleSheet(QStringLiteral("QDialog#Login { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                 "stop:0 #000080, stop:1 #1c2f7a); }"));

    auto *art = new QLabel(this);
    art->setGeometry(12, 20, 160, 120);
    art->setAlignment(Qt::AlignCenter);
    art->setText(QStringLiteral("R"));
    art->setFont(tahoma(96, true));
    art->setStyleSheet(QStringLiteral("color: rgba(255,255,255,90); background: transparent;"));

    auto *lfuncao = whiteLabel(this, QStringLiteral("Login do Sistema"), 16, true);
    lfuncao->setGeometry(191, 4, 179, 23);
    lfuncao->setAlignment(Qt::AlignCenter);
    auto *Label4 = whiteLabel(this, QStringLiteral("Ravelo"), 15, true);
    Label4->setGeometry(191, 24, 179, 23);
    Label4->setAlignment(Qt::AlignCenter);
    whiteLabel(this, QStringLiteral("Usuário:"), 12)->move(192, 64);
    whiteLabel(this, QStringLiteral("Senha:"), 12)->move(192, 93);

    m_ValorNome = new QLineEdit(this);
    m_ValorNome->setObjectName(QStringLiteral("ValorNome"));
    m_ValorNome->setGeometry(243, 62, 125, 27);
    m_ValorNome->setFont(tahoma(16, true));
    m_ValorNome->setMaxLength(15);
    // textEdited fires only on user edits, not on setText, so the uppercasing does not call itself
    // again. The cursor is restored because setText moves it to the end.
    connect(m_ValorNome, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = m_ValorNome->cursorPosition();
        m_ValorNome->setText(t.toUpper());
        m_ValorNome->setCursorPosition(pos);
    });

    m_ValorSenha = new QLineEdit(this);
    m_ValorSenha->setObjectName(QStringLiteral("ValorSenha"));
    m_ValorSenha->setGeometry(243, 92, 125, 20);
    // Typed passwords are limited to 7 characters and lowercased; check() also tries them in
    // capitals.
    m_ValorSenha->setMaxLength(7);
    m_ValorSenha->setEchoMode(QLineEdit::Password);
    connect(m_ValorSenha, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = m_ValorSenha->cursorPosition();
        m_ValorSenha->setText(t.toLower());
        m_ValorSenha->setCursorPosition(pos);
    });

    m_Label1 = whiteLabel(this, QStringLiteral("Suporte Ravelo"), 11);
    m_Label1->move(225, 133);
    m_Label1->setCursor(Qt::PointingHandCursor);
    whiteLabel(this, QStringLiteral("Telefone: (00) 0000-0000"), 11)->move(225, 147);
    whiteLabel(this, QStringLiteral("Ravelo"), 11)->move(112, 152);

    // Both buttons lie below the visible area: the focus chain and Escape reach them.
    m_BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    m_BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_BitBtn1->setGeometry(51, 189, 75, 25);
    m_BitBtn1->setAutoDefault(false);
    m_BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    m_BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_BitBtn2->setGeometry(154, 189, 75, 25);
    m_BitBtn2->setAutoDefault(false);

    setTabOrder(m_ValorNome, m_ValorSenha);
    setTabOrder(m_ValorSenha, m_BitBtn1);
    setTabOrder(m_BitBtn1, m_BitBtn2);
    // Both edits are filtered for focus changes and start with the unfocused colours.
    for (QWidget *w : {static_cast<QWidget *>(m_ValorNome), static_cast<QWidget *>(m_ValorSenha)}) {
        w->installEventFilter(this);
        paintEdit(static_cast<QLineEdit *>(w), false);
    }
    m_Label1->installEventFilter(this);

    connect(m_BitBtn1, &QPushButton::clicked, this, &TLogin::BitBtn1Click);
    connect(m_BitBtn2, &QPushButton::clicked, this, &TLogin::BitBtn2Click);
}

void TLogin::paintEdit(QLineEdit *edit, bool focused)
{
    edit->setStyleSheet(focused ? QStringLiteral("background: yellow; color: black;")
                                : QStringLiteral("background: white; color: black;"));
}

void TLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the name edit each time the dialog is shown.
    m_ValorNome->setFocus(Qt::OtherFocusReason);
}

bool TLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ValorNome || watched == m_ValorSenha) {
        auto *edit = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::FocusIn) {
            paintEdit(edit, true);
        } else if (event->type() == QEvent::FocusOut) {
            paintEdit(edit, false);
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Only a move to another control of this window counts as leaving the edit.
            const bool moved = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                               reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason;
            if (watched == m_ValorSenha && moved && isVisible())
                QTimer::singleShot(0, this, [this] {
                    if (isVisible())
                        m_BitBtn1->click();
                });
        }
    } else if (watched == m_Label1) {
        if (event->type() == QEvent::Enter)
            m_Label1->setStyleSheet(QStringLiteral("color: #4da3ff; text-decoration: underline; background: transparent;"));
        else if (event->type() == QEvent::Leave)
            m_Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Label1Click();
    }
    // The filter never consumes events; every event is passed on.
    return QDialog::eventFilter(watched, event);
}

void TLogin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter moves focus as Tab does. From the password edit, that move triggers the click on
        // OK through eventFilter.
        focusNextChild();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape cancels through the hidden Cancel button.
        m_BitBtn2->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TLogin::BitBtn1Click()
{
    // Blocks a second attempt while one is running: message boxes run nested event loops, and
    // focus moves during them can click OK again.
    if (m_checking)
        return;
    m_checking = true;
    // The destructor clears m_checking on every return path, including an exception.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_checking};

    LoginCheck::Outcome outcome;
    try {
        // A LoginCheck is built for each attempt, so the key is read from the settings at each
        // click.
        LoginCheck check(m_main.UniConnection1(), m_main.settings().loginKey);
        outcome = check.check(m_ValorNome->text(), m_ValorSenha->text());
    } catch (const std::exception &e) {
        // A failed check never admits anybody: the window stays open.
        m_main.trazerParaFrente();
        reportError(QStringLiteral("Não foi possível verificar o usuário."), e);
        m_ValorNome->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // The main window is brought forward before any message is shown.
    m_main.trazerParaFrente();
    switch (outcome.result) {
    case LoginCheck::Result::NotFound:
        dialogs().message(LoginCheck::msgInvalido, QStringLiteral("Informação"), MsgIcon::Warning);
        m_ValorSenha->clear();
        m_ValorNome->setFocus(Qt::ActiveWindowFocusReason);
        // Typing replaces the name that was refused.
        m_ValorNome->selectAll();
        return;
    case LoginCheck::Result::Refused:
        dialogs().message(LoginCheck::msgBloqueado, QStringLiteral("Login não autorizado"), MsgIcon::Error);
        // m_refused marks that this rejection came from a blocked user, not from Cancel.
        m_refused = true;
        reject();
        return;
    case LoginCheck::Result::Admitted:
        // The main window learns the login before the dialog closes as accepted.
        m_main.logadoComo(outcome.login);
        accept();
        return;
    }
}

void TLogin::BitBtn2Click() { reject(); }

void TLogin::Label1Click()
{
    const QString site = m_main.settings().makerSite;
    // Nothing opens when no site is configured.
    if (!site.isEmpty())
        platform::openUrl(site);
}

bool TLogin::DesligarMeuWindows(quint32 RebootParam)
{
    // Forwards to modelo::DesligarMeuWindows unchanged and returns its result.
    return modelo::DesligarMeuWindows(RebootParam);
}

} // namespace ravelo

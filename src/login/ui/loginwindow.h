#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelo {

class JanelaPrincipal;

// The login window: admits a user of the business system.
class TLogin final : public QDialog {
    Q_OBJECT
public:
    explicit TLogin(JanelaPrincipal &main, QWidget *parent = nullptr);

    QLineEdit *ValorNome() const { return m_ValorNome; }
    QLineEdit *ValorSenha() const { return m_ValorSenha; }
    QPushButton *BitBtn1() const { return m_BitBtn1; }
    QPushButton *BitBtn2() const { return m_BitBtn2; }
    // True when the check found the user with status "N".
    bool refused() const { return m_refused; }

    void BitBtn1Click();
    void BitBtn2Click();
    // Opens the maker's site (maker/site of ravelo.ini) in the browser; nothing
    // when none is set.
    void Label1Click();
    // Asks the system to end the session with RebootParam as shutdown flags;
    // true when it accepted. Nothing calls it.
    static bool DesligarMeuWindows(quint32 RebootParam);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void paintEdit(QLineEdit *edit, bool focused);

    JanelaPrincipal &m_main;
    QLineEdit *m_ValorNome = nullptr;
    QLineEdit *m_ValorSenha = nullptr;
    QPushButton *m_BitBtn1 = nullptr;
    QPushButton *m_BitBtn2 = nullptr;
    QLabel *m_Label1 = nullptr;
    bool m_refused = false;
    bool m_checking = false;
};

} // namespace ravelo

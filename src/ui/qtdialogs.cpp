/*
 * Puts the Dialogs interface on screen with QMessageBox and adds the error-reporting layer built
 * on dialogs(). Each box is made modal over the window that was active, and runBox gives the focus
 * back to that window afterwards. reportError and reportUnknownError compose the text from what
 * was being done and the error's own message. runHandler wraps a handler body so that any
 * exception stops there and is reported with those functions.
 */
#include "ui/qtdialogs.h"

#include "core/errors.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>

namespace ravelo {

namespace {
// Messages use "\r" as a line break (reportError joins parts with "\r\r"). A message box needs
// "\n", so each "\r" is replaced.
QString lines(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Information:
        break;
    }
    // Information falls through to here, and so does any value the switch does not name.
    return QMessageBox::Information;
}

// Hands the keyboard back to the window that was active once the box closes:
// without a window manager (kiosk sessions, Xvfb) it would otherwise go nowhere.
int runBox(QMessageBox &box, QWidget *owner)
{
    // The QPointer becomes null if the owner is destroyed while the box is open, so activateWindow
    // is never called on a deleted widget.
    const QPointer<QWidget> back(owner);
    const int answer = box.exec();
    if (back && back->isVisible())
        back->activateWindow();
    return answer;
}
} // namespace

void QtDialogs::message(const QString &text, const QString &caption, MsgIcon icon)
{
    // The owner is null when no window is active; the box then has no parent.
    QWidget *owner = QApplication::activeWindow();
    QMessageBox box(qtIcon(icon), caption, lines(text), QMessageBox::Ok, owner);
    runBox(box, owner);
}

bool QtDialogs::question(const QString &text, const QString &caption)
{
    QWidget *owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Question, caption, lines(text), QMessageBox::Yes | QMessageBox::No, owner);
    // The Yes and No buttons are relabelled in Portuguese. Yes is the default, so Enter answers
    // yes.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(QMessageBox::Yes);
    return runBox(box, owner) == QMessageBox::Yes;
}

namespace {
QString errorText(const std::exception &e)
{
    // A RaveloError supplies its own message(); any other exception uses what(), read as UTF-8.
    if (const auto *r = dynamic_cast<const RaveloError *>(&e))
        return r->message();
    return QString::fromUtf8(e.what());
}
} // namespace

void reportError(const std::exception &e)
{
    dialogs().message(errorText(e), QStringLiteral("Ravelo"), MsgIcon::Error);
}

void reportError(const QString &doing, const std::exception &e)
{
    const QString detail = errorText(e);
    // With an empty detail only the sentence is shown. Otherwise "\r\r" becomes a blank line
    // between the sentence and the detail.
    dialogs().message(detail.isEmpty() ? doing : doing + QStringLiteral("\r\r") + detail, QStringLiteral("Ravelo"),
                      MsgIcon::Error);
}

void reportUnknownError(const QString &doing)
{
    dialogs().message(doing + QStringLiteral("\r\rErro desconhecido."), QStringLiteral("Ravelo"), MsgIcon::Error);
}

// Returns true only when the body returns normally. The catch (...) below also covers throws that
// are not std::exception.
bool runHandler(const QString &doing, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        reportError(doing, e);
    } catch (...) {
        reportUnknownError(doing);
    }
    return false;
}

} // namespace ravelo

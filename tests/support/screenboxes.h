#pragma once

#include "core/dialogs.h"
#include "ui/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace ravelo::test {

// Real message boxes on screen, answered as they appear by a timer: records
// their texts and presses OK, or Yes/No from `answers` for a question.
class ScreenBoxes {
public:
    ScreenBoxes() : m_previous(&dialogs())
    {
        setDialogs(&m_screen);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(20);
    }
    ~ScreenBoxes() { setDialogs(m_previous); }

    QStringList texts;
    QList<bool> answers;
    bool boxWasActive = false;

private:
    // Like a window system: the new box takes the focus, and is answered on
    // the next tick, after the focus change has reached the other widgets.
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (QApplication::activeWindow() != box) {
            box->activateWindow();
            return;
        }
        texts << box->text();
        boxWasActive = true;
        QAbstractButton *button = box->button(QMessageBox::Ok);
        if (!button)
            button =
                box->button(answers.isEmpty() || answers.takeFirst() ? QMessageBox::Yes : QMessageBox::No);
        button->click();
    }

    Dialogs *m_previous;
    QtDialogs m_screen;
    QTimer m_timer;
};

} // namespace ravelo::test

/*
 * Shows a QProgressDialog held through a QPointer, which also notices when the dialog's parent
 * deleted it first. Each report maps the bytes onto 0 to 1000, or onto a busy bar when the total
 * is unknown. It then runs pending events so that a click on Cancel is seen.
 */
#include "modelo/ui/progresso.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace ravelo {

ProgressWindow::ProgressWindow(const QString &fileName, QWidget *parent)
    : m_dialog(new QProgressDialog(QStringLiteral("Baixando %1...").arg(fileName), QStringLiteral("Cancelar"),
                                   0, 0, parent))
{
    m_dialog->setWindowTitle(QStringLiteral("Transferência"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(300);
}

ProgressWindow::~ProgressWindow()
{
    delete m_dialog.data();
}

QProgressDialog *ProgressWindow::dialog() const
{
    return m_dialog.data();
}

bool ProgressWindow::progress(qint64 received, qint64 total)
{
    if (!m_dialog)
        return false;
    if (total > 0) {
        m_dialog->setMaximum(1000);
        // For example, 512 of 2048 bytes gives 250.
        m_dialog->setValue(static_cast<int>(std::clamp<qint64>(received * 1000 / total, 0, 1000)));
    } else {
        m_dialog->setMaximum(0);
        m_dialog->setValue(0);
    }
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

} // namespace ravelo

#pragma once

#include "modelo/download.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace ravelo {

// A window-modal progress window with a Cancel button while a transfer runs on
// the user-interface thread; each report lets the window's events run.
class ProgressWindow final : public modelo::TransferProgress {
public:
    ProgressWindow(const QString &fileName, QWidget *parent);
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    bool progress(qint64 received, qint64 total) override;
    QProgressDialog *dialog() const;

private:
    QPointer<QProgressDialog> m_dialog;
};

} // namespace ravelo

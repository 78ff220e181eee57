#include "ui/application.h"

#include "ui/qtdialogs.h"

#include <QTimer>

namespace ravelo {

namespace {
bool g_terminate = false;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportError(e);
    }
    return false;
}

void Application::requestTerminate()
{
    g_terminate = true;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool Application::terminateRequested() { return g_terminate; }

} // namespace ravelo

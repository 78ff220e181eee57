/*
 * Sets up the Qt application object and its process-wide services. Exceptions that escape event
 * delivery are caught in notify and shown as an error box, so the program keeps running. The
 * static helpers load Qt's Brazilian Portuguese texts, make the Tahoma family available, and build
 * the icon from embedded resources. requestTerminate sets a shared flag that terminateRequested
 * reports, and it queues a quit on the event loop.
 */
#include "ui/application.h"

#include "ui/qtdialogs.h"

#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

// The resources live in a static library: registered by hand, outside any namespace.
static void registraRecursos()
{
    Q_INIT_RESOURCE(ravelo);
}

namespace ravelo {

namespace {
bool g_terminate = false;
}

QIcon Application::icone()
{
    // Registration happens here, before ":/ravelo.png" is looked up, so the icon resolves even
    // when nothing else has registered the resources yet.
    registraRecursos();
    return QIcon(QStringLiteral(":/ravelo.png"));
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // Last resort: every handler has its own boundary (runHandler).
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportError(QStringLiteral("Não foi possível concluir a operação."), e);
    } catch (...) {
        reportUnknownError(QStringLiteral("Não foi possível concluir a operação."));
    }
    // Reached only after an exception has been reported; false tells Qt the event was not handled.
    return false;
}

bool Application::loadPortugueseTranslations()
{
    // Parented to qApp so it lives as long as the application; it is deleted right away when
    // loading fails, because it was never installed.
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool Application::loadDesignedFonts()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return true;
    // Debian's Windows-compatible fonts are not in the fontconfig path.
    const QDir dir(QStringLiteral("/usr/share/wine/fonts"));
    bool loaded = false;
    for (const char *file : {"tahoma.ttf", "tahomabd.ttf"})
        loaded |= QFontDatabase::addApplicationFont(dir.filePath(QLatin1String(file))) >= 0;
    return loaded && QFontDatabase::hasFamily(QStringLiteral("Tahoma"));
}

void Application::requestTerminate()
{
    g_terminate = true;
    // The quit is deferred to the event loop, so the caller returns first. The flag stays set for
    // terminateRequested.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool Application::terminateRequested() { return g_terminate; }

} // namespace ravelo

/*
 * Starts the desktop program: it sets up the application, its translations, fonts and on-screen
 * dialogs, and reads the settings file found beside the executable. It can turn on the SQL
 * statement log, then builds the main window hidden, asks for a login, and only then shows the
 * window maximized and enters the event loop.
 */
#include "app/inicio.h"
#include "app/ui/mainwindow.h"
#include "db/connectionsettings.h"
#include "db/statementlog.h"
#include "modelo/ambiente.h"
#include "ui/application.h"
#include "ui/qtdialogs.h"

#include <QScreen>

int main(int argc, char **argv)
{
    using namespace ravelo;
    Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Ravelo"));
    app.setWindowIcon(Application::icone());
    Application::loadPortugueseTranslations();
    Application::loadDesignedFonts();
    QtDialogs screenDialogs;
    setDialogs(&screenDialogs);

    // When no settings come back, the program exits with code 1 before any window is built.
    const auto lidas = lerConfiguracao(settingsFilePath(platform::executableDir()));
    if (!lidas)
        return 1;
    const AppSettings &settings = *lidas;
    // Statement logging is switched on only by the settings; when it is on, the log goes to a
    // fixed file beside the executable.
    if (settings.logStatements) {
        StatementLog::setEnabled(true);
        StatementLog::setFile(platform::executableDir() + QStringLiteral("/ravelo-sql.log"));
    }

    // Created hidden; its creation runs the first search.
    TvuzOduver mainWindow(settings);
    // A terminate request can arrive while the window's first search runs; the program then ends
    // with code 0 without showing anything.
    if (Application::terminateRequested())
        return 0;
    // A refused or cancelled login also ends with code 0, and the window is never shown.
    if (!mainWindow.showLogin() || Application::terminateRequested())
        return 0;
    // Without a window manager, maximizing does nothing: take the screen ourselves.
    if (QScreen *screen = mainWindow.screen())
        mainWindow.setGeometry(screen->availableGeometry());
    mainWindow.showMaximized();
    return app.exec();
}

#pragma once

#include <QApplication>
#include <QIcon>

namespace ravelo {

// The application object: an error that escapes any handler is shown in a
// message box and the program goes on.
class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Qt's own texts (standard buttons, context menus) in Brazilian Portuguese;
    // false when the translation is not installed.
    static bool loadPortugueseTranslations();
    // The designed font family: when the system does not offer it, the
    // metric-compatible one from the system's font packages; false when absent.
    static bool loadDesignedFonts();

    // Ravelo's own icon, for every window (the executable carries the same drawing).
    static QIcon icone();

    // A request to end the program, honoured by the message loop.
    static void requestTerminate();
    static bool terminateRequested();
};

} // namespace ravelo

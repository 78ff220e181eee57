#pragma once

#include <QApplication>

namespace ravelo {

// The application object: an error that escapes any handler is shown in a
// message box and the program goes on.
class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // A request to end the program, honoured by the message loop.
    static void requestTerminate();
    static bool terminateRequested();
};

} // namespace ravelo

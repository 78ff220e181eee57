// libFuzzer entry: every input is a saved report opened in the preview.
#include "relatoriohostil.h"

#include "ui/application.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString xdg = QDir::tempPath() + QStringLiteral("/ravelo-fuzz-xdg");
    QDir().mkpath(xdg);
    QFile::setPermissions(xdg, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", xdg.toLocal8Bit());
    // The offscreen platform's warnings would drown libFuzzer's own lines.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    // Never destroyed: libFuzzer leaves through exit(), after Qt's own statics.
    new QApplication(*argc, *argv);
    ravelo::Application::loadDesignedFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto r =
        ravelo::test::abreRelatorio(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!r.defeito.isEmpty()) {
        std::fprintf(stderr, "defeito: %s\n", qPrintable(r.defeito));
        std::abort();
    }
    return 0;
}

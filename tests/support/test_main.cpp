#include "ui/application.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {
// Each test starts without remembered window layouts.
class ForgetSettings final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        QSettings(QStringLiteral("Ravelo"), QStringLiteral("Ravelo")).clear();
    }
};
} // namespace

int main(int argc, char **argv)
{
    // Discovery runs the binary without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + "/ravelo-xdg-" + QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    // Remembered layouts go to a private folder, never the user's own settings.
    const QString settings = QDir::tempPath() + "/ravelo-settings-" + QString::number(getpid());
    qputenv("XDG_CONFIG_HOME", settings.toLocal8Bit());
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    // The program's own conditions: Qt's texts in Portuguese, the designed font.
    ravelo::Application::loadPortugueseTranslations();
    ravelo::Application::loadDesignedFonts();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetSettings);
    const int result = RUN_ALL_TESTS();
    QDir(settings).removeRecursively();
    return result;
}

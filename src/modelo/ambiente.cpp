/*
 * Gives Qt code the operating system services of platform/platform.h by converting each QString to
 * std::wstring on the way in and back on the way out. The ravelo::platform functions are bare
 * converters. The ravelo::modelo functions are the base form's helpers. Of these, only
 * bloquearUSB, desbloquearUSB and CriarAtalho run through raising, which turns a PlatformError
 * into a RaveloError; every other helper lets platform errors through unchanged. DetectarInternet
 * asks Qt's network information first, outside Windows, before the system probe.
 */
#include "modelo/ambiente.h"

#include "core/errors.h"
#include "db/connectionsettings.h"
#include "platform/platform.h"

#include <QCoreApplication>
#ifndef _WIN32
#include <QNetworkInformation>
#endif

namespace ravelo::platform {

QString executableDir()
{
    return QCoreApplication::applicationDirPath();
}

QString windowsDirectory()
{
    return QString::fromStdWString(SysWinDir());
}

void deletePlainFiles(const QString &folder)
{
    deletePlainFilesIn(folder.toStdWString());
}

void openUrl(const QString &url)
{
    shellOpen(url.toStdWString());
}

QString printRaw(const QString &printer, const QString &title, const QByteArray &data)
{
    // The bytes go through as a std::string. The returned error text is read back with
    // fromStdString, so an empty result stays empty.
    return QString::fromStdString(printRaw(printer.toStdWString(), title.toStdWString(), data.toStdString()));
}

QString printerPort(const QString &printer)
{
    return QString::fromStdWString(printerPort(printer.toStdWString()));
}

} // namespace ravelo::platform

namespace ravelo::modelo {

namespace {

QString q(const std::wstring &s)
{
    return QString::fromStdWString(s);
}
std::wstring w(const QString &s)
{
    return s.toStdWString();
}

// Returns whatever f returns (nothing for the USB lambdas). Only PlatformError is converted; any
// other exception passes through untouched.
template <typename F> auto raising(F f)
{
    try {
        return f();
    } catch (const platform::PlatformError &e) {
        // Carries both the system error code and its text, the text decoded from the local 8-bit
        // code page.
        throw RaveloError(
            QStringLiteral("Erro do sistema %1: %2").arg(e.code()).arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace

void bloquearUSB()
{
    raising([] { platform::bloquearUSB(); });
}

void desbloquearUSB()
{
    raising([] { platform::desbloquearUSB(); });
}

QString CriarAtalho(const QString &ANomeArquivo, const QString &AParametros, const QString &ADiretorioInicial,
                    const QString &ANomedoAtalho, const QString &APastaDoAtalho)
{
    // Captures by reference: the arguments outlive the call, and the converted path comes back as
    // the result.
    return raising([&] {
        return q(platform::CriarAtalho(w(ANomeArquivo), w(AParametros), w(ADiretorioInicial),
                                       w(ANomedoAtalho), w(APastaDoAtalho)));
    });
}

void EscondeTaskBar(bool Visible)
{
    platform::EscondeTaskBar(Visible);
}

QString Func_getComputerName()
{
    return q(platform::Func_getComputerName());
}

QString SysUserName()
{
    return q(platform::SysUserName());
}

QString SysTempDir()
{
    return q(platform::SysTempDir());
}

QString SysWinDir()
{
    return q(platform::SysWinDir());
}

void MapearUnidadeRede(const AppSettings &settings)
{
    platform::MapearUnidadeRede(w(settings.networkShare));
}

bool DetectarInternet()
{
#ifndef _WIN32
    // Windows answers through the system call below; Qt's network module is not shipped there.
    if (QNetworkInformation::loadDefaultBackend()) {
        // Reachability Disconnected or Local gives false here without consulting the system probe;
        // only Unknown falls through to it.
        const auto reach = QNetworkInformation::instance()->reachability();
        if (reach != QNetworkInformation::Reachability::Unknown)
            return reach == QNetworkInformation::Reachability::Site ||
                   reach == QNetworkInformation::Reachability::Online;
    }
#endif
    return platform::DetectarInternet();
}

bool ExecutePrograma(const QString &Nome, const QString &Parametros)
{
    return platform::ExecutePrograma(w(Nome), w(Parametros));
}

void TrimAppMemorySize()
{
    platform::TrimAppMemorySize();
    QCoreApplication::processEvents();
}

void DeletaArqTemporarios()
{
    platform::DeletaArqTemporarios();
}

void ListarArquivos(const QString &Diretorio, bool Sub)
{
    platform::ListarArquivos(w(Diretorio), Sub);
}

void ShowFolder(const QString &strFolder, quintptr owner)
{
    // The integer is turned back into the native handle; 0 becomes a null owner.
    platform::ShowFolder(w(strFolder), reinterpret_cast<void *>(owner));
}

QString NumeroSerie(const QString &Unidade)
{
    // Held in a named local so the pointer from c_str stays valid for the whole platform call.
    const std::wstring root = w(Unidade);
    return q(platform::NumeroSerie(root.c_str()));
}

bool DesligarMeuWindows(quint32 RebootParam)
{
    return platform::DesligarMeuWindows(RebootParam);
}

} // namespace ravelo::modelo

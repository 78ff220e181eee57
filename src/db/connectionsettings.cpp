#include "db/connectionsettings.h"

#include "core/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace ravelo {

namespace {
// A positive whole number of seconds, else the default.
int seconds(const QSettings &ini, const char *key, int def)
{
    bool ok = false;
    const int v = ini.value(QLatin1String(key)).toInt(&ok);
    return ok && v > 0 ? v : def;
}

// Yes or no as people write it; a blank or missing key gives the default,
// anything else is refused naming the key.
bool simOuNao(const QSettings &ini, const QString &iniPath, const char *key, bool def)
{
    const QVariant v = ini.value(QLatin1String(key));
    // QSettings reads "a, b" as a list: that is no yes or no either.
    const QString texto = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                               : v.toString().trimmed();
    if (!v.isValid() || texto.isEmpty())
        return def;
    static const QStringList sim{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("sim"),
                                 QStringLiteral("1")};
    static const QStringList nao{QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("não"),
                                 QStringLiteral("nao"), QStringLiteral("0")};
    if (sim.contains(texto, Qt::CaseInsensitive))
        return true;
    if (nao.contains(texto, Qt::CaseInsensitive))
        return false;
    throw RaveloError(QStringLiteral("Valor inválido para %1 em %2: \"%3\".\rUse sim ou não "
                                     "(também true/false, yes/no ou 1/0).")
                          .arg(QLatin1String(key), iniPath, texto.left(40)));
}
} // namespace

QString settingsFilePath(const QString &exeDir) { return exeDir + QStringLiteral("/ravelo.ini"); }

AppSettings loadAppSettings(const QString &iniPath)
{
    AppSettings s;
    if (!QFileInfo::exists(iniPath))
        return s;
    QSettings ini(iniPath, QSettings::IniFormat);
    ConnectionSettings &c = s.connection;
    c.port = ini.value("database/port", c.port).toInt();
    c.database = ini.value("database/name", c.database).toString();
    c.user = ini.value("database/user", c.user).toString();
    c.password = ini.value("database/password").toString();
    c.socket = ini.value("database/socket").toString();
    c.connectTimeout = seconds(ini, "database/connect_timeout", c.connectTimeout);
    c.readTimeout = seconds(ini, "database/read_timeout", c.readTimeout);
    c.writeTimeout = seconds(ini, "database/write_timeout", c.writeTimeout);
    c.lockWaitTimeout = seconds(ini, "database/lock_wait_timeout", c.lockWaitTimeout);
    s.loginKey = ini.value("login/key").toString();
    s.purgeFolders = ini.value("purge/folders").toStringList();
    s.purgeFolders.removeAll(QString());
    s.mailFrom = ini.value("mail/from").toString();
    s.mailHost = ini.value("mail/host").toString();
    s.mailPassword = ini.value("mail/password").toString();
    s.mailReplyTo = ini.value("mail/replyto").toString();
    s.ftpHost = ini.value("ftp/host").toString();
    s.ftpAddress = ini.value("ftp/address").toString();
    s.ftpUser = ini.value("ftp/user").toString();
    s.ftpPassword = ini.value("ftp/password").toString();
    s.ftpPassword2 = ini.value("ftp/password2").toString();
    s.ftpPort = ini.value("ftp/port", s.ftpPort).toInt();
    s.networkShare = ini.value("network/share").toString();
    s.makerSite = ini.value("maker/site").toString();
    s.logStatements = simOuNao(ini, iniPath, "log/statements", false);
    // Each statement waits for a row lock up to the lock wait on the server;
    // a read time-out that ends first drops the connection of a save that
    // was only waiting.
    if (c.readTimeout <= c.lockWaitTimeout)
        throw RaveloError(QStringLiteral("Em %1, database/read_timeout (%2 s) precisa ser maior que "
                                         "database/lock_wait_timeout (%3 s).")
                              .arg(iniPath)
                              .arg(c.readTimeout)
                              .arg(c.lockWaitTimeout));
    return s;
}

QString sysTxtFallbackPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\bkp\\sys.txt");
#else
    return QStringLiteral("/etc/ravelo/sys.txt");
#endif
}

QString locateSysTxt(const QString &exeDir, const QString &fallback)
{
    const QString beside = exeDir + QStringLiteral("/sys.txt");
    return QFileInfo::exists(beside) ? beside : fallback;
}

QString readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RaveloError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, f.errorString()));
    QByteArray line;
    char c;
    while (f.getChar(&c)) {
        if (c == '\n' || c == '\r')
            break;
        line.append(c);
    }
    if (f.error() != QFileDevice::NoError)
        throw RaveloError(QStringLiteral("Erro de leitura no arquivo %1: %2").arg(path, f.errorString()));
    // The file is plain local 8-bit text; UTF-8 where valid.
    return QString::fromLocal8Bit(line);
}

} // namespace ravelo

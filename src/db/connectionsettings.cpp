/*
 * Reads the deployment settings. loadAppSettings fills AppSettings from the INI file and keeps the
 * struct defaults for absent keys. It refuses bad yes-or-no values and a read time-out that does
 * not outlast the lock wait, raising RaveloError. readServers reads sys.txt, which locateSysTxt
 * finds beside the executable or at a per-platform fallback path. It decodes the file by
 * byte-order mark, else as UTF-8, else as Latin-1, and returns the distinct non-blank server names
 * with the first line first. readFirstLine is the first entry of that list.
 */
#include "db/connectionsettings.h"

#include "core/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>

namespace ravelo {

namespace {
// A positive whole number of seconds, else the default.
int seconds(const QSettings &ini, const char *key, int def)
{
    // toInt fails on a missing key or on text such as "10s", leaving ok false; zero and negative
    // numbers fall back too, so "0" gives def and "15" gives 15.
    bool ok = false;
    const int v = ini.value(QLatin1String(key)).toInt(&ok);
    return ok && v > 0 ? v : def;
}

// Yes or no as people write it; a blank or missing key gives the default,
// anything else is refused naming the key.
bool simOuNao(const QSettings &ini, const QString &iniPath, const char *key, bool def)
{
    // An invalid variant means the key is absent, which the check below turns into the default.
    const QVariant v = ini.value(QLatin1String(key));
    // QSettings reads "a, b" as a list: that is no yes or no either.
    const QString texto = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                               : v.toString().trimmed();
    if (!v.isValid() || texto.isEmpty())
        return def;
    // The lists are built once and compared without case, so "YES", "Sim" and "1" all give true.
    static const QStringList sim{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("sim"),
                                 QStringLiteral("1")};
    static const QStringList nao{QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("não"),
                                 QStringLiteral("nao"), QStringLiteral("0")};
    if (sim.contains(texto, Qt::CaseInsensitive))
        return true;
    if (nao.contains(texto, Qt::CaseInsensitive))
        return false;
    // Only the first 40 characters of the value go into the message.
    throw RaveloError(QStringLiteral("Valor inválido para %1 em %2: \"%3\".\rUse sim ou não "
                                     "(também true/false, yes/no ou 1/0).")
                          .arg(QLatin1String(key), iniPath, texto.left(40)));
}
} // namespace

QString settingsFilePath(const QString &exeDir)
{
    return exeDir + QStringLiteral("/ravelo.ini");
}

AppSettings loadAppSettings(const QString &iniPath)
{
    AppSettings s;
    // Without a file every field keeps its default, including the empty password and login key.
    if (!QFileInfo::exists(iniPath))
        return s;
    QSettings ini(iniPath, QSettings::IniFormat);
    ConnectionSettings &c = s.connection;
    // Passing the current default as the fallback keeps it when the key is absent; keys read
    // without a fallback become empty strings.
    c.port = ini.value("database/port", c.port).toInt();
    c.database = ini.value("database/name", c.database).toString();
    c.user = ini.value("database/user", c.user).toString();
    c.password = ini.value("database/password").toString();
    c.socket = ini.value("database/socket").toString();
    // A comma-separated value arrives as a list; trimming and then removing empty strings turns
    // "node2, ,node3" into node2 and node3.
    c.failoverHosts = ini.value("database/failover").toStringList();
    for (QString &h : c.failoverHosts)
        h = h.trimmed();
    c.failoverHosts.removeAll(QString());
    // seconds() replaces a missing, non-numeric or non-positive value with the default just set on
    // the struct.
    c.connectTimeout = seconds(ini, "database/connect_timeout", c.connectTimeout);
    c.readTimeout = seconds(ini, "database/read_timeout", c.readTimeout);
    c.writeTimeout = seconds(ini, "database/write_timeout", c.writeTimeout);
    c.lockWaitTimeout = seconds(ini, "database/lock_wait_timeout", c.lockWaitTimeout);
    c.aliveTimeout = seconds(ini, "database/alive_timeout", c.aliveTimeout);
    s.loginKey = ini.value("login/key").toString();
    s.purgeFolders = ini.value("purge/folders").toStringList();
    // Empty entries are dropped, so a blank key gives no folders to purge.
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
    // Both yes-or-no keys raise RaveloError naming the key when the value is neither yes nor no.
    s.logStatements = simOuNao(ini, iniPath, "log/statements", false);
    c.pedidosReservam = simOuNao(ini, iniPath, "estoque/pedidos_reservam", c.pedidosReservam);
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
    // Only existence is checked here; a file that exists but cannot be read fails later in
    // readServers.
    return QFileInfo::exists(beside) ? beside : fallback;
}

QStringList readServers(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RaveloError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, f.errorString()));
    // Reading one byte past the limit tells a file of exactly 4096 bytes, which is accepted, from
    // a longer one, which returns 4097 bytes and is refused.
    const QByteArray bytes = f.read(maxSysTxtBytes + 1);
    if (f.error() != QFileDevice::NoError)
        throw RaveloError(QStringLiteral("Erro de leitura no arquivo %1: %2").arg(path, f.errorString()));
    if (bytes.size() > maxSysTxtBytes)
        throw RaveloError(
            QStringLiteral("O arquivo %1 tem mais de %2 bytes: não é um sys.txt.\rEle deve ter "
                           "na primeira linha só o nome ou o endereço do servidor do banco de "
                           "dados e, se houver, um servidor alternativo em cada linha seguinte.")
                .arg(path)
                .arg(maxSysTxtBytes));
    QString text;
    // A recognised byte-order mark picks the decoder; the mark is kept in the output as U+FEFF by
    // the flag, then removed here.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*bom, QStringDecoder::Flag::ConvertInitialBom);
        text = decode(bytes);
        if (text.startsWith(QChar::ByteOrderMark))
            text.remove(0, 1);
    } else if (bytes.contains('\0')) {
        throw RaveloError(QStringLiteral("O arquivo %1 não é um texto legível (UTF-16 sem marca de ordem "
                                         "de bytes?).\rSalve-o de novo como texto ANSI, UTF-8 ou Unicode.")
                              .arg(path));
    } else {
        QStringDecoder utf8(QStringConverter::Utf8);
        text = utf8(bytes);
        // Latin-1 maps each byte to one character, so this fallback cannot fail.
        if (utf8.hasError()) // not UTF-8: the Windows code page of the shops
            text = QString::fromLatin1(bytes);
    }
    // Windows, Unix and old Mac line ends all split lines; a trailing line end yields an empty
    // last line that the loop below drops.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // split always returns at least one element, so first() exists even for an empty file; the
    // message tells a wholly blank file from a blank first line.
    if (lines.first().trimmed().isEmpty())
        throw RaveloError(
            (text.trimmed().isEmpty() ? QStringLiteral("O arquivo %1 está vazio.")
                                      : QStringLiteral("A primeira linha do arquivo %1 está em branco."))
                .arg(path) +
            QStringLiteral("\rEscreva na primeira linha o nome ou o endereço do servidor do banco "
                           "de dados."));
    QStringList servers;
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = lines.at(i).trimmed();
        // Every line is measured after trimming, fallback lines included, and the message numbers
        // lines from 1.
        if (name.size() > maxServerNameLength)
            throw RaveloError(
                QStringLiteral("A linha %1 do arquivo %2 tem mais de %3 caracteres: não é o nome "
                               "de um servidor.")
                    .arg(i + 1)
                    .arg(path)
                    .arg(maxServerNameLength));
        // Duplicates are compared without case and the first spelling is kept: "db1", "DB1", "db2"
        // give db1 and db2.
        if (!name.isEmpty() && !servers.contains(name, Qt::CaseInsensitive))
            servers << name;
    }
    return servers;
}

QString readFirstLine(const QString &path)
{
    // readServers raises unless the first line holds a name, so the list is never empty here.
    return readServers(path).first();
}

} // namespace ravelo

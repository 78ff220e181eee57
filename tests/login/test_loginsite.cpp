// The support label opens the maker's site with the desktop's opener; a
// recording opener on PATH stands in for the browser.
#include "app/ui/mainwindow.h"
#include "login/ui/loginwindow.h"
#include "support/dbfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace ravelo;

namespace {

class LoginSiteTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.filePath("aberto");
        QFile opener(m_dir.filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // The opener writes its arguments, one per line, to a temporary file and then renames it.
        // The log therefore appears complete, and the poll below never reads half of it.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > " + m_log.toUtf8() + ".tmp; mv " + m_log.toUtf8() +
                     ".tmp " + m_log.toUtf8() + "\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldPath = qgetenv("PATH");
        // The directory with the recording opener comes first on PATH, so it is found before any
        // real xdg-open. TearDown puts the old PATH back.
        qputenv("PATH", m_dir.path().toUtf8() + ":/usr/bin:/bin");
    }
    void TearDown() override
    {
        qputenv("PATH", m_oldPath);
        DbTest::TearDown();
    }

    // Clicks the support label of a login window over settings; what the
    // opener received, or nothing after a second.
    QString clickSupport(const AppSettings &settings)
    {
        // Each click gets its own main window and connection.
        TvuzOduver main(settings, newConnection());
        TLogin login(main);
        login.show();
        QLabel *label = nullptr;
        for (QLabel *l : login.findChildren<QLabel *>())
            if (l->text() == QLatin1String("Suporte Ravelo"))
                label = l;
        if (!label)
            return QStringLiteral("<no label>");
        // A left click on the label is what opens the site.
        QTest::mouseClick(label, Qt::LeftButton);
        QElapsedTimer t;
        t.start();
        // The poll waits up to one second for the log, then reads whatever exists. A missing log
        // yields an empty string.
        while (t.elapsed() < 1000 && !QFile::exists(m_log))
            QThread::msleep(20);
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    QTemporaryDir m_dir;
    QString m_log;
    QByteArray m_oldPath;
};

} // namespace

TEST_F(LoginSiteTest, SupportLabelOpensTheConfiguredSiteOnly)
{
    AppSettings settings;
    // With makerSite empty, nothing must be opened. That also leaves no log behind for the second
    // click to read by mistake.
    EXPECT_EQ(clickSupport(settings), QString()) << "no site configured, nothing opened";

    settings.makerSite = QStringLiteral("https://fabricante.test/suporte?a=1&b=2");
    // A URL with '?' and '&' must reach the opener unchanged, as a single argument.
    EXPECT_EQ(clickSupport(settings), settings.makerSite);
}

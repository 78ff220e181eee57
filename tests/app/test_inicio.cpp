/*
 * Checks reading the settings file: a value the reader refuses makes lerConfiguracao return empty
 * after showing a real QMessageBox, and an accepted file yields its values. The real QtDialogs
 * replace the current Dialogs only around the call and are then swapped back. A polling timer
 * answers the modal box so that the blocking call can return.
 */
#include "app/inicio.h"
#include "core/dialogs.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ravelo;

namespace {

// A settings file the program refuses stops the start with a real message box
// that names the key; a sound one is read.
TEST(Inicio, RefusedSettingsAreShownAndTheStartStops)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("ravelo.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[database]\npassword=x\n[log]\nstatements=talvez\n");
    f.close();

    QtDialogs telas;
    Dialogs *antes = &dialogs();
    setDialogs(&telas);
    QString texto;
    QTimer poll;
    // The box is modal and blocks inside lerConfiguracao, so only a timer firing from its nested
    // event loop can read its text and press Ok. Stopping first keeps a later tick from touching a
    // closed box.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            poll.stop();
            texto = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(20);
    const auto lidas = lerConfiguracao(ini);
    // Put back right after the call, so later tests get the dialogs that were installed before.
    setDialogs(antes);
    EXPECT_FALSE(lidas.has_value());
    EXPECT_TRUE(texto.contains("log/statements") && texto.contains("talvez")) << texto.toStdString();

    const QString boa = dir.filePath("boa.ini");
    QFile g(boa);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // Same file, but with statements set to a value the reader accepts; it must read as
    // logStatements false.
    g.write("[database]\npassword=x\n[log]\nstatements=não\n");
    g.close();
    const auto lida = lerConfiguracao(boa);
    ASSERT_TRUE(lida.has_value());
    EXPECT_FALSE(lida->logStatements);
    EXPECT_EQ(lida->connection.password, "x");
}

} // namespace

#pragma once

#include "app/ui/mainwindow.h"
#include "ordercut/ui/frmlista.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace ravelo::test {

// Opens the current order's editor as a double click does and runs act inside
// its modal loop; the editor is closed afterwards if act left it open. True
// when act ran.
inline bool withEditor(TvuzOduver &main, const std::function<void(TfrmLista &)> &act)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        ASSERT_TRUE(frmLista);
        act(*frmLista);
        if (frmLista && frmLista->isVisible())
            frmLista->close();
    });
    main.DBGrid1DblClick();
    return ran;
}

} // namespace ravelo::test

#pragma once

#include "modelo/ui/frmmodelo.h"
#include "ordercut/itemtable.h"

#include <QPointer>
#include <QStyledItemDelegate>

class QLabel;
class QPushButton;
class QTableView;

namespace ravelo {

class TvuzOduver;

// Editor of the sold quantity: a number under the process formats, or empty.
// A text that is no number is refused with a message and the cell stays in edit.
class QtVendidaDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    // Writes what the open editor holds, if any; false when it holds no number.
    bool postPendingEdit();
    bool editing() const { return !m_editor.isNull(); }
    QWidget *currentEditor() const { return m_editor; }

signals:
    // The operator confirmed a value with Enter: go on to the next row.
    void confirmed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_index;
};

// The order item editor: sold quantity, stock and shortfall per item; the
// operator lowers quantities and saves the cut.
class TfrmLista final : public TfrmModelo {
    Q_OBJECT
public:
    TfrmLista(TvuzOduver &main, QWidget *parent = nullptr);

    MemTable &memTable() { return *m_MemTable; }
    QTableView *DBGrid1() const { return m_DBGrid1; }
    QPushButton *btnSalvar() const { return m_btnSalvar; }
    QPushButton *btnSair() const { return m_btnSair; }
    QLabel *DBText1() const { return m_DBText1; }
    QLabel *DBText2() const { return m_DBText2; }
    QtVendidaDelegate *delegate() const { return m_delegate; }

    void btnSalvarClick();
    void btnSairClick();
    // Escape leaves from anywhere, also while a cell is being edited.
    bool FormKeyDown(int key) override;

protected:
    bool enterMovesFocus(QWidget *focused) const override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void nextRow();

    TvuzOduver &m_main;
    MemTable *m_MemTable = nullptr;
    QTableView *m_DBGrid1 = nullptr;
    QtVendidaDelegate *m_delegate = nullptr;
    QPushButton *m_btnSalvar = nullptr;
    QPushButton *m_btnSair = nullptr;
    QLabel *m_DBText1 = nullptr;
    QLabel *m_DBText2 = nullptr;
};

// The editor while it is shown; empty otherwise.
extern QPointer<TfrmLista> frmLista;

} // namespace ravelo

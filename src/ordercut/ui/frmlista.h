#pragma once

#include "modelo/ui/frmmodelo.h"
#include "ordercut/itemtable.h"
#include "ordercut/outrospedidos.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class QLabel;
class QPushButton;

namespace ravelo {

class JanelaPrincipal;

class MemTable;

// Editor of the sold quantity: a number under the process formats, or empty.
// Refused text (no number, negative, too large) never leaves the cell: Enter,
// an arrow, Tab, a click elsewhere or a save shows why and puts the operator
// back in the cell with the text selected.
class QtVendidaDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    // Why the open editor's text cannot be written; "" when it can or no editor is open.
    QString pendingProblem() const;
    bool holdsRefusedText() const { return !pendingProblem().isEmpty(); }
    // Writes what the open editor holds, if anything, and closes it. On refused
    // text it shows why, keeps the editor open and returns false.
    bool postPendingEdit();
    // Shows why the open editor's text is refused and returns the operator to
    // the cell with the text selected. Once per refusal, however it was reached.
    void refuse();

    bool editing() const { return !m_editor.isNull(); }
    QWidget *currentEditor() const;
    QModelIndex editedIndex() const { return m_index; }

signals:
    // The operator confirmed a value with Enter: go on to the next row.
    void confirmed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuseLater();

    // The open editor, as a QWidget: while Qt destroys it, it is no longer a
    // QLineEdit, and events still reach the filter.
    QLineEdit *lineEdit() const { return qobject_cast<QLineEdit *>(m_editor.data()); }

    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_index;
    bool m_refusing = false;
    bool m_refuseQueued = false;
};

// The item grid: while the quantity editor holds refused text, nothing moves
// the cursor or closes the editor.
class ItemGrid final : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void setQtDelegate(QtVendidaDelegate *delegate) { m_delegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &) override {}
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool refused();

    QPointer<QtVendidaDelegate> m_delegate;
};

// The order item editor: sold quantity, stock and shortfall per item; the
// operator lowers quantities and saves the cut.
class TfrmLista final : public TfrmModelo {
    Q_OBJECT
public:
    TfrmLista(JanelaPrincipal &main, QWidget *parent = nullptr);

    MemTable &memTable() { return *m_MemTable; }
    QTableView *DBGrid1() const { return m_DBGrid1; }
    QPushButton *btnSalvar() const { return m_btnSalvar; }
    QPushButton *btnSair() const { return m_btnSair; }
    QLabel *DBText1() const { return m_DBText1; }
    QLabel *DBText2() const { return m_DBText2; }
    QtVendidaDelegate *delegate() const { return m_delegate; }

    void btnSalvarClick();
    // Asks before dropping unsaved edits; closes as it is when there are none.
    void btnSairClick();
    static inline const QString msgDescartar = QStringLiteral("Descartar as alterações?");
    // A quantity changed in the table or typed in the open cell.
    bool haAlteracoes() const;
    // The question before the save: names every item raised above what was sold.
    static QString confirmacao(const QVector<ItemRow> &rows);
    // The order being cut, as the list gave it.
    QString numped() const { return m_numped; }
    QLabel *lblPedido() const { return m_lblPedido; }
    // Every item the stock cannot cover gets what the stock covers; saved only by "Salvar".
    void btnCortarEstoqueClick();
    QPushButton *btnCortarEstoque() const { return m_btnCortarEstoque; }
    // Escape leaves from anywhere, also while a cell is being edited.
    bool FormKeyDown(int key) override;

protected:
    bool enterMovesFocus(QWidget *focused) const override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void nextRow();
    void carregarOutrosPedidos();
    void atualizarStatus();

    JanelaPrincipal &m_main;
    MemTable *m_MemTable = nullptr;
    ItemGrid *m_DBGrid1 = nullptr;
    QtVendidaDelegate *m_delegate = nullptr;
    QPushButton *m_btnSalvar = nullptr;
    QPushButton *m_btnSair = nullptr;
    QLabel *m_DBText1 = nullptr;
    QLabel *m_DBText2 = nullptr;
    QPushButton *m_btnCortarEstoque = nullptr;
    QLabel *m_lblPedido = nullptr;
    QString m_numped;
    OutrosPedidos m_outros;
};

// The editor while it is shown; empty otherwise.
extern QPointer<TfrmLista> frmLista;

} // namespace ravelo

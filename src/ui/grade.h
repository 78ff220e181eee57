#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace ravelo {

// A read-only grid of whole rows, one chosen at a time, with the copy menu;
// Tab leaves it instead of walking its cells.
QTableWidget *novaGrade(const QStringList &titulos, QWidget *parent);

// A cell, numbers to the right.
QTableWidgetItem *celula(const QString &text, bool numero);

// A quantity as the program writes numbers, and a value in money format.
QString textoQuantidade(double v);
QString textoValor(double v);

// Where an export is offered: `nome` in the documents folder (the home folder
// where there is none), so it never lands in the program's own folder.
QString caminhoParaExportar(const QString &nome);

// Lays the HTML out on an A4 PDF page (15 mm margins, 9 pt) and writes it.
void htmlParaPdf(const QString &html, const QString &titulo, const QString &path);

} // namespace ravelo

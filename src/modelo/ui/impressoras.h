#pragma once

#include <QString>

class QPlainTextEdit;

namespace ravelo {

// The printer the process prints on: the one last selected, else the
// system's default. Empty when neither exists.
QString impressoraSelecionada();
// Selects a printer for the rest of the process; an empty name goes back to
// the system's default.
void selecionaImpressora(const QString &nome);

// The selected printer's name. Raises RaveloError when there is no printer.
QString GetDefaultPrinterName();
// The selected printer's name as installed, or "Nenhuma impressora Padrão foi
// detectada" when there is none.
QString ImpressoraPadrao();
// The selected printer's name, " na porta " and its port (on CUPS the queue's
// device address). Raises RaveloError when there is no printer.
QString CorrentPrinter();
// Prints the memo's lines in order, in its font, on the printer xNomeImpressora
// names (letter case ignored), else on the default; that printer stays selected.
// The job is always ended, also when a page fails.
void ImprimirMemo(const QPlainTextEdit &Memo);

} // namespace ravelo

#pragma once

#include <QString>

namespace ravelo {

// Process-wide texts shared by the forms built on TfrmModelo; empty at start.
// Every form creation rewrites the three rulers.
extern QString traco;           // 96 '-'
extern QString traco2;          // 96 '='
extern QString TracoMaior;      // 136 '-' (133 until the set-up completes)
extern QString NomeDoArquivo;   // file that BaixaUnico fetches, set by the caller
extern QString xNomeImpressora; // printer that ImprimirMemo selects, set by the caller
extern QString FormatoMoeda;    // "##,##0.00" switches the numeric display formats to two places

} // namespace ravelo

/*
 * Storage for the process-wide texts; each starts as an empty string.
 */
#include "modelo/modelovalues.h"

namespace ravelo {

QString traco;
QString traco2;
QString TracoMaior;
QString NomeDoArquivo;
QString xNomeImpressora;
QString FormatoMoeda;

} // namespace ravelo

/*
 * Defines the process-wide session texts declared in login/session.h; each starts empty and keeps
 * the last value assigned to it.
 */
#include "login/session.h"

namespace ravelo {

QString CODPERFIL;
QString USUARIO;
QString CODFILIAL;
QString CODUSUARIO;
QString MOSTRAFINANC;
QString CODCAIXA;
QString CODFUNC;
QString ALTERA;
QString ALTERAJUROS;
QString AlteraPedidoPosFaturamento;
QString ArqEmail;
QString AssuntoEmail;
QString NOMEFILIAL;
QString ESTORNAPEDIDO;
QString ALTERACONTRATO;
QString LIBERASEPARACAO;
QString AlteraLimCred;

} // namespace ravelo

#pragma once

#include <QString>

// The session values: process-wide texts that describe the logged-in user.
// All are empty at start; a successful login sets eleven of them.
namespace ravelo {

extern QString CODPERFIL;
extern QString USUARIO;
extern QString CODFILIAL;
extern QString CODUSUARIO;
extern QString MOSTRAFINANC;
extern QString CODCAIXA;
extern QString CODFUNC;
extern QString ALTERA;
extern QString ALTERAJUROS;
extern QString AlteraPedidoPosFaturamento;
extern QString ArqEmail;
extern QString AssuntoEmail;
extern QString NOMEFILIAL;
extern QString ESTORNAPEDIDO;
extern QString ALTERACONTRATO;
extern QString LIBERASEPARACAO;
extern QString AlteraLimCred;

} // namespace ravelo

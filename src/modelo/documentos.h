#pragma once

#include <QString>

namespace ravelo::modelo {

// Drops blanks and the marks ' ( ) - . / of a written CPF or CNPJ; every other
// character, commas and letters included, stays.
QString LimpaCPF_CNPJ(const QString &str);

// True when the text is exactly 44 digits and the last one is the modulus 11
// check digit of the first 43. Never raises.
bool ValidarChaveNFe(const QString &ChaveNFe);

// Kept for the callers that still pass it: contacts no service and leaves
// every output text as it was.
void BuscaCNPJReceitaWS(const QString &CNPJ, QString &RazaoSocial, QString &NomeFantasia, QString &Endereco,
                        QString &Numero, QString &Bairro, QString &Complemento, QString &CEP);

} // namespace ravelo::modelo

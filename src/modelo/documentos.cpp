/*
 * Text checks for Brazilian tax documents: stripping the punctuation of a CPF or CNPJ, and
 * checking an NF-e access key with a modulus 11 digit over the weights in PESO.
 */
#include "modelo/documentos.h"

#include <array>

namespace ravelo::modelo {

namespace {

// Weights 2 to 9 from the 43rd position leftwards; the check digit weighs 0.
constexpr std::array<int, 44> PESO{4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7,
                                   6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 0};

} // namespace

QString LimpaCPF_CNPJ(const QString &str)
{
    QString r;
    r.reserve(str.size());
    for (const QChar c : str) {
        switch (c.unicode()) {
        case u' ':
        case u'\'':
        case u'(':
        case u')':
        case u'-':
        case u'.':
        case u'/':
            // A listed mark is simply not copied.
            break;
        default:
            r += c;
        }
    }
    return r;
}

bool ValidarChaveNFe(const QString &ChaveNFe)
{
    // Anything but exactly 44 characters fails at once, so the indexing below stays inside PESO.
    if (ChaveNFe.size() != qsizetype(PESO.size()))
        return false;
    int soma = 0;
    for (qsizetype i = 0; i < ChaveNFe.size(); ++i) {
        const char16_t c = ChaveNFe.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        // The last digit weighs 0, so it never changes the sum it is checked against.
        soma += (c - u'0') * PESO[i];
    }
    if (soma == 0)
        return false;
    const int resto = soma % 11;
    // A remainder of 0 or 1 expects 0. A sum of 57 leaves 57 % 11 = 2, so the check digit must be
    // 9.
    const int esperado = resto <= 1 ? 0 : 11 - resto;
    return ChaveNFe.at(43).unicode() - u'0' == esperado;
}

void BuscaCNPJReceitaWS(const QString &CNPJ, QString &RazaoSocial, QString &NomeFantasia, QString &Endereco,
                        QString &Numero, QString &Bairro, QString &Complemento, QString &CEP)
{
    Q_UNUSED(CNPJ);
    Q_UNUSED(RazaoSocial);
    Q_UNUSED(NomeFantasia);
    Q_UNUSED(Endereco);
    Q_UNUSED(Numero);
    Q_UNUSED(Bairro);
    Q_UNUSED(Complemento);
    Q_UNUSED(CEP);
}

} // namespace ravelo::modelo

/*
 * Tests three document helpers. LimpaCPF_CNPJ must strip the marks of formatted CPF and CNPJ
 * numbers and keep every other character. ValidarChaveNFe accepts a key only if it has 44 ASCII
 * digits whose last digit checks the rest. BuscaCNPJReceitaWS must leave all its output parameters
 * as they came in. The first two helpers are parameterised over named cases whose names become the
 * test names.
 */
#include "modelo/documentos.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace ravelo::modelo;

struct CasoLimpa {
    const char *nome;
    QString entrada;
    QString esperado;
};

// Lets GoogleTest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const CasoLimpa &c, std::ostream *os)
{
    *os << c.nome;
}

class LimpaCPF_CNPJTest : public ::testing::TestWithParam<CasoLimpa> {};

TEST_P(LimpaCPF_CNPJTest, Limpa)
{
    EXPECT_EQ(LimpaCPF_CNPJ(GetParam().entrada), GetParam().esperado);
}

// Points, hyphens, slashes, parentheses, apostrophes and spaces are removed; commas, letters,
// underscores, colons and tabs stay.
INSTANTIATE_TEST_SUITE_P(Casos, LimpaCPF_CNPJTest,
                         ::testing::Values(CasoLimpa{"CPF", "123.456.789-09", "12345678909"},
                                           CasoLimpa{"CNPJ", "12.345.678/0001-95", "12345678000195"},
                                           CasoLimpa{"Parenteses", "(12) 345-678", "12345678"},
                                           CasoLimpa{"VirgulaELetras", "A,B", "A,B"},
                                           CasoLimpa{"Apostrofo", "d'a b", "dab"},
                                           CasoLimpa{"SoMarcas", "./-", ""}, CasoLimpa{"Vazio", "", ""},
                                           CasoLimpa{"OutrosSinaisFicam", "1_2:3\t4", "1_2:3\t4"}),
                         [](const auto &info) { return std::string(info.param.nome); });

const QString kChaveValida = "35240112345678000195550010000001231000001239";

struct CasoChave {
    const char *nome;
    QString chave;
    bool valida;
};

void PrintTo(const CasoChave &c, std::ostream *os)
{
    *os << c.nome;
}

class ValidarChaveNFeTest : public ::testing::TestWithParam<CasoChave> {};

TEST_P(ValidarChaveNFeTest, Valida)
{
    EXPECT_EQ(ValidarChaveNFe(GetParam().chave), GetParam().valida);
}

// Splits the key into runs of four joined by single spaces, so 44 digits become 11 groups and 54
// characters.
QString agrupada(const QString &chave)
{
    QStringList grupos;
    for (qsizetype i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(' ');
}

// Going by the case comments, the check digit is 11 minus the remainder r of the weighted sum, or
// 0 when r is 0 or 1. Any whitespace, grouping, extra or missing character makes the key invalid
// even when its digits are right.
INSTANTIATE_TEST_SUITE_P(
    Casos, ValidarChaveNFeTest,
    ::testing::Values(
        CasoChave{"SomaZero", QString(44, '0'), false},
        // S = 1 x 2 = 2, r = 2: digit 9.
        CasoChave{"DigitoNove", QString(42, '0') + "19", true},
        CasoChave{"DigitoErrado", QString(42, '0') + "12", false},
        // S = 4 x 3 = 12, r = 1: digit 0.
        CasoChave{"RestoUmDigitoZero", QString(41, '0') + "400", true},
        // S = 1 x 3 + 4 x 2 = 11, r = 0: digit 0.
        CasoChave{"RestoZeroDigitoZero", QString(41, '0') + "140", true},
        CasoChave{"RestoZeroDigitoUm", QString(41, '0') + "141", false},
        CasoChave{"ChaveReal", kChaveValida, true},
        CasoChave{"ChaveRealDigitoTrocado", kChaveValida.left(43) + "8", false},
        CasoChave{"BrancoInserido", kChaveValida.left(20) + " " + kChaveValida.mid(20), false},
        CasoChave{"BrancoNoLugarDeDigito", kChaveValida.left(20) + " " + kChaveValida.mid(21), false},
        CasoChave{"GruposDeQuatro", agrupada(kChaveValida), false},
        CasoChave{"QuebraDeLinhaNoFim", kChaveValida + "\n", false}, CasoChave{"Vazia", "", false},
        CasoChave{"QuarentaECincoDigitos", kChaveValida + "0", false},
        CasoChave{"QuarentaETresDigitos", kChaveValida.left(43), false},
        // Digits of other scripts are not key digits.
        CasoChave{"DigitoArabe", kChaveValida.left(10) + QChar(0x0663) + kChaveValida.mid(11), false},
        CasoChave{"Letra", kChaveValida.left(43) + "X", false}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(BuscaCNPJReceitaWS, DeixaAsSaidasComoVieram)
{
    QString razao = "X", fantasia = "F", endereco = "Rua A", numero = "10", bairro, complemento = "sala 2",
            cep = "01001-000";
    // Each output keeps its value, and the untouched bairro stays a null QString rather than
    // becoming an empty one.
    BuscaCNPJReceitaWS("12.345.678/0001-95", razao, fantasia, endereco, numero, bairro, complemento, cep);
    EXPECT_EQ(razao, "X");
    EXPECT_EQ(fantasia, "F");
    EXPECT_EQ(endereco, "Rua A");
    EXPECT_EQ(numero, "10");
    EXPECT_TRUE(bairro.isNull());
    EXPECT_EQ(complemento, "sala 2");
    EXPECT_EQ(cep, "01001-000");
}

} // namespace

#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

namespace ravelo::report {

// Style set of a printed text: any combination of these bits.
enum TipoFonte : unsigned {
    negrito = 1u << 0,
    italico = 1u << 1,
    sublinhado = 1u << 2,
    expandido = 1u << 3,
    normal = 1u << 4, // 10 cpi
    comp12 = 1u << 5,
    comp17 = 1u << 6,
    comp20 = 1u << 7,
    comp15 = 1u << 8,
};
using Fonte = unsigned;

// Characters per inch of a style set; the empty set and plain styles take the
// default pitch. Expanded doubles the width.
double pitchDe(Fonte fonte, double cpiPadrao);

enum class Alinhamento { Esquerda, Direita, Centro };

// One printed text. coluna is the first column in the page's grid; ancora the
// column given to the call (the right end for Direita, the centre for Centro),
// which renderers use to place the text at its own pitch.
struct Trecho {
    int linha = 0;
    int coluna = 0;
    QString texto;
    Fonte fonte = 0;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    int ancora = 0;

    bool operator==(const Trecho &) const = default;
};

struct Pagina {
    QVector<Trecho> trechos;

    bool operator==(const Pagina &) const = default;
};

enum class Acentuacao { Normal, Transliterate, SemAcento };

// Printer command families; Grafico draws with the system's driver.
enum class Modelo { Epson, Rima, HP, Grafico, Personalizado, Bobina, Daruma };

// Page and printing settings. Margins are millimetres.
struct Configuracao {
    int linhas = 88;
    int colunas = 96;
    int lpp = 8;             // lines per inch
    double cpiPadrao = 12.0; // default pitch
    Fonte fonteEstiloPadrao = 0;
    bool retrato = true;
    QString fonteGrafica = QStringLiteral("Courier New");
    bool reduzParaCaber = true;
    double margemEsquerda = 5, margemDireita = 5, margemSuperior = 5, margemInferior = 5;
    int copias = 1;
    QString titulo;
};

// The token that Fechar() replaces by the number of pages.
inline constexpr char16_t tokenPaginas[] = u"&page&";

// Text without accents: letters keep their base letter, cedilla becomes c.
QString semAcento(const QString &texto);

// A text-page report: pages of lines and columns filled by positioned texts.
// Pages are plain data; renderers turn them into paint, printer bytes or files.
class TRDprint : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Impressora READ impressoraNome WRITE setImpressoraNome)
public:
    explicit TRDprint(QObject *parent = nullptr);

    Configuracao &config() { return m_config; }
    const Configuracao &config() const { return m_config; }
    Modelo Impressora() const { return m_modelo; }
    void setImpressora(Modelo m) { m_modelo = m; }
    QString impressoraNome() const;
    void setImpressoraNome(const QString &nome);
    Acentuacao acentuacao() const { return m_acentuacao; }
    void setAcentuacao(Acentuacao a) { m_acentuacao = a; }

    // Page header; fired for every page that begins, with its number.
    std::function<void(int Pagina)> OnNewPage;
    // Runs when the report is finished (the preview).
    std::function<void(TRDprint &)> OnFechar;

    // Starts a report on page 1. False when a report was still open: that one
    // is dropped and the next call starts afresh.
    bool Abrir();
    void ImpF(int Linha, int Coluna, const QString &texto, Fonte fonte);
    void ImpD(int Linha, int Coluna, const QString &texto, Fonte fonte);
    void ImpC(int Linha, int Coluna, const QString &texto, Fonte fonte);
    void Imp(int Linha, int Coluna, const QString &texto);
    void Novapagina();
    // Replaces the pages token, then runs OnFechar.
    void Fechar();

    bool aberto() const { return m_aberto; }
    int paginaAtual() const { return int(m_paginas.size()); }
    const QVector<Pagina> &paginas() const { return m_paginas; }
    // A finished report read back from a file.
    void setPaginas(QVector<Pagina> paginas);

private:
    void imprime(int linha, int coluna, const QString &texto, Fonte fonte, Alinhamento alinhamento);

    Configuracao m_config;
    Modelo m_modelo = Modelo::Epson;
    Acentuacao m_acentuacao = Acentuacao::Normal;
    QVector<Pagina> m_paginas;
    bool m_aberto = false;
};

// First grid column of a text of this length for the alignment.
int colunaInicial(Alinhamento alinhamento, int ancora, qsizetype tamanho);

} // namespace ravelo::report

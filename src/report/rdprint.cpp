/*
 * Collects texts placed by line and column into pages during a print session, and holds the pitch
 * and alignment rules shared by printing and painting. A TRDprint session starts with Abrir, which
 * opens page 1. ImpF, ImpD, ImpC and Imp add texts to the last page, and Novapagina starts
 * another. Fechar closes the session, replaces the page-count token in every text with the total,
 * and recomputes those texts' start columns. Calls made while no session is open are ignored.
 */
#include "report/rdprint.h"

#include <algorithm>

namespace ravelo::report {

// Condensed flags take priority from 20 down to normal, then expansion halves. Example: comp12
// with expandido gives 6 cpi.
double pitchDe(Fonte fonte, double cpiPadrao)
{
    double cpi = cpiPadrao;
    if (fonte & comp20)
        cpi = 20.0;
    else if (fonte & comp17)
        cpi = 120.0 / 7.0; // condensed pica, 17.14
    else if (fonte & comp15)
        cpi = 15.0;
    else if (fonte & comp12)
        cpi = 12.0;
    else if (fonte & normal)
        cpi = 10.0;
    return (fonte & expandido) ? cpi / 2.0 : cpi;
}

QString semAcento(const QString &texto)
{
    // Canonical decomposition splits accented letters into base plus marks, and the marks are
    // dropped: "ação" becomes "acao".
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(texto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out;
}

// Example for anchor 20 and 5 characters: Direita gives 16, Centro gives 18 (never below 1), and
// Esquerda gives 20.
int colunaInicial(Alinhamento alinhamento, int ancora, qsizetype tamanho)
{
    const int n = int(tamanho);
    switch (alinhamento) {
    case Alinhamento::Direita:
        return ancora - n + 1;
    case Alinhamento::Centro:
        return std::max(1, ancora - n / 2);
    case Alinhamento::Esquerda:
        break;
    }
    return ancora;
}

TRDprint::TRDprint(QObject *parent) : QObject(parent) {}

namespace {
// Indexed by int(m_modelo); setImpressoraNome maps a matching name back to its index.
const char *const nomesModelo[] = {"Epson", "Rima", "HP", "Grafico", "Personalizado", "Bobina", "Daruma"};
}

QString TRDprint::impressoraNome() const
{
    return QString::fromLatin1(nomesModelo[int(m_modelo)]);
}

// The comparison ignores letter case; a name that matches no entry leaves the model unchanged.
void TRDprint::setImpressoraNome(const QString &nome)
{
    for (int i = 0; i < int(std::size(nomesModelo)); ++i)
        if (nome.compare(QLatin1String(nomesModelo[i]), Qt::CaseInsensitive) == 0)
            m_modelo = Modelo(i);
}

// Calling Abrir on an open session closes it and discards its pages, returning false, so a second
// call does not restart.
bool TRDprint::Abrir()
{
    if (m_aberto) {
        m_aberto = false;
        m_paginas.clear();
        return false;
    }
    m_paginas.clear();
    m_aberto = true;
    m_paginas.append(Pagina{});
    if (OnNewPage)
        OnNewPage(1);
    return true;
}

void TRDprint::imprime(int linha, int coluna, const QString &texto, Fonte fonte, Alinhamento alinhamento)
{
    if (!m_aberto)
        return;
    const QString t = m_acentuacao == Acentuacao::Normal ? texto : semAcento(texto);
    // coluna holds the computed start, while ancora keeps the column given, so Fechar can
    // recompute after the text changes.
    Trecho tr{linha, colunaInicial(alinhamento, coluna, t.size()), t, fonte, alinhamento, coluna};
    m_paginas.last().trechos.append(std::move(tr));
}

void TRDprint::ImpF(int Linha, int Coluna, const QString &texto, Fonte fonte)
{
    imprime(Linha, Coluna, texto, fonte, Alinhamento::Esquerda);
}

void TRDprint::ImpD(int Linha, int Coluna, const QString &texto, Fonte fonte)
{
    imprime(Linha, Coluna, texto, fonte, Alinhamento::Direita);
}

void TRDprint::ImpC(int Linha, int Coluna, const QString &texto, Fonte fonte)
{
    imprime(Linha, Coluna, texto, fonte, Alinhamento::Centro);
}

void TRDprint::Imp(int Linha, int Coluna, const QString &texto)
{
    imprime(Linha, Coluna, texto, m_config.fonteEstiloPadrao, Alinhamento::Esquerda);
}

void TRDprint::Novapagina()
{
    if (!m_aberto)
        return;
    m_paginas.append(Pagina{});
    if (OnNewPage)
        OnNewPage(int(m_paginas.size()));
}

void TRDprint::Fechar()
{
    if (!m_aberto)
        return;
    m_aberto = false;
    // Every text containing the token gets the page total. Changing the length moves the start of
    // right- and center-aligned texts, hence the recomputation.
    const QString token = QString::fromUtf16(tokenPaginas);
    const QString total = QString::number(m_paginas.size());
    for (Pagina &p : m_paginas)
        for (Trecho &t : p.trechos)
            if (t.texto.contains(token)) {
                t.texto.replace(token, total);
                t.coluna = colunaInicial(t.alinhamento, t.ancora, t.texto.size());
            }
    if (OnFechar)
        OnFechar(*this);
}

// Loads finished pages as a closed session, without calling OnNewPage or OnFechar.
void TRDprint::setPaginas(QVector<Pagina> paginas)
{
    m_aberto = false;
    m_paginas = std::move(paginas);
}

} // namespace ravelo::report

#include "estoque/regra.h"

#include <algorithm>
#include <cmath>

namespace ravelo::estoque {

qint64 unidades(double qt)
{
    return std::llround(qt * 10000.0);
}

double quantidade(qint64 u)
{
    return double(u) / 10000.0;
}

double disponivel(double estoque)
{
    return std::max(estoque, 0.0);
}

double falta(double pedida, double estoque)
{
    return quantidade(std::max<qint64>(0, unidades(pedida) - unidades(disponivel(estoque))));
}

void Repartidor::setEstoque(qint32 codprod, double estoque)
{
    m_resta.insert(codprod, unidades(disponivel(estoque)));
}

double Repartidor::atender(qint32 codprod, double pedida)
{
    const qint64 quer = unidades(pedida);
    if (quer <= 0)
        return 0;
    qint64 &resta = m_resta[codprod];
    const qint64 da = std::min(quer, resta);
    resta -= da;
    return quantidade(da);
}

QVector<double> repartir(const QVector<Linha> &linhas)
{
    Repartidor r;
    for (const Linha &l : linhas)
        if (!r.conhece(l.codprod))
            r.setEstoque(l.codprod, l.estoque);
    QVector<double> dado;
    dado.reserve(linhas.size());
    for (const Linha &l : linhas)
        dado.append(r.atender(l.codprod, l.pedida));
    return dado;
}

int linhasEmFalta(const QVector<Linha> &linhas)
{
    const QVector<double> dado = repartir(linhas);
    int n = 0;
    for (int i = 0; i < linhas.size(); ++i)
        if (unidades(dado.at(i)) < unidades(linhas.at(i).pedida))
            ++n;
    return n;
}

} // namespace ravelo::estoque

/*
 * Date arithmetic on TDateTime, day counts in a double, plus working-day counts.
 * DatafinalDiasUteis estimates the end date from weekends alone, then pushes it forward by holiday
 * counts read from table calendario through the caller's query. It also moves it off a weekend and
 * past a holiday landing day. The helpers at the top are shared by these steps.
 */
#include "modelo/datas.h"

#include "core/errors.h"
#include "db/query.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace ravelo::modelo {

namespace {

double fracaoDoDia(const QTime &t)
{
    // Built on the day 1899-12-30, so only the time of day remains in the value.
    return toDateTime(QDate(1899, 12, 30), t);
}

// Day of the week, 0 Sunday to 6 Saturday.
int diaDaSemana(const QDate &d)
{
    // Qt numbers Monday 1 to Sunday 7; modulo 7 turns Sunday into 0 and leaves the rest unchanged.
    return d.dayOfWeek() % 7;
}

bool diaUtil(const QDate &d)
{
    // Monday (1) to Friday (5).
    return d.dayOfWeek() <= 5;
}

QDate dataDe(TDateTime valor)
{
    const QDate d = dateOf(valor);
    if (!d.isValid())
        throw ConversionError(QStringLiteral("Argumento inválido para codificar data"));
    return d;
}

int contaFeriados(Query &qryEu, const QDate &de, const QDate &ate)
{
    // "between" includes both bounds, so a holiday on either end is counted.
    qryEu.setSQL({QStringLiteral("select count(*) qt from calendario"), QStringLiteral("where data between :d1 and :d2"),
                  QStringLiteral("and feriado='S'")});
    qryEu.setParam(QStringLiteral("d1"), de);
    qryEu.setParam(QStringLiteral("d2"), ate);
    qryEu.open();
    return int(qryEu.fieldByName(QStringLiteral("qt")).asInteger());
}

} // namespace

TDateTime AdicionaDia(TDateTime DT, Extended Ds)
{
    return TDateTime(Extended(DT) + Ds);
}

TDateTime AdicionaHora(TDateTime DT, Extended Hrs)
{
    // Hours become a fraction of a day: 6 hours adds 0.25.
    return TDateTime(Extended(DT) + Hrs / 24);
}

TDateTime AdicionaMinuto(TDateTime DT, Extended Mnts)
{
    // Minutes over 1440 per day: 90 minutes adds 0.0625.
    return TDateTime(Extended(DT) + Mnts / 1440);
}

TDateTime UltimoDiaMes(TDateTime Mdt)
{
    // Through the calendar rather than by subtracting days, so dates before
    // 1899 (negative values, time in the magnitude) keep their time of day.
    const QDateTime dt = qDateTimeOf(Mdt);
    if (!dt.isValid())
        return Mdt;
    const QDate d = dt.date();
    return toDateTime(QDate(d.year(), d.month(), d.daysInMonth()), dt.time());
}

QString DifHora(const QString &Inicio, const QString &Fim)
{
    const double fIni = fracaoDoDia(strToTime(Inicio));
    const double fFim = fracaoDoDia(strToTime(Fim));
    double dif;
    // Compared as text, so "23:00" to "01:00" runs over midnight: (23:59:59 − 23:00) + 01:00 gives
    // 01:59:59.
    if (QString::compare(Inicio, Fim, Qt::CaseSensitive) > 0)
        dif = fracaoDoDia(QTime(23, 59, 59)) - fIni + fFim;
    else
        dif = fFim - fIni;
    return timeToStr(timeOf(dif));
}

int DifDateUtil(const QString &dataini, const QString &datafin)
{
    const QDate ini = strToDate(dataini);
    const QDate fim = strToDate(datafin);
    if (ini >= fim)
        return 0;
    QDate a = ini.addDays(1);
    int conta = 0;
    // Walks day by day up to the first Monday, so the whole weeks below start on a Monday and
    // count exactly five days each. From a Friday to the next Wednesday: Saturday and Sunday add
    // nothing, then Monday to Wednesday add 3.
    while (a.dayOfWeek() != Qt::Monday && a <= fim) {
        if (diaUtil(a))
            ++conta;
        a = a.addDays(1);
    }
    if (a <= fim) {
        // A span from a Monday to the Sunday 13 days later holds one whole week (13/7 = 1); the
        // leftover days are counted by the last loop.
        const qint64 semanas = a.daysTo(fim) / 7;
        conta += int(5 * semanas);
        a = a.addDays(7 * semanas);
    }
    while (a <= fim) {
        if (diaUtil(a))
            ++conta;
        a = a.addDays(1);
    }
    return conta;
}

TDateTime DatafinalDiasUteis(Query &qryEu, TDateTime dataini, int dias_uteis,
                             const std::function<void(int)> &segundaContagem)
{
    const qint64 n = dias_uteis;
    const qint64 dw = diaDaSemana(dataDe(dataini));
    // Integer division truncates toward zero, as the weeks of a negative count should.
    const TDateTime e = dataini + double(n + 2 * ((n - 1 + dw) / 5));

    // Holidays from dataini to the estimated end, both included, move the end forward by that many
    // days.
    const int primeira = contaFeriados(qryEu, dataDe(dataini), dataDe(e));
    const TDateTime e1 = e + primeira;

    // From the day after E, so a holiday on E is not counted again.
    const int segunda = contaFeriados(qryEu, dataDe(e).addDays(1), dataDe(e1));
    if (segundaContagem)
        segundaContagem(segunda);
    TDateTime fim = e1 + segunda;

    // Saturday moves 2 days to Monday; a Sunday, first reached here or originally there, moves 1.
    if (diaDaSemana(dataDe(fim)) == 6)
        fim += 2;
    if (diaDaSemana(dataDe(fim)) == 0)
        fim += 1;

    const QDate dia = dataDe(fim);
    // One more day when the final day is itself a holiday.
    fim += contaFeriados(qryEu, dia, dia);
    return fim;
}

} // namespace ravelo::modelo

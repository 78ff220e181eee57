#pragma once

#include "core/datetime.h"
#include "core/numbertext.h"

#include <QString>

#include <functional>

namespace ravelo {
class Query;
}

namespace ravelo::modelo {

// DT plus a number of days, hours or minutes; fractions and negative amounts
// are allowed. Summed in extended precision.
TDateTime AdicionaDia(TDateTime DT, Extended Ds);
TDateTime AdicionaHora(TDateTime DT, Extended Hrs);
TDateTime AdicionaMinuto(TDateTime DT, Extended Mnts);

// Last day of Mdt's month at Mdt's time of day. A value outside the calendar
// comes back unchanged.
TDateTime UltimoDiaMes(TDateTime Mdt);

// Clock time from Inicio to Fim in the long time format. When Inicio sorts
// after Fim as text the span runs over midnight and is counted up to 23:59:59,
// one second short. Raises ConversionError for a text that is not a time.
QString DifHora(const QString &Inicio, const QString &Fim);

// Monday-to-Friday days after dataini up to and including datafin (holidays
// not considered); 0 when dataini is not before datafin. Raises
// ConversionError for a text that is not a date.
int DifDateUtil(const QString &dataini, const QString &datafin);

// The date dias_uteis working days after dataini, skipping weekends and the
// holidays of table calendario, counted through qryEu (left open). The second
// holiday count goes to segundaContagem as soon as it is known, so a caller
// can put it in its caption even when a later count fails. Keeps dataini's
// time of day. Raises DatabaseError, and ConversionError for an end date
// outside the calendar.
TDateTime DatafinalDiasUteis(Query &qryEu, TDateTime dataini, int dias_uteis,
                             const std::function<void(int)> &segundaContagem = {});

} // namespace ravelo::modelo
